// The few services of the operating system that portable foundation code needs: ANSI
// text, appending to a file, the clock and the locale's date texts, the process and module
// names, the application-data folder, message boxes and the windows the log talks to.
// Portable defaults serve native builds and tests; on Windows the process entry calls
// InstallWin32Seams (foundation/win/Win32Seams.h) once, before LogInit. Tests replace
// single members (for example msgBox with a recorder) and put the old value back.
#pragma once
#include <cstdint>
#include <string>

struct HWND__;
using HWND = HWND__*;

namespace qv {

// Floating-point days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

// The open array of the core library's "LogError" export: items[0..high]. Exported WINAPI, as
// every module that calls it by name declares it (on i686 that is __stdcall).
#if defined(_WIN32) && !defined(_WIN64)
#define QV_EXPORT_API __stdcall
#else
#define QV_EXPORT_API
#endif
using TLogErrorProc = int(QV_EXPORT_API*)(const wchar_t* const* items, int high);

struct TSysSeams {
    // Text in the system ANSI code page (portable default: UTF-8).
    std::string (*wideToAnsi)(const std::wstring& s);
    std::wstring (*ansiToWide)(const std::string& s);
    // Appends bytes with ONE write to a file opened in append mode (created when missing),
    // so that lines of other processes are never overwritten. False when it cannot open.
    bool (*appendToFile)(const std::wstring& path, const std::string& bytes);
    // Creates the folder and all missing parents; true when it exists afterwards.
    bool (*forceDirs)(const std::wstring& path);

    // Now, local time.
    TDateTime (*nowLocal)();
    // A UTC date-time to local time by the current time-zone rules.
    TDateTime (*utcToLocal)(TDateTime utc);
    // The date in the user's default short format, a blank, the time in the default time format.
    std::wstring (*dateTimeText)(TDateTime dt);
    // The locale's time separator (normally ':').
    std::wstring (*timeSeparator)();

    // The process's whole command line, as the system gives it.
    std::wstring (*commandLine)();
    // Full path of the executable; of the module (program or library) holding the foundation.
    std::wstring (*exePath)();
    std::wstring (*modulePath)();
    // True when the foundation was linked into a library rather than a program.
    bool (*moduleIsLibrary)();
    // File version of the module holding the foundation: major.minor.build ("" when none).
    std::wstring (*moduleVersion)();
    // The user's roaming application-data folder without trailing separator; "" when unknown.
    std::wstring (*appDataDir)();
    // A per-user folder that always exists in the file system (the home or profile folder),
    // used when appDataDir is empty; never relative.
    std::wstring (*userHomeDir)();

    // Modal message box owned by the foreground window; returns the button id.
    int (*msgBox)(const std::wstring& text, const std::wstring& caption, unsigned flags);
    // The calling thread's last system error, and the system's text for a code ("" when none).
    std::uint32_t (*lastError)();
    std::wstring (*sysErrorText)(std::uint32_t code);
    // The resident server's window (class, title), 0 when absent; an integer window property.
    HWND (*findWindow)(const std::wstring& cls, const std::wstring& title);
    std::intptr_t (*getWndProp)(HWND wnd, const std::wstring& name);
    // SendMessage with its result.
    std::intptr_t (*sendMessage)(HWND wnd, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
    // PostMessage; false when it could not be queued (no such window, a full queue). Portable
    // default: false.
    bool (*postMessage)(HWND wnd, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
    // The core library's "LogError" export: from the loaded engine library (CoreLibName), else loaded
    // from dataDir; nullptr when missing.
    TLogErrorProc (*findLogErrorProc)(const std::wstring& dataDir);
    // The layout's name of a virtual key (at most 14 characters).
    std::wstring (*vKeyName)(unsigned vk);
    // Milliseconds since the system started, wrapping at 2^32: the clock of key time stamps.
    std::uint32_t (*tickCount)();
    // The crash report of the exception being handled (called inside a catch block), as text
    // to append to a log entry; portable default "".
    std::wstring (*bugReportHeader)();
    // The user's documents folder without trailing separator (the home folder where there is
    // none); "" when unknown.
    std::wstring (*documentsDir)();
    // The language of the user interface (a Windows language identifier); portable default
    // 1033 (English, United States).
    std::uint16_t (*uiLanguage)();
};

// The process-wide seams; never null members.
TSysSeams& SysSeams();
// The portable defaults, for tests that want to restore a member.
const TSysSeams& PortableSysSeams();

} // namespace qv
