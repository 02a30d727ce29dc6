/*
 * Paints a scrollable tree with a header of columns and turns mouse, keyboard, scroll and drag
 * input into calls on the model, which holds the nodes, selection, sort and scroll position. The
 * view keeps bare node pointers for the focus, the anchor, the tip and a drag. FRemovals records
 * the model's Generation they belong to; when the two differ, nodes were removed and ModelChanged
 * drops the pointers. A callback may change the model, so the generation is compared after calling
 * one and before a node is used again. Safely catches what the work passed to it throws.
 */
#include "ui/vtv/win/VirtualTreeView.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "ui/vcl/win/CtrlSubclass.h"

namespace qv {

namespace {

constexpr int kCheckSize = 13;
constexpr int kButtonSize = 9;
// A press turns into a drag when the mouse has moved more than this many pixels on either axis: 4
// is still a click, 5 is a drag.
constexpr int kDragThreshold = 4;

// A one-line text with its marked pieces in the mark colour, the rest in the text colour set
// on dc, piece by piece from the left; the last piece that reaches the right edge ends in "...".
void DrawMarkedText(HDC dc, const std::wstring& text, const RECT& r, const TVTTextStyle& style) {
    int x = r.left;
    std::size_t at = 0;
    // Draws one run of characters and moves x past it. The rectangle given is the whole rest of
    // the cell, so the ellipsis appears on the piece that no longer fits, and the pieces after it
    // start beyond the right edge and are skipped.
    auto piece = [&](std::size_t from, std::size_t to, bool mark) {
        if (to <= from || x >= r.right) return;
        const int n = static_cast<int>(to - from);
        RECT pr{x, r.top, r.right, r.bottom};
        const COLORREF keep = mark ? ::SetTextColor(dc, style.markColor) : 0;
        ::DrawTextW(dc, text.c_str() + from, n, &pr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (mark) ::SetTextColor(dc, keep);
        SIZE ext{};
        ::GetTextExtentPoint32W(dc, text.c_str() + from, n, &ext);
        x += ext.cx;
    };
    for (const auto& [start, len] : style.marks) {
        // Starting no earlier than at keeps overlapping marks from drawing text twice. In a text
        // of 10 characters with marks (2, 3) and (4, 4), the first draws 0-2 plain and 2-5 marked,
        // the second is cut to 5-8, and the rest, 8-10, follows plain. Marks past the end are cut
        // to the text's length.
        const std::size_t b = std::min(std::max(start, at), text.size()), e = std::min(start + len, text.size());
        piece(at, b, false);
        piece(b, e, true);
        at = std::max(at, e);
    }
    piece(at, text.size(), false);
}

} // namespace

QV_IMPLEMENT_CLASS(TVirtualStringTree);
void TVirtualStringTree::DefineProps(TClassBuilder<TVirtualStringTree>& b) {
    b.Prop(L"DefaultNodeHeight", &TVirtualStringTree::FDefaultNodeHeight).Default(18);
    b.Prop(L"Indent", &TVirtualStringTree::FIndent).Default(18);
}

TVirtualStringTree::TVirtualStringTree(TComponent* owner) : TCustomControl(owner) {
    FColor = clWindow;
    FTabStop = true;
}

TVirtualStringTree::~TVirtualStringTree() {
    if (FEdit) ::DestroyWindow(FEdit);
    FEdit = nullptr;
    if (FTip) ::DestroyWindow(FTip);
    FTip = nullptr;
    // The bold font is made by Paint on first need and belongs to the tree, so it is deleted here.
    if (FBold) ::DeleteObject(FBold);
    FreeDropTarget(FDropTarget);
}

void TVirtualStringTree::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    // WS_CLIPCHILDREN keeps the tree's painting off the header and the in-place editor, which are
    // child windows lying over it.
    p.Style |= WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN | WS_TABSTOP;
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

// The window can be made more than once, and its header starts empty each time. FColumns and
// FOrder are the lasting record, so the header is filled from them here; columns added before the
// window existed get in the same way.
void TVirtualStringTree::CreateWnd() {
    TCustomControl::CreateWnd();
    if (FAcceptOle && FDropTarget) FDropTarget->Register(FHandle);
    FHeader = ::CreateWindowExW(0, WC_HEADERW, L"",
                                WS_CHILD | HDS_BUTTONS | HDS_HORZ | (FShowHeader ? WS_VISIBLE : 0) |
                                    (FModel.HasOption(hoDrag) ? HDS_DRAGDROP : 0),
                                0, 0, 0, 0, FHandle, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(FHeader, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), TRUE);
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        HDITEMW it{};
        it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        it.pszText = const_cast<wchar_t*>(FColumns[i].text.c_str());
        it.cxy = FColumns[i].width;
        it.fmt = (FColumns[i].alignRight ? HDF_RIGHT : HDF_LEFT) | HDF_STRING;
        ::SendMessageW(FHeader, HDM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&it));
        SetColumnImage(int(i), FColumns[i].image);
    }
    // The order goes in after the items, since the header can arrange just the items it already
    // has. An order that does not cover the columns exactly is not sent.
    if (FOrder.size() == FColumns.size() && !FOrder.empty())
        ::SendMessageW(FHeader, HDM_SETORDERARRAY, FOrder.size(), reinterpret_cast<LPARAM>(FOrder.data()));
    LayoutHeader();
    UpdateSortArrow();
    UpdateScrollBar();
}

// Turning drops on works before or after the window exists: without a window the target is made
// now and CreateWnd registers it. Turning them off frees the target and wipes a drop mark still on
// the screen.
void TVirtualStringTree::AcceptOleDrops(bool on) {
    FAcceptOle = on;
    if (!on) {
        FreeDropTarget(FDropTarget);
        SetDropMark(nullptr, dmNowhere);
        return;
    }
    if (!FDropTarget) {
        FDropTarget = new TOleDropTarget;
        FDropTarget->OnDragOver = [this](IDataObject* data, DWORD, POINT c, DWORD allowed) -> DWORD {
            TVTDropMode mode = dmNowhere;
            PVirtualNode node = DropNodeAt(c.x, c.y, mode);
            bool accept = false;
            // Finding the node may itself have run callbacks that removed nodes. The handler is
            // asked just while the generation matches, so it does not receive a node that is gone.
            if (OnOleDragOver && FModel.Generation() == FRemovals)
                Safely([&] { OnOleDragOver(*this, data, node, mode, accept); });
            // The handler removed nodes, so the one it was asked about may no longer exist. Its
            // consent is dropped, and the mark below is cleared instead of being set on a dead
            // node.
            if (FModel.Generation() != FRemovals) {
                ModelChanged();
                accept = false;
            }
            SetDropMark(accept ? node : nullptr, accept ? mode : dmNowhere);
            if (!accept) return DROPEFFECT_NONE;
            // Copy is preferred when the source allows it; otherwise what the source allows of
            // move and link is passed back.
            return (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : allowed & (DROPEFFECT_MOVE | DROPEFFECT_LINK);
        };
        FDropTarget->OnDragLeave = [this] { SetDropMark(nullptr, dmNowhere); };
        FDropTarget->OnDrop = [this](IDataObject* data, DWORD, POINT c, DWORD) {
            // The mark goes before the handler runs, because the handler may rebuild the tree and
            // remove the marked node.
            SetDropMark(nullptr, dmNowhere);
            TVTDropMode mode = dmNowhere;
            PVirtualNode node = DropNodeAt(c.x, c.y, mode);
            if (OnOleDragDrop) Safely([&] { OnOleDragDrop(*this, data, node, mode); });
            ModelChanged();
        };
    }
    if (FHandle && !FDropTarget->Window()) FDropTarget->Register(FHandle);
}

PVirtualNode TVirtualStringTree::DropNodeAt(int x, int y, TVTDropMode& mode) {
    mode = dmNowhere;
    const TVTHitInfo hit = GetHitTestInfoAt(x, y);
    if (!hit.node) return nullptr;
    const int h = std::max(1, FDefaultNodeHeight);
    const int within = (y - HeaderHeight()) % h;
    // The row is split into quarters: with a height of 18, h / 4 is 4, so pixels 0 to 3 mean
    // above, 14 to 17 below and 4 to 13 on the node. The remainder is not negative, since a hit
    // with a node lies below the header.
    mode = within < h / 4 ? dmAbove : within >= h - h / 4 ? dmBelow : dmOnNode;
    return hit.node;
}

void TVirtualStringTree::SetDropMark(PVirtualNode node, TVTDropMode mode) {
    // Drag-over calls keep coming while the mouse rests; without this test each of them would
    // repaint the whole tree.
    if (node == FDropNode && mode == FDropMode) return;
    FDropNode = node;
    FDropMode = mode;
    if (FHandle) ::InvalidateRect(FHandle, nullptr, FALSE);
}

// The press that led here is closed first, with the drag fields cleared and the capture released,
// because the OLE drag takes over the mouse. The caller has checked that OnCreateDataObject is
// set.
void TVirtualStringTree::StartOleDrag() {
    FDragNode = nullptr;
    FDragging = false;
    FPendingSelect = false;
    if (::GetCapture() == FHandle) ::ReleaseCapture();
    IDataObject* data = nullptr;
    Safely([&] { data = OnCreateDataObject(*this); });
    if (!data) return;
    RunOleDrag(data, DROPEFFECT_COPY);
    // The handler hands its reference over to the tree, which gives it back here once the drag has
    // ended. The drop may have moved or removed nodes, so the view is brought up to date
    // afterwards.
    data->Release();
    ModelChanged();
}

// The child windows die with the tree's window, so their handles are dropped rather than destroyed
// again. The columns stay in FColumns, from which CreateWnd builds the next header.
void TVirtualStringTree::HandleDestroyed() {
    if (FDropTarget) FDropTarget->Revoke();
    FDropNode = nullptr;
    FHeader = nullptr;
    FEdit = nullptr;
    FTip = nullptr; // a child of the tree's window, gone with it
    TCustomControl::HandleDestroyed();
}

void TVirtualStringTree::AddColumn(const std::wstring& text, int width, bool alignRight) {
    FColumns.push_back({text, width, alignRight, -1});
    // A new column is shown last. FOrder lists column numbers by their place on the screen, so it
    // has to grow together with FColumns.
    FOrder.push_back(static_cast<int>(FColumns.size()) - 1);
    if (FHeader) {
        HDITEMW it{};
        it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        it.pszText = const_cast<wchar_t*>(FColumns.back().text.c_str());
        it.cxy = width;
        it.fmt = (alignRight ? HDF_RIGHT : HDF_LEFT) | HDF_STRING;
        ::SendMessageW(FHeader, HDM_INSERTITEMW, FColumns.size() - 1, reinterpret_cast<LPARAM>(&it));
        LayoutHeader();
        UpdateScrollBar();
        Invalidate();
    }
}

void TVirtualStringTree::ClearColumns() {
    // The editor belongs to a column that is about to go, so its text is discarded and not
    // reported.
    if (FEdit) EndEditNode(false);
    FColumns.clear();
    FOrder.clear();
    if (FHeader) {
        while (::SendMessageW(FHeader, HDM_GETITEMCOUNT, 0, 0) > 0) ::SendMessageW(FHeader, HDM_DELETEITEM, 0, 0);
        LayoutHeader();
        UpdateScrollBar();
        Invalidate();
    }
}

void TVirtualStringTree::SetColumnWidth(int i, int width) {
    // A bad index throws out_of_range from at(). A negative width becomes 0, which hides the
    // column in Paint.
    FColumns.at(static_cast<std::size_t>(i)).width = std::max(0, width);
    if (FHeader) {
        HDITEMW it{};
        it.mask = HDI_WIDTH;
        it.cxy = FColumns[static_cast<std::size_t>(i)].width;
        ::SendMessageW(FHeader, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&it));
    }
    Invalidate();
}

void TVirtualStringTree::SetColumnText(int i, const std::wstring& text) {
    FColumns.at(static_cast<std::size_t>(i)).text = text;
    if (!FHeader) return;
    HDITEMW it{};
    it.mask = HDI_TEXT;
    it.pszText = const_cast<wchar_t*>(FColumns[static_cast<std::size_t>(i)].text.c_str());
    ::SendMessageW(FHeader, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&it));
}

void TVirtualStringTree::SetOptions(TVTOptions options) {
    FModel.SetOptions(options);
    if (FHeader) {
        LONG_PTR style = ::GetWindowLongPtrW(FHeader, GWL_STYLE);
        // The header's own style has to follow the option, because the header decides by it
        // whether a column can be dragged at all.
        style = (options & hoDrag) ? (style | HDS_DRAGDROP) : (style & ~LONG_PTR(HDS_DRAGDROP));
        ::SetWindowLongPtrW(FHeader, GWL_STYLE, style);
    }
    Invalidate();
}

// Takes a list of column numbers by screen place and silently ignores one that is not a full
// permutation. Sorted, it must read 0, 1, 2 and so on: (2, 0, 1) passes, while (0, 0, 1) fails at
// the second place, where 0 is found instead of 1.
void TVirtualStringTree::SetColumnOrder(const std::vector<int>& order) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != static_cast<int>(i)) return;
    if (sorted.size() != FColumns.size()) return;
    FOrder = order;
    if (FHeader && !FOrder.empty())
        ::SendMessageW(FHeader, HDM_SETORDERARRAY, FOrder.size(), reinterpret_cast<LPARAM>(FOrder.data()));
    Invalidate();
}

// The header's order after the user dropped a dragged column.
void TVirtualStringTree::ReadHeaderOrder() {
    if (!FHeader || FColumns.empty()) return;
    std::vector<int> order(FColumns.size());
    if (!::SendMessageW(FHeader, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()))) return;
    // A drag that ended where it began changes nothing, so no repaint is needed.
    if (order == FOrder) return;
    SetColumnOrder(order);
    UpdateScrollBar();
}

// Adds up the widths of the columns shown before this one, not counting the horizontal scroll.
// With widths 50, 60, 70 for columns 0 to 2 and the order (2, 0, 1), column 1 starts at 70 + 50 =
// 120.
int TVirtualStringTree::ColumnLeft(int i) const {
    int left = 0;
    for (int c : FOrder) {
        if (c == i) break;
        left += FColumns[static_cast<std::size_t>(c)].width;
    }
    return left;
}

int TVirtualStringTree::TotalColumnWidth() const {
    int total = 0;
    for (const TVTColumn& c : FColumns) total += c.width;
    return total;
}

// Measures the caption and the text of the model's visible nodes, including those scrolled out of
// sight, and returns the widest. An unknown column gives 0. The walk asks the model for texts, so
// it can run callbacks and costs time on a long tree.
int TVirtualStringTree::ColumnContentWidth(int i) {
    if (i < 0 || i >= ColumnCount()) return 0;
    HDC dc = ::GetDC(FHandle);
    HGDIOBJ old = ::SelectObject(dc, FFont->Handle());
    auto textWidth = [dc](const std::wstring& t) {
        SIZE ext{};
        ::GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &ext);
        return static_cast<int>(ext.cx);
    };
    // The caption with room for the sort arrow.
    int width = textWidth(FColumns[static_cast<std::size_t>(i)].text) + 24;
    const std::uint64_t gen = FModel.Generation();
    Safely([&] {
        // The generation is tested before the node is used. The early return in the body likewise
        // keeps GetNextVisible from being called with a node that a text callback removed.
        for (PVirtualNode n = FModel.GetFirstVisible(); n && FModel.Generation() == gen; n = FModel.GetNextVisible(n)) {
            int lead = 4;
            if (i == 0) {
                // Column 0 also has room for the indent, check box and image, as Paint lays them
                // out. A top-level node with an indent of 18, no box, no image and a text of 60
                // needs 18 + 60 + 6 = 84.
                lead = (static_cast<int>(n->Level()) + 1) * FIndent;
                if (FModel.CheckType(n) != ctNone) lead += kCheckSize + 4;
                if (FImageWidth > 0) lead += FImageWidth + 2;
            }
            const std::wstring text = FModel.GetText(n, i);
            if (FModel.Generation() != gen) return;
            width = std::max(width, lead + textWidth(text) + 6);
        }
    });
    ::SelectObject(dc, old);
    ::ReleaseDC(FHandle, dc);
    // Nodes went away during the walk, so the pointers the view holds are dropped before the
    // caller goes on.
    if (FModel.Generation() != FRemovals) ModelChanged();
    return width;
}

void TVirtualStringTree::UpdateSortArrow() {
    if (!FHeader) return;
    for (int i = 0; i < ColumnCount(); ++i) {
        HDITEMW it{};
        it.mask = HDI_FORMAT;
        ::SendMessageW(FHeader, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&it));
        // The format is read first and just the arrow bits are changed, since writing a fresh
        // value would lose the alignment and image flags. Clearing both on each column also
        // removes the arrow from the one sorted before.
        it.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == FModel.SortColumn()) it.fmt |= FModel.SortDirection() == sdAscending ? HDF_SORTUP : HDF_SORTDOWN;
        ::SendMessageW(FHeader, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&it));
    }
}

void TVirtualStringTree::SetHeaderImages(HIMAGELIST images) {
    // The list goes straight to the header window and is not kept here, so this has an effect only
    // once the window exists.
    if (FHeader) ::SendMessageW(FHeader, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
}

void TVirtualStringTree::SetColumnImage(int i, int image) {
    FColumns.at(static_cast<std::size_t>(i)).image = image;
    if (!FHeader) return;
    HDITEMW it{};
    it.mask = HDI_FORMAT;
    ::SendMessageW(FHeader, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&it));
    // The format read above is written back with one bit changed, which keeps the column's
    // alignment and text flags. A negative number takes the image away, and the index sent along
    // is then just a filler.
    it.mask = HDI_FORMAT | HDI_IMAGE;
    it.fmt = image >= 0 ? (it.fmt | HDF_IMAGE) : (it.fmt & ~HDF_IMAGE);
    it.iImage = image >= 0 ? image : 0;
    ::SendMessageW(FHeader, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&it));
}

// The header takes room only when it is switched on, its window exists and there is a column;
// otherwise the rows start at 0. Painting, hit testing and scrolling all start from this value.
int TVirtualStringTree::HeaderHeight() const { return FShowHeader && FHeader && !FColumns.empty() ? 20 : 0; }

// Counts whole rows, so one cut off at the bottom is left out: a client height of 205 with a
// header of 20 and rows of 18 gives 185 / 18 = 10.
int TVirtualStringTree::VisibleRowCapacity() const {
    return std::max(0, (ClientHeight() - HeaderHeight()) / std::max(1, FDefaultNodeHeight));
}

void TVirtualStringTree::LayoutHeader() {
    if (!FHeader) return;
    ::ShowWindow(FHeader, HeaderHeight() ? SW_SHOWNA : SW_HIDE);
    // The header scrolls by being shifted left and is widened by the same amount, so its right end
    // still covers the view. With an offset of 30, columns of 400 and a client of 300, it sits at
    // -30 and is 430 wide.
    const int total = TotalColumnWidth();
    ::MoveWindow(FHeader, -FModel.OffsetX(), 0, std::max(total, ClientWidth()) + FModel.OffsetX(), HeaderHeight(),
                 TRUE);
}

// Runs work that may call handlers or the model and reports failure by returning false. On success
// it does not look at the model, so a caller that goes on with a node must compare the generation
// itself.
bool TVirtualStringTree::Safely(const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const EAbort&) { // seam-check: allow empty-catch — the silent abort ends here without a report
    } catch (const std::exception& e) {
        Trace(L"Tree: " + ExceptionText(e), 1);
    } catch (...) {
        Trace(L"Tree: unknown exception", 1);
    }
    // The work may have stopped halfway, after it had already changed nodes, so the view is
    // brought in line with the model even then.
    ModelChanged();
    return false;
}

// The stamp and the generation are both compared, so a change that moved rows is noticed as well
// as one that removed nodes. The arguments are values taken before callbacks ran.
bool TVirtualStringTree::Changed(std::uint64_t stamp, std::uint64_t gen) const {
    return FModel.ChangeStamp() != stamp || FModel.Generation() != gen;
}

// Brings the view in line with the model and is the common last step after an action. When nothing
// was removed, the node pointers stay and it refreshes the scroll bars, repaints and reports a new
// top row.
void TVirtualStringTree::ModelChanged() {
    if (FModel.Generation() != FRemovals) {
        // Nodes went away: none the view held may be used again.
        FRemovals = FModel.Generation();
        FFocused = nullptr;
        FAnchor = nullptr;
        FTipNode = nullptr;
        FTipColumn = -1;
        FDragNode = nullptr;
        FDragging = false;
        // EndEditNode calls ModelChanged again. FRemovals is already updated by then, so that
        // inner call skips this block and does not come round a third time. The text is discarded,
        // because its node may be gone.
        if (FEdit) EndEditNode(false);
    }
    FSeenStamp = FModel.ChangeStamp();
    UpdateScrollBar();
    Invalidate();
    if (FModel.TopRow() != FSeenTopRow) {
        // The new top row is noted before the handler runs, so a handler that leads back here does
        // not get the same change reported again.
        FSeenTopRow = FModel.TopRow();
        if (OnTopRowChanged) OnTopRowChanged(*this);
    }
}

void TVirtualStringTree::UpdateScrollBar() {
    if (!FHandle) return;
    SCROLLINFO si{sizeof(si)};
    // SIF_DISABLENOSCROLL greys the vertical bar when the rows fit instead of hiding it, so the
    // client width does not jump as the tree grows and shrinks.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    const std::int64_t rows = FModel.VisibleCount();
    si.nMin = 0;
    // The range is inclusive: 100 rows give 0 to 99, and with a page of 10 the thumb stops at 90.
    // No rows give -1. The count is 64 bits wide, while the scroll bar takes 32, hence the cut
    // before the conversion.
    si.nMax = static_cast<int>(std::min<std::int64_t>(rows, INT32_MAX) - 1);
    si.nPage = static_cast<UINT>(VisibleRowCapacity());
    si.nPos = static_cast<int>(FModel.TopRow());
    ::SetScrollInfo(FHandle, SB_VERT, &si, TRUE);
    const int total = TotalColumnWidth();
    SCROLLINFO sh{sizeof(sh)};
    sh.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    sh.nMax = std::max(0, total - 1);
    sh.nPage = static_cast<UINT>(std::max(0, ClientWidth()));
    sh.nPos = FModel.OffsetX();
    ::SetScrollInfo(FHandle, SB_HORZ, &sh, TRUE);
    // This is called on each update of the bars, not just after a sideways scroll, so a handler
    // should expect repeated calls with an unchanged offset.
    if (OnHorzScrolled) Safely([&] { OnHorzScrolled(*this); });
}

void TVirtualStringTree::Paint(HDC dc, const RECT& client) {
    const COLORREF back = ColorToRGB(FColor);
    HBRUSH backBrush = ::CreateSolidBrush(back);
    ::FillRect(dc, &client, backBrush);
    ::DeleteObject(backBrush);
    HFONT normal = static_cast<HFONT>(::GetCurrentObject(dc, OBJ_FONT));
    // The bold font copies the normal one and differs in weight alone. It is made at the first
    // paint that has a text handler, as nothing else asks for bold.
    if (!FBold && OnPaintText) {
        LOGFONTW lf{};
        ::GetObjectW(normal, sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        FBold = ::CreateFontIndirectW(&lf);
    }
    FPaintedRows = 0;
    const int top = HeaderHeight(), h = std::max(1, FDefaultNodeHeight);
    // Both counters are noted before the first callback. Inside the loop the generation tells
    // whether nodes are still alive; after it, the two together tell whether what was drawn is
    // already out of date.
    const std::uint64_t stamp = FModel.ChangeStamp(), gen = FModel.Generation();
    ::SetBkMode(dc, TRANSPARENT);
    const bool focused = ::GetFocus() == FHandle;
    const int columns = std::max(1, ColumnCount());
    const bool fullRow = FModel.HasOption(toFullRowSelect), lines = FModel.HasOption(toShowTreeLines);
    const COLORREF hi = ::GetSysColor(COLOR_HIGHLIGHT);
    // Without the focus the selection stays visible: a pale tint of the highlight colour, framed in it.
    auto paintSelection = [&](RECT sel) {
        if (focused) {
            ::FillRect(dc, &sel, ::GetSysColorBrush(COLOR_HIGHLIGHT));
            return;
        }
        // Mixes 30 parts of the highlight with 70 of the background for one colour channel: 0 over
        // 255 gives (0 * 30 + 255 * 70) / 100 = 178.
        auto tint = [&](int h, int w) { return (h * 30 + w * 70) / 100; };
        HBRUSH b = ::CreateSolidBrush(RGB(tint(GetRValue(hi), GetRValue(back)), tint(GetGValue(hi), GetGValue(back)),
                                          tint(GetBValue(hi), GetBValue(back))));
        ::FillRect(dc, &sel, b);
        ::DeleteObject(b);
        ::FrameRect(dc, &sel, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    };
    const COLORREF lineColor = ::GetSysColor(COLOR_GRAYTEXT);
    // Dots fall on odd y values whatever the start, so 20 begins at 21 and 21 stays. Pieces drawn
    // by neighbouring rows therefore join into one even dotted line.
    auto dotsDown = [&](int x, int y0, int y1) {
        for (int y = y0 + ((y0 & 1) ^ 1); y < y1; y += 2) ::SetPixelV(dc, x, y, lineColor);
    };
    auto dotsAcross = [&](int x0, int x1, int y) {
        for (int x = x0 + ((x0 & 1) ^ (y & 1)); x < x1; x += 2) ::SetPixelV(dc, x, y, lineColor);
    };
    // Whether a visible sibling follows the node (its line goes on down).
    auto moreBelow = [&](PVirtualNode n) {
        // A top-level node has no parent, so its siblings are counted and fetched from the root
        // instead. Hidden siblings are passed over; otherwise a line would lead down to nothing.
        PVirtualNode p = n->Parent();
        const unsigned count = p ? FModel.ChildCount(p) : FModel.RootNodeCount();
        for (unsigned i = n->Index() + 1; i < count; ++i)
            if (FModel.IsVisible(FModel.Child(p, i))) return true;
        return false;
    };
    const bool ok = Safely([&] {
        // A row that is cut off at the bottom is still painted, unlike in VisibleRowCapacity.
        // Positions are worked out from the top row, which keeps the products small in a long
        // tree.
        for (std::int64_t row = FModel.TopRow(); top + (row - FModel.TopRow()) * h < client.bottom; ++row) {
            PVirtualNode node = FModel.NodeAtRow(row);
            // Fetching a node can set off its first initialisation and with it callbacks, so the
            // generation is tested before the node is used.
            if (!node || FModel.Generation() != gen) break;
            const int y = top + static_cast<int>(row - FModel.TopRow()) * h;
            const bool selected = FModel.Selected(node);
            if (OnBeforeItemErase) {
                // This colour hides the outer row number inside this block. It starts as the
                // background, and a fill is made only when the handler chose something else.
                COLORREF row = back;
                OnBeforeItemErase(*this, node, row);
                if (FModel.Generation() != gen) return;
                if (row != back) {
                    RECT rr{client.left, y, client.right, y + h};
                    HBRUSH b = ::CreateSolidBrush(row);
                    ::FillRect(dc, &rr, b);
                    ::DeleteObject(b);
                }
            }
            // Selection and focus frame end with the last column, not at the window's edge:
            // columns of 400 scrolled by 30 end at 370. Without columns they reach the edge.
            const int rowRight = FColumns.empty() ? client.right : TotalColumnWidth() - FModel.OffsetX();
            if (selected && fullRow) paintSelection(RECT{-FModel.OffsetX(), y + 1, rowRight, y + h - 1});
            int x = -FModel.OffsetX();
            for (int pos = 0; pos < columns; ++pos) {
                // FOrder turns the place on the screen into the column's number. Without columns
                // there is one pass, as column 0 with the full client width.
                const int col = FColumns.empty() ? 0 : FOrder[static_cast<std::size_t>(pos)];
                const int w = FColumns.empty() ? client.right : FColumns[static_cast<std::size_t>(col)].width;
                if (w <= 0) continue; // hidden
                RECT cell{x, y, x + w, y + h};
                int textLeft = x + 4;
                if (col == 0) {
                    const int level = static_cast<int>(node->Level());
                    // Centres the 9 pixel button in the node's own indent step and in the row. At
                    // level 1 with an indent of 18, that is x + 18 + 4.
                    const int bx = x + level * FIndent + (FIndent - kButtonSize) / 2, by = y + (h - kButtonSize) / 2;
                    const bool kids = FModel.HasChildren(node) && !(OnHideButton && OnHideButton(*this, node));
                    if (FModel.Generation() != gen) return;
                    if (lines) {
                        // The node's own elbow, then a line on for each ancestor with more below.
                        const int mid = x + level * FIndent + FIndent / 2, cy = y + h / 2;
                        const bool first = !node->Parent() && row == 0;
                        // The line starts halfway down for the first row of the tree, as nothing
                        // lies above it. It runs to the row's bottom if a sibling follows and
                        // otherwise ends at the elbow.
                        dotsDown(mid, first ? cy : y, moreBelow(node) ? y + h : cy + 1);
                        dotsAcross(mid, x + (level + 1) * FIndent, cy);
                        // Walks up the parents while k walks left by one indent step: for a node
                        // at level 2, the parent is handled at step 1 and the grandparent at step
                        // 0.
                        int k = level - 1;
                        for (PVirtualNode a = node->Parent(); a; a = a->Parent(), --k)
                            if (moreBelow(a)) dotsDown(x + k * FIndent + FIndent / 2, y, y + h);
                        if (FModel.Generation() != gen) return;
                    }
                    if (kids) {
                        RECT b{bx, by, bx + kButtonSize, by + kButtonSize};
                        // The dotted line runs through the button's place, so that place is wiped
                        // before the button is drawn.
                        if (lines) {
                            HBRUSH bb = ::CreateSolidBrush(back);
                            ::FillRect(dc, &b, bb);
                            ::DeleteObject(bb);
                        }
                        ::FrameRect(dc, &b, ::GetSysColorBrush(COLOR_GRAYTEXT));
                        ::MoveToEx(dc, bx + 2, by + kButtonSize / 2, nullptr);
                        ::LineTo(dc, bx + kButtonSize - 2, by + kButtonSize / 2);
                        // The horizontal stroke alone is a minus; the vertical one added for a
                        // collapsed node makes it a plus.
                        if (!FModel.Expanded(node)) {
                            ::MoveToEx(dc, bx + kButtonSize / 2, by + 2, nullptr);
                            ::LineTo(dc, bx + kButtonSize / 2, by + kButtonSize - 2);
                        }
                    }
                    textLeft = x + (level + 1) * FIndent;
                    const TCheckType ct = FModel.CheckType(node);
                    if (FModel.Generation() != gen) return;
                    if (ct != ctNone) {
                        RECT c{textLeft, y + (h - kCheckSize) / 2, textLeft + kCheckSize,
                               y + (h - kCheckSize) / 2 + kCheckSize};
                        const TCheckState st = FModel.CheckState(node);
                        UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
                        if (st == csCheckedNormal) state |= DFCS_CHECKED;
                        // A mixed state shows as a ticked box in grey, which sets it apart from a
                        // plain tick.
                        if (st == csMixedNormal) state |= DFCS_CHECKED | DFCS_INACTIVE;
                        if (FModel.CheckDisabled(node)) state |= DFCS_INACTIVE;
                        ::DrawFrameControl(dc, &c, DFC_BUTTON, state);
                        textLeft += kCheckSize + 4;
                    }
                    if (FImageWidth > 0) {
                        if (OnDrawImage) {
                            RECT ir{textLeft, y, textLeft + FImageWidth, y + h};
                            OnDrawImage(*this, dc, node, ir);
                            if (FModel.Generation() != gen) return;
                        }
                        textLeft += FImageWidth + 2;
                    }
                }
                if (OnDrawCellImage) {
                    // The handler may draw in the cell and push textLeft to the right to make
                    // room. TStringGrid moves it to the cell's right edge for a check box, which
                    // leaves no space for text.
                    OnDrawCellImage(*this, dc, node, col, cell, textLeft);
                    if (FModel.Generation() != gen) return;
                }
                const std::wstring text = FModel.GetText(node, col);
                if (FModel.Generation() != gen) return;
                // The right edge is the nearer of the column's end and the window's, so a long
                // text gets its dots where the reader can still see them.
                RECT tr{textLeft, y, std::min<LONG>(x + w, client.right) - 2, y + h};
                const bool right = !FColumns.empty() && FColumns[static_cast<std::size_t>(col)].alignRight;
                if (selected && col == 0 && !fullRow) {
                    // Without full-row selection the bar covers just the first column's text, with
                    // 2 pixels on either side. Its width is not known before the text has been
                    // fetched, so it is painted here and not with the row.
                    SIZE ext{};
                    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ext);
                    paintSelection(
                        RECT{textLeft - 2, y + 1, std::min<LONG>(textLeft + ext.cx + 2, tr.right), y + h - 1});
                }
                TVTTextStyle style;
                style.color = ::GetSysColor(COLOR_WINDOWTEXT);
                if (OnPaintText) {
                    OnPaintText(*this, node, col, style);
                    if (FModel.Generation() != gen) return;
                }
                tr.right -= style.rightMargin;
                // This comes after OnPaintText on purpose: on the solid highlight the system's
                // text colour replaces the handler's, which might be unreadable there. Without the
                // focus the bar is pale and the handler's colour stays.
                if (selected && (col == 0 || fullRow) && focused) style.color = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
                ::SetTextColor(dc, style.color);
                if (style.bold && FBold) ::SelectObject(dc, FBold);
                // DrawMarkedText works from the left edge, so in a right-aligned column the marks
                // are ignored and the text is drawn in one go.
                if (style.marks.empty() || right)
                    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (right ? DT_RIGHT : 0));
                else
                    DrawMarkedText(dc, text, tr, style);
                if (style.bold && FBold) ::SelectObject(dc, normal);
                if (node == FFocused && col == 0 && focused && !FModel.HasOption(toHideFocusRect)) {
                    RECT fr{textLeft - 2, y + 1, tr.right, y + h - 1};
                    if (fullRow) fr = RECT{-FModel.OffsetX(), y + 1, rowRight, y + h - 1};
                    ::DrawFocusRect(dc, &fr);
                }
                (void)cell;
                x += w;
            }
            if (node == FDropNode && FDropMode != dmNowhere) {
                // The drop mark: a frame round the row, or a line at its upper or lower edge.
                HBRUSH b = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
                // The mark begins at the node's own indent, so its level shows where a dropped
                // item would go, and it runs to the right edge of the window.
                const int left = ColumnLeft(0) + static_cast<int>(node->Level()) * FIndent - FModel.OffsetX();
                RECT r{left, y, client.right, y + h};
                if (FDropMode == dmOnNode) {
                    ::FrameRect(dc, &r, b);
                    ::InflateRect(&r, -1, -1);
                    ::FrameRect(dc, &r, b);
                } else {
                    RECT line{left, FDropMode == dmAbove ? y : y + h - 2, client.right,
                              FDropMode == dmAbove ? y + 2 : y + h};
                    ::FillRect(dc, &line, b);
                }
                ::DeleteObject(b);
            }
            ++FPaintedRows;
        }
    });
    // A callback changed the tree (nodes removed, or rows moved by a node's first init):
    // paint again from what it is now. A pass that inits nothing new changes nothing.
    if (!ok || Changed(stamp, gen)) ModelChanged();
    // Initialising nodes during this pass may have moved the stamp. Taking it now keeps WndProc
    // from treating the tree's own painting as a change from outside and repainting over and over.
    FSeenStamp = FModel.ChangeStamp();
}

// Returns an empty hit over the header or below the last row. The point is in client coordinates.
// Asking for a node can run callbacks, so this may change the model and bring the view up to date
// before it returns.
TVTHitInfo TVirtualStringTree::GetHitTestInfoAt(int x, int y) {
    TVTHitInfo hit;
    if (y < HeaderHeight()) return hit;
    const std::int64_t row = FModel.TopRow() + (y - HeaderHeight()) / std::max(1, FDefaultNodeHeight);
    Safely([&] {
        PVirtualNode node = FModel.NodeAtRow(row);
        if (!node) return;
        // From here on x counts from the left end of the columns, with the horizontal scroll added
        // back.
        int ax = x + FModel.OffsetX();
        int left = 0;
        // The last column on the screen is the starting answer, so a point to the right of the
        // columns still counts as being in it.
        hit.column = ColumnCount() ? FOrder.back() : 0;
        for (int c : FOrder) {
            if (ax < left + FColumns[static_cast<std::size_t>(c)].width) {
                hit.column = c;
                break;
            }
            left += FColumns[static_cast<std::size_t>(c)].width;
        }
        ax -= ColumnLeft(0);
        hit.node = node;
        // Only column 0 has an indent, a button and a check box; in the others the whole cell is
        // label.
        if (hit.column != 0) {
            hit.part = hpLabel;
            return;
        }
        const int level = static_cast<int>(node->Level());
        // At level 1 with an indent of 18, pixels 0 to 17 are indent, 18 to 35 the button if the
        // node has children, 36 to 50 the check box if it has one, and the rest, image included,
        // is label.
        const int indentEnd = (level + 1) * FIndent;
        if (ax < level * FIndent)
            hit.part = hpIndent;
        else if (ax < indentEnd)
            hit.part = FModel.HasChildren(node) ? hpButton : hpIndent;
        else if (FModel.CheckType(node) != ctNone && ax < indentEnd + kCheckSize + 2)
            hit.part = hpCheck;
        else
            hit.part = hpLabel;
    });
    // The node just found may already be gone, so the caller gets an empty hit instead of a dead
    // pointer.
    if (FModel.Generation() != FRemovals) {
        ModelChanged();
        return TVTHitInfo{};
    }
    return hit;
}

// Focusing the focused node again does nothing, not even a callback. The handler may remove nodes;
// ModelChanged then clears FFocused, so a caller must look at FFocused afterwards before it uses
// its own node pointer.
void TVirtualStringTree::SetFocusedNode(PVirtualNode node) {
    if (node == FFocused) return;
    FFocused = node;
    if (OnFocusChanged) Safely([&] { OnFocusChanged(*this, node); });
    if (FModel.Generation() != FRemovals) ModelChanged();
    Invalidate();
}

void TVirtualStringTree::ScrollIntoView(PVirtualNode node, bool center) {
    Safely([&] {
        // A node inside a collapsed parent has no row to scroll to, so the parents are opened up
        // to the root first.
        for (PVirtualNode p = node ? node->Parent() : nullptr; p; p = p->Parent())
            if (!FModel.Expanded(p)) FModel.Expand(p);
        const std::int64_t row = FModel.RowOf(node);
        if (row < 0) return;
        const int cap = std::max(1, VisibleRowCapacity());
        // Centring puts about half a page above the node: row 50 with room for 10 gives a top of
        // 50 - 4 = 46. Otherwise the view moves as little as possible: row 25 below a page of 10
        // gives a top of 16, and a row already in view does not scroll.
        if (center)
            FModel.SetTopRow(std::max<std::int64_t>(0, row - (cap - 1) / 2));
        else if (row < FModel.TopRow())
            FModel.SetTopRow(row);
        else if (row >= FModel.TopRow() + cap)
            FModel.SetTopRow(row - cap + 1);
    });
    ModelChanged();
}

// Gives an empty rectangle for no node or one that has no row. With afterIndent the left edge
// comes after the indent but before the check box and image, whereas CellRect starts behind those.
RECT TVirtualStringTree::NodeCellRect(PVirtualNode node, int column, bool afterIndent) {
    RECT r{};
    if (!node || FModel.RowOf(node) < 0) return r;
    CellRect(node, column, r);
    const int x = -FModel.OffsetX() + (FColumns.empty() ? 0 : ColumnLeft(column));
    r.left = x + (column == 0 && afterIndent ? (static_cast<int>(node->Level()) + 1) * FIndent : 0);
    return r;
}

// Gives the place of the cell's text, which the editor and the menu key use. The node must be
// visible in the model, since its row number is used unchecked; it may still lie outside the
// window, and the rectangle then does too.
void TVirtualStringTree::CellRect(PVirtualNode node, int column, RECT& r) {
    const std::int64_t row = FModel.RowOf(node);
    const int y = HeaderHeight() + static_cast<int>(row - FModel.TopRow()) * FDefaultNodeHeight;
    const int x = -FModel.OffsetX() + (FColumns.empty() ? 0 : ColumnLeft(column));
    int left = x;
    if (column == 0) {
        left += (static_cast<int>(node->Level()) + 1) * FIndent;
        if (FModel.CheckType(node) != ctNone) left += kCheckSize + 4;
        if (FImageWidth > 0) left += FImageWidth + 2;
    }
    const int w = FColumns.empty() ? ClientWidth() : FColumns[static_cast<std::size_t>(column)].width;
    r = RECT{left, y, x + w, y + FDefaultNodeHeight};
}

// Subclass procedure of the in-place editor; the last argument is the tree that EditNode passed
// when it installed this. Enter and Escape end the edit here, and losing the focus ends it through
// a message posted to the tree.
LRESULT CALLBACK VtvEditProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    auto* tree = reinterpret_cast<TVirtualStringTree*>(ref);
    switch (msg) {
        case WM_GETDLGCODE:
            // Tells a dialog to leave Enter, Escape and the arrows to the editor instead of using
            // them for its buttons and for moving between controls.
            return DLGC_WANTALLKEYS | ::DefSubclassProc(wnd, msg, wp, lp);
        case WM_KEYDOWN: {
            if (wp == VK_RETURN || wp == VK_ESCAPE) {
                // Enter takes the text and Escape drops it. The call destroys this very window, so
                // the message is not passed on afterwards.
                GuardBoundary([] { return std::wstring(L"VtvEditProc"); }, [&] { tree->EndEditNode(wp == VK_RETURN); });
                return 0;
            }
            // A host whose message loop translates no keys for windows it does not know (or
            // takes them as its own short-cuts) still leaves the editor its editing keys: the
            // key's action is done here unless its character is already on its way.
            const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0,
                       alt = ::GetKeyState(VK_MENU) < 0;
            // A loop that translates keys has already posted the WM_CHAR when the key press
            // arrives. Looking without removing it shows whether the character will still come.
            auto charQueued = [wnd] {
                MSG m;
                return ::PeekMessageW(&m, wnd, WM_CHAR, WM_CHAR, PM_NOREMOVE) != 0;
            };
            // Sends the backspace character itself when none is waiting. Doing so in either case
            // would delete two characters for one key in a host that translates keys.
            if (wp == VK_BACK && !alt) {
                if (!charQueued()) ::SendMessageW(wnd, WM_CHAR, 8, lp);
                return 0;
            }
            // Exactly one of the two keys must be down: Ctrl+Insert copies, Shift+Insert pastes,
            // and both together are left to the edit control.
            if (wp == VK_INSERT && !alt && ctrl != shift) {
                ::SendMessageW(wnd, ctrl ? WM_COPY : WM_PASTE, 0, 0);
                return 0;
            }
            if (ctrl && !shift && !alt && (wp == 'A' || wp == 'C' || wp == 'V' || wp == 'X')) {
                if (charQueued()) break; // the control character does it
                if (wp == 'A')
                    ::SendMessageW(wnd, EM_SETSEL, 0, -1);
                else
                    ::SendMessageW(wnd, wp == 'C' ? WM_COPY : wp == 'V' ? WM_PASTE : WM_CUT, 0, 0);
                return 0;
            }
            break;
        }
        case WM_CHAR:
            // The characters of Enter and Escape are swallowed, since a one-line edit control
            // would answer them with a beep.
            if (wp == L'\r' || wp == 27) return 0;
            if (wp == 1) { // Ctrl+A, which the edit control itself does not know
                ::SendMessageW(wnd, EM_SETSEL, 0, -1);
                return 0;
            }
            break;
        case WM_KILLFOCUS:
            // The end is posted, not done here, because destroying the window in the middle of its
            // own focus change would pull it away from under the running message. When EndEditNode
            // itself takes the focus away, FEdit is already null and nothing is posted.
            if (tree->FEdit == wnd) ::PostMessageW(::GetParent(wnd), WM_APP + 0x3A1, 0, reinterpret_cast<LPARAM>(wnd));
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(wnd, VtvEditProc, 1);
            break;
    }
    return ::DefSubclassProc(wnd, msg, wp, lp);
}

// Opens the in-place editor over a cell and returns false if there is no window, OnEditing refuses
// or nodes were removed on the way. The text comes back later through EndEditNode and OnNewText.
bool TVirtualStringTree::EditNode(PVirtualNode node, int column) {
    if (!node || !FHandle) return false;
    // There is one editor at a time, so one still open is closed and its text taken before the
    // next opens.
    if (FEdit) EndEditNode(true);
    bool allowed = true;
    if (OnEditing) Safely([&] { OnEditing(*this, node, column, allowed); });
    if (FModel.Generation() != FRemovals) {
        ModelChanged();
        return false;
    }
    if (!allowed) return false;
    ScrollIntoView(node);
    if (FModel.Generation() != FRemovals) return false;
    // A cell right or left of the view scrolls in, as far as its width allows.
    if (column > 0 && column < ColumnCount()) {
        const int left = ColumnLeft(column);
        const int w = FColumns[static_cast<std::size_t>(column)].width, cw = ClientWidth();
        const int off = FModel.OffsetX();
        if (left < off || left + w > off + cw) {
            // Lines up the column's right edge with the view's, or its left edge if it is wider
            // than the view. A column at 300 with a width of 100 in a view of 250 gives an offset
            // of 300 + 100 - 250 = 150.
            FModel.SetOffsetX(std::max(0, w >= cw ? left : left + w - cw));
            LayoutHeader();
            UpdateScrollBar();
            Invalidate();
        }
    }
    std::wstring text;
    RECT r{};
    if (!Safely([&] {
            text = FModel.GetText(node, column);
            CellRect(node, column, r);
        }) ||
        FModel.Generation() != FRemovals)
        return false;
    FEditNode = node;
    FEditColumn = column;
    // The editor begins 2 pixels before the text and is at least 40 wide, so it stays usable in a
    // very narrow column.
    FEdit = ::CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left - 2,
                              r.top, std::max<int>(40, r.right - r.left + 2), r.bottom - r.top, FHandle, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(FEdit, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), TRUE);
    ::SetWindowSubclass(FEdit, VtvEditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    ::SendMessageW(FEdit, EM_SETSEL, 0, -1);
    ::SetFocus(FEdit);
    return true;
}

void TVirtualStringTree::EndEditNode(bool accept) {
    HWND edit = FEdit;
    if (!edit) return;
    // The field is cleared before the focus moves and the window dies, as both lead back into the
    // tree's code. A nested call then finds no editor and returns at once, so the text is reported
    // a single time.
    FEdit = nullptr;
    const int n = ::GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    ::GetWindowTextW(edit, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    PVirtualNode node = FEditNode;
    FEditNode = nullptr;
    // The focus goes back to the tree just if the editor still had it; a control the user has
    // moved to keeps it.
    if (::GetFocus() == edit) ::SetFocus(FHandle);
    ::DestroyWindow(edit);
    // The window is gone by now, so the handler may open the next editor. The text is held back if
    // the generation shows that nodes were removed, since the edited one may be among them.
    if (accept && node && OnNewText && FModel.Generation() == FRemovals)
        Safely([&] { OnNewText(*this, node, FEditColumn, text); });
    ModelChanged();
}

// Handles a left press in a fixed order: close the editor, take the focus, find the node, change
// the tree or the selection, move the focused node and at last prepare a drag. The callbacks in
// between may remove the node, hence the tests between the steps.
void TVirtualStringTree::MouseDown(int x, int y, bool dbl) {
    if (FEdit) EndEditNode(true);
    if (CanFocus() && ::GetFocus() != FHandle) ::SetFocus(FHandle);
    const TVTHitInfo hit = GetHitTestInfoAt(x, y);
    if (!hit.node) return;
    PVirtualNode node = hit.node;
    Safely([&] {
        // A double click on the label of a node with children opens or closes it just as the
        // button does.
        if (hit.part == hpButton || (dbl && hit.part == hpLabel && FModel.HasChildren(node))) {
            if (FModel.Expanded(node))
                FModel.Collapse(node);
            else
                FModel.Expand(node);
            return;
        }
        if (hit.part == hpCheck) {
            const TCheckState st = FModel.CheckState(node);
            // A mixed box becomes checked, because just a fully checked one is turned off.
            FModel.SetCheckState(node, st == csCheckedNormal ? csUncheckedNormal : csCheckedNormal);
            return;
        }
        if (hit.part == hpLabel || hit.part == hpIndent) {
            // A press on a node of a selection of several keeps them for a drag; the button's
            // release without a drag selects the node alone.
            const bool ctrl = KeyShiftState().Contains(ssCtrl), shift = KeyShiftState().Contains(ssShift);
            FPendingSelect = !ctrl && !shift && !dbl && hit.part == hpLabel && OnCreateDataObject &&
                             FModel.Selected(node) && FModel.SelectedNodes().size() > 1;
            // The selection stays as it is for now, but the node still gets the focus and the drag
            // is prepared below. The button's release looks at FPendingSelect and finishes the
            // job.
            if (FPendingSelect) return;
            // The anchor is not moved here, so further Shift clicks stretch or shrink the range
            // from the same end. An anchor that no longer has a row is ignored, and the click then
            // selects as a plain or Ctrl click.
            if (shift && FAnchor && FModel.RowOf(FAnchor) >= 0) {
                // A range from the anchor, added to the selection with Ctrl.
                if (!ctrl) FModel.ClearSelection();
                FModel.SelectRange(FAnchor, node);
                return;
            }
            FAnchor = node;
            if (!ctrl) {
                FModel.ClearSelection();
                FModel.Select(node, true);
            } else if (FModel.Selected(node)) {
                FModel.Select(node, false);
            } else {
                FModel.AddToSelection(node);
            }
        }
    });
    if (FModel.Generation() != FRemovals) {
        ModelChanged();
        return;
    }
    SetFocusedNode(node);
    // The focus handler removed nodes, so FFocused was cleared and node may be dead; it must not
    // be kept for a drag.
    if (!FFocused) return;
    if (hit.part == hpLabel && !dbl) {
        // This just notes where the press was. WM_MOUSEMOVE decides whether it becomes a drag, and
        // the capture makes sure the release arrives even outside the window.
        FDragNode = node;
        FDragStart = POINT{x, y};
        FDragging = false;
        ::SetCapture(FHandle);
    }
    ModelChanged();
}

// A right click selects the node under the pointer first (a node of the selection keeps it), so
// the context menu that follows acts on what was clicked.
void TVirtualStringTree::RightMouseDown(int x, int y) {
    if (!FModel.HasOption(toRightClickSelect)) return;
    if (FEdit) EndEditNode(true);
    if (CanFocus() && ::GetFocus() != FHandle) ::SetFocus(FHandle);
    const TVTHitInfo hit = GetHitTestInfoAt(x, y);
    if (!hit.node || hit.part == hpNowhere) return;
    PVirtualNode node = hit.node;
    if (!FModel.Selected(node)) {
        Safely([&] {
            FModel.ClearSelection();
            FModel.Select(node, true);
        });
        FAnchor = node;
    }
    if (FModel.Generation() != FRemovals) {
        ModelChanged();
        return;
    }
    SetFocusedNode(node);
    ModelChanged();
}

void TVirtualStringTree::KeyDown(WORD key) {
    // A key handler that refilled the model left no node the view knew.
    if (FModel.Generation() != FRemovals) {
        ModelChanged();
        return;
    }
    PVirtualNode node = FFocused;
    Safely([&] {
        // Without a focused node the keys work from the first visible one.
        if (!node) node = FModel.GetFirstVisible();
        if (!node) return;
        PVirtualNode next = node;
        const int page = std::max(1, VisibleRowCapacity());
        const std::int64_t row = FModel.RowOf(node);
        switch (key) {
            case VK_UP:
                next = row > 0 ? FModel.NodeAtRow(row - 1) : node;
                break;
            case VK_DOWN:
                // Below the last row there is no node to move to; the test of next further down
                // leaves the focus where it is.
                next = FModel.NodeAtRow(row + 1);
                break;
            case VK_PRIOR:
                // A page move stops at the ends: from row 4 a page of 10 up leads to row 0, and
                // from row 95 of 100 a page down leads to row 99.
                next = FModel.NodeAtRow(std::max<std::int64_t>(0, row - page));
                break;
            case VK_NEXT:
                next = FModel.NodeAtRow(std::min<std::int64_t>(FModel.VisibleCount() - 1, row + page));
                break;
            case VK_HOME:
                next = FModel.NodeAtRow(0);
                break;
            case VK_END:
                next = FModel.NodeAtRow(FModel.VisibleCount() - 1);
                break;
            case VK_RIGHT:
            case VK_ADD:
                // Right opens a closed node first and goes to its first child on the next press;
                // the plus key just opens. Left and minus mirror this, with Left going on to the
                // parent.
                if (FModel.HasChildren(node) && !FModel.Expanded(node))
                    FModel.Expand(node);
                else if (key == VK_RIGHT && FModel.Expanded(node) && FModel.ChildCount(node))
                    next = FModel.Child(node, 0);
                break;
            case VK_LEFT:
            case VK_SUBTRACT:
                if (FModel.Expanded(node))
                    FModel.Collapse(node);
                else if (key == VK_LEFT && node->Parent())
                    next = node->Parent();
                break;
            case VK_SPACE:
                if (FModel.CheckType(node) != ctNone)
                    FModel.SetCheckState(
                        node, FModel.CheckState(node) == csCheckedNormal ? csUncheckedNormal : csCheckedNormal);
                break;
            case VK_F2:
                // Nothing to do in here, but unlike an unknown key F2 must not leave early by the
                // default branch; the editor is opened after the focus has been set.
                break;
            default:
                return;
        }
        if (FModel.Generation() != FRemovals) return;
        if (next && next != node) {
            FModel.ClearSelection();
            // The old range is cleared and a new one is drawn from the anchor, which stays put:
            // with the anchor on row 3, Shift+Down from row 5 selects rows 3 to 6. Without Shift
            // the anchor moves along.
            if (KeyShiftState().Contains(ssShift) && FAnchor && FModel.RowOf(FAnchor) >= 0) {
                FModel.SelectRange(FAnchor, next);
            } else {
                FModel.Select(next);
                FAnchor = next;
            }
            node = next;
        }
    });
    if (FModel.Generation() != FRemovals) {
        ModelChanged();
        return;
    }
    if (node) {
        SetFocusedNode(node);
        // Setting the focus may have run a handler that removed nodes, so the code goes on with
        // FFocused, which is null in that case, and not with node.
        if (FFocused) ScrollIntoView(FFocused);
        if (key == VK_F2 && FFocused) EditNode(FFocused, 0);
    }
    ModelChanged();
}

// Before a message is handled the view catches up with the model, except while an update is in
// progress, when the tree is not yet in its final state. WM_PAINT is left out because Paint makes
// that comparison itself.
void TVirtualStringTree::WndProc(TMessage& m) {
    // The model may have changed from outside since the last message: nodes removed are
    // dropped, moved rows repainted.
    if (m.Msg != WM_PAINT && (FModel.Generation() != FRemovals || FModel.ChangeStamp() != FSeenStamp) &&
        FModel.UpdateCount() == 0)
        ModelChanged();
    switch (m.Msg) {
        case WM_GETDLGCODE:
            // In a dialog the arrow keys would otherwise move to the next control and never reach
            // KeyDown.
            m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return;
        case WM_SIZE:
            TCustomControl::WndProc(m);
            LayoutHeader();
            Safely([&] { FModel.SetTopRow(FModel.TopRow()); });
            UpdateScrollBar();
            return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate();
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The halves are read as signed numbers, since a captured mouse can lie left of or
            // above the window and would otherwise turn into a large positive value.
            FClickPos = POINT{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
            MouseDown(static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam)),
                      m.Msg == WM_LBUTTONDBLCLK);
            // OnMouseDown after the tree's own handling (the node is selected and focused).
            if (HandleAllocated())
                MouseMessage(m.Msg, m.WParam, static_cast<short>(LOWORD(m.LParam)),
                             static_cast<short>(HIWORD(m.LParam)));
            if (m.Msg == WM_LBUTTONDBLCLK && OnDblClick) OnDblClick(this);
            m.Result = 0;
            return;
        case WM_RBUTTONDOWN:
            RightMouseDown(static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam)));
            break;
        case WM_CONTEXTMENU:
            if (OnContextPopup) {
                int x = static_cast<short>(LOWORD(m.LParam)), y = static_cast<short>(HIWORD(m.LParam));
                if (x == -1 && y == -1) { // the menu key: below the focused row, or the corner
                    // The keyboard sends -1, -1 in place of a position. The popup handler expects
                    // screen coordinates in either case, so this point is converted while a mouse
                    // position is passed on as it came.
                    POINT pt{8, HeaderHeight() + 8};
                    RECT r{};
                    if (FFocused && FModel.RowOf(FFocused) >= 0) {
                        CellRect(FFocused, 0, r);
                        pt = POINT{r.left, r.bottom};
                    }
                    ::ClientToScreen(FHandle, &pt);
                    x = pt.x;
                    y = pt.y;
                }
                Safely([&] { OnContextPopup(*this, x, y); });
                m.Result = 0;
                return;
            }
            break;
        case WM_DESTROY:
            if (FDropTarget) FDropTarget->Revoke();
            break;
        case WM_MOUSEMOVE:
            TrackTip(static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam)));
            if (FDragNode && (m.WParam & MK_LBUTTON) && !FDragging) {
                const int x = static_cast<short>(LOWORD(m.LParam)), y = static_cast<short>(HIWORD(m.LParam));
                if (std::abs(x - FDragStart.x) > kDragThreshold || std::abs(y - FDragStart.y) > kDragThreshold)
                    FDragging = true;
                // With a data object handler the drag goes through OLE, and StartOleDrag has
                // already ended the press. Without one, FDragging stays set and the button's
                // release reports the drop through OnDragDrop.
                if (FDragging && OnCreateDataObject) {
                    StartOleDrag();
                    m.Result = 0;
                    return;
                }
            }
            break;
        case WM_LBUTTONUP: {
            // The drag is copied and cleared first, because releasing the capture and the handlers
            // below can bring further messages in while this one is still running.
            PVirtualNode source = FDragNode;
            const bool dragged = FDragging;
            FDragNode = nullptr;
            FDragging = false;
            if (::GetCapture() == FHandle) ::ReleaseCapture();
            // This is the selection that MouseDown put off: no drag came of the press, so the node
            // is now selected alone.
            if (FPendingSelect && source && !dragged && FModel.Generation() == FRemovals) {
                FPendingSelect = false;
                Safely([&] {
                    FModel.ClearSelection();
                    FModel.Select(source, true);
                });
                ModelChanged();
            }
            FPendingSelect = false;
            if (dragged && source) {
                const TVTHitInfo hit =
                    GetHitTestInfoAt(static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam)));
                // A drop on the node itself is no drop. The target is null when the mouse was
                // released where there is no row, and the handler has to expect that.
                if (FModel.Generation() == FRemovals && hit.node != source && OnDragDrop)
                    Safely([&] { OnDragDrop(*this, source, hit.node); });
                ModelChanged();
            }
            m.Result = 0;
            return;
        }
        case WM_KEYDOWN:
            TCustomControl::WndProc(m); // OnKeyDown first
            // OnKeyDown can swallow a key by setting it to 0, and the tree then does nothing with
            // it.
            if (m.WParam) KeyDown(static_cast<WORD>(m.WParam));
            return;
        case WM_VSCROLL: {
            SCROLLINFO si{sizeof(si)};
            si.fMask = SIF_ALL;
            ::GetScrollInfo(FHandle, SB_VERT, &si);
            std::int64_t top = FModel.TopRow();
            const int page = std::max(1, VisibleRowCapacity());
            switch (LOWORD(m.WParam)) {
                case SB_LINEUP:
                    --top;
                    break;
                case SB_LINEDOWN:
                    ++top;
                    break;
                case SB_PAGEUP:
                    top -= page;
                    break;
                case SB_PAGEDOWN:
                    top += page;
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    top = LOWORD(m.WParam) == SB_THUMBTRACK ? si.nTrackPos : HIWORD(m.WParam);
                    break;
                case SB_TOP:
                    top = 0;
                    break;
                case SB_BOTTOM:
                    top = FModel.VisibleCount();
                    break;
            }
            // The last allowed top row leaves a full page: 100 rows with a page of 10 stop at 90.
            // Fewer rows than a page would give a negative number, hence the outer limit of 0. The
            // branches above may overshoot and rely on this.
            Safely([&] { FModel.SetTopRow(std::max<std::int64_t>(0, std::min(top, FModel.VisibleCount() - page))); });
            ModelChanged();
            m.Result = 0;
            return;
        }
        case WM_HSCROLL: {
            SCROLLINFO si{sizeof(si)};
            si.fMask = SIF_ALL;
            ::GetScrollInfo(FHandle, SB_HORZ, &si);
            int x = FModel.OffsetX();
            switch (LOWORD(m.WParam)) {
                case SB_LINELEFT:
                    x -= 16;
                    break;
                case SB_LINERIGHT:
                    x += 16;
                    break;
                case SB_PAGELEFT:
                    x -= ClientWidth();
                    break;
                case SB_PAGERIGHT:
                    x += ClientWidth();
                    break;
                case SB_THUMBTRACK:
                    x = si.nTrackPos;
                    break;
                case SB_THUMBPOSITION:
                    x = HIWORD(m.WParam);
                    break;
            }
            // nMax is the last pixel, so columns of 400 in a view of 300 give 399 - 300 + 1 = 100
            // as the largest offset. Columns that fit the view give 0.
            x = std::max(0, std::min<int>(x, si.nMax - static_cast<int>(si.nPage) + 1));
            FModel.SetOffsetX(x);
            // The header is a window of its own and has to be moved along, or the titles would no
            // longer stand over their columns.
            LayoutHeader();
            ModelChanged();
            UpdateScrollBar();
            m.Result = 0;
            return;
        }
        case WM_MOUSEWHEEL: {
            const int delta = static_cast<short>(HIWORD(m.WParam));
            // One notch is 120 and moves 3 rows; turning away from the user is positive and goes
            // up. A delta of -240 gives -2 * 3, so the top row grows by 6.
            Safely([&] { FModel.SetTopRow(std::max<std::int64_t>(0, FModel.TopRow() - delta / WHEEL_DELTA * 3)); });
            ModelChanged();
            m.Result = 0;
            return;
        }
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
            if (FTip && hdr->hwndFrom == FTip && hdr->code == TTN_GETDISPINFOW) {
                auto* di = reinterpret_cast<NMTTDISPINFOW*>(m.LParam);
                // The tooltip uses this pointer after the message has returned, so the text has to
                // live in a member and not in a local string.
                di->lpszText = const_cast<wchar_t*>(FTipText.c_str());
                m.Result = 0;
                return;
            }
            if (hdr->hwndFrom == FHeader && FHeader) {
                auto* nm = reinterpret_cast<NMHEADERW*>(m.LParam);
                if (hdr->code == HDN_ITEMCLICKW || hdr->code == HDN_ITEMCLICKA) {
                    const int col = nm->iItem;
                    if (OnHeaderClick) {
                        Safely([&] { OnHeaderClick(*this, col); });
                    } else {
                        // A click on the column that is sorted upwards turns it round; a click on
                        // another column, or on one sorted downwards, sorts upwards. With
                        // OnHeaderClick set, sorting is left to the handler.
                        const TSortDirection dir = FModel.SortColumn() == col && FModel.SortDirection() == sdAscending
                                                       ? sdDescending
                                                       : sdAscending;
                        Safely([&] { FModel.SortTree(col, dir); });
                    }
                    UpdateSortArrow();
                    ModelChanged();
                } else if (hdr->code == HDN_ENDDRAG) {
                    // The header takes the new order once this returns.
                    if (FModel.HasOption(hoDrag)) ::PostMessageW(FHandle, WM_APP + 0x3A2, 0, 0);
                } else if (hdr->code == HDN_BEGINDRAG) {
                    // TRUE forbids the drag. The header is asked here as well as through its
                    // style.
                    m.Result = FModel.HasOption(hoDrag) ? FALSE : TRUE;
                    return;
                } else if (hdr->code == HDN_DIVIDERDBLCLICKW || hdr->code == HDN_DIVIDERDBLCLICKA) {
                    if (FModel.HasOption(hoDblClickResize) && nm->iItem >= 0 && nm->iItem < ColumnCount()) {
                        AutoFitColumn(nm->iItem);
                        UpdateScrollBar();
                        LayoutHeader();
                    }
                } else if (hdr->code == HDN_ITEMCHANGEDW || hdr->code == HDN_ITEMCHANGEDA || hdr->code == HDN_TRACKW) {
                    // The user drags the divider in the header, so the header knows the new width
                    // first and FColumns follows it. Notices about a text or an image carry no
                    // width and are passed over.
                    if (nm->pitem && (nm->pitem->mask & HDI_WIDTH) && nm->iItem >= 0 && nm->iItem < ColumnCount()) {
                        FColumns[static_cast<std::size_t>(nm->iItem)].width = nm->pitem->cxy;
                        UpdateScrollBar();
                        Invalidate();
                    }
                }
                m.Result = 0;
                return;
            }
            break;
        }
    }
    if (m.Msg == WM_APP + 0x3A2) {
        // This was posted at the end of a column drag, and by now the header has taken the new
        // order and can be asked for it.
        ReadHeaderOrder();
        return;
    }
    if (m.Msg == WM_APP + 0x3A1) {
        // The editor lost the focus: take its text.
        if (FEdit && reinterpret_cast<HWND>(m.LParam) == FEdit && ::GetFocus() != FEdit) EndEditNode(true);
        return;
    }
    TCustomControl::WndProc(m);
}

// The tooltip follows the cell under the mouse: a new cell asks OnGetHint and re-shows the tip.
void TVirtualStringTree::TrackTip(int x, int y) {
    // Without a hint handler no tooltip window is made; with one, it is made at the first mouse
    // move.
    if (!OnGetHint || !FHandle) return;
    if (!FTip) {
        FTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0,
                                 0, 0, FHandle, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (!FTip) return;
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        // TTF_SUBCLASS lets the tooltip watch the tree's mouse messages by itself, so none need to
        // be passed on to it. The text is given as a callback and is fetched through
        // TTN_GETDISPINFOW in WndProc.
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = FHandle;
        ti.uId = reinterpret_cast<UINT_PTR>(FHandle);
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        ::SendMessageW(FTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        ::SendMessageW(FTip, TTM_SETMAXTIPWIDTH, 0, 600);
        ::SendMessageW(FTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, FHintHideMs);
    }
    const TVTHitInfo hit = GetHitTestInfoAt(x, y);
    // Moving within a cell changes nothing, so the handler is asked once per cell entered and the
    // tip does not flicker.
    if (hit.node == FTipNode && hit.column == FTipColumn) return;
    FTipNode = hit.node;
    FTipColumn = hit.column;
    std::wstring text;
    if (hit.node) Safely([&] { text = OnGetHint(*this, hit.node, hit.column); });
    // The text is set before the messages below, since the tooltip may ask for it while they run.
    // An empty text switches the tip off, so no empty box appears over cells without a hint.
    FTipText = text;
    ::SendMessageW(FTip, TTM_POP, 0, 0);
    ::SendMessageW(FTip, TTM_ACTIVATE, !FTipText.empty(), 0);
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = FHandle;
    ti.uId = reinterpret_cast<UINT_PTR>(FHandle);
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(FTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- the product's trees

QV_IMPLEMENT_CLASS(TMyVirtualStringTree);
void TMyVirtualStringTree::DefineProps(TClassBuilder<TMyVirtualStringTree>&) {}

TMyVirtualStringTree::~TMyVirtualStringTree() {
    delete subCls;
    subCls = nullptr;
}

void TMyVirtualStringTree::CreateHandle() {
    TVirtualStringTree::CreateHandle();
    // The base call comes first, because the subclass object needs the new window. When the window
    // is made again, the object for the old one is deleted before it is replaced.
    delete subCls;
    subCls = new TPanSubClass(FHandle);
}

} // namespace qv
