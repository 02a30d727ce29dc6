#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/tests/SeamsGuard.h"
#include "foundation/win/LogUnitWin.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

namespace {

// A child started by LinesOfSeveralProcessesStayWhole: writes its lines and leaves before
// the test runner starts.
struct TAppendChild {
    TAppendChild() {
        wchar_t file[MAX_PATH], id[16];
        if (!::GetEnvironmentVariableW(L"QV_LOG_CHILD_FILE", file, MAX_PATH) ||
            !::GetEnvironmentVariableW(L"QV_LOG_CHILD_ID", id, 16))
            return;
        InstallWin32Seams();
        SetLogFileName(file);
        for (int i = 0; i < 200; ++i)
            LogFileAppend(std::wstring(L"proc") + id + L" line" + std::to_wstring(i) + L" " + std::wstring(100, L'y'));
        ::ExitProcess(0);
    }
} gAppendChild;

std::vector<std::pair<std::wstring, unsigned>> gBoxes;

class LogUnitWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallWin32Seams();
        gBoxes.clear();
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned flags) {
            gBoxes.emplace_back(text, flags);
            return IDOK;
        };
        SysSeams().findLogErrorProc = [](const std::wstring&) -> TLogErrorProc { return CountReport; };
        reports = 0;
    }
    static inline int reports = 0;
    static int QV_EXPORT_API CountReport(const wchar_t* const*, int) {
        ++reports;
        return 0;
    }
    TSeamsGuard guard_;
    TTempLog log_{"win"};
};

TEST_F(LogUnitWinTest, LineHasLocaleDateTimeAndTheExecutable) {
    Trace(L"hello", 1);
    const std::string text = log_.Read();
    const std::string tail = "\tfoundation_tests.exe\thello\r\n";
    ASSERT_GT(text.size(), tail.size() + 8);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(text.find(' '), std::string::npos) << "date, blank, time: " << text;
}

TEST_F(LogUnitWinTest, MessageBoxesRouteByErrHndl) {
    struct Case {
        TErrorHandling h;
        bool box;
        size_t boxes;
        int reports;
    };
    const Case cases[] = {
        {ehNormal, true, 1, 0}, {ehSilent, true, 0, 0}, {ehIgnore, false, 0, 0}, {ehSilent, false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.h));
        gBoxes.clear();
        reports = 0;
        ErrHandling = c.h;
        ShowError(L"e", c.box);
        EXPECT_EQ(gBoxes.size(), c.boxes);
        EXPECT_EQ(reports, c.reports);
        if (!gBoxes.empty()) {
            EXPECT_EQ(gBoxes[0].second, unsigned(MB_OK | MB_ICONERROR | MB_SYSTEMMODAL));
        }
    }
}

TEST_F(LogUnitWinTest, LastErrorCarriesTheSystemText) {
    ShowLastError(L"Open", true, ERROR_ACCESS_DENIED);
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    ShowLastError(L"Find", true, 0);
    ASSERT_EQ(gBoxes.size(), 2u);
    EXPECT_EQ(gBoxes[0].first.rfind(L"Open: GetLastError = 5\r\n", 0), 0u);
    EXPECT_GT(gBoxes[0].first.size(), std::wstring(L"Open: GetLastError = 5\r\n").size());
    EXPECT_EQ(gBoxes[1].first.rfind(L"Find: GetLastError = 2\r\n", 0), 0u);
}

TEST_F(LogUnitWinTest, FailedShellStartIsReportedInABox) {
    EXPECT_FALSE(ShellExec(nullptr, L"C:\\no\\such\\file.qvtest", L""));
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes[0].first.find(L"\"C:\\no\\such\\file.qvtest\""), std::wstring::npos);
}

TEST_F(LogUnitWinTest, UserFoldersAreAbsoluteWithAndWithoutAppData) {
    for (bool appData : {true, false}) {
        SCOPED_TRACE(appData);
        ResetFolderCaches();
        if (!appData) SysSeams().appDataDir = [] { return std::wstring(); };
        const std::wstring root = GetUserRootDir();
        EXPECT_TRUE(std::filesystem::path(root).is_absolute()) << std::string(root.begin(), root.end());
        EXPECT_EQ(root.substr(root.size() - 9), L"Quorvane\\");
    }
}

TEST_F(LogUnitWinTest, LinesOfSeveralProcessesStayWhole) {
    wchar_t exe[MAX_PATH];
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    ::SetEnvironmentVariableW(L"QV_LOG_CHILD_FILE", log_.Path().wstring().c_str());
    std::vector<HANDLE> procs;
    constexpr int children = 4;
    for (int i = 0; i < children; ++i) {
        ::SetEnvironmentVariableW(L"QV_LOG_CHILD_ID", std::to_wstring(i).c_str());
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring cmd = L"\"" + std::wstring(exe) + L"\"";
        ASSERT_TRUE(::CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        ::CloseHandle(pi.hThread);
        procs.push_back(pi.hProcess);
    }
    ::SetEnvironmentVariableW(L"QV_LOG_CHILD_FILE", nullptr);
    ::SetEnvironmentVariableW(L"QV_LOG_CHILD_ID", nullptr);
    for (HANDLE p : procs) {
        EXPECT_EQ(::WaitForSingleObject(p, 60000), WAIT_OBJECT_0);
        ::CloseHandle(p);
    }
    std::istringstream in(log_.Read());
    std::string line;
    std::map<int, int> next;
    int count = 0;
    while (std::getline(in, line)) {
        int id = -1, n = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "proc%d line%d", &id, &n), 2) << line;
        EXPECT_EQ(n, next[id]++);
        EXPECT_EQ(line.substr(line.size() - 102), " " + std::string(100, 'y') + "\r");
        ++count;
    }
    EXPECT_EQ(count, children * 200);
}

// A "STATIC" window titled like the resident server that records what it is sent.
struct TFakeServer {
    HWND wnd = nullptr;
    static inline WNDPROC oldProc = nullptr;
    static inline std::vector<std::pair<UINT, std::wstring>> got;
    TFakeServer() {
        wnd = ::CreateWindowExW(0, L"STATIC", L"TQuorvaneServer", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        got.clear();
        oldProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                // The server takes the text as a notice; its title stays, so it is found again.
                if (m == WM_SETTEXT) {
                    got.emplace_back(m, std::to_wstring(wp) + L":" + reinterpret_cast<const wchar_t*>(lp));
                    return TRUE;
                }
                if (m == WM_APP_SETTARGET) got.emplace_back(m, std::to_wstring(wp));
                return ::CallWindowProcW(oldProc, w, m, wp, lp);
            })));
    }
    ~TFakeServer() { ::DestroyWindow(wnd); }
};

TEST_F(LogUnitWinTest, LevelsAndNoticesThroughTheServerWindow) {
    TFakeServer server;
    ASSERT_NE(server.wnd, nullptr);
    ::SetPropW(server.wnd, TraceLogLevelKey, reinterpret_cast<HANDLE>(3));
    SysSeams().commandLine = [] { return std::wstring(L"host.exe"); };
    LogInit(false);
    EXPECT_EQ(TraceLogLevel, 3);
    EXPECT_EQ(TraceMsgLevel, 0);
    EXPECT_EQ(log_.Read().find("=========="), std::string::npos) << "no separator while the server runs";
    ::RemovePropW(server.wnd, TraceLogLevelKey);

    EXPECT_TRUE(SendToServerWnd(L"hello", nullptr, 12, 0x42));
    LogErrorWText(L"warn Pwd=xyz;", 2);
    ASSERT_EQ(TFakeServer::got.size(), 3u);
    EXPECT_EQ(TFakeServer::got[0], std::make_pair(UINT(WM_APP_SETTARGET), std::wstring(L"66")));
    EXPECT_EQ(TFakeServer::got[1].second, L"12:hello");
    EXPECT_EQ(TFakeServer::got[2].second, L"12:warn Pwd=********;");
}

LRESULT CALLBACK AnswerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP_TOOLNOTIFY) {
        ::SetWindowLongPtrW(w, GWLP_USERDATA, ::GetWindowLongPtrW(w, GWLP_USERDATA) + 1000);
        return ::GetWindowLongPtrW(w, GWLP_ID);
    }
    return ::DefWindowProcW(w, m, wp, lp);
}

TEST_F(LogUnitWinTest, NotifyWndsAsksEveryRegisteredWindow) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = AnswerProc;
    wc.lpszClassName = L"QvNotifyTestWnd";
    ::RegisterClassW(&wc);
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND first = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD, 0, 0, 1, 1, parent, HMENU(1), nullptr, nullptr);
    HWND second = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD, 0, 0, 1, 1, parent, HMENU(2), nullptr, nullptr);
    ASSERT_TRUE(first && second);
    AddNotifyWnd(first);
    AddNotifyWnd(second);
    EXPECT_EQ(NotifyWnds(1, nullptr), 1);
    EXPECT_EQ(::GetWindowLongPtrW(first, GWLP_USERDATA), 1000);
    EXPECT_EQ(::GetWindowLongPtrW(second, GWLP_USERDATA), 1000) << "asked after a non-zero answer";
    RemoveNotifyWnd(first);
    RemoveNotifyWnd(second);
    ::DestroyWindow(parent);
}

} // namespace

} // namespace qv
