#include "ui/synedit/Utf16Index.h"

#include <algorithm>

namespace qv {

namespace synedit {

int Utf8SeqLen(unsigned char b) noexcept {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 1;
}

namespace {

// The length of the well-formed character at s[i] (1 for an invalid byte), its UTF-16 units
// through `units`.
inline int CharAt(std::string_view s, std::size_t i, int& units) noexcept {
    const auto b = static_cast<unsigned char>(s[i]);
    units = 1;
    if (b < 0x80) return 1;
    const int n = Utf8SeqLen(b);
    if (n == 1 || i + n > s.size()) return 1;
    for (int k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 > 0x8F))
        return 1; // overlong, surrogate or beyond U+10FFFF
    if (n == 4) units = 2;
    return n;
}

inline bool AsciiRun(std::string_view s) noexcept {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::ptrdiff_t Utf16Units(std::string_view s) noexcept {
    std::ptrdiff_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++units;
            ++i;
            continue;
        }
        int u;
        i += CharAt(s, i, u);
        units += u;
    }
    return units;
}

std::ptrdiff_t ByteOfUnits(std::string_view s, std::ptrdiff_t units) noexcept {
    if (units <= 0) return 0;
    std::size_t i = 0;
    while (i < s.size()) {
        int u;
        const int n = CharAt(s, i, u);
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
        if (std::ptrdiff_t(i) + n > pos - b0) break;
        units += u;
        i += n;
    }
    return u0 + units;
}

std::size_t Utf8ToUtf16(std::string_view s, char16_t* out) noexcept {
    char16_t* o = out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            *o++ = char16_t(b);
            ++i;
            continue;
        }
        int u;
        const int n = CharAt(s, i, u);
        if (n == 1) {
            *o++ = u'\xFFFD';
            ++i;
            continue;
        }
        char32_t cp = b & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = char16_t(0xD800 + (cp >> 10));
            *o++ = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = char16_t(cp);
        }
        i += n;
    }
    return std::size_t(o - out);
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out(s.size(), u'\0');
    out.resize(Utf8ToUtf16(s, out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp < 0x80) {
            out.push_back(char(cp));
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // a lone surrogate
        }
        if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
    return out;
}

} // namespace synedit

} // namespace qv
