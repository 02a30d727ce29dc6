// The execution display on the real servers, with a recorder in the reporting window's place:
// what reaches the window (cookies only), what the queue holds, and the lost connection.
#include "db/tests/DbTestEnv.h"
#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/PgNative.h"
#include "db/TableShow.h"
#include "exec/worker/ExecDisplay.h"
#include "exec/worker/ExecProtocol.h"
#include "foundation/PtrRegistry.h"
#include "foundation/tests/SeamsGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv {

namespace {

constexpr unsigned kWmCommand = 0x0111;
HWND const kWnd = reinterpret_cast<HWND>(std::uintptr_t(0x5150));

// Records what the queue showed: messages and results as the window thread saw them.
struct TRecordingHost : TExecDisplayHost {
    using TExecDisplayHost::TExecDisplayHost;
    std::vector<TTableShowMsg>* msgs = nullptr;
    std::vector<std::pair<int, int>>* tables = nullptr; // rows, columns
    std::vector<std::wstring>* tableStmts = nullptr;
    bool ShowMessage(TTableShow&, const TTableShowMsg& m, bool) override {
        msgs->push_back(m);
        return true;
    }
    bool ShowTable(TTableShow&, TTableShowTbl& t) override {
        tables->emplace_back(t.td->RowsCnt(), t.td->ColsCnt());
        tableStmts->push_back(t.stmText);
        return true;
    }
};

// The target window's side of the protocol, run at once as the window thread would.
struct TWindowRecorder {
    std::vector<unsigned> commands;
    std::vector<TTableShowMsg> msgs;
    std::vector<std::pair<int, int>> tables;
    std::vector<std::wstring> tableStmts;
    std::function<int(TDBManager&)> reconnect = [](TDBManager&) { return 0; };
    std::vector<int> posted;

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
                auto* ts = static_cast<TTableShow*>(CookieObject(TCookie(lp), TPtrKind::ExecDisplay));
                if (!ts) return 0;
                ts->ShowResults(false, false);
                return 1;
            }
            if (wp == cmdReconnect) {
                auto* dbm = static_cast<TDBManager*>(CookieObject(TCookie(lp), TPtrKind::ExecConn));
                return dbm ? r.reconnect(*dbm) : 0;
            }
            return 0;
        };
        SysSeams().postMessage = [](HWND, unsigned, std::uintptr_t wp, std::intptr_t) {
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
    TSeamsGuard seams;
    TWindowRecorder win;
};

TEST_F(ExecDisplay, PostgreSqlNoticesOfBlocksAndFunctionsArriveAtTheirStatementLines) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"create or replace function qv_say(t text) returns int language plpgsql as "
                               L"$$ begin raise notice 'said %', t; raise warning 'careful'; return 7; end $$"));
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    EXPECT_TRUE(ts->Show(m, L"do $$ begin raise notice 'from a block'; end $$", L"", L"", 0, 3));
    EXPECT_TRUE(ts->Show(m, L"select qv_say('x') as a, 2 as b", L"Result", L"", 0, 10));
    ts->ShowEnd(true);
    const std::string dump = win.Dump();
    // Every statement's queue went to the window thread by a sent cmdShowResults.
    EXPECT_GE(std::count(win.commands.begin(), win.commands.end(), cmdShowResults), 2) << dump;
    ASSERT_EQ(win.tables.size(), 1u);
    EXPECT_EQ(win.tables[0], std::make_pair(1, 2));
    EXPECT_EQ(win.tableStmts[0], L"select qv_say('x') as a, 2 as b");
    auto lineOf = [&](const std::wstring& part) {
        for (const auto& msg : win.msgs)
            if (msg.errMsg.find(part) != std::wstring::npos) return msg.errLine;
        return -99;
    };
    EXPECT_EQ(lineOf(L"from a block"), 3) << dump;
    EXPECT_EQ(lineOf(L"said x"), 10) << dump;
    EXPECT_EQ(lineOf(L"careful"), 10) << dump;
    EXPECT_TRUE(Contains(win.Texts(2), L"1 row fetched (")) << dump;
    EXPECT_FALSE(Contains(win.Texts(2), L"1 rows")) << dump;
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
    ts->AddMsg(40, L"progress", 2 | (1 << 16));
    ts->SyncShowResults();
    ASSERT_EQ(win.msgs.size(), 3u);
    EXPECT_EQ(win.msgs[0].errLine, -105);
    EXPECT_EQ(win.msgs[1].errLine, -1);
    EXPECT_EQ(win.msgs[2].errLine, 40); // a progress line keeps its percent
}

TEST_F(ExecDisplay, LostPostgreSqlConnectionIsRepairedWithoutRunningTheStatementAgain) {
    TPGNative m{dbPostgre}, other{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(other.Connect(PgConnInfo())) << EncodeUtf8(other.lastError);
    ASSERT_TRUE(other.ExecNonQuery(L"drop table if exists qv_lost"));
    ASSERT_TRUE(other.ExecNonQuery(L"create table qv_lost(id int)"));
    const std::wstring pid = ExecQueryText(m, L"select pg_backend_pid()");
    ASSERT_FALSE(pid.empty());
    int reconnects = 0;
    win.reconnect = [&](TDBManager& dbm) {
        ++reconnects;
        return dbm.Connect(PgConnInfo()) ? 2 : 0;
    };
    ASSERT_FALSE(ExecQueryText(other, L"select pg_terminate_backend(" + pid + L")").empty());
    auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    EXPECT_FALSE(ts->Show(m, L"insert into qv_lost values (1)", L"", L"", 0, 2));
    EXPECT_EQ(reconnects, 1);
    // The statement that failed did not run on the new session on its own.
    EXPECT_EQ(ExecQueryText(other, L"select count(*) from qv_lost"), L"0");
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
    const Case cases[] = {{1, true, L"was not run again", 1}, {0, false, L"could not be restored", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        win.msgs.clear();
        TPGNative m{dbPostgre}, other{dbPostgre};
        ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
        ASSERT_TRUE(other.Connect(PgConnInfo())) << EncodeUtf8(other.lastError);
        const std::wstring pid = ExecQueryText(m, L"select pg_backend_pid()");
        win.reconnect = [&](TDBManager& dbm) { return c.answer ? (dbm.Connect(PgConnInfo()) ? c.answer : 0) : 0; };
        (void)ExecQueryText(other, L"select pg_terminate_backend(" + pid + L")");
        std::atomic<bool> brk{false};
        auto ts = TTableShow::ShowBegin(nullptr, true, kWnd, true);
        EXPECT_FALSE(ts->Show(m, L"select 1", L"", L"", 0, 0, 0, nullptr, &brk));
        EXPECT_EQ(brk.load(), c.canceled);
        ts->ShowEnd(false);
        EXPECT_TRUE(Contains(win.Texts(c.kind), c.text)) << win.Dump();
        if (c.canceled) EXPECT_EQ(win.msgs.back().errMsg, L"Canceled by user.");
    }
}

} // namespace

} // namespace qv
