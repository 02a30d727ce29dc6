// "New Connection": the user picks the database kind of a new connection and names it.
#pragma once
#include "foundation/Kinds.h"
#include "ui/win/BaseForm.h"

#include <string>

namespace qv {

class TfmSelectDBType : public TBaseForm {
    QV_CLASS(TfmSelectDBType, TBaseForm)
public:
    explicit TfmSelectDBType(TComponent* owner);
    ~TfmSelectDBType() override;
    TLabel* Label1;
    TEdit* edName;
    TLabel* Label2;
    TListView* lvDBs;
    TButton* btnOK;
    TButton* btnClose;
};

// The dialog with dbType's item selected and name in the edit box; on OK true with the chosen
// kind and the edit's text, else false and both unchanged.
bool SelectDbType(TDbType& dbType, std::wstring& name);
// The dialog while it is open (tests drive it), else nullptr.
TfmSelectDBType* OpenSelectDbTypeDialog();

} // namespace qv
