#include "foundation/win/CrashHook.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "LogCapture.h"
#include "TestEquipment.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace {

TBugReport Report(const wchar_t* cls, const wchar_t* msg) {
    TBugReport r;
    r.SetField(L"date/time", L"2026-12-15, 10:00:00");
    r.SetField(L"computer name", L"BOX7");
    r.SetField(L"exception class", cls);
    r.SetField(L"exception message", msg);
    r.SetField(L"user name", L"alice");
    r.SetField(L"registered owner", L"Alice Example");
    r.SetField(L"compiled with", L"gcc");
    r.SetField(L"madExcept version", L"5");
    r.callStack = {L"0000000140001000 +1000 host.exe"};
    return r;
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

TEST(CrashHook, SortsUnhandledExceptionsByClass) {
    struct Case {
        const wchar_t* cls;
        int entries;
        int boxes;
        const char* entry;
    };
    const Case cases[] = {
        {L"EHelpSystemException", 0, 0, nullptr},
        {L"ehelpsystemexception", 0, 0, nullptr},
        {L"EPrinter", 1, 1, "Error: Exception: paper jam"},
        {L"EDuplicateKeyStroke", 1, 1, "Error: Exception: paper jam"},
        {L"EAccessViolation", 1, 0, "Error: Exception: Unhandled\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls, c.cls + std::wcslen(c.cls)));
        TLogCapture log;
        TBugReport r = Report(c.cls, L"paper jam");
        bool handled = false;
        HandleUnhandledException(r, handled);
        EXPECT_TRUE(handled);
        auto entries = log.Entries();
        ASSERT_EQ(entries.size(), std::size_t(c.entries));
        EXPECT_EQ(log.Boxes().size(), std::size_t(c.boxes));
        if (!c.entry) continue;
        const std::string& e = entries[0];
        EXPECT_EQ(e.rfind(c.entry, 0), 0u) << e;
        if (c.boxes) {
            EXPECT_EQ(e, c.entry) << "no report text with the message";
        } else {
            EXPECT_TRUE(Has(e, "exception class")) << e;
            EXPECT_TRUE(Has(e, "paper jam"));
            EXPECT_TRUE(Has(e, "host.exe"));
            for (const char* f : {"date/time", "computer name", "BOX7", "user name", "alice", "registered owner",
                                  "compiled with", "madExcept version"})
                EXPECT_FALSE(Has(e, f)) << f;
        }
    }
}

TEST(CrashHook, ScriptCallbackRunsFirstAndItsFieldMakesTheTitleScript) {
    TLogCapture log;
    std::size_t entriesWhenCalled = 99;
    UnhandledExceptionCallback = [&](TBugReport& r) {
        entriesWhenCalled = log.Entries().size();
        r.SetField(L"script unit", L"MyMacro");
    };
    TBugReport r = Report(L"EScriptError", L"undefined x");
    bool handled = false;
    HandleUnhandledException(r, handled);
    UnhandledExceptionCallback = nullptr;
    EXPECT_EQ(entriesWhenCalled, 0u);
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].rfind("Error: Exception: Script\r\n", 0), 0u);
    EXPECT_TRUE(Has(entries[0], "MyMacro"));

    // A callback that throws still leaves the handler quiet and the report untouched.
    UnhandledExceptionCallback = [](TBugReport&) { throw std::runtime_error("bad callback"); };
    HandleUnhandledException(r, handled);
    UnhandledExceptionCallback = nullptr;
    EXPECT_TRUE(handled);
}

int floodCalls = 0;

TEST(CrashHook, AfterThe101stReportTheFloodProcedureRunsOnceAndLaterReportsVanish) {
    TLogCapture log;
    floodCalls = 0;
    ExcFloodProc = [](const std::wstring&, const std::wstring&, bool) { ++floodCalls; };
    for (int i = 1; i <= 103; ++i) {
        TBugReport r = Report(L"EAccessViolation", L"x");
        bool handled = false;
        HandleUnhandledException(r, handled);
        if (i == 100) {
            EXPECT_EQ(floodCalls, 0);
        }
    }
    EXPECT_EQ(floodCalls, 1);
    EXPECT_EQ(log.Entries().size(), 101u);
}

TEST(CrashHook, ReportOfACaughtExceptionNamesItsClassMessageAndStack) {
    std::wstring header;
    try {
        throw std::out_of_range("index 7 past the end");
    } catch (...) {
        header = GetBugReportHeader();
    }
    EXPECT_EQ(header.rfind(L"\r\n", 0), 0u);
    EXPECT_NE(header.find(L"std::out_of_range"), std::wstring::npos) << std::string(header.begin(), header.end());
    EXPECT_NE(header.find(L"index 7 past the end"), std::wstring::npos);
    EXPECT_NE(header.find(L"foundation_tests.exe"), std::wstring::npos) << "the stack was walked";
    EXPECT_EQ(header.find(L"computer name"), std::wstring::npos);
}

// A real unhandled exception in a process of its own: the hook logs it and ends the process
// without any dialog (which would keep it running past the wait).
TEST(CrashHook, RealUnhandledExceptionsAreLoggedAndEndTheProcessSilently) {
    struct Case {
        const wchar_t* kind;
        DWORD exitCode;
        std::vector<const char*> parts;
    };
    const Case cases[] = {
        {L"av",
         EXCEPTION_ACCESS_VIOLATION,
         {"Error: Exception: Unhandled\r\n", "EAccessViolation", "Write of address", "call stack:"}},
        {L"cpp", 3, {"Error: Exception: Unhandled\r\n", "std::runtime_error", "boom from the crash child"}},
        {L"printer", 3, {"Error: Exception: printer is out of paper"}},
    };
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind, c.kind + std::wcslen(c.kind)));
        const std::wstring logFile =
            std::wstring(tmp) + L"qv_crash_" + c.kind + L"_" + std::to_wstring(::GetCurrentProcessId()) + L".log";
        ::DeleteFileW(logFile.c_str());
        std::wstring cmd = L"\"" + CrashChildExe() + L"\" \"" + logFile + L"\" " + c.kind;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
        DWORD code = 0;
        ::GetExitCodeProcess(pi.hProcess, &code);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
        EXPECT_EQ(code, c.exitCode);
        const std::string text = ReadFileBytes(std::string(logFile.begin(), logFile.end()));
        for (const char* part : c.parts) EXPECT_TRUE(Has(text, part)) << part << "\n" << text;
        if (std::wstring(c.kind) == L"printer") {
            EXPECT_FALSE(Has(text, "call stack:"));
        }
        ::DeleteFileW(logFile.c_str());
    }
}

} // namespace

} // namespace qv
