// The Test Data Generator window: a test-data project over the connection of the editor it was
// opened from. Checked tables of the object tree become project tables with default rules; the
// bottom panel holds the current table's row count, its skip and truncate boxes and the rule
// grid; the "Project Options" page the run options, the random text's character set, seed and
// dictionary, and the run order. Preview, Generate (with the run page's coloured log, progress
// and Stop), Save Script, Schedule, Open and Save Project. Non-modal, one per request, on its own
// clone of the completion manager; a window closed during a run halts the run and leaves it the
// project, which the run frees.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "datatools/DgProject.h"
#include "explorer/win/DbTreeFrame.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TAssistManager;
class TDataGenPref;
class TTablePan;
class TfrmDGOptions;
class TfrmEmail;
class TSqlCellEdit;
struct TAssistData;
class TRichEditLogMemo;

// Every step of a run lets the window handle its messages through this (Stop, Close, the timer).
void PumpDataToolMessages();

class TfmDataGen : public TBaseForm {
    QV_CLASS(TfmDataGen, TBaseForm)
public:
    explicit TfmDataGen(TComponent* owner);
    ~TfmDataGen() override;

    std::shared_ptr<TAssistManager> am; // the window's clone; a run that outlives the window keeps it
    std::unique_ptr<TdgProject> FProject;
    TdgTable* FCurTable = nullptr;
    TdgColumn* FCurCol = nullptr;
    TTablePan* tabPan = nullptr;
    TDataGenPref* pref = nullptr;
    std::wstring FServerName, FConnInfo;
    HWND FTarget = nullptr; // the editor window it was opened from
    bool FModified = false;
    bool Modified() const;
    void SetModified(bool v);

    // Page "Objects".
    TPageControl* pcMain = nullptr;
    TTabSheet* tsObjects = nullptr;
    TTabSheet* tsOptions = nullptr;
    TfrmDBTree* fmSelObjs = nullptr;
    TPanel* pnlPreview = nullptr;
    TPageControl* tsPreview = nullptr;
    TTabSheet* tsGenerated = nullptr;
    TTabSheet* tsTableData = nullptr;
    TPanel* pnlTable = nullptr;
    TLabel* lblInfo = nullptr;
    TImage* imgInfo = nullptr;
    TLabel* lblRowCount = nullptr;
    TComboBox* cbRowCount = nullptr;
    TCheckBox* chbSkip = nullptr;
    TCheckBox* chbTruncate = nullptr;
    TButton* btnPreview = nullptr;
    TButton* btnReset = nullptr;
    TLabel* lblColumns = nullptr;
    TDrawGrid* grdColumns = nullptr;
    TSqlCellEdit* sqlCellEdit = nullptr; // the constant cell's SQL editor, made when first shown
    // Page "Project Options".
    TfrmDGOptions* frmDGOptions = nullptr;
    TGroupBox* gbRandom = nullptr;
    TEdit* cbCustomSet = nullptr;
    TMemo* memoDictionary = nullptr;
    TEdit* edSeed = nullptr;
    TGroupBox* gbOrder = nullptr;
    TListBox* lbOrder = nullptr;
    TButton* sbUp = nullptr;
    TButton* sbDown = nullptr;
    // The run's report mail: "Email Generation Report", always or on failure, and its settings.
    TGroupBox* gbSendReport = nullptr;
    TCheckBox* chbSendReport = nullptr;
    TComboBox* cbSendMode = nullptr;
    TfrmEmail* frmEmail = nullptr;
    // The run page.
    TPanel* pnlRun = nullptr;
    TProgressBar* pbProgress = nullptr;
    TButton* btnBack = nullptr;
    TButton* btnGenCancel = nullptr;
    TRichEdit* memoLog = nullptr;
    // Below the pages.
    TLabel* cntLabel = nullptr;
    TButton* btnClose = nullptr;
    TButton* btnGenerate = nullptr;
    TButton* btnAsScript = nullptr;
    TButton* btnSchedule = nullptr;
    TTimer* tmProgress = nullptr;

    // Binds the window to a clone of the manager (the caller's editor window) and fills the
    // tree; pref gives the default character set, dictionary and column associations.
    void Prepare(TAssistManager& src, HWND target, TDataGenPref* pref);
    // The request's object checked and current (a table or synonym named by its levels).
    void SelectRequest(const std::wstring& objName);
    void LoadProject(const std::wstring& fileName);
    // "Save Project..." to the file (empty: the save dialog asks); false when not saved.
    bool SaveProject(const std::wstring& fileName = {});
    // Validates and runs; returns when the run has ended (false: the window closed meanwhile).
    bool Generate();
    bool SaveScript(const std::wstring& fileName = {});
    void Schedule();
    void Preview();
    void HidePreview();
    // Yes, No or Cancel (mrYes ...), asking when modified.
    int CheckSaveChanges();
    // The check states of the tree changed: tables join and leave the project.
    void TreeChecksChanged();
    void SetCurrentTable(TdgTable* t);
    void StoreTableValues();
    void ShowOptions();
    void ReadOptions();
    void FillOrderList();
    void MoveOrder(int delta);
    void ShowValidationError(const std::exception& e);
    void UpdateCaption();
    void UpdateCount();
    bool Running() const { return FRunning; }
    TToolInfo GetToolInfo() override;

    // The rule grid.
    void SizeGrid();
    void GridDrawCell(int col, int row, HDC dc, const RECT& r);
    TdgColumn* RowColumn(int row) const;
    void RuleChanged();
    void OpenSourceDialog();
    // Focuses the rule cell of a validation error's field.
    void SelectRuleCell(TdgColumn* c, int fieldIdx);

protected:
    void WndProc(TMessage& m) override;

private:
    void Layout();
    void ShowRunPage(bool run);
    void ShowPreviewPane(bool generated);
    void RemoveTable(TdgTable* t);
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    std::unique_ptr<TRichEditLogMemo> FLogMemo;
    bool FRunning = false;
    bool FFillingSqlCell = false;
    bool FShowingOptions = false; // the options are being shown: no change of the user's
    bool FGaveUpProject = false;
    bool FInTreeChange = false;
    std::vector<std::wstring> FChecked; // the checked objects the project last took
};

// Opens a new window on a clone of the manager; with a request (objName not empty) that object
// is checked and current; with a project file it is loaded, and run set presses "Generate".
TfmDataGen* ShowDataGen(TAssistManager& am, HWND target, TDataGenPref* pref, const std::wstring& objName,
                        const std::wstring& projectFile, bool run);

} // namespace qv
