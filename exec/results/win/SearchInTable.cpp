#include "exec/results/win/SearchInTable.h"

#include "exec/results/TableSearch.h"
#include "foundation/Errors.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

constexpr int kMargin = 10, kWidth = 420;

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

} // namespace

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
    rgDirection->SetHint(L"Defines the search direction. Backwards means from the current cell to the beginning of "
                         L"the table, else from the current cell to the end of the table. ");
    rbForward = AddRadio(rgDirection, L"Forwar&d", 22, !s.searchBack, rgDirection->Hint().c_str());
    rbBackward = AddRadio(rgDirection, L"&Backward", 50, s.searchBack, rgDirection->Hint().c_str());

    const int secondTop = optTop + 100;
    rgScope = AddGroup(this, L"Scope", kMargin, secondTop, half, 78);
    rgScope->SetHint(L"Defines the search scope. Only the selected range, in the direction specified by the "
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
    btnAll = addButton(L"Search &All", TTableSearch::mrSearchAll, kMargin);
    btnOk = addButton(L"OK", TTableSearch::mrSearchOk, kWidth - kMargin - 2 * bw - 6);
    btnOk->SetDefault(true);
    btnOk->SetHint(L"Start the search for the next occurance.");
    btnCancel = addButton(L"Cancel", TTableSearch::mrSearchCancel, kWidth - kMargin - bw);
    btnCancel->FCancel = true;
    SetClientWidth(kWidth);
    SetClientHeight(btnTop + 25 + kMargin);

    cbText->OnChange = [this](TObject*) { cbTextChange(); };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
        // Only keys typed into the text box are the box's; the buttons keep theirs.
        const HWND focus = ::GetFocus();
        if (focus != cbText->Handle() && !::IsChild(cbText->Handle(), focus)) return;
        cbTextKeyDown(key, shift.Contains(ssCtrl));
    };
    cbTextChange();
    SetActiveControl(cbText);
}

void TfmSearchInTable::cbTextChange() {
    const bool any = !cbText->GetText().empty();
    btnOk->SetEnabled(any);
    btnAll->SetEnabled(any);
}

void TfmSearchInTable::cbTextKeyDown(unsigned short& key, bool ctrl) {
    if (key == VK_RETURN) {
        if (ctrl) {
            // A line break in the text: the search text may span lines of a cell.
            if (HWND edit = cbText->EditHandle())
                ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r\n"));
            cbTextChange();
        } else if (btnOk->Enabled()) {
            btnOk->Click();
        }
        key = 0;
    } else if (key == VK_ESCAPE) {
        btnCancel->Click();
        key = 0;
    }
}

TSearchInTableValues TfmSearchInTable::Values() const {
    TSearchInTableValues v;
    v.text = cbText->GetText();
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
    if (result != mrSearchOk && result != mrSearchAll) return mrSearchCancel;
    Confirm(form.Values());
    return result;
}

} // namespace qv
