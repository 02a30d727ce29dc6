// The window of a painted pane: a borderless child window of a module-local class (the engine
// lives inside other programs, so nothing is registered process-wide) that holds the two
// off-screen pictures, routes its messages to the pane and carries it as "Subclass.Pan".
// Destroying the window frees the pane; freeing the pane window destroys the window.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/win/Subclass.h"
#include "ui/Pan.h"
#include "ui/win/GdiCanvas.h"

namespace qv {

class TPanHint;
class TPanFilterCombo;
class TFilterPanNode;

class TPanWnd : public TPanSite, public TSubclass {
public:
    // A hidden child of parent (a window of any process's thread we run on).
    explicit TPanWnd(HWND parent);
    ~TPanWnd() override;

    // Creates the pane of class P on a new window; the window owns it.
    template <class P, class... A>
    static P* Create(HWND parent, std::uintptr_t code, std::intptr_t data, A&&... extra) {
        auto* w = new TPanWnd(parent);
        auto* p = new P(code, w, data, static_cast<A&&>(extra)...);
        w->Attach(p);
        return p;
    }
    void Attach(TPan* p);
    TPan* Pane() const { return pan.get(); }
    // Destroys the window and with it the pane.
    static void Free(TPan* p);

    // The module that holds this code (the engine DLL inside a host, or the program itself).
    static HINSTANCE Module();

    int Width() const override;
    int Height() const override;
    TPaintCanvas& Canvas(int which) override;
    void GrowBitmaps() override;
    void CopyPicture() override;
    void Present() override;
    void Invalidate() override;
    bool HasFocus() const override;
    void TakeFocus() override;
    void BringToFront() override;
    bool IsVisible() const override;
    void SetVisible(bool val) override;
    TRect Bounds() const override;
    void SetBounds(int x, int y, int w, int h) override;
    void SetTimer(std::uint32_t id, std::uint32_t ms) override;
    void KillTimer(std::uint32_t id) override;
    void Capture(bool val) override;
    void SetCursor(TPanCursor c) override;
    void SetScreenCursor(TPanCursor c) override;
    TPoint CursorPos() const override;
    int TrackPopup(TPanMenu& menu, TPoint pt) override;
    void PostNotify(std::uintptr_t wnd, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t SendNotify(std::uintptr_t wnd, std::uintptr_t wParam, std::intptr_t lParam,
                             std::uint32_t timeoutMs) override;
    void CtrlPlace(std::uintptr_t ctrl, const TRect& r) override;
    void CtrlShow(std::uintptr_t ctrl, bool val) override;
    void CtrlFront(std::uintptr_t ctrl) override;
    void CtrlFree(std::uintptr_t ctrl) override;
    TColor CtrlColor(std::uintptr_t ctrl) override;
    TPan* CtrlPan(std::uintptr_t ctrl) override;
    std::uintptr_t CtrlNewPanel(TColor cl) override;
    std::vector<std::uintptr_t> CtrlHidden() const override;
    std::wstring CtrlClass(std::uintptr_t ctrl) const override;
    void ShowFilterBox(TFilterPanNode* node, const TRect& r) override;
    // The filter box of the pane's filter strip, once opened.
    std::unique_ptr<TPanFilterCombo> filterBox;

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Hint timing: shown after the pause over a node with a hint, hidden after the time-out.
    static constexpr UINT hintPauseMs = 750, hintHideMs = 5000;
    static constexpr UINT_PTR timerHintShow = 0x7101, timerHintHide = 0x7102;

private:
    void UpdateHint();
    // Outside a paint message: nobody can see a picture composed now, as the window is hidden
    // or its whole client area waits for a paint that composes the picture anew.
    bool PictureUnseen() const;
    // Picture i made at least the window's size (it only grows).
    void GrowPicture(int i);
    // Selects the shared composition picture (or, when another pane holds it, one of this
    // pane's own) for picture 1; false when none could be made.
    bool TakeComposition();
    // Gives the shared composition picture back, if this pane holds it.
    void ReleaseComposition();
    std::unique_ptr<TPan> pan;
    TGdiCanvas cvWnd, cvBmp[2];
    HBITMAP bmp[2] = {nullptr, nullptr};
    HBITMAP bmpOld[2] = {nullptr, nullptr};
    HDC paintDC = nullptr;
    HDC winDC = nullptr;
    bool frameUnseen = false; // the composition under way is left out (CopyPicture to Present)
    bool composing = false;   // picture 1 is selected and composed on (CopyPicture to Present)
    // bmp[1]: this pane's own composition picture, made only when the shared one was held.
    TPanCursor cursor = pcArrow;
    bool tracking = false;
    bool destroying = false;
    TPanNode* hintNode = nullptr;
};

// The pane registered on a window ("Subclass.Pan"), nullptr when none.
TPan* GetPan(HWND panWnd);
// The window of a pane made by TPanWnd, nullptr for other sites.
HWND PanWindow(const TPan* pan);
// Before a pane goes into a host's window, so that the host's child windows do not paint over
// it: for a child window, the nearest window from its parent up that has a caption or the
// dialog-control style (the parent itself when none has) gives each of its direct children
// the clip-siblings style, and is returned; a top-level window gets the clip-children style
// and is returned.
HWND SetClipStyles(HWND wnd);
// The Windows popup menu of a code-addressed menu: item ids are the codes, hidden items left out.
HMENU BuildPanMenu(const TPanMenu& menu);
// Puts text on the clipboard as UTF-16 text, and with extraFormat those bytes under it too
// (both in one opening, so a reader never sees one without the other); false when the
// clipboard refused it.
bool CopyTextToClipboard(const std::wstring& text, UINT extraFormat = 0, const void* extra = nullptr,
                         size_t extraBytes = 0);

} // namespace qv
