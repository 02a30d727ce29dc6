// The import, export and transfer window: one window for three tools, its kind fixed when it
// opens. Import loads an XML or JSON file, shows its structure ("Data Structure:") and maps its
// nodes to tables and columns of the window's connection; export lays tables and views of the
// connection out as elements of an XML or JSON file (nested tables with record conditions);
// transfer maps tables of a source connection onto a destination connection. Both grids show
// the layouts of impexp/ImpExpMapping.h through the grid class TDrawGrid_ (in-place editors by
// column style, Y/N boxes toggled by a click). Run (log page, progress, Stop), Save Script,
// Schedule ("xmlimp=", "xmlexp=", "td=" jobs), Open and Save Project. Non-modal, on its own
// clone of the completion manager; a window closed during a run halts it.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "datatools/DgProject.h"
#include "impexp/ImpExpMapping.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TAssistManager;
class TTablePan;
class TfrmDGOptions;
class TRichEditLogMemo;
class ISavedConns;
class TfmImportXML;
class TIconComboBox;

namespace impexpgrid {
// The grid class of both mapping grids: its layout decides per column whether and how a cell
// is edited; a click on the check-box square of an editable Y/N column toggles it.
class TDrawGrid_ : public TDrawGrid {
public:
    explicit TDrawGrid_(TComponent* owner) : TDrawGrid(owner) {}
    TfmImportXML* form = nullptr;
    int layout = 0;
    bool columnGrid = false;
    bool FSilent = false;   // an editor closing without applying its text
    bool FClosing = false;  // an editor closing on a click elsewhere: a path applies
    bool FApplying = false; // a layout's widths are being applied
    // Closes an open editor without applying its text.
    void HideEditorSilently();
    void WndProc(TMessage& m) override;

protected:
    TEditStyle StyleOf(int col, int row) override;
    void GetEditText(int col, int row, std::wstring& text) override;
    void SetEditText(int col, int row, const std::wstring& value) override;
    void GetPickList(int col, int row, std::vector<std::wstring>& items) override;
    void EditButtonClick() override;
};
} // namespace impexpgrid

// The record condition's editor: the tables above the current one with their columns (a double
// click writes a quoted column at the caret), the condition's text in the syntax memo,
// highlighted as dbType's SQL once the dialog shows.
class TfmXMLExpCond : public TBaseForm {
    QV_CLASS(TfmXMLExpCond, TBaseForm)
public:
    explicit TfmXMLExpCond(TComponent* owner);
    TTreeView* tvCols = nullptr;
    TPanel* pnlCode = nullptr;
    HWND edCode = nullptr; // the syntax memo (a child of pnlCode, destroyed with it)
    TButton *btnOK = nullptr, *btnCancel = nullptr;
    TDbType dbType = dbPostgre;
    std::wstring Code() const;
    void SetCode(const std::wstring& text);
};

class TfmImportXML : public TBaseForm {
    QV_CLASS(TfmImportXML, TBaseForm)
public:
    TfmImportXML(TComponent* owner, TImpExpKind kind);
    ~TfmImportXML() override;

    TImpExpKind isExport;
    std::shared_ptr<TAssistManager> initAm; // the opener's clone (owned)
    TAssistManager* am = nullptr;           // the window's connection (not owned)
    TAssistManager* dstAm = nullptr;        // the transfer's destination (not owned)
    ISavedConns* savedConns = nullptr;
    int srcConnIdx = -1, dstConnIdx = -1;
    std::unique_ptr<TdgProject> prj;
    TdgTable* FcurTbl = nullptr;
    bool HiddingEditor = false;
    TDataStructure FData;   // the loaded file's structure (import)
    std::string FDataBytes; // the loaded file's text
    std::wstring FDataFile;
    bool FModified = false;
    std::wstring FConnInfo;
    TTreeNode* FCutRoot = nullptr; // the export tree's artificial "root", left out of paths

    // Controls.
    TPageControl* pcMain = nullptr;
    TTabSheet* tsProject = nullptr;
    TTabSheet* tsOptions = nullptr;
    TGroupBox* gbConnections = nullptr;
    TIconComboBox* cbSrc = nullptr; // owner-drawn: each connection with its database kind's picture
    TIconComboBox* cbDst = nullptr;
    TEdit* edSchema = nullptr;
    TButton* btnSchema = nullptr;
    TLabel* lblScope = nullptr;
    TComboBox* cbScope = nullptr;
    TPanel* pnlData = nullptr;
    TLabel* lblFile = nullptr;
    TEdit* edFile = nullptr;
    TButton* btnBrowse = nullptr;
    TTreeView* tvXML = nullptr;
    TSplitter* splData = nullptr;
    TLabel* lblHint = nullptr;
    impexpgrid::TDrawGrid_* grdTables = nullptr;
    impexpgrid::TDrawGrid_* grdColumns = nullptr;
    TLabel* lblColumns = nullptr;
    TPageControl* pcCols = nullptr; // "Columns" (the column grid) and "Data Preview"
    TTabSheet* tsCols = nullptr;
    TTabSheet* tsPreview = nullptr;
    TTablePan* tabPan = nullptr; // the data preview (owned)
    TButton *btnAddTable = nullptr, *btnDelTable = nullptr, *btnTblUp = nullptr, *btnTblDown = nullptr;
    TButton *btnAddCol = nullptr, *btnDelCol = nullptr, *btnColUp = nullptr, *btnColDown = nullptr;
    TButton* btnRecreate = nullptr;
    TButton *btnOpenPrj = nullptr, *btnSavePrj = nullptr;
    TfrmDGOptions* frmOptions = nullptr;
    TLabel* lblWarning = nullptr;
    TCheckBox* chbFlat = nullptr;
    TButton *btnSchedule = nullptr, *btnScript = nullptr, *btnImport = nullptr, *btnClose = nullptr;
    TPanel* pnlLog = nullptr;
    TProgressBar* pbProgress = nullptr;
    TRichEdit* memoLog = nullptr;
    TButton *btnBack = nullptr, *btnStop = nullptr;
    TTimer* tmProgress = nullptr;

    bool Modified() const;
    void SetModified(bool v);
    // Binds the window to a clone of the manager and fills the connection lists.
    void Prepare(TAssistManager& src, ISavedConns* conns);
    void OpenProject(const std::wstring& fileName);
    bool SaveProject(const std::wstring& fileName = {});
    void CollectOptions();
    void ApplyProjectToWindow();
    void UpdateCaption();
    TToolInfo GetToolInfo() override;

    // The data file (import).
    bool BrowseDataFile();
    bool LoadDataFile(const std::wstring& fileName);
    void ReadDataIntoTables(TdgTable* only, bool detectTypes);
    void MatchTableObject(TdgTable& t);
    void MarkMappedNodes();
    TDataNode* SelectedDataNode() const;

    // Grids.
    void UpdateGridLayouts(bool force);
    void RefreshGrids();
    void SetCurTable(TdgTable* t);
    void RefreshColumnGrid();
    void UpdateRunButtons();
    void UpdateWarning();
    TdgColumn* RowColumn(int row) const;
    TdgTable* RowTable(int row) const;
    int CodeOf(bool columnGrid, int col) const;
    std::wstring GridCellText(bool columnGrid, int col, int row);
    void GridSetEditText(bool columnGrid, int col, int row, const std::wstring& text);
    void GridDrawCell(impexpgrid::TDrawGrid_* g, int col, int row, HDC dc, const RECT& r, TGridDrawState st);
    std::vector<std::wstring> PickList(bool columnGrid, int col);
    void EllipsisClick(bool columnGrid);
    // The current table's rows: the loaded file's (import) or the source object's first ones.
    void ShowDataPreview(bool on);

    // Actions.
    void AddTable();
    void DeleteTable();
    void MoveTable(int delta);
    void AddColumn();
    void DeleteColumn();
    void MoveColumn(int delta);
    void RecreateColumns();
    void SetFlatExport(bool on);
    void SetAllAttributes(bool on); // "Select All Columns", "Unselect All Columns"

    // Export layout and conditions.
    void RebuildExportTree();
    bool BuildExportCondition(TdgTable& t);
    void EditCondition();
    void DropExportNode(TTreeNode* dragged, TTreeNode* target);

    // Transfer.
    void MapTransferDestination(TdgTable& t, const std::wstring& destination);
    // "Drop and Create" chosen: the columns' converted types, when any differs and the user agrees.
    void ProposeDestinationTypes(TdgTable& t);
    void SourceChanged();
    void DestinationChanged();

    // Run.
    bool CheckBeforeRun();
    void ShowLogPage(bool on);
    void Run();
    void SaveScript(const std::wstring& fileName = {});
    void Schedule();
    bool Running() const { return FRunning; }

private:
    void Layout();
    TAssistManager* ConnOfItem(TComboBox* cb);
    // Both connection lists: the opener's connection (when connected), then the saved ones.
    void FillConnectionLists();
    // The database kind of a connection list's item (the opener's for its entry); -1 for none.
    int ConnKindOfItem(int item) const;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    std::unique_ptr<TRichEditLogMemo> FLogMemo;
    bool FRunning = false;
    bool FGaveUpProject = false;
    std::vector<std::unique_ptr<TdgProject>> FKeep;
};

// Opens the window of the kind on a clone of the manager; a project file is loaded, a data
// file loaded (import) or put into the output box (export). An import without project asks for
// its file first; without one nothing is shown (null).
TfmImportXML* ShowImportXML(TAssistManager& am, TImpExpKind kind, const std::wstring& projectFile,
                            const std::wstring& dataFile, ISavedConns* conns = nullptr);
// The data-export dialog's XML and JSON: an export window with the objects' tables writing
// fileName, started at once; false (and the error report) when none of the objects is found.
bool ExecXMLExport(TAssistManager& am, const std::vector<std::wstring>& objectNames, const std::wstring& fileName,
                   bool saveLog, const std::wstring& timeFmt, const std::wstring& dateFmt);

} // namespace qv
