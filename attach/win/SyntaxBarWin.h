// The indicator bar: a strip along the right edge of an attached editor (its child window)
// with one mark per message of the target's list under the status icon of the syntax check.
// The mark under the mouse lights up and marks its line in the editor (an adornment where the
// editor draws them, else the line's band inverted); its hint is the message, for an error with
// the web-search key. Clicking a mark brings its line to the middle of the editor and the caret
// to the message.
// While a check runs the status icon turns; the popup menu switches the bar and the automatic
// check by posting its commands to the editor's target window.
#pragma once
#include <windows.h>

#include <functional>

#include "attach/SyntaxBar.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TEditCtrl;

class TSyntaxBar : public TSmallWnd {
public:
    // The bar on the editor window (which gets the clip-children style), over the target's
    // messages and adapter; both outlive the bar.
    TSyntaxBar(HWND editor, const TExecMsgArr& msgs, TEditCtrl& ec);
    ~TSyntaxBar() override;

    // The messages changed (isTrunc as TSyntaxBarModel::OnSynArrChange); marks rebuilt, placed.
    void OnSynArrChange(int isTrunc);
    // Position (when asked), scale and repaint.
    void Refresh(bool adjPos);
    void AdjustPos();
    void Show(bool show);
    // The checking state on (the icon turns every 300 ms) or off.
    void OnSynStart(bool val);
    // The popup menu at a screen point; the chosen command is posted to the target window.
    void Popup(POINT screen);
    bool Visible() const { return wnd && ::IsWindowVisible(wnd); }
    int Width() const { return kSynBarWidth; }

    TSyntaxBarModel model;
    int hot = -1; // the mark under the mouse
    // The bar of the product's own tabbed editor is framed on all sides.
    bool framed = false;
    // What the menu shows as checked: the bar switch and the automatic check's delay (0 off).
    std::function<bool()> barOn;
    std::function<int()> synDelay;
    HMENU shownMenu = nullptr; // the popup while it is open (tests)

private:
    LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp) override;
    void Paint(HDC dc) override;
    void Click(int mark);
    int Lines();
    // The mark under the mouse changed to k (-1 none, -2 the status icon): the line highlight
    // follows.
    void SetHot(int k);
    void HighlightLine(bool on);
    const TExecMessage* HotMessage() const;
    HWND editor_;
    const TExecMsgArr& msgs_;
    TEditCtrl& ec_;
    HWND tip_ = nullptr;
    std::wstring tipText_;
    bool lineLit_ = false; // the hot mark's line is highlighted in the editor
    TRect litBand_{};      // the band inverted for it (editors without adornments)
};

} // namespace qv
