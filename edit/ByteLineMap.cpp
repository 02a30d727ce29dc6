// UTF-8 line mapping between byte offsets and UTF-16 columns.
#include "edit/ByteLineMap.h"

#include <algorithm>

#include "foundation/TextCodec.h"

namespace qv {

namespace {
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
} // namespace

void TByteLineMap::Add(std::wstring_view units, int b) {
    if (!byteOfUnit.empty()) byteOfUnit.pop_back();
    for (wchar_t u : units) {
        text.push_back(u);
        byteOfUnit.push_back(b);
    }
}

int TByteLineMap::ByteOfUnit(int col) const {
    if (col <= 0) return 0;
    int n = Units();
    if (col >= n) return Bytes() + (col - n);
    if (IsLowSurrogate(text[size_t(col)]) && col > 0) --col;
    return byteOfUnit[size_t(col)];
}

int TByteLineMap::UnitOfByte(int b) const {
    if (b <= 0) return 0;
    int len = Bytes();
    if (b >= len) return Units() + (b - len);
    auto it = std::upper_bound(byteOfUnit.begin(), byteOfUnit.end() - 1, b);
    int col = int(it - byteOfUnit.begin()) - 1;
    while (col > 0 && byteOfUnit[size_t(col - 1)] == byteOfUnit[size_t(col)]) --col; // a pair's first unit
    return col;
}

TByteLineMap MapUtf8Line(std::string_view s) {
    TByteLineMap m;
    m.byteOfUnit.push_back(0);
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > s.size()) n = 1;
        std::wstring w = DecodeUtf8(s.substr(i, n));
        // An invalid sequence decodes to one U+FFFD per byte: keep only the first and take one byte.
        if (n > 1 && w.size() > 2) n = 1, w.resize(1);
        if (n > 1 && w.size() == 2 && w[0] == 0xFFFD) n = 1, w.resize(1);
        m.Add(w, int(i));
        i += n;
        m.byteOfUnit.push_back(int(i));
    }
    return m;
}

} // namespace qv
