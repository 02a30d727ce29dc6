// Line starts of a plain edit control: the build from the text and the shift after a change.
#include "edit/LineStarts.h"

#include <algorithm>
#include <cstddef>

namespace qv {

void TLineStarts::Reset() {
    starts_.clear();
    lens_.clear();
    texts_.clear();
    hasText_.clear();
    length_ = -1;
}

void TLineStarts::SetText(int ln, std::wstring_view text) {
    texts_[size_t(ln)].assign(text);
    hasText_[size_t(ln)] = 1;
    lens_[size_t(ln)] = int(text.size());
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
    texts_.resize(starts_.size());
    hasText_.assign(starts_.size(), 1);
    for (size_t ln = 0; ln < starts_.size(); ++ln)
        texts_[ln].assign(text.substr(size_t(starts_[ln]), size_t(lens_[ln])));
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
    // The starts of the lines in doubt, read before anything changes here.
    std::vector<int> fresh;
    for (int ln = first + 1; ln <= newLast; ++ln) {
        int st = -1;
        const int prev = fresh.empty() ? starts_[size_t(first)] : fresh.back();
        if (!readStart(ln, st) || st <= prev || st >= hiOld + delta + 2 || st > newLength) return fail();
        fresh.push_back(st);
    }
    if (oldLast + 1 < Count() &&
        starts_[size_t(oldLast) + 1] + delta <= (fresh.empty() ? starts_[size_t(first)] : fresh.back()))
        return fail();
    // The lines after the change move; those in doubt are replaced (the texts are moved, not copied).
    for (size_t ln = size_t(oldLast) + 1; ln < starts_.size(); ++ln) starts_[ln] += delta;
    const size_t at = size_t(first) + 1, removed = size_t(oldLast - first);
    if (removed != fresh.size()) {
        starts_.erase(starts_.begin() + std::ptrdiff_t(at), starts_.begin() + std::ptrdiff_t(at + removed));
        starts_.insert(starts_.begin() + std::ptrdiff_t(at), fresh.begin(), fresh.end());
        lens_.erase(lens_.begin() + std::ptrdiff_t(at), lens_.begin() + std::ptrdiff_t(at + removed));
        lens_.insert(lens_.begin() + std::ptrdiff_t(at), fresh.size(), -1);
        texts_.erase(texts_.begin() + std::ptrdiff_t(at), texts_.begin() + std::ptrdiff_t(at + removed));
        texts_.insert(texts_.begin() + std::ptrdiff_t(at), fresh.size(), std::wstring());
        hasText_.erase(hasText_.begin() + std::ptrdiff_t(at), hasText_.begin() + std::ptrdiff_t(at + removed));
        hasText_.insert(hasText_.begin() + std::ptrdiff_t(at), fresh.size(), 0);
    } else {
        std::copy(fresh.begin(), fresh.end(), starts_.begin() + std::ptrdiff_t(at));
    }
    for (size_t ln = size_t(first); ln < at + fresh.size(); ++ln) {
        lens_[ln] = -1;
        hasText_[ln] = 0;
        texts_[ln].clear();
    }
    length_ = newLength;
    return true;
}

} // namespace qv
