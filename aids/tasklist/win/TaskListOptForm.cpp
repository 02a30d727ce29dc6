// The task list's options dialog.
#include "aids/tasklist/win/TaskListOptForm.h"

#include <commctrl.h>

#include "aids/tasklist/TaskStore.h"
#include "aids/tasklist/win/TaskListPan.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "assist/cache/AssistCache.h"
#include "explorer/win/SelectDialogs.h"
#include "foundation/TextRules.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/Dialogs.h"

namespace qv {

namespace {
// Runs the modal options dialog over the stored task-list settings. ShowTaskListOptions loads the
// options, fills the controls with FromOptions, reads them back with ToOptions once the dialog has
// closed, and after OK saves them and sends the change bits to a running scanner. The control
// handlers collect those bits in changeFlag: 1 for the file settings, 2 for the database ones. The
// plus button for database objects opens a connection tree, and the checked nodes become quoted,
// dotted entries in the list.
TBaseForm* gOptions = nullptr;
// Each SetTaskListObjectChoice call replaces the former function, so the latest setter decides
// which context the dialog gets.
std::function<TTaskObjChoice()> gChoice;

// The test of obj is what lets EntryOf dereference it without checking again.
bool IsDbObjectNode(const TDbTreeNode* d) {
    return d && (d->nodeType == dbeObject || d->nodeType == dbeTblObject) && d->obj;
}

// The entry of a checked node: the names from the connection down.
std::wstring EntryOf(TDbTreeModel& m, PVirtualNode node) {
    std::wstring text;
    bool dbPassed = false;
    // The walk goes from the node up to the root, so each name is put in front of what is there.
    // View V1 in schema dbo of database Sales on srv grows from "V1" to "dbo"."V1" and ends as
    // "srv"."Sales"."dbo"."V1".
    for (PVirtualNode n = node; n; n = n->Parent()) {
        const TDbTreeNode* d = m.NodeData(n);
        if (!d || !(IsDbObjectNode(d) || d->nodeType == dbeConnection)) continue; // folders
        if (!text.empty()) text = L"." + text;
        std::wstring name;
        if (d->nodeType == dbeConnection) {
            // Without a database level the second part would be missing, so a fixed name fills it:
            // "dbo"."V1" under srv becomes "srv"."Database"."dbo"."V1". An entry for the
            // connection alone gets no such part, as text is still empty.
            if (!text.empty() && !dbPassed) text = L".\"Database\"" + text;
            const int c = m.NodeConnection(n);
            name = c >= 0 && size_t(c) < m.Connections().size() ? m.Connections()[size_t(c)].caption : m.NodeName(n);
        } else {
            name = d->obj->name();
            if (d->obj->OType() == otDatabase) {
                dbPassed = true;
                // A placeholder database gets the same fixed name as a missing one, so both kinds
                // of server give entries of the same form.
                if (EqualIdentText(name, L"noDB")) name = L"Database";
            }
        }
        text = L"\"" + name + L"\"" + text;
    }
    return text;
}

void WalkChecks(TDbTreeModel& m, PVirtualNode parent, std::vector<std::wstring>& out) {
    TVirtualTree& t = m.Tree();
    const unsigned n = t.ChildCount(parent);
    for (unsigned i = 0; i < n; ++i) {
        PVirtualNode node = t.Child(parent, i);
        if (!node) continue;
        const TCheckState st = t.CheckState(node);
        // Skipping an unchecked node skips its whole subtree too, so a partly checked parent must
        // not be reported as unchecked.
        if (st == csUncheckedNormal) continue;
        const TDbTreeNode* d = m.NodeData(node);
        if (st == csCheckedNormal && IsDbObjectNode(d))
            out.push_back(EntryOf(m, node));
        else
            WalkChecks(m, node, out);
    }
}
} // namespace

void SetTaskListObjectChoice(std::function<TTaskObjChoice()> choice) { gChoice = std::move(choice); }

std::vector<std::wstring> TaskScanEntriesOf(TDbTreeModel& tree) {
    std::vector<std::wstring> out;
    WalkChecks(tree, nullptr, out);
    return out;
}

QV_IMPLEMENT_CLASS(TfmTaskListOpt);
void TfmTaskListOpt::DefineProps(TClassBuilder<TfmTaskListOpt>&) {}

TfmTaskListOpt::TfmTaskListOpt(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmTaskListOpt");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(440);
    SetClientHeight(476);
    GroupBox1 = NewControl<TGroupBox>(this, this, L"GroupBox1", 8, 6, 424, 214, L"Files");
    Label1 = NewControl<TLabel>(this, GroupBox1, L"Label1", 10, 22, 80, 13, L"Files Filter:");
    edFileFlt = NewControl<TEdit>(this, GroupBox1, L"edFileFlt", 96, 18, 200, 21);
    chbScanSubfld = NewControl<TCheckBox>(this, GroupBox1, L"chbScanSubfld", 306, 20, 110, 17, L"Scan Subfolders");
    lblFolders = NewControl<TLabel>(this, GroupBox1, L"lblFolders", 10, 48, 120, 13, L"Source Folders:");
    lvFolders = NewControl<TListView>(this, GroupBox1, L"lvFolders", 10, 64, 372, 112);
    lvFolders->AddColumn(L"", 350);
    lvFolders->FShowColumnHeaders = false;
    sbNewFld = NewControl<TButton>(this, GroupBox1, L"sbNewFld", 388, 64, 26, 24, L"+");
    sbDelFld = NewControl<TButton>(this, GroupBox1, L"sbDelFld", 388, 92, 26, 24, L"-");
    Label2 =
        NewControl<TLabel>(this, GroupBox1, L"Label2", 10, 186, 240, 13, L"Minimal Time between Scanning (seconds)");
    edFileDelay = NewControl<TEdit>(this, GroupBox1, L"edFileDelay", 256, 182, 60, 21);
    GroupBox2 = NewControl<TGroupBox>(this, this, L"GroupBox2", 8, 226, 424, 190, L"Database Objects");
    lblSchemas = NewControl<TLabel>(this, GroupBox2, L"lblSchemas", 10, 22, 120, 13, L"Database Objects:");
    lvSchemas = NewControl<TListView>(this, GroupBox2, L"lvSchemas", 10, 38, 372, 100);
    lvSchemas->AddColumn(L"", 350);
    lvSchemas->FShowColumnHeaders = false;
    sbNewSch = NewControl<TButton>(this, GroupBox2, L"sbNewSch", 388, 38, 26, 24, L"+");
    sbDelSch = NewControl<TButton>(this, GroupBox2, L"sbDelSch", 388, 66, 26, 24, L"-");
    Label3 =
        NewControl<TLabel>(this, GroupBox2, L"Label3", 10, 150, 240, 13, L"Minimal Time between Scanning (seconds)");
    edDBDelay = NewControl<TEdit>(this, GroupBox2, L"edDBDelay", 256, 146, 60, 21);
    chbSystemObj = NewControl<TCheckBox>(this, GroupBox2, L"chbSystemObj", 10, 168, 200, 17, L"Scan System Objects");
    chbAutoUpdate = NewControl<TCheckBox>(this, this, L"chbAutoUpdate", 12, 422, 420, 17,
                                          L"Update when Opening \"Tasks and Reminders\" Tool");
    btnOK = NewControl<TButton>(this, this, L"btnOK", 276, 444, 75, 25, L"OK");
    btnOK->SetDefault(true);
    btnOK->FModalResult = mrOk;
    btnClose = NewControl<TButton>(this, this, L"btnClose", 357, 444, 75, 25, L"Cancel");
    btnClose->FCancel = true;
    btnClose->FModalResult = mrCancel;
    sbNewFld->SetHint(L"Add new folder");
    sbDelFld->SetHint(L"Delete selected folder");
    sbNewSch->SetHint(L"Add new schema");
    sbDelSch->SetHint(L"Delete selected schema");
    // One column without a header: the lists hold one path or entry a row.
    for (TListView* lv : {lvFolders, lvSchemas})
        if (lv->HandleAllocated())
            ::SetWindowLongPtrW(lv->Handle(), GWL_STYLE,
                                ::GetWindowLongPtrW(lv->Handle(), GWL_STYLE) | LVS_NOCOLUMNHEADER);
    InitForm(&gOptions, L"Tasks and Reminders Options", 0);

    // These handlers cover the filter, the sub-folder box and the system-objects box. The two
    // delays and the automatic update have no handler, so changing just those is saved but leaves
    // changeFlag at 0.
    edFileFlt->OnChange = [this](TObject*) { changeFlag |= 1; };
    chbScanSubfld->OnClick = [this](TObject*) { changeFlag |= 1; };
    chbSystemObj->OnClick = [this](TObject*) { changeFlag |= 2; };
    lvFolders->OnClick = [this](TObject*) { EnableCtrls(); };
    lvSchemas->OnClick = [this](TObject*) { EnableCtrls(); };
    sbNewFld->OnClick = [this](TObject*) {
        std::wstring folder;
        if (SelectDirectory(L"Select Source Fiolder", folder) && !folder.empty()) {
            if (folder.back() != L'\\') folder += L'\\';
            AddFolder(folder);
            changeFlag |= 1;
        }
    };
    sbDelFld->OnClick = [this](TObject*) { DelItems(lvFolders, 1); };
    sbNewSch->OnClick = [this](TObject*) {
        if (OpenSelMultiConnObjsDialog()) return; // one at a time
        TTaskObjChoice c = gChoice ? gChoice() : TTaskObjChoice{};
        // ctx points into the local c; moving conns out on the next line leaves ctx and ctxConn
        // untouched.
        const TDbTreeContext* ctx = c.ctx ? &*c.ctx : nullptr;
        SelectMultiConnObjects(std::move(c.conns), c.ctxConn, ctx,
                               ObjBit(otView) | ObjBit(otProc) | ObjBit(otFunc) | ObjBit(otTblFunc),
                               [this](TDbTreeModel& m) {
                                   for (const std::wstring& e : TaskScanEntriesOf(m)) {
                                       AddEntry(e);
                                       // Set inside the loop, so confirming the tree with nothing
                                       // checked records no change.
                                       changeFlag |= 2;
                                   }
                                   EnableCtrls();
                               });
    };
    sbDelSch->OnClick = [this](TObject*) { DelItems(lvSchemas, 2); };
    OnCloseQuery = [this](TObject*, bool& canClose) {
        // Cancel closes the dialog even with a bad delay, because nothing is saved then.
        if (ModalResult() != mrOk) return;
        const int bad = ToOptions().InvalidDelay();
        if (!bad) return;
        canClose = false;
        // InvalidDelay gives 0 when there is nothing to object to, 1 for the file delay and
        // another value for the database delay; the focus goes to the field at fault and the
        // dialog stays open.
        TEdit* e = bad == 1 ? edFileDelay : edDBDelay;
        if (e->HandleAllocated()) ::SetFocus(e->Handle());
        ::MessageBoxW(Handle(), L"Invalid time value.", L"Error", MB_OK | MB_ICONERROR);
    };
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
}

// Meant for a freshly made form: the folders and entries are appended without clearing the lists,
// so a second call would show them twice.
void TfmTaskListOpt::FromOptions(const TTaskListOptions& o) {
    chbAutoUpdate->SetChecked(o.autoUpdate);
    chbScanSubfld->SetChecked(o.subfolders);
    edFileFlt->SetText(o.filter);
    edFileDelay->SetText(o.fileDelay);
    edDBDelay->SetText(o.dbDelay);
    chbSystemObj->SetChecked(o.sysObjects);
    for (const std::wstring& f : o.folders) AddFolder(f);
    for (const std::wstring& e : o.entries) AddEntry(e);
    changeFlag = 0; // filling the controls is no change
    EnableCtrls();
}

// The delays are taken as raw text, which lets OnCloseQuery check exactly what was typed before
// anything is stored.
TTaskListOptions TfmTaskListOpt::ToOptions() const {
    TTaskListOptions o;
    o.autoUpdate = chbAutoUpdate->Checked();
    o.subfolders = chbScanSubfld->Checked();
    o.filter = edFileFlt->GetText();
    o.fileDelay = edFileDelay->GetText();
    o.dbDelay = edDBDelay->GetText();
    o.sysObjects = chbSystemObj->Checked();
    for (int i = 0; i < lvFolders->ItemCount(); ++i) o.folders.push_back(lvFolders->Items(i)->Caption);
    for (int i = 0; i < lvSchemas->ItemCount(); ++i) o.entries.push_back(lvSchemas->Items(i)->Caption);
    o.changeFlag = changeFlag;
    return o;
}

// Each delete button follows the selection of its own list, so this has to run after the selection
// may have changed.
void TfmTaskListOpt::EnableCtrls() {
    sbDelSch->SetEnabled(lvSchemas->Selected() != nullptr);
    sbDelFld->SetEnabled(lvFolders->Selected() != nullptr);
}

void TfmTaskListOpt::DelItems(TListView* lv, unsigned bit) {
    const int i = lv->ItemIndex();
    if (i < 0) return;
    lv->DeleteItem(i);
    changeFlag |= bit;
    // The index now belongs to the next row. Deleting index 2 of three rows leaves two, so index 1
    // is selected; deleting the last remaining row gives -1, no selection. This comes before
    // EnableCtrls so that the buttons reflect the new selection.
    lv->SetItemIndex(i < lv->ItemCount() ? i : lv->ItemCount() - 1);
    EnableCtrls();
}

void TfmTaskListOpt::AddFolder(const std::wstring& folder) { lvFolders->AddItem(folder)->ImageIndex = 0; }

void TfmTaskListOpt::AddEntry(const std::wstring& entry) {
    lvSchemas->AddItem(entry)->ImageIndex = TTaskListOptions::EntryParts(entry);
}

// The cast relies on gOptions being handed to InitForm by this class's constructor alone.
TfmTaskListOpt* OpenTaskListOptions() { return static_cast<TfmTaskListOpt*>(gOptions); }

bool ShowTaskListOptions(const std::wstring& dir, HWND sender) {
    auto* f = new TfmTaskListOpt(nullptr);
    TTaskListOptions o;
    o.Load(dir);
    f->FromOptions(o);
    const bool ok = f->ShowModal() == mrOk;
    // Read before the form is deleted, since the values live in its controls.
    const TTaskListOptions chosen = f->ToOptions();
    delete f;
    if (!ok) return false;
    try {
        chosen.Save(dir);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return true; // nothing goes to the scanner
    }
    // The scanner is not started for this: without a running one the saved settings simply wait in
    // the store. The message goes out even when no bit is set.
    SendToTaskListScanner(0, intptr_t(chosen.changeFlag), false, sender);
    return true;
}

} // namespace qv
