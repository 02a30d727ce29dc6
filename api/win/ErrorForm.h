// The error dialog and the core library's "LogError" export behind it: the error text, the
// user's steps and e-mail address, what will be sent (exactly the fields, masked), and the
// report posted over HTTPS to the report service (api/ErrorReport.h decides the fields).
//
// One dialog per process. Inside a host it lives on the thread of the first target window: the
// export hands it there with the target's messages WM_APP_CREATEERRORFORM (make it) and
// WM_APP_SHOWERRORFORM (show it modally), which the target manager answers with CreateErrorForm
// and ShowErrorForm; without targets it runs on the caller's thread.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "api/ErrorReport.h"
#include "foundation/LogUnit.h"
#include "foundation/mail/WebPost.h"

namespace qv {

constexpr const wchar_t* kErrorFormClass = L"TfmError";
// Sent to a target window: make the dialog on its thread; show it modally (answered with its
// result).
constexpr UINT WM_APP_CREATEERRORFORM = 0x8112, WM_APP_SHOWERRORFORM = 0x8115;
// Sent to the dialog itself: a hidden dialog shows itself modally (with ErrorFormData); 1.
constexpr UINT WM_APP_SHOWSELF = 0x8105;
// Control ids of the dialog (tests drive it through them).
enum : int {
    idErrMsg = 201,
    idErrSteps,
    idErrEmail,
    idErrRawLink,
    idErrRaw,
    idErrDontAsk,
    idErrReport,
    idErrClose,
};

// What the dialog shows and sends; set by LogErrorRun before the dialog is made or shown.
struct TErrorFormData {
    std::wstring text, email, proxySrv, proxyPort, targetExe, targetVersion;
    TErrorHandling* mode = nullptr; // the mode byte "Don't ask me again" changes; null: ErrHandling
};
TErrorFormData& ErrorFormData();

// The report service setting (a host or an https:// address; empty: the product's own) and a
// PEM file of the authorities to trust instead of the platform's (tests).
std::wstring& ErrorServiceSetting();
std::wstring& ErrorServiceCaFile();
// The first target window of the host, whose thread shows the dialog; null when none. The
// target list installs it.
std::function<HWND()>& ErrorFormHost();

// Makes the dialog, hidden, on this thread when the process has none yet.
void CreateErrorForm();
// Shows the dialog modally on this thread with ErrorFormData (made first when there is none):
// IDOK after a report was sent, IDCANCEL after Close; 0 when it is showing already.
int ShowErrorForm(HWND parent = nullptr);
// The dialog's window while it exists.
HWND ErrorFormWnd();

// The report of data as the dialog would send it (the core library's version, the system's).
TErrorReport ErrorReportOf(const TErrorFormData& data, const std::wstring& steps, bool dontAsk);
// Posts the report to the service; never throws.
TWebPostResult SendErrorReport(const TErrorReport& report, const std::wstring& proxySrv, const std::wstring& proxyPort);

// The export "LogError": items[0..high] are the text, the e-mail, a pointer to the mode byte
// (null: ErrHandling), the proxy server and port, and (high 6) the host program's file name and
// version. ehSysTray with the resident server running: its tray takes the report, 0. ehIgnore:
// 0. ehSilent: the report is sent without a window, once per distinct text, 0. In command-line
// mode (an unattended job) no window ever shows: 0. Otherwise the dialog's result.
// No error window in this process: on where the environment sets QV_UNATTENDED (other than
// "0": a machine where nobody answers a window, such as a test run), off otherwise.
bool& ErrorWindowsOff();
int LogErrorRun(const wchar_t* const* items, int high);

} // namespace qv
