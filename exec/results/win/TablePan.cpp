/*
 * Shows a query result as a scrolling grid and carries out its commands. A small set of row nodes
 * covers the visible height; node 0 is the header, and scrolling binds the others to new row
 * numbers instead of moving them. Grid columns and rows count from 1, with 0 for the header and
 * the row numbers, while the search works from 0. Editing, copying, saving, reports and the pivot
 * view are reached through TablePanSections, whose entries may be empty. Keys, menu and tool strip
 * meet in RunCommand, which checks CommandEnabled before acting.
 */
#include "exec/results/win/TablePan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "exec/results/GridPictures.h"
#include "exec/results/GridSort.h"
#include "exec/results/GridTarget.h"
#include "exec/results/win/TablePanImages.h"
#include "exec/results/win/TablePanNodes.h"
#include "exec/results/win/TextPreviewForm.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/PtrRegistry.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "ui/PanBmp.h"
#include "ui/PanMenu.h"
#include "ui/win/GdiCanvas.h"
#include "ui/win/PanHint.h"
#include "ui/win/PanWnd.h"
#include "ui/synedit/win/SharedRes.h"

namespace qv {

// One set of entries shared by the panes of the process. It is returned by reference so that other
// modules can fill it in; only textPreview has a default, and the rest are tested before use.
TTablePanSections& TablePanSections() {
    // A long cell opens in the text preview unless a caller puts a window of its own there.
    static TTablePanSections s = [] {
        TTablePanSections d;
        d.textPreview = [](TTablePan&, const std::wstring& caption, std::wstring& text, bool editable) {
            return ShowTextPreview(caption, text, editable);
        };
        return d;
    }();
    return s;
}

// Null until a resolver is assigned through the returned reference; SetTarget then leaves the pane
// without a target.
TGridTargetResolver& GridTargetResolver() {
    static TGridTargetResolver r = nullptr;
    return r;
}

namespace {

// GetKeyState reports the keys as of the message being handled, with the high bit, hence a
// negative value, for a key that is down.
std::uint8_t ModsFromKeyboard() {
    std::uint8_t m = 0;
    if (::GetKeyState(VK_SHIFT) < 0) m |= gsShift;
    if (::GetKeyState(VK_CONTROL) < 0) m |= gsCtrl;
    if (::GetKeyState(VK_MENU) < 0) m |= gsAlt;
    return m;
}

// The result's rows as the sort reads them: numbers and date-times by value, texts as text.
class TStoreSortRows : public IGridSortRows {
public:
    explicit TStoreSortRows(TTableData& t) : t_(t) {}
    int RowCount() override { return t_.RowsCnt(); }
    // The sort numbers columns from 1, the store from 0, hence col - 1; rows are passed on
    // unchanged. An empty cell returns the default value without a kind being set.
    TGridSortValue Value(int col, int row) override {
        TGridSortValue v;
        try {
            const TVariant x = t_.GetCellValue(col - 1, row, false);
            if (x.IsEmpty()) return v;
            if (x.IsNumeric()) {
                v.kind = TGridSortValue::svNumber;
                v.num = x.ToDouble();
            } else {
                v.kind = x.AsWideString() ? TGridSortValue::svWide : TGridSortValue::svText;
                v.text = x.ToText();
            }
        } catch (const std::exception&) {
            // seam-check: allow empty-catch — an unreadable cell sorts as empty text, with the NULLs.
        }
        return v;
    }
    int RawId(int row) override { return t_.RawIdOfRow(row); }
    void SwapRows(int a, int b) override { t_.SwapRows(a, b); }

private:
    TTableData& t_;
};

// Puts the former cursor back on leaving the scope, also through an exception. Copying is barred
// because two objects would both restore it.
class TWaitCursor {
public:
    TWaitCursor() : old_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~TWaitCursor() { ::SetCursor(old_); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    HCURSOR old_;
};

bool IsPgKind(int t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

// The parts of a dotted table name (quotes kept out): "db"."schema"."table".
std::vector<std::wstring> NameParts(const std::wstring& name) {
    // Starts with one part, so back() is valid even for an empty name. Dots inside quotes do not
    // split: "my.db".public.[t] gives my.db, public and t.
    std::vector<std::wstring> parts(1);
    wchar_t quote = 0;
    for (wchar_t c : name) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                parts.back() += c;
        } else if (c == L'"' || c == L'`')
            quote = c;
        else if (c == L'[')
            quote = L']';
        else if (c == L'.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

} // namespace

// A replaceable function pointer instead of a direct call: SetSelection swaps it for a moment to
// hide the keys that are held down.
std::uint8_t (*TTablePan::modsNow)() = ModsFromKeyboard;

TTablePan::TTablePan(std::uintptr_t code, TPanSite* site, std::intptr_t data)
    : TDockableDataPan(code, site, data), tblSel(std::make_unique<TTableSel>()) {
    RegisterTablePanImages(SharedRes());
    isFocus = 2;
    // Three pixels on top of the measured text height; SetTarget has to add them again, because
    // measuring a new font overwrites charSize.
    charSize.y += 3;
    root->Move(2, 1);
    AddScrollBars(0, 0, 0, false);
    hintsOn = true;
}

TTablePan::~TTablePan() {
    DropCookiesOf(this); // a stream's rows no longer find the pane
    // Runs while the members are still alive, because the entry receives the pane itself and reads
    // its pivotGrid.
    if (pivotGrid && TablePanSections().freePivot) TablePanSections().freePivot(*this);
    if (TablePanSections().searcher) {
        IGridSearcher& s = TablePanSections().searcher();
        // The searcher remembers the last pane by address, so it must forget this one before the
        // memory is released.
        if (s.LastTbl() == this) s.SetLastTbl(nullptr);
    }
}

void TTablePan::CreateParms(TPanParms& parms) {
    parms.pnlColor = clWhite;
    parms.frmColor = clWhite;
    TDockableDataPan::CreateParms(parms);
    clr = TTableColors{};
}

// Takes over the target's grid font only when it names one; a size of 0 or less keeps the present
// size. The canvases have to carry the new font before charSize is measured.
void TTablePan::SetTarget(void* opaqueTrm) {
    trm = opaqueTrm && GridTargetResolver() ? GridTargetResolver()(opaqueTrm) : nullptr;
    if (!trm) return;
    const std::wstring f = trm->GridFontName();
    if (!f.empty()) {
        fontName = f;
        if (trm->GridFontSize() > 0) fontSize = trm->GridFontSize();
        for (int i = -1; i < 2; ++i) {
            site->Canvas(i).fontName = fontName;
            site->Canvas(i).fontSize = fontSize;
        }
        charSize = site->Canvas(0).TextExtent(L"1");
        charSize.y += 3;
    }
}

// ---- binding --------------------------------------------------------------------------------

void TTablePan::SetTbl(std::unique_ptr<TTableData> td) {
    // Takes ownership of td; null leaves an empty grid. Selection, hover, popup state and rows_
    // refer to nodes under root, so they are let go before the nodes are cleared, and the old
    // table is replaced only after that.
    tblSel->DelSel();
    Data = 0;
    offs = {0, 0};
    SetNodeOver(nullptr);
    nSelect = nullptr;
    mdown.node = nullptr;
    rows_.clear();
    root->kids.Clear();
    tbl = std::move(td);
    sortCols.clear();
    fndRes.clear();
    // An x of -1 means that there is no earlier hit, so the next search starts from the selection.
    lastFnd = {-1, -1};
    editLinkType = klNone;
    fetching_ = false;
    dataMax = tbl ? TPoint{tbl->ColsCnt(), tbl->RowsCnt()} : TPoint{0, 0};
    // Entry 0 describes the row-number column, so data column c of the grid is tblCols[c] but
    // tbl->cols[c - 1].
    tblCols = tbl ? GridColumns(*tbl) : std::vector<TTableCol>{};
    if (tbl) {
        stmText = tbl->stmText;
        tableName = tbl->tblName;
        preview = tbl->preview;
        previewBlock = tbl->fetchCnt;
        stmLine = tbl->stmLine;
    }
    if (tbl && !tbl->tblName.empty() && trm && trm->HasAssist()) {
        // The table's keys from the catalogue cache make the result editable.
        try {
            std::vector<TGridTableKey> keys;
            bool primary = false, unique = false;
            if (trm->TableKeys(tbl->tblName, keys))
                for (const TGridTableKey& k : keys) {
                    const bool isP = k.kind == L'P' || k.kind == L'p', isU = k.kind == L'U' || k.kind == L'u';
                    if (!isP && !isU) continue;
                    // A key serves for editing only when all its columns are in the result. With a
                    // key over id and lang, a result that holds only id is not linked by it,
                    // though id is still marked as a key column. A key without columns does not
                    // count either.
                    bool complete = !k.cols.empty();
                    for (const TGridKeyCol& kc : k.cols) {
                        const int c = tbl->FindColumn(kc.name);
                        if (c < 0) {
                            complete = false;
                            continue;
                        }
                        tbl->cols[size_t(c)].col_isnull = kc.nullable ? L'Y' : L'N';
                        tbl->cols[size_t(c)].col_key = k.kind;
                    }
                    if (complete) (isP ? primary : unique) = true;
                }
            // A primary key is preferred over a unique one when both are complete.
            editLinkType = primary ? klPrimary : unique ? klUnique : klNone;
        } catch (const std::exception& e) {
            // A failed lookup costs only the link for editing; the rows are shown all the same.
            Trace(L"Result grid: the keys of " + tbl->tblName + L" could not be looked up: " + ExceptionText(e), 3);
            editLinkType = klNone;
        }
    }
    // Makes the OnResize below fit the column widths to the new rows, even if row nodes were
    // already there.
    fitted_ = false;
    OnResize();
    Repaint();
}

void TTablePan::Clear() {
    // rows_ holds plain pointers to nodes of the tree, so it is emptied before the base class
    // clears the pane.
    rows_.clear();
    TDockableDataPan::Clear();
    tblSel->DelSel();
    tbl.reset();
    tblCols.clear();
    dataMax = {0, 0};
    fndRes.clear();
}

// ---- layout ---------------------------------------------------------------------------------

int TTablePan::ColLeft(int col) const {
    // Column widths are followed by 3 pixels each: with widths 30 and 80, column 2 starts at
    // root->left + 33 + 83, that is 116 further right. A col past the end gives the right end of
    // the last column.
    int x = root->left;
    for (int c = 0; c < col && c < int(tblCols.size()); ++c) x += tblCols[size_t(c)].width + 3;
    return x;
}

// OnResize and AppendRows pass false because they arrange the rows themselves once the widths are
// set.
void TTablePan::AutoFit(int col, bool doRepaint) {
    if (!tbl || col < 0 || col >= int(tblCols.size())) return;
    // The canvas is shared with painting, which may have left another font or bold on it; the
    // measured widths would then be wrong.
    TPaintCanvas& cv = site->Canvas(0);
    cv.fontName = fontName;
    cv.fontSize = fontSize;
    cv.fontBold = false;
    tblCols[size_t(col)].width =
        GridFitWidth(*tbl, col, doRepaint, [&](const std::wstring& s) { return cv.TextExtent(s).x; });
    if (doRepaint) {
        ArrangeRows();
        EditorPlace();
        Repaint();
    }
}

// Searches only the nodes on screen, so null is the normal answer for a row that is scrolled out
// of view. A node without cells is passed over too.
TPRow* TTablePan::RowOf(int row) const {
    for (TPRow* r : rows_)
        if (r->RowNo() == row && r->KidCount() > 0) return r;
    return nullptr;
}

// The scroll part comes last, because the horizontal range is computed from root->Right(), which
// is valid only after root has been adjusted.
void TTablePan::ArrangeRows() {
    root->Move(2, TreeTop());
    root->AdjustRect();
    scroll->AdjustRect();
}

void TTablePan::OnResize() {
    if (pivotGrid && TablePanSections().placePivot) TablePanSections().placePivot(*this);
    if (toolbar) {
        toolbar->Width = PanelWidth();
        toolbar->AdjustRect();
    }
    if (!tbl) {
        TDockableDataPan::OnResize();
        return;
    }
    TGridMetrics m;
    m.paneHeight = PanelHeight();
    m.paneWidth = PanelWidth();
    m.treeTop = TreeTop();
    m.rowHeight = std::max(1, RowHeight());
    m.hBarVisible = scroll->IsKidVisible(pnScrollH);
    if (TPanNode* h = scroll->FindKid(pnScrollH)) m.hBarSize = h->Height + 2;
    // The number of row nodes the height calls for. The loops below add or remove nodes at the end
    // only, so the header stays at index 0.
    const int want = GridRowNodes(m);
    const bool hadRows = !rows_.empty();
    while (int(rows_.size()) < want) {
        auto* r = root->AddKid<TPRow>(pnGridRow, PNDataInt(0));
        rows_.push_back(r);
        const int i = int(rows_.size()) - 1;
        // With the first row at 10, node 1 shows row 11 and node 2 row 12; node 0 keeps showing
        // the header.
        r->SetRow(i == 0 ? 0 : FirstRow() + i);
    }
    while (int(rows_.size()) > want) {
        TPRow* r = rows_.back();
        // Taken out of rows_ before the tree deletes the node, so the list never holds a freed
        // pointer.
        rows_.pop_back();
        root->kids.Delete(r, true);
    }
    // Widths are fitted once per result, or when the first row nodes appear; a later resize keeps
    // widths that were changed since. The cells then take over the new widths.
    if (!fitted_ || !hadRows) {
        fitted_ = true;
        for (int c = 0; c < int(tblCols.size()); ++c) AutoFit(c, false);
        for (TPRow* r : rows_)
            for (int i = 0; i < r->KidCount(); ++i) r->Kid(i)->AdjustRect();
    }
    ArrangeRows();
    EditorPlace();
}

// Adds a batch of fetched rows while the grid stays usable. The result is false without a table or
// when the store did not take the rows; an empty batch counts as kept and can serve just to report
// an error or the end.
bool TTablePan::AppendRows(std::vector<TRawData>&& rows, bool ended, const std::wstring& fetchError) {
    if (!tbl) return false;
    // Taken from dataMax, the count the display last worked with, and compared below with the
    // count in the store.
    const int before = dataMax.y;
    const bool kept = rows.empty() || tbl->AppendFetched(std::move(rows)); // a failure marks the store
    if (!fetchError.empty()) {
        tbl->fetchFailed = true;
        // The first message is kept; later ones do not replace it.
        if (tbl->fetchError.empty()) tbl->fetchError = fetchError;
    }
    // Sorting is refused while this flag is set, so it is cleared before the tool strip is
    // updated.
    if (ended) fetching_ = false;
    const int now = tbl->RowsCnt();
    // Longer row numbers widen the row-number column, which was fitted to the first rows.
    if (std::to_wstring(now).size() > std::to_wstring(std::max(before, 1)).size() && !tblCols.empty()) {
        // Going from 99 to 100 rows adds a digit and triggers a new fit; going from 100 to 150
        // does not.
        const int old = tblCols[0].width;
        AutoFit(0, false);
        if (tblCols[0].width != old)
            for (TPRow* r : rows_)
                for (int i = 0; i < r->KidCount(); ++i) r->Kid(i)->AdjustRect();
    }
    if (now != before) {
        // Row nodes past the old last row showed nothing: they are bound now. Otherwise only
        // the scroll range grows.
        if (FirstRow() + RowNodes() - 1 > before) {
            // With the first row at 0, 21 row nodes and 10 old rows, 0 + 21 - 1 = 20 lies past row
            // 10, so there are blank nodes to fill.
            RebindRows();
        } else {
            dataMax.y = now;
            ArrangeRows();
            Repaint();
        }
    }
    if (ended) UpdateToolbar();
    return kept;
}

// Reads the counts from the store again and binds the nodes anew. The first row is clamped, since
// the count may have shrunk; unlike SetData, it leaves the selected node alone.
void TTablePan::RebindRows() {
    dataMax.y = tbl ? tbl->RowsCnt() : 0;
    dataMax.x = tbl ? tbl->ColsCnt() : 0;
    const int first = GridClampFirst(FirstRow(), dataMax.y, RowNodes());
    Data = first;
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->SetRow(i == 0 ? 0 : first + int(i));
    ArrangeRows();
    Repaint();
}

// ---- scrolling ------------------------------------------------------------------------------

void TTablePan::SetData(std::intptr_t val) {
    // Vertical scrolling ends here, whether from keys, wheel or bar, so the clamp holds for all of
    // them.
    const int v = GridClampFirst(int(val), dataMax.y, RowNodes());
    // The nodes are about to show other rows, so the mark of a selected node would land on the
    // wrong cell. The selected range in tblSel is kept by row number and survives the scroll.
    if (nSelect) {
        nSelect->is_select = false;
        nSelect = nullptr;
    }
    SetNodeOver(nullptr);
    Data = v;
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->SetRow(i == 0 ? 0 : v + int(i));
    ArrangeRows();
    Repaint();
    // The editor is placed after the nodes are bound, since its cell may have moved or left the
    // view.
    EditorPlace();
}

int TTablePan::GetScrollMax(TPanScrollType t) {
    if (t == stScrollV) return GridVertMax(dataMax.y, RowNodes());
    if (t == stScrollH) return GridHorzMax(root->Right(), PanelWidth());
    return TDockableDataPan::GetScrollMax(t);
}

float TTablePan::GetScroll(TPanScrollType t) {
    if (t == stScrollV) return tbl ? GridVertPos(FirstRow(), dataMax.y, RowNodes()) : -1;
    if (t == stScrollH) {
        // The vertical bar takes 12 pixels from the width. A grid that is already scrolled
        // sideways still reports its position, even if the columns would fit, so that it can be
        // scrolled back.
        const int bar = scroll->IsKidVisible(pnScrollV) ? 12 : 0;
        if (offs.x == 0 && root->Right() < PanelWidth() - bar) return -1;
        // The position is a fraction of the range: an offset of 50 in a range of 200 gives 0.25.
        return float(offs.x) / float(GetScrollMax(stScrollH));
    }
    return TDockableDataPan::GetScroll(t);
}

void TTablePan::SetScroll(TPanScrollType t, float v) {
    switch (t) {
        case stUp:
        case stDown:
            // For single steps v is a signed number of rows.
            SetData(FirstRow() + int(std::lround(v)));
            return;
        case stPgUp:
        case stPgDown:
            // Only the sign of v counts for a page; the max makes a very low pane still move by
            // one row.
            SetData(FirstRow() + (v < 0 ? -1 : 1) * std::max(1, GridPageRows(RowNodes())));
            return;
        case stScrollV:
            // For the bars v is a fraction of the range: 0.5 with a maximum of 180 gives first row
            // 90.
            SetData(int(std::lround(double(v) * GetScrollMax(stScrollV))));
            return;
        case stScrollH:
            offs.x = std::clamp(int(std::lround(double(v) * GetScrollMax(stScrollH))), 0, GetScrollMax(stScrollH));
            EditorPlace();
            Repaint();
            return;
        case stWheel:
            // Without a vertical bar the wheel is left to the base class.
            if (scroll->IsKidVisible(pnScrollV)) {
                SetData(FirstRow() + int(std::lround(v)));
                return;
            }
            break;
        default:
            break;
    }
    TDockableDataPan::SetScroll(t, v);
    offs.y = 0; // rows scroll by rebinding, never by offset
    EditorPlace();
}

void TTablePan::MouseWheel(TMouseData& md) {
    // The wheel delta sits in the high word of btn and is signed: 0xFF88 reads as -120, a turn
    // towards the user. Only its sign is used, for three rows up or down.
    const auto delta = static_cast<std::int16_t>((md.btn >> 16) & 0xFFFF);
    if (scroll->IsKidVisible(pnScrollV))
        SetData(FirstRow() + (delta > 0 ? -3 : 3));
    else
        TDockableDataPan::MouseWheel(md);
}

// ---- selection ------------------------------------------------------------------------------

void TTablePan::SetSelection(const TRect& sel0) {
    // Moving the selection forgets the last hit, so that a repeated search continues from the new
    // place.
    lastFnd.x = -1;
    if (!tbl || dataMax.x < 1 || dataMax.y < 1) return;
    const TRect sel = GridClampSel(sel0, dataMax);
    const bool single = sel.left == sel.right && sel.top == sel.bottom;
    // Ctrl must be the only modifier; with Ctrl+Shift the selection is replaced or extended, not
    // added to.
    const bool add = modsNow() == gsCtrl;
    const int row = GridRowToShow(sel);
    const TGridShowRow show = GridScrollToRow(row, FirstRow(), RowNodes(), dataMax.y);
    auto setSel = [&] {
        if (add)
            tblSel->AddCurSel(sel);
        else if (single)
            tblSel->SetSel(sel);
        else
            tblSel->SetCurSel(sel);
    };
    if (show.scrolled) {
        // Set before the scroll, because SetData binds and repaints the rows and should show the
        // new selection.
        setSel();
        SetData(show.first);
    } else if (single && !add) {
        TPRow* r = RowOf(sel.top);
        TPCell* c = r ? r->Cell(sel.left) : nullptr;
        if (c && c != nSelect) {
            // Selected through its node, as a click would (no modifier: the cell alone).
            const auto keep = modsNow;
            // With Shift still held from the key that led here, the node would extend the
            // selection instead of selecting one cell. The pointer is put back right after the
            // call.
            modsNow = [] { return std::uint8_t(0); };
            SetNodeSelect(c);
            modsNow = keep;
        } else {
            setSel();
            Repaint();
        }
    } else {
        setSel();
        Repaint();
    }
    // Horizontally: the end corner's cell comes into view.
    const int x = ColLeft(sel.right), w = tblCols[size_t(sel.right)].width;
    // The width of column 0 is passed as well, so that the row numbers are taken into account when
    // the cell is brought into view.
    const int o = GridScrollToCellX(offs.x, x, x + w, PanelWidth(), tblCols[0].width, scroll->IsKidVisible(pnScrollV));
    if (o != offs.x) {
        offs.x = o;
        scroll->AdjustRect();
        Repaint();
    }
    SelectionChanged();
}

void TTablePan::ShowCell(int x, int y, bool doSelect) {
    if (!tbl || dataMax.y < 1) return;
    // Row and column 0 are the headers, so smaller values are raised to the first data cell.
    y = std::clamp(y, 1, dataMax.y);
    x = std::clamp(x, 1, std::max(1, dataMax.x));
    const TGridShowRow show = GridScrollToRow(y, FirstRow(), RowNodes(), dataMax.y);
    if (show.scrolled) SetData(show.first);
    const int cx = ColLeft(x), w = tblCols[size_t(x)].width;
    offs.x = GridScrollToCellX(offs.x, cx, cx + w, PanelWidth(), tblCols[0].width, scroll->IsKidVisible(pnScrollV));
    if (doSelect) {
        tblSel->SetSel({x, y, x, y});
        if (nSelect) nSelect->is_select = false;
        nSelect = nullptr;
        // Looked up after the scroll, when the row has a node again; if it has none, the cell is
        // still selected in tblSel.
        if (TPRow* r = RowOf(y))
            if (TPCell* c = r->Cell(x)) {
                nSelect = c;
                c->is_select = true;
            }
        SelectionChanged();
    }
    scroll->AdjustRect();
    Repaint();
}

bool TTablePan::MouseInSel() {
    // The cast gives null both for no node and for nodes that are not cells, such as tool buttons.
    auto* c = dynamic_cast<TPCell*>(nOver);
    return c && tblSel->IsRange() && tblSel->IsPointInSel(c->Col(), c->Row());
}

// The editor follows first, so the statistics and the listener already find it at the new cell.
void TTablePan::SelectionChanged() {
    EditorPlace();
    if (TablePanSections().updateStatsHint) TablePanSections().updateStatsHint(*this);
    if (OnSelChanged) OnSelChanged(*this);
}

void TTablePan::SetNodeOver(TPanNode* node) { TDockableDataPan::SetNodeOver(node); }

void TTablePan::SetNodeSelect(TPanNode* node) {
    // Selecting another node commits the in-place editor first.
    if (node != nSelect && editMode && EditorOpen()) EditorCommit(false);
    TDockableDataPan::SetNodeSelect(node);
}

// ---- sorting --------------------------------------------------------------------------------

void TTablePan::Sorting(int colId, int sortId) {
    if (fetching_) return; // the rows still arriving keep their fetch order
    // GridSorting updates the sort marks of the columns and tells whether the rows have to be
    // sorted; Ctrl alone is passed on as a flag.
    if (GridSorting(tblCols, sortCols, colId, sortId, modsNow() == gsCtrl)) Sort();
}

void TTablePan::Sort() {
    if (!tbl) return;
    // With fewer than two rows there is nothing to reorder, but selection and display are still
    // reset below.
    if (tbl->RowsCnt() >= 2) {
        TWaitCursor wait;
        TStoreSortRows rows(*tbl);
        GridSort(rows, sortCols);
    }
    // The selection is held by row position, and after sorting the same positions hold other rows.
    tblSel->DelSel();
    if (nSelect) nSelect->is_select = false;
    nSelect = nullptr;
    RebindRows();
    SelectionChanged();
}

// ---- search ---------------------------------------------------------------------------------

void TTablePan::Search(bool again) {
    // Shows the dialog unless repeating, works out scope and starting cell, and lets
    // GridSearchCells do the walk. A repeat without a text falls back to the dialog.
    if (!tbl || !TablePanSections().searcher) return;
    IGridSearcher& s = TablePanSections().searcher();
    if (s.Text().empty()) again = false;
    bool findAll = false;
    if (!again) {
        // Offers the selected range as scope when there is one; this must precede the dialog,
        // which shows the setting.
        s.SetScope(tblSel->IsRange());
        const int mr = s.ShowDlg();
        site->TakeFocus();
        // The two accepted results both start a search; 12 is the one that marks all hits instead
        // of going to the next.
        if (mr != 1 && mr != 12) return;
        findAll = mr == 12;
    }
    if (!again || s.LastTbl() != this) {
        s.SetLastTbl(this);
        const TRect g = tblSel->GetRange();
        // The range is remembered because ShowCell replaces the selection with the hit; a repeat
        // would otherwise search that one cell only. Converted to counting from 0: columns 2 to 4
        // become 1 to 3.
        lastSel = {g.left - 1, g.top - 1, g.right - 1, g.bottom - 1};
        lastFnd = {-1, -1};
    }
    const TRect whole{0, 0, dataMax.x - 1, dataMax.y - 1};
    TGridSearchScope sc;
    sc.scope = whole;
    if (s.SelRange() && lastSel.left >= 0)
        sc.scope = {std::max(0, lastSel.left), std::max(0, lastSel.top), std::min(whole.right, lastSel.right),
                    std::min(whole.bottom, lastSel.bottom)};
    sc.backward = s.SearchBack();
    sc.findAll = findAll;
    const bool earlier = lastFnd.x != -1;
    // Three possible starts: the whole scope for a first search with that option, the last hit for
    // a continued one, else the current selection.
    if (s.EntireTbl() && !again)
        sc.fromEntire = true;
    else if (earlier) {
        sc.start = {lastFnd.x - 1, lastFnd.y - 1};
        // The last hit itself is passed over, or a repeat would find it again and never advance.
        sc.skipStart = true;
    } else {
        TRect cur = tblSel->GetCurSel();
        // Without a current cell the search starts at the first one.
        if (cur.left < 1) cur = {1, 1, 1, 1};
        const TRect n{std::min(cur.left, cur.right), std::min(cur.top, cur.bottom), std::max(cur.left, cur.right),
                      std::max(cur.top, cur.bottom)};
        // A backward search starts at the far corner. For columns 2 to 4 and rows 3 to 5 it starts
        // at column 3, row 4 counted from 0, a forward one at column 1, row 2.
        sc.start = sc.backward ? TPoint{n.right - 1, n.bottom - 1} : TPoint{n.left - 1, n.top - 1};
    }
    // A selection of several parts is searched within its bounding rectangle, so cells between the
    // parts have to be filtered out. A single rectangle needs no filter.
    TGridCellFilter inSel;
    if (s.SelRange() && tblSel->arr.size() > 1)
        inSel = [&](int c, int r) { return tblSel->IsPointInSel(c + 1, r + 1); };
    std::vector<TRect> found;
    try {
        found = GridSearchCells(
            sc, [&](int c, int r, int& pos, int& len) { return s.Search(tbl->GetCell(c, r), pos, len); }, inSel);
    } catch (const std::exception& e) {
        // An error during the search, such as a pattern that cannot be used, is shown, and the
        // hits of the previous search stay marked.
        ShowError(ExceptionText(e));
        return;
    }
    // The hits count from 1 like the grid, unlike the scope given to the search, so they go to
    // ShowCell unchanged.
    fndRes = found;
    if (!found.empty() && !findAll) {
        lastFnd = {found[0].left, found[0].top};
        ShowCell(found[0].left, found[0].top, true);
        lastFnd = {found[0].left, found[0].top}; // ShowCell's selection change forgets it
    }
    Repaint();
    if (found.empty()) {
        ShowInfo(GridSearchNotFound(s.Text(), earlier, s.SelRange()));
        site->TakeFocus();
    }
}

// ---- keys -----------------------------------------------------------------------------------

void TTablePan::KeyDown(std::uint16_t key) {
    const std::uint8_t mods = modsNow();
    const bool open = EditorOpen();
    // GridKey decides what a key means from the modifiers and the edit state; the switch only
    // carries that out.
    const TGridKeyDecision d = GridKey(key, mods, editMode, open, GridPageRows(RowNodes()));
    switch (d.act) {
        case gkMove:
        case gkExtend:
            if (tbl && dataMax.x > 0 && dataMax.y > 0) {
                // The edited cell is committed before the selection leaves it.
                if (open) EditorCommit(false);
                SetSelection(GridMoveSel(tblSel->GetCurSel(), d, dataMax));
            }
            return; // the framework's own arrow scrolling would move the rows a second time
        case gkOpenEdit:
            EditorCommit(true);
            break;
        case gkCommitEdit:
            EditorCommit(false);
            break;
        case gkCancelEdit:
            if (TablePanSections().cancelEdit) TablePanSections().cancelEdit(*this);
            // Cancelling also removes the marks of the last search.
            if (!fndRes.empty()) {
                fndRes.clear();
                Repaint();
            }
            break;
        case gkCommand:
            // A command from the keyboard must not act on the cell of an earlier context menu,
            // which State and the sort commands would read from here.
            nPopup = nullptr;
            RunCommand(d.cmd);
            break;
        case gkNone:
            break;
    }
    // The navigation keys are kept from the base class even when GridKey had no use for them.
    if (key != vkLeft && key != vkRight && key != vkUp && key != vkDown && key != vkPrior && key != vkNext)
        TDockableDataPan::KeyDown(key);
}

void TTablePan::KeyChar(wchar_t ch) {
    // Characters below 32 are control characters; the others open the editor and become its first
    // input.
    if (ch >= 32 && editMode && !EditorOpen() && TablePanSections().typeChar) TablePanSections().typeChar(*this, ch);
}

void TTablePan::MouseDblClick(TMouseData& md) { TDockableDataPan::MouseDblClick(md); }

// ---- the editing section's entries ----------------------------------------------------------

bool TTablePan::EditorOpen() { return TablePanSections().isEditing && TablePanSections().isEditing(*this); }

void TTablePan::EditorPlace() {
    if (TablePanSections().placeEditor) TablePanSections().placeEditor(*this);
}

void TTablePan::EditorCommit(bool open) {
    if (TablePanSections().editCell) TablePanSections().editCell(*this, open);
}

bool TTablePan::IsModified(int x, int y) {
    // Headers are never modified, and with no pending edits the section is not asked at all.
    return x > 0 && y > 0 && !editData.empty() && TablePanSections().isModified &&
           TablePanSections().isModified(*this, x, y);
}

// The col must be 1 or more, since it indexes the store's columns as col - 1. The preview changes
// text in place; it is written back only if the preview returns true, the grid is in edit mode and
// the entry exists.
void TTablePan::ShowCellText(int col, int row) {
    if (!tbl || !TablePanSections().textPreview) return;
    std::wstring text = GridCellText(*tbl, col, row, false).text;
    const std::wstring caption =
        L"Cell Value - Row: " + std::to_wstring(row) + L"; Column: " + tbl->cols[size_t(col) - 1].colName;
    if (TablePanSections().textPreview(*this, caption, text, editMode) && editMode && TablePanSections().setCellChecked)
        TablePanSections().setCellChecked(*this, col, row, TVariant(text));
}

TColor TTablePan::MatchTextColor() { return trm ? trm->MatchColor() : clRed; }

void TTablePan::HideHint() {
    // The hint window is shared among panes, so it is hidden only when it belongs to this one.
    if (ActivePanHint && ActivePanHint->IsShown() && ActivePanHint->owner == PanWindow(this)) ActivePanHint->HideHint();
}

// ---- hints ----------------------------------------------------------------------------------

std::wstring TTablePan::HintText() const {
    if (auto* b = dynamic_cast<TPNBmpNode*>(nOver)) return b->hint; // the tool strip's buttons
    auto* c = dynamic_cast<TPCell*>(nOver);
    if (!c || !tbl) return {};
    // The sections take a pane that is not const, while hints are asked through a const method.
    auto* self = const_cast<TTablePan*>(this);
    const bool inRange = tblSel->IsRange() && tblSel->IsPointInSel(c->Col(), c->Row());
    switch (GridHintKind(c->Col(), c->Row(), inRange, c->isNull, c->isMultiline)) {
        case ghStats:
            return TablePanSections().selectionStats ? TablePanSections().selectionStats(*self) : std::wstring();
        case ghColumn:
            return c->Col() < int(tblCols.size()) ? tblCols[size_t(c->Col())].hint : std::wstring();
        case ghSelectAll:
            return L"Select All";
        case ghNull:
            return L"NULL";
        case ghMultiline:
            return kGridMultilineHint;
        case ghNone:
            break;
    }
    return {};
}

std::uint32_t TTablePan::HintStayMs() const {
    auto* c = dynamic_cast<TPCell*>(nOver);
    if (!c || !tbl) return 0;
    const bool inRange = tblSel->IsRange() && tblSel->IsPointInSel(c->Col(), c->Row());
    // Uses the same decision as HintText, so the duration fits the text being shown.
    return GridHintStayMs(GridHintKind(c->Col(), c->Row(), inRange, c->isNull, c->isMultiline));
}

// ---- commands -------------------------------------------------------------------------------

TGridState TTablePan::State() {
    // Collects what GridCommandEnabled needs into one snapshot, so the rules for commands can be
    // decided without touching the pane. Without a popup cell the popup fields keep their
    // defaults.
    TGridState s;
    if (auto* c = dynamic_cast<TPCell*>(nPopup)) {
        s.popupCol = c->Col();
        s.popupRow = c->Row();
        if (s.popupCol < int(tblCols.size())) s.popupColSort = tblCols[size_t(s.popupCol)].sort;
    }
    s.rows = dataMax.y;
    s.hasStmt = !stmText.empty();
    s.hasAssist = trm && trm->HasAssist();
    s.sameServer = s.hasAssist && tbl && EqualIdentText(trm->ServerName(), tbl->srvName);
    s.isPreview = preview > 0;
    // Exactly as many rows as the block size suggests that more exist: with a block of 100, 100
    // rows count as full and 73 do not.
    s.previewFull = tbl && previewBlock > 0 && tbl->RowsCnt() == previewBlock;
    s.hasTable = !tableName.empty();
    s.editLinkType = editLinkType;
    s.editMode = editMode;
    s.edits = int(editData.size());
    s.addedRows = tbl ? tbl->RowsAdded() : 0;
    s.clipboardText = ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    s.memTbl = memTbl;
    s.fetching = fetching_;
    return s;
}

// Tells whether a command has something to carry it out. RunCommand relies on this when it calls
// the section entries without testing them, so a new command with an entry of its own needs a case
// here.
bool TTablePan::SectionLinked(int id) const {
    const TTablePanSections& s = TablePanSections();
    switch (id) {
        case gcCopy:
            return bool(s.copyToClipboard);
        case gcSaveAs:
        case gcOpenExcel:
            return bool(s.saveToFile);
        case gcReport:
            return bool(s.showReport);
        case gcPivot:
            return bool(s.showPivot);
        case gcSearch:
        case gcSearchAgain:
            return bool(s.searcher);
        case gcEdit:
        case gcAddRow:
        case gcDeleteRows:
        case gcUndo:
        case gcSetNull:
        case gcPaste:
        case gcSaveChanges:
        case gcSaveChangesAsScript:
            return bool(s.editCommand);
        case gcRefresh:
        case gcRetrieveAll:
            return trm != nullptr;
        case gcSaveAsScript:
            return trm && trm->CanRunCommand(cmdScriptData);
        default:
            return true;
    }
}

// The table is tested first, so the state is gathered only when there is a result and a handler.
bool TTablePan::CommandEnabled(int id) { return tbl && SectionLinked(id) && GridCommandEnabled(id, State()); }

void TTablePan::PopupOnShow() {
    // Made anew each time: the user's custom commands may have changed since the last one.
    popup = std::make_unique<TPanMenu>();
    for (const TGridMenuItem& m : GridMenuItems(memTbl)) {
        if (m.id == 0) {
            popup->AddSeparator();
            continue;
        }
        std::wstring cap = m.caption;
        // The tab character separates the caption from the shortcut text.
        if (m.shortcut) cap += std::wstring(L"\t") + m.shortcut;
        TPanMenuItem* item = popup->AddItem(std::uint32_t(m.id), cap);
        if (m.image >= 0) {
            item->images = reinterpret_cast<std::uintptr_t>(TablePanImages());
            item->imageIndex = TablePanImageIndex(m.image, true);
        }
        // The sort entry carries the sort orders as a submenu; their own ids come back to
        // RunCommand.
        if (m.id == gcSort)
            for (const TGridMenuItem& s : gridSortItems)
                popup->AddSubItem(std::uint32_t(gcSort), std::uint32_t(s.id), s.caption);
    }
    for (const TGridMenuItem& m : GridMenuItems(memTbl))
        if (m.id) popup->SetItemEnabled(std::uint32_t(m.id), CommandEnabled(m.id));
    for (const TGridMenuItem& s : gridSortItems) popup->SetItemEnabled(std::uint32_t(s.id), CommandEnabled(s.id));
    popup->SetItemChecked(gcEdit, editMode);
    AddCustomCommands(*popup, L"Custom Commands", true, false);
}

void TTablePan::PopupOnClick(int mId) {
    // Custom commands get the first look at the id; what they do not claim is a command of the
    // grid.
    if (RunCustomCommandItem(mId)) return;
    RunCommand(mId);
}

void TTablePan::RunCommand(int id) {
    // Checked here again because keys arrive without passing the menu's or tool strip's disabled
    // state. Of the refused commands only gcEdit gets an explanation, and only when there is a
    // result.
    if (!CommandEnabled(id)) {
        if (id == gcEdit && tbl && TablePanSections().editRefused) TablePanSections().editRefused(*this);
        return;
    }
    TTablePanSections& sec = TablePanSections();
    switch (id) {
        case gcCopy:
            sec.copyToClipboard(*this);
            break;
        case gcSelectAll:
            // Cell 0, 0 stands for the whole grid. Its node in the header is marked selected too,
            // as a click on that corner would do.
            tblSel->SetSel(GridCellRect(0, 0, dataMax));
            if (TPRow* h = rows_.empty() ? nullptr : rows_[0])
                if (TPCell* c = h->Cell(0)) {
                    if (nSelect) nSelect->is_select = false;
                    nSelect = c;
                    c->is_select = true;
                }
            Repaint();
            SelectionChanged();
            break;
        case gcSaveAs:
            sec.saveToFile(*this, 0, L"data");
            break;
        case gcOpenExcel:
            sec.saveToFile(*this, 1, L"data");
            break;
        case gcReport:
            ShowReport(0);
            break;
        case gcPivot: {
            TWaitCursor wait;
            sec.showPivot(*this);
            break;
        }
        case gcRefresh:
        case gcRetrieveAll:
            RefreshData(id == gcRetrieveAll);
            break;
        case gcSaveAsScript:
            // A PostgreSQL connection is bound to one database, so a name in three parts,
            // database, schema and table, needs a switch first. The flag makes the end of this
            // method switch back.
            if (IsPgKind(trm->DbType())) {
                const auto parts = NameParts(tableName);
                if (parts.size() >= 3) dbSwitched_ = trm->ChangeDb(parts[0]);
            }
            trm->RunCommand(cmdScriptData, tableName);
            break;
        case gcSortOriginal:
        case gcSortAsc:
        case gcSortDesc:
            // Needs the cell the menu was opened on; column 0 has no values to sort. The sort
            // order is the distance from gcSortOriginal, so the ids must keep their order.
            if (auto* c = dynamic_cast<TPCell*>(nPopup); c && c->Col() > 0) Sorting(c->Col(), id - gcSortOriginal);
            break;
        case gcSearch:
        case gcSearchAgain:
            Search(id == gcSearchAgain);
            break;
        case gcEdit:
        case gcAddRow:
        case gcDeleteRows:
        case gcUndo:
        case gcSetNull:
        case gcPaste:
        case gcSaveChanges:
        case gcSaveChangesAsScript:
            sec.editCommand(*this, id);
            break;
        default:
            break;
    }
    // Serves both the script command and RefreshData, which set the flag when they changed the
    // database.
    if (dbSwitched_ && trm) {
        trm->RestoreDb();
        dbSwitched_ = false;
    }
    UpdateToolbar();
}

// Starts the pane's statement again through the target. The order matters: the connection is
// checked before the user is asked, and pending edits are discarded only after a yes.
void TTablePan::RefreshData(bool retrieveAll) {
    if (stmText.empty() || !trm || !tbl) return;
    if (!trm->DbConnect()) return;
    if (!editData.empty()) {
        if (AskQuestion(L"Changes in data grid will be lost.\nDo you want to continue operation?") != mb::IdYes) return;
        editData.clear();
    }
    const auto parts = NameParts(tableName);
    if (IsPgKind(trm->DbType()) && parts.size() >= 3) dbSwitched_ = trm->ChangeDb(parts[0]);
    TGridPreviewArgs a;
    a.stmText = stmText;
    a.tabCapt = parts.back();
    a.tabName = tableName;
    // Zero asks for all rows: it is passed when everything was requested or when the result was no
    // preview to begin with; else the former limit is used again.
    a.preview = retrieveAll || preview == 0 ? 0 : preview;
    a.curLine = stmLine;
    a.iconTyp = otView;
    a.refreshPan = this;
    trm->StartDataPreview(a);
}

void TTablePan::ShowReport(int action) {
    // The null stands for no pivot grid, so the report is made from the pane's table.
    if (TablePanSections().showReport) TablePanSections().showReport(*this, action, nullptr);
}

// ---- tool strip -----------------------------------------------------------------------------

namespace {

// A button of the tool strip: the command id is in menuId, and is_enable is set by UpdateToolbar.
// It neither scrolls with the rows nor takes the selection.
class TGridToolNode : public TPNBmpNode {
public:
    TGridToolNode(std::uint32_t code, TPNGroup* parent, TPNData data) : TPNBmpNode(code, parent, data) {
        // Two pixels around the picture on all sides, which is why it is drawn at an offset of 2.
        Width = Height = kToolPicSize + 4;
        canScroll = false;
        canSelect = false;
    }
    int Cmd() const { return menuId; }
    void _Paint(TPaintData&) override {
        TPaintCanvas& cv = pan->Canvas();
        const TRect r = Rect2();
        cv.brushClear = false;
        // Only an enabled button lights up under the mouse; a disabled one is painted like the
        // strip.
        cv.brushColor = is_enable && is_mOver ? RGBColor(0xD6, 0xE4, 0xF6) : pan->pnlColor;
        cv.FillRect(r);
        if (is_enable && is_mOver) {
            cv.penColor = RGBColor(0x7A, 0x9C, 0xD0);
            // Five points close the frame; the -1 keeps it inside the rectangle that was just
            // filled.
            cv.Polyline({{r.left, r.top},
                         {r.right - 1, r.top},
                         {r.right - 1, r.bottom - 1},
                         {r.left, r.bottom - 1},
                         {r.left, r.top}});
        }
        // The window's canvas is GDI's; the picture comes from the shared list.
        auto* gdi = dynamic_cast<TGdiCanvas*>(&cv);
        const int image = TablePanCommandImage(menuId, is_enable);
        if (gdi && gdi->DC() && image >= 0)
            ::ImageList_Draw(TablePanImages(), image, gdi->DC(), r.left + 2, r.top + 2, ILD_TRANSPARENT);
    }
    void SetMouseOver(bool val) override {
        is_mOver = val;
        Paint();
    }
};

class TGridToolStrip : public TPNGroup {
public:
    TGridToolStrip(std::uint32_t code, TPNGroup* parent, TPNData data) : TPNGroup(code, parent, data) {
        canScroll = false;
    }
    void AdjustRect() override {
        // The left buttons from the left edge, the right ones against the right edge.
        Height = 23;
        // The widths of the right group, whose nodes carry 1 in Data, are summed first to find
        // where it begins. In a strip 400 wide at left 0, two buttons of 20 start at 398 - 40 =
        // 358 and end at 398.
        int x = left + 2, right = left + Width - 2, nRight = 0;
        for (int i = 0; i < KidCount(); ++i)
            if (Kid(i)->Data.int_ == 1) nRight += Kid(i)->Width;
        int xr = right - nRight;
        for (int i = 0; i < KidCount(); ++i) {
            TPanNode* k = Kid(i);
            if (k->Data.int_ == 1) {
                k->Move(xr, top + 2);
                xr += k->Width;
            } else {
                k->Move(x, top + 2);
                x += k->Width;
            }
        }
    }
    void _Paint(TPaintData&) override {
        TPaintCanvas& cv = pan->Canvas();
        cv.brushClear = false;
        cv.brushColor = pan->pnlColor;
        cv.FillRect(Rect2());
        cv.penColor = RGBColor(0xE0, 0xE0, 0xE0);
        cv.Line(left, Bottom() - 1, Right(), Bottom() - 1);
        // The buttons are painted by the base class after the background, or the fill would cover
        // them.
        TPaintData pd;
        TPNGroup::_Paint(pd);
    }
};

} // namespace

void TTablePan::CreateToolbar() {
    // Put first among the children of scroll, not under root, so it keeps its place while the grid
    // moves sideways.
    auto* strip = new TGridToolStrip(pnFree, scroll, PNDataInt(0));
    strip->pan = this;
    scroll->kids.Insert(strip, 0);
    toolbar = strip;
    auto add = [&](int id, int side) {
        if (id == 0) {
            // A separator is a plain node of width 8 that carries its side as well, so AdjustRect
            // counts it in the right group.
            auto* sep = strip->AddKid<TPanNode>(pnGridTool, PNDataInt(side));
            sep->Width = 8;
            sep->Height = 1;
            sep->canScroll = false;
            sep->canSelect = false;
            return;
        }
        // A grid over a table in memory has no editing commands. The test relies on those ids
        // being gcEdit or higher.
        if (memTbl && id >= gcEdit) return;
        auto* b = strip->AddKid<TGridToolNode>(pnGridTool, PNDataInt(side));
        b->menuId = id;
        for (const TGridMenuItem& m : GridMenuItems(false))
            if (m.id == id) b->hint = m.caption;
    };
    for (int id : gridToolLeft) add(id, 0);
    if (!memTbl)
        for (int id : gridToolRight) add(id, 1);
    strip->Move(0, 0);
    strip->Width = PanelWidth();
    strip->AdjustRect();
    // The vertical bar starts below the strip, which is 23 high, with 3 pixels between them.
    if (TPanNode* v = scroll->FindKid(pnScrollV)) v->top = 26;
    UpdateToolbar();
}

void TTablePan::UpdateToolbar() {
    if (!toolbar) return;
    // Separators are not TGridToolNode, so the cast skips them.
    for (int i = 0; i < toolbar->KidCount(); ++i)
        if (auto* b = dynamic_cast<TGridToolNode*>(toolbar->Kid(i))) b->is_enable = CommandEnabled(b->Cmd());
    Repaint();
}

// ---- window ---------------------------------------------------------------------------------

std::intptr_t TTablePan::OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) {
    if (msg == wmHintStay) {
        handled = true;
        return MouseInSel() ? 1 : 0;
    }
    if (msg == WM_APP_PIVOTREPORT) {
        handled = true;
        // Only a live cookie of this process names a pivot grid; anything else is ignored.
        void* grid = CookieObject(TCookie(wPar), TPtrKind::PivotGrid);
        if (!grid)
            NoteRejectedPtr();
        else if (TablePanSections().showReport)
            TablePanSections().showReport(*this, 0, grid);
        return 0;
    }
    return TDockableDataPan::OnMessage(msg, wPar, lPar, handled);
}

void TTablePan::OnVisChange(bool visible) {
    // A hidden pane is a tab behind another or a pane on its way out: it keeps its result (a
    // tab switch must not lose it; closing frees it through Clear) and gives up the hover.
    if (!visible) {
        SetNodeOver(nullptr);
        HideHint();
    }
}

bool TTablePan::SaveData(const std::wstring& fileName, int format) {
    // False means that there is no result, that no saving entry is installed, or that the entry
    // itself reported failure.
    return tbl && TablePanSections().saveData && TablePanSections().saveData(*this, fileName, format);
}

// ---- creation -------------------------------------------------------------------------------

TTablePan* CreateTablePan(std::unique_ptr<TTableData> td, HWND parent) {
    // Without a valid parent window no pane is made, and td is freed with the parameter.
    if (!parent || !::IsWindow(parent)) return nullptr;
    try {
        auto* p = TPanWnd::Create<TTablePan>(parent, kTablePanCode, 0);
        RECT rc{};
        ::GetClientRect(parent, &rc);
        p->site->SetBounds(0, 0, rc.right - rc.left, rc.bottom - rc.top);
        p->FNoSave = true; // a child of its parent, not a placed pane
        // The table is set before the pane is shown, and OnResize runs once more afterwards to
        // match the row nodes to the shown size.
        p->SetTbl(std::move(td));
        p->Show(true);
        p->OnResize();
        return p;
    } catch (const std::exception& e) {
        // A failure is logged and returned as null instead of being thrown, so callers have to
        // test the result.
        LogWrite(L"Table pane: " + ExceptionText(e));
        return nullptr;
    }
}

TTablePan* ShowTopRows(TDBManager& dbm, const std::wstring& table, HWND parent) {
    // An empty query means that there is no such query for this kind of database. The text for
    // that case is set only if no earlier error is waiting in lastError.
    const std::wstring q = TopRowsQuery(dbm.dbType, table);
    std::unique_ptr<TTableData> td = q.empty() ? nullptr : ExecQueryTable(dbm, q, 100);
    if (q.empty() && dbm.lastError.empty())
        dbm.lastError = L"The first rows of a table cannot be read on this database.";
    TTablePan* p = td ? CreateTablePan(std::move(td), parent) : nullptr;
    // Marks the rows as those of a real table, which gives the pane the full set of menu entries.
    if (p) p->memTbl = false;
    // The warning does not depend on the pane: a message left in lastError is shown even when a
    // grid was made.
    if (!dbm.lastError.empty()) ShowWarning(dbm.lastError);
    return p;
}

} // namespace qv
