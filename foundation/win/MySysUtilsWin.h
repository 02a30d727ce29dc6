// System utilities over Win32: modules, windows, keys, versions, locale
// date texts, the wait cursor and the logon name. Portable ones: foundation/MySysUtilsEx.h.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include "foundation/MySysUtilsEx.h"

namespace qv {

// Modules and files.
// Taken when loaded (by name), else loaded from folder + moduleName and left loaded.
FARPROC GetDllProc(const std::wstring& moduleName, const std::wstring& folder, const char* procName);
std::wstring ModuleFileName(HMODULE module);          // 0: the executable
std::wstring ModuleFileNameOf(const wchar_t* name);   // nullptr: the executable; "" when not loaded
std::wstring ModuleDir(HMODULE module);               // with trailing backslash
std::wstring ShortPathName(const std::wstring& path); // "" when the system cannot give it
std::wstring GetTempDir();                            // with trailing backslash
std::wstring GetTempFile(const std::wstring& prefix); // a new empty file; "" on failure
// NT device path to a path programs can open (network redirector, drive letters).
void DevicePathToDos(std::wstring& path);

// Windows.
HWND RootWnd(HWND wnd); // 0: of the foreground window
HWND FindCaptionWnd(HWND wnd);
std::wstring GetWndText(HWND wnd, int maxLen = 0); // 1000 ms time-outs; "" on any failure
void GetWndClass(HWND wnd, std::wstring& s);
std::wstring WndClassName(HWND wnd);
TRect GetWndBounds(HWND wnd); // left, top, WIDTH, HEIGHT in parent client coordinates
RECT GetClientRectOf(HWND wnd);
// A tooltip window of wnd's own with one tool covering the whole window: text is copied by the
// control, or LPSTR_TEXTCALLBACKW to answer TTN_GETDISPINFOW. 0 when it cannot be made.
HWND AddWindowTip(HWND wnd, const wchar_t* text, int maxWidth);
RECT ClientRectToScreen(HWND wnd);         // inclusive edges
void AddWndStyle(HWND wnd, LONG_PTR bits); // only when style != 0 and none of the bits is set
bool HasWndStyle(HWND wnd, LONG_PTR bits);

// Keys.
std::wstring GetKeyName(LPARAM lParam); // left and right keys not told apart
std::wstring VKeyName(unsigned vk);
bool IsKeyDown(int vk);
unsigned GetShiftFlags(); // 1 Shift, 2 Ctrl, 4 Alt
bool IsCtrlOnly();
bool IsShiftOnly();
bool IsLButtonDown();
bool AnyKeyDown();
bool MatchesHotKey(unsigned key, std::uint16_t word);

// Process memory writes (WriteProcMem, WriteProcPointer) live with the interception code
// that uses them: foundation/win/MyImageHlp.h.

// Versions.
bool IsWinXP();
bool IsWinVista();
bool IsWin10();
// major * 65536 + minor; low = build * 65536 + release; 0 without version information.
std::uint32_t GetFileVer(const wchar_t* file, std::uint32_t& low);
std::wstring ModuleVerStr(HMODULE module);

// Dates and the user interface.
// nullptr sysTime: now; nullptr format: the locale default; "" format: that part left out.
std::wstring SysTimeToText(const SYSTEMTIME* sysTime, const wchar_t* dateFmt, const wchar_t* timeFmt);
// cursor 0: the system wait cursor, 1: the module's SQL-wait cursor (resource 32762), else that handle.
void SetWaitCursor(bool on, std::uintptr_t cursor = 0);
int ColorBrightness(std::int32_t color); // negative: a system colour (low byte)
std::wstring GuidToText(const GUID& guid);
std::wstring GetDomainUserName();

} // namespace qv
