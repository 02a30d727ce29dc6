// The execution display on the real servers, with a recorder in the reporting window's place:
// what reaches the window (cookies only), what the queue holds, and the lost connection.
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "exec/worker/TableShow.h"
#include "exec/worker/ExecDisplay.h"
#include "exec/worker/ExecProtocol.h"
#include "foundation/PtrRegistry.h"
#include "foundation/CommandTable.h"
#include "foundation/tests/SeamsGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace qv {

namespace {

// Runs statements through TTableShow on live PostgreSQL, MariaDB and ODBC connections and checks
// what the display would have shown. TWindowRecorder replaces the send and post seams and the host
// factory. A sent cmdShowResults looks up the display by its cookie and calls ShowResults on the
// spot, which hands the queued entries to TRecordingHost and so to the recorder's vectors. The
// hooks find the recorder through one static pointer, so only one recorder may be in use at a
// time. A display's closing line and its cache refresh come with ShowEnd, so tests that check them
// call it first.
constexpr unsigned kWmCommand = 0x0111;
// Serves only as a value to compare. The send seam answers 0 and records nothing for any other
// handle, so a display begun with a different one would leave the vectors empty.
HWND const kWnd = reinterpret_cast<HWND>(std::uintptr_t(0x5150));

// Records what the queue showed: messages and results as the window thread saw them.
struct TRecordingHost : TExecDisplayHost {
    using TExecDisplayHost::TExecDisplayHost;
    // These pointers are not owned and stay null until the factory sets them right after
    // construction. The Show methods use them unchecked, so a host made any other way must be
    // wired before its first result.
    std::vector<TTableShowMsg>* msgs = nullptr;
    std::vector<std::pair<int, int>>* tables = nullptr; // rows, columns
    std::vector<std::wstring>* tableStmts = nullptr;
    bool ShowMessage(TTableShow&, const TTableShowMsg& m, bool) override {
        msgs->push_back(m);
        return true;
    }
    // Keeps the two counts and the statement text, not the data. Both vectors grow together, so
    // tables[i] and tableStmts[i] describe the same result.
    bool ShowTable(TTableShow&, TTableShowTbl& t) override {
        tables->emplace_back(t.td->RowsCnt(), t.td->ColsCnt());
        tableStmts->push_back(t.stmText);
        return true;
    }
};

// The target window's side of the protocol, run at once as the window thread would.
struct TWindowRecorder {
    std::vector<unsigned> commands;
    // The tests expect iconId 0 for an error, 1 for a warning, 2 for information and -1 for the
    // successful closing line.
    std::vector<TTableShowMsg> msgs;
    std::vector<std::pair<int, int>> tables;
    std::vector<std::wstring> tableStmts;
    // Answers cmdReconnect from inside the send, so the failed statement waits for it. The tests
    // answer 2 for reconnected and go on, 1 for reconnected but stop, and 0 for not reconnected,
    // which is also the default.
    std::function<int(TDBManager&)> reconnect = [](TDBManager&) { return 0; };
    // Plays the user's part in a COPY. Whatever it leaves in pgCopyData is the answer, and leaving
    // it empty refuses the copy, as this default does.
    std::function<void(TTableShow&, bool outFile)> copy = [](TTableShow& ts, bool) { ts.pgCopyData.clear(); };
    std::vector<int> posted;

    // The hooks below capture nothing and reach the recorder through this pointer. It is null
    // before the first recorder and after each one is destroyed, so the hooks must not run then.
    static TWindowRecorder*& Current() {
        static TWindowRecorder* r = nullptr;
        return r;
    }
    TWindowRecorder() {
        Current() = this;
        SysSeams().sendMessage = [](HWND w, unsigned msg, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
            TWindowRecorder& r = *Current();
            if (w != kWnd || msg != kWmCommand) return 0;
            r.commands.push_back(unsigned(wp));
            if (wp == cmdShowResults) {
                // The message carries a cookie rather than a pointer. A cookie that no longer
                // resolves gives null, and the send then answers 0 without showing anything.
                auto* ts = static_cast<TTableShow*>(CookieObject(TCookie(lp), TPtrKind::ExecDisplay));
                if (!ts) return 0;
                // Runs inside the send and on the sender's thread, so the entries are already in
                // the vectors when the send returns.
                ts->ShowResults(false, false);
                return 1;
            }
            if (wp == cmdPgStdoutFile || wp == cmdPgInput) {
                auto* ts = static_cast<TTableShow*>(CookieObject(TCookie(lp), TPtrKind::ExecDisplay));
                if (ts) r.copy(*ts, wp == cmdPgStdoutFile);
                return 1;
            }
            if (wp == cmdReconnect) {
                auto* dbm = static_cast<TDBManager*>(CookieObject(TCookie(lp), TPtrKind::ExecConn));
                // A connection that is gone gets the same answer as a failed reconnect.
                return dbm ? r.reconnect(*dbm) : 0;
            }
            return 0;
        };
        SysSeams().postMessage = [](HWND, unsigned, std::uintptr_t wp, std::intptr_t) {
            // Records the command whatever the window or message number. Nothing is carried out,
            // so a test sees only that the post was made.
            Current()->posted.push_back(int(wp));
            return true;
        };
        TableShowHostFactory() = [](TTableShow& ts) -> std::unique_ptr<ITableShowHost> {
            auto h = std::make_unique<TRecordingHost>(ts);
            h->msgs = &Current()->msgs;
            h->tables = &Current()->tables;
            h->tableStmts = &Current()->tableStmts;
            return h;
        };
    }
    ~TWindowRecorder() {
        // Resets the factory and the pointer, so no later host can be wired to vectors that no
        // longer exist. The two seams are not reset here.
        TableShowHostFactory() = nullptr;
        Current() = nullptr;
    }
    std::string Dump() const {
        std::string s;
        for (const auto& m : msgs)
            s += std::to_string(m.errLine) + " " + std::to_string(m.iconId) + " " + EncodeUtf8(m.errMsg) + "\n";
        return s;
    }
    // The rows of one kind, as texts.
    std::vector<std::wstring> Texts(int kind) const {
        std::vector<std::wstring> r;
        for (const auto& m : msgs)
            if (m.iconId == kind) r.push_back(m.errMsg);
        return r;
    }
};

bool Contains(const std::vector<std::wstring>& v, const std::wstring& part) {
    for (const auto& s : v)
        if (s.find(part) != std::wstring::npos) return true;
    return false;
}

class ExecDisplay : public ::testing::Test {
protected:
    // Must stay declared before win. Members are built in this order and destroyed in reverse, so
    // the guard exists before the recorder replaces the seams and outlives the recorder.
    TSeamsGuard seams;
    TWindowRecorder win;
};

TEST_F(ExecDisplay, PostgreSqlNoticesOfBlocksAndFunctionsArriveAtTheirStatementLines) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(
        m.ExecNonQuery(L"create or replace function qv_say(t text) returns int language plpgsql as "
                       L"$$ begin raise notice 'said %', t; raise warning 'careful'; return 7; end $$"));
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    // The sixth argument is the editor line of the statement. The block's notice is expected at 3
    // and those of the function called below at 10.
    EXPECT_TRUE(ts->Show(m, L"do $$ begin raise notice 'from a block'; end $$", L"", L"", 0, 3));
    EXPECT_TRUE(ts->Show(m, L"select qv_say('x') as a, 2 as b", L"Result", L"", 0, 10));
    ts->ShowEnd(true);
    const std::string dump = win.Dump();
    // Every statement's queue went to the window thread by a sent cmdShowResults.
    EXPECT_GE(std::count(win.commands.begin(), win.commands.end(), cmdShowResults), 2) << dump;
    // Asserted, not just expected, because the next checks index the first element. The DO block
    // returns no rows, so only the select adds a table.
    ASSERT_EQ(win.tables.size(), 1u);
    EXPECT_EQ(win.tables[0], std::make_pair(1, 2));
    EXPECT_EQ(win.tableStmts[0], L"select qv_say('x') as a, 2 as b");
    auto lineOf = [&](const std::wstring& part) {
        for (const auto& msg : win.msgs)
            if (msg.errMsg.find(part) != std::wstring::npos) return msg.errLine;
        // A text that never arrived gives -99, which differs from the expected lines and from the
        // -1 of a message without a line, so the comparison fails visibly.
        return -99;
    };
    EXPECT_EQ(lineOf(L"from a block"), 3) << dump;
    EXPECT_EQ(lineOf(L"said x"), 10) << dump;
    EXPECT_EQ(lineOf(L"careful"), 10) << dump;
    EXPECT_TRUE(Contains(win.Texts(2), L"1 row fetched (")) << dump;
    EXPECT_FALSE(Contains(win.Texts(2), L"1 rows")) << dump;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves open what follows the parenthesis.
    EXPECT_EQ(win.msgs.back().errMsg.rfind(L"The command(s) completed successfully (", 0), 0u) << dump;
    EXPECT_EQ(win.msgs.back().iconId, -1);
    (void)m.ExecNonQuery(L"drop function qv_say(text)");
}

TEST_F(ExecDisplay, ErrorsComeAtTheStatementLineAndEndWithErrors) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    EXPECT_FALSE(ts->Show(m, L"select nope from qv_missing_table", L"", L"", 0, 12));
    EXPECT_TRUE(ts->isErrors);
    ts->ShowEnd(false);
    const std::string dump = win.Dump();
    // The error and the closing line must be two entries, otherwise the checks on the first and
    // the last message would look at the same one.
    ASSERT_GE(win.msgs.size(), 2u) << dump;
    EXPECT_EQ(win.msgs[0].iconId, 0) << dump;
    EXPECT_EQ(win.msgs[0].errLine, 12) << dump;
    EXPECT_NE(win.msgs[0].errMsg.find(L"qv_missing_table"), std::wstring::npos) << dump;
    // Errors show the closing line even without showStatus.
    EXPECT_EQ(win.msgs.back().errMsg.rfind(L"The command(s) completed with errors (", 0), 0u) << dump;
}

TEST_F(ExecDisplay, LinesOfADisplayThatMayNotHighlightAreEncoded) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    ts->highlight = false;
    ts->AddMsg(5, L"at five", 2);
    ts->AddMsg(-1, L"no line", 2);
    // The low bits hold the kind, here 2, and bit 16 marks a progress entry, whose first argument
    // is a percentage instead of a line.
    ts->AddMsg(40, L"progress", 2 | (1 << 16));
    // Shows the queue without ending the display, so exactly the three added entries arrive and no
    // closing line follows.
    ts->SyncShowResults();
    ASSERT_EQ(win.msgs.size(), 3u);
    // A real line n is shown as -100 - n, so 5 becomes -105. The -1 for no line stays as it is,
    // which keeps the two cases apart.
    EXPECT_EQ(win.msgs[0].errLine, -105);
    EXPECT_EQ(win.msgs[1].errLine, -1);
    EXPECT_EQ(win.msgs[2].errLine, 40); // a progress line keeps its percent
}

TEST_F(ExecDisplay, LostPostgreSqlConnectionIsRepairedWithoutRunningTheStatementAgain) {
    // The second connection ends the first one's session and counts the rows from outside, so its
    // answers don't depend on the session under test.
    TPGNative m{dbPostgre}, other{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(other.Connect(PgConnInfo())) << EncodeUtf8(other.lastError);
    ASSERT_TRUE(other.ExecNonQuery(L"drop table if exists qv_lost"));
    ASSERT_TRUE(other.ExecNonQuery(L"create table qv_lost(id int)"));
    // Must be asked on m itself, since it returns the process id of the session that runs it.
    const std::wstring pid = ExecQueryText(m, L"select pg_backend_pid()");
    ASSERT_FALSE(pid.empty());
    int reconnects = 0;
    win.reconnect = [&](TDBManager& dbm) {
        ++reconnects;
        // Reconnects the same manager object, so m is usable again for the next Show.
        return dbm.Connect(PgConnInfo()) ? 2 : 0;
    };
    ASSERT_FALSE(ExecQueryText(other, L"select pg_terminate_backend(" + pid + L")").empty());
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    // False although the reconnect succeeded: the repair restores the session, not the statement's
    // result. The count of 0 below proves that the insert was not repeated.
    EXPECT_FALSE(ts->Show(m, L"insert into qv_lost values (1)", L"", L"", 0, 2));
    EXPECT_EQ(reconnects, 1);
    // The statement that failed did not run on the new session on its own.
    EXPECT_EQ(ExecQueryText(other, L"select count(*) from qv_lost"), L"0");
    // The next statement runs on the new session. The count becomes 1, not 2, so only this insert
    // took effect.
    EXPECT_TRUE(ts->Show(m, L"insert into qv_lost values (2)", L"", L"", 0, 3));
    EXPECT_EQ(ExecQueryText(other, L"select count(*) from qv_lost"), L"1");
    ts->ShowEnd(false);
    const std::string dump = win.Dump();
    EXPECT_TRUE(Contains(win.Texts(1), L"was not run again")) << dump;
    EXPECT_TRUE(Contains(win.Texts(1), L"temporary tables and open transaction are gone")) << dump;
    EXPECT_FALSE(ts->isCanceled);
    (void)other.ExecNonQuery(L"drop table qv_lost");
}

TEST_F(ExecDisplay, ReconnectAnsweredStopEndsTheRunAndFailedReconnectIsAnError) {
    struct Case {
        int answer;
        bool canceled;
        const wchar_t* text;
        int kind;
    };
    // Answer 1 connects and then stops, so the run is canceled with a warning. Answer 0 leaves the
    // connection lost, which is an error but no cancellation.
    const Case cases[] = {{1, true, L"was not run again", 1}, {0, false, L"could not be restored", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Both cases share the fixture's recorder, so texts of the first would otherwise satisfy
        // the checks of the second.
        win.msgs.clear();
        TPGNative m{dbPostgre}, other{dbPostgre};
        ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
        ASSERT_TRUE(other.Connect(PgConnInfo())) << EncodeUtf8(other.lastError);
        const std::wstring pid = ExecQueryText(m, L"select pg_backend_pid()");
        // For answer 1 the connection is really made before the stop is reported. If Connect
        // fails, the answer falls to 0 and the case fails.
        win.reconnect = [&](TDBManager& dbm) { return c.answer ? (dbm.Connect(PgConnInfo()) ? c.answer : 0) : 0; };
        (void)ExecQueryText(other, L"select pg_terminate_backend(" + pid + L")");
        std::atomic<bool> brk{false};
        auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
        // Show gets the address of the caller's stop flag and sets it when the run is canceled.
        // That is how a script loop learns that no further statement should run.
        EXPECT_FALSE(ts->Show(m, L"select 1", L"", L"", 0, 0, 0, nullptr, &brk));
        EXPECT_EQ(brk.load(), c.canceled);
        ts->ShowEnd(false);
        EXPECT_TRUE(Contains(win.Texts(c.kind), c.text)) << win.Dump();
        if (c.canceled) {
            EXPECT_EQ(win.msgs.back().errMsg, L"Canceled by user.");
        }
    }
}

} // namespace

} // namespace qv

namespace qv {
namespace {

TEST_F(ExecDisplay, AsynchronousNoticesReachTheQueueWhileTheStatementRuns) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    // Comes before Show, so that the notices are queued while the statement is still running.
    ts->EnableAsyncMessages();
    // The window thread must not run ShowResults behind the test's back here.
    SysSeams().sendMessage = [](HWND, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t { return 0; };
    std::atomic<bool> done{false};
    std::thread worker([&] {
        EXPECT_TRUE(ts->Show(m, L"do $$ begin raise notice 'early'; perform pg_sleep(2); raise notice 'late'; end $$",
                             L"", L"", 0, 6));
        done = true;
    });
    // Shorter than the statement's sleep of 2 seconds. A notice counted before this limit
    // therefore arrived while the statement was still running.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1800);
    size_t seen = 0;
    while (!done && std::chrono::steady_clock::now() < until && seen == 0) {
        seen = ts->QueuedCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Read before the join, because after it done is true in every case.
    const bool early = !done;
    worker.join();
    // Exactly one: 'late' is raised only after the sleep, when the polling has already ended. If
    // nothing came in time, seen is still 0 and this fails.
    EXPECT_EQ(seen, 1u);
    EXPECT_TRUE(early) << "the first notice came only with the statement's end";
    // The seam set above shows nothing, so the queue is emptied by hand. After the join no other
    // thread adds to it.
    ts->ShowResults(false, false);
    ASSERT_GE(win.msgs.size(), 2u) << win.Dump();
    EXPECT_EQ(win.msgs[0].errMsg.find(L"early") != std::wstring::npos, true) << win.Dump();
    EXPECT_EQ(win.msgs[0].errLine, 6);
    EXPECT_NE(win.msgs[0].iconId, 0); // a notice is no error
    EXPECT_NE(win.msgs[1].errMsg.find(L"late"), std::wstring::npos) << win.Dump();
    // Once the statement is done the connection keeps no sink.
    EXPECT_FALSE(m.noticeSink);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST_F(ExecDisplay, MariaDbWarningsAreReadOnTheWorkerAfterTheStatement) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    // A text read as a number is cut to 0 with a warning (1292).
    EXPECT_TRUE(ts->Show(m, L"select cast('abc' as signed) as q", L"", L"", 0, 8));
    // A clean statement after the one with the warning. If the old warning were read again, the
    // count below would be 2 instead of 1.
    EXPECT_TRUE(ts->Show(m, L"select 2 as q", L"", L"", 0, 9));
    ts->ShowEnd(false);
    const std::string dump = win.Dump();
    std::vector<TTableShowMsg> warned;
    for (const auto& msg : win.msgs)
        if (msg.errMsg.find(L"1292") != std::wstring::npos) warned.push_back(msg);
    ASSERT_EQ(warned.size(), 1u) << dump;
    EXPECT_EQ(warned[0].iconId, 1);
    EXPECT_EQ(warned[0].errLine, 8);
    EXPECT_EQ(warned[0].errMsg.rfind(L"Warning 1292: ", 0), 0u) << dump;
    // The warning does not suppress the result, so both selects deliver their table.
    EXPECT_EQ(win.tables.size(), 2u);
}

} // namespace
} // namespace qv

namespace qv {
namespace {

struct OdbcKind {
    // Becomes the last part of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char* name;
    TDbType type;
    const wchar_t* driver;
};

TDbConnInfo OdbcInfo(const OdbcKind& k) {
    // PostgreSQL starts from the test server's settings and only the access path and driver
    // change. SQLite needs no server, so it starts from an empty record and gets a file.
    TDbConnInfo c = k.type == dbPostgre ? PgConnInfo() : TDbConnInfo();
    c.dbType = k.type;
    c.dcType = dcOdbc;
    c.driver = k.driver;
    if (k.type == dbSqlite) c.dbName = SqliteTempFile("qv_display.db");
    return c;
}

// Takes the recorder and guard from ExecDisplay and adds only the parameter, so each driver runs
// with a fresh recorder.
class ExecDisplayOdbc : public ExecDisplay, public ::testing::WithParamInterface<OdbcKind> {};

TEST_P(ExecDisplayOdbc, CountsTextsAndErrorsOfAScript) {
    TOdbcDBM m(GetParam().type);
    ASSERT_TRUE(m.Connect(OdbcInfo(GetParam()))) << EncodeUtf8(m.lastError);
    (void)m.ExecNonQuery(L"drop table if exists qv_disp");
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    ts->autoUpdCache = true;
    EXPECT_TRUE(ts->Show(m, L"create table qv_disp(id int, name varchar(10))", L"", L"", 0, 0));
    EXPECT_TRUE(ts->Show(m, L"insert into qv_disp values (1, 'a')", L"", L"", 0, 1));
    EXPECT_TRUE(ts->Show(m, L"insert into qv_disp values (2, null)", L"", L"", 0, 2));
    EXPECT_TRUE(ts->Show(m, L"select id, name from qv_disp order by id", L"Rows", L"", 0, 3));
    EXPECT_TRUE(ts->Show(m, L"select id from qv_disp where id = 2", L"", L"", 0, 4));
    EXPECT_FALSE(ts->Show(m, L"select nope from qv_disp", L"", L"", 0, 6));
    // The failed select counts as a statement too. Only the two successful selects count as
    // tables, and their 2 and 1 rows add up to 3; the inserts add none.
    EXPECT_EQ(ts->stmtCnt, 6);
    EXPECT_EQ(ts->tblsCnt, 2);
    EXPECT_EQ(ts->rowsCnt, 3);
    ts->ShowEnd(true);
    const std::string dump = win.Dump();
    ASSERT_EQ(win.tables.size(), 2u) << dump;
    EXPECT_EQ(win.tables[0], std::make_pair(2, 2));
    EXPECT_EQ(win.tables[1], std::make_pair(1, 1));
    const auto infos = win.Texts(2);
    EXPECT_TRUE(Contains(infos, L"2 rows fetched (")) << dump;
    EXPECT_TRUE(Contains(infos, L"1 row fetched (")) << dump;
    // The error is at the failing statement's line.
    bool errAt6 = false;
    for (const auto& msg : win.msgs) errAt6 = errAt6 || (msg.iconId == 0 && msg.errLine == 6);
    EXPECT_TRUE(errAt6) << dump;
    // The CREATE went through on a target that refreshes its cache: one refresh at the end.
    EXPECT_EQ(win.posted, std::vector<int>{int(cmdRefreshCache)});
    (void)m.ExecNonQuery(L"drop table if exists qv_disp");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExecDisplayOdbc,
                         ::testing::Values(OdbcKind{"SQLite", dbSqlite, L"SQLite3"},
                                           OdbcKind{"PostgreSQL", dbPostgre, L"PostgreSQL Unicode"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ExecDisplay, ACacheRefreshIsPostedOnceAtTheEndAfterDdlWithoutErrors) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    (void)m.ExecNonQuery(L"drop table if exists qv_ddl");
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    ts->autoUpdCache = true;
    EXPECT_TRUE(ts->Show(m, L"create table qv_ddl(id int)", L"", L"", 0, 0));
    EXPECT_TRUE(ts->Show(m, L"alter table qv_ddl add name text", L"", L"", 0, 1));
    EXPECT_TRUE(win.posted.empty()); // nothing before the end
    ts->ShowEnd(false);
    // Two DDL statements succeeded, yet one refresh is posted: the display remembers that one is
    // due and posts it in ShowEnd.
    ASSERT_EQ(win.posted.size(), 1u);
    EXPECT_EQ(win.posted[0], int(cmdRefreshCache));
    // A DDL statement that failed changes nothing to refresh.
    win.posted.clear();
    auto failed = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    failed->autoUpdCache = true;
    // Fails because qv_ddl still exists from the first display.
    EXPECT_FALSE(failed->Show(m, L"create table qv_ddl(id int)", L"", L"", 0, 0));
    failed->ShowEnd(false);
    EXPECT_TRUE(win.posted.empty());
    // Without the option nothing is refreshed.
    auto plain = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    // The drop succeeds, but autoUpdCache was not set on this display, so even a real change of
    // the schema posts nothing.
    EXPECT_TRUE(plain->Show(m, L"drop table qv_ddl", L"", L"", 0, 0));
    plain->ShowEnd(false);
    EXPECT_TRUE(win.posted.empty());
}

TEST_F(ExecDisplay, PreviewsFetchTheFirstRowsOnlyAndClearThePaneFirst) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_prev"));
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_prev as select g as id from generate_series(1, 250) g"));
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    // The object name, the 1 and otTable make this a preview. Of the 250 rows only 100 are
    // fetched, while the call below, without them, is not limited.
    EXPECT_TRUE(ts->Show(m, L"select * from qv_prev", L"qv_prev", L"qv_prev", 1, 0, otTable));
    EXPECT_TRUE(ts->Show(m, L"select * from qv_prev where id < 3 or id > 240", L"", L"", 0, 0));
    ts->ShowEnd(false);
    ASSERT_EQ(win.tables.size(), 2u);
    EXPECT_EQ(win.tables[0].first, 100);                    // limited by the statement
    EXPECT_EQ(win.tableStmts[0], L"select * from qv_prev"); // queued as the user wrote it
    // Ids 1 and 2 and ids 241 to 250 match, which makes 2 + 10 = 12 rows.
    EXPECT_EQ(win.tables[1].first, 12);
    // A preview reports no row count of its own.
    EXPECT_FALSE(Contains(win.Texts(2), L"100 rows fetched")) << win.Dump();
    (void)m.ExecNonQuery(L"drop table qv_prev");
}

} // namespace
} // namespace qv

namespace qv {
namespace {

TEST_F(ExecDisplay, PostgreSqlCopyAsksTheWindowThreadAndARefusedCopyIsDropped) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    (void)m.ExecNonQuery(L"drop table if exists qv_disp_cp");
    ASSERT_TRUE(m.ExecNonQuery(L"create table qv_disp_cp(a int, b text)")) << EncodeUtf8(m.lastError);
    const std::string path = testing::TempDir() + "qv_display_copy.txt";
    // A file left by an earlier run could otherwise satisfy the content check.
    std::remove(path.c_str());
    std::vector<std::wstring> asked;
    win.copy = [&](TTableShow& ts, bool out) {
        asked.push_back((out ? L"out:" : L"in:") + ts.pgCopyData);
        // The answer depends on the direction: a file path for the server's output, or the rows
        // themselves, tab-separated, for its input.
        ts.pgCopyData = out ? DecodeUtf8(path) : L"1\tone\n2\ttwo\n";
    };
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    EXPECT_TRUE(ts->Show(m, L"copy qv_disp_cp from stdin", L"", L"", 0, 0));
    EXPECT_TRUE(ts->Show(m, L"copy qv_disp_cp to stdout", L"", L"", 0, 1));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], L"in:copy qv_disp_cp from stdin");
    // Empty after the prefix: the rows supplied for the first copy must not still be in pgCopyData
    // when the second one asks.
    EXPECT_EQ(asked[1], L"out:");
    std::ifstream f(path);
    std::string all((std::istreambuf_iterator<char>(f)), {});
    // The rows made the full round trip, from the window's answer into the table and from there
    // into the file.
    EXPECT_EQ(all, "1\tone\n2\ttwo\n");
    // Refused: no rows, no error, and the next statement runs.
    win.copy = [](TTableShow& t, bool) { t.pgCopyData.clear(); };
    EXPECT_TRUE(ts->Show(m, L"copy qv_disp_cp to stdout", L"", L"", 0, 2));
    EXPECT_TRUE(ts->Show(m, L"select count(*) from qv_disp_cp", L"", L"", 0, 3));
    ts->ShowEnd(false);
    EXPECT_FALSE(ts->isErrors) << win.Dump();
    // Only the select adds a table. Neither the finished copies nor the refused one show a result.
    EXPECT_EQ(win.tables.size(), 1u);
    std::remove(path.c_str());
    (void)m.ExecNonQuery(L"drop table qv_disp_cp");
}

} // namespace
} // namespace qv
