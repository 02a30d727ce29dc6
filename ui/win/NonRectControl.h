// A small window shaped like its picture that floats over a host editor: lit while the
// pointer is over it, draggable within its parent, anchored to the corner it lies closest
// to, and opening its menu on a click.
#pragma once
#include <windows.h>

#include <functional>

#include "ui/ShapedControl.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TNonRectControl : public TSmallWnd {
public:
    explicit TNonRectControl(HWND parent);
    ~TNonRectControl() override;
    TNonRectControl(const TNonRectControl&) = delete;
    TNonRectControl& operator=(const TNonRectControl&) = delete;

    void SetImage(const TPixmap& img); // sizes and shapes the window
    void SetImageOut(const TPixmap& img);
    void SetPosition(TPoint pt); // kept inside the area, anchor recomputed
    void Realign();              // back to the anchored place in the area now
    void SetAlignMargins(const RECT& m) {
        margins = m;
        Realign();
    }
    TRect AlignArea() const;
    bool Lit() const { return over || popupShown || dragging != 0 || manualLight; }
    // A press and release without a drag: opens the menu, when one is set, at the control,
    // unrolling away from the corner it is anchored to; without a menu, runs onClick.
    virtual void Click();
    // Opens the menu as Click does; false when the control was freed while the menu was open
    // (the host closed the editor meanwhile): the caller then touches nothing of it.
    bool TrackMenu();

    HWND parent;
    HMENU menu = nullptr;
    std::function<void()> onClick; // a click of a control without a menu
    bool allowMove = true;
    bool manualLight = false;
    TCornerPlace place{};
    int dragging = 0; // 0 idle, 1 pressed, 2 dragging
    bool popupShown = false;
    int menuOpened = 0; // times the menu was opened (what a click did)

private:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;
    TPixmap image, imageOut;
    RECT margins{0, 0, 0, 0};
    POINT dragStart{};
    bool over = false;
    bool* freedFlag = nullptr; // set while the menu is open
};

} // namespace qv
