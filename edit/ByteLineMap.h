// One line of a byte-addressed host editor (UTF-8 or a multi-byte code page) as UTF-16 text,
// with the exact byte of every UTF-16 unit. Adapters over such editors keep the line's byte
// start and count within the line in UTF-16 units, so a multi-byte character moves nothing
// after it. Portable; the code-page decoding of other encodings lives with the Win32 adapter.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct TByteLineMap {
    std::wstring text;           // the line's characters (line end excluded)
    std::vector<int> byteOfUnit; // byte offset of each unit, plus the byte length at the end
    int Units() const { return int(text.size()); }
    int Bytes() const { return byteOfUnit.empty() ? 0 : byteOfUnit.back(); }
    // Byte offset of a unit column; a column inside a surrogate pair gives the pair's first byte,
    // a column past the text counts on in bytes (the line end is one byte per unit).
    int ByteOfUnit(int col) const;
    // Unit column of a byte offset; a byte inside a character gives that character's column.
    int UnitOfByte(int b) const;
    // Appends the units of one character that starts at byte b (the caller then pushes its end).
    void Add(std::wstring_view units, int b);
};

// Maps UTF-8 bytes; each invalid byte becomes one U+FFFD.
TByteLineMap MapUtf8Line(std::string_view bytes);

} // namespace qv
