// F5 and the plan command of a target whose stored connection fails: nothing runs, the Messages
// pane says so with the client's own reason (a library that cannot be loaded, the ODBC driver
// manager's text, the driver manager that is not there at all), and no summary claims that the
// commands completed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbUnit.h"
#include "exec/worker/BgWorker.h"
#include "exec/worker/ExecDisplay.h"
#include "exec/worker/win/SyntaxPan.h"
#include "exec/worker/win/TableShowWin.h"
#include "attach/TargetCompletion.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/Win32Seams.h"
#include "foundation/tests/TestFiles.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

struct TBrokenConn {
    const char* name;
    TDbType dbType;
    TDcType dcType;
    const wchar_t* library; // the stored connection's library (ODBC: its driver)
    const wchar_t* reason;  // what the Messages pane quotes of the client
    bool noDriverManager;   // run in a child of this program whose Wine finds no ODBC driver manager
};

// Wine's odbc32 takes the system's driver manager from this variable when it is set: a name that
// does not exist is a machine without one, as a new user's was.
constexpr const char* kDriverManagerVar = "LIB_ODBC_DRIVER_MANAGER";

const TBrokenConn kBroken[] = {
    {"MissingLibpq", dbPostgre, dcPgLib, L"Z:\\nowhere-qv\\libpq.dll", L"Can't find Z:\\nowhere-qv\\libpq.dll: ",
     false},
    {"UnknownOdbcDriver", dbSqlite, dcOdbc, L"No Such Driver Qv",
     L"[unixODBC][Driver Manager]Can't open lib 'No Such Driver Qv'", false},
    {"NoDriverManager", dbSqlite, dcOdbc, L"SQLite3", L"The ODBC driver manager cannot be used: ", true},
};

// Runs this one test in a child of the program whose Wine finds no driver manager; the child's
// exit code (0 when it passed, -1 when it could not be started or did not end in time). Wine
// hands a new Windows process its parent's Unix environment, whatever the Windows one says, so
// the child is started through the Unix shell (Wine runs a Unix program as such), which sets the
// variable, runs the program under Wine's loader and writes its exit code into a file: a Unix
// program's handle cannot be waited for.
int RunInChildWithoutDriverManager(const fs::path& dir) {
    wchar_t exe[MAX_PATH * 2] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
    auto unixPath = [](std::wstring p) {
        if (p.size() > 2 && (p[0] == L'Z' || p[0] == L'z') && p[1] == L':') p = p.substr(2); // drive Z: is the root
        for (wchar_t& c : p)
            if (c == L'\\') c = L'/';
        return p;
    };
    const testing::TestInfo* me = testing::UnitTest::GetInstance()->current_test_info();
    const std::wstring filter = DecodeUtf8(std::string(me->test_suite_name()) + "." + me->name());
    const fs::path result = dir / "child-exit-code";
    fs::remove(result);
    const wchar_t* loader = sizeof(void*) == 8 ? L"/usr/lib/wine/wine64" : L"/usr/lib/wine/wine";
    // The parent's report is the one counted: the child writes none. The arguments reach the
    // script as its positional ones, so no path is quoted twice.
    std::wstring cmd = L"/bin/sh -c \"env -u GTEST_OUTPUT " + DecodeUtf8(kDriverManagerVar) +
                       L"=/nonexistent-qv/libodbc.so.2 \\\"$0\\\" \\\"$1\\\" --gtest_filter=\\\"$2\\\"; "
                       L"echo $? > \\\"$3\\\"\" " +
                       loader + L" " + unixPath(exe) + L" " + filter + L" " + unixPath(result.wstring());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // It inherits the handles, so its output joins the parent's (a Unix program started without
    // them does not run).
    if (!::CreateProcessW(L"Z:\\bin\\sh", cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return -1;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    std::string code;
    PumpUntil(
        [&] {
            code = ReadFileBytes(result);
            return !code.empty() && code.back() == '\n';
        },
        300000);
    return code.empty() ? -1 : std::atoi(code.c_str());
}

class TargetNotConnected : public testing::TestWithParam<TBrokenConn> {
protected:
    fs::path dir =
        fs::path("Z:/tmp/qv_target_noconn_" + std::to_string(::GetCurrentProcessId()) + "_" + GetParam().name);
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;
    bool inChild = false; // this process still has its driver manager: the case runs in a child

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (GetParam().noDriverManager && !std::getenv(kDriverManagerVar)) {
            inChild = true;
            return;
        }
        InstallWin32Seams();
        SysSeams().msgBox = [](const std::wstring&, const std::wstring&, unsigned) { return int(mb::IdOk); };
        const TBrokenConn& b = GetParam();
        ASSERT_TRUE(WriteTestOptions(
            dir / "Quorvane.qvs", L"attach_tests.exe",
            [&](TConnectPref& c) {
                c.FCaption = L"Broken";
                c.dbType = b.dbType;
                c.dcType = b.dcType;
                c.srvName = L"127.0.0.1";
                c.dbName = b.dbType == dbSqlite ? DecodeUtf8(dir.string().substr(2)) + L"/none.db" : L"qvtest";
                c.userName = L"qv";
                c.dll = b.library;
            },
            b.dbType));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        InstallTargetAssist();
        InstallExecDisplayWin();
        main = ::CreateWindowExW(0, L"STATIC", L"unconnected host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 760, 560,
                                 nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 4, 4, 740, 300,
                                 main, nullptr, nullptr, nullptr);
        ::SetFocus(edit);
        PumpQueued();
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->AssistMng(), nullptr);
    }
    void TearDown() override {
        std::error_code ec;
        if (inChild) {
            fs::remove_all(dir, ec);
            return;
        }
        if (::IsWindow(main)) ::DestroyWindow(main);
        PumpQueued();
        FreeTargetAssistPan();
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
        SetTargetCompletion(nullptr);
        TableShowHostFactory() = nullptr;
        ExecStatusProc() = nullptr;
        SysSeams().msgBox = nullptr;
        fs::remove_all(dir, ec);
    }
    // The Messages pane's rows, one a line ("E " before an error's).
    std::wstring Rows(TSyntaxPan* pan) {
        std::wstring rows;
        for (int i = 0; i < pan->MessageCount(); ++i)
            rows += (pan->GetMessageIcon(i) == 0 ? L"E " : L"  ") + pan->GetMessage(i) + L"\n";
        return rows;
    }
};

} // namespace

// Three statements, F5 and then the plan command: each time the pane holds one error that says
// nothing ran and why, no summary of completed commands, and the worker never started a job.
TEST_P(TargetNotConnected, F5AndThePlanSayWhyNothingRan) {
    if (inChild) {
        EXPECT_EQ(RunInChildWithoutDriverManager(dir), 0) << "the case failed in the child without a driver manager";
        return;
    }
    ::SetWindowTextW(edit,
                     L"CREATE TABLE qv_nc (id INT);\r\nINSERT INTO qv_nc VALUES (1);\r\nSELECT id FROM qv_nc;\r\n");
    for (const unsigned cmd : {unsigned(cmdExecute), unsigned(cmdExecutionPlan)}) {
        SCOPED_TRACE(cmd);
        ::SendMessageW(edit, WM_COMMAND, cmd, 0);
        PumpUntil([&] { return FindSyntaxPan(edit, L"Messages") != nullptr; }, 5000);
        TAssistManager* am = t->AssistMng();
        ASSERT_NE(am, nullptr);
        EXPECT_FALSE(am->dbm && am->dbm->connected);
        const TSyntaxThread* worker = SyntaxThreadOf(&am->session);
        EXPECT_FALSE(worker && worker->IsBgExecuting() != 0) << "a job started";
        TSyntaxPan* pan = FindSyntaxPan(edit, L"Messages");
        ASSERT_NE(pan, nullptr) << "no Messages pane";
        const std::wstring rows = Rows(pan);
        ASSERT_EQ(pan->MessageCount(), 1) << EncodeUtf8(rows);
        EXPECT_EQ(pan->GetMessageIcon(0), 0) << EncodeUtf8(rows);
        EXPECT_EQ(pan->GetMessage(0).rfind(L"Nothing was run: there is no working connection (", 0), 0u)
            << EncodeUtf8(rows);
        EXPECT_NE(pan->GetMessage(0).find(GetParam().reason), std::wstring::npos) << EncodeUtf8(rows);
        EXPECT_EQ(rows.find(L"completed"), std::wstring::npos) << EncodeUtf8(rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Clients, TargetNotConnected, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<TBrokenConn>& i) { return std::string(i.param.name); });

} // namespace qv
