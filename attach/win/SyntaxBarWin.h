// The indicator bar: a strip along the right edge of an attached editor (its child window)
// with one mark per message of the target's list under the status icon of the syntax check.
// Clicking a mark brings its line to the middle of the editor and the caret to the message.
#pragma once
#include <windows.h>

#include "attach/SyntaxBar.h"

namespace qv {

class TEditCtrl;

class TSyntaxBar {
public:
    // The bar on the editor window (which gets the clip-children style), over the target's
    // messages and adapter; both outlive the bar.
    TSyntaxBar(HWND editor, const TExecMsgArr& msgs, TEditCtrl& ec);
    ~TSyntaxBar();
    TSyntaxBar(const TSyntaxBar&) = delete;
    TSyntaxBar& operator=(const TSyntaxBar&) = delete;

    // The messages changed (isTrunc as TSyntaxBarModel::OnSynArrChange); marks rebuilt, placed.
    void OnSynArrChange(int isTrunc);
    // Position (when asked), scale and repaint.
    void Refresh(bool adjPos);
    void AdjustPos();
    void Show(bool show);
    bool Visible() const { return wnd && ::IsWindowVisible(wnd); }
    int Width() const { return kSynBarWidth; }

    HWND wnd = nullptr;
    TSyntaxBarModel model;
    int hot = -1; // the mark under the mouse

private:
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
    void Paint(HDC dc);
    void Click(int mark);
    int Lines();
    HWND editor_;
    const TExecMsgArr& msgs_;
    TEditCtrl& ec_;
    HWND tip_ = nullptr;
    std::wstring tipText_;
};

} // namespace qv
