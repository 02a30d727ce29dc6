// The result pane of an execution: one fetched result set shown read-only in a result tab
// docked at the editor (or on any parent window), owning its store. The results grid replaces
// it; until then it shows the columns and rows and nothing more.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "exec/results/TableGrid.h"
#include "ui/win/DockableDataPan.h"

namespace qv {

class TDBManager;
class TTableData;

constexpr std::uintptr_t kTablePanCode = 20;

class TTablePan : public TDockableDataPan {
public:
    TTablePan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    ~TTablePan() override;
    std::wstring PaneClassName() const override { return L"TTablePan"; }
    // Shows td (owned from now on; null shows nothing) and lays the columns out.
    void SetTable(std::unique_ptr<TTableData> td);
    TTableData* Table() const { return td_.get(); }
    void Clear() override;
    void OnResize() override;
    bool SaveData(const std::wstring& fileName, int format) override;
    int GetToolType() override { return 1; }
    // The source statement (empty: the result cannot be refreshed) and table (preview mode 1).
    std::wstring stmText, tableName;
    bool singleTable = false;
    void* target = nullptr; // the editor target the display named (opaque)

private:
    std::unique_ptr<TTableData> td_;
    TPNTableGrid* grid_ = nullptr;
};

// A table pane client-aligned on parent showing td, sized and painted; null when no pane could
// be made (td is then freed).
TTablePan* CreateTablePan(std::unique_ptr<TTableData> td, HWND parent);
// The first 100 rows of table (TopRowsQuery of the kind) in a new table pane on parent; a
// failed query is shown as a warning and gives null.
TTablePan* ShowTopRows(TDBManager& dbm, const std::wstring& table, HWND parent);

} // namespace qv
