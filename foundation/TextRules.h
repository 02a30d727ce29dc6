// The character rules every subsystem shares, each named for the rule it follows. Pick the
// rule on purpose at each call: a keyword, option key or file extension compares by ASCII
// case; a database object name by identifier case; "blank" is one definition for all.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// ---- Character classes ---------------------------------------------------------------------
// Blank: codes 1 to 32 (space, tab, line breaks and the other control characters); NUL never.
constexpr bool IsBlank(wchar_t c) noexcept { return c >= 1 && c <= 32; }
// The same rule for a byte of UTF-8 or ANSI text (bytes from 128 up are never blank).
constexpr bool IsBlank(char c) noexcept { return c >= 1 && c <= 32; }
// Space or tab: the blanks inside one line of a key = value text.
constexpr bool IsSpaceOrTab(wchar_t c) noexcept { return c == L' ' || c == L'\t'; }
// 0-9, A-Z a-z, 0-9 A-F a-f: ASCII only, whatever the locale (numbers, escapes, keys).
constexpr bool IsAsciiDigit(wchar_t c) noexcept { return c >= L'0' && c <= L'9'; }
constexpr bool IsAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(wchar_t c) noexcept { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
constexpr bool IsAsciiLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsHexDigit(wchar_t c) noexcept {
    return IsAsciiDigit(c) || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}
// 0-9 A-Z a-z _ (the characters of an unquoted name in every dialect's ASCII subset).
constexpr bool IsIdentChar(wchar_t c) noexcept { return IsAsciiDigit(c) || IsAsciiLetter(c) || c == L'_'; }
// A byte of a word in UTF-8 text: an identifier character or any byte of a non-ASCII character.
constexpr bool IsUtf8WordByte(unsigned char c) noexcept { return c >= 0x80 || IsIdentChar(wchar_t(c)); }

// SQL word and separator classes, shared by the SQL scanner core and the edit controls' word
// tests. A separator is any character below 128 other than "#", "$", digits, ASCII letters and
// "_"; characters from 128 up never separate. The SQL test also counts "%" and "@" as word
// characters.
constexpr bool SqlIsSepStd(wchar_t c) noexcept { return c < 128 && !(c == L'#' || c == L'$' || IsIdentChar(c)); }
constexpr bool SqlIsSepSql(wchar_t c) noexcept { return c != L'%' && c != L'@' && SqlIsSepStd(c); }

// ---- ASCII case: keywords, option keys, switches, SQLSTATE and driver texts ------------------
// Folds only a-z onto A-Z; every other character compares by code unit.
constexpr wchar_t AsciiUpper(wchar_t c) noexcept { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; }
constexpr char AsciiUpper(char c) noexcept { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
constexpr wchar_t AsciiLower(wchar_t c) noexcept { return c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c; }
constexpr char AsciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool EqualAsciiText(std::wstring_view a, std::wstring_view b) noexcept;
bool EqualAsciiText(std::string_view a, std::string_view b) noexcept;
bool StartsAsciiText(std::wstring_view s, std::wstring_view prefix) noexcept;
// Orders texts as upper-cased by AsciiUpper, code unit by code unit: < 0, 0, > 0.
int CompareAsciiText(std::wstring_view a, std::wstring_view b) noexcept;
std::wstring AsciiUpperStr(std::wstring_view s);
std::wstring AsciiLowerStr(std::wstring_view s);
// 1-based position of sub in s from start (>= 1) ignoring ASCII case; 0 when absent or empty.
std::size_t PosAsciiText(std::wstring_view sub, std::wstring_view s, std::size_t start = 1) noexcept;

// ---- Text case: the system's display texts (UpperStr, LowerStr, keyword and name casing) -------
// a-z and the Cyrillic letters as the system's Russian locale maps them: TextUpper folds а..я
// onto А..Я; TextLower folds A-Z, А..Я and Ђ..Џ onto their small letters. Nothing else changes.
constexpr wchar_t TextUpper(wchar_t c) noexcept {
    return (c >= L'a' && c <= L'z') || (c >= 0x430 && c <= 0x44F) ? wchar_t(c - 0x20) : c;
}
constexpr wchar_t TextLower(wchar_t c) noexcept {
    if ((c >= L'A' && c <= L'Z') || (c >= 0x410 && c <= 0x42F)) return wchar_t(c + 0x20);
    return c >= 0x402 && c <= 0x40F ? wchar_t(c + 0x50) : c;
}

// ---- Identifier case: database object names and file names -----------------------------------
// The same on every platform and in every locale (never towupper): ASCII, Latin-1, Greek and
// Cyrillic small letters fold onto their capitals; other characters compare by code unit.
wchar_t IdentUpper(wchar_t c) noexcept;
bool EqualIdentText(std::wstring_view a, std::wstring_view b) noexcept;
// Orders names as upper-cased by IdentUpper, code unit by code unit: < 0, 0, > 0.
int CompareIdentText(std::wstring_view a, std::wstring_view b) noexcept;
// 1-based position of sub in s from start (>= 1) folded by IdentUpper (the case rule of
// searching cell texts, too); 0 when absent or empty.
std::size_t PosIdentText(std::wstring_view sub, std::wstring_view s, std::size_t start = 1) noexcept;
// Routine parameter names: identifiers, with or without a leading "@".
bool EqualParamName(std::wstring_view a, std::wstring_view b) noexcept;

} // namespace qv
