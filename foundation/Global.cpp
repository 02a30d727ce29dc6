// The product's folders, names and the tool-window notification list.
#include "foundation/Global.h"

#include <vector>

#include "foundation/MySysUtils.h"
#include "foundation/CommandTable.h"

namespace qv {

bool AttachedMode = false;
bool CmdLineMode = false;

const wchar_t* const TaskMarkers[4] = {L"TO DO:", L"TODO:", L"HACK:", L"BUG:"};
const wchar_t* const CmdLineVerbs[16] = {L"dg",     L"ut",  L"fmt", L"ex", L"scs", L"reg", L"unreg", L"xmlimp",
                                         L"xmlexp", L"ukn", L"lg",  L"dc", L"sc",  L"td",  L"fts",   L"stut"};
const wchar_t* const BgProcNames[6] = {
    L"", L"Executing queries", L"Syntax check", L"Query execution plan", L"Canceling active queries", L"Preview Data"};
const int BgProcCmds[6] = {0, cmdExecute, cmdCheckSyntax, cmdExecutionPlan, cmdCancelExecution, cmdShowData};

namespace {

std::wstring gDataDir, gUserVerDir, gScheduleDir, gBackupDir, gCodeRepoDir;
std::vector<HWND> gNotifyWnds;

std::wstring FileNameOf(const std::wstring& path) {
    size_t p = path.find_last_of(L"\\/");
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

bool ExeIs(const wchar_t* name) { return EqualText(FileNameOf(SysSeams().exePath()), name); }

std::wstring WithBackslash(std::wstring dir) {
    if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    return dir;
}

} // namespace

bool IsEditorExe() { return ExeIs(EditorExeName); }
std::wstring GetExeName() { return FileNameOf(SysSeams().exePath()); }
bool IsExtIdeExe() { return ExeIs(ExtIdeExeName); }

std::wstring GetDataDir() {
    if (gDataDir.empty()) {
        std::wstring path = SysSeams().modulePath();
        size_t p = path.find_last_of(L"\\/");
        std::wstring dir = p == std::wstring::npos ? std::wstring() : path.substr(0, p + 1);
        if (!SysSeams().moduleIsLibrary()) dir += DataSubDir;
        gDataDir = dir;
    }
    return gDataDir;
}

std::wstring GetAppDir() {
    std::wstring dir = GetDataDir();
    if (!AttachedMode || CmdLineMode || IsEditorExe()) {
        const size_t cut = std::wstring(DataSubDir).size();
        dir = dir.size() >= cut ? dir.substr(0, dir.size() - cut) : std::wstring();
    }
    return dir;
}

std::wstring GetShortVer() {
    std::wstring v = SysSeams().moduleVersion();
    size_t first = v.find(L'.');
    if (first == std::wstring::npos) return v;
    size_t second = v.find(L'.', first + 1);
    return second == std::wstring::npos ? v : v.substr(0, second);
}

std::wstring GetUserRootDir() {
    // Without an application-data folder the root would otherwise become "Quorvane\" relative
    // to whatever the host's current folder is; the user's own profile folder is stable.
    std::wstring base = SysSeams().appDataDir();
    if (base.empty()) base = SysSeams().userHomeDir();
    return WithBackslash(base) + ProductDirName + L"\\";
}

std::wstring GetUserDir(const std::wstring& sub, std::wstring& cache) {
    if (!cache.empty()) return cache;
    if (AttachedMode && !ExeIs(EditorExeName) && !ExeIs(CmdExeName)) {
        cache = GetDataDir();
        return cache;
    }
    std::wstring path = GetUserRootDir() + sub;
    SysSeams().forceDirs(path);
    cache = path + L"\\";
    return cache;
}

std::wstring GetUserVerDir() { return GetUserDir(GetShortVer(), gUserVerDir); }
std::wstring GetScheduleDir() { return GetUserDir(L"Schedule", gScheduleDir); }
std::wstring GetBackupDir() { return GetUserDir(L"Backup", gBackupDir); }
std::wstring GetCodeRepoDir() {
    // Always the user's own folder, also in API mode: the repository holds the code of every
    // object the user can read, which must not land in a folder other users share.
    if (!gCodeRepoDir.empty()) return gCodeRepoDir;
    const std::wstring path = GetUserRootDir() + L"CodeRepo";
    SysSeams().forceDirs(path);
    gCodeRepoDir = path + L"\\";
    return gCodeRepoDir;
}
std::wstring GetIniFile() { return GetUserVerDir() + IniFileShortName; }

void ResetUserVerDirCache() { gUserVerDir.clear(); }

void ResetFolderCaches() {
    gDataDir.clear();
    gUserVerDir.clear();
    gScheduleDir.clear();
    gBackupDir.clear();
    gCodeRepoDir.clear();
}

void AddNotifyWnd(HWND wnd) { gNotifyWnds.push_back(wnd); }

void RemoveNotifyWnd(HWND wnd) { std::erase(gNotifyWnds, wnd); }

std::intptr_t NotifyWnds(int code, const void* sender) {
    std::intptr_t result = 0;
    // A copy: a window may unregister itself while it answers.
    const std::vector<HWND> wnds = gNotifyWnds;
    for (HWND w : wnds) {
        std::intptr_t r = SysSeams().sendMessage(w, WM_APP_TOOLNOTIFY, static_cast<std::uintptr_t>(code),
                                                 reinterpret_cast<std::intptr_t>(sender));
        if (result == 0) result = r;
    }
    return result;
}

} // namespace qv
