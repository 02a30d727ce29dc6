// The tooltip of the painted panes: a rounded, borderless, info-coloured popup that is shown
// topmost and never activated, so the host editor under it keeps the focus and the
// foreground. It remembers, process-wide, which one is current and when one was last asked
// whether it should hide.
#pragma once
#include <windows.h>

#include <string>

#include "ui/PanCanvas.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TPanHint : public TSmallWnd {
public:
    TPanHint();
    ~TPanHint() override;
    TPanHint(const TPanHint&) = delete;
    TPanHint& operator=(const TPanHint&) = delete;
    // The one hint window the panes share (created on first use).
    static TPanHint& Shared();

    // The size for a text: wrapped at 500 pixels whatever maxWidth says, plus the margins;
    // with aData the text is set in Courier New.
    TRect CalcHintRect(int maxWidth, const std::wstring& hint, HWND aData);
    // Shows the text in r moved onto the desktop, topmost, without activation.
    void ActivateHint(TRect r, const std::wstring& hint);
    void HideHint();
    // The data window keeps the hint up by answering WM_USER + 120 with 1; otherwise the hide
    // tick is taken and the hint may hide.
    bool ShouldHideHint();
    bool IsShown() const { return wnd && ::IsWindowVisible(wnd); }

    HWND data = nullptr;
    HWND owner = nullptr; // the pane window that asked for it
    std::wstring txt;
    TColor color;
    TColor fontColor;

private:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;
    HFONT Font() const;
    HFONT fontNormal = nullptr, fontFixed = nullptr;
};

constexpr UINT wmHintStay = WM_USER + 120;
extern TPanHint* ActivePanHint;
extern DWORD PanHintHideTick;

} // namespace qv
