// Reading what a user typed into a result cell: Booleans, integers, decimals and GUIDs. Shared
// by the store's cell normalisation and validation, so that what SetCell stores and what
// CheckCell accepts are one rule. Nothing here throws; a text that is no value gives nullopt.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/MySysUtilsEx.h" // TGuid

namespace qv {

// "true" "yes" "1" "y" "t" give 1, "false" "no" "0" "n" "f" give 0, ignoring ASCII case.
std::optional<uint8_t> ParseBoolean(std::wstring_view s);

// The first rule that applies: a Boolean word; "b"/"B" and binary digits (the last is bit 0);
// "0x"/"0X" and hex digits; a decimal 64-bit integer; a decimal number rounded to the nearest
// integer, a half to the even neighbour. Values that do not fit 64 bits fail.
std::optional<int64_t> ParseInteger(std::wstring_view s);

// The number of a typed decimal as exact text: optional "-", digits, at most one decimal
// separator ("." or ","), an optional exponent ("e", sign, digits). Blanks around the number
// and blanks between its digits (digit grouping) are dropped; "," becomes "."; a leading "+"
// goes. Anything else (letters, a second separator, "0x", currency signs) fails, so nothing
// but a number ever reaches a decimal cell or a literal.
std::optional<std::string> ParseDecimalText(std::wstring_view s);
// The same read as a double; nullopt when the text is no number or the value is infinite.
std::optional<double> ParseDecimal(std::wstring_view s);
// Stored decimal text (as a cell holds it) in plain SQL number syntax: [-]digits[.digits]
// [e[+-]digits] or [-].digits; what may be written into SQL unquoted.
bool IsSqlNumberText(std::string_view s);

// A GUID in braces, the 36-character form with hyphens, 32 hex digits (the 16 bytes of the
// record in order) or "0x" and 32 hex digits.
std::optional<TGuid> ParseGuid(std::wstring_view s);
// The 16 bytes of the record (d1, d2, d3 little-endian, then d4), as a GUID cell stores them.
void GuidToBytes(const TGuid& g, uint8_t out[16]);
TGuid GuidFromBytes(const uint8_t in[16]);

} // namespace qv
