#include "docmng/win/SaveDocumentsForm.h"

#include <commctrl.h>

#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/Menus.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/win/ContextMenuRoute.h"

namespace qv {

namespace {
TBaseForm* gOpen = nullptr;
}

QV_IMPLEMENT_CLASS(TfmDocSave);
void TfmDocSave::DefineProps(TClassBuilder<TfmDocSave>&) {}

TfmDocSave::TfmDocSave(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmDocSave");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(520);
    SetClientHeight(300);
    labelMsg = NewControl<TLabel>(this, this, L"labelMsg", 10, 10, 500, 16, L"Do you want to save changes?");
    lvDocs = NewControl<TListView>(this, this, L"lvDocs", 10, 32, 500, 210);
    lvDocs->AddColumn(L"Document", 170);
    lvDocs->AddColumn(L"File", 306);
    if (lvDocs->HandleAllocated())
        ::SendMessageW(lvDocs->Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    lblSaveStatus = NewControl<TLabel>(this, this, L"lblSaveStatus", 10, 250, 500, 13, L"");
    btnYes = NewControl<TButton>(this, this, L"btnYes", 274, 268, 75, 25, L"Yes");
    btnYes->SetDefault(true);
    btnRestore = NewControl<TButton>(this, this, L"btnRestore", 355, 268, 75, 25, L"No");
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 436, 268, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    InitForm(&gOpen, L"Save Documents", 0);
    lvDocs->OnChange = [this](TObject*) { SelectionChanged(); };
    PopupMenu1 = new TPopupMenu(this);
    SelectAll1 = AddMenuItem(this, PopupMenu1->Items(), L"Select All", [this] { SelectAll1Click(); });
    DeselectAll1 = AddMenuItem(this, PopupMenu1->Items(), L"Deselect All", [this] { DeselectAll1Click(); });
    if (lvDocs->HandleAllocated())
        RouteContextMenu(lvDocs->Handle(), [this](POINT p) { PopupMenu1->Popup(p.x, p.y, Handle()); });
    btnYes->OnClick = [this](TObject*) { SaveAndClose(true, mrYes); };
    btnRestore->OnClick = [this](TObject*) { SaveAndClose(false, mrNo); };
}

void TfmDocSave::SetDocuments(TDocumentManager* mng, std::vector<std::unique_ptr<TDocFileInfo>>& list) {
    mng_ = mng;
    list_ = &list;
    lvDocs->ClearItems();
    for (auto& d : list) {
        TListItem* item = lvDocs->AddItem(d->dispName);
        item->SubItems->Add(IsNewFile(d->fileName) ? std::wstring(L"(never saved)") : d->fileName);
        item->Update();
        SetChecked(lvDocs->ItemCount() - 1, d->selectId >= 0);
    }
    SelectionChanged();
}

bool TfmDocSave::Checked(int i) const {
    return lvDocs->HandleAllocated() && ListView_GetCheckState(lvDocs->Handle(), i) != 0;
}

void TfmDocSave::SetChecked(int i, bool on) {
    if (lvDocs->HandleAllocated()) ListView_SetCheckState(lvDocs->Handle(), i, on ? TRUE : FALSE);
}

void TfmDocSave::SelectionChanged() {
    bool any = false;
    for (int i = 0; i < lvDocs->ItemCount(); ++i) any = any || Checked(i);
    btnYes->SetEnabled(any);
}

void TfmDocSave::SelectAll1Click() {
    for (int i = 0; i < lvDocs->ItemCount(); ++i) SetChecked(i, true);
    SelectionChanged();
}

void TfmDocSave::DeselectAll1Click() {
    for (int i = 0; i < lvDocs->ItemCount(); ++i) SetChecked(i, false);
    SelectionChanged();
}

void TfmDocSave::SaveAndClose(bool saveChosen, int result) {
    if (!mng_ || !list_) return;
    for (size_t i = 0; i < list_->size(); ++i) (*list_)[i]->selectId = Checked(int(i)) ? 0 : -1;
    const HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    const bool done = mng_->SaveAndClose(*list_, saveChosen, [this](const std::wstring& s) {
        lblSaveStatus->SetCaption(s);
        if (HandleAllocated()) ::UpdateWindow(Handle());
    });
    ::SetCursor(old);
    if (done)
        SetModalResult(result);
    else
        SelectionChanged();
}

TfmDocSave* OpenSaveDocuments() { return static_cast<TfmDocSave*>(gOpen); }

int ShowSaveDocuments(TDocumentManager* mng, std::vector<std::unique_ptr<TDocFileInfo>>& list) {
    auto* f = new TfmDocSave(nullptr);
    f->SetDocuments(mng, list);
    const int r = f->ShowModal();
    delete f;
    return r == mrCancel || r == mrNone ? 0 : 1;
}

} // namespace qv
