// Win32 versions of the system seams.
#include "foundation/win/Win32Seams.h"

#include <windows.h>
#include <shlobj.h>

#include <cmath>
#include <vector>

#include "foundation/Global.h"
#include "foundation/win/AutoDispatch.h"
#include "foundation/win/CrashHook.h"
#include "foundation/win/MyShellApi.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/ThreadApartment.h"

namespace qv {

namespace {

std::string WideToAnsi(const std::wstring& s) {
    if (s.empty()) return {};
    int n = ::WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring AnsiToWide(const std::string& s) {
    if (s.empty()) return {};
    int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

// Held around one append. Windows itself moves each FILE_APPEND_DATA write to the end of
// the file atomically, but Wine does not always (lines of parallel processes were seen
// overwritten there), so the writers of one user also take turns. A writer that cannot get
// the mutex within two seconds writes anyway: a log line is never worth a hang.
class TAppendTurn {
public:
    TAppendTurn() : mutex_(::CreateMutexW(nullptr, FALSE, L"Local\\Quorvane.LogAppend")) {
        if (mutex_) {
            DWORD w = ::WaitForSingleObject(mutex_, 2000);
            owned_ = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
        }
    }
    ~TAppendTurn() {
        if (owned_) ::ReleaseMutex(mutex_);
        if (mutex_) ::CloseHandle(mutex_);
    }
    TAppendTurn(const TAppendTurn&) = delete;
    TAppendTurn& operator=(const TAppendTurn&) = delete;

private:
    HANDLE mutex_;
    bool owned_ = false;
};

bool AppendToFile(const std::wstring& path, const std::string& bytes) {
    if (path.empty()) return false;
    TAppendTurn turn;
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the current end of the
    // file, never to a position this process computed earlier.
    HANDLE h = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
    return ok && written == bytes.size();
}

TDateTime FromSystemTime(const SYSTEMTIME& st) {
    try {
        return EncodeDate(st.wYear, st.wMonth, st.wDay) +
               EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    } catch (const EDateConvertError&) {
        return 0;
    }
}

SYSTEMTIME ToSystemTime(TDateTime dt) {
    int y, m, d, h, n, s, ms;
    DecodeDateTime(dt, y, m, d, h, n, s, ms);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(n);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    return st;
}

TDateTime NowLocal() {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return FromSystemTime(st);
}

TDateTime UtcToLocalWin(TDateTime utc) {
    SYSTEMTIME u = ToSystemTime(utc), l;
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &u, &l)) return utc;
    return FromSystemTime(l);
}

std::wstring DateTimeText(TDateTime dt) {
    SYSTEMTIME st = ToSystemTime(dt);
    wchar_t date[64] = L"", time[64] = L"";
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 64);
    ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 64);
    return std::wstring(date) + L" " + time;
}

std::wstring TimeSeparator() {
    wchar_t buf[8] = L"";
    return ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, buf, 8) > 0 ? buf : L":";
}

std::wstring ModuleName(HMODULE module) {
    std::vector<wchar_t> buf(32768);
    DWORD n = ::GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
    return std::wstring(buf.data(), n);
}

HMODULE OwnModule() {
    HMODULE m = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&OwnModule), &m);
    return m;
}

std::wstring ModuleVersion() {
    std::wstring path = ModuleName(OwnModule());
    DWORD dummy = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &dummy);
    if (size) {
        std::vector<unsigned char> data(size);
        VS_FIXEDFILEINFO* info = nullptr;
        UINT len = 0;
        if (::GetFileVersionInfoW(path.c_str(), 0, size, data.data()) &&
            ::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) && info && len) {
            return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." +
                   std::to_wstring(LOWORD(info->dwFileVersionMS)) + L"." +
                   std::to_wstring(HIWORD(info->dwFileVersionLS));
        }
    }
    // Test programs and tools carry no version resource: the product's own version.
    return PortableSysSeams().moduleVersion();
}

std::wstring ShellFolder(int csidl) {
    wchar_t buf[MAX_PATH] = L"";
    return SUCCEEDED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf)) ? buf : L"";
}

std::wstring UserHomeDir() {
    std::wstring dir = ShellFolder(CSIDL_PROFILE);
    if (!dir.empty()) return dir;
    wchar_t buf[MAX_PATH] = L"";
    DWORD n = ::GetEnvironmentVariableW(L"USERPROFILE", buf, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return buf;
    n = ::GetTempPathW(MAX_PATH, buf);
    std::wstring tmp(buf, n < MAX_PATH ? n : 0);
    while (!tmp.empty() && tmp.back() == L'\\') tmp.pop_back();
    return tmp;
}

int MsgBoxWin(const std::wstring& text, const std::wstring& caption, unsigned flags) {
    return ::MessageBoxW(::GetForegroundWindow(), text.c_str(), caption.c_str(), flags);
}

std::wstring SysErrorText(std::uint32_t code) {
    wchar_t buf[1024] = L"";
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf, 1024,
                               nullptr);
    std::wstring s(buf, n);
    while (!s.empty() && (s.back() == L'\r' || s.back() == L'\n' || s.back() == L' ')) s.pop_back();
    return s;
}

TLogErrorProc FindLogErrorProc(const std::wstring& dataDir) {
    HMODULE m = ::GetModuleHandleW(CoreLibName);
    if (!m) m = ::LoadLibraryW((dataDir + CoreLibName).c_str());
    if (!m) return nullptr;
    return reinterpret_cast<TLogErrorProc>(reinterpret_cast<void*>(::GetProcAddress(m, "LogError")));
}

std::wstring VKeyNameWin(unsigned vk) {
    LONG lParam = static_cast<LONG>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16) | (1 << 25);
    wchar_t buf[15] = L"";
    int n = ::GetKeyNameTextW(lParam, buf, 15);
    return std::wstring(buf, n > 0 ? n : 0);
}

// Entered once per thread; a thread already in another apartment keeps it and leaves nothing.
void ComThreadApartment(bool end) {
    static thread_local bool entered = false; // trivially destroyed: never pins the module
    if (!end) {
        entered = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    } else if (entered) {
        ::CoUninitialize();
        entered = false;
    }
}

const TSysSeams kWin32 = {
    WideToAnsi,
    AnsiToWide,
    AppendToFile,
    [](const std::wstring& p) { return PortableSysSeams().forceDirs(p); },
    NowLocal,
    UtcToLocalWin,
    DateTimeText,
    TimeSeparator,
    [] { return std::wstring(::GetCommandLineW()); },
    [] { return ModuleName(nullptr); },
    [] { return ModuleName(OwnModule()); },
    [] { return OwnModule() != ::GetModuleHandleW(nullptr); },
    ModuleVersion,
    [] { return ShellFolder(CSIDL_APPDATA); },
    UserHomeDir,
    MsgBoxWin,
    []() -> std::uint32_t { return ::GetLastError(); },
    SysErrorText,
    [](const std::wstring& cls, const std::wstring& title) { return ::FindWindowW(cls.c_str(), title.c_str()); },
    [](HWND wnd, const std::wstring& name) { return reinterpret_cast<std::intptr_t>(::GetPropW(wnd, name.c_str())); },
    [](HWND wnd, unsigned msg, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
        return ::SendMessageW(wnd, msg, w, l);
    },
    [](HWND wnd, unsigned msg, std::uintptr_t w, std::intptr_t l) { return ::PostMessageW(wnd, msg, w, l) != 0; },
    FindLogErrorProc,
    VKeyNameWin,
    []() -> std::uint32_t { return ::GetTickCount(); },
    GetBugReportHeader,
    [] { return ShellFolder(CSIDL_PERSONAL); },
    []() -> std::uint16_t { return ::GetUserDefaultUILanguage(); },
};

} // namespace

const TSysSeams& Win32SysSeams() { return kWin32; }

void InstallWin32Seams() {
    SysSeams() = kWin32;
    ThreadApartment() = ComThreadApartment;
    AutoObjectFactory() = CreateDispatchObject;
    // Files' creation times and every Windows code page of the exports come with the seams.
    InstallMyFileIOWin32();
}

} // namespace qv
