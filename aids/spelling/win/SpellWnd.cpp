/*
 * A button press goes through Act, which puts the text of "Change To:" into the model, runs one
 * step of the model, has the editor repainted and scrolled, and lets Sync copy the model back into
 * the controls. FSyncing is set while code fills the controls, so that their change handlers do
 * not take the filling for input and write it back to the model. One form serves the process
 * through gSpellForm: ShowSpellWindow makes it when there is none, closing hides it, and
 * FreeSpellWindow deletes it.
 */
#include "aids/spelling/win/SpellWnd.h"

#include "aids/spelling/SpellCmds.h"
#include "foundation/LogUnit.h"
#include "ui/vcl/win/ComCtrls.h"

namespace qv {

namespace {
// InitForm gets the address of this pointer, and SpellWindow casts it without a check, so nothing
// but a TfmSpell may be stored here.
TBaseForm* gSpellForm = nullptr;
constexpr int kM = 8, kEditW = 250, kBtnX = kM + kEditW + 10, kBtnW = 88, kBtnH = 25;
} // namespace

QV_IMPLEMENT_CLASS(TfmSpell);
void TfmSpell::DefineProps(TClassBuilder<TfmSpell>&) {}

TfmSpell::TfmSpell(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSpell");
    SetBorderStyle(bsToolWindow);
    HandleNeeded();
    SetClientWidth(kBtnX + kBtnW + kM);
    SetClientHeight(250);
    Label1 = NewControl<TLabel>(this, this, L"Label1", kM, kM, kEditW, 15, L"Unknown Word:");
    edWord = NewControl<TEdit>(this, this, L"edWord", kM, 25, kEditW, 21);
    edWord->SetReadOnly(true);
    Label2 = NewControl<TLabel>(this, this, L"Label2", kM, 54, kEditW, 15, L"Change To:");
    edChange = NewControl<TEdit>(this, this, L"edChange", kM, 71, kEditW, 21);
    Label3 = NewControl<TLabel>(this, this, L"Label3", kM, 100, kEditW, 15, L"Suggestions:");
    lvSuggest = NewControl<TListView>(this, this, L"lvSuggest", kM, 117, kEditW, 125);
    lvSuggest->FShowColumnHeaders = false;
    lvSuggest->FRowSelect = true;
    lvSuggest->FHideSelection = false;
    lvSuggest->AddColumn(L"", kEditW - 5);
    // Two half buttons share one button's width with a gap of 4: (88 - 4) / 2 = 42, so "<" spans
    // 268 to 310 and ">" spans 314 to 356.
    const int half = (kBtnW - 4) / 2;
    btnBack = NewControl<TButton>(this, this, L"btnBack", kBtnX, 24, half, kBtnH, L"<");
    btnBack->SetHint(L"Previous Word");
    btnBack->SetShowHint(true);
    btnForward = NewControl<TButton>(this, this, L"btnForward", kBtnX + kBtnW - half, 24, half, kBtnH, L">");
    btnForward->SetHint(L"Next Word");
    btnForward->SetShowHint(true);
    btnChange = NewControl<TButton>(this, this, L"btnChange", kBtnX, 70, kBtnW, kBtnH, L"&Change");
    btnChange->SetDefault(true);
    btnChangeAll = NewControl<TButton>(this, this, L"btnChangeAll", kBtnX, 99, kBtnW, kBtnH, L"Change &All");
    btnIgnore = NewControl<TButton>(this, this, L"btnIgnore", kBtnX, 136, kBtnW, kBtnH, L"&Ignore");
    btnIgnoreAll = NewControl<TButton>(this, this, L"btnIgnoreAll", kBtnX, 165, kBtnW, kBtnH, L"I&gnore All");
    btnUndo = NewControl<TButton>(this, this, L"btnUndo", kBtnX, 194, kBtnW, kBtnH, L"&Undo");
    btnClose = NewControl<TButton>(this, this, L"btnClose", kBtnX, 250 - kM - kBtnH, kBtnW, kBtnH, L"Clos&e");
    btnClose->FCancel = true;

    btnBack->OnClick = [this](TObject*) { Act(&TSpellDialog::Back); };
    btnForward->OnClick = [this](TObject*) { Act(&TSpellDialog::Forward); };
    btnChange->OnClick = [this](TObject*) { Act(&TSpellDialog::Change); };
    btnChangeAll->OnClick = [this](TObject*) { Act(&TSpellDialog::ChangeAll); };
    btnIgnore->OnClick = [this](TObject*) { Act(&TSpellDialog::Ignore); };
    btnIgnoreAll->OnClick = [this](TObject*) { Act(&TSpellDialog::IgnoreAll); };
    btnUndo->OnClick = [this](TObject*) { Act(&TSpellDialog::Undo); };
    btnClose->OnClick = [this](TObject*) { Close(); };
    edChange->OnChange = [this](TObject*) {
        if (!FSyncing) SpellDialog().change = edChange->GetText();
    };
    // The caption goes into the model directly, because FSyncing keeps edChange's own handler
    // quiet during the SetText. With no row selected the replacement stays as it was.
    lvSuggest->OnChange = [this](TObject*) {
        if (FSyncing) return;
        if (TListItem* it = lvSuggest->Selected()) {
            SpellDialog().change = it->Caption;
            FSyncing = true;
            edChange->SetText(it->Caption);
            FSyncing = false;
        }
    };
    lvSuggest->OnDblClick = [this](TObject*) {
        if (lvSuggest->Selected()) Act(&TSpellDialog::Change);
    };
    InitForm(&gSpellForm, L" Quorvane - Spelling", 0);
    // Closing keeps the one window of the process; the words' marks go with the next paint.
    OnClose = [this](TObject*, TCloseAction& a) {
        TraceTitled(Name(), L"Close");
        a = caHide;
        SpellDialog().Close();
        // -3 is neither an index nor the -1 of a closed model, so the next Sync refills the
        // suggestions even if the new check starts on the same index as the old one.
        FShownTkn = -3;
        if (redraw) redraw();
    };
    SetActiveControl(edChange);
}

// The text is taken over before the step, since Change and ChangeAll work with the model's
// replacement and not with the edit. Sync may hide the form when the step finished the last word,
// hence the test of Visible before the focus is set.
void TfmSpell::Act(void (TSpellDialog::*step)()) {
    TSpellDialog& d = SpellDialog();
    if (!FSyncing) d.change = edChange->GetText();
    (d.*step)();
    HiLiTokens();
    Sync();
    if (Visible()) {
        edChange->SetFocus();
        edChange->SelectAll();
    }
}

// The callback may be empty, as in a call that passes {}, and calling an empty std::function would
// throw.
void TfmSpell::HiLiTokens() {
    if (redraw) redraw();
    SpellDialog().ScrollToCurrent();
}

void TfmSpell::Sync() {
    TSpellDialog& d = SpellDialog();
    if (!d.open) {
        FShownTkn = -3;
        if (Visible()) Hide();
        return;
    }
    FSyncing = true;
    edWord->SetText(d.word);
    // The list is rebuilt just when the current word changes, so a Sync for the same word leaves
    // the user's chosen row alone.
    if (FShownTkn != d.tknId) {
        lvSuggest->ClearItems();
        for (const std::wstring& s : d.suggestions) lvSuggest->AddItem(s);
        // The first row is selected only for a word not changed yet whose replacement is still the
        // first suggestion: "wrod" with "word" and "wood" selects row 0 while the replacement is
        // "word", and no row once it is "wood".
        const int sel = d.tknId >= 0 && size_t(d.tknId) < d.tokens.size() && d.tokens[size_t(d.tknId)].chgCount == 0 &&
                                !d.suggestions.empty() && d.change == d.suggestions[0]
                            ? 0
                            : -1;
        lvSuggest->SetItemIndex(sel);
        FShownTkn = d.tknId;
    }
    edChange->SetText(d.change);
    btnBack->SetEnabled(d.canBack);
    btnForward->SetEnabled(d.canForward);
    btnUndo->SetEnabled(d.canUndo);
    FSyncing = false;
}

TfmSpell* SpellWindow() { return static_cast<TfmSpell*>(gSpellForm); }

void ShowSpellWindow(bool words, HWND owner, std::function<void()> redraw) {
    if (!words) {
        if (TfmSpell* f = SpellWindow()) f->Sync();
        ShowInfo(L"The spelling check is complete.");
        return;
    }
    TfmSpell* f = SpellWindow();
    if (!f) {
        f = new TfmSpell(nullptr);
        // Beside the editor's window: at its right edge when the screen has room, else inside it.
        RECT r{};
        if (owner && ::GetWindowRect(owner, &r)) {
            const int sw = ::GetSystemMetrics(SM_CXSCREEN);
            // With a screen 1920 wide, a form 380 wide and an owner ending at 1920, x = 1924 does
            // not fit, so the form goes to 1920 - 380 - 16 = 1524, inside the owner.
            int x = r.right + 4;
            if (x + f->Width() > sw) x = std::max(0, int(r.right) - f->Width() - 16);
            f->SetBounds(x, r.top + 40, f->Width(), f->Height());
        }
    }
    // Replaced on each call, as the window may now serve another editor, and before HiLiTokens,
    // which calls it. It is kept after the return and used by later clicks and by closing, so what
    // it captures must live that long.
    f->redraw = std::move(redraw);
    f->HiLiTokens();
    f->Sync();
    f->Show();
    f->edChange->SetFocus();
    f->edChange->SelectAll();
}

void SyncSpellWindow() {
    if (TfmSpell* f = SpellWindow()) f->Sync();
}

void FreeSpellWindow() {
    if (TfmSpell* f = SpellWindow()) delete f;
    gSpellForm = nullptr;
}

} // namespace qv
