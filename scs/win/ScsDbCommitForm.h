// "Commit Changes to Database": the objects whose workspace files differ from the database,
// each with its kind, state and both change dates and a check box, in the order they will be
// applied (Move Up and Move Down change it). OK applies the checked ones through the database
// commit task, after the question that names every existing table it would drop and make anew;
// No to that question returns to the dialog with the choices kept.
#pragma once
#include <vector>

#include "scs/ScsRows.h"
#include "scs/ScsTree.h"
#include "scs/ScsUi.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfmSCSDBCommit : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSDBCommit, TBaseForm)
public:
    explicit TfmSCSDBCommit(TComponent* owner);
    ~TfmSCSDBCommit() override;
    TVirtualStringTree* lvObjects;
    TCheckBox *cbSelect, *cbShowSysObjs;
    TButton *btnOk, *btnCancel, *btnShowDiff, *sbMoveUp, *sbMoveDown;
    // The records (owned) and the rows shown, as indexes into them.
    std::vector<TFileInfoRecord> files_info;
    std::vector<size_t> rows;
    bool owns = true;
    void FillObjectsList();
    void StoreChecks();
    void MoveSelectedTo(int index);
    // OK: false when the table question was answered No (the dialog stays).
    bool Ok();
    void CloseWindow() override { Close(); }

private:
    int Selected() const;
    int cur = -1;
};

// The dialog of a prepared list (a dialog open before is closed first).
void ShowDBCommitList(std::vector<TFileInfoRecord> files, bool showSystem);
// The dialog of the items' changes; false (and no dialog) when the workspace holds none.
bool ShowDBCommit(const IDBItemList& items, bool showSystem);
TfmSCSDBCommit* OpenDBCommit();

} // namespace qv
