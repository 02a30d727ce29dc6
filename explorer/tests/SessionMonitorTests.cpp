// The session monitor on the real servers: its own session found, other sessions listed and
// killed only after a Yes, blocked sessions named, and the rules it decides as values.
#include "explorer/SessionMonitor.h"
#include "explorer/tests/TreeServers.h"

#include "db/DbHelpers.h"
#include "db/TableData.h"
#include "foundation/MySysUtils.h"

#include <gtest/gtest.h>

#include <thread>

namespace qv {
namespace {

// RecognizeSessionColumns rewrites the captions in the array it is given, so cols is checked again
// after the call. Both "SESSION_ID" and "Session ID" match, which moves the index from 0 to 1,
// while "mine" matches nothing and keeps its name.
TEST(SessionMonitorRules, ColumnsAreRecognisedIgnoringCaseAndRenamed) {
    TDescArr cols(5);
    cols[0].colName = L"SESSION_ID";
    cols[1].colName = L"Session ID";
    cols[2].colName = L"blocking_session_id";
    cols[3].colName = L"mine";
    cols[4].colName = L"Query_Text";
    const TSessionRoles r = RecognizeSessionColumns(cols);
    EXPECT_EQ(cols[0].colName, L"Session ID");
    EXPECT_EQ(cols[1].colName, L"Session ID");
    EXPECT_EQ(cols[2].colName, L"Blocking session");
    EXPECT_EQ(cols[3].colName, L"mine");
    EXPECT_EQ(cols[4].colName, L"SQL statement text");
    EXPECT_EQ(r.sessionIdCol, 1) << "the last matching column wins";
    EXPECT_EQ(r.blockSessCol, 2);
    TDescArr none(1);
    none[0].colName = L"pid";
    // -1 stands for "no such column", so an index has to be checked before it goes to GetCell.
    EXPECT_EQ(RecognizeSessionColumns(none).sessionIdCol, -1);
}

TEST(SessionMonitorRules, TimerFilterIdsAndTexts) {
    // The argument is the position of a choice, not a duration: 0 gives no interval, and 1, 2 and
    // 3 give one, five and ten minutes in milliseconds.
    EXPECT_EQ(SessionRefreshMs(0), 0);
    EXPECT_EQ(SessionRefreshMs(1), 60000);
    EXPECT_EQ(SessionRefreshMs(2), 300000);
    EXPECT_EQ(SessionRefreshMs(3), 600000);
    // The template already has quotes around the macro, so only the bare word goes in. With 0 the
    // condition compares 'ALL' with itself and holds for every row; with 1 it is false.
    EXPECT_EQ(SessionQueryText(L"WHERE '$FILTER_TYPE$' = 'ALL'", 0), L"WHERE 'ALL' = 'ALL'");
    EXPECT_EQ(SessionQueryText(L"WHERE '$FILTER_TYPE$' = 'ALL'", 1), L"WHERE 'RUNNING' = 'ALL'");
    // One leading minus is allowed, but it needs digits after it. The last id has 19 digits and is
    // refused although it would fit a signed 64-bit integer, so length counts as well as the
    // characters.
    struct Case {
        const wchar_t* id;
        bool number;
    } ids[] = {{L"10", true},      {L"-3", true},        {L"", false},     {L"-", false},
               {L"1;DROP", false}, {L"1 OR 1=1", false}, {L"0x10", false}, {L"1234567890123456789", false}};
    for (const auto& c : ids) EXPECT_EQ(IsSessionNumber(c.id), c.number) << EncodeUtf8(c.id);
    EXPECT_EQ(KillQuestionText({L"10", L"9"}), L"Do you really want to kill connection with IDs: 10,9?");
    EXPECT_EQ(SessionQueryErrorText(dbPostgre, L"boom"), L"Session monitor query execution error:\r\nboom");
    // For SQL Server, an error text containing this message, level and state is replaced by advice
    // on the compatibility level instead of being passed on as "boom" was above.
    const std::wstring compat = SessionQueryErrorText(dbSqlServer, L"x msg 102, level 15, state 1 y");
    EXPECT_EQ(compat.substr(0, 40), L"\"The compatibility level of the current ");
    EXPECT_NE(compat.back(), L'"') << "no closing quote";
}

class SessionMonitorServer : public ::testing::TestWithParam<int>, public TTreeServer {
protected:
    void SetUp() override {
        const int p = GetParam();
        ASSERT_TRUE(Open(p == 0 ? dbPostgre : dbMySql, ConnInfo(p, "qv_sessmon"), {L"SELECT 1"}));
        ownIdQuery = p == 0 ? L"SELECT pg_backend_pid()" : L"SELECT CONNECTION_ID()";
    }
    void TearDown() override { Close(); }
    // Opens one more connection beside the manager's own and reports its server-side id through
    // the parameter. The caller has to keep the returned pointer for as long as the session should
    // be listed.
    std::unique_ptr<TDBManager> Session(std::wstring& id) {
        auto s = am->dbm->Clone(true);
        EXPECT_TRUE(s && s->connected);
        id = ExecQueryText(*s, ownIdQuery);
        return s;
    }
    // Looks a session up by the text of its id and returns the raw row id, which is what Selected
    // takes. -1 means the session is not listed; the kill test relies on that to see it disappear.
    int RawIdOf(TSessionMonitor& m, const std::wstring& id) {
        for (int r = 0; r < m.result->RowsCnt(); ++r)
            if (m.result->GetCell(m.roles.sessionIdCol, r) == id) return m.result->RawIdOfRow(r);
        return -1;
    }
    std::wstring ownIdQuery;
};

TEST_P(SessionMonitorServer, ListsSessionsMarksItsOwnAndKillsOnlyAfterYes) {
    std::wstring warning, error;
    auto m = TSessionMonitor::Open(*am, warning, error);
    ASSERT_TRUE(m) << EncodeUtf8(warning) << EncodeUtf8(error);
    std::wstring idA, idB;
    // Both sessions are opened before the refresh, so that its result can contain them.
    auto a = Session(idA);
    auto b = Session(idB);
    ASSERT_TRUE(m->RefreshMonitor()) << EncodeUtf8(m->FError);
    ASSERT_GE(m->roles.sessionIdCol, 0);
    EXPECT_EQ(m->result->cols[size_t(m->roles.sessionIdCol)].colName, L"Session ID");
    EXPECT_GE(m->roles.blockSessCol, 0);
    ASSERT_GE(m->selfSessRow, 0) << "the monitor's own session";
    EXPECT_NE(m->ownSessionId, ExecQueryText(*am->dbm, ownIdQuery)) << "a session of its own";
    const int rawA = RawIdOf(*m, idA), rawB = RawIdOf(*m, idB);
    ASSERT_GE(rawA, 0);
    ASSERT_GE(rawB, 0);
    // Its own row alone gives nothing to kill.
    EXPECT_FALSE(m->CanKill({m->selfSessRow}));
    // Four entries leave two: the monitor's own row is dropped and the repeated rawB counts once.
    EXPECT_EQ(m->Selected({rawB, m->selfSessRow, rawA, rawB}).size(), 2u);
    // No: nothing happens.
    std::vector<std::wstring> asked, errors;
    TSessionMonitorUi ui;
    ui.showError = [&](const std::wstring& t) { errors.push_back(t); };
    ui.ask = [&](const std::wstring& q) {
        asked.push_back(q);
        return false;
    };
    EXPECT_FALSE(m->Kill(m->Selected({rawA}), ui));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], L"Do you really want to kill connection with IDs: " + idA + L"?");
    // The query runs over the session itself, so it can only answer with idA if that connection
    // survived.
    EXPECT_EQ(ExecQueryText(*a, ownIdQuery), idA) << "still alive";
    // A text that is no number is refused before anything is asked.
    EXPECT_FALSE(m->Kill({idA + L" OR 1=1"}, ui));
    // The count is still the one from the earlier No, so the refusal was reported through
    // showError without a question.
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    // Yes: killed, and gone from the list.
    ui.ask = [&](const std::wstring&) { return true; };
    // errors[0] is the refusal from above, so a message from this kill would be errors[1].
    EXPECT_TRUE(m->Kill(m->Selected({rawA}), ui)) << (errors.size() > 1 ? EncodeUtf8(errors[1]) : "");
    bool gone = false;
    // A killed session may stay listed for a moment, so the list is read up to 50 times, 100 ms
    // apart.
    for (int i = 0; i < 50 && !gone; ++i) {
        ASSERT_TRUE(m->RefreshMonitor());
        gone = RawIdOf(*m, idA) < 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(gone);
    EXPECT_GE(RawIdOf(*m, idB), 0);
    // A session that no longer exists: the kill fails and says which.
    errors.clear();
    // MariaDB's KILL raises an error for an unknown id, whereas PostgreSQL's pg_terminate_backend
    // only warns and returns false.
    if (GetParam() == 1) {
        EXPECT_FALSE(m->Kill({idA}, ui));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].substr(0, 23 + idA.size()), L"Failed to kill session " + idA);
    }
}

TEST_P(SessionMonitorServer, ABlockedSessionNamesTheSessionItWaitsFor) {
    std::wstring warning, error;
    auto m = TSessionMonitor::Open(*am, warning, error);
    ASSERT_TRUE(m);
    std::wstring idA, idB;
    auto a = Session(idA);
    auto b = Session(idB);
    const bool pg = GetParam() == 0;
    ASSERT_TRUE(a->ExecNonQuery(pg ? L"CREATE TABLE IF NOT EXISTS qv_sm_lock (id int PRIMARY KEY)"
                                   : L"CREATE TABLE IF NOT EXISTS qv_sm_lock (id int PRIMARY KEY) ENGINE=InnoDB"));
    (void)a->ExecNonQuery(L"DELETE FROM qv_sm_lock");
    // The row goes in before the transaction starts, so the other session can see it. An
    // uncommitted row would give its UPDATE in PostgreSQL nothing to wait for.
    ASSERT_TRUE(a->ExecNonQuery(L"INSERT INTO qv_sm_lock VALUES (1)"));
    ASSERT_TRUE(a->ExecNonQuery(pg ? L"BEGIN" : L"START TRANSACTION"));
    // Writing the same value still locks the row, and the open transaction holds that lock until
    // the COMMIT below.
    ASSERT_TRUE(a->ExecNonQuery(L"UPDATE qv_sm_lock SET id = 1 WHERE id = 1"));
    if (!pg) {
        // The limit outlasts the roughly five seconds of polling, yet still ends the wait if the
        // lock is never released.
        ASSERT_TRUE(b->ExecNonQuery(L"SET innodb_lock_wait_timeout = 20"));
    }
    // The UPDATE does not return until the lock is released, so it needs a thread of its own; the
    // main thread leaves this connection alone until the join.
    std::thread waiter([&] { (void)b->ExecNonQuery(L"UPDATE qv_sm_lock SET id = 1 WHERE id = 1"); });
    bool blocked = false;
    for (int i = 0; i < 50 && !blocked; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(m->RefreshMonitor()) << EncodeUtf8(m->FError);
        for (int r = 0; r < m->result->RowsCnt(); ++r)
            if (m->result->GetCell(m->roles.sessionIdCol, r) == idB)
                blocked = m->result->GetCell(m->roles.blockSessCol, r) == idA;
    }
    EXPECT_TRUE(blocked);
    // Running sessions only: the idle session b's clone waits in is still listed, a's idle one not.
    m->showType = 1;
    ASSERT_TRUE(m->RefreshMonitor());
    EXPECT_GE(RawIdOf(*m, idB), 0);
    (void)a->ExecNonQuery(L"COMMIT");
    // The join has to follow the COMMIT, which releases the lock. The other way round, PostgreSQL
    // would by default wait forever.
    waiter.join();
    (void)a->ExecNonQuery(L"DROP TABLE qv_sm_lock");
}

INSTANTIATE_TEST_SUITE_P(Servers, SessionMonitorServer, ::testing::Values(0, 1), TreeServerName);

TEST(SessionMonitorOpen, WarnsWithoutAQueryOrAVariantForTheServer) {
    TTreeServer s;
    ASSERT_TRUE(s.Open(dbPostgre, PgConnInfo(), {L"SELECT 1"}));
    // No variant suits the server (the PostgreSQL query needs 10): the manager selected none.
    s.am->SelectVersionQueries();
    // Clearing comes after SelectVersionQueries, which would otherwise be free to fill the entry
    // again.
    s.am->queryVsn[qtSessions] = nullptr;
    std::wstring warning, error;
    EXPECT_FALSE(TSessionMonitor::Open(*s.am, warning, error));
    EXPECT_EQ(warning, L"Session monitor query is not available for server PostgreSQL v." +
                           VerToStr(s.am->dbm->ServerVsn) + L".");
    // No query at all for the kind.
    s.pref_.query[qtSessions] = nullptr;
    // The variant is still null here too, yet the other warning is expected: a missing query is
    // reported ahead of a missing variant.
    EXPECT_FALSE(TSessionMonitor::Open(*s.am, warning, error));
    EXPECT_EQ(warning, L"Session monitor query is not specified for " + s.pref_.Caption() + L" assistance.");
    s.Close();
}

} // namespace
} // namespace qv
