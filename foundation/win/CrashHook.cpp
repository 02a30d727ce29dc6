// Crash reports of our own: the exception's class, message and address, and the call stack
// walked with the system's debug-help library. Nothing here shows a window.
#include "foundation/win/CrashHook.h"

#include <dbghelp.h>

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextRules.h"

namespace qv {

const wchar_t* const IdentifyingReportFields[6] = {L"computer name", L"user name",         L"registered owner",
                                                   L"compiled with", L"madExcept version", L"date/time"};

std::function<void(TBugReport&)> UnhandledExceptionCallback;

namespace {

bool SameTextW(const std::wstring& a, const std::wstring& b) { return EqualAsciiText(a, b); }

std::wstring Hex(std::uint64_t v, int digits) {
    wchar_t buf[24];
    std::swprintf(buf, 24, L"%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

constexpr int PtrDigits = sizeof(void*) * 2;

// Exception messages are UTF-8 when they are valid UTF-8, else ANSI.
std::wstring NarrowToWide(const std::string& s) {
    if (s.empty()) return {};
    UINT cp = CP_UTF8;
    int n = ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, s.data(), int(s.size()), nullptr, 0);
    if (n <= 0) {
        cp = CP_ACP;
        n = ::MultiByteToWideChar(cp, 0, s.data(), int(s.size()), nullptr, 0);
    }
    std::wstring w(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(cp, cp == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, s.data(), int(s.size()), w.data(), n);
    return w;
}

std::wstring ModuleOf(std::uintptr_t address, std::uintptr_t* base = nullptr) {
    HMODULE mod = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCWSTR>(address), &mod))
        return {};
    if (base) *base = reinterpret_cast<std::uintptr_t>(mod);
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(mod, path, MAX_PATH);
    std::wstring p = path;
    std::size_t slash = p.find_last_of(L"\\/");
    return slash == std::wstring::npos ? p : p.substr(slash + 1);
}

std::mutex& DbgHelpLock() {
    static std::mutex m; // the debug-help library is not thread-safe
    return m;
}

void WalkStack(CONTEXT ctx, std::vector<std::wstring>& frames) {
    std::lock_guard<std::mutex> guard(DbgHelpLock());
    HANDLE process = ::GetCurrentProcess();
    static bool symInited = false;
    if (!symInited) {
        ::SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_FAIL_CRITICAL_ERRORS);
        symInited = ::SymInitializeW(process, nullptr, TRUE) != FALSE;
    }
    STACKFRAME64 frame{};
#if defined(__x86_64__)
    const DWORD machine = IMAGE_FILE_MACHINE_AMD64;
    frame.AddrPC.Offset = ctx.Rip;
    frame.AddrStack.Offset = ctx.Rsp;
    frame.AddrFrame.Offset = ctx.Rbp;
#else
    const DWORD machine = IMAGE_FILE_MACHINE_I386;
    frame.AddrPC.Offset = ctx.Eip;
    frame.AddrStack.Offset = ctx.Esp;
    frame.AddrFrame.Offset = ctx.Ebp;
#endif
    frame.AddrPC.Mode = frame.AddrStack.Mode = frame.AddrFrame.Mode = AddrModeFlat;
    for (int i = 0; i < 64; ++i) {
        if (!::StackWalk64(machine, process, ::GetCurrentThread(), &frame, &ctx, nullptr, ::SymFunctionTableAccess64,
                           ::SymGetModuleBase64, nullptr))
            break;
        const std::uint64_t pc = frame.AddrPC.Offset;
        if (pc == 0) break;
        std::uintptr_t base = 0;
        std::wstring line = Hex(pc, PtrDigits);
        std::wstring mod = ModuleOf(static_cast<std::uintptr_t>(pc), &base);
        if (!mod.empty()) line += L" +" + Hex(pc - base, 1) + L" " + mod;
        alignas(SYMBOL_INFOW) char buf[sizeof(SYMBOL_INFOW) + 256 * sizeof(wchar_t)] = {};
        auto* sym = reinterpret_cast<SYMBOL_INFOW*>(buf);
        sym->SizeOfStruct = sizeof(SYMBOL_INFOW);
        sym->MaxNameLen = 255;
        DWORD64 disp = 0;
        if (symInited && ::SymFromAddrW(process, pc, &disp, sym))
            line += L" " + std::wstring(sym->Name) + L" + 0x" + Hex(disp, 1);
        frames.push_back(line);
    }
}

struct TCodeName {
    DWORD code;
    const wchar_t* cls;
    const wchar_t* text;
};
const TCodeName CodeNames[] = {
    {EXCEPTION_ACCESS_VIOLATION, L"EAccessViolation", L"Access violation"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, L"EDivByZero", L"Division by zero"},
    {EXCEPTION_INT_OVERFLOW, L"EIntOverflow", L"Integer overflow"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, L"EZeroDivide", L"Floating point division by zero"},
    {EXCEPTION_FLT_OVERFLOW, L"EOverflow", L"Floating point overflow"},
    {EXCEPTION_FLT_INVALID_OPERATION, L"EInvalidOp", L"Invalid floating point operation"},
    {EXCEPTION_STACK_OVERFLOW, L"EStackOverflow", L"Stack overflow"},
    {EXCEPTION_PRIV_INSTRUCTION, L"EPrivilege", L"Privileged instruction"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, L"EExternalException", L"Illegal instruction"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, L"ERangeError", L"Array bounds exceeded"},
};

void AddCommonFields(TBugReport& r) {
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    r.SetField(L"executable", exe);
    r.SetField(L"process id", std::to_wstring(::GetCurrentProcessId()));
    r.SetField(L"thread id", std::to_wstring(::GetCurrentThreadId()));
}

} // namespace

// ---- TBugReport -----------------------------------------------------------------------------

const std::wstring* TBugReport::Field(const std::wstring& name) const {
    for (const auto& f : header)
        if (SameTextW(f.first, name)) return &f.second;
    return nullptr;
}

void TBugReport::SetField(const std::wstring& name, const std::wstring& value) {
    for (auto& f : header)
        if (SameTextW(f.first, name)) {
            f.second = value;
            return;
        }
    header.emplace_back(name, value);
}

bool TBugReport::DeleteField(const std::wstring& name) {
    for (auto it = header.begin(); it != header.end(); ++it)
        if (SameTextW(it->first, name)) {
            header.erase(it);
            return true;
        }
    return false;
}

std::wstring TBugReport::ExceptClass() const {
    const std::wstring* v = Field(L"exception class");
    return v ? *v : std::wstring();
}

std::wstring TBugReport::ExceptMessage() const {
    const std::wstring* v = Field(L"exception message");
    return v ? *v : std::wstring();
}

std::wstring TBugReport::Text() const {
    std::size_t width = 0;
    for (const auto& f : header) width = std::max(width, f.first.size());
    std::wstring text;
    for (const auto& f : header) {
        text += f.first + std::wstring(width - f.first.size(), L' ') + L" : ";
        // A value with line breaks keeps its later lines under the value column.
        for (wchar_t c : f.second) {
            text += c;
            if (c == L'\n') text += std::wstring(width + 3, L' ');
        }
        text += L"\r\n";
    }
    text += L"\r\ncall stack:\r\n";
    for (const auto& frame : callStack) text += L"  " + frame + L"\r\n";
    return text;
}

// ---- Creating reports ----------------------------------------------------------------------

TBugReport CreateBugReport(const EXCEPTION_POINTERS& ep) {
    TBugReport r;
    const EXCEPTION_RECORD& rec = *ep.ExceptionRecord;
    const wchar_t* cls = L"EExternalException";
    std::wstring msg = L"External exception " + Hex(rec.ExceptionCode, 8);
    for (const TCodeName& c : CodeNames)
        if (c.code == rec.ExceptionCode) {
            cls = c.cls;
            msg = c.text;
        }
    const auto addr = reinterpret_cast<std::uintptr_t>(rec.ExceptionAddress);
    std::wstring mod = ModuleOf(addr);
    msg += L" at address " + Hex(addr, PtrDigits) + (mod.empty() ? L"" : L" in module '" + mod + L"'");
    if (rec.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && rec.NumberParameters >= 2) {
        const ULONG_PTR kind = rec.ExceptionInformation[0];
        msg += std::wstring(kind == 1   ? L". Write"
                            : kind == 8 ? L". Execution"
                                        : L". Read") +
               L" of address " + Hex(rec.ExceptionInformation[1], PtrDigits);
    }
    msg += L".";
    r.SetField(L"exception class", cls);
    r.SetField(L"exception message", msg);
    r.SetField(L"exception code", Hex(rec.ExceptionCode, 8));
    r.SetField(L"exception address", Hex(addr, PtrDigits) + (mod.empty() ? L"" : L" " + mod));
    AddCommonFields(r);
    if (ep.ContextRecord) WalkStack(*ep.ContextRecord, r.callStack);
    return r;
}

// The product's classes are reported by their own names, without the product's namespace:
// the handling rules below and the people reading reports know them as "EPrinter".
static std::wstring ReportedClassName(std::wstring cls) {
    const std::wstring own = L"qv::";
    if (cls.compare(0, own.size(), own) == 0) cls.erase(0, own.size());
    return cls;
}

TBugReport CreateBugReport() {
    TBugReport r;
    if (std::exception_ptr current = std::current_exception()) {
        std::wstring cls = L"unknown";
        if (const std::type_info* type = abi::__cxa_current_exception_type()) {
            int status = 0;
            std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                        std::free);
            cls = ReportedClassName(NarrowToWide(status == 0 && name ? name.get() : type->name()));
        }
        std::wstring msg;
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            msg = ExceptionText(e);
        } catch (...) {
            // seam-check: allow empty-catch — an exception of no std type has no message: the report names its class
            // only.
        }
        r.SetField(L"exception class", cls);
        r.SetField(L"exception message", msg);
    }
    AddCommonFields(r);
    CONTEXT ctx{};
    ::RtlCaptureContext(&ctx);
    WalkStack(ctx, r.callStack);
    return r;
}

std::wstring GetBugReportText(TBugReport report) {
    for (const wchar_t* f : IdentifyingReportFields) report.DeleteField(f);
    return report.Text();
}

std::wstring GetBugReportHeader() {
    try {
        // a report logged at a boundary passes the hook too (a script run adds its unit)
        TBugReport report = CreateBugReport();
        if (UnhandledExceptionCallback) UnhandledExceptionCallback(report);
        return L"\r\n" + GetBugReportText(report);
    } catch (...) {
        return L"\r\n";
    }
}

// ---- Handling ------------------------------------------------------------------------------

void HandleUnhandledException(TBugReport& report, bool& handled) {
    handled = true;
    try {
        const std::wstring cls = report.ExceptClass();
        if (SameTextW(cls, L"EHelpSystemException")) return;
        if (SameTextW(cls, L"EPrinter") || SameTextW(cls, L"EDuplicateKeyStroke")) {
            ShowException(report.ExceptMessage(), {}, true);
            return;
        }
        if (UnhandledExceptionCallback) UnhandledExceptionCallback(report);
        const wchar_t* title = report.Field(L"script unit") ? L"Script" : L"Unhandled";
        // A crashing process is logged and ends: the error dialog may not hold it open (the
        // tray and the silent report still take the report).
        const TErrorHandling was = ErrHandling;
        if (was == ehNormal) ErrHandling = ehIgnore;
        ShowException(title, GetBugReportText(report), false);
        ErrHandling = was;
    } catch (...) {
        // seam-check: allow empty-catch — the handler is the last stop: nothing may leave it.
    }
}

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER gPrevFilter = nullptr;
std::terminate_handler gPrevTerminate = nullptr;
bool gInstalled = false;
std::atomic<int> gReporting{0};

// The C++ runtime of this toolchain raises its throws as Win32 exceptions with these codes and
// relies on the top-level filter to let an uncaught one continue into std::terminate.
bool IsCxxThrow(DWORD code) { return (code & 0xF0FFFFFF) == 0x20474343; }

[[noreturn]] void EndProcess(UINT code) {
    ::TerminateProcess(::GetCurrentProcess(), code);
    std::_Exit(int(code));
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* ep) {
    if (ep && ep->ExceptionRecord && IsCxxThrow(ep->ExceptionRecord->ExceptionCode))
        return gPrevFilter ? gPrevFilter(ep) : EXCEPTION_CONTINUE_SEARCH;
    // A crash while reporting a crash ends the process at once.
    if (gReporting.fetch_add(1) == 0 && ep) {
        TBugReport report = CreateBugReport(*ep);
        bool handled = false;
        HandleUnhandledException(report, handled);
    }
    EndProcess(ep && ep->ExceptionRecord ? ep->ExceptionRecord->ExceptionCode : 1);
}

[[noreturn]] void CrashTerminate() {
    if (gReporting.fetch_add(1) == 0) {
        TBugReport report = CreateBugReport();
        if (report.ExceptClass().empty()) report.SetField(L"exception class", L"std::terminate");
        bool handled = false;
        HandleUnhandledException(report, handled);
    }
    EndProcess(3);
}

} // namespace

void InstallCrashHook() {
    if (gInstalled) return;
    gInstalled = true;
    gPrevFilter = ::SetUnhandledExceptionFilter(CrashFilter);
    gPrevTerminate = std::set_terminate(CrashTerminate);
}

void RemoveCrashHook() {
    if (!gInstalled) return;
    gInstalled = false;
    ::SetUnhandledExceptionFilter(gPrevFilter);
    std::set_terminate(gPrevTerminate);
}

} // namespace qv
