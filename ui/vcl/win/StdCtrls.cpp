// The standard controls.
#include "ui/vcl/win/StdCtrls.h"

#include <algorithm>

#include "ui/vcl/win/Forms.h"

namespace qv {

namespace {

std::wstring WindowText(HWND wnd) {
    const int n = ::GetWindowTextLengthW(wnd);
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = ::GetWindowTextW(wnd, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(0, got)));
    return s;
}

} // namespace

// ---- TLabel

QV_IMPLEMENT_CLASS(TLabel);
void TLabel::DefineProps(TClassBuilder<TLabel>& b) {
    b.Prop(L"AutoSize", &TLabel::FAutoSize).Default(true);
    b.Prop(L"FocusControl", &TLabel::FFocusControl);
    b.Prop(L"Transparent", &TLabel::FTransparent).Default(true);
    b.Prop(L"WordWrap", &TLabel::FWordWrap).Default(false);
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { FLayout.bounds = Bounds(0, 0, 65, 13); }

void TLabel::SetCaption(const std::wstring& s) {
    FCaption = s;
    AdjustSize();
    Invalidate();
}

void TLabel::FontChanged() {
    AdjustSize();
    Invalidate();
}

void TLabel::AdjustSize() {
    if (!FAutoSize || (ComponentState().Contains(csLoading))) return;
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
    RECT r{0, 0, FWordWrap ? Width() : 0, 0};
    const std::wstring text = FCaption.empty() ? L" " : FCaption;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE));
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    FAligning = true;
    SetBounds(Left(), Top(), FWordWrap ? Width() : r.right, r.bottom);
    FAligning = false;
    if (FParent) FLayout.SetAnchorOrigin(FParent->ClientWidth(), FParent->ClientHeight());
}

void TLabel::PaintTo(HDC dc) {
    RECT r{0, 0, Width(), Height()};
    if (!FTransparent) {
        HBRUSH b = ::CreateSolidBrush(ColorToRGB(FColor));
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
    }
    HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ColorToRGB(FEnabled ? FFont->FColor : clGrayText));
    ::DrawTextW(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &r, FWordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    ::SelectObject(dc, old);
}

// ---- buttons

QV_IMPLEMENT_CLASS(TButtonControl);
void TButtonControl::DefineProps(TClassBuilder<TButtonControl>&) {}

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) { FTabStop = true; }

void TButtonControl::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.BaseClassName = L"BUTTON";
}

void TButtonControl::CommandNotify(WORD code) {
    if (code == BN_CLICKED) Click();
}

QV_IMPLEMENT_CLASS(TButton);
void TButton::DefineProps(TClassBuilder<TButton>& b) {
    b.Prop(L"Cancel", &TButton::FCancel).Default(false);
    b.Prop(L"Default", &TButton::Default, &TButton::SetDefault).Default(false);
    b.Prop(L"ModalResult", &TButton::FModalResult).Default(0);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) { FLayout.bounds = Bounds(0, 0, 75, 25); }

void TButton::SetDefault(bool v) {
    FDefault = v;
    if (FHandle) ::SendMessageW(FHandle, BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    p.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::Click() {
    if (FModalResult != mrNone)
        if (TCustomForm* f = ParentForm()) f->SetModalResult(FModalResult);
    TButtonControl::Click();
}

QV_IMPLEMENT_CLASS(TCheckBox);
void TCheckBox::DefineProps(TClassBuilder<TCheckBox>& b) {
    b.Prop(L"AllowGrayed", &TCheckBox::FAllowGrayed).Default(false);
    b.Prop(L"Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
    b.Prop(L"State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked).Stored([](const TCheckBox& c) {
        return c.State() == cbGrayed;
    });
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) { FLayout.bounds = Bounds(0, 0, 97, 17); }

void TCheckBox::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    p.Style |= FAllowGrayed ? BS_3STATE : BS_CHECKBOX;
}

void TCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    ::SendMessageW(FHandle, BM_SETCHECK,
                   FState == cbChecked  ? BST_CHECKED
                   : FState == cbGrayed ? BST_INDETERMINATE
                                        : BST_UNCHECKED,
                   0);
}

TCheckBoxState TCheckBox::State() const { return FState; }

void TCheckBox::SetState(TCheckBoxState s) {
    if (s == FState) return;
    FState = s;
    if (FHandle)
        ::SendMessageW(FHandle, BM_SETCHECK,
                       s == cbChecked  ? BST_CHECKED
                       : s == cbGrayed ? BST_INDETERMINATE
                                       : BST_UNCHECKED,
                       0);
    if (!ComponentState().Contains(csLoading)) TButtonControl::Click();
}

void TCheckBox::Click() {
    SetState(FState == cbUnchecked ? cbChecked : FState == cbChecked && FAllowGrayed ? cbGrayed : cbUnchecked);
}

void TCheckBox::CommandNotify(WORD code) {
    if (code == BN_CLICKED) Click();
}

QV_IMPLEMENT_CLASS(TRadioButton);
void TRadioButton::DefineProps(TClassBuilder<TRadioButton>& b) {
    b.Prop(L"Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { FLayout.bounds = Bounds(0, 0, 113, 17); }

void TRadioButton::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    p.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    ::SendMessageW(FHandle, BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TRadioButton::Checked() const { return FChecked; }

void TRadioButton::SetChecked(bool v) {
    if (v == FChecked) return;
    FChecked = v;
    if (FHandle) ::SendMessageW(FHandle, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!v) return;
    if (FParent)
        for (int i = 0; i < FParent->ControlCount(); ++i)
            if (auto* r = dynamic_cast<TRadioButton*>(FParent->Controls(i)); r && r != this) r->SetChecked(false);
    if (!ComponentState().Contains(csLoading)) TButtonControl::Click();
}

void TRadioButton::CommandNotify(WORD code) {
    if (code != BN_CLICKED) return;
    SetChecked(true);
    Click();
}

// ---- edit boxes

QV_IMPLEMENT_CLASS(TCustomEdit);
void TCustomEdit::DefineProps(TClassBuilder<TCustomEdit>& b) {
    b.Prop(L"MaxLength", &TCustomEdit::FMaxLength).Default(0);
    b.Prop(L"ReadOnly", &TCustomEdit::FReadOnly).Default(false);
}
QV_IMPLEMENT_CLASS(TEdit);
void TEdit::DefineProps(TClassBuilder<TEdit>& b) { b.Prop(L"Text", &TEdit::Caption, &TEdit::SetCaption); }

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    FTabStop = true;
    FColor = clWindow;
    FLayout.bounds = Bounds(0, 0, 121, 21);
}

void TCustomEdit::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.BaseClassName = L"EDIT";
    p.Style |= ES_AUTOHSCROLL;
    p.ExStyle |= WS_EX_CLIENTEDGE;
    if (FReadOnly) p.Style |= ES_READONLY;
    if (FPasswordChar) p.Style |= ES_PASSWORD;
}

void TCustomEdit::SyncTextFromWindow() {
    if (FHandle) FCaption = WindowText(FHandle);
}

std::wstring TCustomEdit::GetText() const { return FHandle ? WindowText(FHandle) : FCaption; }

void TCustomEdit::CommandNotify(WORD code) {
    if (code == EN_CHANGE) {
        FCaption = WindowText(FHandle);
        if (OnChange) OnChange(this);
    }
}

QV_IMPLEMENT_CLASS(TMaskEdit);
void TMaskEdit::DefineProps(TClassBuilder<TMaskEdit>& b) {
    b.Prop(L"EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
    b.Prop(L"Text", &TMaskEdit::MaskText, &TMaskEdit::SetMaskText);
}

TMaskEdit::TMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TMaskEdit::SetEditMask(const std::wstring& mask) {
    const std::wstring value = MaskText();
    FMaskText = mask;
    FMask = TEditMask(mask);
    SetMaskText(value);
}

std::wstring TMaskEdit::MaskText() const { return FMask.Empty() ? Caption() : FMask.Value(); }

void TMaskEdit::SetMaskText(const std::wstring& s) {
    if (FMask.Empty()) {
        SetCaption(s);
        return;
    }
    FMask.SetValue(s);
    Show(-1);
}

std::wstring TMaskEdit::EditText() const { return FMask.Empty() ? Caption() : FMask.EditText(); }

void TMaskEdit::Show(int caret) {
    FShowing = true;
    SetCaption(FMask.EditText());
    FShowing = false;
    if (FHandle && caret >= 0) ::SendMessageW(FHandle, EM_SETSEL, WPARAM(caret), LPARAM(caret));
}

void TMaskEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    if (!FMask.Empty()) Show(-1);
}

void TMaskEdit::CommandNotify(WORD code) {
    if (code == EN_CHANGE && FShowing) {
        FCaption = WindowText(FHandle);
        if (OnChange) OnChange(this);
        return;
    }
    TCustomEdit::CommandNotify(code);
}

void TMaskEdit::WndProc(TMessage& m) {
    if (!FMask.Empty() && FHandle && !FReadOnly) {
        DWORD from = 0, to = 0;
        ::SendMessageW(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        switch (m.Msg) {
            case WM_CHAR: {
                const wchar_t ch = wchar_t(m.WParam);
                if (ch < L' ') {
                    if (ch == L'\b') {
                        // Backspace blanks the place before the caret (or the selection)
                        const int at = to > from ? int(from) : FMask.PriorEditable(int(from) - 1);
                        if (at >= 0) {
                            FMask.Clear(at, to > from ? int(to) : at + 1);
                            Show(at);
                        }
                        m.Result = 0;
                        return;
                    }
                    break; // Enter, Esc, Tab: the form's
                }
                if (OnKeyPress) {
                    wchar_t k = ch;
                    OnKeyPress(this, k);
                    if (!k) return;
                    m.WParam = k;
                }
                int pos = int(from);
                if (to > from) FMask.Clear(int(from), int(to));
                if (FMask.Type(pos, wchar_t(m.WParam)))
                    Show(pos);
                else
                    ::MessageBeep(MB_OK);
                m.Result = 0;
                return;
            }
            case WM_KEYDOWN:
                if (m.WParam == VK_DELETE) {
                    FMask.Clear(int(from), to > from ? int(to) : int(from) + 1);
                    Show(int(from));
                    m.Result = 0;
                    return;
                }
                break;
            case WM_PASTE:
            case WM_CUT:
            case WM_CLEAR:
                if (m.Msg != WM_PASTE) {
                    if (m.Msg == WM_CUT) TCustomEdit::WndProc(m); // copies; the text is restored below
                    FMask.Clear(int(from), int(to));
                    Show(int(from));
                    return;
                }
                {
                    // pasted text is typed place by place
                    std::wstring clip;
                    if (::OpenClipboard(FHandle)) {
                        if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
                            if (auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
                                clip = p;
                                ::GlobalUnlock(h);
                            }
                        ::CloseClipboard();
                    }
                    int pos = int(from);
                    for (wchar_t ch : clip) FMask.Type(pos, ch);
                    Show(pos);
                    return;
                }
            default:
                break;
        }
    }
    TCustomEdit::WndProc(m);
}

void TCustomEdit::SetReadOnly(bool v) {
    FReadOnly = v;
    if (FHandle) ::SendMessageW(FHandle, EM_SETREADONLY, v, 0);
}

void TCustomEdit::SelectAll() { SetSel(0, -1); }

int TCustomEdit::SelStart() const {
    DWORD s = 0, e = 0;
    if (FHandle) ::SendMessageW(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return static_cast<int>(s);
}

int TCustomEdit::SelLength() const {
    DWORD s = 0, e = 0;
    if (FHandle) ::SendMessageW(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return static_cast<int>(e - s);
}

void TCustomEdit::SetSel(int start, int length) {
    if (FHandle) ::SendMessageW(FHandle, EM_SETSEL, start, length < 0 ? -1 : start + length);
}

QV_IMPLEMENT_CLASS(TMemo);
void TMemo::DefineProps(TClassBuilder<TMemo>& b) {
    b.Prop(L"Lines", &TMemo::Lines);
    b.Prop(L"WantReturns", &TMemo::FWantReturns).Default(true);
    b.Prop(L"WantTabs", &TMemo::FWantTabs).Default(false);
    b.Prop(L"WordWrap", &TMemo::FWordWrap).Default(true);
    b.Prop(L"ScrollBars", &TMemo::FScrollBars).Default(TMemo::ssNone);
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), FLines(new TStringList) {
    FLayout.bounds = Bounds(0, 0, 185, 89);
    FLines->OnChange = [this](TObject*) {
        if (FSyncing) return;
        FCaption = FLines->Text();
        if (FCaption.size() >= 2) FCaption.resize(FCaption.size() - 2);
        if (FHandle) ::SetWindowTextW(FHandle, FCaption.c_str());
    };
}

TMemo::~TMemo() { delete FLines; }

TStrings* TMemo::Lines() const {
    if (FHandle) {
        FSyncing = true;
        FLines->SetText(WindowText(FHandle));
        FSyncing = false;
    }
    return FLines;
}

void TMemo::CreateParams(TCreateParams& p) {
    TCustomEdit::CreateParams(p);
    p.Style &= ~ES_AUTOHSCROLL;
    p.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    if (FWantReturns) p.Style |= ES_WANTRETURN;
    if (!FWordWrap) p.Style |= ES_AUTOHSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) p.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) p.Style |= WS_HSCROLL;
}

void TMemo::CreateWnd() { TCustomEdit::CreateWnd(); }

void TMemo::CommandNotify(WORD code) { TCustomEdit::CommandNotify(code); }

// ---- list controls

class TListItems : public TStrings {
public:
    explicit TListItems(TCustomListControl* ctl) : FCtl(ctl) {}
    void Insert(int index, const std::wstring& s) override {
        TStrings::Insert(index, s);
        if (FCtl->FHandle) ::SendMessageW(FCtl->FHandle, FCtl->MsgInsert(), index, reinterpret_cast<LPARAM>(s.c_str()));
    }
    void Put(int index, const std::wstring& s) override {
        Delete(index);
        Insert(index, s);
    }
    void Delete(int index) override {
        TStrings::Delete(index);
        if (FCtl->FHandle) ::SendMessageW(FCtl->FHandle, FCtl->MsgDelete(), index, 0);
    }
    void Clear() override {
        TStrings::Clear();
        if (FCtl->FHandle) ::SendMessageW(FCtl->FHandle, FCtl->MsgReset(), 0, 0);
    }
    const std::vector<std::wstring>& Raw() const { return FItems; }

private:
    TCustomListControl* FCtl;
};

QV_IMPLEMENT_CLASS(TCustomListControl);
void TCustomListControl::DefineProps(TClassBuilder<TCustomListControl>& b) {
    b.Prop(L"ItemIndex", &TCustomListControl::ItemIndex, &TCustomListControl::SetItemIndex).Default(-1);
    b.Prop(L"Items", &TCustomListControl::Items);
}

TCustomListControl::TCustomListControl(TComponent* owner) : TWinControl(owner), FItems(new TListItems(this)) {
    FTabStop = true;
    FColor = clWindow;
}

TCustomListControl::~TCustomListControl() {
    DestroyHandle();
    delete FItems;
}

TStrings* TCustomListControl::Items() const { return FItems; }

int TCustomListControl::ItemIndex() const {
    if (!FHandle) return FItemIndex;
    return static_cast<int>(::SendMessageW(FHandle, MsgGetSel(), 0, 0));
}

void TCustomListControl::SetItemIndex(int i) {
    FItemIndex = i;
    if (FHandle) ::SendMessageW(FHandle, MsgSetSel(), i, 0);
}

void TCustomListControl::CreateWnd() {
    for (const std::wstring& s : FItems->Raw())
        ::SendMessageW(FHandle, MsgAdd(), 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (FItemIndex >= 0) ::SendMessageW(FHandle, MsgSetSel(), FItemIndex, 0);
    TWinControl::CreateWnd();
}

QV_IMPLEMENT_CLASS(TComboBox);
void TComboBox::DefineProps(TClassBuilder<TComboBox>& b) {
    b.Prop(L"DropDownCount", &TComboBox::FDropDownCount).Default(8);
    b.Prop(L"Style", &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown);
    b.Prop(L"Text", &TComboBox::Caption, &TComboBox::SetCaption);
    b.Prop(L"OnSelect", &TComboBox::OnSelect);
}

TComboBox::TComboBox(TComponent* owner) : TCustomListControl(owner) { FLayout.bounds = Bounds(0, 0, 145, 21); }

void TComboBox::SetStyle(TComboBoxStyle s) {
    FStyle = s;
    RecreateWnd();
}

void TComboBox::CreateParams(TCreateParams& p) {
    TCustomListControl::CreateParams(p);
    p.BaseClassName = L"COMBOBOX";
    p.Style |= WS_VSCROLL | CBS_AUTOHSCROLL;
    switch (FStyle) {
        case csDropDown:
            p.Style |= CBS_DROPDOWN;
            break;
        case csSimple:
            p.Style |= CBS_SIMPLE;
            break;
        case csDropDownList:
            p.Style |= CBS_DROPDOWNLIST;
            break;
        case csOwnerDrawFixed:
            p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
            break;
        case csOwnerDrawVariable:
            p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
            break;
    }
    // The window's height is that of the list when dropped down.
    p.Height = std::max(p.Height, 21) + 16 * std::max(1, FDropDownCount);
}

std::wstring TComboBox::GetText() const { return FHandle ? WindowText(FHandle) : FCaption; }

void TComboBox::SetCaption(const std::wstring& s) {
    FCaption = s;
    if (!FHandle) return;
    const int i = FItems->IndexOf(s);
    if (FStyle != csDropDown && FStyle != csSimple)
        ::SendMessageW(FHandle, CB_SETCURSEL, i, 0);
    else
        ::SetWindowTextW(FHandle, s.c_str());
}

void TComboBox::SyncTextFromWindow() {
    if (FHandle) {
        FCaption = WindowText(FHandle);
        FItemIndex = static_cast<int>(::SendMessageW(FHandle, CB_GETCURSEL, 0, 0));
    }
}

bool TComboBox::DroppedDown() const { return FHandle && ::SendMessageW(FHandle, CB_GETDROPPEDSTATE, 0, 0); }

HWND TComboBox::EditHandle() {
    COMBOBOXINFO ci{sizeof(ci)};
    if (!::GetComboBoxInfo(Handle(), &ci)) return nullptr;
    return ci.hwndItem != ci.hwndCombo ? ci.hwndItem : nullptr;
}

void TComboBox::CommandNotify(WORD code) {
    if (code == CBN_SELCHANGE) {
        const int i = ItemIndex();
        FCaption = i >= 0 && i < FItems->Count() ? FItems->Get(i) : std::wstring();
        if (OnSelect) OnSelect(this);
        if (OnChange) OnChange(this);
    } else if (code == CBN_EDITCHANGE) {
        FCaption = WindowText(FHandle);
        if (OnChange) OnChange(this);
    } else if (code == CBN_DROPDOWN) {
        if (OnDropDown) OnDropDown(this);
    }
}

QV_IMPLEMENT_CLASS(TListBox);
void TListBox::DefineProps(TClassBuilder<TListBox>& b) {
    b.Prop(L"MultiSelect", &TListBox::FMultiSelect).Default(false);
    b.Prop(L"Sorted", &TListBox::FSorted).Default(false);
}

TListBox::TListBox(TComponent* owner) : TCustomListControl(owner) { FLayout.bounds = Bounds(0, 0, 121, 97); }

void TListBox::CreateParams(TCreateParams& p) {
    TCustomListControl::CreateParams(p);
    p.BaseClassName = L"LISTBOX";
    p.Style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    p.ExStyle |= WS_EX_CLIENTEDGE;
    if (FMultiSelect) p.Style |= LBS_EXTENDEDSEL;
    if (FSorted) p.Style |= LBS_SORT;
}

bool TListBox::Selected(int i) const { return FHandle && ::SendMessageW(FHandle, LB_GETSEL, i, 0) > 0; }

void TListBox::CommandNotify(WORD code) {
    if (code == LBN_SELCHANGE) {
        if (OnClick) OnClick(this);
    } else if (code == LBN_DBLCLK && OnDblClick)
        OnDblClick(this);
}

// ---- containers

QV_IMPLEMENT_CLASS(TGroupBox);
void TGroupBox::DefineProps(TClassBuilder<TGroupBox>&) {}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
    FLayout.bounds = Bounds(0, 0, 185, 105);
    FPadding = 0;
}

void TGroupBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.BaseClassName = L"BUTTON";
    p.Style |= BS_GROUPBOX | WS_CLIPCHILDREN;
    p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TGroupBox::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_ERASEBKGND: {
            RECT r;
            ::GetClientRect(FHandle, &r);
            HBRUSH b = ::CreateSolidBrush(ColorToRGB(FColor));
            ::FillRect(reinterpret_cast<HDC>(m.WParam), &r, b);
            ::DeleteObject(b);
            m.Result = 1;
            return;
        }
        case WM_PAINT: {
            DefaultHandler(m);
            HDC dc = ::GetDC(FHandle);
            HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
            PaintGraphicChildren(dc);
            ::SelectObject(dc, old);
            ::ReleaseDC(FHandle, dc);
            return;
        }
        case WM_PRINTCLIENT:
            DefaultHandler(m);
            PaintGraphicChildren(reinterpret_cast<HDC>(m.WParam));
            return;
        case WM_NCHITTEST:
            // The group box's own procedure says "transparent": clicks must reach its children.
            m.Result = HTCLIENT;
            return;
    }
    TWinControl::WndProc(m);
}

QV_IMPLEMENT_CLASS(TPanel);
void TPanel::DefineProps(TClassBuilder<TPanel>& b) {
    b.Prop(L"BevelInner", &TPanel::FBevelInner).Default(bvNone);
    b.Prop(L"BevelOuter", &TPanel::FBevelOuter).Default(bvRaised);
    b.Prop(L"ShowCaption", &TPanel::FShowCaption).Default(true);
}

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) { FLayout.bounds = Bounds(0, 0, 185, 41); }

void TPanel::Paint(HDC dc, const RECT& client) {
    TCustomControl::Paint(dc, client);
    RECT r = client;
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvLowered)
            ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        else if (cut == bvRaised)
            ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        else if (cut == bvSpace)
            ::InflateRect(&r, -1, -1);
    };
    bevel(FBevelOuter);
    bevel(FBevelInner);
    if (FShowCaption && !FCaption.empty()) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ColorToRGB(FFont->FColor));
        ::DrawTextW(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &r,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

bool TComboBox::DrawItem(const DRAWITEMSTRUCT& dis) {
    RECT r = dis.rcItem;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis.itemState & ODS_DISABLED) != 0;
    ::FillRect(dis.hDC, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (dis.itemID != static_cast<UINT>(-1) && static_cast<int>(dis.itemID) < Items()->Count()) {
        const std::wstring text = Items()->Get(static_cast<int>(dis.itemID));
        HGDIOBJ old = ::SelectObject(dis.hDC, FFont->Handle());
        ::SetBkMode(dis.hDC, TRANSPARENT);
        ::SetTextColor(dis.hDC, ::GetSysColor(disabled   ? COLOR_GRAYTEXT
                                              : selected ? COLOR_HIGHLIGHTTEXT
                                                         : COLOR_WINDOWTEXT));
        r.left += 2;
        ::DrawTextW(dis.hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        ::SelectObject(dis.hDC, old);
    }
    if ((dis.itemState & ODS_FOCUS) && !(dis.itemState & ODS_NOFOCUSRECT)) ::DrawFocusRect(dis.hDC, &dis.rcItem);
    return true;
}

} // namespace qv
