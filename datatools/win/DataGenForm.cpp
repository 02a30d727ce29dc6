/*
 * Builds the Test Data Generator window and ties its controls to one TdgProject. Checking a table
 * in the object tree reads its columns into the project, the current table's rules are edited in a
 * grid, and grid edits go straight into the column objects. The row count, the two check boxes and
 * the options page are gathered by StoreTableValues and ReadOptions, so previewing, running and
 * saving call both first. Prepare has to follow construction, because it supplies the connection
 * manager. Messages are handled during a run, so the window may close in the middle of one;
 * FRunning, FGaveUpProject and FAlive settle who then owns the project.
 */
#include "datatools/win/DataGenForm.h"

#include <algorithm>

#include "schedule/win/ScheduleWin.h"
#include "assist/cache/AssistUnit.h"
#include "datatools/ColumnRules.h"
#include "datatools/DataGenRules.h"
#include "datatools/win/DgOptFrame.h"
#include "datatools/win/SqlCellEdit.h"
#include "datatools/win/LogMemoWin.h"
#include "datatools/win/SelColForm.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/CommandTable.h"
#include "exec/results/win/TablePan.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/win/DockPan.h"

namespace qv {

namespace {

constexpr int kMargin = 8, kBarH = 44, kTablePanelH = 236;
constexpr const wchar_t* kProjectFilter =
    L"Data Generator Project Files (*.datagen)|*.datagen|XML Files (*.xml)|*.xml|All files (*.*)|*.*";

// One set of schedule values lives for the whole process, so what was chosen in one window is
// offered again in the next. Schedule fills the defaults while "initialized" is still false.
TSchedulePars& DataGenSchedule() {
    static TSchedulePars p;
    return p;
}

// The system's information icon as a bitmap on the window's face.
HBITMAP InfoBitmap() {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the memory DC: a new memory DC holds a monochrome
    // bitmap, and a bitmap compatible with it would be monochrome too.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r{0, 0, 32, 32};
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawIconEx(dc, 0, 0, ::LoadIconW(nullptr, IDI_INFORMATION), 32, 32, 0, nullptr, DI_NORMAL);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    // The bitmap has been selected out of the DC before that was deleted, and the handle goes to
    // the caller undeleted.
    return bmp;
}

// Draws one line of text, vertically centred and cut with an ellipsis when it is too wide. An
// ampersand is drawn as itself. The background stays untouched, so the caller fills the cell
// first.
void FillText(HDC dc, const RECT& r, const std::wstring& text, TColor color, bool centred) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, COLORREF(color));
    RECT t{r.left + 2, r.top, r.right - 2, r.bottom};
    ::DrawTextW(dc, text.c_str(), int(text.size()), &t,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | (centred ? DT_CENTER : DT_LEFT));
}

// The object tree frame whose menu begins with the project's file commands.
class TfrmDataGenTree : public TfrmDBTree {
public:
    explicit TfrmDataGenTree(TComponent* owner) : TfrmDBTree(owner) {}
    // The menu items hold the addresses of these two members and look into them at the click, so
    // they may be assigned after the menu was built; an empty one makes the click do nothing.
    std::function<void()> onOpen, onSave;

protected:
    void BuildMenu() override {
        TfrmDBTree::BuildMenu();
        TMenuItem* root = mnuTree->Items();
        // The second part is a pointer to the member, not a copy of the function, which may still
        // be empty at this point. The separator has no action and gets no handler.
        const std::pair<const wchar_t*, std::function<void()>*> items[] = {
            {L"Open Project...", &onOpen}, {L"Save Project...", &onSave}, {L"-", nullptr}};
        // Counts the insert position from 0 to 2, which puts the three items in this order in
        // front of those the base class has already added.
        int at = 0;
        for (const auto& [caption, action] : items) {
            auto* it = new TMenuItem(this);
            it->FCaption = caption;
            if (action)
                it->OnClick = [action](TObject*) {
                    if (*action) (*action)();
                };
            root->Insert(at++, it);
        }
    }
};

} // namespace

// Handles what is waiting and returns without blocking when the queue is empty. At most 64
// messages are taken per call, so a steady stream of them cannot keep the run from its next step.
void PumpDataToolMessages() {
    MSG msg;
    for (int i = 0; i < 64 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        // PM_REMOVE has already taken the quit message off the queue. It is posted again, since
        // the outer loop would otherwise never end, and the loop stops here because the next peek
        // would fetch it once more.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(int(msg.wParam)); // for the loop that owns it
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

QV_IMPLEMENT_CLASS(TfmDataGen);
void TfmDataGen::DefineProps(TClassBuilder<TfmDataGen>&) {}

// Controls are created first, then their handlers, and the project last. The order matters: Layout
// touches nearly all the controls, and handlers that fire during the building find FProject null.
TfmDataGen::TfmDataGen(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmDataGen");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(900);
    SetClientHeight(640);

    // Below the pages.
    cntLabel = NewControl<TLabel>(this, this, L"cntLabel", kMargin, 0, 200, 15, L"0 objects selected");
    btnSchedule = NewControl<TButton>(this, this, L"btnSchedule", 0, 0, 90, 25, L"Schedule...");
    btnAsScript = NewControl<TButton>(this, this, L"btnAsScript", 0, 0, 100, 25, L"Save Script...");
    btnGenerate = NewControl<TButton>(this, this, L"btnGenerate", 0, 0, 80, 25, L"Generate");
    btnGenerate->SetDefault(true);
    btnClose = NewControl<TButton>(this, this, L"btnClose", 0, 0, 80, 25, L"Close");

    pcMain = NewControl<TPageControl>(this, this, L"pcMain", kMargin, kMargin, 800, 560);
    tsObjects = new TTabSheet(this);
    tsObjects->SetName(L"tsObjects");
    tsObjects->SetPageControl(pcMain);
    tsObjects->SetCaption(L"Objects");
    tsOptions = new TTabSheet(this);
    tsOptions->SetName(L"tsOptions");
    tsOptions->SetPageControl(pcMain);
    tsOptions->SetCaption(L"Project Options");

    // Page "Objects": the tree and the preview above, the current table's panel below.
    pnlTable = NewControl<TPanel>(this, tsObjects, L"pnlTable", 0, 0, 100, kTablePanelH);
    pnlTable->FBevelOuter = bvNone;
    pnlTable->FShowCaption = false;
    pnlTable->SetAlign(alBottom);
    // Kept in a variable of the derived type because fmSelObjs is used as the base frame, which
    // has no onOpen or onSave.
    auto* treeFrame = NewControl<TfrmDataGenTree>(this, tsObjects, L"fmSelObjs", 0, 0, 280, 100);
    fmSelObjs = treeFrame;
    treeFrame->onOpen = [this] {
        TOpenDialog dlg(nullptr);
        dlg.FTitle = L"Open Test Data Generator Project";
        dlg.FDefaultExt = L"datagen";
        dlg.FFilter = kProjectFilter;
        dlg.FOptions.Include(ofFileMustExist);
        if (dlg.Execute()) LoadProject(dlg.FFileName);
    };
    treeFrame->onSave = [this] { SaveProject(); };
    fmSelObjs->SetAlign(alLeft);
    auto* split = NewControl<TSplitter>(this, tsObjects, L"splTree", 280, 0, 4, 100);
    split->SetAlign(alLeft);
    pnlPreview = NewControl<TPanel>(this, tsObjects, L"pnlPreview", 0, 0, 100, 100);
    pnlPreview->FBevelOuter = bvNone;
    pnlPreview->FShowCaption = false;
    pnlPreview->SetAlign(alClient);
    tsPreview = NewControl<TPageControl>(this, pnlPreview, L"tsPreview", 0, 0, 100, 100);
    tsPreview->SetAlign(alClient);
    tsGenerated = new TTabSheet(this);
    tsGenerated->SetPageControl(tsPreview);
    tsGenerated->SetCaption(L"Generated Data");
    tsTableData = new TTabSheet(this);
    tsTableData->SetPageControl(tsPreview);
    tsTableData->SetCaption(L"Table Data");
    pnlPreview->Hide();

    imgInfo = NewControl<TImage>(this, pnlTable, L"imgInfo", 60, 90, 32, 32);
    imgInfo->SetBitmap(InfoBitmap());
    lblInfo = NewControl<TLabel>(this, pnlTable, L"lblInfo", 118, 98, 400, 15,
                                 L"Select a table to set table specific test data generation options");
    lblRowCount = NewControl<TLabel>(this, pnlTable, L"lblRowCount", kMargin, 12, 70, 15, L"Row Count:");
    cbRowCount = NewControl<TComboBox>(this, pnlTable, L"cbRowCount", 78, 8, 80, 23);
    // Only suggestions: SetCurrentTable adds a table's own count to the list when it is not among
    // them.
    for (const wchar_t* n : {L"10", L"50", L"100", L"500", L"1000", L"5000", L"10000"}) cbRowCount->Items()->Add(n);
    chbSkip = NewControl<TCheckBox>(this, pnlTable, L"chbSkip", 172, 10, 130, 19, L"Skip if Not Empty:");
    chbTruncate = NewControl<TCheckBox>(this, pnlTable, L"chbTruncate", 310, 10, 150, 19, L"Truncate if Not Empty:");
    btnPreview = NewControl<TButton>(this, pnlTable, L"btnPreview", 0, 7, 80, 25, L"Preview");
    btnReset = NewControl<TButton>(this, pnlTable, L"btnReset", 0, 7, 90, 25, L"Hide Preview");
    lblColumns = NewControl<TLabel>(this, pnlTable, L"lblColumns", kMargin, 38, 100, 15, L"Column Options:");
    grdColumns = NewControl<TDrawGrid>(this, pnlTable, L"grdColumns", kMargin, 56, 600, 170);
    // The grid paints no cell itself; GridDrawCell does the background, lines and text.
    grdColumns->FDefaultDrawing = false;
    grdColumns->FEllipsisLeft = true;
    grdColumns->SetColCount(kRuleGridCols);
    grdColumns->SetRowCount(2);
    grdColumns->SetFixedCols(5);
    grdColumns->SetFixedRows(1);
    grdColumns->SetDefaultRowHeight(20);
    grdColumns->SetOptions(TGridOptions{goColSizing, goEditing, goAlwaysShowEditor, goThumbTracking});
    // The widths start from the shared RuleColumnWidths, which is written back when a column is
    // resized and when the window closes.
    for (int i = 0; i < 10; ++i) grdColumns->SetColWidth(gcValueType + i, RuleColumnWidths[i]);

    // Page "Project Options".
    frmDGOptions = NewControl<TfrmDGOptions>(this, tsOptions, L"frmDGOptions", kMargin, kMargin, 560, 212);
    gbRandom = NewControl<TGroupBox>(this, tsOptions, L"gbRandom", kMargin, 226, 560, 240, L"Random Text");
    NewControl<TLabel>(this, gbRandom, L"lblCustomSet", 10, 24, 140, 15, L"Custom Character Set:");
    cbCustomSet = NewControl<TEdit>(this, gbRandom, L"cbCustomSet", 150, 20, 400, 21);
    NewControl<TLabel>(this, gbRandom, L"lblSeed", 10, 52, 140, 15, L"Random Seed:");
    edSeed = NewControl<TEdit>(this, gbRandom, L"edSeed", 150, 48, 150, 21);
    NewControl<TLabel>(this, gbRandom, L"lblSeedHint", 306, 52, 240, 15, L"(empty: a new data set on every run)");
    NewControl<TLabel>(this, gbRandom, L"lblDictionary", 10, 80, 140, 15, L"Words Dictionary:");
    memoDictionary = NewControl<TMemo>(this, gbRandom, L"memoDictionary", 10, 98, 540, 132);
    memoDictionary->FScrollBars = TMemo::ssVertical;
    memoDictionary->FWordWrap = true;
    gbOrder = NewControl<TGroupBox>(this, tsOptions, L"gbOrder", 576, kMargin, 300, 212, L"Order");
    lbOrder = NewControl<TListBox>(this, gbOrder, L"lbOrder", 10, 20, 246, 182);
    sbUp = NewControl<TButton>(this, gbOrder, L"sbUp", 262, 20, 28, 28, L"\u25B2");
    sbDown = NewControl<TButton>(this, gbOrder, L"sbDown", 262, 52, 28, 28, L"\u25BC");
    gbSendReport = NewControl<TGroupBox>(this, tsOptions, L"gbSendReport", 576, 226, 300, 240, L"Send Report");
    chbSendReport =
        NewControl<TCheckBox>(this, gbSendReport, L"chbSendReport", 10, 22, 170, 19, L"Email Generation Report");
    cbSendMode = NewControl<TComboBox>(this, gbSendReport, L"cbSendMode", 186, 20, 104, 23);
    cbSendMode->SetStyle(csDropDownList);
    cbSendMode->Items()->Add(L"Always");
    cbSendMode->Items()->Add(L"On Failure");
    // The list is built as 0 for "Always" and 1 for "On Failure"; ShowOptions and ReadOptions
    // convert between this index and the project's mail mode and rely on that order.
    cbSendMode->SetItemIndex(1);
    frmEmail = new TfrmEmail(this);
    frmEmail->SetName(L"frmEmail");
    frmEmail->SetParent(gbSendReport);
    frmEmail->FitBounds(2, 52, 296);

    // The run page: over the pages while a run goes.
    pnlRun = NewControl<TPanel>(this, this, L"pnlRun", kMargin, kMargin, 800, 560);
    pnlRun->FBevelOuter = bvNone;
    pnlRun->FShowCaption = false;
    NewControl<TLabel>(this, pnlRun, L"lblLog", 0, 6, 90, 15, L"Process Log:");
    pbProgress = NewControl<TProgressBar>(this, pnlRun, L"pbProgress", 90, 4, 500, 18);
    // Progress() is put into the bar unscaled, so the range is in thousandths: 250 stands at a
    // quarter. Without a process the bar is set to 1000, the full end.
    pbProgress->SetRange(0, 1000);
    btnBack = NewControl<TButton>(this, pnlRun, L"btnBack", 600, 0, 110, 25, L"Back To Project");
    btnGenCancel = NewControl<TButton>(this, pnlRun, L"btnGenCancel", 716, 0, 80, 25, L"Stop");
    memoLog = NewControl<TRichEdit>(this, pnlRun, L"memoLog", 0, 30, 800, 520);
    memoLog->FReadOnly = true;
    memoLog->FScrollBars = TMemo::ssVertical;
    pnlRun->Hide();
    tmProgress = new TTimer(this);
    tmProgress->SetInterval(300);
    tmProgress->SetEnabled(false);

    // ---- events ----
    btnClose->OnClick = [this](TObject*) { Close(); };
    btnGenerate->OnClick = [this](TObject*) { Generate(); };
    btnAsScript->OnClick = [this](TObject*) { SaveScript(); };
    btnSchedule->OnClick = [this](TObject*) { Schedule(); };
    btnPreview->OnClick = [this](TObject*) { Preview(); };
    btnReset->OnClick = [this](TObject*) { HidePreview(); };
    btnGenCancel->OnClick = [this](TObject*) {
        // The process object may not exist before a run has begun, hence both tests.
        if (FProject && FProject->Process) FProject->Process->Cancel();
    };
    btnBack->OnClick = [this](TObject*) { ShowRunPage(false); };
    tmProgress->OnTimer = [this](TObject*) {
        pbProgress->SetPosition(FProject && FProject->Process ? FProject->Process->Progress() : 1000);
    };
    // Skipping and truncating exclude each other: ticking this box clears and disables the other.
    // Taking the tick away enables the other again but does not bring its old tick back.
    chbSkip->OnClick = [this](TObject*) {
        if (chbSkip->Checked()) chbTruncate->SetChecked(false);
        chbTruncate->SetEnabled(!chbSkip->Checked());
        SetModified(true);
    };
    chbTruncate->OnClick = [this](TObject*) { SetModified(true); };
    // Shared by leaving the box and by choosing from its list. An unchanged number returns early,
    // so merely passing through the box neither marks the project as modified nor generates the
    // preview again.
    auto rowCountLeft = [this](TObject*) {
        if (!FCurTable) return;
        const int n = RowCountOf(cbRowCount->GetText(), FCurTable->rowCount);
        if (n == FCurTable->rowCount) return;
        FCurTable->rowCount = n;
        SetModified(true);
        if (FCurTable->HasData()) Preview();
    };
    cbRowCount->OnExit = rowCountLeft;
    // The helper is captured by value, because it is a local of the constructor and this handler
    // outlives it.
    cbRowCount->OnSelect = [this, rowCountLeft](TObject* s) {
        // The list's choice reaches the text after the notification.
        const int i = cbRowCount->ItemIndex();
        if (i >= 0) cbRowCount->SetCaption(cbRowCount->Items()->Get(i));
        rowCountLeft(s);
    };
    fmSelObjs->tree->OnChange = [this](TObject*) { TreeChecksChanged(); };
    // Goes into the project with each change, so a lookup in the project sees the current text
    // even before ReadOptions runs.
    cbCustomSet->OnChange = [this](TObject*) {
        if (FProject) FProject->customSet = cbCustomSet->GetText();
        SetModified(true);
    };
    edSeed->OnChange = [this](TObject*) {
        if (FProject) FProject->SetOption(L"seed", TrimStr(edSeed->GetText()));
        SetModified(true);
    };
    chbSendReport->OnClick = [this](TObject*) {
        cbSendMode->SetEnabled(chbSendReport->Checked());
        // ShowOptions sets this box from the project; the flag keeps such filling from counting as
        // the user's change.
        if (!FShowingOptions) SetModified(true);
    };
    cbSendMode->OnChange = [this](TObject*) {
        if (!FShowingOptions) SetModified(true);
    };
    frmEmail->OnChange = [this](TObject*) {
        if (!FShowingOptions) SetModified(true);
    };
    memoDictionary->OnChange = [this](TObject*) {
        if (FProject) FProject->dictWords = memoDictionary->GetText();
        SetModified(true);
    };
    pcMain->OnChange = [this](TObject*) {
        if (pcMain->ActivePage() == tsOptions) FillOrderList();
    };
    // An arrow is enabled only when there is a row to move to. With three tables, index 0 allows
    // down only, 2 allows up only, and -1, no choice, disables both. FillOrderList and MoveOrder
    // call this handler themselves after setting the index.
    lbOrder->OnClick = [this](TObject*) {
        const int i = lbOrder->ItemIndex(), n = lbOrder->Items()->Count();
        sbUp->SetEnabled(i > 0);
        sbDown->SetEnabled(i >= 0 && i < n - 1);
    };
    sbUp->OnClick = [this](TObject*) { MoveOrder(-1); };
    sbDown->OnClick = [this](TObject*) { MoveOrder(1); };
    tsPreview->OnChange = [this](TObject*) { ShowPreviewPane(tsPreview->ActivePage() == tsGenerated); };

    // The rule grid.
    grdColumns->OnDrawCell = [this](TObject*, int col, int row, HDC dc, const RECT& r, TGridDrawState) {
        GridDrawCell(col, row, dc, r);
    };
    // Cells left of gcValueType describe the column and cannot be entered. FCurCol follows the row
    // even when the cell is refused, and becomes null on a row without a column.
    grdColumns->OnSelectCell = [this](TObject*, int col, int row, bool& can) {
        TdgColumn* c = RowColumn(row);
        FCurCol = c;
        can = c && col >= gcValueType;
    };
    grdColumns->OnGetEditStyle = [this](TObject*, int col, int row, TEditStyle& st) {
        TdgColumn* c = RowColumn(row);
        // Stays in force when the row has no column or the column's current method does not use
        // this cell, so such cells get no editor.
        st = esNone;
        if (!c || !CellApplies(c, col)) return;
        switch (RuleEditorOf(col)) {
            case reList:
                st = esPickListReadOnly;
                break;
            case reCombo:
                st = esPickList;
                break;
            case reSource:
                st = esEllipsis;
                break;
            case reSyntax:
                st = esCustom; // the SQL editor below
                break;
            default:
                break;
        }
    };
    // The SQL editor is created at the first syntax cell and then reused for later ones, as a
    // child of the grid.
    grdColumns->OnGetCustomEditor = [this](TObject*, int col, int row, TWinControl*& editor) {
        TdgColumn* c = RowColumn(row);
        if (!c) return;
        if (!sqlCellEdit) {
            sqlCellEdit = new TSqlCellEdit(grdColumns);
            sqlCellEdit->SetName(L"sqlCellEdit");
            sqlCellEdit->SetParent(grdColumns);
            sqlCellEdit->Hide();
            sqlCellEdit->OnChange = [this](TObject*) {
                // The rule follows what is typed: the grid commits no custom editor itself.
                if (FFillingSqlCell) return;
                // The column is looked up at each keystroke from the grid's current row. Capturing
                // the one from creation time would send later edits to the wrong column, since the
                // same editor serves many rows and tables.
                TdgColumn* at = RowColumn(grdColumns->Row());
                if (!at || !ApplyRuleEdit(*at, grdColumns->Col(), -1, sqlCellEdit->GetText(), nullptr)) return;
                grdColumns->Invalidate();
                RuleChanged();
            };
        }
        // Set each time the editor opens, with -1 when there is no connection to take the database
        // type from.
        sqlCellEdit->SetDbType(am && am->dbm ? int(am->dbm->dbType) : -1);
        // Begin puts the cell's text into the editor, which can raise OnChange. The flag makes
        // that handler ignore it, or merely opening a cell would count as an edit and refresh the
        // preview.
        FFillingSqlCell = true;
        sqlCellEdit->Begin(CellText(*c, col, row));
        FFillingSqlCell = false;
        editor = sqlCellEdit;
    };
    grdColumns->OnGetEditText = [this](TObject*, int col, int row, std::wstring& v) {
        if (TdgColumn* c = RowColumn(row)) v = CellText(*c, col, row);
    };
    grdColumns->OnGetPickList = [this](TObject*, int col, int row, std::vector<std::wstring>& items) {
        TdgColumn* c = RowColumn(row);
        if (!c) return;
        // A fixed list depends on the grid column alone, while the combo's suggestions are also
        // drawn from the project and this table column.
        items = RuleEditorOf(col) == reList ? RuleListItems(col) : RuleComboItems(*FProject, *c, col);
    };
    grdColumns->OnSetEditText = [this](TObject*, int col, int row, const std::wstring& v) {
        TdgColumn* c = RowColumn(row);
        if (!c) return;
        // ApplyRuleEdit gets the position in the fixed list, or -1 for free text. A text that is
        // not in a list of three gives std::find's end, position 3, which the size test turns into
        // -1.
        int index = -1;
        if (RuleEditorOf(col) == reList) {
            const auto items = RuleListItems(col);
            index = int(std::find(items.begin(), items.end(), v) - items.begin());
            if (size_t(index) >= items.size()) index = -1;
        }
        bool openSource = false;
        // A false answer ends the handler before the repaint, the modified mark and the new
        // preview.
        if (!ApplyRuleEdit(*c, col, index, v, &openSource)) return;
        grdColumns->Invalidate();
        RuleChanged();
        // Posted rather than called, so that WndProc rebuilds the editors after the grid has
        // returned from this callback, not while it is still committing the old one. WParam 1 also
        // opens the source dialog.
        if (col == gcValueType) {
            // The cell's editors follow the new method.
            ::PostMessageW(Handle(), WM_APP + 0x61, openSource ? 1 : 0, 0);
        }
    };
    grdColumns->FEllipsisHint = L"Select Source...";
    grdColumns->OnEditButtonClick = [this](TObject*) { OpenSourceDialog(); };
    grdColumns->OnColWidthsChanged = [this](TObject*) {
        for (int i = 0; i < 10; ++i) RuleColumnWidths[i] = grdColumns->ColWidth(gcValueType + i);
    };

    // Assigned after the controls exist, because Layout uses them without testing for null.
    OnResize = [this](TObject*) { Layout(); };
    // Both saving and declining to save let the window close; only mrCancel keeps it open, which
    // CheckSaveChanges also answers when the saving itself did not succeed.
    OnCloseQuery = [this](TObject*, bool& can) {
        const int answer = CheckSaveChanges();
        can = answer != mrCancel;
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        // Closing during a run means that TdgProject::Generate is still on the call stack below
        // this handler, so the project must not be deleted here. Halt asks the run to stop, and
        // ownership passes to it.
        if (FRunning && FProject && FProject->Process) {
            // The run goes on to its next step and frees the project then.
            FProject->Process->Halt();
            // The extra reference keeps the connection manager alive for the run after the window
            // has dropped its own.
            FProject->FKeepAlive = am;
            (void)FProject.release();
            // Read by Generate when the run returns: it then leaves without touching the project
            // or the controls.
            FGaveUpProject = true;
            // Nothing of the window may reach the project from now on: no editor commits into
            // it, no paint reads it.
            grdColumns->HideEditor(false);
            FCurTable = nullptr;
            FCurCol = nullptr;
        }
        for (int i = 0; i < 10; ++i) RuleColumnWidths[i] = grdColumns->ColWidth(gcValueType + i);
        CloseForm(a);
    };
    InitForm(nullptr, L"Test Data Generator", bfSaveState);
    // Until this line FProject is null, which is why several of the handlers above test it. The
    // project starts empty; Prepare gives it the defaults of the connection's database type.
    FProject = std::make_unique<TdgProject>();
    FLogMemo = std::make_unique<TRichEditLogMemo>(memoLog);
    SetCurrentTable(nullptr);
    Layout();
    // The aligned parts took their sizes while the page was still small: once it has its own,
    // they get theirs (the splitter moves the tree's edge from then on).
    fmSelObjs->SetWidth(280);
    pnlTable->SetHeight(kTablePanelH);
}

TfmDataGen::~TfmDataGen() {
    *FAlive = false;
    // The pane was made from the manager's connection, so it goes before the manager.
    if (tabPan) DestroyPaneWindow(tabPan);
    tabPan = nullptr;
    if (FGaveUpProject) (void)FProject.release();
    FProject.reset();
    // The tree reads its manager to its end: it goes first.
    delete fmSelObjs;
    fmSelObjs = nullptr;
    // Drops this window's reference only; a halted run may still hold the manager through
    // FKeepAlive.
    am.reset();
}

// Changes are recorded in two places: FModified for the window's own controls and the options
// frame's flag for its boxes.
bool TfmDataGen::Modified() const { return FModified || (frmDGOptions && frmDGOptions->Modified()); }

// Setting true leaves the frame's flag alone, as FModified is enough. Setting false must clear
// both, or the window would still ask to save right after a save.
void TfmDataGen::SetModified(bool v) {
    FModified = v;
    if (!v && frmDGOptions) frmDGOptions->SetModified(false);
}

TBaseForm::TToolInfo TfmDataGen::GetToolInfo() {
    TToolInfo t;
    t.cmd = cmdTestDataGenerator;
    // Asked from the manager once and then kept, so the answer is still there after the manager is
    // gone. Generate fills and uses the same value.
    if (FConnInfo.empty() && am) FConnInfo = am->GetConnInfo(true, nullptr);
    t.connInfo = FConnInfo;
    t.fileName = FProject ? FProject->fileName : L"";
    return t;
}

// Places everything not handled by alignment. The lower buttons are counted back from the right
// edge: at a client width of 900, Close starts at 812, Generate at 726, Save Script at 620 and
// Schedule at 524, which leaves 6 pixels between neighbours.
void TfmDataGen::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    const int pageH = std::max(100, h - kBarH - kMargin);
    pcMain->SetBounds(kMargin, kMargin, std::max(100, w - 2 * kMargin), pageH);
    pnlRun->SetBounds(kMargin, kMargin, std::max(100, w - 2 * kMargin), pageH);
    const int by = h - 34;
    cntLabel->SetBounds(kMargin, by + 5, 220, 15);
    btnClose->SetBounds(w - kMargin - 80, by, 80, 25);
    btnGenerate->SetBounds(w - kMargin - 166, by, 80, 25);
    btnAsScript->SetBounds(w - kMargin - 272, by, 100, 25);
    btnSchedule->SetBounds(w - kMargin - 368, by, 90, 25);
    // Read after the panel got its new bounds above, because its children are placed by its client
    // size.
    const int rw = pnlRun->ClientWidth(), rh = pnlRun->ClientHeight();
    btnGenCancel->SetBounds(rw - 80, 0, 80, 25);
    btnBack->SetBounds(rw - 196, 0, 110, 25);
    pbProgress->SetBounds(90, 4, std::max(50, rw - 300), 18);
    memoLog->SetBounds(0, 30, rw, std::max(50, rh - 30));
    const int tw = pnlTable->ClientWidth(), th = pnlTable->ClientHeight();
    btnReset->SetBounds(tw - 98, 7, 90, 25);
    btnPreview->SetBounds(tw - 184, 7, 80, 25);
    grdColumns->SetBounds(kMargin, 56, std::max(100, tw - 2 * kMargin), std::max(40, th - 62));
    // The information stays centred, at least 60 pixels from the left, its icon 58 to the left.
    const int textW = 420;
    // With a panel 900 wide the icon stands at 240 and the text at 298. At 500 the centred
    // position would be 40, so the minimum of 60 applies.
    const int left = std::max(60, (tw - textW) / 2);
    lblInfo->SetBounds(left + 58, th / 2 - 8, textW, 15);
    imgInfo->SetBounds(left, th / 2 - 16, 32, 32);
    // The pane is a window inside the active preview page and is fitted to it by hand.
    if (tabPan) {
        TTabSheet* s = tsPreview->ActivePage();
        if (s) {
            tabPan->site->SetBounds(0, 0, s->ClientWidth(), s->ClientHeight());
            tabPan->OnResize();
        }
    }
}

void TfmDataGen::WndProc(TMessage& m) {
    if (m.Msg == WM_APP + 0x61) {
        // After a method was chosen: the cell's editors again, the source dialog when it has none.
        grdColumns->UpdateEditor();
        if (m.WParam) OpenSourceDialog();
        m.Result = 0;
        return;
    }
    // Tested when the window is activated, so the loss of the editor is noticed as the user comes
    // back. A null FTarget means there was no editor to watch, and the test is passed over.
    if (m.Msg == WM_ACTIVATE && LOWORD(m.WParam) != WA_INACTIVE && am && FTarget && !::IsWindow(FTarget)) {
        // The editor the window came from is gone: so is its connection.
        TBaseForm::WndProc(m);
        // Dropped before the warning, not after it: closing the message box activates this window
        // again, and with "am" still set the same warning would come up a second time.
        am.reset();
        ShowWarning(
            L"The SQL editor window and/or the associated database connection from which this Test Data "
            L"Generator instance has been launched is no longer available. Test Data Generator will be closed.");
        Close();
        return;
    }
    TBaseForm::WndProc(m);
}

// Gives a new window its own clone of the manager. It is held by a shared pointer because a run
// can outlast the window. The preferences are kept as a plain pointer, so they must live as long
// as the window does.
void TfmDataGen::Prepare(TAssistManager& src, HWND target, TDataGenPref* p) {
    am = std::shared_ptr<TAssistManager>(src.Clone(false).release());
    FTarget = target;
    pref = p;
    FServerName = am->GetCtxName(1);
    TqvDbTreeView* tree = fmSelObjs->tree;
    tree->SetCheckBoxes(true);
    tree->DbModel().SetShowSystem(false);
    // Clears the folders bit and leaves the other options as they are.
    tree->DbModel().SetOptions(tree->DbModel().Options() & ~DtoBit(dtoFolders));
    tree->Init(nullptr, am.get(), dtkDBObjects);
    fmSelObjs->SetObjTypes(ObjBit(otTable) | ObjBit(otSynonym) | ObjBit(otSynPublic));
    if (HMENU sys = ::GetSystemMenu(Handle(), FALSE)) ::EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    // Without a connection the defaults are those for PostgreSQL.
    const TDbType kind = am->dbm ? am->dbm->dbType : dbPostgre;
    FProject->dictWords = pref && !pref->dictWords.empty() ? pref->dictWords : DefaultDictionary();
    FProject->customSet = pref ? pref->customSet : L"";
    // Comes before ShowOptions, which copies the project's values into the controls.
    FProject->SetDefOptions(kind);
    ShowOptions();
    SetCurrentTable(nullptr);
    // A new project counts as modified from the start, so closing or scheduling it asks for a
    // save.
    SetModified(true);
    UpdateCaption();
    UpdateCount();
}

void TfmDataGen::UpdateCaption() {
    SetCaption(DataGenCaption(FProject ? FProject->fileName : L"", am ? am->GetConnName() : L""));
}

// Counts the tables accepted into the project, not the ticks in the tree. The three buttons need
// at least one table and no run, so this has to be called again whenever either changes.
void TfmDataGen::UpdateCount() {
    const int n = int(FChecked.size());
    cntLabel->SetCaption(SelectedCountText(n));
    for (TButton* b : {btnGenerate, btnAsScript, btnSchedule}) b->SetEnabled(n > 0 && !FRunning);
}

// Checks the object in the tree, brings the project in line and then makes its table current. When
// its columns could not be read there is no such table, and the current one stays.
void TfmDataGen::SelectRequest(const std::wstring& objName) {
    if (objName.empty()) return;
    fmSelObjs->tree->SelectObjects(objName, true);
    TreeChecksChanged();
    const int i = FProject->FindTable(objName);
    if (i >= 0) SetCurrentTable(FProject->Items(i));
}

void TfmDataGen::RemoveTable(TdgTable* t) {
    // SetCurrentTable still writes the controls' values into the old table, so it has to run
    // before the deletion.
    if (FCurTable == t) SetCurrentTable(nullptr);
    FProject->DeleteTable(t);
}

// Makes the project's tables match the tree's ticks and keeps the rules of tables already there.
// With A and B in the project and B and C checked, C is read and inserted, B is left alone and A
// is removed.
void TfmDataGen::TreeChecksChanged() {
    if (FInTreeChange || !FProject) return;
    // UncheckAll and SelectObjects below may raise the tree's OnChange again; the flag turns such
    // nested calls away.
    FInTreeChange = true;
    TqvDbTreeView* tree = fmSelObjs->tree;
    const std::vector<std::wstring> names = tree->GetSelectedObjects(false);
    auto contains = [](const std::vector<std::wstring>& v, const std::wstring& n) {
        return std::any_of(v.begin(), v.end(), [&](const std::wstring& x) { return EqualIdentText(x, n); });
    };
    bool changed = false, refused = false;
    TdgTable* added = nullptr;
    for (const std::wstring& name : names) {
        const int at = FProject->FindTable(name);
        // A known table is not read again unless LoadProject marked it invalid, so edited rules
        // survive further ticks.
        if (at >= 0 && !FProject->Items(at)->invalid) continue;
        auto t = ReadTableRules(*am, name, *FProject, LibraryAssociations(pref));
        if (!t) {
            // Only a new table is refused with a message. One already in the project stays there,
            // still invalid, when it cannot be read.
            if (at < 0) {
                refused = true;
                ShowError(L"Can not retrieve columns for table \"" + name + L"\"");
            }
            continue;
        }
        t->objPath = name;
        if (at >= 0) {
            // A table the database changed since the project was saved: the user's rules stay.
            TdgTable* old = FProject->Items(at);
            t->SyncWith(*old);
            t->rowCount = old->rowCount;
            t->skipNotEmpty = old->skipNotEmpty;
            t->truncate = old->truncate;
            // The next line destroys the old table. Clearing the pointer directly, without
            // SetCurrentTable, keeps the later switch from storing values into freed memory.
            if (FCurTable == old) FCurTable = nullptr;
            FProject->Tables[size_t(at)] = std::move(t);
            added = FProject->Items(at);
        } else {
            // The position comes from the project's own rule for a new table. The index is kept
            // because "t" is empty after the move and the table has to be found again.
            const int idx = TableInsertIndex(*FProject, name);
            FProject->Tables.insert(FProject->Tables.begin() + idx, std::move(t));
            added = FProject->Items(idx);
        }
        changed = true;
    }
    // Runs from the end, so a deletion shifts only entries already visited: removing index 2
    // leaves 0 and 1 where they were.
    for (int i = FProject->Last(); i >= 0; --i) {
        TdgTable* t = FProject->Items(i);
        if (contains(names, t->objPath)) continue;
        RemoveTable(t);
        changed = true;
    }
    // Taken from the project and not from the tree, so refused tables are left out; the ticks are
    // rebuilt from it below.
    FChecked.clear();
    for (auto& t : FProject->Tables) FChecked.push_back(t->objPath);
    if (refused) {
        // A table whose columns could not be read is unchecked again.
        tree->DbModel().UncheckAll();
        std::wstring list;
        for (auto& n : FChecked) list += (list.empty() ? L"" : L",") + n;
        if (!list.empty()) tree->SelectObjects(list, true);
    }
    if (changed) {
        // FillOrderList fills only an empty list, so clearing it here is what makes the new set of
        // tables appear when the options page is opened.
        lbOrder->Items()->Clear();
        SetModified(true);
    }
    UpdateCount();
    // The current node's table becomes current.
    TdgTable* current = added;
    if (PVirtualNode node = tree->GetFirstSelected()) {
        const int i = FProject->FindTable(tree->DbModel().QualifiedName(node));
        if (i >= 0) current = FProject->Items(i);
    }
    if (current && current != FCurTable) SetCurrentTable(current);
    if (FCurTable && FProject->FindTable(FCurTable->objPath) < 0) SetCurrentTable(nullptr);
    FInTreeChange = false;
}

// Grid row 1 is column 0, since row 0 holds the titles. Returns null without a table, for the
// title row and for the blank row shown when a table has no columns; the grid handlers depend on
// that test.
TdgColumn* TfmDataGen::RowColumn(int row) const {
    if (!FCurTable || row < 1 || row > int(FCurTable->Columns.size())) return nullptr;
    return FCurTable->Items(row - 1);
}

// Moves what is still only in the controls into the current table. The check boxes need no
// modified mark here, because their click handlers have already set it.
void TfmDataGen::StoreTableValues() {
    if (!FCurTable) return;
    // Comes first, so that text still open in a cell editor reaches its column before the table is
    // generated, saved or left.
    grdColumns->HideEditor(true);
    const int n = RowCountOf(cbRowCount->GetText(), FCurTable->rowCount);
    if (n != FCurTable->rowCount) {
        FCurTable->rowCount = n;
        SetModified(true);
    }
    FCurTable->skipNotEmpty = chbSkip->Checked();
    FCurTable->truncate = chbTruncate->Checked();
}

// Switches the lower panel to another table, or to the hint when there is none.
void TfmDataGen::SetCurrentTable(TdgTable* t) {
    // The old table's values are stored before the controls are refilled, or they would be lost.
    // When the same table is passed again, nothing is stored and its values are simply shown anew.
    if (FCurTable && FCurTable != t) StoreTableValues();
    FCurTable = t;
    FCurCol = nullptr;
    const bool on = t != nullptr;
    for (TControl* c : std::initializer_list<TControl*>{lblRowCount, cbRowCount, chbSkip, chbTruncate, btnPreview,
                                                        btnReset, lblColumns, grdColumns})
        c->SetVisible(on);
    lblInfo->SetVisible(!on);
    imgInfo->SetVisible(!on);
    if (!on) {
        grdColumns->HideEditor(false);
        pnlPreview->Hide();
        return;
    }
    const std::wstring rc = std::to_wstring(t->rowCount);
    bool known = false;
    // A count outside the list, such as 250, is added to it so that the box can offer it.
    for (int i = 0; i < cbRowCount->Items()->Count(); ++i) known = known || cbRowCount->Items()->Get(i) == rc;
    if (!known) cbRowCount->Items()->Add(rc);
    cbRowCount->SetCaption(rc);
    chbSkip->SetChecked(t->skipNotEmpty);
    // When a table carries both flags, skipping wins and truncating is shown unticked and
    // disabled.
    chbTruncate->SetChecked(t->truncate && !t->skipNotEmpty);
    chbTruncate->SetEnabled(!t->skipNotEmpty);
    SizeGrid();
    btnReset->SetVisible(t->HasData());
    pnlPreview->SetVisible(t->HasData());
    if (t->HasData()) ShowPreviewPane(true);
}

void TfmDataGen::SizeGrid() {
    grdColumns->HideEditor(false);
    const int rows = FCurTable ? int(FCurTable->Columns.size()) : 0;
    // At least two rows, because the title row is fixed: a table without columns still gets one
    // blank row, which GridDrawCell paints white.
    grdColumns->SetRowCount(std::max(2, rows + 1));
    // The fixed columns as wide as their widest text plus 20 pixels.
    HDC dc = ::GetDC(grdColumns->Handle());
    // The text is measured in the grid's own font; a fresh DC has the system font and would give
    // wrong widths.
    HGDIOBJ old = ::SelectObject(dc, grdColumns->Font()->Handle());
    for (int col = gcNumber; col <= gcKeys; ++col) {
        int w = 0;
        for (int row = 0; row <= rows; ++row) {
            const std::wstring text =
                row == 0 ? std::wstring(RuleGridTitles[col]) : CellText(*FCurTable->Items(row - 1), col, row);
            SIZE s{};
            ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &s);
            w = std::max(w, int(s.cx));
        }
        grdColumns->SetColWidth(col, w + 20);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(grdColumns->Handle(), dc);
    // Keeps the row where the new table has one: coming from row 12 to a table with 5 columns
    // moves to row 5.
    if (rows > 0) grdColumns->FocusCell(gcValueType, std::clamp(grdColumns->Row(), 1, rows));
    grdColumns->Invalidate();
}

// Paints one cell in layers: background, lines, the extra line of the keys column, then the text.
// Colours, centring and whether text is shown come from RuleCellLook.
void TfmDataGen::GridDrawCell(int col, int row, HDC dc, const RECT& r) {
    TdgColumn* c = row > 0 ? RowColumn(row) : nullptr;
    if (row > 0 && !c) {
        HBRUSH b = ::CreateSolidBrush(RGB(255, 255, 255));
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
        return;
    }
    const TRuleCellLook look = RuleCellLook(c, col, row);
    // One pixel larger to the right and below, so the fill also covers the place where the cell's
    // lines are drawn next.
    RECT fill{r.left, r.top, r.right + 1, r.bottom + 1};
    HBRUSH b = ::CreateSolidBrush(COLORREF(look.background));
    ::FillRect(dc, &fill, b);
    ::DeleteObject(b);
    const bool titleCell = row == 0 || col == gcNumber;
    const bool lastRow = row == grdColumns->RowCount() - 1, lastCol = col == grdColumns->ColCount() - 1;
    // Lines below and right: white in the title row and number column (not at the last row or
    // column), silver elsewhere; the "Keys" column's gray line 2 pixels inside its right edge.
    HPEN pen = ::CreatePen(PS_SOLID, 1, titleCell && !lastRow && !lastCol ? RGB(255, 255, 255) : RGB(192, 192, 192));
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, r.left, r.bottom, nullptr);
    ::LineTo(dc, r.right, r.bottom);
    ::LineTo(dc, r.right, r.top - 1);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
    if (col == gcKeys) {
        HPEN gray = ::CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
        HGDIOBJ o2 = ::SelectObject(dc, gray);
        ::MoveToEx(dc, r.right - 2, r.top, nullptr);
        ::LineTo(dc, r.right - 2, r.bottom + 1);
        ::SelectObject(dc, o2);
        ::DeleteObject(gray);
    }
    if (!look.showText) return;
    const std::wstring text = row == 0 ? std::wstring(RuleGridTitles[col]) : CellText(*c, col, row);
    FillText(dc, r, text, look.text, look.centred);
}

// The common end of a rule edit. A shown preview is generated again, since its data came from the
// old rules; without data nothing is generated.
void TfmDataGen::RuleChanged() {
    SetModified(true);
    if (FCurTable && FCurTable->HasData()) Preview();
}

void TfmDataGen::OpenSourceDialog() {
    TdgColumn* c = RowColumn(grdColumns->Row());
    if (!c) return;
    // Commits the open cell editor before the rule is read, so the dialog starts from the current
    // state.
    grdColumns->HideEditor(true);
    // The dialogs work on a copy, so a cancelled choice leaves the rule as it was. The result is
    // stored only if it differs, which spares a needless new preview.
    std::wstring v = c->lookupCol;
    bool ok = false;
    if (c->genType == gtLookupTable && am)
        ok = SelectLookupColumn(*am, v);
    else if (c->genType == gtLibraryData)
        ok = SelectLibDataColumn(v, false);
    if (ok && v != c->lookupCol) {
        c->lookupCol = v;
        RuleChanged();
    }
    grdColumns->Invalidate();
    grdColumns->ShowEditor(false);
}

// Turns a field reported by validation into a grid cell; a field not named here leads to the
// lookup column. The third column's fiMin, for example, focuses gcMin in row 3, one below its
// index because of the title row.
void TfmDataGen::SelectRuleCell(TdgColumn* c, int fieldIdx) {
    if (!FCurTable) return;
    for (int i = 0; i <= FCurTable->Last(); ++i)
        if (FCurTable->Items(i) == c) {
            const int col = fieldIdx == fiMethod  ? gcValueType
                            : fieldIdx == fiConst ? gcConst
                            : fieldIdx == fiMin   ? gcMin
                            : fieldIdx == fiMax   ? gcMax
                                                  : gcLookup;
            grdColumns->FocusCell(col, i + 1);
        }
}

// For a rule error it first shows the failing table and cell, then the message, so the user sees
// the place while reading. Errors without a table, and other exceptions, give only their text.
void TfmDataGen::ShowValidationError(const std::exception& e) {
    if (const auto* v = dynamic_cast<const EdgValidate*>(&e)) {
        if (v->table) {
            if (v->table != FCurTable) SetCurrentTable(v->table);
            if (v->column) SelectRuleCell(v->column, v->fieldIdx);
            std::wstring text = L"Table: \t" + v->table->objPath + L"\r\n";
            if (v->column) text += L"Column: \t" + v->column->name + L"\r\n";
            text += L"Error: \t" + v->message;
            ShowError(text);
        } else {
            ShowError(v->message);
        }
    } else {
        ShowError(ExceptionText(e));
    }
    // The grid is hidden while no table is current, and a hidden control cannot take the focus.
    if (grdColumns->Visible() && grdColumns->CanFocus()) grdColumns->SetFocus();
}

void TfmDataGen::ShowOptions() {
    FShowingOptions = true;
    frmDGOptions->SetProjectOptions(*FProject);
    chbSendReport->SetChecked(FProject->mailMode > 0);
    // Mail mode 1 is "Always" and 2 is "On Failure". Mode 0, no report, shows "On Failure" in the
    // disabled list. ReadOptions reverses this with index plus 1.
    cbSendMode->SetItemIndex(FProject->mailMode == 1 ? 0 : 1);
    cbSendMode->SetEnabled(FProject->mailMode > 0);
    TEmailSettings mail;
    mail.mailFrom = FProject->mailFrom;
    mail.mailTo = FProject->mailTo;
    mail.host = FProject->smtpHost;
    mail.port = FProject->smtpPort;
    mail.auth = FProject->smtpAuth;
    mail.user = FProject->smtpUser;
    mail.password = FProject->smtpPsw;
    frmEmail->SetSettings(mail);
    FShowingOptions = false;
    // Filling the edit boxes can raise their change handlers, which do not look at
    // FShowingOptions. Callers therefore set the modified state after this method, not before.
    cbCustomSet->SetCaption(FProject->customSet);
    memoDictionary->SetCaption(FProject->dictWords);
    edSeed->SetCaption(FProject->Option(L"seed"));
    lbOrder->Items()->Clear();
}

// The counterpart of ShowOptions. It writes to the project only and leaves the modified flags
// alone, so it may be called before any action that needs current options.
void TfmDataGen::ReadOptions() {
    frmDGOptions->GetProjectOptions(*FProject);
    FProject->mailMode = chbSendReport->Checked() ? cbSendMode->ItemIndex() + 1 : 0;
    const TEmailSettings mail = frmEmail->Settings();
    FProject->mailFrom = mail.mailFrom;
    FProject->mailTo = mail.mailTo;
    FProject->smtpHost = mail.host;
    FProject->smtpPort = mail.port;
    FProject->smtpAuth = mail.auth;
    FProject->smtpUser = mail.user;
    FProject->smtpPsw = mail.password;
    FProject->customSet = cbCustomSet->GetText();
    FProject->dictWords = memoDictionary->GetText();
    FProject->SetOption(L"seed", TrimStr(edSeed->GetText()));
}

void TfmDataGen::FillOrderList() {
    // A filled list is kept along with its selection; changes to the set of tables empty it.
    if (lbOrder->Items()->Count() > 0) return;
    for (auto& t : FProject->Tables) lbOrder->Items()->Add(t->objPath);
    if (lbOrder->Items()->Count() > 0) lbOrder->SetItemIndex(0);
    // Setting the index from code is followed by a direct call of the handler, so that the arrows
    // match the new selection.
    lbOrder->OnClick(lbOrder);
}

void TfmDataGen::MoveOrder(int delta) {
    const int i = lbOrder->ItemIndex(), j = i + delta;
    // With three tables, moving index 2 down gives 3, beyond the last index 2, and moving index 0
    // up gives -1; both do nothing, as does having no selection.
    if (i < 0 || j < 0 || j > FProject->Last()) return;
    FProject->MoveTable(i, j);
    lbOrder->Items()->Clear();
    for (auto& t : FProject->Tables) lbOrder->Items()->Add(t->objPath);
    lbOrder->SetItemIndex(j);
    lbOrder->OnClick(lbOrder);
    SetModified(true);
}

// Replaces the pane with one for the current table: its generated rows, or the top rows of the
// real table. The old pane goes first, and without a table or a connection none takes its place.
void TfmDataGen::ShowPreviewPane(bool generated) {
    if (tabPan) {
        DestroyPaneWindow(tabPan);
        tabPan = nullptr;
    }
    if (!FCurTable || !am || !am->dbm) return;
    if (generated) {
        tsPreview->SetActivePage(tsGenerated);
        auto td = FCurTable->MakeDataTable(am->dbm.get());
        tabPan = CreateTablePan(std::move(td), tsGenerated->Handle());
    } else {
        tsPreview->SetActivePage(tsTableData);
        const std::wstring name = DelimQualName(FCurTable->objPath, am->dbm->dbType, false);
        const std::wstring db = DbNameOfQualName(FCurTable->objPath);
        // A PostgreSQL connection belongs to one database. When the table's name carries a
        // database, the manager switches to it for the query and back afterwards.
        const bool pg = am->dbm->isPG() && !db.empty();
        if (pg) am->changeDb(db, false, true);
        tabPan = ShowTopRows(*am->dbm, name, tsTableData->Handle());
        if (pg) am->pgRestoreDb(false);
    }
    // The new pane gets its size only here.
    Layout();
}

// Generates the current table's rows in memory and shows them. Only this table is validated, so a
// mistake in another one does not stop its preview.
void TfmDataGen::Preview() {
    if (!FCurTable || !am || !am->dbm) return;
    StoreTableValues();
    ReadOptions();
    // Old rows and cached lookups go before anything can fail, so nothing made from earlier rules
    // is reused.
    FCurTable->ResetData();
    FProject->ClearCache();
    try {
        const TDbType kind = am->dbm->dbType;
        FCurTable->Validate(kind);
        // CacheLookup wants the table's position in the project, which is also its place in the
        // run order.
        int index = 0;
        for (int i = 0; i <= FProject->Last(); ++i)
            if (FProject->Items(i) == FCurTable) index = i;
        FCurTable->CacheLookup(*am->dbm, index);
        // Comes after ReadOptions, which has put the seed from the edit box into the project.
        FProject->StartRandom(false);
        FCurTable->Generate(kind, true);
    } catch (const std::exception& e) {
        ShowValidationError(e);
        return;
    }
    pnlPreview->Show();
    btnReset->Show();
    ShowPreviewPane(true);
}

void TfmDataGen::HidePreview() {
    if (FCurTable) FCurTable->ResetData();
    if (tabPan) {
        DestroyPaneWindow(tabPan);
        tabPan = nullptr;
    }
    pnlPreview->Hide();
    btnReset->Hide();
}

void TfmDataGen::ShowRunPage(bool run) {
    pcMain->SetVisible(!run);
    pnlRun->SetVisible(run);
    cntLabel->SetVisible(!run);
    // Coming back from a run, the pane is built again from the data the table holds now.
    if (!run && FCurTable && FCurTable->HasData()) {
        pnlPreview->Show();
        ShowPreviewPane(true);
    }
}

// Runs the whole project. False means that the window went away during the run and the caller must
// not use it; true is returned in the other cases, including failed validation and a run already
// going.
bool TfmDataGen::Generate() {
    if (FRunning || !am || !am->dbm) return true;
    StoreTableValues();
    ReadOptions();
    try {
        FProject->Validate(am->dbm->dbType);
    } catch (const std::exception& e) {
        ShowValidationError(e);
        return true;
    }
    FLogMemo->Clear();
    for (TButton* b : {btnBack, btnGenerate, btnAsScript}) b->SetEnabled(false);
    btnGenCancel->SetEnabled(true);
    ShowRunPage(true);
    pbProgress->SetPosition(0);
    tmProgress->SetEnabled(true);
    // Set before any messages are handled, so a second start returns at once and OnClose knows
    // that the project is in use.
    FRunning = true;
    // The window's loop runs while the run works, unless a caller already set one (a test's).
    if (!TProcessHelper::PumpMessages()) TProcessHelper::PumpMessages() = PumpDataToolMessages;
    // A copy of the shared flag on the stack, which can still be read after the window has been
    // freed.
    const std::shared_ptr<bool> alive = FAlive;
    // A plain pointer, because OnClose may empty FProject while the call below is still working.
    TdgProject* project = FProject.get();
    TdgProject::TRunArgs a;
    a.logMemo = FLogMemo.get();
    a.toolWnd = uintptr_t(Handle());
    if (FConnInfo.empty()) FConnInfo = am->GetConnInfo(true, nullptr);
    a.connInfo = FConnInfo;
    // Keeps the manager, and with it the connection passed below, alive while the run works.
    project->FKeepAlive = am;
    const bool kept = project->Generate(*am->dbm, a);
    // The window went during the run (closed, perhaps freed already): the run freed the project,
    // and no control is touched.
    if (!*alive || FGaveUpProject) return false;
    if (kept) project->FKeepAlive.reset();
    FRunning = false;
    pbProgress->SetPosition(FProject && FProject->Process ? FProject->Process->Progress() : 1000);
    tmProgress->SetEnabled(false);
    for (TButton* b : {btnBack, btnGenerate, btnAsScript}) b->SetEnabled(true);
    btnGenCancel->SetEnabled(false);
    // Follows the clearing of FRunning and corrects the buttons just enabled if no table is
    // selected.
    UpdateCount();
    return true;
}

// An empty name asks for the file. False covers a missing connection, a cancelled dialog and an
// error. The project's modified state is not changed, since a script is not the project file.
bool TfmDataGen::SaveScript(const std::wstring& fileName) {
    if (!am || !am->dbm) return false;
    std::wstring file = fileName;
    if (file.empty()) {
        TSaveDialog dlg(nullptr);
        dlg.FTitle = L"Save Test Data Script";
        dlg.FDefaultExt = L"sql";
        dlg.FFilter = L"SQL Files (*.sql)|*.sql|All files (*.*)|*.*";
        dlg.FOptions.Include(ofOverwritePrompt);
        if (!dlg.Execute()) return false;
        file = dlg.FFileName;
    }
    StoreTableValues();
    ReadOptions();
    try {
        FProject->Validate(am->dbm->dbType);
        FProject->GenerateScript(file, *am->dbm, true);
    } catch (const std::exception& e) {
        ShowValidationError(e);
        return false;
    }
    return true;
}

// An empty name asks, offering the project's current file. Controls are read only after the dialog
// was accepted, and a failed write leaves the project modified.
bool TfmDataGen::SaveProject(const std::wstring& fileName) {
    std::wstring file = fileName;
    if (file.empty()) {
        TSaveDialog dlg(nullptr);
        dlg.FTitle = L"Save Test Data Generator Project";
        dlg.FDefaultExt = L"datagen";
        dlg.FFilter = kProjectFilter;
        dlg.FFileName = FProject->fileName;
        dlg.FOptions.Include(ofOverwritePrompt);
        if (!dlg.Execute()) return false;
        file = dlg.FFileName;
    }
    StoreTableValues();
    ReadOptions();
    try {
        FProject->SaveToFile(file, L"Test Data Generator");
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    SetModified(false);
    UpdateCaption();
    return true;
}

void TfmDataGen::LoadProject(const std::wstring& fileName) {
    // Loaded into a separate object first: a file that cannot be read, or belongs to another tool,
    // leaves the open project and its controls as they are.
    auto loaded = std::make_unique<TdgProject>();
    std::wstring error;
    try {
        if (!loaded->LoadFromFile(fileName, L"Test Data Generator", &error)) {
            // A project of another tool leaves the open one as it was.
            ShowError(error);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(L"An error occured while loading project data. " + ExceptionText(e));
        return;
    }
    // The current table belongs to the project that is replaced below, so the window has to let go
    // of it and its preview first.
    SetCurrentTable(nullptr);
    HidePreview();
    TqvDbTreeView* tree = fmSelObjs->tree;
    tree->DbModel().RemoveErrorObjects();
    tree->DbModel().UncheckAll();
    FProject = std::move(loaded);
    for (auto& t : FProject->Tables) t->FProject = FProject.get();
    UpdateCaption();
    std::vector<std::wstring> missing, modified;
    // Keeps the ticks set below from starting TreeChecksChanged, which would read the tables
    // marked invalid again and replace them before the user is told.
    FInTreeChange = true;
    std::wstring checks;
    // Runs backwards and inserts at the front, so the report lists names in project order: with A
    // and C missing, C goes in first and A before it. Without a manager no table can be read, and
    // all count as missing.
    for (int i = FProject->Last(); i >= 0; --i) {
        TdgTable& t = *FProject->Items(i);
        auto fresh = am ? ReadTableRules(*am, t.objPath, *FProject, LibraryAssociations(pref)) : nullptr;
        if (!fresh) {
            t.invalid = true;
            missing.insert(missing.begin(), t.objPath);
            tree->DbModel().AddErrorObject(t.objPath, otTable);
            continue;
        }
        fresh->objPath = t.objPath;
        // A changed table stays checked but is marked invalid; the next change of ticks reads it
        // afresh and carries the saved rules over.
        if (!t.IsEqualDefinition(*fresh)) {
            t.invalid = true;
            modified.insert(modified.begin(), t.objPath);
        }
        checks += (checks.empty() ? L"" : L",") + t.objPath;
    }
    if (!checks.empty()) tree->SelectObjects(checks, true);
    FChecked.clear();
    for (auto& t : FProject->Tables) FChecked.push_back(t->objPath);
    FInTreeChange = false;
    ShowOptions();
    UpdateCount();
    if (FProject->Last() >= 0) SetCurrentTable(FProject->Items(0));
    // Has to come after the controls were filled, which may have marked the project as modified.
    // It remains modified only if the database no longer matches the file.
    SetModified(!missing.empty() || !modified.empty());
    const TLoadReport r = ProjectLoadReport(missing, modified);
    if (!r.text.empty()) MsgBox(r.text, r.caption, r.error ? MB_ICONERROR : MB_ICONWARNING);
}

// Answers mrYes when nothing is unsaved or the save succeeded, mrNo when the changes are given up,
// and mrCancel to stay. A save that fails or is cancelled counts as mrCancel, so no changes are
// lost by it.
int TfmDataGen::CheckSaveChanges() {
    StoreTableValues();
    if (!Modified()) return mrYes;
    const int answer = MsgBox(L"Project settings have been modified. Would you like to save changes?", L"Confirm",
                              MB_ICONQUESTION | (ClosingAllForms ? MB_YESNO : MB_YESNOCANCEL));
    if (answer == IDCANCEL) return mrCancel;
    if (answer == IDYES) {
        if (!SaveProject()) return mrCancel;
        return mrYes;
    }
    return mrNo;
}

void TfmDataGen::Schedule() {
    // The job works from the project file, so it needs a saved one: declining to save ends here,
    // as does a project without a file name.
    if (CheckSaveChanges() != mrYes || FProject->fileName.empty()) return;
    TSchedulePars& p = DataGenSchedule();
    if (!p.initialized) {
        p.kind = skDaily;
        p.modifier = 1;
        p.startTime = 900;
        p.userName = GetDomainUserName();
        p.initialized = true;
    }
    p.taskName = ScheduleTaskName(FProject->fileName);
    if (am && am->dbm && am->dbm->hasConn) {
        const std::wstring name = am->GetConnName();
        if (!name.empty()) p.connName = name;
    }
    // The values outlive this call, so the password from an earlier schedule is emptied before the
    // dialog opens.
    p.userPass.clear();
    // The job runs on one connection: the dialog offers it and has it chosen (with no list it
    // could only answer "All connections", and the job would name none).
    std::vector<std::wstring> conns;
    if (!p.connName.empty()) {
        conns.push_back(p.connName);
        p.connAll = false;
    }
    if (!ScheduleDlg(p, Handle(), conns)) return;
    std::wstring error;
    if (!CreateScheduleQVC(p, DataGenJobText(FProject->fileName, p.connName), true, error)) ShowError(error);
}

// Opens the window and applies the request in a fixed order: Prepare first, as selecting and
// loading both need the manager. A project file replaces the tables chosen through objName, and
// "run" has an effect only together with a project file.
TfmDataGen* ShowDataGen(TAssistManager& am, HWND target, TDataGenPref* pref, const std::wstring& objName,
                        const std::wstring& projectFile, bool run) {
    auto* f = new TfmDataGen(nullptr);
    f->Prepare(am, target, pref);
    f->Show();
    if (!objName.empty()) f->SelectRequest(objName);
    if (!projectFile.empty()) {
        f->LoadProject(projectFile);
        if (run) f->Generate();
    }
    return f;
}

} // namespace qv
