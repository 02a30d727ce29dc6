/*
 * Keeps the text and rebuilds both line tables from scratch after each change, so that lookups
 * only index or search them. Insert uses synedit's conversions, which read these same tables back
 * through ITextLines, so the tables must match FText before an edit starts.
 */
#include "ui/synedit/TextModel.h"

#include "foundation/TextCodec.h"

#include <algorithm>

namespace qv {

void TTextModel::Rebuild() {
    FLineBytes.assign(1, 0);
    FLineUnits.assign(1, 0);
    const std::string_view s = FText;
    std::size_t start = 0;
    auto close = [&](std::size_t next) {
        FLineUnits.push_back(FLineUnits.back() + std::ptrdiff_t(Utf8Utf16Len(s.substr(start, next - start))));
        FLineBytes.push_back(std::ptrdiff_t(next));
        start = next;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            // Stepping over the LF makes CR LF one line end: "a\r\nb" gives the byte entries 0, 3,
            // 4.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            close(i + 1);
        } else if (s[i] == '\n') {
            close(i + 1);
        }
    }
    // Runs even after a final line end, which adds an empty last line: "a\n" gives 0, 2, 2, and an
    // empty text gives 0, 0, one line.
    close(s.size());
}

void TTextModel::SetText(std::string utf8) {
    FText = std::move(utf8);
    Rebuild();
}

void TTextModel::Insert(std::ptrdiff_t pos, std::string_view utf8) {
    // The trip to units and back clamps pos and moves it to the start of its character, so the new
    // bytes cannot split one.
    pos = synedit::ByteFromUnits(*this, synedit::UnitsFromByte(*this, pos));
    FText.insert(std::size_t(pos), utf8);
    Rebuild();
}

void TTextModel::Delete(std::ptrdiff_t pos, std::ptrdiff_t len) {
    pos = std::clamp<std::ptrdiff_t>(pos, 0, ByteLength());
    len = std::clamp<std::ptrdiff_t>(len, 0, ByteLength() - pos);
    FText.erase(std::size_t(pos), std::size_t(len));
    Rebuild();
}

std::ptrdiff_t TTextModel::LineStartByte(int line) const {
    return FLineBytes[std::size_t(std::clamp(line, 0, LineCount()))];
}

std::ptrdiff_t TTextModel::LineStartUnit(int line) const {
    return FLineUnits[std::size_t(std::clamp(line, 0, LineCount()))];
}

namespace {
int LineIn(const std::vector<std::ptrdiff_t>& starts, std::ptrdiff_t v) {
    // The last line whose start is <= v, among the real lines (the final entry is the end).
    const auto it = std::upper_bound(starts.begin(), starts.end() - 1, v);
    return std::max(0, int(it - starts.begin()) - 1);
}
} // namespace

int TTextModel::LineFromByte(std::ptrdiff_t pos) const { return LineIn(FLineBytes, pos); }
int TTextModel::LineFromUnit(std::ptrdiff_t units) const { return LineIn(FLineUnits, units); }

std::string_view TTextModel::Bytes(std::ptrdiff_t pos, std::ptrdiff_t len) const {
    // pos must be in range first, because the limit on len is what remains after it.
    pos = std::clamp<std::ptrdiff_t>(pos, 0, ByteLength());
    len = std::clamp<std::ptrdiff_t>(len, 0, ByteLength() - pos);
    return std::string_view(FText).substr(std::size_t(pos), std::size_t(len));
}

} // namespace qv
