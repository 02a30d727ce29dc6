#include "docmng/win/RestoreTabsForm.h"

#include <commctrl.h>

#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/Menus.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/win/ContextMenuRoute.h"

namespace qv {

namespace {
TBaseForm* gOpen = nullptr;
}

QV_IMPLEMENT_CLASS(TfmDocRestore);
void TfmDocRestore::DefineProps(TClassBuilder<TfmDocRestore>&) {}

TfmDocRestore::TfmDocRestore(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmDocRestore");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(560);
    SetClientHeight(340);
    lblPrompt = NewControl<TLabel>(this, this, L"lblPrompt", 10, 10, 540, 32, L"");
    lblPrompt->FWordWrap = true;
    lblPrompt->FAutoSize = false;
    lvDocs = NewControl<TListView>(this, this, L"lvDocs", 10, 48, 540, 208);
    lvDocs->AddColumn(L"Document", 150);
    lvDocs->AddColumn(L"Text", 130);
    lvDocs->AddColumn(L"File", 236);
    if (lvDocs->HandleAllocated())
        ::SendMessageW(lvDocs->Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    lblText = NewControl<TLabel>(this, this, L"lblText", 10, 270, 120, 13, L"Restore text from:");
    cbText = NewControl<TComboBox>(this, this, L"cbText", 130, 266, 240, 21);
    cbText->SetStyle(csDropDownList);
    btnRestore = NewControl<TButton>(this, this, L"btnRestore", 394, 304, 75, 25, L"Restore");
    btnRestore->SetDefault(true);
    btnRestore->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 475, 304, 75, 25, L"Close");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    InitForm(&gOpen, L"Restore Tabs", 0);
    lvDocs->OnChange = [this](TObject*) { ShowChoices(); };
    PopupMenu1 = new TPopupMenu(this);
    SelectAll1 = AddMenuItem(this, PopupMenu1->Items(), L"Select All", [this] { SelectAll1Click(); });
    DeselectAll1 = AddMenuItem(this, PopupMenu1->Items(), L"Deselect All", [this] { DeselectAll1Click(); });
    if (lvDocs->HandleAllocated())
        RouteContextMenu(lvDocs->Handle(), [this](POINT p) { PopupMenu1->Popup(p.x, p.y, Handle()); });
    cbText->OnChange = [this](TObject*) {
        const int i = lvDocs->ItemIndex(), c = cbText->ItemIndex();
        if (i < 0 || size_t(i) >= docs_.size() || c < 0) return;
        TDocFileInfo& d = *docs_[size_t(i)];
        d.selectId = (d.status & TDocFileInfo::stExists) ? c : c + 1;
        lvDocs->Items(i)->SubItems->Put(0, ChoiceText(d));
        lvDocs->Items(i)->Update();
    };
}

std::wstring TfmDocRestore::ChoiceText(const TDocFileInfo& d) {
    if (d.selectId > 0 && size_t(d.selectId) <= d.revisions.size())
        return d.revisions[size_t(d.selectId - 1)]->dispName;
    return (d.status & TDocFileInfo::stExists) ? L"Saved file" : L"Empty";
}

void TfmDocRestore::SetDocuments(std::vector<std::unique_ptr<TDocFileInfo>>& list, const std::wstring& prompt) {
    std::wstring text = prompt;
    for (size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.replace(at, 2, L"\n");
    lblPrompt->SetCaption(text);
    docs_.clear();
    lvDocs->ClearItems();
    for (auto& d : list) {
        docs_.push_back(d.get());
        TListItem* item = lvDocs->AddItem(d->dispName);
        item->SubItems->Add(ChoiceText(*d));
        item->SubItems->Add(IsNewFile(d->fileName) ? std::wstring(L"(never saved)") : d->fileName);
        item->Update();
        if (d->selectId < 0) d->selectId = 0; // the dialog's checks decide
        SetChecked(lvDocs->ItemCount() - 1, true);
    }
    if (!docs_.empty()) lvDocs->SetItemIndex(0);
    ShowChoices();
}

bool TfmDocRestore::Checked(int i) const {
    return lvDocs->HandleAllocated() && ListView_GetCheckState(lvDocs->Handle(), i) != 0;
}

void TfmDocRestore::SetChecked(int i, bool on) {
    if (lvDocs->HandleAllocated()) ListView_SetCheckState(lvDocs->Handle(), i, on ? TRUE : FALSE);
}

void TfmDocRestore::ShowChoices() {
    const int i = lvDocs->ItemIndex();
    cbText->Items()->Clear();
    if (i < 0 || size_t(i) >= docs_.size()) {
        cbText->SetEnabled(false);
        return;
    }
    const TDocFileInfo& d = *docs_[size_t(i)];
    const bool exists = d.status & TDocFileInfo::stExists;
    if (exists) cbText->Items()->Add(L"Saved file");
    for (const auto& r : d.revisions) cbText->Items()->Add(r->dispName);
    cbText->SetEnabled(cbText->Items()->Count() > 0);
    cbText->SetItemIndex(exists ? d.selectId : d.selectId - 1);
}

void TfmDocRestore::SelectAll1Click() {
    for (size_t i = 0; i < docs_.size(); ++i) {
        TDocFileInfo& d = *docs_[i];
        const bool exists = d.status & TDocFileInfo::stExists;
        if (exists)
            d.selectId = 0;
        else if (!d.revisions.empty())
            d.selectId = 1;
        SetChecked(int(i), exists || !d.revisions.empty());
        lvDocs->Items(int(i))->SubItems->Put(0, ChoiceText(d));
        lvDocs->Items(int(i))->Update();
    }
    ShowChoices();
}

void TfmDocRestore::DeselectAll1Click() {
    // The check is the choice; each document's source stays picked for a later check.
    for (size_t i = 0; i < docs_.size(); ++i) SetChecked(int(i), false);
}

void TfmDocRestore::TakeChecks() {
    for (size_t i = 0; i < docs_.size(); ++i)
        if (!Checked(int(i))) docs_[i]->selectId = -1;
}

TfmDocRestore* OpenRestoreTabs() { return static_cast<TfmDocRestore*>(gOpen); }

bool ShowRestoreTabs(std::vector<std::unique_ptr<TDocFileInfo>>& list, const std::wstring& prompt) {
    auto* f = new TfmDocRestore(nullptr);
    f->SetDocuments(list, prompt);
    const bool ok = f->ShowModal() == mrOk;
    if (ok) f->TakeChecks();
    delete f;
    return ok;
}

} // namespace qv
