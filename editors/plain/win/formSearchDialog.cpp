/*
 * Builds the search dialog entirely in code and keeps its controls in step with one another. The
 * constructor makes the controls, sets the first choices, and then attaches handlers that lead to
 * OperationChanged, OptionsChanged and FindTextChanged, which do nothing but switch controls on
 * and off. OK and "Replace all" also store the find text in the combo box's list before the dialog
 * ends with its modal result. Choice then copies the check marks into a TPlainSearchChoice; the
 * two texts are not part of it and stay in the combo boxes.
 */
#include "editors/plain/win/formSearchDialog.h"

namespace qv {

namespace {

// The parent decides where the control sits and what x and y are measured from, while the owner is
// the component handed to its constructor. The two differ for controls in a group box: "Search
// only" at y 18 in the box at y 98 lands near y 116 of the form.
template <class T>
T* Add(TWinControl* parent, TComponent* owner, const wchar_t* caption, int x, int y, int w, int h) {
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetCaption(caption);
    c->SetBounds(x, y, w, h);
    return c;
}

TGroupBox* Group(TForm* f, const wchar_t* caption, int x, int y, int w, int h) {
    return Add<TGroupBox>(f, f, caption, x, y, w, h);
}

} // namespace

TfrmSearchDialog::TfrmSearchDialog(TComponent* owner) : TForm(owner) {
    SetCaption(L"Find or replace text");
    SetBorderStyle(bsSizeToolWin);
    SetPosition(poOwnerFormCenter);
    // The border style comes before this and the client size after it, so that 352 by 375 is the
    // room inside the frame, which the fixed coordinates below count on.
    HandleNeeded();
    SetClientWidth(352);
    SetClientHeight(375);
    FindLabel = Add<TLabel>(this, this, L"Text to find:", 8, 8, 120, 15);
    FindTextComboBox = Add<TComboBox>(this, this, L"", 8, 24, 336, 23);
    NewTextLabel = Add<TLabel>(this, this, L"Text to insert:", 8, 52, 120, 15);
    NewTextComboBox = Add<TComboBox>(this, this, L"", 8, 68, 336, 23);
    for (TComboBox* c : {FindTextComboBox, NewTextComboBox}) c->SetAnchors(TAnchorSet{akLeft, akTop, akRight});
    TGroupBox* op = Group(this, L" Operation: ", 8, 98, 336, 44);
    SearchRadioButton = Add<TRadioButton>(op, this, L"Search only", 10, 18, 140, 19);
    ReplaceRadioButton = Add<TRadioButton>(op, this, L"Search and replace", 170, 18, 150, 19);
    TGroupBox* opt = Group(this, L" Options: ", 8, 146, 336, 92);
    CaseCheckBox = Add<TCheckBox>(opt, this, L"&Case sensitive", 10, 18, 150, 19);
    WholeWordCheckBox = Add<TCheckBox>(opt, this, L"&Whole words only", 10, 40, 150, 19);
    NonSpacingCheckBox = Add<TCheckBox>(opt, this, L"&Ignore non-spacing characters", 10, 62, 160, 19);
    CompressCheckBox = Add<TCheckBox>(opt, this, L"Space c&ompression", 175, 18, 150, 19);
    CompressCheckBox->SetHint(L"Treat continous space characters as one space");
    RECheckBox = Add<TCheckBox>(opt, this, L"&Regular expression", 175, 40, 150, 19);
    PromptCheckBox = Add<TCheckBox>(opt, this, L"&Prompt on replace", 175, 62, 150, 19);
    TGroupBox* dir = Group(this, L" Direction: ", 8, 242, 164, 66);
    ForwardRadioButton = Add<TRadioButton>(dir, this, L"Forwar&d", 10, 18, 140, 19);
    BackwardRadioButton = Add<TRadioButton>(dir, this, L"&Backward", 10, 40, 140, 19);
    TGroupBox* scope = Group(this, L" Scope: ", 180, 242, 164, 66);
    GlobalRadioButton = Add<TRadioButton>(scope, this, L"&Global", 10, 18, 140, 19);
    SelectedRadioButton = Add<TRadioButton>(scope, this, L"&Selected text", 10, 40, 140, 19);
    // This box is only 24 high, so its radio buttons sit at y 3, beside the caption instead of
    // below it; x 60 leaves room for the caption.
    TGroupBox* origin = Group(this, L"Origin: ", 8, 312, 336, 24);
    origin->SetHeight(24);
    CursorRadioButton = Add<TRadioButton>(origin, this, L"&From cursor", 60, 3, 110, 19);
    HomeRadioButton = Add<TRadioButton>(origin, this, L"From &home position", 175, 3, 150, 19);
    OKButton = Add<TButton>(this, this, L"OK", 102, 344, 75, 25);
    AllButton = Add<TButton>(this, this, L"Replace &all", 185, 344, 75, 25);
    CancelButton = Add<TButton>(this, this, L"Cancel", 268, 344, 75, 25);
    OKButton->FModalResult = mrOk;
    OKButton->SetDefault(true);
    AllButton->FModalResult = mrYesToAll;
    CancelButton->FModalResult = mrCancel;
    CancelButton->FCancel = true;
    // The starting choices are made before any handler is attached, so the enabled states are
    // first worked out by the two calls at the end, when every control exists.
    SearchRadioButton->SetChecked(true);
    ForwardRadioButton->SetChecked(true);
    GlobalRadioButton->SetChecked(true);
    HomeRadioButton->SetChecked(true);
    for (TRadioButton* r : {SearchRadioButton, ReplaceRadioButton})
        r->OnClick = [this](TObject*) { OperationChanged(); };
    for (TCheckBox* c : {RECheckBox, NonSpacingCheckBox}) c->OnClick = [this](TObject*) { OptionsChanged(); };
    FindTextComboBox->OnChange = [this](TObject*) { FindTextChanged(); };
    FindTextComboBox->OnSelect = [this](TObject*) { FindTextChanged(); };
    // Cancel has no such handler, so a cancelled search leaves the history as it was.
    OKButton->OnClick = [this](TObject*) { RememberFindText(); };
    AllButton->OnClick = [this](TObject*) { RememberFindText(); };
    OnActivate = [this](TObject*) {
        OperationChanged();
        FindTextChanged();
        FindTextComboBox->SetFocus();
    };
    SetActiveControl(FindTextComboBox);
    OperationChanged();
    OptionsChanged();
}

// Reads one button of each radio pair, since the other is its opposite. Enabled states are not
// looked at: a "Whole words only" tick made before "Regular expression" is still reported,
// together with regex.
TPlainSearchChoice TfrmSearchDialog::Choice(bool all) const {
    TPlainSearchChoice c;
    c.matchCase = CaseCheckBox->Checked();
    c.wholeWord = WholeWordCheckBox->Checked();
    c.backward = BackwardRadioButton->Checked();
    c.fromHome = HomeRadioButton->Checked();
    c.selectedOnly = SelectedRadioButton->Checked();
    c.ignoreNonSpacing = NonSpacingCheckBox->Checked();
    c.spaceCompress = CompressCheckBox->Checked();
    c.regex = RECheckBox->Checked();
    c.prompt = PromptCheckBox->Checked();
    c.replace = ReplaceRadioButton->Checked();
    c.all = all;
    return c;
}

// The order matters: the loop switches AllButton by the operation alone, and FindTextChanged then
// switches it off again if there is no text to find.
void TfrmSearchDialog::OperationChanged() {
    const bool replace = ReplaceRadioButton->Checked();
    for (TControl* c : std::initializer_list<TControl*>{NewTextComboBox, NewTextLabel, AllButton, PromptCheckBox})
        c->SetEnabled(replace);
    FindTextChanged();
}

void TfrmSearchDialog::OptionsChanged() {
    const bool plain = !RECheckBox->Checked();
    for (TControl* c :
         std::initializer_list<TControl*>{CompressCheckBox, WholeWordCheckBox, ForwardRadioButton, BackwardRadioButton})
        c->SetEnabled(plain);
}

// AllButton is worked out from OKButton's new state, so OKButton must be set first. A single space
// counts as text.
void TfrmSearchDialog::FindTextChanged() {
    OKButton->SetEnabled(!FindTextComboBox->GetText().empty());
    AllButton->SetEnabled(OKButton->Enabled() && ReplaceRadioButton->Checked());
}

void TfrmSearchDialog::RememberFindText() {
    // Held in a local, so the insert below does not depend on what the combo box shows after
    // deletions.
    const std::wstring text = FindTextComboBox->GetText();
    if (text.empty()) return;
    TStrings* items = FindTextComboBox->Items();
    // Runs from the end because a deletion moves the later items down. With "a", "b", "a" and the
    // text "a", items 2 and 0 go and the insert gives "a", "b". The comparison is exact, so "A"
    // would stay as an entry of its own.
    for (int i = items->Count() - 1; i >= 0; --i)
        if (items->Get(i) == text) items->Delete(i);
    items->Insert(0, text);
    FindTextComboBox->SetItemIndex(0);
}

} // namespace qv
