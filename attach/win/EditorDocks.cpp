#include "attach/win/EditorDocks.h"
#include <commctrl.h>

#include "foundation/CommandTable.h"
#include "ui/win/DockPan.h"

#include <memory>
#include <vector>

#include "attach/win/AttachEntry.h"
#include "attach/win/HostBars.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/PanBmp.h"
#include "ui/PanMenu.h"
#include "ui/win/DockablePan.h"
#include "ui/win/MdiTabsWin.h"
#include "ui/win/NonRectControl.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

const std::wstring mainProp = L"QV.MainForm";
constexpr TColor editorPaneColor = 0xEDDAD3;
constexpr UINT msgRulerHeight = 0x1978;

// Newest last: unloading frees them from the back.
std::vector<TMainWindowSub*>& MainSubs() {
    static std::vector<TMainWindowSub*> v;
    return v;
}

std::wstring HostExeName() {
    if (!mainWindowHostExe.empty()) return mainWindowHostExe;
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s = path;
    const auto slash = s.find_last_of(L"\\/");
    return slash == std::wstring::npos ? s : s.substr(slash + 1);
}

HWND AncestorOfClass(HWND w, bool (*match)(const std::wstring&)) {
    for (HWND p = ::GetParent(w); p; p = ::GetParent(p))
        if (match(WndClassName(p))) return p;
    return nullptr;
}

// The first "ToolbarWindow32" child of the main window's first "ReBarWindow32" child.
HWND HostToolbar(HWND main) {
    HWND rebar = ::FindWindowExW(main, nullptr, L"ReBarWindow32", nullptr);
    return rebar ? ::FindWindowExW(rebar, nullptr, L"ToolbarWindow32", nullptr) : nullptr;
}

BOOL CALLBACK FindConnectForm(HWND w, LPARAM out) {
    if (WndClassName(w) == L"TfmConnect" && ::IsWindowVisible(w)) {
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// A dock pane at a host editor of the product's own editors takes their colours and, at the
// left, follows the editor's horizontal ruler.
class TSQLEditDockPan : public TDockPan {
public:
    TSQLEditDockPan(std::uintptr_t code, TPanSite* site, std::intptr_t data, const TDockHostInfo& hi);
    void AdjustSelf(WINDOWPOS* pos, bool isDone) override;
    bool checkRuler = false;
};

// The dock pane below a host editor: its tab menu's "Close All" names the close-panes key.
class TBottomDockPan : public TSQLEditDockPan {
public:
    using TSQLEditDockPan::TSQLEditDockPan;
    void PopupOnShow() override;
    void PopupOnClick(int mId) override;
};

namespace {

template <class P>
TDockPan* MakeDock(std::int32_t code, HWND host, std::intptr_t data) {
    return TDockPan::Make<P>(code, host, data);
}

} // namespace

// Main window.

std::wstring mainWindowHostExe;

namespace {
// The target whose commands the main window's product buttons run: the active one when it is
// in this window, else the first of this window.
TTargetManager* ButtonTarget(HWND main) {
    auto inMain = [main](TTargetManager* t) { return t && t->wnd && ::GetAncestor(t->wnd, GA_ROOT) == main; };
    if (inMain(ActiveTarget)) return ActiveTarget;
    if (TargetList)
        for (TTargetManager* t : TargetList->trgList)
            if (inMain(t)) return t;
    return nullptr;
}
} // namespace

TMainWindowSub::TMainWindowSub(HWND mainWnd, TTargetPref* pref) : TSubclass(mainWnd), FTrgPref(pref) {
    AddSubclass(mainProp, this);
    MainSubs().push_back(this);
    const std::wstring exe = HostExeName();
    FConnDlgFix = EqualText(exe, L"Scrivlet64.exe");
    if (pref && pref->showToolbar && EqualText(exe, L"notepad++.exe")) ::SetTimer(mainWnd, tmNppToolbar, 500, nullptr);
}

TMainWindowSub* TMainWindowSub::Get(HWND mainWnd, TTargetPref* pref) {
    if (!mainWnd) return nullptr;
    if (auto* s = dynamic_cast<TMainWindowSub*>(GetSubclass(mainWnd, mainProp))) {
        for (TMainWindowSub* m : MainSubs())
            if (m == s) return s;
    }
    if (!pref) return nullptr;
    return new TMainWindowSub(mainWnd, pref);
}

TMainWindowSub::~TMainWindowSub() {
    auto& v = MainSubs();
    for (auto it = v.begin(); it != v.end(); ++it)
        if (*it == this) {
            v.erase(it);
            break;
        }
    if (wnd && ::IsWindow(wnd)) ::KillTimer(wnd, tmNppToolbar);
    if (Subclassed()) DelSubclass(mainProp);
}

LRESULT TMainWindowSub::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE && FNppToolbar) {
        RemoveToolbarButtons(HostToolbar(wnd));
        FNppToolbar = false;
    }
    if (msg == WM_TIMER && wParam == tmNppToolbar) {
        HWND tb = HostToolbar(wnd);
        if (tb && ::SendMessageW(tb, 0x418 /* TB_BUTTONCOUNT */, 0, 0) > 0 && TargetList &&
            !TargetList->trgList.empty()) {
            ::KillTimer(wnd, tmNppToolbar);
            AddToolbarButtons(tb, ToolbarCommandsOf(FTrgPref));
            FNppToolbar = true;
        }
        return 0;
    }
    // The tooltips of the product's buttons: their command captions. The host's toolbar asks its
    // notify window (here or through the rebar) for an info tip, then for the tooltip text.
    if (msg == WM_NOTIFY && FNppToolbar && lParam) {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        HWND tb = HostToolbar(wnd);
        HWND tips = tb ? reinterpret_cast<HWND>(::SendMessageW(tb, TB_GETTOOLTIPS, 0, 0)) : nullptr;
        if (nm->code == TBN_GETINFOTIPW && tb && nm->hwndFrom == tb) {
            auto* it = reinterpret_cast<NMTBGETINFOTIPW*>(lParam);
            const std::wstring tip = ToolbarTip(uint32_t(it->iItem));
            if (!tip.empty() && it->pszText && it->cchTextMax > 0) {
                lstrcpynW(it->pszText, tip.c_str(), it->cchTextMax);
                return 0;
            }
        } else if (nm->code == TTN_GETDISPINFOW && tips && nm->hwndFrom == tips) {
            auto* di = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            const std::wstring tip = ToolbarTip(uint32_t(nm->idFrom));
            if (!tip.empty()) {
                lstrcpynW(di->szText, tip.c_str(), int(std::size(di->szText)));
                di->lpszText = di->szText;
                di->hinst = nullptr;
                return 0;
            }
        }
    }
    // The host knows nothing of the product's buttons: their commands go to the target.
    if (msg == WM_COMMAND && FNppToolbar && LOWORD(wParam) >= cmdBase && LOWORD(wParam) <= cmdLast) {
        if (TTargetManager* t = ButtonTarget(wnd)) ::PostMessageW(t->wnd, WM_COMMAND, LOWORD(wParam), 0);
        return 0;
    }
    const LRESULT res = TSubclass::WndProc(msg, wParam, lParam);
    switch (msg) {
        case WM_DESTROY:
            if (GetSubclass(wnd, mainProp) == this) delete this; // nothing of this is touched after
            return res;
        case WM_ACTIVATE:
            if (FConnDlgFix && LOWORD(wParam) == WA_ACTIVE) {
                HWND dlg = nullptr;
                ::EnumThreadWindows(::GetCurrentThreadId(), FindConnectForm, reinterpret_cast<LPARAM>(&dlg));
                if (dlg) ::SetForegroundWindow(dlg);
            }
            break;
        default:
            break;
    }
    return res;
}

int MainWindowSubCount() { return static_cast<int>(MainSubs().size()); }

LRESULT DockPaneRequest(HWND content, HWND trgWnd, const void* desc) {
    return reinterpret_cast<LRESULT>(CreateToolPane(content, trgWnd, static_cast<const TToolPaneDesc*>(desc)));
}

void UndockPaneRequest(HWND content) { CloseToolPane(content); }

void CloseTargetDocks(HWND trgWnd, bool hideOnly) { CloseDockPans(trgWnd, hideOnly); }

void CloseTargetPanes(HWND trgWnd) {
    CloseEditorPanes(trgWnd);
    CloseDockPans(trgWnd, false);
}

// Editor dock panes.

TSQLEditDockPan::TSQLEditDockPan(std::uintptr_t c, TPanSite* s, std::intptr_t data, const TDockHostInfo& hi)
    : TDockPan(c, s, data, hi) {
    const std::wstring exe = HostExeName();
    if (!EqualText(exe, L"Scrivlet64.exe") && !EqualText(exe, L"qvExtIDE.exe")) return;
    TTargetManager* trm = TTargetManager::Get(hi.host);
    if (!trm && hi.host != DockMainWnd()) return;
    pnlColor = editorPaneColor;
    tabs->Data.color = editorPaneColor;
    checkRuler = (geom.code == dcEdLeft || geom.code == dcEdRight) && trm && trm->code == tmQVScrivlet;
}

void TSQLEditDockPan::AdjustSelf(WINDOWPOS* pos, bool isDone) {
    if (checkRuler && Host()) {
        DWORD_PTR h = 0;
        ::SendMessageTimeoutW(Host(), msgRulerHeight, 0, 0, SMTO_ABORTIFHUNG, 500, &h);
        const int top = h ? static_cast<int>(h) : 1;
        if (top != childEdges.top && geom.code == dcEdLeft) {
            childEdges.top = top;
            isFrame = top > 1 ? 2 : 0;
            const int w = PanelWidth(), ph = PanelHeight();
            for (int i = 0; i < TabCount(); ++i)
                if (Tab(i)->ctrl)
                    site->CtrlPlace(Tab(i)->ctrl, {childEdges.left, top, w - childEdges.right, ph - childEdges.bottom});
            Repaint();
        }
    }
    TDockPan::AdjustSelf(pos, isDone);
}

void TBottomDockPan::PopupOnShow() {
    const bool fresh = !popup;
    TDockPan::PopupOnShow();
    if (fresh && !geom.isMain && ClosePanesKeyCell)
        popup->SetItemCaption(5, L"Close All\t" + HotKeyToText(static_cast<std::uint16_t>(*ClosePanesKeyCell)));
}

void TBottomDockPan::PopupOnClick(int mId) {
    if (mId == 5)
        CloseTabs();
    else
        TDockPan::PopupOnClick(mId);
}

// Main dock window.

HWND FindMainDockWnd(HWND trgWnd, int code) {
    switch (code) {
        case tmVsEdit:
            return AncestorOfClass(trgWnd, [](const std::wstring& c) { return c == L"EzMDIContainer"; });
        case tmMySQLWB: {
            HWND w =
                AncestorOfClass(trgWnd, [](const std::wstring& c) { return PosAsciiText(L"SysTabControl", c) >= 0; });
            return w && ::GetParent(w) && ::GetParent(::GetParent(w)) ? w : nullptr;
        }
        case tmQVScrivlet:
            return AncestorOfClass(trgWnd, [](const std::wstring& c) { return EqualText(c, L"MDIClient"); });
        case tmQVExtIDE: {
            HWND top = ::FindWindowW(L"TSDIForm", nullptr);
            DWORD pid = 0;
            if (top) ::GetWindowThreadProcessId(top, &pid);
            return top && pid == ::GetCurrentProcessId() ? ::FindWindowExW(top, nullptr, L"MDIClient", nullptr)
                                                         : nullptr;
        }
        default:
            return nullptr;
    }
}

// Options.

namespace {

// Elements of TTargetPref.panHeight per dock code (top docks are not kept).
struct TSizeSlot {
    std::int32_t code;
    std::size_t elem;
};
constexpr TSizeSlot sizeSlots[] = {{51, 5}, {53, 4}, {54, 7}, {55, 9}, {57, 8}, {58, 10}};

} // namespace

void DockSizesToPref(TTargetPref* trg) {
    if (!trg) return;
    for (const TSizeSlot& s : sizeSlots)
        trg->panHeight[s.elem] = static_cast<std::int16_t>(std::min(DockSize(s.code), 32767));
}

bool& DockingFirstDone() {
    static bool done = false;
    return done;
}

void AttachDockingTarget(TTargetManager* trm) {
    if (!trm || !trm->pref) return;
    TTargetPref* trg = trm->pref;
    if (!DockingFirstDone()) {
        DockingFirstDone() = true;
        TDockGlobals& g = DockGlobals();
        g.allowMainDock = trg->dockToMain;
        g.restoreDockState = trg->saveDockState;
        g.stateLocked = EqualText(HostExeName(), L"qvExtIDE.exe");
        for (const TSizeSlot& s : sizeSlots)
            if (trg->panHeight[s.elem] > 0) DockSize(s.code) = trg->panHeight[s.elem];
    }
    if (!DockMainWnd())
        if (HWND m = FindMainDockWnd(trm->wnd, trm->code)) DockMainWnd() = m;
    HWND root = RootWnd(trm->wnd);
    if (!DockOwnerWnd() && root) DockOwnerWnd() = root;
    if (root && root != trm->wnd) TMainWindowSub::Get(root, trg);
}

// Unit.

void AttachDockingInit() {
    DockPanClasses(dcEdBottom) = &MakeDock<TBottomDockPan>;
    for (std::int32_t c = dcEdTop; c <= dcMainRight; ++c) DockPanClasses(c) = &MakeDock<TSQLEditDockPan>;
    DockCaptionProc() = [](std::wstring& suffix, TDockablePan* pane) {
        suffix.clear();
        TTargetManager* trm = pane ? TTargetManager::Get(pane->GetEditorWnd()) : nullptr;
        if (trm) suffix = DockCaptionSuffix(pane->Docked(), trm->GetDocumentName(false));
    };
    DockTargetWindows() = [] {
        std::vector<HWND> v;
        if (TargetList)
            for (TTargetManager* t : TargetList->trgList) v.push_back(t->wnd);
        return v;
    };
}

// The product's menu button in the editor: its menu is built for the editor's target on each
// click and destroyed when it closes; its commands reach the editor through the control.
class TQVMenuIcon : public TNonRectControl {
public:
    explicit TQVMenuIcon(HWND prnWnd) : TNonRectControl(prnWnd) {
        if (const TPixmap* lit = FindBitmapResource(BmpLabelQV1)) SetImage(*lit);
        if (const TPixmap* unlit = FindBitmapResource(BmpLabelQV0)) SetImageOut(*unlit);
        allowMove = true;
    }
    void Click() override {
        TTargetManager* t = TTargetManager::Get(parent);
        if (!t) return;
        t->UpdateCtxObjType();
        HMENU popup = t->ProductPopup();
        menu = popup;
        const bool alive = TrackMenu();
        ::DestroyMenu(popup);
        if (alive) menu = nullptr;
    }
};

TNonRectControl* CreateMenuIcon(HWND editor, int pos) {
    auto c = std::make_unique<TQVMenuIcon>(editor);
    if (!c->wnd) return nullptr;
    c->SetPosition({pos == 3 || pos == 4 ? 10000 : 0, pos == 2 || pos == 4 ? 10000 : 0});
    return c.release();
}

void FreeMenuIcon(TNonRectControl* c) { delete c; }

void RealignMenuIcon(TNonRectControl* c) {
    if (c && c->wnd) c->Realign();
}

void FreeMainWindowSubs() {
    auto& v = MainSubs();
    while (!v.empty()) delete v.back(); // each removes itself from the list
}

void AttachDockingFinal() {
    // Panes first (they sit on the hosts' windows), then the strips, then the main windows.
    try {
        while (TPan* p = FindPaneAt(nullptr, nullptr, {})) DestroyPaneWindow(p);
        if (TargetList)
            for (TTargetManager* t : TargetList->trgList) CloseDockPans(t->wnd, false);
        if (DockMainWnd()) CloseDockPans(DockMainWnd(), false);
    } catch (...) {
        ReportCaught(L"AttachDockingFinal");
    }
    DockCaptionProc() = nullptr;
    DockTargetWindows() = nullptr;
    FreeMainWindowSubs();
    FreeMdiClients();
    FreeFloatingHosts();
    DockMainWnd() = nullptr;
    DockOwnerWnd() = nullptr;
    DockingFirstDone() = false;
}

} // namespace qv
