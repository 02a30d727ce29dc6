/*
 * Shows the rule groups in a modal list and returns the index of the one to run, or -1. Each
 * change of selection goes through Selected, which shows the group's notes or the reason it cannot
 * run and enables Run to match. Runnable makes that decision for the button, the double click and
 * the returned choice alike, by asking GroupRunsOn about the memo.
 */
#include "editors/textproc/win/RunGroupDlg.h"

#include <memory>

#include "editors/textproc/win/TextProcessorMemo.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

class TRunGroupDlg final : public TForm {
public:
    TRunGroupDlg(const TMultiReplace& mr, HWND memo) : TForm(nullptr), FMr(mr), FMemo(memo) {
        SetCaption(L"Run Text Processor");
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        HandleNeeded();
        const int m = 11, w = 380;
        auto* label = new TLabel(this);
        label->SetParent(this);
        label->SetLeft(m);
        label->SetTop(m);
        label->SetCaption(L"&Rule groups:");
        FList = new TListBox(this);
        FList->SetName(L"lbGroups");
        FList->SetParent(this);
        FList->SetBounds(m, m + 17, w - 2 * m, 180);
        label->FFocusControl = FList;
        // One item per group in the same order, so the list index is the group index; Choice and
        // Runnable depend on it.
        for (const TReplaceGroup& g : mr.groups)
            FList->Items()->Add(g.category.empty() ? g.displayName : g.displayName + L"   [" + g.category + L"]");
        FNotes = new TLabel(this);
        FNotes->SetName(L"lblNotes");
        FNotes->SetParent(this);
        FNotes->FAutoSize = false;
        FNotes->FWordWrap = true;
        FNotes->SetBounds(m, m + 17 + 186, w - 2 * m, 42);
        const int top = m + 17 + 186 + 48;
        FRun = new TButton(this);
        FRun->SetName(L"btnRun");
        FRun->SetParent(this);
        FRun->SetCaption(L"R&un");
        FRun->FModalResult = mrOk;
        FRun->SetDefault(true);
        FRun->SetBounds(w - m - 2 * 75 - 6, top, 75, 25);
        auto* cancel = new TButton(this);
        cancel->SetParent(this);
        cancel->SetCaption(L"Cancel");
        cancel->FModalResult = mrCancel;
        cancel->FCancel = true;
        cancel->SetBounds(w - m - 75, top, 75, 25);
        SetClientWidth(w);
        SetClientHeight(top + 25 + m);
        FList->OnClick = [this](TObject*) { Selected(); };
        // Goes through the Run button so that its modal result closes the dialog, and does nothing
        // for a group that cannot run.
        FList->OnDblClick = [this](TObject*) {
            if (Runnable()) FRun->Click();
        };
        // Selected is called directly, so the notes and the Run button are right from the start
        // without relying on a click event.
        FList->SetItemIndex(mr.groups.empty() ? -1 : 0);
        Selected();
        SetActiveControl(FList);
    }
    // Checks again at the time of the call, so a group that can no longer run gives -1 even after
    // OK.
    int Choice() const { return Runnable() ? FList->ItemIndex() : -1; }

private:
    // A reference, not a copy: the groups must outlive the dialog and keep their order while it is
    // open.
    const TMultiReplace& FMr;
    HWND FMemo;
    TListBox* FList = nullptr;
    TLabel* FNotes = nullptr;
    TButton* FRun = nullptr;

    bool Runnable() const {
        const int i = FList->ItemIndex();
        return i >= 0 && std::size_t(i) < FMr.groups.size() && GroupRunsOn(FMr.groups[std::size_t(i)], FMemo);
    }
    void Selected() {
        const int i = FList->ItemIndex();
        std::wstring notes;
        if (i >= 0 && std::size_t(i) < FMr.groups.size()) {
            notes = FMr.groups[std::size_t(i)].notes;
            // The reason takes the place of the group's own notes, so the user sees why Run is
            // disabled.
            if (!GroupRunsOn(FMr.groups[std::size_t(i)], FMemo))
                notes = FMr.groups[std::size_t(i)].target == rtSelection
                            ? L"This group runs on a selection: select the text first."
                            : L"The document cannot be changed: it is read-only.";
        } else if (FMr.groups.empty()) {
            notes = L"There are no rule groups: make them in Options, Advanced Text Processor.";
        }
        FNotes->SetCaption(notes);
        FRun->SetEnabled(Runnable());
    }
};

} // namespace

int ChooseRuleGroup(const TMultiReplace& mr, HWND memo) {
    std::unique_ptr<TRunGroupDlg> d(new TRunGroupDlg(mr, memo));
    if (d->ShowModal() != mrOk) return -1;
    // The dialog object still exists after ShowModal returns, so its list can be read here.
    return d->Choice();
}

} // namespace qv
