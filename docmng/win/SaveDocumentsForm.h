// The "Save Documents" dialog a host's close shows in place of its own save questions: the
// unsaved open documents, each checked to be saved. "Yes" saves the checked ones and closes the
// others without saving, "No" closes them all without saving (their texts stay in their
// revisions), "Cancel" leaves everything as it was.
#pragma once
#include <memory>
#include <vector>

#include "docmng/DocManager.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TMenuItem;
class TPopupMenu;

class TfmDocSave : public TBaseForm {
    QV_CLASS(TfmDocSave, TBaseForm)
public:
    explicit TfmDocSave(TComponent* owner);
    TLabel *labelMsg, *lblSaveStatus;
    TListView* lvDocs;
    TButton *btnYes, *btnRestore, *btnCancel;
    void SetDocuments(TDocumentManager* mng, std::vector<std::unique_ptr<TDocFileInfo>>& list);
    bool Checked(int i) const;
    void SetChecked(int i, bool on);
    // "Yes" enabled exactly when a document is checked.
    void SelectionChanged();
    // The list's pop-up: every document checked to be saved; none.
    TPopupMenu* PopupMenu1;
    TMenuItem *SelectAll1, *DeselectAll1;
    void SelectAll1Click();
    void DeselectAll1Click();

private:
    TDocumentManager* mng_ = nullptr;
    std::vector<std::unique_ptr<TDocFileInfo>>* list_ = nullptr;
    void SaveAndClose(bool saveChosen, int result);
};

// Shows the dialog modally: 0 Cancel, 1 the documents were saved or closed as chosen.
int ShowSaveDocuments(TDocumentManager* mng, std::vector<std::unique_ptr<TDocFileInfo>>& list);
TfmDocSave* OpenSaveDocuments();

} // namespace qv
