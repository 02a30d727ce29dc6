#include "db/ExportFormat.h"

#include "foundation/MySysUtils.h"

namespace qv {

namespace {
const wchar_t* const kFileFormats[] = {L"CSV", L"TXT", L"TBL", L"XLS", L"XML", L"JSON"};
} // namespace

std::wstring SaveExportFormat(const TExportFormat& f) {
    std::wstring d;
    for (wchar_t c : f.delimiter)
        d += c == L'\t' ? std::wstring(L"\\t") : c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    return std::wstring(L"OutputFmt=") + kFileFormats[f.outputFmt <= efJSON ? f.outputFmt : 0] + L"\r\n" +
           L"SingleFile=" + (f.singleFile ? L"1" : L"0") + L"\r\nOutToPane=" + (f.outToPane ? L"1" : L"0") +
           L"\r\nSaveLog=" + (f.saveLog ? L"1" : L"0") + L"\r\nDelimiter=" + d + L"\r\n";
}

TExportFormat LoadExportFormat(const std::wstring& text, TDbType dbType) {
    TExportFormat f;
    f.dstDBType = dbType;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find_first_of(L"\r\n", from);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(from, end - from);
        from = end + 1;
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        const std::wstring key = TrimStr(line.substr(0, eq)), v = line.substr(eq + 1);
        auto flag = [&](bool& b) {
            if (v == L"0" || v == L"1") b = v == L"1";
        };
        if (EqualText(key, L"OutputFmt")) {
            for (int i = 0; i <= efJSON; ++i)
                if (EqualText(TrimStr(v), kFileFormats[i])) f.outputFmt = TExportFileFormat(i);
        } else if (EqualText(key, L"SingleFile")) {
            flag(f.singleFile);
        } else if (EqualText(key, L"OutToPane")) {
            flag(f.outToPane);
        } else if (EqualText(key, L"SaveLog")) {
            flag(f.saveLog);
        } else if (EqualText(key, L"Delimiter")) {
            std::wstring d;
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i] == L'\\' && i + 1 < v.size()) {
                    d += v[i + 1] == L't' ? L'\t' : v[i + 1];
                    ++i;
                } else {
                    d += v[i];
                }
            }
            if (!d.empty()) f.delimiter = d;
        }
    }
    return f;
}

namespace {

bool StoresBinaryAsHex(TDbType t) { return t == dbSqlServer || t == dbMySql || t == dbSybASE || t == dbSybASA; }

bool DayMonthYearKind(TDbType t) { return t == dbOracle || t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

// The defaults that follow reading: date and time formats of the kind, the comma and, only
// with it, the double quote.
void FillOpenDefaults(TExportFormat& f, TDbType dbType, bool sepRead) {
    if (f.dateFmt.empty()) f.dateFmt = DayMonthYearKind(dbType) ? L"dd-MMM-yyyy" : L"yyyy-MM-dd";
    if (f.timeFmt.empty()) f.timeFmt = L"HH:mm:ss";
    if (!sepRead) {
        f.valueSep = L',';
        if (f.valueDel == 0) f.valueDel = L'"';
    }
}

const wchar_t* YN(bool b) { return b ? L"Y" : L"N"; }

} // namespace

std::wstring ExportFormatToText(const TExportFormat& f) {
    const std::wstring sep = f.valueSep == L'\n' ? std::wstring(L"\\n") : f.valueSep ? std::wstring(1, f.valueSep) : L"";
    const std::wstring del = f.valueDel ? std::wstring(1, f.valueDel) : L"";
    const std::wstring lines[16] = {f.dateFmt, f.timeFmt, L"", L"", YN(f.binAsHex), YN(f.insertBatchDel),
                                    YN(f.addProgress), std::to_wstring(f.batchRows), YN(f.saveLog), f.defDir,
                                    YN(f.outToPane), sep, del, YN(f.incHeader), f.nullVlaue,
                                    std::to_wstring(int(f.outputFmt))};
    std::wstring text;
    for (int i = 0; i < 16; ++i) text += (i ? L"\n" : L"") + lines[i];
    return text;
}

TExportFormat ExportFormatFromText(const std::wstring& text, TDbType dbType) {
    TExportFormat f;
    f.dstDBType = dbType;
    f.binAsHex = StoresBinaryAsHex(dbType);
    f.saveLog = true;
    f.dateFmt.clear();
    f.timeFmt.clear();
    f.valueSep = 0;
    f.valueDel = 0;
    if (text.compare(0, 10, L"OutputFmt=") == 0) {
        // The dialog's own lines: what they hold, the rest from the defaults.
        const TExportFormat dlg = LoadExportFormat(text, dbType);
        f.outputFmt = dlg.outputFmt;
        f.singleFile = dlg.singleFile;
        f.outToPane = dlg.outToPane;
        f.saveLog = dlg.saveLog;
        f.delimiter = dlg.delimiter;
        if (dlg.delimiter.size() == 1 && dlg.delimiter != L",") f.valueSep = dlg.delimiter[0];
        FillOpenDefaults(f, dbType, f.valueSep != 0);
        return f;
    }
    if (text.empty()) {
        f.outToPane = false;
        f.incHeader = false;
        FillOpenDefaults(f, dbType, false);
        return f;
    }
    std::wstring lines[16];
    std::size_t from = 0;
    for (int i = 0; i < 16 && from <= text.size(); ++i) {
        std::size_t end = text.find(L'\n', from);
        if (end == std::wstring::npos) end = text.size();
        lines[i] = text.substr(from, end - from);
        from = end + 1;
    }
    f.dateFmt = lines[0];
    f.timeFmt = lines[1];
    if (!lines[4].empty()) f.binAsHex = lines[4] == L"Y";
    f.insertBatchDel = lines[5] == L"Y";
    f.addProgress = lines[6] == L"Y";
    const wchar_t* p = lines[7].c_str();
    const std::uint32_t rows = ScanUIntW(p, 0);
    f.batchRows = !lines[7].empty() && *p == 0 && rows <= 0x7FFFFFFF ? int(rows) : 1000;
    f.saveLog = lines[8].empty() || lines[8] == L"Y";
    f.defDir = lines[9];
    f.outToPane = lines[10] != L"N";
    f.valueSep = lines[11] == L"\\n" ? L'\n' : lines[11].empty() ? wchar_t(0) : lines[11][0];
    f.valueDel = lines[12].empty() ? wchar_t(0) : lines[12][0];
    f.incHeader = lines[13] != L"N";
    f.nullVlaue = lines[14];
    if (lines[15].size() == 1 && lines[15][0] >= L'0' && lines[15][0] <= L'5')
        f.outputFmt = TExportFileFormat(lines[15][0] - L'0');
    FillOpenDefaults(f, dbType, f.valueSep != 0);
    f.delimiter = std::wstring(1, f.valueSep);
    return f;
}

} // namespace qv
