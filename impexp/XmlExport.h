// The XML and JSON export of a project's tables into one file. Each table stands for the
// element of one row at its XML path (the table's `name`), each column for an attribute or an
// element at its path below it (`lookupCol`, `attribute`); a table whose path lies below another
// table's is exported inside each row of that one, its condition free to name the enclosing
// rows' columns as "table.column" (replaced by the current row's value as an SQL literal).
//
// The file is UTF-8 for both formats ("json" as the extension picks JSON). Values keep their
// exact text: decimals and 64-bit integers as the server gave them, date-times with their
// fractions, bytes as "0x" and hexadecimal digits. NULL leaves an attribute or element out (a
// JSON null for a column member); an empty text stays a present empty value. Characters that
// XML 1.0 cannot carry are written as U+FFFD and the log counts them per column; JSON escapes
// every control character. Rows are fetched in blocks of 10000 and written as they come, no
// document is built; each nested table runs once per row of its enclosing table on a
// connection of its own. The file is written beside its target and put over it at the end: a
// cancelled export is closed well-formed and kept, a failed one leaves the old file as it was.
#pragma once
#include <cstdint>
#include <string>

#include "datatools/ProcessHelper.h"

namespace qv {

class TDBManager;
class TdgProject;

struct TXmlExportArgs {
    TDgLogProc logProc;
    ILogMemo* logMemo = nullptr;
    uintptr_t toolWnd = 0; // registers the run in the process list under the export's command
    std::wstring connInfo;
    bool flatExport = false; // a "qv_metadata" header naming each top-level table's columns
};

// The outcome of one export.
enum TXmlExportResult { xeDone, xeCancelled, xeFailed };

TXmlExportResult ExportDataToXML(TDBManager& dbm, TdgProject& project, const std::wstring& fileName,
                                 const TXmlExportArgs& a);

} // namespace qv
