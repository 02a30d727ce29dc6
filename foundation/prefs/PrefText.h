// The text codings the options file is made of (UTF-8, the ANSI code page, hexadecimal,
// the readable one-line coding) and the ASCII-only comparisons of option captions, named
// for this model; the shared string unit (MySysUtils) does the work.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

// UTF-16 (or UTF-32 on 32-bit wchar_t) <-> UTF-8; invalid UTF-8 bytes decode as U+FFFD.
std::string PrefUtf8Encode(const std::wstring& s);
std::wstring PrefUtf8Decode(const std::string& s);
// True when the bytes are well-formed UTF-8.
bool PrefIsValidUtf8(const std::string& s);

// The system ANSI code page.
std::string PrefAnsiEncode(const std::wstring& s);
std::wstring PrefAnsiDecode(const std::string& s);

// Two upper-case hexadecimal digits per byte.
std::string PrefHexEncode(const std::string& bytes);
// The shared decoder of pfHexStr, pfHexStrDA and pfRaw: a value ending in byte 2 or 3 is the
// readable form, anything else hexadecimal pairs (an odd last digit ignored, a bad pair 0).
std::string PrefHexDecode(const std::string& value);
// The readable form: LF -> 11, CR -> 14, then marker 2 (replaced) or 3 (none); empty stays empty.
std::string PrefDaEncode(const std::string& bytes);

// ASCII-only case folding, the system's text comparison.
wchar_t PrefUpCase(wchar_t c);
bool PrefEqualText(const std::wstring& a, const std::wstring& b);
int PrefCompareText(const std::wstring& a, const std::wstring& b);
bool PrefContainsText(const std::wstring& s, const std::wstring& sub);
bool PrefEndsText(const std::wstring& s, const std::wstring& suffix);
bool PrefStartsText(const std::wstring& s, const std::wstring& prefix);
// Without leading and trailing characters of code 32 and below.
std::wstring PrefTrim(const std::wstring& s);
// Decimal integer as the options file reads it: optional sign, digits, nothing else
// (surrounding blanks allowed); false when the text is no number or overflows.
bool PrefTryStrToInt(const std::string& s, int32_t& v);

} // namespace qv
