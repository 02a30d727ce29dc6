// The one Unicode codec: UTF-8 and UTF-16 to and from the engine's std::wstring (UTF-16 units
// on Windows, code points elsewhere). Nothing here throws: invalid input becomes U+FFFD.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// UTF-8 of a wide text; surrogate pairs (also when stored in 32-bit units) become one
// character, a lone surrogate U+FFFD.
std::string EncodeUtf8(std::wstring_view s);
// Wide text from UTF-8; each invalid byte (overlong forms and encoded surrogates included)
// becomes U+FFFD.
std::wstring DecodeUtf8(std::string_view s8);
inline std::wstring DecodeUtf8(const char* s8, std::size_t len) { return DecodeUtf8(std::string_view(s8, len)); }
// True when the bytes are well-formed UTF-8 (the empty text included).
bool IsUtf8Valid(std::string_view s8);

// UTF-16 for the clients that speak it; a lone surrogate passes through unchanged.
std::u16string WideToUtf16(std::wstring_view s);
std::wstring Utf16ToWide(const char16_t* s, std::size_t len);
std::u16string Utf8ToUtf16(const char* s8, std::size_t len);
// UTF-16 code units of a text (positions the host editors report).
std::size_t Utf16Len(std::wstring_view s);

// The code point at s[i]; a surrogate pair (also stored in 32-bit units) counts as one and
// advance says how many units it took. A lone surrogate is reported as itself.
std::uint32_t CodePointAt(std::wstring_view s, std::size_t i, std::size_t& advance);
// Appends cp as one unit, or as a surrogate pair where wchar_t is 16 bits.
void AppendCodePoint(std::wstring& out, std::uint32_t cp);

} // namespace qv
