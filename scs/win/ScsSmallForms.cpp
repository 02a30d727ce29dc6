/*
 * Builds three source-control dialogs: picking files to lock, naming a new folder and confirming
 * deletions. The two list dialogs keep a rows vector beside a virtual tree whose callbacks look a
 * row up by node index, so rows and the node count must change together. OK clones the checked
 * items into a new list and starts a task with it, or for a folder calls the project directly, and
 * then closes the form. One pointer per dialog names the open form, and the project is told when a
 * form opens, closes or is destroyed.
 */
#include "scs/win/ScsSmallForms.h"

#include <algorithm>

#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"
#include "scs/win/ScsBrowserForm.h"

namespace qv {

namespace {

// No line here assigns a form to these pointers directly: Common hands their address to InitForm.
// A destructor clears its pointer only if it still names that same form, so an older form going
// away does not hide a newer one.
TfmSCSRepLock* gLock = nullptr;
TfmSCSCreateFolder* gCreate = nullptr;
TfmSCSDeleteItems* gDelete = nullptr;

// May be null, so callers test the result before they use it.
TSCSProject* Prj() { return SCSProject.load(); }

// Cuts at each slash and keeps empty parts, so there is at least one part even for empty text.
// "db/Tables/dbo.Orders.sql" gives three parts, "db/" gives two with the second empty.
std::vector<std::wstring> Split(const std::wstring& s) {
    std::vector<std::wstring> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(L'/', from);
        parts.push_back(s.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos) return parts;
        from = at + 1;
    }
}

// w is the client width and y the top of the buttons. With w = 560, OK starts at 394 and ends at
// 469, Cancel runs from 477 to 552, which leaves gaps of 8 between them and at the right edge.
void Buttons(TBaseForm* f, TButton*& ok, TButton*& cancel, int w, int y) {
    ok = NewControl<TButton>(f, f, L"btnOk", w - 166, y, 75, 25, L"OK");
    ok->SetDefault(true);
    cancel = NewControl<TButton>(f, f, L"btnCancel", w - 83, y, 75, 25, L"Cancel");
    for (TButton* b : {ok, cancel}) b->SetAnchors(TAnchorSet{akRight, akBottom});
    cancel->OnClick = [f](TObject*) { f->Close(); };
}

// The wiring the three dialogs share. It is a template because the pointer to the open form has a
// different type for each dialog. Constructors call it after their controls exist.
template <class F>
void Common(F* f, F*& var, const wchar_t* caption) {
    // The form must see keys before its focused control does, or Escape typed in a memo or edit
    // would not reach the handler below.
    f->FKeyPreview = true;
    f->OnKeyDown = [f](TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE) f->Close();
    };
    // The project forgets the form before CloseForm decides what becomes of it. The destructors
    // repeat RemoveFrom for a form that is destroyed without passing through here.
    f->OnClose = [f](TObject*, TCloseAction& a) {
        if (TSCSProject* p = Prj()) p->RemoveFrom(f);
        f->CloseForm(a);
    };
    f->InitForm(reinterpret_cast<TBaseForm**>(&var), caption, bfSaveState);
    if (TSCSProject* p = Prj()) p->AddFrom(f);
}

} // namespace

// ---- Lock Files

QV_IMPLEMENT_CLASS(TfmSCSRepLock);
void TfmSCSRepLock::DefineProps(TClassBuilder<TfmSCSRepLock>&) {}

// Builds the dialog in its waiting state: the tree is hidden and the label shows in its place
// until SetEngineItems brings the list.
TfmSCSRepLock::TfmSCSRepLock(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSRepLock");
    SetPosition(poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(360);
    NewControl<TLabel>(this, this, L"lbMessage", 8, 8, 540, 15,
                       L"Enter a message describing why you are locking the file(s):");
    mmMessage = NewControl<TMemo>(this, this, L"mmMessage", 8, 26, 544, 60);
    mmMessage->SetAnchors(TAnchorSet{akLeft, akTop, akRight});
    lvFiles = NewControl<TVirtualStringTree>(this, this, L"lvFiles", 8, 94, 544, 220);
    lvFiles->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    for (auto [c, w] : {std::pair{L"Object name", 150},
                        {L"Type", 80},
                        {L"Schema", 80},
                        {L"Database", 80},
                        {L"Lock", 60},
                        {L"Locker", 80}})
        lvFiles->AddColumn(c, w);
    lvFiles->FIndent = 0;
    lvFiles->FImageWidth = 16;
    lvFiles->SetVisible(false);
    lblInfo = NewControl<TLabel>(this, this, L"lblInfo", 8, 190, 544, 15, L"");
    lblInfo->FAutoSize = false;
    lblInfo->SetBounds(8, 190, 544, 15);
    cbSelect = NewControl<TCheckBox>(this, this, L"cbSelect", 10, 328, 140, 20, L"Select/Deselect All");
    cbSelect->SetAnchors(TAnchorSet{akLeft, akBottom});
    Buttons(this, btnOk, btnCancel, 560, 326);
    // Files that are already locked start unchecked, the others checked. The index test covers a
    // node that outlives its row.
    lvFiles->Model().OnInitNode = [this](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
        init.checkType = ctCheckBox;
        if (n->Index() < rows.size())
            init.checkState = rows[n->Index()]->is_locked ? csUncheckedNormal : csCheckedNormal;
    };
    lvFiles->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) -> std::wstring {
        if (n->Index() >= rows.size()) return L"";
        const TSCSEngineItem& it = *rows[n->Index()];
        // parts[1] and parts[2] exist because FillFilesList admits only names of exactly three
        // parts.
        const auto parts = Split(it.name);
        const std::wstring& file = parts[2];
        // The object name lies between the first and the last dot: "dbo.a.b.sql" has them at 3 and
        // 7 and shows "a.b". With a single dot both searches meet, and all text after it is shown;
        // with none, the whole file name is.
        const size_t dot = file.find(L'.'), ext = file.rfind(L'.');
        switch (c) {
            case 0:
                return DecodeFileName(dot == std::wstring::npos
                                          ? file
                                          : file.substr(dot + 1, ext > dot ? ext - dot - 1 : std::wstring::npos));
            case 1:
                return SCSObjectTypeName(SCSObjectTypeByName(parts[1]));
            case 2:
                return ExtractSchemaName(file);
            case 3:
                return DecodeFileName(parts[0]);
            case 4:
                return it.is_locked ? L"Locked" : L"";
            default:
                return it.author;
        }
    };
    lvFiles->OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        if (n->Index() < rows.size())
            DrawScsTreeImage(dc, r, int(SCSObjectTypeByName(Split(rows[n->Index()]->name)[1])) + 3, -1, false);
    };
    lvFiles->Model().OnChecked = [this](TVirtualTree&, PVirtualNode) { UpdateLockButtons(); };
    // Applies the box to every row, locked ones included, and then refreshes the buttons once for
    // the whole change.
    cbSelect->OnClick = [this](TObject*) {
        for (unsigned i = 0; i < rows.size(); ++i)
            lvFiles->Model().SetCheckState(lvFiles->Model().Child(nullptr, i),
                                           cbSelect->Checked() ? csCheckedNormal : csUncheckedNormal);
        lvFiles->Invalidate();
        UpdateLockButtons();
    };
    btnOk->OnClick = [this](TObject*) { Ok(); };
    Common(this, gLock, L"Lock Files");
    // Nothing has arrived yet, so this call puts up the searching text and disables OK.
    FillFilesList();
}

TfmSCSRepLock::~TfmSCSRepLock() {
    if (TSCSProject* p = Prj()) p->RemoveFrom(this);
    if (gLock == this) gLock = nullptr;
}

// Takes the result of the search. The arrived flag tells a null or empty list, which means nothing
// can be locked, from a list that is still being looked for.
bool TfmSCSRepLock::SetEngineItems(const ISCSEngineItems& list) {
    target_items = list;
    arrived = true;
    FillFilesList();
    return true;
}

// Rebuilds rows, tree and label from target_items. The rows are plain pointers into that list, so
// target_items must stay held as long as they are in use.
void TfmSCSRepLock::FillFilesList() {
    rows.clear();
    for (int i = 0; target_items && i < target_items->GetCount(); ++i)
        if (Split(target_items->GetItem(i)->name).size() == 3) rows.push_back(target_items->GetItem(i));
    // Orders by the file part alone. Equal file names from different databases or types have no
    // fixed order among themselves, as std::sort is not stable.
    std::sort(rows.begin(), rows.end(),
              [](const TSCSEngineItem* a, const TSCSEngineItem* b) { return Split(a->name)[2] < Split(b->name)[2]; });
    lvFiles->Model().Clear();
    if (!arrived) {
        lblInfo->SetCaption(L"Searching for objects to be locked...");
    } else if (rows.empty()) {
        lblInfo->SetCaption(L"No objects selected which can be locked.");
    } else {
        lblInfo->SetVisible(false);
        lvFiles->SetVisible(true);
        lvFiles->Model().SetRootNodeCount(unsigned(rows.size()));
        // Matches the first check marks of the nodes: one locked file among them starts unchecked,
        // so the box must not claim that all are selected.
        cbSelect->SetChecked(std::none_of(rows.begin(), rows.end(), [](auto* r) { return r->is_locked; }));
    }
    lvFiles->Invalidate();
    UpdateLockButtons();
}

// OK needs at least one checked row, and the loop stops at the first it finds. With no rows both
// controls are disabled.
void TfmSCSRepLock::UpdateLockButtons() {
    bool any = false;
    for (unsigned i = 0; i < rows.size() && !any; ++i)
        any = lvFiles->Model().CheckState(lvFiles->Model().Child(nullptr, i)) == csCheckedNormal;
    btnOk->SetEnabled(any);
    cbSelect->SetEnabled(!rows.empty());
}

// Clones the checked items, so the task works on items of its own and does not depend on the
// dialog's list, which goes with the form. With nothing checked no task starts, but the dialog
// still closes.
void TfmSCSRepLock::Ok() {
    ISCSEngineItems chosen = NewEngineItems();
    for (unsigned i = 0; i < rows.size(); ++i)
        if (lvFiles->Model().CheckState(lvFiles->Model().Child(nullptr, i)) == csCheckedNormal)
            chosen->Add(rows[i]->Clone());
    if (chosen->GetCount() > 0) {
        Trace(L"Repository Browser: Start Lock in repository", 1);
        StartTask<TSCSTask_Lock>(chosen, mmMessage->GetText(), NewProgressEvents(L"Locking in repository"));
    }
    Close();
}

// Makes a new form on each call, whatever gLock holds. The caller keeps the returned interface to
// deliver the list later through SetEngineItems.
IScsWindow* NewRepLockWindow() {
    auto* f = new TfmSCSRepLock(nullptr);
    f->Show();
    return f;
}

TfmSCSRepLock* OpenRepLock() { return gLock; }

// ---- Create Folder

QV_IMPLEMENT_CLASS(TfmSCSCreateFolder);
void TfmSCSCreateFolder::DefineProps(TClassBuilder<TfmSCSCreateFolder>&) {}

TfmSCSCreateFolder::TfmSCSCreateFolder(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSCreateFolder");
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
    SetClientWidth(420);
    SetClientHeight(200);
    NewControl<TLabel>(this, this, L"lbName", 8, 12, 100, 15, L"New Folder Name:");
    edFldName = NewControl<TEdit>(this, this, L"edFldName", 122, 8, 290, 23);
    auto* gb = NewControl<TGroupBox>(this, this, L"gbMessage", 8, 40, 404, 118, L"Log Message");
    memoMsg = NewControl<TMemo>(this, gb, L"memoMsg", 8, 18, 388, 92);
    Buttons(this, btnOk, btnCancel, 420, 166);
    btnOk->SetEnabled(false);
    // A name of blanks alone counts as empty. Ok trims and tests again before it builds the path.
    edFldName->OnChange = [this](TObject*) { btnOk->SetEnabled(!TrimStr(edFldName->GetText()).empty()); };
    btnOk->OnClick = [this](TObject*) { Ok(); };
    // The caption waits for OnShow because ShowCreateFolder sets FPath only after the constructor
    // has run.
    OnShow = [this](TObject*) {
        if (!FPath.empty()) SetCaption(L"Create Folder (" + FPath + L")");
    };
    Common(this, gCreate, L"Create Folder");
}

TfmSCSCreateFolder::~TfmSCSCreateFolder() {
    if (TSCSProject* p = Prj()) p->RemoveFrom(this);
    if (gCreate == this) gCreate = nullptr;
}

void TfmSCSCreateFolder::Ok() {
    const std::wstring name = TrimStr(edFldName->GetText());
    if (name.empty()) return;
    // Joins with exactly one slash: "db/Tables" and "db/Tables/" with the name "New" both give
    // "db/Tables/New". An empty FPath leaves "New" by itself, at the top level.
    const std::wstring path = FPath.empty() ? name : (FPath.back() == L'/' ? FPath : FPath + L"/") + name;
    if (TSCSProject* p = Prj()) p->CreateFolder(path, memoMsg->GetText());
    Close();
}

// An open dialog is only brought forward: it keeps its own folder and typed text, and the new path
// is not used.
void ShowCreateFolder(const std::wstring& path) {
    if (gCreate) {
        gCreate->BringToFront();
        return;
    }
    auto* f = new TfmSCSCreateFolder(nullptr);
    f->FPath = path;
    f->Show();
}

TfmSCSCreateFolder* OpenCreateFolder() { return gCreate; }

// ---- Delete Items

QV_IMPLEMENT_CLASS(TfmSCSDeleteItems);
void TfmSCSDeleteItems::DefineProps(TClassBuilder<TfmSCSDeleteItems>&) {}

TfmSCSDeleteItems::TfmSCSDeleteItems(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSDeleteItems");
    SetPosition(poScreenCenter);
    SetClientWidth(560);
    SetClientHeight(360);
    auto* gbItems = NewControl<TGroupBox>(this, this, L"gbItems", 8, 6, 544, 220, L"Items");
    gbItems->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    lvItems = NewControl<TVirtualStringTree>(this, gbItems, L"lvItems", 8, 18, 528, 194);
    lvItems->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    lvItems->AddColumn(L"Repository Path", 260);
    lvItems->AddColumn(L"Local Path", 260);
    lvItems->FIndent = 0;
    lvItems->FImageWidth = 16;
    auto* gb = NewControl<TGroupBox>(this, this, L"gbMessage", 8, 230, 544, 90, L"Log Message");
    gb->SetAnchors(TAnchorSet{akLeft, akRight, akBottom});
    memoMsg = NewControl<TMemo>(this, gb, L"memoMsg", 8, 18, 528, 64);
    memoMsg->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    Buttons(this, btnOk, btnCancel, 560, 328);
    // OK stays off until SetItems has put at least one row in the list.
    btnOk->SetEnabled(false);
    lvItems->Model().OnInitNode = [](TVirtualTree&, PVirtualNode, TNodeInit& init) {
        init.checkType = ctCheckBox;
        init.checkState = csCheckedNormal;
    };
    lvItems->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) -> std::wstring {
        if (n->Index() >= rows.size()) return L"";
        return c == 0 ? rows[n->Index()].repPath : rows[n->Index()].localPath;
    };
    lvItems->OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        if (n->Index() < rows.size()) DrawScsTreeImage(dc, r, rows[n->Index()].item->is_file ? 12 : 13, -1, false);
    };
    lvItems->Model().OnChecked = [this](TVirtualTree&, PVirtualNode) {
        bool any = false;
        for (unsigned i = 0; i < rows.size() && !any; ++i)
            any = lvItems->Model().CheckState(lvItems->Model().Child(nullptr, i)) == csCheckedNormal;
        btnOk->SetEnabled(any);
    };
    btnOk->OnClick = [this](TObject*) { Ok(); };
    Common(this, gDelete, L"Delete Items");
}

TfmSCSDeleteItems::~TfmSCSDeleteItems() {
    if (TSCSProject* p = Prj()) p->RemoveFrom(this);
    if (gDelete == this) gDelete = nullptr;
}

// Fills the list from the items the project's repository tree knows; others are left out. If there
// is no project or tree, or the lock is not free, the list is empty and OK is disabled. FItems
// holds the list because the rows keep pointers to its items.
void TfmSCSDeleteItems::SetItems(const ISCSEngineItems& items) {
    FItems = items;
    rows.clear();
    TSCSProject* p = Prj();
    // The tree is read only when no writer holds it: the window never waits for it.
    if (p && p->repo_obj_manager && p->repo_obj_manager->TryLock()) {
        for (int i = 0; items && i < items->GetCount(); ++i) {
            TSCSEngineItem* e = items->GetItem(i);
            TSCSRepTreeItem* t = p->repo_obj_manager->FindItemByPath(e->path);
            if (!t) continue;
            // The paths are copied into the row while the lock is held, so no tree node is needed
            // after Unlock. An item that is new locally has no repository path yet, and that
            // column stays blank.
            rows.push_back({e, t->lc_status == olc_new ? L"" : e->path, t->lc_path});
        }
        p->repo_obj_manager->Unlock();
    }
    lvItems->Model().Clear();
    lvItems->Model().SetRootNodeCount(unsigned(rows.size()));
    btnOk->SetEnabled(!rows.empty());
    lvItems->Invalidate();
}

// Works like the lock dialog's Ok: the task receives clones, so closing the form cannot take its
// items away.
void TfmSCSDeleteItems::Ok() {
    ISCSEngineItems chosen = NewEngineItems();
    for (unsigned i = 0; i < rows.size(); ++i)
        if (lvItems->Model().CheckState(lvItems->Model().Child(nullptr, i)) == csCheckedNormal)
            chosen->Add(rows[i].item->Clone());
    if (chosen->GetCount() > 0)
        StartTask<TSCSTask_DeleteFromRepository>(chosen, memoMsg->GetText(),
                                                 NewProgressEvents(L"Deleting objects from repository"));
    Close();
}

void ShowDeleteItems(const ISCSEngineItems& items) {
    if (gDelete) return;
    auto* f = new TfmSCSDeleteItems(nullptr);
    // The rows must be in place before the form shows, since nothing fills them later.
    f->SetItems(items);
    f->Show();
}

TfmSCSDeleteItems* OpenDeleteItems() { return gDelete; }

} // namespace qv
