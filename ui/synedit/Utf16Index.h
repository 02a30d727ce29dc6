// Edit-control offsets over a UTF-8 document: offsets count UTF-16 code units from the start
// of the text, a line end of CR LF counts two units, and an offset never lands inside a
// surrogate pair (an offset that would is moved back to the pair's first unit).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// What the index needs of a document. Lines end at CR LF, LF or CR; the line end belongs to
// the line before it. LineStart*(LineCount()) is the end of the text.
class ITextLines {
public:
    virtual ~ITextLines() = default;
    virtual std::ptrdiff_t ByteLength() const = 0;
    virtual int LineCount() const = 0;
    virtual std::ptrdiff_t LineStartByte(int line) const = 0;
    virtual std::ptrdiff_t LineStartUnit(int line) const = 0;
    // The line holding a byte or unit offset; past the end, the last line.
    virtual int LineFromByte(std::ptrdiff_t pos) const = 0;
    virtual int LineFromUnit(std::ptrdiff_t units) const = 0;
    // A view of the bytes [pos, pos + len); valid until the document changes.
    virtual std::string_view Bytes(std::ptrdiff_t pos, std::ptrdiff_t len) const = 0;
};

namespace synedit {

// The UTF-8 decoding itself is foundation/TextCodec's (Utf8CharAt, Utf8Utf16Len, Utf8ToUtf16,
// EncodeUtf8): each invalid byte reads as one unit, U+FFFD.

// The byte offset in s8 where `units` UTF-16 units end; never inside a character, and never
// between the two units of a pair (rounded down). Past the end: s8.size().
std::ptrdiff_t ByteOfUnits(std::string_view s8, std::ptrdiff_t units) noexcept;

std::ptrdiff_t TotalUnits(const ITextLines& doc);
// Unit offset -> byte position, clamped to [0, end].
std::ptrdiff_t ByteFromUnits(const ITextLines& doc, std::ptrdiff_t units);
// Byte position -> unit offset; a byte inside a character counts from that character's start.
std::ptrdiff_t UnitsFromByte(const ITextLines& doc, std::ptrdiff_t pos);
// The unit offset where `units` would land after rounding out of a surrogate pair.
inline std::ptrdiff_t SnapUnits(const ITextLines& doc, std::ptrdiff_t units) {
    return UnitsFromByte(doc, ByteFromUnits(doc, units));
}

} // namespace synedit

} // namespace qv
