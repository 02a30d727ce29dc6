// Writing the edits of a result set back to its table.
#include "db/TableData.h"

namespace qv {

namespace {
[[noreturn]] void NotYet(const char* what) { throw ETableDataError(std::string(what) + " is not available."); }
} // namespace

int TTableData::ExecDML(TDBManager&, TLogMsgProc, TLogProgProc, const std::vector<std::unique_ptr<TTblEditUndo>>*,
                        TDMLKeyLinking) {
    NotYet("ExecDML");
}
int TTableData::ExecInsertDML(TDBManager&, int, int, TLogMsgProc, TLogProgProc, TDMLInsertKind, int) {
    NotYet("ExecInsertDML");
}
int TTableData::MakeUpdateScript(IExportWriter&, TDbType, TLogMsgProc, TNeedBreakProc,
                                 const std::vector<std::unique_ptr<TTblEditUndo>>*, TDMLKeyLinking, bool) {
    NotYet("MakeUpdateScript");
}
bool TTableData::BindCell(TDBManager&, int, int, const uint8_t*) { NotYet("BindCell"); }
std::wstring TTableData::BindMarker(TDBManager&, int, int) { NotYet("BindMarker"); }

} // namespace qv
