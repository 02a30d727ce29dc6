/*
 * Shows the records of a planned database commit as rows that can be ticked and reordered, and
 * hands them to the project's WStoDB when confirmed. ShowDBCommit gets the records from the
 * project and sets the first ticks, and ShowDBCommitList puts them into a new dialog. A node's
 * index leads through rows to a record in files_info, so rows must be rebuilt after the records
 * change order or number. Ticks made by the user live in the tree and reach the records only
 * through StoreChecks, which must therefore run before the nodes are rebuilt or the records handed
 * over.
 */
#include "scs/win/ScsDbCommitForm.h"

#include <algorithm>

#include "foundation/MySysUtilsEx.h"
#include "scs/ScsBrowserRules.h"
#include "scs/ScsProject.h"
#include "scs/win/ScsBrowserForm.h"

namespace qv {

namespace {

TfmSCSDBCommit* gDbCommit = nullptr;

// The dialog keeps no project pointer of its own: each use loads the current one and tests it for
// null.
TSCSProject* Prj() { return SCSProject.load(); }

// A date of zero or less gives an empty cell.
std::wstring DateText(TDateTime d) { return d > 0 ? FormatDateTimeText(d, L"yyyy-MM-dd HH:mm") : L""; }

} // namespace

QV_IMPLEMENT_CLASS(TfmSCSDBCommit);
void TfmSCSDBCommit::DefineProps(TClassBuilder<TfmSCSDBCommit>&) {}

TfmSCSDBCommit::TfmSCSDBCommit(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSDBCommit");
    SetPosition(poScreenCenter);
    SetClientWidth(666);
    SetClientHeight(377);
    lvObjects = NewControl<TVirtualStringTree>(this, this, L"lvObjects", 8, 8, 618, 320);
    lvObjects->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    for (auto [c, w] : {std::pair{L"Object", 130},
                        {L"Type", 80},
                        {L"Database", 80},
                        {L"Status", 80},
                        {L"Database Updated", 130},
                        {L"Workspace Updated", 130}})
        lvObjects->AddColumn(c, w);
    lvObjects->FIndent = 0;
    lvObjects->FImageWidth = 16;
    sbMoveUp = NewControl<TButton>(this, this, L"sbMoveUp", 632, 120, 26, 26, L"\u25B2");
    sbMoveUp->SetHint(L"Move Up  (Alt+Up)");
    sbMoveDown = NewControl<TButton>(this, this, L"sbMoveDown", 632, 150, 26, 26, L"\u25BC");
    sbMoveDown->SetHint(L"Move Down  (Alt+Down)");
    for (TButton* b : {sbMoveUp, sbMoveDown}) {
        b->SetAnchors(TAnchorSet{akTop, akRight});
        b->SetEnabled(false);
    }
    cbSelect = NewControl<TCheckBox>(this, this, L"cbSelect", 10, 344, 130, 20, L"Select/Deselect All");
    cbShowSysObjs = NewControl<TCheckBox>(this, this, L"cbShowSysObjs", 150, 344, 140, 20, L"Show System Objects");
    for (TCheckBox* c : {cbSelect, cbShowSysObjs}) c->SetAnchors(TAnchorSet{akLeft, akBottom});
    btnShowDiff = NewControl<TButton>(this, this, L"btnShowDiff", 330, 340, 110, 25, L"Show Differences");
    btnShowDiff->SetEnabled(false);
    btnOk = NewControl<TButton>(this, this, L"btnOk", 500, 340, 75, 25, L"OK");
    btnOk->SetDefault(true);
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 583, 340, 75, 25, L"Cancel");
    for (TButton* b : {btnShowDiff, btnOk, btnCancel}) b->SetAnchors(TAnchorSet{akRight, akBottom});

    // A new node takes its tick from the record, so what StoreChecks saved comes back after a
    // refill. The index test is needed because FillObjectsList and Ok empty rows before they clear
    // the nodes.
    lvObjects->Model().OnInitNode = [this](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
        init.checkType = ctCheckBox;
        if (n->Index() < rows.size())
            init.checkState = files_info[rows[n->Index()]].notSel ? csUncheckedNormal : csCheckedNormal;
    };
    lvObjects->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) -> std::wstring {
        if (n->Index() >= rows.size()) return L"";
        const TFileInfoRecord& r = files_info[rows[n->Index()]];
        switch (c) {
            case 0:
                return DecodeFileName(r.name);
            case 1:
                return SCSObjectTypeName(r.o_type, true);
            case 2:
                return r.db;
            case 3:
                // An object missing in the database reads New whatever its status. OnPaintText
                // tests in the same order, so text and colour agree.
                return !r.in_db                  ? L"New"
                       : r.status == uscConflict ? L"Conflicting"
                       : r.status == uscDelete   ? L"Deleted"
                                                 : L"Modified";
            case 4:
                return DateText(r.db_date);
            default:
                return DateText(r.lc_date);
        }
    };
    lvObjects->OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        if (n->Index() < rows.size()) DrawScsTreeImage(dc, r, int(files_info[rows[n->Index()]].o_type) + 3, -1, false);
    };
    lvObjects->OnPaintText = [this](TVirtualStringTree&, PVirtualNode n, int, TVTTextStyle& st) {
        if (n->Index() >= rows.size()) return;
        const TFileInfoRecord& r = files_info[rows[n->Index()]];
        if (!r.in_db)
            st.color = RGB(0, 0, 255);
        else if (r.status == uscConflict)
            st.color = RGB(255, 0, 0);
        else if (r.status == uscDelete)
            st.color = RGB(128, 0, 128);
    };
    // cur is a row index, not a record index, and -1 means no row. With three rows, row 0 enables
    // only Move Down and row 2 only Move Up.
    lvObjects->OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode n) {
        cur = n ? int(n->Index()) : -1;
        sbMoveUp->SetEnabled(cur > 0);
        sbMoveDown->SetEnabled(cur >= 0 && cur + 1 < int(rows.size()));
        btnShowDiff->SetEnabled(cur >= 0 && files_info[rows[size_t(cur)]].status == uscUpdate);
    };
    cbSelect->OnClick = [this](TObject*) {
        for (unsigned i = 0; i < rows.size(); ++i)
            lvObjects->Model().SetCheckState(lvObjects->Model().Child(nullptr, i),
                                             cbSelect->Checked() ? csCheckedNormal : csUncheckedNormal);
        lvObjects->Invalidate();
    };
    cbShowSysObjs->OnClick = [this](TObject*) {
        // rows still describes the list before the click, so the ticks on screen are saved before
        // the filter changes. System objects that were hidden come up unticked, because
        // StoreChecks marks records without a row as not selected.
        StoreChecks();
        FillObjectsList();
    };
    // A row dragged onto another takes that row's place; dragged below the last row, the end.
    lvObjects->OnDragDrop = [this](TVirtualStringTree&, PVirtualNode source, PVirtualNode target) {
        if (!source || source->Index() >= rows.size()) return;
        cur = int(source->Index());
        MoveSelectedTo(target ? int(target->Index()) : int(rows.size()));
    };
    sbMoveUp->OnClick = [this](TObject*) {
        if (cur > 0) MoveSelectedTo(cur - 1);
    };
    sbMoveDown->OnClick = [this](TObject*) {
        // The target is the row to insert before, counted while the moved row is still in place.
        // Of four rows, row 1 goes before row 3 and ends as row 2.
        if (cur >= 0) MoveSelectedTo(cur + 2);
    };
    btnShowDiff->OnClick = [this](TObject*) {
        TSCSProject* p = Prj();
        if (!p || cur < 0) return;
        const TFileInfoRecord& r = files_info[rows[size_t(cur)]];
        PSCSDBObjectManager tree = p->DbTree();
        // The record only identifies the object; without a tree or a matching entry in it the
        // click does nothing.
        if (TSCSDBTreeItem* d = tree ? tree->FindObject(r.name, r.db, r.o_type) : nullptr) p->ShowDiff(*d);
    };
    btnOk->OnClick = [this](TObject*) {
        if (Ok()) Close();
    };
    btnCancel->OnClick = [this](TObject*) { Close(); };
    // The form sees keys before the focused control does, so Escape also works from within the
    // list.
    FKeyPreview = true;
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE) Close();
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        if (TSCSProject* p = Prj()) p->RemoveFrom(this);
        CloseForm(a);
    };
    InitForm(reinterpret_cast<TBaseForm**>(&gDbCommit), L"Commit Changes to Database", bfSaveState);
    if (TSCSProject* p = Prj()) p->AddFrom(this);
}

TfmSCSDBCommit::~TfmSCSDBCommit() {
    // Needed besides the call in OnClose, since ShowDBCommitList deletes an open dialog after
    // taking that handler away.
    if (TSCSProject* p = Prj()) p->RemoveFrom(this);
    if (gDbCommit == this) gDbCommit = nullptr;
}

int TfmSCSDBCommit::Selected() const { return cur; }

void TfmSCSDBCommit::FillObjectsList() {
    rows.clear();
    for (size_t i = 0; i < files_info.size(); ++i)
        if (!files_info[i].is_system || cbShowSysObjs->Checked()) rows.push_back(i);
    // Dropping the old nodes makes OnInitNode run again for the new order. The position is lost
    // with them, and MoveSelectedTo restores it itself.
    lvObjects->Model().Clear();
    lvObjects->Model().SetRootNodeCount(unsigned(rows.size()));
    cur = -1;
    btnOk->SetEnabled(!rows.empty());
    lvObjects->Invalidate();
}

// Hidden records (system objects while they are not shown) are never applied.
void TfmSCSDBCommit::StoreChecks() {
    for (TFileInfoRecord& r : files_info) r.notSel = true;
    for (unsigned i = 0; i < rows.size(); ++i)
        files_info[rows[i]].notSel =
            lvObjects->Model().CheckState(lvObjects->Model().Child(nullptr, i)) != csCheckedNormal;
}

void TfmSCSDBCommit::MoveSelectedTo(int index) {
    if (cur < 0 || size_t(cur) >= rows.size()) return;
    StoreChecks();
    // The records follow the rows: the commit applies them in this order.
    const size_t from = rows[size_t(cur)];
    // Copied first, because the insertion shifts the records and may reallocate the vector.
    TFileInfoRecord moved = files_info[from];
    const int target = std::min(index, int(rows.size()));
    // Rows skip hidden records, so the row position is turned into a record position. With records
    // A, S (hidden), B, moving A to the end gives to = 3 and the order S, B, A.
    const size_t to = target >= int(rows.size()) ? files_info.size() : rows[size_t(target)];
    files_info.insert(files_info.begin() + std::ptrdiff_t(to), moved);
    // An insertion at or before the old place pushes the original one further, hence from + 1.
    files_info.erase(files_info.begin() + std::ptrdiff_t(to <= from ? from + 1 : from));
    FillObjectsList();
    // Taking the row out from above the target moves the target up by one.
    const int now = target > cur ? target - 1 : target;
    if (now >= 0 && now < int(rows.size())) {
        PVirtualNode n = lvObjects->Model().Child(nullptr, unsigned(now));
        lvObjects->Model().Select(n);
        lvObjects->SetFocusedNode(n);
        cur = now;
    }
}

bool TfmSCSDBCommit::Ok() {
    if (rows.empty()) return true;
    StoreChecks();
    // Asked while the records are still here, so that No leaves the list and its ticks usable.
    const std::wstring warning = TableDropWarning(files_info);
    if (!warning.empty() && ScsUi().Ask(warning, L"Warning", scsmb::YesNo | scsmb::IconWarning) != scsmb::IdYes)
        return false;
    if (TSCSProject* p = Prj()) p->WStoDB(std::move(files_info), cbShowSysObjs->Checked(), tdAsk);
    // The records were moved away, so the row indexes into them must go too.
    files_info.clear();
    rows.clear();
    lvObjects->Model().Clear();
    return true;
}

void ShowDBCommitList(std::vector<TFileInfoRecord> files, bool showSystem) {
    if (gDbCommit) {
        gDbCommit->OnClose = nullptr;
        delete gDbCommit;
    }
    auto* f = new TfmSCSDBCommit(nullptr);
    f->files_info = std::move(files);
    // The records and the check box are set before the fill, which reads both.
    f->cbShowSysObjs->SetChecked(showSystem);
    f->FillObjectsList();
    f->Show();
}

bool ShowDBCommit(const IDBItemList& items, bool showSystem) {
    TSCSProject* p = Prj();
    if (!p) return false;
    std::vector<TFileInfoRecord> files;
    p->PrepareDBCommit(items, files);
    if (files.empty()) return false;
    // New objects and plain updates start ticked; an existing object in conflict or marked deleted
    // starts unticked, so the user has to choose it.
    for (TFileInfoRecord& r : files) r.notSel = r.in_db && r.status != uscUpdate;
    ShowDBCommitList(std::move(files), showSystem);
    return true;
}

TfmSCSDBCommit* OpenDBCommit() { return gDbCommit; }

} // namespace qv
