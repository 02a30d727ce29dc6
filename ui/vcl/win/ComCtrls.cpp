// The common controls.
#include "ui/vcl/win/ComCtrls.h"

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <cmath>

namespace qv {

namespace {

// Makes the window classes of one group of common controls known to the process. It is called from
// CreateParams, so the class exists before a window of it is created; asking for the same group
// again does no harm.
void InitClasses(DWORD icc) {
    INITCOMMONCONTROLSEX ic{sizeof(ic), icc};
    ::InitCommonControlsEx(&ic);
}

} // namespace

// ---- TPageControl and TTabSheet

QV_IMPLEMENT_CLASS(TPageControl);
void TPageControl::DefineProps(TClassBuilder<TPageControl>& b) {
    b.Prop(L"ActivePageIndex", &TPageControl::ActivePageIndex, &TPageControl::SetActivePageIndex);
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    FTabStop = true;
    FLayout.bounds = Bounds(0, 0, 289, 193);
}

// The sheets may be destroyed after this object. With their back pointers cleared, a sheet's
// destructor no longer calls RemovePage on a page control that is gone.
TPageControl::~TPageControl() {
    for (TTabSheet* page : FPages) page->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

// WS_CLIPCHILDREN keeps the tab control from painting over its sheets, and WS_EX_CONTROLPARENT
// lets the Tab key go on into the controls on them.
void TPageControl::CreateParams(TCreateParams& p) {
    InitClasses(ICC_TAB_CLASSES);
    TWinControl::CreateParams(p);
    p.BaseClassName = WC_TABCONTROLW;
    p.Style |= WS_CLIPCHILDREN;
    p.ExStyle |= WS_EX_CONTROLPARENT;
}

// The window handle is already set here. Pages may have been added before there was a window, so
// their tabs are inserted now in list order, and the active page is set again to select its tab
// and place the sheets.
void TPageControl::CreateWnd() {
    int i = 0;
    for (TTabSheet* page : FPages) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The structure wants a writable pointer, but inserting a tab only reads the text, so the
        // const is cast away.
        item.pszText = const_cast<wchar_t*>(page->Caption().c_str());
        ::SendMessageW(FHandle, TCM_INSERTITEMW, i++, reinterpret_cast<LPARAM>(&item));
    }
    TWinControl::CreateWnd();
    SetActivePage(FActivePage);
}

// The first page becomes the active one and later ones start hidden. SetActivePage asks the page
// for its index, which needs the page's back pointer, so SetPageControl sets that before calling
// this.
void TPageControl::InsertPage(TTabSheet* page) {
    FPages.push_back(page);
    if (FHandle) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(page->Caption().c_str());
        ::SendMessageW(FHandle, TCM_INSERTITEMW, FPages.size() - 1, reinterpret_cast<LPARAM>(&item));
    }
    if (!FActivePage)
        SetActivePage(page);
    else
        page->SetVisible(false);
    PlaceSheets();
}

// When the active page goes, the one that slides into its place takes over, or the new last one.
// Of A, B, C, removing B at index 1 activates C; removing C at index 2 activates B, since min(2,
// 1) is 1. An unknown page is ignored.
void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(FPages.begin(), FPages.end(), page);
    if (it == FPages.end()) return;
    const int i = static_cast<int>(it - FPages.begin());
    FPages.erase(it);
    if (FHandle) ::SendMessageW(FHandle, TCM_DELETEITEM, i, 0);
    if (FActivePage == page)
        SetActivePage(FPages.empty() ? nullptr : FPages[std::min<std::size_t>(i, FPages.size() - 1)]);
}

// The area left for a sheet once the tabs are taken off. TCM_ADJUSTRECT with FALSE turns the whole
// client area into that inner one; without a window the client area is returned as it is.
RECT TPageControl::DisplayRect() {
    RECT r{0, 0, ClientWidth(), ClientHeight()};
    if (FHandle) ::SendMessageW(FHandle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

void TPageControl::PlaceSheets() {
    const RECT r = DisplayRect();
    // Hidden sheets are placed as well, so switching pages shows a sheet that already has the
    // right size.
    for (TTabSheet* page : FPages) {
        page->SetLayoutBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

// Shows one sheet and hides the rest; null hides them all. TCM_SETCURSEL sends no TCN_SELCHANGE,
// so a change made from code does not call OnChange.
void TPageControl::SetActivePage(TTabSheet* page) {
    FActivePage = page;
    for (TTabSheet* p : FPages) p->SetVisible(p == page);
    if (FHandle && page) ::SendMessageW(FHandle, TCM_SETCURSEL, page->PageIndex(), 0);
    PlaceSheets();
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

// An index outside the pages is ignored and the active page stays.
void TPageControl::SetActivePageIndex(int i) {
    if (i >= 0 && i < PageCount()) SetActivePage(FPages[static_cast<std::size_t>(i)]);
}

LRESULT TPageControl::NotifyMessage(NMHDR* hdr) {
    // The user has picked a tab and the control has already selected it; the sheets follow first,
    // so OnChange finds the new page active.
    if (hdr->code == TCN_SELCHANGE) {
        const int i = static_cast<int>(::SendMessageW(FHandle, TCM_GETCURSEL, 0, 0));
        SetActivePageIndex(i);
        if (OnChange) OnChange(this);
    }
    return 0;
}

void TPageControl::WndProc(TMessage& m) {
    TWinControl::WndProc(m);
    // Done after the base class has handled the new size, because the sheets are measured from the
    // client area.
    if (m.Msg == WM_SIZE) PlaceSheets();
}

QV_IMPLEMENT_CLASS(TTabSheet);
void TTabSheet::DefineProps(TClassBuilder<TTabSheet>&) {}

TTabSheet::TTabSheet(TComponent* owner) : TCustomControl(owner) {}

// Leaves the page control first, so its list keeps no pointer to a destroyed sheet and another
// page can become active.
TTabSheet::~TTabSheet() {
    if (FPageControl) FPageControl->RemovePage(this);
}

// The order matters: out of the old control, then the back pointer and the parent, and InsertPage
// last, because it shows, hides and places the sheet. Null only takes the sheet out.
void TTabSheet::SetPageControl(TPageControl* pc) {
    if (pc == FPageControl) return;
    if (FPageControl) FPageControl->RemovePage(this);
    FPageControl = pc;
    SetParent(pc);
    if (pc) pc->InsertPage(this);
}

// A page control given as parent must also list the sheet as a page, which setting the parent
// alone would not do.
void TTabSheet::SetParentComponent(TComponent* parent) {
    if (auto* pc = dynamic_cast<TPageControl*>(parent))
        SetPageControl(pc);
    else
        TCustomControl::SetParentComponent(parent);
}

// Gives -1 without a page control. A sheet whose back pointer is set but which is not inserted yet
// gets the length of the list, the index it is about to have.
int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    const auto& v = FPageControl->FPages;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// The text is kept in the object, where CreateWnd reads it later; a tab that is already on screen
// is updated at once.
void TTabSheet::SetCaption(const std::wstring& s) {
    FCaption = s;
    if (FPageControl && FPageControl->HandleAllocated()) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(FCaption.c_str());
        ::SendMessageW(FPageControl->Handle(), TCM_SETITEMW, PageIndex(), reinterpret_cast<LPARAM>(&item));
    }
}

// ---- TListView

QV_IMPLEMENT_CLASS(TListColumn);
void TListColumn::DefineProps(TClassBuilder<TListColumn>& b) {
    b.Prop(L"Caption", &TListColumn::FCaption);
    b.Prop(L"Tag", &TListColumn::FTag).Default(0);
    b.Prop(L"Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

namespace {
// Null when the collection belongs to something other than a list view; the callers check for it.
TListView* ColumnOwner(const TListColumn* c) { return dynamic_cast<TListView*>(c->Collection()->GetOwner()); }
} // namespace

// With a window the width is asked of it, since the user can drag the header's dividers. Before
// that the stored width counts.
int TListColumn::Width() const {
    TListView* lv = ColumnOwner(this);
    if (lv && lv->HandleAllocated())
        return static_cast<int>(::SendMessageW(lv->Handle(), LVM_GETCOLUMNWIDTH, Index(), 0));
    return FWidth;
}

void TListColumn::SetWidth(int w) {
    FWidth = w;
    TListView* lv = ColumnOwner(this);
    if (lv && lv->HandleAllocated()) ::SendMessageW(lv->Handle(), LVM_SETCOLUMNWIDTH, Index(), w);
}

// The item owns its sub-item texts. Each change to them redraws the row, which makes the view ask
// for the texts again.
TListItem::TListItem(TListView* owner) : SubItems(new TStringList), FOwner(owner) {
    SubItems->OnChange = [this](TObject*) { Update(); };
}

TListItem::~TListItem() { delete SubItems; }

// Found by a linear search, so it costs more the longer the list is. The result is a row number
// only as long as the item list and the window keep the same order.
int TListItem::Index() const {
    const auto& v = FOwner->FItems;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// The window holds no texts of its own, so redrawing the row is enough to show a changed caption,
// sub-item or picture.
void TListItem::Update() {
    if (FOwner->HandleAllocated()) {
        const int i = Index();
        ::SendMessageW(FOwner->Handle(), LVM_REDRAWITEMS, i, i);
    }
}

QV_IMPLEMENT_CLASS(TListView);
void TListView::DefineProps(TClassBuilder<TListView>& b) {
    b.Prop(L"Columns", &TListView::Columns);
    b.Prop(L"HideSelection", &TListView::FHideSelection).Default(false);
    b.Prop(L"ReadOnly", &TListView::FReadOnly).Default(true);
    b.Prop(L"RowSelect", &TListView::FRowSelect).Default(true);
    b.Prop(L"ShowColumnHeaders", &TListView::FShowColumnHeaders).Default(true);
    b.Prop(L"ViewStyle", &TListView::FViewStyle).Default(vsReport);
    b.Prop(L"OnCustomDrawItem", &TListView::OnCustomDrawItem);
    b.Prop(L"OnInfoTip", &TListView::OnInfoTip);
    b.Prop(L"OnColumnClick", &TListView::OnColumnClick);
    b.Prop(L"OnCompare", &TListView::OnCompare);
}

TListView::TListView(TComponent* owner)
    : TWinControl(owner), FColumns(new TCollection(TListColumn::StaticClass(), this)) {
    FTabStop = true;
    FColor = clWindow;
    FLayout.bounds = Bounds(0, 0, 250, 150);
}

// The window goes first: its rows carry pointers to the items, and it must not send a notification
// about one that is already deleted.
TListView::~TListView() {
    DestroyHandle();
    for (TListItem* i : FItems) delete i;
    delete FColumns;
}

void TListView::CreateParams(TCreateParams& p) {
    InitClasses(ICC_LISTVIEW_CLASSES);
    TWinControl::CreateParams(p);
    p.BaseClassName = WC_LISTVIEWW;
    p.ExStyle |= WS_EX_CLIENTEDGE;
    // With this style the view does not destroy the image list along with its window, so the list
    // stays with whoever supplied it.
    p.Style |= LVS_SHAREIMAGELISTS;
    static const DWORD styles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    // The view style is used as an index, so the table must keep the order of the enumeration.
    p.Style |= styles[FViewStyle];
    if (!FShowColumnHeaders) p.Style |= LVS_NOCOLUMNHEADER;
    if (!FReadOnly) p.Style |= LVS_EDITLABELS;
    if (!FHideSelection) p.Style |= LVS_SHOWSELALWAYS;
    p.Style |= LVS_SINGLESEL;
}

// Rebuilds the header from the collection. Deleting column 0 over and over ends when the message
// returns FALSE, with no column left.
void TListView::SyncColumns() {
    while (::SendMessageW(FHandle, LVM_DELETECOLUMN, 0, 0)) {}
    for (int i = 0; i < FColumns->Count(); ++i) {
        TListColumn* c = Column(i);
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = const_cast<wchar_t*>(c->FCaption.c_str());
        col.cx = c->FWidth;
        // Column i shows sub-item i: 0 is the item's caption and i is the text at i - 1 in
        // SubItems.
        col.iSubItem = i;
        ::SendMessageW(FHandle, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
    }
}

// Builds the window's content from what the object holds: styles and pictures, then the columns,
// then the rows. The mask in each style call is the single bit being set, so one call leaves the
// other's bit alone.
void TListView::CreateWnd() {
    if (FRowSelect) ::SendMessageW(FHandle, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // Items' tips come from OnInfoTip (LVN_GETINFOTIP).
    ::SendMessageW(FHandle, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
    if (FSmallImages) ::SendMessageW(FHandle, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(FSmallImages));
    SyncColumns();
    for (std::size_t i = 0; i < FItems.size(); ++i) InsertInWindow(FItems[i], static_cast<int>(i));
    TWinControl::CreateWnd();
}

void TListView::SetSmallImages(HIMAGELIST images) {
    FSmallImages = images;
    if (FHandle) ::SendMessageW(FHandle, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

TListColumn* TListView::AddColumn(const std::wstring& caption, int width) {
    auto* c = FColumns->AddItem<TListColumn>();
    c->FCaption = caption;
    c->FWidth = width;
    // The new column is already in the collection, so rebuilding all columns puts it in with its
    // caption and width.
    if (FHandle) SyncColumns();
    return c;
}

// The row's lParam is the pointer to the item. Drawing, sorting and the change events get from a
// row back to its object through it, so it must stay valid as long as the row exists.
void TListView::InsertInWindow(TListItem* item, int index) {
    LVITEMW it{};
    // Texts and the picture are asked for when drawn, so later changes show after Update.
    it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    it.iImage = I_IMAGECALLBACK;
    it.iItem = index;
    it.pszText = LPSTR_TEXTCALLBACKW;
    it.lParam = reinterpret_cast<LPARAM>(item);
    ::SendMessageW(FHandle, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

TListItem* TListView::AddItem(const std::wstring& caption) {
    auto* item = new TListItem(this);
    item->Caption = caption;
    // The item joins the list at the end and gets the same index in the window, which keeps both
    // in step. The view deletes the item, not the caller.
    FItems.push_back(item);
    if (FHandle) InsertInWindow(item, static_cast<int>(FItems.size()) - 1);
    return item;
}

// An index outside the list throws, from at(). The object is deleted last, because removing the
// row can still send notifications that carry its pointer.
void TListView::DeleteItem(int i) {
    TListItem* item = FItems.at(static_cast<std::size_t>(i));
    FItems.erase(FItems.begin() + i);
    if (FHandle) ::SendMessageW(FHandle, LVM_DELETEITEM, i, 0);
    delete item;
}

void TListView::ClearItems() {
    // The rows go before the objects they point to.
    if (FHandle) ::SendMessageW(FHandle, LVM_DELETEALLITEMS, 0, 0);
    for (TListItem* i : FItems) delete i;
    FItems.clear();
}

// Searching from -1 begins at the first row. The result is -1 with nothing selected or no window.
int TListView::ItemIndex() const {
    if (!FHandle) return -1;
    return static_cast<int>(::SendMessageW(FHandle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The range check also covers -1, so no selection gives null.
TListItem* TListView::Selected() const {
    const int i = ItemIndex();
    return i >= 0 && i < ItemCount() ? FItems[static_cast<std::size_t>(i)] : nullptr;
}

void TListView::SetItemIndex(int i) {
    LVITEMW it{};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // -1 clears the selection (the message would otherwise select every item).
    it.state = i < 0 ? 0 : LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(Handle(), LVM_SETITEMSTATE, i < 0 ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(&it));
}

// Takes the order of the rows back into the item list. If the list holds b, a and the view now
// shows a, b, row 0 would otherwise still lead to b. The order is taken over only when both hold
// the same number of items.
void TListView::ReadOrderFromWindow() {
    const int n = static_cast<int>(::SendMessageW(FHandle, LVM_GETITEMCOUNT, 0, 0));
    std::vector<TListItem*> order;
    for (int i = 0; i < n; ++i) {
        LVITEMW it{};
        it.mask = LVIF_PARAM;
        it.iItem = i;
        ::SendMessageW(FHandle, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        order.push_back(reinterpret_cast<TListItem*>(it.lParam));
    }
    if (order.size() == FItems.size()) FItems = order;
}

// Does nothing without a window, since it is the view that sorts. The comparison gets the rows'
// lParam values, which are the item pointers, and this object as its third argument.
void TListView::AlphaSort() {
    if (!FHandle) return;
    ::SendMessageW(
        FHandle, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
        reinterpret_cast<LPARAM>(static_cast<PFNLVCOMPARE>([](LPARAM a, LPARAM b, LPARAM self) CALLBACK -> int {
            auto* lv = reinterpret_cast<TListView*>(self);
            auto* i1 = reinterpret_cast<TListItem*>(a);
            auto* i2 = reinterpret_cast<TListItem*>(b);
            // A handler that sets nothing leaves 0, which counts the two items as equal.
            int result = 0;
            if (lv->OnCompare)
                lv->OnCompare(lv, i1, i2, 0, result);
            else {
                const wchar_t *c1 = i1->Caption.c_str(), *c2 = i2->Caption.c_str();
                result = ::lstrcmpiW(c1, c2); // seam-check: allow case-fold — captions sort by the system's locale
            }
            return result;
        })));
}

void TListView::WndProc(TMessage& m) {
    // The base call does the sorting, so the new order can only be read after it.
    TWinControl::WndProc(m);
    // Sorts asked for by anyone (this object, a subclass) leave the items in the view's order.
    if (m.Msg == LVM_SORTITEMS) ReadOrderFromWindow();
}

void TListView::SetSelected(TListItem* item) { SetItemIndex(item ? item->Index() : -1); }

// The return value has its own meaning for each notification: a refusal for a coming change,
// drawing flags for custom draw, and 0 for most of the rest.
LRESULT TListView::NotifyMessage(NMHDR* hdr) {
    switch (hdr->code) {
        case LVN_GETDISPINFOW: {
            auto* di = reinterpret_cast<NMLVDISPINFOW*>(hdr);
            auto* item = reinterpret_cast<TListItem*>(di->item.lParam);
            if (!item) return 0;
            // Only the first column has a picture, so the index is given for sub-item 0 alone.
            if ((di->item.mask & LVIF_IMAGE) && di->item.iSubItem == 0) di->item.iImage = item->ImageIndex;
            if (!(di->item.mask & LVIF_TEXT)) return 0;
            // Sub-item 2, for example, takes the text at index 1. A row with fewer texts than
            // columns keeps this string empty and shows a blank cell.
            std::wstring text;
            if (di->item.iSubItem == 0)
                text = item->Caption;
            else if (di->item.iSubItem - 1 < item->SubItems->Count())
                text = item->SubItems->Get(di->item.iSubItem - 1);
            // Copies at most what the view's buffer holds, the closing null included, so a long
            // text is cut.
            lstrcpynW(di->item.pszText, text.c_str(), di->item.cchTextMax);
            return 0;
        }
        case LVN_COLUMNCLICK: {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            if (OnColumnClick && nm->iSubItem >= 0 && nm->iSubItem < FColumns->Count())
                OnColumnClick(this, Column(nm->iSubItem));
            return 0;
        }
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED: {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            auto* item = reinterpret_cast<TListItem*>(nm->lParam);
            // Several bits may be set at once. State wins over picture, and whatever is neither is
            // reported as text.
            const TItemChange change = nm->uChanged & LVIF_STATE   ? ctState
                                       : nm->uChanged & LVIF_IMAGE ? ctImage
                                                                   : ctText;
            if (hdr->code == LVN_ITEMCHANGING) {
                // Changes are allowed unless a handler objects. The answer to Windows is the other
                // way round: TRUE stops the change.
                bool allow = true;
                if (item && OnItemChanging) OnItemChanging(this, item, change, allow);
                return allow ? FALSE : TRUE;
            }
            // This event is called for any kind of change, one without an item included; the one
            // below needs the item.
            if (OnChange) OnChange(this);
            if (item && OnItemChange) OnItemChange(this, item, change);
            return 0;
        }
        case LVN_GETINFOTIPW: {
            auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(hdr);
            // Without a handler, a row in range and a buffer to write to, the view keeps its own
            // tip.
            if (!OnInfoTip || tip->iItem < 0 || tip->iItem >= ItemCount() || !tip->pszText || tip->cchTextMax <= 0)
                return 0;
            std::wstring text;
            OnInfoTip(this, Items(tip->iItem), text);
            // Set: the tip says just that (the view would put the cut item text before it).
            if (!text.empty()) lstrcpynW(tip->pszText, text.c_str(), tip->cchTextMax);
            return 0;
        }
        case NM_CUSTOMDRAW: {
            // Without any of these handlers the view is spared a notification for each row.
            if (!OnCustomDrawItem && !OnItemTextColor && !OnItemBackColor && !OnItemPostPaint) return CDRF_DODEFAULT;
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
            // The first call concerns the whole view. This answer is what makes the calls for the
            // single rows follow.
            if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
            auto* item = reinterpret_cast<TListItem*>(cd->nmcd.lItemlParam);
            if (cd->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
                if (item && OnItemPostPaint) {
                    RECT label{};
                    // LVM_GETITEMRECT reads from the left field which part of the row is wanted,
                    // and then fills the rectangle.
                    label.left = LVIR_LABEL;
                    ::SendMessageW(FHandle, LVM_GETITEMRECT, cd->nmcd.dwItemSpec, reinterpret_cast<LPARAM>(&label));
                    OnItemPostPaint(item, cd->nmcd.hdc, label);
                }
                return CDRF_DODEFAULT;
            }
            if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
            if (!item) return CDRF_DODEFAULT;
            // The view itself is asked, because the selected bit of the custom draw data cannot be
            // relied on in a view that always shows its selection.
            const bool selected =
                (::SendMessageW(FHandle, LVM_GETITEMSTATE, cd->nmcd.dwItemSpec, LVIS_SELECTED) & LVIS_SELECTED) != 0;
            // A handler returns true to have its colour used. Selected rows are left out, so they
            // keep the highlight colours.
            if (COLORREF c = 0; OnItemTextColor && !selected && OnItemTextColor(item, c)) cd->clrText = c;
            if (COLORREF c = 0; OnItemBackColor && !selected && OnItemBackColor(item, c)) cd->clrTextBk = c;
            bool draw = true;
            if (OnCustomDrawItem)
                OnCustomDrawItem(this, item, TCustomDrawState::FromBits(cd->nmcd.uItemState & 0x1FFF), draw);
            // A handler that clears the flag has drawn the row itself, so the view must not draw
            // over it.
            if (!draw) return CDRF_SKIPDEFAULT;
            // The call after painting comes only if asked for here, row by row.
            return OnItemPostPaint ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
        }
    }
    return 0;
}

// ---- TTreeView

TTreeNode::TTreeNode(TTreeView* owner, TTreeNode* parent, const std::wstring& text)
    : Text(text), FOwner(owner), FParent(parent) {}

// A node owns its children, so deleting it takes the whole subtree along.
TTreeNode::~TTreeNode() {
    for (TTreeNode* c : FChildren) delete c;
}

// The window keeps the open state, so a node not yet in it counts as closed.
bool TTreeNode::Expanded() const {
    if (!FId || !FOwner->HandleAllocated()) return false;
    return (::SendMessageW(FOwner->Handle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(FId), TVIS_EXPANDED) &
            TVIS_EXPANDED) != 0;
}

// Opens this node first and then, if asked, each child with its own subtree. A node without an
// item in the window is passed over, but its children are still visited.
void TTreeNode::Expand(bool recurse) {
    if (FId) ::SendMessageW(FOwner->Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(FId));
    if (recurse)
        for (TTreeNode* c : FChildren) c->Expand(true);
}

// Counts the ancestors, so a root is at level 0.
int TTreeNode::Level() const {
    int n = 0;
    for (const TTreeNode* p = FParent; p; p = p->FParent) ++n;
    return n;
}

int TTreeNode::AbsoluteIndex() const {
    // the nodes before this one: each earlier sibling's whole subtree, up every level
    auto size = [](const TTreeNode* n, auto& self) -> int {
        int k = 1;
        for (const TTreeNode* c : n->FChildren) k += self(c, self);
        return k;
    };
    // Example: root P has children A and B, and root Q has child C. For C nothing stands before it
    // among its siblings and its parent adds 1; at the next level P's subtree adds 3, so C is at
    // 4, after P, A, B and Q.
    int index = 0;
    for (const TTreeNode* n = this; n; n = n->FParent) {
        const std::vector<TTreeNode*>& siblings = n->FParent ? n->FParent->FChildren : FOwner->FRoots;
        for (const TTreeNode* s : siblings) {
            if (s == n) break;
            index += size(s, size);
        }
        if (n->FParent) ++index; // the parent itself
    }
    return index;
}

bool TTreeNode::Selected() const { return FOwner && FOwner->Selected() == this; }

void TTreeNode::SetSelected(bool on) {
    if (!FOwner) return;
    if (on)
        FOwner->SetSelected(this);
    else if (Selected())
        FOwner->SetSelected(nullptr);
}

void TTreeNode::SetEnabled(bool on) {
    FEnabled = on;
    // The grey text is applied during custom draw, so a repaint shows the change. The same flag
    // makes NotifyMessage refuse the selection.
    if (FOwner && FOwner->HandleAllocated() && FId) ::InvalidateRect(FOwner->Handle(), nullptr, TRUE);
}

void TTreeNode::Collapse() {
    if (FId) ::SendMessageW(FOwner->Handle(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(FId));
}

QV_IMPLEMENT_CLASS(TTreeView);
void TTreeView::DefineProps(TClassBuilder<TTreeView>& b) {
    b.Prop(L"ReadOnly", &TTreeView::FReadOnly).Default(true);
    b.Prop(L"ShowLines", &TTreeView::FShowLines).Default(true);
    b.Prop(L"ShowRoot", &TTreeView::FShowRoot).Default(true);
    b.Prop(L"OnChange", &TTreeView::OnChange);
}

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner) {
    FTabStop = true;
    FColor = clWindow;
    FLayout.bounds = Bounds(0, 0, 121, 97);
}

// The window's items hold pointers to the nodes, so the window is destroyed before them. Each root
// then deletes its own subtree.
TTreeView::~TTreeView() {
    DestroyHandle();
    for (TTreeNode* n : FRoots) delete n;
}

void TTreeView::CreateParams(TCreateParams& p) {
    InitClasses(ICC_TREEVIEW_CLASSES);
    TWinControl::CreateParams(p);
    p.BaseClassName = WC_TREEVIEWW;
    p.ExStyle |= WS_EX_CLIENTEDGE;
    p.Style |= TVS_HASBUTTONS | TVS_SHOWSELALWAYS;
    if (FShowLines) p.Style |= TVS_HASLINES;
    if (FShowRoot) p.Style |= TVS_LINESATROOT;
    if (!FReadOnly) p.Style |= TVS_EDITLABELS;
}

// Puts a node and its subtree into the window. The parent's item must exist already, which is why
// the recursion comes after the node's own item has been stored. TVI_LAST keeps the order of the
// child lists.
void TTreeView::InsertInWindow(TTreeNode* node) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = node->FParent ? node->FParent->FId : TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<wchar_t*>(node->Text.c_str());
    ins.item.lParam = reinterpret_cast<LPARAM>(node);
    ItemLook(node, ins.item);
    node->FId =
        reinterpret_cast<HTREEITEM>(::SendMessageW(FHandle, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    for (TTreeNode* c : node->FChildren) InsertInWindow(c);
}

// Adds the picture, overlay and bold bits to a request another method has begun, so it only adds
// to the mask. The overlay number has four bits in the item's state, hence the limit of 0 to 15; 0
// means no overlay.
void TTreeView::ItemLook(const TTreeNode* node, TVITEMW& it) {
    if (node->ImageIndex >= 0) {
        it.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        it.iImage = it.iSelectedImage = node->ImageIndex;
    }
    it.mask |= TVIF_STATE;
    it.stateMask |= TVIS_OVERLAYMASK | TVIS_BOLD;
    it.state = (it.state & ~(TVIS_OVERLAYMASK | TVIS_BOLD)) |
               INDEXTOOVERLAYMASK(std::clamp(node->OverlayIndex, 0, 15)) | (node->Bold ? TVIS_BOLD : 0);
}

// Sends a node's present fields to its item. Without an item nothing is lost, because
// InsertInWindow reads the same fields later. The text pointer is always filled in, but counts
// only when the mask has TVIF_TEXT.
void TTreeView::UpdateItem(TTreeNode* node, UINT mask) {
    if (!FHandle || !node->FId) return;
    TVITEMW it{};
    it.hItem = node->FId;
    it.mask = mask;
    it.pszText = const_cast<wchar_t*>(node->Text.c_str());
    ItemLook(node, it);
    ::SendMessageW(FHandle, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

void TTreeView::CreateWnd() {
    if (FImages) ::SendMessageW(FHandle, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(FImages));
    // The roots are enough here, since each insertion brings in the children below it.
    for (TTreeNode* n : FRoots) InsertInWindow(n);
    TWinControl::CreateWnd();
}

// The tree control does not destroy a list given this way, so it must be kept alive by its owner
// while the tree uses it.
void TTreeView::SetImages(HIMAGELIST images) {
    FImages = images;
    if (FHandle) ::SendMessageW(FHandle, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
}

void TTreeView::SetNodeImage(TTreeNode* node, int image, int overlay) {
    node->ImageIndex = image;
    node->OverlayIndex = overlay;
    // The mask can be 0 here because ItemLook adds the bits for the picture and the overlay.
    UpdateItem(node, 0);
}

void TTreeView::SetNodeText(TTreeNode* node, const std::wstring& text) {
    node->Text = text;
    UpdateItem(node, TVIF_TEXT);
}

void TTreeView::SetNodeBold(TTreeNode* node, bool bold) {
    node->Bold = bold;
    UpdateItem(node, 0);
}

// A null parent makes a root. If the parent has no item in the window yet, the node only joins the
// list and is inserted together with the parent. The tree owns the node that is returned.
TTreeNode* TTreeView::AddChild(TTreeNode* parent, const std::wstring& text) {
    auto* node = new TTreeNode(this, parent, text);
    (parent ? parent->FChildren : FRoots).push_back(node);
    if (FHandle && (!parent || parent->FId)) InsertInWindow(node);
    return node;
}

// Unlinked first, then removed from the window, where the item's subtree goes with it. The object
// is deleted last, since removing an item can move the selection and send notifications that carry
// the node's pointer. The caller must not use the node or its descendants afterwards.
void TTreeView::Delete(TTreeNode* node) {
    auto& list = node->FParent ? node->FParent->FChildren : FRoots;
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
    if (FHandle && node->FId) ::SendMessageW(FHandle, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->FId));
    delete node;
}

void TTreeView::Clear() {
    // Deleting TVI_ROOT empties the window in one step, while the nodes its items point to still
    // exist.
    if (FHandle) ::SendMessageW(FHandle, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (TTreeNode* n : FRoots) delete n;
    FRoots.clear();
}

// The window knows the current item, and the item's lParam leads back to the node. Null when
// nothing is selected or there is no window.
TTreeNode* TTreeView::Selected() const {
    if (!FHandle) return nullptr;
    auto id = reinterpret_cast<HTREEITEM>(::SendMessageW(FHandle, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!id) return nullptr;
    TVITEMW it{};
    it.mask = TVIF_PARAM;
    it.hItem = id;
    ::SendMessageW(FHandle, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return reinterpret_cast<TTreeNode*>(it.lParam);
}

void TTreeView::SetSelected(TTreeNode* node) {
    ::SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->FId : nullptr));
}

// The point is in client coordinates. Only the picture and the text of an item count as a hit; a
// point on the expand button, the indent or the blank space to the right gives null.
TTreeNode* TTreeView::NodeAt(POINT p) const {
    if (!FHandle) return nullptr;
    TVHITTESTINFO hit{};
    hit.pt = p;
    const auto id =
        reinterpret_cast<HTREEITEM>(::SendMessageW(FHandle, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (!id || !(hit.flags & TVHT_ONITEM)) return nullptr;
    TVITEMW it{};
    it.mask = TVIF_PARAM;
    it.hItem = id;
    ::SendMessageW(FHandle, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return reinterpret_cast<TTreeNode*>(it.lParam);
}

// The selection notifications come as a pair: a refusal of the first keeps the second from coming.
// For custom draw the greyed nodes are dealt with first, and the other colour rules see only what
// is left.
LRESULT TTreeView::NotifyMessage(NMHDR* hdr) {
    if (hdr->code == TVN_SELCHANGINGW) {
        auto* node = reinterpret_cast<TTreeNode*>(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.lParam);
        if (node && !node->Enabled()) return TRUE; // never selected, whoever asks
        bool allow = true;
        // No node comes with the message when the selection is being cleared, and then nobody is
        // asked.
        if (node && OnChanging) OnChanging(this, node, allow);
        return allow ? FALSE : TRUE;
    }
    if (hdr->code == TVN_SELCHANGEDW && OnChange) OnChange(this);
    if (hdr->code == TVN_SELCHANGEDW && OnNodeChange)
        OnNodeChange(this, reinterpret_cast<TTreeNode*>(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.lParam));
    if (hdr->code == TVN_BEGINDRAGW && OnStartDrag)
        OnStartDrag(reinterpret_cast<TTreeNode*>(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.lParam));
    if (hdr->code == TVN_ITEMEXPANDINGW && OnExpanding) {
        const auto* tv = reinterpret_cast<NMTREEVIEWW*>(hdr);
        // Sent before the node opens, so a handler can still add its children. Closing is not
        // reported.
        if (tv->action & TVE_EXPAND) OnExpanding(reinterpret_cast<TTreeNode*>(tv->itemNew.lParam));
    }
    if (hdr->code == NM_DBLCLK && OnDblClick) OnDblClick(this);
    if (hdr->code == NM_CUSTOMDRAW) {
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            if (auto* n = reinterpret_cast<TTreeNode*>(cd->nmcd.lItemlParam); n && !n->Enabled()) {
                cd->clrText = ::GetSysColor(COLOR_GRAYTEXT);
                return CDRF_DODEFAULT;
            }
    }
    if (hdr->code == NM_CUSTOMDRAW && !(FSelectionAlwaysVisible || FSelectionLight || OnNodeTextColor)) {
        // item notifications only for the greyed nodes
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        return cd->nmcd.dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    }
    if (hdr->code == NM_CUSTOMDRAW && (FSelectionAlwaysVisible || FSelectionLight || OnNodeTextColor)) {
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
        const bool selected =
            ::SendMessageW(FHandle, TVM_GETITEMSTATE, cd->nmcd.dwItemSpec, TVIS_SELECTED) & TVIS_SELECTED;
        // While the tree lacks the focus, the selected and focus bits are taken away so that the
        // colours set here are used in place of the control's own. With both flags set, the light
        // colours win.
        if ((FSelectionAlwaysVisible || FSelectionLight) && selected && ::GetFocus() != FHandle) {
            cd->nmcd.uItemState &= ~UINT(CDIS_SELECTED | CDIS_FOCUS);
            cd->clrText = ::GetSysColor(FSelectionLight ? COLOR_WINDOWTEXT : COLOR_HIGHLIGHTTEXT);
            cd->clrTextBk = ::GetSysColor(FSelectionLight ? COLOR_3DLIGHT : COLOR_HIGHLIGHT);
        } else if (OnNodeTextColor && !selected) {
            COLORREF c = 0;
            if (OnNodeTextColor(reinterpret_cast<TTreeNode*>(cd->nmcd.lItemlParam), c)) cd->clrText = c;
        }
        return CDRF_DODEFAULT;
    }
    return 0;
}

// ---- status bar, progress bar, up-down, date picker, rich edit

QV_IMPLEMENT_CLASS(TStatusBar);
void TStatusBar::DefineProps(TClassBuilder<TStatusBar>& b) {
    b.Prop(L"SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
    FLayout.bounds = Bounds(0, 0, 200, 19);
    FLayout.align = alBottom;
}

void TStatusBar::CreateParams(TCreateParams& p) {
    InitClasses(ICC_BAR_CLASSES);
    TWinControl::CreateParams(p);
    p.BaseClassName = STATUSCLASSNAMEW;
    // The layer places it (alBottom); the control must not move itself.
    p.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | SBARS_SIZEGRIP;
}

// The simple text is sent first and kept by the control apart from the panels' texts. SendPanels
// then leaves simple mode if there are panels.
void TStatusBar::CreateWnd() {
    TWinControl::CreateWnd();
    ::SendMessageW(FHandle, SB_SIMPLE, TRUE, 0);
    ::SendMessageW(FHandle, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(FSimpleText.c_str()));
    if (!FPanelWidths.empty()) SendPanels();
}

// Gives the control the whole panel set again. Without panels it goes back to simple mode, which
// shows the single text.
void TStatusBar::SendPanels() {
    if (!FHandle) return;
    ::SendMessageW(FHandle, SB_SIMPLE, FPanelWidths.empty() ? TRUE : FALSE, 0);
    if (FPanelWidths.empty()) return;
    // The control takes each panel's right edge.
    std::vector<int> edges;
    // Widths 100, 50 and -1 become the edges 100, 150 and -1, where -1 lets the panel run to the
    // right end of the bar. A negative width adds nothing to the running sum.
    int x = 0;
    for (int w : FPanelWidths) {
        x += std::max(0, w);
        edges.push_back(w < 0 ? -1 : x);
    }
    ::SendMessageW(FHandle, SB_SETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
    for (std::size_t i = 0; i < FPanelTexts.size(); ++i)
        ::SendMessageW(FHandle, SB_SETTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(FPanelTexts[i].c_str()));
}

// Panels that remain keep their texts, new ones start empty, and the texts of dropped ones are
// gone. Both lists thus keep the same length.
void TStatusBar::SetPanelWidths(const std::vector<int>& widths) {
    FPanelWidths = widths;
    FPanelTexts.resize(widths.size());
    SendPanels();
}

int TStatusBar::PanelWidth(int i) const { return i >= 0 && i < PanelCount() ? FPanelWidths[std::size_t(i)] : 0; }

void TStatusBar::SetPanelWidth(int i, int width) {
    // An index outside the panels or an unchanged width costs no message, so the bar is not laid
    // out again for nothing.
    if (i < 0 || i >= PanelCount() || FPanelWidths[std::size_t(i)] == width) return;
    FPanelWidths[std::size_t(i)] = width;
    SendPanels();
}

const std::wstring& TStatusBar::PanelText(int i) const {
    // The result is a reference, so the empty text for a bad index must outlive the call.
    static const std::wstring none;
    return i >= 0 && i < PanelCount() ? FPanelTexts[std::size_t(i)] : none;
}

// The text is stored even without a window; SendPanels hands it over once there is one.
void TStatusBar::SetPanelText(int i, const std::wstring& s) {
    if (i < 0 || i >= PanelCount()) return;
    FPanelTexts[std::size_t(i)] = s;
    if (FHandle) ::SendMessageW(FHandle, SB_SETTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(s.c_str()));
}

void TStatusBar::SetSimpleText(const std::wstring& s) {
    FSimpleText = s;
    if (FHandle) ::SendMessageW(FHandle, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(FSimpleText.c_str()));
}

void TStatusBar::WndProc(TMessage& m) { TWinControl::WndProc(m); }

QV_IMPLEMENT_CLASS(TProgressBar);
void TProgressBar::DefineProps(TClassBuilder<TProgressBar>& b) {
    b.Prop(L"Max", &TProgressBar::FMax).Default(100);
    b.Prop(L"Min", &TProgressBar::FMin).Default(0);
    b.Prop(L"Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { FLayout.bounds = Bounds(0, 0, 150, 17); }

void TProgressBar::CreateParams(TCreateParams& p) {
    InitClasses(ICC_PROGRESS_CLASS);
    TWinControl::CreateParams(p);
    p.BaseClassName = PROGRESS_CLASSW;
}

// The range goes before the position, because the control would cut the position to its own
// starting range of 0 to 100.
void TProgressBar::CreateWnd() {
    TWinControl::CreateWnd();
    ::SendMessageW(FHandle, PBM_SETRANGE32, FMin, FMax);
    ::SendMessageW(FHandle, PBM_SETPOS, FPosition, 0);
}

int TProgressBar::Position() const {
    return FHandle ? static_cast<int>(::SendMessageW(FHandle, PBM_GETPOS, 0, 0)) : FPosition;
}

void TProgressBar::SetPosition(int v) {
    // The inner max keeps the bounds of the clamp in order even when Max is below Min: with Min 10
    // and Max 0 the position becomes 10.
    FPosition = std::clamp(v, FMin, std::max(FMin, FMax));
    if (FHandle) ::SendMessageW(FHandle, PBM_SETPOS, FPosition, 0);
}

void TProgressBar::SetRange(int min, int max) {
    FMin = min;
    FMax = max;
    if (FHandle) ::SendMessageW(FHandle, PBM_SETRANGE32, min, max);
    // The old position may lie outside the new range and is brought into it. At 80, a change to 0
    // to 50 leaves 50.
    SetPosition(FPosition);
}

QV_IMPLEMENT_CLASS(TUpDown);
void TUpDown::DefineProps(TClassBuilder<TUpDown>& b) {
    b.Prop(L"Associate", &TUpDown::FAssociate);
    b.Prop(L"Max", &TUpDown::FMax).Default(100);
    b.Prop(L"Min", &TUpDown::FMin).Default(0);
    b.Prop(L"Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
}

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) { FLayout.bounds = Bounds(0, 0, 17, 21); }

void TUpDown::CreateParams(TCreateParams& p) {
    InitClasses(ICC_UPDOWN_CLASS);
    TWinControl::CreateParams(p);
    p.BaseClassName = UPDOWN_CLASSW;
    // UDS_SETBUDDYINT makes the control write its position as the text of the associated control,
    // here without thousands separators. It is attached to the right edge of that control only
    // when there is one.
    p.Style |= UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | (FAssociate ? UDS_ALIGNRIGHT : 0);
}

// The associated control is set before the position, so that setting the position also writes the
// number into it. The range comes first for the same reason as in the progress bar.
void TUpDown::CreateWnd() {
    TWinControl::CreateWnd();
    ::SendMessageW(FHandle, UDM_SETRANGE32, FMin, FMax);
    if (FAssociate) ::SendMessageW(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(FAssociate->Handle()), 0);
    ::SendMessageW(FHandle, UDM_SETPOS32, 0, FPosition);
}

// The user changes the position in the window, so the stored value counts only until there is one.
int TUpDown::Position() const {
    return FHandle ? static_cast<int>(::SendMessageW(FHandle, UDM_GETPOS32, 0, 0)) : FPosition;
}

void TUpDown::SetPosition(int v) {
    FPosition = std::clamp(v, FMin, std::max(FMin, FMax));
    if (FHandle) ::SendMessageW(FHandle, UDM_SETPOS32, 0, FPosition);
}

QV_IMPLEMENT_CLASS(TDateTimePicker);
void TDateTimePicker::DefineProps(TClassBuilder<TDateTimePicker>& b) {
    b.Prop(L"DateTime", &TDateTimePicker::DateTime, &TDateTimePicker::SetDateTime);
}

TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner) {
    FTabStop = true;
    FLayout.bounds = Bounds(0, 0, 186, 21);
}

void TDateTimePicker::CreateParams(TCreateParams& p) {
    InitClasses(ICC_DATE_CLASSES);
    TWinControl::CreateParams(p);
    p.BaseClassName = DATETIMEPICK_CLASSW;
    p.Style |= DTS_SHORTDATEFORMAT;
}

namespace {

// Days since 1899-12-30 <-> SYSTEMTIME, through the FILETIME epoch (1601-01-01 is day -109205).
constexpr double fileTimeDay = 864000000000.0;
constexpr double epochOffset = 109205.0;

SYSTEMTIME ToSystemTime(double v) {
    // A day is 86400 seconds of ten million ticks each. Day 1.5, noon on 1899-12-31, is 109206.5
    // of those days after the FILETIME epoch.
    const double ticks = (v + epochOffset) * fileTimeDay;
    // FILETIME keeps its 64 bits as two halves; the union splits the number without casting
    // pointers.
    ULARGE_INTEGER u;
    u.QuadPart = static_cast<ULONGLONG>(std::llround(ticks));
    FILETIME ft{u.LowPart, u.HighPart};
    SYSTEMTIME st{};
    ::FileTimeToSystemTime(&ft, &st);
    return st;
}

// The same steps backwards: the ticks are divided into days and the distance between the two
// epochs is taken off again.
double FromSystemTime(const SYSTEMTIME& st) {
    FILETIME ft;
    ::SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER u{{ft.dwLowDateTime, ft.dwHighDateTime}};
    return static_cast<double>(u.QuadPart) / fileTimeDay - epochOffset;
}

} // namespace

void TDateTimePicker::CreateWnd() {
    TWinControl::CreateWnd();
    // 0 stands for not set, and then the control keeps the date it starts with.
    if (FDateTime != 0) SetDateTime(FDateTime);
}

double TDateTimePicker::DateTime() const {
    if (!FHandle) return FDateTime;
    SYSTEMTIME st{};
    // Anything but GDT_VALID means that the control holds no date, and that is reported as 0.
    if (::SendMessageW(FHandle, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return 0;
    return FromSystemTime(st);
}

void TDateTimePicker::SetDateTime(double v) {
    // Stored first, so that a date set before the window exists is sent by CreateWnd.
    FDateTime = v;
    if (!FHandle) return;
    SYSTEMTIME st = ToSystemTime(v);
    ::SendMessageW(FHandle, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

LRESULT TDateTimePicker::NotifyMessage(NMHDR* hdr) {
    if (hdr->code == DTN_DATETIMECHANGE && OnChange) OnChange(this);
    return TWinControl::NotifyMessage(hdr);
}

QV_IMPLEMENT_CLASS(TRichEdit);
void TRichEdit::DefineProps(TClassBuilder<TRichEdit>&) {}

TRichEdit::TRichEdit(TComponent* owner) : TMemo(owner) {}

void TRichEdit::AppendText(const std::wstring& text, TColor color) { AppendText(text, color, TFontStyles{}); }

// Moves the caret to the end, sets the format there and inserts the text, which takes that format.
// With an empty selection the format applies to what is inserted next, so the text already there
// keeps its look. Finally the new end is scrolled into view.
void TRichEdit::AppendText(const std::wstring& text, TColor color, TFontStyles style) {
    HWND h = Handle();
    // The length is asked for in characters, the unit in which EM_SETSEL counts.
    GETTEXTLENGTHEX len{GTL_NUMCHARS, 1200};
    const LRESULT end = ::SendMessageW(h, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len), 0);
    ::SendMessageW(h, EM_SETSEL, WPARAM(end), LPARAM(end));
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    // All four style bits are in the mask, so a style that was not asked for is switched off
    // instead of being carried over from the text before.
    cf.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    cf.crTextColor = COLORREF(color);
    if (style.Contains(fsBold)) cf.dwEffects |= CFE_BOLD;
    if (style.Contains(fsItalic)) cf.dwEffects |= CFE_ITALIC;
    if (style.Contains(fsUnderline)) cf.dwEffects |= CFE_UNDERLINE;
    if (style.Contains(fsStrikeOut)) cf.dwEffects |= CFE_STRIKEOUT;
    ::SendMessageW(h, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    ::SendMessageW(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(h, EM_SCROLLCARET, 0, 0);
}

void TRichEdit::CreateParams(TCreateParams& p) {
    // Loading the library registers the window class used below, so it must happen before the
    // window is created. It is tried once, on first use, and the outcome is kept: after a failure
    // each later attempt throws as well.
    static const bool loaded = ::LoadLibraryW(L"msftedit.dll") != nullptr;
    if (!loaded) throw std::runtime_error("msftedit.dll is missing");
    TMemo::CreateParams(p);
    p.BaseClassName = L"RICHEDIT50W";
}

// ---- track bar

QV_IMPLEMENT_CLASS(TTrackBar);
void TTrackBar::DefineProps(TClassBuilder<TTrackBar>& b) {
    b.Prop(L"Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10);
    b.Prop(L"Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0);
    b.Prop(L"Frequency", &TTrackBar::FFrequency).Default(1);
    b.Prop(L"Orientation", &TTrackBar::FOrientation).Default(trHorizontal);
    b.Prop(L"Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0);
}

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    FTabStop = true;
    FLayout.bounds = Bounds(0, 0, 150, 45);
}

void TTrackBar::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.BaseClassName = TRACKBAR_CLASSW;
    p.Style |= TBS_AUTOTICKS | (FOrientation == trVertical ? TBS_VERT : TBS_HORZ);
}

// The limits go in before the position, which would otherwise be cut to the control's starting
// range. They are sent without a redraw, and the position, last, draws the result.
void TTrackBar::CreateWnd() {
    TWinControl::CreateWnd();
    ::SendMessageW(FHandle, TBM_SETRANGEMIN, FALSE, FMin);
    ::SendMessageW(FHandle, TBM_SETRANGEMAX, FALSE, FMax);
    ::SendMessageW(FHandle, TBM_SETTICFREQ, WPARAM(std::max(1, FFrequency)), 0);
    ::SendMessageW(FHandle, TBM_SETPOS, TRUE, FPosition);
}

void TTrackBar::SetMin(int v) {
    FMin = v;
    // The lower limit pushes the upper one up with it, so Min never exceeds Max here; SetMax does
    // the same the other way round.
    if (FMax < FMin) FMax = FMin;
    if (FHandle) ::SendMessageW(FHandle, TBM_SETRANGEMIN, TRUE, FMin);
    if (!ComponentState().Contains(csLoading)) SetPosition(FPosition);
}

void TTrackBar::SetMax(int v) {
    FMax = v;
    if (FMin > FMax) FMin = FMax;
    if (FHandle) ::SendMessageW(FHandle, TBM_SETRANGEMAX, TRUE, FMax);
    // While a form is being read, the position is left alone, because the properties still to come
    // may change the limits again.
    if (!ComponentState().Contains(csLoading)) SetPosition(FPosition);
}

int TTrackBar::Position() const { return FHandle ? int(::SendMessageW(FHandle, TBM_GETPOS, 0, 0)) : FPosition; }

void TTrackBar::SetPosition(int v) {
    // During loading the value is taken as read. With Max still at 10, a Position of 50 would be
    // cut to 10 although a Max of 100 may follow.
    if (!ComponentState().Contains(csLoading)) v = std::clamp(v, FMin, FMax);
    // Compared before the window is told, as afterwards Position() would give the new value.
    const bool changed = v != Position();
    FPosition = v;
    if (FHandle) ::SendMessageW(FHandle, TBM_SETPOS, TRUE, v);
    // TBM_SETPOS sends no scroll message, so the event is called here for changes made from code.
    if (changed && !ComponentState().Contains(csLoading) && OnChange) OnChange(this);
}

// By now the window has moved its slider, and the field still holds the last position reported.
// Scroll messages that bring no new position, such as the one at the end of a drag, therefore call
// no event.
void TTrackBar::ScrollNotify(WORD code) {
    const int pos = Position();
    if (pos == FPosition) return;
    FPosition = pos;
    if (OnChange) OnChange(this);
}

// ---- image list

QV_IMPLEMENT_CLASS(TImageList);
void TImageList::DefineProps(TClassBuilder<TImageList>& b) {
    b.Prop(L"Width", &TImageList::FWidth).Default(16);
    b.Prop(L"Height", &TImageList::FHeight).Default(16);
    b.Prop(L"Bitmap", &TImageList::Bitmap, &TImageList::SetBitmap);
}

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() {
    if (FHandle) ::ImageList_Destroy(FHandle);
}

// The list is made on first use with the size known at that moment, so a later change of Width or
// Height does not affect it until Loaded makes a new one.
HIMAGELIST TImageList::Handle() {
    if (!FHandle) FHandle = ::ImageList_Create(FWidth, FHeight, ILC_COLOR32 | ILC_MASK, 4, 4);
    return FHandle;
}

int TImageList::Count() { return ::ImageList_GetImageCount(Handle()); }

void TImageList::Clear() {
    ::ImageList_RemoveAll(Handle());
    FBitmap.clear();
}

// Checks the file's bytes before handing any to Windows, then adds the picture as a strip: one 64
// wide gives four images in a list of width 16. False means that nothing was added.
bool TImageList::AddBitmapFile(const std::vector<std::uint8_t>& bmp) {
    // a BMP file: its header, the bitmap's header, (colours), bits
    if (bmp.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    // Copied out so that its fields can be read from a properly aligned structure.
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, bmp.data(), sizeof fh);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(bmp.data() + sizeof fh);
    if (fh.bfOffBits >= bmp.size() || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
        return false;
    // A negative height marks a bitmap whose rows are stored top down; its size is the absolute
    // value.
    const LONG w = info->bmiHeader.biWidth, h = std::abs(info->bmiHeader.biHeight);
    // Each row is padded to four bytes: 17 pixels of 24 bits are 408 bits, which take 13 double
    // words or 52 bytes.
    const std::size_t stride = ((std::size_t(w) * info->bmiHeader.biBitCount + 31) / 32) * 4;
    // The size sum holds only for uncompressed bits. The file must contain all the rows, because
    // CreateDIBitmap reads them straight from this memory.
    if (info->bmiHeader.biCompression != BI_RGB || fh.bfOffBits + stride * std::size_t(h) > bmp.size()) return false;
    HDC screen = ::GetDC(nullptr);
    HBITMAP bm = ::CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bmp.data() + fh.bfOffBits, info, DIB_RGB_COLORS);
    if (!bm) {
        ::ReleaseDC(nullptr, screen);
        return false;
    }
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, bm);
    // The lower left pixel gives the colour that becomes transparent throughout the strip.
    const COLORREF clear = ::GetPixel(mem, 0, h - 1);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    // The bitmap was taken out of the memory context above, since it must not be selected in one
    // when it is added. The list makes its own copy, so the bitmap is deleted afterwards.
    const int added = ::ImageList_AddMasked(Handle(), bm, clear);
    ::DeleteObject(bm);
    return added >= 0;
}

// Returns the index of the first image added, or -1 if the file cannot be opened, read or used.
int TImageList::AddFromFile(const std::wstring& path) {
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER size{};
    std::vector<std::uint8_t> bytes;
    // Only files of at least one byte and below 64 MiB are read. An empty, larger or partly read
    // file leaves no bytes, which AddBitmapFile then refuses.
    if (::GetFileSizeEx(f, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20)) {
        bytes.resize(std::size_t(size.QuadPart));
        DWORD got = 0;
        if (!::ReadFile(f, bytes.data(), DWORD(bytes.size()), &got, nullptr) || got != bytes.size()) bytes.clear();
    }
    ::CloseHandle(f);
    // The count before adding is the index that the first new image will get.
    const int first = Count();
    return AddBitmapFile(bytes) ? first : -1;
}

void TImageList::SetBitmap(const std::vector<std::uint8_t>& bmp) {
    FBitmap = bmp;
    // While loading, the bytes are only stored, since Width and Height may still be to come;
    // Loaded builds the list from them.
    if (ComponentState().Contains(csLoading)) return;
    ::ImageList_RemoveAll(Handle());
    AddBitmapFile(FBitmap);
}

void TImageList::Loaded() {
    TComponent::Loaded();
    // the size read last: the list is made now
    if (FHandle) ::ImageList_Destroy(FHandle);
    // Cleared so that Handle() makes a new list with the final size when the images are added.
    FHandle = nullptr;
    if (!FBitmap.empty()) AddBitmapFile(FBitmap);
}

void TImageList::Draw(HDC dc, int x, int y, int i, bool enabled) {
    if (i < 0 || i >= Count()) return;
    IMAGELISTDRAWPARAMS p{};
    p.cbSize = sizeof p;
    p.himl = Handle();
    p.i = i;
    p.hdcDst = dc;
    p.x = x;
    p.y = y;
    p.rgbBk = CLR_NONE;
    p.fStyle = ILD_TRANSPARENT;
    // A disabled picture is drawn without its colours: ILS_SATURATE takes the change in saturation
    // from Frame, and -100 removes it all.
    if (!enabled) {
        p.fState = ILS_SATURATE;
        p.Frame = DWORD(-100);
    }
    ::ImageList_DrawIndirect(&p);
}

// ---- tool bar

QV_IMPLEMENT_CLASS(TToolButton);
void TToolButton::DefineProps(TClassBuilder<TToolButton>& b) {
    b.Prop(L"ImageIndex", &TToolButton::FImageIndex).Default(-1);
    b.Prop(L"Style", &TToolButton::FStyle).Default(tbsButton);
    b.Prop(L"Down", &TToolButton::FDown).Default(false);
}

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) { FLayout.bounds = Bounds(0, 0, 23, 22); }

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(FParent); }

void TToolButton::SetParent(TWinControl* parent) {
    // The old bar is noted before the base call changes the parent. It then closes the gap, and
    // the new bar makes room.
    TToolBar* before = ToolBar();
    TGraphicControl::SetParent(parent);
    if (before && before != parent) before->ArrangeButtons();
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::Loaded() {
    TGraphicControl::Loaded();
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetCaption(const std::wstring& s) {
    TGraphicControl::SetCaption(s);
    // The width of a button depends on its caption when captions are shown, so the buttons after
    // it may have to move.
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::Click() {
    if (FStyle == tbsSeparator || FStyle == tbsDivider || !Enabled()) return;
    // Flipped before the click is passed on, so that the handler finds the new state.
    if (FStyle == tbsCheck) FDown = !FDown;
    Invalidate();
    TGraphicControl::Click();
}

void TToolButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_MOUSEENTER:
            FHot = true;
            Invalidate();
            break;
        case CM_MOUSELEAVE:
            FHot = false;
            // The pressed look ends as well when the pointer leaves.
            FPressed = false;
            Invalidate();
            break;
        case WM_LBUTTONDOWN:
            FPressed = true;
            Invalidate();
            return;
        case WM_LBUTTONUP:
            FPressed = false;
            break;
        default:
            break;
    }
    TGraphicControl::WndProc(m);
}

// Draws in the button's own coordinates, with 0,0 at its upper left corner. The edge comes first,
// then the picture, and the caption takes the room left below it.
void TToolButton::PaintTo(HDC dc) {
    RECT r{0, 0, Width(), Height()};
    if (FStyle == tbsSeparator) return;
    if (FStyle == tbsDivider) {
        RECT d{r.right / 2 - 1, r.top + 2, r.right / 2 + 1, r.bottom - 2};
        ::DrawEdge(dc, &d, EDGE_ETCHED, BF_LEFT);
        return;
    }
    TToolBar* bar = ToolBar();
    const bool down = FDown || FPressed;
    if (down) {
        // A checked button at rest gets a light fill, which tells it apart from one that is just
        // being pressed.
        if (FDown && !FPressed) {
            HBRUSH b = ::CreateSolidBrush(RGB(235, 235, 235));
            ::FillRect(dc, &r, b);
            ::DeleteObject(b);
        }
        ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    } else if (FHot && Enabled()) {
        ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
    const bool captions = bar && bar->FShowCaptions && !FCaption.empty();
    TImageList* images = bar ? bar->FImages : nullptr;
    // The content shifts by one pixel right and down while the button is down.
    const int off = down ? 1 : 0;
    int textTop = r.top;
    if (images && FImageIndex >= 0) {
        // On a button 40 wide, a picture of 16 starts at (40 - 16) / 2 = 12, or at 13 while down.
        // Its height is centred too, unless captions are shown; then it stays near the top.
        const int x = (r.right - images->FWidth) / 2 + off;
        const int y = (captions ? 3 : (r.bottom - images->FHeight) / 2) + off;
        images->Draw(dc, x, y, FImageIndex, Enabled());
        textTop = y + images->FHeight;
    }
    if (captions) {
        RECT t{r.left + off, textTop + off, r.right + off, r.bottom - 2 + off};
        HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        ::DrawTextW(dc, FCaption.c_str(), int(FCaption.size()), &t,
                    DT_CENTER | DT_SINGLELINE | (images && FImageIndex >= 0 ? DT_BOTTOM : DT_VCENTER));
        ::SelectObject(dc, old);
    }
}

QV_IMPLEMENT_CLASS(TToolBar);
void TToolBar::DefineProps(TClassBuilder<TToolBar>& b) {
    b.Prop(L"ButtonHeight", &TToolBar::FButtonHeight).Default(22);
    b.Prop(L"ButtonWidth", &TToolBar::FButtonWidth).Default(23);
    b.Prop(L"Flat", &TToolBar::FFlat).Default(true);
    b.Prop(L"Images", &TToolBar::FImages);
    b.Prop(L"ShowCaptions", &TToolBar::FShowCaptions).Default(false);
}

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner) {
    FLayout.bounds = Bounds(0, 0, 150, 29);
    SetAlign(alTop);
}

int TToolBar::ButtonCount() const {
    int n = 0;
    for (TControl* c : FControls)
        if (dynamic_cast<TToolButton*>(c)) ++n;
    return n;
}

// The index counts tool buttons only. For a label followed by two buttons, Buttons(1) is the
// second button, since i is lowered only when the control is a button. An index past the end gives
// null.
TToolButton* TToolBar::Buttons(int i) const {
    for (TControl* c : FControls)
        if (auto* b = dynamic_cast<TToolButton*>(c); b && i-- == 0) return b;
    return nullptr;
}

// Sets the buttons side by side in the order of the bar's controls, starting at 0. Hidden buttons
// take no room, and the methods that change a button's caption or parent call this again.
void TToolBar::ArrangeButtons() {
    if (ComponentState().Contains(csLoading)) return;
    int x = 0;
    int height = FButtonHeight;
    // With captions and pictures a row of text must fit below the picture: pictures 16 high need
    // 38 in place of the usual 22.
    if (FShowCaptions && FImages) height = std::max(height, FImages->FHeight + 22);
    // Texts are measured on the screen's context, which works before the bar has a window, with
    // the bar's font selected for the right widths.
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
    for (TControl* c : FControls) {
        auto* b = dynamic_cast<TToolButton*>(c);
        if (!b || !b->Visible()) continue;
        int w = FButtonWidth;
        if (b->FStyle == tbsSeparator || b->FStyle == tbsDivider) {
            w = 8;
        } else if (FShowCaptions && !b->Caption().empty()) {
            SIZE ext{};
            ::GetTextExtentPoint32W(dc, b->Caption().c_str(), int(b->Caption().size()), &ext);
            // The text plus 12 pixels of margin, but not less than the common width: a caption of
            // 40 gives 52, one of 5 stays at 23.
            w = std::max<int>(w, ext.cx + 12);
        }
        // Placed by the bar as the program would place it: a later layout of the bar (its
        // resizing) keeps the buttons where they are instead of taking them back to the start.
        b->SetBounds(x, 2, w, height);
        x += w;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    Invalidate();
}

void TToolBar::Loaded() {
    TCustomControl::Loaded();
    // Arranging was skipped while the bar was loading, so it is done once the properties and
    // buttons are there.
    ArrangeButtons();
}

void TToolBar::Paint(HDC dc, const RECT& client) {
    TCustomControl::Paint(dc, client);
    // The raised edge is drawn over what the base class has painted, and a flat bar goes without
    // it.
    if (!FFlat) {
        RECT r = client;
        ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    }
}

} // namespace qv
