/*
 * Puts a docking pane into a sizeable tool window of its own and gives pane code plain functions
 * to drive that window. Each message goes to the base form first; moves, size changes, caption
 * double-clicks and system menu commands are then passed on to the pane through the form's link
 * pointer. While the link is null the form acts as an ordinary form, which is the case before a
 * pane is attached and after release. Creation, attaching and showing are separate steps, and
 * release cuts the link before anything else.
 */
#include "ui/win/FloatingHost.h"

#include "ui/Docking.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfmFloatingHost : public TBaseForm {
    QV_CLASS(TfmFloatingHost, TBaseForm)
public:
    explicit TfmFloatingHost(TComponent* owner);
    ~TfmFloatingHost() override;
    // The form's style: stay on top or normal.
    bool IsStayOnTop() const { return onTop; }
    void ShowNoActivate();

    // Borrowed, not owned. It is null until FloatingHostAttach and again once release or
    // destruction has begun.
    TFloatingPaneLink* link = nullptr;
    // Read by CreateParams, so it has to be set before the window handle is created.
    HWND owner = nullptr;
    // The form's own record of the topmost state; FloatingHostSetStayOnTop changes it together
    // with the window.
    bool onTop = false;

protected:
    void CreateParams(TCreateParams& p) override;
    void WndProc(TMessage& m) override;

private:
    void ExtendSystemMenu();
};

QV_IMPLEMENT_CLASS(TfmFloatingHost);
void TfmFloatingHost::DefineProps(TClassBuilder<TfmFloatingHost>&) {}

TfmFloatingHost::TfmFloatingHost(TComponent* o) : TBaseForm(o) {
    SetBorderStyle(bsSizeToolWin);
    SetColor(clBtnFace);
    Font()->FName = L"Tahoma";
    Font()->FHeight = -11;
    const RECT b = FloatDesignedBounds();
    SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
    InitForm(nullptr, L"", 0);
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
}

// The link is cleared before FormGone, so a call back into the form from there finds no pane.
// After FloatingHostRelease the link is already null and FormGone is not called.
TfmFloatingHost::~TfmFloatingHost() {
    if (TFloatingPaneLink* l = link) {
        link = nullptr;
        l->FormGone(); // the pane goes with the window and must not close us again
    }
}

// Without WS_EX_APPWINDOW the tool window gets no taskbar button. For a top-level window WndParent
// names the owner, which the window stays above.
void TfmFloatingHost::CreateParams(TCreateParams& p) {
    TBaseForm::CreateParams(p);
    p.ExStyle &= ~static_cast<DWORD>(WS_EX_APPWINDOW);
    p.WndParent = owner;
}

// The window is shown by a direct ShowWindow call to avoid activation, so the form's two
// visibility flags are set by hand.
void TfmFloatingHost::ShowNoActivate() {
    FVisible = true;
    FLayout.visible = true;
    ::ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

// Runs each time the system menu opens. The items are inserted once, into the window's own copy of
// the menu, while enabled, default and check states are brought up to date on every call.
void TfmFloatingHost::ExtendSystemMenu() {
    HMENU sys = ::GetSystemMenu(FHandle, FALSE);
    if (!sys) return;
    TFloatingPaneLink* p = link;
    // The submenu at position 0 doubles as the mark that the items are already there.
    if (::GetSubMenu(sys, 0) == nullptr) {
        HMENU dock = ::CreatePopupMenu();
        const bool known = DockMainWnd() != nullptr;
        auto add = [&](std::int32_t c) { ::AppendMenuW(dock, MF_STRING, dockCmdBase + c, DockName(c, known).c_str()); };
        add(dcFloating);
        ::AppendMenuW(dock, MF_SEPARATOR, 0, nullptr);
        for (std::int32_t c : {dcEdLeft, dcEdRight, dcEdBottom}) add(c);
        if (known) {
            ::AppendMenuW(dock, MF_SEPARATOR, 0, nullptr);
            for (std::int32_t c : {dcMainLeft, dcMainRight, dcMainBottom}) add(c);
        }
        // Inserted at the top in reverse, so they read: Dock, Stay On Top, separator, the rest.
        ::InsertMenuW(sys, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        // When the item is left out, the CheckMenuItem call at the end finds no such id and
        // changes nothing.
        if (!p || p->CanStayOnTopNow())
            ::InsertMenuW(sys, 0, MF_BYPOSITION | MF_STRING, dockCmdStayOnTop, L"Stay On Top");
        ::InsertMenuW(sys, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(dock), L"Dock");
    }
    HMENU dock = ::GetSubMenu(sys, 0);
    // Walks the dock codes as consecutive numbers. An id that was not added to the menu is ignored
    // by both calls.
    for (std::int32_t c = dcFloating; c <= dcMainRight; ++c) {
        const UINT id = dockCmdBase + c;
        if (c == dcFloating) ::CheckMenuItem(dock, id, MF_BYCOMMAND | MF_CHECKED);
        // Disabled without the grey look: the item reads normally but cannot be chosen.
        else
            ::EnableMenuItem(dock, id, MF_BYCOMMAND | (p && p->CanDockAt(c) ? MF_ENABLED : MF_DISABLED));
    }
    ::SetMenuDefaultItem(dock, p && p->PrevDockCode() ? dockCmdBase + p->PrevDockCode() : static_cast<UINT>(-1), FALSE);
    ::CheckMenuItem(sys, dockCmdStayOnTop, MF_BYCOMMAND | (IsStayOnTop() ? MF_CHECKED : MF_UNCHECKED));
}

void TfmFloatingHost::WndProc(TMessage& m) {
    // A released form is freed by the base handler: nothing of it may be read after that.
    if (m.Msg == CM_RELEASE) {
        TBaseForm::WndProc(m);
        return;
    }
    TBaseForm::WndProc(m);
    // Read only after the base handler has run, since handling a message may detach the pane.
    TFloatingPaneLink* p = link;
    if (!p) return;
    switch (m.Msg) {
        case WM_WINDOWPOSCHANGED: {
            RECT r{};
            ::GetWindowRect(FHandle, &r);
            // The outer bounds in screen coordinates, border included.
            p->FloatMoved(r);
            break;
        }
        case WM_SIZE: {
            RECT r{};
            ::GetClientRect(FHandle, &r);
            ::SetWindowPos(p->PanelWnd(), nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case WM_NCLBUTTONDBLCLK:
            // A code of 0 means there is no earlier dock to return to. Nothing of the form or the
            // pane is read after DockTo.
            if (p->PrevDockCode() != 0) p->DockTo(p->PrevDockCode());
            break;
        case WM_INITMENUPOPUP:
            if (HIWORD(m.LParam)) ExtendSystemMenu();
            break;
        case WM_SYSCOMMAND:
            // Menu ids are dockCmdBase plus the dock code, so subtracting the base gives the code
            // back. The lower bound is exclusive: choosing the checked floating item docks
            // nothing.
            if (m.WParam > dockCmdBase + dcFloating && m.WParam <= dockCmdBase + dcMainRight)
                p->DockTo(static_cast<int>(m.WParam - dockCmdBase));
            else if (m.WParam == dockCmdStayOnTop) {
                const bool onTop = !IsStayOnTop();
                // This updates the flag and the window before the pane is told; the menu's check
                // mark follows at its next opening.
                FloatingHostSetStayOnTop(this, onTop);
                p->StayOnTopToggled(onTop);
            }
            break;
        default:
            break;
    }
}

TfmFloatingHost* NewFloatingHost(HWND owner) {
    auto* f = new TfmFloatingHost(nullptr);
    // Has to come before HandleNeeded, which leads to CreateParams.
    f->owner = owner;
    f->HandleNeeded();
    return f;
}

HWND FloatingHostWnd(TfmFloatingHost* f) { return f ? f->Handle() : nullptr; }
void FloatingHostAttach(TfmFloatingHost* f, TFloatingPaneLink* link) { f->link = link; }
void FloatingHostSetCaption(TfmFloatingHost* f, const std::wstring& caption) { f->SetCaption(caption); }
void FloatingHostShow(TfmFloatingHost* f) { f->ShowNoActivate(); }

void FloatingHostSetStayOnTop(TfmFloatingHost* f, bool onTop) {
    f->onTop = onTop;
    ::SetWindowPos(f->Handle(), onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void FloatingHostRelease(TfmFloatingHost* f) {
    // Cut first, so that messages caused by hiding no longer reach the pane.
    f->link = nullptr;
    f->Hide();
    f->Release();
}

bool FloatingHostAlive(const TfmFloatingHost* f) { return f && IsFormAlive(f); }

// The pointers are gathered first so that no form is destroyed while BaseForms is being walked. A
// form that still has a link tells its pane through FormGone.
void FreeFloatingHosts() {
    std::vector<TfmFloatingHost*> forms;
    for (TBaseForm* f : BaseForms())
        if (auto* h = dynamic_cast<TfmFloatingHost*>(f)) forms.push_back(h);
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) delete *it;
}

std::vector<TFloatingPaneLink*> FloatingLinks() {
    std::vector<TFloatingPaneLink*> v;
    const auto& forms = BaseForms();
    // Forms without a link, such as those released but not yet freed, are passed over.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (auto* f = dynamic_cast<TfmFloatingHost*>(*it); f && f->link) v.push_back(f->link);
    return v;
}

std::vector<RECT> ProductFormBounds(const TfmFloatingHost* except) {
    std::vector<RECT> v;
    for (TBaseForm* f : BaseForms()) {
        // Hidden forms count too; only those without a window are skipped. A null except leaves
        // none out.
        if (f == except || !f->HandleAllocated()) continue;
        RECT r{};
        ::GetWindowRect(f->Handle(), &r);
        v.push_back(r);
    }
    return v;
}

RECT FloatDesignedBounds() {
    RECT r{0, 0, 784, 466};
    ::AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // AdjustWindowRectEx moves left and top below zero, so the size is the difference of the
    // edges. With 8 pixels of border on each side, left is -8, right 792 and w 800; in a work area
    // from 0 to 1920, x becomes 560.
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = work.left + (work.right - work.left - w) / 2, y = work.top + (work.bottom - work.top - h) / 2;
    return {x, y, x + w, y + h};
}

std::unique_ptr<TIniFile> OpenPaneFormsIni() { return OpenFormsIni(); }
void SetPaneFormsIniFileName(const std::wstring& name) { SetFormsIniFileName(name); }

bool PaneInputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) {
    return InputQuery(caption, prompt, value);
}

} // namespace qv
