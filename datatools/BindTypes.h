// The value kinds of the data tools: every column is generated, converted, bound and written
// by one of eleven bind types, read from its declared type text (as a catalogue or a user
// writes it, for any database kind). The data compare classifies its columns with the same
// routine, and the refactoring wizard tells type names from object names with IsDataTypeName.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

// Stored as its ordinal in project files: the order is fixed.
enum TBindType : uint8_t {
    btUndefined, // not generatable: geometry, network, cursor, table, row-version and unknown texts
    btString,
    btInteger,
    btFloat,
    btTimestamp,
    btGUID,
    btBinary,
    btInterval,
    btIntervalYM,
    btIntervalDS,
    btStringW // national (wide) text
};
constexpr int kBindTypeCount = 11;

// The bind type of a type text. A caption before " - " is dropped; the digits after "(" give
// *size and after the following "," *scale (each written only when the text has them; a row's
// default size of a text type replaces a parsed one). The first row of the fixed type-name
// table that begins the text wins ("datetime2" is a "date"); with no row, the text after its
// first blank is tried ("double precision", "character varying"). Never throws.
TBindType GetBindType(const std::wstring& typeText, int* size = nullptr, int* scale = nullptr);
// True when word is one of the table's type names exactly, ignoring case ("interval day" yes,
// "integer" no).
bool IsDataTypeName(const std::wstring& word);

} // namespace qv
