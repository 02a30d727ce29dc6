// The changed-lines strip at the right of a syntax memo (ui/synedit/LinesNavig.h lays it out): the
// memo's whole text as one column, each marked line a coloured bar, a red rectangle over what the
// memo shows now; pressing or dragging on it scrolls the memo to the line under the mouse. The
// document lists' preview marks added and deleted lines with it, the context search the lines
// with hits. The owner places it and fills hltLines, then calls MakeChangesImg.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/synedit/LinesNavig.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TEditorLinesNavigator final : public TSmallWnd {
public:
    static constexpr int kWidth = 12;
    // memo must be one of our syntax memos: else "Only TSyntaxMemo is allowed as owner".
    TEditorLinesNavigator(HWND parent, HWND memo);
    ~TEditorLinesNavigator() override;

    // One colour per memo line (0x00BBGGRR), 0 unmarked.
    std::vector<uint32_t> hltLines;
    // Draws the strip's bitmap again from hltLines and repaints.
    void MakeChangesImg();
    int ChHeight() const { return chHeight_; }
    // The scroll a press at y makes (what the mouse does).
    void ScrollTo(int y);
    // The memo scrolled: the visible-part rectangle is drawn again where it now is.
    void MemoScrolled();

    // The search hits' form: n lines, none marked; a line marked in the hit colour.
    void SetLineCount(int n);
    void Mark(int line, uint32_t colour = RGB(255, 128, 0));
    std::vector<bool> Marks() const;

protected:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    HWND memo_;
    HBITMAP bmp_ = nullptr;
    int bmpW_ = 0, bmpH_ = 0, chHeight_ = 0;
    bool dirty_ = false;
    int lastFirst_ = -1;
    static constexpr UINT_PTR kScrollTimer = 1;
};

} // namespace qv
