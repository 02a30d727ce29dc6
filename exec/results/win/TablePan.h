// The results grid pane: one result set (owned) painted as a virtual grid of row nodes, one per
// visible line, each holding a cell and a splitter per column; a header row, a row-number
// column, a toolbar and a popup menu. Scrolling rebinds the row nodes to other rows, so a
// million rows cost what a screenful does. What keys, clicks, sorting, searching and the
// popup do is decided in exec/results/Grid*.h; this pane carries it out.
//
// Sections. The grid is this file's (win/TablePan.cpp, win/TablePanNodes.cpp). Copy, file
// output and search (win/TablePanCopy.cpp, win/SearchInTable*) and editing
// (win/TablePanEdit.cpp) add members only in their marked sections below. The grid reaches
// them only through TablePanSections(): each section's installer (InstallTablePanCopy,
// InstallTablePanEdit, called at load as InstallExecDisplayWin is) fills its entries, so every
// branch links with the sections it holds; a command whose entry is empty is disabled.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/TableData.h"
#include "exec/results/GridLayout.h"
#include "exec/results/GridSearch.h"
#include "exec/results/TableSel.h"
#include "ui/win/DockableDataPan.h"

namespace qv {

class TDBManager;
struct TExportFormat;
class TInpEditSubclass;
class IGridTarget;
class TTablePan;
class TPRow;
class TPCell;

constexpr std::uintptr_t kTablePanCode = 20;
// Node codes of the grid.
enum : std::uint32_t { pnGridRow = pnRow, pnGridCell = 121, pnGridSplitter = 122, pnGridTool = 123 };
// The hint window asks whether to keep its hint (answered 1 while a range is selected and the
// mouse is inside it); a pivot view asks its pane to report the pivot grid (wParam: a cookie of
// kind PivotGrid, sent while the view holds it).
constexpr UINT WM_APP_PIVOTREPORT = WM_APP + 0x127;

// What the process-wide search object answers the grid (the search section implements it).
class IGridSearcher {
public:
    virtual ~IGridSearcher() = default;
    virtual const std::wstring& Text() = 0;
    virtual bool SearchBack() = 0;
    virtual bool SelRange() = 0;
    virtual bool EntireTbl() = 0;
    // Before the dialog of a new search: scope and origin both := whether a range is selected.
    virtual void SetScope(bool range) = 0;
    virtual const void* LastTbl() = 0;
    virtual void SetLastTbl(const void* pane) = 0;
    // The dialog: 1 OK, 2 Cancel, 12 find all.
    virtual int ShowDlg() = 0;
    // Whether cellText matches: sPos 1-based start, sLen length. May throw on a bad pattern.
    virtual bool Search(const std::wstring& cellText, int& sPos, int& sLen) = 0;
};

// The entries of the other sections; empty ones are not part of this build.
struct TTablePanSections {
    // copy and files
    std::function<void(TTablePan&)> copyToClipboard;
    std::function<bool(TTablePan&, const std::wstring& fileName, int fmt)> saveData;
    std::function<std::wstring(TTablePan&, int openExcel, const std::wstring& filePref)> saveToFile;
    std::function<std::wstring(TTablePan&)> selectionStats;
    std::function<void(TTablePan&)> updateStatsHint;
    std::function<IGridSearcher&()> searcher;
    // editing
    std::function<void(TTablePan&, int id)> editCommand; // gcEdit .. gcSaveChangesAsScript
    std::function<void(TTablePan&, bool open)> editCell;
    std::function<void(TTablePan&)> cancelEdit;
    std::function<void(TTablePan&)> placeEditor;
    std::function<bool(TTablePan&)> isEditing;
    std::function<bool(TTablePan&, int x, int y)> isModified;
    std::function<void(TTablePan&, wchar_t ch)> typeChar;
    std::function<bool(TTablePan&, int col, int row, const TVariant& value)> setCellChecked;
    std::function<void(TTablePan&)> editRefused; // Edit asked for a result that cannot be edited
    // the text preview of a cell (the small result windows); true when the text was changed
    std::function<bool(TTablePan&, const std::wstring& caption, std::wstring& text, bool editable)> textPreview;
    // reports and the pivot view
    std::function<void(TTablePan&, int action, void* pivotGrid)> showReport;
    std::function<void(TTablePan&)> showPivot;
    std::function<void(TTablePan&)> placePivot; // the pane was resized: the pivot view fills it again
    std::function<void(TTablePan&)> freePivot;  // the pane goes: its pivot view with it
};
TTablePanSections& TablePanSections();

// Called for a left press on any cell before the grid handles it; handled ends it.
using TGridMouseDown = std::function<void(TPanNode* sender, int aCol, int aRow, int x, int y, bool& handled)>;
// Called before a cell is drawn; the canvas brush holds the background and the colour left in
// it is used; defaultDraw false draws neither background nor text.
using TGridDrawCell = std::function<void(TPanNode* sender, TPaintCanvas& cv, const wchar_t* text, bool isWStr, int x,
                                         int y, bool& defaultDraw)>;

class TTablePan : public TDockableDataPan {
public:
    TTablePan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    ~TTablePan() override;
    std::wstring PaneClassName() const override { return L"TTablePan"; }

    // ---- grid -----------------------------------------------------------------------------
    // The framework's slots.
    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;
    void CreateParms(TPanParms& parms) override;
    void MouseDblClick(TMouseData& md) override;
    void MouseWheel(TMouseData& md) override;
    void KeyDown(std::uint16_t key) override;
    void KeyChar(wchar_t ch) override;
    void SetScroll(TPanScrollType scrollType, float scrollVal) override;
    float GetScroll(TPanScrollType scrollType) override;
    int GetScrollMax(TPanScrollType scrollType) override;
    void PopupOnShow() override;
    void PopupOnClick(int mId) override;
    void OnResize() override;
    void OnVisChange(bool visible) override;
    std::wstring HintText() const override;
    std::uint32_t HintStayMs() const override; // the selection statistics: 30 s
    void SetNodeOver(TPanNode* node) override;
    void SetNodeSelect(TPanNode* node) override;
    void SetData(std::intptr_t val) override;
    void Clear() override;
    bool CanRename() override { return true; }
    bool SaveData(const std::wstring& fileName, int format) override; // the copy section's saveData
    int GetToolType() override { return 1; }

    // Binds a result set (owned from now on; null shows nothing): selection, sort and search
    // marks reset, columns described, keys looked up for editing.
    void SetTbl(std::unique_ptr<TTableData> td);
    void Search(bool again);
    void ShowCell(int x, int y, bool doSelect);
    void SetSelection(const TRect& sel);
    void Sorting(int colId, int sortId);
    void Sort();
    bool IsModified(int x, int y); // the editing section's answer; false without it
    bool MouseInSel();
    void SelectionChanged();
    void ShowReport(int action);
    bool CommandEnabled(int id);
    TGridState State();
    // Fits column col (1-based; 0 the row numbers) to its texts; doRepaint: uncapped, repaint.
    void AutoFit(int col, bool doRepaint);
    // Row nodes bound now (the header row included) and the first shown data row (0-based).
    int RowNodes() const { return int(rows_.size()); }
    int FirstRow() const { return int(Data); }
    TPRow* RowNode(int i) const { return rows_[size_t(i)]; }
    int RowHeight() const { return charSize.y; }
    int TreeTop() const { return toolbar ? 24 : 1; }
    // Left edge (tree coordinates, before scrolling) of column col; width from tblCols.
    int ColLeft(int col) const;
    // Rebinds every row node from the first shown row (after rows were added or deleted).
    void RebindRows();
    void UpdateToolbar();
    // A result that streams: bound with its first rows, then AppendRows until it ends.
    // Meanwhile only copy, select all and search run (TGridState::fetching).
    void BeginStream() { fetching_ = true; }
    // Appends fetched row buffers to the result (the store numbers and keeps them); the row
    // count and scroll range follow, and row nodes that showed nothing yet are bound. ended: no
    // more rows come; a non-empty fetchError marks the result as broken off. False when the
    // store could not keep the rows (its fetchError says why; the rows it kept stay).
    bool AppendRows(std::vector<TRawData>&& rows, bool ended, const std::wstring& fetchError);
    bool Fetching() const { return fetching_; }
    // The tool strip across the top (result tabs; panes embedded in other forms have none).
    void CreateToolbar();
    // The editing section's editor through its entries (nothing without them).
    bool EditorOpen();
    void EditorPlace();
    void EditorCommit(bool open); // commits an open editor; open: then opens it on the selection
    // The full text of a data cell in the text preview (editable in edit mode).
    void ShowCellText(int col, int row);
    TColor MatchTextColor(); // the target's match colour, or the default
    void HideHint();
    bool hintInSel = false; // the hovered cell lies in the selected range
    bool HasTarget() const { return trm != nullptr; }
    IGridTarget* Target() const { return trm; }
    void SetTarget(void* opaqueTrm); // resolved through GridTargetResolver
    TTableData* Table() const { return tbl.get(); }
    // The source statement (empty: no refresh) and the table of a preview, as the display gave them.
    std::wstring stmText, tableName;
    int preview = 0, previewBlock = 0, stmLine = 0;

    // ---- copy, file output and search (the copy section) ------------------------------------
    std::wstring SaveToFile(int openExcel, const std::wstring& filePref);
    std::unique_ptr<TExportFormat> GetExportFormat();
    std::wstring SelectionStats();
    void UpdateStatsHint();
    void CopyToClipboard();

    // ---- editing (the editing section) ------------------------------------------------------
    void EditCell(bool open);
    void CancelEdit();
    void PlaceEditor();
    bool IsEditing();
    bool SetCellChecked(int col, int row, const TVariant& value);
    void PushUndo(int col, int row);
    void Undo();
    void RefreshRows();
    bool PasteFromClipboard();
    void SaveChanges();
    void SaveChangesAsScript();

    // ---- fields ------------------------------------------------------------------------------
    HWND msgPanWnd = nullptr;          // Messages pane of the last save
    std::unique_ptr<TTableData> tbl;   // the result shown
    std::vector<TTableCol> tblCols;    // [0] the row-number column
    std::unique_ptr<TTableSel> tblSel; // the selection
    IGridTarget* trm = nullptr;        // the editor target; null for embedded panes
    TPoint dataMax{0, 0};              // columns, rows as of the last binding or row refresh
    TTableColors clr;
    bool singleTbl = false;    // a table preview: saved files take the tab caption
    std::vector<TRect> fndRes; // matches: column, row (1-based), match start, length
    TRect lastSel{};           // scope of the current search (0-based cells)
    TPoint lastFnd{-1, -1};    // last match (1-based); x -1: start from the selection
    HWND inpEdit = nullptr;    // the in-place editor, made on first use
    bool editMode = false;
    std::shared_ptr<TInpEditSubclass> inpEditSub;        // key filter of the editor
    std::vector<std::unique_ptr<TTblEditUndo>> editData; // edits since the last save, oldest first
    TPoint editCell{0, 0};                               // cell of the editor (1-based)
    TDMLKeyLinking editLinkType = klNone;
    bool memTbl = false;          // a table held only in memory: no editing commands
    std::vector<TPoint> sortCols; // x column (1-based), y 1 asc / 2 desc; first = first key
    std::wstring repTitle, repHeader1, repHeader2, repFooter;
    void* pivotGrid = nullptr;   // the pivot view (opaque, owned), made on first use
    TPNGroup* toolbar = nullptr; // the painted tool strip (scroll layer), or null
    TGridMouseDown OnMouseDown;
    TGridDrawCell OnDrawCell;
    std::function<void(TTablePan&)> OnSelChanged;

    // Runs a command as the popup does (nothing when it is disabled).
    void RunCommand(int id);
    // The modifier keys now (gs* of exec/results/GridLayout.h); tests may replace the source.
    static std::uint8_t (*modsNow)();

private:
    void ArrangeRows();
    void RefreshData(bool retrieveAll);
    bool SectionLinked(int id) const;
    TPRow* RowOf(int row) const; // the row node showing data row row, null when not bound
    std::vector<TPRow*> rows_;
    bool fitted_ = false;
    bool fetching_ = false;
    bool dbSwitched_ = false;
};

// A table pane client-aligned on parent showing td, sized and painted; null when no pane could
// be made (td is then freed).
TTablePan* CreateTablePan(std::unique_ptr<TTableData> td, HWND parent);
// The first 100 rows of table (TopRowsQuery of the kind) in a new table pane on parent; a
// failed query is shown as a warning and gives null.
TTablePan* ShowTopRows(TDBManager& dbm, const std::wstring& table, HWND parent);

} // namespace qv
