// A dock pane: the tab pane at one side of a window of another program (a host editor window
// or the host's main window). It is a sibling of the host inside the host's parent, makes room
// by shrinking the host and follows every move of the host through a subclass of it, whoever
// moves it. Registered on the host as "Subclass.Dock.<code>"; the rules are ui/Docking.h.
#pragma once
#include <windows.h>

#include <memory>

#include "foundation/win/Subclass.h"
#include "ui/Docking.h"
#include "ui/TabsPan.h"
#include "ui/win/FloatingHost.h"

namespace qv {

class TDockPan;

// Makes the dock pane of a code 51 .. 58 on a host window.
using TDockPanClass = TDockPan* (*)(std::int32_t code, HWND host, std::intptr_t data);
// The class table by unreduced code 51 .. 58; every entry starts as the plain dock pane.
TDockPanClass& DockPanClasses(std::int32_t code);

// The pane registered on wnd under the code, else on wnd's parent; nullptr when neither.
TDockPan* FindDockPan(HWND wnd, std::int32_t code);
// The existing dock pane (main-window codes reduced by 4), or a new hidden one of the class table.
TDockPan* GetDockPanForCode(HWND wnd, std::int32_t code);
// Hides or frees the dock panes 51 .. 54 of wnd; errors are swallowed with error reporting off.
void CloseDockPans(HWND wnd, bool hideOnly);

// Where a dock pane goes for a host: the host itself or its "GenericPane" parent, the parent
// window the pane is created on, and whether the host had none.
struct TDockHostInfo {
    HWND host = nullptr;
    HWND parent = nullptr;
    bool isChild = false;
};
TDockHostInfo ResolveDockHost(HWND host);

class TDockPan : public TTabsPan {
public:
    TDockPan(std::uintptr_t code, TPanSite* site, std::intptr_t data, const TDockHostInfo& hi);
    ~TDockPan() override;

    // Creates a dock pane of class P (constructor as TDockPan's) on a new pane window.
    template <class P>
    static TDockPan* Make(std::int32_t code, HWND host, std::intptr_t data);

    void Show(bool val) override;
    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;
    void MouseUp(TMouseData& md) override;
    void PopupOnShow() override;
    void PopupOnClick(int mId) override;

    // Gives the host dY pixels less (the pane grew by dY) and lets the host's handlers settle.
    void AdjustPair(int dY);
    // Follows the host's move (pos nil: a parentless host's client size changed).
    virtual void AdjustSelf(WINDOWPOS* pos, bool isDone);

    HWND Host() const { return pair ? pair->wnd : nullptr; }
    HWND Window() const;
    // The dock pane of the same host on the opposite side (left/right), or nil.
    TDockPan* Opposite() const;
    int PaneWidth() const { return PanelWidth(); }

    std::unique_ptr<TSubProc> pair;
    TDockGeom geom;
    HWND gutter = nullptr;
    bool isShown = false; // shown and holding the room it took from the host
    bool closing = false; // its window is being destroyed

protected:
    LRESULT PairWndProc(TSubclass* sub, UINT msg, WPARAM wPar, LPARAM lPar);
    TBox HostBox() const;
};

// The splitter at the pane's inner edge: code = dock code + 10 (61 bottom, 62 top, 63 left, 64 right).
class TDockSplitter : public TPanNode {
public:
    TDockSplitter(std::uint32_t code, TPNGroup* parent, TPNData data);
    void _Paint(TPaintData& pd) override;
    void AdjustRect() override;
    void MouseDown(TMouseData& md) override;
    void MouseMove(TMouseData& md) override;
    void SetMouseOver(bool val) override;

private:
    POINT downAt{0, 0};
};

// Creating any dock pane class P.
TPanSite* NewDockSite(HWND parent);
void AttachDockSite(TPanSite* site, TPan* pan);
// Destroys a pane's window and with it the pane.
void DestroyPaneWindow(TPan* pan);

template <class P>
TDockPan* TDockPan::Make(std::int32_t code, HWND host, std::intptr_t data) {
    const TDockHostInfo hi = ResolveDockHost(host);
    TPanSite* site = NewDockSite(hi.parent);
    auto* p = new P(static_cast<std::uintptr_t>(code), site, data, hi);
    AttachDockSite(site, p);
    return p;
}

} // namespace qv
