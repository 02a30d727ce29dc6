/*
 * Draws the database tree and the frames around it. The view owns a TDbTreeModel built over its
 * own node tree: painting, tooltips and comment edits ask the model, and user actions change the
 * model, after which Refresh updates the window and Changed tells the owner. Two window timers
 * drive delayed work, one filling again after a busy connection and one showing object hints.
 * TfrmDBTree adds a filter box with a saved history and a menu rebuilt at each click. TfrmDBTreeMC
 * puts several connections at the top level and hands their changes to the connOps callbacks,
 * refilling the tree when one reports success.
 */
#include "explorer/win/DbTreeFrame.h"

#include "explorer/win/DbTreeImages.h"

#include <windowsx.h>

#include "assist/cache/AssistUnit.h"
#include "foundation/MySysUtils.h"
#include "assist/list/HintIcons.h"
#include "ui/FormState.h"
#include "ui/IniFile.h"
#include "ui/win/BaseForm.h"
#include "ui/win/ContextMenuRoute.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"
#include "ui/win/HyperHintWnd.h"

#include <commctrl.h>
#include <shellapi.h>
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"

namespace qv {

namespace {

// The wait cursor while a level loads from the server.
class TWaitCursor {
public:
    // With on false it neither sets nor restores a cursor, so GetSelectedObjects can declare it
    // unconditionally and show it just when sub-levels are loaded.
    explicit TWaitCursor(bool on = true)
        : FOld(on ? ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)) : nullptr), FOn(on) {}
    ~TWaitCursor() {
        // FOn is tested rather than FOld, because SetCursor returns null when no cursor was shown
        // before, and that null has to be restored too.
        if (FOn) ::SetCursor(FOld);
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    HCURSOR FOld;
    bool FOn;
};

// After a change made outside the view's own calls, one message brings scroll bar and paint up
// to date.
void Refresh(TVirtualStringTree* t) {
    // Sent, not posted, so the window procedure has run by the time this returns. Without a window
    // there is nothing to update.
    if (t->HandleAllocated()) ::SendMessageW(t->Handle(), WM_NULL, 0, 0);
}

} // namespace

std::wstring DbTreeKindName(TObjType t) {
    switch (t) {
        case otSchema:
            return L"Schemas";
        case otTable:
            return L"Tables";
        case otView:
            return L"Views";
        case otMView:
            return L"Materialized Views";
        case otProc:
            return L"Procedures";
        case otFunc:
            return L"Functions";
        case otTblFunc:
            return L"Table Functions";
        default:
            // Kinds without a heading of their own, otLogin for one, come here, so the result is
            // never empty.
            return L"Objects";
    }
}

// ---- TqvDbTreeView

QV_IMPLEMENT_CLASS(TqvDbTreeView);
void TqvDbTreeView::DefineProps(TClassBuilder<TqvDbTreeView>&) {}

TqvDbTreeView::TqvDbTreeView(TComponent* owner) : TVirtualStringTree(owner) {
    // The model works on the view's own nodes, so a PVirtualNode means the same to FDb and to
    // Model(). It has to exist before the handlers below can run, since they use FDb unchecked.
    FDb = std::make_unique<TDbTreeModel>(Model());
    FShowHeader = false;
    AddColumn(L"Name", 400);
    FImageWidth = 16;
    OnDrawImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode node, const RECT& r) {
        DrawDbTreeImage(dc, r, FDb->NodeImage(node));
    };
    OnPaintText = [this](TVirtualStringTree&, PVirtualNode node, int column, TVTTextStyle& style) {
        // CellColumn turns the column on screen into the model's column; the two differ when
        // optional columns are hidden.
        const TDbTreeCellStyle st = FDb->CellStyle(node, FDb->CellColumn(column));
        style.color = st.color;
        style.bold = st.bold;
        // The characters the name filter matched, in the filter's highlight colour.
        if (column == 0 && FDb->FilterHighlight() != 0) {
            style.marks = FDb->FilterMarks(node, Model().GetText(node, 0));
            style.markColor = COLORREF(FDb->FilterHighlight());
        }
    };
    // Tooltips: a file's path, another node's name, a comment; objects get the object hint.
    OnGetHint = [this](TVirtualStringTree&, PVirtualNode node, int column) {
        return FDb->NodeHint(node, FDb->CellColumn(column));
    };
    // Comments are edited in place; a tree's owner that edits names too calls these itself.
    OnEditing = [this](TVirtualStringTree&, PVirtualNode node, int column, bool& allowed) {
        allowed = CanEditCommentAt(node, column);
    };
    OnNewText = [this](TVirtualStringTree&, PVirtualNode node, int column, const std::wstring& text) {
        // Asked again at commit, since the options may have changed while the editor was open; the
        // text is then dropped.
        if (CanEditCommentAt(node, column)) CommitComment(node, text);
    };
    // Both the column layout and the acceptance of dropped files depend on the options, so each
    // change updates the two together.
    FDb->onOptionsChanged = [this] {
        UpdateColumns();
        UpdateDropTarget();
    };
    FDb->onNodeChecked = [this](PVirtualNode) { Changed(); };
    // A refill may have dropped checks whose objects are gone: the owner weighs its buttons again.
    FDb->onRestoreState = [this] { Changed(); };
    OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode) { Changed(); };
}

TqvDbTreeView::~TqvDbTreeView() {
    // The hint window is shared and outlives this tree, so a hint this tree put up would stay on
    // screen.
    if (FHintShown) ShowObjectHint(nullptr);
    // The callbacks capture this. They are cut before the model goes, so nothing raised during its
    // teardown calls into a view being destroyed, and the model goes while the base class's node
    // tree still exists.
    FDb->onOptionsChanged = nullptr;
    FDb->onNodeChecked = nullptr;
    FDb->onRestoreState = nullptr;
    FDb.reset();
}

void TqvDbTreeView::Changed() {
    if (OnChange) OnChange(this);
}

void TqvDbTreeView::Init(HWND target, TAssistManager* am, TDbTreeKind kind) {
    FTarget = target;
    {
        // The inner scope puts the old cursor back before the owner's OnChange runs.
        TWaitCursor wait;
        FDb->Init(am, kind);
    }
    // A failed fill is traced and not thrown: the tree keeps what it got, and the owner is
    // notified all the same.
    if (!FDb->lastError.empty()) TraceTitled(L"DbTree", FDb->lastError);
    RetryWhenBusy();
    Refresh(this);
    Changed();
}

// Each timer fires once, as WndProc kills it on arrival and calls this again after the rebuild, so
// the retries go on until Busy() is false. Setting a timer with the same id replaces the pending
// one, so repeated calls don't stack up.
void TqvDbTreeView::RetryWhenBusy() {
    // The worker held the connection: fill again a second later rather than wait for it.
    if (FDb->Busy() && HandleAllocated()) ::SetTimer(Handle(), kBusyTimer, 1000, nullptr);
}

void TqvDbTreeView::SetCheckBoxes(bool on) {
    FDb->SetCheckBoxes(on);
    Refresh(this);
}

void TqvDbTreeView::SetObjectTypes(TObjSet types) {
    {
        TWaitCursor wait;
        FDb->SetObjectTypes(types);
    }
    Refresh(this);
    Changed();
}

int TqvDbTreeView::SelectObjects(const std::wstring& names, bool check) {
    const int n = FDb->SelectObjects(names, check);
    // The view moves to the first selected node. If nothing is selected, focus and scroll position
    // stay as they were.
    if (PVirtualNode first = FDb->GetFirstSelected()) {
        SetFocusedNode(first);
        ScrollIntoView(first);
    }
    Refresh(this);
    Changed();
    return n;
}

// Returns a reference to FSelected, which the next call overwrites: copy the list if it must last
// longer. A null root gives the whole selection.
const std::vector<std::wstring>& TqvDbTreeView::GetSelectedObjects(bool loadSubs, PVirtualNode root) {
    TWaitCursor wait(loadSubs);
    // Loading sub-levels can add nodes during the walk, so the tree is held in an update until the
    // list is complete.
    Model().BeginUpdate();
    FSelected = FDb->GetSelectedObjects(loadSubs);
    Model().EndUpdate();
    if (root) {
        // Only the objects below root.
        std::vector<std::wstring> below;
        // The trailing dot keeps similar names apart: for a root named dbo the prefix is "dbo.",
        // which accepts dbo.Orders but not dbo2.Orders. The root's own name has no such dot and is
        // matched by the equality test.
        const std::wstring prefix = FDb->QualifiedName(root) + L".";
        for (const auto& n : FSelected)
            if (n == FDb->QualifiedName(root) || n.compare(0, prefix.size(), prefix) == 0) below.push_back(n);
        FSelected = std::move(below);
    }
    return FSelected;
}

void TqvDbTreeView::SelectNode(PVirtualNode node) {
    FDb->SelectNode(node);
    // A null node is passed on to the model but leaves the focus where it was.
    if (node) SetFocusedNode(node);
    Refresh(this);
    Changed();
}

// The order matters here: the two timers and file drops end in this method, a changed cache is
// dealt with before the base class paints, the gesture handler sees the mouse before the base
// class, and hint tracking follows it.
void TqvDbTreeView::WndProc(TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == kBusyTimer) {
        ::KillTimer(Handle(), kBusyTimer);
        FDb->Rebuild();
        RetryWhenBusy();
        Refresh(this);
        Changed();
        return;
    }
    if (m.Msg == WM_TIMER && m.WParam == kHintTimer) {
        ::KillTimer(Handle(), kHintTimer);
        POINT p{};
        ::GetCursorPos(&p);
        ::ScreenToClient(Handle(), &p);
        // The pointer may have moved or the tree scrolled since the timer was set, so the hint is
        // shown only if the same node's label is still under the pointer.
        const TVTHitInfo hit = GetHitTestInfoAt(p.x, p.y);
        if (hit.node && hit.node == FHintNode && hit.part == hpLabel && hit.column == 0) ShowObjectHint(hit.node);
        return;
    }
    // A cache cleared under an open window (a refresh, another tool's reload) left the items
    // pointing at freed rows until the connection's notice arrives: refill before painting them.
    if (m.Msg == WM_PAINT && FDb->CacheChanged()) FDb->CheckCache();
    if (m.Msg == WM_DROPFILES) {
        DropFiles(reinterpret_cast<void*>(m.WParam));
        // DropFiles has already released the drop handle, so the message must not travel on to the
        // base class.
        m.Result = 0;
        return;
    }
    if (m.Msg == WM_KEYDOWN || m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MOUSEWHEEL) {
        // Clearing the node also disarms a pending hint timer, whose hit test can no longer match,
        // and lets the next move over the same object start a new wait.
        FHintNode = nullptr;
        if (FHintShown) ShowObjectHint(nullptr);
    }
    // The message is passed by reference before the base class handles it, so whatever the handler
    // changes in it is what the base class gets.
    if (OnMouseGesture && (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_MOUSEMOVE || m.Msg == WM_LBUTTONUP))
        OnMouseGesture(m);
    TVirtualStringTree::WndProc(m);
    // The signed macros are needed because a captured mouse reports negative coordinates left of
    // or above the window.
    if (m.Msg == WM_MOUSEMOVE) TrackObjectHint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
    // The one column fills the tree's width.
    if (m.Msg == WM_SIZE && LOWORD(m.LParam) > 0 && ColumnCount() == 1) SetColumnWidth(0, LOWORD(m.LParam));
}

namespace {
// Name, Type, Attributes, Extended Properties: shared by every tree while the process runs.
int gColumnWidths[4] = {200, 100, 80, 200};
} // namespace

void TqvDbTreeView::UpdateColumns() {
    const bool types = FDb->HasOption(dtoShowTypes), comments = FDb->HasOption(dtoComments);
    if (ColumnCount() >= 1) {
        // Keep what the user made of the columns for the next layout.
        const int n = ColumnCount();
        // A lone column is stretched to the tree's width, which says nothing about the user's
        // choice, so the name width is kept only from a layout with several columns.
        if (n > 1) gColumnWidths[0] = ColumnWidth(0);
        for (int i = 1; i < n; ++i) gColumnWidths[FDb->CellColumn(i)] = ColumnWidth(i);
    }
    // The columns are made anew, so the widths have to be read before this call.
    ClearColumns();
    if (types || comments) {
        FShowHeader = true;
        AddColumn(L"Name", gColumnWidths[0]);
        if (types) {
            AddColumn(L"Type", gColumnWidths[1]);
            AddColumn(L"Attributes", gColumnWidths[2]);
        }
        if (comments) AddColumn(L"Extended Properties", gColumnWidths[3]);
    } else {
        FShowHeader = false;
        // At least 40 wide even in a very narrow tree, and 400 while there is no window to
        // measure; WM_SIZE fits it later.
        AddColumn(L"Name", HandleAllocated() ? std::max(ClientWidth(), 40) : 400);
    }
    Refresh(this);
}

// Column 3 holds the comment when both options are on: Name is 0, Type 1, Attributes 2. With
// either option off the answer is false. The node is tested first, so null is allowed.
bool TqvDbTreeView::CanEditCommentAt(PVirtualNode node, int column) {
    return node && column == 3 && FDb->HasOption(dtoShowTypes) && FDb->HasOption(dtoComments) &&
           FDb->CanEditComment(node);
}

bool TqvDbTreeView::EditComment(PVirtualNode node) { return CanEditCommentAt(node, 3) && EditNode(node, 3); }

void TqvDbTreeView::CommitComment(PVirtualNode node, const std::wstring& text) {
    bool ok;
    {
        TWaitCursor wait;
        ok = FDb->ChangeComment(node, text);
    }
    // The wait cursor is already gone when the message appears. A refusal that leaves lastError
    // empty passes silently, and the repaint below happens either way.
    if (!ok && !FDb->lastError.empty()) ShowError(FDb->lastError);
    Refresh(this);
}

// File acceptance belongs to the window, not to the object, so it is set again for each window
// created. Option changes made before there is a window take effect here.
void TqvDbTreeView::CreateWnd() {
    TVirtualStringTree::CreateWnd();
    UpdateDropTarget();
}

void TqvDbTreeView::UpdateDropTarget() {
    if (HandleAllocated()) ::DragAcceptFiles(Handle(), FDb->HasOption(dtoFiles) ? TRUE : FALSE);
}

void TqvDbTreeView::DropFiles(void* handle) {
    HDROP drop = static_cast<HDROP>(handle);
    // Reset first, so a refused drop reads as 0 links and not as the previous drop's count.
    lastDropLinks = 0;
    POINT p{};
    // False when the files were let go outside the client area, such as on the frame; no names are
    // read then.
    const bool at = ::DragQueryPoint(drop, &p) != FALSE;
    std::vector<std::wstring> names;
    if (at) {
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT n = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            wchar_t buf[MAX_PATH] = {};
            if (::DragQueryFileW(drop, i, buf, MAX_PATH) == 0) break;
            names.emplace_back(buf);
        }
    }
    ::DragFinish(drop);
    // The names are copies and the handle is already released, so this return leaks nothing and
    // the slower AddFiles doesn't hold the drop open.
    if (!at || names.empty() || !FDb->HasOption(dtoFiles)) return;
    const TVTHitInfo hit = GetHitTestInfoAt(p.x, p.y);
    {
        TWaitCursor wait;
        lastDropLinks = FDb->AddFiles(hit.node, names);
    }
    Refresh(this);
    Changed();
}

void TqvDbTreeView::TrackObjectHint(int x, int y) {
    if (!FDb->HasOption(dtoShowHints)) return;
    const TVTHitInfo hit = GetHitTestInfoAt(x, y);
    PVirtualNode node = hit.part == hpLabel && hit.column == 0 ? hit.node : nullptr;
    const TDbTreeNode* d = node ? FDb->NodeData(node) : nullptr;
    // Anything but a node with a loaded object counts as no node, so moving onto a folder hides
    // the hint just as leaving the tree's labels does.
    if (!d || d->nodeType != dbeObject || !d->obj) node = nullptr;
    // Moves within one label don't restart the timer: the 600 ms run from entering the object, not
    // from the last movement.
    if (node == FHintNode) return;
    FHintNode = node;
    // Leaving the object hides its hint; resting on another shows that one's a moment later.
    if (FHintShown && FHintShown != node) ShowObjectHint(nullptr);
    if (node) ::SetTimer(Handle(), kHintTimer, 600, nullptr);
}

// Returns true only when a new hint is on screen; a null node, or one that can't have a hint,
// hides the current one.
bool TqvDbTreeView::ShowObjectHint(PVirtualNode node) {
    THyperHint* shared = SharedHyperHint();
    auto hide = [&] {
        // The window is shared, so it is hidden only when FHintShown says this tree put the hint
        // there; another user's hint stays.
        if (FHintShown && shared && shared->IsShown()) shared->HideHint(true);
        FHintShown = nullptr;
        return false;
    };
    TAssistManager* am = node ? FDb->NodeManager(node) : nullptr;
    const TDbTreeNode* d = node ? FDb->NodeData(node) : nullptr;
    // The null tests come first because the later ones read d and am. A locked manager also ends
    // here, before FindObjContext and PrepareHint are asked for anything.
    if (!d || !am || !FDb->HasOption(dtoShowHints) || d->nodeType != dbeObject || !d->obj || d->type == otLogin ||
        am->isLocked() || !HandleAllocated())
        return hide();
    TAssistData ad;
    TAssistHint a;
    if (!am->FindObjContext(ad, d->obj, true) || !am->PrepareHint(ad, a, L"") || a.code == 0) return hide();
    THyperHint& h = GetHyperHint();
    if (h.IsShown()) h.HideHint(true);
    FillHyperHint(h.m, a);
    h.data = nullptr; // the links of a tree's hint lead nowhere: the pane's menu runs them
    h.SetCode(a.code);
    // Below the row, at the pointer's column.
    const int rowH = std::max(1, FDefaultNodeHeight);
    // Counted from the first visible row, since the position below is in window coordinates.
    const int row = static_cast<int>(Model().RowOf(node) - Model().TopRow());
    POINT cur{};
    ::GetCursorPos(&cur);
    POINT p{cur.x, 0};
    // Three pixels above the row's lower edge: with a 20 pixel header, 18 pixel rows and the third
    // visible row (row 2), 20 + 3 * 18 - 3 = 71. Only the y is used; the x comes from the pointer.
    POINT top{0, HeaderHeight() + (row + 1) * rowH - 3};
    ::ClientToScreen(Handle(), &top);
    p.y = top.y;
    h.ShowHint(h.m.txt, p, -255, 10);
    FHintShown = node;
    return true;
}

// ---- TfrmDBTree

QV_IMPLEMENT_CLASS(TfrmDBTree);
void TfrmDBTree::DefineProps(TClassBuilder<TfrmDBTree>&) {}

TfrmDBTree::TfrmDBTree(TComponent* owner) : TPanel(owner) {
    FBevelOuter = bvNone;
    FShowCaption = false;
    SetName(L"fmDbTree");
    SetBounds(0, 0, 300, 300);
    pnlTop = NewControl<TPanel>(owner, this, L"pnlTop", 0, 0, 300, 27);
    pnlTop->FBevelOuter = bvNone;
    pnlTop->FShowCaption = false;
    pnlTop->SetAlign(alTop);
    lblFilter = NewControl<TLabel>(owner, pnlTop, L"lblFilter", 2, 6, 34, 15, L"Filter:");
    cbFilter = NewControl<TComboBox>(owner, pnlTop, L"cbFilter", 38, 2, 205, 23);
    cbFilter->FDropDownCount = 10;
    // The anchors keep the gaps of the 300 wide layout: the box ends at 243, 6 before the button,
    // and grows with the panel while the button follows the right edge.
    cbFilter->SetAnchors({akLeft, akTop, akRight});
    cbFilter->SetHint(L"Filter by name");
    btnMenu = NewControl<TButton>(owner, pnlTop, L"btnMenu", 249, 2, 49, 23, L"Menu \x25BE");
    btnMenu->SetAnchors({akTop, akRight});
    tree = NewControl<TqvDbTreeView>(owner, this, L"tree", 0, 27, 300, 273);
    tree->SetAlign(alClient);
    mnuTree = new TPopupMenu(owner);
    mnuTree->SetName(L"PopupMenu");
    cbFilter->OnChange = [this](TObject*) { FilterChanged(); };
    btnMenu->OnClick = [this](TObject*) {
        // Built at each click, because the checked and enabled states follow the current options
        // and selection.
        BuildMenu();
        RECT r;
        ::GetWindowRect(btnMenu->Handle(), &r);
        mnuTree->Popup(r.left, r.bottom, btnMenu->Handle());
    };
}

namespace {

// The connection groups, each after the picture of a group.
class TConnGroupCombo : public TComboBox {
public:
    using TComboBox::TComboBox;
    bool DrawItem(const DRAWITEMSTRUCT& dis) override {
        // An empty combo asks for item -1. Returning true reports it as drawn, and no text is
        // looked up.
        if (int(dis.itemID) < 0 || int(dis.itemID) >= Items()->Count()) return true;
        const bool selected = (dis.itemState & ODS_SELECTED) != 0;
        RECT r = dis.rcItem;
        ::FillRect(dis.hDC, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        if (HIMAGELIST images = SharedRes().ilSchCmpObj.Handle())
            ImageList_Draw(images, kConnGroupImage, dis.hDC, r.left + 2, r.top + (r.bottom - r.top - 16) / 2,
                           ILD_TRANSPARENT);
        const std::wstring text = Items()->Get(int(dis.itemID));
        HGDIOBJ old = ::SelectObject(dis.hDC, Font()->Handle());
        ::SetBkMode(dis.hDC, TRANSPARENT);
        ::SetTextColor(dis.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // The picture takes 16 pixels from offset 2, leaving 5 before the text. GroupItemsWidth
        // counts the same 23, so the two have to change together.
        r.left += 23;
        ::DrawTextW(dis.hDC, text.c_str(), int(text.size()), &r, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
        ::SelectObject(dis.hDC, old);
        if ((dis.itemState & ODS_FOCUS) && !(dis.itemState & ODS_NOFOCUSRECT)) ::DrawFocusRect(dis.hDC, &dis.rcItem);
        return true;
    }
};

} // namespace

QV_IMPLEMENT_CLASS(TfrmDBTreeMC);
void TfrmDBTreeMC::DefineProps(TClassBuilder<TfrmDBTreeMC>&) {}

// The base constructor has already placed the filter controls; this one puts the group combo in
// front of them, and the closing FrameResize moves them aside.
TfrmDBTreeMC::TfrmDBTreeMC(TComponent* owner) : TfrmDBTree(owner) {
    SetName(L"frmDBTreeMC");
    SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
    cbConnGr = NewControl<TConnGroupCombo>(owner, pnlTop, L"cbConnGr", 2, 2, 110, 23);
    cbConnGr->SetStyle(csOwnerDrawFixed);
    cbConnGr->Items()->Add(L"All Connections");
    cbConnGr->OnSelect = [this](TObject*) {
        const int i = int(::SendMessageW(cbConnGr->Handle(), CB_GETCURSEL, 0, 0));
        // The first entry, "All Connections", is passed as -1 and the entry after it as 0.
        if (onGroup) onGroup(i - 1);
    };
    OnResize = [this](TObject*) { FrameResize(); };
    tree->DbModel().SetOptions(DtoBit(dtoFolders) | DtoBit(dtoComments));
    // A saved connection's node is renamed in place; comments as in every tree.
    tree->OnEditing = [this](TVirtualStringTree&, PVirtualNode node, int column, bool& allowed) {
        int64_t value = -1;
        allowed =
            (column <= 0 && SelectedConnNode(&value) == node && value >= 0) || tree->CanEditCommentAt(node, column);
    };
    tree->OnNewText = [this](TVirtualStringTree&, PVirtualNode node, int column, const std::wstring& text) {
        if (tree->CanEditCommentAt(node, column))
            tree->CommitComment(node, text);
        else if (column <= 0)
            RenameConnectionTo(node, text);
    };
    FrameResize();
}

// Only a selected top-level node counts as a connection; a selected table below one gives null. On
// null the value is left untouched, which is why callers start it at -1.
PVirtualNode TfrmDBTreeMC::SelectedConnNode(int64_t* value) {
    TVirtualTree& m = tree->Model();
    PVirtualNode node = m.GetFirstSelected();
    const auto& conns = tree->DbModel().Connections();
    for (unsigned i = 0, n = m.ChildCount(nullptr); node && i < n; ++i)
        if (m.Child(nullptr, i) == node) {
            const int c = tree->DbModel().NodeConnection(node);
            if (c < 0 || size_t(c) >= conns.size()) return nullptr;
            if (value) *value = conns[size_t(c)].value;
            return node;
        }
    return nullptr;
}

TAssistManager* TfrmDBTreeMC::ConnManager(PVirtualNode node) {
    return node ? tree->DbModel().NodeManager(node) : nullptr;
}

void TfrmDBTreeMC::Refill() {
    // Without a list callback the model's own connections are copied first, because
    // InitConnections replaces the very list they come from.
    std::vector<TDbTreeConn> conns = connOps.list ? connOps.list() : tree->DbModel().Connections();
    tree->DbModel().InitConnections(std::move(conns));
    Refresh(tree);
}

void TfrmDBTreeMC::AddConnection() {
    // A callback that returns false, or isn't set, leaves the tree as it is; the change and delete
    // commands follow the same rule.
    if (connOps.add && connOps.add()) Refill();
}

void TfrmDBTreeMC::ChangeConnection() {
    int64_t value = -1;
    if (SelectedConnNode(&value) && value >= 0 && connOps.change && connOps.change(value)) Refill();
}

void TfrmDBTreeMC::RenameConnection() {
    int64_t value = -1;
    // This only opens the editor in the tree. The new name arrives through OnNewText, which calls
    // RenameConnectionTo.
    if (PVirtualNode node = SelectedConnNode(&value); node && value >= 0) tree->EditNode(node, 0);
}

// The node must still be the selected saved connection. The name is trimmed, so "  Sales " is
// stored as "Sales" and a blank one is refused. True means the callback accepted it and the tree
// was refilled.
bool TfrmDBTreeMC::RenameConnectionTo(PVirtualNode node, const std::wstring& caption) {
    int64_t value = -1;
    if (!node || SelectedConnNode(&value) != node || value < 0 || TrimStr(caption).empty() || !connOps.rename)
        return false;
    if (!connOps.rename(value, TrimStr(caption))) return false;
    Refill();
    return true;
}

void TfrmDBTreeMC::DeleteConnection() {
    int64_t value = -1;
    if (SelectedConnNode(&value) && value >= 0 && connOps.remove && connOps.remove(value)) Refill();
}

// Needs a manager but no saved value, so it also works on a connection that can't be renamed or
// deleted. The node is collapsed first, while it is still valid: Refill sets up the connections
// anew.
void TfrmDBTreeMC::DisconnectConnection() {
    PVirtualNode node = SelectedConnNode();
    TAssistManager* am = ConnManager(node);
    if (!am) return;
    tree->Model().FullCollapse(node);
    am->DbDisconnect();
    Refill();
}

void TfrmDBTreeMC::RefreshConnectionCache() {
    if (TAssistManager* am = ConnManager(SelectedConnNode())) {
        am->CacheClear(0);
        // The tree's items point at rows of the cache just cleared, so the refill has to follow at
        // once.
        Refill();
    }
}

void TfrmDBTreeMC::BuildMenu() {
    // Must run first: it deletes the old entries, the Connection submenu included, and the
    // pointers kept below are set anew each time.
    TfrmDBTree::BuildMenu();
    TMenuItem* root = mnuTree->Items();
    int64_t value = -1;
    const bool onConn = SelectedConnNode(&value) != nullptr, saved = onConn && value >= 0;
    auto item = [&](TMenuItem* parent, const wchar_t* caption, std::function<void()> click, bool enabled) {
        return AddMenuItem(mnuTree, parent, caption, std::move(click), enabled);
    };
    miConnection = item(root, L"Connection", nullptr, true);
    miAdd1 = item(
        miConnection, L"Add Connection", [this] { AddConnection(); }, bool(connOps.add));
    item(miConnection, L"-", nullptr, true);
    miChange1 = item(
        miConnection, L"Change Connection", [this] { ChangeConnection(); }, saved && connOps.change);
    // Disabled while an edit is open in the tree, since this command would start another.
    miRename1 = item(
        miConnection, L"Rename Connection", [this] { RenameConnection(); },
        saved && connOps.rename && !tree->IsEditing());
    miDelete1 = item(
        miConnection, L"Delete Connection", [this] { DeleteConnection(); }, saved && connOps.remove);
    item(miConnection, L"-", nullptr, true);
    miDisconnect = item(
        miConnection, L"Disconnect", [this] { DisconnectConnection(); }, onConn);
    RefreshCache1 = item(
        miConnection, L"Refresh Cache", [this] { RefreshConnectionCache(); }, onConn);
}

void TfrmDBTreeMC::SetGroups(const std::vector<std::wstring>& groups) {
    TStrings* items = cbConnGr->Items();
    items->Clear();
    items->Add(L"All Connections");
    for (const auto& g : groups)
        if (g != L"All Connections") items->Add(g);
    // CB_SETCURSEL sends no selection notice, so onGroup isn't called here.
    if (cbConnGr->HandleAllocated()) ::SendMessageW(cbConnGr->Handle(), CB_SETCURSEL, 0, 0);
    FrameResize();
}

int TfrmDBTreeMC::GroupItemsWidth() {
    // The widest text in the combo's font, after the group picture, before the drop button.
    HDC dc = ::GetDC(nullptr); // the combo may have no window yet
    HGDIOBJ old = ::SelectObject(dc, cbConnGr->Font()->Handle());
    int text = 0;
    for (int i = 0; i < cbConnGr->Items()->Count(); ++i) {
        const std::wstring t = cbConnGr->Items()->Get(i);
        SIZE sz{};
        if (::GetTextExtentPoint32W(dc, t.c_str(), int(t.size()), &sz)) text = std::max(text, int(sz.cx));
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    // Picture offset, text and a margin of 6: a widest text of 100 gives 129. With a 17 pixel
    // scroll bar and 2 pixel edges the result below is 129 + 17 + 4 = 150.
    const int items = 23 + text + 6;
    // The open list shows every name whole, however narrow the box.
    if (cbConnGr->HandleAllocated())
        ::SendMessageW(cbConnGr->Handle(), CB_SETDROPPEDWIDTH, items + ::GetSystemMetrics(SM_CXVSCROLL), 0);
    return items + ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXEDGE);
}

// Lays the strip out from left to right. With a combo of 110, a label of 34, a button of 49 and a
// panel of 400, the label stands at 118 and the filter box at 154, and the box is 400 - 154 - 49 -
// 8 = 189 wide. It keeps at least 40 however narrow the panel is.
void TfrmDBTreeMC::FrameResize() {
    const int w = ConnGroupComboWidth(pnlTop->Width(), btnMenu->Width(), lblFilter->Width(), GroupItemsWidth());
    cbConnGr->SetBounds(2, 2, w, 23);
    lblFilter->SetBounds(w + 8, 6, lblFilter->Width(), 15);
    const int left = w + 10 + lblFilter->Width();
    cbFilter->SetBounds(left, 2, std::max(40, pnlTop->Width() - left - btnMenu->Width() - 8), 23);
}

void TfrmDBTreeMC::SelectContextObjs(std::vector<TDbTreeConn> conns, int64_t ctxConn, const TDbTreeContext* ctx) {
    TDbTreeModel& m = tree->DbModel();
    m.InitConnections(std::move(conns));
    // The group combo shows "All Connections" until one is chosen.
    if (::SendMessageW(cbConnGr->Handle(), CB_GETCURSEL, 0, 0) < 0)
        ::SendMessageW(cbConnGr->Handle(), CB_SETCURSEL, 0, 0);
    // A null context fills the tree but selects and scrolls to nothing.
    PVirtualNode node = ctx ? SelectContextObjects(m, ctxConn, *ctx) : nullptr;
    // A kind's objects checked: their schema is only scrolled to.
    if (node && ctx->objName.empty() && ctx->fldType != otNone)
        tree->ScrollIntoView(node, true);
    else if (node)
        ShowNode(node);
    Refresh(tree);
}

void TfrmDBTreeMC::ShowNode(PVirtualNode node) {
    tree->SelectNode(node);
    if (node) tree->ScrollIntoView(node, true);
}

void TfrmDBTree::FilterChanged() {
    const std::wstring text = cbFilter->GetText();
    {
        TWaitCursor wait;
        // The filter goes in before the loop, so IsVisible below already reflects it.
        tree->DbModel().SetFilter(text);
        // The top nodes open so the matches show, but only those whose level is loaded or
        // cached: typing never waits on the server.
        TVirtualTree& m = tree->Model();
        TDbTreeModel& db = tree->DbModel();
        if (!text.empty())
            for (unsigned i = 0, n = m.ChildCount(nullptr); i < n; ++i) {
                PVirtualNode top = m.Child(nullptr, i);
                const TDbTreeNode* d = db.NodeData(top);
                // A node whose level was never expanded needs an object with subId above 1 to be
                // opened; one without data or an object is left closed.
                if (m.IsVisible(top) && m.HasChildren(top) &&
                    (!db.NotExpanded(top) || (d && d->obj && d->obj->subId > 1)))
                    m.Expand(top);
            }
    }
    Refresh(tree);
}

namespace {

constexpr const wchar_t* kFilterSection = L"DBTREE_FILTER";

} // namespace

void TfrmDBTree::CreateWnd() {
    TPanel::CreateWnd();
    // A window can be created more than once, so the list is emptied before loading. An unreadable
    // file is logged and the filter works without its history.
    FHistory.clear();
    try {
        if (auto ini = OpenFormsIni()) LoadMRUList(*ini, FHistory, kFilterSection);
    } catch (const EIniFile& e) {
        LogWrite(L"The filter history cannot be read: " + ExceptionText(e));
    }
    FillHistory();
    // The old hook belongs to the previous window's edit field and is dropped before the new field
    // is hooked.
    FFilterEdit.reset();
    // The filter box's edit field: Enter and leaving the box keep the text in the history.
    if (HWND ed = cbFilter->EditHandle())
        FFilterEdit = std::make_unique<TSubProc>(ed, [this](TSubclass* sub, UINT msg, WPARAM wp, LPARAM lp) {
            // The text is saved first, and the message then goes on to the edit field in either
            // case.
            if ((msg == WM_KEYDOWN && wp == VK_RETURN) || msg == WM_KILLFOCUS) SaveFilterHistory();
            return sub->TSubclass::WndProc(msg, wp, lp);
        });
}

void TfrmDBTree::FillHistory() {
    // Clearing a combo's list also clears its edit field, so the typed text is kept and put back
    // at the end.
    const std::wstring text = cbFilter->GetText();
    TStrings* items = cbFilter->Items();
    items->Clear();
    for (const auto& h : FHistory) items->Add(h);
    cbFilter->SetCaption(text);
}

void TfrmDBTree::SaveFilterHistory() {
    const std::wstring text = cbFilter->GetText();
    try {
        auto ini = OpenFormsIni();
        // With no file, or when SaveMRUList returns false, nothing is written and the box keeps
        // its list. A write error is logged and likewise skips the refill.
        if (!ini || !SaveMRUList(*ini, text, FHistory, kFilterSection)) return;
        ini->UpdateFile();
    } catch (const EIniFile& e) {
        LogWrite(L"The filter history cannot be saved: " + ExceptionText(e));
        return;
    }
    FillHistory();
}

void TfrmDBTree::SetObjTypes(TObjSet types) {
    FTypes = types;
    tree->SetObjectTypes(types);
}

void TfrmDBTree::AddMenuItems(TMenuItem* parent, const std::vector<TDbTreeMenuItem>& items) {
    for (const TDbTreeMenuItem& it : items) {
        auto* mi = new TMenuItem(mnuTree);
        mi->FCaption = it.caption;
        mi->FChecked = it.checked;
        mi->FEnabled = it.enabled;
        // An entry with a submenu gets its children by recursion and no click of its own; tmcNone
        // entries do nothing when clicked.
        if (!it.sub.empty()) {
            AddMenuItems(mi, it.sub);
        } else if (it.cmd != tmcNone) {
            // The entry is captured by value, because the list it comes from is a temporary that
            // is gone before the user clicks.
            mi->OnClick = [this, it](TObject*) {
                {
                    TWaitCursor wait;
                    // The selection is read at the click, not when the menu was built.
                    RunDbTreeMenuItem(tree->DbModel(), tree->Model(), it, tree->Model().GetFirstSelected());
                }
                Refresh(tree);
                if (tree->OnChange) tree->OnChange(tree);
            };
        }
        parent->Add(mi);
    }
}

void TfrmDBTree::BuildMenu() {
    TMenuItem* root = mnuTree->Items();
    while (root->Count() > 0) {
        TMenuItem* old = root->Items(root->Count() - 1);
        // Taken out of the menu before it is deleted, so the root never holds a freed entry.
        root->Remove(old);
        delete old;
    }
    TDbTreeModel& m = tree->DbModel();
    // The flag tells the menu whether the selected node has a schema node.
    AddMenuItems(root, DbTreeMenuItems(m, m.GetSchemaNode(tree->Model().GetFirstSelected()) != nullptr));
}

} // namespace qv
