// The standard controls over the system's own windows: labels (painted by their parent),
// buttons, check and radio boxes, edit and memo boxes, combo and list boxes, group boxes and
// panels.
#pragma once
#include "ui/vcl/EditMask.h"
#include "ui/vcl/win/Controls.h"

namespace qv {

class TLabel : public TGraphicControl {
    QV_CLASS(TLabel, TGraphicControl)
public:
    explicit TLabel(TComponent* owner);
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = true;
    TWinControl* FFocusControl = nullptr; // Alt + the accelerator focuses it
    void SetCaption(const std::wstring& s) override;
    void PaintTo(HDC dc) override;
    // Fits the size to the caption (one line, or the current width when word-wrapped).
    void AdjustSize();

protected:
    void FontChanged() override;
};

class TButtonControl : public TWinControl {
    QV_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* owner);
    bool DefaultTabStop() const override { return true; }

protected:
    void CreateParams(TCreateParams& p) override;
    void CommandNotify(WORD code) override;
};

class TButton : public TButtonControl {
    QV_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* owner);
    bool FDefault = false; // Enter anywhere on the form clicks it
    bool FCancel = false;  // Esc anywhere on the form clicks it
    int FModalResult = 0;  // given to the form on a click
    bool Default() const { return FDefault; }
    void SetDefault(bool v);
    // Sets the form's ModalResult when ModalResult is not mrNone, then OnClick.
    void Click() override;

protected:
    void CreateParams(TCreateParams& p) override;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
QV_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed);

class TCheckBox : public TButtonControl {
    QV_CLASS(TCheckBox, TButtonControl)
public:
    explicit TCheckBox(TComponent* owner);
    bool FAllowGrayed = false;
    TCheckBoxState State() const;
    void SetState(TCheckBoxState s);
    bool Checked() const { return State() == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    void Click() override;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    void CommandNotify(WORD code) override;
    TCheckBoxState FState = cbUnchecked;
};

class TRadioButton : public TButtonControl {
    QV_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const;
    // Checking one clears the other radio buttons of the same parent.
    void SetChecked(bool v);

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    void CommandNotify(WORD code) override;
    bool FChecked = false;
};

class TCustomEdit : public TWinControl {
    QV_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner);
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }
    bool FReadOnly = false;
    int FMaxLength = 0;
    wchar_t FPasswordChar = 0;
    // The window's text when it exists.
    std::wstring GetText() const;
    bool CaptionStored() const override { return false; }
    void SetReadOnly(bool v);
    void SelectAll();
    int SelStart() const;
    int SelLength() const;
    void SetSel(int start, int length);

protected:
    void CreateParams(TCreateParams& p) override;
    void CommandNotify(WORD code) override;
    void SyncTextFromWindow() override;
};

class TEdit : public TCustomEdit {
    QV_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// An edit box that takes only what its EditMask allows (ui/vcl/EditMask.h): literals shown and
// skipped, blanks where nothing was typed yet, typing over a place rather than inserting;
// Delete and Backspace blank places. Text is the mask's value; without a mask it is a plain
// edit box.
class TMaskEdit : public TCustomEdit {
    QV_CLASS(TMaskEdit, TCustomEdit)
public:
    explicit TMaskEdit(TComponent* owner);
    const std::wstring& EditMask() const { return FMaskText; }
    void SetEditMask(const std::wstring& mask);
    // The value (as the mask saves it).
    std::wstring MaskText() const;
    void SetMaskText(const std::wstring& s);
    // What the box shows, blanks included.
    std::wstring EditText() const;
    bool Complete() const { return FMask.Empty() || FMask.Complete(); }
    void WndProc(TMessage& m) override;

protected:
    void CreateWnd() override;
    void CommandNotify(WORD code) override;

private:
    void Show(int caret);
    std::wstring FMaskText;
    TEditMask FMask;
    bool FShowing = false;
};

class TMemo : public TCustomEdit {
    QV_CLASS(TMemo, TCustomEdit)
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    // The lines; written to the window on change and read back before use.
    TStrings* Lines() const;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FWordWrap = true;
    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth } FScrollBars = ssNone;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    void CommandNotify(WORD code) override;
    TStringList* FLines;
    mutable bool FSyncing = false;
};

// The memo's scroll bars have the names forms write ("ScrollBars = ssBoth").
template <>
struct TEnumNames<TMemo::TScrollStyle> {
    static const TEnumInfo& Info() {
        static const TEnumInfo info = QvMakeEnumInfo(L"TScrollStyle", L"ssNone, ssHorizontal, ssVertical, ssBoth");
        return info;
    }
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
QV_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable);

// Items of a combo or list box, kept in the object and mirrored to the window.
class TListItems;

class TCustomListControl : public TWinControl {
    QV_CLASS(TCustomListControl, TWinControl)
public:
    explicit TCustomListControl(TComponent* owner);
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }
    ~TCustomListControl() override;
    TStrings* Items() const;
    int ItemIndex() const;
    void SetItemIndex(int i);

protected:
    void CreateWnd() override;
    virtual UINT MsgAdd() const = 0;
    virtual UINT MsgInsert() const = 0;
    virtual UINT MsgDelete() const = 0;
    virtual UINT MsgReset() const = 0;
    virtual UINT MsgGetSel() const = 0;
    virtual UINT MsgSetSel() const = 0;
    friend class TListItems;
    TListItems* FItems;
    int FItemIndex = -1;
};

class TComboBox : public TCustomListControl {
    QV_CLASS(TComboBox, TCustomListControl)
public:
    explicit TComboBox(TComponent* owner);
    TComboBoxStyle FStyle = csDropDown;
    int FDropDownCount = 8;
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle s);
    std::wstring GetText() const;
    void SetCaption(const std::wstring& s) override;
    bool DroppedDown() const;
    // The edit box inside a drop-down combo box; nullptr for a list-only one.
    HWND EditHandle();
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown; // the list is about to drop down
    // Owner-drawn styles: the item's text on the selection colours (the edit field too).
    bool DrawItem(const DRAWITEMSTRUCT& dis) override;

protected:
    void CreateParams(TCreateParams& p) override;
    void CommandNotify(WORD code) override;
    void SyncTextFromWindow() override;
    UINT MsgAdd() const override { return CB_ADDSTRING; }
    UINT MsgInsert() const override { return CB_INSERTSTRING; }
    UINT MsgDelete() const override { return CB_DELETESTRING; }
    UINT MsgReset() const override { return CB_RESETCONTENT; }
    UINT MsgGetSel() const override { return CB_GETCURSEL; }
    UINT MsgSetSel() const override { return CB_SETCURSEL; }
};

class TListBox : public TCustomListControl {
    QV_CLASS(TListBox, TCustomListControl)
public:
    explicit TListBox(TComponent* owner);
    bool FMultiSelect = false;
    bool FSorted = false;
    bool Selected(int i) const;

protected:
    void CreateParams(TCreateParams& p) override;
    void CommandNotify(WORD code) override;
    UINT MsgAdd() const override { return LB_ADDSTRING; }
    UINT MsgInsert() const override { return LB_INSERTSTRING; }
    UINT MsgDelete() const override { return LB_DELETESTRING; }
    UINT MsgReset() const override { return LB_RESETCONTENT; }
    UINT MsgGetSel() const override { return LB_GETCURSEL; }
    UINT MsgSetSel() const override { return LB_SETCURSEL; }
};

class TGroupBox : public TWinControl {
    QV_CLASS(TGroupBox, TWinControl)
public:
    explicit TGroupBox(TComponent* owner);
    void WndProc(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& p) override;
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
QV_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace);

class TPanel : public TCustomControl {
    QV_CLASS(TPanel, TCustomControl)
public:
    explicit TPanel(TComponent* owner);
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    bool FShowCaption = true;

protected:
    void Paint(HDC dc, const RECT& client) override;
};

} // namespace qv
