// The one place where the system writes its log and shows its own message boxes. Every
// process appends to the same per-user "Quorvane.log"; each line is one append of its own,
// so lines of several processes never overwrite each other. Passwords are masked here,
// before anything is logged, shown or reported, so no caller can forget.
#pragma once
#include <cstdint>
#include <string>
#include "foundation/SysSeams.h"

namespace qv {

enum TErrorHandling : std::uint8_t { ehNormal = 0, ehIgnore = 1, ehSilent = 2, ehSysTray = 3 };

// Message-box flags and button ids (the Win32 values).
namespace mb {
constexpr unsigned Ok = 0x0, OkCancel = 0x1, YesNo = 0x4;
constexpr unsigned IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInfo = 0x40;
constexpr unsigned SystemModal = 0x1000;
constexpr int IdOk = 1, IdYes = 6, IdNo = 7;
} // namespace mb

// Window messages and notice kinds of the resident server's window.
constexpr unsigned WM_APP_SETTARGET = 0x810B;
// The WM_COPYDATA kind a target answers the tray's Target item with: its product menu as text
// (attach/ProductMenu.h), wParam the target's window.
constexpr uintptr_t cdTargetMenu = 0x8120;
constexpr int srvNoticeErrorReport = 10, srvNoticeWarning = 12;

constexpr const wchar_t* TraceLogLevelKey = L"qv:traceloglevel:";
constexpr const wchar_t* TraceMsgLevelKey = L"qv:tracemsglevel:";

// Above 0: "Info: ", "Warning: " and the header are logged; above 5 also question answers.
extern int TraceLogLevel;
// A trace whose level is at most this is also shown in a box.
extern int TraceMsgLevel;
extern TErrorHandling ErrHandling;
extern std::wstring ErrReportEmail, ErrReportProxySrv, ErrReportProxyPort;
// Called once when the exception count passes 100.
using TExcFloodProc = void (*)(const std::wstring& text, const std::wstring& details, bool showBox);
extern TExcFloodProc ExcFloodProc;
// Exception reports so far; -1 once the limit has been passed.
extern int ExcCount;

// The log file; computed on first use from GetUserVerDir. Setting it (hosts that log
// elsewhere, tests) replaces the computed name for the rest of the process.
std::wstring LogFileName();
void SetLogFileName(const std::wstring& fileName);
// Forgets the kept log-file and executable names (tests that change the seams).
void ResetLogNames();

// Appends text (masked) + CR LF in the ANSI code page; drops it silently when the file cannot be opened.
void LogFileAppend(const std::wstring& text);
// date time TAB exe-name TAB text, masked.
void LogWrite(const std::wstring& text);
// The box, owned by the foreground window, system-modal; returns the button id.
int MsgBox(const std::wstring& text, const std::wstring& caption, unsigned flags);

// Logs text; shows it in the trace box when TraceMsgLevel >= level and level != -1.
void Trace(const std::wstring& text, int level = 1);
void TraceTitled(const std::wstring& title, const std::wstring& text, int level = 1);
void ShowInfo(const std::wstring& text);
void ShowWarning(const std::wstring& text);
// Yes or No (mb::IdYes, mb::IdNo).
int AskQuestion(const std::wstring& text);
// Logs "Error: " + text; then by ErrHandling a box (showBox) or the error-report export.
void ShowError(const std::wstring& text, bool showBox = true);
// Exception report with the flood limit (101st calls ExcFloodProc, later ones vanish).
void ShowException(const std::wstring& text, const std::wstring& details = {}, bool showBox = true);
// A system error: code 0 means the calling thread's last error.
void ShowLastError(const std::wstring& text, bool showBox = true, std::uint32_t code = 0);

// Reads the levels from the command line or the resident server's window, writes the
// separator and the header. Called once when the core library is loaded.
void LogInit(bool noServerLookup = false);
// The level a command line gives for key: -1 when the key is absent, else the digit 1-9 after it or 0.
int CmdLineLevel(const std::wstring& cmdLine, const std::wstring& key);
// The header line that LogInit traces (its command line masked).
std::wstring LogHeaderText();

// The message of a failed shell start, for a ShellExecute result (<= 32).
std::wstring ShellExecErrorText(const std::wstring& file, std::intptr_t result);

// Notice (masked) to the resident server's window (wnd 0: look it up); false when there is none.
bool SendToServerWnd(const std::wstring& text, HWND wnd, int kind, std::uintptr_t extra = 0);

// The export LogErrorW: kind 1 box, kind 2 warning balloon of the server, else error report.
void LogErrorWText(const wchar_t* text, int kind);
// The error report's tray part (the export LogError, api/win/ErrorForm's LogErrorRun, shows the
// dialog otherwise): items[0..high] (high 4, or 6 with the host program) are the text, the
// e-mail, a pointer to the TErrorHandling to use (null: ErrHandling), the proxy server and port,
// the host program's file name and version. With ehSysTray and the resident server present the
// fields go to its tray (kind 10, joined by the character 1): 1; else 0 (also for a missing or
// short array).
int LogErrorReport(const wchar_t* const* items, int high);

} // namespace qv
