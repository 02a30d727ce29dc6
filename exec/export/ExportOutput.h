// How the export thread of the completion manager writes the rows of a table: through the
// result grid's writers (TTableSel), so a file exported from the explorer reads exactly like
// the grid's Save As of the same rows. The completion manager cannot reach exec, so the engine
// (and each test) installs the writer once.
#pragma once

namespace qv {

class IExportWriter;
class TTableData;
struct TExportFormat;

// Every row of tbl: INSERT statements in the dialect of fmt.dstDBType (asScript; for another
// kind of server than tbl's, after the CREATE TABLE of its columns in that kind's types), else
// fmt.outputFmt: CSV (the settings' separator, delimiter and header), tab-separated TXT,
// column-formatted TBL, XML or JSON (one document of all rows; inSet: the table's element or
// value inside the document of several tables, without an XML declaration). Each text ends
// with a line break, so several tables may follow one another in a script.
void WriteExportRows(IExportWriter& w, TTableData& tbl, const TExportFormat& fmt, bool asScript, bool inSet);
// Sets the export thread's writer of rows to WriteExportRows.
void InstallExportOutput();

} // namespace qv
