/*
 * Converts between UTF-16 unit offsets and UTF-8 byte positions. Both directions clamp first, find
 * the line through the document's tables and decode at most that one line. They step with the same
 * CharAt, so they agree on the size of every character, invalid bytes included.
 */
#include "ui/synedit/Utf16Index.h"

#include "foundation/TextCodec.h"

namespace qv {

namespace synedit {

namespace {

// The length of the character at s[i] (1 for an invalid byte), its UTF-16 units through `units`.
inline int CharAt(std::string_view s, std::size_t i, int& units) noexcept {
    std::uint32_t cp;
    const int n = Utf8CharAt(s, i, cp);
    // Only four-byte characters lie beyond U+FFFF and take a surrogate pair.
    units = n == 4 ? 2 : 1;
    // An invalid byte must still count as 1, or the loops that add n would never advance.
    return n == 0 ? 1 : n;
}

} // namespace

std::ptrdiff_t ByteOfUnits(std::string_view s, std::ptrdiff_t units) noexcept {
    if (units <= 0) return 0;
    std::size_t i = 0;
    while (i < s.size()) {
        int u;
        const int n = CharAt(s, i, u);
        // For "a" and then a four-byte character, units = 2 leaves 1 after the "a"; the pair needs
        // 2, so the result is byte 1.
        if (u > units) break; // would split the pair
        units -= u;
        i += n;
        if (units == 0) break;
    }
    return std::ptrdiff_t(i);
}

std::ptrdiff_t TotalUnits(const ITextLines& doc) { return doc.LineStartUnit(doc.LineCount()); }

std::ptrdiff_t ByteFromUnits(const ITextLines& doc, std::ptrdiff_t units) {
    if (units <= 0) return 0;
    if (units >= TotalUnits(doc)) return doc.ByteLength();
    const int line = doc.LineFromUnit(units);
    const std::ptrdiff_t b0 = doc.LineStartByte(line), b1 = doc.LineStartByte(line + 1);
    const std::ptrdiff_t u0 = doc.LineStartUnit(line), u1 = doc.LineStartUnit(line + 1);
    // A character of two, three or four bytes takes one, one or two units, always fewer, so equal
    // sizes mean one unit per byte. Invalid bytes also count one each, so the sum holds for them
    // too.
    if (b1 - b0 == u1 - u0) return b0 + (units - u0); // the line is ASCII
    return b0 + ByteOfUnits(doc.Bytes(b0, b1 - b0), units - u0);
}

std::ptrdiff_t UnitsFromByte(const ITextLines& doc, std::ptrdiff_t pos) {
    if (pos <= 0) return 0;
    if (pos >= doc.ByteLength()) return TotalUnits(doc);
    const int line = doc.LineFromByte(pos);
    const std::ptrdiff_t b0 = doc.LineStartByte(line), b1 = doc.LineStartByte(line + 1);
    const std::ptrdiff_t u0 = doc.LineStartUnit(line), u1 = doc.LineStartUnit(line + 1);
    if (b1 - b0 == u1 - u0) return u0 + (pos - b0);
    // Count whole characters that end at or before pos.
    const std::string_view s = doc.Bytes(b0, b1 - b0);
    std::ptrdiff_t units = 0;
    for (std::size_t i = 0; std::ptrdiff_t(i) < pos - b0;) {
        int u;
        const int n = CharAt(s, i, u);
        // With a three-byte character at the line's start, a pos two bytes in stops here and gives
        // u0.
        if (std::ptrdiff_t(i) + n > pos - b0) break;
        units += u;
        i += n;
    }
    return u0 + units;
}

} // namespace synedit

} // namespace qv
