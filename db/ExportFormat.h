// The export settings of a target (its option exportFmt): what the export dialog chooses and
// what the grid's copy, its files and the data scripts read. Two stored texts exist: the
// dialog's "Name=value" lines (SaveExportFormat, LoadExportFormat) and the settings text of 16
// lines (ExportFormatToText, ExportFormatFromText), which reads either.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/Kinds.h"

namespace qv {

enum TExportFileFormat : uint8_t { efCSV, efTXT, efTBL, efXLS, efXML, efJSON };

struct TExportFormat {
    TExportFileFormat outputFmt = efCSV;
    bool singleFile = true, outToPane = false, saveLog = false;
    TDbType dstDBType = dbOracle;
    std::wstring delimiter = L","; // the dialog's CSV and text separator between the cells of a row
    // The settings text's fields, with the defaults of a text that holds nothing.
    std::wstring dateFmt = L"yyyy-MM-dd", timeFmt = L"HH:mm:ss"; // patterns of SysTimeToText
    int timeFFF = 0;                // 1-based position of "fff" in timeFmt; not stored
    bool binAsHex = false;          // data scripts write binary as 0x...; else NULL
    bool insertBatchDel = false;    // data scripts end a batch after every batchRows rows
    bool addProgress = false;       // data scripts say how many rows were inserted so far
    int batchRows = 1000;
    std::wstring defDir;            // output folder with a trailing backslash
    std::uint32_t codePage = 0;     // of written text: 0 the system ANSI code page; not stored
    wchar_t valueSep = L',';        // CSV value separator (0: a comma)
    wchar_t valueDel = L'"';        // CSV value delimiter (quote); 0: none
    bool incHeader = false;
    std::wstring nullVlaue;         // written for NULL cells
};

// The dialog's settings as the target options keep them: one "Name=value" line each.
std::wstring SaveExportFormat(const TExportFormat& f);
// The settings of the text over the defaults of the kind; an unknown line or a bad value keeps
// the default.
TExportFormat LoadExportFormat(const std::wstring& text, TDbType dbType);

// The 16 lines joined by line feeds: date and time format, two reserved lines, binary as hex,
// batch delimiters, progress, batch rows, log, folder, code pane, value separator, value
// delimiter, header, NULL text and the output format's ordinal. Booleans are Y or N. A line
// feed as separator is written "\n" and a missing delimiter as an empty line, so every line
// keeps its place and reads back unchanged.
std::wstring ExportFormatToText(const TExportFormat& f);
// The settings of a saved text (either form; empty for none) for the database kind, with the
// kind's defaults for what the text leaves open. Never throws on bad input.
TExportFormat ExportFormatFromText(const std::wstring& text, TDbType dbType);

} // namespace qv
