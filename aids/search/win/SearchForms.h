// The windows of the multi-server searches: "Multi-Server Code Search and Replace" and
// "Multi-Server Data Search and Replace". Each has an options page with the tree of several
// connections and a results page: the code search's results tree beside its code preview (the
// occurrences marked; in replace mode struck out with the replacement after each) and its
// replace log; the data search's tables with hits beside the grid of their matching rows, each
// occurrence in red. The workers report with synchronous window messages, so every change of
// the window happens on its thread, errors included.
#pragma once
#include "aids/search/DataSearch.h"
#include "aids/search/SearchResults.h"
#include "explorer/win/DbTreeFrame.h"
#include "module/PreviewTarget.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/win/BaseForm.h"
#include "ui/win/CheckTreeClicks.h"

#include <atomic>
#include <memory>

namespace qv {

class TTablePan;
class TPanNode;
class TPaintCanvas;
class TListedJob;
class TPopupMenu;
class TMenuItem;

constexpr UINT WM_APP_SCANPROGRESS = WM_APP + 376; // wParam the object (0 at the end), lParam the count
constexpr UINT WM_APP_SCANMESSAGE = WM_APP + 377;  // wParam a TScanLine*, lParam the kind
constexpr UINT WM_APP_SCANERROR = WM_APP + 378;    // lParam a const std::wstring*

struct TScanLine {
    TScanObject* obj;
    const std::wstring* text;
};

// Forwards a worker's reports to a window with SendMessage: the worker waits while the window
// handles each one on its own thread.
class TWndScanSink : public IScanSink {
public:
    explicit TWndScanSink(HWND wnd) : FWnd(wnd) {}
    void ScanProgress(TScanObject* obj, int count) override;
    void ScanMessage(TScanObject* obj, const std::wstring& text, int kind) override;
    void ScanError(const std::wstring& text) override;

private:
    HWND FWnd;
};

// The check boxes of a results tree in replace mode: the model's states drawn as the tree's
// state images; a click on a box, or Space on the selected row, toggles that node with its
// subtree (its ancestors follow). Unchecked objects are left out of the replace.
class TResultChecks {
public:
    TResultChecks(TTreeView* tv, TResultsTree& res);
    ~TResultChecks();
    TResultChecks(const TResultChecks&) = delete;
    TResultChecks& operator=(const TResultChecks&) = delete;
    void Sync(); // every row drawn as its model node's state (none without check boxes)
    void Toggle(HTREEITEM item);
    TTreeView* tv;
    TResultsTree& res;
    std::unique_ptr<TCheckTreeClicks> clicks;
};

class TfmCodeSearch : public TBaseForm {
    QV_CLASS(TfmCodeSearch, TBaseForm)
public:
    explicit TfmCodeSearch(TComponent* owner);
    ~TfmCodeSearch() override;
    // Listed in the Task Manager as "Code Search && Replace".
    TToolInfo GetToolInfo() override;
    TPanel *pnlPage0, *pnlPage1, *pnlPage2, *pnlButtons;
    TButton *btnBack, *btnNext, *btnClose, *btnCancel, *btnStop;
    TLabel *Label1, *lblReplaceWith, *lblProgress, *Label4, *Label5, *lblAccess;
    TEdit *edText, *eOldText, *eNewText, *edSchema;
    TComboBox* cbReplaceText; // the replacement, with its history (the last ten, newest first)
    TCheckBox *chbRegExpr, *chbUseSQL, *chbReplace, *eProtectNames;
    TLabel* Label7;
    TComboBox* cbErrorAct; // "On error:": 0 "Ignore and continue", 1 "Stop"
    // "Save Log File": the replace log written to cbFile's file when the replace ends.
    TCheckBox* chbSaveLog;
    TEdit* cbFile;
    TButton* btnBrowse;
    TfrmDBTreeMC* objTree;
    TProgressBar* ProgressBar;
    // Page 1's results: the tree, the splitter and the preview's panel, side by side.
    TPanel *pnlResults, *pnlPreview;
    TTreeView* tvRes;
    TSplitter* splResults;
    HWND rEdit = nullptr; // the preview: a read-only syntax memo
    // The preview's private target: its occurrences as messages on the indicator bar.
    std::unique_ptr<IPreviewTarget> prv_trm;
    TLabel* Label6;                 // "Process Log:"
    TRichEdit* logMemo;             // each line in its kind's colour
    TProgressBar* eProcessProgress; // the replace's objects done
    // The preview's popup: in replace mode "Do Not Change" and a separator before the editor's
    // own items.
    TPopupMenu* pmPreview;
    TMenuItem* menuNotChange;
    // The results tree's popup: "Open in Editor" for a node that carries an object.
    TPopupMenu* pmResTree;
    TMenuItem* miEdit;
    // The popup at the screen point: the node under it is selected first.
    void pmResTreePopup(POINT screen);
    // The selected object's code opened in an editor; the form comes to the front again.
    bool miEditClick();
    int Page() const { return FPage; }
    bool Completed() const { return FCompleted; }
    const TResultsTree& Results() const { return FRes; }
    void StartSearch();
    void StartReplace();
    void SelectResult(TScanObject* obj);
    // The occurrence of the selected object marked at the screen point, -1 when none.
    int FoundIndexAt(POINT screen);
    // "Do Not Change" at the screen point: that occurrence is neither marked nor replaced any
    // more; true when there was one.
    bool NotChangeAt(POINT screen);
    // The preview's popup at the screen point (its context menu).
    void PreviewMenuAt(POINT screen);
    // The occurrences marked in the preview now (position in its text, length, style).
    const TCodePreview& Preview() const { return FPreview; }
    void WndProc(TMessage& m) override;
    // Besides the window's place, the results tree's width ("ResTreeWidth").
    void SaveState(TIniFile& ini) override;
    void LoadState(const TIniFile& ini) override;

private:
    // The replacement box's text to the top of its history, stored at once.
    void SaveReplaceHistory();
    std::vector<std::wstring> FReplaceHistory;
    void SetPage(int p);
    void Layout();
    void UpdateButtons();
    void SearchFinished();
    // The replace has ended: the buttons follow, the log goes to its file when asked.
    void ReplaceFinished();
    void ShowPreview(TResNode* node);
    void AddResult(TScanObject* obj);
    void StopWorkers();
    std::vector<std::unique_ptr<TCodeScanObject>> FObjs;
    std::unique_ptr<TListedJob> FJob; // the running search or replace in the process's job list
    POINT FMenuPoint{};
    std::vector<std::unique_ptr<TBaseScanThread>> FThreads;
    std::unique_ptr<TWndScanSink> FSink;
    TResultsTree FRes;
    std::unique_ptr<TResultChecks> FChecks;
    TCodePreview FPreview;
    std::atomic<bool> FBreak{false};
    int FPage = 0, FDone = 0, FTotal = 0;
    bool FCompleted = false, FAllowRename = false;
    std::wstring FNewText;
};

class TfmDataSearch : public TBaseForm {
    QV_CLASS(TfmDataSearch, TBaseForm)
public:
    explicit TfmDataSearch(TComponent* owner);
    ~TfmDataSearch() override;
    // Listed in the Task Manager as "Data Search && Replace".
    TToolInfo GetToolInfo() override;
    TPanel *pnlPage0, *pnlPage1, *pnlPage2, *pnlButtons, *pnlTable;
    TButton *btnBack, *btnNext, *btnClose, *btnSaveScript, *btnStop, *btnBrowse;
    TLabel *Label1, *Label2, *lblProgress, *lblReplaceWith, *Label6, *Label7;
    TEdit *cbText, *cbReplaceText, *cbFile;
    TComboBox *cbSearchType, *cbErrorAct;
    TCheckBox *chbRegExpr, *chbWholeValue, *chbDirectScan, *chbIgnoreCase, *chbReplace, *chbReplaceWhole, *chbSaveLog;
    // Page 0: views searched too; the column types a string search reads ("All Types" disables
    // the four); how many matching rows a table gives at most before it is cut off.
    TCheckBox *chbSearchViews, *chbString, *chbNumber, *chbDate, *chbBinary, *chbAllTypes;
    TGroupBox* gbColumnTypes;
    TLabel* Label5;
    TComboBox* cbFetchLimit; // "Unlimited", "1000" ... "1000000"; "10000" at first
    // The options of the next search as the controls set them.
    TDataSearchOptions OptionsOfControls() const;
    // The replace options of page 1 (shown in replace mode).
    TGroupBox* gbReplace;
    TProgressBar* ReplaceProgressBar;
    TRichEdit* logMemo; // each line in its kind's colour
    TfrmDBTreeMC* objTree;
    TTreeView* tvRes;
    TTablePan* FTblPan = nullptr;
    int Page() const { return FPage; }
    bool Completed() const { return FCompleted; }
    const TResultsTree& Results() const { return FRes; }
    void DoSearch();
    // Replaces in the checked tables: fileName empty executes the statements, else writes them
    // to that script. Logs on page 2; false when it stopped early or could not start.
    bool DoReplace(const std::wstring& fileName);
    bool Replacing() const { return FReplacing; }
    void SelectResult(TScanObject* obj);
    void WndProc(TMessage& m) override;

private:
    void SetPage(int p);
    void Layout();
    void UpdateButtons();
    void SearchFinished();
    void ShowTable(TDataScanObj* t);
    // The grid's events: in replace mode a check box at the left of each searched column's
    // header and of each matching cell; a click on one leaves that column or cell out of the
    // replace (again: takes it back). A column's box forgets the cells checked off in it.
    void TableDrawCell(TPanNode* sender, TPaintCanvas& cv, const std::wstring& text, int col, int row,
                       bool& defaultDraw);
    void TableMouseDown(TPanNode* sender, int col, int row, int x, bool& handled);
    std::vector<std::unique_ptr<TDataScanObj>> FObjs;
    std::vector<std::unique_ptr<TBaseScanThread>> FThreads;
    std::unique_ptr<TWndScanSink> FSink;
    std::unique_ptr<TRegExpr> FRegExpr;
    TDataSearchOptions FOpt;
    TResultsTree FRes;
    std::unique_ptr<TResultChecks> FChecks;
    TDataScanObj* FShown = nullptr;
    std::unique_ptr<TListedJob> FJob; // the running search or replace in the process's job list
    std::atomic<bool> FBreak{false};
    bool FReplaceStop = false; // polled by the replace between columns
    int FPage = 0, FDone = 0, FTotal = 0;
    bool FCompleted = false, FReplaceMode = false, FReplacing = false, FCloseAfter = false;
};

// The open windows (one each a process) or nullptr.
TfmCodeSearch* OpenCodeSearch();
TfmDataSearch* OpenDataSearch();
// Opens the window over the connections, the context's objects selected on the connection of
// that value.
TfmCodeSearch* ShowCodeSearch(std::vector<TDbTreeConn> conns, int64_t ctxConn, const TDbTreeContext* ctx);
TfmDataSearch* ShowDataSearch(std::vector<TDbTreeConn> conns, int64_t ctxConn, const TDbTreeContext* ctx);

} // namespace qv
