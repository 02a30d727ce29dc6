#include "exec/results/win/TablePan.h"

#include "db/DbHelpers.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "ui/win/PanWnd.h"

namespace qv {

TTablePan::TTablePan(std::uintptr_t code, TPanSite* site, std::intptr_t data) : TDockableDataPan(code, site, data) {
    pnlColor = clWhite;
    isFocus = 2;
    root->Move(0, 0);
    AddScrollBars(0, 0, 0, false);
}

TTablePan::~TTablePan() = default;

void TTablePan::SetTable(std::unique_ptr<TTableData> td) {
    TDockableDataPan::Clear();
    grid_ = nullptr;
    td_ = std::move(td);
    if (td_) {
        grid_ = root->AddKid<TPNTableGrid>(pnTableGrid, {}, td_.get());
        grid_->Measure();
    }
    Refresh(true);
}

void TTablePan::Clear() {
    TDockableDataPan::Clear();
    grid_ = nullptr;
    td_.reset();
}

void TTablePan::OnResize() {
    TDockableDataPan::OnResize();
    scroll->AdjustRect();
}

bool TTablePan::SaveData(const std::wstring& fileName, int format) {
    // Tab-separated text, a header line first; other formats come with the results grid.
    if (!td_ || (format != 0 && format != 1)) return false;
    std::wstring text;
    for (int c = 0; c < td_->ColsCnt(); ++c) text += (c ? L"\t" : L"") + td_->cols[size_t(c)].colName;
    text += L"\r\n" + td_->GetAsString(1);
    return SysSeams().appendToFile(fileName, EncodeUtf8(text));
}

TTablePan* CreateTablePan(std::unique_ptr<TTableData> td, HWND parent) {
    if (!parent || !::IsWindow(parent)) return nullptr;
    try {
        auto* p = TPanWnd::Create<TTablePan>(parent, kTablePanCode, 0);
        RECT rc{};
        ::GetClientRect(parent, &rc);
        p->site->SetBounds(0, 0, rc.right - rc.left, rc.bottom - rc.top);
        p->SetTable(std::move(td));
        p->FNoSave = true; // a child of its parent, not a placed pane
        p->Show(true);
        p->OnResize();
        return p;
    } catch (const std::exception& e) {
        LogWrite(L"Table pane: " + ExceptionText(e));
        return nullptr;
    }
}

TTablePan* ShowTopRows(TDBManager& dbm, const std::wstring& table, HWND parent) {
    const std::wstring q = TopRowsQuery(dbm.dbType, table);
    std::unique_ptr<TTableData> td = q.empty() ? nullptr : ExecQueryTable(dbm, q, 100);
    if (q.empty() && dbm.lastError.empty()) dbm.lastError = L"The first rows of a table cannot be read on this database.";
    TTablePan* p = td ? CreateTablePan(std::move(td), parent) : nullptr;
    if (!dbm.lastError.empty()) ShowWarning(dbm.lastError);
    return p;
}

} // namespace qv
