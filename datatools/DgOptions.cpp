/*
 * Translates between the run options stored in a project and the view that the options frame
 * edits, and holds the texts of its lists. OptionsViewOf and ApplyOptionsView are a pair: an
 * option added to one needs its counterpart in the other. Zero in commitRows or errProcType means
 * "off", which the view splits into a flag and a value.
 */
#include "datatools/DgOptions.h"

#include <algorithm>

#include "foundation/MySysUtils.h"

namespace qv {

const wchar_t* const kBatchRowsItems[10] = {L"100",  L"200",   L"500",   L"1000",  L"2000",
                                            L"5000", L"10000", L"20000", L"50000", L"100000"};
const wchar_t* const kErrStopItems[3] = {L"Any error", L"All rows of a table failed",
                                         L"Stop processing table on error"};
const wchar_t* const kCreateTablesItems[3] = {L"Never", L"Always", L"If not exists"};
const wchar_t* const kInsKindItems[3] = {L"INSERT using Prepared statement", L"Single row INSERT query",
                                         L"Multiple rows INSERT query"};
const wchar_t* const kSqlSizeItems[5] = {L"10", L"100", L"512", L"1024", L"2048"};
const wchar_t* const kDateFormatItems[2] = {L"yyyy-MM-dd", L"dd-MMM-yyyy"};
const wchar_t* const kTimeFormatItems[2] = {L"HH:mm:ss", L"HH:mm:ss.fff"};

namespace {

// Nine digits at most keep std::stoi within int, so it can't throw; a sign or a decimal point
// gives 0 too.
int NumberOr0(const std::wstring& s) {
    const std::wstring t = TrimStr(s);
    if (t.empty() || t.size() > 9) return 0;
    for (wchar_t c : t)
        if (c < L'0' || c > L'9') return 0;
    return std::stoi(t);
}

} // namespace

TDgOptionsView OptionsViewOf(const TdgProject& p) {
    TDgOptionsView v;
    v.commit = p.commitRows > 0;
    // With commit off the view keeps its default text, so switching it on offers a size.
    if (p.commitRows > 0) v.batchRows = std::to_wstring(p.commitRows);
    v.stopProc = p.errProcType > 0;
    // Stored 1 to 3 become list indexes 0 to 2. A stored 7 shows as index 2 and is written back as
    // 3.
    v.errStop = p.errProcType > 0 ? std::clamp(p.errProcType - 1, 0, 2) : 0;
    v.createTables = std::clamp(p.createTbls, 0, 2);
    v.disTrg = p.disTrg;
    v.disCon = p.disCon;
    v.insKind = int(p.insKind);
    v.sqlSize = std::to_wstring(p.maxSQLSize);
    v.dateFormat = p.dateFmt;
    v.timeFormat = p.timeFmt;
    v.codePage = unsigned(p.codePage);
    v.saveLog = p.saveLog;
    v.logFile = p.logFile;
    return v;
}

void ApplyOptionsView(const TDgOptionsView& v, TdgProject& p) {
    p.commitRows = v.commit ? NumberOr0(v.batchRows) : 0;
    p.errProcType = v.stopProc ? v.errStop + 1 : 0;
    p.createTbls = v.createTables;
    p.disTrg = v.disTrg;
    p.disCon = v.disCon;
    p.insKind = TDMLInsertKind(std::clamp(v.insKind, 0, 2));
    p.maxSQLSize = NumberOr0(v.sqlSize);
    p.dateFmt = v.dateFormat;
    p.timeFmt = v.timeFormat;
    p.codePage = int(v.codePage);
    p.saveLog = v.saveLog;
    p.logFile = v.logFile;
}

void AddLogFileChoice(std::vector<std::wstring>& list, const std::wstring& path) {
    if (path.empty() || std::find(list.begin(), list.end(), path) != list.end()) return;
    list.insert(list.begin(), path);
}

} // namespace qv
