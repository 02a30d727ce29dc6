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
// Appends the UTF-8 bytes of one code point (the caller has checked it is one).
void PutUtf8(std::string& out, std::uint32_t cp);
// Wide text from UTF-8; each invalid byte (overlong forms and encoded surrogates included)
// becomes U+FFFD.
std::wstring DecodeUtf8(std::string_view s8);
inline std::wstring DecodeUtf8(const char* s8, std::size_t len) { return DecodeUtf8(std::string_view(s8, len)); }
// True when the bytes are well-formed UTF-8 (the empty text included).
bool IsUtf8Valid(std::string_view s8);

// UTF-16 for the clients and edit controls that speak it; a lone surrogate passes through
// WideToUtf16 and Utf16ToWide unchanged, and becomes U+FFFD in UTF-8.
std::u16string WideToUtf16(std::wstring_view s);
std::wstring Utf16ToWide(const char16_t* s, std::size_t len);
std::u16string Utf8ToUtf16(const char* s8, std::size_t len);
inline std::u16string Utf8ToUtf16(std::string_view s8) { return Utf8ToUtf16(s8.data(), s8.size()); }
// The same into out, which must hold s8.size() units (a character never takes more units than
// bytes); returns the units written, Utf8Utf16Len(s8).
std::size_t Utf8ToUtf16(std::string_view s8, char16_t* out) noexcept;
std::string EncodeUtf8(std::u16string_view s16);
// UTF-16 units of UTF-8 text: one per character, two above U+FFFF, one per invalid byte.
std::size_t Utf8Utf16Len(std::string_view s8) noexcept;
// UTF-16 code units of a text (positions the host editors report).
std::size_t Utf16Len(std::wstring_view s);

// ---- One UTF-8 character, inline for the editor's per-character loops -----------------------
// The length of a UTF-8 sequence starting with lead byte b (1 for an invalid lead).
constexpr int Utf8SeqLen(unsigned char b) noexcept {
    return b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 1;
}
// The well-formed character at s[i] (i < s.size()): its length in bytes, its code point in cp;
// 0 for an invalid byte (a bad lead or continuation, a cut sequence, an overlong form, an
// encoded surrogate or a value above U+10FFFF), cp then unchanged.
inline int Utf8CharAt(std::string_view s, std::size_t i, std::uint32_t& cp) noexcept {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    const int n = Utf8SeqLen(b);
    if (n == 1 || i + std::size_t(n) > s.size()) return 0;
    for (int k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) != 0x80) return 0;
    // By the second byte: overlong forms (E0 80..9F, F0 80..8F), encoded surrogates (ED A0..BF)
    // and values beyond U+10FFFF (F4 90..BF). A caller that only counts never builds cp.
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 > 0x8F))
        return 0;
    std::uint32_t c = b & (0x7Fu >> n);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3Fu);
    cp = c;
    return n;
}

// The code point at s[i]; a surrogate pair (also stored in 32-bit units) counts as one and
// advance says how many units it took. A lone surrogate is reported as itself.
std::uint32_t CodePointAt(std::wstring_view s, std::size_t i, std::size_t& advance);
// Appends cp as one unit, or as a surrogate pair where wchar_t is 16 bits.
void AppendCodePoint(std::wstring& out, std::uint32_t cp);

} // namespace qv
