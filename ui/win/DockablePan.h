// Dockable panes: the base of the product's tool panes, living either in a floating tool form
// or as a tab of a dock pane beside a host window, movable between places at any time, and
// remembering per pane class where they were in the per-user forms file. Also the floating
// form, the lookup and closing of panes wherever they sit, and the pane that carries a window
// of a host's own component.
//
// A pane moves when its window gets WM_COMMAND dockCmdBase + the dock code (ui/Docking.h),
// which the dock pane's tab menu and the floating form's system menu send. Nothing here takes
// the focus or the activation from the host editor: panes are placed and raised without
// activating.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Docking.h"
#include "ui/Pan.h"
#include "ui/PanBmp.h"
#include "ui/win/FloatingHost.h"
#include "ui/win/DockPan.h"

namespace qv {

class TfmFloatingHost;
class TPanTab;

// Owner of the floating forms (the host's top-level window), set by the first float or target.
HWND& DockOwnerWnd();
// The caption suffix source (the attachment layer sets it); empty: no suffix.
using TDockCaptionProc = std::function<void(std::wstring& suffix, class TDockablePan* pane)>;
TDockCaptionProc& DockCaptionProc();
// The editor windows of every target, in list order (the attachment layer sets it).
std::function<std::vector<HWND>()>& DockTargetWindows();
// False: no floating is possible (GetHost gives no host for code 50).
bool& FloatHostEnabled();

// A place: a dock pane or a floating form (both nil: none).
struct TDockHost {
    TDockPan* dock = nullptr;
    TfmFloatingHost* form = nullptr;
    explicit operator bool() const { return dock || form; }
};

class TDockablePan : public TPan, public TFloatingPaneLink {
public:
    TDockablePan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    // Saves the section, then closes the floating form it sits on.
    ~TDockablePan() override;

    // Makes a pane of class P in its place (the saved one when allowed, else defDock).
    // Raises "Failed to create pane at host #<code>" when no place could be made.
    template <class P>
    static P* CreateNew(const std::wstring& caption, const std::wstring& hint, TBmpRsrc* icon, HWND editorWnd,
                        std::uintptr_t code, std::intptr_t data, std::int32_t defDock);
    void InitTabProps(const std::wstring& caption, const std::wstring& hint, TBmpRsrc* icon, std::int32_t defDock);

    // The class name that names the pane's section in the forms file.
    virtual std::wstring PaneClassName() const { return L"TDockablePan"; }
    virtual void PlaceInHost(const TDockHost& host, std::int32_t dock);
    virtual void SaveState(TIniFile& ini);
    virtual void LoadState(const TIniFile& ini);
    virtual std::wstring GetToolCaption();
    virtual void SetEditorWnd(HWND wnd);
    virtual HWND GetEditorWnd() { return FEditorWnd; }
    virtual bool CanDock(std::int32_t dock);
    virtual bool CanRename() { return false; }
    virtual bool CanStayOnTop() { return true; }

    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;

    void SaveStateInt();
    std::int32_t Docked() const { return FCurDock; }
    void SetDocked(std::int32_t dock);
    std::int32_t PrevDock() const { return FPrevDock; }
    void Activate();
    TPanTab* GetTab();
    const std::wstring& Caption() const { return FTabCaption; }
    void SetCaption(const std::wstring& s);
    void UpdateCaption();
    std::wstring ToolCaption() { return GetToolCaption(); }
    void SetHint(const std::wstring& s);
    void SetIcon(TPNBmp* bmp);
    bool StayOnTop() const { return FStayOnTop; }
    void SetStayOnTop(bool v) { FStayOnTop = v; }
    const TRect& FloatPos() const { return FFloatPos; }
    HWND Window() const;
    TfmFloatingHost* FloatForm() const { return FForm; }

    // The floating form's side.
    HWND PanelWnd() const override { return Window(); }
    void FloatMoved(const RECT& bounds) override;
    int PrevDockCode() const override { return FPrevDock; }
    void DockTo(int dock) override { SetDocked(dock); }
    bool CanDockAt(int dock) override { return CanDock(dock); }
    bool CanStayOnTopNow() override { return CanStayOnTop(); }
    void StayOnTopToggled(bool onTop) override;
    void FormGone() override { FForm = nullptr; }

    std::wstring FTabHint;
    std::int32_t FPrevDock = 0;
    std::int32_t FCurDock = 0;
    HWND FEditorWnd = nullptr;
    TRect FFloatPos;
    bool FStayOnTop = true;
    std::wstring FTabCaption;
    TPNBmp* FIcon = nullptr;
    bool FNoSave = false; // never placed: nothing to remember

protected:
    void InitNew(const std::wstring& caption, const std::wstring& hint, TBmpRsrc* icon, HWND editorWnd,
                 std::int32_t defDock);
    TDockHost GetHost(std::int32_t& dock);
    void ReadState();

private:
    TfmFloatingHost* FForm = nullptr;
};

// Lookup. paneClass: nil for any class (IsPaneOf<T> for T and its descendants).
using TPaneClassTest = bool (*)(const TPan*);
template <class T>
bool IsPaneOf(const TPan* p) {
    return dynamic_cast<const T*>(p) != nullptr;
}
using TPaneFilter = std::function<bool(TPan* pane, void* data)>;
TPan* FindPane(TPaneClassTest paneClass, HWND editorWnd, const std::wstring& caption, const TPan* instance,
               const TPaneFilter& filter = {}, void* filterData = nullptr);
TPan* FindPaneAt(TPaneClassTest paneClass, HWND editorWnd, const std::wstring& caption, const TPan* instance = nullptr);
int ClosePanes(TPaneClassTest paneClass, HWND editorWnd, const std::wstring& caption);
int CloseEditorPanes(HWND editorWnd);

// A window of a host component's own, hosted in the docking. Its window goes back to its old
// parent, hidden, before the pane moves or goes.
class TCustomToolPane : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    std::wstring PaneClassName() const override { return L"TCustomToolPane"; }
    void SetContent(HWND wnd);
    void OnResize() override;
    void PlaceInHost(const TDockHost& host, std::int32_t dock) override;
    bool CloseQuery() override;
    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;
    HWND FContent = nullptr;
    HWND FOldParent = nullptr;

private:
    void GiveBack();
    void TakeIn();
};

// The pane description a host component sends with WM_APP_DOCKPANE (in-process only).
struct TToolPaneDesc {
    std::int32_t defDock;
    const wchar_t* caption;
    const wchar_t* hint;
    HBITMAP bmp1;
    HBITMAP bmp2;
};
// The messages of a host component and the target window (WM_APP + 0x12A, 0x12B, 0x12C, 0x125).
constexpr UINT wmDockNoDock = WM_APP + 0x12A, wmDockPane = WM_APP + 0x12B, wmUndockPane = WM_APP + 0x12C,
               wmSaveDocument = WM_APP + 0x125;

TCustomToolPane* CreateToolPane(HWND content, HWND editorWnd, const TToolPaneDesc* desc);
// Frees the tool pane hosting content; false when none does.
bool CloseToolPane(HWND content);
// The shared icon entries made from description bitmaps (for tests: how many exist).
int ToolIconCount();
void FreeToolIcons();

// A hidden window of ours where panes wait while they move.
HWND DockParkingWnd();

template <class P>
P* TDockablePan::CreateNew(const std::wstring& caption, const std::wstring& hint, TBmpRsrc* icon, HWND editorWnd,
                           std::uintptr_t code, std::intptr_t data, std::int32_t defDock) {
    TPanSite* site = NewDockSite(DockParkingWnd());
    auto* p = new P(code, site, data);
    AttachDockSite(site, p);
    try {
        p->InitNew(caption, hint, icon, editorWnd, defDock);
    } catch (...) {
        p->FNoSave = true;
        DestroyPaneWindow(p);
        throw;
    }
    return p;
}

} // namespace qv
