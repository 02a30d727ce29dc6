// Line starts of a plain edit control: the build from the text and the shift after a change.
#include "attach/adapters/LineStarts.h"

#include <algorithm>

namespace qv {

void TLineStarts::Reset() {
    starts_.clear();
    lens_.clear();
    length_ = -1;
}

int TLineStarts::LineOf(int pos) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    return std::max(0, int(it - starts_.begin()) - 1);
}

void TLineStarts::Build(std::wstring_view text, bool lfBreaks) {
    starts_.assign(1, 0);
    lens_.clear();
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != L'\n') continue;
        const bool crlf = i > 0 && text[i - 1] == L'\r';
        if (!crlf && !lfBreaks) continue;
        // The line's text ends before the break: CR CR LF, CR LF or LF.
        size_t end = i;
        if (crlf) {
            end = i - 1;
            if (end > size_t(starts_.back()) && text[end - 1] == L'\r') --end;
        }
        lens_.push_back(int(end) - starts_.back());
        starts_.push_back(int(i + 1));
    }
    lens_.push_back(int(n) - starts_.back());
    length_ = int(n);
}

bool TLineStarts::Apply(int lo, int hiOld, int delta, int newCount, const TReadStart& readStart, int maxReads) {
    if (!Valid()) return false;
    auto fail = [this] {
        Reset();
        return false;
    };
    lo = std::clamp(lo, 0, length_);
    hiOld = std::clamp(hiOld, lo, length_);
    const int newLength = length_ + delta;
    if (newLength < 0 || newCount < 1 || hiOld + delta < lo) return fail();
    // A start depends on the two characters before it only: starts at or before lo stay, starts
    // two or more past the change's end move, the rest are in doubt.
    const int first = LineOf(lo);
    int oldLast = first;
    while (oldLast + 1 < Count() && starts_[size_t(oldLast) + 1] < hiOld + 2) ++oldLast;
    const int after = Count() - 1 - oldLast;
    const int newLast = newCount - 1 - after;
    if (newLast < first || newLast - first > maxReads) return fail();
    // The lines after the change, moved.
    std::vector<int> tailStarts(starts_.begin() + oldLast + 1, starts_.end());
    std::vector<int> tailLens(lens_.begin() + oldLast + 1, lens_.end());
    for (int& s : tailStarts) s += delta;
    starts_.resize(size_t(first) + 1);
    lens_.resize(size_t(first) + 1);
    lens_[size_t(first)] = -1;
    for (int ln = first + 1; ln <= newLast; ++ln) {
        int s = -1;
        if (!readStart(ln, s) || s <= starts_.back() || s >= hiOld + delta + 2 || s > newLength) return fail();
        starts_.push_back(s);
        lens_.push_back(-1);
    }
    if (!tailStarts.empty() && tailStarts.front() <= starts_.back()) return fail();
    starts_.insert(starts_.end(), tailStarts.begin(), tailStarts.end());
    lens_.insert(lens_.end(), tailLens.begin(), tailLens.end());
    length_ = newLength;
    return true;
}

} // namespace qv
