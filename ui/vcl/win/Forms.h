// Forms: top-level windows of the forms layer living in the host's message loop. Keys reach
// them through a thread message hook (dialog keys, accelerators, menu shortcuts, clipboard
// keys); ShowModal runs a loop of its own with the thread's other windows disabled; Release
// and caFree free a form through a posted message, so no idle loop is needed.
#pragma once
#include "ui/vcl/win/Controls.h"

namespace qv {

enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11
};

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
QV_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
QV_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
        poMainFormCenter, poOwnerFormCenter);
enum TCloseAction { caNone, caHide, caFree, caMinimize };
QV_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize);
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
QV_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized);

QV_EVENT_TYPE(TCloseEvent, void(TObject* Sender, TCloseAction& Action), L"Sender", L"Action");
QV_EVENT_TYPE(TCloseQueryEvent, void(TObject* Sender, bool& CanClose), L"Sender", L"CanClose");

class TButton;
class TMainMenu;

class TCustomForm : public TWinControl {
    QV_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TFormBorderStyle FBorderStyle = bsSizeable;
    TPosition FPosition = poDesigned;
    bool FKeyPreview = false;
    TMainMenu* FMenu = nullptr; // its bar is the window's menu; its shortcuts work
    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* menu);
    // Menu shortcuts: the main menu's, then those of the pop-up menus the form owns.
    bool IsShortCut(WORD key);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle b);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition p) { FPosition = p; }

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int r) { FModalResult = r; }
    bool Modal() const { return FModal; }
    // Shows the form and runs a message loop until ModalResult is set (a button, Close, Esc)
    // and the close handling lets the form go: the thread's other enabled top-level windows are
    // disabled meanwhile and the window that was active gets activation back. WM_QUIT ends the
    // loop with mrCancel and is posted again for the caller's loop.
    virtual int ShowModal();
    // Modal: ModalResult := mrCancel. Otherwise: OnCloseQuery may veto; OnClose chooses the
    // action (caHide by default): hide, minimise, or free through Release.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages being handled now are done (a posted message).
    void Release();
    // Makes the form a child of host, filling its client area (client-aligned), and shows it
    // there: a docked form has no frame and answers its host's keys.
    void ManualDock(TWinControl* host);
    void SetVisible(bool v) override;

    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* c);
    void FocusChanged(TWinControl* c);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);
    void BringToFront();

    // The key handling of the thread hook for a key message of this form's windows: true =
    // taken (the hook turns the message into WM_NULL).
    virtual bool ProcessKey(MSG& msg);
    // The enabled, visible button with Default (Cancel) on this form; nullptr when none.
    TButton* FindButton(bool cancel) const;
    // Called by CloseModal and Close: the close handling's action.
    virtual TCloseAction DoClose();

    void WndProc(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void BoundsChanged() override;
    virtual void DoShow();
    virtual void DoHide();
    // Places the form by its Position on the monitor it belongs to (work area).
    void PlaceByPosition();

    int FModalResult = 0;
    bool FModal = false;
    bool FShown = false;
    TWinControl* FActiveControl = nullptr;
    HWND FFocusedWnd = nullptr;
    HMENU FMenuBar = nullptr;
};

class TForm : public TCustomForm {
    QV_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// True while the form is alive (created and not yet destroyed) in this module.
bool IsVclFormAlive(const TCustomForm* form);
// The key hook of this module on the calling thread (installed when a form first shows).
bool VclKeyHookInstalled();
// The form that ShowModal runs now on this thread, innermost; nullptr when none.
TCustomForm* ModalForm();

} // namespace qv
