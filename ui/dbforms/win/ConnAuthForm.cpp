#include "ui/dbforms/win/ConnAuthForm.h"

#include "ui/dbforms/win/ConnectForm.h"

namespace qv {

namespace {

TBaseForm* gAuth = nullptr;

} // namespace

QV_IMPLEMENT_CLASS(TfmConnAuth);
void TfmConnAuth::DefineProps(TClassBuilder<TfmConnAuth>&) {}

TfmConnAuth::TfmConnAuth(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmConnAuth");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(360);
    SetClientHeight(190);
    imgTop = NewControl<TImage>(this, this, L"imgTop", 0, 0, 360, 56);
    lbAuth = NewControl<TLabel>(this, this, L"lbAuth", 10, 70, 110, 15, L"Authentication:");
    cbAuth = NewControl<TComboBox>(this, this, L"cbAuth", 125, 66, 225, 21);
    cbAuth->SetStyle(csDropDownList);
    for (const wchar_t* s : {L"SQL Server Authentication", L"Windows Authentication"}) cbAuth->Items()->Add(s);
    lbUserName = NewControl<TLabel>(this, this, L"lbUserName", 10, 97, 110, 15, L"User Name:");
    edUserName = NewControl<TEdit>(this, this, L"edUserName", 125, 93, 225, 21);
    lbUserPswd = NewControl<TLabel>(this, this, L"lbUserPswd", 10, 124, 110, 15, L"Password:");
    edUserPswd = NewControl<TEdit>(this, this, L"edUserPswd", 125, 120, 225, 21);
    edUserPswd->FPasswordChar = L'*';
    btnOk = NewControl<TButton>(this, this, L"btnOk", 194, 155, 75, 25, L"OK");
    btnOk->SetDefault(true);
    btnOk->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 275, 155, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    cbAuth->OnSelect = [this](TObject*) { AuthChanged(); };
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
}

void TfmConnAuth::AuthChanged() {
    const bool windows = cbAuth->ItemIndex() == 1;
    for (TEdit* e : {edUserName, edUserPswd}) {
        e->SetEnabled(!windows);
        e->SetColor(windows ? clBtnFace : clWindow);
        e->Invalidate();
    }
}

TfmConnAuth* OpenConnAuthDialog() { return static_cast<TfmConnAuth*>(gAuth); }

bool AskConnAuth(TDbType dbType, std::wstring& user, std::wstring& password) {
    auto* f = new TfmConnAuth(nullptr);
    f->InitForm(&gAuth, DbTypeName(dbType) + L" Authentication", bfSaveState);
    PaintDbTypeImage(f->imgTop, dbType);
    f->cbAuth->SetItemIndex(user.empty() ? 1 : 0);
    f->edUserName->SetText(user);
    f->AuthChanged();
    f->SetActiveControl(f->edUserPswd->Enabled() ? static_cast<TWinControl*>(f->edUserPswd) : f->cbAuth);
    if (f->ShowModal() != mrOk) return false;
    if (f->cbAuth->ItemIndex() == 1) {
        user.clear();
        password.clear();
    } else {
        user = f->edUserName->GetText();
        password = f->edUserPswd->GetText();
    }
    return true;
}

} // namespace qv
