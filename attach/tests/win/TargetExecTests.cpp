// The road from F5 to the Messages pane on every test server: an EDIT of this process attached as
// the test host's target, connected on attach (PostgreSQL and MariaDB natively, SQLite and
// PostgreSQL through ODBC), runs a script of DDL, DML, queries, a routine body with inner
// semicolons and an error in the middle on the completion manager's worker, while keys posted to
// the editor are handled; the check marks the error at its line and column, and Cancel Code
// Execution stops a long statement.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assist/cache/AssistExport.h"
#include "assist/cache/AssistUnit.h"
#include "exec/worker/ProcessList.h"
#include "attach/win/AppIntf.h"
#include "attach/win/TargetExport.h"
#include "exec/worker/win/TaskManager.h"
#include "attach/TargetCompletion.h"
#include "attach/tests/win/ServerDatabase.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "attach/win/TargetMsgPane.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "exec/export/ExportOutput.h"
#include "exec/plan/win/PlanViewWin.h"
#include "exec/results/GridLayout.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanNodes.h"
#include "exec/results/win/TextPreviewForm.h"
#include "exec/worker/BgWorker.h"
#include "exec/worker/ExecDisplay.h"
#include "exec/worker/win/SyntaxPan.h"
#include "exec/worker/win/TableShowWin.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/win/DockablePan.h"
#include "tools/pngshot/PngShot.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

const std::string kPid = std::to_string(::GetCurrentProcessId());

std::wstring Text(HWND w) {
    std::wstring s(size_t(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0) + 1), L'\0');
    s.resize(size_t(::SendMessageW(w, WM_GETTEXT, s.size(), LPARAM(s.data()))));
    return s;
}

// One server: how the target connects, the script (its lines joined by CRLF) with the line and
// column (0-based) of its error, and a statement that sleeps for 20 seconds.
struct TExecServer {
    const char* name;
    TDbType dbType;
    TDcType dcType;
    std::vector<std::wstring> script;
    int errLine, errCol;
    int statements; // statements the script has, the routine counted once
    const wchar_t* sleep20;
};

const TExecServer kServers[] = {
    {"PostgreSQL",
     dbPostgre,
     dcPgLib,
     {L"CREATE TABLE qv_run (id INT PRIMARY KEY, name VARCHAR(20));", L"INSERT INTO qv_run VALUES (1, 'one');",
      L"CREATE FUNCTION qv_next(a INT) RETURNS INT AS $$", L"BEGIN a := a + 1; RETURN a; END;", L"$$ LANGUAGE plpgsql;",
      L"SELECT pg_sleep(1.5);", L"SELECT id, nosuchcol FROM qv_run;", L"INSERT INTO qv_run VALUES (2, 'two');",
      L"SELECT qv_next(id) FROM qv_run ORDER BY id;"},
     6,
     11,
     7,
     L"SELECT pg_sleep(20)"},
    {"MariaDB",
     dbMySql,
     dcMySql,
     {L"CREATE TABLE qv_run (id INT PRIMARY KEY, name VARCHAR(20));", L"INSERT INTO qv_run VALUES (1, 'one');",
      L"DELIMITER //",
      L"CREATE FUNCTION qv_next(a INT) RETURNS INT DETERMINISTIC BEGIN SET a = a + 1; RETURN a; END //", L"DELIMITER ;",
      L"SELECT SLEEP(1.5);", L"SELECT id, nosuchcol FROM qv_run;", L"INSERT INTO qv_run VALUES (2, 'two');",
      L"SELECT qv_next(id) FROM qv_run ORDER BY id;"},
     6,
     11,
     7,
     L"SELECT SLEEP(20)"},
    {"SQLite",
     dbSqlite,
     dcOdbc,
     {L"CREATE TABLE qv_run (id INT PRIMARY KEY, name VARCHAR(20));", L"INSERT INTO qv_run VALUES (1, 'one');",
      L"CREATE TABLE qv_log (id INT);", L"CREATE TRIGGER qv_trg AFTER INSERT ON qv_run BEGIN",
      L"INSERT INTO qv_log VALUES (new.id); INSERT INTO qv_log VALUES (-new.id); END;",
      L"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) FROM c;",
      L"SELECT id, nosuchcol FROM qv_run;", L"INSERT INTO qv_run VALUES (2, 'two');", L"SELECT count(*) FROM qv_log;"},
     6,
     11,
     8,
     nullptr},
    {"ODBC",
     dbPostgre,
     dcOdbc,
     {L"CREATE TABLE qv_run (id INT PRIMARY KEY, name VARCHAR(20));", L"INSERT INTO qv_run VALUES (1, 'one');",
      L"CREATE FUNCTION qv_next(a INT) RETURNS INT AS $$", L"BEGIN a := a + 1; RETURN a; END;", L"$$ LANGUAGE plpgsql;",
      L"SELECT pg_sleep(1.5);", L"SELECT id, nosuchcol FROM qv_run;", L"INSERT INTO qv_run VALUES (2, 'two');",
      L"SELECT qv_next(id) FROM qv_run ORDER BY id;"},
     6,
     11,
     7,
     L"SELECT pg_sleep(20)"},
};

class TargetExec : public testing::TestWithParam<TExecServer> {
protected:
    fs::path dir = fs::path("Z:/tmp/qv_target_exec_" + kPid + "_" + GetParam().name);
    std::wstring dbName = DecodeUtf8("qvte_" + kPid);
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;
    std::vector<std::wstring> boxes;

    bool Server() const { return GetParam().dbType != dbSqlite; }
    TDbConnInfo AdminConn() { return ServerAdminConn(GetParam().dbType); }
    std::wstring SqliteFile() { return DecodeUtf8(dir.string().substr(2)) + L"/run.db"; }

    void MakeDatabase() {
        const std::string err = MakeServerDatabase(GetParam().dbType, dbName);
        ASSERT_TRUE(err.empty()) << err;
    }
    void DropDatabase() { DropServerDatabase(GetParam().dbType, dbName); }

    void SetUp() override {
        ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
        InstallWin32Seams();
        static std::vector<std::wstring>* seen = nullptr;
        seen = &boxes;
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            seen->push_back(text);
            return int(mb::IdYes);
        };
        fs::remove_all(dir);
        fs::create_directories(dir);
        MakeDatabase();
        if (HasFatalFailure()) return;
        const TExecServer& s = GetParam();
        ASSERT_TRUE(WriteTestOptions(
            dir / "Quorvane.qvs", L"attach_tests.exe",
            [&](TConnectPref& c) {
                FillServerConn(c, s.dbType, s.dcType, dbName, SqliteFile());
                if (Server() && s.dcType == dcOdbc) c.dll = L"PostgreSQL Unicode"; // the driver, as SQLite's
            },
            s.dbType));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        InstallTargetAssist();
        InstallExecDisplayWin(); // as the engine does at load
        main = ::CreateWindowExW(0, L"STATIC", L"execution host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 760, 560,
                                 nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 4, 4, 740, 300,
                                 main, nullptr, nullptr, nullptr);
        ::SendMessageW(edit, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
        ::SetFocus(edit);
        PumpQueued();
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->AssistMng(), nullptr);
        ASSERT_TRUE(t->AssistMng()->dbm && t->AssistMng()->dbm->connected) << "the target connects on attach";
    }
    void TearDown() override {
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
        DropDatabase();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    TSyntaxThread* Worker() {
        TAssistManager* am = t->AssistMng();
        return SyntaxThreadOf(am ? &am->session : nullptr);
    }
    std::wstring Script() {
        std::wstring s;
        for (const std::wstring& l : GetParam().script) s += l + L"\r\n";
        return s;
    }
    // Runs the whole text with F5's command and waits until the display has ended.
    bool WaitExecuted(DWORD ms = 30000) {
        return PumpUntil([&] { return Worker() && Worker()->IsBgExecuting() == 0 && !Worker()->CurrentDisplay(); }, ms);
    }
    std::wstring Query(const std::wstring& sql) { return ExecQueryText(*t->AssistMng()->dbm, sql); }
    void Shot(const std::string& what) {
        RECT r{};
        ::GetWindowRect(main, &r);
        SaveScreenPng(DecodeUtf8(std::string("target_exec_") + GetParam().name + "_" + what + ".png"), r);
    }
};

// The posted test keys (lParam 1) that left the queue for the editor.
int typedKeys = 0;
LRESULT CALLBACK CountTypedKeys(int code, WPARAM w, LPARAM l) {
    const auto* m = reinterpret_cast<const MSG*>(l);
    if (code == HC_ACTION && w == PM_REMOVE && m->message == WM_CHAR && m->lParam == 1) ++typedKeys;
    return ::CallNextHookEx(nullptr, code, w, l);
}

} // namespace

TEST_P(TargetExec, F5RunsTheScriptOnTheWorkerWhileTheEditorTakesKeys) {
    const TExecServer& s = GetParam();
    ::SetWindowTextW(edit, Script().c_str());
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    PumpQueued();
    const DWORD t0 = ::GetTickCount();
    ::SendMessageW(edit, WM_COMMAND, cmdExecute, 0);
    // F5 returned at once: the script runs on the worker.
    ASSERT_NE(Worker(), nullptr);
    EXPECT_EQ(Worker()->IsBgExecuting(), 1);
    EXPECT_LT(::GetTickCount() - t0, 1000u);
    // Keys posted while it runs leave the queue for the editor before it ends (where they land
    // is not the question: the Messages pane may select the error's line meanwhile).
    typedKeys = 0;
    HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, CountTypedKeys, nullptr, ::GetCurrentThreadId());
    for (wchar_t c : std::wstring(L"-- typed")) ::PostMessageW(edit, WM_CHAR, c, 1);
    const bool typed = PumpUntil([&] { return typedKeys >= 8; }, 5000);
    const int whileRunning = Worker()->IsBgExecuting();
    ::UnhookWindowsHookEx(hook);
    ASSERT_TRUE(typed) << typedKeys << " of 8 keys handled";
    EXPECT_EQ(whileRunning, 1) << "the run ended before the keys were handled";
    ASSERT_TRUE(WaitExecuted()) << "the script did not end";
    PumpUntil([] { return false; }, 300); // the pane's deferred repaint
    Shot("after_run");

    // Every statement after the error ran too.
    EXPECT_EQ(Query(L"SELECT count(*) FROM qv_run"), L"2");
    if (s.dbType == dbSqlite)
        EXPECT_EQ(Query(L"SELECT count(*) FROM qv_log"), L"2"); // both statements of the trigger body ran
    else
        EXPECT_EQ(Query(L"SELECT qv_next(41)"), L"42");

    // The Messages pane lists the error at its line and ends with the summary.
    TSyntaxPan* pan = FindSyntaxPan(edit, L"Messages");
    ASSERT_NE(pan, nullptr) << "no Messages pane";
    bool errorRow = false;
    std::wstring rows;
    for (int i = 0; i < pan->MessageCount(); ++i) {
        rows += pan->GetMessage(i) + L"\n";
        if (pan->GetMessageIcon(i) == 0 && pan->GetMessage(i).find(L"nosuchcol") != std::wstring::npos) errorRow = true;
    }
    EXPECT_TRUE(errorRow) << EncodeUtf8(rows);
    int progress = 0;
    std::wstring status;
    EXPECT_TRUE(pan->GetStatus(progress, status));
    EXPECT_EQ(status.rfind(L"Executed " + std::to_wstring(s.statements) + L" statements; fetched ", 0), 0u)
        << EncodeUtf8(status);
    EXPECT_TRUE(pan->IsErrors());
    EXPECT_TRUE(boxes.empty()) << EncodeUtf8(boxes.empty() ? L"" : boxes[0]);
}

// The servers whose check reports an unknown column (the SQLite driver defers its prepare) and
// that have a statement that waits.
class TargetExecServer : public TargetExec {};

TEST_P(TargetExecServer, TheCheckMarksTheErrorAtItsLineAndColumn) {
    const TExecServer& s = GetParam();
    ASSERT_TRUE(t->AssistMng()->dbm->ExecNonQuery(L"CREATE TABLE qv_run (id INT PRIMARY KEY, name VARCHAR(20))"));
    ::SetWindowTextW(edit, (L"SELECT id FROM qv_run;\r\n" + s.script[size_t(s.errLine)] + L"\r\n").c_str());
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    PumpQueued();
    ::SendMessageW(edit, WM_COMMAND, cmdCheckSyntax, 0);
    ASSERT_FALSE(t->SynArr().empty()) << "no message came back";
    const TExecMessage& m = t->SynArr()[0];
    EXPECT_EQ(m.errType, 0) << EncodeUtf8(m.errMsg);
    EXPECT_EQ(m.errLine, 1) << EncodeUtf8(m.errMsg);
    if (s.dbType == dbPostgre) EXPECT_EQ(m.errPos, s.errCol) << EncodeUtf8(m.errMsg);
    EXPECT_EQ(Query(L"SELECT count(*) FROM qv_run"), L"0");
    Shot("check");
}

// An executed statement's error in the middle of the script's third line is listed at that line
// and column, and clicking its row puts the editor's caret on the offending word.
TEST_P(TargetExec, AnExecutionErrorIsListedAtItsLineAndColumnAndAClickGoesThere) {
    const std::wstring lines[] = {L"CREATE TABLE qv_pos (id INT, name VARCHAR(20));", L"SELECT id,",
                                  L"  name, id id2 frm qv_pos;"};
    std::wstring script;
    for (const std::wstring& l : lines) script += l + L"\r\n";
    InstallMsgPaneHighlighter(); // as the engine does at load
    ::SetWindowTextW(edit, script.c_str());
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    PumpQueued();
    ::SendMessageW(edit, WM_COMMAND, cmdExecute, 0);
    ASSERT_TRUE(WaitExecuted()) << "the script did not end";
    PumpUntil([] { return false; }, 300); // the pane's deferred repaint
    TSyntaxPan* pan = FindSyntaxPan(edit, L"Messages");
    ASSERT_NE(pan, nullptr);
    TPNSyntaxRow* error = nullptr;
    for (int i = 0; i < pan->MessageCount(); ++i)
        if (pan->GetMessageIcon(i) == 0) error = pan->rows.Row(i);
    ASSERT_NE(error, nullptr) << "no error row";
    EXPECT_EQ(error->line, 2) << EncodeUtf8(error->src_txt);
    EXPECT_EQ(error->txt_line, L"3");
    EXPECT_EQ(error->col, 15) << EncodeUtf8(error->src_txt);
    TMouseData up;
    up.msg = wmLButtonUp;
    error->MouseUp(up);
    DWORD b = 0, e = 0;
    ::SendMessageW(edit, EM_GETSEL, WPARAM(&b), LPARAM(&e));
    const DWORD lineStart = DWORD(::SendMessageW(edit, EM_LINEINDEX, 2, 0));
    EXPECT_EQ(b, lineStart + 15);
    EXPECT_EQ(e, lineStart + 18) << "the word \"frm\" is selected";
    ::SetFocus(edit);
    PumpUntil([] { return false; }, 200);
    Shot("error_position");
    MsgPaneHighlighter() = nullptr;
    MsgPaneCaretPlacer() = nullptr;
}

// PostgreSQL's COPY FROM STDIN run by F5: the worker asks the window thread, which opens the
// editable text preview; the rows typed there reach the table.
class TargetExecPg : public TargetExec {};

void CALLBACK TypeCopyInput(HWND, UINT, UINT_PTR id, DWORD) {
    TfmTextPrv* f = OpenTextPreview();
    if (!f || !f->Modal()) return;
    ::KillTimer(nullptr, id);
    ::SendMessageW(f->Memo, EM_REPLACESEL, 0, LPARAM(L"7\tseven\n8\teight\n"));
    f->btnSave->Click();
}

TEST_P(TargetExecPg, CopyFromStdinTakesItsRowsFromTheTextPreview) {
    ::SetWindowTextW(edit, L"CREATE TABLE qv_cp (id INT, name TEXT);\r\nCOPY qv_cp FROM STDIN;\r\n");
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    PumpQueued();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, TypeCopyInput);
    ::SendMessageW(edit, WM_COMMAND, cmdExecute, 0);
    const bool ended = WaitExecuted();
    ::KillTimer(nullptr, timer);
    ASSERT_TRUE(ended) << "the script did not end";
    EXPECT_EQ(Query(L"SELECT string_agg(id || ':' || name, ',' ORDER BY id) FROM qv_cp"), L"7:seven,8:eight");
}

TEST_P(TargetExecServer, CancelCodeExecutionStopsALongStatement) {
    const TExecServer& s = GetParam();
    ::SetWindowTextW(edit, (std::wstring(s.sleep20) + L";\r\n").c_str());
    PumpQueued();
    ::SendMessageW(edit, WM_COMMAND, cmdExecute, 0);
    ASSERT_NE(Worker(), nullptr);
    PumpUntil([] { return false; }, 500); // the statement reaches the server
    ASSERT_EQ(Worker()->IsBgExecuting(), 1);
    const DWORD t0 = ::GetTickCount();
    ::SendMessageW(edit, WM_COMMAND, cmdCancelExecution, 0);
    ASSERT_TRUE(WaitExecuted(10000));
    EXPECT_LT(::GetTickCount() - t0, 10000u);
    TSyntaxPan* pan = FindSyntaxPan(edit, L"Messages");
    ASSERT_NE(pan, nullptr);
    std::wstring rows;
    for (int i = 0; i < pan->MessageCount(); ++i) rows += pan->GetMessage(i) + L"\n";
    EXPECT_NE(rows.find(L"Canceling active queries. Please wait..."), std::wstring::npos) << EncodeUtf8(rows);
    EXPECT_TRUE(t->AssistMng()->dbm->connected);
    EXPECT_EQ(Query(L"SELECT 5"), L"5");
}

// The native clients stream a long result into its tab while the worker still fetches it.
class TargetExecStream : public TargetExec {
protected:
    TTablePan* ResultPane() { return dynamic_cast<TTablePan*>(FindPane(IsPaneOf<TTablePan>, edit, L"", nullptr)); }
};

TEST_P(TargetExecStream, ALongResultShowsItsRowsWhileTheyArriveAndStopKeepsThem) {
    // 200,000 rows whose sending pauses after the first 100,000: the rows before the pause are
    // in the tab while the statement still runs.
    const std::wstring sql =
        GetParam().dbType == dbPostgre
            ? L"SELECT g, repeat('x', 40) AS t, length(CASE WHEN g = 100000 THEN pg_sleep(20)::text ELSE '' END) AS w "
              L"FROM generate_series(1, 200000) g"
            : L"SELECT seq AS g, repeat('x', 40) AS t, IF(seq = 100000, SLEEP(20), 0) AS w FROM seq_1_to_200000";
    ::SetWindowTextW(edit, (sql + L";\r\n").c_str());
    PumpQueued();
    ::SendMessageW(edit, WM_COMMAND, cmdExecute, 0);
    ASSERT_NE(Worker(), nullptr);
    TTablePan* pane = nullptr;
    const bool shown = PumpUntil(
        [&] {
            pane = ResultPane();
            return pane && pane->Table() && pane->Table()->RowsCnt() >= 50000;
        },
        15000);
    ASSERT_TRUE(shown) << "no tab with rows while the statement runs";
    PumpUntil([] { return false; }, 300); // the rows up to the pause, and a paint
    ASSERT_EQ(Worker()->IsBgExecuting(), 1) << "the statement ended before its tab was looked at";
    const int seen = pane->Table()->RowsCnt();
    EXPECT_LT(seen, 200000);
    EXPECT_TRUE(pane->Fetching());
    EXPECT_EQ(pane->dataMax.y, seen) << "the grid's row count follows the store";
    EXPECT_EQ(pane->Table()->GetCell(0, seen - 1), std::to_wstring(seen));
    pane->nPopup = pane->RowNode(1)->Cell(1); // the popup over a data cell, where Sort would be offered
    EXPECT_FALSE(pane->CommandEnabled(gcSortAsc)) << "rows still arriving are not sorted";
    Shot("rows_while_fetching");
    ::SendMessageW(edit, WM_COMMAND, cmdCancelExecution, 0);
    ASSERT_TRUE(WaitExecuted(15000));
    pane = ResultPane();
    ASSERT_NE(pane, nullptr) << "Stop closed the tab";
    EXPECT_FALSE(pane->Fetching());
    EXPECT_GE(pane->Table()->RowsCnt(), seen) << "Stop keeps the rows that came";
    EXPECT_LT(pane->Table()->RowsCnt(), 200000);
    EXPECT_EQ(pane->dataMax.y, pane->Table()->RowsCnt());
    pane->nPopup = pane->RowNode(1)->Cell(1);
    EXPECT_TRUE(pane->CommandEnabled(gcSortAsc)) << "the rows that came sort once the fetch is over";
    EXPECT_EQ(Query(L"SELECT 5"), L"5");
}

INSTANTIATE_TEST_SUITE_P(Servers, TargetExecStream, ::testing::Values(kServers[0], kServers[1]),
                         [](const auto& info) { return std::string(info.param.name); });

// The servers whose checks bring plans and row counts for the performance hints.
class TargetExecHints : public TargetExec {};

// A background check of a query that scans a large table by a column without an index: the
// check's messages carry both hints at the query's line, and the check's Messages pane lists them
// there.
TEST_P(TargetExecHints, ABackgroundCheckShowsThePerformanceHintsAtTheirLine) {
    const TExecServer& s = GetParam();
    TDBManager& m = *t->AssistMng()->dbm;
    ASSERT_TRUE(m.ExecNonQuery(L"CREATE TABLE qv_big (id INT PRIMARY KEY, code INT)")) << EncodeUtf8(m.lastError);
    if (s.dbType == dbPostgre) {
        ASSERT_TRUE(m.ExecNonQuery(L"INSERT INTO qv_big SELECT g, g % 10 FROM generate_series(1, 3000) g"));
        ASSERT_TRUE(m.ExecNonQuery(L"ANALYZE qv_big"));
    } else {
        ASSERT_TRUE(m.ExecNonQuery(L"SET SESSION max_recursive_iterations = 10000"));
        ASSERT_TRUE(
            m.ExecNonQuery(L"INSERT INTO qv_big WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n "
                           L"WHERE g < 3000) SELECT g, g % 10 FROM n"));
        Query(L"ANALYZE TABLE qv_big");
    }
    t->AssistMng()->CacheClear(0); // the catalogue as it is now
    ::SetWindowTextW(edit, L"SELECT 1;\r\n  SELECT * FROM qv_big WHERE code = 5;\r\n");
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    PumpQueued();
    auto hints = [&] {
        std::vector<std::string> v;
        for (const TExecMessage& e : t->SynArr())
            if (e.errType == 5)
                v.push_back(std::to_string(e.errLine) + ":" + std::to_string(e.errPos) + " " + EncodeUtf8(e.errMsg));
        return v;
    };
    const std::vector<std::string> want = {
        "1:16 Performance Hint: Full table scan",
        "1:29 Performance Hint: Use of non-indexed column. Consider adding an index or using a different column."};
    t->SynArr().clear();
    ::SendMessageW(edit, WM_COMMAND, cmdBackgroundCheck, 0);
    ASSERT_TRUE(PumpUntil([&] { return hints().size() >= 2; }, 20000)) << ::testing::PrintToString(hints());
    EXPECT_EQ(hints(), want);

    // The check's pane shows them as information rows at the query's line.
    ::SendMessageW(edit, WM_COMMAND, cmdCheckSyntax, 0);
    PumpUntil([] { return false; }, 300);
    TSyntaxPan* pan = FindSyntaxPan(edit, L"Syntax Check");
    ASSERT_NE(pan, nullptr) << "no Messages pane of the check";
    std::vector<std::string> rows;
    for (int i = 0; i < pan->MessageCount(); ++i)
        if (TPNSyntaxRow* r = pan->rows.Row(i); r && pan->GetMessage(i).rfind(L"Performance Hint: ", 0) == 0)
            rows.push_back(std::to_string(r->line) + " " + std::to_string(pan->GetMessageIcon(i)) + " " +
                           EncodeUtf8(pan->GetMessage(i)));
    EXPECT_EQ(rows, (std::vector<std::string>{"1 2 " + want[0].substr(5), "1 2 " + want[1].substr(5)}));
    Shot("hints");
}

INSTANTIATE_TEST_SUITE_P(Servers, TargetExec, ::testing::ValuesIn(kServers),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Servers, TargetExecPg, ::testing::Values(kServers[0]),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Servers, TargetExecServer, ::testing::Values(kServers[0], kServers[1], kServers[3]),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Servers, TargetExecHints, ::testing::Values(kServers[0], kServers[1]),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace qv

namespace qv {

// Show Execution Plan over a script of three statements while the user holds an open transaction:
// the worker asks for each statement's plan, one "Execution Plan" pane takes all three, and the
// transaction (with its uncommitted row) is still open afterwards. The pane saves the real plan
// as XML and reads it back to the same file.
class TargetExecPlan : public TargetExec {};

TEST_P(TargetExecPlan, ThreeStatementsGiveThreePlansInOnePaneAndTheOpenTransactionStays) {
    const bool pg = GetParam().dbType == dbPostgre;
    TDBManager& dbm = *t->AssistMng()->dbm;
    ASSERT_TRUE(dbm.ExecNonQuery(L"CREATE TABLE qv_pl (id INT PRIMARY KEY, name VARCHAR(20))"));
    ASSERT_TRUE(dbm.ExecNonQuery(L"CREATE TABLE qv_pl2 (id INT, pl INT)"));
    ASSERT_TRUE(dbm.ExecNonQuery(L"INSERT INTO qv_pl VALUES (1, 'one'), (2, 'two')"));
    ASSERT_TRUE(dbm.ExecNonQuery(pg ? L"BEGIN" : L"START TRANSACTION"));
    ASSERT_TRUE(dbm.ExecNonQuery(L"INSERT INTO qv_pl VALUES (3, 'three')"));
    ::SetWindowTextW(edit,
                     L"SELECT name FROM qv_pl WHERE id = 2;\r\n"
                     L"SELECT p.name, q.id FROM qv_pl p JOIN qv_pl2 q ON q.pl = p.id ORDER BY p.name;\r\n"
                     L"SELECT count(*) FROM qv_pl2 GROUP BY pl;\r\n");
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    PumpQueued();
    ::SendMessageW(edit, WM_COMMAND, cmdExecutionPlan, 0);
    ASSERT_TRUE(WaitExecuted()) << "the plan run did not end";
    PumpUntil([] { return false; }, 300);
    auto* pan = static_cast<TExplainPlanPan*>(FindPane(IsPaneOf<TExplainPlanPan>, edit, L"Execution Plan", nullptr));
    ASSERT_NE(pan, nullptr) << "no plan pane";
    ASSERT_NE(pan->View(), nullptr);
    const TepNode& root = pan->View()->Plans().Data();
    ASSERT_EQ(root.Count(), 3) << "one plan per statement";
    // MariaDB's rows give a statement node over the tables of each plan; PostgreSQL's text gives
    // the plan's top operator, the join with its scans below it.
    for (const auto& st : root.items) {
        EXPECT_EQ(st->kind, pg ? nkOperation : nkStatement) << EncodeUtf8(st->caption);
        if (!pg) EXPECT_GE(st->Count(), 1) << "operators under " << EncodeUtf8(st->caption);
    }
    EXPECT_GE(root.items[1]->Count(), 1) << EncodeUtf8(root.items[1]->caption);
    EXPECT_GT(pan->View()->Model().VisibleCount(), 3) << "fully expanded";
    EXPECT_EQ(pan->View()->Model().GetText(pan->View()->Model().GetFirst(), 0), root.items[0]->caption);
    Shot("plan");
    // A plan command whose cookie is not live (another process, a stale sender) is ignored.
    const uint64_t rejected = RejectedPtrCount();
    EXPECT_EQ(::SendMessageW(edit, WM_COMMAND, cmdShowPlan, LPARAM(0x5EED)), 0);
    EXPECT_EQ(RejectedPtrCount(), rejected + 1);
    EXPECT_EQ(root.Count(), 3);
    // The transaction is still open: the uncommitted row is there, and rolling back removes it.
    EXPECT_EQ(Query(L"SELECT count(*) FROM qv_pl"), L"3");
    ASSERT_TRUE(dbm.ExecNonQuery(L"ROLLBACK"));
    EXPECT_EQ(Query(L"SELECT count(*) FROM qv_pl"), L"2");
    // Saved as XML and read back: the same file again.
    const std::wstring file = (dir / "plan.xml").wstring();
    ASSERT_TRUE(pan->SaveData(file, 2));
    EXPECT_FALSE(pan->SaveData((dir / "plan.csv").wstring(), 3));
    std::wstring saved, error;
    ASSERT_TRUE(LoadFileText(file, saved));
    EXPECT_NE(saved.find(L"<explan generator=\"Quorvane\""), std::wstring::npos);
    ASSERT_TRUE(pan->View()->LoadSavedPlan(file, error)) << EncodeUtf8(error);
    EXPECT_EQ(pan->View()->Plans().Data().Count(), 3);
    ASSERT_TRUE(pan->SaveData(file, 0));
    std::wstring again;
    ASSERT_TRUE(LoadFileText(file, again));
    EXPECT_EQ(again, saved);
}

// Export to... from a target: the dialog (a stand-in choosing two tables, one JSON file and its
// log) starts the target's export job, which the process list shows while it runs and which
// fills a Messages pane named for its output with its begin line and summary; the file holds
// both tables and the summary is told.
class TargetExecExport : public TargetExec {};

TEST_P(TargetExecExport, ExportToRunsInTheProcessListAndTheMessagesPane) {
    TDBManager& db = *t->AssistMng()->dbm;
    ASSERT_TRUE(db.ExecNonQuery(L"CREATE TABLE qv_ex1 (id INT, name VARCHAR(20))")) << EncodeUtf8(db.lastError);
    ASSERT_TRUE(db.ExecNonQuery(L"INSERT INTO qv_ex1 VALUES (1, 'one'), (2, 'two')")) << EncodeUtf8(db.lastError);
    ASSERT_TRUE(db.ExecNonQuery(L"CREATE TABLE qv_ex2 (id INT)")) << EncodeUtf8(db.lastError);
    ASSERT_TRUE(db.ExecNonQuery(L"INSERT INTO qv_ex2 VALUES (7)")) << EncodeUtf8(db.lastError);
    const fs::path out = dir / "two.json";
    std::wstring asked;
    ExportDialog() = [&](TAssistManager&, int cmd, const std::wstring& tblName, TObjType,
                         std::vector<std::wstring>& objects, std::wstring& path, TExportFormat& fmt) {
        asked = tblName;
        objects = {L"qv_ex1", L"qv_ex2"};
        path = out.wstring();
        fmt.outputFmt = efJSON;
        fmt.singleFile = fmt.saveLog = true;
        fmt.codePage = 65001;
        return cmd == cmdExportTo;
    };
    InstallExportOutput(); // as the engine does at load
    if (!ProcessList) CreateProcessListAndApp();
    ASSERT_NE(ProcessList, nullptr);
    const auto before = ProcessList->OnChanged;
    std::vector<std::wstring> listed;
    ProcessList->OnChanged = [&](TProcessList& l) {
        for (const TqvProcessInfo& p : l.Snapshot()) listed.push_back(p.Name);
        if (before) before(l);
    };
    // Loaded, the XML and JSON tools take a one-file JSON export into their own window; this case
    // is the export job's own, which runs where they are not.
    const TXmlExportEntry xmlTools = std::exchange(XmlExportEntry(), nullptr);
    const bool started = TargetStartExport(*t, *t->AssistMng(), cmdExportTo, L"qv_ex1");
    const bool ended = PumpUntil([] { return RunningTargetExports() == 0; }, 30000);
    XmlExportEntry() = xmlTools;
    ProcessList->OnChanged = before;
    ExportDialog() = nullptr;
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended) << "the export did not end";
    EXPECT_NE(TaskManagerPane(), nullptr) << "the Task Manager opens by itself with an export";
    EXPECT_EQ(asked, L"qv_ex1");
    EXPECT_NE(std::find(listed.begin(), listed.end(), L"Exporting Data: qv_ex1, qv_ex2"), listed.end())
        << ::testing::PrintToString(listed);
    EXPECT_EQ(ProcessList->Count(), 0u);
    PumpUntil([] { return false; }, 300); // the pane's deferred repaint
    TSyntaxPan* pan = FindSyntaxPan(edit, L"Exporting to " + out.wstring());
    ASSERT_NE(pan, nullptr) << "no Messages pane of the export";
    std::wstring rows;
    for (int i = 0; i < pan->MessageCount(); ++i) rows += pan->GetMessage(i) + L"\n";
    EXPECT_NE(rows.find(L"Begin scripting at "), std::wstring::npos) << EncodeUtf8(rows);
    EXPECT_NE(rows.find(L"Successfully scripted 3 rows in 2 tables."), std::wstring::npos) << EncodeUtf8(rows);
    EXPECT_NE(rows.find(L"End scripting at "), std::wstring::npos) << EncodeUtf8(rows);
    const std::wstring json = ReadFileUtf8(out);
    EXPECT_EQ(json.rfind(L"\uFEFF{\"tables\":[", 0), 0u) << EncodeUtf8(json.substr(0, 60));
    EXPECT_NE(json.find(L"{\"name\":\"qv_ex2\",\"result\":"), std::wstring::npos) << EncodeUtf8(json);
    EXPECT_NE(ReadFileUtf8(dir / "two.log").find(L"Scripted out 2 rows from table qv_ex1"), std::wstring::npos);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), L"Successfully scripted 3 rows in 2 tables."), boxes.end())
        << ::testing::PrintToString(boxes);
}

INSTANTIATE_TEST_SUITE_P(Servers, TargetExecExport, ::testing::Values(kServers[0], kServers[1]),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Servers, TargetExecPlan, ::testing::Values(kServers[0], kServers[1]),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace qv
