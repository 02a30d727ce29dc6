// Forms, the modal loop and the thread key hook.
#include "ui/vcl/win/Forms.h"

#include <algorithm>
#include <set>
#include <vector>

#include "foundation/ThreadObject.h"
#include "foundation/Errors.h"
#include "ui/vcl/win/Hints.h"
#include "ui/vcl/win/Menus.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/vcl/win/VclModule.h"

namespace qv {

namespace {

// Holds bare addresses that are only compared, never followed, so a caller may ask about a pointer
// whose form is already gone. The constructor adds a form and the destructor removes it; KeyHook
// and ShowModal rely on that to notice a freed form.
std::set<const TCustomForm*> gForms;
// The innermost modal form is at the back. Nested ShowModal calls push and remove their own entry.
std::vector<TCustomForm*>& ModalStack() { return ThreadObject<std::vector<TCustomForm*>, struct TModalStackTag>(); }

// The thread hook of this module; one per process (on the first thread that shows a form).
HHOOK gHook = nullptr;
// Removes the hook when the module's statics are destroyed, so that Windows does not call KeyHook
// in code that is being unloaded.
struct THookOwner {
    ~THookOwner() {
        if (gHook) ::UnhookWindowsHookEx(gHook);
    }
} gHookOwner;

LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam) {
    // The hook also runs for messages that are merely peeked at. Acting only on PM_REMOVE keeps
    // one key press from being handled twice.
    if (code >= 0 && wParam == PM_REMOVE) {
        GuardBoundary(
            [&] {
                return L"VclKeyHook(" + std::to_wstring(reinterpret_cast<MSG*>(lParam)->message) + L"," +
                       std::to_wstring(reinterpret_cast<MSG*>(lParam)->wParam) + L")";
            },
            [&] {
                MSG& msg = *reinterpret_cast<MSG*>(lParam);
                if (msg.message >= WM_KEYFIRST && msg.message <= WM_UNICHAR && msg.hwnd) {
                    HWND top = ::GetAncestor(msg.hwnd, GA_ROOT);
                    // Keys whose top-level window is neither in the foreground nor active are left
                    // alone.
                    if (top && (top == ::GetForegroundWindow() || top == ::GetActiveWindow())) {
                        // The host's own windows lack this property, so the lookup gives null and
                        // their keys pass through unchanged.
                        auto* form = dynamic_cast<TCustomForm*>(
                            static_cast<TWinControl*>(::GetPropW(top, VclWindowProp().c_str())));
                        if (form && IsVclFormAlive(form) && form->ProcessKey(msg)) {
                            // A taken key is blanked here, before the loop translates it. The loop
                            // then finds no key to turn into a WM_CHAR and no control sees the key
                            // a second time.
                            msg.message = WM_NULL;
                            msg.wParam = 0;
                            msg.lParam = 0;
                        }
                    }
                }
            });
    }
    return ::CallNextHookEx(gHook, code, wParam, lParam);
}

void InstallKeyHook() {
    // Later calls do nothing once the hook is set; if setting it failed, the next form shown tries
    // again.
    if (!gHook) gHook = ::SetWindowsHookExW(WH_GETMESSAGE, KeyHook, nullptr, ::GetCurrentThreadId());
}

bool WantsKey(HWND wnd, MSG& msg, UINT flag) {
    // Passing the message itself lets the control answer for this very key. With flag 0 only a
    // control that claims all keys, or this message, counts as wanting it.
    const LRESULT code = ::SendMessageW(wnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
    return (code & (flag | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
}

// The control whose caption has the accelerator, depth first in tab order.
TControl* FindAccelerator(TWinControl* parent, wchar_t key) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        // A hidden or disabled parent is skipped together with everything inside it, so its
        // accelerators do not work.
        if (!c->Visible() || !c->Enabled()) continue;
        if (c->Accelerator() == key) return c;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TControl* found = FindAccelerator(w, key)) return found;
    }
    return nullptr;
}

RECT WorkAreaAt(POINT pt) {
    MONITORINFO mi{sizeof(mi)};
    ::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
}

} // namespace

bool IsVclFormAlive(const TCustomForm* form) { return gForms.count(form) != 0; }
bool VclKeyHookInstalled() { return gHook != nullptr; }
TCustomForm* ModalForm() { return ModalStack().empty() ? nullptr : ModalStack().back(); }

QV_IMPLEMENT_CLASS(TCustomForm);
void TCustomForm::DefineProps(TClassBuilder<TCustomForm>& b) {
    b.Prop(L"BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    b.Prop(L"ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight);
    b.Prop(L"ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth);
    b.Prop(L"KeyPreview", &TCustomForm::FKeyPreview).Default(false);
    b.Prop(L"Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    b.Prop(L"Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    b.Prop(L"OnActivate", &TCustomForm::OnActivate);
    b.Prop(L"OnClose", &TCustomForm::OnClose);
    b.Prop(L"OnCloseQuery", &TCustomForm::OnCloseQuery);
    b.Prop(L"OnCreate", &TCustomForm::OnCreate);
    b.Prop(L"OnDeactivate", &TCustomForm::OnDeactivate);
    b.Prop(L"OnDestroy", &TCustomForm::OnDestroy);
    b.Prop(L"OnHide", &TCustomForm::OnHide);
    b.Prop(L"OnShow", &TCustomForm::OnShow);
}
QV_IMPLEMENT_CLASS(TForm);
void TForm::DefineProps(TClassBuilder<TForm>&) {}

// A form starts hidden, so that the first SetVisible(true) goes through the whole showing
// sequence. The 400 by 300 bounds are only a starting size.
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    FVisible = false;
    FLayout.visible = false;
    FLayout.bounds = Bounds(0, 0, 400, 300);
    FColor = clBtnFace;
    gForms.insert(this);
}

TCustomForm::~TCustomForm() {
    // The handler runs first, while the children and components still exist. Its exception must be
    // caught here, because one leaving a destructor would end the process.
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            ReportCaught(L"TCustomForm.OnDestroy");
        }
    }
    // From here on the key hook and a running modal loop treat the form as gone.
    gForms.erase(this);
    // Free the children while this object is still a form: their destruction may ask for it.
    FDestroying = true;
    // Cleared before the children are freed, so it cannot point at a deleted control. The loop
    // below ends only because each child takes itself out of FControls as it is destroyed.
    FActiveControl = nullptr;
    while (!FControls.empty()) delete FControls.back();
    DestroyComponents();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle b) {
    // The border is turned into window styles in CreateParams, so a new value takes effect by
    // making the window again.
    FBorderStyle = b;
    RecreateWnd();
}

void TCustomForm::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    // Replaces the styles the base class chose instead of adding to them; the cases below then add
    // to this set, except bsNone, which replaces it to lose the caption and system menu.
    p.Style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
    p.ExStyle = 0;
    switch (FBorderStyle) {
        case bsNone:
            p.Style = WS_POPUP | WS_CLIPCHILDREN;
            break;
        case bsSingle:
            p.Style |= WS_MINIMIZEBOX;
            break;
        case bsSizeable:
            p.Style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
            break;
        case bsDialog:
            p.Style |= DS_MODALFRAME;
            p.ExStyle |= WS_EX_DLGMODALFRAME;
            break;
        case bsToolWindow:
            p.ExStyle |= WS_EX_TOOLWINDOW;
            break;
        case bsSizeToolWin:
            p.Style |= WS_THICKFRAME;
            p.ExStyle |= WS_EX_TOOLWINDOW;
            break;
    }
    if (!FEnabled) p.Style |= WS_DISABLED;
    p.ExStyle |= WS_EX_CONTROLPARENT;
    // For a top-level window this is the owner, not a parent: Windows keeps the form above it and
    // hides the form when it is minimised. The owner control may sit deep inside a window, so its
    // root is used.
    if (auto* owner = dynamic_cast<TWinControl*>(Owner()); owner && owner->HandleAllocated())
        p.WndParent = ::GetAncestor(owner->Handle(), GA_ROOT);
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    FMenu = menu;
    // Without a window the menu is only remembered.
    if (!FHandle) return;
    HMENU old = FMenuBar;
    FMenuBar = menu ? menu->BuildMenuBar() : nullptr;
    ::SetMenu(FHandle, FMenuBar);
    // The old bar is destroyed only after the window has its new one. Windows frees just the menu
    // attached to a window when that window is destroyed, so a replaced bar has to be freed here.
    if (old) ::DestroyMenu(old);
}

bool TCustomForm::IsShortCut(WORD key) {
    const TShortCut sc = ShortCutOfKey(key);
    if (FMenu && FMenu->IsShortCut(sc)) return true;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* p = dynamic_cast<TPopupMenu*>(Components(i)); p && p->IsShortCut(sc)) return true;
    return false;
}

void TCustomForm::CreateWnd() {
    if (FMenu) SetMenu(FMenu);
    TWinControl::CreateWnd();
    ::SetPropW(FHandle, L"Subclass.Form", this);
}

void TCustomForm::BoundsChanged() {
    if (FHandle) ::SetWindowPos(FHandle, nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomForm::PlaceByPosition() {
    POINT pt{};
    RECT area{};
    switch (FPosition) {
        case poScreenCenter:
        case poDesktopCenter:
        case poDefault:
        // These four all centre the form on the monitor where the mouse pointer is.
        case poDefaultPosOnly:
            ::GetCursorPos(&pt);
            area = WorkAreaAt(pt);
            break;
        case poMainFormCenter:
        case poOwnerFormCenter: {
            HWND owner = FHandle ? ::GetWindow(FHandle, GW_OWNER) : nullptr;
            // With no owner window the active window serves instead, unless that is this form;
            // failing both, the pointer's monitor is used.
            if (!owner) owner = ::GetActiveWindow() != FHandle ? ::GetActiveWindow() : nullptr;
            if (owner)
                ::GetWindowRect(owner, &area);
            else {
                ::GetCursorPos(&pt);
                area = WorkAreaAt(pt);
            }
            break;
        }
        case poDesigned:
        case poDefaultSizeOnly:
            return;
    }
    // For example, a 400 by 300 form in an area from 0,0 to 1920,1040 goes to x = 760 and y = 370.
    int x = area.left + (area.right - area.left - Width()) / 2;
    int y = area.top + (area.bottom - area.top - Height()) / 2;
    // Never above or left of the work area it is centred on (the caption stays reachable).
    const RECT work = WorkAreaAt({x + Width() / 2, y + Height() / 2});
    // The left and top limits are applied last, so they win when the form is too large. A form
    // 2000 wide on a work area from 0 to 1920 is first centred at -40, then moved to -80, and ends
    // at 0.
    x = std::max<int>(work.left, std::min<int>(x, work.right - Width()));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - Height()));
    SetBounds(x, y, Width(), Height());
}

void TCustomForm::SetVisible(bool v) {
    // Hiding a hidden form does nothing, so OnHide does not run again. Showing goes on when the
    // flag is already true but the window is missing or not visible.
    if (v == FVisible && (!v || (FHandle && ::IsWindowVisible(FHandle)))) return;
    FVisible = v;
    FLayout.visible = v;
    if (v) {
        HandleNeeded();
        // Placed on the first show only; later shows keep the position the user gave the form.
        if (!FShown) {
            FShown = true;
            PlaceByPosition();
        }
        // OnShow runs when the window exists but is not yet on screen, so the handler can still
        // fill in the controls unseen.
        DoShow();
        ::ShowWindow(FHandle, SW_SHOW);
        ::SetForegroundWindow(FHandle);
        ::SetActiveWindow(FHandle);
        InstallKeyHook();
        Perform(CM_SHOWINGCHANGED);
        // Focus goes to the remembered control, else to the first one SelectNext finds, else to
        // the form itself. The last step matters because the key hook only handles keys sent to a
        // window under this form.
        if (FActiveControl && FActiveControl->CanFocus())
            ::SetFocus(FActiveControl->Handle());
        else if (!SelectNext(nullptr, true, true))
            ::SetFocus(FHandle);
    } else if (FHandle) {
        DoHide();
        ::ShowWindow(FHandle, SW_HIDE);
        Perform(CM_SHOWINGCHANGED);
    }
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TCustomForm::SetActiveControl(TWinControl* c) {
    FActiveControl = c;
    // Before the form is visible the control is just remembered; SetVisible and WM_ACTIVATE focus
    // it later. Passing nullptr forgets it without moving the focus.
    if (c && FHandle && ::IsWindowVisible(FHandle) && c->CanFocus()) ::SetFocus(c->Handle());
}

// Only records the control and, unlike SetActiveControl, moves no focus.
void TCustomForm::FocusChanged(TWinControl* c) { FActiveControl = c; }

TWindowState TCustomForm::WindowState() const {
    // The state is read from Windows on each call, so it follows what the user does with the
    // caption buttons.
    if (!FHandle) return wsNormal;
    if (::IsIconic(FHandle)) return wsMinimized;
    if (::IsZoomed(FHandle)) return wsMaximized;
    return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState s) {
    ::ShowWindow(Handle(), s == wsMaximized ? SW_MAXIMIZE : s == wsMinimized ? SW_MINIMIZE : SW_RESTORE);
}

void TCustomForm::BringToFront() {
    if (FHandle) ::SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

TCloseAction TCustomForm::DoClose() {
    // Without a handler the form is hidden, not freed; a handler changes the action through the
    // reference.
    TCloseAction action = caHide;
    if (OnClose) OnClose(this, action);
    return action;
}

void TCustomForm::Close() {
    if (FModal) {
        // Only the result is set. The loop in ShowModal then asks CloseQuery and DoClose, so
        // asking here too would run the handlers twice.
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    switch (DoClose()) {
        case caNone:
            break;
        case caHide:
            Hide();
            break;
        case caMinimize:
            SetWindowState(wsMinimized);
            break;
        case caFree:
            Release();
            break;
    }
}

void TCustomForm::Release() {
    // Posting lets a form be released from inside one of its own handlers. Without a window there
    // is nowhere to post to, so the form is deleted at once and the caller must not use it
    // afterwards.
    if (FHandle)
        ::PostMessageW(FHandle, CM_RELEASE, 0, 0);
    else
        delete this;
}

int TCustomForm::ShowModal() {
    // Checked before anything is changed, so the exception leaves no window disabled.
    if (FModal || (FVisible && FHandle && ::IsWindowVisible(FHandle)))
        throw std::logic_error("Cannot make a visible window modal");
    HWND previous = ::GetActiveWindow();
    // The window must exist before the others are listed, as its handle is what keeps it from
    // being disabled with them.
    HandleNeeded();
    // Disable the thread's other windows (the host's as well as ours), remembering which.
    std::vector<HWND> disabled;
    struct TEnum {
        HWND self;
        std::vector<HWND>* out;
    } en{FHandle, &disabled};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM lp) CALLBACK -> BOOL {
            auto* e = reinterpret_cast<TEnum*>(lp);
            // Windows that are already disabled are not listed, so they stay disabled afterwards.
            // If form A has disabled the main window and B opens over it, B disables only A and
            // later enables only A.
            if (w != e->self && ::IsWindowVisible(w) && ::IsWindowEnabled(w)) {
                ::EnableWindow(w, FALSE);
                e->out->push_back(w);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&en));
    FModal = true;
    // Cleared before Show, so a result from an earlier run does not end this one, while a result
    // set in OnShow does count.
    FModalResult = mrNone;
    ModalStack().push_back(this);
    bool alive = true;
    try {
        Show();
        MSG msg;
        while (true) {
            // Tested before waiting for a message, so a result set during Show or the last
            // dispatch acts at once.
            if (FModalResult != mrNone) {
                // The close handling may keep the form open (veto or caNone).
                if (CloseQuery() && DoClose() != caNone) break;
                FModalResult = mrNone;
            }
            const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
            // GetMessage has removed WM_QUIT from the queue, so it is posted again for the outer
            // loop. The close handlers are not asked in this case.
            if (got == 0) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                FModalResult = mrCancel;
                break;
            }
            if (got < 0) {
                FModalResult = mrCancel;
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
            // A dispatched message may have freed the form. From then on only locals may be used,
            // which is why this is kept in a local variable.
            if (!IsVclFormAlive(this)) {
                alive = false;
                break;
            }
        }
    } catch (...) {
        // Undoes the modal state before the exception goes on; otherwise the thread's other
        // windows would stay disabled.
        FModal = false;
        ModalStack().erase(std::remove(ModalStack().begin(), ModalStack().end(), this), ModalStack().end());
        for (HWND w : disabled) ::EnableWindow(w, TRUE);
        throw;
    }
    ModalStack().erase(std::remove(ModalStack().begin(), ModalStack().end(), this), ModalStack().end());
    // Enable the others before hiding, so that Windows does not hand activation elsewhere.
    for (HWND w : disabled)
        if (::IsWindow(w)) ::EnableWindow(w, TRUE);
    if (!alive) {
        if (previous && ::IsWindow(previous)) ::SetActiveWindow(previous);
        return mrCancel;
    }
    FModal = false;
    // Copied before Hide, because an OnHide handler could set ModalResult again.
    const int result = FModalResult;
    Hide();
    // The window that was active before may have been destroyed during the loop.
    if (previous && ::IsWindow(previous)) {
        ::SetActiveWindow(previous);
        ::SetForegroundWindow(previous);
    }
    return result;
}

TButton* TCustomForm::FindButton(bool cancel) const {
    // A stack replaces recursion: the direct children of one control are checked first, then the
    // container pushed last is searched.
    std::vector<TWinControl*> stack{const_cast<TCustomForm*>(this)};
    while (!stack.empty()) {
        TWinControl* w = stack.back();
        stack.pop_back();
        for (int i = 0; i < w->ControlCount(); ++i) {
            auto* c = dynamic_cast<TWinControl*>(w->Controls(i));
            // A control that cannot take the focus is passed over along with all it contains.
            if (!c || !c->CanFocus()) continue;
            if (auto* b = dynamic_cast<TButton*>(c); b && (cancel ? b->FCancel : b->FDefault)) return b;
            stack.push_back(c);
        }
    }
    return nullptr;
}

// Tries the uses of a key in a fixed order: OnKeyDown preview, menu shortcuts, Alt accelerators,
// dialog keys, then clipboard keys. The first that applies returns true, and false lets the key go
// on to the focused window.
bool TCustomForm::ProcessKey(MSG& msg) {
    TWinControl* target = TWinControl::FindControl(msg.hwnd);
    if (!target) return false;
    const TShiftState shift = KeyShiftState();
    const WORD key = static_cast<WORD>(msg.wParam);
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        // A key hides a showing hint; the key itself goes on.
        CancelHint();
        if (FKeyPreview && OnKeyDown) {
            WORD k = key;
            OnKeyDown(this, k, shift);
            // The handler takes the key by setting it to 0.
            if (k == 0) return true;
        }
        // Shortcuts come before accelerators and dialog keys, and the focused control is not asked
        // whether it wants the key.
        if (IsShortCut(key)) return true;
        // Ctrl is excluded because AltGr arrives as Ctrl+Alt and is used to type characters.
        if (msg.message == WM_SYSKEYDOWN && shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
            const wchar_t ch = static_cast<wchar_t>(::MapVirtualKeyW(key, MAPVK_VK_TO_CHAR));
            // Drops keys that give no printable character, where the mapping returns 0 or a
            // control code.
            if (ch > L' ') {
                // CharUpperW converts a single character when it is passed in the low word of the
                // pointer with the rest zero.
                const auto one = reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(ch));
                const auto up = reinterpret_cast<UINT_PTR>(
                    ::CharUpperW(one)); // seam-check: allow case-fold — accelerator keys follow the system's casing
                if (TControl* c = FindAccelerator(this, static_cast<wchar_t>(up))) {
                    // A label passes the focus to the control it is linked to.
                    if (auto* l = dynamic_cast<TLabel*>(c); l && l->FFocusControl)
                        l->FFocusControl->SetFocus();
                    else if (auto* w = dynamic_cast<TWinControl*>(c)) {
                        w->SetFocus();
                        // Button controls are also clicked; others only get the focus.
                        if (dynamic_cast<TButtonControl*>(w)) w->Click();
                    }
                    return true;
                }
            }
        }
        // Other Alt keys are left to Windows, so that Alt+F4 and the menu bar keep working.
        if (msg.message != WM_KEYDOWN) return false;
        switch (key) {
            case VK_TAB:
                if (shift.Contains(ssCtrl) || shift.Contains(ssAlt) || WantsKey(msg.hwnd, msg, DLGC_WANTTAB))
                    return false;
                if (target->DialogKey(key, shift)) return true;
                // When the form itself has the focus there is no control to start from, so the
                // search starts afresh. Shift reverses the direction.
                SelectNext(target == this ? nullptr : target, !shift.Contains(ssShift), true);
                return true;
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                if (WantsKey(msg.hwnd, msg, DLGC_WANTARROWS)) return false;
                if (target->DialogKey(key, shift)) return true;
                if (target == this) return false;
                // Right and Down go forward, Left and Up go back. A radio button reached this way
                // is also checked.
                if (TWinControl* w = SelectSibling(target, key == VK_RIGHT || key == VK_DOWN))
                    if (auto* r = dynamic_cast<TRadioButton*>(w)) r->SetChecked(true);
                return true;
            case VK_RETURN:
            case VK_ESCAPE: {
                if (shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return false;
                if (WantsKey(msg.hwnd, msg, 0)) return false;
                // A multi-line edit made with ES_WANTRETURN keeps Enter for new lines. The dialog
                // code is tested first because that style bit means something else in other window
                // classes.
                if (key == VK_RETURN && (::SendMessageW(msg.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) &&
                    (::GetWindowLongW(msg.hwnd, GWL_STYLE) & ES_WANTRETURN))
                    return false;
                if (target->DialogKey(key, shift)) return true;
                TButton* b = nullptr;
                // Enter presses the focused button if there is one, before the Default button is
                // looked for; Escape goes straight to the Cancel button.
                if (key == VK_RETURN) b = dynamic_cast<TButton*>(target);
                if (!b) b = FindButton(key == VK_ESCAPE);
                if (!b) return false;
                b->Click();
                return true;
            }
        }
        // Only plain Ctrl counts. Ctrl+C becomes WM_COPY for the focused window, while
        // Ctrl+Shift+V goes on unchanged.
        if (shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt)) {
            // Clipboard keys that a host's accelerators would otherwise take.
            UINT clip = 0;
            if (key == VK_INSERT || key == 'C')
                clip = WM_COPY;
            else if (key == 'V')
                clip = WM_PASTE;
            else if (key == 'X')
                clip = WM_CUT;
            if (clip) {
                ::SendMessageW(msg.hwnd, clip, 0, 0);
                return true;
            }
        }
    }
    return false;
}

void TCustomForm::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_CLOSE:
            // The message must not reach the default handling, which would destroy the window
            // whatever the close handlers decide.
            Close();
            return;
        case CM_RELEASE:
            // Nothing of the object may be touched after this, so the method returns at once.
            delete this;
            return;
        case WM_COMMAND:
            // Menu commands (no control window, notification 0).
            if (m.LParam == 0 && HIWORD(m.WParam) == 0)
                if (TMenu* menu = FindMenuOfCommand(LOWORD(m.WParam)); menu && menu->DispatchCommand(LOWORD(m.WParam)))
                    return;
            break;
        case WM_ACTIVATE:
            if (LOWORD(m.WParam) != WA_INACTIVE) {
                if (OnActivate) OnActivate(this);
                if (FActiveControl && FActiveControl->CanFocus() && FActiveControl->HandleAllocated()) {
                    ::SetFocus(FActiveControl->Handle());
                    // Returns without the default handling, which would move the focus from the
                    // control to the form window.
                    m.Result = 0;
                    return;
                }
            } else if (OnDeactivate)
                OnDeactivate(this);
            break;
        case WM_ERASEBKGND: {
            RECT r;
            ::GetClientRect(FHandle, &r);
            HBRUSH b = ::CreateSolidBrush(ColorToRGB(FColor));
            ::FillRect(reinterpret_cast<HDC>(m.WParam), &r, b);
            ::DeleteObject(b);
            // Tells Windows that the background is done, so WM_PAINT has only the graphic children
            // to draw.
            m.Result = 1;
            return;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(FHandle, &ps);
            // Children are drawn with the form's font; the previous font is put back before the
            // device context is given up.
            HFONT old = static_cast<HFONT>(::SelectObject(dc, FFont->Handle()));
            PaintGraphicChildren(dc);
            ::SelectObject(dc, old);
            ::EndPaint(FHandle, &ps);
            return;
        }
        // Draws into the caller's device context. The background is filled here as well, since no
        // WM_ERASEBKGND goes with this message.
        case WM_PRINTCLIENT: {
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            RECT r;
            ::GetClientRect(FHandle, &r);
            HBRUSH b = ::CreateSolidBrush(ColorToRGB(FColor));
            ::FillRect(dc, &r, b);
            ::DeleteObject(b);
            HFONT old = static_cast<HFONT>(::SelectObject(dc, FFont->Handle()));
            PaintGraphicChildren(dc);
            ::SelectObject(dc, old);
            return;
        }
        case WM_HELP:
            // Ends here, because the default handling would pass the help request on to the owner
            // window.
            m.Result = 1;
            return;
    }
    TWinControl::WndProc(m);
}

} // namespace qv
