// The adapter over text that is in no window: token scanning, keyword context and formatting
// run on it the same way as on a host editor. Offset scale; line breaks (CR LF, LF or CR) are
// kept as written and count as characters.
#pragma once
#include <algorithm>
#include <climits>
#include <cstdint>

#include "edit/EditCtrl.h"

namespace qv {

// The text with its line starts; any list with line count, line length, line start, offset to
// line, insert and delete at an offset, and the whole text would serve.
class TMemLines {
public:
    const std::wstring& Text() const { return FText; }
    void SetText(std::wstring s);
    int Count() const { return int(FStarts.size()); }
    int LineStart(int line) const;
    int LineLen(int line) const;
    // Line of an offset inside the text (a line break belongs to its line); -1 outside.
    int LineOf(int offset) const;
    void Insert(int offset, std::wstring_view s);
    void Erase(int offset, int count);
    // The lowest offset changed since the last call (INT_MAX: none); 0 before the first.
    int TakeChangedFrom() {
        const int f = FChangedFrom;
        FChangedFrom = INT_MAX;
        return f;
    }

private:
    void Index();
    void Scan(size_t from, size_t to, size_t end);
    void Reindex(int offset, int removed, int inserted);
    std::wstring FText;
    std::vector<int> FStarts{0};
    int FChangedFrom = 0;
    void Changed(int offset) { FChangedFrom = std::min(FChangedFrom, std::max(0, offset - 1)); }
};

class TMemEditCtrl : public TEditCtrl {
public:
    TMemLines FText;
    TEditPos FSel;

    TMemEditCtrl();
    // Convenience for callers and tests: text and caret offset in one step.
    explicit TMemEditCtrl(const std::wstring& text, int caret = -1);

    std::wstring GetText() override { return FText.Text(); }
    void SetText(const std::wstring& value) override;
    int GetCurSel(TEditPos* pos) override;
    void SetCurSel(TEditPos* pos) override { FSel = *pos; }
    void DelCurSel(TEditPos* pos) override;
    int GetLineCount() override { return FText.Count(); }
    int GetLineLen(int line_num) override { return FText.LineLen(line_num); }
    int GetLineNum(int line_pos) override;
    bool GetLine(TEditPos* pos) override;
    int GetLinePos(int line_num) override { return std::max(0, FText.LineStart(line_num)); }
    void PutText(const wchar_t* pch) override;
    void PutChar(wchar_t ch, intptr_t lPar) override;
    // With grid set, a monospaced screen of 8 by 16 pixel cells from topLine in client, else
    // every position at (0, 0).
    bool grid = false;
    int topLine = 0;
    TRect client{0, 0, 640, 320};
    TPoint GetCoord(int line, int pos) override {
        if (!grid) return {0, 0};
        return {(pos - GetLinePos(line)) * 8, (line - topLine) * 16};
    }
    TPoint GetCoordPos(int, int) override { return {0, 0}; }
    TRect ClientRect() override { return grid ? client : TEditCtrl::ClientRect(); }
    int GetLineHeight() override { return grid ? 16 : TEditCtrl::GetLineHeight(); }
    void ScrollTopLine(int line_num) override {
        if (grid) topLine = std::max(0, line_num);
    }
    bool GetTokenL(TEditToken& token, int delim) override { return OffsetTokenL(token, delim); }
    bool GetTokenR(TEditToken& token, int delim) override { return OffsetTokenR(token, delim); }
    bool GetLinesText(int first, int last, std::wstring& out) override;
    bool TakeChanges(int& from) override {
        from = FText.TakeChangedFrom();
        return true;
    }

    // Sets the caret (an empty selection) at an offset, line computed.
    void SetCaret(int offset);
    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;
};

} // namespace qv
