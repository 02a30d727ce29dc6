#include "ui/win/DockablePan.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/IniFile.h"
#include "ui/TabsPan.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

constexpr UINT cmShowingChanged = 0xB019; // the forms layer's showing-changed message

TRect WindowBounds(HWND wnd) {
    RECT r{};
    ::GetWindowRect(wnd, &r);
    return {r.left, r.top, r.right, r.bottom};
}

bool Matches(TPan* p, TPaneClassTest cls, HWND editor, const std::wstring& caption, const TPan* instance,
             const TPaneFilter& filter, void* data) {
    if (!p) return false;
    if (cls && !cls(p)) return false;
    auto* dp = dynamic_cast<TDockablePan*>(p);
    if (!caption.empty() && (!dp || !EqualText(dp->Caption(), caption))) return false;
    if (instance && p != instance) return false;
    if (editor && (!dp || dp->GetEditorWnd() != editor)) return false;
    return !filter || filter(p, data);
}

TPan* InDocks(HWND wnd, TPaneClassTest cls, HWND editor, const std::wstring& caption, const TPan* instance,
              const TPaneFilter& filter, void* data) {
    if (!wnd) return nullptr;
    for (std::int32_t code = dcEdBottom; code <= dcEdRight; ++code) {
        TDockPan* dp = FindDockPan(wnd, code);
        if (!dp) continue;
        for (int i = 0; i < dp->TabCount(); ++i)
            if (TPan* p = GetPan(reinterpret_cast<HWND>(dp->Tab(i)->ctrl));
                Matches(p, cls, editor, caption, instance, filter, data))
                return p;
    }
    return nullptr;
}

// The icon entries made from the bitmaps of pane descriptions; each owns its handles.
struct TToolIcon {
    HBITMAP handles[2] = {nullptr, nullptr};
    TBmpRsrc rsrc{};
    std::unique_ptr<TPNBmp> bmp;
    ~TToolIcon() {
        for (HBITMAP h : handles)
            if (h) ::DeleteObject(h);
    }
};
std::vector<std::unique_ptr<TToolIcon>>& ToolIcons() {
    static std::vector<std::unique_ptr<TToolIcon>> icons;
    return icons;
}

TPixmap PixmapOf(HBITMAP h) {
    BITMAP info{};
    if (!h || !::GetObjectW(h, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return {};
    TPixmap px(info.bmWidth, info.bmHeight, 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = info.bmWidth;
    bi.bmiHeader.biHeight = -info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
    HDC dc = ::GetDC(nullptr);
    ::GetDIBits(dc, h, 0, info.bmHeight, bits.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const std::uint32_t v = bits[i]; // 0x00RRGGBB
        px.px[i] = RGBColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    return px;
}

TBmpRsrc* ToolIconFor(HBITMAP first, HBITMAP second) {
    for (auto& e : ToolIcons())
        if (e->handles[0] == first) return &e->rsrc;
    auto e = std::make_unique<TToolIcon>();
    e->handles[0] = first;
    e->handles[1] = second;
    e->rsrc.cnt = second ? 2 : 1;
    e->rsrc.name = L"";
    e->bmp = std::make_unique<TPNBmp>(nullptr);
    e->bmp->items.clear();
    e->bmp->items.push_back(std::make_unique<TPixmap>(PixmapOf(first)));
    if (second) e->bmp->items.push_back(std::make_unique<TPixmap>(PixmapOf(second)));
    e->rsrc.bmp = e->bmp.get();
    ToolIcons().push_back(std::move(e));
    return &ToolIcons().back()->rsrc;
}

} // namespace

HWND& DockOwnerWnd() {
    static HWND wnd = nullptr;
    return wnd;
}

TDockCaptionProc& DockCaptionProc() {
    static TDockCaptionProc proc;
    return proc;
}

std::function<std::vector<HWND>()>& DockTargetWindows() {
    static std::function<std::vector<HWND>()> f;
    return f;
}

bool& FloatHostEnabled() {
    static bool on = true;
    return on;
}

HWND DockParkingWnd() {
    static HWND wnd = nullptr;
    if (!wnd || !::IsWindow(wnd))
        wnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                TPanWnd::Module(), nullptr);
    return wnd;
}

// Pane.

TDockablePan::TDockablePan(std::uintptr_t c, TPanSite* s, std::intptr_t data) : TPan(c, s, data) {}

TDockablePan::~TDockablePan() {
    if (!FNoSave) SaveStateInt();
    if (TfmFloatingHost* f = FForm) {
        FForm = nullptr;
        if (FloatingHostAlive(f)) FloatingHostRelease(f);
    }
}

HWND TDockablePan::Window() const { return PanWindow(this); }

void TDockablePan::ReadState() {
    try {
        auto ini = OpenPaneFormsIni();
        LoadState(*ini);
    } catch (...) {
        ReportCaught(L"TDockablePan.ReadState");
    }
}

void TDockablePan::InitNew(const std::wstring& caption, const std::wstring& hint, TBmpRsrc* icon, HWND editorWnd,
                           std::int32_t defDock) {
    FTabCaption = caption;
    FTabHint = hint;
    if (icon) FIcon = GetRsrcBmp(*icon, clBlack);
    FEditorWnd = editorWnd;
    ReadState();
    const std::int32_t saved = FCurDock;
    FCurDock = 0;
    const HWND main = DockMainWnd();
    std::int32_t dock =
        DockStartCode(saved, defDock, saved != 0 && CanDock(saved), main && ::IsWindow(main), code == 2);
    const TDockHost host = GetHost(dock);
    if (!host) throw std::runtime_error("Failed to create pane at host #" + std::to_string(dock));
    PlaceInHost(host, dock);
}

void TDockablePan::InitTabProps(const std::wstring& caption, const std::wstring& hint, TBmpRsrc* icon,
                                std::int32_t defDock) {
    FTabCaption = caption;
    FTabHint = hint;
    if (icon) FIcon = GetRsrcBmp(*icon, clBlack);
    ReadState();
    const std::int32_t dock = FCurDock ? FCurDock : defDock;
    FCurDock = 0;
    SetDocked(dock);
}

void TDockablePan::LoadState(const TIniFile& ini) {
    const TDockPaneState st = LoadDockPaneState(ini, PaneClassName());
    FFloatPos = st.floatPos;
    FStayOnTop = st.stayOnTop;
    FCurDock = st.dock;
    FPrevDock = st.prevDock;
}

void TDockablePan::SaveState(TIniFile& ini) {
    SaveDockPaneState(ini, PaneClassName(), {FFloatPos, FStayOnTop, FCurDock, FPrevDock});
}

void TDockablePan::SaveStateInt() {
    if (DockGlobals().stateLocked) return;
    try {
        auto ini = OpenPaneFormsIni();
        SaveState(*ini);
        ini->UpdateFile();
    } catch (...) {
        ReportCaught(L"TDockablePan.SaveStateInt");
    }
}

std::wstring TDockablePan::GetToolCaption() {
    std::wstring s = FTabCaption;
    if (code != 2 && DockCaptionProc()) {
        std::wstring suffix;
        DockCaptionProc()(suffix, this);
        s += suffix;
    }
    return s;
}

void TDockablePan::SetEditorWnd(HWND wnd) {
    if (wnd == FEditorWnd) return;
    FEditorWnd = wnd;
    if (FCurDock >= dcEdBottom && FCurDock <= dcEdRight) {
        const std::int32_t old = FCurDock;
        FCurDock = 0;
        SetDocked(old);
        if (FCurDock == 0) FCurDock = old;
    }
}

bool TDockablePan::CanDock(std::int32_t dock) {
    return DockCanDock(dock, GetEditorWnd() != nullptr, DockMainWnd() != nullptr, code == 2);
}

TDockHost TDockablePan::GetHost(std::int32_t& dock) {
    TDockHost h;
    if (dock >= dcEdBottom && dock <= dcEdRight) {
        try {
            if (HWND ed = GetEditorWnd()) h.dock = GetDockPanForCode(ed, dock);
        } catch (...) {
            h.dock = nullptr;
        }
        if (!h.dock) dock = dcFloating;
    } else if (dock >= dcMainBottom && dock <= dcMainRight) {
        try {
            if (DockMainWnd() && ::IsWindow(DockMainWnd())) h.dock = GetDockPanForCode(DockMainWnd(), dock);
        } catch (...) {
            h.dock = nullptr;
        }
        if (!h.dock) dock = dcFloating;
    } else {
        dock = dcFloating;
    }
    if (h.dock) return h;
    if (!FloatHostEnabled()) return h;
    if (DockOwnerWnd() && !::IsWindow(DockOwnerWnd())) DockOwnerWnd() = nullptr; // the host closed it
    if (!DockOwnerWnd()) {
        HWND base = DockMainWnd() ? DockMainWnd() : GetEditorWnd();
        if (base) DockOwnerWnd() = RootWnd(base);
    }
    TfmFloatingHost* f = NewFloatingHost(DockOwnerWnd());
    std::vector<TRect> others;
    for (const RECT& r : ProductFormBounds(f)) others.push_back({r.left, r.top, r.right, r.bottom});
    const RECT designed = FloatDesignedBounds();
    const TRect desk{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                     ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    FFloatPos = FloatPlacement(FFloatPos, {designed.left, designed.top, designed.right, designed.bottom}, others, desk);
    ::SetWindowPos(FloatingHostWnd(f), nullptr, FFloatPos.left, FFloatPos.top, FFloatPos.right - FFloatPos.left,
                   FFloatPos.bottom - FFloatPos.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A new form is not topmost: only one that is to stay on top is restacked.
    if (CanStayOnTop() && FStayOnTop) FloatingHostSetStayOnTop(f, true);
    h.form = f;
    return h;
}

void TDockablePan::PlaceInHost(const TDockHost& host, std::int32_t dock) {
    const std::int32_t prev = FPrevDock;
    FCurDock = dock;
    const HWND panel = Window();
    if (dock == dcFloating && host.form) {
        TfmFloatingHost* f = host.form;
        FForm = f;
        FloatingHostAttach(f, this);
        ::SetParent(panel, FloatingHostWnd(f));
        RECT r{};
        ::GetClientRect(FloatingHostWnd(f), &r);
        ::SetWindowPos(panel, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        Show(true);
        FloatingHostSetCaption(f, ToolCaption());
        FloatingHostShow(f);
    } else if (host.dock) {
        TPanTab* t = host.dock->TabAdd(reinterpret_cast<std::uintptr_t>(panel), ToolCaption(), FTabHint, nullptr, true);
        if (FIcon) t->SetBmp(FIcon);
        host.dock->Refresh(false);
        host.dock->Show(true);
        host.dock->TabSel(t);
    }
    const bool edNow = dock >= dcEdBottom && dock <= dcEdRight;
    const bool edPrev = prev >= dcEdBottom && prev <= dcEdRight;
    if (edNow && !edPrev && FEditorWnd) ::PostMessageW(FEditorWnd, wmSaveDocument, 0, 0);
}

void TDockablePan::SetDocked(std::int32_t dock) {
    if (dock == FCurDock) return;
    if (dock > dcEdRight && dock <= dcMainRight && !DockMainWnd()) dock -= 4;
    if (!CanDock(dock)) return;
    const std::int32_t from = FCurDock;
    const HWND panel = Window();
    // The pane must be able to leave where it is before a new place is made for it.
    TDockPan* fromDock = nullptr;
    TPanTab* fromTab = nullptr;
    if (from != dcFloating && from != 0) {
        fromDock = dynamic_cast<TDockPan*>(GetPan(::GetParent(panel)));
        fromTab = fromDock ? fromDock->TabFind(reinterpret_cast<std::uintptr_t>(panel)) : nullptr;
        if (!fromDock || !fromTab) return;
    }
    const TDockHost host = GetHost(dock);
    if (!host) return;
    FPrevDock = from;
    FCurDock = 0;
    if (TfmFloatingHost* f = FForm; f && from == dcFloating) {
        FFloatPos = WindowBounds(FloatingHostWnd(f));
        FForm = nullptr;
        ::SetParent(panel, DockParkingWnd());
        FloatingHostRelease(f); // freed after the message being handled (it may be the form's own)
    } else if (fromDock) {
        fromDock->TabSetCtrl(fromTab, 0);
        fromDock->TabDel(fromTab);
    }
    ::SetParent(panel, DockParkingWnd());
    PlaceInHost(host, dock);
    SaveStateInt();
}

void TDockablePan::Activate() {
    if (FCurDock == dcFloating && FForm) {
        ::SetWindowPos(FloatingHostWnd(FForm), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    HWND on = FCurDock <= dcEdRight ? FEditorWnd : DockMainWnd();
    TDockPan* dp = FindDockPan(on, FCurDock <= dcEdRight ? FCurDock : FCurDock - 4);
    if (dp)
        if (TPanTab* t = dp->TabFind(reinterpret_cast<std::uintptr_t>(Window()))) dp->TabSel(t);
}

TPanTab* TDockablePan::GetTab() {
    const HWND panel = Window();
    auto* dp = dynamic_cast<TDockPan*>(GetPan(::GetParent(panel)));
    return dp ? dp->TabFind(reinterpret_cast<std::uintptr_t>(panel)) : nullptr;
}

void TDockablePan::SetCaption(const std::wstring& s) {
    FTabCaption = s;
    UpdateCaption();
}

void TDockablePan::UpdateCaption() {
    if (FCurDock == dcFloating && FForm)
        FloatingHostSetCaption(FForm, ToolCaption());
    else if (TPanTab* t = GetTab())
        t->SetCaption(ToolCaption(), true);
}

void TDockablePan::SetHint(const std::wstring& s) {
    FTabHint = s;
    if (TPanTab* t = GetTab()) t->hint = s;
}

void TDockablePan::SetIcon(TPNBmp* bmp) {
    FIcon = bmp;
    if (TPanTab* t = GetTab()) t->SetBmp(bmp);
}

std::intptr_t TDockablePan::OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) {
    if (msg == WM_DESTROY) {
        // Freed while docked: its tab goes (unless the dock pane itself is going).
        const HWND panel = Window();
        if (auto* dp = dynamic_cast<TDockPan*>(GetPan(::GetParent(panel))); dp && !dp->closing)
            dp->CtrlRemoved(reinterpret_cast<std::uintptr_t>(panel));
    }
    if (msg == WM_COMMAND && wPar >= dockCmdBase + dcFloating && wPar <= dockCmdBase + dcMainRight) {
        SetDocked(static_cast<std::int32_t>(wPar - dockCmdBase));
        handled = true;
        return 0;
    }
    return TPan::OnMessage(msg, wPar, lPar, handled);
}

void TDockablePan::FloatMoved(const RECT& r) {
    const TRect pos{r.left, r.top, r.right, r.bottom};
    // Showing, activating or restacking the form tells of a position it already had: the forms
    // file is written only when the form has moved or changed its size.
    if (pos == FFloatPos) return;
    FFloatPos = pos;
    SaveStateInt();
}

void TDockablePan::StayOnTopToggled(bool onTop) {
    FStayOnTop = onTop;
    SaveStateInt();
}

// Lookup.

TPan* FindPane(TPaneClassTest cls, HWND editor, const std::wstring& caption, const TPan* instance,
               const TPaneFilter& filter, void* data) {
    if (editor) {
        if (TPan* p = InDocks(editor, cls, editor, caption, instance, filter, data)) return p;
    } else if (DockTargetWindows()) {
        for (HWND w : DockTargetWindows()())
            if (TPan* p = InDocks(w, cls, editor, caption, instance, filter, data)) return p;
    }
    if (TPan* p = InDocks(DockMainWnd(), cls, editor, caption, instance, filter, data)) return p;
    for (TFloatingPaneLink* l : FloatingLinks())
        if (TPan* p = GetPan(l->PanelWnd()); Matches(p, cls, editor, caption, instance, filter, data)) return p;
    return nullptr;
}

TPan* FindPaneAt(TPaneClassTest cls, HWND editor, const std::wstring& caption, const TPan* instance) {
    return FindPane(cls, editor, caption, instance);
}

int ClosePanes(TPaneClassTest cls, HWND editor, const std::wstring& caption) {
    int n = 0;
    while (TPan* p = FindPaneAt(cls, editor, caption)) {
        DestroyPaneWindow(p);
        ++n;
    }
    return n;
}

int CloseEditorPanes(HWND editor) { return editor ? ClosePanes(nullptr, editor, {}) : 0; }

// Tool panes.

void TCustomToolPane::GiveBack() {
    if (!FContent || !::IsWindow(FContent)) return;
    ::ShowWindow(FContent, SW_HIDE);
    ::SetParent(FContent, FOldParent);
}

void TCustomToolPane::TakeIn() {
    if (!FContent || !::IsWindow(FContent)) return;
    ::SetParent(FContent, Window());
    OnResize();
    ::ShowWindow(FContent, SW_SHOWNA);
    ::SendMessageW(FContent, cmShowingChanged, 0, 0);
}

void TCustomToolPane::SetContent(HWND wnd) {
    FContent = wnd;
    FOldParent = ::GetParent(wnd);
    TakeIn();
}

void TCustomToolPane::OnResize() {
    TDockablePan::OnResize();
    if (FContent && ::IsWindow(FContent))
        ::SetWindowPos(FContent, nullptr, 0, 0, PanelWidth(), PanelHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomToolPane::PlaceInHost(const TDockHost& host, std::int32_t dock) {
    GiveBack();
    TDockablePan::PlaceInHost(host, dock);
    TakeIn();
}

std::intptr_t TCustomToolPane::OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) {
    if (msg == WM_DESTROY) GiveBack(); // before the panel's children are destroyed
    return TDockablePan::OnMessage(msg, wPar, lPar, handled);
}

bool TCustomToolPane::CloseQuery() {
    if (!TDockablePan::CloseQuery()) return false;
    GiveBack();
    return true;
}

TCustomToolPane* CreateToolPane(HWND content, HWND editorWnd, const TToolPaneDesc* desc) {
    if (!content || !desc) return nullptr;
    if (editorWnd) {
        DWORD_PTR answer = 0;
        if (::SendMessageTimeoutW(editorWnd, wmDockNoDock, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) && answer == 1)
            editorWnd = nullptr;
    }
    TBmpRsrc* icon = desc->bmp1 ? ToolIconFor(desc->bmp1, desc->bmp2) : nullptr;
    auto* p = TDockablePan::CreateNew<TCustomToolPane>(
        desc->caption ? desc->caption : L"", desc->hint ? desc->hint : L"", icon, editorWnd, 2, 0, desc->defDock);
    p->SetContent(content);
    return p;
}

bool CloseToolPane(HWND content) {
    auto hosts = [content](TPan* p, void*) {
        auto* t = dynamic_cast<TCustomToolPane*>(p);
        return t && t->FContent == content;
    };
    TPan* p = FindPane(&IsPaneOf<TCustomToolPane>, nullptr, {}, nullptr, hosts, nullptr);
    if (!p) return false;
    static_cast<TCustomToolPane*>(p)->CloseQuery(); // the content goes back first
    DestroyPaneWindow(p);
    return true;
}

int ToolIconCount() { return static_cast<int>(ToolIcons().size()); }
void FreeToolIcons() { ToolIcons().clear(); }

} // namespace qv
