// The crash-report hook: every exception that nothing in the engine handles is taken over here
// (no dialog of its own inside a host program), sorted into ignored, shown or reported, and
// written to the log with a crash report. The report text is also what boundary guards append
// when they log an exception they caught themselves.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Errors.h" // EAbort

namespace qv {

// One crash report: header fields in order ("exception class", "exception message", ...),
// then the call stack, one frame a line.
struct TBugReport {
    std::vector<std::pair<std::wstring, std::wstring>> header;
    std::vector<std::wstring> callStack;

    // The value of a header field (name ignoring ASCII case); nullptr when absent.
    const std::wstring* Field(const std::wstring& name) const;
    void SetField(const std::wstring& name, const std::wstring& value);
    // Removes the field when present; true when it was.
    bool DeleteField(const std::wstring& name);
    std::wstring ExceptClass() const;
    std::wstring ExceptMessage() const;
    // Header lines "name : value" padded to one column, a blank line, "call stack:" and the frames.
    std::wstring Text() const;
};

// The report of a Win32 exception (the stack walked from its context).
TBugReport CreateBugReport(const EXCEPTION_POINTERS& ep);
// The report of the C++ exception being handled (inside a catch block; the stack is the
// catcher's), or of the current point when none is.
TBugReport CreateBugReport();

// The six header fields that identify the user or machine and never reach a report.
extern const wchar_t* const IdentifyingReportFields[6];
// The report's text without the identifying fields.
std::wstring GetBugReportText(TBugReport report);
// CR LF + GetBugReportText of a report of the exception being handled.
std::wstring GetBugReportHeader();

// Set by the script extension manager while a script runs; called with the report (which it
// may extend, for example with the field "script unit") before an unhandled exception is
// logged, and before a report is appended to an exception logged at a boundary. Empty at start.
extern std::function<void(TBugReport&)> UnhandledExceptionCallback;

// Sorts and logs one unhandled exception; handled is always set to true. Never throws.
//   "EHelpSystemException": nothing; "EPrinter", "EDuplicateKeyStroke": the message with a box;
//   others: "Script" or "Unhandled" with the report, without a box.
void HandleUnhandledException(TBugReport& report, bool& handled);

// The process's unhandled-exception filter and terminate handler: report through
// HandleUnhandledException, then end the process with the exception's code (3 for C++),
// showing nothing. Install from the module's initialisation, remove in its finalisation.
void InstallCrashHook();
void RemoveCrashHook();

} // namespace qv
