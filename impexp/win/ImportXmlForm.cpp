/*
 * Drives one window for three jobs, import, export and transfer, all working on a single project
 * (prj) of tables and columns. The grids store no values: GridCellText reads a cell from the
 * project, and GridSetEditText writes it back and does the follow-up work that the changed field
 * needs. Structural changes end in RefreshGrids, which closes the editors, picks the current table
 * again and updates tree, buttons and warning. Prepare has to run before any other action, because
 * it sets the connections. Run blocks while messages are pumped, so the window can be closed or
 * freed under it; FAlive and FGaveUpProject tell it what still exists.
 */
#include "impexp/win/ImportXmlForm.h"

#include <algorithm>

#include "schedule/win/ScheduleWin.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/CacheRows.h"
#include "datatools/DataGenRules.h"
#include "datatools/win/DataGenForm.h"
#include "datatools/win/DgOptFrame.h"
#include "datatools/win/LogMemoWin.h"
#include "compare/DataTypeMap.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "explorer/win/SelectDialogs.h"
#include "exec/results/win/TablePan.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/win/MySysUtilsWin.h"
#include "impexp/ImpExpTables.h"
#include "impexp/XmlExport.h"
#include "impexp/win/ImpExpImages.h"
#include "impexp/XmlImport.h"
#include "impexp/XmlNames.h"
#include "module/SavedConns.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/win/DockPan.h"
#include "ui/win/IconComboBox.h"

namespace qv {

namespace {

constexpr int kMargin = 8, kBarH = 44;
// Cell backgrounds, tested by GridDrawCell in this order: header, selected, read-only,
// kUserChanged (userChanged 2), kAttention (userChanged 1, a proposed type without a direct
// conversion). kEven is what remains for even rows.
constexpr COLORREF kHeader = RGB(216, 223, 216), kSelected = RGB(192, 192, 237), kReadOnly = RGB(224, 224, 224),
                   kUserChanged = RGB(255, 255, 204), kAttention = RGB(249, 234, 255), kEven = RGB(244, 255, 244);

// One set of schedule settings serves the whole process, so the defaults are filled in only on
// first use. Schedule empties the password in it before each dialog.
TSchedulePars& ImpExpSchedule() {
    static TSchedulePars p;
    return p;
}

// The columns of an object as the server describes them; false when it is not there.
bool DescribeObject(TDBManager& dbm, const std::wstring& name, TDescArr& d) {
    // A blank name would leave the SELECT below without an object, so it counts as not there.
    if (TrimStr(name).empty()) return false;
    TNoLog quiet(dbm);
    // The columns come from describing a SELECT, so views are handled just like tables. The
    // statement is closed after success and failure alike, and a description without columns
    // counts as not found.
    const bool ok = dbm.Describe(L"SELECT * FROM " + DelimQualName(name, dbm.dbType, false), d);
    dbm.StmtClose(false);
    return ok && !d.empty();
}

// The result points into d, so it is valid only while that array lives unchanged.
const TDescRec* FindDesc(const TDescArr& d, const std::wstring& name) {
    for (const TDescRec& r : d)
        if (EqualIdentText(r.colName, name)) return &r;
    return nullptr;
}

// The foreign keys of an object as the catalogue knows them: own column, referenced table and
// column (the names as the catalogue gives them).
std::vector<TJoinSuggestion> JoinSuggestions(TAssistManager* am, const std::wstring& objPath) {
    // Looks the object up in the completion's cache and walks its join lists. Any step that fails
    // gives an empty list, so a caller cannot tell an unknown object from one without foreign
    // keys.
    std::vector<TJoinSuggestion> v;
    TAssistData ad;
    if (!am || !am->InitAssistData(ad) || !am->FindObject(objPath, ad, 0, 2) || !ad.pobj[3]) return v;
    // The lookup leaves the object in slot 3. The copy asks for its joins, with slot 4 emptied so
    // that no column or other detail narrows the request.
    TAssistData jd = ad;
    jd.qType = qtJoins;
    jd.pobj[4] = nullptr;
    const int joins = am->CacheGetData(jd);
    // CacheGetData answers with an index into the cache's lists; a value below 2 or past the end
    // is taken as no list. Each entry of the join list names, through subId, a further list
    // holding the column pairs.
    if (joins < 2 || size_t(joins) >= am->cache->obj.size()) return v;
    for (const TCacheObject& grp : am->cache->obj[size_t(joins)]) {
        if (grp.subId < 2 || size_t(grp.subId) >= am->cache->obj.size()) continue;
        for (const TCacheObject& item : am->cache->obj[size_t(grp.subId)])
            if (item.GetJoinDir() != L'P') v.push_back({item.join_col(), grp.join_reftbl(), item.join_refcol()});
    }
    return v;
}

// The catalogue's column codes of an object ("Y" nullable, "A" identity, "D"/"L" generated), by
// column name.
std::vector<std::pair<std::wstring, wchar_t>> ColumnProperties(TAssistManager* am, const std::wstring& objPath) {
    // Works like JoinSuggestions but asks for the column list. Objects that cannot be found give
    // no entries, and the caller then has only the column types to go by.
    std::vector<std::pair<std::wstring, wchar_t>> v;
    TAssistData ad;
    if (!am || objPath.empty() || !am->InitAssistData(ad) || !am->FindObject(objPath, ad, 0, 2) || !ad.pobj[3])
        return v;
    ad.qType = qtColumns;
    ad.pobj[4] = nullptr;
    const int cols = am->CacheGetData(ad);
    if (cols < 2 || size_t(cols) >= am->cache->obj.size()) return v;
    // A code up to the blank is stored as 0, meaning no code; entries without a raw record are
    // left out.
    for (const TCacheObject& co : am->cache->obj[size_t(cols)])
        if (co.raw) v.push_back({co.name(), co.raw->col_isnull > ' ' ? wchar_t(co.raw->col_isnull) : wchar_t(0)});
    return v;
}

// The object's rows, as the table grid shows them and a transfer limits them.
void TakeRowCount(TDBManager& dbm, TdgTable& t) {
    bool ok = false;
    TNoLog quiet(dbm);
    const std::wstring n =
        TrimStr(ExecQueryText(dbm, L"SELECT COUNT(*) FROM " + DelimQualName(t.objPath, dbm.dbType, false), &ok));
    int64_t v = 0;
    // Reads digits up to the first other character and holds the sum at INT32_MAX, so a count of
    // 3000000000 becomes 2147483647 and the cast to int below cannot overflow. A failed query sets
    // both counts to 0.
    for (wchar_t ch : n) {
        if (ch < L'0' || ch > L'9') break;
        v = std::min<int64_t>(v * 10 + (ch - L'0'), INT32_MAX);
    }
    t.rowCount = t.rowsToTransfer = ok ? int(v) : 0;
}

TDBManager* DbmOf(TAssistManager* am) { return am && am->dbm ? am->dbm.get() : nullptr; }
// Without a connection the kind falls back to dbPostgre, so quoting and type helpers still get a
// usable value.
TDbType KindOf(TAssistManager* am) { return am && am->dbm ? am->dbm->dbType : dbPostgre; }

// The last part of a dotted name, quoted for the kind.
std::wstring LastPartQuoted(const std::wstring& objPath, TDbType db) {
    // Callers put the destination schema in front: sales.orders with the schema archive becomes
    // archive.orders, quoted as the destination's kind needs it.
    const TStringArr parts = SplitQualName(objPath, true);
    return DelimName(parts.empty() ? objPath : parts.back(), db);
}

void DrawCellText(HDC dc, RECT r, const std::wstring& text, UINT align, bool bold) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    HFONT old = nullptr, made = nullptr;
    // The bold font is derived from the font the device context holds now, so the header keeps the
    // grid's face and size. It is selected out before it is deleted.
    if (bold) {
        LOGFONTW lf{};
        ::GetObjectW(::GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        made = ::CreateFontIndirectW(&lf);
        old = HFONT(::SelectObject(dc, made));
    }
    r.left += 4;
    r.right -= 4;
    ::DrawTextW(dc, text.c_str(), int(text.size()), &r,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
    if (made) {
        ::SelectObject(dc, old);
        ::DeleteObject(made);
    }
}

// A column's picture by its type class: number, text, any other.
int ColumnImage(const TdgColumn& c) {
    const TObjType cls = BindTypeImage(c.bindtype);
    return cls == odtNum ? iiNumberColumn : cls == odtStr ? iiTextColumn : iiOtherColumn;
}

} // namespace

// ---- the grid class -------------------------------------------------------------------------

namespace impexpgrid {

// Closes the editor and drops its text: while FSilent is set, SetEditText ignores what the grid
// hands over. Called before rows, tables or the project change, when the editor's cell may no
// longer stand for the same object.
void TDrawGrid_::HideEditorSilently() {
    if (!EditorShowing()) return;
    FSilent = true;
    HideEditor(false);
    FSilent = false;
}

TEditStyle TDrawGrid_::StyleOf(int col, int row) {
    // Row 0 is the header and never editable; neither is a row that has no table or column behind
    // it.
    if (!form || row < 1 || col < 0 || col >= LayoutCount(layout)) return esNone;
    if (columnGrid ? !form->RowColumn(row) : !form->RowTable(row)) return esNone;
    // Style codes of the layouts: 0 and 5 are plain edits (5 aligned right), 1 has an ellipsis
    // button, 2 a pick list. Check boxes (3) get no editor, since WndProc toggles them itself.
    const int style = LayoutCol(layout, col).style;
    if (style == 1) return esEllipsis;
    if (style == 2) return esPickList;
    if (style == 0 || style == 5) return esSimple;
    return esNone; // read-only and check boxes
}

void TDrawGrid_::GetEditText(int col, int row, std::wstring& text) {
    text = form ? form->GridCellText(columnGrid, col, row) : std::wstring();
}

void TDrawGrid_::SetEditText(int col, int row, const std::wstring& value) {
    // The grid hands an editor's text over when it closes (Enter, leaving it, a click elsewhere),
    // so a path is applied whole, never one keystroke at a time.
    if (FSilent || !form) return;
    form->GridSetEditText(columnGrid, col, row, value);
}

void TDrawGrid_::GetPickList(int col, int, std::vector<std::wstring>& items) {
    items = form ? form->PickList(columnGrid, col) : std::vector<std::wstring>{};
}

void TDrawGrid_::EditButtonClick() {
    if (form) form->EllipsisClick(columnGrid);
}

void TDrawGrid_::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN && form) {
        // LOWORD and HIWORD give unsigned values; the casts to short bring back the sign of a
        // coordinate outside the client area.
        const int x = short(LOWORD(m.LParam)), y = short(HIWORD(m.LParam));
        // The editor a click elsewhere closes applies its path.
        form->HiddingEditor = true;
        // The open editor is closed with its text applied before the grid handles the click.
        // Applying can change rows, layout or current table, so the clicked cell is chosen from
        // the updated grid.
        if (EditorShowing()) {
            FClosing = true;
            HideEditor(true);
            FClosing = false;
        }
        TDrawGrid::WndProc(m);
        form->HiddingEditor = false;
        int col = -1, row = -1;
        if (MouseToCell(x, y, col, row) && col >= 0 && row > 0 && col < LayoutCount(layout) &&
            LayoutCol(layout, col).style == 3) {
            const RECT r = CellRect(col, row);
            // The box that reacts is 16 by 16, centred across the cell. In a cell from 100 to 160,
            // left is 122, so x from 122 to 137 toggles the box; vertically it starts one pixel
            // below the cell's top.
            const int left = (r.left + r.right) / 2 - 8;
            if (x >= left && x < left + 16 && y >= r.top + 1 && y < r.top + 17) {
                std::wstring v;
                GetEditText(col, row, v);
                // The toggle takes the same way as typed text, so the follow-up work of
                // GridSetEditText runs too. Anything other than "Y" becomes "Y".
                form->GridSetEditText(columnGrid, col, row, v == L"Y" ? L"N" : L"Y");
                InvalidateCell(col, row);
            }
        }
        return;
    }
    // Escape drops the edited text, and the key goes no further than this.
    if (m.Msg == WM_KEYDOWN && m.WParam == VK_ESCAPE && EditorShowing()) {
        HideEditorSilently();
        m.Result = 0;
        return;
    }
    TDrawGrid::WndProc(m);
}

} // namespace impexpgrid

// ---- the window -----------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TfmImportXML);
void TfmImportXML::DefineProps(TClassBuilder<TfmImportXML>&) {}

TfmImportXML::TfmImportXML(TComponent* owner, TImpExpKind kind) : TBaseForm(owner), isExport(kind) {
    SetName(L"fmImportXML");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(909);
    SetClientHeight(604);
    // An empty project exists from the start, because several handlers wired below use prj without
    // testing it.
    prj = std::make_unique<TdgProject>();

    // Many of the positions given here are provisional: Layout computes them from the client size
    // at the end of the constructor and after each resize.
    lblWarning = NewControl<TLabel>(this, this, L"lblWarning", kMargin, 0, 600, 15, L"");
    chbFlat = NewControl<TCheckBox>(this, this, L"chbFlat", kMargin, 0, 100, 19, L"Flat Export");
    btnSchedule = NewControl<TButton>(this, this, L"btnSchedule", 0, 0, 90, 25, L"Schedule...");
    btnScript = NewControl<TButton>(this, this, L"btnScript", 0, 0, 100, 25, L"Save Script...");
    btnImport = NewControl<TButton>(this, this, L"btnImport", 0, 0, 80, 25,
                                    kind == ieImport   ? L"Import"
                                    : kind == ieExport ? L"Export"
                                                       : L"Start");
    btnImport->SetDefault(true);
    btnClose = NewControl<TButton>(this, this, L"btnClose", 0, 0, 80, 25, L"Close");

    pcMain = NewControl<TPageControl>(this, this, L"pcMain", kMargin, kMargin, 800, 540);
    tsProject = new TTabSheet(this);
    tsProject->SetName(L"tsProject");
    tsProject->SetPageControl(pcMain);
    tsProject->SetCaption(L"Project");
    tsOptions = new TTabSheet(this);
    tsOptions->SetName(L"tsOptions");
    tsOptions->SetPageControl(pcMain);
    tsOptions->SetCaption(L"Options");

    // Transfer: the two connections, the destination schema and the scope.
    gbConnections = NewControl<TGroupBox>(this, tsProject, L"gbConnections", kMargin, kMargin, 780, 80, L"Connections");
    NewControl<TLabel>(this, gbConnections, L"lblSrc", 10, 22, 120, 15, L"Source:");
    cbSrc = NewControl<TIconComboBox>(this, gbConnections, L"cbSrc", 10, 40, 360, 23);
    cbSrc->SetStyle(csDropDownList);
    NewControl<TLabel>(this, gbConnections, L"lblDst", 390, 22, 120, 15, L"Destination:");
    cbDst = NewControl<TIconComboBox>(this, gbConnections, L"cbDst", 390, 40, 200, 23);
    cbDst->SetStyle(csDropDownList);
    NewControl<TLabel>(this, gbConnections, L"lblSchema", 600, 44, 50, 15, L"Schema:");
    edSchema = NewControl<TEdit>(this, gbConnections, L"edSchema", 654, 40, 90, 21);
    btnSchema = NewControl<TButton>(this, gbConnections, L"btnSchema", 746, 39, 24, 23, L"...");
    lblScope = NewControl<TLabel>(this, tsProject, L"lblScope", kMargin, 96, 130, 15, L"Data transfer Scope:");
    cbScope = NewControl<TComboBox>(this, tsProject, L"cbScope", 140, 92, 160, 23);
    // CollectOptions hands the chosen caption as text to ScopeFromText, so new wording here must
    // also be understood there.
    for (const wchar_t* s : {L"All rows", L"Sample 100 rows", L"Sample 1,000 rows", L"Sample 10,000 rows"})
        cbScope->Items()->Add(s);

    // Import and export: the data file and its structure.
    pnlData = NewControl<TPanel>(this, tsProject, L"pnlData", 0, 0, 260, 100);
    pnlData->FBevelOuter = bvNone;
    pnlData->FShowCaption = false;
    pnlData->SetAlign(alLeft);
    lblFile =
        NewControl<TLabel>(this, pnlData, L"lblFile", kMargin, kMargin, 240, 15,
                           kind == ieImport ? L"XML/JSON File (data source):" : L"XML/JSON File (data destination):");
    edFile = NewControl<TEdit>(this, pnlData, L"edFile", kMargin, 26, 210, 21);
    btnBrowse = NewControl<TButton>(this, pnlData, L"btnBrowse", 222, 25, 28, 23, L"...");
    NewControl<TLabel>(this, pnlData, L"lblTree", kMargin, 54, 200, 15, L"Data Structure:");
    tvXML = NewControl<TTreeView>(this, pnlData, L"tvXML", kMargin, 72, 244, 400);
    tvXML->FSelectionAlwaysVisible = true;
    tvXML->SetImages(ImpExpImages());
    splData = NewControl<TSplitter>(this, tsProject, L"splData", 260, 0, 4, 100);
    splData->SetAlign(alLeft);
    lblHint =
        NewControl<TLabel>(this, tsProject, L"lblHint", 270, kMargin, 600, 15,
                           L"You can use drag-and-drop, context menus and actions to map XML nodes to tables, and "
                           L"XML element attributes and values to columns.");

    // The two grids with their row buttons.
    NewControl<TLabel>(this, tsProject, L"lblTables", 270, 28, 100, 15, L"Tables:");
    grdTables = NewControl<impexpgrid::TDrawGrid_>(this, tsProject, L"grdTables", 270, 46, 500, 180);
    lblColumns = NewControl<TLabel>(this, tsProject, L"lblColumns", 270, 236, 100, 15, L"Columns:");
    pcCols = NewControl<TPageControl>(this, tsProject, L"pcCols", 270, 254, 500, 220);
    tsCols = new TTabSheet(this);
    tsCols->SetName(L"tsCols");
    tsCols->SetPageControl(pcCols);
    tsCols->SetCaption(L"Columns");
    tsPreview = new TTabSheet(this);
    tsPreview->SetName(L"tsPreview");
    tsPreview->SetPageControl(pcCols);
    tsPreview->SetCaption(L"Data Preview");
    grdColumns = NewControl<impexpgrid::TDrawGrid_>(this, tsCols, L"grdColumns", 0, 0, 500, 200);
    grdColumns->SetAlign(alClient);
    grdColumns->columnGrid = true;
    // Both grids share one class and one set of handlers. The columnGrid flag set above decides
    // whether a row stands for a table of the project or for a column of the current table.
    for (impexpgrid::TDrawGrid_* g : {grdTables, grdColumns}) {
        g->form = this;
        // GridDrawCell paints everything, from background and lines to text and pictures, so the
        // grid's own drawing is off.
        g->FDefaultDrawing = false;
        g->SetFixedCols(0);
        g->SetRowCount(1);
        g->SetDefaultRowHeight(20);
        g->SetOptions(TGridOptions{goColSizing, goColMoving, goEditing, goThumbTracking});
        g->OnDrawCell = [this, g](TObject*, int col, int row, HDC dc, const RECT& r, TGridDrawState st) {
            GridDrawCell(g, col, row, dc, r, st);
        };
        // The new order is stored in the layout as well. Cells find their field through the layout
        // entry at their position, so without this a moved column would show and edit the field of
        // its old place.
        g->OnColumnMoved = [this, g](TObject*, int from, int to) {
            MoveLayoutColumn(g->layout, from, to);
            g->Invalidate();
        };
        g->OnColWidthsChanged = [g](TObject*) {
            // Widths are copied into the layout only when the user drags them. While
            // UpdateGridLayouts sets up the columns, the grid's interim widths would otherwise
            // overwrite the stored ones.
            if (g->FApplying) return;
            for (int i = 0; i < LayoutCount(g->layout) && i < g->ColCount(); ++i)
                LayoutCol(g->layout, i).width = g->ColWidth(i);
        };
    }
    // Selecting a row makes its table the current one, which fills the column grid. A row without
    // a table passes null and empties it.
    grdTables->OnSelectCell = [this](TObject*, int, int row, bool&) { SetCurTable(RowTable(row)); };
    btnAddTable = NewControl<TButton>(this, tsProject, L"btnAddTable", 0, 46, 90, 25, L"Add Table");
    btnDelTable = NewControl<TButton>(this, tsProject, L"btnDelTable", 0, 74, 90, 25, L"Delete Table");
    btnTblUp = NewControl<TButton>(this, tsProject, L"btnTblUp", 0, 102, 90, 25, L"Move Up");
    btnTblDown = NewControl<TButton>(this, tsProject, L"btnTblDown", 0, 130, 90, 25, L"Move Down");
    btnOpenPrj = NewControl<TButton>(this, tsProject, L"btnOpenPrj", 0, 170, 90, 25, L"Open Project...");
    btnSavePrj = NewControl<TButton>(this, tsProject, L"btnSavePrj", 0, 198, 90, 25, L"Save Project...");
    btnAddCol = NewControl<TButton>(this, tsProject, L"btnAddCol", 0, 254, 90, 25, L"Add Column");
    btnDelCol = NewControl<TButton>(this, tsProject, L"btnDelCol", 0, 282, 90, 25, L"Delete Column");
    btnColUp = NewControl<TButton>(this, tsProject, L"btnColUp", 0, 310, 90, 25, L"Move Up");
    btnColDown = NewControl<TButton>(this, tsProject, L"btnColDown", 0, 338, 90, 25, L"Move Down");
    btnRecreate = NewControl<TButton>(this, tsProject, L"btnRecreate", 0, 366, 90, 25, L"Recreate Columns");

    frmOptions = NewControl<TfrmDGOptions>(this, tsOptions, L"frmOptions", kMargin, kMargin, 560, 212);

    // The log page, over the pages while a run goes.
    pnlLog = NewControl<TPanel>(this, this, L"pnlLog", kMargin, kMargin, 800, 540);
    pnlLog->FBevelOuter = bvNone;
    pnlLog->FShowCaption = false;
    NewControl<TLabel>(this, pnlLog, L"lblLog", 0, 6, 90, 15, L"Process Log:");
    pbProgress = NewControl<TProgressBar>(this, pnlLog, L"pbProgress", 90, 4, 500, 18);
    pbProgress->SetRange(0, 1000);
    btnBack = NewControl<TButton>(this, pnlLog, L"btnBack", 600, 0, 80, 25, L"Back");
    btnStop = NewControl<TButton>(this, pnlLog, L"btnStop", 690, 0, 80, 25, L"Stop");
    memoLog = NewControl<TRichEdit>(this, pnlLog, L"memoLog", 0, 30, 800, 500);
    memoLog->FReadOnly = true;
    memoLog->FScrollBars = TMemo::ssBoth;
    memoLog->FWordWrap = false;
    pnlLog->Hide();
    tmProgress = new TTimer(this);
    // During a run the progress is read every 300 ms; ShowLogPage starts the timer, and the end of
    // a run stops it.
    tmProgress->SetInterval(300);
    tmProgress->SetEnabled(false);
    FLogMemo = std::make_unique<TRichEditLogMemo>(memoLog);

    // ---- what each kind shows ----
    const bool transfer = kind == ieTransferData;
    gbConnections->SetVisible(transfer);
    lblScope->SetVisible(transfer);
    cbScope->SetVisible(transfer);
    pnlData->SetVisible(!transfer);
    splData->SetVisible(!transfer);
    lblHint->SetVisible(kind == ieImport);
    chbFlat->SetVisible(kind == ieExport);
    // An export has no SQL script; SaveScript turns that kind away as well.
    btnScript->SetVisible(kind != ieExport);
    frmOptions->gbControl->SetVisible(kind != ieExport);
    if (kind == ieImport) frmOptions->chbStopProc->SetCaption(L"Stop Importing Data After:");
    if (transfer) frmOptions->chbStopProc->SetCaption(L"Stop Processing After:");

    // ---- events ----
    btnClose->OnClick = [this](TObject*) { Close(); };
    btnImport->OnClick = [this](TObject*) { Run(); };
    btnScript->OnClick = [this](TObject*) { SaveScript(); };
    btnSchedule->OnClick = [this](TObject*) { Schedule(); };
    btnStop->OnClick = [this](TObject*) {
        if (prj && prj->Process) prj->Process->Cancel();
        // The button stays off after one press, so the run is not asked to cancel again.
        // ShowLogPage enables it for the next run.
        btnStop->SetEnabled(false);
    };
    btnStop->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
        // Acts on the press: the run is busy, the release may come late.
        if (b == mbLeft && btnStop->Enabled()) btnStop->OnClick(btnStop);
    };
    btnBack->OnClick = [this](TObject*) { ShowLogPage(false); };
    tmProgress->OnTimer = [this](TObject*) {
        if (prj && prj->Process) pbProgress->SetPosition(prj->Process->Progress());
    };
    btnAddTable->OnClick = [this](TObject*) { AddTable(); };
    btnDelTable->OnClick = [this](TObject*) { DeleteTable(); };
    btnTblUp->OnClick = [this](TObject*) { MoveTable(-1); };
    btnTblDown->OnClick = [this](TObject*) { MoveTable(1); };
    btnAddCol->OnClick = [this](TObject*) { AddColumn(); };
    btnDelCol->OnClick = [this](TObject*) { DeleteColumn(); };
    btnColUp->OnClick = [this](TObject*) { MoveColumn(-1); };
    btnColDown->OnClick = [this](TObject*) { MoveColumn(1); };
    btnRecreate->OnClick = [this](TObject*) { RecreateColumns(); };
    pcCols->OnChange = [this](TObject*) {
        TTabSheet* at = pcCols->ActivePage();
        lblColumns->SetCaption((at ? at->Caption() : std::wstring(L"Columns")) + L":");
        // Leaving the preview page calls this with false, which destroys the preview's pane.
        ShowDataPreview(at == tsPreview);
    };
    btnOpenPrj->OnClick = [this](TObject*) {
        const TImpExpFiles& f = ImpExpFilesOf(isExport);
        TOpenDialog dlg(nullptr);
        dlg.FTitle = f.openTitle;
        dlg.FDefaultExt = f.ext;
        dlg.FFilter = f.filter;
        dlg.FOptions.Include(ofFileMustExist);
        if (dlg.Execute()) OpenProject(dlg.FFileName);
    };
    btnSavePrj->OnClick = [this](TObject*) { SaveProject(); };
    btnBrowse->OnClick = [this](TObject*) { BrowseDataFile(); };
    edFile->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_RETURN && isExport == ieImport) {
            // Clearing the key marks Enter as used up, so that it only loads the file.
            key = 0;
            LoadDataFile(TrimStr(edFile->GetText()));
        }
    };
    edFile->OnExit = [this](TObject*) {
        // Leaving the field loads a file only when the path differs from the last one tried.
        // FDataFile is set before reading, so a file that failed is not read and reported again
        // each time the field loses focus.
        if (isExport == ieImport && TrimStr(edFile->GetText()) != FDataFile && !TrimStr(edFile->GetText()).empty())
            LoadDataFile(TrimStr(edFile->GetText()));
    };
    chbFlat->OnClick = [this](TObject*) { SetFlatExport(chbFlat->Checked()); };
    cbScope->OnChange = [this](TObject*) {
        // The scope goes into the project at once, because the table grid is repainted from there.
        CollectOptions();
        grdTables->Invalidate();
        SetModified(true);
    };
    // Each connection with its database kind's picture.
    for (TIconComboBox* cb : {cbSrc, cbDst}) {
        cb->images = DbKindImages();
        cb->ImageOf = [this](int item) { return ConnKindOfItem(item); };
    }
    cbSrc->OnChange = [this](TObject*) { SourceChanged(); };
    cbDst->OnChange = [this](TObject*) { DestinationChanged(); };
    btnSchema->OnClick = [this](TObject*) {
        if (!dstAm) return;
        const std::wstring chosen = SelectDbSchema(dstAm, TrimStr(edSchema->GetText()));
        if (chosen.empty() || chosen == edSchema->GetText()) return;
        edSchema->SetText(chosen);
        // Only tables that have no destination yet get one from the new schema; destinations
        // already set stay as they are.
        for (auto& t : prj->Tables)
            if (t->name.empty()) MapTransferDestination(*t, chosen + L"." + LastPartQuoted(t->objPath, KindOf(dstAm)));
        RefreshGrids();
        SetModified(true);
    };
    // Import: nodes dragged from the tree onto the grids become tables and columns.
    tvXML->OnStartDrag = [this](TTreeNode* n) {
        // The dragged node is selected first, because the drop handlers work on the tree's
        // selected node and not on the drag's source.
        if (n) tvXML->SetSelected(n);
        if (isExport != ieTransferData) tvXML->BeginDrag(true);
    };
    grdTables->OnDragOver = [this](TObject*, TObject* src, int, int, TDragState, bool& accept) {
        const TDataNode* n = SelectedDataNode();
        // Only an element can become a table. Dropping on the column grid takes any node but needs
        // a current table.
        accept = isExport == ieImport && src == tvXML && n && n->kind == dnElement;
    };
    grdTables->OnDragDrop = [this](TObject*, TObject*, int, int) { AddTable(); };
    grdColumns->OnDragOver = [this](TObject*, TObject* src, int, int, TDragState, bool& accept) {
        accept = isExport == ieImport && src == tvXML && SelectedDataNode() && FcurTbl;
    };
    grdColumns->OnDragDrop = [this](TObject*, TObject*, int, int) { AddColumn(); };
    tvXML->OnDragOver = [this](TObject*, TObject* src, int x, int y, TDragState, bool& accept) {
        accept = false;
        if (isExport != ieExport || src != tvXML) return;
        TTreeNode* from = tvXML->Selected();
        TTreeNode* to = tvXML->NodeAt(POINT{x, y});
        if (!from || !to || from == to) return;
        // Climbs from the target to the root. Moving a node below one of its own descendants would
        // make its path contain itself.
        for (TTreeNode* at = to; at; at = at->Parent())
            if (at == from) return; // not into its own subtree
        // Pictures 0 and 3 are iiElement and iiTable, so any other picture marks a column. A
        // column may only move among its siblings, which changes its order; an element or table
        // may move below another one, but not in a flat export, which has no nesting.
        const bool fromCol = from->ImageIndex != 0 && from->ImageIndex != 3;
        const bool toCol = to->ImageIndex != 0 && to->ImageIndex != 3;
        accept = fromCol ? toCol && from->Parent() == to->Parent() : !toCol && !chbFlat->Checked();
    };
    tvXML->OnDragDrop = [this](TObject*, TObject*, int x, int y) {
        DropExportNode(tvXML->Selected(), tvXML->NodeAt(POINT{x, y}));
    };

    // The grids' and the tree's menus.
    auto item = [this](TMenuItem* parent, const wchar_t* caption, std::function<void()> run,
                       std::function<bool()> enabled = nullptr) {
        // Adds the entry to its menu at once and returns it with its test, which the popup handler
        // evaluates each time the menu opens.
        auto* it = new TMenuItem(this);
        it->FCaption = caption;
        if (run) it->OnClick = [run](TObject*) { run(); };
        parent->Add(it);
        return std::pair<TMenuItem*, std::function<bool()>>{it, enabled};
    };
    auto popup = [this](TWinControl* on, TPopupMenu* menu,
                        std::vector<std::pair<TMenuItem*, std::function<bool()>>> states, std::function<bool()> shown) {
        // The request is marked as handled before the test, so no default menu appears where this
        // one is not shown.
        on->OnContextPopup = [this, on, menu, states, shown](TObject*, TPoint, bool& handled) {
            handled = true;
            if (shown && !shown()) return;
            for (const auto& [it, enabled] : states) it->FEnabled = !enabled || enabled();
            POINT pt{};
            ::GetCursorPos(&pt);
            menu->Popup(pt.x, pt.y, Handle());
        };
    };
    auto* mnuTables = new TPopupMenu(this);
    {
        TMenuItem* r = mnuTables->Items();
        // The calls to item add entries as they are evaluated; a braced list is evaluated from
        // left to right, so the menu has the order written here.
        popup(grdTables, mnuTables,
              {item(
                   r, L"Move Up", [this] { MoveTable(-1); }, [this] { return grdTables->Row() > 1; }),
               item(
                   r, L"Move Down", [this] { MoveTable(1); }, [this] { return grdTables->Row() - 1 < prj->Last(); }),
               item(r, L"-", nullptr), item(r, L"Add", [this] { AddTable(); }),
               item(
                   r, L"Delete", [this] { DeleteTable(); }, [this] { return FcurTbl != nullptr; })},
              nullptr);
    }
    auto* mnuColumns = new TPopupMenu(this);
    {
        TMenuItem* r = mnuColumns->Items();
        auto hasTable = [this] { return FcurTbl != nullptr; };
        std::vector<std::pair<TMenuItem*, std::function<bool()>>> states = {
            item(
                r, L"Move Up", [this] { MoveColumn(-1); }, [this] { return grdColumns->Row() > 1; }),
            item(
                r, L"Move Down", [this] { MoveColumn(1); },
                [this] { return FcurTbl && grdColumns->Row() - 1 < FcurTbl->Last(); }),
            item(r, L"-", nullptr),
            item(
                r, L"Add", [this] { AddColumn(); }, hasTable),
            item(
                r, L"Delete", [this] { DeleteColumn(); }, [this] { return RowColumn(grdColumns->Row()) != nullptr; }),
            item(
                r, L"Recreate", [this] { RecreateColumns(); }, hasTable)};
        if (kind == ieExport) {
            states.push_back(item(r, L"-", nullptr));
            auto attrs = item(r, L"Attributes", nullptr, [this] { return FcurTbl && !chbFlat->Checked(); });
            states.push_back(attrs);
            states.push_back(item(
                attrs.first, L"Select All Columns", [this] { SetAllAttributes(true); }, hasTable));
            states.push_back(item(
                attrs.first, L"Unselect All Columns", [this] { SetAllAttributes(false); }, hasTable));
        }
        popup(grdColumns, mnuColumns, states, nullptr);
    }
    auto* mnuTree = new TPopupMenu(this);
    {
        TMenuItem* r = mnuTree->Items();
        popup(tvXML, mnuTree,
              {item(
                   r, L"Add Table", [this] { AddTable(); },
                   [this] { return SelectedDataNode() && SelectedDataNode()->kind == dnElement; }),
               item(
                   r, L"Add Column", [this] { AddColumn(); }, [this] { return FcurTbl && SelectedDataNode(); })},
              [this] { return isExport == ieImport; });
    }

    OnResize = [this](TObject*) { Layout(); };
    OnCloseQuery = [this](TObject*, bool& can) {
        can = true;
        // A project that has no file closes without a question. With "Yes" the result of
        // SaveProject decides, so a failed save keeps the window open.
        if (prj->fileName.empty() || !Modified()) return;
        const int answer = MsgBox(L"Project settings have been modified. Would you like to save changes?", L"Confirm",
                                  MB_ICONQUESTION | MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            can = false;
        else if (answer == IDYES)
            can = SaveProject(prj->fileName);
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        if (FRunning && prj && prj->Process) {
            // The run goes on to its next step, which frees the project.
            prj->Process->Halt();
            // The project takes a share of the connection clone, so the run's connection outlives
            // this window. Ownership is then given up: the run frees the project, and the window
            // must not delete it.
            prj->FKeepAlive = initAm;
            (void)prj.release();
            FGaveUpProject = true;
            // The editors and the current table refer to the project just given up, so they are
            // dropped before another message can reach them.
            grdTables->HideEditorSilently();
            grdColumns->HideEditorSilently();
            FcurTbl = nullptr;
        }
        CloseForm(a);
    };
    InitForm(nullptr, ImpExpTitle(kind), bfSaveState);
    Layout();
    pnlData->SetWidth(260);
}

TfmImportXML::~TfmImportXML() {
    *FAlive = false;
    // The preview goes first, since it shows rows obtained through the manager, for an import also
    // from the project, and both are let go below.
    if (tabPan) DestroyPaneWindow(tabPan);
    tabPan = nullptr;
    if (FGaveUpProject) (void)prj.release();
    prj.reset();
    initAm.reset();
}

// The options frame keeps its own flag, so changes there count without passing through
// SetModified.
bool TfmImportXML::Modified() const { return FModified || (frmOptions && frmOptions->Modified()); }

void TfmImportXML::SetModified(bool v) {
    FModified = v;
    // Clearing has to reset the frame's flag too, otherwise Modified would go on answering true
    // after a save.
    if (!v && frmOptions) frmOptions->SetModified(false);
}

TBaseForm::TToolInfo TfmImportXML::GetToolInfo() {
    TToolInfo t;
    t.cmd = isExport == ieImport ? cmdImportXml : isExport == ieExport ? cmdExportXml : cmdTransferData;
    if (isExport != ieTransferData) {
        // The connection text is fetched once and kept until the source changes. A transfer has
        // two connections and reports none.
        if (FConnInfo.empty() && am) FConnInfo = am->GetConnInfo(true, nullptr);
        t.connInfo = FConnInfo;
    }
    t.fileName = prj ? prj->fileName : L"";
    return t;
}

void TfmImportXML::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    // Room is left below the pages for the warning line and the button bar. A client height of 604
    // gives pages of 604 - 44 - 8 - 20 = 532, the warning at 544 and the buttons at 570.
    const int pageH = std::max(100, h - kBarH - kMargin - 20);
    pcMain->SetBounds(kMargin, kMargin, std::max(100, w - 2 * kMargin), pageH);
    pnlLog->SetBounds(kMargin, kMargin, std::max(100, w - 2 * kMargin), pageH);
    const int by = h - 34;
    lblWarning->SetBounds(kMargin, pageH + kMargin + 4, std::max(100, w - 2 * kMargin), 15);
    chbFlat->SetBounds(kMargin, by + 3, 100, 19);
    btnClose->SetBounds(w - kMargin - 80, by, 80, 25);
    btnImport->SetBounds(w - kMargin - 166, by, 80, 25);
    btnScript->SetBounds(w - kMargin - 272, by, 100, 25);
    // Where the script button is hidden, this one moves 106 to the right and takes its place (100
    // wide and a gap of 6).
    btnSchedule->SetBounds(w - kMargin - (btnScript->Visible() ? 368 : 262), by, 90, 25);
    const int rw = pnlLog->ClientWidth(), rh = pnlLog->ClientHeight();
    btnStop->SetBounds(rw - 80, 0, 80, 25);
    btnBack->SetBounds(rw - 166, 0, 80, 25);
    pbProgress->SetBounds(90, 4, std::max(50, rw - 270), 18);
    memoLog->SetBounds(0, 30, rw, std::max(50, rh - 30));

    const int pw = tsProject->ClientWidth(), ph = tsProject->ClientHeight();
    int left = kMargin, top = kMargin;
    if (isExport == ieTransferData) {
        gbConnections->SetBounds(kMargin, kMargin, pw - 2 * kMargin, 76);
        const int half = gbConnections->ClientWidth() / 2;
        cbSrc->SetBounds(10, 40, half - 20, 23);
        // The right half is shared by the destination list and the schema field. In a client width
        // of 780, half is 390 and the list gets (780 - 10 - 398) / 2 - 30 = 156.
        const int dstW = std::max(60, (gbConnections->ClientWidth() - 10 - (half + 8)) / 2 - 30);
        cbDst->SetBounds(half + 8, 40, dstW, 23);
        if (auto* l = dynamic_cast<TLabel*>(FindComponent(L"lblDst"))) l->SetBounds(half + 8, 22, 120, 15);
        if (auto* l = dynamic_cast<TLabel*>(FindComponent(L"lblSchema"))) l->SetBounds(half + 16 + dstW, 44, 50, 15);
        edSchema->SetBounds(half + 70 + dstW, 40, std::max(40, gbConnections->ClientWidth() - (half + 70 + dstW) - 40),
                            21);
        btnSchema->SetBounds(gbConnections->ClientWidth() - 36, 39, 26, 23);
        lblScope->SetBounds(kMargin, 96, 130, 15);
        cbScope->SetBounds(140, 92, 160, 23);
        top = 124;
    } else {
        // The grids start behind the data panel, the 4 wide splitter and a margin, so a panel of
        // 260 puts them at 272.
        left = pnlData->Width() + 4 + kMargin;
        const int dw = pnlData->ClientWidth(), dh = pnlData->ClientHeight();
        edFile->SetBounds(kMargin, 26, std::max(60, dw - kMargin - 36), 21);
        btnBrowse->SetBounds(dw - 32, 25, 28, 23);
        tvXML->SetBounds(kMargin, 72, std::max(60, dw - kMargin - 2), std::max(60, dh - 80));
        if (isExport == ieImport) {
            lblHint->FWordWrap = true;
            lblHint->SetBounds(left, 4, std::max(100, pw - left - kMargin), 30);
            top = 36;
        }
    }
    // The 124 held back are the column of row buttons: a gap of 8, buttons of 110 and 6 to the
    // edge.
    const int gridW = std::max(150, pw - left - 124);
    const int avail = std::max(200, ph - top - kMargin);
    // Tables get two fifths of the height less 20 for the labels: of 500 available they take 180.
    // The minimums keep sizes positive in a very small window.
    const int tablesH = std::max(80, avail * 2 / 5 - 20);
    if (auto* l = dynamic_cast<TLabel*>(FindComponent(L"lblTables"))) l->SetBounds(left, top, 100, 15);
    grdTables->SetBounds(left, top + 18, gridW, tablesH);
    const int colTop = top + 18 + tablesH + 8;
    lblColumns->SetBounds(left, colTop, 200, 15);
    pcCols->SetBounds(left, colTop + 18, gridW, std::max(60, ph - colTop - 18 - kMargin));
    // The preview's pane is not aligned by its parent, so it is sized here by hand.
    if (tabPan) {
        tabPan->site->SetBounds(0, 0, tsPreview->ClientWidth(), tsPreview->ClientHeight());
        tabPan->OnResize();
    }
    const int bx = left + gridW + 8;
    int y = top + 18;
    for (TButton* b : {btnAddTable, btnDelTable, btnTblUp, btnTblDown}) {
        b->SetBounds(bx, y, 110, 25);
        y += 28;
    }
    y += 8;
    for (TButton* b : {btnOpenPrj, btnSavePrj}) {
        b->SetBounds(bx, y, 110, 25);
        y += 28;
    }
    // The column buttons start level with the column grid, or lower if the table buttons reach
    // further down.
    y = std::max(colTop + 18, y + 8);
    for (TButton* b : {btnAddCol, btnDelCol, btnColUp, btnColDown, btnRecreate}) {
        b->SetBounds(bx, y, 110, 25);
        y += 28;
    }
}

void TfmImportXML::Prepare(TAssistManager& src, ISavedConns* conns) {
    // Held as a shared pointer so that a running project can keep the clone alive after the window
    // is gone.
    initAm = std::shared_ptr<TAssistManager>(src.Clone(false).release());
    savedConns = conns;
    // Plain pointers that own nothing. For an import, am is the receiving connection; for a
    // transfer it is the source and dstAm the destination, and both can later point to the
    // managers of saved connections.
    am = dstAm = initAm.get();
    // The defaults depend on the database kind, so am has to be set first, and the options frame
    // is filled only after the project has its defaults.
    prj->SetDefOptions(KindOf(am));
    if (isExport == ieExport) prj->dateFmt = L"yyyy-MM-dd";
    if (isExport == ieTransferData) prj->errProcType = 3;
    frmOptions->SetProjectOptions(*prj);
    pcMain->SetActivePage(tsProject);
    FillConnectionLists();
    UpdateGridLayouts(true);
    RefreshGrids();
    UpdateCaption();
    // Comes last, so that filling the controls does not count as a change by the user.
    SetModified(false);
}

void TfmImportXML::FillConnectionLists() {
    // The opener's connection first, then the saved connections, each with its kind's picture.
    for (TComboBox* cb : {static_cast<TComboBox*>(cbSrc), static_cast<TComboBox*>(cbDst)}) {
        cb->Items()->Clear();
        // The opener's entry exists only while it is connected, and then it shifts the saved
        // connections by one. ConnKindOfItem and ConnOfItem repeat this test to turn an item back
        // into a connection.
        if (initAm->dbm && initAm->dbm->hasConn) {
            const std::wstring caption = initAm->GetConnName();
            cb->Items()->Add(caption.empty() ? std::wstring(L"Current shared connection") : caption + L" (Current)");
        }
        if (savedConns)
            for (int i = 0; i < savedConns->Count(); ++i)
                if (TConnectPref* p = savedConns->Pref(i)) cb->Items()->Add(p->Caption());
        if (cb->Items()->Count() > 0) cb->SetItemIndex(0);
    }
    srcConnIdx = dstConnIdx = 0;
}

int TfmImportXML::ConnKindOfItem(int i) const {
    if (i < 0) return -1;
    const bool current = initAm && initAm->dbm && initAm->dbm->hasConn;
    if (current && i == 0) return int(KindOf(initAm.get()));
    // Undoes the shift of the opener's entry: with it in the list, item 3 is saved connection 2.
    if (current) --i;
    TConnectPref* p = savedConns && i < savedConns->Count() ? savedConns->Pref(i) : nullptr;
    return p ? int(p->dbType) : -1;
}

TAssistManager* TfmImportXML::ConnOfItem(TComboBox* cb) {
    int i = cb->ItemIndex();
    if (i < 0) return nullptr;
    const bool current = initAm && initAm->dbm && initAm->dbm->hasConn;
    if (current && i == 0) return initAm.get();
    // The same shift as in ConnKindOfItem; the two must stay in step, or the picture would belong
    // to another connection than the one used.
    if (current) --i;
    if (!savedConns) return nullptr;
    TDbSession* s = savedConns->Session(i);
    return s ? TAssistManager::OfSession(s) : nullptr;
}

void TfmImportXML::SourceChanged() {
    TAssistManager* c = ConnOfItem(cbSrc);
    if (!c || c == am) return;
    if (!c->dbm || !c->dbm->hasConn) {
        // A connection that is not open is refused, and the list goes back to the last one
        // accepted.
        cbSrc->SetItemIndex(srcConnIdx);
        return;
    }
    am = c;
    srcConnIdx = cbSrc->ItemIndex();
    // The kept text describes the former source; emptied, it is fetched anew when next needed.
    FConnInfo.clear();
    // Goes backwards, because deleting a table moves the later ones down. Tables the new source
    // does not have are removed, and FcurTbl is cleared before its table is freed.
    for (int i = prj->Last(); i >= 0; --i) {
        TDescArr d;
        if (!DescribeObject(*am->dbm, prj->Items(i)->objPath, d)) {
            if (FcurTbl == prj->Items(i)) FcurTbl = nullptr;
            prj->DeleteTable(prj->Items(i));
        }
    }
    RefreshGrids();
}

void TfmImportXML::DestinationChanged() {
    TAssistManager* c = ConnOfItem(cbDst);
    if (!c || c == dstAm) return;
    if (!c->dbm || !c->dbm->hasConn) {
        cbDst->SetItemIndex(dstConnIdx);
        return;
    }
    dstAm = c;
    dstConnIdx = cbDst->ItemIndex();
    // Destinations already chosen are matched by the same name against the new database. Since the
    // name does not change, columns the user set by hand are kept.
    for (auto& t : prj->Tables)
        if (!t->name.empty()) MapTransferDestination(*t, t->name);
    RefreshGrids();
}

void TfmImportXML::UpdateCaption() {
    std::wstring s =
        ImpExpTitle(isExport) + L" - " + (prj->fileName.empty() ? std::wstring(L"New Project") : prj->fileName);
    if (isExport != ieTransferData && am) s += L" (" + am->GetConnName() + L")";
    SetCaption(s);
}

void TfmImportXML::CollectOptions() {
    frmOptions->GetProjectOptions(*prj);
    prj->dtScope = ScopeFromText(cbScope->GetText());
    if (isExport == ieTransferData) {
        auto caption = [](TAssistManager* c) { return c ? c->GetConnName() : std::wstring(); };
        // Connections are stored by name; ApplyProjectToWindow looks the names up in the lists
        // when the project is opened again.
        prj->SetOption(L"srcconn", caption(am));
        prj->SetOption(L"dstconn", caption(dstAm));
        prj->SetOption(L"dstsch", TrimStr(edSchema->GetText()));
    }
}

void TfmImportXML::ApplyProjectToWindow() {
    frmOptions->SetProjectOptions(*prj);
    if (isExport != ieTransferData) return;
    cbScope->SetText(ScopeText(prj->dtScope));
    auto select = [](TComboBox* cb, const std::wstring& name) {
        if (name.empty()) return false;
        for (int i = 0; i < cb->Items()->Count(); ++i) {
            std::wstring item = cb->Items()->Get(i);
            // The project stores the plain name, so the list's suffix of 10 characters is cut
            // before comparing, and only at the end: "Sales (Current)" matches a stored "Sales".
            const size_t cur = item.rfind(L" (Current)");
            if (cur != std::wstring::npos && cur + 10 == item.size()) item.resize(cur);
            if (EqualIdentText(item, name)) {
                cb->SetItemIndex(i);
                return true;
            }
        }
        return false;
    };
    // The handlers are called directly so that am and dstAm follow the new items. A name that is
    // not in the list leaves the connection as it is.
    if (select(cbSrc, prj->Option(L"srcconn"))) SourceChanged();
    if (select(cbDst, prj->Option(L"dstconn"))) DestinationChanged();
    edSchema->SetText(prj->Option(L"dstsch"));
}

void TfmImportXML::OpenProject(const std::wstring& fileName) {
    auto loaded = std::make_unique<TdgProject>();
    std::wstring error;
    try {
        if (!loaded->LoadFromFile(fileName, ImpExpFilesOf(isExport).target, &error)) {
            ShowError(error);
            loaded = std::make_unique<TdgProject>();
        }
    } catch (const std::exception& e) {
        ShowError(L"An error occured while loading project data. " + ExceptionText(e));
        loaded = std::make_unique<TdgProject>();
    }
    // Open editors and FcurTbl refer to the old project, so they are dropped before it is
    // replaced.
    grdTables->HideEditorSilently();
    grdColumns->HideEditorSilently();
    FcurTbl = nullptr;
    prj = std::move(loaded);
    // The back pointers of the tables are set to the project the window now owns.
    for (auto& t : prj->Tables) t->FProject = prj.get();
    prj->fileName = fileName;
    ApplyProjectToWindow();
    if (isExport == ieExport) RebuildExportTree();
    // Nodes can be marked only when a data file is loaded; a project opened before its file gets
    // its marks when LoadDataFile refreshes the grids.
    if (isExport == ieImport && !FDataBytes.empty()) MarkMappedNodes();
    UpdateGridLayouts(true);
    RefreshGrids();
    UpdateCaption();
    SetModified(false);
}

// Returns false when the dialog is cancelled or writing fails; closing the window and scheduling
// rely on that to stop.
bool TfmImportXML::SaveProject(const std::wstring& fileName) {
    std::wstring file = fileName;
    const TImpExpFiles& f = ImpExpFilesOf(isExport);
    if (file.empty()) {
        TSaveDialog dlg(nullptr);
        dlg.FTitle = f.saveTitle;
        dlg.FDefaultExt = f.ext;
        dlg.FFilter = f.filter;
        dlg.FFileName = prj->fileName;
        dlg.FOptions.Include(ofOverwritePrompt);
        if (!dlg.Execute()) return false;
        file = dlg.FFileName;
    }
    // Options live in the controls until now, so they are gathered before the project is written.
    CollectOptions();
    try {
        prj->SaveToFile(file, f.target);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    UpdateCaption();
    SetModified(false);
    return true;
}

// ---- data file and structure ---------------------------------------------------------------

bool TfmImportXML::BrowseDataFile() {
    if (isExport == ieTransferData) return false;
    const wchar_t* filter = L"XML Files(*.xml)|*.xml|JSON Files(*.json)|*.json|All Files(*.*)|*.*";
    if (isExport == ieImport) {
        TOpenDialog dlg(nullptr);
        dlg.FTitle = L"Open XML File";
        dlg.FDefaultExt = L"xml";
        dlg.FFilter = filter;
        dlg.FOptions.Include(ofFileMustExist);
        if (!dlg.Execute()) return false;
        // True means that a file was chosen, even if reading it failed; the error has then been
        // shown already, and the window stays open for another choice.
        LoadDataFile(dlg.FFileName);
        return true;
    }
    TSaveDialog dlg(nullptr);
    dlg.FTitle = L"Save to XML File";
    dlg.FDefaultExt = L"xml";
    dlg.FFilter = filter;
    dlg.FOptions.Include(ofOverwritePrompt);
    if (!dlg.Execute()) return false;
    // An export only notes the name here; the run writes the file.
    edFile->SetText(dlg.FFileName);
    SetModified(true);
    return true;
}

namespace {

void AddTreeNodes(TTreeView* tv, TTreeNode* parent, TDataNode& n) {
    TTreeNode* tn = tv->AddChild(parent, n.text);
    // The tree points into the structure held by FData, so it must be cleared before that
    // structure is replaced.
    tn->Data = &n;
    // The node kind serves directly as picture index, so the kinds must keep the order of the
    // first entries of TImpExpImage.
    tn->ImageIndex = int(n.kind);
    for (auto& c : n.children) AddTreeNodes(tv, tn, *c);
}

} // namespace

bool TfmImportXML::LoadDataFile(const std::wstring& fileName) {
    // Goes back to the column page first, and the handler closes the preview, which would
    // otherwise still show rows of the former file.
    if (pcCols->ActivePage() != tsCols) {
        pcCols->SetActivePage(tsCols);
        pcCols->OnChange(pcCols);
    }
    edFile->SetText(fileName);
    FDataFile = fileName;
    const size_t dot = fileName.rfind(L'.');
    // Only the extension decides on JSON; a file with any other ending, or none, is read as XML.
    const bool json = dot != std::wstring::npos && EqualAsciiText(fileName.substr(dot + 1), L"json");
    std::string bytes;
    TDataStructure s;
    try {
        if (!LoadFileBytes(fileName, bytes)) throw std::runtime_error(EncodeUtf8(L"Cannot load file " + fileName));
        // Read into locals, so a JSON file that cannot be parsed leaves the tree, the loaded data
        // and the mapping as they were.
        s = LoadDataStructure(bytes, json);
    } catch (const std::exception& e) {
        ShowError(json ? L"Invalid JSON file " + fileName + L". " + ExceptionText(e)
                       : std::wstring(L"Invalid XML file."));
        if (!json) {
            // A malformed XML file empties the mapping; the tables' own data are not touched.
            tvXML->Clear();
            FData = {};
            FDataBytes.clear();
            FcurTbl = nullptr;
            while (prj->Last() >= 0) prj->DeleteTable(prj->Items(prj->Last()));
            RefreshGrids();
        }
        return false;
    }
    // The order matters: the nodes point into the old FData, so the tree is emptied before the new
    // structure is moved in.
    tvXML->Clear();
    FData = std::move(s);
    FDataBytes = std::move(bytes);
    if (FData.root) AddTreeNodes(tvXML, nullptr, *FData.root);
    for (int i = 0; i < tvXML->TopCount(); ++i) tvXML->TopItem(i)->Expand(true);
    // A file marked as own brings its own tables: the present mapping is discarded, and each table
    // made from the file is then looked up in the database.
    if (FData.own) {
        FcurTbl = nullptr;
        while (prj->Last() >= 0) prj->DeleteTable(prj->Items(prj->Last()));
        std::wstring error;
        try {
            AddOwnFileTables(*prj, FDataBytes, json, KindOf(am), &error);
        } catch (const std::exception& e) {
            error = ExceptionText(e);
        }
        if (!error.empty()) ShowError(error);
        for (auto& t : prj->Tables) MatchTableObject(*t);
    } else {
        // For other files the mapping stays, but rows read from the former file are dropped. If
        // even one table's path is missing in the new structure, the user is asked, and any answer
        // but yes keeps the mapping.
        bool missing = false;
        for (auto& t : prj->Tables) {
            t->ResetData();
            missing = missing || !FindNodeByPath(FData.root.get(), t->name);
        }
        if (missing &&
            AskQuestion(L"The current data mapping does not match XML structure of the loaded file.\r\nDo you want to "
                        L"reset it?") == IDYES) {
            FcurTbl = nullptr;
            while (prj->Last() >= 0) prj->DeleteTable(prj->Items(prj->Last()));
        }
    }
    RefreshGrids();
    SetCaption(L"Import Data from " + std::wstring(json ? L"JSON" : L"XML") + L" Schema - " + fileName);
    return true;
}

void TfmImportXML::ReadDataIntoTables(TdgTable* only, bool detectTypes) {
    // Works on the bytes kept from loading, not on the file. A null table reads them all. Errors
    // are shown here and not passed on, so callers check what was read.
    if (FDataBytes.empty()) return;
    try {
        ImportDataNodes(DbmOf(am), *prj, FDataBytes, FData.json, only, detectTypes, nullptr);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

void TfmImportXML::MatchTableObject(TdgTable& t) {
    TDBManager* dbm = DbmOf(am);
    TDescArr d;
    // Here invalid means that the database has no such object. The columns then keep their names
    // and types for a table that is still to be made.
    t.invalid = !dbm || !DescribeObject(*dbm, t.objPath, d);
    if (t.invalid) return;
    for (auto& c : t.Columns) {
        const TDescRec* r = FindDesc(d, c->name);
        if (!r) {
            // A nested value has a path, so it is tried once more with underscores: address/city
            // also finds the column address_city.
            std::wstring alt = c->lookupCol;
            std::replace(alt.begin(), alt.end(), L'/', L'_');
            r = FindDesc(d, alt);
        }
        if (!r) {
            if (c->keys == L'P' || c->keys == L'F') continue; // the keys the nesting made
            // Any other column without a counterpart loses its name and type and is skipped by the
            // run.
            c->name.clear();
            c->datatype.clear();
            c->genType = gtSkip;
            continue;
        }
        // Takes over the spelling, type, key and nullability of the database, which replace what
        // was guessed from the data. Names are cut at 64 characters.
        c->name = r->colName.substr(0, 64);
        c->SetType(r->typeName, dbm->dbType);
        c->genType = gtData;
        c->keys = r->col_key;
        c->not_null = r->col_isnull == L'N';
    }
}

TDataNode* TfmImportXML::SelectedDataNode() const {
    TTreeNode* n = tvXML->Selected();
    // Answers only for an import. In an export the same Data field holds tables and columns, so
    // the cast would be wrong there.
    return n && isExport == ieImport ? static_cast<TDataNode*>(n->Data) : nullptr;
}

void TfmImportXML::MarkMappedNodes() {
    if (isExport != ieImport) return;
    std::function<void(TTreeNode*)> mark = [&](TTreeNode* n) {
        auto* dn = static_cast<TDataNode*>(n->Data);
        int image = dn ? int(dn->kind) : 0, overlay = 0;
        const std::wstring p = dn ? NodePath(*dn, false) : n->Text;
        // A node whose path is a table's own gets the table picture; a node below a table is
        // compared with the columns that the table reads.
        for (auto& t : prj->Tables) {
            if (EqualIdentText(p, t->name) && dn && dn->kind == dnElement) {
                image = 3;
                continue;
            }
            if (!IsPathPrefix(t->name, p)) continue;
            // What follows the table's path and one slash is the column's path: for table a/b, the
            // node a/b/c leaves c.
            const std::wstring rest = p.substr(t->name.size() + 1);
            for (auto& c : t->Columns)
                if (EqualIdentText(c->lookupCol, rest)) {
                    image = ColumnImage(*c);
                    overlay = dn && dn->kind == dnAttribute ? 1 : 0;
                }
        }
        tvXML->SetNodeImage(n, image, overlay);
        tvXML->SetNodeBold(n, image >= 3); // mapped to a table or a column
        for (int i = 0; i < n->Count(); ++i) mark(n->Item(i));
    };
    for (int i = 0; i < tvXML->TopCount(); ++i) mark(tvXML->TopItem(i));
    tvXML->Invalidate();
}

// ---- grids ---------------------------------------------------------------------------------

TdgTable* TfmImportXML::RowTable(int row) const {
    // Row 1 is the first table, as row 0 holds the headers. The test of prj matters after a close
    // during a run, when the window no longer has a project.
    return prj && row >= 1 && row - 1 <= prj->Last() ? prj->Items(row - 1) : nullptr;
}

TdgColumn* TfmImportXML::RowColumn(int row) const {
    return FcurTbl && row >= 1 && row - 1 <= FcurTbl->Last() ? FcurTbl->Items(row - 1) : nullptr;
}

int TfmImportXML::CodeOf(bool columnGrid, int col) const {
    const impexpgrid::TDrawGrid_* g = columnGrid ? grdColumns : grdTables;
    // Turns a grid position into the field's code. Users can move columns, so the switches below
    // compare codes and never positions; -1 means no such column.
    return col >= 0 && col < LayoutCount(g->layout) ? LayoutCol(g->layout, col).val : -1;
}

void TfmImportXML::UpdateGridLayouts(bool force) {
    const bool flat = chbFlat->Checked();
    // The layout depends on the kind of job, the flat setting and, for columns, on the current
    // table, so it is chosen again whenever one of these changes.
    const int layouts[2] = {TableLayoutOf(isExport, flat), ColumnLayoutOf(isExport, flat, FcurTbl)};
    impexpgrid::TDrawGrid_* grids[2] = {grdTables, grdColumns};
    for (int i = 0; i < 2; ++i) {
        impexpgrid::TDrawGrid_* g = grids[i];
        // A grid whose layout has not changed is left alone, which keeps an open editor open.
        if (!force && g->layout == layouts[i] && g->ColCount() == LayoutCount(layouts[i])) continue;
        g->HideEditorSilently();
        g->layout = layouts[i];
        g->FApplying = true; // the grid's own widths are not the layout's
        g->SetColCount(LayoutCount(g->layout));
        for (int c = 0; c < g->ColCount(); ++c) g->SetColWidth(c, LayoutCol(g->layout, c).width);
        g->FApplying = false;
        g->Invalidate();
    }
}

void TfmImportXML::RefreshGrids() {
    // Editors are closed without applying, since their cells may now belong to other rows or to
    // none.
    grdTables->HideEditorSilently();
    grdColumns->HideEditorSilently();
    // Last() is an index, so three tables give 2 + 2 = 4 rows with the header. An empty project
    // has the header row alone, and then no row is fixed.
    const int rows = prj->Last() + 2;
    grdTables->SetRowCount(rows);
    grdTables->SetFixedRows(rows > 1 ? 1 : 0);
    TdgTable* cur = RowTable(grdTables->Row());
    // After a deletion the grid's row can lie past the end; the nearest table left becomes the
    // current one.
    if (!cur && prj->Last() >= 0) cur = prj->Items(std::min(prj->Last(), std::max(0, grdTables->Row() - 1)));
    FcurTbl = nullptr; // shown again whatever it was
    SetCurTable(cur);
    grdTables->Invalidate();
    UpdateRunButtons();
    if (isExport == ieImport) MarkMappedNodes();
    if (isExport == ieExport) RebuildExportTree();
    UpdateWarning();
}

void TfmImportXML::SetCurTable(TdgTable* t) {
    // Choosing the same table again does nothing. Null goes on even if there was no table, so that
    // the column grid and the buttons are emptied.
    if (t == FcurTbl && t) return;
    grdColumns->HideEditorSilently();
    FcurTbl = t;
    UpdateGridLayouts(false);
    RefreshColumnGrid();
    if (pcCols->ActivePage() == tsPreview) ShowDataPreview(true);
}

void TfmImportXML::ShowDataPreview(bool on) {
    // The old pane is always destroyed, so this also serves to hide the preview.
    if (tabPan) {
        DestroyPaneWindow(tabPan);
        tabPan = nullptr;
    }
    // The rows are read with the project's options, so the controls are gathered first.
    CollectOptions();
    if (!on || !FcurTbl || !am || !am->dbm) return;
    if (isExport == ieImport) {
        // Reads only the shown table and leaves the column types alone, so looking at the data
        // does not alter the mapping.
        ReadDataIntoTables(FcurTbl, false);
        for (size_t i = 0; i < FcurTbl->selCols.size(); ++i) FcurTbl->selCols[i]->data_index = int(i);
        // The read rows hold one value per column of the table.
        for (int k = 0; k <= FcurTbl->Last(); ++k) FcurTbl->Items(k)->data_index = k;
        tabPan = CreateTablePan(FcurTbl->MakeDataTable(am->dbm.get()), tsPreview->Handle());
    } else {
        // An export or transfer shows the first rows straight from the source object; conditions
        // and column choices play no part in it.
        const std::wstring name = DelimQualName(FcurTbl->objPath, am->dbm->dbType, false);
        TNoLog quiet(*am->dbm);
        tabPan = ShowTopRows(*am->dbm, name, tsPreview->Handle());
    }
    // The new pane gets its size only here.
    Layout();
}

void TfmImportXML::RefreshColumnGrid() {
    // One row for each column and one for the header, or the header alone without a table.
    const int rows = FcurTbl ? FcurTbl->Last() + 2 : 1;
    grdColumns->SetRowCount(rows);
    grdColumns->SetFixedRows(rows > 1 ? 1 : 0);
    grdColumns->Invalidate();
    const bool cur = FcurTbl != nullptr;
    btnDelTable->SetEnabled(cur);
    btnTblUp->SetEnabled(cur && grdTables->Row() > 1);
    btnTblDown->SetEnabled(cur && grdTables->Row() - 1 < prj->Last());
    // Importing a column needs a node of the structure; the other kinds choose it from the
    // database object.
    btnAddCol->SetEnabled(cur && (isExport != ieImport || tvXML->Selected()));
    btnDelCol->SetEnabled(cur && RowColumn(grdColumns->Row()));
    btnColUp->SetEnabled(cur && grdColumns->Row() > 1);
    btnColDown->SetEnabled(cur && FcurTbl && grdColumns->Row() - 1 < FcurTbl->Last());
    btnRecreate->SetEnabled(cur);
}

void TfmImportXML::UpdateRunButtons() {
    bool on = prj->Last() >= 0;
    if (isExport == ieTransferData) {
        on = false;
        // A transfer can start as soon as one table has a destination, while the other kinds only
        // need a table.
        for (auto& t : prj->Tables) on = on || !t->name.empty();
    }
    btnImport->SetEnabled(on && !FRunning);
    btnScript->SetEnabled(on && !FRunning);
}

void TfmImportXML::UpdateWarning() {
    const std::wstring line = WarningLine(isExport, *prj);
    lblWarning->SetCaption(line);
    lblWarning->SetVisible(!line.empty());
}

std::wstring TfmImportXML::GridCellText(bool columnGrid, int col, int row) {
    const int code = CodeOf(columnGrid, col);
    if (code < 0 || row < 1) return {};
    if (!columnGrid) {
        TdgTable* t = RowTable(row);
        return t ? CellText(isExport, *t, nullptr, code, KindOf(am)) : std::wstring();
    }
    TdgColumn* c = RowColumn(row);
    return c && FcurTbl ? CellText(isExport, *FcurTbl, c, code, KindOf(am)) : std::wstring();
}

void TfmImportXML::GridSetEditText(bool columnGrid, int col, int row, const std::wstring& text) {
    const int code = CodeOf(columnGrid, col);
    TdgTable* t = columnGrid ? FcurTbl : RowTable(row);
    TdgColumn* c = columnGrid ? RowColumn(row) : nullptr;
    // Unchanged text is ignored, so opening and closing an editor does not mark the project as
    // modified.
    if (!t || (columnGrid && !c) || text == GridCellText(columnGrid, col, row)) return;
    // ApplyCellText overwrites both values, so they are saved for the comparisons below.
    const bool wasRecreate = t->reCreate;
    const std::wstring oldName = t->name;
    // A refused text changes nothing, and none of the follow-up work is done.
    if (!ApplyCellText(isExport, *prj, *t, c, code, text)) return;
    switch (code) {
        case 0:
            if (isExport == ieExport) BuildExportCondition(*t);
            if (isExport == ieTransferData) {
                // The mapping compares the new destination with the old one.
                t->name = oldName;
                MapTransferDestination(*t, text);
            }
            break;
        case 2:
            // A different object means other columns and types, so the mapping is matched again
            // before the grid is redrawn.
            if (isExport == ieImport) MatchTableObject(*t);
            if (isExport == ieTransferData) MapTransferDestination(*t, t->name);
            UpdateGridLayouts(false);
            grdColumns->Invalidate();
            break;
        case 4:
            // Choosing to recreate the destination offers converted types for it; taking that back
            // matches the columns with the existing object again. Either way the column layout may
            // differ.
            if (isExport == ieTransferData && wasRecreate != t->reCreate) {
                if (!t->reCreate)
                    MapTransferDestination(*t, t->name);
                else
                    ProposeDestinationTypes(*t);
                UpdateGridLayouts(false);
                RefreshColumnGrid();
            }
            break;
        case 12:
            // A column name found in the existing table takes that column's type and is no longer
            // skipped. For a table still to be made there is nothing to look up.
            if (!t->invalid && isExport == ieImport) {
                TDescArr d;
                if (TDBManager* dbm = DbmOf(am); dbm && DescribeObject(*dbm, t->objPath, d))
                    if (const TDescRec* r = FindDesc(d, text)) {
                        c->genType = gtData;
                        c->SetType(r->typeName, dbm->dbType);
                    }
            }
            break;
        case 15:
            ReadDataIntoTables(t, false);
            grdTables->Invalidate();
            break;
        case 17:
            // The same for the destination column of a transfer, looked up on the destination's
            // connection; its type goes into the destination type.
            if (!t->invalid) {
                TDescArr d;
                if (TDBManager* dbm = DbmOf(dstAm); dbm && DescribeObject(*dbm, t->name, d))
                    if (const TDescRec* r = FindDesc(d, text)) {
                        c->genType = gtData;
                        c->SetDstType(r->typeName);
                    }
            }
            break;
        default:
            break;
    }
    // Only these fields change what the tree shows, so it is left alone for the others.
    if (isExport == ieImport && (code == 0 || code == 10)) MarkMappedNodes();
    if (isExport == ieExport && (code == 0 || code == 10 || code == 16)) RebuildExportTree();
    grdColumns->Invalidate();
    grdTables->Invalidate();
    UpdateRunButtons();
    UpdateWarning();
    SetModified(true);
}

std::vector<std::wstring> TfmImportXML::PickList(bool columnGrid, int col) {
    if (!FcurTbl) return {};
    switch (CodeOf(columnGrid, col)) {
        case 3:
            return MasterItems(*prj, *FcurTbl);
        case 4:
            return ActionItems(isExport == ieTransferData);
        case 14:
            return KeyItems();
        case 12:
        case 17: {
            std::vector<std::wstring> v;
            TDescArr d;
            // Code 17 lists the columns of the destination object, code 12 those of the table's
            // own object. An object that does not exist gives an empty list.
            const bool dst = CodeOf(columnGrid, col) == 17;
            TDBManager* dbm = DbmOf(dst ? dstAm : am);
            if (!FcurTbl->invalid && dbm && DescribeObject(*dbm, dst ? FcurTbl->name : FcurTbl->objPath, d))
                for (const TDescRec& r : d) v.push_back(r.colName);
            return v;
        }
        default:
            return {};
    }
}

void TfmImportXML::EllipsisClick(bool columnGrid) {
    if (!FcurTbl) return;
    const int code = CodeOf(columnGrid, (columnGrid ? grdColumns : grdTables)->Col());
    const TObjSet kinds = ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView);
    if (code == 0 && isExport == ieTransferData) {
        // The chooser starts at the present destination or, if there is none, at the source
        // object's name.
        const std::wstring chosen =
            SelectDbObject(dstAm, kinds, FcurTbl->name.empty() ? FcurTbl->objPath : FcurTbl->name);
        if (chosen.empty()) return;
        // The editor still holds the former text, so it is closed without applying; otherwise that
        // text would replace the choice made in the dialog.
        grdTables->HideEditorSilently();
        MapTransferDestination(*FcurTbl, chosen);
    } else if (code == 2) {
        const std::wstring chosen = SelectDbObject(am, kinds, FcurTbl->objPath);
        if (chosen.empty()) return;
        grdTables->HideEditorSilently();
        // The choice is applied as if it had been typed, so the matching that follows a changed
        // object runs here too.
        GridSetEditText(false, grdTables->Col(), grdTables->Row(), chosen);
    } else if (code == 5) {
        EditCondition();
    }
    SetModified(true);
    RefreshGrids();
}

void TfmImportXML::GridDrawCell(impexpgrid::TDrawGrid_* g, int col, int row, HDC dc, const RECT& r, TGridDrawState st) {
    if (col >= LayoutCount(g->layout)) return;
    const TGridColDesc& d = LayoutCol(g->layout, col);
    TdgColumn* c = g->columnGrid ? RowColumn(row) : nullptr;
    // Odd rows are white and even ones tinted; the tests below replace this where a cell has a
    // state to show.
    COLORREF back = row % 2 ? RGB(255, 255, 255) : kEven;
    if (row == 0)
        back = kHeader;
    else if (st.Contains(gdSelected) || (g->Row() == row && g->Col() == col))
        back = kSelected;
    else if (!StyleEditable(d.style))
        back = kReadOnly;
    else if (c && c->userChanged == 2)
        back = kUserChanged;
    else if (c && c->userChanged == 1)
        back = kAttention;
    HBRUSH br = ::CreateSolidBrush(back);
    ::FillRect(dc, &r, br);
    ::DeleteObject(br);
    // The grid lines.
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, r.right - 1, r.top, nullptr);
    ::LineTo(dc, r.right - 1, r.bottom - 1);
    ::LineTo(dc, r.left - 1, r.bottom - 1);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
    if (row == 0) {
        DrawCellText(dc, r, d.txt, DT_CENTER, true);
        return;
    }
    const bool present = g->columnGrid ? c != nullptr : RowTable(row) != nullptr;
    // A row without an object keeps its background and lines but shows no content.
    if (!present) return;
    const std::wstring text = GridCellText(g->columnGrid, col, row);
    if (StyleIsCheck(d.style)) {
        // The box is 14 by 14 and lies inside the 16 by 16 area in which a click toggles it.
        const int x = (r.left + r.right) / 2 - 7;
        RECT box{x, r.top + 2, x + 14, r.top + 16};
        ::DrawFrameControl(dc, &box, DFC_BUTTON,
                           DFCS_BUTTONCHECK | (text == L"Y" ? DFCS_CHECKED : 0) | (d.style == 4 ? DFCS_INACTIVE : 0));
        return;
    }
    RECT tr = r;
    if (!g->columnGrid && d.val == 2) {
        // The table's picture, and over it its state: errors, a new table, unmapped columns.
        const int idx = row - 1;
        TdgTable* t = RowTable(row);
        // Only one state is drawn. A mapping problem comes before a table not found in the
        // database, and that before columns left unmapped.
        int state = -1;
        if (!TableProblem(isExport, *prj, idx).empty())
            state = iiTableError;
        else if (t->invalid)
            state = iiTableNew;
        else if (!AllColumnsMapped(isExport, *t))
            state = iiTablePartly;
        const int y = (r.top + r.bottom) / 2 - 8;
        ImageList_Draw(ImpExpImages(), iiTable, dc, r.left + 2, y, ILD_TRANSPARENT);
        if (state >= 0) ImageList_Draw(ImpExpImages(), state, dc, r.left + 2, y, ILD_TRANSPARENT);
        // The text moves past the picture, which starts 2 from the edge and is 16 wide.
        tr.left += 18;
    }
    if (g->columnGrid && d.val == 12 && c) {
        // The column's type class, then its key.
        const int y = (r.top + r.bottom) / 2 - 8;
        ImageList_Draw(ImpExpImages(), ColumnImage(*c), dc, r.left + 2, y, ILD_TRANSPARENT);
        if (const int key = ImpExpKeyImage(c->keys); key >= 0)
            ImageList_Draw(ImpExpImages(), key, dc, r.left + 18, y, ILD_TRANSPARENT);
        // Room for both pictures is kept even without a key, so the names line up. The pictures
        // end 34 from the edge, and with the inset of DrawCellText the text starts at 36.
        tr.left += 32;
    }
    DrawCellText(dc, tr, text, d.style == -2 || d.style == 5 ? DT_RIGHT : DT_LEFT, false);
}

// ---- actions -------------------------------------------------------------------------------

void TfmImportXML::AddTable() {
    if (!am) return;
    if (isExport == ieImport) {
        TDataNode* n = SelectedDataNode();
        // Attributes and values cannot hold rows, so only an element makes a table.
        if (!n || n->kind != dnElement) return;
        TdgTable* t = AddTableFromNode(*prj, *n);
        if (!t) return;
        // The order counts: reading detects the types, the loop then writes a type only where
        // there is none, and matching comes last so that the types of an existing table win over
        // the guessed ones.
        ReadDataIntoTables(t, true);
        for (auto& c : t->Columns)
            if (c->datatype.empty()) c->datatype = c->GetColType(KindOf(am));
        MatchTableObject(*t);
    } else {
        if (OpenSelectObjectsDialog()) return;
        // Every checked object, in the tree's order; one that is not found adds nothing.
        const std::vector<std::wstring> chosen =
            SelectDbObjects(am, ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView));
        if (chosen.empty() || !am->dbm) return;
        for (const std::wstring& name : chosen) {
            TdgTable* t = AddDescribedTable(*prj, *am->dbm, name);
            if (!t) {
                ShowError(L"Object " + name + L" not found.");
                continue;
            }
            TakeRowCount(*am->dbm, *t);
            if (isExport == ieTransferData) {
                // Destination columns start with the source's names and types. The name from the
                // description is emptied, because for a transfer it means the destination, and a
                // table without one cannot be run yet.
                for (auto& c : t->Columns) {
                    c->dst_column = c->name;
                    c->SetDstType(c->datatype);
                }
                t->name.clear();
                t->truncate = true;
                // With a schema given, the table is mapped at once to the object of the same name
                // there, which may replace the column names just set.
                if (!TrimStr(edSchema->GetText()).empty())
                    MapTransferDestination(
                        *t, TrimStr(edSchema->GetText()) + L"." + LastPartQuoted(t->objPath, KindOf(dstAm)));
            }
        }
    }
    RefreshGrids();
    // The new table is the last one, and its row is one more than its index.
    grdTables->FocusCell(std::max(0, grdTables->Col()), prj->Last() + 1);
    SetCurTable(prj->Items(prj->Last()));
    SetModified(true);
}

void TfmImportXML::DeleteTable() {
    if (!FcurTbl) return;
    TdgTable* t = FcurTbl;
    // Other tables may name this one as their master; the pointers are cleared before the table is
    // freed.
    for (auto& o : prj->Tables)
        if (o->master == t) o->master = nullptr; // their key columns stay
    FcurTbl = nullptr;
    prj->DeleteTable(t);
    RefreshGrids();
    SetModified(true);
}

void TfmImportXML::MoveTable(int delta) {
    const int i = grdTables->Row() - 1, j = i + delta;
    if (i < 0 || j < 0 || j > prj->Last()) return;
    prj->MoveTable(i, j);
    // The focus moves before the refresh, because RefreshGrids takes the current table from the
    // grid's row.
    grdTables->FocusCell(std::max(0, grdTables->Col()), j + 1);
    RefreshGrids();
    SetModified(true);
}

void TfmImportXML::AddColumn() {
    if (!FcurTbl) return;
    if (isExport == ieImport) {
        TDataNode* n = SelectedDataNode();
        if (!n) return;
        TdgColumn* c = AddColumnFromNode(*FcurTbl, n);
        // Reads the data with type detection first, as the database type is derived from what was
        // found.
        ReadDataIntoTables(FcurTbl, true);
        c->datatype = c->GetColType(KindOf(am));
    } else {
        // The object is described into a temporary project, so the chosen column arrives complete
        // with its type and key.
        TdgProject tmp;
        if (!am->dbm) return;
        TdgTable* fresh = AddDescribedTable(tmp, *am->dbm, FcurTbl->objPath);
        if (!fresh) return;
        // The column chooser over the object's columns.
        TAssistData ad;
        // The lookup puts the object into slot 3, and the column chooser answers in slot 4. If
        // either is missing, nothing is added.
        if (!am->InitAssistData(ad) || !am->FindObject(FcurTbl->objPath, ad, 0, 2) || !ad.pobj[3]) return;
        if (!SelectColumnOrParam(am, ad) || !ad.pobj[4]) return;
        const std::wstring chosen = ad.pobj[4]->name();
        auto it = std::find_if(fresh->Columns.begin(), fresh->Columns.end(),
                               [&](const auto& c) { return EqualIdentText(c->name, chosen); });
        if (it == fresh->Columns.end()) return;
        // The column moves into the current table; the rest is freed together with the temporary
        // project.
        FcurTbl->Columns.push_back(std::move(*it));
        if (isExport == ieTransferData) {
            TdgColumn* c = FcurTbl->Columns.back().get();
            c->dst_column = c->name;
            c->SetDstType(c->datatype);
        }
    }
    RefreshColumnGrid();
    grdColumns->FocusCell(std::max(0, grdColumns->Col()), FcurTbl->Last() + 1);
    RefreshGrids();
    SetModified(true);
}

void TfmImportXML::DeleteColumn() {
    TdgColumn* c = RowColumn(grdColumns->Row());
    if (!c) return;
    // The editor may stand on the column about to be freed, so it is closed and its text dropped.
    grdColumns->HideEditorSilently();
    for (auto it = FcurTbl->Columns.begin(); it != FcurTbl->Columns.end(); ++it)
        if (it->get() == c) {
            FcurTbl->Columns.erase(it);
            break;
        }
    RefreshColumnGrid();
    RefreshGrids();
    SetModified(true);
}

void TfmImportXML::MoveColumn(int delta) {
    if (!FcurTbl) return;
    const int i = grdColumns->Row() - 1, j = i + delta;
    if (i < 0 || j < 0 || j > FcurTbl->Last()) return;
    // Here the text is applied, and before the swap, so that it reaches the column it was typed
    // for.
    grdColumns->HideEditor(true);
    std::swap(FcurTbl->Columns[size_t(i)], FcurTbl->Columns[size_t(j)]);
    grdColumns->FocusCell(std::max(0, grdColumns->Col()), j + 1);
    grdColumns->Invalidate();
    if (isExport == ieExport) RebuildExportTree();
    SetModified(true);
}

void TfmImportXML::RecreateColumns() {
    if (!FcurTbl) return;
    TdgTable& t = *FcurTbl;
    t.Columns.clear();
    if (isExport == ieImport) {
        TDataNode* n = FindNodeByPath(FData.root.get(), t.name);
        if (!n) {
            MsgBox(L"Node \"" + t.name + L"\" not found.", L"Quorvane - Warning", MB_ICONWARNING | MB_OK);
        } else {
            // The same order as for a new table: read and detect, derive the types, then match
            // with the database.
            AddColumnsFromNode(t, *n);
            ReadDataIntoTables(&t, true);
            for (auto& c : t.Columns) c->datatype = c->GetColType(KindOf(am));
            MatchTableObject(t);
        }
    } else if (am && am->dbm) {
        // The columns are described into a temporary project and moved over, so the table keeps
        // its own path, condition and place in the list.
        TdgProject tmp;
        if (TdgTable* fresh = AddDescribedTable(tmp, *am->dbm, t.objPath)) {
            for (auto& c : fresh->Columns) {
                if (isExport == ieTransferData) {
                    c->dst_column = c->name;
                    c->SetDstType(c->datatype);
                }
                t.Columns.push_back(std::move(c));
            }
            // Replaces the names and types copied above by those of the real destination; a column
            // without a counterpart there ends up without a destination.
            if (isExport == ieTransferData) MapTransferDestination(t, t.name);
        }
    }
    RefreshColumnGrid();
    RefreshGrids();
    SetModified(true);
}

void TfmImportXML::SetAllAttributes(bool on) {
    if (!FcurTbl) return;
    for (auto& c : FcurTbl->Columns) c->attribute = on;
    grdColumns->Invalidate();
    RebuildExportTree();
    SetModified(true);
}

void TfmImportXML::SetFlatExport(bool on) {
    if (on)
        for (auto& t : prj->Tables) {
            // Nested paths and their conditions mean nothing in a flat file, so each table goes
            // back to its default name and each column to an element of its own name. Turning the
            // option off does not bring the old paths back.
            t->condition.clear();
            if (am && am->dbm) {
                TdgProject tmp;
                if (TdgTable* fresh = AddDescribedTable(tmp, *am->dbm, t->objPath)) t->name = fresh->name;
            }
            for (auto& c : t->Columns) {
                c->lookupCol = c->name;
                c->attribute = false;
            }
        }
    UpdateGridLayouts(false);
    RefreshGrids();
    SetModified(true);
}

// ---- export layout -------------------------------------------------------------------------

void TfmImportXML::RebuildExportTree() {
    if (isExport != ieExport) return;
    tvXML->Clear();
    // Clearing the tree freed this node, so the pointer must not outlive it.
    FCutRoot = nullptr;
    if (prj->Last() < 0) return;
    // Splits off the first part of a path and tells whether more follows: shop/orders gives shop
    // and true, orders gives orders and false.
    auto first = [](const std::wstring& s) {
        const size_t at = s.find(L'/');
        return at == std::wstring::npos ? std::pair<std::wstring, bool>{s, false}
                                        : std::pair<std::wstring, bool>{s.substr(0, at), true};
    };
    const auto head = first(prj->Items(0)->name);
    bool common = true;
    for (auto& t : prj->Tables) {
        const auto h = first(t->name);
        // The tables must all share a first part and lie below it. Thus shop/orders and shop/items
        // need no extra node, while orders and items, or a single orders, are put under an
        // artificial root.
        common = common && h.second && EqualIdentText(h.first, head.first);
    }
    TTreeNode* root = nullptr;
    if (!common) {
        root = FCutRoot = tvXML->AddChild(nullptr, L"root");
        root->ImageIndex = 0;
    }
    // Returns the child with this text or makes it, so tables sharing part of a path also share
    // its nodes.
    auto child = [&](TTreeNode* parent, const std::wstring& text) -> TTreeNode* {
        const int n = parent ? parent->Count() : tvXML->TopCount();
        for (int i = 0; i < n; ++i) {
            TTreeNode* c = parent ? parent->Item(i) : tvXML->TopItem(i);
            if (EqualIdentText(c->Text, text)) return c;
        }
        TTreeNode* c = tvXML->AddChild(parent, text);
        c->ImageIndex = 0;
        return c;
    };
    for (auto& t : prj->Tables) {
        if (t->name.empty()) continue;
        TTreeNode* at = root;
        size_t pos = 0;
        // Walks the path part by part: shop/orders finds or makes shop, then orders below it, and
        // the node of the last part becomes the table's.
        while (pos <= t->name.size()) {
            const size_t slash = t->name.find(L'/', pos);
            const std::wstring seg =
                t->name.substr(pos, slash == std::wstring::npos ? std::wstring::npos : slash - pos);
            at = child(at, seg);
            if (slash == std::wstring::npos) break;
            pos = slash + 1;
        }
        tvXML->SetNodeImage(at, 3, 0);
        // Nodes hold plain pointers to tables and columns, which DropExportNode uses. The tree
        // therefore has to be rebuilt whenever one of these is removed or replaced.
        at->Data = t.get();
        for (auto& c : t->Columns) {
            if (c->lookupCol.empty()) continue;
            TTreeNode* cn = at;
            size_t p = 0;
            // The same walk for the column's path, starting at the table's node.
            while (true) {
                const size_t slash = c->lookupCol.find(L'/', p);
                cn = child(cn, c->lookupCol.substr(p, slash == std::wstring::npos ? std::wstring::npos : slash - p));
                if (slash == std::wstring::npos) break;
                p = slash + 1;
            }
            tvXML->SetNodeImage(cn, ColumnImage(*c), c->attribute ? 1 : 0);
            cn->Data = c.get();
        }
    }
    for (int i = 0; i < tvXML->TopCount(); ++i) tvXML->TopItem(i)->Expand(true);
}

void TfmImportXML::DropExportNode(TTreeNode* dragged, TTreeNode* target) {
    if (!dragged || !target || dragged == target) return;
    const bool colDrag = dragged->ImageIndex != 0 && dragged->ImageIndex != 3;
    if (colDrag) {
        auto* table = static_cast<TdgTable*>(dragged->Parent() ? dragged->Parent()->Data : nullptr);
        auto* from = static_cast<TdgColumn*>(dragged->Data);
        auto* to = static_cast<TdgColumn*>(target->Data);
        if (!table || !from || !to) return;
        int fi = -1, ti = -1;
        for (int i = 0; i <= table->Last(); ++i) {
            if (table->Items(i) == from) fi = i;
            if (table->Items(i) == to) ti = i;
        }
        // Both must be columns of the same table; otherwise the order is left alone.
        if (fi < 0 || ti < 0) return;
        auto moved = std::move(table->Columns[size_t(fi)]);
        table->Columns.erase(table->Columns.begin() + fi);
        // After the erase, ti is the final place in either direction: in A B C, moving A onto C
        // gives B C A, and moving C onto A gives C A B.
        table->Columns.insert(table->Columns.begin() + ti, std::move(moved));
    } else {
        // Paths as the tables hold them: the artificial root is no part of them.
        auto pathOf = [&](TTreeNode* n) {
            std::wstring p;
            for (TTreeNode* at = n; at && at != FCutRoot; at = at->Parent())
                p = at->Text + (p.empty() ? L"" : L"/") + p;
            return p;
        };
        const std::wstring oldPath = pathOf(dragged);
        std::wstring newPath = pathOf(target);
        // The dragged node keeps its text below the target: shop/items dropped on shop/orders
        // becomes shop/orders/items, and the tables' paths are renamed from the old one to the new
        // one.
        newPath += (newPath.empty() ? L"" : L"/") + dragged->Text;
        RenameTablePaths(*prj, oldPath, newPath);
        // Tables in the new place get conditions to match. Declining one question ends the round,
        // so the user is not asked for each remaining table.
        for (auto& t : prj->Tables)
            if (StartsAsciiText(t->name, newPath) && !BuildExportCondition(*t)) break;
    }
    RebuildExportTree();
    grdTables->Invalidate();
    grdColumns->Invalidate();
    SetModified(true);
}

bool TfmImportXML::BuildExportCondition(TdgTable& t) {
    auto one = [this](TdgTable& x) {
        // The condition is derived from the foreign keys known to the catalogue. Nothing derived,
        // or nothing new, counts as done without a question.
        const std::wstring built = BuildConditionText(*prj, x, JoinSuggestions(am, x.objPath));
        if (built.empty() || built == x.condition) return true;
        // An empty condition is filled without asking, whereas text already there is replaced only
        // after a yes. False is returned only when the user declines, which ends the caller's
        // loop.
        if (x.condition.empty() || AskQuestion(L"Do you want to modify condition for new table location?") == IDYES) {
            x.condition = built;
            return true;
        }
        return false;
    };
    bool ok = one(t);
    if (ok && &t != FcurTbl)
        for (auto& o : prj->Tables)
            if (o.get() != &t && (IsPathPrefix(o->name, t.name) || IsPathPrefix(t.name, o->name)) && !(ok = one(*o)))
                break;
    grdTables->Invalidate();
    return ok;
}

QV_IMPLEMENT_CLASS(TfmXMLExpCond);
void TfmXMLExpCond::DefineProps(TClassBuilder<TfmXMLExpCond>&) {}

TfmXMLExpCond::TfmXMLExpCond(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmXMLExpCond");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(659);
    SetClientHeight(411);
    tvCols = NewControl<TTreeView>(this, this, L"tvCols", 8, 8, 218, 360);
    tvCols->SetAlign(alLeft);
    auto* split = NewControl<TSplitter>(this, this, L"splCond", 226, 0, 4, 100);
    split->SetAlign(alLeft);
    auto* bottom = NewControl<TPanel>(this, this, L"pnlButtons", 0, 0, 100, 40);
    bottom->FBevelOuter = bvNone;
    bottom->FShowCaption = false;
    bottom->SetAlign(alBottom);
    btnOK = NewControl<TButton>(this, bottom, L"btnOK", 490, 8, 75, 25, L"OK");
    btnCancel = NewControl<TButton>(this, bottom, L"btnCancel", 576, 8, 75, 25, L"Cancel");
    btnOK->SetDefault(true);
    btnOK->FModalResult = mrOk;
    btnCancel->FModalResult = mrCancel;
    btnCancel->FCancel = true;
    pnlCode = NewControl<TPanel>(this, this, L"pnlCode", 232, 8, 419, 360);
    pnlCode->FBevelOuter = bvNone;
    pnlCode->FShowCaption = false;
    pnlCode->SetAlign(alClient);
    // The editor's window class has to be registered before a window of it can be created.
    RegisterSynMemoClasses();
    edCode = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                               0, 0, pnlCode->ClientWidth(), pnlCode->ClientHeight(), pnlCode->Handle(), nullptr,
                               nullptr, nullptr);
    if (!edCode) throw std::runtime_error("the condition's editor could not be created");
    SharedRes().InitEditor(edCode);
    SetMemoGutter(edCode, false);
    SetMemoRuler(edCode, false);
    pnlCode->OnResize = [this](TObject*) {
        ::MoveWindow(edCode, 0, 0, pnlCode->ClientWidth(), pnlCode->ClientHeight(), TRUE);
    };
    tvCols->SetImages(ImpExpImages());
    // The condition is highlighted as the connection's SQL.
    OnShow = [this](TObject*) { SharedRes().SetMemoLexer(edCode, int(dbType)); };
    tvCols->OnDblClick = [this](TObject*) {
        TTreeNode* n = tvCols->Selected();
        // A double click on a table node inserts nothing; only columns have a parent.
        if (!n || !n->Parent()) return;
        // A column of another table than the first is written with its table.
        std::wstring ins = DelimName(n->Text, dbType);
        if (n->Parent() != tvCols->TopItem(0)) ins = DelimName(n->Parent()->Text, dbType) + L"." + ins;
        ::SendMessageW(edCode, EM_REPLACESEL, TRUE, LPARAM(ins.c_str()));
        ::SetFocus(edCode);
    };
    OnResize = [this, bottom](TObject*) {
        btnCancel->SetBounds(bottom->ClientWidth() - 83, 8, 75, 25);
        btnOK->SetBounds(bottom->ClientWidth() - 166, 8, 75, 25);
    };
    InitForm(nullptr, L"Select Condition", bfSaveState);
}

std::wstring TfmXMLExpCond::Code() const {
    // The reported length leaves out the closing null, so the buffer is one longer. WM_GETTEXT
    // returns the number of characters copied without the null, and the string is cut to that.
    const int n = int(::SendMessageW(edCode, WM_GETTEXTLENGTH, 0, 0));
    std::wstring s(size_t(n) + 1, L'\0');
    s.resize(size_t(::SendMessageW(edCode, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

void TfmXMLExpCond::SetCode(const std::wstring& text) {
    ::SendMessageW(edCode, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TfmImportXML::EditCondition() {
    if (!FcurTbl) return;
    grdTables->HideEditorSilently();
    TfmXMLExpCond dlg(nullptr);
    // Must be set before ShowModal: the highlighting and the quoting of inserted names depend on
    // it.
    dlg.dbType = KindOf(am);
    dlg.SetCaption(L"Select Condition (" + FcurTbl->objPath + L")");
    // The edited table has to be added first, because the dialog writes columns of the first node
    // without a table name.
    auto addTable = [&](TdgTable& t, bool first) {
        TTreeNode* n = dlg.tvCols->AddChild(nullptr, t.GetTableName());
        n->Bold = first;
        n->ImageIndex = iiTable;
        for (auto& c : t.Columns) {
            TTreeNode* cn = dlg.tvCols->AddChild(n, c->name);
            dlg.tvCols->SetNodeImage(cn, ColumnImage(*c), 0);
        }
        n->Expand(false);
    };
    addTable(*FcurTbl, true);
    // Adds the tables that enclose this one, those whose path is the beginning of its own, so the
    // condition can link to their columns.
    for (auto& o : prj->Tables)
        if (o.get() != FcurTbl && IsPathPrefix(o->name, FcurTbl->name)) addTable(*o, false);
    // The project stores the condition as one line; it is unfolded for the editor and folded again
    // on OK.
    dlg.SetCode(ConditionFromLine(FcurTbl->condition));
    if (dlg.ShowModal() == mrOk) {
        FcurTbl->condition = ConditionToLine(dlg.Code());
        grdTables->Invalidate();
        SetModified(true);
    }
}

// ---- transfer ------------------------------------------------------------------------------

void TfmImportXML::MapTransferDestination(TdgTable& t, const std::wstring& destination) {
    if (isExport != ieTransferData) return;
    // Has to be compared before the name is overwritten in the next line.
    const bool same = EqualIdentText(t.name, destination);
    t.name = destination;
    TDescArr d;
    TDBManager* dbm = DbmOf(dstAm);
    // Without a destination, a connection or an existing object the table counts as not there; no
    // columns are matched, and the present ones stay.
    t.invalid = destination.empty() || !dbm || !DescribeObject(*dbm, destination, d);
    // A table to be recreated is built from the project's own columns, so matching them with the
    // old object is left out.
    if (!t.invalid && !t.reCreate) {
        std::vector<TdgColumn*> cleared;
        for (auto& c : t.Columns) {
            // Columns set by hand survive only while the destination stays the same; for another
            // object they are matched anew like the rest.
            if (c->userChanged == 2 && same) continue;
            c->dst_column.clear();
            c->dst_type.clear();
            cleared.push_back(c.get());
        }
        // Each destination column goes to the first cleared column of that name which has none
        // yet; the others remain without a destination.
        for (const TDescRec& r : d)
            for (TdgColumn* c : cleared)
                if (c->dst_column.empty() && EqualIdentText(c->name, r.colName)) {
                    c->dst_column = r.colName.substr(0, 64);
                    c->SetDstType(r.typeName);
                    break;
                }
    }
    if (&t == FcurTbl) {
        UpdateGridLayouts(false);
        grdColumns->Invalidate();
    }
    UpdateRunButtons();
    UpdateWarning();
}

void TfmImportXML::ProposeDestinationTypes(TdgTable& t) {
    const TDbType src = KindOf(am), dst = KindOf(dstAm);
    struct TProposal {
        TdgColumn* c;
        std::wstring type;
        bool direct;
    };
    std::vector<TProposal> v;
    bool differs = false;
    for (auto& c : t.Columns) {
        // Types set by hand are neither proposed again nor compared.
        if (c->userChanged == 2) continue;
        std::wstring type;
        const bool direct = ConvertDataType(src, dst, c->datatype, type);
        differs = differs || !EqualAsciiText(type, c->dst_type);
        // Proposals are collected first and applied after the question, so a no leaves all types
        // untouched. Nothing is asked if no type would change.
        v.push_back({c.get(), type, direct});
    }
    if (!differs || AskQuestion(L"Would you like to update table definition?") != IDYES) return;
    for (const TProposal& p : v) {
        p.c->SetDstType(p.type);
        // A type without a direct conversion gets 1, which the grid shows in kAttention so that
        // the user can look at it.
        p.c->userChanged = p.direct ? 0 : 1;
    }
}

// ---- run -----------------------------------------------------------------------------------

bool TfmImportXML::CheckBeforeRun() {
    // The checks and the run read the project and not the controls, so the options are gathered
    // first.
    CollectOptions();
    for (int i = 0; i <= prj->Last(); ++i) {
        const std::wstring problem = TableProblem(isExport, *prj, i);
        if (!problem.empty()) {
            // Checking stops at the first problem, with that table selected so the user sees where
            // it is.
            grdTables->FocusCell(std::max(0, grdTables->Col()), i + 1);
            ShowWarning(problem);
            return false;
        }
    }
    if (isExport == ieImport) {
        // Reads the whole file again with the current mapping. The reading decides which columns
        // take part, and a table left with none cannot be imported.
        ReadDataIntoTables(nullptr, false);
        for (auto& t : prj->Tables)
            if (t->selCols.empty()) {
                ShowWarning(L"Table \"" + t->objPath + L"\" must have at least one valid column.");
                return false;
            }
    }
    if (isExport == ieExport) {
        // Nested tables without a condition are reported as a question, so the user may export
        // them all the same.
        const std::wstring q = NestedQuestion(NestedWithoutCondition(*prj));
        if (!q.empty() && MsgBox(q, L"Quorvane - Warning", MB_ICONWARNING | MB_YESNO) != IDYES) return false;
        // Without a file name the dialog is opened; if it is cancelled, the run does not start.
        if (TrimStr(edFile->GetText()).empty()) BrowseDataFile();
        if (TrimStr(edFile->GetText()).empty()) return false;
    }
    if (isExport != ieExport) {
        // The columns the receiving server fills itself stay out: by the catalogue's codes of
        // the receiving table, else by their type.
        const bool transfer = isExport == ieTransferData;
        TAssistManager* receiving = transfer ? dstAm : am;
        const TDbType dst = KindOf(receiving);
        for (auto& t : prj->Tables) {
            // A table that does not exist yet has no catalogue codes, so the list stays empty and
            // the decision below rests on the type alone.
            const auto props = t->invalid ? decltype(ColumnProperties(nullptr, {})){}
                                          : ColumnProperties(receiving, transfer ? t->name : t->objPath);
            for (auto& c : t->Columns) {
                // For a transfer it is the destination's column and type that count, since that
                // server does the filling.
                const std::wstring& name = transfer ? c->dst_column : c->name;
                wchar_t code = 0;
                for (const auto& [n, p] : props)
                    if (EqualIdentText(n, name)) code = p;
                if (ServerFilledColumn(dst, transfer ? c->dst_type : c->datatype, code)) c->genType = gtSkip;
            }
        }
    }
    return true;
}

void TfmImportXML::ShowLogPage(bool on) {
    if (on) {
        // Both buttons are off while the log shows; Back turns them on again through
        // UpdateRunButtons.
        btnImport->SetEnabled(false);
        btnScript->SetEnabled(false);
        btnStop->SetEnabled(true);
        FLogMemo->Clear();
        btnBack->SetEnabled(false);
        tmProgress->SetEnabled(true);
        pbProgress->SetPosition(0);
        pbProgress->Show();
    } else {
        btnStop->SetEnabled(false);
        // The transfer may have created destination tables, so each one is matched again with what
        // exists now.
        if (isExport == ieTransferData)
            for (auto& t : prj->Tables) MapTransferDestination(*t, t->name);
        UpdateRunButtons();
    }
    pcMain->SetVisible(!on);
    lblWarning->SetVisible(!on && !lblWarning->Caption().empty());
    pnlLog->SetVisible(on);
    if (!on) RefreshGrids();
}

void TfmImportXML::Run() {
    // The check comes last because it reads data and may open dialogs; it is not reached during a
    // run or without a connection.
    if (FRunning || !am || !am->dbm || !CheckBeforeRun()) return;
    ShowLogPage(true);
    FRunning = true;
    // Messages are handled during the blocking run, which keeps Stop and Close working. It also
    // means that the window can be closed or freed before the calls below return.
    if (!TProcessHelper::PumpMessages()) TProcessHelper::PumpMessages() = PumpDataToolMessages;
    // A copy of the shared flag outlives the window; the destructor sets it to false.
    const std::shared_ptr<bool> alive = FAlive;
    // Kept apart from prj, because closing the window during the run releases that pointer.
    TdgProject* project = prj.get();
    project->FKeepAlive = initAm;
    if (FConnInfo.empty()) FConnInfo = am->GetConnInfo(true, nullptr);
    bool missing = false, kept = true;
    if (isExport == ieImport) {
        TdgProject::TRunArgs a;
        a.logMemo = FLogMemo.get();
        a.toolWnd = uintptr_t(Handle());
        a.connInfo = FConnInfo;
        a.toolCmd = cmdImportXml;
        // Notes before the run whether tables have to be made, as only then are the cached object
        // lists out of date afterwards.
        missing = project->CheckTablesExist(*am->dbm, true);
        kept = project->Import(*am->dbm, a);
    } else if (isExport == ieExport) {
        TXmlExportArgs a;
        a.logMemo = FLogMemo.get();
        a.toolWnd = uintptr_t(Handle());
        a.connInfo = FConnInfo;
        a.flatExport = chbFlat->Checked();
        ExportDataToXML(*am->dbm, *project, TrimStr(edFile->GetText()), a);
    } else if (dstAm && dstAm->dbm) {
        TdgProject::TRunArgs a;
        a.logMemo = FLogMemo.get();
        a.toolWnd = uintptr_t(Handle());
        a.connInfo = dstAm->GetConnInfo(true, nullptr);
        missing = project->CheckTablesExist(*dstAm->dbm, false);
        kept = project->MoveData(*am->dbm, *dstAm->dbm, a);
    }
    // The flag is tested first, since FGaveUpProject is a member and may be read only while the
    // window exists. Past this point both window and project are still there.
    if (!*alive || FGaveUpProject) return;
    // When the run reports that the project was not kept, it is not touched again.
    if (kept) project->FKeepAlive.reset();
    FRunning = false;
    pbProgress->Hide();
    tmProgress->SetEnabled(false);
    btnBack->SetEnabled(true);
    btnStop->SetEnabled(false);
    if (missing) {
        TAssistManager* receiving = isExport == ieTransferData ? dstAm : am;
        // The completion's cache does not know the new tables yet, so it is emptied on the side
        // that received them.
        if (receiving) receiving->CacheClear(0);
    }
}

void TfmImportXML::SaveScript(const std::wstring& fileName) {
    if (isExport == ieExport || !am || !am->dbm || !CheckBeforeRun()) return;
    std::wstring file = fileName;
    if (file.empty()) {
        TSaveDialog dlg(nullptr);
        dlg.FTitle = L"Save Import Data Script";
        dlg.FDefaultExt = L".sql";
        dlg.FFilter = L"SQL Files (*.sql)|*.sql|All files (*.*)|*.*";
        dlg.FOptions.Include(ofOverwritePrompt);
        if (!dlg.Execute()) return;
        file = dlg.FFileName;
    }
    try {
        if (isExport == ieImport) {
            // An import's script is written straight to the file, without the log page. A transfer
            // reads its source rows on the way and therefore shows its progress.
            prj->GenerateScript(file, *am->dbm, false);
        } else if (dstAm && dstAm->dbm && CheckBeforeRun()) {
            ShowLogPage(true);
            TdgProject::TRunArgs a;
            a.logMemo = FLogMemo.get();
            a.toolWnd = uintptr_t(Handle());
            a.connInfo = FConnInfo.empty() ? am->GetConnInfo(true, nullptr) : FConnInfo;
            const std::shared_ptr<bool> alive = FAlive;
            prj->SaveMoveDataScript(file, *am->dbm, *dstAm->dbm, a);
            // The window may have been freed while the script was written; from here on only live
            // members are used.
            if (!*alive) return;
            pbProgress->Hide();
            tmProgress->SetEnabled(false);
            btnBack->SetEnabled(true);
            btnStop->SetEnabled(false);
        }
    } catch (const EdgValidate& e) {
        std::wstring text;
        // A validation error may carry the table and the column it concerns; each is named only if
        // it is known.
        if (e.table) {
            text = L"Table: \t" + e.table->objPath + L"\r\n";
            if (e.column) text += L"Column: \t" + e.column->name + L"\r\n";
            text += L"Error: \t" + e.Message();
        } else {
            text = e.Message();
        }
        ShowError(text);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

void TfmImportXML::Schedule() {
    // The job refers to the project by its file, so it must have one; cancelling the save ends the
    // scheduling.
    if (prj->fileName.empty() && !SaveProject()) return;
    if (prj->fileName.empty()) return;
    if (isExport != ieTransferData && TrimStr(edFile->GetText()).empty()) BrowseDataFile();
    if (isExport != ieTransferData && TrimStr(edFile->GetText()).empty()) return;
    TSchedulePars& p = ImpExpSchedule();
    // The settings outlast the dialog, so a password typed for an earlier job is removed here.
    p.userPass.clear();
    p.taskName = ScheduleTaskName(prj->fileName);
    // The job is listed under the receiving connection of a transfer; the source's name is passed
    // separately in the job text.
    TAssistManager* conn = isExport == ieTransferData ? dstAm : am;
    if (conn) {
        const std::wstring name = conn->GetConnName();
        if (!name.empty()) p.connName = name;
    }
    if (!p.initialized) {
        p.userName = GetDomainUserName();
        p.kind = skDaily;
        p.modifier = 1;
        p.startTime = 900;
        p.initialized = true;
    }
    std::vector<std::wstring> conns;
    // With a known connection the dialog is given that one alone, and the choice of all
    // connections is turned off.
    if (!p.connName.empty()) {
        conns.push_back(p.connName);
        p.connAll = false;
    }
    if (!ScheduleDlg(p, Handle(), conns)) return;
    const std::wstring job = ImpExpJobText(isExport, prj->fileName, TrimStr(edFile->GetText()), p.connName,
                                           am ? am->GetConnName() : std::wstring());
    std::wstring error;
    if (!CreateScheduleQVC(p, job, true, error)) ShowError(error);
}

// ---- entries -------------------------------------------------------------------------------

TfmImportXML* ShowImportXML(TAssistManager& am, TImpExpKind kind, const std::wstring& projectFile,
                            const std::wstring& dataFile, ISavedConns* conns) {
    auto* f = new TfmImportXML(nullptr, kind);
    // Needed before anything else, because it sets the connections and the default options that
    // opening and loading rely on.
    f->Prepare(am, conns);
    // An import with nothing to start from asks for its file before the window appears; on cancel
    // the window is freed unseen and null is returned.
    if (kind == ieImport && projectFile.empty() && dataFile.empty() && !f->BrowseDataFile()) {
        delete f;
        return nullptr;
    }
    f->Show();
    // The project comes before the data file, so that the loaded structure is checked against the
    // project's paths.
    if (!projectFile.empty()) f->OpenProject(projectFile);
    if (!dataFile.empty()) {
        if (kind == ieImport)
            f->LoadDataFile(dataFile);
        else if (kind == ieExport)
            f->edFile->SetText(dataFile);
    }
    return f;
}

bool ExecXMLExport(TAssistManager& am, const std::vector<std::wstring>& objectNames, const std::wstring& fileName,
                   bool saveLog, const std::wstring& timeFmt, const std::wstring& dateFmt) {
    auto* f = new TfmImportXML(nullptr, ieExport);
    f->Prepare(am, nullptr);
    f->edFile->SetText(fileName);
    // Names that are not found are passed over; the export goes on with the tables that were.
    for (const std::wstring& n : objectNames)
        if (f->am && f->am->dbm)
            if (TdgTable* t = AddDescribedTable(*f->prj, *f->am->dbm, n)) TakeRowCount(*f->am->dbm, *t);
    // If none was found, the window is freed without having been shown, and the names go into one
    // message.
    if (f->prj->Last() < 0) {
        std::wstring names;
        for (const auto& n : objectNames) names += (names.empty() ? L"" : L",") + n;
        ShowError(L"ExecXMLExport: objects " + names + L" not found.", false);
        delete f;
        return false;
    }
    f->RefreshGrids();
    f->Show();
    // The caller's settings are written into the option controls after Prepare has filled them
    // with defaults; the check at the start of Run takes them into the project.
    f->frmOptions->chbSaveLog->SetChecked(saveLog);
    f->frmOptions->cbTimeFormat->SetText(timeFmt);
    f->frmOptions->cbDateFormat->SetText(dateFmt);
    // Returns only when the export has ended or been given up. The window may have been freed by
    // then, so f is not used again.
    f->Run();
    return true;
}

} // namespace qv
