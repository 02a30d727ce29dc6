/*
 * Holds the state of one export dialog and keeps its values consistent as the user changes them.
 * The constructor fills the state from the stored settings, the setters take in changes,
 * CheckClose decides whether OK may close, and Apply copies the result back into the settings.
 * UpdateFolderMode is the one place that switches between a file name and a folder name; it reads
 * the count, the single-file flag, the code pane flag and the format, so these must be set before
 * it runs. UpdateFormatControls clears the single-file flag and therefore comes ahead of it.
 */
#include "exec/export/ExportDialogModel.h"

#include <cstdio>
#include <filesystem>

#include "db/sql/dbUtils.h"
#include "foundation/MyFileIO.h"
#include "foundation/CommandTable.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

bool IsData(int cmd) { return cmd == cmdExportTo; }
bool IsScript(int cmd) { return cmd == cmdScriptData; }

// The extension the output box names, without its point; "" when it names none.
std::wstring ExtOf(const std::wstring& file) {
    const size_t dot = file.rfind(L'.');
    const size_t slash = file.find_last_of(L"\\/");
    // A point before the last slash belongs to a folder name: in "C:\a.b\x" the point is at 4 and
    // the slash at 6, so there is no extension.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    return file.substr(dot + 1);
}

} // namespace

const std::vector<std::wstring>& ExportFormatItems() {
    static const std::vector<std::wstring> v = {L"Comma separated values (*.csv)", L"Tab delimited values (*.txt)",
                                                L"Formatted tabular text (*.tbl)", L"Excel Workbook (*.xls)",
                                                L"Flat XML file (*.xml)",          L"Flat JSON file (*.json)"};
    return v;
}
const std::vector<std::wstring>& ExportDateFormats() {
    static const std::vector<std::wstring> v = {L"yyyy-MM-dd", L"dd-MMM-yyyy"};
    return v;
}
const std::vector<std::wstring>& ExportTimeFormats() {
    static const std::vector<std::wstring> v = {L"HH:mm:ss", L"HH:mm:ss.fff"};
    return v;
}
const std::vector<std::wstring>& ExportValueSeparators() {
    static const std::vector<std::wstring> v = {L";", L",", L"|", L"\\t", L"\\n"};
    return v;
}
const std::vector<std::wstring>& ExportValueDelimiters() {
    static const std::vector<std::wstring> v = {L"\"", L"`", L"'", L"{", L"[", L"("};
    return v;
}
const std::vector<std::wstring>& ExportBatchSizes() {
    static const std::vector<std::wstring> v = {L"100",  L"200",   L"500",   L"1000",  L"2000",
                                                L"5000", L"10000", L"20000", L"50000", L"100000"};
    return v;
}

std::wstring ExportSaveFilter(int cmd) {
    return std::wstring(IsData(cmd) ? L"Comma separated values (*.csv)|*.csv|Tab delimited values (*.txt)|*.txt|"
                                      L"Formatted tabular text (*.tbl)|*.tbl|Excel Workbook (*.xls)|*.xls|"
                                      L"Flat XML file (*.xml)|*.xml|Flat JSON file (*.json)|*.json"
                                    : L"SQL Script (*.sql)|*.sql") +
           L"|All Files (*.*)|*.*";
}

bool ExportFileCreatable(const std::wstring& name) {
    std::error_code ec;
    const std::filesystem::path p(name);
    // Asked before the file is opened, because opening for appending creates a missing file and
    // the answer would then be true in both cases.
    const bool existed = std::filesystem::exists(p, ec);
    // Opened for appending, so a file that is there is not emptied before the export runs.
    std::FILE* f = OpenFileW(name, "ab");
    if (!f) return false;
    std::fclose(f);
    // Only a file that this test itself made is removed.
    if (!existed) std::filesystem::remove(p, ec);
    return true;
}

wchar_t ExportSeparatorOf(const std::wstring& text) {
    // The two escapes are tested before the first character is taken, otherwise "\n" would give a
    // backslash. Longer texts are cut to one character, so ";;" gives ";".
    if (EqualAsciiText(text, L"\\n")) return L'\n';
    if (EqualAsciiText(text, L"\\t")) return L'\t';
    return text.empty() ? wchar_t(0) : text[0];
}

// The reverse of ExportSeparatorOf for what a setting can hold: 0, meaning no separator, becomes
// an empty box and not a string with a null character in it.
std::wstring ExportSeparatorText(wchar_t c) {
    return c == L'\n' ? L"\\n" : c == L'\t' ? L"\\t" : c ? std::wstring(1, c) : std::wstring();
}

TExportDialogModel::TExportDialogModel(int cmd, const TExportFormat& fmt, const std::wstring& objName,
                                       int checkedAtStart) {
    st_.expCmd = cmd;
    st_.caption = IsData(cmd)           ? L" Quorvane - Table Data Export"
                  : cmd == cmdScriptDdl ? L" Quorvane - Object DDL Export"
                                        : L" Quorvane - Script Table Data";
    st_.saveLog = fmt.saveLog;
    st_.showOutCode = !IsData(cmd);
    st_.outCode = st_.showOutCode && fmt.outToPane;
    st_.outputEnabled = !st_.outCode;
    st_.showFileFormat = st_.showDateTime = st_.showFormatGroup = IsData(cmd);
    st_.showBinary = st_.showControl = IsScript(cmd);
    // A stored format above efJSON falls back to CSV, so the extension and the controls below are
    // derived from a known format.
    st_.format = fmt.outputFmt <= efJSON ? fmt.outputFmt : efCSV;
    if (IsData(cmd)) {
        st_.dateFmt = fmt.dateFmt;
        st_.timeFmt = fmt.timeFmt;
        st_.valueSep = ExportSeparatorText(fmt.valueSep);
        st_.valueDel = ExportSeparatorText(fmt.valueDel);
        st_.incHeaders = fmt.incHeader;
        st_.nullValue = fmt.nullVlaue;
    }
    if (IsScript(cmd)) {
        st_.asHex = fmt.binAsHex;
        st_.batchRows = std::to_wstring(fmt.batchRows);
        st_.insertBatch = fmt.insertBatchDel;
        st_.addComments = fmt.addProgress;
        st_.destDb = int(fmt.dstDBType);
    }
    st_.codePage = fmt.codePage;
    st_.file = fmt.defDir + (cmd == cmdScriptDdl ? L"DDL " : L"") +
               MakeStampedFileName(IsData(cmd) ? ExportFileExt(st_.format) : L"sql", LastNamePart(objName));
    st_.saveSingle = !IsData(cmd) || st_.format == efXLS || st_.format == efXML || st_.format == efJSON;
    // Runs before the first count is set, since it changes saveSingle, which the choice between
    // file and folder depends on. Scripts skip it and keep saveSingle on.
    if (IsData(cmd)) UpdateFormatControls();
    st_.selCount = -1; // the first count always sets the counter and the mode
    SetSelCount(checkedAtStart);
    st_.page = checkedAtStart > 0 ? 1 : 0;
}

void TExportDialogModel::SetSelCount(int n) {
    st_.selCount = n;
    st_.exportEnabled = n > 0;
    st_.counter = CountNoun(n, L"object") + L" selected";
    UpdateFolderMode();
}

void TExportDialogModel::SetSaveSingle(bool on) {
    st_.saveSingle = on;
    UpdateFolderMode();
}

// Ignored for a table data export, which does not offer the code pane; outCode therefore stays
// false there.
void TExportDialogModel::SetOutCode(bool on) {
    if (!st_.showOutCode) return;
    st_.outCode = on;
    st_.outputEnabled = !on;
    UpdateFolderMode();
}

void TExportDialogModel::SetFormat(TExportFileFormat f) {
    if (!st_.fldMode && !st_.file.empty()) {
        const std::wstring ext = ExtOf(st_.file);
        // Cuts the old extension together with its point and adds the new one: "x.csv" has 5
        // characters, 5 - 3 - 1 leaves "x", and JSON makes it "x.json". A name without an
        // extension just gets one added.
        st_.file =
            (ext.empty() ? st_.file : st_.file.substr(0, st_.file.size() - ext.size() - 1)) + L"." + ExportFileExt(f);
    }
    st_.format = f;
    UpdateFormatControls();
    // The new format is already stored here, because a switch back to file mode takes the
    // extension from it.
    UpdateFolderMode();
}

void TExportDialogModel::SetFile(const std::wstring& t) {
    st_.file = t;
    // A script has no format to pick, and in folder mode a point in the name is part of the
    // folder's name, so in both cases only the text is kept.
    if (!IsData(st_.expCmd) || st_.fldMode) return;
    const std::wstring ext = ExtOf(t);
    // Walks the formats by value, which needs efCSV to efJSON to stay consecutive. Without a match
    // the format is left as it was.
    for (int f = efCSV; f <= efJSON; ++f)
        if (!ext.empty() && EqualAsciiText(ext, ExportFileExt(TExportFileFormat(f)))) {
            st_.format = TExportFileFormat(f);
            UpdateFormatControls();
            UpdateFolderMode();
            return;
        }
}

void TExportDialogModel::SetTexts(const std::wstring& dateFmt, const std::wstring& timeFmt,
                                  const std::wstring& valueSep, const std::wstring& valueDel,
                                  const std::wstring& nullValue) {
    st_.dateFmt = dateFmt;
    st_.timeFmt = timeFmt;
    st_.valueSep = valueSep;
    st_.valueDel = valueDel;
    st_.nullValue = nullValue;
}

void TExportDialogModel::SetFlags(bool incHeaders, bool asHex, bool insertBatch, bool addComments) {
    st_.incHeaders = incHeaders;
    st_.asHex = asHex;
    st_.insertBatch = insertBatch;
    st_.addComments = addComments;
}

// Folder mode needs at least two objects, separate files and no code pane. The name is changed
// only when the mode flips: with three objects "x.csv" becomes "x", and back at one object it
// becomes "x.csv" again.
void TExportDialogModel::UpdateFolderMode() {
    const bool fld = st_.selCount >= 2 && !st_.saveSingle && !st_.outCode;
    // Without this return each further change of the count would cut or add another extension.
    if (fld == st_.fldMode) return;
    st_.fldMode = fld;
    st_.outputLabel = fld ? L"Output Folder:" : L"Output File:";
    // An empty box stays empty in both modes; only the label has changed by now.
    if (st_.file.empty()) return;
    if (fld) {
        const std::wstring ext = ExtOf(st_.file);
        if (!ext.empty()) st_.file.resize(st_.file.size() - ext.size() - 1);
    } else {
        st_.file += std::wstring(L".") + (IsData(st_.expCmd) ? ExportFileExt(st_.format) : L"sql");
    }
}

void TExportDialogModel::UpdateFormatControls() {
    // Only CSV uses the chosen separator and delimiter. A header line can be chosen for the three
    // text formats.
    st_.valueSepEnabled = st_.valueDelEnabled = st_.format == efCSV;
    st_.incHeadersEnabled = st_.format == efCSV || st_.format == efTXT || st_.format == efTBL;
    // XML and JSON write one document per table, so like the text formats they give one file
    // per object when several are chosen; only a workbook lets the user choose.
    st_.saveSingle = false;
    st_.saveSingleEnabled = st_.format == efXLS;
}

// Reports the first problem only, in the order file, date format, time format. With the code pane
// the file is not looked at.
TExportDialogModel::TCloseError TExportDialogModel::CheckClose(bool (*canCreate)(const std::wstring&)) const {
    if (!st_.outCode) {
        if (TrimStr(st_.file).empty()) return {L"Enter the file name!", ectFile};
        // A folder is not tested here, just a single output file. A null canCreate skips the test.
        if ((st_.saveSingle || !st_.fldMode) && canCreate && !canCreate(st_.file))
            return {L"Cannot create output file \"" + st_.file + L"\"", ectFile};
    }
    if (IsData(st_.expCmd)) {
        if (st_.dateFmt.empty()) return {L"Enter the date format!", ectDateFormat};
        if (st_.timeFmt.empty()) return {L"Enter the time format!", ectTimeFormat};
    }
    return {};
}

// Writes only the fields that belong to the command, so an export of table data leaves the script
// settings in fmt as they were, and the other way round. The DDL command changes neither group.
std::wstring TExportDialogModel::Apply(TExportFormat& fmt, int objCount) const {
    if (IsData(st_.expCmd)) {
        fmt.dateFmt = st_.dateFmt;
        fmt.timeFmt = st_.timeFmt;
        fmt.timeFFF = TimeFFFOf(st_.timeFmt);
        fmt.valueSep = ExportSeparatorOf(st_.valueSep);
        fmt.valueDel = ExportSeparatorOf(st_.valueDel);
        fmt.incHeader = st_.incHeaders;
        fmt.nullVlaue = st_.nullValue;
        fmt.outputFmt = st_.format;
    } else if (IsScript(st_.expCmd)) {
        fmt.binAsHex = st_.asHex;
        fmt.insertBatchDel = st_.insertBatch;
        fmt.addProgress = st_.addComments;
        const wchar_t* p = st_.batchRows.c_str();
        const uint32_t n = ScanUIntW(p, 0);
        // ScanUIntW moves p past the digits, so a zero at *p means that the whole text was a
        // number. "5x" stops at the "x" and gives 0, as do an empty box and a number too large for
        // an int.
        fmt.batchRows = !st_.batchRows.empty() && *p == 0 && n <= 0x7FFFFFFF ? int(n) : 0;
        fmt.dstDBType = TDbType(st_.destDb);
    }
    fmt.saveLog = st_.saveLog;
    fmt.outToPane = st_.outCode;
    fmt.codePage = st_.codePage;
    // True also for fewer than two objects, whatever the box says; two objects with the box off
    // and no code pane give false.
    fmt.singleFile = st_.saveSingle || st_.outCode || objCount < 2;
    if (st_.outCode) return {};
    // The folder of the output; for a folder itself, the folder that holds it.
    std::wstring dir = UpDir(st_.file, 0);
    // When UpDir finds no folder, the part up to and including the last slash is used. A bare name
    // such as "x.csv" has no slash either and ends with DefaultExportDir.
    if (dir.empty()) {
        const size_t slash = st_.file.find_last_of(L"\\/");
        if (slash != std::wstring::npos) dir = st_.file.substr(0, slash + 1);
    }
    fmt.defDir = dir.empty() ? DefaultExportDir() : dir;
    return st_.file;
}

} // namespace qv
