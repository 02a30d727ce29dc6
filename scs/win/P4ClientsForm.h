// "Select Workspace": the user picks the Perforce client of the workspace folder when the server
// has several whose root it is.
#pragma once
#include <string>
#include <vector>

#include "scs/ScsUi.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfmSCSP4Clients : public TBaseForm {
    QV_CLASS(TfmSCSP4Clients, TBaseForm)
public:
    explicit TfmSCSP4Clients(TComponent* owner);
    ~TfmSCSP4Clients() override;
    TListView* lvClients;
    TButton* btnOK;
    TButton* btnCancel;
    // The modal picker over the clients, the first row selected; the chosen client's name on
    // OK, else "" (the project is then not opened).
    static std::wstring Execute(const std::vector<Tp4ClientInfo>& clients);
};

// The picker while it is open (tests drive it), else nullptr.
TfmSCSP4Clients* OpenP4ClientsDialog();

} // namespace qv
