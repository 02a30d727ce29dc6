/*
 * Builds and runs the modal search dialog and hands its values back to the search object. The
 * constructor creates the controls from a TTableSearch, then lays a syntax memo over the combo's
 * edit. From then on the text lives in two places: typing in the memo reaches the combo through
 * TextBoxChanged, and a history pick reaches the memo through the combo's OnChange, with the flag
 * syncing stopping the echo. ShowDlg stores the values only after OK or "Search All". If the memo
 * cannot be created, the combo's own edit is used instead.
 */
#include "exec/results/win/SearchInTable.h"

#include "Scintilla.h"

#include "exec/results/TableSearch.h"
#include "foundation/Errors.h"
#include "foundation/win/Subclass.h"
#include "ui/synedit/win/RegexStyler.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

constexpr int kMargin = 10, kWidth = 420;

// The box is the parent, while the owner is the box's owner, here the form. The width is the box's
// width less 10 on both sides.
TRadioButton* AddRadio(TGroupBox* box, const wchar_t* caption, int top, bool checked, const wchar_t* hint) {
    auto* r = new TRadioButton(box->Owner());
    r->SetParent(box);
    r->SetCaption(caption);
    r->SetBounds(10, top, box->BoundsRect().Right - box->BoundsRect().Left - 20, 19);
    r->SetHint(hint);
    r->SetChecked(checked);
    return r;
}

TGroupBox* AddGroup(TWinControl* parent, const wchar_t* caption, int left, int top, int w, int h) {
    auto* g = new TGroupBox(parent);
    g->SetParent(parent);
    g->SetCaption(caption);
    g->SetBounds(left, top, w, h);
    return g;
}

// The extra character leaves room for the terminating null that GetWindowTextW writes. Its return
// value excludes that null, so the second resize trims the string to the characters really copied;
// an empty window gives an empty string.
std::wstring WindowText(HWND w) {
    std::wstring t(size_t(::GetWindowTextLengthW(w)) + 1, L'\0');
    t.resize(size_t(::GetWindowTextW(w, t.data(), int(t.size()))));
    return t;
}

} // namespace

// The text box's keys: Enter, Ctrl+Enter and Esc are the dialog's (cbTextKeyDown), consumed
// before the memo would break the line or drop them; every other key is the memo's.
class TSearchTextKeys : public TSubclass {
public:
    TSearchTextKeys(HWND memo, TfmSearchInTable& form) : TSubclass(memo, false), form_(form) { SetSubclassed(true); }
    ~TSearchTextKeys() override { SetSubclassed(false); }
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            WORD key = WORD(wParam);
            // The handler gets a copy of the key and sets it to 0 when it has used it; a zero then
            // ends the message here, before the memo sees it. GetKeyState is negative while the
            // key is held.
            form_.cbTextKeyDown(key, ::GetKeyState(VK_CONTROL) < 0);
            if (key == 0) return 0;
        }
        // TranslateMessage posts a WM_CHAR of its own for these keys (Ctrl+Enter arrives as a line
        // feed, Esc as 27), so swallowing WM_KEYDOWN alone would still let the character into the
        // memo.
        if (msg == WM_CHAR && (wParam == L'\r' || wParam == L'\n' || wParam == 27)) return 0;
        // Claims the keys from the dialog keyboard handling, which would otherwise take Enter and
        // Esc before they arrive here.
        if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
        // Forwarded after the memo's own handling of the message, then the form copies the new
        // text to the combo.
        if (msg == WM_APP_TEXTCHANGED) form_.TextBoxChanged();
        return r;
    }

private:
    TfmSearchInTable& form_;
};

TfmSearchInTable::TfmSearchInTable(const TTableSearch& s) : TBaseForm(nullptr) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    InitForm(nullptr, L"Search in Table", 0);
    HandleNeeded();
    FShowHint = true;
    FKeyPreview = true;

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetCaption(L"&Text to find:");
    Label1->SetBounds(kMargin, kMargin + 3, 80, 15);
    cbText = new TComboBox(this);
    cbText->SetName(L"cbText");
    cbText->SetParent(this);
    cbText->SetBounds(kMargin + 82, kMargin, kWidth - 2 * kMargin - 82, 21);
    cbText->SetHint(L"Search string.");
    for (const std::wstring& h : s.hist) cbText->Items()->Add(h);
    cbText->SetCaption(s.text);
    Label1->FFocusControl = cbText;

    // Two columns with three margins: (420 - 30) / 2 = 195 each. The right column starts at 20 +
    // 195 = 215 and ends at 410, one margin before the edge.
    const int optTop = kMargin + 32, half = (kWidth - 3 * kMargin) / 2;
    GroupBox1 = AddGroup(this, L"Options", kMargin, optTop, half, 92);
    auto addBox = [&](const wchar_t* caption, bool checked, int top, const wchar_t* hint) {
        auto* b = new TCheckBox(this);
        b->SetParent(GroupBox1);
        b->SetCaption(caption);
        b->SetBounds(10, top, half - 20, 19);
        b->SetChecked(checked);
        b->SetHint(hint);
        return b;
    };
    chbCaseSense = addBox(L"&Case sensitive", s.caseSense, 18,
                          L"Differentiates uppercase from lowercase when performing a search. ");
    chbWholeCell = addBox(L"&Whole cells only", s.wholeCell, 42, L"Searches for whole cells only.");
    chbRegExpr = addBox(L"Reg&ular expressions", s.regExpr, 66,
                        L"Recognizes specific regular expressions in the search string. ");

    const int right = kMargin * 2 + half;
    rgDirection = AddGroup(this, L"Direction", right, optTop, half, 92);
    rgDirection->SetHint(
        L"Defines the search direction. Backwards means from the current cell to the beginning of "
        L"the table, else from the current cell to the end of the table. ");
    rbForward = AddRadio(rgDirection, L"Forwar&d", 22, !s.searchBack, rgDirection->Hint().c_str());
    rbBackward = AddRadio(rgDirection, L"&Backward", 50, s.searchBack, rgDirection->Hint().c_str());

    const int secondTop = optTop + 100;
    rgScope = AddGroup(this, L"Scope", kMargin, secondTop, half, 78);
    rgScope->SetHint(
        L"Defines the search scope. Only the selected range, in the direction specified by the "
        L"Direction setting. ");
    rbWholeTable = AddRadio(rgScope, L"W&hole table", 20, !s.selRange, rgScope->Hint().c_str());
    rbSelRange = AddRadio(rgScope, L"&Selected range", 46, s.selRange, rgScope->Hint().c_str());
    rgOrigin = AddGroup(this, L"Origin", right, secondTop, half, 78);
    rgOrigin->SetHint(L"Specifies starting cell.");
    rbFromCurrent = AddRadio(rgOrigin, L"&From current cell", 20, !s.entireTbl, L"Specifies starting cell.");
    rbEntireRange = AddRadio(rgOrigin, L"&Entire range", 46, s.entireTbl, L"Specifies starting cell.");

    const int btnTop = secondTop + 88, bw = 90;
    auto addButton = [&](const wchar_t* caption, int result, int left) {
        auto* b = new TButton(this);
        b->SetParent(this);
        b->SetCaption(caption);
        b->FModalResult = result;
        b->SetBounds(left, btnTop, bw, 25);
        return b;
    };
    // The modal result of the button is what ShowModal returns to ShowDlg. OK starts at 420 - 10 -
    // 180 - 6 = 224 and ends at 314, six pixels before Cancel at 320.
    btnAll = addButton(L"Search &All", TTableSearch::mrSearchAll, kMargin);
    btnOk = addButton(L"OK", TTableSearch::mrSearchOk, kWidth - kMargin - 2 * bw - 6);
    btnOk->SetDefault(true);
    btnOk->SetHint(L"Start the search for the next occurance.");
    btnCancel = addButton(L"Cancel", TTableSearch::mrSearchCancel, kWidth - kMargin - bw);
    btnCancel->FCancel = true;
    SetClientWidth(kWidth);
    SetClientHeight(btnTop + 25 + kMargin);

    // The memo over the combo's edit: the pattern is typed and coloured there; the combo's
    // drop-down of earlier texts stays beside it.
    RegisterSynMemoClasses();
    RECT er{};
    HWND comboEdit = cbText->EditHandle();
    // The edit's rectangle comes in screen coordinates and is mapped to the form's client area,
    // because the memo is a child of the form and not of the combo.
    if (comboEdit) {
        ::GetWindowRect(comboEdit, &er);
        ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&er), 2);
    }
    textBox =
        ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_MULTILINE,
                          er.left, er.top, er.right - er.left, er.bottom - er.top, Handle(), nullptr, nullptr, nullptr);
    // Without the memo the combo's edit stays visible, and the other methods fall back to it by
    // testing textBox.
    if (textBox) {
        SetMemoGutter(textBox, false);
        ::SendMessageW(textBox, SCI_SETHSCROLLBAR, 0, 0);
        ::SendMessageW(textBox, SCI_SETVSCROLLBAR, 0, 0);
        ::SendMessageW(textBox, SCI_SETMARGINLEFT, 0, 1);
        ::SetWindowPos(textBox, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (comboEdit) ::ShowWindow(comboEdit, SW_HIDE);
        // The combo paints around the memo, never over it.
        const HWND combo = cbText->Handle();
        ::SetWindowLongPtrW(combo, GWL_STYLE,
                            ::GetWindowLongPtrW(combo, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        ::SetWindowTextW(textBox, s.text.c_str());
        // The text is set before the key handler is attached, so filling in the initial text does
        // not run TextBoxChanged.
        styler = std::make_unique<TRegexStyler>(textBox);
        textKeys = std::make_unique<TSearchTextKeys>(textBox, *this);
    }
    cbText->OnChange = [this](TObject*) {
        // A text picked from the history goes into the memo.
        if (!syncing && textBox) {
            // Setting the memo's text makes it report a change; the flag lets TextBoxChanged
            // ignore that report instead of writing the text back into the combo.
            syncing = true;
            ::SetWindowTextW(textBox, cbText->GetText().c_str());
            syncing = false;
        }
        cbTextChange();
    };
    chbRegExpr->OnClick = [this](TObject*) { chbRegExprClick(); };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
        // Only keys typed into the text box are the box's; the buttons keep theirs.
        const HWND focus = ::GetFocus();
        // Without this test Enter on the focused Cancel button would press OK, since the form
        // looks at keys before its controls do.
        if (focus != cbText->Handle() && !::IsChild(cbText->Handle(), focus) && focus != textBox) return;
        cbTextKeyDown(key, shift.Contains(ssCtrl));
    };
    // Brings colouring and buttons in line with the initial values: an empty text opens the dialog
    // with OK and "Search All" disabled.
    chbRegExprClick();
    cbTextChange();
    SetActiveControl(cbText);
    if (textBox) {
        // Above every sibling made after it, the combo first.
        ::SetWindowPos(textBox, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        ::SetFocus(textBox);
    }
}

// The key handler and the styler are attached to the memo's window, so they are released before it
// is destroyed. IsWindow covers a memo that already went away with its parent.
TfmSearchInTable::~TfmSearchInTable() {
    textKeys.reset();
    styler.reset();
    if (textBox && ::IsWindow(textBox)) ::DestroyWindow(textBox);
}

void TfmSearchInTable::chbRegExprClick() {
    // The styler exists only when the memo could be created.
    if (styler) styler->SetEnabled(chbRegExpr->Checked());
}

// Entered through the key handler after a change in the memo, and directly after Ctrl+Enter. The
// guard also covers the combo's OnChange while its caption is being set.
void TfmSearchInTable::TextBoxChanged() {
    if (syncing) return;
    syncing = true;
    cbText->SetCaption(WindowText(textBox));
    syncing = false;
    cbTextChange();
}

void TfmSearchInTable::cbTextChange() {
    // Blanks count as text, so a search for a single space is possible.
    const bool any = !cbText->GetText().empty();
    btnOk->SetEnabled(any);
    btnAll->SetEnabled(any);
}

void TfmSearchInTable::cbTextKeyDown(unsigned short& key, bool ctrl) {
    if (key == VK_RETURN) {
        if (ctrl) {
            // A line break in the text: the search text may span lines of a cell.
            if (HWND edit = textBox ? textBox : cbText->EditHandle())
                ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r\n"));
            // The first call copies the memo's text to the combo; the call after it updates the
            // buttons when there is no memo.
            if (textBox) TextBoxChanged();
            cbTextChange();
        } else if (btnOk->Enabled()) {
            btnOk->Click();
        }
        // Consumed even when OK is disabled, so Enter on an empty text does nothing at all.
        key = 0;
    } else if (key == VK_ESCAPE) {
        btnCancel->Click();
        key = 0;
    }
}

TSearchInTableValues TfmSearchInTable::Values() const {
    TSearchInTableValues v;
    // The memo is the source when it exists, because it holds what was typed; the combo only
    // mirrors it.
    v.text = textBox ? WindowText(textBox) : cbText->GetText();
    v.caseSense = chbCaseSense->Checked();
    v.wholeCell = chbWholeCell->Checked();
    v.regExpr = chbRegExpr->Checked();
    v.searchBack = rbBackward->Checked();
    v.selRange = rbSelRange->Checked();
    v.entireTbl = rbEntireRange->Checked();
    return v;
}

int TTableSearch::ShowDlg() {
    TfmSearchInTable form(*this);
    const int result = form.ShowModal();
    // Other ways of closing count as cancel, and Confirm is skipped, so the search object keeps
    // its former text and options.
    if (result != mrSearchOk && result != mrSearchAll) return mrSearchCancel;
    Confirm(form.Values());
    return result;
}

} // namespace qv
