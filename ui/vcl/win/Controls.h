// Controls of the forms layer over real Win32 windows: TControl (bounds, alignment, anchors,
// caption, visibility), TWinControl (a window of this module's class, its child controls and
// tab order), TGraphicControl (painted by its parent) and TCustomControl (a window that
// paints itself). Messages reach the objects through the module's one window procedure.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ui/rtti/Classes.h"
#include "foundation/Geometry.h"
#include "foundation/SysColors.h"
#include "ui/vcl/Align.h"
#include "ui/vcl/FontStyles.h"

namespace qv {

QV_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);
QV_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom);
using TAnchorSet = TSet<TAnchorKind>;

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
QV_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble);
using TShiftState = TSet<TShiftStateItem>;
// The modifier keys held now.
TShiftState KeyShiftState();

QV_EVENT_TYPE(TKeyEvent, void(TObject* Sender, WORD& Key, TShiftState Shift), L"Sender", L"Key", L"Shift");
QV_EVENT_TYPE(TKeyPressEvent, void(TObject* Sender, wchar_t& Key), L"Sender", L"Key");

QV_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle);
// X and Y are in the control's client coordinates.
QV_EVENT_TYPE(TMouseEvent, void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y), L"Sender",
              L"Button", L"Shift", L"X", L"Y");
QV_EVENT_TYPE(TMouseMoveEvent, void(TObject* Sender, TShiftState Shift, int X, int Y), L"Sender", L"Shift", L"X", L"Y");
// MousePos in client coordinates, (-1, -1) when the menu was asked for by the keyboard; a handler
// setting Handled keeps the control's own menu from showing.
QV_EVENT_TYPE(TContextPopupEvent, void(TObject* Sender, TPoint MousePos, bool& Handled), L"Sender", L"MousePos",
              L"Handled");

// A press on a window that is not active yet: the handler may say whether the window is
// activated and whether the press goes on to it (maDefault: as the system does).
enum TMouseActivate { maDefault, maActivate, maActivateAndEat, maNoActivate, maNoActivateAndEat };
QV_ENUM(TMouseActivate, maDefault, maActivate, maActivateAndEat, maNoActivate, maNoActivateAndEat);
QV_EVENT_TYPE(TMouseActivateEvent,
              void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int HitTest,
                   TMouseActivate& MouseActivate),
              L"Sender", L"Button", L"Shift", L"X", L"Y", L"HitTest", L"MouseActivate");

// Dragging one control onto another with the mouse: the source starts (BeginDrag, or a press
// on a control whose DragMode is automatic, once the pointer moved past the threshold), each
// control the pointer passes is asked whether it accepts the source (OnDragOver: entering,
// moving, leaving), a release over one that accepts drops it there (OnDragDrop), and the source
// hears how it ended (OnEndDrag, the target nil when nothing took it). Esc cancels.
enum TDragMode { dmManual, dmAutomatic };
QV_ENUM(TDragMode, dmManual, dmAutomatic);
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
QV_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove);
// DragObject starts as nil; a handler may hand an object of its own as what is dragged.
QV_EVENT_TYPE(TStartDragEvent, void(TObject* Sender, TObject*& DragObject), L"Sender", L"DragObject");
QV_EVENT_TYPE(TDragOverEvent, void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept),
              L"Sender", L"Source", L"X", L"Y", L"State", L"Accept");
QV_EVENT_TYPE(TDragDropEvent, void(TObject* Sender, TObject* Source, int X, int Y), L"Sender", L"Source", L"X", L"Y");
QV_EVENT_TYPE(TEndDragEvent, void(TObject* Sender, TObject* Target, int X, int Y), L"Sender", L"Target", L"X", L"Y");

// Messages of the layer (the library range above WM_APP + 0x3000 stays clear of the hosts').
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_FONTCHANGED = CM_BASE + 2;
constexpr UINT CM_COLORCHANGED = CM_BASE + 3;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 4;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 5;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 6;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 7;
constexpr UINT CM_MOUSEENTER = CM_BASE + 8;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 9;
constexpr UINT CM_HINTSHOW = CM_BASE + 10;
constexpr UINT CM_RELEASE = CM_BASE + 11;
constexpr UINT CM_SETSHIELD = CM_BASE + 12;
constexpr UINT CM_DIALOGKEY = CM_BASE + 13;

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// A system colour (clSystemColor | COLOR_x) becomes the system's current colour.
COLORREF ColorToRGB(TColor c) noexcept;

class TFont : public TPersistent {
    QV_CLASS(TFont, TPersistent)
public:
    TFont();
    ~TFont() override;
    void Assign(const TPersistent& source) override;
    // The GDI font, made on first use and remade after a change; owned by this object.
    HFONT Handle();
    std::wstring FName = L"Tahoma";
    int FHeight = -11; // pixels; negative: character height
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TNotifyEvent OnChange;
    void Changed();
    const std::wstring& GetName() const { return FName; }
    void SetName(const std::wstring& v) {
        FName = v;
        Changed();
    }
    int GetHeight() const { return FHeight; }
    void SetHeight(int v) {
        FHeight = v;
        Changed();
    }

private:
    HFONT FHandle = nullptr;
};

class TWinControl;
class TCustomForm;

class TControl : public TComponent {
    QV_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

    int Left() const { return FLayout.bounds.Left; }
    int Top() const { return FLayout.bounds.Top; }
    int Width() const { return FLayout.bounds.Width(); }
    int Height() const { return FLayout.bounds.Height(); }
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    // Program placement: also becomes the anchors' origin. Realigns the parent.
    virtual void SetBounds(int left, int top, int width, int height);
    // Placement by a container's layout: the anchors' origin stays.
    void SetLayoutBounds(int left, int top, int width, int height);
    TLayoutRect BoundsRect() const { return FLayout.bounds; }
    virtual int ClientWidth() const { return Width(); }
    virtual int ClientHeight() const { return Height(); }

    TAlign Align() const { return FLayout.align; }
    void SetAlign(TAlign a);
    TAnchorSet Anchors() const { return FAnchors; }
    void SetAnchors(TAnchorSet a);
    TSizeConstraints& Constraints() { return FLayout.constraints; }

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent up to a shown form.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool v);
    const std::wstring& Caption() const { return FCaption; }
    virtual void SetCaption(const std::wstring& s);
    const std::wstring& Text() const { return Caption(); }
    // Whether form text keeps the caption (an edit box keeps its Text, a memo its Lines instead).
    virtual bool CaptionStored() const { return true; }
    void SetText(const std::wstring& s) { SetCaption(s); }

    TFont* Font() const { return FFont; }
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);
    bool ParentColor() const { return FParentColor; }

    std::wstring FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TContextPopupEvent OnContextPopup;
    TDragMode FDragMode = dmManual;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    // Starts dragging this control: at once, or once the pointer moved threshold pixels from
    // where it is now (-1: the system's distance). Nothing happens while a drag runs.
    void BeginDrag(bool immediate, int threshold = -1);
    bool Dragging() const;
    // Ends the drag that runs (if any) without a drop.
    static void CancelDrag();

    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& s) { FHint = s; }
    bool ShowHint() const { return FShowHint; }
    // Setting it stops taking the parent's (ParentShowHint := false).
    void SetShowHint(bool v) {
        FShowHint = v;
        FParentShowHint = false;
    }
    // The effective ShowHint (through ParentShowHint).
    bool ShowHintNow() const;

    virtual void Click();
    // A button or move message of the mouse at (x, y) in this control's client coordinates
    // reaches OnMouseDown, OnMouseUp or OnMouseMove.
    void MouseMessage(UINT msg, WPARAM keys, int x, int y);
    // OnContextPopup at a client point: true when its handler took the menu over.
    bool ContextPopup(int x, int y);
    void Invalidate();
    // The message through this control's handling (graphic controls included).
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual void WndProc(TMessage& m);
    virtual void DefaultHandler(TMessage& m) { m.Result = 0; }
    // Drawn by the parent in its paint handling (graphic controls).
    virtual void PaintTo(HDC dc) {}
    virtual bool IsWindowed() const { return false; }
    // The colour a new control of the class has (form text leaves it out).
    virtual TColor DefaultColor() const { return clBtnFace; }

    TSizeConstraints& GetConstraints() { return FLayout.constraints; }
    TAlignItem& Layout() { return FLayout; }
    // The form this control sits on (the control itself for a form); nullptr when none.
    TCustomForm* ParentForm() const;
    // The ampersand-marked accelerator letter of the caption, upper case; 0 when none.
    wchar_t Accelerator() const;

protected:
    // The new bounds reach the window (or the parent's painting); the rectangle is in FLayout.
    virtual void BoundsChanged();
    virtual void FontChanged();
    void Loaded() override;
    TWinControl* FParent = nullptr;
    TAlignItem FLayout;
    TAnchorSet FAnchors{akLeft, akTop};
    bool FVisible = true;
    bool FEnabled = true;
    std::wstring FCaption;
    TFont* FFont;
    TColor FColor = clBtnFace;
    bool FParentFont = true;
    bool FParentColor = false;
    bool FAligning = false;
    friend class TWinControl;
};

class TGraphicControl : public TControl {
    QV_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}

protected:
    void BoundsChanged() override;
};

struct TCreateParams {
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    std::wstring WinClassName;  // the class registered for this module
    std::wstring BaseClassName; // the system class it superclasses; empty: our own
    UINT ClassStyle = CS_DBLCLKS;
};

class TWinControl : public TControl {
    QV_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner);
    // Frees the child controls, then destroys the window.
    ~TWinControl() override;

    HWND Handle(); // creates the window when needed
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }
    // Destroys the window (children too); the next Handle() makes a new one.
    void DestroyHandle();
    void RecreateWnd();

    // Form text: the root's components without a parent, then the controls on this one that
    // the root owns.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int i) const { return FControls.at(static_cast<std::size_t>(i)); }
    // This control's windowed children in tab order.
    std::vector<TWinControl*> TabList() const;
    int TabOrder() const;
    void SetTabOrder(int order);
    bool FTabStop = false;
    bool TabStop() const { return FTabStop; }
    // Whether a new control of the class is a tab stop (form text leaves it out).
    virtual bool DefaultTabStop() const { return false; }
    void SetTabStop(bool v) { FTabStop = v; }

    bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    // The next (or previous) tab stop after current among all windowed controls under this one,
    // wrapping; with checkTabStop false every focusable control counts. Focuses it; returns it.
    TWinControl* SelectNext(TWinControl* current, bool forward, bool checkTabStop);
    // The next focusable control in the same parent (arrow keys); focuses it.
    TWinControl* SelectSibling(TWinControl* current, bool forward);

    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    // Places aligned and anchored children in the client area less the padding.
    void Realign();
    int FPadding = 0;
    int FPendingClientWidth = -1, FPendingClientHeight = -1; // set before the window existed

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnChange;
    TMouseActivateEvent OnMouseActivate;

    void WndProc(TMessage& m) override;
    void DefaultHandler(TMessage& m) override;
    bool IsWindowed() const override { return true; }
    void SetVisible(bool v) override;
    void SetEnabled(bool v) override;
    void SetCaption(const std::wstring& s) override;
    // Dialog keys that reach this control (Tab, arrows, Enter, Esc) when its window does not
    // want them: true = handled. The form handles what controls leave.
    virtual bool DialogKey(WORD key, TShiftState shift) { return false; }

    // The object of one of this module's windows, or of its nearest ancestor that is one.
    static TWinControl* FindControl(HWND wnd);

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateHandle();
    // After the window exists: children get their windows, font and text are set.
    virtual void CreateWnd();
    // A WM_COMMAND notification from this control's own window (reflected by the parent).
    virtual void CommandNotify(WORD code) {}
    // A WM_HSCROLL or WM_VSCROLL from this control's window (reflected by the parent).
    virtual void ScrollNotify(WORD code) {}
    // A WM_NOTIFY from this control's window (reflected by the parent); the result goes back.
    virtual LRESULT NotifyMessage(NMHDR* hdr) { return 0; }
    // WM_DRAWITEM of an owner-drawn control: true when drawn.
    virtual bool DrawItem(const DRAWITEMSTRUCT& dis) { return false; }
    // WM_CTLCOLOR*: the brush for this control; nullptr takes the default.
    virtual HBRUSH CtlColor(HDC dc);
    void BoundsChanged() override;
    void FontChanged() override;
    // Called when the window is gone (WM_NCDESTROY).
    virtual void HandleDestroyed();
    void PaintGraphicChildren(HDC dc);
    void PrintWithChildren(TMessage& m);
    // Reads the window text into FCaption (edit controls change it themselves).
    virtual void SyncTextFromWindow();

    HWND FHandle = nullptr;
    // A window of another program (or module) that holds this control when it has no parent
    // control: a form embedded in a host's window.
    HWND FParentWindow = nullptr;
    WNDPROC FDefProc = nullptr;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    HBRUSH FBrush = nullptr;
    bool FDestroying = false;
    TControl* FMouseControl = nullptr;
    bool FTracking = false;
    friend class TControl;
    friend LRESULT CALLBACK VclWndProc(HWND, UINT, WPARAM, LPARAM);
};

// A window that paints itself through Paint (our own window class, named after the class).
class TCustomControl : public TWinControl {
    QV_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
    void WndProc(TMessage& m) override;

protected:
    virtual void Paint(HDC dc, const RECT& client);
};

} // namespace qv
