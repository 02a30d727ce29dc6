#include "attach/TargetTypes.h"

#include "foundation/TextRules.h"

namespace qv {

namespace {

// One row of the kind table: an edit code (ecNone: any code not listed above), a host
// executable (nullptr: any host) and the kind. Rows of one code are tried in order.
struct TTypeRow {
    TEditCode code;
    const wchar_t* exe;
    TTargetType type;
};
constexpr TTypeRow TypeRows[] = {
    {ecLinear, nullptr, tmSqlPlus},
    {ecDimEdit, nullptr, tmDimEdit},
    {ecVsEdit, nullptr, tmVsEdit},
    {ecUcEdit, L"scrivlet_std.exe", tmQVScrivlet},
    {ecActipro, L"toad.exe", tmToad},
    {ecActipro, L"ToadFreeware.exe", tmToad},
    {ecActipro, L"ApexSQLEdit.exe", tmApexEdit},
    {ecAccess, L"msaccess.exe", tmAccess},
    {ecJavaSwt, nullptr, tmEclipse},
    {ecSynMemo, L"toad.exe", tmToadOracle},
    {ecSynMemo, L"ToadFreeware.exe", tmToadOracle},
    {ecWedit, L"pb*.exe", tmPBuilder},
    {ecWxStc, L"notepad++.exe", tmNotepadPP},
    {ecWxStc, L"mysqlworkbench.exe", tmMySQLWB},
    {ecWxStc, L"pgAdmin3.exe", tmPgAdmin},
    {ecUltraEdit, L"uedit32.exe", tmUltraEdit},
    {ecWpfEdit, nullptr, tmWpfEdit},
    {ecSynMemoQV, L"Scrivlet64.exe", tmQVScrivlet},
    {ecSynMemoQV, L"qvExtIDE.exe", tmQVExtIDE},
};
// Hosts that decide the kind for every edit code without a row above.
constexpr TTypeRow OtherRows[] = {
    {ecNone, L"db_tools.exe", tmDbTools},
    {ecNone, L"uedit32.exe", tmUltraEdit},
    {ecNone, L"devenv.exe", tmVsStd},
};

// "pb*.exe": the PowerBuilder executables carry their version in the name (pb105.exe).
bool ExeMatches(const wchar_t* pattern, const std::wstring& exe) {
    std::wstring_view p(pattern);
    size_t star = p.find(L'*');
    if (star == std::wstring_view::npos) return EqualAsciiText(p, exe);
    std::wstring_view head = p.substr(0, star), tail = p.substr(star + 1);
    if (exe.size() < head.size() + tail.size()) return false;
    return EqualAsciiText(head, std::wstring_view(exe).substr(0, head.size())) &&
           EqualAsciiText(tail, std::wstring_view(exe).substr(exe.size() - tail.size()));
}

} // namespace

TTargetType TargetTypeOf(TEditCode code, const std::wstring& exeName, bool apiMode) {
    TTargetType result = tmBase;
    bool listed = false;
    for (const TTypeRow& r : TypeRows) {
        if (r.code != code) continue;
        listed = true;
        if (!r.exe || ExeMatches(r.exe, exeName)) {
            result = r.type;
            break;
        }
    }
    if (!listed)
        for (const TTypeRow& r : OtherRows)
            if (ExeMatches(r.exe, exeName)) {
                result = r.type;
                break;
            }
    if (apiMode && code == ecSynMemoQV) result = tmApiEditor;
    return result;
}

bool IsKeyHookTarget(TTargetType code, TEditCode edCode) {
    switch (code) {
        case tmVsEdit:
        case tmVsStd:
        case tmWpfEdit:
        case tmMySQLWB:
        case tmApiEditor:
            return true;
        default:
            break;
    }
    return edCode == ecActipro || edCode == ecSrcView || edCode == ecWordPad;
}

} // namespace qv
