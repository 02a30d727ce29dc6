// The small pickers over the catalogue: one column or parameter of an object, one database
// object or one schema from the object tree.
#pragma once
#include "explorer/win/DbTreeFrame.h"
#include "ui/win/BaseForm.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

struct TAssistData;

class TfmSelColPar : public TBaseForm {
    QV_CLASS(TfmSelColPar, TBaseForm)
public:
    explicit TfmSelColPar(TComponent* owner);
    ~TfmSelColPar() override;
    TListView* LV;
    TButton *btnOk, *btnCancel;
    HIMAGELIST ImageList1 = nullptr; // string, number, other
    void UpdateOk();
};

class TfmSelectObjects : public TBaseForm {
    QV_CLASS(TfmSelectObjects, TBaseForm)
public:
    explicit TfmSelectObjects(TComponent* owner);
    TButton *btnOk, *btnCancel;
    TImage* cornerImage;
    TCheckBox* chbTablesOnly;
    TfrmDBTree* fmSelObjs;
    // objTypes listed, initial (a comma list with "*") selected; single selection, or with
    // checks several objects checked by their boxes.
    void FillTree(TAssistManager* am, TObjSet objTypes, const std::wstring& initial, bool checks = false);
    void UpdateOk();

private:
    bool FChecks = false;
};

// "Select Database Objects": the multi-connection object tree with check boxes.
class TfmSelMultiConnObjs : public TBaseForm {
    QV_CLASS(TfmSelMultiConnObjs, TBaseForm)
public:
    explicit TfmSelMultiConnObjs(TComponent* owner);
    TButton *btnOK, *btnClose;
    TfrmDBTreeMC* Tree;
    void WndProc(TMessage& m) override;
};

// The open pickers (tests drive them), else nullptr.
TfmSelMultiConnObjs* OpenSelMultiConnObjsDialog();
TfmSelColPar* OpenSelColParDialog();
TfmSelectObjects* OpenSelectObjectsDialog();

// The columns of the request's table or view, or the parameters of its routine (pobj[3]):
// true on OK with the choice in pobj[4]; false without a dialog when there is nothing to list.
bool SelectColumnOrParam(TAssistManager* am, TAssistData& data);
// The chosen object's "schema.object" with its sub-items loaded; empty on cancel, when nothing
// is chosen, or at once while the picker is already open.
std::wstring SelectDbObject(TAssistManager* am, TObjSet objTypes, const std::wstring& initial);
// The same picker with a check box at each object: the checked objects' "schema.object" names
// in the tree's order; empty on cancel or at once while the picker is already open.
std::vector<std::wstring> SelectDbObjects(TAssistManager* am, TObjSet objTypes);
// Shows "Select Database Objects" over the connections with the kinds limited to types and the
// context's objects checked on the connection of value ctxConn (none without ctx); after OK
// hands the tree to onOk before the form goes. False on cancel, and at once while one is open.
bool SelectMultiConnObjects(std::vector<TDbTreeConn> conns, int64_t ctxConn, const TDbTreeContext* ctx, TObjSet types,
                            const std::function<void(TDbTreeModel&)>& onOk);
// The chosen schema; empty on cancel or when none is chosen.
std::wstring SelectDbSchema(TAssistManager* am, const std::wstring& schema);

} // namespace qv
