/*
 * Runs a modal dialog and hands its result back through two in-out parameters. The constructor
 * builds the controls and the rules for closing; SelectDbType then adds the pictures and the
 * caller's values, shows the form and reads the controls once ShowModal returns. Both halves rely
 * on a list item's index being the numeric value of its database kind. gSelectForm is set just for
 * the span of that call, which is how OpenSelectDbTypeDialog finds the form.
 */
#include "ui/dbforms/win/SelectDbTypeForm.h"

#include <commctrl.h>

#include "foundation/Kinds.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

TfmSelectDBType* gSelectForm = nullptr;

} // namespace

QV_IMPLEMENT_CLASS(TfmSelectDBType);
void TfmSelectDBType::DefineProps(TClassBuilder<TfmSelectDBType>&) {}

TfmSelectDBType::TfmSelectDBType(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSelectDBType");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(372);
    Label1 = NewControl<TLabel>(this, this, L"Label1", 10, 10, 280, 15, L"Connection Name:");
    edName = NewControl<TEdit>(this, this, L"edName", 10, 27, 280, 21);
    Label2 = NewControl<TLabel>(this, this, L"Label2", 10, 58, 280, 15, L"Database Management System:");
    lvDBs = NewControl<TListView>(this, this, L"lvDBs", 10, 75, 280, 250);
    lvDBs->FShowColumnHeaders = false;
    lvDBs->FRowSelect = true;
    lvDBs->FHideSelection = false;
    lvDBs->AddColumn(L"", 255);
    btnOK = NewControl<TButton>(this, this, L"btnOK", 134, 337, 75, 25, L"OK");
    btnOK->SetDefault(true);
    btnOK->FModalResult = mrOk;
    btnClose = NewControl<TButton>(this, this, L"btnClose", 215, 337, 75, 25, L"Cancel");
    btnClose->FCancel = true;
    btnClose->FModalResult = mrCancel;
    // Items go in by ascending kind, so index and kind value agree; sorting or filtering the list
    // would break the pictures, the preselection and the cast back.
    for (int t = 0; t < kDbTypeCount; ++t) lvDBs->AddItem(DbTypeName(t));
    // A double click counts as OK only with an item selected; on empty space it leaves the dialog
    // open.
    lvDBs->OnDblClick = [this](TObject*) {
        if (lvDBs->ItemIndex() >= 0) SetModalResult(mrOk);
    };
    // OK without a selected item is refused here and the dialog stays open; Cancel passes with or
    // without one.
    OnCloseQuery = [this](TObject*, bool& canClose) {
        if (ModalResult() == mrOk && lvDBs->ItemIndex() < 0) canClose = false;
    };
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
    InitForm(nullptr, L"New Connection", 0);
}

TfmSelectDBType::~TfmSelectDBType() {
    // Compared first, so that destroying one form does not clear the pointer to another.
    if (gSelectForm == this) gSelectForm = nullptr;
}

TfmSelectDBType* OpenSelectDbTypeDialog() { return gSelectForm; }

bool SelectDbType(TDbType& dbType, std::wstring& name) {
    auto* form = new TfmSelectDBType(nullptr);
    gSelectForm = form;
    // The kinds' pictures are the process's (the list view shares, never frees, its lists).
    SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
    HWND lv = form->lvDBs->Handle();
    ::SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(SharedRes().ilSchCmpObj.Handle()));
    for (int t = 0; t < kDbTypeCount; ++t) {
        LVITEMW it{};
        // The mask limits the message to the picture, so the item keeps the text the constructor
        // gave it.
        it.mask = LVIF_IMAGE;
        it.iItem = t;
        it.iImage = t;
        ::SendMessageW(lv, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    }
    // A kind outside the list selects nothing, and the user has to pick one before OK is accepted.
    if (dbType < kDbTypeCount) {
        form->lvDBs->SetItemIndex(dbType);
        ::SendMessageW(lv, LVM_ENSUREVISIBLE, dbType, FALSE);
    }
    form->edName->SetText(name);
    form->SetActiveControl(form->edName);
    const int r = form->ShowModal();
    bool ok = false;
    if (r == mrOk) {
        const int i = form->lvDBs->ItemIndex();
        // Kind and name are assigned together, after the index has passed the range check. The
        // name is taken as typed, even when empty.
        if (i >= 0 && i < kDbTypeCount) {
            dbType = static_cast<TDbType>(i);
            name = form->edName->GetText();
            ok = true;
        }
    }
    gSelectForm = nullptr;
    return ok;
}

} // namespace qv
