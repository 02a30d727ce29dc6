// Log lines, levels, message boxes and the routing of errors by the user's error handling.
#include "foundation/LogUnit.h"

#include <cwchar>
#include <mutex>

#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/PwdMask.h"

namespace qv {

int TraceLogLevel = 0;
int TraceMsgLevel = 0;
TErrorHandling ErrHandling = ehNormal;
std::wstring ErrReportEmail, ErrReportProxySrv, ErrReportProxyPort;
TExcFloodProc ExcFloodProc = nullptr;
int ExcCount = 0;

namespace {

std::mutex gNamesLock;
std::wstring gLogFileName;
std::wstring gExeName;

const std::wstring& ExeName() {
    std::lock_guard<std::mutex> lock(gNamesLock);
    if (gExeName.empty()) {
        std::wstring path = SysSeams().exePath();
        size_t p = path.find_last_of(L"\\/");
        gExeName = p == std::wstring::npos ? path : path.substr(p + 1);
    }
    return gExeName;
}

} // namespace

std::wstring LogFileName() {
    {
        std::lock_guard<std::mutex> lock(gNamesLock);
        if (!gLogFileName.empty()) return gLogFileName;
    }
    std::wstring name = GetUserVerDir() + LogFileShortName;
    std::lock_guard<std::mutex> lock(gNamesLock);
    if (gLogFileName.empty()) gLogFileName = name;
    return gLogFileName;
}

void SetLogFileName(const std::wstring& fileName) {
    std::lock_guard<std::mutex> lock(gNamesLock);
    gLogFileName = fileName;
}

void ResetLogNames() {
    std::lock_guard<std::mutex> lock(gNamesLock);
    gLogFileName.clear();
    gExeName.clear();
}

void LogFileAppend(const std::wstring& text) {
    std::string bytes = SysSeams().wideToAnsi(MaskPasswords(text));
    bytes += "\r\n";
    SysSeams().appendToFile(LogFileName(), bytes);
}

void LogWrite(const std::wstring& text) {
    const TSysSeams& s = SysSeams();
    LogFileAppend(s.dateTimeText(s.nowLocal()) + L"\t" + ExeName() + L"\t" + text);
}

int MsgBox(const std::wstring& text, const std::wstring& caption, unsigned flags) {
    return SysSeams().msgBox(MaskPasswords(text), caption, flags | mb::SystemModal);
}

void Trace(const std::wstring& text, int level) {
    LogWrite(text);
    if (level != -1 && TraceMsgLevel >= level) MsgBox(text, L"Quorvane - Trace", mb::Ok);
}

void TraceTitled(const std::wstring& title, const std::wstring& text, int level) { Trace(title + L": " + text, level); }

void ShowInfo(const std::wstring& text) {
    if (TraceLogLevel > 0) LogWrite(L"Info: " + text);
    MsgBox(text, L"Quorvane - Information", mb::Ok | mb::IconInfo);
}

void ShowWarning(const std::wstring& text) {
    if (TraceLogLevel > 0) LogWrite(L"Warning: " + text);
    MsgBox(text, L"Quorvane - Warning", mb::Ok | mb::IconWarning);
}

int AskQuestion(const std::wstring& text) {
    int res = MsgBox(text, L"Quorvane - Question", mb::YesNo | mb::IconQuestion);
    if (TraceLogLevel > 5) LogWrite(L"Question: " + text + L" Result = " + std::to_wstring(res));
    return res;
}

void ShowError(const std::wstring& text, bool showBox) {
    const std::wstring masked = MaskPasswords(text);
    LogWrite(L"Error: " + masked);
    if (ErrHandling == ehIgnore) return;
    if (showBox) {
        if (ErrHandling != ehSilent) MsgBox(masked, L"Quorvane - Error", mb::Ok | mb::IconError);
        return;
    }
    TLogErrorProc proc = SysSeams().findLogErrorProc(GetDataDir());
    if (!proc) return;
    // The export may store ehSilent through the pointer ("don't ask again").
    const wchar_t* items[5] = {masked.c_str(), ErrReportEmail.c_str(), reinterpret_cast<const wchar_t*>(&ErrHandling),
                               ErrReportProxySrv.c_str(), ErrReportProxyPort.c_str()};
    proc(items, 4);
}

void ShowException(const std::wstring& text, const std::wstring& details, bool showBox) {
    if (ExcCount == -1) return;
    ++ExcCount;
    if (ExcCount > 100) {
        ExcCount = -1;
        if (ExcFloodProc) ExcFloodProc(text, details, showBox);
    }
    std::wstring report = L"Exception: " + text;
    if (!details.empty()) report += L"\r\n" + details;
    ShowError(report, showBox);
}

void ShowLastError(const std::wstring& text, bool showBox, std::uint32_t code) {
    if (code == 0) code = SysSeams().lastError();
    wchar_t hex[16];
    std::swprintf(hex, 16, L"%X", static_cast<unsigned>(code));
    std::wstring report = text + L": GetLastError = " + hex;
    std::wstring sys = SysSeams().sysErrorText(code);
    if (!sys.empty()) report += L"\r\n" + sys;
    ShowError(report, showBox);
}

int CmdLineLevel(const std::wstring& cmdLine, const std::wstring& key) {
    const std::wstring low = LowerStr(cmdLine);
    size_t p = low.find(key);
    if (p == std::wstring::npos) return -1;
    p += key.size();
    if (p < low.size() && low[p] >= L'1' && low[p] <= L'9') return low[p] - L'0';
    return 0;
}

std::wstring LogHeaderText() {
    const TSysSeams& s = SysSeams();
    return L"QV=" + s.moduleVersion() + L"; Exe=" + s.exePath() + L"; Cmd=" + MaskPasswords(s.commandLine()) +
           L"; LogLvl=" + std::to_wstring(TraceLogLevel) + L"; MsgLvl=" + std::to_wstring(TraceMsgLevel) +
           L"; Module=" + s.modulePath();
}

void LogInit(bool noServerLookup) {
    const TSysSeams& s = SysSeams();
    const std::wstring cmd = s.commandLine();
    HWND srv = noServerLookup ? nullptr : s.findWindow(SrvWndClass, SrvWndTitle);
    auto level = [&](const wchar_t* key) {
        int v = CmdLineLevel(cmd, key);
        if (v >= 0) return v;
        return srv ? static_cast<int>(s.getWndProp(srv, key)) : 0;
    };
    TraceLogLevel = level(TraceLogLevelKey);
    TraceMsgLevel = level(TraceMsgLevelKey);
    if (TraceLogLevel > 0 && !srv) LogFileAppend(L"\r\n\r\n" + std::wstring(70, L'='));
    if (TraceLogLevel > 0 || TraceMsgLevel > 0) Trace(LogHeaderText(), 1);
}

std::wstring ShellExecErrorText(const std::wstring& file, std::intptr_t result) {
    const wchar_t* before = L"Can't open ";
    std::wstring after;
    switch (result) {
        case 2:
            before = L"File ";
            after = L" was not found.";
            break;
        case 3:
            before = L"Path ";
            after = L" was not found.";
            break;
        case 5:
            before = L"The operating system denied access to the ";
            after = L".";
            break;
        case 8:
            after = L". There was not enough memory to complete the operation.";
            break;
        case 11:
            before = L"File ";
            after = L" is invalid (non-Win32 .exe or error in .exe image).";
            break;
        case 27:
            after = L". The file name association is incomplete or invalid.";
            break;
        case 31:
            after = L". There is no application associated with the given file name extension.";
            break;
        case 32:
            after = L". DLL was not found.";
            break;
        default:
            after = L". Error code = " + std::to_wstring(result) + L".";
            break;
    }
    return before + (L"\"" + file + L"\"") + after;
}

bool SendToServerWnd(const std::wstring& text, HWND wnd, int kind, std::uintptr_t extra) {
    const TSysSeams& s = SysSeams();
    if (!wnd) wnd = s.findWindow(SrvWndClass, SrvWndTitle);
    if (!wnd) return false;
    if (extra) s.sendMessage(wnd, WM_APP_SETTARGET, extra, 0);
    constexpr unsigned WM_SETTEXT = 0x000C;
    // A balloon is as visible as a box. Masking stops at control characters, so the #1-joined
    // fields of a forwarded error report keep their layout.
    const std::wstring masked = MaskPasswords(text);
    s.sendMessage(wnd, WM_SETTEXT, static_cast<std::uintptr_t>(kind), reinterpret_cast<std::intptr_t>(masked.c_str()));
    return true;
}

void LogErrorWText(const wchar_t* text, int kind) {
    std::wstring t = text ? text : L"";
    if (kind == 1)
        ShowError(MaskPasswords(t), true);
    else if (kind == 2)
        SendToServerWnd(t, nullptr, srvNoticeWarning);
    else
        ShowError(t, false);
}

int LogErrorReport(const wchar_t* const* items, int high) {
    if (!items || high < 4) return 0;
    auto field = [&](int i) { return std::wstring(i <= high && items[i] ? items[i] : L""); };
    const auto* given = reinterpret_cast<const TErrorHandling*>(items[2]);
    const TErrorHandling handling = given ? *given : ErrHandling;
    // Only the tray takes a report: otherwise the error stays in the log its caller wrote (a
    // report that only a box could show would hold a crashing process open until it was closed).
    if (handling != ehSysTray) return 0;
    std::wstring fields = field(0);
    for (int i : {1, 3, 4, 5, 6}) fields += L'\x01' + field(i);
    return SendToServerWnd(fields, nullptr, 10) ? 1 : 0;
}

} // namespace qv
