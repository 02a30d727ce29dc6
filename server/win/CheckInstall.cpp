#include "server/win/CheckInstall.h"

#include <windows.h>

#include <filesystem>
#include <string>

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/ComClient.h"
#include "foundation/win/MyRegistry.h"
#include "foundation/win/MySysUtilsWin.h"
#include "server/InstallRules.h"
#include "server/win/DiagSourceWin.h"
#include "server/win/SrvManager.h"

namespace qv {

namespace {

void CheckTrace(const std::wstring& text) { TraceTitled(L"Check Installation", text); }

// The build's own names of the hook and core libraries (the 64-bit build installs Quorvane64.dll
// and QuorvanePrefs64.dll in their place).
std::wstring BuildName(const std::wstring& name) {
    if (name == L"Quorvane.dll") return HookLibName;
    if (name == L"QuorvanePrefs.dll") return CoreLibName;
    return name;
}

std::wstring VersionText(uint32_t hi, uint32_t lo) {
    return std::to_wstring(hi >> 16) + L"." + std::to_wstring(hi & 0xFFFF) + L"." + std::to_wstring(lo >> 16);
}

// The Delphi IDE packages of the design-time editor: a registered name that points elsewhere is
// replaced by this installation's package.
void CheckIdePackages(const std::wstring& dataDir) {
    for (const TIdePackageRow& row : IdePackageRows()) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, row.key, 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) continue;
        wchar_t name[1024];
        for (DWORD i = 0;; ++i) {
            DWORD n = 1024;
            if (::RegEnumValueW(key, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            const std::wstring reg(name, n);
            if (reg.find(L"QV_SqlEdit") == std::wstring::npos) continue;
            std::wstring expected = dataDir + row.package;
            if (StartsText(L"file:///", reg)) {
                std::wstring url = L"file:///" + expected;
                for (wchar_t& c : url)
                    if (c == L'\\') c = L'/';
                if (EqualText(url, reg)) break;
            } else if (EqualText(expected, reg)) {
                break;
            }
            ::RegDeleteValueW(key, reg.c_str());
            const wchar_t desc[] = L"Quorvane SQL property editor";
            ::RegSetValueExW(key, expected.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(desc), sizeof(desc));
            CheckTrace(L"IDE package " + reg + L" now " + expected);
            break;
        }
        ::RegCloseKey(key);
    }
}

// The repair question, asked at most once a run: OK repairs (state 1), Cancel leaves it (2).
int AskRepair() {
    return MsgBox(
               L"Quorvane self-integrity check failed!\nProblems detected with add-on installation. Add-on "
               L"registration records in the registry do not \nmatch Quorvane installation folder. As a result, "
               L"Quorvane add-ons are currently unusable.\n\nDo you want to correct this problem?",
               L"Quorvane - Error", mb::OkCancel | mb::IconError) == mb::IdOk
               ? 1
               : 2;
}

void WarnNoRights() {
    ShowWarning(
        L"Unable to register Quorvane Add-On because of insufficient privileges available to the current "
        L"process.To correct this issue, please modify properties of the shortcut Quorvane and tick \"Run as "
        L"Administrator\" check-box.");
}

} // namespace

bool RegisterNetComServer(const std::wstring& assembly, const std::wstring& progId, REFCLSID clsid, int kind,
                          bool force) {
    const std::wstring path = assembly.find_first_of(L"\\/") == std::wstring::npos ? GetDataDir() + assembly : assembly;
    if (!force && IsNetComServerRegistered(path, progId, clsid, kind)) return true;
    const REGSAM view = kind == 2 ? KEY_WOW64_64KEY : 0;
    const std::wstring id = GuidToText(clsid), cls = L"CLSID\\" + id;
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    if (EndsText(name, L".dll")) name.resize(name.size() - 4);
    TMyRegistry reg(HKEY_CLASSES_ROOT);
    bool ok = reg.OpenKey(cls, true, view) && reg.WriteString(L"", progId) && reg.WriteString(L"AppID", id);
    reg.CloseKey();
    ok = reg.OpenKey(cls + L"\\InprocServer32", true, view) && reg.WriteString(L"", L"mscoree.dll") &&
         reg.WriteString(L"CodeBase", path) &&
         reg.WriteString(L"Assembly", name + L", Version=1.0.0.0, Culture=neutral, PublicKeyToken=null") &&
         reg.WriteString(L"Class", progId) &&
         reg.WriteString(L"RuntimeVersion", kind == 0 ? L"v2.0.50727" : L"v4.0.30128") &&
         reg.WriteString(L"ThreadingModel", L"Both") && ok;
    reg.CloseKey();
    ok = reg.OpenKey(cls + L"\\ProgId", true, view) && reg.WriteString(L"", progId) && ok;
    reg.CloseKey();
    ok = reg.OpenKey(progId, true, view) && reg.WriteString(L"", progId) && ok;
    reg.CloseKey();
    ok = reg.OpenKey(progId + L"\\CLSID", true, view) && reg.WriteString(L"", id) && ok;
    reg.CloseKey();
    ::RegDeleteKeyExW(HKEY_CLASSES_ROOT, (cls + L"\\InprocServer32\\1.0.0.0").c_str(), view, 0);
    return ok;
}

bool CheckInstallation(int mode) {
    TraceTitled(L"Server", L"CheckInstallation");
    uint32_t lo = 0;
    const uint32_t hi = GetFileVer(ModuleFileName(nullptr).c_str(), lo);
    const std::wstring dataDir = GetAppDir() + DataSubDir;
    const bool x64 = Is64BitWindows();
    for (const TCheckedModule& m : CheckedModules()) {
        if (m.only64 && !x64) continue;
        const std::wstring name = BuildName(m.name), path = dataDir + name;
        std::error_code ec;
        const bool present = std::filesystem::exists(path, ec);
        if (!present && !m.ours) continue; // an add-in assembly this installation does not have
        uint32_t mlo = 0;
        const uint32_t mhi = present ? GetFileVer(path.c_str(), mlo) : 0;
        if (mhi == hi && mlo == lo) continue;
        CheckTrace(L"DLL \"" + name + L"\" has invalid version.");
        ShowError(L"Quorvane self-integrity check failed!\nWrong version of " + path +
                  L"\n\nThere does seem to be a problem with your Quorvane installation."
                  L"\nTo correct this problem, please close all running programs and re-run Quorvane installation "
                  L"program.");
        return false;
    }
    int state = mode;
    for (const TComClassRow& c : CheckedComClasses()) {
        const std::wstring path = dataDir + c.assembly;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        CLSID clsid{};
        if (::CLSIDFromString(c.clsId, &clsid) != S_OK) continue;
        if (state == 2 || state == 3) continue;
        if (IsNetComServerRegistered(path, c.progId, clsid, c.kind)) continue;
        CheckTrace(std::wstring(L"COM class \"") + c.progId + L"\" is not registered.");
        if (state == 0 && (state = AskRepair()) == 2) continue;
        if (!RegisterNetComServer(path, c.progId, clsid, c.kind, true)) {
            WarnNoRights();
            state = 3;
        }
    }
    const bool result = state != 3;
    if (state == 0 || state == 1) CheckIdePackages(dataDir);
    if (state == 0 || state == 1) {
        // Add-in files that load an assembly of another installation; the question is asked
        // once, and a failed rewrite does not stop the server.
        TDiagSourceWin src;
        if (!CheckAddinManifests(src, dataDir, false)) {
            CheckTrace(L"Add-on files are not associated with the current Quorvane version.");
            if (state == 0) state = AskRepair();
            if (state == 1 && !CheckAddinManifests(src, dataDir, true)) {
                WarnNoRights();
                state = 3;
            }
        }
    }
    const std::wstring drive = dataDir.substr(0, 2) + L"\\";
    if (dataDir.size() > 1 && dataDir[1] == L':' && ::GetDriveTypeW(drive.c_str()) == DRIVE_REMOTE)
        ShowError(
            L"Quorvane should be installed on a local drive. It will not be able to load the required .NET "
            L"assemblies from a non-local drive.");
    if (!result) return false;
    auto ask = [](const std::wstring& q) {
        const int r = ::MessageBoxW(nullptr, q.c_str(), L"Warning", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        return r == IDYES ? 'y' : r == IDCANCEL ? 'c' : 'n';
    };
    const std::wstring ver = VersionText(hi, lo), userDir = GetUserVerDir();
    return CheckDataFile(GetDataDir() + DiagramThemesFileName, userDir + DiagramThemesFileName, ver,
                         L"Database diagram themes", DiagramThemesFileName, ask) &&
           CheckDataFile(GetDataDir() + DTMapFileName, userDir + DTMapFileName, ver, L"Data type mapping",
                         DTMapFileName, ask);
}

} // namespace qv
