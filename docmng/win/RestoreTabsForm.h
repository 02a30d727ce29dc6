// The "Restore Tabs" dialog: the documents a host had open, each checked to be reopened, and for
// the one selected what its tab gets as text (its saved file or one of its revisions).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "docmng/Revisions.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TMenuItem;
class TPopupMenu;

class TfmDocRestore : public TBaseForm {
    QV_CLASS(TfmDocRestore, TBaseForm)
public:
    explicit TfmDocRestore(TComponent* owner);
    TLabel* lblPrompt;
    TListView* lvDocs;
    TLabel* lblText;
    TComboBox* cbText;
    TButton *btnRestore, *btnCancel;
    // The entries shown, not owned; their selectId changes as the user picks.
    void SetDocuments(std::vector<std::unique_ptr<TDocFileInfo>>& list, const std::wstring& prompt);
    // Each unchecked entry's selectId becomes -1.
    void TakeChecks();
    // The list's pop-up: every document checked with its file, else its newest revision (one
    // with neither stays unchecked); every document unchecked.
    TPopupMenu* PopupMenu1;
    TMenuItem *SelectAll1, *DeselectAll1;
    void SelectAll1Click();
    void DeselectAll1Click();
    bool Checked(int i) const;
    void SetChecked(int i, bool on);

private:
    std::vector<TDocFileInfo*> docs_;
    void ShowChoices();
    static std::wstring ChoiceText(const TDocFileInfo& d);
};

// Shows the dialog modally; true on OK (selectId of every entry set).
bool ShowRestoreTabs(std::vector<std::unique_ptr<TDocFileInfo>>& list, const std::wstring& prompt);
// The dialog open now (tests drive it), else nullptr.
TfmDocRestore* OpenRestoreTabs();

} // namespace qv
