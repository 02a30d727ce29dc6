/*
 * Keeps a table of strings in rows and shows it through the tree, one top-level node per row, with
 * the node's index as the row number. The tree's callbacks set in the constructor read texts and
 * boxes from rows and write edits back through SetCell. The row operations change rows first, then
 * Refill rebuilds the nodes and SetRow puts the focus back, because the old nodes do not outlive a
 * Refill. In edit mode a click goes through EditCell, which picks the way of editing by the
 * column's kind.
 */
#include "ui/vtv/win/StringGrid.h"

#include <windowsx.h>

#include <algorithm>

namespace qv {

QV_IMPLEMENT_CLASS(TStringGrid);
void TStringGrid::DefineProps(TClassBuilder<TStringGrid>&) {}

TStringGrid::TStringGrid(TComponent* owner) : TVirtualStringTree(owner) {
    // Top-level text starts one indent in, so 4 puts column 0 at the same 4 pixel margin the tree
    // gives the other columns.
    FIndent = 4;
    Model().OnGetText = [this](TVirtualTree&, PVirtualNode node, int column) -> std::wstring {
        const std::size_t r = node->Index();
        // Short rows and missing columns read as empty text, so a row need not be filled to the
        // full width.
        if (r >= rows.size()) return {};
        const std::vector<std::wstring>& cells = rows[r];
        const std::wstring v =
            static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : std::wstring();
        if (static_cast<std::size_t>(column) < FCols.size() && FCols[static_cast<std::size_t>(column)].kind == gcCheck)
            return {};
        return v;
    };
    // A check column's cell is its box, drawn as the system draws check boxes.
    OnDrawCellImage = [this](TVirtualStringTree&, HDC dc, PVirtualNode node, int column, const RECT& cell,
                             int& textLeft) {
        if (static_cast<std::size_t>(column) >= FCols.size() || FCols[std::size_t(column)].kind != gcCheck) return;
        const std::size_t r = node->Index();
        const bool on = r < rows.size() && std::size_t(column) < rows[r].size() && rows[r][std::size_t(column)] == L"1";
        const int size = 13, x = (cell.left + cell.right - size) / 2, y = (cell.top + cell.bottom - size) / 2;
        RECT box{x, y, x + size, y + size};
        ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (on ? DFCS_CHECKED : 0));
        // Leaves no width for text behind the box.
        textLeft = cell.right;
    };
    OnEditing = [this](TVirtualStringTree&, PVirtualNode, int column, bool& allowed) {
        // Pick lists and check boxes never get the text editor, not even when F2 asks for column
        // 0.
        allowed = FEditMode && static_cast<std::size_t>(column) < FCols.size() &&
                  FCols[static_cast<std::size_t>(column)].kind == gcText;
    };
    OnNewText = [this](TVirtualStringTree&, PVirtualNode node, int column, const std::wstring& text) {
        SetCell(static_cast<int>(node->Index()), column, text);
    };
}

void TStringGrid::SetColumns(const std::vector<TCol>& cols) {
    FCols = cols;
    ClearColumns();
    for (const TCol& c : FCols) AddColumn(c.title, c.width);
}

void TStringGrid::Refill() {
    // The current row is read before Clear takes its node away. If row 4 was current and 3 rows
    // are left, row 2 becomes current.
    const int keep = Row();
    Model().Clear();
    for (std::size_t i = 0; i < rows.size(); ++i) Model().AddChild(nullptr);
    if (keep >= 0) SetRow(std::min(keep, static_cast<int>(rows.size()) - 1));
    Invalidate();
}

PVirtualNode TStringGrid::NodeOf(int row) {
    return row >= 0 && static_cast<unsigned>(row) < Model().RootNodeCount() ? Model().Child(nullptr, unsigned(row))
                                                                            : nullptr;
}

int TStringGrid::Row() const {
    const PVirtualNode n = FocusedNode();
    return n ? static_cast<int>(n->Index()) : -1;
}

void TStringGrid::SetRow(int row) {
    PVirtualNode n = NodeOf(row);
    Model().ClearSelection();
    if (!n) return;
    Model().Select(n);
    SetFocusedNode(n);
    ScrollIntoView(n);
}

void TStringGrid::SetEditMode(bool on) {
    FEditMode = on;
    // FEditMode is already off here, but SetCell does not look at it, so the text of the open
    // editor is still stored.
    if (!on && IsEditing()) EndEditNode(true);
    Invalidate();
}

void TStringGrid::InsertRow(int at, std::vector<std::wstring> cells) {
    cells.resize(std::max(cells.size(), FCols.size()));
    at = std::clamp(at, 0, static_cast<int>(rows.size()));
    rows.insert(rows.begin() + at, std::move(cells));
    Refill();
    SetRow(at);
}

void TStringGrid::DeleteRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    rows.erase(rows.begin() + row);
    Refill();
    // The row that moved up becomes current; after deleting row 2 of 3 it is the new last one, row
    // 1.
    SetRow(std::min(row, static_cast<int>(rows.size()) - 1));
}

void TStringGrid::MoveRow(int from, int to) {
    const int n = static_cast<int>(rows.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    std::vector<std::wstring> r = std::move(rows[std::size_t(from)]);
    rows.erase(rows.begin() + from);
    // The target is the place in the finished list: moving 0 to 2 in A, B, C leaves B, C after the
    // erase and gives B, C, A.
    rows.insert(rows.begin() + to, std::move(r));
    Refill();
    SetRow(to);
}

void TStringGrid::SetCell(int row, int col, const std::wstring& text) {
    if (row < 0 || row >= static_cast<int>(rows.size()) || col < 0) return;
    auto& cells = rows[std::size_t(row)];
    if (cells.size() <= std::size_t(col)) cells.resize(std::size_t(col) + 1);
    cells[std::size_t(col)] = text;
    Invalidate();
    if (OnCellChanged) OnCellChanged();
}

void TStringGrid::PickFor(int row, int col) {
    const TCol& c = FCols[std::size_t(col)];
    HMENU menu = ::CreatePopupMenu();
    for (std::size_t i = 0; i < c.picks.size(); ++i) ::AppendMenuW(menu, MF_STRING, i + 1, c.picks[i].c_str());
    POINT pt{};
    ::GetCursorPos(&pt);
    // The menu returns 0 when it is dismissed, which is why the choices are numbered from 1.
    const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, 0, Handle(), nullptr);
    ::DestroyMenu(menu);
    if (chosen > 0) SetCell(row, col, c.picks[std::size_t(chosen - 1)]);
}

void TStringGrid::EditCell(int row, int col) {
    if (!FEditMode || col < 0 || std::size_t(col) >= FCols.size()) return;
    PVirtualNode n = NodeOf(row);
    if (!n) return;
    SetRow(row);
    switch (FCols[std::size_t(col)].kind) {
        case gcCheck: {
            const auto& cells = rows[std::size_t(row)];
            // A missing cell, like a text other than "1", counts as off and is flipped to "1".
            const bool on = std::size_t(col) < cells.size() && cells[std::size_t(col)] == L"1";
            SetCell(row, col, on ? L"0" : L"1");
            break;
        }
        case gcPickList:
            PickFor(row, col);
            break;
        case gcText:
            EditNode(n, col);
            break;
    }
}

void TStringGrid::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN && FEditMode) {
        const TVTHitInfo hit = GetHitTestInfoAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        TVirtualStringTree::WndProc(m);
        // The tree handles the press first, since its MouseDown closes an open editor and would
        // close one opened before it.
        if (hit.node) EditCell(static_cast<int>(hit.node->Index()), hit.column);
        return;
    }
    if (m.Msg == WM_LBUTTONDBLCLK && !FEditMode) {
        TVirtualStringTree::WndProc(m);
        if (OnRowDblClick && Row() >= 0) OnRowDblClick();
        return;
    }
    TVirtualStringTree::WndProc(m);
}

} // namespace qv
