// The "Data Compare" window: page 0 picks the two objects in the compare scope tree with the
// options, page 1 shows the pairing of tables and of the selected pair's columns (corrected by
// hand: Map To, Unmap, dragging, Key Columns, Move Up and Down), page 2 the live log of a
// comparison or synchronisation with its progress and Stop, page 3 the compared tables and the
// rows of the selected one in their four groups, coloured cell by cell, with what to
// synchronise checked, and page 4 the printable report. The comparison and the synchronisation
// run on threads of their own (compare/data's engine), which talk to the window only through
// WM_APP_CMPPROGRESS and WM_APP_CMPLOG; while one runs the model is not changed or freed. The
// decisions are compare/data/DcWizard.h's; this carries them out.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "schedule/Schedule.h"
#include "compare/data/DcWizard.h"
#include "datatools/ProcessHelper.h"
#include "datatools/win/LogMemoWin.h"
#include "explorer/DbTree.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfrmCompareSelTree;
class TPopupMenu;
class TTablePan;

// What the window needs from the product around it.
struct TDcHost {
    std::vector<TDbTreeConn> conns; // the scope tree's connections
    int64_t ctxConn = -1;           // the caller's connection among them, -1 none
    std::optional<TDbTreeContext> ctx;
};

// A tree of the window: the check column drawn as a picture, its 16 x 16 square pressed and
// released to toggle; a press elsewhere remembers the column where a drag may start.
class TDcTree : public TVirtualStringTree {
    QV_CLASS(TDcTree, TVirtualStringTree)
public:
    explicit TDcTree(TComponent* owner);
    int checkColumn = 1; // -1: none
    // The square of a node's check box in client coordinates.
    RECT CheckRect(PVirtualNode node);
    std::function<void(PVirtualNode node)> OnToggle;
    // The column under the last left press (-1 none).
    int FDragColumn = -1;
    void WndProc(TMessage& m) override;

private:
    RECT FCheckRect{};
};

class TfmDataCompare : public TBaseForm {
    QV_CLASS(TfmDataCompare, TBaseForm)
public:
    explicit TfmDataCompare(TComponent* owner);
    ~TfmDataCompare() override;

    TDcHost host;
    TDcWizard wiz; // the model (FComparator), the page and the run's state
    std::unique_ptr<TProcessHelper> FProcess;
    std::unique_ptr<TRichEditLogMemo> FLogMemo;
    TCmdTableMap* FPreviewMap = nullptr;
    bool running = false;          // a thread works on the model
    bool closeRequested = false;   // closed while a thread ran: closed once it has ended
    std::wstring lastScriptFile;   // the file of the last "Save Synchronization Script"
    std::wstring lastXmlFile;      // the file of the last "Save Data Differences"
    std::vector<std::wstring> log; // every line the runs logged (tests)

    // ---- page 0 ----
    TPanel* pages[5] = {};
    TfrmCompareSelTree* objTree = nullptr;
    TGroupBox *gbOptions = nullptr, *rgScope = nullptr, *gbSync = nullptr;
    TCheckBox* chOpt[5] = {}; // system columns, BLOBs, case, trailing spaces, empty as NULL
    TRadioButton* rbScope[3] = {};
    TComboBox* cbOnError = nullptr;
    TCheckBox *chTriggers = nullptr, *chConstraints = nullptr;
    // ---- page 1 ----
    TComboBox* cbTblFilter = nullptr;
    TDcTree *tvTables = nullptr, *tvColumns = nullptr;
    TLabel *lblKeyWarning = nullptr, *lblCountWarning = nullptr, *lblHint = nullptr;
    // ---- page 2 ----
    TRichEdit* memoLog = nullptr;
    TProgressBar* pbProgress = nullptr;
    TButton* btnStop = nullptr;
    // ---- page 3 ----
    TComboBox* cbResFilter = nullptr;
    TRadioButton *rbAllTables = nullptr, *rbNonMatching = nullptr;
    TDcTree *tvResult = nullptr, *tvRows = nullptr;
    // ---- page 4 ----
    TPanel *pnlReportBar = nullptr, *pnlReport = nullptr;
    TButton* btnRep[4] = {};
    TTablePan* FReportPan = nullptr;
    // ---- the bottom bar ----
    TButton *btnClose = nullptr, *btnNext = nullptr, *btnBack = nullptr, *btnSchedule = nullptr, *btnReport = nullptr,
            *btnSave = nullptr;

    TToolInfo GetToolInfo() override;
    void UpdateButtons();
    void SetPage(int p);
    void btnNextClick();
    void btnBackClick();
    void Stop();
    // The two sides as the scope tree has them checked.
    TComparatorParams GetCompareParams();
    void ApplyOptions(TCmdOptions& o) const;
    void DoMapObjects();
    void FillTableTree();
    void FillColumnTree();
    void DoMatchData();
    void DoShowResult();
    void FillResultTree();
    void FillDataTree();
    void ApplyTableFilter();
    void ApplyResultFilter();
    // The filter boxes' list ("DataCompare" of the forms settings), reloaded at each Next; a
    // box's text joins it when the box is left.
    void LoadFilterTexts();
    void SaveFilterText(TComboBox* cb);
    // Synchronises the destination, or writes the statements to scriptFile when it is given.
    void DoSyncData(const std::wstring& scriptFile);
    // Empty when written; else why not.
    std::wstring SaveDataDifferences(const std::wstring& file);
    void ShowReport();
    // "Schedule...": the schedule dialog on the process's one record, then the job.
    void Schedule();
    // The job text of the current comparison.
    std::wstring JobText(const std::wstring& outFile);
    // The pair or column pair of a node of the table, column or compared-tables tree.
    static TMapTreeData* DataOf(PVirtualNode node);
    void ToggleCheck(TDcTree* tree, PVirtualNode node);
    void SetAllChecks(TDcTree* tree, bool on);
    PVirtualNode NodeOfMap(TDcTree* tree, const void* idx);
    // The data tree's row groups: the first row of each in the holder, and its count.
    int RowGroupStart(int group) const;
    int RowGroupCount(int group) const;
    // A row's check (Selected) or a group's (all its rows); a group is mixed when some are.
    void ToggleRow(PVirtualNode node);
    TCheckState RowGroupState(int group) const;
    void WndProc(TMessage& m) override;

    // The drop of a source or destination cell (column 0 or 2) of one node on the opposite
    // column of another: true when it pairs (or was accepted).
    bool DropTable(PVirtualNode from, int fromColumn, PVirtualNode to, int toColumn);
    // The items of the table tree's and the column tree's menus for the focused node and the
    // screen point (x, y), which says the side a Map To lists; false: no menu now.
    bool BuildTablePopup(TPopupMenu& menu, int x, int y);
    bool BuildColumnPopup(TPopupMenu& menu, int x, int y);
    bool DropColumn(PVirtualNode from, int fromColumn, PVirtualNode to, int toColumn);

private:
    void CreatePage0();
    void CreatePage1();
    void CreatePage2();
    void CreatePage3();
    void CreatePage4();
    void SetupMapTree(TDcTree* t, const wchar_t* left, const wchar_t* mid, const wchar_t* right);
    void Layout();
    void FitColumns(TDcTree* t);
    void TablePopup(int x, int y);
    void ColumnPopup(int x, int y);
    void StartRun(const wchar_t* name, const std::wstring& first);
    void AfterRun();
    std::vector<TMapTreeNode> tableNodes_, columnNodes_, resultNodes_;
    bool firstFill_ = true;
    bool ready_ = false;
    std::vector<std::wstring> filterMru_;
    TLabel *lblTblFilter_ = nullptr, *lblColumns_ = nullptr, *lblResFilter_ = nullptr, *lblRows_ = nullptr;
};

// Opens a new window modeless with the caller's connection and context checked in the scope tree.
TfmDataCompare* ShowDataCompare(TDcHost host);
// The windows open now, oldest first (tests).
std::vector<TfmDataCompare*> OpenDataCompares();
// The schedule settings every data compare window shares.
TSchedulePars& DataCompareSchedulePars();

} // namespace qv
