// The lines of a plain edit control kept beside it: where each line starts and, once known, its
// text (line break excluded), kept up to date from the changes the adapter sees, so
// line questions on the typing path are answered without asking the control (which walks its
// lines for each of them). Portable; the adapter decides when the kept lines are trusted.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TLineStarts {
public:
    // Reads the start of line ln as the control counts it; false when it cannot be read.
    using TReadStart = std::function<bool(int ln, int& start)>;

    bool Valid() const { return length_ >= 0; }
    void Reset();
    int Count() const { return int(starts_.size()); }
    int Length() const { return length_; }
    // Valid lines only: 0 <= ln < Count().
    int Start(int ln) const { return starts_[size_t(ln)]; }
    // Where line ln's break ends: the next line's start, or the text's length for the last line.
    int Next(int ln) const { return ln + 1 < Count() ? starts_[size_t(ln) + 1] : length_; }
    // Length of line ln's text; -1 while not known since a change touched it.
    int Len(int ln) const { return lens_[size_t(ln)]; }
    void SetLen(int ln, int len) { lens_[size_t(ln)] = len; }
    // Line ln's text when known (read since a change last touched it); null otherwise.
    const std::wstring* Text(int ln) const { return hasText_[size_t(ln)] ? &texts_[size_t(ln)] : nullptr; }
    void SetText(int ln, std::wstring_view text);
    // The line holding position pos (a place inside a line break belongs to the line it ends;
    // places past the text to the last line); pos >= 0.
    int LineOf(int pos) const;

    // The lines of the whole text. A line ends at CR LF, at CR CR LF (a soft break) and, with
    // lfBreaks, at a lone LF too; a lone CR never ends one.
    void Build(std::wstring_view text, bool lfBreaks);

    // A change that replaced the old characters [lo, hiOld) (an insertion when they are the same)
    // and moved the text after them by delta, leaving newCount lines. Lines before the change
    // keep their starts; lines whose break lies wholly after it move by delta; the starts of the
    // lines in between are read anew. Lengths and texts of the lines it touched become unknown.
    // False, with the lines reset, when the counts do not add up, a read start disagrees or more
    // than maxReads starts would have to be read.
    bool Apply(int lo, int hiOld, int delta, int newCount, const TReadStart& readStart, int maxReads = 64);

private:
    std::vector<int> starts_, lens_;
    std::vector<std::wstring> texts_;
    std::vector<uint8_t> hasText_;
    int length_ = -1;
};

} // namespace qv
