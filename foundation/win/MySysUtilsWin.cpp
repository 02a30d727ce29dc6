// Win32 system utilities.
#include "foundation/win/MySysUtilsWin.h"

#include <commctrl.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace qv {

FARPROC GetDllProc(const std::wstring& moduleName, const std::wstring& folder, const char* procName) {
    HMODULE m = ::GetModuleHandleW(moduleName.c_str());
    if (!m) m = ::LoadLibraryW((folder + moduleName).c_str());
    return m ? ::GetProcAddress(m, procName) : nullptr;
}

std::wstring ModuleFileName(HMODULE module) {
    wchar_t buf[MAX_PATH + 1] = L"";
    DWORD n = ::GetModuleFileNameW(module, buf, MAX_PATH);
    return std::wstring(buf, n);
}

std::wstring ModuleFileNameOf(const wchar_t* name) {
    HMODULE m = ::GetModuleHandleW(name);
    return m ? ModuleFileName(m) : std::wstring();
}

std::wstring ModuleDir(HMODULE module) {
    std::wstring s = ModuleFileName(module);
    CutAfterBackslash(s);
    return s;
}

bool CopyFileTo(const std::wstring& src, const std::wstring& dst, bool overwrite) {
    return ::CopyFileW(src.c_str(), dst.c_str(), overwrite ? FALSE : TRUE) != FALSE;
}

std::wstring ShortPathName(const std::wstring& path) {
    wchar_t buf[260] = L"";
    DWORD n = ::GetShortPathNameW(path.c_str(), buf, 259);
    return n > 0 && n < 259 ? std::wstring(buf, n) : std::wstring();
}

std::wstring GetTempDir() {
    wchar_t buf[MAX_PATH + 1] = L"";
    DWORD n = ::GetTempPathW(MAX_PATH, buf);
    std::wstring s(buf, n <= MAX_PATH ? n : 0);
    if (!s.empty() && s.back() != L'\\') s += L'\\';
    return s;
}

std::wstring GetTempFile(const std::wstring& prefix) {
    wchar_t buf[MAX_PATH + 1] = L"";
    if (!::GetTempFileNameW(GetTempDir().c_str(), prefix.c_str(), 0, buf)) return {};
    return buf;
}

void DevicePathToDos(std::wstring& path) {
    std::vector<std::pair<std::wstring, std::wstring>> drives;
    wchar_t list[512] = L"";
    DWORD n = ::GetLogicalDriveStringsW(511, list);
    for (const wchar_t* p = list; n && n < 512 && *p; p += std::wcslen(p) + 1) {
        std::wstring drive(p);
        if (!drive.empty() && drive.back() == L'\\') drive.pop_back();
        wchar_t device[256] = L"";
        if (::QueryDosDeviceW(drive.c_str(), device, 255)) drives.emplace_back(drive, device);
    }
    DevicePathToDosWith(path, drives);
}

HWND RootWnd(HWND wnd) {
    if (!wnd) wnd = ::GetForegroundWindow();
    for (HWND p = wnd; p; p = ::GetParent(p)) wnd = p;
    return wnd;
}

HWND FindCaptionWnd(HWND wnd) {
    for (HWND w = wnd; w; w = ::GetParent(w)) {
        LONG_PTR style = ::GetWindowLongPtrW(w, GWL_STYLE);
        if ((style & WS_CAPTION) == WS_CAPTION || (style & DS_CONTROL)) return w;
    }
    return wnd;
}

std::wstring GetWndText(HWND wnd, int maxLen) {
    try {
        if (!::IsWindow(wnd)) return {};
        DWORD_PTR len = 0;
        if (!::SendMessageTimeoutW(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 1000, &len) || len == 0) return {};
        if (maxLen > 0 && len > static_cast<DWORD_PTR>(maxLen)) len = maxLen;
        std::vector<wchar_t> buf(len + 1);
        DWORD_PTR got = 0;
        if (!::SendMessageTimeoutW(wnd, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(buf.data()), SMTO_NORMAL, 1000,
                                   &got))
            return {};
        return std::wstring(buf.data(), got <= len ? got : len);
    } catch (...) {
        return {};
    }
}

void GetWndClass(HWND wnd, std::wstring& s) { s = WndClassName(wnd); }

std::wstring WndClassName(HWND wnd) {
    wchar_t buf[256] = L"";
    int n = ::GetClassNameW(wnd, buf, 256);
    return std::wstring(buf, n > 0 ? n : 0);
}

TRect GetWndBounds(HWND wnd) {
    RECT r{};
    HWND parent = ::GetParent(wnd);
    if (!parent) {
        ::GetClientRect(wnd, &r);
        return {0, 0, r.right - r.left, r.bottom - r.top};
    }
    ::GetWindowRect(wnd, &r);
    POINT tl{r.left, r.top};
    ::ScreenToClient(parent, &tl);
    return {tl.x, tl.y, r.right - r.left, r.bottom - r.top};
}

RECT GetClientRectOf(HWND wnd) {
    RECT r{};
    ::GetClientRect(wnd, &r);
    return r;
}

RECT ClientRectToScreen(HWND wnd) {
    RECT r = GetClientRectOf(wnd);
    POINT tl{0, 0};
    ::ClientToScreen(wnd, &tl);
    return {tl.x, tl.y, tl.x + (r.right - r.left) - 1, tl.y + (r.bottom - r.top) - 1};
}

void AddWndStyle(HWND wnd, LONG_PTR bits) {
    LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
    if (style != 0 && (style & bits) == 0) ::SetWindowLongPtrW(wnd, GWL_STYLE, style | bits);
}

bool HasWndStyle(HWND wnd, LONG_PTR bits) { return (::GetWindowLongPtrW(wnd, GWL_STYLE) & bits) == bits; }

std::wstring GetKeyName(LPARAM lParam) {
    wchar_t buf[15] = L"";
    int n = ::GetKeyNameTextW(static_cast<LONG>(lParam | (1 << 25)), buf, 15);
    return std::wstring(buf, n > 0 ? n : 0);
}

std::wstring VKeyName(unsigned vk) {
    return GetKeyName(static_cast<LPARAM>((::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) & 0xFF) << 16));
}

bool IsKeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

unsigned GetShiftFlags() {
    return (IsKeyDown(VK_SHIFT) ? 1u : 0u) | (IsKeyDown(VK_CONTROL) ? 2u : 0u) | (IsKeyDown(VK_MENU) ? 4u : 0u);
}

bool IsCtrlOnly() { return GetShiftFlags() == 2; }
bool IsShiftOnly() { return GetShiftFlags() == 1; }
bool IsLButtonDown() { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

bool AnyKeyDown() {
    BYTE state[256];
    if (!::GetKeyboardState(state)) return false;
    for (BYTE b : state)
        if (b & 0x80) return true;
    return false;
}

bool MatchesHotKey(unsigned key, std::uint16_t word) {
    return (key & 0xFF) == (word & 0xFFu) && static_cast<unsigned>(word >> 8) == GetShiftFlags();
}

namespace {
DWORD WinMajorMinor() {
    // GetVersionEx lies to programs without a manifest; the kernel's own numbers do not.
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    static DWORD cached = [] {
        OSVERSIONINFOW v{};
        v.dwOSVersionInfoSize = sizeof v;
        auto fn = reinterpret_cast<TRtlGetVersion>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
        if (fn && fn(&v) == 0) return (v.dwMajorVersion << 16) | v.dwMinorVersion;
        return DWORD(0);
    }();
    return cached;
}
} // namespace

bool IsWinXP() { return WinMajorMinor() >= 0x00050001; }
bool IsWinVista() { return (WinMajorMinor() >> 16) > 5; }
bool IsWin10() { return (WinMajorMinor() >> 16) > 9; }

std::uint32_t GetFileVer(const wchar_t* file, std::uint32_t& low) {
    low = 0;
    std::wstring path = file ? std::wstring(file) : ModuleFileName(nullptr);
    DWORD dummy = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &dummy);
    if (!size) return 0;
    std::vector<unsigned char> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info || !len)
        return 0;
    low = info->dwFileVersionLS;
    return info->dwFileVersionMS;
}

std::wstring ModuleVerStr(HMODULE module) {
    std::uint32_t low = 0;
    std::wstring path = ModuleFileName(module);
    std::uint32_t high = GetFileVer(path.c_str(), low);
    return std::to_wstring(high >> 16) + L"." + std::to_wstring(high & 0xFFFF) + L"." + std::to_wstring(low >> 16);
}

std::wstring SysTimeToText(const SYSTEMTIME* sysTime, const wchar_t* dateFmt, const wchar_t* timeFmt) {
    SYSTEMTIME now;
    if (!sysTime) {
        ::GetLocalTime(&now);
        sysTime = &now;
    }
    wchar_t date[65] = L"", time[65] = L"";
    bool hasDate = !dateFmt || *dateFmt, hasTime = !timeFmt || *timeFmt;
    if (hasDate) ::GetDateFormatW(LOCALE_USER_DEFAULT, dateFmt ? 0 : DATE_SHORTDATE, sysTime, dateFmt, date, 64);
    if (hasTime) ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, sysTime, timeFmt, time, 64);
    std::wstring s = date;
    if (hasDate && hasTime) s += L" ";
    s += time;
    if (s.size() > 64) s.resize(64);
    return s;
}

namespace {
struct TWaitCursorState {
    HCURSOR wait = nullptr, sqlWait = nullptr, replaced = nullptr;
};
thread_local TWaitCursorState tWait;
} // namespace

void SetWaitCursor(bool on, std::uintptr_t cursor) {
    if (on) {
        HCURSOR c;
        if (cursor == 0) {
            if (!tWait.wait) tWait.wait = ::LoadCursorW(nullptr, IDC_WAIT);
            c = tWait.wait;
        } else if (cursor == 1) {
            if (!tWait.sqlWait) {
                HMODULE own = nullptr;
                ::GetModuleHandleExW(
                    GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                    reinterpret_cast<LPCWSTR>(&SetWaitCursor), &own);
                tWait.sqlWait = ::LoadCursorW(own, MAKEINTRESOURCEW(32762));
            }
            c = tWait.sqlWait;
        } else {
            c = reinterpret_cast<HCURSOR>(cursor);
        }
        ::SetCapture(::GetDesktopWindow());
        tWait.replaced = ::SetCursor(c);
    } else {
        ::ReleaseCapture();
        ::SetCursor(tWait.replaced);
    }
}

int ColorBrightness(std::int32_t color) {
    std::uint32_t rgb = color < 0 ? ::GetSysColor(color & 0xFF) : static_cast<std::uint32_t>(color);
    double r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    return static_cast<int>(std::nearbyint(std::sqrt(0.241 * r * r + 0.691 * g * g + 0.068 * b * b)));
}

std::wstring GuidToText(const GUID& guid) {
    TGuid g;
    static_assert(sizeof g == sizeof guid);
    std::memcpy(&g, &guid, sizeof g);
    return GuidToText(g);
}

std::wstring GetDomainUserName() {
    std::vector<wchar_t> buf(1024);
    // Secur32 is loaded on demand: nothing else of the foundation needs it.
    using TGetUserNameExW = BOOLEAN(WINAPI*)(int format, LPWSTR name, PULONG size);
    constexpr int nameSamCompatible = 2;
    if (HMODULE sec = ::LoadLibraryW(L"secur32.dll")) {
        auto fn = reinterpret_cast<TGetUserNameExW>(reinterpret_cast<void*>(::GetProcAddress(sec, "GetUserNameExW")));
        ULONG n = 1024;
        bool ok = fn && fn(nameSamCompatible, buf.data(), &n);
        ::FreeLibrary(sec);
        if (ok) return std::wstring(buf.data(), n);
    }
    DWORD m = 1024;
    if (::GetUserNameW(buf.data(), &m)) return std::wstring(buf.data(), m > 0 ? m - 1 : 0);
    return {};
}

HWND AddWindowTip(HWND wnd, const wchar_t* text, int maxWidth) {
    HWND tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0,
                                 0, 0, wnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!tip) return nullptr;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = wnd;
    ti.uId = reinterpret_cast<UINT_PTR>(wnd);
    ti.lpszText = const_cast<wchar_t*>(text);
    ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, maxWidth);
    return tip;
}

} // namespace qv
