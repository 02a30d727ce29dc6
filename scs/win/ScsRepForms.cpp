/*
 * Shows the pending changes to commit, the history of a path and the result of a comparison, each
 * in a window of its own. A window takes ownership of the list handed to it, and its tree reads
 * that list by node index through callbacks. Moving the focus decides which buttons are enabled;
 * the buttons then ask the project for a diff or a history, or start the commit task. Each window
 * joins the project when it is made and leaves it on closing and again on destruction.
 */
#include "scs/win/ScsRepForms.h"

#include <algorithm>

#include "foundation/Global.h"
#include "foundation/SysSeams.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "scs/ScsBrowserRules.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"
#include "ui/win/SplitterEx.h"
#include "scs/win/ScsBrowserForm.h"

namespace qv {

namespace {

// InitForm is handed the address of this pointer, and of gHistory below, and the destructors clear
// them. Compare windows can be open side by side, so they are kept in a list.
TfmSCSRepCommit* gCommit = nullptr;
TfmSCSRepViewHistory* gHistory = nullptr;
std::vector<TfmSCSCompare*> gCompares;

// Read afresh at each use and null when no project is open, so the result has to be tested before
// use.
TSCSProject* Prj() { return SCSProject.load(); }

// A date of zero or less counts as unknown and gives an empty cell.
std::wstring DateText(TDateTime d) { return d > 0 ? FormatDateTimeText(d, L"yyyy-MM-dd HH:mm") : L""; }

// Cuts at either slash and keeps empty parts: "/a/b" gives "", "a", "b". There is at least one
// part even for an empty path, so callers may use back() untested. They count from the end: the
// file last, its type folder before it, the database before that.
std::vector<std::wstring> SplitPath(const std::wstring& path) {
    std::vector<std::wstring> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = path.find_first_of(L"/\\", from);
        parts.push_back(path.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos) return parts;
        from = at + 1;
    }
}

// The picture of an object kind by its type folder's name (7: a folder of no object kind).
int KindImage(const std::wstring& folder) {
    const TSCSObjectType t = SCSObjectTypeByName(folder);
    // The pictures of object kinds start 3 after the kind's value, an offset the compare window
    // uses as well; any other folder gets picture 13.
    return IsObjectKind(t) ? int(t) + 3 : 13;
}

// The size given here is provisional: callers set the bounds themselves. The image width leaves
// room for the picture that OnDrawImage paints.
TVirtualStringTree* NewList(TComponent* owner, TWinControl* parent, const wchar_t* name,
                            std::initializer_list<std::pair<const wchar_t*, int>> cols) {
    auto* tv = NewControl<TVirtualStringTree>(owner, parent, name, 0, 0, 100, 100);
    for (auto& [c, w] : cols) tv->AddColumn(c, w);
    tv->FIndent = 0;
    tv->FImageWidth = 16;
    return tv;
}

// The extension is cut before decoding, so the dot looked for is one of the file name as stored:
// "Shop/Tables/dbo.Orders.sql" gives "dbo.Orders", which is then decoded.
std::wstring FileCaption(const std::wstring& path) {
    const std::wstring name = SplitPath(path).back();
    const size_t dot = name.rfind(L'.');
    return DecodeFileName(dot == std::wstring::npos ? name : name.substr(0, dot));
}

} // namespace

// Paints a small green triangle in the upper left corner of the cell, 4 pixels along each edge.
void DrawStatusMark(HDC dc, const RECT& cell) {
    const POINT pts[3] = {{cell.left + 1, cell.top + 1}, {cell.left + 5, cell.top + 1}, {cell.left + 1, cell.top + 5}};
    HBRUSH b = ::CreateSolidBrush(RGB(0, 255, 0));
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    // The former brush and pen are kept to be selected back: a GDI object must not be deleted
    // while a device context still holds it.
    HGDIOBJ ob = ::SelectObject(dc, b), op = ::SelectObject(dc, pen);
    ::Polygon(dc, pts, 3);
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(b);
    ::DeleteObject(pen);
}

// ---- commit window

QV_IMPLEMENT_CLASS(TfmSCSRepCommit);
void TfmSCSRepCommit::DefineProps(TClassBuilder<TfmSCSRepCommit>&) {}

// Builds the window without its data. The list of changes comes later through SetStatusList, and
// until then the label tells the user to wait.
TfmSCSRepCommit::TfmSCSRepCommit(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSRepCommit");
    SetPosition(poScreenCenter);
    SetClientWidth(607);
    SetClientHeight(345);
    // The comments above the changes, the splitter between them: the comments keep their height
    // when the window is resized, the changes take the rest, neither drags below 40 pixels.
    pnInfo = NewControl<TPanel>(this, this, L"pnInfo", 8, 6, 591, 296);
    pnInfo->FBevelOuter = bvNone;
    pnInfo->FShowCaption = false;
    pnInfo->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    gbComments = NewControl<TGroupBox>(this, pnInfo, L"gbComments", 0, 0, 591, 84, L"Comments:");
    gbComments->SetAlign(alTop);
    mmMessage = NewControl<TMemo>(this, gbComments, L"mmMessage", 8, 18, 575, 58);
    mmMessage->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    // Made as the product's splitter: the base set-up would replace a plain one.
    spInfo = NewControl<TSplitterEx>(this, pnInfo, L"spInfo", 0, 84, 591, 6);
    spInfo->SetAlign(alTop); // a splitter starts aligned left, as tall as the panel
    spInfo->SetBounds(0, 84, 591, 6);
    spInfo->FMinSize = 40;
    gbChanges = NewControl<TGroupBox>(this, pnInfo, L"gbChanges", 0, 90, 591, 206, L"Changes made:");
    gbChanges->SetAlign(alClient);
    // Both a drag of the splitter and a smaller window can squeeze the changes, so both lead to
    // the same correction.
    spInfo->OnMoved = [this](TObject*) { KeepChangesRoom(); };
    OnResize = [this](TObject*) { KeepChangesRoom(); };
    lvChanges = NewList(this, gbChanges, L"lvChanges",
                        {{L"Name", 130}, {L"Database", 70}, {L"Status", 100}, {L"Lock", 60}, {L"Path", 200}});
    lvChanges->SetBounds(8, 18, 575, 180);
    lvChanges->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    // Lies in the same place as the list; FillChanges shows one of the two and hides the other.
    lblInfo = NewControl<TLabel>(this, gbChanges, L"lblInfo", 8, 90, 575, 32, L"");
    lblInfo->FAutoSize = false;
    lblInfo->SetBounds(8, 90, 575, 32);
    lblInfo->FWordWrap = true;
    lblInfo->SetAnchors(TAnchorSet{akLeft, akTop, akRight});
    cbSelect = NewControl<TCheckBox>(this, this, L"cbSelect", 10, 314, 140, 20, L"Select/Deselect All");
    cbSelect->SetAnchors(TAnchorSet{akLeft, akBottom});
    btnShowDiff = NewControl<TButton>(this, this, L"btnShowDiff", 260, 310, 110, 25, L"Show Differences");
    btnOk = NewControl<TButton>(this, this, L"btnOk", 440, 310, 75, 25, L"OK");
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 524, 310, 75, 25, L"Cancel");
    for (TButton* b : {btnShowDiff, btnOk, btnCancel}) b->SetAnchors(TAnchorSet{akRight, akBottom});
    btnOk->SetDefault(true);
    btnShowDiff->SetEnabled(false);

    // The first tick comes from isUnChecked. From then on the tree's own check state counts: it is
    // not written back to the items, and Ok reads it from the tree.
    lvChanges->Model().OnInitNode = [this](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
        init.checkType = ctCheckBox;
        if (n->Index() < rows.size())
            init.checkState = rows[n->Index()]->isUnChecked ? csUncheckedNormal : csCheckedNormal;
    };
    lvChanges->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) -> std::wstring {
        if (n->Index() >= rows.size()) return L"";
        const TSCSStatusItem& st = *rows[n->Index()];
        // For "Shop/Tables/Orders.sql" the parts are "Shop", "Tables" and "Orders.sql", so the
        // third from the end is the database. A shorter path leaves that cell empty.
        const auto parts = SplitPath(st.path);
        switch (c) {
            case 0:
                return FileCaption(st.path);
            case 1:
                return parts.size() >= 3 ? parts[parts.size() - 3] : L"";
            case 2:
                return SCSStatusText(st.status, false);
            case 3:
                return st.is_locked ? L"Locked" : L"";
            default:
                return st.path;
        }
    };
    lvChanges->OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        if (n->Index() < rows.size()) {
            const auto parts = SplitPath(rows[n->Index()]->path);
            // The type folder is the last part but one; a path without a folder gets the picture
            // for no object kind.
            DrawScsTreeImage(dc, r, parts.size() >= 2 ? KindImage(parts[parts.size() - 2]) : 13, -1, false);
        }
    };
    lvChanges->OnDrawCellImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, int column, const RECT& cell,
                                        int&) {
        // The mark goes with the Status column, whose hint below gives the other form of the
        // status text.
        if (column == 2 && n->Index() < rows.size() && rows[n->Index()]->status != os_none) DrawStatusMark(dc, cell);
    };
    lvChanges->OnGetHint = [this](TVirtualStringTree&, PVirtualNode n, int column) -> std::wstring {
        if (column != 2 || !n || n->Index() >= rows.size()) return L"";
        return SCSStatusText(rows[n->Index()]->status, true);
    };
    // Grey marks the rows in conflict or missing, the same two states that the select-all box
    // passes over.
    lvChanges->OnPaintText = [this](TVirtualStringTree&, PVirtualNode n, int, TVTTextStyle& st) {
        if (n->Index() < rows.size() && (rows[n->Index()]->status == os_conf || rows[n->Index()]->status == os_miss))
            st.color = RGB(128, 128, 128);
    };
    lvChanges->OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode) { UpdateCommitButtons(); };
    // Rows in conflict or missing keep the tick they have. Row i is root child i here, since this
    // list is not sorted; Ok relies on the same match.
    cbSelect->OnClick = [this](TObject*) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->status != os_miss && rows[i]->status != os_conf)
                lvChanges->Model().SetCheckState(lvChanges->Model().Child(nullptr, unsigned(i)),
                                                 cbSelect->Checked() ? csCheckedNormal : csUncheckedNormal);
        lvChanges->Invalidate();
    };
    btnShowDiff->OnClick = [this](TObject*) {
        PVirtualNode n = lvChanges->FocusedNode();
        if (!n || n->Index() >= rows.size()) {
            ScsUi().Error(L"Data for selected item not exist");
            return;
        }
        const std::wstring& file = rows[n->Index()]->path;
        // Tested before the project is asked, so a change whose file is not in the workspace gets
        // a message instead of a diff.
        if (!IsFile(file)) {
            ScsUi().Error(L"Workspace copy of the file '" + file + L"' not found");
            return;
        }
        // The item holds a workspace path, while this form of ShowDiff is given the repository
        // path, hence the conversion.
        if (TSCSProject* p = Prj()) p->ShowDiff(p->LocalToRepPath(file), L"-1", L"-1");
    };
    btnOk->OnClick = [this](TObject*) { Ok(); };
    btnCancel->OnClick = [this](TObject*) { Close(); };
    // Lets the form see a key before the focused control does, so Escape closes the window from
    // the memo and the list too.
    FKeyPreview = true;
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE) Close();
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        if (TSCSProject* p = Prj()) p->RemoveFrom(this);
        CloseForm(a);
    };
    // Comes after the controls and handlers are in place and puts the window into gCommit, where
    // OpenRepCommit finds it.
    InitForm(reinterpret_cast<TBaseForm**>(&gCommit), L"Commit Changes to Repository", bfSaveState);
    if (TSCSProject* p = Prj()) p->AddFrom(this);
    // Nothing has arrived yet, so this call puts up the waiting text and leaves OK disabled.
    FillChanges();
}

// The changes keep at least the splitter's least size below it.
void TfmSCSRepCommit::KeepChangesRoom() {
    // With a panel of 296, a splitter of 6 and a least size of 40, the comments may take 250: a
    // height of 280 is cut to that. If the panel is too low to give both sides 40, the heights
    // stay as they are.
    const int most = pnInfo->ClientHeight() - spInfo->Height() - spInfo->FMinSize;
    if (most >= spInfo->FMinSize && gbComments->Height() > most) gbComments->SetHeight(most);
}

void TfmSCSRepCommit::WndProc(TMessage& m) {
    if (m.Msg == WM_GETMINMAXINFO) {
        // The smallest window: a client area of 450 x 300.
        RECT r{0, 0, 450, 300};
        ::AdjustWindowRectEx(&r, DWORD(::GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLongW(Handle(), GWL_EXSTYLE)));
        // The limit is for the whole window, so the client size was widened by frame and caption
        // first. That moves left and top below zero, which is why width and height are taken as
        // differences.
        reinterpret_cast<MINMAXINFO*>(m.LParam)->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        m.Result = 0;
        return;
    }
    TBaseForm::WndProc(m);
}

TfmSCSRepCommit::~TfmSCSRepCommit() {
    if (TSCSProject* p = Prj()) p->RemoveFrom(this);
    // Tested first because NewRepCommitWindow makes a window without looking for an open one: an
    // older window must not clear the pointer to a newer one.
    if (gCommit == this) gCommit = nullptr;
}

// Takes over the list, which may be null or empty and then shows as no changes. The rows still
// point into the former list until FillChanges rebuilds them, so nothing may read them in between.
bool TfmSCSRepCommit::SetStatusList(std::unique_ptr<TSCSStatusItems>& list) {
    stat_items = std::move(list);
    arrived = true;
    FillChanges();
    return true;
}

// The rows are plain pointers into stat_items and hold good as long as that list does; whoever
// replaces or gives away the list has to rebuild or clear them.
void TfmSCSRepCommit::FillChanges() {
    rows.clear();
    if (!arrived || !stat_items || stat_items->GetCount() == 0) {
        lvChanges->SetVisible(false);
        lblInfo->SetVisible(true);
        lblInfo->SetCaption(!arrived ? L"Collecting pending changes. Please wait..."
                                     : L"No files changed or added since\r\nthe last commit...");
    } else {
        // Two passes put the ticked items first and keep the list's order within each group: A
        // unticked, B ticked, C ticked is shown as B, C, A.
        for (int i = 0; i < stat_items->GetCount(); ++i)
            if (!stat_items->Get_Item(i)->isUnChecked) rows.push_back(stat_items->Get_Item(i));
        for (int i = 0; i < stat_items->GetCount(); ++i)
            if (stat_items->Get_Item(i)->isUnChecked) rows.push_back(stat_items->Get_Item(i));
        lblInfo->SetVisible(false);
        lvChanges->SetVisible(true);
    }
    // The old nodes go first, so the new ones are initialised from the new rows and do not inherit
    // earlier ticks.
    lvChanges->Model().Clear();
    lvChanges->Model().SetRootNodeCount(unsigned(rows.size()));
    lvChanges->Invalidate();
    UpdateCommitButtons();
}

// Differences are offered for a modified file alone. OK depends just on the list having arrived:
// with nothing in it, Ok simply closes the window.
void TfmSCSRepCommit::UpdateCommitButtons() {
    PVirtualNode n = lvChanges->FocusedNode();
    btnShowDiff->SetEnabled(lvChanges->Visible() && n && n->Index() < rows.size() &&
                            rows[n->Index()]->status == os_mod);
    btnOk->SetEnabled(arrived);
    cbSelect->SetEnabled(lvChanges->Visible());
}

// Reduces the list to the ticked items and hands it to the commit task, which becomes its owner.
// With nothing ticked no task starts, and the window closes all the same.
void TfmSCSRepCommit::Ok() {
    if (!arrived) return;
    // Moved out of the window, not copied, so the rows keep pointing at the same items during the
    // loop.
    std::unique_ptr<TSCSStatusItems> list = std::move(stat_items);
    if (list) {
        for (size_t i = 0; i < rows.size(); ++i) {
            PVirtualNode n = lvChanges->Model().Child(nullptr, unsigned(i));
            if (lvChanges->Model().CheckState(n) != csCheckedNormal) {
                // Looked up by path because the rows stand in another order than the list, and
                // each deletion can shift the positions that follow. A row is not read again once
                // its item is deleted.
                const int at = list->FindItem(rows[i]->path);
                if (at >= 0) list->Delete(at);
            }
        }
    }
    // Cleared before the list moves on to the task, so that no callback of the tree reaches an
    // item this window no longer owns.
    rows.clear();
    lvChanges->Model().Clear();
    if (list && list->GetCount() > 0)
        StartTask<TSCSTask_Commit>(std::move(list), TrimStr(mmMessage->GetText()),
                                   NewProgressEvents(L"Committing to repository"), false);
    Close();
}

// The window is shown at once, empty; the caller gets it back so that the list can follow through
// SetStatusList.
IScsWindow* NewRepCommitWindow() {
    auto* f = new TfmSCSRepCommit(nullptr);
    f->Show();
    return f;
}

TfmSCSRepCommit* OpenRepCommit() { return gCommit; }

// ---- history window

QV_IMPLEMENT_CLASS(TfmSCSRepViewHistory);
void TfmSCSRepViewHistory::DefineProps(TClassBuilder<TfmSCSRepViewHistory>&) {}

// Sets up three linked views: the focused revision decides the files and the comment, and the
// focused file decides whether changes can be shown.
TfmSCSRepViewHistory::TfmSCSRepViewHistory(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSRepViewHistory");
    SetPosition(poScreenCenter);
    SetClientWidth(830);
    SetClientHeight(466);
    NewControl<TLabel>(this, this, L"lbFrom", 10, 12, 34, 15, L"From:");
    dtpFrom = NewControl<TDateTimePicker>(this, this, L"dtpFrom", 46, 8, 130, 23);
    NewControl<TLabel>(this, this, L"lbTo", 190, 12, 20, 15, L"To:");
    dtpTo = NewControl<TDateTimePicker>(this, this, L"dtpTo", 214, 8, 130, 23);
    chbShowAll = NewControl<TCheckBox>(this, this, L"chbShowAll", 362, 10, 160, 20, L"Show All Revisions");
    // The revisions keep their height and the comments theirs when the window is resized; the
    // files take the rest, and no list drags below 40 pixels.
    pnHistory = NewControl<TPanel>(this, this, L"pnHistory", 8, 38, 814, 382);
    pnHistory->FBevelOuter = bvNone;
    pnHistory->FShowCaption = false;
    pnHistory->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    lvHistory = NewList(this, pnHistory, L"lvHistory",
                        {{L"Revision", 60}, {L"Author", 120}, {L"Date", 120}, {L"Message", 500}});
    lvHistory->SetBounds(0, 0, 814, 170);
    lvHistory->SetAlign(alTop);
    // The revisions have no pictures, so the room NewList leaves for them is taken back.
    lvHistory->FImageWidth = 0;
    // Made as the product's splitters: the base set-up would replace plain ones. A splitter
    // starts aligned left and as tall as its panel, so each is placed after its alignment.
    spHistory = NewControl<TSplitterEx>(this, pnHistory, L"spHistory", 0, 170, 814, 6);
    spHistory->SetAlign(alTop);
    spHistory->SetBounds(0, 170, 814, 6);
    spHistory->FMinSize = 40;
    mmComments = NewControl<TMemo>(this, pnHistory, L"mmComments", 0, 322, 814, 60);
    mmComments->SetAlign(alBottom);
    mmComments->FReadOnly = true;
    spComments = NewControl<TSplitterEx>(this, pnHistory, L"spComments", 0, 316, 814, 6);
    spComments->SetAlign(alBottom);
    spComments->SetBounds(0, 316, 814, 6);
    spComments->FMinSize = 40;
    lvFiles =
        NewList(this, pnHistory, L"lvFiles", {{L"Name", 150}, {L"Database", 70}, {L"Action", 80}, {L"Path", 450}});
    lvFiles->SetBounds(0, 176, 814, 140);
    lvFiles->SetAlign(alClient);
    // Either splitter, or a smaller window, can squeeze the files between the two other parts.
    spHistory->OnMoved = [this](TObject*) { KeepFilesRoom(); };
    spComments->OnMoved = [this](TObject*) { KeepFilesRoom(); };
    OnResize = [this](TObject*) { KeepFilesRoom(); };
    btnShowChanges = NewControl<TButton>(this, this, L"btnShowChanges", 640, 430, 100, 25, L"Show Changes...");
    btnClose = NewControl<TButton>(this, this, L"btnClose", 747, 430, 75, 25, L"Close");
    for (TButton* b : {btnShowChanges, btnClose}) b->SetAnchors(TAnchorSet{akRight, akBottom});

    const TDateTime now = SysSeams().nowLocal();
    dtpTo->SetDateTime(now);
    // The range starts as the last 365 days. It is set before the OnChange handlers are attached
    // below, so it does not set off a fill of a window still being built.
    dtpFrom->SetDateTime(now - 365);
    lvHistory->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) -> std::wstring {
        if (n->Index() >= shown.size()) return L"";
        const TSCSHistoryItem& h = *shown[n->Index()];
        TSCSProject* p = Prj();
        switch (c) {
            case 0:
                // Git revisions are shown by their name and those of other systems by number;
                // without a project the text is made as for a numbered system.
                return HistoryRevisionText(p && p->SCSType() == scsGIT, h.revision, h.revId);
            case 1:
                return h.author;
            case 2:
                return DateText(h.date);
            default:
                return h.comment;
        }
    };
    lvFiles->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) -> std::wstring {
        TSCSHistoryItem* h = Current();
        // Tests both the revision and the file, since the tree may ask while no revision is
        // current or after a shorter file list has taken over.
        if (!h || int(n->Index()) >= h->FilesCount()) return L"";
        const TSCSHistoryItemFile& f = h->GetHFile(int(n->Index()));
        const auto parts = SplitPath(f.path);
        switch (c) {
            case 0:
                return parts.back();
            case 1:
                return parts.size() >= 3 ? parts[parts.size() - 3] : L"";
            case 2:
                return SCSStatusText(f.action, false);
            default:
                return f.path;
        }
    };
    lvFiles->OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        TSCSHistoryItem* h = Current();
        if (!h || int(n->Index()) >= h->FilesCount()) return;
        const auto parts = SplitPath(h->GetHFile(int(n->Index())).path);
        if (parts.size() >= 2) DrawScsTreeImage(dc, r, KindImage(parts[parts.size() - 2]), -1, false);
    };
    lvFiles->OnPaintText = [this](TVirtualStringTree&, PVirtualNode n, int, TVTTextStyle& st) {
        TSCSHistoryItem* h = Current();
        if (!h || int(n->Index()) >= h->FilesCount()) return;
        const std::wstring& path = h->GetHFile(int(n->Index())).path;
        // Greys the files of the revision that lie outside the path asked for. With target
        // "Shop/Tables", "Shop/Views/V.sql" is grey and "Shop/Tables/Orders.sql" is not. The
        // target may stand anywhere in the path, and a path of fewer than three parts is grey in
        // any case.
        if (!target.empty() && (path.find(target) == std::wstring::npos || SplitPath(path).size() < 3))
            st.color = RGB(192, 192, 192);
    };
    lvHistory->OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode n) {
        // curRow is an index into shown, not into hist_items, and FillHistoryFiles works from it,
        // so it has to be set first.
        curRow = n ? int(n->Index()) : -1;
        FillHistoryFiles();
    };
    lvFiles->OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode n) {
        curFile = n ? int(n->Index()) : -1;
        UpdateHistoryButtons();
    };
    // With all revisions shown the dates have no effect, so both pickers are disabled along with
    // the filter.
    chbShowAll->OnClick = [this](TObject*) {
        dtpFrom->SetEnabled(!chbShowAll->Checked());
        dtpTo->SetEnabled(!chbShowAll->Checked());
        FillHistory();
    };
    dtpFrom->OnChange = dtpTo->OnChange = [this](TObject*) { FillHistory(); };
    btnShowChanges->OnClick = [this](TObject*) { ShowChanges(); };
    btnClose->OnClick = [this](TObject*) { Close(); };
    FKeyPreview = true;
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE) Close();
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        if (TSCSProject* p = Prj()) p->RemoveFrom(this);
        CloseForm(a);
    };
    InitForm(reinterpret_cast<TBaseForm**>(&gHistory), L"History", bfSaveState);
    if (TSCSProject* p = Prj()) p->AddFrom(this);
    UpdateHistoryButtons();
}

// The files' list keeps at least the splitters' least size: the revisions give way first, then
// the comments.
void TfmSCSRepViewHistory::KeepFilesRoom() {
    const int least = spHistory->FMinSize;
    // What the files lack: with a panel of 382, revisions 300, comments 60 and two splitters of 6,
    // the files have 10 and need 30 more. The revisions then shrink to 270.
    int over = least - (pnHistory->ClientHeight() - lvHistory->Height() - spHistory->Height() - mmComments->Height() -
                        spComments->Height());
    if (over <= 0) return;
    if (const int give = std::min(over, lvHistory->Height() - least); give > 0) {
        lvHistory->SetHeight(lvHistory->Height() - give);
        over -= give;
    }
    // The comments give up what the revisions could not, and neither goes below the least size. If
    // both are already there, the files stay smaller.
    if (const int give = std::min(over, mmComments->Height() - least); give > 0)
        mmComments->SetHeight(mmComments->Height() - give);
}

void TfmSCSRepViewHistory::WndProc(TMessage& m) {
    if (m.Msg == WM_GETMINMAXINFO) {
        // The smallest window: a client area of 400 x 400.
        RECT r{0, 0, 400, 400};
        ::AdjustWindowRectEx(&r, DWORD(::GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLongW(Handle(), GWL_EXSTYLE)));
        // Width and height of the adjusted rectangle, as in the commit window.
        reinterpret_cast<MINMAXINFO*>(m.LParam)->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        m.Result = 0;
        return;
    }
    TBaseForm::WndProc(m);
}

TfmSCSRepViewHistory::~TfmSCSRepViewHistory() {
    if (TSCSProject* p = Prj()) p->RemoveFrom(this);
    // Once this is null, the next ShowHistoryList makes a new window instead of filling this one.
    if (gHistory == this) gHistory = nullptr;
}

// Gives null when no revision is focused or the index no longer fits. The item belongs to
// hist_items, so the pointer does not outlive the next SetHistory.
TSCSHistoryItem* TfmSCSRepViewHistory::Current() {
    return curRow >= 0 && size_t(curRow) < shown.size() ? shown[size_t(curRow)] : nullptr;
}

void TfmSCSRepViewHistory::SetHistory(const std::wstring& path, std::unique_ptr<TSCSHistoryItems> list) {
    // The nodes and the pointers in shown are dropped before the old list is freed by the
    // assignment below; otherwise a callback could read a freed item.
    lvHistory->Model().Clear();
    lvFiles->Model().Clear();
    shown.clear();
    hist_items = std::move(list);
    target = path;
    SetCaption(L"History - " + path);
    FillHistory();
}

// Rebuilds the view from the list already held, so a change of dates or of the box asks the
// repository for nothing.
void TfmSCSRepViewHistory::FillHistory() {
    lvHistory->Model().Clear();
    shown.clear();
    const bool all = chbShowAll->Checked();
    const double from = dtpFrom->DateTime(), to = dtpTo->DateTime();
    for (int i = 0; hist_items && i < hist_items->GetCount(); ++i) {
        TSCSHistoryItem* h = hist_items->Get_Item(i);
        const double day = double(int64_t(h->date));
        // Whole days are compared. With "to" at 45000.4, an item of 45000.9 counts as day 45000
        // and is shown, so the last day is complete; cutting "from" does the same for the first.
        // An item without a date passes the filter.
        if (!all && h->date != 0 && (day < double(int64_t(from)) || day > to)) continue;
        shown.push_back(h);
    }
    TSCSProject* p = Prj();
    // Numbered systems newest first; a Git history keeps its own (newest first) order.
    if (!(p && p->SCSType() == scsGIT))
        std::stable_sort(shown.begin(), shown.end(),
                         [](const TSCSHistoryItem* a, const TSCSHistoryItem* b) { return a->revision > b->revision; });
    // Set after filtering and sorting, as node i shows shown[i].
    lvHistory->Model().SetRootNodeCount(unsigned(shown.size()));
    curRow = shown.empty() ? -1 : 0;
    if (!shown.empty()) {
        PVirtualNode first = lvHistory->Model().Child(nullptr, 0);
        lvHistory->Model().Select(first);
        lvHistory->SetFocusedNode(first);
    }
    // Called for an empty result too: it then clears the files and the comment of the previous
    // selection.
    FillHistoryFiles();
    lvHistory->Invalidate();
}

// With no current revision this leaves the comment and the file list empty. Otherwise the first
// file is focused, so that its changes can be shown without a click.
void TfmSCSRepViewHistory::FillHistoryFiles() {
    TSCSHistoryItem* h = Current();
    mmComments->SetText(h ? h->comment : L"");
    lvFiles->Model().Clear();
    curFile = h && h->FilesCount() > 0 ? 0 : -1;
    if (h) {
        lvFiles->Model().SetRootNodeCount(unsigned(h->FilesCount()));
        if (h->FilesCount() > 0) {
            PVirtualNode first = lvFiles->Model().Child(nullptr, 0);
            lvFiles->Model().Select(first);
            lvFiles->SetFocusedNode(first);
        }
    }
    lvFiles->Invalidate();
    UpdateHistoryButtons();
}

void TfmSCSRepViewHistory::UpdateHistoryButtons() {
    TSCSHistoryItem* h = Current();
    bool on = false;
    if (h && curFile >= 0 && curFile < h->FilesCount()) {
        // The test is on the displayed words, so a new wording in SCSStatusText has to be carried
        // over here. An added or deleted file has no pair of versions to compare.
        const std::wstring a = SCSStatusText(h->GetHFile(curFile).action, false);
        on = a != L"Added" && a != L"Deleted";
    }
    btnShowChanges->SetEnabled(on);
}

// Compares the focused file with the state just before the current revision, and checks the
// selection again on its own account.
void TfmSCSRepViewHistory::ShowChanges() {
    TSCSHistoryItem* h = Current();
    TSCSProject* p = Prj();
    if (!h || !p || curFile < 0 || curFile >= h->FilesCount()) return;
    const bool git = p->SCSType() == scsGIT;
    // Numbered systems are compared with the number before, and revision 1 has none. Git revisions
    // have no such number, so the test passes them by.
    if (!git && h->revision < 2) {
        ScsUi().Error(L"Revision number is 1");
        return;
    }
    std::wstring path = h->GetHFile(curFile).path;
    // For Subversion the path is made relative to the project's URL first; the other systems'
    // paths are passed on as they are.
    if (p->SCSType() == scsSVN) path = RelativeToURL(path, p->URL());
    // A Git commit against its first parent, by the commit's own name.
    const std::wstring r = git ? h->revId : std::to_wstring(h->revision);
    // Revision 57 is compared with 56; a Git commit abc123 with abc123^.
    const std::wstring s = git ? h->revId + L"^" : std::to_wstring(h->revision - 1);
    p->ShowDiff(path, r, s);
}

void ShowHistoryList(const std::wstring& path, std::unique_ptr<TSCSHistoryItems> list) {
    // The result of new is not kept: InitForm in the constructor fills gHistory, and the next line
    // depends on it. An open window is used again with the new list.
    if (!gHistory) new TfmSCSRepViewHistory(nullptr);
    gHistory->SetHistory(path, std::move(list));
    gHistory->Show();
    gHistory->BringToFront();
}

TfmSCSRepViewHistory* OpenRepHistory() { return gHistory; }

// ---- compare windows

QV_IMPLEMENT_CLASS(TfmSCSCompare);
void TfmSCSCompare::DefineProps(TClassBuilder<TfmSCSCompare>&) {}

// Takes over the compared items for the life of the window. The kind decides the caption, the
// columns, the status texts and the way differences are opened.
TfmSCSCompare::TfmSCSCompare(TComponent* owner, std::vector<TSCSCompareItem> its, TSCSCompareKind k)
    : TBaseForm(owner), items(std::move(its)), kind(k) {
    SetName(L"fmSCSCompare");
    SetPosition(poScreenCenter);
    SetClientWidth(836);
    SetClientHeight(289);
    lvObjects = NewList(this, this, L"lvObjects",
                        {{L"Object Name", 200},
                         {L"Type", 80},
                         {L"Database", 100},
                         {L"Schema", 100},
                         {L"Status", 100},
                         {L"Modification Date", 135}});
    // The lock columns are left out when the repository is not one of the two sides compared. They
    // must stay the last two, as the text callback knows them as columns 6 and 7.
    if (kind != ckDB_WS) {
        lvObjects->AddColumn(L"Lock", 50);
        lvObjects->AddColumn(L"Locker", 100);
    }
    lvObjects->SetBounds(8, 8, 820, 240);
    lvObjects->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    btnShowDiff = NewControl<TButton>(this, this, L"btnShowDiff", 500, 256, 110, 25, L"Show Differences");
    btnShowHist = NewControl<TButton>(this, this, L"btnShowHist", 618, 256, 110, 25, L"Show History");
    btnClose = NewControl<TButton>(this, this, L"btnClose", 753, 256, 75, 25, L"Close");
    for (TButton* b : {btnShowDiff, btnShowHist, btnClose}) b->SetAnchors(TAnchorSet{akRight, akBottom});
    lvObjects->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) -> std::wstring {
        if (n->Index() >= items.size()) return L"";
        const TSCSCompareItem& it = items[n->Index()];
        const std::wstring full = DecodeFileName(it.objName);
        // The last dot parts schema from name: "dbo.Orders" shows "Orders" with schema "dbo". A
        // name without a dot has an empty schema.
        const size_t dot = full.rfind(L'.');
        std::wstring last = dot == std::wstring::npos ? full : full.substr(dot + 1);
        last.erase(std::remove(last.begin(), last.end(), L'"'), last.end());
        switch (c) {
            case 0:
                return last;
            case 1:
                return SCSObjectTypeName(it.objType, true);
            case 2:
                return DecodeFileName(it.dbName);
            case 3:
                return dot == std::wstring::npos ? L"" : full.substr(0, dot);
            case 4:
                return CompareStatusText(kind, it);
            case 5:
                return DateText(it.lm_Date);
            case 6:
                return it.is_locked ? L"Locked" : L"";
            default:
                return it.locker;
        }
    };
    lvObjects->OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        if (n->Index() < items.size()) DrawScsTreeImage(dc, r, int(items[n->Index()].objType) + 3, -1, false);
    };
    lvObjects->OnDrawCellImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, int column, const RECT& cell,
                                        int&) {
        if (column == 4 && n->Index() < items.size() && items[n->Index()].src_status != os_none)
            DrawStatusMark(dc, cell);
    };
    lvObjects->OnGetHint = [this](TVirtualStringTree&, PVirtualNode n, int column) -> std::wstring {
        if (column != 4 || !n || n->Index() >= items.size()) return L"";
        return items[n->Index()].src_status != os_none ? SCSStatusText(items[n->Index()].src_status, true) : L"";
    };
    lvObjects->OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode n) {
        // UpdateCompareButtons and ShowFor both work from cur, so it is set before the buttons are
        // refreshed.
        cur = n ? int(n->Index()) : -1;
        UpdateCompareButtons();
    };
    lvObjects->OnDblClick = [this](TObject*) {
        // A double click follows the button's state, so it opens differences exactly where the
        // button would.
        if (btnShowDiff->Enabled()) ShowFor(false);
    };
    btnShowDiff->OnClick = [this](TObject*) { ShowFor(false); };
    btnShowHist->OnClick = [this](TObject*) { ShowFor(true); };
    btnClose->OnClick = [this](TObject*) { Close(); };
    FKeyPreview = true;
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE) Close();
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        if (TSCSProject* p = Prj()) p->RemoveFrom(this);
        CloseForm(a);
    };
    // Indexed by kind, so the order has to match the values of TSCSCompareKind, and a new kind
    // needs a caption of its own here.
    const wchar_t* const caps[4] = {L"Compare Database to Repository", L"Compare Repository to Database",
                                    L"Compare Repository to Workspace", L"Compare Database to Workspace"};
    InitForm(nullptr, caps[kind], bfSaveState);
    if (TSCSProject* p = Prj()) p->AddFrom(this);
    // Done when the items and the text callback are in place, because the tree asks for its texts
    // from then on.
    lvObjects->Model().SetRootNodeCount(unsigned(items.size()));
    lvObjects->Model().SortTree(0, sdAscending);
    gCompares.push_back(this);
    UpdateCompareButtons();
}

TfmSCSCompare::~TfmSCSCompare() {
    if (TSCSProject* p = Prj()) p->RemoveFrom(this);
    // Taken out by value: windows can close in another order than they were opened.
    gCompares.erase(std::remove(gCompares.begin(), gCompares.end(), this), gCompares.end());
}

void TfmSCSCompare::UpdateCompareButtons() {
    // Null when nothing is focused, which disables both buttons.
    const TSCSCompareItem* it = cur >= 0 && size_t(cur) < items.size() ? &items[size_t(cur)] : nullptr;
    btnShowHist->SetEnabled(it && CompareCanShowHistory(*it));
    btnShowDiff->SetEnabled(it && CompareCanShowDiff(kind, *it));
}

// Opens the history or the differences of the focused item; without a project or a focused item it
// does nothing.
void TfmSCSCompare::ShowFor(bool history) {
    TSCSProject* p = Prj();
    if (cur < 0 || size_t(cur) >= items.size() || !p) return;
    const TSCSCompareItem& it = items[size_t(cur)];
    // Neither side is in the repository here, so the object is looked up in the project's tree and
    // compared through that entry. If it is not found or has no local path, nothing opens. History
    // does not take this branch and goes by the repository path for any kind.
    if (!history && kind == ckDB_WS) {
        PSCSDBObjectManager tree = p->DbTree();
        if (TSCSDBTreeItem* d = tree ? tree->FindObject(it.objName, it.dbName, it.objType) : nullptr;
            d && !d->lc_path.empty())
            p->ShowDiff(*d);
        return;
    }
    const std::wstring rep = it.GetRepPath(p->ProjectPath());
    if (history)
        p->ShowRepHistory(rep);
    else
        p->ShowDiff(rep, L"-1", L"-1");
}

// Each call opens a further window with its own items. The pointer is not kept here, as the
// constructor enters the window in gCompares.
void ShowSCSCompare(std::vector<TSCSCompareItem> items, TSCSCompareKind kind) {
    auto* f = new TfmSCSCompare(nullptr, std::move(items), kind);
    f->Show();
}

// Hands out a copy, which does not follow windows opened or destroyed later.
std::vector<TfmSCSCompare*> OpenScsCompares() { return gCompares; }

} // namespace qv
