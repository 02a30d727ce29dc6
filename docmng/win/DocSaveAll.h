// The "Save Documents" dialog a host's close shows in place of its own save questions: the
// unsaved open documents, each checked to be saved, with a save button at the end of each name
// that saves that one at once. "Yes" saves the checked ones and closes the others without
// saving, "No" closes them all without saving (their texts stay in their revisions), "Cancel"
// leaves everything as it was. The preview always compares with the prior revision.
#pragma once
#include "docmng/DocManager.h"
#include "docmng/win/DocRestore.h"

namespace qv {

class TfmDocSave final : public TfmDocRestore {
public:
    TfmDocSave();
    ~TfmDocSave() override;

    // Shows the dialog modally over the list, which it keeps (new documents unchecked, the others
    // checked); false on Cancel (nothing was saved or closed by the dialog). mng: the manager
    // whose host saves and closes the documents (none: nothing to save or close).
    static bool Execute(TDocList& list, TDocumentManager* mng);

    void LoadState(const TIniFile& ini) override;
    void ToggleNode(TVirtualNode* node) override;
    // "Yes" enabled exactly when an unsaved document is checked.
    void SelectionChanged() override;
    // The row whose save button is at the client point of the tree, else nullptr.
    TVirtualNode* SaveButtonAt(POINT p);
    // The row whose save button is under the mouse; the old and the new row are repainted.
    void SetHoverNode(TVirtualNode* node);
    TVirtualNode* HoverNode() const { return mover; }
    // Saves the record's document through the host: false when it stayed unsaved.
    bool SaveDocument(TDocFileInfo& rec);
    // With saveChosen the checked unsaved documents are saved first (false, the dialog staying
    // open, when one stays unsaved); then the tab states are saved and the documents not saved
    // are closed without asking.
    bool SaveAndClose(bool saveChosen);
    void btnYesClick();
    void btnRestoreClick() override;
    void treeMouseDown(int x, int y) override;
    void treeMouseMove(int x, int y);

    TButton* btnYes = nullptr;
    TLabel* lblSaveStatus = nullptr;
    void Layout() override;

protected:
    bool Saving() const override { return true; }
    int NodeImage(const TDocFileInfo& rec, bool docNode) const override;
    bool NodeLocked(const TDocFileInfo& rec, bool docNode) const override;
    void NodeCheck(TVirtualNode* node, TCheckState& state, bool& disabled) const override;

private:
    bool SavedDoc(TVirtualNode* node) const;
    void RepaintNode(TVirtualNode* node);
    TDocumentManager* mng_ = nullptr;
    TVirtualNode* mover = nullptr;
};

TfmDocSave* OpenSaveDocuments();

} // namespace qv
