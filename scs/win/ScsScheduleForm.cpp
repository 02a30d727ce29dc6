/*
 * Builds the dialog that turns a list of database objects and a transfer operation into a
 * scheduled job. ShowSCSSchedule replaces the open form, hands the new one its items and
 * preselects the operation. Edits to the checks, the name or the operation go through EnableOk,
 * which decides whether OK can be pressed; OK then joins the form's choices into one text with
 * JobText and passes it, with the process-wide schedule settings, to CreateScheduleQVC. The list
 * rows, the item list, the operation table and the connection list are matched purely by index, so
 * their orders must stay the same.
 */
#include "scs/win/ScsScheduleForm.h"

#include <commctrl.h>

#include "schedule/win/ScheduleWin.h"
#include "assist/cache/AssistUnit.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/TextCodec.h"
#include "foundation/win/MySysUtilsWin.h"
#include "module/OptionsDialog.h"
#include "scs/ScsBrowserRules.h"
#include "scs/ScsProject.h"
#include "scs/win/ScsBrowserForm.h"
#include "scs/win/ScsIconCombo.h"

namespace qv {

namespace {

// The form now open, or null. Nothing else in this code stores a form here, so it relies on
// InitForm receiving its address; the destructor resets it.
TfmSCSSchedule* gSchedule = nullptr;

// Null while no project is set, so callers test the result each time rather than keep it.
TSCSProject* Prj() { return SCSProject.load(); }

// Null when any link from the project to its preferences is missing or the root is of another
// type; callers then treat the connections as absent.
TPrefsRoot* RootOf(TSCSProject* p) {
    return p && p->am && p->am->pref ? dynamic_cast<TPrefsRoot*>(p->am->pref->root) : nullptr;
}

// The start time is one number, hours times 100 plus minutes: 905 gives 9 and 5, shown as "09:05".
// The kind indexes the array directly, so a new schedule kind needs its word added here in the
// same position.
std::wstring Describe(const TSchedulePars& p) {
    const wchar_t* kinds[] = {L"Once", L"Daily", L"Weekly", L"Monthly"};
    wchar_t at[16];
    std::swprintf(at, 16, L"%02d:%02d", p.startTime / 100, p.startTime % 100);
    return std::wstring(kinds[p.kind]) + L" at " + at;
}

} // namespace

// Created on the first call and kept until the process ends, so a schedule chosen in one dialog is
// still there when the next one opens.
TSchedulePars& SCSSchedulePars() {
    static TSchedulePars pars;
    return pars;
}

QV_IMPLEMENT_CLASS(TfmSCSSchedule);
void TfmSCSSchedule::DefineProps(TClassBuilder<TfmSCSSchedule>&) {}

TfmSCSSchedule::TfmSCSSchedule(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSSchedule");
    SetPosition(poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(390);
    itemList = NewControl<TVirtualStringTree>(this, this, L"itemList", 8, 8, 544, 200);
    itemList->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    // The text callback below selects by these column positions, 0 to 3, so reordering the columns
    // means changing it too.
    for (auto [c, w] : {std::pair{L"Object", 200}, {L"Type", 100}, {L"Schema", 100}, {L"Database", 120}})
        itemList->AddColumn(c, w);
    itemList->FIndent = 0;
    itemList->FImageWidth = 16;
    auto label = [&](const wchar_t* name, int y, const wchar_t* text) {
        auto* l = NewControl<TLabel>(this, this, name, 10, y + 3, 100, 15, text);
        l->SetAnchors(TAnchorSet{akLeft, akBottom});
    };
    auto field = [&](TEdit*& e, const wchar_t* name, int y, int w) {
        e = NewControl<TEdit>(this, this, name, 112, y, w, 23);
        e->SetAnchors(TAnchorSet{akLeft, akRight, akBottom});
    };
    label(L"lbTask", 216, L"Task Name:");
    field(edTaskName, L"edTaskName", 216, 440);
    label(L"lbOperation", 246, L"Operation:");
    cbOperation = NewControl<TComboBox>(this, this, L"cbOperation", 112, 246, 440, 23);
    cbOperation->SetStyle(csDropDownList);
    cbOperation->SetAnchors(TAnchorSet{akLeft, akRight, akBottom});
    // Filled in table order, because JobText uses the selected index to look up the operation's
    // code in the same table.
    for (const TScsScheduleOp& op : kScsScheduleOps) cbOperation->Items()->Add(op.caption);
    label(L"lbSchedule", 276, L"Schedule:");
    field(edSchedule, L"edSchedule", 276, 410);
    edSchedule->FReadOnly = true;
    btnSchedule = NewControl<TButton>(this, this, L"btnSchedule", 526, 276, 26, 23, L"...");
    btnSchedule->SetHint(L"Browse files");
    btnSchedule->SetAnchors(TAnchorSet{akRight, akBottom});
    label(L"lbUser", 306, L"Windows User:");
    field(edUser, L"edUser", 306, 440);
    edUser->FReadOnly = true;
    label(L"lbConn", 336, L"Connection:");
    // Each connection with its database kind's picture.
    auto* conns = NewControl<TIconComboBox>(this, this, L"cbConn", 112, 336, 410, 23);
    conns->images = DbKindImages();
    // The row number is used as the index of the connection, which holds because FillConnections
    // adds one row per connection in order. -1 stands for no picture.
    conns->ImageOf = [](int item) {
        TPrefsRoot* root = RootOf(Prj());
        if (!root || !root->conns || item < 0 || item >= root->conns->Count()) return -1;
        auto* c = dynamic_cast<TConnectPref*>(root->conns->Kid(item));
        return c ? int(c->dbType) : -1;
    };
    cbConn = conns;
    cbConn->SetStyle(csDropDownList);
    cbConn->SetAnchors(TAnchorSet{akLeft, akRight, akBottom});
    btnConns = NewControl<TButton>(this, this, L"btnConns", 526, 336, 26, 23, L"...");
    btnConns->SetHint(L"Browse files");
    btnConns->SetAnchors(TAnchorSet{akRight, akBottom});
    btnConns->OnClick = [this](TObject*) { btnConnsClick(); };
    btnOk = NewControl<TButton>(this, this, L"btnOk", 396, 362, 75, 25, L"OK");
    btnOk->SetDefault(true);
    btnOk->SetEnabled(false);
    btnApply = NewControl<TButton>(this, this, L"btnApply", 477, 362, 75, 25, L"Cancel");
    for (TButton* b : {btnOk, btnApply}) b->SetAnchors(TAnchorSet{akRight, akBottom});

    // Rows start out checked, so a newly filled list takes part in the job until the user unchecks
    // something.
    itemList->Model().OnInitNode = [](TVirtualTree&, PVirtualNode, TNodeInit& init) {
        init.checkType = ctCheckBox;
        init.checkState = csCheckedNormal;
    };
    itemList->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) -> std::wstring {
        // SetItems replaces the list before it clears the old rows, so a row may briefly have no
        // item behind it; it then shows as empty.
        if (!FItems || int(n->Index()) >= FItems->GetCount()) return L"";
        TSCSDBTreeItem* it = FItems->GetItem(int(n->Index()));
        switch (it->FNodeType) {
            case nt_Database:
                return c == 0 ? DecodeFileName(it->name) : c == 1 ? L"Database" : L"";
            case nt_Type:
                return c == 0                       ? it->name
                       : c == 1                     ? L"Folder"
                       : c == 3 && it->ParentItem() ? it->ParentItem()->DisplayName()
                                                    : L"";
            default:
                return c == 0   ? DecodeFileName(it->short_name)
                       : c == 1 ? SCSObjectTypeName(it->obj_type, true)
                       : c == 2 ? ExtractSchemaName(it->name)
                                : DecodeFileName(it->db_name());
        }
    };
    itemList->OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        if (!FItems || int(n->Index()) >= FItems->GetCount()) return;
        TSCSDBTreeItem* it = FItems->GetItem(int(n->Index()));
        DrawScsTreeImage(dc, r,
                         it->FNodeType == nt_Database ? 3
                         : it->FNodeType == nt_Type   ? 13
                                                      : int(it->obj_type) + 3,
                         -1, false);
    };
    itemList->Model().OnChecked = [this](TVirtualTree&, PVirtualNode) { EnableOk(); };
    edTaskName->OnChange = [this](TObject*) { EnableOk(); };
    // While empty and not being typed in, the name says what it is for in grey; the text itself
    // stays empty, so no placeholder ever becomes a task's name.
    ::SendMessageW(edTaskName->Handle(), EM_SETCUEBANNER, FALSE,
                   reinterpret_cast<LPARAM>(L"<Enter Windows Task Name Here>"));
    cbOperation->OnSelect = [this](TObject*) { EnableOk(); };
    // The dialog edits the shared settings by reference, and the text is rebuilt only when it
    // reports acceptance. It is given at most one connection, the selected one.
    btnSchedule->OnClick = [this](TObject*) {
        TSchedulePars& p = SCSSchedulePars();
        std::vector<std::wstring> conns;
        if (cbConn->ItemIndex() >= 0) conns.push_back(cbConn->Items()->Get(cbConn->ItemIndex()));
        if (ScheduleDlg(p, Handle(), conns)) edSchedule->SetText(Describe(p));
    };
    // The name and user are written into the shared settings just before the task is created. On
    // failure the error is shown and the form stays open with its input intact, so the user can
    // correct it and retry.
    btnOk->OnClick = [this](TObject*) {
        TSchedulePars& p = SCSSchedulePars();
        p.taskName = edTaskName->GetText();
        p.userName = edUser->GetText();
        std::wstring error;
        if (CreateScheduleQVC(p, JobText(), true, error))
            Close();
        else
            ScsUi().Error(error);
    };
    btnApply->OnClick = [this](TObject*) { Close(); };
    // The form leaves the project's list of windows before it is closed, undoing the AddFrom made
    // in the constructor.
    OnClose = [this](TObject*, TCloseAction& a) {
        if (TSCSProject* p = Prj()) p->RemoveFrom(this);
        CloseForm(a);
    };
    InitForm(reinterpret_cast<TBaseForm**>(&gSchedule), L"Schedule Repository Updates", bfSaveState);
    if (TSCSProject* p = Prj()) p->AddFrom(this);
    TSCSProject* p = Prj();
    // Starts on the connection named like the project's own; if there is none of that name,
    // nothing is selected.
    FillConnections(p && p->am && p->am->pref ? p->am->pref->FCaption : L"");
    edUser->SetText(GetDomainUserName());
    edSchedule->SetText(Describe(SCSSchedulePars()));
}

// Unregisters here as well, because ShowSCSSchedule deletes a form with its close handler removed.
// The comparison keeps a dying form from clearing a pointer to another one.
TfmSCSSchedule::~TfmSCSSchedule() {
    if (TSCSProject* p = Prj()) p->RemoveFrom(this);
    if (gSchedule == this) gSchedule = nullptr;
}

// The rows are counted from the new list, and a null list leaves none. OK is re-evaluated last,
// since the checks it depends on have just been replaced.
void TfmSCSSchedule::SetItems(const IDBItemList& its) {
    FItems = its;
    itemList->Model().Clear();
    itemList->Model().SetRootNodeCount(its ? unsigned(its->GetCount()) : 0);
    itemList->Invalidate();
    EnableOk();
}

// Selects by caption, not by position. With equal captions the last one wins: for A, B, B and the
// caption B the selection is 2. Without a match it is -1.
void TfmSCSSchedule::FillConnections(const std::wstring& caption) {
    cbConn->Items()->Clear();
    int sel = -1;
    if (TPrefsRoot* root = RootOf(Prj()); root && root->conns)
        for (int i = 0; i < root->conns->Count(); ++i) {
            const std::wstring c = root->conns->Kid(i)->FCaption;
            cbConn->Items()->Add(c);
            if (c == caption) sel = i;
        }
    cbConn->SetItemIndex(sel);
}

void TfmSCSSchedule::btnConnsClick() {
    IOptionsDialog* dialog = OptionsDialog();
    if (!dialog || !dialog->ShowOptions(kOptionsDbConnections)) {
        ScsUi().Error(L"The options dialog could not be opened.");
        return;
    }
    // The caption is remembered because merging can change the positions in the list.
    const std::wstring chosen = cbConn->ItemIndex() >= 0 ? cbConn->Items()->Get(cbConn->ItemIndex()) : L"";
    // What the dialog wrote, read fresh and merged into the project's connections.
    if (TPrefsRoot* root = RootOf(Prj()); root && root->conns) {
        // The file is loaded into a separate object, so a failed read leaves the project's
        // connections as they were. If the load reports damage, the merge is skipped but the list
        // is still refilled from what the project holds.
        TPrefsRoot fresh(root->raw_file);
        try {
            fresh.Load();
        } catch (const std::exception& e) {
            ScsUi().Error(ExceptionText(e));
            return;
        }
        if (fresh.conns && fresh.damage.empty()) root->conns->Merge(fresh.conns.get());
    }
    FillConnections(chosen);
    EnableOk();
}

// OK needs at least one checked row, a selected operation and a task name that is more than
// blanks. The scan stops at the first checked row.
void TfmSCSSchedule::EnableOk() {
    bool checked = false;
    for (unsigned i = 0; i < itemList->Model().RootNodeCount() && !checked; ++i)
        checked = itemList->Model().CheckState(itemList->Model().Child(nullptr, i)) == csCheckedNormal;
    btnOk->SetEnabled(checked && cbOperation->ItemIndex() >= 0 && !TrimStr(edTaskName->GetText()).empty());
}

// Collects the paths of the checked rows, row i standing for item i. Without a selected operation
// the first one is used, though EnableOk keeps OK disabled in that state. A missing project or
// connection becomes an empty string.
std::wstring TfmSCSSchedule::JobText() {
    TSCSProject* p = Prj();
    std::vector<std::wstring> paths;
    for (unsigned i = 0; FItems && i < itemList->Model().RootNodeCount(); ++i)
        if (itemList->Model().CheckState(itemList->Model().Child(nullptr, i)) == csCheckedNormal)
            paths.push_back(FItems->GetItem(int(i))->Path());
    const int op = cbOperation->ItemIndex() < 0 ? 0 : cbOperation->ItemIndex();
    return ScsScheduleJobText(p ? p->pref->FCaption : L"", kScsScheduleOps[op].code, paths,
                              p && p->am && p->am->pref ? p->am->pref->FCaption : L"",
                              cbConn->ItemIndex() >= 0 ? cbConn->Items()->Get(cbConn->ItemIndex()) : L"");
}

void ShowSCSSchedule(const IDBItemList& items, bool fromDatabase) {
    if (gSchedule) {
        // The close handler is dropped and the form deleted directly; its destructor does the
        // unregistering and resets the pointer before the new form is constructed.
        gSchedule->OnClose = nullptr;
        delete gSchedule;
    }
    auto* f = new TfmSCSSchedule(nullptr);
    f->SetItems(items);
    f->cbOperation->SetItemIndex(fromDatabase ? 1 : 0);
    // SetItems already ran this check, but before an operation was selected, so it has to be
    // repeated.
    f->EnableOk();
    f->Show();
}

TfmSCSSchedule* OpenSCSSchedule() { return gSchedule; }

} // namespace qv
