/*
 * Draws a scrollable grid of cells and edits one cell at a time through child controls laid over
 * it. Layout, scroll position and hit testing come from FGeo; the cell contents stay with the
 * owner, reached through event handlers. Keys and clicks end in FocusCell, which stores the old
 * cell's text, asks whether the new cell may be selected and scrolls it into view. FEditor points
 * to the control in use, or is null, and FEditorOrigin holds the last stored text, so unchanged
 * text is not written again. Code that changes sizes or scrolling must refresh the scroll bars and
 * then the editor's place.
 */
#include "ui/vcl/win/Grids.h"

#include <windowsx.h>

#include <algorithm>

#include "foundation/win/Subclass.h"
#include "ui/vcl/win/Forms.h"

namespace qv {

namespace {

RECT ToRect(const TLayoutRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

// The editors hand their keys and their focus to the grid they lie on.
class TGridEdit : public TEdit {
public:
    explicit TGridEdit(TDrawGrid* g) : TEdit(g), grid(g) {
        // Up and Down arrive here with the key by reference, so the 0 that EditorKey writes into
        // it tells the caller that the key is used up.
        OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
            if (key == VK_UP || key == VK_DOWN) grid->EditorKey(key, shift);
        };
        OnExit = [this](TObject*) { grid->EditorLostFocus(); };
    }
    // Return and Escape come by this way instead. The key is a local copy here, so the result
    // true, not the zeroed key, reports it as handled.
    bool DialogKey(WORD key, TShiftState shift) override {
        if (key != VK_RETURN && key != VK_ESCAPE) return false;
        grid->EditorKey(key, shift);
        return true;
    }
    TDrawGrid* grid;
};

// Serves both pick list styles: the grid makes one with an edit box (FPick) and one with a fixed
// choice (FList), told apart by the style passed in.
class TGridCombo : public TComboBox {
public:
    TGridCombo(TDrawGrid* g, TComboBoxStyle style) : TComboBox(g), grid(g) {
        SetStyle(style);
        FDropDownCount = 12;
        OnExit = [this](TObject*) {
            // The focus moving into the combo's own list or edit box is no leaving.
            const HWND f = ::GetFocus();
            if (f && HandleAllocated() && (f == FHandle || ::IsChild(FHandle, f))) return;
            grid->EditorLostFocus();
        };
    }
    bool DialogKey(WORD key, TShiftState shift) override {
        if (key != VK_RETURN && key != VK_ESCAPE) return false;
        if (DroppedDown()) {
            ::SendMessageW(Handle(), CB_SHOWDROPDOWN, key == VK_RETURN, 0);
            if (key == VK_RETURN) return true;
        }
        grid->EditorKey(key, shift);
        return true;
    }
    TDrawGrid* grid;
};

} // namespace

QV_IMPLEMENT_CLASS(TDrawGrid);
// The binder gets the data members themselves, not setters such as SetOptions or
// SetDefaultRowHeight.
void TDrawGrid::DefineProps(TClassBuilder<TDrawGrid>& b) {
    b.Prop(L"DefaultColWidth", &TDrawGrid::FDefaultColWidth).Default(64);
    b.Prop(L"DefaultRowHeight", &TDrawGrid::FDefaultRowHeight).Default(24);
    b.Prop(L"DefaultDrawing", &TDrawGrid::FDefaultDrawing).Default(true);
    b.Prop(L"Options", &TDrawGrid::FOptions);
    b.Prop(L"OnDrawCell", &TDrawGrid::OnDrawCell);
    b.Prop(L"OnSelectCell", &TDrawGrid::OnSelectCell);
    b.Prop(L"OnColumnMoved", &TDrawGrid::OnColumnMoved);
    b.Prop(L"OnFixedCellClick", &TDrawGrid::OnFixedCellClick);
    b.Prop(L"OnGetEditText", &TDrawGrid::OnGetEditText);
    b.Prop(L"OnSetEditText", &TDrawGrid::OnSetEditText);
    b.Prop(L"OnGetEditStyle", &TDrawGrid::OnGetEditStyle);
    b.Prop(L"OnEditButtonClick", &TDrawGrid::OnEditButtonClick);
    b.Prop(L"OnTopLeftChanged", &TDrawGrid::OnTopLeftChanged);
}

TDrawGrid::TDrawGrid(TComponent* owner) : TCustomControl(owner) {
    FColor = clWindow;
    FTabStop = true;
    SetBounds(0, 0, 320, 120);
    FGeo.colWidths.assign(5, FDefaultColWidth);
    FGeo.rowHeights.assign(5, FDefaultRowHeight);
}

TDrawGrid::~TDrawGrid() {
    // The subclass handler captures this and reads FPick, so it is dropped before the rest is torn
    // down.
    FPickEditSub.reset();
    // With FEditor null, EditorLostFocus and EditorKey return at once if a child's handler still
    // fires during destruction.
    FEditor = nullptr;
}

void TDrawGrid::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    p.Style |= WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
    p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TDrawGrid::SetColCount(int n) {
    n = std::max(n, 0);
    if (n == ColCount()) return;
    // Closed before the sizes change, because the commit writes to FCol and FRow, which must still
    // name the cell being edited.
    HideEditor(true);
    FGeo.colWidths.resize(size_t(n), FDefaultColWidth);
    // At least one column stays outside the fixed ones as long as there are columns: with n = 3,
    // fixedCols is at most 2.
    FGeo.fixedCols = std::min(FGeo.fixedCols, std::max(0, n - 1));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With fixedCols 1 and FCol 4, n = 3 gives clamp(4, 1, 2) = 2; n = 0 gives clamp(4,
    // 0, 0) = 0, so in an empty grid FCol is 0 although no such cell exists.
    FCol = std::clamp(FCol, FGeo.fixedCols, std::max(FGeo.fixedCols, n - 1));
    FGeo.ClampScroll();
    UpdateScrollBars();
    Invalidate();
}

// Works as SetColCount does, in the same order. Rows that remain keep their own heights; added
// ones start at FDefaultRowHeight.
void TDrawGrid::SetRowCount(int n) {
    n = std::max(n, 0);
    if (n == RowCount()) return;
    HideEditor(true);
    FGeo.rowHeights.resize(size_t(n), FDefaultRowHeight);
    FGeo.fixedRows = std::min(FGeo.fixedRows, std::max(0, n - 1));
    FRow = std::clamp(FRow, FGeo.fixedRows, std::max(FGeo.fixedRows, n - 1));
    FGeo.ClampScroll();
    UpdateScrollBars();
    Invalidate();
}

void TDrawGrid::SetFixedCols(int n) {
    // Limited so that one column is left to scroll: 5 columns and n = 9 give 4. The scroll
    // position and the selected column are then pushed out of the fixed area, since neither may
    // lie in it.
    FGeo.fixedCols = std::clamp(n, 0, std::max(0, ColCount() - 1));
    FGeo.leftCol = std::max(FGeo.leftCol, FGeo.fixedCols);
    FCol = std::max(FCol, FGeo.fixedCols);
    FGeo.ClampScroll();
    Invalidate();
}

void TDrawGrid::SetFixedRows(int n) {
    FGeo.fixedRows = std::clamp(n, 0, std::max(0, RowCount() - 1));
    FGeo.topRow = std::max(FGeo.topRow, FGeo.fixedRows);
    FRow = std::max(FRow, FGeo.fixedRows);
    FGeo.ClampScroll();
    Invalidate();
}

// An index outside the grid yields the default width rather than reading past the vector.
int TDrawGrid::ColWidth(int col) const {
    return col >= 0 && col < ColCount() ? FGeo.colWidths[size_t(col)] : FDefaultColWidth;
}

int TDrawGrid::RowHeight(int row) const {
    return row >= 0 && row < RowCount() ? FGeo.rowHeights[size_t(row)] : FDefaultRowHeight;
}

// Also runs for each mouse move of a sizing drag. An unchanged width returns early, so
// OnColWidthsChanged fires just for real changes, and last, when scrolling and the editor already
// fit the new width.
void TDrawGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    width = std::max(width, 0);
    if (FGeo.colWidths[size_t(col)] == width) return;
    FGeo.colWidths[size_t(col)] = width;
    FGeo.ClampScroll();
    UpdateScrollBars();
    Invalidate();
    UpdateEditor();
    if (OnColWidthsChanged) OnColWidthsChanged(this);
}

void TDrawGrid::SetRowHeight(int row, int height) {
    if (row < 0 || row >= RowCount()) return;
    FGeo.rowHeights[size_t(row)] = std::max(height, 0);
    UpdateScrollBars();
    Invalidate();
    UpdateEditor();
}

// Overwrites the height of every row, including those set one by one through SetRowHeight.
void TDrawGrid::SetDefaultRowHeight(int height) {
    FDefaultRowHeight = height;
    std::fill(FGeo.rowHeights.begin(), FGeo.rowHeights.end(), height);
    UpdateScrollBars();
    Invalidate();
    UpdateEditor();
}

void TDrawGrid::SetOptions(TGridOptions o) {
    FOptions = o;
    // Taking goEditing away closes an open editor but still stores its text.
    if (!o.Contains(goEditing)) HideEditor(true);
    Invalidate();
}

RECT TDrawGrid::CellRect(int col, int row) const { return ToRect(FGeo.CellRect(col, row)); }

bool TDrawGrid::MouseToCell(int x, int y, int& col, int& row) const { return FGeo.CellAt(x, y, col, row); }

void TDrawGrid::InvalidateCell(int col, int row) {
    if (!HandleAllocated()) return;
    RECT r = CellRect(col, row);
    // A cell without visible width has an empty rectangle. It must be left out before the
    // inflation below, which would turn it into a small strip worth painting.
    if (r.right <= r.left) return;
    ::InflateRect(&r, 1, 1);
    ::InvalidateRect(FHandle, &r, FALSE);
}

// Until the window exists there is no client area to measure, so the layout waits;
// UpdateScrollBars measures it again later.
void TDrawGrid::BoundsChanged() {
    TCustomControl::BoundsChanged();
    if (!HandleAllocated()) return;
    RECT r;
    ::GetClientRect(FHandle, &r);
    FGeo.clientWidth = r.right;
    FGeo.clientHeight = r.bottom;
    FGeo.ClampScroll();
    UpdateScrollBars();
    UpdateEditor();
}

void TDrawGrid::UpdateScrollBars() {
    if (!HandleAllocated()) return;
    RECT r;
    ::GetClientRect(FHandle, &r);
    FGeo.clientWidth = r.right;
    FGeo.clientHeight = r.bottom;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // SIF_DISABLENOSCROLL keeps a bar that has nothing to scroll visible but disabled. Without it
    // Windows removes the bar, which FAutoHideScrollBars asks for.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (FAutoHideScrollBars ? 0 : SIF_DISABLENOSCROLL);
    const int rows = RowCount() - FGeo.fixedRows;
    si.nMin = 0;
    si.nMax = std::max(0, rows - 1);
    // The bar counts scrolling rows only. With 10 rows, 1 of them fixed, rows is 9 and nMax 8. If
    // all fit, the page is set to 9, which covers the whole range and leaves nothing to scroll;
    // otherwise it is the number of full rows shown from topRow.
    si.nPage = UINT(FGeo.MaxTopRow() > FGeo.fixedRows ? FGeo.FullRowsFrom(FGeo.topRow) : std::max(rows, 1));
    si.nPos = FGeo.topRow - FGeo.fixedRows;
    ::SetScrollInfo(FHandle, SB_VERT, &si, TRUE);
    const int cols = ColCount() - FGeo.fixedCols;
    // The same structure is used again for the horizontal bar; nMin and fMask carry over.
    si.nMax = std::max(0, cols - 1);
    si.nPage = UINT(FGeo.MaxLeftCol() > FGeo.fixedCols ? FGeo.FullColsFrom(FGeo.leftCol) : std::max(cols, 1));
    si.nPos = FGeo.leftCol - FGeo.fixedCols;
    ::SetScrollInfo(FHandle, SB_HORZ, &si, TRUE);
}

void TDrawGrid::Scrolled() {
    UpdateScrollBars();
    Invalidate();
    UpdateEditor();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Takes any number: ClampScroll brings it into range, and Scrolled runs only if the clamped value
// differs from the old one. Callers may therefore pass positions beyond either end.
void TDrawGrid::SetTopRow(int row) {
    const int was = FGeo.topRow;
    FGeo.topRow = row;
    FGeo.ClampScroll();
    if (FGeo.topRow != was) Scrolled();
}

void TDrawGrid::SetLeftCol(int col) {
    const int was = FGeo.leftCol;
    FGeo.leftCol = col;
    FGeo.ClampScroll();
    if (FGeo.leftCol != was) Scrolled();
}

// Returns false for a fixed or missing cell and for one that OnSelectCell refuses. Naming the
// current cell again succeeds without asking the handler, but still scrolls it into view.
bool TDrawGrid::FocusCell(int col, int row) {
    if (col < FGeo.fixedCols || row < FGeo.fixedRows || col >= ColCount() || row >= RowCount()) return false;
    if (col != FCol || row != FRow) {
        bool can = true;
        // The editor's text is committed before the owner hears of the new cell.
        HideEditor(true);
        if (OnSelectCell) OnSelectCell(this, col, row, can);
        if (!can) {
            // The editor was closed for the question, so after a refusal it is opened again on the
            // cell that stays selected.
            if (FOptions.Contains(goAlwaysShowEditor)) ShowEditor(false);
            return false;
        }
        // The old cell is invalidated before FCol and FRow change and the new one after. With
        // goRowSelect the highlight spans the row, so the whole grid is repainted.
        InvalidateCell(FCol, FRow);
        if (FOptions.Contains(goRowSelect)) Invalidate();
        FCol = col;
        FRow = row;
        InvalidateCell(FCol, FRow);
        CellMoved();
    }
    // Before the window exists the client size is unknown: nothing is scrolled away yet.
    const int left = FGeo.leftCol, top = FGeo.topRow;
    if (HandleAllocated()) FGeo.ScrollInView(col, row);
    if (left != FGeo.leftCol || top != FGeo.topRow) Scrolled();
    // Opened for the new cell without taking the focus, so the arrow keys keep moving the
    // selection.
    if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing) && !FEditor) ShowEditor(false);
    return true;
}

// MoveCell works out the target from copies of FCol and FRow; the selection itself changes only if
// FocusCell accepts it.
void TDrawGrid::Move(TGridMove m) {
    int col = FCol, row = FRow;
    MoveCell(FGeo, m, col, row);
    FocusCell(col, row);
}

// Moves just the column's width, since the grid holds no cell contents; OnColumnMoved lets the
// owner reorder its data to match. The editor is closed first, so its text is stored under the old
// column order.
void TDrawGrid::MoveColumn(int from, int to) {
    if (from < FGeo.fixedCols || to < FGeo.fixedCols || from >= ColCount() || to >= ColCount() || from == to) return;
    HideEditor(true);
    MoveItem(FGeo.colWidths, from, to);
    if (FCol == from) FCol = to;
    Invalidate();
    if (OnColumnMoved) OnColumnMoved(this, from, to);
}

// Asked afresh on each call, so the owner may change a cell's editor kind at any time.
// FEditorStyle remembers the kind that is actually open.
TEditStyle TDrawGrid::StyleOf(int col, int row) {
    TEditStyle st = esSimple;
    if (OnGetEditStyle) OnGetEditStyle(this, col, row, st);
    return st;
}

void TDrawGrid::GetEditText(int col, int row, std::wstring& text) {
    if (OnGetEditText) OnGetEditText(this, col, row, text);
}

void TDrawGrid::SetEditText(int col, int row, const std::wstring& value) {
    if (OnSetEditText) OnSetEditText(this, col, row, value);
}

void TDrawGrid::GetPickList(int col, int row, std::vector<std::wstring>& items) {
    if (OnGetPickList) OnGetPickList(this, col, row, items);
}

void TDrawGrid::EditButtonClick() {
    if (OnEditButtonClick) OnEditButtonClick(this);
}

void TDrawGrid::FixedCellClick(int col, int row) {
    if (OnFixedCellClick) OnFixedCellClick(this, col, row);
}

// Gives an empty string for a custom editor, whose text the grid cannot read. Code that stores
// text must therefore test for esCustom first, or it would blank the cell.
std::wstring TDrawGrid::EditorText() const {
    // The second test matters when no editor is open: FEditor and FEdit may then both be null and
    // compare equal.
    if (FEditor == FEdit && FEdit) return FEdit->GetText();
    if (FEditor == FPick && FPick) return FPick->GetText();
    if (FEditor == FList && FList) {
        const int i = FList->ItemIndex();
        return i >= 0 && i < FList->Items()->Count() ? FList->Items()->Get(i) : std::wstring();
    }
    return {};
}

// Opens the editor for the selected cell. The built-in controls are created on first need and
// reused for later cells, so their text and items are filled in on each opening. A call while an
// editor is open does no more than move the focus.
void TDrawGrid::ShowEditor(bool focus) {
    if (!FOptions.Contains(goEditing) || !HandleAllocated()) return;
    if (FEditor) {
        if (focus) FEditor->SetFocus();
        return;
    }
    const TEditStyle st = StyleOf(FCol, FRow);
    if (st == esNone) return;
    std::wstring text;
    GetEditText(FCol, FRow, text);
    FEditorOrigin = text;
    FEditorStyle = st;
    switch (st) {
        case esCustom: {
            TWinControl* c = nullptr;
            if (OnGetCustomEditor) OnGetCustomEditor(this, FCol, FRow, c);
            if (!c) return;
            FEditor = c;
            break;
        }
        case esPickList:
        case esPickListReadOnly: {
            const bool ro = st == esPickListReadOnly;
            // A reference to the member pointer, so the combo created below is stored in FList or
            // FPick itself.
            TComboBox*& combo = ro ? FList : FPick;
            if (!combo) {
                combo = new TGridCombo(this, ro ? csDropDownList : csDropDown);
                combo->SetParent(this);
                combo->Hide();
                // Captures ro by value because the local is gone by the time a choice is made.
                // With an editable combo the choice is only text so far, and is stored when the
                // editor is left.
                combo->OnSelect = [this, ro](TObject*) {
                    if (!ro || !FEditor) return;
                    // A choice of a fixed list is the value at once.
                    const std::wstring v = EditorText();
                    // Set before the value is handed over, so a later comparison sees the text as
                    // already stored.
                    FEditorOrigin = v;
                    SetEditText(FCol, FRow, v);
                    if (OnPickListSelect) OnPickListSelect(this);
                };
                if (!ro) {
                    // The inner edit box exists only once the combo's window does. That box
                    // receives the arrow keys, not the combo, hence the subclass on it.
                    combo->HandleNeeded();
                    if (HWND edit = combo->EditHandle())
                        FPickEditSub = std::make_unique<TSubProc>(
                            edit, [this](TSubclass* sub, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                // With the list closed, Up and Down move to another cell; with it
                                // dropped down they go on to the combo and walk through its items.
                                if (msg == WM_KEYDOWN && (w == VK_UP || w == VK_DOWN) && FPick &&
                                    !FPick->DroppedDown()) {
                                    WORD key = WORD(w);
                                    EditorKey(key, KeyShiftState());
                                    return 0;
                                }
                                // Calls the base version by name, without virtual dispatch, to
                                // pass on messages not handled above.
                                return sub->TSubclass::WndProc(msg, w, l);
                            });
                }
            }
            std::vector<std::wstring> items;
            GetPickList(FCol, FRow, items);
            combo->Items()->Clear();
            int sel = -1;
            for (size_t i = 0; i < items.size(); ++i) {
                combo->Items()->Add(items[i]);
                // The last match wins: for the items A, B, A and the text A, sel is 2. Without a
                // match it stays -1, which leaves the fixed list with no choice.
                if (items[i] == text) sel = int(i);
            }
            if (ro)
                combo->SetItemIndex(sel);
            else
                combo->SetCaption(text);
            FEditor = combo;
            break;
        }
        default: {
            if (!FEdit) {
                FEdit = new TGridEdit(this);
                FEdit->SetParent(this);
                FEdit->Hide();
            }
            FEdit->SetCaption(text);
            FEditor = FEdit;
            // Created at the first cell that needs it and then kept; PlaceEditor shows or hides it
            // according to FEditorStyle.
            if (st == esEllipsis && !FButton) {
                FButton = new TButton(this);
                FButton->SetParent(this);
                FButton->SetCaption(L"...");
                if (!FEllipsisHint.empty()) {
                    FButton->SetHint(FEllipsisHint);
                    FButton->FShowHint = true;
                }
                FButton->SetTabStop(false);
                FButton->OnClick = [this](TObject*) { EditButtonClick(); };
            }
            break;
        }
    }
    // Must come before the focus is set: a control fresh from creation is still hidden, and a
    // hidden window is no place for the keyboard.
    PlaceEditor();
    if (focus) {
        FEditor->SetFocus();
        // The old text is selected, so typing replaces it.
        if (FEditor == FEdit) FEdit->SelectAll();
    }
}

void TDrawGrid::PlaceEditor() {
    // FPlacing stops a nested call, should moving or showing the controls lead back here through
    // UpdateEditor.
    if (!FEditor || FPlacing) return;
    FPlacing = true;
    const RECT r = CellRect(FCol, FRow);
    const bool shown = r.right > r.left && r.bottom > r.top;
    // One pixel up and to the left, over the cell's lines, as an editor in a cell looks.
    RECT e{r.left - 1, r.top - 1, r.right, r.bottom};
    const bool ellipsis = FEditorStyle == esEllipsis && FButton;
    if (ellipsis) {
        // For a cell from 100 to 164 across and 24 to 48 down, e is 99, 23, 164, 48. The button is
        // min(25, 22) = 22 wide and takes 142 to 164, which leaves 99 to 142 for the editor.
        const int bw = std::min<int>(e.bottom - e.top, 22);
        if (FEllipsisLeft) {
            FButton->SetBounds(e.left, e.top, bw, e.bottom - e.top);
            e.left += bw;
        } else {
            FButton->SetBounds(e.right - bw, e.top, bw, e.bottom - e.top);
            e.right -= bw;
        }
        FButton->SetVisible(shown);
    } else if (FButton) {
        FButton->Hide();
    }
    if (FEditor == FPick || FEditor == FList) {
        // A combo's height is its edit box's; its list drops below it.
        FEditor->SetBounds(e.left, e.top, e.right - e.left, e.bottom - e.top);
        ::SendMessageW(FEditor->Handle(), CB_SETITEMHEIGHT, WPARAM(-1), std::max<LPARAM>(10, e.bottom - e.top - 6));
    } else {
        FEditor->SetBounds(e.left, e.top, e.right - e.left, e.bottom - e.top);
    }
    // An editor whose cell is scrolled away is hidden but stays open with its text, and appears
    // again when the cell returns to view.
    FEditor->SetVisible(shown);
    // Changes the stacking order alone, putting the editor above its sibling windows without
    // activating it.
    if (shown) ::SetWindowPos(FEditor->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FPlacing = false;
}

void TDrawGrid::UpdateEditor() {
    if (!FEditor) return;
    // A cell whose editor kind changed gets the new one.
    if (StyleOf(FCol, FRow) != FEditorStyle) {
        HideEditor(false);
        ShowEditor(false);
        return;
    }
    PlaceEditor();
}

// Closes the editor, storing its text if commit is set and the text differs from FEditorOrigin.
// Pass false when the text was stored already or is to be dropped.
void TDrawGrid::HideEditor(bool commit) {
    if (!FEditor) return;
    TWinControl* ed = FEditor;
    // Has to be found out before hiding, which can move the focus elsewhere. At the end it decides
    // whether the grid takes the focus back, so that the keyboard goes on working there.
    const bool hadFocus =
        ed->HandleAllocated() && (::GetFocus() == ed->Handle() || ::IsChild(ed->Handle(), ::GetFocus()));
    const std::wstring text = EditorText();
    const TEditStyle st = FEditorStyle;
    // Cleared before the owner is called and the control hidden: both can lead back into
    // EditorLostFocus or UpdateEditor, which then find no editor and return.
    FEditor = nullptr;
    FEditorStyle = esNone;
    // A fixed list stored its choice when it was made, and a custom editor has no text that
    // EditorText can read, so neither is written here.
    if (commit && st != esCustom && st != esPickListReadOnly && text != FEditorOrigin) SetEditText(FCol, FRow, text);
    if (ed->HandleAllocated()) ed->Hide();
    if (FButton) FButton->Hide();
    if (hadFocus && HandleAllocated()) ::SetFocus(FHandle);
}

void TDrawGrid::EditorKey(WORD& key, TShiftState shift) {
    if (!FEditor) return;
    switch (key) {
        case VK_ESCAPE:
            // The old text goes back before the focus moves, because losing the focus runs
            // EditorLostFocus, which would otherwise store the text being given up.
            if (FEditor == FEdit) FEdit->SetCaption(FEditorOrigin);
            if (FEditor == FPick) FPick->SetCaption(FEditorOrigin);
            ::SetFocus(Handle());
            key = 0;
            break;
        case VK_RETURN: {
            const std::wstring text = EditorText();
            if (FEditorStyle != esCustom && FEditorStyle != esPickListReadOnly && text != FEditorOrigin) {
                // Updated ahead of the focus change below, so EditorLostFocus finds nothing new
                // and the owner gets the text once. For the same reason HideEditor is then called
                // with false.
                FEditorOrigin = text;
                SetEditText(FCol, FRow, text);
            }
            ::SetFocus(Handle());
            if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor(false);
            key = 0;
            break;
        }
        case VK_UP:
        case VK_DOWN: {
            if (FEditor == FList) return; // the list changes its choice
            const bool down = key == VK_DOWN;
            // Stores the text while FCol and FRow still name the edited cell; only then does Move
            // go to the neighbour.
            HideEditor(true);
            ::SetFocus(Handle());
            Move(down ? gmDown : gmUp);
            key = 0;
            break;
        }
        default:
            break;
    }
    (void)shift;
}

// Called by the editors' exit handlers. Stores changed text whether or not the editor then closes,
// and makes it the new FEditorOrigin, so a later HideEditor does not store it twice.
void TDrawGrid::EditorLostFocus() {
    if (!FEditor) return;
    const HWND f = ::GetFocus();
    // Into the "..." button or the grid: the editor stays.
    if (f && FButton && FButton->HandleAllocated() && f == FButton->Handle()) return;
    const std::wstring text = EditorText();
    if (FEditorStyle != esCustom && FEditorStyle != esPickListReadOnly && text != FEditorOrigin) {
        FEditorOrigin = text;
        SetEditText(FCol, FRow, text);
    }
    if (!FOptions.Contains(goAlwaysShowEditor) && f != (HandleAllocated() ? FHandle : nullptr)) HideEditor(false);
}

bool TDrawGrid::DialogKey(WORD key, TShiftState shift) {
    if (key == VK_RETURN && FOptions.Contains(goEditing)) {
        // Into the editor; without one the key is kept from the form's default button.
        if (!FEditor) ShowEditor(true);
        if (FEditor) FEditor->SetFocus();
        return true;
    }
    if (key == VK_TAB && FOptions.Contains(goTabs)) {
        // Tab goes to the next cell and Shift+Tab to the previous one. Without goTabs the key is
        // left to the form.
        Move(shift.Contains(ssShift) ? gmPrior : gmNext);
        return true;
    }
    return false;
}

void TDrawGrid::DefaultDrawCell(HDC dc, int col, int row, const RECT& r, TGridDrawState st) {
    const bool fixed = st.Contains(gdFixed);
    // The highlight colour needs the focus too: in a grid without it, the selected cell has the
    // plain background.
    TColor bg = fixed ? clBtnFace : (st.Contains(gdSelected) && Focused() ? clHighlight : FColor);
    HBRUSH b = ::CreateSolidBrush(ColorToRGB(bg));
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
    if (fixed) {
        RECT e = r;
        ::DrawEdge(dc, &e, BDR_RAISEDINNER, BF_RECT);
    }
    (void)col;
    (void)row;
}

void TDrawGrid::Paint(HDC dc, const RECT& client) {
    FGeo.clientWidth = client.right;
    FGeo.clientHeight = client.bottom;
    HBRUSH back = ::CreateSolidBrush(ColorToRGB(FColor));
    ::FillRect(dc, &client, back);
    ::DeleteObject(back);
    HPEN pen = ::CreatePen(PS_SOLID, 1, ColorToRGB(clSilver));
    // Kept so that the pen can be taken out of the device context at the end; GDI does not delete
    // a pen that is still selected.
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::SetBkMode(dc, TRANSPARENT);
    // Draws one row: the fixed columns first, then the scrolled ones from leftCol on. The same
    // function serves fixed and scrolled rows, so a cell counts as fixed if either its column or
    // its row is.
    auto drawRow = [&](int row) {
        auto drawCol = [&](int col) {
            const RECT r = CellRect(col, row);
            if (r.right <= r.left || r.bottom <= r.top) return;
            TGridDrawState st;
            const bool fixed = col < FGeo.fixedCols || row < FGeo.fixedRows;
            if (fixed) st.Include(gdFixed);
            if (!fixed && row == FRow && (col == FCol || FOptions.Contains(goRowSelect))) st.Include(gdSelected);
            if (!fixed && row == FRow && col == FCol && Focused()) st.Include(gdFocused);
            if (FDefaultDrawing) {
                DefaultDrawCell(dc, col, row, r, st);
                const bool vert = fixed ? FOptions.Contains(goFixedVertLine) : FOptions.Contains(goVertLine);
                const bool horz = fixed ? FOptions.Contains(goFixedHorzLine) : FOptions.Contains(goHorzLine);
                // The lines lie just outside the cell, as a RECT's right and bottom are exclusive.
                // LineTo leaves out its end point, hence the + 1, which fills the corner where the
                // two lines meet.
                if (vert) {
                    ::MoveToEx(dc, r.right, r.top, nullptr);
                    ::LineTo(dc, r.right, r.bottom + 1);
                }
                if (horz) {
                    ::MoveToEx(dc, r.left, r.bottom, nullptr);
                    ::LineTo(dc, r.right + 1, r.bottom);
                }
            }
            if (OnDrawCell) {
                // Clips the handler to its cell and the lines beside it. Restoring the context
                // afterwards also undoes any pen, font or colour it selected, so the next cell
                // starts from the same state.
                const int saved = ::SaveDC(dc);
                ::IntersectClipRect(dc, r.left, r.top, r.right + FGeo.lineWidth, r.bottom + FGeo.lineWidth);
                OnDrawCell(this, col, row, dc, r, st);
                ::RestoreDC(dc, saved);
            }
            // Drawn last, over whatever the handler painted, and left out while an editor covers
            // the cell.
            if (st.Contains(gdFocused) && FDefaultDrawing && !FEditor) {
                RECT f = r;
                ::DrawFocusRect(dc, &f);
            }
        };
        for (int c = 0; c < FGeo.fixedCols && c < ColCount(); ++c) drawCol(c);
        for (int c = FGeo.leftCol; c < ColCount(); ++c) {
            const RECT r = CellRect(c, row);
            if (r.right <= r.left) break;
            drawCol(c);
        }
    };
    for (int row = 0; row < FGeo.fixedRows && row < RowCount(); ++row) drawRow(row);
    for (int row = FGeo.topRow; row < RowCount(); ++row) {
        // A row of height 0 is kept but not shown; the rows below it still are.
        if (FGeo.rowHeights[size_t(row)] == 0) continue;
        const RECT r = CellRect(FGeo.fixedCols < ColCount() ? FGeo.fixedCols : 0, row);
        // Drawing stops when both probes, the first scrolling column and column 0, give the row no
        // height.
        if (r.bottom <= r.top && FGeo.CellRect(0, row).Height() == 0) break;
        drawRow(row);
    }
    if (FMouse == mdMoving && FMoveTarget >= 0) {
        // Where the dragged title goes: a bar at the target column's left edge.
        const RECT t = CellRect(FMoveTarget, 0);
        if (t.right > t.left) {
            // Three pixels wide over the full height: a target column starting at x = 100 gets a
            // bar on 99, 100 and 101.
            RECT bar{t.left - 1, 0, t.left + 2, client.bottom};
            HBRUSH hb = ::CreateSolidBrush(ColorToRGB(clHighlight));
            ::FillRect(dc, &bar, hb);
            ::DeleteObject(hb);
        }
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

void TDrawGrid::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_GETDLGCODE:
            // Asks the dialog manager to leave the arrow keys and characters to the grid; Tab is
            // claimed only with goTabs, and otherwise still moves between controls.
            m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FOptions.Contains(goTabs) ? DLGC_WANTTAB : 0);
            return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomControl::WndProc(m);
            InvalidateCell(FCol, FRow);
            return;
        case WM_KEYDOWN: {
            TCustomControl::WndProc(m);
            // Read only after the base class has run, so a key it has set to 0 is not acted on
            // here.
            const WORD key = WORD(m.WParam);
            if (key == 0) return;
            const bool ctrl = KeyShiftState().Contains(ssCtrl);
            switch (key) {
                case VK_LEFT:
                    Move(gmLeft);
                    break;
                case VK_RIGHT:
                    Move(gmRight);
                    break;
                case VK_UP:
                    Move(gmUp);
                    break;
                case VK_DOWN:
                    Move(gmDown);
                    break;
                case VK_PRIOR:
                    Move(gmPageUp);
                    break;
                case VK_NEXT:
                    Move(gmPageDown);
                    break;
                case VK_HOME:
                    Move(ctrl ? gmFirst : gmHome);
                    break;
                case VK_END:
                    Move(ctrl ? gmLast : gmEnd);
                    break;
                case VK_F2:
                    ShowEditor(true);
                    break;
                default:
                    break;
            }
            m.Result = 0;
            return;
        }
        case WM_CHAR: {
            TCustomControl::WndProc(m);
            const wchar_t ch = wchar_t(m.WParam);
            // Characters below the space, such as Backspace, Tab and Return, do not open the
            // editor.
            if (ch < L' ' || !FOptions.Contains(goEditing)) return;
            // A character typed in the grid goes on to the cell's editor.
            if (!FEditor) ShowEditor(false);
            if (!FEditor) return;
            FEditor->SetFocus();
            // Asked from Windows rather than taken from FEditor, because in an editable combo the
            // focus may sit in the inner edit box, which must get the character.
            HWND target = ::GetFocus();
            // Selected first, so the character passed on replaces the old text instead of being
            // added to it.
            if (FEditor == FEdit) FEdit->SelectAll();
            if (target) ::SendMessageW(target, WM_CHAR, m.WParam, m.LParam);
            m.Result = 0;
            return;
        }
        case WM_VSCROLL:
        case WM_HSCROLL: {
            const bool vert = m.Msg == WM_VSCROLL;
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_ALL;
            ::GetScrollInfo(FHandle, vert ? SB_VERT : SB_HORZ, &si);
            int pos = vert ? FGeo.topRow : FGeo.leftCol;
            const int base = vert ? FGeo.fixedRows : FGeo.fixedCols;
            const int page = std::max(1, int(si.nPage));
            switch (LOWORD(m.WParam)) {
                case SB_LINEUP:
                    --pos;
                    break;
                case SB_LINEDOWN:
                    ++pos;
                    break;
                case SB_PAGEUP:
                    pos -= page;
                    break;
                case SB_PAGEDOWN:
                    pos += page;
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    // The bar counts from the first scrolling row, so the fixed ones are added
                    // back: with 1 fixed row, track position 5 means topRow 6. nTrackPos has 32
                    // bits, whereas the message carries only 16 bits of the position.
                    pos = base + si.nTrackPos;
                    break;
                case SB_TOP:
                    pos = base;
                    break;
                case SB_BOTTOM:
                    // Lies past the last possible position on purpose; the clamping in SetTopRow
                    // or SetLeftCol brings it back.
                    pos = vert ? RowCount() : ColCount();
                    break;
                default:
                    break;
            }
            if (vert)
                SetTopRow(pos);
            else
                SetLeftCol(pos);
            m.Result = 0;
            return;
        }
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
            // Three rows per message, whatever the size of delta: at topRow 10 a turn away from
            // the user gives 7.
            SetTopRow(FGeo.topRow - (delta > 0 ? 3 : -3));
            m.Result = 0;
            return;
        }
        case WM_SETCURSOR:
            if (LOWORD(m.LParam) == HTCLIENT && FOptions.Contains(goColSizing)) {
                POINT p;
                ::GetCursorPos(&p);
                ::ScreenToClient(FHandle, &p);
                if (FMouse == mdSizing || FGeo.SizingColumnAt(p.x, p.y) >= 0) {
                    ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
                    // TRUE ends the processing of the message, so the default handling does not
                    // put the arrow cursor back.
                    m.Result = TRUE;
                    return;
                }
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
            // Taking the focus first makes an open editor elsewhere store its text before the
            // click is acted on.
            if (CanFocus() && !Focused()) ::SetFocus(FHandle);
            // Tested before the cell hit, since a column border also lies within some cell and
            // would otherwise start a move or a selection.
            const int sizing = FOptions.Contains(goColSizing) ? FGeo.SizingColumnAt(x, y) : -1;
            if (sizing >= 0) {
                FMouse = mdSizing;
                FMouseCol = sizing;
                FDownX = x;
                FDownWidth = ColWidth(sizing);
                ::SetCapture(FHandle);
                m.Result = 0;
                return;
            }
            int col = 0, row = 0;
            if (MouseToCell(x, y, col, row)) {
                if (row < FGeo.fixedRows && col >= FGeo.fixedCols && FOptions.Contains(goColMoving)) {
                    FMouse = mdMoving;
                    FMouseCol = col;
                    // No target until the mouse moves, so a plain click on a title moves no
                    // column.
                    FMoveTarget = -1;
                    ::SetCapture(FHandle);
                } else if (row >= FGeo.fixedRows && col >= FGeo.fixedCols) {
                    FocusCell(col, row);
                    if (m.Msg == WM_LBUTTONDBLCLK) ShowEditor(true);
                } else if (m.Msg == WM_LBUTTONDOWN) {
                    FixedCellClick(col, row);
                }
            }
            TCustomControl::WndProc(m);
            return;
        }
        case WM_MOUSEMOVE: {
            const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
            if (FMouse == mdSizing) {
                // Reckoned from the state at the press, not from the last move, so no rounding or
                // limit adds up. Pressed at x = 100 with width 64, a move to 130 gives 94; the
                // width stops at 4, so the column can still be caught.
                SetColWidth(FMouseCol, std::max(4, FDownWidth + x - FDownX));
            } else if (FMouse == mdMoving) {
                int col = 0, row = 0;
                // The height is fixed at 1, inside the top row, so only the horizontal position
                // counts and the pointer may leave the titles during a drag.
                const int target = MouseToCell(x, 1, col, row) && col >= FGeo.fixedCols ? col : -1;
                if (target != FMoveTarget) {
                    FMoveTarget = target;
                    Invalidate();
                }
            }
            TCustomControl::WndProc(m);
            (void)y;
            return;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            const auto was = FMouse;
            // Reset before ReleaseCapture, which sends WM_CAPTURECHANGED straight back into this
            // case. The nested call then sees mdNone and leaves the move to the outer one.
            FMouse = mdNone;
            if (m.Msg == WM_LBUTTONUP && ::GetCapture() == FHandle) ::ReleaseCapture();
            if (was == mdMoving) {
                const int target = FMoveTarget;
                FMoveTarget = -1;
                Invalidate();
                // Only a released button completes the move. If the capture is lost in another
                // way, the drag is dropped and just the bar disappears.
                if (m.Msg == WM_LBUTTONUP && target >= 0 && target != FMouseCol) MoveColumn(FMouseCol, target);
            }
            TCustomControl::WndProc(m);
            return;
        }
        case WM_SIZE:
            TCustomControl::WndProc(m);
            // Reads the new client size into FGeo, so it has to come before the editor is placed
            // by it.
            UpdateScrollBars();
            UpdateEditor();
            return;
        default:
            break;
    }
    TCustomControl::WndProc(m);
}

} // namespace qv
