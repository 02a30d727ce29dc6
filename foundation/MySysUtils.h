// Text routines every part of the system leans on: ASCII-only case folding (the system's
// text comparison), searches, cutting and building, blank compaction, the hexadecimal and
// option-value codings of the options file, number scanning, XML/JSON/URL escapes and
// English plurals; plus the hash and the two password scramblers.
//
// Positions in strings are 1-based (0 means "not found"); array indexes are 0-based.
// "Ignoring ASCII case" folds only a-z onto A-Z (AsciiUpper, foundation/TextRules.h); every
// other character compares by code unit. "Blank" is IsBlank (codes 1 to 32); "below 33"
// includes code 0.
// 8-bit text is std::string (bytes in the ANSI code page unless a routine says UTF-8).
// Nothing here throws on bad input.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/TextCodec.h" // EncodeUtf8, DecodeUtf8: the one UTF-8 codec
#include "foundation/TextRules.h" // IsBlank and the named case folds

namespace qv {

// ---- 8-bit conversions ----------------------------------------------------------------
// The system ANSI code page, through the platform seam.
std::string AnsiEncode(const std::wstring& s);
std::wstring AnsiDecode(const std::string& s8);

// ---- Case mapping ----------------------------------------------------------------------
// a-z -> A-Z; U+0402..U+044F by the Cyrillic locale casing; everything else unchanged.
wchar_t UpCaseChar(wchar_t ch);
wchar_t LoCaseChar(wchar_t ch);
char UpCaseChar(char ch); // ASCII letters only
char LoCaseChar(char ch);
std::wstring UpperStr(const std::wstring& s);
std::wstring LowerStr(const std::wstring& s);
void UpperStrVar(std::wstring& s);
void LowerStrVar(std::wstring& s);
bool IsUpperStr(const std::wstring& s);              // no a-z in it
std::wstring ProperCaseStr(const std::wstring& s);   // lower, then first and after blank/'-' upper
std::wstring CapitalizeWords(const std::wstring& s); // ASCII-upper first letter of each word

// ---- Comparison and search ---------------------------------------------------------------
bool EqualText(const std::wstring& a, const std::wstring& b);
bool EqualTextEither(const std::wstring& s, const std::wstring& a, const std::wstring& b);
// -1 when none. The "high" of the system's open arrays is list.size() - 1.
int IndexOfText(const std::wstring& s, std::span<const std::wstring> list);
int IndexOfText(const std::wstring& s, std::span<const wchar_t* const> list);
// start >= 0: upwards from start; start < 0: downwards from min(-start, high).
int IndexOfTextFrom(const std::wstring& s, std::span<const std::wstring> list, int start);
int IndexOfTextFrom(const std::wstring& s, std::span<const wchar_t* const> list, int start);
// First element with which the NUL-terminated text at p begins (an empty element matches).
int IndexOfPrefix(const wchar_t* p, std::span<const std::wstring> list);
int IndexOfPrefix(const wchar_t* p, std::span<const wchar_t* const> list);
// First len characters equal ignoring ASCII case, stopping at a NUL; len < 0: length of a,
// so StartsText(a, b, -1) tests that b begins with a.
bool StartsText(const std::wstring& a, const std::wstring& b, int len = -1);
// s less its last skip characters ends with suffix; false when s is too short.
bool EndsText(const std::wstring& s, const std::wstring& suffix, int skip = 0);
// start > 0: first position >= start; start < 0: last position <= min(-start, length); 0: 0.
int PosChar(const std::wstring& s, wchar_t ch, int start = 1);
// First position >= start (>= 1) of sub ignoring case; 0 when absent or either is empty.
int PosText(const std::wstring& s, const std::wstring& sub, int start = 1);
// All characters of filter in text in order, after ASCII upper-casing; false when either is empty.
bool MatchesAbbrev(const std::wstring& text, const std::wstring& filter);
// item is a whole element of the comma-separated list (blanks around elements ignored).
bool InCommaList(const std::wstring& item, const std::wstring& list);
// Text between the marks from pos; pos moves past endMark, or ends <= 0 when not found.
// An empty startMark starts the text at pos.
std::wstring TextBetween(const std::wstring& s, const std::wstring& startMark, const std::wstring& endMark, int& pos);
std::wstring TextBetween1(const std::wstring& s, const std::wstring& startMark, const std::wstring& endMark);
std::wstring FirstQuoted(const wchar_t* p); // between the first two '"'; "" when fewer
int CountChar(const std::wstring& s, wchar_t ch);
bool IsAsciiStr(const std::wstring& s); // nothing above 127

// ---- Cutting, editing and building -------------------------------------------------------
std::wstring TrimStr(const std::wstring& s); // without leading/trailing chars below 33
void TrimRightVar(std::wstring& s);
std::wstring TrimRightStr(std::wstring s); // without trailing chars below 33
// The byte forms (UTF-8 or ANSI text): the same characters below 33 go, bytes from 128 up stay.
std::string TrimStr(const std::string& s);
void TrimRightVar(std::string& s);
void CutLeft(std::wstring& s, int count);
std::wstring LimitStr(const std::wstring& s, int maxLen); // maxLen 0: whole text
std::wstring StrLeft(const std::wstring& s, int n);       // n < 0: all but the last -n
std::wstring StrRight(const std::wstring& s, int n);      // n < 0: all but the first -n
std::wstring FillStr(wchar_t ch, int count);
std::wstring ReverseStr(const std::wstring& s);
void BlankOutStr(std::wstring& s); // all but TAB, LF, CR, space become space
void ReplaceChar(std::wstring& s, wchar_t from, wchar_t to);
void ReplaceChar(std::string& s8, char from, char to);
// Case-sensitive; never searches inside an inserted repl; nothing for an empty find.
void ReplaceAllStr(std::wstring& s, const std::wstring& find, const std::wstring& repl);
// count characters from 1-based index replaced; nothing when index is beyond the end.
void ReplaceAt(std::wstring& s, int index, int count, const std::wstring& repl);
std::wstring IdentCharsOnly(const std::wstring& s); // 0-9 A-Z a-z _
std::wstring ValidFileName(const std::wstring& s);  // without " * / : < > ? \ |
// At most maxLen characters (maxLen < 0: all) and a NUL; dest must hold them.
void StrToBuf(wchar_t* dest, const std::wstring& s, int maxLen);
std::string BufToAnsiStr(const char* buf, int count);
std::wstring BufToWideStr(const wchar_t* buf, int count);
void SwapStr(std::wstring& a, std::wstring& b);
int CountLF(const wchar_t* p, int count);
int LineCount(const wchar_t* p); // 0 for empty, else 1 + LF count
// Up to NUL, CR or LF; the cursor then skips one CR and one LF.
std::wstring ReadLineW(const wchar_t*& cursor);
// Up to a delimiter (8-bit set; a character above 255 never is one) or NUL; the cursor
// moves past the delimiter. trim skips/drops non-delimiter characters of code 32 and below.
std::wstring NextToken(const wchar_t*& cursor, std::string_view delims, bool trim);

// ---- Blank compaction and line breaks ------------------------------------------------------
// Copies NUL-terminated src to dest (dest nullptr: in place over src) writing each blank run
// as one space (a run met while afterBlank is set is dropped), at most maxLen characters
// (maxLen <= 0: no limit); copies but does not count the NUL; src is left on the first
// character not consumed. Returns the characters written; 0 when src is nullptr.
int CompactBlanksBuf(wchar_t*& src, wchar_t* dest, int maxLen, bool afterBlank);
// In place; leading run dropped, trailing run one space; maxLen 0: the length of s; "..."
// appended when cut short and ellipsis is set.
void CompactBlanks(std::wstring& s, int maxLen = 0, bool ellipsis = false);
std::wstring CompactedBlanks(const std::wstring& s);
// Lone LF gets a CR (unless first), lone CR an LF (unless last).
void FixLineBreaks(std::wstring& s);

// ---- Hexadecimal and option-value codings --------------------------------------------------
bool TryHexDigit(char ch, std::uint8_t& b);
int HexDigitVal(char ch);                        // 0 for a non-digit
char NibbleToHex(std::uint8_t b);                // upper case, low four bits
std::int32_t HexStrToInt(const std::string& s8); // non-digits skipped; wraps past 8 digits
std::int32_t HexToIntW(const wchar_t* p, std::int32_t def);
// count bytes as digit pairs at the cursor (reverse: last byte first), then a NUL; the
// cursor is left on the NUL. Only the NUL when data is nullptr; nothing when cursor is.
void BinToHexBuf(wchar_t*& cursor, const void* data, int count, bool reverse);
std::int64_t HexBufToInt(const wchar_t* p, int count); // 2*count digits; 0 when count < 1
std::string HexEncodeStr(const std::string& s8);
// The readable form (LF->11, CR->14, then marker 2, or 3 when nothing was replaced). A value
// that itself holds byte 11 or 14 would not come back, so it gets the hexadecimal coding.
std::string DaEncodeStr(const std::string& s8);
// Either coding: last byte 2 or 3 means the readable form, else hexadecimal pairs.
std::string HexDecodeStr(const std::string& s8);
bool StrIsTrue(const std::wstring& s); // not empty and not starting with '0'
std::wstring BoolToStr01(bool b);

// ---- Numbers and versions -------------------------------------------------------------------
// Integer arithmetic wraps on overflow, as the system's does; it is never undefined.
std::int32_t ScanIntA(const char*& cursor, std::int32_t def);
std::int64_t ScanInt64A(const char*& cursor, std::int64_t def);
std::uint32_t ScanUIntW(const wchar_t*& cursor, std::uint32_t def);
std::int32_t DigitsToInt(const wchar_t* p, int maxDigits, std::int32_t def);
// Truncated (not rounded) to digits decimals of the value as written in shortest form;
// a negative value gets a '-' before the text of its magnitude.
std::wstring FloatToFixed(double value, int digits);
std::uint32_t StrToVer(const wchar_t* p); // "major[.minor]" -> major * 65536 + minor
std::wstring VerToStr(std::uint32_t v);   // "" for 0

// ---- Escapes and conversions ------------------------------------------------------------------
std::string XmlEscapeUtf8(const std::wstring& s);
// Pure ASCII: the four entities and "&#N;" per character from 128 up (a surrogate pair is
// one character).
std::wstring XmlEscapeAscii(const std::wstring& s);
// Other control characters (below 32) are written as \u00XX.
std::wstring JsonQuote(const std::wstring& s);
// JsonQuote with every character from 128 up as \uXXXX (UTF-16 pairs above U+FFFF): pure
// ASCII, valid JSON whatever code page carries it.
std::wstring JsonQuoteAscii(const std::wstring& s);
// Element text that XML 1.0 accepts: the four entities of XmlEscapeUtf8, CR as "&#13;" (so
// parsing keeps it), and the characters XML 1.0 forbids (controls other than tab, LF and CR,
// U+FFFE, U+FFFF, lone surrogates) left out; with asciiOnly every character from 128 up is a
// character reference.
std::wstring XmlTextEscape(const std::wstring& s, bool asciiOnly);
std::wstring PercentEncode(const std::wstring& s); // of the ANSI bytes
std::string PercentEncodeA(const std::string& s8); // keeps 0-9 A-Z a-z _
// codePage 0: ANSI; 65001 UTF-8; 20127 ASCII; 28591 Latin-1; others through the platform
// (portable builds: '?' for every character above 127).
std::string WideToCodePage(const std::wstring& s, unsigned codePage);
// The same, lossy set when a character has no byte of its own in the code page: a '?' or a
// best-fit letter ("a" for "\u00e4") stands in for it. lossy is never cleared.
std::string WideToCodePage(const std::wstring& s, unsigned codePage, bool& lossy);
using TCodePageEncoder = std::string (*)(const std::wstring& s, unsigned codePage, bool& lossy);
void SetCodePageEncoder(TCodePageEncoder encoder); // nullptr: back to the portable one
// Swaps the two bytes of every 16-bit unit up to the NUL, in place.
void SwapBytesW(char16_t* p);

// ---- English plurals --------------------------------------------------------------------------
std::wstring PluralOf(const std::wstring& noun);
std::wstring CountNoun(std::int64_t n, const std::wstring& noun); // "3 days", "1 day"

// ---- Hash and value scramblers ------------------------------------------------------------------
// Not encryption: they only keep stored passwords from being read at a glance.
std::uint32_t MurmurHash2(const std::string& s8); // seed 0x9747B28C
std::uint8_t ReverseBits8(std::uint8_t b);
// Marker byte 1 followed by one byte per input byte; "" for "".
std::string ScrambleStrA(const std::string& s8);
// Reverses ScrambleStrA; a value not starting with byte 1 comes back unchanged.
std::string UnscrambleStrA(const std::string& s8);
// A password to the stored form: UTF-8 bytes, scrambled. UnscramblePwd takes the scrambled
// or a plain value; bytes that are not valid UTF-8 are read in the ANSI code page (values
// written before passwords were stored as UTF-8).
std::string ScramblePwd(const std::wstring& pwd);
std::wstring UnscramblePwd(const std::string& stored);
// The 6-bit encoding of the connection-info string over the UTF-8 bytes of s (identical to
// the former one-byte-per-character form for ASCII). DecodePwd64 stops at the first
// character outside the alphabet; decoded bytes that are not valid UTF-8 are taken one
// byte per character, as the former form wrote them.
std::wstring EncodePwd64(const std::wstring& s);
std::wstring DecodePwd64(const std::wstring& s);

} // namespace qv
