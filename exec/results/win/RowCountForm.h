// The row-count window: tables with their row counts in a result grid, what "Count rows in all
// tables..." ends in. One window per process; each call refills it (caption, info, grid).
#pragma once
#include <windows.h>

#include <string>

#include "ui/win/BaseForm.h"

namespace qv {

class TDBManager;
class TMyStringList;
class TTablePan;

class TfmCountRows : public TBaseForm {
    QV_CLASS(TfmCountRows, TBaseForm)
public:
    explicit TfmCountRows(TComponent* owner);
    ~TfmCountRows() override;
    // Frees the previous grid and shows the tables' counts in a new one.
    void SetTables(TDBManager* dbm, const TMyStringList& tables);

    TLabel* lblInfo = nullptr;
    TPanel* pnlGrid = nullptr;
    TButton* btnClose = nullptr;
    TTablePan* tabPan = nullptr; // owned: the pane's window is a child of pnlGrid

private:
    void Layout();
    void FreeGrid();
};

// Shows the tables (item value: the table's name, item data: its row count, -1 unknown) in the
// row-count window, made on first use and reused after, modeless. dbm: the connection the
// counts came from (may be null).
void ShowRowCounts(TDBManager* dbm, const std::wstring& caption, const std::wstring& info, const TMyStringList& tables);
// The open row-count window, or null.
TfmCountRows* OpenRowCounts();

} // namespace qv
