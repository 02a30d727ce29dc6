/*
 * Runs a window that reads Excel worksheets into a data-generation project and then loads them
 * into database tables or writes them out as a script. Sheets arrive through OpenFile and become
 * tables of prj; the upper grid lists them, and curTbl, the selected one, feeds the lower grid of
 * columns. Both grids hold no data of their own: they ask the form for text, editor kind and
 * toggles by row number. Prepare has to come before OpenFile, because the database manager it
 * clones decides column types and target matching. Reading and importing can handle window
 * messages midway, so both hold shared copies of what they need and test FAlive before touching
 * members again.
 */
#include "impexp/win/ExcelImpForm.h"

#include <algorithm>

#include "assist/cache/AssistUnit.h"
#include "datatools/win/DataGenForm.h"
#include "datatools/win/DgOptFrame.h"
#include "datatools/win/LogMemoWin.h"
#include "db/DbUnit.h"
#include "explorer/win/SelectDialogs.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "impexp/ExcelImport.h"

namespace qv {

namespace {

constexpr int kMargin = 8;
// kOther marks cells that can't be edited, kCurrent the focused cell, and kEven alternates with
// white on editable rows.
constexpr COLORREF kHeader = RGB(216, 223, 216), kCurrent = RGB(192, 192, 237), kOther = RGB(224, 224, 224),
                   kEven = RGB(244, 255, 244);
// Indexed by grid column number, so the order must agree with the column cases in CellText,
// SetCellText, ToggleCell and DrawCell.
const wchar_t* const kSheetTitles[] = {L"Worksheet Name", L"Rows", L"Table Name", L"Header", L"Truncate"};
const wchar_t* const kColumnTitles[] = {L"Source", L"Data Type", L"Column Name", L"Column Type"};

// Drops the folder and the last extension: "C:\in\sales.v2.xlsx" gives "sales.v2". A name whose
// only dot comes first, such as ".csv", is returned whole instead of becoming empty.
std::wstring BaseName(const std::wstring& file) {
    const size_t slash = file.find_last_of(L"/\\");
    std::wstring b = slash == std::wstring::npos ? file : file.substr(slash + 1);
    const size_t dot = b.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? b : b.substr(0, dot);
}

std::wstring FileOnly(const std::wstring& file) {
    const size_t slash = file.find_last_of(L"/\\");
    return slash == std::wstring::npos ? file : file.substr(slash + 1);
}

// The check box's square in a cell: 2 pixels from the left in the first column, else centred;
// 1 pixel below the top.
RECT BoxOf(const RECT& cell, int col) {
    // The box is 16 pixels wide, so half of it is taken off the cell's middle: a cell from 300 to
    // 360 puts the box at 322 to 338. Painting and mouse hit testing both use this rectangle,
    // which keeps them in step.
    const int left = col == 0 ? cell.left + 2 : (cell.left + cell.right) / 2 - 8;
    return RECT{left, cell.top + 1, left + 16, cell.top + 17};
}

void DrawText1(HDC dc, RECT r, const std::wstring& text, UINT align, bool bold) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    HFONT old = nullptr, made = nullptr;
    if (bold) {
        // The bold font is a copy of the one already selected into the device context with only
        // its weight changed, so titles keep the grid's face and size.
        LOGFONTW lf{};
        ::GetObjectW(::GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        made = ::CreateFontIndirectW(&lf);
        old = HFONT(::SelectObject(dc, made));
    }
    r.left += 2;
    r.right -= 2;
    ::DrawTextW(dc, text.c_str(), int(text.size()), &r,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
    // The former font goes back in first, because a GDI font must not be deleted while it is
    // selected into a device context.
    if (made) {
        ::SelectObject(dc, old);
        ::DeleteObject(made);
    }
}

void DrawBox(HDC dc, const RECT& box, bool checked, bool enabled) {
    // Drawn one pixel inside the box on each side, so the mark is 14 pixels square while the
    // clickable area stays 16.
    RECT b{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    ::DrawFrameControl(dc, &b, DFC_BUTTON,
                       DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0) | (enabled ? 0 : DFCS_INACTIVE));
}

} // namespace

// ---- the grid class -------------------------------------------------------------------------

namespace excelgrid {

// Picks the in-place editor for a cell. Row 0 is the title row and gets none, nor does a row with
// no table or column behind it.
TEditStyle TDrawGrid_::StyleOf(int col, int row) {
    if (!form || row < 1) return esNone;
    // In the column grid the rows all belong to the selected table; in the sheet grid each row is
    // a table itself.
    TdgTable* t = columnGrid ? form->curTbl : form->RowTable(row);
    if (!t || (columnGrid && !form->RowColumn(row))) return esNone;
    // The third argument tells whether the target table exists, since that changes which cells may
    // be edited. Toggle cells fall to the default and get no editor; they are handled in WndProc.
    switch (SheetCellUse(columnGrid, col, !t->invalid)) {
        case suText:
            return esSimple;
        case suEllipsis:
            return esEllipsis;
        case suPickList:
            return esPickList;
        default:
            return esNone;
    }
}

void TDrawGrid_::GetEditText(int col, int row, std::wstring& text) {
    text = form ? form->CellText(columnGrid, col, row) : std::wstring();
}

void TDrawGrid_::SetEditText(int col, int row, const std::wstring& value) {
    if (form) form->SetCellText(columnGrid, col, row, value);
}

// The row is ignored because the choices depend only on the selected table and the column.
void TDrawGrid_::GetPickList(int col, int, std::vector<std::wstring>& items) {
    items = form ? form->PickList(columnGrid, col) : std::vector<std::wstring>{};
}

void TDrawGrid_::EditButtonClick() {
    if (form && !columnGrid) form->ChooseTargetTable();
}

// Adds check box behaviour to the grid: the space bar toggles the focused cell, and a mouse
// release inside a box toggles that box.
void TDrawGrid_::WndProc(TMessage& m) {
    // With an editor open the space must reach it as text, so the key toggles only when none is
    // showing. Row 0 holds titles and is left out.
    if (form && m.Msg == WM_KEYDOWN && m.WParam == VK_SPACE && !EditorShowing() && Row() > 0) {
        form->ToggleCell(columnGrid, Col(), Row());
        // Marked as handled and not passed on, so the base grid doesn't act on the key-down as
        // well.
        m.Result = 0;
        return;
    }
    // The base grid finishes its own mouse handling first; the toggle then works on the cell under
    // the pointer at release.
    TDrawGrid::WndProc(m);
    if (form && m.Msg == WM_LBUTTONUP) {
        // The cast to short keeps the sign: a pointer just left of the window arrives as 0xFFFF
        // and must become -1, not 65535.
        const int x = short(LOWORD(m.LParam)), y = short(HIWORD(m.LParam));
        int col = -1, row = -1;
        if (MouseToCell(x, y, col, row) && row > 0) {
            const RECT box = BoxOf(CellRect(col, row), col);
            const POINT p{x, y};
            if (::PtInRect(&box, p)) form->ToggleCell(columnGrid, col, row);
        }
    }
}

} // namespace excelgrid

// ---- the window -----------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TfmExcelImport);
void TfmExcelImport::DefineProps(TClassBuilder<TfmExcelImport>&) {}

// Builds the controls in code and wires their events. The window starts with an empty project; the
// connection comes later through Prepare.
TfmExcelImport::TfmExcelImport(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmExcelImport");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(640);
    SetClientHeight(480);
    prj = std::make_unique<TdgProject>();

    pcMain = NewControl<TPageControl>(this, this, L"pcMain", kMargin, kMargin, 620, 420);
    tsData = new TTabSheet(this);
    tsData->SetName(L"tsData");
    tsData->SetPageControl(pcMain);
    tsData->SetCaption(L"Data");
    tsOptions = new TTabSheet(this);
    tsOptions->SetName(L"tsOptions");
    tsOptions->SetPageControl(pcMain);
    tsOptions->SetCaption(L"Options");
    NewControl<TLabel>(this, tsData, L"lblTables", kMargin, 6, 100, 15, L"Tables");
    grdTbl = NewControl<excelgrid::TDrawGrid_>(this, tsData, L"grdTbl", kMargin, 24, 590, 150);
    NewControl<TLabel>(this, tsData, L"lblColumns", kMargin, 182, 100, 15, L"Columns");
    grdCols = NewControl<excelgrid::TDrawGrid_>(this, tsData, L"grdCols", kMargin, 200, 590, 180);
    // Set before the loop below, which reads it to choose column count and widths.
    grdCols->columnGrid = true;
    const int sheetWidths[] = {150, 60, 150, 60, 60}, colWidths[] = {150, 120, 120, 120};
    for (excelgrid::TDrawGrid_* g : {grdTbl, grdCols}) {
        g->form = this;
        // Default drawing is off because DrawCell paints the whole cell: background, lines, boxes
        // and text.
        g->FDefaultDrawing = false;
        g->SetColCount(g->columnGrid ? 4 : 5);
        g->SetFixedCols(0);
        // Only the title row exists at first. It becomes a fixed row once there are data rows, in
        // RefreshSheetGrid and SelectTable.
        g->SetRowCount(1);
        g->SetDefaultRowHeight(20);
        g->SetOptions(TGridOptions{goColSizing, goEditing, goThumbTracking});
        for (int i = 0; i < g->ColCount(); ++i) g->SetColWidth(i, g->columnGrid ? colWidths[i] : sheetWidths[i]);
        g->OnDrawCell = [this, g](TObject*, int col, int row, HDC dc, const RECT& r, TGridDrawState st) {
            DrawCell(g, col, row, dc, r, st);
        };
    }
    grdTbl->FEllipsisHint = L"Choose a table";
    // Moving to another sheet row switches the column grid to that sheet. A row without a table
    // passes null, which empties the column grid.
    grdTbl->OnSelectCell = [this](TObject*, int, int row, bool&) { SelectTable(RowTable(row)); };
    grdTbl->OnDblClick = [this](TObject*) { Preview(); };
    frmOptions = NewControl<TfrmDGOptions>(this, tsOptions, L"frmOptions", kMargin, kMargin, 560, 212);
    frmOptions->chbStopProc->SetCaption(L"Stop Importing Data After:");

    // Takes the same bounds as the page control; SetLoadingMode shows one and hides the other.
    pnlRun = NewControl<TPanel>(this, this, L"pnlRun", kMargin, kMargin, 620, 420);
    pnlRun->FBevelOuter = bvNone;
    pnlRun->FShowCaption = false;
    NewControl<TLabel>(this, pnlRun, L"lblLog", 0, 6, 90, 15, L"Process Log:");
    pbProgress = NewControl<TProgressBar>(this, pnlRun, L"pbProgress", 90, 4, 340, 18);
    // The progress values are set on this scale as they come, and Import puts 1000 for a finished
    // run.
    pbProgress->SetRange(0, 1000);
    btnBack = NewControl<TButton>(this, pnlRun, L"btnBack", 440, 0, 80, 25, L"Back");
    btnStop = NewControl<TButton>(this, pnlRun, L"btnStop", 530, 0, 80, 25, L"Stop");
    memoLog = NewControl<TRichEdit>(this, pnlRun, L"memoLog", 0, 30, 620, 390);
    memoLog->FReadOnly = true;
    memoLog->FScrollBars = TMemo::ssBoth;
    memoLog->FWordWrap = false;
    pnlRun->Hide();
    // Wraps the log control so that both the reading helper and the import run can write to it.
    FLogMemo = std::make_unique<TRichEditLogMemo>(memoLog);

    btnOpen = NewControl<TButton>(this, this, L"btnOpen", 0, 0, 80, 25, L"Open...");
    btnPreview = NewControl<TButton>(this, this, L"btnPreview", 0, 0, 80, 25, L"Preview...");
    btnAsScript = NewControl<TButton>(this, this, L"btnAsScript", 0, 0, 100, 25, L"Save Script...");
    btnOK = NewControl<TButton>(this, this, L"btnOK", 0, 0, 80, 25, L"Import");
    btnOK->SetDefault(true);
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 0, 0, 80, 25, L"Close");
    tmProgress = new TTimer(this);
    tmProgress->SetInterval(300);
    tmProgress->SetEnabled(false);

    btnCancel->OnClick = [this](TObject*) { Close(); };
    btnOK->OnClick = [this](TObject*) { Import(); };
    btnAsScript->OnClick = [this](TObject*) { SaveScript(); };
    btnPreview->OnClick = [this](TObject*) { Preview(); };
    btnOpen->OnClick = [this](TObject*) {
        const std::wstring f = ChooseImportFile(FFileName);
        if (!f.empty()) OpenFile(f);
    };
    btnBack->OnClick = [this](TObject*) { SetLoadingMode(false); };
    // Stop serves two kinds of work: the file reading if one is under way, otherwise the project's
    // current run. With neither it does nothing.
    btnStop->OnClick = [this](TObject*) {
        if (loadProcess)
            loadProcess->Cancel();
        else if (prj && prj->Process)
            prj->Process->Cancel();
    };
    btnStop->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
        // Acts on the press: the reading is busy, the release may come late.
        if (b == mbLeft && btnStop->Enabled()) btnStop->OnClick(btnStop);
    };
    tmProgress->OnTimer = [this](TObject*) {
        if (loadProcess)
            pbProgress->SetPosition(loadProcess->Progress());
        else if (prj && prj->Process)
            pbProgress->SetPosition(prj->Process->Progress());
    };
    OnResize = [this](TObject*) { Layout(); };
    // Closing in the middle of work halts it rather than waiting. A reading is owned by OpenFile's
    // own frame, so only a running import needs its project handed over here.
    OnClose = [this](TObject*, TCloseAction& a) {
        if (loadProcess) loadProcess->Halt();
        if (FRunning && prj && prj->Process) {
            // The run goes on to its next step, which frees the project.
            prj->Process->Halt();
            // The run still needs the connection after this window is destroyed, so the project
            // takes a share of the manager before it is let go.
            prj->FKeepAlive = am;
            (void)prj.release();
            FGaveUpProject = true;
            // It pointed into the project just given up. With prj now null as well, the row
            // lookups return null for any late paint.
            curTbl = nullptr;
        }
        CloseForm(a);
    };
    InitForm(nullptr, L"Import Excel Data", bfSaveState);
    Layout();
    pcMain->SetActivePage(tsData);
}

// Lowers the flag first; OpenFile and Import keep their own share of it and learn from it that the
// window is gone. The project is then freed before the window's hold on the manager.
TfmExcelImport::~TfmExcelImport() {
    *FAlive = false;
    if (FGaveUpProject) (void)prj.release();
    prj.reset();
    am.reset();
}

// Falls back to PostgreSQL when there is no manager, so column types can still be worked out
// without a connection.
TDbType TfmExcelImport::Kind() const { return am && am->dbm ? am->dbm->dbType : dbPostgre; }
TDBManager* TfmExcelImport::Dbm() const { return am && am->dbm ? am->dbm.get() : nullptr; }

// Gives the window its own clone of the caller's manager. Default options must be set for the
// database kind before the options frame is filled, as the frame shows what the project holds at
// that moment.
void TfmExcelImport::Prepare(TAssistManager& src) {
    am = std::shared_ptr<TAssistManager>(src.Clone(false).release());
    prj->SetDefOptions(Kind());
    frmOptions->SetProjectOptions(*prj);
    frmOptions->chbStopProc->SetCaption(L"Stop Importing Data After:");
    SetCaption(L"Import Excel Data (" + am->GetConnName() + L")");
}

// Recomputes positions from the client size, with lower limits so that a tiny window never yields
// negative sizes. At 640 by 480 the pages are 624 by 428 and the buttons sit at y 446.
void TfmExcelImport::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    const int pageH = std::max(120, h - 44 - kMargin);
    pcMain->SetBounds(kMargin, kMargin, std::max(100, w - 2 * kMargin), pageH);
    pnlRun->SetBounds(kMargin, kMargin, std::max(100, w - 2 * kMargin), pageH);
    const int by = h - 34;
    btnOpen->SetBounds(kMargin, by, 80, 25);
    btnPreview->SetBounds(kMargin + 86, by, 80, 25);
    btnCancel->SetBounds(w - kMargin - 80, by, 80, 25);
    btnOK->SetBounds(w - kMargin - 166, by, 80, 25);
    // Offsets count from the right edge and leave 6 pixels between buttons: at width 640 the
    // script button spans 360 to 460 and Import starts at 466.
    btnAsScript->SetBounds(w - kMargin - 272, by, 100, 25);
    const int rw = pnlRun->ClientWidth(), rh = pnlRun->ClientHeight();
    btnStop->SetBounds(rw - 80, 0, 80, 25);
    btnBack->SetBounds(rw - 166, 0, 80, 25);
    pbProgress->SetBounds(90, 4, std::max(50, rw - 270), 18);
    memoLog->SetBounds(0, 30, rw, std::max(50, rh - 30));
    const int pw = tsData->ClientWidth(), ph = tsData->ClientHeight();
    const int gw = std::max(100, pw - 2 * kMargin), avail = std::max(120, ph - 24 - 26 - kMargin);
    // The sheet grid gets two fifths of the free height and the column grid the rest. For a page
    // 400 high, 342 is free, so the sheet grid takes 136 and the column grid starts at 186.
    const int th = std::max(60, avail * 2 / 5);
    grdTbl->SetBounds(kMargin, 24, gw, th);
    if (auto* l = dynamic_cast<TLabel*>(FindComponent(L"lblColumns"))) l->SetBounds(kMargin, 24 + th + 8, 100, 15);
    grdCols->SetBounds(kMargin, 24 + th + 26, gw, std::max(60, ph - (24 + th + 26) - kMargin));
}

TBaseForm::TToolInfo TfmExcelImport::GetToolInfo() {
    TToolInfo t;
    t.cmd = cmdImportExcel;
    // The connection text is worked out on first need and kept; OpenFile and Import fill the same
    // field the same way.
    if (FConnInfo.empty() && am) FConnInfo = am->GetConnInfo(true, nullptr);
    t.connInfo = FConnInfo;
    t.fileName = FFileName;
    return t;
}

// Switches between the setup pages and the run page. Turning it on clears the log and starts the
// progress timer; turning it off does not stop the timer or set Back, which the callers do
// themselves.
void TfmExcelImport::SetLoadingMode(bool on) {
    btnOK->SetEnabled(!on);
    btnAsScript->SetEnabled(!on);
    btnStop->SetEnabled(on);
    if (on) {
        FLogMemo->Clear();
        // Back would show the grids while their project is being filled or run, so it stays off
        // until the work ends.
        btnBack->SetEnabled(false);
        tmProgress->SetEnabled(true);
        pbProgress->SetPosition(0);
    }
    pcMain->SetVisible(!on);
    pnlRun->SetVisible(on);
    if (!on) {
        pcMain->SetActivePage(tsData);
        // Row counts must match the project again before the grids are used, since sheets may have
        // been added.
        RefreshSheetGrid();
    }
}

// Reads a workbook through Excel automation and appends its sheets to the project. Returns true
// only if the project then has sheets and the window still exists.
bool TfmExcelImport::OpenFile(const std::wstring& fileName) {
    // The window may close while the reading lets it handle its messages: what the reading
    // uses is held here (the manager, its helper, the sheets read), never the window's members.
    const std::shared_ptr<bool> alive = FAlive;
    const std::shared_ptr<TAssistManager> keep = am;
    // Sheets are collected in a separate project, so closing the window during the reading
    // destroys nothing the reader is writing to.
    auto reading = std::make_unique<TdgProject>();
    std::unique_ptr<TProcessHelper> helper;
    bool loaded = false;
    // Declared outside the guarded block so that Excel can be shut down below on success, failure
    // or a closed window.
    PAutoObject app, book;
    GuardBoundary(
        [&] { return L"Import Excel Data: " + fileName; },
        [&] {
            try {
                app = CreateAutoObject(L"Excel.Application");
            } catch (const EAutoError&) {
                ShowError(L"Microsoft Excel is required for this function. Please install it and then try again.");
                Close();
                return;
            }
            try {
                book = GetAutoObject(*GetAutoObject(*app, L"Workbooks"), L"Open", {TVariant(fileName), false});
                FFileName = fileName;
                SetCaption(L"Import Excel Data - " + BaseName(fileName));
                SetLoadingMode(true);
                btnPreview->SetEnabled(false);
                if (!Visible()) Show();
                BringToFront();
                // Installed once for the whole program; a pump set earlier is left alone.
                if (!TProcessHelper::PumpMessages()) TProcessHelper::PumpMessages() = PumpDataToolMessages;
                // The workbook's row count is passed in as the amount of work.
                helper = std::make_unique<TProcessHelper>(false, std::wstring(), std::wstring(), nullptr,
                                                          WorkbookRowCount(*book), nullptr, FLogMemo.get());
                // From here on Stop, the timer and closing the window can reach this reading.
                loadProcess = helper.get();
                if (FConnInfo.empty() && am) FConnInfo = am->GetConnInfo(true, nullptr);
                helper->Register(cmdImportExcel, L"Load Excel file", uintptr_t(Handle()), FConnInfo);
                helper->LogMsg(L"Start loading file " + FileOnly(fileName), 64);
                const TDbType kind = Kind();
                // Uses the held copy of the manager, not Dbm(), because the window may disappear
                // during this call.
                ReadWorkbookSheets(*book, *reading, kind, keep && keep->dbm ? keep->dbm.get() : nullptr, *helper);
                // No member may be used before this test. The return leaves only the guarded
                // block, so the workbook and Excel are still closed.
                if (!*alive) return;
                // A second file's sheets join those listed.
                const int before = prj->Last() + 1;
                for (auto& t : reading->Tables) {
                    // Each table points back to its project, and the temporary one dies with this
                    // call, so the link is redirected before the move.
                    t->FProject = prj.get();
                    prj->Tables.push_back(std::move(t));
                }
                // The moves left null entries behind; they are removed so the temporary project
                // holds none.
                reading->Tables.clear();
                if (prj->Last() >= 0) {
                    // A stopped reading skips the completion message, but the sheets read up to
                    // then are kept and shown.
                    if (!helper->Terminated()) helper->LogMsg(L"Loading data completed.", 4);
                    loaded = true;
                    SetLoadingMode(false);
                    // Selects the first new sheet. With 3 sheets listed and 2 added, before is 3
                    // and the last index 4, so index 3 is chosen, on grid row 4. If nothing was
                    // added, the last index is 2 and the minimum picks the last earlier sheet.
                    const int first = std::min(before, prj->Last());
                    grdTbl->FocusCell(0, first + 1);
                    SelectTable(prj->Items(first));
                } else {
                    helper->LogMsg(L"No data found in the chosen file. Please try another file.", 3);
                    btnStop->SetEnabled(false);
                }
            } catch (const std::exception& e) {
                if (!*alive) return;
                // With a helper the run page is showing, so the error goes to the log. Without one
                // the workbook never got as far as reading, so a message is shown and the window
                // closes.
                if (helper) {
                    helper->LogMsg(L"Exception: " + ExceptionText(e), 2);
                    btnStop->SetEnabled(false);
                } else {
                    ShowError(ExceptionText(e));
                    Close();
                }
            }
        });
    // The workbook closed without saving and the program told to quit, whatever happened.
    if (book) {
        try {
            book->Call(L"Close", {false});
        } catch (const std::exception&) {
            // seam-check: allow empty-catch — a workbook that cannot close is the program's.
        }
    }
    if (app) {
        try {
            app->Call(L"Quit");
        } catch (const std::exception&) {
            // seam-check: allow empty-catch — a program that cannot quit is left to the user.
        }
    }
    if (!*alive) return false;
    // Cleared before the helper is destroyed, so that Stop and the timer never follow a dangling
    // pointer.
    loadProcess = nullptr;
    helper.reset();
    btnPreview->SetEnabled(true);
    tmProgress->SetEnabled(false);
    // After a reading that found nothing the run page stays: "Back" leads to no sheets.
    btnBack->SetEnabled(prj->Last() >= 0);
    return loaded;
}

// Grid row 1 is table 0. The title row, rows past the end and a missing project give null, which
// callers treat as an empty row.
TdgTable* TfmExcelImport::RowTable(int row) const {
    return prj && row >= 1 && row - 1 <= prj->Last() ? prj->Items(row - 1) : nullptr;
}

TdgColumn* TfmExcelImport::RowColumn(int row) const {
    return curTbl && row >= 1 && row - 1 <= curTbl->Last() ? curTbl->Items(row - 1) : nullptr;
}

void TfmExcelImport::RefreshSheetGrid() {
    // One row is added for the titles, and the count never drops below 1.
    grdTbl->SetRowCount(std::max(1, (prj ? prj->Last() + 1 : 0) + 1));
    // A title row can be fixed only when at least one other row exists beside it.
    if (grdTbl->RowCount() > 1) grdTbl->SetFixedRows(1);
    // Only compares addresses, so it works even when curTbl points to a table already freed.
    if (curTbl && prj &&
        std::none_of(prj->Tables.begin(), prj->Tables.end(), [&](auto& t) { return t.get() == curTbl; }))
        curTbl = nullptr;
    grdTbl->Invalidate();
    SelectTable(curTbl ? curTbl : RowTable(1));
}

// Makes a table current and sizes the column grid to it; null leaves just the title row.
void TfmExcelImport::SelectTable(TdgTable* t) {
    const bool other = t != curTbl;
    curTbl = t;
    grdCols->SetRowCount(std::max(1, (t ? t->Last() + 1 : 0) + 1));
    if (grdCols->RowCount() > 1) grdCols->SetFixedRows(1);
    // An open editor would belong to a column of the previous table. Reselecting the same table
    // leaves it open.
    if (other && grdCols->EditorShowing()) grdCols->HideEditor(false);
    grdCols->Invalidate();
}

// Flips the check box behind a cell. SheetCellUse has the last word, so a click or space on any
// other cell changes nothing.
void TfmExcelImport::ToggleCell(bool columnGrid, int col, int row) {
    TdgTable* t = columnGrid ? curTbl : RowTable(row);
    if (!t || SheetCellUse(columnGrid, col, !t->invalid) != suToggle) return;
    if (columnGrid) {
        TdgColumn* c = RowColumn(row);
        if (!c) return;
        // Unticking a column skips it; ticking it again makes it read data from the sheet.
        c->genType = c->genType == gtSkip ? gtData : gtSkip;
        grdCols->InvalidateCell(col, row);
        return;
    }
    if (col == 0) t->active = !t->active;
    if (col == 3) {
        t->firstrow = !t->firstrow;
        // Whether the first row is a header changes the source names, so the table's columns are
        // mapped again and the lower grid repainted.
        MapSheetTable(*t, Kind(), Dbm());
        grdCols->Invalidate();
    }
    if (col == 4) t->truncate = !t->truncate;
    grdTbl->InvalidateCell(col, row);
}

void TfmExcelImport::SetTargetName(TdgTable& t, const std::wstring& name) {
    // An unchanged name returns early, which avoids mapping the columns again when an edit is
    // confirmed without a change.
    if (name == t.objPath) return;
    t.objPath = name;
    MapSheetTable(t, Kind(), Dbm());
    grdTbl->Invalidate();
    if (&t == curTbl) grdCols->Invalidate();
}

std::wstring TfmExcelImport::CellText(bool columnGrid, int col, int row) const {
    if (!columnGrid) {
        TdgTable* t = RowTable(row);
        if (!t) return {};
        switch (col) {
            case 0:
                return std::to_wstring(row) + L". " + t->name;
            case 1:
                // A header row is not data: 101 rows with Header ticked show as 100.
                return std::to_wstring(t->rowCount - (t->firstrow ? 1 : 0));
            case 2:
                return t->objPath;
            default:
                return {};
        }
    }
    TdgColumn* c = RowColumn(row);
    if (!c) return {};
    switch (col) {
        case 0:
            // The source is the header text when the first row is a header, otherwise the sheet's
            // column letters, whose index starts at 0 while grid rows start at 1. RowColumn has
            // already proved curTbl non-null.
            return std::to_wstring(row) + L". " + (curTbl->firstrow ? c->prefix : SheetColumnLetters(row - 1));
        case 1:
            return c->GetColType(Kind());
        case 2:
            return c->name;
        case 3:
            return c->datatype;
        default:
            return {};
    }
}

// Writes an edited cell back. In the sheet grid only the target name is taken, trimmed; text for
// other cells is dropped.
void TfmExcelImport::SetCellText(bool columnGrid, int col, int row, const std::wstring& text) {
    if (!columnGrid) {
        if (TdgTable* t = RowTable(row); t && col == 2) SetTargetName(*t, TrimStr(text));
        return;
    }
    TdgColumn* c = RowColumn(row);
    if (!c) return;
    // Goes through SetSheetColumnName with the database at hand, while a column type is stored
    // just as typed.
    if (col == 2) SetSheetColumnName(*curTbl, *c, text, Dbm());
    if (col == 3) c->datatype = text;
    grdCols->Invalidate();
}

std::vector<std::wstring> TfmExcelImport::PickList(bool columnGrid, int col) {
    if (!columnGrid || col != 2 || !curTbl) return {};
    return TargetColumnNames(*curTbl, Dbm());
}

void TfmExcelImport::ChooseTargetTable() {
    TdgTable* t = RowTable(grdTbl->Row());
    if (!t || !am) return;
    const std::wstring chosen = SelectDbObject(am.get(), ObjBit(otTable), t->objPath);
    // An empty result means nothing was chosen, and the present target stays.
    if (chosen.empty()) return;
    SetTargetName(*t, chosen);
    // The open editor still shows the old name, so it is reloaded from the cell.
    if (grdTbl->EditorShowing()) grdTbl->UpdateEditor();
}

// Paints one cell of either grid: background by role, right and bottom lines, then box or text.
void TfmExcelImport::DrawCell(excelgrid::TDrawGrid_* g, int col, int row, HDC dc, const RECT& r, TGridDrawState st) {
    TdgTable* t = g->columnGrid ? curTbl : RowTable(row);
    // Truncate is open only for an existing target table, and a column type only for one still to
    // be created, so this decides their colour.
    const bool exists = t && !t->invalid;
    COLORREF back = kOther;
    if (row == 0)
        back = kHeader;
    else if (g->Row() == row && g->Col() == col)
        back = kCurrent;
    else if (!g->columnGrid ? (col == 0 || col == 2 || col == 3 || (col == 4 && exists))
                            : (col == 0 || col == 2 || (col == 3 && !exists)))
        back = row % 2 ? RGB(255, 255, 255) : kEven;
    (void)st;
    HBRUSH br = ::CreateSolidBrush(back);
    ::FillRect(dc, &r, br);
    ::DeleteObject(br);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
    // The line runs to one pixel left of the cell because LineTo leaves out its end point;
    // stopping at the left edge would leave a gap there.
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, r.right - 1, r.top, nullptr);
    ::LineTo(dc, r.right - 1, r.bottom - 1);
    ::LineTo(dc, r.left - 1, r.bottom - 1);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
    if (row == 0) {
        DrawText1(dc, r, g->columnGrid ? kColumnTitles[col] : kSheetTitles[col], DT_CENTER, true);
        return;
    }
    // The background is already painted, so a row without data stays blank. The check also covers
    // the RowColumn call below, which is used without a test.
    if (!t || (g->columnGrid && !RowColumn(row))) return;
    RECT tr = r;
    if (g->columnGrid && col == 0) {
        DrawBox(dc, BoxOf(r, 0), RowColumn(row)->genType != gtSkip, true);
        // The box ends 18 pixels from the cell's left edge, so the text starts after it.
        tr.left += 18;
    } else if (!g->columnGrid && col == 0) {
        DrawBox(dc, BoxOf(r, 0), t->active, true);
        tr.left += 18;
    } else if (!g->columnGrid && (col == 3 || col == 4)) {
        // A truncate flag set on a table that doesn't exist shows as unticked and greyed, though
        // the flag itself is kept.
        DrawBox(dc, BoxOf(r, col), col == 3 ? t->firstrow : t->truncate && exists, col == 3 || exists);
        return;
    }
    DrawText1(dc, tr, CellText(g->columnGrid, col, row), DT_LEFT, false);
}

namespace {

// A validation's or a script's failure for the user: the table and column it names, then why.
void ShowImportError(const std::exception& x) {
    const auto* e = dynamic_cast<const EdgValidate*>(&x);
    if (!e) {
        ShowError(ExceptionText(x));
        return;
    }
    std::wstring text;
    if (e->table) {
        text = L"Table: \t" + e->table->objPath + L"\r\n";
        if (e->column) text += L"Column: \t" + e->column->name + L"\r\n";
        text += L"Error: \t" + e->Message();
    } else {
        text = e->Message();
    }
    ShowError(text);
}

} // namespace

// Copies the options page into the project first, so the check and the run or script after it use
// what is on screen. A failure is shown to the user and returned as false.
bool TfmExcelImport::Validated() {
    try {
        frmOptions->GetProjectOptions(*prj);
        prj->Validate(Kind());
        return true;
    } catch (const std::exception& e) {
        ShowImportError(e);
    }
    return false;
}

// Runs the import after validation and, where column types clash with an existing table, after the
// user agrees. The run page stays open afterwards so the log can be read.
void TfmExcelImport::Import() {
    if (Running() || !Dbm() || prj->Last() < 0 || !Validated()) return;
    const std::vector<std::wstring> conflicts = SheetImportConflicts(*prj, Dbm());
    if (!conflicts.empty()) {
        std::wstring q = L"The selected column specification conflicts with the existing table:";
        for (const std::wstring& l : conflicts) q += L"\r\n" + l;
        q += L"\r\n\r\nWould you like to continue this operation?";
        if (MsgBox(q, L"Warning", MB_YESNO | MB_ICONWARNING) != IDYES) return;
    }
    SetLoadingMode(true);
    FRunning = true;
    if (!TProcessHelper::PumpMessages()) TProcessHelper::PumpMessages() = PumpDataToolMessages;
    bool creates = false;
    // Counted before the run, because the mapping at the end refreshes which targets exist. Only
    // ticked tables with no existing target count.
    for (auto& t : prj->Tables) creates = creates || (t->active && t->invalid);
    const std::shared_ptr<bool> alive = FAlive;
    // Closing the window can empty prj during the run, so the project is reached through this
    // plain pointer.
    TdgProject* project = prj.get();
    project->FKeepAlive = am;
    if (FConnInfo.empty()) FConnInfo = am->GetConnInfo(true, nullptr);
    TdgProject::TRunArgs a;
    a.logMemo = FLogMemo.get();
    a.toolWnd = uintptr_t(Handle());
    a.connInfo = FConnInfo;
    a.toolCmd = cmdImportExcel;
    const bool kept = project->Import(*am->dbm, a);
    // The flag is tested first, because FGaveUpProject is itself a member and can be read only
    // while the window lives.
    if (!*alive || FGaveUpProject) return;
    // The share of the manager was needed only in case the window closed during the run.
    if (kept) project->FKeepAlive.reset();
    FRunning = false;
    pbProgress->SetPosition(1000);
    tmProgress->SetEnabled(false);
    btnBack->SetEnabled(true);
    btnStop->SetEnabled(false);
    // New tables appear in the completion once its catalogue is read again.
    if (creates) am->CacheClear(0);
    // Tables the run created are targets now.
    for (auto& t : prj->Tables) MapSheetTable(*t, Kind(), Dbm());
}

// Writes the import as an SQL script. A file name passed in skips the dialog, and cancelling the
// dialog ends the call before anything is validated.
void TfmExcelImport::SaveScript(const std::wstring& fileName) {
    if (Running() || !Dbm() || prj->Last() < 0) return;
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
    if (!Validated()) return;
    try {
        prj->GenerateScript(file, *am->dbm, false);
    } catch (const std::exception& e) {
        ShowImportError(e);
    }
}

// Shows the file in a visible Excel of its own, apart from the one OpenFile reads with and quits,
// and brings the sheet of the current row to the front.
void TfmExcelImport::Preview() {
    if (FFileName.empty()) return;
    GuardBoundary(
        [&] { return L"Preview: " + FFileName; },
        [&] {
            // Reading the name is a cheap probe: the call throws if the workbook is no longer
            // open, and the block below then opens it afresh.
            if (workbook_prv) {
                try {
                    (void)workbook_prv->Get(L"Name");
                } catch (const std::exception&) {
                    workbook_prv = nullptr; // the user closed it
                }
            }
            if (!workbook_prv) {
                PAutoObject app = CreateAutoObject(L"Excel.Application");
                workbook_prv = GetAutoObject(*GetAutoObject(*app, L"Workbooks"), L"Open", {TVariant(FFileName), false});
                // Excel started through automation is hidden until told otherwise; this comes
                // after the file has opened.
                app->Put(L"Visible", {}, TAutoValue(true));
            }
            if (TdgTable* t = RowTable(grdTbl->Row()))
                GetAutoObject(*workbook_prv, L"Sheets", {TVariant(t->name)})->Call(L"Activate");
        });
}

// Asks for a file and returns an empty string on cancel. With "C:\in\a.xlsx" as the start, the
// dialog opens in "C:\in" with "a.xlsx" filled in.
std::wstring ChooseImportFile(const std::wstring& initialFile) {
    TOpenDialog dlg(nullptr);
    dlg.FTitle = L"Import Excel Data";
    dlg.FFilter = L"Excel Files (*.xls, *.csv, *.xlsx, *.xml)|*.xls;*.csv;*.xlsx;*.xml|All Files (*.*)|*.*";
    dlg.FOptions.Include(ofFileMustExist);
    if (!initialFile.empty()) {
        const size_t slash = initialFile.find_last_of(L"/\\");
        dlg.FInitialDir = slash == std::wstring::npos ? std::wstring() : initialFile.substr(0, slash);
        dlg.FFileName = FileOnly(initialFile);
    }
    return dlg.Execute() ? dlg.FFileName : std::wstring();
}

// Opens the window and reads the file, asking for one if none is given. Returns null when the user
// cancels or the window did not survive the reading.
TfmExcelImport* ShowExcelImport(TAssistManager& am, const std::wstring& fileName) {
    const std::wstring file = fileName.empty() ? ChooseImportFile({}) : fileName;
    if (file.empty()) return nullptr;
    // May be a dangling pointer once OpenFile returns, so it is only compared with the list of
    // live forms and not dereferenced.
    auto* f = new TfmExcelImport(nullptr);
    f->Prepare(am);
    f->OpenFile(file);
    // A window the reading closed (no spreadsheet program) is gone.
    for (TBaseForm* b : BaseForms())
        if (b == f) return f;
    return nullptr;
}

} // namespace qv
