// The export settings of a target: what the export dialog chooses and what the grid's copy, its
// files, the data scripts and the export thread read. They are kept in the target option
// exportFmt as a settings text of 16 lines (ExportFormatToText, ExportFormatFromText); the text
// is a stored format, so reading never throws and says what it could not take.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Kinds.h"

namespace qv {

// The output format of a table data export; its ordinal is stored and indexes ExportFileExt.
enum TExportFileFormat : uint8_t { efCSV, efTXT, efTBL, efXLS, efXML, efJSON };

struct TExportFormat {
    std::wstring dateFmt = L"yyyy-MM-dd", timeFmt = L"HH:mm:ss"; // patterns of SysTimeToText
    int timeFFF = 0;                                             // 1-based position of "fff" in timeFmt; not stored
    bool binAsHex = false;                                       // data scripts write binary as 0x...; else NULL
    bool insertBatchDel = false;                                 // data scripts end a batch after every batchRows rows
    bool addProgress = false;                                    // data scripts say how many rows were inserted so far
    int batchRows = 1000;
    bool saveLog = false;   // a log file beside the output
    std::wstring defDir;    // output folder with a trailing backslash
    bool outToPane = false; // scripts go to a new code pane (script and DDL commands)
    std::uint32_t codePage =
        65001; // of written text (UTF-8 unless the user chose one; 0 the system ANSI code page); not stored
    TDbType dstDBType = dbOracle; // dialect of the data scripts; not stored
    wchar_t valueSep = L',';      // CSV value separator (0: a comma)
    wchar_t valueDel = L'"';      // CSV value delimiter (quote); 0: none
    bool incHeader = false;
    std::wstring nullVlaue; // written for NULL cells
    TExportFileFormat outputFmt = efCSV;
    bool singleFile = true; // every object into one output; not stored
};

// "csv", "txt", "tbl", "xls", "xml", "json".
const wchar_t* ExportFileExt(TExportFileFormat f);
// The 1-based position of "fff" in a time pattern, ignoring case; 0 when absent.
int TimeFFFOf(const std::wstring& timeFmt);
// The user's documents folder with a trailing backslash: where exports go by default.
std::wstring DefaultExportDir();

// The 16 lines joined by line feeds, none after the last: date and time format, two reserved
// lines, binary as hex, batch delimiters, progress, batch rows, log, folder, code pane, value
// separator, value delimiter, header, NULL text and the output format's ordinal; Booleans Y or
// N. A line feed as separator or delimiter is written "\n" (backslash, n) and no separator as
// the comma it stands for, so every line keeps its place and reads back unchanged; a line
// break inside a free text (a pattern, the folder, the NULL text) becomes a blank.
std::wstring ExportFormatToText(const TExportFormat& f);
// The settings of a saved text (empty for none) for the database kind: the kind's defaults
// first, then the text's lines, then the defaults of what is left open (formats of the kind,
// the documents folder for a folder that is missing or no longer exists, the comma and with it
// the double quote). Also reads the older "Name=value" lines of the dialog. Never throws; each
// line it could not take as it stands is named in problems (when given) with what was used.
TExportFormat ExportFormatFromText(const std::wstring& text, TDbType dbType,
                                   std::vector<std::wstring>* problems = nullptr);

} // namespace qv
