/*
 * Shows a modal list of Perforce clients and returns the name of the chosen one. Execute builds
 * the form, fills the list in the order of its argument, and keeps a window identity in the
 * project's list while the dialog runs. During that time gForm points at the dialog, so
 * OpenP4ClientsDialog can find it.
 */
#include "scs/win/P4ClientsForm.h"

#include "scs/ScsProject.h"

namespace qv {

namespace {

TfmSCSP4Clients* gForm = nullptr;

// The window's identity in the project's window list while it is open.
class TPickerWindow final : public IScsWindow {};

} // namespace

QV_IMPLEMENT_CLASS(TfmSCSP4Clients);
void TfmSCSP4Clients::DefineProps(TClassBuilder<TfmSCSP4Clients>&) {}

TfmSCSP4Clients::TfmSCSP4Clients(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSP4Clients");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(480);
    SetClientHeight(240);
    lvClients = NewControl<TListView>(this, this, L"lvClients", 8, 8, 464, 188);
    lvClients->FRowSelect = true;
    lvClients->FHideSelection = false;
    lvClients->AddColumn(L"Name", 130);
    lvClients->AddColumn(L"Date Accessed", 130);
    lvClients->AddColumn(L"Comment", 190);
    btnOK = NewControl<TButton>(this, this, L"btnOK", 316, 206, 75, 25, L"OK");
    btnOK->SetDefault(true);
    btnOK->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 397, 206, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    // "OK" only while a client is selected; a double click on one is OK.
    lvClients->OnChange = [this](TObject*) { btnOK->SetEnabled(lvClients->ItemIndex() >= 0); };
    lvClients->OnDblClick = [this](TObject*) {
        if (lvClients->ItemIndex() >= 0) SetModalResult(mrOk);
    };
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
    InitForm(nullptr, L"Select Workspace", 0);
}

TfmSCSP4Clients::~TfmSCSP4Clients() {
    if (gForm == this) gForm = nullptr;
}

TfmSCSP4Clients* OpenP4ClientsDialog() { return gForm; }

std::wstring TfmSCSP4Clients::Execute(const std::vector<Tp4ClientInfo>& clients) {
    auto* form = new TfmSCSP4Clients(nullptr);
    gForm = form;
    for (const Tp4ClientInfo& c : clients) {
        TListItem* it = form->lvClients->AddItem(c.ClientName);
        it->SubItems->Add(c.Date);
        it->SubItems->Add(c.Comment);
    }
    form->lvClients->SetItemIndex(clients.empty() ? -1 : 0);
    // An empty list has no row to select, so the button's state is set here and does not wait for
    // an OnChange.
    form->btnOK->SetEnabled(!clients.empty());
    TPickerWindow self;
    TSCSProject* prj = SCSProject.load();
    if (prj) prj->AddFrom(&self);
    const int r = form->ShowModal();
    std::wstring name;
    if (r == mrOk) {
        // Rows were added in the order of clients, so row i is clients[i].
        const int i = form->lvClients->ItemIndex();
        if (i >= 0 && i < int(clients.size())) name = clients[size_t(i)].ClientName;
    }
    // The modal loop handles messages, so the project may be closed or replaced meanwhile. The
    // identity is taken out only when the same project is still current; a pointer to a closed one
    // must not be used.
    if (prj && SCSProject.load() == prj) prj->RemoveFrom(&self);
    gForm = nullptr;
    return name;
}

} // namespace qv
