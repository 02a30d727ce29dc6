/*
 * Turns export settings into a stored text of 16 lines and back. Reading goes through three
 * stages: FirstDefaults blanks the fields that a text may leave open, the lines (or ReadOldLines
 * for a text that starts with "OutputFmt=") fill in what they hold, and OpenDefaults completes
 * what is still blank. Empty strings and a separator of 0 therefore mean "not decided yet" until
 * OpenDefaults has run, so it must come last on every path. Values that cannot be taken become
 * notes in the caller's problems list, not exceptions.
 */
#include "db/ExportFormat.h"

#include "foundation/FsPath.h"

#include <filesystem>
#include <system_error>

#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// Indexed by the ordinal of TExportFileFormat, as is kOldFormats, so both arrays must keep the
// enum's order and length.
const wchar_t* const kExt[] = {L"csv", L"txt", L"tbl", L"xls", L"xml", L"json"};
// The older "Name=value" lines name the formats in capitals.
const wchar_t* const kOldFormats[] = {L"CSV", L"TXT", L"TBL", L"XLS", L"XML", L"JSON"};

bool StoresBinaryAsHex(TDbType t) { return t == dbSqlServer || t == dbMySql || t == dbSybASE || t == dbSybASA; }

bool DayMonthYearKind(TDbType t) { return t == dbOracle || t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

bool IsFolder(const std::wstring& dir) {
    // With the error_code overload a failed lookup, such as a folder without access, gives false
    // and does not throw.
    std::error_code ec;
    // Through the foundation's path: the library's own wide conversion throws on a letter the
    // locale lacks, and a settings text may name any folder.
    return !dir.empty() && std::filesystem::is_directory(FsPath(dir), ec);
}

// The values before any text is read.
TExportFormat FirstDefaults(TDbType dbType) {
    // The struct's own initializers already hold patterns, a comma and a quote; unless these are
    // blanked here, OpenDefaults could not tell an untouched field from one that was read.
    TExportFormat f;
    f.dateFmt.clear();
    f.timeFmt.clear();
    f.binAsHex = StoresBinaryAsHex(dbType);
    f.batchRows = 1000;
    f.saveLog = true;
    f.valueSep = 0;
    f.valueDel = 0;
    f.dstDBType = dbType;
    return f;
}

// The defaults that follow reading: formats of the kind, the folder, the comma and, only with
// it, the double quote.
void OpenDefaults(TExportFormat& f, TDbType dbType, std::vector<std::wstring>* problems) {
    if (f.dateFmt.empty()) f.dateFmt = DayMonthYearKind(dbType) ? L"dd-MMM-yyyy" : L"yyyy-MM-dd";
    if (f.timeFmt.empty()) f.timeFmt = L"HH:mm:ss";
    // A saved folder that is gone is replaced in the settings themselves, so writing them back
    // stores the documents folder. An empty folder is replaced without a note.
    if (!IsFolder(f.defDir)) {
        if (!f.defDir.empty() && problems)
            problems->push_back(L"the export folder \"" + f.defDir +
                                L"\" does not exist; the documents folder is used");
        f.defDir = DefaultExportDir();
    }
    // The quote is filled in only while the separator is open too. A stored ";" with an empty
    // delimiter line thus keeps valueDel at 0, which means no quoting, whereas two empty lines
    // give a comma and a double quote.
    if (f.valueSep == 0) {
        f.valueSep = L',';
        if (f.valueDel == 0) f.valueDel = L'"';
    }
}

const wchar_t* YN(bool b) { return b ? L"Y" : L"N"; }

// A stored character: a line feed as "\n", else the character itself.
std::wstring CharLine(wchar_t c) { return c == L'\n' ? std::wstring(L"\\n") : c ? std::wstring(1, c) : L""; }
// Undoes CharLine: only the exact two characters backslash and n become a line feed. A single
// backslash stays a backslash, and of a longer line the first character counts.
wchar_t LineChar(const std::wstring& line) { return line == L"\\n" ? L'\n' : line.empty() ? wchar_t(0) : line[0]; }

std::wstring OneLine(std::wstring s) {
    for (wchar_t& c : s)
        if (c == L'\n' || c == L'\r') c = L' ';
    return s;
}

// The older dialog lines: OutputFmt, SingleFile, OutToPane, SaveLog, Delimiter.
void ReadOldLines(const std::wstring& text, TExportFormat& f, std::vector<std::wstring>* problems) {
    auto note = [&](const std::wstring& t) {
        if (problems) problems->push_back(t);
    };
    size_t from = 0;
    while (from < text.size()) {
        // Either character ends a line, so a CR LF pair yields an extra empty line, which the
        // blank test below skips.
        size_t end = text.find_first_of(L"\r\n", from);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(from, end - from);
        from = end + 1;
        if (TrimStr(line).empty()) continue;
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) {
            note(L"the line \"" + line + L"\" is no setting; ignored");
            continue;
        }
        // Only the name is trimmed. The value keeps its blanks because a Delimiter may itself be a
        // blank or a tab.
        const std::wstring key = TrimStr(line.substr(0, eq)), v = line.substr(eq + 1);
        auto flag = [&](bool& b) {
            if (v == L"0" || v == L"1")
                b = v == L"1";
            else
                note(key + L" \"" + v + L"\" is not 0 or 1; the default is kept");
        };
        if (EqualText(key, L"OutputFmt")) {
            bool known = false;
            for (int i = 0; i <= efJSON; ++i)
                if (EqualText(TrimStr(v), kOldFormats[i])) {
                    f.outputFmt = TExportFileFormat(i);
                    known = true;
                }
            if (!known) note(L"OutputFmt \"" + v + L"\" is no format; CSV is used");
        } else if (EqualText(key, L"SingleFile")) {
            flag(f.singleFile);
        } else if (EqualText(key, L"OutToPane")) {
            flag(f.outToPane);
        } else if (EqualText(key, L"SaveLog")) {
            flag(f.saveLog);
        } else if (EqualText(key, L"Delimiter")) {
            // Escaped as \t and \\; the separator is one character now.
            std::wstring d;
            // A backslash followed by t gives a tab, and before another character it gives that
            // character; a lone backslash at the end stays. The value \t; thus decodes to a tab
            // and a semicolon, and the tab is used.
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i] == L'\\' && i + 1 < v.size()) {
                    d += v[i + 1] == L't' ? L'\t' : v[i + 1];
                    ++i;
                } else {
                    d += v[i];
                }
            }
            if (d.size() > 1) note(L"Delimiter \"" + v + L"\" has several characters; the first is used");
            // These lines never set valueDel, so a Delimiter given here means no quoting. Without
            // one valueSep stays 0 and OpenDefaults supplies both comma and double quote.
            if (!d.empty()) f.valueSep = d[0];
        } else {
            note(L"the setting \"" + key + L"\" is unknown; ignored");
        }
    }
}

} // namespace

// An ordinal beyond efJSON would index past the array, so it falls back to csv.
const wchar_t* ExportFileExt(TExportFileFormat f) { return kExt[f <= efJSON ? f : efCSV]; }

// For "HH:mm:ss.fff" the result is 10. ExportFormatFromText leaves timeFFF at 0 and does not call
// this.
int TimeFFFOf(const std::wstring& timeFmt) { return int(PosAsciiText(L"fff", timeFmt)); }

std::wstring DefaultExportDir() {
    std::wstring d = SysSeams().documentsDir();
    if (d.empty()) d = SysSeams().userHomeDir();
    // An empty result stays empty, since a separator alone would name the root folder.
    if (!d.empty() && d.back() != L'\\' && d.back() != L'/') d += wchar_t(std::filesystem::path::preferred_separator);
    return d;
}

std::wstring ExportFormatToText(const TExportFormat& f) {
    // The position in this array is the stored meaning: ExportFormatFromText reads the same
    // indexes. The two reserved blanks must stay, or the later settings of saved texts would
    // shift.
    const std::wstring lines[16] = {OneLine(f.dateFmt),
                                    OneLine(f.timeFmt),
                                    L"",
                                    L"",
                                    YN(f.binAsHex),
                                    YN(f.insertBatchDel),
                                    YN(f.addProgress),
                                    std::to_wstring(f.batchRows),
                                    YN(f.saveLog),
                                    OneLine(f.defDir),
                                    YN(f.outToPane),
                                    CharLine(f.valueSep ? f.valueSep : L','),
                                    CharLine(f.valueDel),
                                    YN(f.incHeader),
                                    OneLine(f.nullVlaue),
                                    std::to_wstring(int(f.outputFmt <= efJSON ? f.outputFmt : efCSV))};
    std::wstring text;
    for (int i = 0; i < 16; ++i) text += (i ? L"\n" : L"") + lines[i];
    return text;
}

TExportFormat ExportFormatFromText(const std::wstring& text, TDbType dbType, std::vector<std::wstring>* problems) {
    TExportFormat f = FirstDefaults(dbType);
    auto note = [&](int line, const std::wstring& what) {
        if (problems) problems->push_back(L"line " + std::to_wstring(line) + L": " + what);
    };
    if (text.empty()) {
        OpenDefaults(f, dbType, problems);
        return f;
    }
    // The match is exact and only at the start of the text; otherwise the text is read by
    // position, with its first line as the date pattern.
    if (text.compare(0, 10, L"OutputFmt=") == 0) {
        ReadOldLines(text, f, problems);
        OpenDefaults(f, dbType, problems);
        return f;
    }
    // A line ends at a line feed or the end of the text; past the end every line is empty.
    std::wstring lines[16];
    std::size_t from = 0;
    int count = 0;
    for (; count < 16 && from <= text.size(); ++count) {
        std::size_t end = text.find(L'\n', from);
        if (end == std::wstring::npos) end = text.size();
        lines[count] = text.substr(from, end - from);
        from = end + 1;
    }
    if (from <= text.size()) note(17, L"the text has more than 16 lines; \"" + text.substr(from) + L"\" is ignored");
    // A flag that is neither Y nor N reads as readsAs (the comparisons are exact).
    auto flagLine = [&](int i, const wchar_t* readsAs) {
        const std::wstring& v = lines[i];
        if (!v.empty() && v != L"Y" && v != L"N") note(i + 1, L"\"" + v + L"\" is not Y or N; read as " + readsAs);
    };
    f.dateFmt = lines[0];
    f.timeFmt = lines[1];
    // An empty line keeps the database kind's default from FirstDefaults; the two flags after it
    // read an empty line as N.
    if (!lines[4].empty()) f.binAsHex = lines[4] == L"Y";
    flagLine(4, L"N");
    f.insertBatchDel = lines[5] == L"Y";
    flagLine(5, L"N");
    f.addProgress = lines[6] == L"Y";
    flagLine(6, L"N");
    const wchar_t* p = lines[7].c_str();
    const std::uint32_t rows = ScanUIntW(p, 0);
    // The scan must have stopped at the terminating null, so "500x" is refused as a whole and not
    // read as 500. The upper bound keeps the cast to int from overflowing; 0 is accepted.
    if (!lines[7].empty() && *p == 0 && rows <= 0x7FFFFFFF) {
        f.batchRows = int(rows);
    } else {
        f.batchRows = 1000;
        if (!lines[7].empty()) note(8, L"\"" + lines[7] + L"\" is no row count; 1000 rows per batch");
    }
    f.saveLog = lines[8].empty() || lines[8] == L"Y";
    flagLine(8, L"N");
    f.defDir = lines[9];
    // Only an exact N switches this off, so a text that ends before this line turns it on. A
    // wholly empty text has returned earlier with the struct's false. incHeader below follows the
    // same rule.
    f.outToPane = lines[10] != L"N";
    flagLine(10, L"Y");
    f.valueSep = LineChar(lines[11]);
    if (lines[11].size() > 1 && lines[11] != L"\\n")
        note(12, L"the separator \"" + lines[11] + L"\" has several characters; the first is used");
    f.valueDel = LineChar(lines[12]);
    if (lines[12].size() > 1 && lines[12] != L"\\n")
        note(13, L"the delimiter \"" + lines[12] + L"\" has several characters; the first is used");
    f.incHeader = lines[13] != L"N";
    flagLine(13, L"Y");
    f.nullVlaue = lines[14];
    // Exactly one digit is taken, so "05" is noted and CSV stays. The bound "5" is the ordinal of
    // efJSON and has to move with the enum.
    if (lines[15].size() == 1 && lines[15][0] >= L'0' && lines[15][0] <= L'5')
        f.outputFmt = TExportFileFormat(lines[15][0] - L'0');
    else if (!lines[15].empty())
        note(16, L"\"" + lines[15] + L"\" is no output format; CSV is used");
    OpenDefaults(f, dbType, problems);
    return f;
}

} // namespace qv
