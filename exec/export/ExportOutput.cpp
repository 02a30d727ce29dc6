#include "exec/export/ExportOutput.h"

#include "assist/cache/AssistExport.h"
#include "db/ExportFormat.h"
#include "db/ExportWriter.h"
#include "db/TableData.h"
#include "exec/results/TableSel.h"

namespace qv {

void WriteExportRows(IExportWriter& w, TTableData& tbl, const TExportFormat& fmt, bool asScript, bool inSet) {
    TTableSel sel;
    const bool any = tbl.RowsCnt() > 0;
    if (asScript) {
        // A script for another kind of server makes its table there first, in that server's
        // types (the data-type map's), so it runs on an empty database of that kind.
        if (fmt.dstDBType != tbl.dbType) w.WriteWideStr(tbl.MakeSQLCreate(fmt.dstDBType) + L";\r\n\r\n");
        // Each statement ends its own line; the batch lines follow the settings.
        sel.SelToStr(w, tbl, &fmt, L',', true, true, false, false, true, int(fmt.dstDBType), 0);
        return;
    }
    switch (fmt.outputFmt) {
        case efXML:
        case efJSON:
            sel.SaveToXML(w, tbl, &fmt, fmt.outputFmt == efJSON, true, !inSet);
            w.NewLine(1);
            return;
        case efTXT:
            sel.SelToStr(w, tbl, &fmt, L'\t', true, false, fmt.incHeader, false, true, -1, 0);
            break;
        case efTBL:
            sel.SelToStr(w, tbl, &fmt, L' ', true, false, fmt.incHeader, true, true, -1, 0);
            break;
        default:
            sel.SelToStr(w, tbl, &fmt, L',', true, false, fmt.incHeader, false, true, -1, 0);
            break;
    }
    // The last row has no line break of its own (the header line has).
    if (any) w.NewLine(1);
}

void InstallExportOutput() { ExportRowsWriter() = WriteExportRows; }

} // namespace qv
