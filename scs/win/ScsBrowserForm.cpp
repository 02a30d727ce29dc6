/*
 * Builds and runs the window that shows a project's database objects and its repository in two
 * trees side by side. A node carries a TNodeRef with a raw item pointer and a schema-group number,
 * and an empty one marks a placeholder for children not yet shown. Filling, filtering and reading
 * texts of the repository tree go through TryLock and back off when it is held, while RepoAlive
 * tells whether the node pointers still belong to the current tree. Other threads reach the window
 * through posted messages, which WndProc turns into removals, rebuilds and status text. A refresh
 * synchronises the workspace first and then posts a request to rebuild the views, with each tree's
 * state saved before and loaded after.
 */
#include "scs/win/ScsBrowserForm.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "scs/ScsUtils.h"
#include "foundation/TextRules.h"
#include "scs/ScsCommand.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/win/ScsProgressForm.h"
#include "ui/win/SplitterEx.h"

namespace qv {

// The one browser of the process, or null. InitForm gets its address in the constructor, and the
// destructor clears it.
TfmSCSBrowser* SCSBrowser = nullptr;

namespace {
// The handle is kept apart from the form pointer, so code on other threads can post to the window
// without touching the form. It is set while the browser is shown and cleared on close.
std::atomic<HWND> gBrowserWnd{nullptr};
}

HWND BrowserWindow() { return gBrowserWnd.load(); }
bool BrowserWindowExists() {
    HWND w = gBrowserWnd.load();
    return w && ::IsWindow(w);
}

namespace {

// The trees' states as they were when the browser last closed: a browser opened again in the
// process comes back as it was.
TTreeSaver gDbSaver, gRepoSaver;

TSCSProject* Prj() { return SCSProject.load(); }

// A zero or negative date counts as no date and gives an empty text.
std::wstring DateText(TDateTime d) { return d > 0 ? FormatDateTimeText(d, L"yyyy-MM-dd HH:mm") : L""; }

// The results are the overlay numbers DrawScsTreeImage draws: 0 a red mark, 1 a plus, 3 a cross,
// -1 nothing. Number 2, the padlock, does not come from a status but from an item's is_locked.
int OverlayOf(TSCSObjectLCStatus s) {
    switch (s) {
        case olc_modified:
            return 0;
        case olc_new:
            return 1;
        case olc_delWS:
            return 3;
        default:
            return -1;
    }
}

} // namespace

// Draws a 16 by 16 picture centred in the cell, then the overlay on top. In a cell 20 wide and 22
// high it starts 2 pixels from the left and 3 from the top. The callers' image numbers are mostly
// the object type plus 3, so the cases below must keep step with that enumeration.
void DrawScsTreeImage(HDC dc, const RECT& r, int image, int overlay, bool ghosted) {
    const int x = r.left + (r.right - r.left - 16) / 2, y = r.top + (r.bottom - r.top - 16) / 2;
    // Positions are relative to the picture's corner, followed by width and height. The brush
    // lives for this one call.
    auto fill = [&](int l, int t, int w, int h, COLORREF c) {
        HBRUSH b = ::CreateSolidBrush(c);
        RECT rc{x + l, y + t, x + l + w, y + t + h};
        ::FillRect(dc, &rc, b);
        ::DeleteObject(b);
    };
    auto frame = [&](int l, int t, int w, int h, COLORREF c) {
        HBRUSH b = ::CreateSolidBrush(c);
        RECT rc{x + l, y + t, x + l + w, y + t + h};
        ::FrameRect(dc, &rc, b);
        ::DeleteObject(b);
    };
    // A ghosted colour is one part itself and two parts white: a channel of 40 becomes (40 + 510)
    // / 3 = 183.
    auto mix = [&](COLORREF c) {
        return ghosted ? RGB((GetRValue(c) + 2 * 255) / 3, (GetGValue(c) + 2 * 255) / 3, (GetBValue(c) + 2 * 255) / 3)
                       : c;
    };
    auto letter = [&](const wchar_t* t, COLORREF bg) {
        fill(2, 2, 12, 12, mix(bg));
        frame(2, 2, 12, 12, mix(RGB(60, 60, 60)));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(255, 255, 255));
        // One pixel higher and lower than the coloured box, which gives the centred letter more
        // room. The letter stays white in a ghosted picture, too.
        RECT rc{x + 2, y + 1, x + 14, y + 15};
        ::DrawTextW(dc, t, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };
    switch (image) {
        case 3: // a database: a blue drum
        case 4:
            // The two database pictures differ in the colour of the body alone.
            fill(3, 3, 10, 10, mix(image == 3 ? RGB(40, 90, 200) : RGB(90, 120, 160)));
            fill(3, 2, 10, 2, mix(RGB(140, 180, 240)));
            frame(3, 2, 10, 12, mix(RGB(20, 40, 100)));
            break;
        case 5:
            letter(L"T", RGB(30, 120, 200));
            break;
        case 6:
            letter(L"V", RGB(40, 150, 90));
            break;
        case 7:
            letter(L"P", RGB(200, 110, 30));
            break;
        case 8:
            letter(L"F", RGB(130, 70, 170));
            break;
        case 9:
            letter(L"Y", RGB(120, 120, 40));
            break;
        case 10:
            letter(L"K", RGB(150, 60, 60));
            break;
        case 11:
            letter(L"G", RGB(210, 170, 0));
            break;
        case 12: // a page
            fill(3, 1, 10, 14, mix(RGB(255, 255, 255)));
            frame(3, 1, 10, 14, mix(RGB(110, 110, 110)));
            // Four lines of text on the page, at heights 4, 7, 10 and 13.
            for (int i = 0; i < 4; ++i) fill(5, 4 + 3 * i, 6, 1, mix(RGB(150, 150, 150)));
            break;
        case 14: // a schema group: two small folders
            fill(1, 5, 9, 7, mix(RGB(200, 170, 60)));
            fill(6, 8, 9, 7, mix(RGB(240, 200, 80)));
            frame(6, 8, 9, 7, mix(RGB(140, 110, 30)));
            break;
        // Number 13, which the repository tree passes for a plain folder, lands here along with
        // any number not listed above.
        default: // a folder
            fill(1, 3, 6, 2, mix(RGB(220, 180, 60)));
            fill(1, 5, 14, 9, mix(RGB(245, 205, 85)));
            frame(1, 5, 14, 9, mix(RGB(160, 120, 30)));
            break;
    }
    // Drawn last, over the lower right corner, and without mix, so a ghosted item still shows its
    // mark at full strength.
    switch (overlay) {
        case 0: // modified: a red mark
            fill(10, 10, 6, 6, RGB(220, 30, 30));
            break;
        case 1: // new: a green plus
            fill(12, 9, 2, 7, RGB(0, 160, 0));
            fill(9, 12, 7, 2, RGB(0, 160, 0));
            break;
        case 2: // locked: a padlock
            fill(10, 11, 6, 5, RGB(90, 90, 90));
            frame(11, 8, 4, 4, RGB(90, 90, 90));
            break;
        case 3: // deleted: a red cross
            // Both diagonals of a 6 by 6 square: step 0 sets (10,10) and (15,10), step 5 sets
            // (15,15) and (10,15).
            for (int i = 0; i < 6; ++i) {
                fill(10 + i, 10 + i, 1, 1, RGB(200, 0, 0));
                fill(15 - i, 10 + i, 1, 1, RGB(200, 0, 0));
            }
            break;
        default:
            break;
    }
}

QV_IMPLEMENT_CLASS(TfmSCSBrowser);
void TfmSCSBrowser::DefineProps(TClassBuilder<TfmSCSBrowser>&) {}

// The order matters: the controls come first, then the handlers that use them, then menus,
// toolbars and dragging. Registering with the project is last, so its notices find a complete
// window. The trees are filled in OnShow, not here.
TfmSCSBrowser::TfmSCSBrowser(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSBrowser");
    SetPosition(poScreenCenter);
    SetClientWidth(851);
    SetClientHeight(696);
    StatusBar = NewControl<TStatusBar>(this, this, L"StatusBar", 0, 0, 0, 20);
    StatusBar->SetAlign(alBottom);
    StatusBar->SetVisible(false);
    pnMain = NewControl<TPanel>(this, this, L"pnMain", 0, 0, 851, 696);
    pnMain->FBevelOuter = bvNone;
    pnMain->FShowCaption = false;
    pnMain->SetAlign(alClient);
    gbDatabase = NewControl<TGroupBox>(this, pnMain, L"gbDatabase", 0, 0, 420, 696, L"Database objects");
    gbDatabase->SetAlign(alLeft);
    // The product's splitter made as such: the base set-up replaces plain ones, which would
    // leave this pointer to a freed control.
    SplitterPanes = NewControl<TSplitterEx>(this, pnMain, L"SplitterPanes", 420, 0, 5, 696);
    SplitterPanes->SetAlign(alLeft);
    gbRepository = NewControl<TGroupBox>(this, pnMain, L"gbRepository", 425, 0, 426, 696, L"Repository");
    gbRepository->SetAlign(alClient);
    // MakeTree sets the tree and filter pointers passed to it, so every line that uses them must
    // follow. The database tree takes the first six columns; Revision and Size exist in the
    // repository tree only.
    MakeTree(tvDB, gbDatabase, edDBFilter, L"tvDB", 6);
    MakeTree(tvRepos, gbRepository, edRepoFilter, L"tvRepos", 8);
    edDBFilter->OnChange = [this](TObject*) { FilterDBTree(); };
    edRepoFilter->OnChange = [this](TObject*) { FilterRepoTree(); };

    tvDB->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) { return DBText(n, c); };
    tvRepos->Model().OnGetText = [this](TVirtualTree&, PVirtualNode n, int c) { return RepoText(n, c); };
    tvDB->OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        const TNodeRef ref = std::any_cast<TNodeRef>(n->Data);
        TSCSDBTreeItem* it = DBItemOfNode(n);
        if (!it) return;
        // A schema group gets 14, a top node the grey-blue database, and the rest their type plus
        // 3.
        const int image = ref.group > 0 ? 14 : n->Level() == 0 ? 4 : int(it->obj_type) + 3;
        int overlay = OverlayOf(it->lc_status);
        // A group node carries its folder's item, so without this the folder's status would show
        // again on each group.
        if (ref.group > 0) overlay = -1;
        DrawScsTreeImage(dc, r, image, overlay, false);
    };
    tvRepos->OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode n, const RECT& r) {
        TSCSRepTreeItem* it = RepItemOfNode(n);
        // With an outdated tree the item behind the pointer may be gone, so nothing is read or
        // drawn.
        if (!it || !RepoAlive()) return;
        if (std::any_cast<TNodeRef>(n->Data).group > 0) {
            DrawScsTreeImage(dc, r, 14, -1, false);
            return;
        }
        int image = it->is_db_object ? (it->obj_type == ot_db ? 4 : int(it->obj_type) + 3) : it->is_file ? 12 : 13;
        // A lock hides the status mark, as there is room for one overlay.
        const int overlay = it->is_locked ? 2 : OverlayOf(it->lc_status);
        // Folders and files that are not database objects are drawn pale, except the project's
        // root.
        DrawScsTreeImage(dc, r, image, overlay, !it->is_db_object && !it->is_prj_root);
    };
    tvDB->OnPaintText = [this](TVirtualStringTree&, PVirtualNode n, int column, TVTTextStyle& st) {
        if (column != 0) return;
        if (TSCSDBTreeItem* it = DBItemOfNode(n)) {
            if (it->lc_status == olc_modifiedDB) st.color = RGB(128, 0, 0);
            if (it->lc_status == olc_delWS || it->lc_status == olc_conflict) st.color = RGB(255, 0, 0);
            // Greyed in this tree only; the repository tree has no colour for this status.
            if (it->lc_status == olc_delDB) st.color = RGB(192, 192, 192);
        }
    };
    tvRepos->OnPaintText = [this](TVirtualStringTree&, PVirtualNode n, int column, TVTTextStyle& st) {
        if (column != 0 || !RepoAlive()) return;
        if (TSCSRepTreeItem* it = RepItemOfNode(n)) {
            if (it->lc_status == olc_modifiedDB) st.color = RGB(128, 0, 0);
            if (it->lc_status == olc_delWS || it->lc_status == olc_conflict) st.color = RGB(255, 0, 0);
        }
    };
    // Database nodes are made as they are opened; a type folder reads its objects then.
    tvDB->Model().OnExpanding = [this](TVirtualTree& m, PVirtualNode n, bool&) {
        TSCSDBTreeItem* it = DBItemOfNode(n);
        if (!it) return;
        PVirtualNode first = m.ChildCount(n) > 0 ? m.Child(n, 0) : nullptr;
        // A placeholder is a first child without an item. It can remain although the item has been
        // read, when the reading happened by another way than opening this node.
        const bool placeholder = first && !DBItemOfNode(first);
        if (!it->is_expanded || placeholder) {
            if (!it->is_expanded) {
                try {
                    it->Expand(false, nullptr);
                } catch (const std::exception& e) {
                    // After an error the children are still rebuilt, from whatever the item holds.
                    ScsUi().Error(ExceptionText(e));
                }
            }
            m.DeleteChildren(n);
            AddDBChildren(n, it);
            // The new nodes have not been through the filter yet.
            FilterDBTree();
        }
    };
    tvRepos->Model().OnExpanding = [this](TVirtualTree& m, PVirtualNode n, bool&) {
        TSCSRepTreeItem* it = RepItemOfNode(n);
        if (!it || !RepoAlive()) return;
        if (it->LoadState.load() == lsNotLoaded) {
            // Starts the load and leaves the placeholder, shown as "downloading...", in place. The
            // real nodes are made by LoadedFolder once the message for the loaded item arrives.
            it->ExpandWith(std::make_shared<TSCSEngineEvents>(static_cast<IScsWindow*>(this), false));
            return;
        }
        PVirtualNode first = m.ChildCount(n) > 0 ? m.Child(n, 0) : nullptr;
        // The item was loaded but this node still holds the placeholder. The node is already
        // opening, so the rebuild is told not to expand it.
        if (first && !RepItemOfNode(first) && it->LoadState.load() == lsLoaded) RebuildRepoNode(n, it, false);
    };
    // System items, then the object type, decide before the chosen column does, so kinds stay
    // together whichever column is sorted. Placeholders compare as equal.
    auto sortDb = [this](TVirtualTree& m, PVirtualNode a, PVirtualNode b, int col) {
        TSCSDBTreeItem *x = DBItemOfNode(a), *y = DBItemOfNode(b);
        if (!x || !y) return 0;
        if (x->is_system != y->is_system) return x->is_system ? -1 : 1;
        if (x->obj_type != y->obj_type) return x->obj_type < y->obj_type ? -1 : 1;
        // Compares the dates themselves, since the shown text drops the seconds.
        if (col == 1) return x->lm_date < y->lm_date ? -1 : x->lm_date > y->lm_date ? 1 : 0;
        return CompareIdentText(m.GetText(a, col), m.GetText(b, col));
    };
    tvDB->Model().OnCompareNodes = sortDb;
    tvRepos->Model().OnCompareNodes = [this](TVirtualTree& m, PVirtualNode a, PVirtualNode b, int col) {
        TSCSRepTreeItem *x = RepItemOfNode(a), *y = RepItemOfNode(b);
        if (!x || !y || !RepoAlive()) return 0;
        // Folders stand before files, and database objects before other entries, ahead of type and
        // column.
        if (x->is_file != y->is_file) return x->is_file ? 1 : -1;
        if (x->is_db_object != y->is_db_object) return x->is_db_object ? -1 : 1;
        if (x->obj_type != y->obj_type) return x->obj_type < y->obj_type ? -1 : 1;
        if (col == 1) return x->date < y->date ? -1 : x->date > y->date ? 1 : 0;
        // Revision and size are compared as numbers; as text, 10 would come before 9.
        if (col == 6) return x->revision < y->revision ? -1 : x->revision > y->revision ? 1 : 0;
        if (col == 7) return x->size < y->size ? -1 : x->size > y->size ? 1 : 0;
        return CompareIdentText(m.GetText(a, col), m.GetText(b, col));
    };
    tvDB->OnDblClick = [this](TObject*) {
        const auto& sel = tvDB->Model().SelectedNodes();
        // Acts on a single selected object; folders and multiple selections are left to the tree.
        if (sel.size() == 1 && DBItemOfNode(sel[0]) && DBItemOfNode(sel[0])->FNodeType == nt_Object)
            RunAction(L"Edit...", true);
    };
    tvRepos->OnDblClick = [this](TObject*) {
        const auto& sel = tvRepos->Model().SelectedNodes();
        if (sel.size() == 1 && RepItemOfNode(sel[0]) && RepItemOfNode(sel[0])->is_file) RunAction(L"Edit...", false);
    };

    // A one-shot retry, 100 ms after a fill or rebuild found the repository tree locked.
    tmRetry = new TTimer(this);
    tmRetry->SetEnabled(false);
    tmRetry->SetInterval(100);
    tmRetry->OnTimer = [this](TObject*) {
        // Stopped before the fill, because FillRepoTree may find the lock held again and start the
        // timer anew.
        tmRetry->SetEnabled(false);
        // If a fill has succeeded in the meantime, the flag is down and nothing is done.
        if (retryRepo) FillRepoTree();
    };

    // Settled before the first fill in OnShow, because the grouping decides which nodes are made.
    // Without a connection the member keeps the value it had.
    if (TSCSProject* p = Prj(); p && p->Db()) groupBySchemas = GroupBySchemasAtStart(p->Db()->DbType());
    BuildMenus();
    BuildToolbars();
    SetUpDragDrop();
    OnResize = [this](TObject*) {
        // Shares the width equally: at 851 with a splitter of 5 the left group gets 423. At 50 or
        // less the old width stays.
        const int w = (ClientWidth() - SplitterPanes->Width()) / 2;
        if (w > 50) gbDatabase->SetWidth(w);
    };
    OnShow = [this](TObject*) {
        // Published before the fills, so messages for the window can be posted while they run.
        gBrowserWnd.store(Handle());
        FillDBTree();
        // Loaded after the fill, because a saved state needs nodes to be applied to.
        gDbSaver.Load();
        FillRepoTree();
        gRepoSaver.Load();
        if (TSCSProject* p = Prj())
            SetCaption(L"Repository Browser - " + p->pref->FCaption + L" (" + ExcludeTrailingSlash(p->WorkspaceDir()) +
                       L")");
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        // The states are taken while the trees still have their nodes, and the savers outlive the
        // form. The handle is cleared before the form closes, so that later posts see no browser.
        gDbSaver.Save(true);
        gRepoSaver.Save(true);
        if (TSCSProject* p = Prj()) p->RemoveFrom(this);
        gBrowserWnd.store(nullptr);
        CloseForm(a);
    };
    InitForm(reinterpret_cast<TBaseForm**>(&SCSBrowser), L"Repository Browser", bfSaveState);
    // The savers are global while the models belong to this form; the destructor takes these
    // pointers back.
    gDbSaver.tv = &tvDB->Model();
    gRepoSaver.tv = &tvRepos->Model();
    if (TSCSProject* p = Prj()) p->AddFrom(this);
}

// Repeats the deregistration of OnClose, since a form can be destroyed without having been closed.
TfmSCSBrowser::~TfmSCSBrowser() {
    if (TSCSProject* p = Prj()) p->RemoveFrom(this);
    gDbSaver.tv = nullptr;
    gRepoSaver.tv = nullptr;
    // Compared first, so that the end of this form does not wipe the pointer to another one.
    if (SCSBrowser == this) SCSBrowser = nullptr;
    if (gBrowserWnd.load() == Handle()) gBrowserWnd.store(nullptr);
}

// Builds one side of the window and hands the tree and its filter box back through the references.
// The control's name also selects which toolbar member is set, so a changed tree name must be
// changed in these comparisons as well.
void TfmSCSBrowser::MakeTree(TVirtualStringTree*& tv, TGroupBox* gb, TEdit*& filter, const wchar_t* name, int columns) {
    // Below the group's caption: the tool row, then the tree, following the group's size.
    auto* row = NewControl<TPanel>(this, gb, (std::wstring(name) + L"Tools").c_str(), 3, 16, gb->Width() - 6, 28);
    row->FBevelOuter = bvNone;
    row->FShowCaption = false;
    row->SetAnchors(TAnchorSet{akLeft, akTop, akRight});
    TToolBar*& tb = name == std::wstring(L"tvDB") ? tbDB : tbRepo;
    tb = NewControl<TToolBar>(this, row, name == std::wstring(L"tvDB") ? L"tbDB" : L"tbRepo", 0, 2, 10, 24);
    tb->SetAlign(alNone);
    NewControl<TLabel>(this, row, (std::wstring(name) + L"FilterLabel").c_str(), 8, 7, 34, 15, L"Filter:");
    filter =
        NewControl<TEdit>(this, row, name == std::wstring(L"tvDB") ? L"edDBFilter" : L"edRepoFilter", 46, 3, 200, 22);
    filter->SetAnchors(TAnchorSet{akLeft, akTop, akRight});
    tv = NewControl<TVirtualStringTree>(this, gb, name, 3, 46, gb->Width() - 6, gb->Height() - 50);
    tv->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    const wchar_t* caps[8] = {L"Name", L"Date", L"Type", L"Database", L"Schema", L"Creator", L"Revision", L"Size"};
    const int widths[8] = {120, 120, 70, 70, 70, 70, 70, 70};
    // The first entries of the two arrays are used, so the column numbers agree in both trees and
    // in the text and compare handlers.
    for (int i = 0; i < columns; ++i) tv->AddColumn(caps[i], widths[i], i >= 6);
    tv->FImageWidth = 16;
    tv->SetOptions(toAutoSort | toFullRowSelect | toRightClickSelect | toSiblingSelectConstraint | toShowTreeLines |
                   toHideFocusRect | hoDrag | hoDblClickResize);
    tv->OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode) { UpdateActions(); };
    // What the actions may do follows the focused tree: leaving one changes them.
    tv->OnExit = [this](TObject*) { UpdateActions(); };
}

// Null for no node, a node without data and a placeholder; a group node returns its folder's item.
// The cast is unchecked: a node of the database tree must carry a database item.
TSCSDBTreeItem* TfmSCSBrowser::DBItemOfNode(PVirtualNode n) const {
    if (!n || !n->Data.has_value()) return nullptr;
    return static_cast<TSCSDBTreeItem*>(std::any_cast<TNodeRef>(n->Data).item);
}

// The pointer may be outdated after the repository tree was set up again, so ask RepoAlive before
// reading through it. Comparing it with another address needs no such test.
TSCSRepTreeItem* TfmSCSBrowser::RepItemOfNode(PVirtualNode n) const {
    if (!n || !n->Data.has_value()) return nullptr;
    return static_cast<TSCSRepTreeItem*>(std::any_cast<TNodeRef>(n->Data).item);
}

// Compares the manager's initialisation count with the one noted at the last fill. Filled at count
// 3 and set up anew as 4, the nodes point into the former tree, and this stays false until
// FillRepoTree has run. It takes no lock itself.
bool TfmSCSBrowser::RepoAlive() const {
    TSCSProject* p = Prj();
    return p && p->repo_obj_manager && !repoStale && p->repo_obj_manager->InitCnt() == repoGen;
}

// ---- the database tree ----

std::vector<TSCSTreeItem::TSchemaGroup> TfmSCSBrowser::GroupsOf(const TSCSTreeItem* item) const {
    // An empty result tells the callers to list the items plainly.
    if (!groupBySchemas || !item || !item->HasSchemas()) return {};
    return item->SchemaGroups();
}

// Adds one level of nodes: the objects of a single schema when group is above 0, one node per
// schema when grouping applies, or else the item's children as they are.
void TfmSCSBrowser::AddDBChildren(PVirtualNode node, TSCSDBTreeItem* item, int group) {
    TVirtualTree& m = tvDB->Model();
    auto add = [&](TSCSDBTreeItem* c) {
        PVirtualNode n = m.AddChild(node, TNodeRef{c, 0});
        // The empty child lets the node be opened before its contents are known. A folder that was
        // read and found empty gets none.
        if (c->FNodeType != nt_Object && (!c->is_expanded || c->Count() > 0)) m.AddChild(n, TNodeRef{});
    };
    const auto groups = item->FNodeType == nt_Type ? GroupsOf(item) : std::vector<TSCSTreeItem::TSchemaGroup>{};
    // Group numbers start at 1, so group 2 means groups[1], and 0 marks an ordinary node. The list
    // is worked out anew on each call, hence the range test.
    if (group > 0) {
        // A schema-group node: the objects of its schema.
        if (std::size_t(group) <= groups.size())
            for (TSCSTreeItem* c : *groups[std::size_t(group) - 1].items) add(static_cast<TSCSDBTreeItem*>(c));
        return;
    }
    if (!groups.empty() && item->is_expanded) {
        // The inner call has a group above 0 and returns in the branch above, so this goes one
        // level deep.
        for (std::size_t i = 0; i < groups.size(); ++i)
            AddDBChildren(m.AddChild(node, TNodeRef{item, int(i) + 1}), item, int(i) + 1);
        return;
    }
    for (int i = 0; i < item->Count(); ++i) add(item->Child(i));
}

void TfmSCSBrowser::FillDBTree() {
    TSCSProject* p = Prj();
    TVirtualTree& m = tvDB->Model();
    m.BeginUpdate();
    // Clearing drops the nodes before the tree pointer is renewed, so no node of the earlier fill
    // is left.
    m.Clear();
    dbTree = p ? p->DbTree() : nullptr;
    gbDatabase->SetCaption(L"DB Connection (" + (p ? p->ServerNameX() : std::wstring()) + L")");
    if (dbTree && dbTree->GetRoot()) AddDBChildren(nullptr, dbTree->GetRoot());
    m.EndUpdate();
    m.SortTree(0, sdAscending);
    FilterDBTree();
    // A single root opens by itself; with several, none does.
    if (m.RootNodeCount() == 1) m.Expand(m.Child(nullptr, 0));
    tvDB->Invalidate();
    UpdateDBToolbar();
}

std::wstring TfmSCSBrowser::DBText(PVirtualNode n, int column) {
    TSCSDBTreeItem* it = DBItemOfNode(n);
    // The item is null but the data is present: a placeholder, shown as "...".
    if (!it) return column == 0 && n->Data.has_value() ? L"..." : L"";
    if (const int group = std::any_cast<TNodeRef>(n->Data).group; group > 0) {
        const auto groups = GroupsOf(it);
        return column == 0 && std::size_t(group) <= groups.size() ? DecodeFileName(groups[std::size_t(group) - 1].name)
                                                                  : L"";
    }
    if (column == 0) return it->DisplayName();
    // The columns after the name are filled for objects and left blank for folders.
    if (it->FNodeType != nt_Object) return L"";
    switch (column) {
        case 1:
            return DateText(it->lm_date);
        case 2:
            return it->GetTypeAsString();
        case 3:
            return DecodeFileName(it->db_name());
        case 4:
            return ExtractSchemaName(it->name);
        default:
            return L"";
    }
}

// ---- the repository tree ----

void TfmSCSBrowser::FillRepoNode(PVirtualNode node, TSCSRepTreeItem* item, int group) {
    TVirtualTree& m = tvRepos->Model();
    // A folder not loaded yet gets a placeholder, which OnExpanding later acts on. The caller
    // holds the tree's lock for the whole fill.
    if (!item->is_file && item->LoadState.load() != lsLoaded) {
        m.AddChild(node, TNodeRef{});
        return;
    }
    auto add = [&](TSCSRepTreeItem* c) {
        PVirtualNode n = m.AddChild(node, TNodeRef{c, 0});
        // Unlike the database tree, folders that are already loaded are filled all the way down at
        // once.
        if (!c->is_file) FillRepoNode(n, c);
    };
    const auto groups = GroupsOf(item);
    if (group > 0) {
        if (std::size_t(group) <= groups.size())
            for (TSCSTreeItem* c : *groups[std::size_t(group) - 1].items) add(static_cast<TSCSRepTreeItem*>(c));
        return;
    }
    if (!groups.empty()) {
        // One node per schema, then the items that belong to none (a readme beside the tables).
        std::vector<const TSCSTreeItem*> grouped;
        // The inner call with a number above 0 lists that schema's items. They are noted here so
        // that the loop below can find what is left over.
        for (std::size_t i = 0; i < groups.size(); ++i) {
            FillRepoNode(m.AddChild(node, TNodeRef{item, int(i) + 1}), item, int(i) + 1);
            grouped.insert(grouped.end(), groups[i].items->begin(), groups[i].items->end());
        }
        for (int i = 0; i < item->Count(); ++i)
            if (std::find(grouped.begin(), grouped.end(), item->Child(i)) == grouped.end()) add(item->Child(i));
        return;
    }
    for (int i = 0; i < item->Count(); ++i) add(item->Child(i));
}

void TfmSCSBrowser::FillRepoTree() {
    TSCSProject* p = Prj();
    TVirtualTree& m = tvRepos->Model();
    std::wstring x;
    if (p && p->SCSType() == scsGIT) {
        // For Git the caption names the workspace folder as staging, and the remote only if there
        // is one.
        x = L"staging: " + ExcludeTrailingSlash(p->WorkspaceDir());
        if (!p->URL().empty()) x += L"; remote: ";
    }
    gbRepository->SetCaption(L"Repository (" + x + (p ? p->URL() : std::wstring()) + L")");
    if (!p || !p->repo_obj_manager) {
        m.Clear();
        return;
    }
    // A writer holds the tree: the nodes are made a moment later, never waited for.
    if (!p->repo_obj_manager->TryLock()) {
        retryRepo = true;
        // The old nodes stay in view, but RepoAlive is now false, so their pointers are not
        // followed for text or pictures until the retry has filled the tree.
        repoStale = true;
        tvRepos->Invalidate();
        tmRetry->SetEnabled(true);
        return;
    }
    retryRepo = false;
    m.BeginUpdate();
    m.Clear();
    // Read under the lock, so the number belongs to the same tree as the nodes made next.
    repoGen = p->repo_obj_manager->InitCnt();
    repoStale = false;
    if (TSCSRepTreeItem* root = p->repo_obj_manager->Root()) FillRepoNode(nullptr, root);
    // Released before sorting and filtering, because RepoText and FilterRepoTree each try the lock
    // themselves.
    p->repo_obj_manager->Unlock();
    m.EndUpdate();
    m.SortTree(0, sdAscending);
    FilterRepoTree();
    // The way down to the project's root opens by itself.
    for (unsigned i = 0; i < m.RootNodeCount(); ++i) ExpandTowardsProject(m.Child(nullptr, i), nullptr);
    tvRepos->Invalidate();
    UpdateRepoToolbar();
}

// Opens the node if it is the project's folder or lies on the way to it. One call handles one
// level; RebuildRepoNode calls it again for the children of a folder that has been loaded.
void TfmSCSBrowser::ExpandTowardsProject(PVirtualNode node, TSCSRepTreeItem* item) {
    TSCSProject* p = Prj();
    if (!p || !node) return;
    TSCSRepTreeItem* it = item ? item : RepItemOfNode(node);
    if (!it || it->is_file) return;
    const std::wstring path = it->Path(), prjPath = ExcludeTrailingSlash(p->ProjectPath());
    if (prjPath.empty()) return;
    // The slash keeps similar names apart. For the path $/a the project $/a/b begins with "$/a/"
    // and counts as below it, while $/ab does not.
    const bool above = prjPath.size() > path.size() && EqualIdentText(prjPath.substr(0, path.size() + 1), path + L"/");
    if (!(EqualIdentText(path, prjPath) || above)) return;
    // The project's own folder is opened only if it is marked as the root; folders above it are
    // opened without that condition.
    if (!EqualIdentText(path, prjPath) || it->is_prj_root) tvRepos->Model().Expand(node);
}

void TfmSCSBrowser::RebuildRepoNode(PVirtualNode node, TSCSRepTreeItem* item, bool expand) {
    TSCSProject* p = Prj();
    if (!p || !p->repo_obj_manager || !p->repo_obj_manager->TryLock()) {
        // With the lock held elsewhere the single folder is not retried: the timer fills the whole
        // tree instead.
        retryRepo = true;
        tmRetry->SetEnabled(true);
        return;
    }
    TVirtualTree& m = tvRepos->Model();
    m.BeginUpdate();
    m.DeleteChildren(node);
    FillRepoNode(node, item);
    p->repo_obj_manager->Unlock();
    m.EndUpdate();
    // A sort column of -1, meaning none is chosen, falls back to the name column.
    m.Sort(node, std::max(0, m.SortColumn()), m.SortDirection());
    if (expand) m.Expand(node);
    // Applies the remembered state to the new nodes, since the old ones were deleted with theirs.
    gRepoSaver.ProcessNode(node);
    FilterRepoTree();
    for (unsigned i = 0; i < m.ChildCount(node); ++i) ExpandTowardsProject(m.Child(node, i), nullptr);
    tvRepos->Invalidate();
}

// Searches by address and does not read the item, so a pointer that is no longer in the tree
// simply finds nothing.
PVirtualNode TfmSCSBrowser::FindRepNode(const TSCSRepTreeItem* item) {
    TVirtualTree& m = tvRepos->Model();
    for (PVirtualNode n = m.GetFirstCreated(); n; n = m.GetNextCreated(n))
        if (RepItemOfNode(n) == item) return n;
    return nullptr;
}

PVirtualNode TfmSCSBrowser::FindDBNode(const std::wstring& path) {
    TVirtualTree& m = tvDB->Model();
    // Searches by path, which still matches after the items have been made anew.
    for (PVirtualNode n = m.GetFirstCreated(); n; n = m.GetNextCreated(n))
        if (TSCSDBTreeItem* it = DBItemOfNode(n); it && EqualIdentText(it->Path(), path)) return n;
    return nullptr;
}

void TfmSCSBrowser::LoadedFolder(TSCSRepTreeItem* item, bool sync) {
    // If the tree was replaced since the load began, or no node shows the item, everything is
    // filled again. Otherwise just this folder is rebuilt, and opened unless the load was a
    // synchronous one.
    if (!RepoAlive()) {
        FillRepoTree();
        return;
    }
    if (PVirtualNode n = FindRepNode(item))
        RebuildRepoNode(n, item, !sync);
    else
        FillRepoTree();
}

std::wstring TfmSCSBrowser::RepoText(PVirtualNode n, int column) {
    TSCSRepTreeItem* it = RepItemOfNode(n);
    // Answered before the lock, as a placeholder has no item to read.
    if (!it) return column == 0 && n->Data.has_value() ? L"downloading..." : L"";
    TSCSProject* p = Prj();
    // While the lock is held elsewhere the cell is blank rather than the painting being held up.
    // From here on each way out must unlock, the early return for groups included.
    if (!RepoAlive() || !p->repo_obj_manager->TryLock()) return L"";
    std::wstring r;
    if (const int group = std::any_cast<TNodeRef>(n->Data).group; group > 0) {
        const auto groups = GroupsOf(it);
        if (column == 0 && std::size_t(group) <= groups.size()) r = DecodeFileName(groups[std::size_t(group) - 1].name);
        p->repo_obj_manager->Unlock();
        return r;
    }
    switch (column) {
        case 0:
            r = DecodeFileName(it->Caption());
            break;
        case 5:
            r = it->author;
            break;
        case 6:
            // Revision 0 is shown as blank.
            r = it->revision ? std::to_wstring(it->revision) : L"";
            break;
        case 7:
            r = it->is_file ? std::to_wstring(it->size) : L"";
            break;
        default:
            // Date, type, database and schema are given for files whose type lies between ot_table
            // and ot_package; this relies on the order of the enumeration.
            if (it->is_file && it->obj_type >= ot_table && it->obj_type <= ot_package) {
                if (column == 1) r = DateText(it->date);
                if (column == 2) r = SCSObjectTypeName(it->obj_type);
                // The database is two levels up: the object's parent is the type folder, and that
                // folder's parent the database.
                if (column == 3 && it->ParentItem() && it->ParentItem()->ParentItem())
                    r = DecodeFileName(it->ParentItem()->ParentItem()->name);
                if (column == 4) r = ExtractSchemaName(it->name);
            }
            break;
    }
    p->repo_obj_manager->Unlock();
    return r;
}

// ---- filtering ----

int TfmSCSBrowser::FilterNodes(TVirtualStringTree* tv, PVirtualNode node, const std::wstring& filter, bool db) {
    TVirtualTree& m = tv->Model();
    // Counts the visible direct children. The parent shows itself if this is above 0, so the tree
    // is worked from the leaves up.
    int visible = 0;
    // Children not created yet count as none, so filtering does not bring nodes into being.
    const unsigned count = node ? (m.ChildrenCreated(node) ? m.ChildCount(node) : 0) : m.RootNodeCount();
    for (unsigned i = 0; i < count; ++i) {
        PVirtualNode c = m.Child(node, i);
        bool show = false;
        if (db) {
            TSCSDBTreeItem* it = DBItemOfNode(c);
            // A placeholder is the only child of its node, so nothing follows it.
            if (!it) break;
            const bool object = it->FNodeType == nt_Object;
            // Each bit of the mask hides one status: with mask 8, an object of status 3 gives 8 >>
            // 3 & 1 = 1 and is hidden. System items with all below them are hidden unless
            // showSystem is on.
            if ((it->is_system && !showSystem) || (object && (ignoreDBStates >> it->lc_status & 1))) {
                m.SetVisible(c, false);
                continue;
            }
            const int kids = FilterNodes(tv, c, filter, db);
            const bool typeFolder = it->FNodeType == nt_Type;
            // A folder whose node was never opened holds only the placeholder: its objects are
            // not known to the view yet, so it shows, as a folder not yet read does.
            const bool unopened =
                !object && m.ChildrenCreated(c) && m.ChildCount(c) > 0 && !DBItemOfNode(m.Child(c, 0));
            // Four reasons to show a node: something below it shows, its contents are still
            // unknown, it is an object whose name contains the filter, or it is a folder above the
            // type level and the filter is empty. A type folder that was read and has nothing to
            // show thus disappears even without a filter.
            show = kids > 0 || (!object && (!it->is_expanded || unopened)) ||
                   (object && (filter.empty() || PosIdentText(filter, it->DisplayName()) > 0)) ||
                   (!object && !typeFolder && filter.empty());
        } else {
            TSCSRepTreeItem* it = RepItemOfNode(c);
            if (!it) break;
            if (it->is_file && (ignoreRepoStates >> it->lc_status & 1)) {
                m.SetVisible(c, false);
                continue;
            }
            const int kids = FilterNodes(tv, c, filter, db);
            // Known by its name, as the repository has no node type for it. A new folder, or one
            // outside the project, is treated as an ordinary folder and stays visible while the
            // filter is empty.
            const bool typeFolder = !it->is_file && it->IsInProject() && it->lc_status != olc_new &&
                                    IsObjectKind(SCSObjectTypeByName(it->name));
            show = kids > 0 || (!it->is_file && it->LoadState.load() != lsLoaded) ||
                   (it->is_file && (filter.empty() || PosIdentText(filter, DecodeFileName(it->Caption())) > 0)) ||
                   (!it->is_file && !typeFolder && filter.empty());
        }
        m.SetVisible(c, show);
        if (show) ++visible;
    }
    return visible;
}

void TfmSCSBrowser::FilterDBTree() {
    tvDB->Model().BeginUpdate();
    FilterNodes(tvDB, nullptr, edDBFilter->GetText(), true);
    tvDB->Model().EndUpdate();
    tvDB->Invalidate();
}

void TfmSCSBrowser::FilterRepoTree() {
    TSCSProject* p = Prj();
    // If the tree is outdated or locked, the nodes keep the visibility they have.
    if (!RepoAlive() || !p->repo_obj_manager->TryLock()) return;
    tvRepos->Model().BeginUpdate();
    FilterNodes(tvRepos, nullptr, edRepoFilter->GetText(), false);
    tvRepos->Model().EndUpdate();
    p->repo_obj_manager->Unlock();
    tvRepos->Invalidate();
}

// ---- messages ----

void TfmSCSBrowser::ItemsRemoved(const std::vector<const void*>& items, bool dbTree) {
    // The message is handled after this call has returned, so it carries its own copy of the list.
    // WndProc frees it; if posting fails, nobody else will, and it is freed here.
    auto* copy = new std::vector<const void*>(items);
    if (!::PostMessageW(Handle(), WM_APP_SCSITEMSREMOVED, WPARAM(copy), dbTree ? 1 : 0)) delete copy;
}

// May be called off the windows' thread: the nodes are rebuilt when the window handles the
// message.
void TfmSCSBrowser::ItemLoaded(const void* item, bool sync) {
    ::PostMessageW(Handle(), WM_APP_SCSITEMLOADED, WPARAM(item), sync ? 1 : 0);
}

// Brings the workspace up to date and has the window rebuild. The result names the trees
// concerned: as found by RefreshTrees where it runs within this call, or merely as requested where
// the work is left for later.
int RefreshBrowser(int flags) {
    TSCSProject* p = Prj();
    HWND wnd = BrowserWindow();
    if (!p) return 0;
    // No window to rebuild, so the synchronisation runs here and its result is returned directly.
    if (!wnd) return p->RefreshTrees(flags | rtHere);
    // Repainting and rebuilding views need no synchronisation, so the request goes straight to the
    // window.
    if (flags & (rtRepaint | rtViews)) {
        ::PostMessageW(wnd, WM_APP_SCSREFRESHTREES, WPARAM(flags), 0);
        return flags & rtRepaint ? 0 : flags & (rtRepo | rtDb);
    }
    if (!ScsPlatform().isUiThread()) {
        // The workspace is synchronised here, on the asking thread; the window rebuilds later.
        const int r = p->RefreshTrees(flags | rtHere);
        ::PostMessageW(wnd, WM_APP_SCSREFRESHTREES, WPARAM(rtViews | (r & (rfRepo | rfDb))), 0);
        return r;
    }
    // On the windows' thread the synchronisation, which takes the trees' locks, runs on a thread
    // of its own that the project joins.
    p->BeginAsync();
    p->AdoptThread(std::thread([p, flags, wnd] {
        GuardBoundary([] { return std::wstring(L"Repository Browser refresh"); },
                      [&] {
                          const int r = p->RefreshTrees(flags | rtHere);
                          ::PostMessageW(wnd, WM_APP_SCSREFRESHTREES, WPARAM(rtViews | (r & (rfRepo | rfDb))), 0);
                      });
        // Placed after the guarded block and not inside it, to pair with BeginAsync once that
        // block is over.
        p->AsyncDone();
    }));
    // The thread may still be running, so this is what was asked for and not what changed.
    return flags & (rtRepo | rtDb);
}

void PostBrowserStatus(const std::wstring* text, int percent) {
    HWND wnd = BrowserWindow();
    if (!wnd) return;
    // A null text is passed on as null and hides the status bar. Otherwise the window takes over
    // the copy, unless posting fails.
    auto* copy = text ? new std::wstring(*text) : nullptr;
    if (!::PostMessageW(wnd, WM_APP_SCSSTATUS, WPARAM(copy), LPARAM(percent))) delete copy;
}

void TfmSCSBrowser::DoRefresh(int flags) {
    // A refresh that arrives while the trees are being rebuilt is dropped, as the fills are not
    // meant to run inside one another.
    if (processUpd) return;
    // Repainting takes precedence: with this flag nothing is rebuilt, whatever else is set.
    if (flags & rtRepaint) {
        if (flags & rtRepo) tvRepos->Invalidate();
        if (flags & rtDb) tvDB->Invalidate();
        UpdateActions();
        return;
    }
    // Without rtViews the workspace comes first. RefreshBrowser then posts back with rtViews set,
    // so the second pass goes on to the rebuild below and not round again.
    if (!(flags & rtViews)) {
        RefreshBrowser(flags);
        return;
    }
    processUpd = true;
    try {
        // Flags posted by RefreshBrowser carry rfRepo and rfDb bits that are tested here as rtRepo
        // and rtDb, so the two pairs must keep matching values.
        if (flags & rtDb) {
            // Saved first, because the fill clears the nodes and with them what was open or
            // selected.
            gDbSaver.Save(true);
            FillDBTree();
            gDbSaver.Load();
        }
        if (flags & rtRepo) {
            gRepoSaver.Save(true);
            FillRepoTree();
            gRepoSaver.Load();
        }
    } catch (const std::exception& e) {
        // Caught here so that processUpd is reset below; left set, it would block all later
        // refreshes.
        Trace(L"Repository Browser: " + ExceptionText(e), 1);
    }
    processUpd = false;
    UpdateActions();
}

void TfmSCSBrowser::SetStatus(const std::wstring* text, int percent) {
    if (!text) {
        StatusBar->SetVisible(false);
        return;
    }
    // A negative percentage means none is known: "Loading" with 40 gives "Loading (40%)", with -1
    // just "Loading".
    StatusBar->SetSimpleText(percent >= 0 ? *text + L" (" + std::to_wstring(percent) + L"%)" : *text);
    StatusBar->SetVisible(true);
}

void TfmSCSBrowser::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_APP_SCSREFRESHTREES:
            DoRefresh(int(m.WParam));
            m.Result = 0;
            return;
        case WM_APP_SCSITEMSREMOVED: {
            // Takes over the copy made by ItemsRemoved, so it is freed on every way out. The
            // addresses in it are only compared, as the items themselves may no longer exist.
            std::unique_ptr<std::vector<const void*>> items(reinterpret_cast<std::vector<const void*>*>(m.WParam));
            TVirtualStringTree* tv = m.LParam ? tvDB : tvRepos;
            // The nodes are collected first and deleted afterwards, since deleting during the walk
            // would pull the current node from under it.
            std::vector<PVirtualNode> gone;
            for (PVirtualNode n = tv->Model().GetFirstCreated(); n; n = tv->Model().GetNextCreated(n))
                if (n->Data.has_value())
                    if (const void* it = std::any_cast<TNodeRef>(n->Data).item;
                        it && std::find(items->begin(), items->end(), it) != items->end())
                        gone.push_back(n);
            // From the end, so that nodes below another go before it; deleting the upper one first
            // would leave their pointers in the list dangling.
            for (auto it = gone.rbegin(); it != gone.rend(); ++it) tv->Model().DeleteNode(*it);
            tv->Invalidate();
            return;
        }
        case WM_APP_SCSSTATUS: {
            // Owns the copy made by PostBrowserStatus; a null one makes SetStatus hide the bar.
            std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(m.WParam));
            SetStatus(text.get(), int(m.LParam));
            return;
        }
        case WM_APP_SCSITEMLOADED:
            LoadedFolder(reinterpret_cast<TSCSRepTreeItem*>(m.WParam), m.LParam != 0);
            return;
        case WM_APP_SCSRECONNECT:
            RunAction(L"Connect To Repository...", true);
            return;
        case WM_INITMENUPOPUP: {
            // Brings the actions up to date before their enabled and checked states are copied
            // into the menu that is about to open.
            UpdateActions();
            HMENU menu = reinterpret_cast<HMENU>(m.WParam);
            for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
                const UINT id = ::GetMenuItemID(menu, i);
                // Windows returns -1 for an entry that opens a submenu, which has no command of
                // its own.
                if (id == UINT(-1)) continue;
                if (TMenuItem* mi = mmMain->Items()->FindCommand(id)) {
                    ::EnableMenuItem(menu, id, MF_BYCOMMAND | (mi->FEnabled ? MF_ENABLED : MF_GRAYED));
                    ::CheckMenuItem(menu, id, MF_BYCOMMAND | (mi->FChecked ? MF_CHECKED : MF_UNCHECKED));
                }
            }
            // Not a return: the base form gets this message, too.
            break;
        }
        default:
            break;
    }
    TBaseForm::WndProc(m);
}

// Shows the one browser, or makes it on first use. Without a project nothing happens.
void ShowSCSBrowser() {
    if (!SCSProject.load()) return;
    if (SCSBrowser) {
        SCSBrowser->Show();
        SCSBrowser->BringToFront();
        return;
    }
    // The pointer is not stored here, because the constructor passes SCSBrowser to InitForm. The
    // form has no owner.
    auto* f = new TfmSCSBrowser(nullptr);
    f->Show();
}

} // namespace qv
