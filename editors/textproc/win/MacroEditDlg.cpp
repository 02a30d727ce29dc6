/*
 * Lets the user edit a list of named macros, and puts recorded steps into words. The form works on
 * its own copies, Macros and Last, and its list boxes are only a view of them. The editing buttons
 * change Macros and then call Apply, which shows a refusal or refills the list, selects an entry
 * and, through ShowSelected and UpdateButtons, brings the steps, the name box and the buttons into
 * line. ExecuteMacroEditor copies Macros back to the caller after OK.
 */
#include "editors/textproc/win/MacroEditDlg.h"

#include <memory>

#include "Scintilla.h"
#include "foundation/TextCodec.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

struct TStepName {
    unsigned msg;
    const wchar_t* text;
};
// The memo's keyboard commands; each "extend" form is the message after it.
const TStepName kMoves[] = {
    {SCI_LINEDOWN, L"Line down"},
    {SCI_LINEUP, L"Line up"},
    {SCI_CHARLEFT, L"Left"},
    {SCI_CHARRIGHT, L"Right"},
    {SCI_WORDLEFT, L"Word left"},
    {SCI_WORDRIGHT, L"Word right"},
    {SCI_HOME, L"Line start"},
    {SCI_LINEEND, L"Line end"},
    {SCI_DOCUMENTSTART, L"Text start"},
    {SCI_DOCUMENTEND, L"Text end"},
    {SCI_PAGEUP, L"Page up"},
    {SCI_PAGEDOWN, L"Page down"},
    {SCI_VCHOME, L"Home"},
    {SCI_WORDPARTLEFT, L"Word part left"},
    {SCI_WORDPARTRIGHT, L"Word part right"},
};
// Kept apart from the moves because the message after one of these is no extend form: the one
// after SCI_DELETEBACK is SCI_TAB, which the rule for moves would call "Delete back (extend)".
const TStepName kCommands[] = {
    {SCI_DELETEBACK, L"Delete back"},
    {SCI_CLEAR, L"Delete"},
    {SCI_NEWLINE, L"New line"},
    {SCI_TAB, L"Tab"},
    {SCI_BACKTAB, L"Back tab"},
    {SCI_CUT, L"Cut"},
    {SCI_COPY, L"Copy"},
    {SCI_PASTE, L"Paste"},
    {SCI_SELECTALL, L"Select all"},
    {SCI_DELWORDLEFT, L"Delete word left"},
    {SCI_DELWORDRIGHT, L"Delete word right"},
    {SCI_DELLINELEFT, L"Delete to line start"},
    {SCI_DELLINERIGHT, L"Delete to line end"},
    {SCI_LINEDELETE, L"Delete line"},
    {SCI_LINECUT, L"Cut line"},
    {SCI_LINEDUPLICATE, L"Duplicate line"},
    {SCI_UPPERCASE, L"Upper case"},
    {SCI_LOWERCASE, L"Lower case"},
    {SCI_EDITTOGGLEOVERTYPE, L"Overwrite on/off"},
};

} // namespace

std::wstring MacroStepText(const TMacroStep& step) {
    if (step.msg == SCI_REPLACESEL || step.msg == SCI_ADDTEXT || step.msg == SCI_INSERTTEXT)
        return L"Type \"" + DecodeUtf8(step.text) + L"\"";
    if (step.msg == SCI_SEARCHNEXT || step.msg == SCI_SEARCHPREV)
        return std::wstring(step.msg == SCI_SEARCHNEXT ? L"Find next" : L"Find previous") + L" \"" +
               DecodeUtf8(step.text) + L"\"";
    for (const TStepName& m : kMoves) {
        if (step.msg == m.msg) return m.text;
        // SCI_CHARLEFT is 2304, so a step with 2305 reads "Left (extend)".
        if (step.msg == m.msg + 1) return std::wstring(m.text) + L" (extend)";
    }
    for (const TStepName& c : kCommands)
        if (step.msg == c.msg) return c.text;
    // Messages in neither table end here, so every step gets a line and an index in the step list
    // is also an index into the macro's steps.
    return L"Command " + std::to_wstring(step.msg);
}

namespace {

class TMacroEditDlg final : public TForm {
public:
    std::vector<TMacro> Macros; // the copy the dialog edits
    TMacro Last;

    TMacroEditDlg(const std::vector<TMacro>& named, const TMacro& last) : TForm(nullptr), Macros(named), Last(last) {
        SetCaption(L"Macros");
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        HandleNeeded();
        const int m = 11;
        Label(L"&Macros:", m, m);
        FList = List(L"lbMacros", m, m + 17, 190, 199);
        Label(L"S&teps:", 212, m);
        FSteps = List(L"lbSteps", 212, m + 17, 200, 199);
        int y = m + 17;
        FAdd = Button(L"btnAddLast", L"Add &Last", y,
                      [this] { Apply(AddNamedMacro(Macros, Last, Name()), Macros.size() - 1); });
        FRename =
            Button(L"btnRename", L"&Rename", y += 30, [this] { Apply(RenameMacro(Macros, Sel(), Name()), Sel()); });
        FDelete = Button(L"btnDelete", L"&Delete", y += 30, [this] {
            if (Sel() >= Macros.size()) return;
            Macros.erase(Macros.begin() + std::ptrdiff_t(Sel()));
            // The list box still holds the old rows, so Sel() is the erased index. Of three
            // macros, erasing 1 selects the one that moved up to 1, and erasing 2 selects 1.
            // Erasing the only one makes size() - 1 wrap to the largest value, which Apply takes
            // as no selection.
            Apply({}, Sel() < Macros.size() ? Sel() : Macros.size() - 1);
        });
        FUp = Button(L"btnUp", L"Move &Up", y += 30, [this] {
            // The list is not refilled yet, so Sel() is the macro's old place and Sel() - 1 the
            // one it moved to.
            if (MoveMacro(Macros, Sel(), -1)) Apply({}, Sel() - 1);
        });
        FDown = Button(L"btnDown", L"Move Dow&n", y += 30, [this] {
            if (MoveMacro(Macros, Sel(), 1)) Apply({}, Sel() + 1);
        });
        FDeleteStep = Button(L"btnDeleteStep", L"Delete &Step", y += 30, [this] {
            const int s = FSteps->ItemIndex();
            if (Sel() >= Macros.size() || s < 0 || std::size_t(s) >= Macros[Sel()].steps.size()) return;
            // The reference stays valid across Apply below, which reads Macros but does not change
            // it.
            auto& steps = Macros[Sel()].steps;
            steps.erase(steps.begin() + s);
            Apply({}, Sel());
            // Refilling the list dropped the step selection. Of four steps, erasing index 3
            // selects min(3, 2) = 2; erasing the only one gives -1, no selection. The buttons are
            // updated again because Apply set them before this line.
            FSteps->SetItemIndex(std::min(s, int(steps.size()) - 1));
            UpdateButtons();
        });
        // The name row starts at 11 + 17 + 199 + 10 = 237. The error line follows at 267 and the
        // OK row at 289, which makes the client height 289 + 25 + 11 = 325.
        y = m + 17 + 199 + 10;
        auto* nameLabel = Label(L"N&ame:", m, y + 3);
        FName = new TEdit(this);
        FName->SetName(L"edName");
        FName->SetParent(this);
        // Ends at 412, the right edge of the step list (212 + 200).
        FName->SetBounds(m + 44, y, 412 - m - 44, 21);
        // Lets the label's Alt+A move to the name box.
        nameLabel->FFocusControl = FName;
        FError = Label(L"", m, y + 30);
        FError->SetName(L"lblError");
        FError->Font()->FColor = clRed;
        y += 52;
        auto* ok = new TButton(this);
        ok->SetParent(this);
        ok->SetName(L"btnOK");
        ok->SetCaption(L"OK");
        ok->FModalResult = mrOk;
        ok->SetDefault(true);
        ok->SetBounds(500 - m - 2 * 75 - 6, y, 75, 25);
        auto* cancel = new TButton(this);
        cancel->SetParent(this);
        cancel->SetName(L"btnCancel");
        cancel->SetCaption(L"Cancel");
        cancel->FModalResult = mrCancel;
        cancel->FCancel = true;
        cancel->SetBounds(500 - m - 75, y, 75, 25);
        SetClientWidth(500);
        SetClientHeight(y + 25 + m);
        FList->OnClick = [this](TObject*) { ShowSelected(); };
        FSteps->OnClick = [this](TObject*) { UpdateButtons(); };
        // Must follow the creation of all the controls, for it reaches the lists, the name box,
        // the error label and the buttons through their pointers. With no macros, 0 is out of
        // range and nothing is selected.
        Apply({}, 0);
        // Offers a name, so a first recording can be added without typing one. It comes after
        // Apply, which leaves the name box alone when nothing is selected.
        if (Macros.empty() && !Last.steps.empty()) FName->SetCaption(L"Macro " + std::to_wstring(1));
        SetActiveControl(Macros.empty() ? static_cast<TWinControl*>(FName) : FList);
    }

private:
    TListBox *FList = nullptr, *FSteps = nullptr;
    TEdit* FName = nullptr;
    TLabel* FError = nullptr;
    TButton *FAdd = nullptr, *FRename = nullptr, *FDelete = nullptr, *FUp = nullptr, *FDown = nullptr,
            *FDeleteStep = nullptr;

    TLabel* Label(const wchar_t* caption, int x, int y) {
        auto* l = new TLabel(this);
        l->SetParent(this);
        l->SetLeft(x);
        l->SetTop(y);
        l->SetCaption(caption);
        return l;
    }
    TListBox* List(const wchar_t* name, int x, int y, int w, int h) {
        auto* l = new TListBox(this);
        l->SetName(name);
        l->SetParent(this);
        l->SetBounds(x, y, w, h);
        return l;
    }
    TButton* Button(const wchar_t* name, const wchar_t* caption, int y, std::function<void()> run) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(this);
        b->SetCaption(caption);
        b->SetBounds(500 - 11 - 75, y, 75, 25);
        b->OnClick = [run = std::move(run)](TObject*) { run(); };
        return b;
    }
    // No selection becomes the largest std::size_t, so the one test Sel() < Macros.size() covers
    // it as well as an index past the end.
    std::size_t Sel() const { return FList->ItemIndex() < 0 ? std::size_t(-1) : std::size_t(FList->ItemIndex()); }
    std::wstring Name() const { return FName->GetText(); }

    // After an edit: the reason it was refused, or the list again with select chosen.
    void Apply(const std::wstring& error, std::size_t select) {
        // An empty error also wipes the message of an earlier refusal.
        FError->SetCaption(error);
        FError->AdjustSize();
        // After a refusal the list and the typed name stay as they are, for the user to correct.
        if (!error.empty()) return;
        FList->Items()->Clear();
        for (const TMacro& mc : Macros) FList->Items()->Add(mc.name);
        FList->SetItemIndex(select < Macros.size() ? int(select) : -1);
        ShowSelected();
    }
    void ShowSelected() {
        FSteps->Items()->Clear();
        if (Sel() < Macros.size()) {
            for (const TMacroStep& s : Macros[Sel()].steps) FSteps->Items()->Add(MacroStepText(s));
            // Replaces whatever was typed, so after an accepted edit the box shows the selected
            // macro's name again.
            FName->SetCaption(Macros[Sel()].name);
        }
        UpdateButtons();
    }
    void UpdateButtons() {
        const bool sel = Sel() < Macros.size();
        // Depends on the recording and not on the selection, so the first macro can be added to an
        // empty list.
        FAdd->SetEnabled(!Last.steps.empty());
        FRename->SetEnabled(sel);
        FDelete->SetEnabled(sel);
        FUp->SetEnabled(sel && Sel() > 0);
        // The test of sel has to come first, as Sel() + 1 wraps to 0 when nothing is selected.
        FDown->SetEnabled(sel && Sel() + 1 < Macros.size());
        FDeleteStep->SetEnabled(sel && FSteps->ItemIndex() >= 0);
    }
};

} // namespace

TForm* CreateMacroEditor(const std::vector<TMacro>& named, const TMacro& last) {
    return new TMacroEditDlg(named, last);
}

// The cast is unchecked, so the form must come from CreateMacroEditor. The reference lasts only as
// long as the form.
const std::vector<TMacro>& MacroEditorMacros(TForm* editor) { return static_cast<TMacroEditDlg*>(editor)->Macros; }

bool ExecuteMacroEditor(std::vector<TMacro>& named, const TMacro& last) {
    std::unique_ptr<TForm> d(CreateMacroEditor(named, last));
    if (d->ShowModal() != mrOk) return false;
    // Copied while the form still lives, as d deletes it on return. Any other ending has returned
    // above with named untouched.
    named = MacroEditorMacros(d.get());
    return true;
}

} // namespace qv
