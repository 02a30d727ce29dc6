// The authentication prompt for a connection: SQL Server or Windows authentication, user
// name and password, under the database kind's banner.
#pragma once
#include "foundation/Kinds.h"
#include "ui/vcl/win/Vcl.h"
#include "ui/win/BaseForm.h"

#include <string>

namespace qv {

class TfmConnAuth : public TBaseForm {
    QV_CLASS(TfmConnAuth, TBaseForm)
public:
    explicit TfmConnAuth(TComponent* owner);
    TImage* imgTop;
    TLabel *lbAuth, *lbUserName, *lbUserPswd;
    TComboBox* cbAuth;
    TEdit *edUserName, *edUserPswd;
    TButton *btnOk, *btnCancel;
    void AuthChanged();
};

TfmConnAuth* OpenConnAuthDialog();
// True on OK: Windows authentication gives empty user and password, SQL Server authentication
// the two boxes. Otherwise both stay as they were.
bool AskConnAuth(TDbType dbType, std::wstring& user, std::wstring& password);

} // namespace qv
