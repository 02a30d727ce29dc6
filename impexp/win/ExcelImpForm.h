// The spreadsheet import window: the worksheets of a workbook read through the spreadsheet
// program's automation object ("Excel.Application", impexp/ExcelImport.h) listed in a sheet
// grid (import it, rows, target table, header row, truncate) and the current sheet's columns in
// a column grid (import it, guessed type, target column, type of a new table); "Import" runs the
// project's import on the window's clone of the completion manager, "Save Script..." writes it
// as SQL, "Preview..." shows the file in the program. Non-modal; a window closed during a
// reading or an import halts it.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "datatools/DgProject.h"
#include "foundation/AutoObject.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TAssistManager;
class TfrmDGOptions;
class TRichEditLogMemo;
class TfmExcelImport;

namespace excelgrid {
// The grid class of both grids: an editor only in the editable cells (an ellipsis in the sheet
// grid's "Table Name", a pick list of the target's columns in "Column Name"); check boxes are
// toggled by Space or a click released inside their 16 by 16 box.
class TDrawGrid_ : public TDrawGrid {
public:
    explicit TDrawGrid_(TComponent* owner) : TDrawGrid(owner) {}
    TfmExcelImport* form = nullptr;
    bool columnGrid = false;
    void WndProc(TMessage& m) override;

protected:
    TEditStyle StyleOf(int col, int row) override;
    void GetEditText(int col, int row, std::wstring& text) override;
    void SetEditText(int col, int row, const std::wstring& value) override;
    void GetPickList(int col, int row, std::vector<std::wstring>& items) override;
    void EditButtonClick() override;
};
} // namespace excelgrid

class TfmExcelImport : public TBaseForm {
    QV_CLASS(TfmExcelImport, TBaseForm)
public:
    explicit TfmExcelImport(TComponent* owner);
    ~TfmExcelImport() override;

    std::shared_ptr<TAssistManager> am; // the clone (owned)
    std::unique_ptr<TdgProject> prj;
    TdgTable* curTbl = nullptr;
    PAutoObject workbook_prv; // the workbook "Preview..." opened, kept while it answers
    std::wstring FFileName, FConnInfo;
    TProcessHelper* loadProcess = nullptr; // the running file reading's helper (OpenFile owns it)

    TPageControl* pcMain = nullptr;
    TTabSheet *tsData = nullptr, *tsOptions = nullptr;
    TPanel* pnlRun = nullptr; // the run page, over the tabs while a file is read or imported
    excelgrid::TDrawGrid_ *grdTbl = nullptr, *grdCols = nullptr;
    TfrmDGOptions* frmOptions = nullptr;
    TRichEdit* memoLog = nullptr;
    TButton *btnBack = nullptr, *btnStop = nullptr;
    TProgressBar* pbProgress = nullptr;
    TButton *btnOpen = nullptr, *btnPreview = nullptr, *btnAsScript = nullptr, *btnOK = nullptr, *btnCancel = nullptr;
    TTimer* tmProgress = nullptr;

    // Binds the window to a clone of the manager.
    void Prepare(TAssistManager& src);
    // Reads the workbook into the project (its sheets added to those listed); true when at
    // least one table was loaded. Shows the window.
    bool OpenFile(const std::wstring& fileName);
    void SetLoadingMode(bool on);
    void SelectTable(TdgTable* t);
    TdgTable* RowTable(int row) const;
    TdgColumn* RowColumn(int row) const;
    // A check box's cell toggled (Space or a click): the sheet's or column's flag flipped.
    void ToggleCell(bool columnGrid, int col, int row);
    void SetTargetName(TdgTable& t, const std::wstring& name);
    std::wstring CellText(bool columnGrid, int col, int row) const;
    void SetCellText(bool columnGrid, int col, int row, const std::wstring& text);
    std::vector<std::wstring> PickList(bool columnGrid, int col);
    void ChooseTargetTable();
    void DrawCell(excelgrid::TDrawGrid_* g, int col, int row, HDC dc, const RECT& r, TGridDrawState st);
    // "Import": validation, the conflict question, the run.
    void Import();
    void SaveScript(const std::wstring& fileName = {});
    void Preview();
    TToolInfo GetToolInfo() override;
    bool Running() const { return FRunning || loadProcess != nullptr; }

private:
    void Layout();
    bool Validated();
    void RefreshSheetGrid();
    TDbType Kind() const;
    TDBManager* Dbm() const;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    std::unique_ptr<TRichEditLogMemo> FLogMemo;
    bool FRunning = false, FGaveUpProject = false;
};

// The open-file dialog "Import Excel Data" starting at initialFile's folder; empty when cancelled.
std::wstring ChooseImportFile(const std::wstring& initialFile);
// Asks for the file (none given: the dialog) and opens the window on a clone of the manager;
// null when the user cancels.
TfmExcelImport* ShowExcelImport(TAssistManager& am, const std::wstring& fileName = {});

} // namespace qv
