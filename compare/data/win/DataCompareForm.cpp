// The window, its pages, the runs on their threads, the report and the schedule.
#include "compare/data/win/DataCompareForm.h"

#include "foundation/win/MySysUtilsWin.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "schedule/win/ScheduleWin.h"
#include "assist/cache/AssistUnit.h"
#include "compare/win/CompareSelTreeFrame.h"
#include "datatools/ProcessHelper.h"
#include "datatools/win/LogMemoWin.h"
#include "db/DbUnit.h"
#include "exec/results/win/TablePan.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "ui/IniFile.h"
#include "foundation/prefs/ConnectPref.h"
#include "ui/FormState.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/win/ContextMenuRoute.h"
#include "ui/win/DockPan.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

// The pages take the client height less kBarH, the strip at the bottom where Layout puts the
// wizard's buttons. kSideW is the width of the three option groups on page 0, and the scope tree
// starts to the right of it.
constexpr int kMargin = 8, kButtonW = 84, kButtonH = 25, kBarH = 40, kSideW = 360;
constexpr int kCheckW = 40; // the "Map" and "Sync" columns
// The forms settings' list of the filter boxes' texts.
const wchar_t* const kFilterSection = L"DataCompare";
TBaseForm* gLast = nullptr;
// Windows enter this list at the end of their constructor and leave it first thing in their
// destructor, so a listed window has all its controls. The list does not own them.
std::vector<TfmDataCompare*> gOpen;

// The order is shared with chOpt: ApplyOptions reads the check boxes by these positions, and
// ShowReport uses the captions of the checked ones as the report's option lines. Moving a caption
// means moving its index in both places.
const wchar_t* const kOptionCaptions[5] = {L"Ignore system-generated columns",
                                           L"Ignore BLOB, IMAGE and similar large data columns",
                                           L"Use case-sensitive object and column name matching",
                                           L"Ignore trailing spaces", L"Treat empty string values as NULLs"};
// The position is the group number used by the row tree, in the order of the counts arrays in
// RowGroupStart and RowGroupCount. The closing bracket is added after the count when the group is
// drawn.
const wchar_t* const kRowGroups[4] = {L"Equal Rows (", L"Different Rows (", L"Source Only Rows (",
                                      L"Destination Only Rows ("};

// The cell backgrounds of the compared rows (0x00BBGGRR).
constexpr COLORREF kEqualSrc = 0xFFFFFF, kEqualDst = 0xF0F0F0, kDiffSrc = 0xA5A5FF, kDiffDst = 0x8C8CFF,
                   kOneSided = 0xB4FFFF;

// A side without a manager, or whose manager has no database object, counts as Oracle, so callers
// need no null check.
TDbType KindOf(TAssistManager* am) { return am && am->dbm ? am->dbm->dbType : dbOracle; }

// The sink of a run: every call sent to the window, so the thread waits until it was handled.
TDcSink SinkOf(HWND wnd) {
    // The calls come from the run's thread and are handled in WndProc on the window's thread. The
    // window's thread must therefore keep handling messages while a run lives: if it blocked
    // waiting for that thread, each would wait for the other.
    TDcSink s;
    // The message carries the address of the caller's string. That works because SendMessageW
    // returns after the handler has finished; with a posted message the string could be gone
    // before it was read.
    s.log = [wnd](const std::wstring& text, int type) {
        ::SendMessageW(wnd, WM_APP_CMPLOG, reinterpret_cast<WPARAM>(&text), LPARAM(type));
    };
    // A call with 0 units has a special meaning: WndProc takes it as the end of the run and calls
    // AfterRun.
    s.progress = [wnd](int units, int totalChange) {
        ::SendMessageW(wnd, WM_APP_CMPPROGRESS, WPARAM(units), LPARAM(totalChange));
    };
    return s;
}

// The picture in the shared object pictures of a table tree's object kind or a column tree's
// column (the key picture for a key column); -1 none. The compare's object pictures hold the
// catalogue kinds at their ordinal + 43, the column at 3 and the primary key at 40.
int ObjectPicture(int img, bool column) {
    // Entries outside 45 to 71 have no picture here, so kinds 2 to 28 get one. For example, kind 2
    // gives entry 45 and is drawn, while kind 1 gives 44 and returns -1.
    constexpr int kKeyImg = 100, kColumnEntry = 3, kPrimaryKeyEntry = 40, kKindEntry = 43;
    if (column) return kSchCmpObjImageBase + (img == kKeyImg ? kPrimaryKeyEntry : kColumnEntry);
    const int entry = img + kKindEntry;
    return entry >= 45 && entry < 72 ? kSchCmpObjImageBase + entry : -1;
}

// In the shared check box pictures, 1 is unchecked, 2 checked and 3 partly checked. Any state
// other than the two tested falls back to unchecked.
void DrawCheck(HDC dc, const RECT& r, TCheckState st, bool disabled) {
    const int img = st == csCheckedNormal ? 2 : st == csMixedNormal ? 3 : 1;
    ImageList_DrawEx(SharedRes().imgChBoxes.Handle(), img, dc, r.left, r.top, 16, 16, CLR_NONE, CLR_NONE,
                     disabled ? ILD_BLEND50 : ILD_TRANSPARENT);
}

} // namespace

// ---- the trees ----

QV_IMPLEMENT_CLASS(TDcTree);
void TDcTree::DefineProps(TClassBuilder<TDcTree>&) {}

TDcTree::TDcTree(TComponent* owner) : TVirtualStringTree(owner) {}

// Gives the 16 by 16 box of a node's check in client coordinates. It is used both for drawing and
// for hit testing, so the two can't drift apart. A null node, a node without a row or a tree
// without a valid check column gives an empty rectangle, which no point can hit.
RECT TDcTree::CheckRect(PVirtualNode node) {
    RECT r{};
    const int64_t row = node ? Model().RowOf(node) : -1;
    if (row < 0 || checkColumn < 0 || checkColumn >= ColumnCount()) return r;
    int left = -Model().OffsetX();
    for (int c = 0; c < checkColumn; ++c) left += ColumnWidth(c);
    // Rows are placed by multiplying with the default height, so this holds as long as all rows of
    // the tree have that height.
    const int top = HeaderHeight() + int(row - Model().TopRow()) * FDefaultNodeHeight;
    // In the first column the box sits after the indent of the node's level; in any other it is
    // centred. With column widths 200 and 40, no horizontal scroll and check column 1, the box
    // starts at 200 + (40 - 16) / 2 = 212.
    const int x =
        checkColumn == 0 ? left + int(node->Level() + 1) * FIndent : left + (ColumnWidth(checkColumn) - 16) / 2;
    return RECT{x, top + 1, x + 16, top + 17};
}

// A check toggles like a button: pressed in the box and released in the same box. The box is
// measured before the inherited handler gets the press, so it matches the rows as they were when
// clicked.
void TDcTree::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONUP) {
        const POINT pt{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        const TVTHitInfo hit = GetHitTestInfoAt(pt.x, pt.y);
        const RECT box = hit.node ? CheckRect(hit.node) : RECT{};
        if (m.Msg == WM_LBUTTONDOWN) {
            // Kept for the drop handlers of the two mapping trees: when a drag ends, they need the
            // column where it began, and the drop event passes just the nodes.
            FDragColumn = hit.node ? hit.column : -1;
            // A press outside the box stores an empty rectangle, so the release that follows can't
            // toggle a box left over from an earlier press.
            FCheckRect = ::PtInRect(&box, pt) ? box : RECT{};
        } else if (!::IsRectEmpty(&FCheckRect) && ::PtInRect(&FCheckRect, pt) && hit.node && OnToggle) {
            // The remembered box is cleared before the callback runs, so a second release without
            // a new press does nothing.
            FCheckRect = RECT{};
            OnToggle(hit.node);
        }
    }
    TVirtualStringTree::WndProc(m);
}

// ---- the window ----

QV_IMPLEMENT_CLASS(TfmDataCompare);
void TfmDataCompare::DefineProps(TClassBuilder<TfmDataCompare>&) {}

// Builds all five pages at once and shows the first. The Create calls fill the control pointers
// that Layout and UpdateButtons use, so both stay switched off through ready_ until the end.
TfmDataCompare::TfmDataCompare(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmDataCompare");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    Constraints().MinWidth = 780;
    Constraints().MinHeight = 540;
    HandleNeeded();
    SetClientWidth(980);
    SetClientHeight(660);
    SharedRes().imgChBoxes.Register(FillCheckStateImages);
    SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
    static const wchar_t* const names[5] = {L"tabOptions", L"tabMapping", L"tabLog", L"tabResults", L"tabReport"};
    // The pages lie on top of each other at the same place. The index in this array is the page
    // number held in wiz.page, and SetPage makes exactly one of them visible.
    for (int i = 0; i < 5; ++i) {
        pages[i] = NewControl<TPanel>(this, this, names[i], 0, 0, ClientWidth(), ClientHeight() - kBarH);
        pages[i]->FBevelOuter = bvNone;
        pages[i]->FShowCaption = false;
        pages[i]->SetVisible(i == 0);
    }
    btnClose = NewControl<TButton>(this, this, L"btnClose", 0, 0, kButtonW, kButtonH, L"Close");
    btnNext = NewControl<TButton>(this, this, L"btnNext", 0, 0, kButtonW, kButtonH, L"Next");
    btnBack = NewControl<TButton>(this, this, L"btnBack", 0, 0, kButtonW, kButtonH, L"Back");
    btnSchedule = NewControl<TButton>(this, this, L"btnSchedule", 0, 0, kButtonW, kButtonH, L"Schedule...");
    btnReport = NewControl<TButton>(this, this, L"btnReport", 0, 0, kButtonW, kButtonH, L"Report");
    btnSave = NewControl<TButton>(this, this, L"btnSave", 0, 0, kButtonW, kButtonH, L"Save");
    btnClose->OnClick = [this](TObject*) { Close(); };
    btnNext->OnClick = [this](TObject*) { btnNextClick(); };
    btnBack->OnClick = [this](TObject*) { btnBackClick(); };
    btnSchedule->OnClick = [this](TObject*) { Schedule(); };
    btnReport->OnClick = [this](TObject*) { ShowReport(); };
    // The menu is built anew at each click, so the script entry's enabled state reflects what the
    // wizard allows at that moment.
    btnSave->OnClick = [this](TObject*) {
        TPopupMenu menu(nullptr);
        AddMenuItem(&menu, menu.Items(), L"Save Data Differences", [this] {
            TSaveDialog dlg(nullptr);
            dlg.FTitle = L"Save Data Differences";
            dlg.FFilter = L"XML Files(*.xml)|*.xml|All Files(*.*)|*.*";
            dlg.FDefaultExt = L"xml";
            dlg.FOptions = {ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
            if (!dlg.Execute()) return;
            // A non-empty return is the error text. Before any comparison exists this shows
            // "Nothing has been compared." instead of writing a file.
            if (const std::wstring e = SaveDataDifferences(dlg.FFileName); !e.empty()) ShowError(e);
        });
        AddMenuItem(
            &menu, menu.Items(), L"Save Synchronization Script",
            [this] {
                TSaveDialog dlg(nullptr);
                dlg.FTitle = L"Save Synchronization Script";
                dlg.FFilter = L"SQL Files(*.sql)|*.sql|All Files(*.*)|*.*";
                dlg.FDefaultExt = L"sql";
                dlg.FOptions = {ofOverwritePrompt, ofHideReadOnly, ofEnableSizing};
                // Passing a file name makes the run a script export; the Next button on the
                // results page calls the same method without one to synchronize directly.
                if (dlg.Execute()) DoSyncData(dlg.FFileName);
            },
            wiz.Buttons(true).saveScript);
        RECT r{};
        ::GetWindowRect(btnSave->Handle(), &r);
        menu.Popup(r.left, r.bottom, Handle());
    };
    CreatePage0();
    CreatePage1();
    CreatePage2();
    CreatePage3();
    CreatePage4();
    OnResize = [this](TObject*) { Layout(); };
    OnClose = [this](TObject*, TCloseAction& a) {
        // The break flag is set even when nothing runs. It doesn't affect a later run, because
        // StartRun clears it before the thread is made.
        Stop();
        if (running) {
            // The thread still works on the model: the window goes once it has ended.
            closeRequested = true;
            a = caNone;
            SetVisible(false);
            return;
        }
        // Reached directly when idle, or on the second pass: AfterRun posts WM_CLOSE once the
        // hidden window's run has ended, and by then running is false.
        CloseForm(a);
    };
    InitForm(&gLast, L"Data Compare", bfSaveState);
    // From here on Layout and UpdateButtons do their work. Set any earlier, an event fired during
    // construction could reach controls that don't exist yet.
    ready_ = true;
    gOpen.push_back(this);
    SetPage(0);
    Layout();
}

// Frees things in the order of their dependencies: the report pane, then the tree nodes, then the
// log helper.
TfmDataCompare::~TfmDataCompare() {
    std::erase(gOpen, this);
    if (FReportPan) DestroyPaneWindow(FReportPan);
    // The nodes hold plain pointers into tableNodes_, columnNodes_ and resultNodes_, and through
    // them into the comparator's maps. Emptying the trees first keeps them from reading that data
    // after the members are destroyed.
    tvTables->Model().Clear();
    tvColumns->Model().Clear();
    tvResult->Model().Clear();
    tvRows->Model().Clear();
    // The helper was given a plain pointer to FLogMemo, so it is released here while that memo
    // still exists, whatever the order of the members. An exception is logged and swallowed, since
    // one that left a destructor would end the program.
    if (FProcess) {
        FProcess->Halt();
        try {
            FProcess.reset();
        } catch (const std::exception& e) {
            LogWrite(L"Data compare log: " + ExceptionText(e));
        }
    }
}

TBaseForm::TToolInfo TfmDataCompare::GetToolInfo() {
    TToolInfo t;
    t.cmd = cmdCompareData;
    return t;
}

void TfmDataCompare::CreatePage0() {
    TPanel* p = pages[0];
    objTree = new TfrmCompareSelTree(this);
    objTree->SetName(L"objTree");
    objTree->SetParent(p);
    // Restricts the scope tree to tables, views and materialized views. Views can be compared, but
    // the row checks for synchronizing appear just for a destination that is a table.
    objTree->SetObjTypes(ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView));
    objTree->OnChange = [this] { UpdateButtons(); };
    gbOptions = NewControl<TGroupBox>(this, p, L"gbOptions", 0, 0, kSideW, 140, L"&Options");
    static const wchar_t* const optNames[5] = {L"chIgnorSystemColumns", L"chIgnorBlob", L"chCaseSensMatching",
                                               L"chIgnorTrailingSpaces", L"chTreatNullString"};
    for (int i = 0; i < 5; ++i) {
        chOpt[i] =
            NewControl<TCheckBox>(this, gbOptions, optNames[i], 10, 20 + i * 22, kSideW - 20, 20, kOptionCaptions[i]);
        // On at the start: ignoring large data columns (index 1) and ignoring trailing spaces
        // (index 3).
        chOpt[i]->SetChecked(i == 1 || i == 3);
    }
    rgScope = NewControl<TGroupBox>(this, p, L"rgScope", 0, 0, kSideW, 48, L"Scope");
    static const wchar_t* const scopes[3] = {L"Database", L"Schema", L"Object"};
    static const wchar_t* const scopeNames[3] = {L"rbDatabase", L"rbSchema", L"rbObject"};
    for (int i = 0; i < 3; ++i) {
        rbScope[i] = NewControl<TRadioButton>(this, rgScope, scopeNames[i], 12 + i * 110, 20, 100, 20, scopes[i]);
        // Button i stands for scope value i + 1. The scope is set here only when it differs, and
        // UpdateButtons touches a button only when it differs, so the buttons and the tree can
        // follow each other without going round in circles.
        rbScope[i]->OnClick = [this, i](TObject*) {
            if (objTree->Scope() != TSelectionScrope(i + 1)) objTree->SetScope(TSelectionScrope(i + 1));
            UpdateButtons();
        };
    }
    rbScope[1]->SetChecked(true);
    gbSync = NewControl<TGroupBox>(this, p, L"gbSync", 0, 0, kSideW, 96, L"Data Synchronization");
    NewControl<TLabel>(this, gbSync, L"lblOnError", 10, 24, 60, 18, L"On Error:");
    cbOnError = NewControl<TComboBox>(this, gbSync, L"cbOnError", 76, 20, kSideW - 90, 21);
    cbOnError->SetStyle(csDropDownList);
    // The position in this list is cast straight to TCmdOnError in ApplyOptions, so the entries
    // must keep the order of that enumeration.
    for (const wchar_t* s : {L"Do not stop", L"Stop", L"Stop processing only a table "}) cbOnError->Items()->Add(s);
    cbOnError->SetItemIndex(0);
    chTriggers =
        NewControl<TCheckBox>(this, gbSync, L"chDisableTriggers", 10, 48, kSideW - 20, 20, L"Disable Triggers");
    chConstraints =
        NewControl<TCheckBox>(this, gbSync, L"chDisableConstraints", 10, 70, kSideW - 20, 20, L"Disable Constraints");
}

// Sets up the shared look and behaviour of the table, column and result trees. Node data is a
// TMapTreeData pointer, and its Idx points to the table or column map behind the row; a row
// without Idx is a group caption, with no check, no picture and bold text.
void TfmDataCompare::SetupMapTree(TDcTree* t, const wchar_t* left, const wchar_t* mid, const wchar_t* right) {
    t->AddColumn(left, 200);
    t->AddColumn(mid, kCheckW);
    t->AddColumn(right, 200);
    t->checkColumn = 1;
    t->Model().OnGetText = [](TVirtualTree&, PVirtualNode n, int col) {
        TMapTreeData* d = DataOf(n);
        if (!d) return std::wstring();
        return col == 0 ? d->LeftCaption : col == 2 ? d->RightCaption : std::wstring();
    };
    // Fixed once at setup and captured by value, so tvColumns must be assigned before this method
    // is called for it. CreatePage1 does so; otherwise column rows would be drawn with table
    // pictures.
    const bool columns = t == tvColumns;
    t->OnDrawCellImage = [t, columns](TVirtualStringTree&, HDC dc, PVirtualNode n, int col, const RECT& cell,
                                      int& textLeft) {
        TMapTreeData* d = DataOf(n);
        if (!d || !d->Idx) return;
        if (col == 1) {
            DrawCheck(dc, t->CheckRect(n), d->IsMap ? csCheckedNormal : csUncheckedNormal, d->MapDisable);
            return;
        }
        const int img = col == 0 ? d->LeftImg : d->RightImg;
        if (img < 0) return;
        const int picture = ObjectPicture(img, columns);
        if (picture < 0) return;
        ImageList_Draw(SharedRes().ilSchCmpObj.Handle(), picture, dc, textLeft,
                       cell.top + (cell.bottom - cell.top - 16) / 2, ILD_TRANSPARENT);
        // Moves the text past the 16 pixel picture with 2 pixels of space. A row without a picture
        // leaves textLeft alone and its text starts further left.
        textLeft += 18;
    };
    t->OnPaintText = [](TVirtualStringTree&, PVirtualNode n, int col, TVTTextStyle& s) {
        TMapTreeData* d = DataOf(n);
        if (!d) return;
        if (!d->Idx) s.bold = true;
        if (d->maroon) s.color = RGB(128, 0, 0);
        // Comes after the maroon rule on purpose of effect: an "<ignore>" cell is grey even in a
        // row marked maroon, because the last colour set wins.
        if ((col == 0 && d->LeftCaption == L"<ignore>") || (col == 2 && d->RightCaption == L"<ignore>"))
            s.color = RGB(192, 192, 192);
    };
    t->OnToggle = [this, t](PVirtualNode n) { ToggleCheck(t, n); };
    // Space does the same as a click in the box. The key is zeroed so that it gets no further
    // handling.
    t->OnKeyDown = [this, t](TObject*, WORD& key, TShiftState) {
        if (key != VK_SPACE) return;
        if (PVirtualNode n = t->FocusedNode()) ToggleCheck(t, n);
        key = 0;
    };
}

void TfmDataCompare::CreatePage1() {
    TPanel* p = pages[1];
    NewControl<TLabel>(this, p, L"lblTables", kMargin, kMargin + 3, 60, 16, L"Tables:");
    lblTblFilter_ = NewControl<TLabel>(this, p, L"lblTblFilter", 0, kMargin + 3, 40, 16, L"Filter:");
    cbTblFilter = NewControl<TComboBox>(this, p, L"cbTblFilter", 0, kMargin, 200, 21);
    cbTblFilter->OnChange = [this](TObject*) { ApplyTableFilter(); };
    cbTblFilter->OnExit = [this](TObject*) { SaveFilterText(cbTblFilter); };
    tvTables = new TDcTree(this);
    tvTables->SetName(L"tvTables");
    tvTables->SetParent(p);
    SetupMapTree(tvTables, L"Source Table", L"Map", L"Destination Table");
    // Focus drives the lower tree: FillColumnTree reads the focused table, makes it FPreviewMap
    // and lists its columns.
    tvTables->OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode) { FillColumnTree(); };
    tvTables->OnContextPopup = [this](TVirtualStringTree&, int x, int y) { TablePopup(x, y); };
    // The start column was stored by the tree at the mouse press, while the target column is taken
    // from the cursor's position now. DropTable needs both to tell source cells from destination
    // cells.
    tvTables->OnDragDrop = [this](TVirtualStringTree&, PVirtualNode from, PVirtualNode to) {
        POINT pt{};
        ::GetCursorPos(&pt);
        ::ScreenToClient(tvTables->Handle(), &pt);
        DropTable(from, tvTables->FDragColumn, to, tvTables->GetHitTestInfoAt(pt.x, pt.y).column);
    };
    lblKeyWarning = NewControl<TLabel>(this, p, L"lblKeyWarning", kMargin, 0, 600, 16,
                                       L"Please map key columns for tables you want to compare.");
    lblKeyWarning->Font()->FColor = TColor(RGB(192, 0, 0));
    lblCountWarning = NewControl<TLabel>(
        this, p, L"lblCountWarning", kMargin, 0, 600, 44,
        L"WARNING: The displayed row counts are based on the last table statistics collection which are (1) "
        L"estimates and (2) might be stale as well. There is no guarantee that tables with the same counts have "
        L"matching rows, nor that tables with different counts have mismatching rows. Run the comparison to find "
        L"out if the data is the same.");
    lblCountWarning->FWordWrap = true;
    lblColumns_ = NewControl<TLabel>(this, p, L"lblColumns", 0, 0, 60, 16, L"Columns:");
    tvColumns = new TDcTree(this);
    tvColumns->SetName(L"tvColumns");
    tvColumns->SetParent(p);
    SetupMapTree(tvColumns, L"Source Column", L"Map", L"Destination Column");
    tvColumns->OnContextPopup = [this](TVirtualStringTree&, int x, int y) { ColumnPopup(x, y); };
    tvColumns->OnDragDrop = [this](TVirtualStringTree&, PVirtualNode from, PVirtualNode to) {
        POINT pt{};
        ::GetCursorPos(&pt);
        ::ScreenToClient(tvColumns->Handle(), &pt);
        DropColumn(from, tvColumns->FDragColumn, to, tvColumns->GetHitTestInfoAt(pt.x, pt.y).column);
    };
    // SetupMapTree already installed a key handler for Space. It is copied before being replaced
    // and called for other keys; without this the Space key would stop working in the column tree.
    auto moveKeys = tvColumns->OnKeyDown;
    tvColumns->OnKeyDown = [this, moveKeys](TObject* s, WORD& key, TShiftState shift) {
        // Ctrl+Up and Ctrl+Down move the column within the map. The key is consumed even when the
        // move is refused, so that the focus doesn't wander to another row instead.
        if ((key == VK_UP || key == VK_DOWN) && (::GetKeyState(VK_CONTROL) & 0x8000)) {
            TMapTreeData* d = DataOf(tvColumns->FocusedNode());
            if (FPreviewMap && d && d->Idx &&
                wiz.MoveColumn(*FPreviewMap, static_cast<TCmdColumnMap*>(d->Idx), key == VK_UP ? -1 : 1)) {
                // The refill throws away all nodes, so the moved column is named here for
                // FillColumnTree to select again.
                wiz.FNewColMap = static_cast<TCmdColumnMap*>(d->Idx);
                FillColumnTree();
            }
            key = 0;
            return;
        }
        if (moveKeys) moveKeys(s, key, shift);
    };
    lblHint = NewControl<TLabel>(this, p, L"lblHint", kMargin, 0, 600, 16);
    lblHint->SetVisible(false);
}

void TfmDataCompare::CreatePage2() {
    TPanel* p = pages[2];
    NewControl<TLabel>(this, p, L"lblLog", kMargin, kMargin, 100, 16, L"Process Log:");
    memoLog = NewControl<TRichEdit>(this, p, L"memoLog", kMargin, 28, 800, 500);
    memoLog->FReadOnly = true;
    memoLog->FScrollBars = TMemo::ssVertical;
    FLogMemo = std::make_unique<TRichEditLogMemo>(memoLog);
    pbProgress = NewControl<TProgressBar>(this, p, L"pbProgress", kMargin, 0, 700, 20);
    // The bar counts in thousandths. WndProc clamps the wizard's position to the same range and
    // AfterRun sets 1000 at the end.
    pbProgress->SetRange(0, 1000);
    btnStop = NewControl<TButton>(this, p, L"btnStop", 0, 0, kButtonW, kButtonH, L"Stop");
    btnStop->OnClick = [this](TObject*) { Stop(); };
}

// Builds the results page. The upper tree lists compared tables; the lower one stores no data in
// its nodes and works out everything from a node's position and FPreviewMap, the table focused
// above.
void TfmDataCompare::CreatePage3() {
    TPanel* p = pages[3];
    NewControl<TLabel>(this, p, L"lblCompared", kMargin, kMargin + 3, 110, 16, L"Compared Tables:");
    lblResFilter_ = NewControl<TLabel>(this, p, L"lblResFilter", 0, kMargin + 3, 40, 16, L"Filter:");
    cbResFilter = NewControl<TComboBox>(this, p, L"cbResFilter", 0, kMargin, 160, 21);
    cbResFilter->OnChange = [this](TObject*) { ApplyResultFilter(); };
    cbResFilter->OnExit = [this](TObject*) { SaveFilterText(cbResFilter); };
    rbAllTables = NewControl<TRadioButton>(this, p, L"rbAllTables", 0, kMargin + 1, 120, 20, L"Show all tables");
    rbNonMatching =
        NewControl<TRadioButton>(this, p, L"rbNonMatching", 0, kMargin + 1, 210, 20, L"Show non-matching tables only");
    rbAllTables->SetChecked(true);
    rbAllTables->OnClick = [this](TObject*) { ApplyResultFilter(); };
    rbNonMatching->OnClick = [this](TObject*) { ApplyResultFilter(); };
    tvResult = new TDcTree(this);
    tvResult->SetName(L"tvResult");
    tvResult->SetParent(p);
    SetupMapTree(tvResult, L"Source Table", L"Sync", L"Destination Table");
    tvResult->OnFocusChanged = [this](TVirtualStringTree&, PVirtualNode) { FillDataTree(); };
    lblRows_ = NewControl<TLabel>(this, p, L"lblRows", kMargin, 0, 110, 16, L"Compared Rows:");
    tvRows = new TDcTree(this);
    tvRows->SetName(L"tvRows");
    tvRows->SetParent(p);
    tvRows->checkColumn = -1;
    TVirtualTree& m = tvRows->Model();
    // Children are counted when a group is opened, not when the tree is filled, so a group with
    // very many rows costs little while it stays closed.
    m.OnInitChildren = [this](TVirtualTree&, PVirtualNode n, unsigned& count) {
        count = n && !n->Parent() ? unsigned(RowGroupCount(int(n->Index()))) : 0;
    };
    m.OnInitNode = [this](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
        init.hasChildren = !n->Parent() && RowGroupCount(int(n->Index())) > 0;
    };
    // The row of a node: the holder's entry, or -1 for a group.
    auto entryOf = [this](PVirtualNode n) -> const TCmdDataMap* {
        // Turns a position in the tree into an entry of the flat row list; a group node or an
        // index out of range gives null. With 5 equal and 3 different rows, the second row under
        // "Different Rows" is 5 + 1, entry 6.
        if (!FPreviewMap || !n || !n->Parent()) return nullptr;
        const int i = RowGroupStart(int(n->Parent()->Index())) + int(n->Index());
        const auto& items = FPreviewMap->DataMapHolder.items;
        return i >= 0 && i < int(items.size()) ? &items[size_t(i)] : nullptr;
    };
    m.OnGetText = [this, entryOf](TVirtualTree&, PVirtualNode n, int col) -> std::wstring {
        const TCmdDataMap* e = entryOf(n);
        if (!e || col < 0) return {};
        // Columns come in pairs, even ones for the source and odd ones for the destination, and
        // half the number is the column in either table. Tree column 5 is thus the destination
        // cell of table column 2.
        const bool src = col % 2 == 0;
        TTableData* t = src ? FPreviewMap->SrcTable.get() : FPreviewMap->DstTable.get();
        const int row = src ? e->SrcRow : e->DstRow;
        // A side without a row, marked by a negative number, gives no text, and neither does a
        // NULL. The two are told apart by the drawing below, which marks just the NULL.
        if (!t || row < 0 || col / 2 >= t->ColsCnt() || t->CellIsNull(col / 2, row)) return {};
        return t->GetCell(col / 2, row);
    };
    tvRows->OnDrawCellImage = [this, entryOf](TVirtualStringTree& tree, HDC dc, PVirtualNode n, int col,
                                              const RECT& cell, int& textLeft) {
        if (!FPreviewMap) return;
        // Must agree with the tests at the start of ToggleRow; otherwise boxes would be drawn that
        // don't react, or clicks would change rows that show no box.
        const bool checks = FPreviewMap->HasDiffRows() && FPreviewMap->IsCompared && FPreviewMap->Dst &&
                            FPreviewMap->Dst->OType == otTable;
        if (!n->Parent()) {
            if (col != 0) return;
            const int g = int(n->Index());
            // Equal rows are group 0 and can't be chosen for synchronizing, so neither that group
            // nor its rows get a box.
            if (checks && g > 0) {
                DrawCheck(dc, RECT{textLeft, cell.top + 1, textLeft + 16, cell.top + 17}, RowGroupState(g),
                          RowGroupCount(g) == 0);
                textLeft += 20;
            }
            // The group's caption across the whole row, vertically centred.
            const std::wstring text = kRowGroups[g] + std::to_wstring(RowGroupCount(g)) + L")";
            RECT r{textLeft, cell.top, tree.ClientWidth(), cell.bottom};
            HGDIOBJ old = ::SelectObject(dc, ::GetCurrentObject(dc, OBJ_FONT));
            ::DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            ::SelectObject(dc, old);
            return;
        }
        const TCmdDataMap* e = entryOf(n);
        if (!e) return;
        const bool src = col % 2 == 0;
        COLORREF back;
        if (e->SrcRow < 0 || e->DstRow < 0) {
            back = kOneSided;
        } else {
            const int k = col / 2;
            // Both sides use the same column number. In a row of the "Different Rows" group just
            // the cells that really differ turn red, while the others keep the colours of equal
            // rows.
            const bool same = FPreviewMap->IsMatchCells(k, e->SrcRow, k, e->DstRow);
            back = same ? (src ? kEqualSrc : kEqualDst) : (src ? kDiffSrc : kDiffDst);
        }
        RECT r = cell;
        // In the first column the fill starts near the text, so the indent to its left keeps the
        // tree's own background.
        if (col == 0) r.left = textLeft - 2;
        HBRUSH b = ::CreateSolidBrush(back);
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
        if (col == 0 && checks && n->Parent()->Index() > 0) {
            DrawCheck(dc, RECT{textLeft, cell.top + 1, textLeft + 16, cell.top + 17},
                      e->Selected ? csCheckedNormal : csUncheckedNormal, false);
            textLeft += 20;
        }
        TTableData* t = src ? FPreviewMap->SrcTable.get() : FPreviewMap->DstTable.get();
        const int row = src ? e->SrcRow : e->DstRow;
        if (t && row >= 0 && col / 2 < t->ColsCnt() && t->CellIsNull(col / 2, row)) {
            // A NULL: a small filled green triangle in the top-left corner.
            const POINT tri[3] = {{r.left - 1, r.top}, {r.left + 3, r.top}, {r.left - 1, r.top + 4}};
            // The empty pen leaves the triangle without an outline. The old pen and brush are
            // selected back before the new brush is deleted, since GDI objects must not be deleted
            // while selected.
            HBRUSH g = ::CreateSolidBrush(RGB(0, 160, 0));
            HGDIOBJ ob = ::SelectObject(dc, g);
            HGDIOBJ op = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
            ::Polygon(dc, tri, 3);
            ::SelectObject(dc, op);
            ::SelectObject(dc, ob);
            ::DeleteObject(g);
        }
    };
    tvRows->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key != VK_SPACE) return;
        ToggleRow(tvRows->FocusedNode());
        key = 0;
    };
    tvRows->checkColumn = 0;
    tvRows->OnToggle = [this](PVirtualNode n) { ToggleRow(n); };
}

void TfmDataCompare::CreatePage4() {
    TPanel* p = pages[4];
    pnlReportBar = NewControl<TPanel>(this, p, L"pnlReportBar", 0, 0, 10, 32);
    pnlReportBar->FBevelOuter = bvNone;
    pnlReportBar->FShowCaption = false;
    pnlReportBar->SetAlign(alTop);
    pnlReport = NewControl<TPanel>(this, p, L"pnlReport", 0, 32, 10, 10);
    pnlReport->FBevelOuter = bvNone;
    pnlReport->FShowCaption = false;
    pnlReport->SetAlign(alClient);
    static const wchar_t* const caps[4] = {L"Print...", L"Preview...", L"Save as PDF...", L"Save as XLS..."};
    static const wchar_t* const names[4] = {L"btnPrint", L"btnPreview", L"btnPdf", L"btnXls"};
    for (int i = 0; i < 4; ++i) {
        btnRep[i] = NewControl<TButton>(this, pnlReportBar, names[i], kMargin + i * 110, 4, 104, 24, caps[i]);
        // The first three buttons go through ShowReport with different modes and the fourth saves
        // a file. Without a report pane the click does nothing; failures are shown to the user and
        // the page stays as it is.
        btnRep[i]->OnClick = [this, i](TObject*) {
            if (!FReportPan) return;
            try {
                if (i == 3)
                    FReportPan->SaveToFile(2, L"DataCompare");
                else
                    FReportPan->ShowReport(i == 0 ? 1 : i == 1 ? 0 : 2);
            } catch (const std::exception& e) {
                ShowError(ExceptionText(e));
            }
        };
    }
}

// One pixel per column is set aside as well as the check column. With a client width of 964 and
// three columns, each side gets (964 - 40 - 3) / 2 = 460; on a very narrow tree 60 is the floor.
void TfmDataCompare::FitColumns(TDcTree* t) {
    // The source and destination columns share what the check column leaves.
    const int w = std::max(60, (t->ClientWidth() - kCheckW - t->ColumnCount()) / 2);
    t->SetColumnWidth(0, w);
    t->SetColumnWidth(1, kCheckW);
    t->SetColumnWidth(2, w);
}

// Places the controls of all pages, not just the visible one, so switching pages needs no new
// layout. It must run again whenever a warning on page 1 is shown or hidden, since the column
// tree's position depends on them.
void TfmDataCompare::Layout() {
    if (!ready_) return;
    const int w = ClientWidth(), h = ClientHeight();
    const int pageH = std::max(200, h - kBarH);
    for (TPanel* p : pages) p->SetBounds(0, 0, w, pageH);
    const int by = pageH + (kBarH - kButtonH) / 2;
    TButton* right[3] = {btnClose, btnNext, btnBack};
    // Counts from the right edge. In a window 980 wide, Close starts at 888, Next at 798 and Back
    // at 708.
    for (int i = 0; i < 3; ++i) right[i]->SetBounds(w - kMargin - (i + 1) * kButtonW - i * 6, by, kButtonW, kButtonH);
    btnSchedule->SetBounds(kMargin, by, kButtonW + 10, kButtonH);
    btnReport->SetBounds(kMargin + kButtonW + 16, by, kButtonW, kButtonH);
    btnSave->SetBounds(kMargin + 2 * kButtonW + 22, by, kButtonW, kButtonH);
    // Page 0: the scope tree on the right, the options on the left.
    objTree->SetBounds(kSideW + 2 * kMargin, kMargin, std::max(100, w - kSideW - 3 * kMargin), pageH - 2 * kMargin);
    gbOptions->SetBounds(kMargin, kMargin, kSideW, 140);
    rgScope->SetBounds(kMargin, kMargin + 148, kSideW, 50);
    gbSync->SetBounds(kMargin, kMargin + 206, kSideW, 100);
    // Page 1: tables above, columns below, warnings between.
    const int fx = w - kMargin - 200;
    cbTblFilter->SetBounds(fx, kMargin, 200, 21);
    lblTblFilter_->SetBounds(fx - 44, kMargin + 3, 40, 16);
    const int treeTop = kMargin + 26;
    // Takes 55 percent of the space below the filter, less 70 pixels for the warnings and the
    // caption. With a client height of 660 the page is 620 high, which gives 586 * 55 / 100 - 70 =
    // 252.
    const int tablesH = std::max(80, (pageH - treeTop) * 55 / 100 - 70);
    tvTables->SetBounds(kMargin, treeTop, w - 2 * kMargin, tablesH);
    int y = treeTop + tablesH + 4;
    lblKeyWarning->SetBounds(kMargin, y, w - 2 * kMargin, 16);
    // Hidden warnings take no space: the column tree moves up by 18 or 46 pixels and grows by as
    // much.
    y += lblKeyWarning->Visible() ? 18 : 0;
    lblCountWarning->SetBounds(kMargin, y, w - 2 * kMargin, 44);
    y += lblCountWarning->Visible() ? 46 : 0;
    lblColumns_->SetBounds(kMargin, y + 2, 80, 16);
    y += 20;
    const int hintH = 20;
    tvColumns->SetBounds(kMargin, y, w - 2 * kMargin, std::max(60, pageH - y - hintH - kMargin));
    lblHint->SetBounds(kMargin, pageH - hintH - 2, w - 2 * kMargin, 16);
    FitColumns(tvTables);
    FitColumns(tvColumns);
    // Page 2: the log over the progress bar and Stop.
    memoLog->SetBounds(kMargin, 28, w - 2 * kMargin, std::max(50, pageH - 28 - 40));
    pbProgress->SetBounds(kMargin, pageH - 32, std::max(50, w - 3 * kMargin - kButtonW), 20);
    btnStop->SetBounds(w - kMargin - kButtonW, pageH - 34, kButtonW, kButtonH);
    // Page 3: the compared tables above the rows.
    rbNonMatching->SetBounds(w - kMargin - 210, kMargin + 1, 210, 20);
    rbAllTables->SetBounds(w - kMargin - 340, kMargin + 1, 125, 20);
    cbResFilter->SetBounds(w - kMargin - 510, kMargin, 160, 21);
    lblResFilter_->SetBounds(w - kMargin - 554, kMargin + 3, 40, 16);
    const int resH = std::max(80, (pageH - treeTop) * 40 / 100);
    tvResult->SetBounds(kMargin, treeTop, w - 2 * kMargin, resH);
    FitColumns(tvResult);
    y = treeTop + resH + 6;
    lblRows_->SetBounds(kMargin, y, 110, 16);
    tvRows->SetBounds(kMargin, y + 20, w - 2 * kMargin, std::max(60, pageH - y - 20 - kMargin));
    // The report pane isn't aligned by its parent, so it is sized by hand to the panel and then
    // told to arrange its own contents.
    if (FReportPan) {
        FReportPan->site->SetBounds(0, 0, pnlReport->ClientWidth(), pnlReport->ClientHeight());
        FReportPan->OnResize();
    }
}

// The one place where the wizard's rules and the running flag become button states. Call it after
// changing the page, the selection, the checks or running.
void TfmDataCompare::UpdateButtons() {
    if (!ready_) return; // the controls are still being made
    const TDcButtons b = wiz.Buttons(objTree->CheckedCount() > 1);
    // Back stays available during a run on the log page alone, where pressing it also asks the run
    // to stop.
    btnBack->SetEnabled(b.back && !(running && wiz.page != 2));
    btnNext->SetEnabled(b.next && !running);
    btnNext->SetCaption(b.nextCaption);
    btnClose->SetEnabled(b.close);
    btnReport->SetVisible(b.report);
    btnSave->SetEnabled(b.save);
    btnSave->SetVisible(wiz.page == 3);
    btnStop->SetEnabled(running || b.stop);
    btnSchedule->SetEnabled(b.schedule && !running);
    // Lets the radio buttons follow a scope changed in the tree itself. Scope values start at 1,
    // so button i matches scope i + 1, and a scope of 0 leaves all three unchecked.
    for (int i = 0; i < 3; ++i)
        if (rbScope[i]->Checked() != (objTree->Scope() == i + 1)) rbScope[i]->SetChecked(objTree->Scope() == i + 1);
}

// Switches the view without loading anything; callers fill the page's trees themselves, before or
// after.
void TfmDataCompare::SetPage(int p) {
    wiz.page = p;
    for (int i = 0; i < 5; ++i) pages[i]->SetVisible(i == p);
    UpdateButtons();
}

// Reads both sides from the scope tree each time it is called, so mapping, XML, report and job
// text all use the current selection.
TComparatorParams TfmDataCompare::GetCompareParams() {
    TComparatorParams p;
    for (int side = 0; side < 2; ++side) {
        TItemParams& ip = side ? p.Dst : p.Src;
        TAssistManager* am = nullptr;
        TAssistData ad;
        // A side with nothing selected keeps its default values, including no manager. Callers
        // must be ready for that; KindOf, for one, treats it as Oracle.
        if (!objTree->GetObject(side, am, ad) || !am) continue;
        ip.am = am;
        const TConnectPref* stored = am->StoredConn();
        ip.connName = stored ? stored->Caption() : am->GetConnName();
        // In the object path, index 1 is the database, 2 the schema and 3 the table. A level that
        // is missing gives an empty name.
        ip.dbName = ad.pobj[1] ? ad.pobj[1]->name() : L"";
        ip.schName = ad.pobj[2] ? ad.pobj[2]->name() : L"";
        ip.tabelName = ad.pobj[3] ? ad.pobj[3]->name() : L"";
        // The names "noDB" and "noSchema" mark a level the server doesn't have; general words take
        // their place for display and for the parameters.
        if (EqualText(ip.dbName, L"noDB")) ip.dbName = L"Database";
        if (EqualText(ip.schName, L"noSchema")) ip.schName = L"Schema";
    }
    p.showSys = objTree->tree->DbModel().ShowSystem();
    return p;
}

// Used both for the comparison in this window and for the scheduled job's text, so the two run
// with the same settings.
void TfmDataCompare::ApplyOptions(TCmdOptions& o) const {
    o.IgnorSystemColumns = chOpt[0]->Checked();
    o.IgnorBlob = chOpt[1]->Checked();
    o.CaseSensMatching = chOpt[2]->Checked();
    o.IgnorTrailingSpaces = chOpt[3]->Checked();
    o.TreatNullString = chOpt[4]->Checked();
    // Not a check box: it follows from the scope, and is set when single objects are compared.
    o.IgnorMatching = objTree->Scope() == ssObject;
    // The clamp covers a box without a selection: an index of -1 becomes 0, "Do not stop".
    o.OnError = TCmdOnError(std::clamp(cbOnError->ItemIndex(), 0, 2));
    o.DisableTriggers = chTriggers->Checked();
    o.DisableConstraints = chConstraints->Checked();
}

// The pointer form of any_cast gives null instead of throwing when a node holds nothing or another
// type, so this can be called for any node, including null and those of the row tree.
TMapTreeData* TfmDataCompare::DataOf(PVirtualNode node) {
    auto* p = node ? std::any_cast<TMapTreeData*>(&node->Data) : nullptr;
    return p ? *p : nullptr;
}

// Starts over with a new comparator for the current selection, which discards earlier mappings and
// results.
void TfmDataCompare::DoMapObjects() {
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // The order matters: nodes point into the node vectors, and these and FPreviewMap point into
    // the old comparator. All of them are emptied before the comparator is replaced, or they would
    // refer to freed maps.
    tvTables->Model().Clear();
    tvColumns->Model().Clear();
    tvResult->Model().Clear();
    tvRows->Model().Clear();
    FPreviewMap = nullptr;
    tableNodes_.clear();
    columnNodes_.clear();
    resultNodes_.clear();
    wiz.FComparator = std::make_unique<TDataComparator>();
    // The options go in before the mapping, as matching names depends on them, for example on
    // case.
    ApplyOptions(wiz.FComparator->CompareOptions);
    const TComparatorParams p = GetCompareParams();
    wiz.limit = CompareLimit(p);
    // A failure is reported and the tree is still filled with whatever the comparator holds by
    // then. The caller goes on to the mapping page in both cases.
    try {
        wiz.FComparator->DoMapObjects(p);
    } catch (const std::exception& e) {
        ShowError(L"Cannot load the tables: " + ExceptionText(e));
    }
    firstFill_ = true;
    FillTableTree();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

// Finds the node of a table or column map by comparing addresses. It looks at nodes already
// created, and returns null for a null pointer or when none matches.
PVirtualNode TfmDataCompare::NodeOfMap(TDcTree* tree, const void* idx) {
    if (!idx) return nullptr;
    TVirtualTree& m = tree->Model();
    for (PVirtualNode n = m.GetFirstCreated(); n; n = m.GetNextCreated(n))
        if (TMapTreeData* d = DataOf(n); d && d->Idx == idx) return n;
    return nullptr;
}

// Rebuilds the table tree after any change of the mapping. Nodes don't survive this, so open
// groups are remembered by position and the row to select is passed in through wiz.FNewTblMap.
void TfmDataCompare::FillTableTree() {
    TVirtualTree& m = tvTables->Model();
    std::vector<bool> expanded;
    for (unsigned i = 0; i < m.ChildCount(nullptr); ++i) expanded.push_back(m.Expanded(m.Child(nullptr, i)));
    m.BeginUpdate();
    // Must come before tableNodes_ is replaced below, because the old nodes point to its elements.
    m.Clear();
    tvColumns->Model().Clear();
    columnNodes_.clear();
    FPreviewMap = nullptr;
    std::wstring hint;
    bool keyWarning = false;
    tableNodes_ = wiz.FillTableTree(hint, keyWarning);
    PVirtualNode select = nullptr;
    int matching = 0;
    PVirtualNode onlyMatching = nullptr;
    for (size_t g = 0; g < tableNodes_.size(); ++g) {
        // The node keeps the address of the vector's element. Nothing may be added to or removed
        // from tableNodes_ while the tree shows it.
        PVirtualNode gn = m.AddChild(nullptr, &tableNodes_[g].data);
        for (TMapTreeNode& k : tableNodes_[g].kids) {
            PVirtualNode n = m.AddChild(gn, &k.data);
            if (k.data.Idx == wiz.FNewTblMap) select = n;
            if (g == 0) {
                ++matching;
                onlyMatching = n;
            }
        }
        // On the first fill just the first group opens. Later a group opens if the one at the same
        // position was open before; one with no earlier counterpart starts closed.
        const bool open = firstFill_ ? g == 0 : g < expanded.size() && expanded[g];
        if (open) m.Expand(gn);
    }
    // With a single map that landed in the first group there is nothing to choose, so it is
    // selected and its columns appear at once.
    if (!select && matching == 1 && wiz.FComparator && wiz.FComparator->Count() == 1) select = onlyMatching;
    m.EndUpdate();
    firstFill_ = false;
    // The wish to select a row counts for one fill. Left set, it would pull the focus back at the
    // next rebuild.
    wiz.FNewTblMap = nullptr;
    lblHint->SetCaption(hint);
    lblHint->SetVisible(!hint.empty());
    lblKeyWarning->SetVisible(keyWarning);
    const TDbType sk = wiz.FComparator ? KindOf(wiz.FComparator->Src.am) : dbOracle,
                  dk = wiz.FComparator ? KindOf(wiz.FComparator->Dst.am) : dbOracle;
    auto sqlOrMy = [](TDbType t) { return t == dbSqlServer || t == dbMySql; };
    // The warning disappears only if both sides are SQL Server or MySQL. One Oracle side is enough
    // to show it, and so is a side without a manager.
    lblCountWarning->SetVisible(!(sqlOrMy(sk) && sqlOrMy(dk)));
    // Needed here because the two warnings may have just changed, and the column tree starts below
    // them.
    Layout();
    if (select) {
        if (PVirtualNode parent = select->Parent()) m.Expand(parent);
        m.ClearSelection();
        m.Select(select);
        tvTables->SetFocusedNode(select);
        tvTables->ScrollIntoView(select);
        FillColumnTree();
    }
    // The rebuilt nodes haven't been through the filter yet, so it is applied again from the text
    // in the box.
    ApplyTableFilter();
    tvTables->Invalidate();
    UpdateButtons();
}

// Makes the focused table the current one and lists its columns. A group caption has no Idx, so
// FPreviewMap becomes null and the tree stays empty, as it does without a focus.
void TfmDataCompare::FillColumnTree() {
    TVirtualTree& m = tvColumns->Model();
    m.BeginUpdate();
    m.Clear();
    TMapTreeData* d = DataOf(tvTables->FocusedNode());
    FPreviewMap = d ? static_cast<TCmdTableMap*>(d->Idx) : nullptr;
    columnNodes_ = FPreviewMap ? wiz.FillColumnTree(*FPreviewMap) : std::vector<TMapTreeNode>{};
    PVirtualNode select = nullptr;
    for (TMapTreeNode& k : columnNodes_) {
        PVirtualNode n = m.AddChild(nullptr, &k.data);
        if (k.data.Idx == wiz.FNewColMap) select = n;
    }
    m.EndUpdate();
    wiz.FNewColMap = nullptr;
    if (select) {
        m.Select(select);
        tvColumns->SetFocusedNode(select);
        tvColumns->ScrollIntoView(select);
    }
    tvColumns->Invalidate();
}

// Changes one check, both in the node's data for drawing and in the map for the run. Captions and
// disabled rows are ignored, and during a run nothing changes, since the thread works on the same
// maps.
void TfmDataCompare::ToggleCheck(TDcTree* tree, PVirtualNode node) {
    TMapTreeData* d = DataOf(node);
    if (!d || !d->Idx || d->MapDisable || running) return;
    d->IsMap = !d->IsMap;
    // The same box means different things: in the results it chooses the table for synchronizing,
    // in the mapping trees it chooses the table or column for comparing.
    if (tree == tvResult)
        static_cast<TCmdTableMap*>(d->Idx)->IsToSync = d->IsMap;
    else if (tree == tvTables)
        static_cast<TCmdTableMap*>(d->Idx)->theSame = d->IsMap;
    else
        static_cast<TCmdColumnMap*>(d->Idx)->theSame = d->IsMap;
    tree->Invalidate();
    UpdateButtons();
}

void TfmDataCompare::SetAllChecks(TDcTree* tree, bool on) {
    TVirtualTree& m = tree->Model();
    for (PVirtualNode n = m.GetFirstCreated(); n; n = m.GetNextCreated(n)) {
        TMapTreeData* d = DataOf(n);
        // Goes through ToggleCheck so that its rules hold here too; rows already in the wanted
        // state are skipped, as toggling would reverse them.
        if (d && d->Idx && !d->MapDisable && d->IsMap != on) ToggleCheck(tree, n);
    }
}

void TfmDataCompare::TablePopup(int x, int y) {
    TPopupMenu menu(nullptr);
    if (BuildTablePopup(menu, x, y)) menu.Popup(x, y, Handle());
}

void TfmDataCompare::ColumnPopup(int x, int y) {
    TPopupMenu menu(nullptr);
    if (BuildColumnPopup(menu, x, y)) menu.Popup(x, y, Handle());
}

// Fills the menu without showing it and returns false if there is nothing to offer, before a
// mapping or during a run. The position is in screen coordinates.
bool TfmDataCompare::BuildTablePopup(TPopupMenu& menu, int x, int y) {
    if (!wiz.FComparator || running) return false;
    TMapTreeData* d = DataOf(tvTables->FocusedNode());
    auto* map = d ? static_cast<TCmdTableMap*>(d->Idx) : nullptr;
    AddMenuItem(
        &menu, menu.Items(), L"Select\tSpace", [this] { ToggleCheck(tvTables, tvTables->FocusedNode()); },
        map && !d->MapDisable);
    AddMenuItem(&menu, menu.Items(), L"Select All", [this] { SetAllChecks(tvTables, true); });
    AddMenuItem(&menu, menu.Items(), L"Unselect All", [this] { SetAllChecks(tvTables, false); });
    // Map To: the other side's tables; the source ones when the destination is picked.
    POINT pt{x, y};
    ::ScreenToClient(tvTables->Handle(), &pt);
    const int col = tvTables->GetHitTestInfoAt(pt.x, pt.y).column;
    // Source tables are offered when the click was on a filled destination cell, or when the row
    // has no source to keep. A row with just a source therefore lists destination tables, wherever
    // it was clicked.
    const bool listSrc = map && ((col == 2 && map->Dst) || !map->Src);
    TMenuItem* mapTo = AddMenuItem(&menu, menu.Items(), L"Map To", nullptr, map != nullptr);
    if (map) {
        TCmdTables& side = listSrc ? wiz.FComparator->Src : wiz.FComparator->Dst;
        for (auto& t : side.items) {
            TCmdTable* other = t.get();
            TMenuItem* it = AddMenuItem(&menu, mapTo, other->ObjPath().c_str(), [this, map, other, listSrc] {
                // The side that isn't listed stays as it is and is paired with the chosen table.
                listSrc ? wiz.MapTableTo(other, map->Dst) : wiz.MapTableTo(map->Src, other);
                FillTableTree();
            });
            it->FChecked = listSrc ? other == map->Src : other == map->Dst;
        }
    }
    AddMenuItem(
        &menu, menu.Items(), L"Unmap",
        [this, map] {
            wiz.UnmapTable(map);
            FillTableTree();
        },
        map && map->MapState() == mapLike);
    AddMenuItem(&menu, menu.Items(), L"Unmap All", [this] {
        wiz.FComparator->UnmapAll();
        FillTableTree();
    });
    return true;
}

bool TfmDataCompare::BuildColumnPopup(TPopupMenu& menu, int x, int y) {
    if (!FPreviewMap || running) return false;
    TMapTreeData* d = DataOf(tvColumns->FocusedNode());
    auto* col = d ? static_cast<TCmdColumnMap*>(d->Idx) : nullptr;
    TCmdTableMap* map = FPreviewMap;
    // Changing columns can affect the table's own row. Then the table tree is rebuilt with this
    // map selected again, which refills the columns as well; otherwise refilling the columns is
    // enough.
    auto refill = [this, map](bool tableChanged) {
        if (tableChanged) {
            wiz.FNewTblMap = map;
            FillTableTree();
        } else {
            FillColumnTree();
        }
    };
    AddMenuItem(
        &menu, menu.Items(), L"Select\tSpace", [this] { ToggleCheck(tvColumns, tvColumns->FocusedNode()); },
        col && !d->MapDisable);
    AddMenuItem(&menu, menu.Items(), L"Select All", [this] { SetAllChecks(tvColumns, true); });
    AddMenuItem(&menu, menu.Items(), L"Unselect All", [this] { SetAllChecks(tvColumns, false); });
    const int i = col ? map->ColumnsMap.IndexOf(col) : -1;
    // A column can move only past a neighbour of the same category, so the groups within the list
    // stay together. At either end of the list the entry is disabled.
    auto canMove = [&](int delta) {
        const int j = i + delta;
        return col && j >= 0 && j < map->ColumnsMap.Count() &&
               map->ColumnsMap.items[size_t(j)]->Category() == col->Category();
    };
    AddMenuItem(
        &menu, menu.Items(), L"Move Up\tCtrl+Up",
        [this, map, col] {
            wiz.MoveColumn(*map, col, -1);
            wiz.FNewColMap = col;
            FillColumnTree();
        },
        canMove(-1));
    AddMenuItem(
        &menu, menu.Items(), L"Move Down\tCtrl+Down",
        [this, map, col] {
            wiz.MoveColumn(*map, col, 1);
            wiz.FNewColMap = col;
            FillColumnTree();
        },
        canMove(1));
    POINT pt{x, y};
    ::ScreenToClient(tvColumns->Handle(), &pt);
    const int hitCol = tvColumns->GetHitTestInfoAt(pt.x, pt.y).column;
    const bool listSrc = col && ((hitCol == 2 && col->Dst) || !col->Src);
    TMenuItem* mapTo = AddMenuItem(&menu, menu.Items(), L"Map To", nullptr, col != nullptr);
    if (col) {
        TCmdTable* t = listSrc ? map->Src : map->Dst;
        const TCmdColumn* mine = listSrc ? col->Dst : col->Src;
        const bool key = mine && mine->isKey;
        for (size_t ci = 0; t && ci < t->Columns.size(); ++ci) {
            const auto& c = t->Columns[ci];
            // Key columns can be paired only with key columns and others only with others, so the
            // submenu leaves out the rest. DropColumn applies the same rule to dragging.
            if (c->isKey != key) continue;
            TCmdColumn* other = c.get();
            TMenuItem* it = AddMenuItem(&menu, mapTo, other->name.c_str(), [this, map, col, other, listSrc, refill] {
                // The last argument tells RemapColumns to pair the two columns; the Unmap entry
                // passes true to separate them. The result says whether the table tree needs
                // rebuilding too.
                const bool changed = listSrc ? wiz.RemapColumns(*map, other, col->Dst, false)
                                             : wiz.RemapColumns(*map, col->Src, other, false);
                refill(changed);
            });
            it->FChecked = listSrc ? other == col->Src : other == col->Dst;
        }
    }
    AddMenuItem(
        &menu, menu.Items(), L"Unmap",
        [this, map, col, refill] { refill(wiz.RemapColumns(*map, col->Src, col->Dst, true)); },
        col && col->Src && col->Dst);
    AddMenuItem(&menu, menu.Items(), L"Unmap All", [this, map] {
        map->UnmapAll();
        // Keeps this table selected through the rebuild, so the user sees its columns after they
        // were separated.
        wiz.FNewTblMap = map;
        FillTableTree();
    });
    TMenuItem* key = AddMenuItem(
        &menu, menu.Items(), L"Key Columns", [this, map, col, refill] { refill(wiz.ToggleKey(*map, col)); },
        col != nullptr);
    key->FChecked = col && col->isKey;
    return true;
}

// Pairs two tables by dragging between opposite columns of different rows. It returns false and
// changes nothing for captions, for the same column, for an empty cell or during a run.
bool TfmDataCompare::DropTable(PVirtualNode from, int fromColumn, PVirtualNode to, int toColumn) {
    TMapTreeData *a = DataOf(from), *b = DataOf(to);
    if (running || !a || !b || !a->Idx || !b->Idx || from == to) return false;
    if (!((fromColumn == 0 && toColumn == 2) || (fromColumn == 2 && toColumn == 0))) return false;
    auto* A = static_cast<TCmdTableMap*>(a->Idx);
    auto* B = static_cast<TCmdTableMap*>(b->Idx);
    // From a source cell onto a destination cell: A's source with B's destination.
    TCmdTable* src = fromColumn == 0 ? A->Src : B->Src;
    // The direction of the drag doesn't matter: from a destination cell of A onto a source cell of
    // B, B's source is paired with A's destination.
    TCmdTable* dst = fromColumn == 0 ? B->Dst : A->Dst;
    if (!src || !dst) return false;
    // A pair that already exists is refused, so the same two tables aren't mapped twice.
    for (const auto& m : wiz.FComparator->items)
        if (m->Src == src && m->Dst == dst) return false;
    wiz.MapTableTo(src, dst);
    FillTableTree();
    return true;
}

bool TfmDataCompare::DropColumn(PVirtualNode from, int fromColumn, PVirtualNode to, int toColumn) {
    TMapTreeData *a = DataOf(from), *b = DataOf(to);
    if (running || !FPreviewMap || !a || !b || !a->Idx || !b->Idx || from == to) return false;
    if (!((fromColumn == 0 && toColumn == 2) || (fromColumn == 2 && toColumn == 0))) return false;
    auto* A = static_cast<TCmdColumnMap*>(a->Idx);
    auto* B = static_cast<TCmdColumnMap*>(b->Idx);
    TCmdColumn* src = fromColumn == 0 ? A->Src : B->Src;
    TCmdColumn* dst = fromColumn == 0 ? B->Dst : A->Dst;
    // A key column can't be paired with one that isn't a key, just as in the popup menu.
    if (!src || !dst || src->isKey != dst->isKey) return false;
    TCmdTableMap* map = FPreviewMap;
    if (wiz.RemapColumns(*map, src, dst, false)) {
        wiz.FNewTblMap = map;
        FillTableTree();
    } else {
        FillColumnTree();
    }
    return true;
}

void TfmDataCompare::ApplyTableFilter() {
    TVirtualTree& m = tvTables->Model();
    const std::wstring f = cbTblFilter->GetText();
    if (f.empty()) {
        m.ClearFilter();
    } else {
        m.ApplyFilter([&](PVirtualNode n) {
            TMapTreeData* d = DataOf(n);
            // Both captions are searched as one text joined by a space, so a match on either side
            // keeps the row.
            return d && d->Idx && PosText(d->LeftCaption + L" " + d->RightCaption, f) > 0;
        });
    }
    tvTables->Invalidate();
}

// Combines the text with the choice of non-matching tables. The filter runs even with an empty
// text, because the second condition may still apply.
void TfmDataCompare::ApplyResultFilter() {
    TVirtualTree& m = tvResult->Model();
    const std::wstring f = cbResFilter->GetText();
    const bool diffOnly = rbNonMatching->Checked();
    m.ApplyFilter([&](PVirtualNode n) {
        TMapTreeData* d = DataOf(n);
        if (!d || !d->Idx) return false;
        if (diffOnly && !static_cast<TCmdTableMap*>(d->Idx)->HasDiffRows()) return false;
        return f.empty() || PosText(d->LeftCaption + L" " + d->RightCaption, f) > 0;
    });
    tvResult->Invalidate();
}

// The common start of comparing and synchronizing: shows the log page and resets the log, the
// progress and the flags. The caller then creates the thread, sets the total and starts it, in
// that order.
void TfmDataCompare::StartRun(const wchar_t* name, const std::wstring& first) {
    SetPage(2);
    pbProgress->SetPosition(0);
    FLogMemo->Clear();
    // The helper of the previous run is ended before a new one writes to the same memo.
    if (FProcess) {
        FProcess->Halt();
        try {
            FProcess.reset();
        } catch (const std::exception& e) {
            LogWrite(L"Data compare log: " + ExceptionText(e));
        }
    }
    FProcess = std::make_unique<TProcessHelper>(false, L"", L"", nullptr, 0, nullptr, FLogMemo.get());
    FProcess->Register(cmdCompareData, name, uintptr_t(Handle()), L"");
    FProcess->LogMsg(first, 0);
    log.push_back(first);
    // Stop, Back and closing leave the flag set. If it weren't cleared before the thread starts,
    // the new run would find a request to stop.
    DataCompareBreak() = false;
    // Set before the thread exists and cleared in AfterRun. In between, edits to the maps, a
    // second run and the window's destruction on close are held off.
    running = true;
    wiz.FCurProgress = 0;
    UpdateButtons();
    memoLog->SetFocus();
}

// Starts the comparison and returns at once. The end arrives later as a progress message with 0
// units.
void TfmDataCompare::DoMatchData() {
    if (!wiz.FComparator || running) return;
    wiz.FCompareCompleted = false;
    StartRun(L"Compare data (multi-server)", L"Preparing the comparison operation... Please wait");
    auto* t = new TSpeedupScanThread(SinkOf(Handle()), &DataCompareBreak());
    // Init runs on the window's thread before Start, so the total is in place before the first
    // progress message can arrive.
    wiz.FTotalProgress = t->Init(*wiz.FComparator);
    FProcess->LogMsg(L"Scanning... Please wait.", 0);
    log.push_back(L"Scanning... Please wait.");
    ::UpdateWindow(Handle());
    t->Start();
}

void TfmDataCompare::DoSyncData(const std::wstring& scriptFile) {
    if (!wiz.FComparator || running) return;
    wiz.FSyncCompleted = 1;
    lastScriptFile = scriptFile;
    StartRun(L"Synchronize data", scriptFile.empty() ? std::wstring(L"Start data synchronization")
                                                     : L"Save data synchronization script to \"" + scriptFile + L"\"");
    auto* t = new TSyncDataThread(SinkOf(Handle()), &DataCompareBreak());
    wiz.FTotalProgress = t->Init(*wiz.FComparator, scriptFile);
    ::UpdateWindow(Handle());
    t->Start();
}

// Called from the handler of the last progress message. The bar goes to its end even if the run
// was stopped early.
void TfmDataCompare::AfterRun() {
    running = false;
    pbProgress->SetPosition(1000);
    UpdateButtons();
    // Posted and not called directly, because the run's thread is still waiting inside its sent
    // message. The close is handled after that message has returned.
    if (closeRequested) ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

// Only asks the run to end. The running flag stays set until the thread reports its end, so
// callers can't take the run for finished after this.
void TfmDataCompare::Stop() {
    DataCompareBreak() = true;
    if (FProcess) FProcess->Cancel();
}

void TfmDataCompare::LoadFilterTexts() {
    filterMru_.clear();
    // A settings file that can't be read costs just the remembered texts; the reason is logged and
    // the wizard goes on.
    try {
        if (auto ini = OpenFormsIni()) LoadMRUList(*ini, filterMru_, kFilterSection);
    } catch (const EIniFile& e) {
        LogWrite(L"The data compare's filter list cannot be read: " + ExceptionText(e));
    }
    for (TComboBox* cb : {cbTblFilter, cbResFilter}) {
        // Refilling the list could lose what is typed in the box, so the text is saved first and
        // put back afterwards.
        const std::wstring text = cb->GetText();
        cb->Items()->Clear();
        for (const std::wstring& t : filterMru_) cb->Items()->Add(t);
        cb->SetCaption(text);
    }
}

void TfmDataCompare::SaveFilterText(TComboBox* cb) {
    try {
        auto ini = OpenFormsIni();
        // The file is written only if SaveMRUList reports a change, so leaving the box without a
        // new text costs no write.
        if (ini && SaveMRUList(*ini, cb->GetText(), filterMru_, kFilterSection)) ini->UpdateFile();
    } catch (const EIniFile& e) {
        LogWrite(L"The data compare's filter list cannot be saved: " + ExceptionText(e));
    }
}

// Carries out the step of the current page. Pages 1 and 3 start runs, which move to the log page
// by themselves in StartRun, so no SetPage is needed for them.
void TfmDataCompare::btnNextClick() {
    // Checked here as well as by the control, so a call from code obeys the same rules as a click.
    if (!btnNext->Enabled()) return;
    LoadFilterTexts();
    switch (wiz.page) {
        case 0:
            DoMapObjects();
            SetPage(1);
            break;
        case 1:
            DoMatchData();
            break;
        case 2:
            DoShowResult();
            break;
        case 3:
            DoSyncData(L"");
            break;
        default:
            break;
    }
}

void TfmDataCompare::btnBackClick() {
    if (!btnBack->Enabled()) return;
    // If a run is going on, it is asked to stop.
    DataCompareBreak() = true;
    // Leaving the report goes back to the results and keeps them; from the other pages the results
    // are dropped.
    if (wiz.page == 4) {
        SetPage(3);
        return;
    }
    wiz.FCompareCompleted = false;
    wiz.FSyncCompleted = 0;
    // The row tree reads the results while drawing, so it is emptied before ClearResults removes
    // them.
    tvResult->Model().Clear();
    tvRows->Model().Clear();
    resultNodes_.clear();
    if (wiz.FComparator) wiz.FComparator->ClearResults();
    if (wiz.page == 1) {
        SetPage(0);
    } else {
        // Both the log and the results page lead back to the mapping, whose tree is rebuilt; that
        // also resets FPreviewMap, which the results page had set.
        SetPage(1);
        FillTableTree();
    }
}

void TfmDataCompare::DoShowResult() {
    tvResult->Model().Clear();
    tvRows->Model().Clear();
    SetPage(3);
    FillResultTree();
}

// Lists the compared tables and picks what to show first. Each result node must have a map in Idx,
// as it is used here without a null test.
void TfmDataCompare::FillResultTree() {
    TVirtualTree& m = tvResult->Model();
    m.BeginUpdate();
    m.Clear();
    resultNodes_ = wiz.FillResultTree();
    PVirtualNode select = nullptr;
    bool anyDiff = false;
    for (TMapTreeNode& k : resultNodes_) {
        PVirtualNode n = m.AddChild(nullptr, &k.data);
        auto* map = static_cast<TCmdTableMap*>(k.data.Idx);
        anyDiff = anyDiff || map->HasDiffRows();
        if (wiz.FComparator->Count() == 1 && map->Src && map->Dst) select = n;
    }
    m.EndUpdate();
    // If at least one table differs, the view starts with the non-matching tables; if none does,
    // it shows all, since the list would otherwise be empty.
    rbNonMatching->SetChecked(anyDiff);
    rbAllTables->SetChecked(!anyDiff);
    ApplyResultFilter();
    if (select) {
        m.Select(select);
        tvResult->SetFocusedNode(select);
    }
    // Called whether or not a row was selected: without a focused table it empties the row tree
    // and FPreviewMap.
    FillDataTree();
    UpdateButtons();
}

// Selects rows for synchronizing, one by one or by group. It refuses unless the table was
// compared, has differing rows and its destination is a table, and during a run.
void TfmDataCompare::ToggleRow(PVirtualNode n) {
    if (!FPreviewMap || !n || !FPreviewMap->HasDiffRows() || running) return;
    if (!FPreviewMap->IsCompared || !FPreviewMap->Dst || FPreviewMap->Dst->OType != otTable) return;
    auto& items = FPreviewMap->DataMapHolder.items;
    if (!n->Parent()) {
        // A group: all its rows checked, or all unchecked when they all were.
        const int g = int(n->Index());
        if (g == 0) return;
        const int start = RowGroupStart(g), rows = RowGroupCount(g);
        // One unchecked row is enough to check them all: with 2 of 3 selected, the first click
        // selects 3 and the second clears them. An empty group changes nothing.
        bool all = true;
        for (int i = 0; i < rows; ++i) all = all && items[size_t(start + i)].Selected;
        for (int i = 0; i < rows; ++i) items[size_t(start + i)].Selected = !all;
    } else if (n->Parent()->Index() > 0) {
        TCmdDataMap& e = items[size_t(RowGroupStart(int(n->Parent()->Index())) + int(n->Index()))];
        e.Selected = !e.Selected;
    }
    tvRows->Invalidate();
    UpdateButtons();
}

// Counts the selected rows of a group. Zero is tested first, so an empty group shows as unchecked
// and not as checked, although 0 also equals its row count.
TCheckState TfmDataCompare::RowGroupState(int group) const {
    const int start = RowGroupStart(group), rows = RowGroupCount(group);
    int sel = 0;
    for (int i = 0; i < rows; ++i) sel += FPreviewMap->DataMapHolder.items[size_t(start + i)].Selected;
    return sel == 0 ? csUncheckedNormal : sel == rows ? csCheckedNormal : csMixedNormal;
}

// The row list holds the groups one after another: equal, different, source only, destination
// only. With counts of 5, 3, 2 and 4, group 2 starts at 5 + 3 = 8. The formula breaks if the list
// isn't in this order.
int TfmDataCompare::RowGroupStart(int group) const {
    if (!FPreviewMap) return 0;
    const TCmdDataMapHolder& h = FPreviewMap->DataMapHolder;
    const int counts[4] = {h.MatchCount(), h.DiffCount(), h.SrcCount(), h.DstCount()};
    int s = 0;
    for (int g = 0; g < group && g < 4; ++g) s += counts[g];
    return s;
}

// Gives 0 without a current table or for a group outside 0 to 3, so loops over the rows simply
// don't run.
int TfmDataCompare::RowGroupCount(int group) const {
    if (!FPreviewMap || group < 0 || group > 3) return 0;
    const TCmdDataMapHolder& h = FPreviewMap->DataMapHolder;
    const int counts[4] = {h.MatchCount(), h.DiffCount(), h.SrcCount(), h.DstCount()};
    return counts[group];
}

// Rebuilds the row tree for the table focused above. Old nodes go first, because the tree's
// callbacks read FPreviewMap, which changes here.
void TfmDataCompare::FillDataTree() {
    TVirtualTree& m = tvRows->Model();
    m.BeginUpdate();
    m.Clear();
    tvRows->ClearColumns();
    TMapTreeData* d = DataOf(tvResult->FocusedNode());
    FPreviewMap = d ? static_cast<TCmdTableMap*>(d->Idx) : nullptr;
    if (FPreviewMap) {
        for (const auto& c : FPreviewMap->ColumnsMap.items) {
            // Unchecked or one-sided columns are left out. The cells are read by half the column
            // number, so the pairs added here must have the same order as the columns of SrcTable
            // and DstTable.
            if (!c->theSame || !c->Src || !c->Dst) continue;
            // The source column decides the alignment of both, so the pair can be compared by eye.
            const bool right = c->Src->Aligment();
            tvRows->AddColumn(c->Src->name + L".[src]", 100, right);
            tvRows->AddColumn(c->Dst->name + L".[dst]", 100, right);
        }
        m.SetRootNodeCount(4);
        // The differing rows open by themselves if there are fewer than 10000; opening a group
        // creates its nodes, which takes time for large ones.
        if (RowGroupCount(1) < 10000) m.Expand(m.Child(nullptr, 1));
    }
    m.EndUpdate();
    tvRows->Invalidate();
}

std::wstring TfmDataCompare::SaveDataDifferences(const std::wstring& file) {
    if (!wiz.FComparator) return L"Nothing has been compared.";
    // Remembered even if saving fails. Schedule suggests it as the output file when none has been
    // set.
    lastXmlFile = file;
    return wiz.FComparator->SaveResultToXml(file, GetCompareParams());
}

// Puts the wizard's report rows into a table in memory and shows it in a result pane, which also
// does the printing and saving.
void TfmDataCompare::ShowReport() {
    if (!wiz.FComparator) return;
    const TComparatorParams p = GetCompareParams();
    static const wchar_t* const words[3] = {L"database", L"schema", L"table"};
    // Scope values 1 to 3 select the words; the clamp makes a scope of 0 read as "database".
    const int scope = std::clamp(int(objTree->Scope()) - 1, 0, 2);
    std::vector<std::wstring> options;
    for (int i = 0; i < 5; ++i)
        if (chOpt[i]->Checked()) options.push_back(kOptionCaptions[i]);
    const TDcReport r = wiz.Report(p, words[scope], options);
    TDBManager* dbm = p.Src.am && p.Src.am->dbm ? p.Src.am->dbm.get() : nullptr;
    auto td = std::make_unique<TTableData>(dbm);
    static const struct {
        const wchar_t* name;
        int len;
        bool key;
    } cols[4] = {{L"Source Table", 128, true},
                 {L"Destination Table", 128, true},
                 {L"Status", 20, true},
                 {L"Data Status", 10, false}};
    for (const auto& c : cols) {
        TDescRec dr;
        dr.colName = c.name;
        dr.typeName = L"VARCHAR(" + std::to_wstring(c.len) + L")";
        dr.colSize = dr.colLen = c.len;
        dr.rawStorage = rsWCHAR;
        dr.isNull = !c.key;
        td->cols.push_back(dr);
    }
    for (const TDcReport::TRow& row : r.rows) {
        // Taken before NewRaw adds the row, so it is the index the new raw row will have. It is
        // stored in the first four bytes of the row and in td->rows, which links the visible row
        // to its data.
        const int32_t rawId = td->RawsCnt();
        TRawData& raw = td->NewRaw(4);
        std::memcpy(raw.data(), &rawId, 4);
        // The four cells are first created as NULL, so that SetCell below finds a cell to fill in
        // each column.
        for (int i = 0; i < 4; ++i) RawAppendCell(raw, nullptr, -1);
        td->rows.push_back(rawId);
        const int at = int(td->rows.size()) - 1;
        const std::wstring* cells[4] = {&row.src, &row.dst, &row.status, &row.dataStatus};
        for (int i = 0; i < 4; ++i) td->SetCell(i, at, TVariant(*cells[i]), &raw);
    }
    if (FReportPan) DestroyPaneWindow(FReportPan);
    // Cleared right after the pane is destroyed, because Layout uses the pointer whenever it is
    // set and may run before the new pane exists.
    FReportPan = nullptr;
    SetPage(4);
    // The table is handed over to the pane, and td must not be used after this line.
    FReportPan = CreateTablePan(std::move(td), pnlReport->Handle());
    if (FReportPan) {
        FReportPan->repTitle = r.title;
        FReportPan->repHeader1 = r.header1;
        FReportPan->repHeader2 = r.header2;
        FReportPan->repFooter = r.footer;
    }
    Layout();
    // The counts of "Data Status" are longer than its declared width: the column fits them.
    if (FReportPan) FReportPan->AutoFit(4, true);
}

// One set of schedule settings for the whole program, created at the first call. It outlives the
// window, so the dialog comes up again with the earlier choices.
TSchedulePars& DataCompareSchedulePars() {
    static TSchedulePars p;
    return p;
}

// Describes the job from the controls as they are now, not from the last comparison, so a job can
// be scheduled without running one first.
std::wstring TfmDataCompare::JobText(const std::wstring& outFile) {
    const TComparatorParams p = GetCompareParams();
    TCmdOptions o;
    ApplyOptions(o);
    return DcJobText(p, KindOf(p.Src.am), KindOf(p.Dst.am), outFile, o);
}

void TfmDataCompare::Schedule() {
    if (!btnSchedule->Enabled()) return;
    TSchedulePars& p = DataCompareSchedulePars();
    p.taskName = L"DataCompare";
    // The other settings are kept from the last time, while the password starts out blank in each
    // dialog.
    p.userPass.clear();
    if (p.outFile.empty()) p.outFile = lastXmlFile;
    // The defaults are set once; a second visit must not overwrite what the user chose.
    if (!p.initialized) {
        p.userName = GetDomainUserName();
        p.kind = skDaily;
        p.modifier = 1;
        p.startTime = 900;
        p.withOutFile = true;
        p.initialized = true;
    }
    if (!ScheduleDlg(p, Handle(), {})) return;
    std::wstring error;
    if (!CreateScheduleQVC(p, JobText(p.outFile), true, error)) ShowError(error);
}

// Receives what the run's thread sends through SinkOf. The thread waits during this handling, so
// slow work here slows the run.
void TfmDataCompare::WndProc(TMessage& m) {
    TBaseForm::WndProc(m);
    if (m.Msg == WM_APP_CMPPROGRESS) {
        const int units = int(m.WParam), total = int(m.LParam);
        const int pos = wiz.OnProgress(units, total);
        pbProgress->SetPosition(std::clamp(pos, 0, 1000));
        // The end of a run. The position was already set from the wizard, and AfterRun then moves
        // the bar to its end and unlocks the window.
        if (units == 0) AfterRun();
        m.Result = 0;
    } else if (m.Msg == WM_APP_CMPLOG) {
        const auto* text = reinterpret_cast<const std::wstring*>(m.WParam);
        if (text) {
            // Copied, since the string belongs to the sender and is valid only during this
            // message.
            log.push_back(*text);
            if (FProcess) FProcess->LogMsg(*text, int(m.LParam));
        }
        m.Result = 0;
    }
}

// Creates and shows a window and returns without waiting for it. The result isn't for the caller
// to delete: the window goes through its own close handling and may vanish while the pointer is
// held.
TfmDataCompare* ShowDataCompare(TDcHost host) {
    auto* f = new TfmDataCompare(nullptr);
    f->host = std::move(host);
    const TDbTreeContext* ctx = f->host.ctx ? &*f->host.ctx : nullptr;
    f->objTree->SelectContextObjs(f->host.conns, f->host.ctxConn, ctx);
    // Turns the scope into a button index from 0 to 2. Without a scope the first button, Database,
    // is checked and the next lines give the tree the same scope.
    const int scope = std::max(0, int(f->objTree->Scope()) - 1);
    f->rbScope[std::min(scope, 2)]->SetChecked(true);
    if (f->objTree->Scope() < ssDatabase) f->objTree->SetScope(ssDatabase);
    f->UpdateButtons();
    f->Show();
    return f;
}

// Returns a copy, so closing a window while going through the list doesn't disturb the loop. The
// pointers in it can still become stale once windows close.
std::vector<TfmDataCompare*> OpenDataCompares() { return gOpen; }

} // namespace qv
