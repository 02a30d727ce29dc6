// The target layer's side of docking: the subclass of a host's main window, the dock pane
// classes at host editors (the bottom one with "Close All"), the search for the window at which
// main-window docks attach, the caption suffix of floating panes, and the docking state taken
// from the first target's options. Unloading frees every main-window subclass, newest first.
#pragma once
#include <windows.h>

#include <string>

#include "foundation/win/Subclass.h"

namespace qv {

class TTargetPref;
class TTargetManager;

// One per host main window ("Subclass.QV.MainForm"), shared by every target of that window.
class TMainWindowSub : public TSubclass {
public:
    // The subclass on mainWnd; a new one when none and pref is given; nullptr otherwise.
    static TMainWindowSub* Get(HWND mainWnd, TTargetPref* pref);
    ~TMainWindowSub() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    bool FConnDlgFix = false; // keep the connection dialog in front (the 64-bit editor)
    bool FNppToolbar = false; // product buttons were added to the host's toolbar
    TTargetPref* FTrgPref = nullptr;

private:
    TMainWindowSub(HWND mainWnd, TTargetPref* pref);
};
constexpr UINT_PTR tmNppToolbar = 60899; // seam-check: allow command-number — a timer id, not a command
// The host executable's file name as these rules see it; empty: the process's own (tests set
// another).
extern std::wstring mainWindowHostExe;

// Unit initialisation: the dock classes of codes 51 .. 58, the caption suffix and the target
// windows for pane lookup.
void AttachDockingInit();
// Unit finalisation: dock panes, floating panes and tab strips freed, then every main-window
// subclass in reverse order of creation.
void AttachDockingFinal();
// Every main-window subclass unlinked and freed, newest first.
void FreeMainWindowSubs();
// A target was attached: the first one sets the docking options and sizes; the main dock
// window is searched while unknown; the host's main window gets its subclass.
void AttachDockingTarget(TTargetManager* trm);
// The dock sizes back into a target's options before they are saved.
void DockSizesToPref(TTargetPref* trg);
// The window at which main-window docks attach for a target window of kind code, or nil.
HWND FindMainDockWnd(HWND trgWnd, int code);
// The target window's requests of a host component: a window of its own docked as a tool pane
// (the pane, or 0), and given back; the editor's panes freed with its target.
LRESULT DockPaneRequest(HWND content, HWND trgWnd, const void* desc);
void UndockPaneRequest(HWND content);
void CloseTargetPanes(HWND trgWnd);
// The dock panes at the target window hidden (their tabs closed) or freed.
void CloseTargetDocks(HWND trgWnd, bool hideOnly);
// The product's menu button over an editor window, placed at the corner pos names (1 top left,
// 2 bottom left, 3 top right, 4 bottom right); nil when its window cannot be made. A click
// opens the product menu of the editor's target; the user may drag it elsewhere.
class TNonRectControl;
TNonRectControl* CreateMenuIcon(HWND editor, int pos);
void FreeMenuIcon(TNonRectControl* c);
// Back to its anchored place after the editor was resized.
void RealignMenuIcon(TNonRectControl* c);
// Live main-window subclasses (tests).
int MainWindowSubCount();

} // namespace qv
