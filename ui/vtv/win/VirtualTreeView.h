// The window of the virtual tree: an owner-data control over a TVirtualTree model with a
// header (column widths, sort arrow), painting only the rows in view, hit tests, expand
// buttons, check boxes, selection, keys, an in-place editor, dragging nodes onto nodes and OLE
// drag and drop with other windows and programs.
// Callbacks may clear the model or throw an abort: the view stops the pass it was in, keeps
// no node it had before, and repaints from the model as it is.
#pragma once
#include "ui/vcl/win/OleDragDrop.h"
#include "ui/vcl/win/Vcl.h"
#include "ui/vtv/VirtualTree.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class TPanSubClass;

struct TVTColumn {
    std::wstring text;
    int width = 100; // 0: the column is hidden
    bool alignRight = false;
    int image = -1; // in the header's image list, -1 none
};

// How a cell's text is painted; OnPaintText may change it.
struct TVTTextStyle {
    COLORREF color = 0;
    bool bold = false;
    // Pieces of a left-aligned text drawn in markColor: (start, length), in the text's order.
    std::vector<std::pair<std::size_t, std::size_t>> marks;
    COLORREF markColor = 0;
    // Pixels kept free at the cell's right edge (a picture of the handler's own goes there).
    int rightMargin = 0;
};

enum TVTHitPart { hpNowhere, hpIndent, hpButton, hpCheck, hpLabel, hpRight };
// Where a drop lands by the node under the mouse: its upper quarter above it, its lower quarter
// below it, the rest onto it; below the last row nowhere (no node).
enum TVTDropMode { dmNowhere, dmAbove, dmOnNode, dmBelow };

struct TVTHitInfo {
    PVirtualNode node = nullptr;
    int column = -1;
    TVTHitPart part = hpNowhere;
};

class TVirtualStringTree : public TCustomControl {
    QV_CLASS(TVirtualStringTree, TCustomControl)
public:
    explicit TVirtualStringTree(TComponent* owner);
    ~TVirtualStringTree() override;
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }

    TVirtualTree& Model() { return FModel; }
    // The tree's TVTOption flags (kept by the model; the header follows hoDrag at once).
    TVTOptions Options() const { return FModel.Options(); }
    void SetOptions(TVTOptions options);
    void AddColumn(const std::wstring& text, int width, bool alignRight = false);
    void ClearColumns();
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    int ColumnWidth(int i) const { return FColumns.at(static_cast<std::size_t>(i)).width; }
    void SetColumnWidth(int i, int width);
    void SetColumnText(int i, const std::wstring& text);
    // The header's arrow follows the model's sort column and direction.
    void UpdateSortArrow();
    // The header's pictures (not owned; the caller keeps the list alive) and a column's one.
    void SetHeaderImages(HIMAGELIST images);
    void SetColumnImage(int i, int image);
    int ColumnImage(int i) const { return FColumns.at(static_cast<std::size_t>(i)).image; }
    // The columns from left to right, as indexes (columns keep their index when dragged elsewhere;
    // column 0 keeps the tree's indent wherever it stands).
    const std::vector<int>& ColumnOrder() const { return FOrder; }
    void SetColumnOrder(const std::vector<int>& order); // ignored unless a permutation
    int ColumnLeft(int i) const;                        // unscrolled x of the column's left edge
    // The width that shows every visible row's text of the column and its caption whole; what a
    // double click on the divider at the column's right edge sets under hoDblClickResize.
    int ColumnContentWidth(int i);
    void AutoFitColumn(int i) { SetColumnWidth(i, ColumnContentWidth(i)); }

    int FDefaultNodeHeight = 18;
    int FIndent = 18;
    bool FShowHeader = true;
    int HeaderHeight() const;
    int VisibleRowCapacity() const; // whole rows that fit under the header

    // Client coordinates.
    TVTHitInfo GetHitTestInfoAt(int x, int y);
    // A row's cell in client coordinates (empty when the row is not shown): the whole cell, or
    // in column 0 what follows the node's indent (its check box, picture and text) with
    // afterIndent.
    RECT NodeCellRect(PVirtualNode node, int column, bool afterIndent = false);
    // Client point of the last button press (down or double click): what a double-click handler
    // hit-tests, since the pointer may have moved on by the time it runs.
    POINT ClickPos() const { return FClickPos; }
    PVirtualNode FocusedNode() const { return FFocused; }
    void SetFocusedNode(PVirtualNode node);
    // Scrolls the rows so the node shows (its parents expanded): at the nearer edge, or centred
    // in the view; never sideways.
    void ScrollIntoView(PVirtualNode node, bool center = false);

    // The in-place editor over a node's cell; Enter takes the text (OnNewText), Esc drops it.
    bool EditNode(PVirtualNode node, int column);
    bool IsEditing() const { return FEdit != nullptr; }
    HWND EditorHandle() const { return FEdit; }
    void EndEditNode(bool accept);

    // Rows the last paint asked texts for (only the rows in view are painted).
    int PaintedRows() const { return FPaintedRows; }

    std::function<void(TVirtualStringTree&, PVirtualNode node, int column, bool& allowed)> OnEditing;
    std::function<void(TVirtualStringTree&, PVirtualNode node, int column, const std::wstring& text)> OnNewText;
    // A node dragged onto another (target nullptr: below the last row), when the tree makes no
    // OLE data object.
    std::function<void(TVirtualStringTree&, PVirtualNode source, PVirtualNode target)> OnDragDrop;
    // A drag out of the tree with the left button runs as an OLE drag of the data object this
    // makes (with one reference, which the tree releases; nullptr: no drag), offering a copy.
    std::function<IDataObject*(TVirtualStringTree&)> OnCreateDataObject;
    // An OLE drag over the tree (AcceptOleDrops): whether the data may be dropped at the node in
    // the mode (node nullptr below the rows); refused when not set. The drop itself, once accepted.
    std::function<void(TVirtualStringTree&, IDataObject* data, PVirtualNode node, TVTDropMode mode, bool& accept)>
        OnOleDragOver;
    std::function<void(TVirtualStringTree&, IDataObject* data, PVirtualNode node, TVTDropMode mode)> OnOleDragDrop;
    // The tree as an OLE drop target, now and whenever its window is made again.
    void AcceptOleDrops(bool on);
    IDropTarget* OleDropTarget() const { return FDropTarget; }
    // The node and mode under a drag in progress that the tree accepts (shown by a drop mark).
    PVirtualNode DropTargetNode() const { return FDropNode; }
    TVTDropMode DropTargetMode() const { return FDropMode; }
    // The node and mode at a client point, as a drop would take them.
    PVirtualNode DropNodeAt(int x, int y, TVTDropMode& mode);
    // A header click; without a handler the model sorts by the column, a second click the other way.
    std::function<void(TVirtualStringTree&, int column)> OnHeaderClick;
    std::function<void(TVirtualStringTree&, PVirtualNode node)> OnFocusChanged;
    // Painting: the row's background (starts as the tree's colour), the cell's text style, and
    // a node's picture in the FImageWidth pixels after its indent in column 0 (0: no pictures).
    std::function<void(TVirtualStringTree&, PVirtualNode node, COLORREF& background)> OnBeforeItemErase;
    std::function<void(TVirtualStringTree&, PVirtualNode node, int column, TVTTextStyle& style)> OnPaintText;
    std::function<void(TVirtualStringTree&, HDC dc, PVirtualNode node, const RECT& r)> OnDrawImage;
    int FImageWidth = 0;
    // A picture of its own in any cell, drawn before the cell's text: the handler draws from
    // textLeft and moves it past what it drew.
    std::function<void(TVirtualStringTree&, HDC dc, PVirtualNode node, int column, const RECT& cell, int& textLeft)>
        OnDrawCellImage;
    // True for a node whose expand button is not drawn (its children still show when expanded).
    std::function<bool(TVirtualStringTree&, PVirtualNode node)> OnHideButton;
    // The first row shown changed (scrolling, keys, a node brought into view).
    std::function<void(TVirtualStringTree&)> OnTopRowChanged;
    // The tooltip of the cell under the mouse (empty: none; CR LF breaks lines), kept up for
    // FHintHideMs.
    std::function<std::wstring(TVirtualStringTree&, PVirtualNode node, int column)> OnGetHint;
    int FHintHideMs = 5000;
    // A right click or the menu key, at screen coordinates.
    std::function<void(TVirtualStringTree&, int x, int y)> OnContextPopup;
    // The horizontal scroll bar's range or position changed (a scroll, new column widths).
    std::function<void(TVirtualStringTree&)> OnHorzScrolled;
    HWND TipWindow() const { return FTip; }

    void WndProc(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& p) override;
    void CreateWnd() override;
    void Paint(HDC dc, const RECT& client) override;
    void HandleDestroyed() override;

private:
    void UpdateScrollBar();
    void LayoutHeader();
    void MouseDown(int x, int y, bool dbl);
    void RightMouseDown(int x, int y);
    void ReadHeaderOrder();
    int TotalColumnWidth() const;
    void KeyDown(WORD key);
    void CellRect(PVirtualNode node, int column, RECT& r);
    void TrackTip(int x, int y);
    bool Changed(std::uint64_t stamp, std::uint64_t gen) const;
    void SetDropMark(PVirtualNode node, TVTDropMode mode);
    void StartOleDrag();
    void ModelChanged();
    // Runs a model call that may call back; false when it threw (the abort is swallowed).
    bool Safely(const std::function<void()>& f);

    TVirtualTree FModel;
    std::vector<TVTColumn> FColumns;
    std::vector<int> FOrder;        // column indexes from left to right
    PVirtualNode FAnchor = nullptr; // where a Shift range starts
    HWND FHeader = nullptr;
    HWND FEdit = nullptr;
    HWND FTip = nullptr;
    HFONT FBold = nullptr;
    PVirtualNode FTipNode = nullptr;
    int FTipColumn = -1;
    std::wstring FTipText;
    PVirtualNode FEditNode = nullptr;
    int FEditColumn = 0;
    PVirtualNode FFocused = nullptr;
    PVirtualNode FDragNode = nullptr;
    POINT FDragStart{};
    POINT FClickPos{-1, -1};
    bool FDragging = false;
    bool FAcceptOle = false;
    bool FPendingSelect = false;
    TOleDropTarget* FDropTarget = nullptr;
    PVirtualNode FDropNode = nullptr;
    TVTDropMode FDropMode = dmNowhere;
    int FPaintedRows = 0;
    std::uint64_t FRemovals = 0;  // counts the model's removals the view has seen
    std::uint64_t FSeenStamp = 0; // the model's change stamp the view shows
    std::int64_t FSeenTopRow = 0; // the first row as the last repaint request saw it
    friend LRESULT CALLBACK VtvEditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
};

// The product's trees: the window also carries the pane registration ("Subclass.Pan"),
// made again whenever the window is.
class TMyVirtualStringTree : public TVirtualStringTree {
    QV_CLASS(TMyVirtualStringTree, TVirtualStringTree)
public:
    explicit TMyVirtualStringTree(TComponent* owner) : TVirtualStringTree(owner) {}
    ~TMyVirtualStringTree() override;
    TPanSubClass* SubCls() const { return subCls; }

protected:
    void CreateHandle() override;

private:
    TPanSubClass* subCls = nullptr;
};

} // namespace qv
