// Shell calls, and the Win32 halves of the file and text units.
#include "foundation/win/MyShellApi.h"

#include <shellapi.h>

#include <cmath>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"

namespace qv {

namespace {

TBrowseForFolderProc gBrowseProc = nullptr;
// The picker's initial folder; the callback reads it when the picker reports it is ready.
std::wstring gBrowseInitialDir;

int CALLBACK BrowseCallback(HWND wnd, UINT msg, LPARAM, LPARAM) {
    if (msg == BFFM_INITIALIZED && !gBrowseInitialDir.empty())
        ::SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(gBrowseInitialDir.c_str()));
    return 0;
}

PIDLIST_ABSOLUTE SystemBrowse(BROWSEINFOW* info) { return ::SHBrowseForFolderW(info); }

// A local date-time as a FILETIME (UTC), by the current zone rules as the system applies
// them to local file times.
bool LocalDateTimeToFileTime(TDateTime local, FILETIME& utc) {
    if (!std::isfinite(local)) return false;
    // 100-ns ticks from 1601-01-01 to 1899-12-30.
    constexpr double kTicksPerDay = 864000000000.0;
    constexpr long long kEpochTicks = 94353120000000000LL;
    long long ticks = kEpochTicks + std::llround(local * kTicksPerDay);
    if (ticks < 0) return false;
    FILETIME lt;
    lt.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
    lt.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ::LocalFileTimeToFileTime(&lt, &utc) != 0;
}

bool Win32SetFileTimes(const std::wstring& name, TDateTime localTime) {
    FILETIME ft;
    if (!LocalDateTimeToFileTime(localTime, ft)) return false;
    HANDLE h = ::CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = ::SetFileTime(h, &ft, &ft, &ft) != 0;
    ::CloseHandle(h);
    return ok;
}

// Characters the code page has no byte for count as lost; so do best-fit stand-ins ("a" for
// "\u00e4"), which change the text as surely, and bytes that read back as another character.
std::string Win32CodePage(const std::wstring& s, unsigned codePage, bool& lossy) {
    if (s.empty()) return {};
    const int len = static_cast<int>(s.size());
    int n = ::WideCharToMultiByte(codePage, 0, s.data(), len, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        lossy = true;
        return {};
    }
    std::string r(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(codePage, 0, s.data(), len, r.data(), n, nullptr, nullptr);
    const int back = ::MultiByteToWideChar(codePage, 0, r.data(), n, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(back > 0 ? back : 0), L'\0');
    if (back > 0) ::MultiByteToWideChar(codePage, 0, r.data(), n, w.data(), back);
    if (w != s) lossy = true;
    return r;
}

} // namespace

void ShellOpenHidden(const std::wstring& fileOrAddress) {
    ::ShellExecuteW(nullptr, L"open", fileOrAddress.c_str(), nullptr, nullptr, SW_HIDE);
}

std::wstring PidlToPath(PCIDLIST_ABSOLUTE pidl) {
    if (!pidl) return {};
    wchar_t buf[MAX_PATH + 1] = {};
    if (!::SHGetPathFromIDListW(pidl, buf)) return {};
    return buf;
}

bool BrowseForFolder(HWND owner, const std::wstring& title, std::wstring& folder) {
    gBrowseInitialDir = folder;
    IMalloc* alloc = nullptr;
    if (FAILED(::SHGetMalloc(&alloc)) || !alloc) {
        folder.clear();
        return false;
    }
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseCallback;
    PIDLIST_ABSOLUTE pidl = (gBrowseProc ? gBrowseProc : SystemBrowse)(&info);
    bool ok = pidl != nullptr;
    if (ok) {
        folder = PidlToPath(pidl);
        if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
        alloc->Free(pidl);
    } else {
        folder.clear();
    }
    alloc->Release();
    return ok;
}

std::wstring GetSpecialFolder(HWND owner, int csidl) {
    wchar_t buf[MAX_PATH + 1] = {};
    if (FAILED(::SHGetFolderPathW(owner, csidl, nullptr, SHGFP_TYPE_CURRENT, buf)) || !buf[0]) return {};
    std::wstring r = buf;
    if (r.back() != L'\\') r += L'\\';
    return r;
}

void SetBrowseForFolderProc(TBrowseForFolderProc proc) { gBrowseProc = proc; }

void InstallMyFileIOWin32() {
    SetFileTimesProc(Win32SetFileTimes);
    SetCodePageEncoder(Win32CodePage);
}

} // namespace qv
