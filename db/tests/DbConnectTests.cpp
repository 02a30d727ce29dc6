// Connecting a target's manager from its stored connection, against the test servers.
#include "DbTestEnv.h"
#include "db/DbConnect.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "foundation/prefs/ConnectPref.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace qv {

namespace {

// A target whose host answers what the test sets; it counts the context checks.
class TFakeTarget : public IqvDbTarget {
public:
    // The answer says how much the host knows: 0 nothing, 1 the database, 2 the server as well.
    // Fields it does not know are left as they were.
    int GetDbContext(TDbConnInfo& conn, bool checkOnly) override {
        if (!checkOnly) return 0; // the dialog's question: this host never shows its connection
        ++checks;
        if (answer > 0) {
            conn.dbName = hostDb;
            if (answer == 2) conn.srvName = hostSrv;
        }
        return answer;
    }
    bool RefAssist() const override { return refAssist; }
    TConnectPref* AutoConn() override { return autoConn; }
    int answer = 0, checks = 0;
    std::wstring hostDb, hostSrv;
    bool refAssist = false;
    TConnectPref* autoConn = nullptr;
};

// The port is a number in the connection info but text in the stored entry, which is what lets a
// later test store one such as "33x6".
void FillPref(TConnectPref& p, const TDbConnInfo& c) {
    p.dbType = c.dbType;
    p.dcType = c.dcType;
    p.srvName = c.srvName;
    p.srvPort = IntToW(c.srvPort);
    p.userName = c.userName;
    p.userPswd = c.userPswd;
    p.dbName = c.dbName;
}

class ConnectTarget : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are shared by the whole process and this one captures the fixture. TearDown
        // must put the defaults back, or later tests would call into a destroyed object.
        DbUiHooks().showError = [this](const std::wstring& t, bool) { shown.push_back(t); };
        FillPref(pref, MyConnInfo());
        trm.autoConn = &pref;
    }
    void TearDown() override { DbUiHooks() = TDbUiHooks(); }
    TConnectPref pref{nullptr};
    TFakeTarget trm;
    std::unique_ptr<TDBManager> pm = std::make_unique<TMySqlNative>(dbMySql);
    // A typed view of the object pm owns, needed for ConnectionId. It has to be declared after pm,
    // since members are initialised in order, and it is valid only while pm keeps that object.
    TMySqlNative& m = static_cast<TMySqlNative&>(*pm);
    std::vector<std::wstring> shown;
};

TEST_F(ConnectTarget, ConnectsFromTheAutoConnectEntry) {
    // A leftover string must not survive the connect; it is expected to be empty afterwards.
    pref.connStr = L"stale";
    ASSERT_TRUE(ConnectForTarget(pm, trm, false, true, false)) << EncodeUtf8(m.lastError);
    EXPECT_TRUE(m.connected);
    EXPECT_FALSE(trm.connShared);
    EXPECT_EQ(trm.checks, 0); // nothing to compare before the first connection
    EXPECT_EQ(m.dbConn.dbName, pref.dbName);
    EXPECT_TRUE(pref.connStr.empty());
    // Connected and the host shows the same database: nothing changes.
    ASSERT_TRUE(ConnectForTarget(pm, trm, false, false, false));
    // The host answers 0, so the session stays as it is. The counter shows that the question was
    // asked all the same.
    EXPECT_EQ(trm.checks, 1);
}

TEST_F(ConnectTarget, FollowsTheHostToAnotherDatabaseAndReportsAFailedSwitch) {
    ASSERT_TRUE(ConnectForTarget(pm, trm, false, false, false)) << EncodeUtf8(m.lastError);
    trm.answer = 1;
    trm.hostDb = L"information_schema";
    ASSERT_TRUE(ConnectForTarget(pm, trm, false, false, false)) << EncodeUtf8(m.lastError);
    // The server is asked directly, because dbConn alone could claim a switch that never took
    // place.
    EXPECT_EQ(ExecQueryText(m, L"select database()"), L"information_schema");
    EXPECT_EQ(m.dbConn.dbName, L"information_schema");
    // A database that does not exist: the switch fails, and so does the call.
    trm.hostDb = L"qv_no_such_db";
    EXPECT_FALSE(ConnectForTarget(pm, trm, false, false, false));
    EXPECT_NE(m.lastError.find(L"qv_no_such_db"), std::wstring::npos) << EncodeUtf8(m.lastError);
    // After a failed switch the recorded database, the connected flag and the server's own answer
    // must all still agree on the last one that worked.
    EXPECT_EQ(m.dbConn.dbName, L"information_schema");
    EXPECT_TRUE(m.connected);
    EXPECT_EQ(ExecQueryText(m, L"select database()"), L"information_schema");
}

TEST_F(ConnectTarget, ReconnectsWhenTheHostMovedToAnotherServer) {
    ASSERT_TRUE(ConnectForTarget(pm, trm, false, false, false)) << EncodeUtf8(m.lastError);
    // The server gives each session its own id. A USE would keep this one, so a changed id proves
    // a real reconnect.
    unsigned long before = m.ConnectionId();
    trm.answer = 2;
    trm.hostDb = L"information_schema";
    trm.hostSrv = m.dbConn.srvName; // the only server here: the new session shows the move
    ASSERT_TRUE(ConnectForTarget(pm, trm, false, false, false)) << EncodeUtf8(m.lastError);
    EXPECT_NE(m.ConnectionId(), before);
    EXPECT_EQ(m.dbConn.srvName, trm.hostSrv);
    EXPECT_EQ(ExecQueryText(m, L"select database()"), L"information_schema");
}

// The first three cases decline without an error. The last two fail on the port and quote the text
// as it was stored; 70000 is a number but lies above the highest port, 65535.
TEST_F(ConnectTarget, CasesThatDoNotConnect) {
    struct Case {
        const char* name;
        bool refAssist, interceptOnly;
        TDbType prefType;
        const wchar_t* port;
        const wchar_t* error;
    };
    const Case cases[] = {
        {"uses another target's assistance", true, false, dbMySql, nullptr, nullptr},
        {"only joins the host's session", false, true, dbMySql, nullptr, nullptr},
        {"stored connection of another kind", false, false, dbPostgre, nullptr, nullptr},
        {"port that is not a number", false, false, dbMySql, L"33x6", L"Invalid port number: 33x6"},
        {"port out of range", false, false, dbMySql, L"70000", L"Invalid port number: 70000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case, so that neither a session nor an error text carries over
        // from the previous one.
        std::unique_ptr<TDBManager> fresh = std::make_unique<TMySqlNative>(dbMySql);
        TConnectPref p(nullptr);
        FillPref(p, MyConnInfo());
        p.dbType = c.prefType;
        if (c.port) p.srvPort = c.port;
        trm.autoConn = &p;
        trm.refAssist = c.refAssist;
        EXPECT_FALSE(ConnectForTarget(fresh, trm, c.interceptOnly, false, false));
        EXPECT_FALSE(fresh->connected);
        EXPECT_EQ(fresh->lastError, c.error ? c.error : L"");
    }
    // Port errors are left in lastError for the caller and do not go through the display hook.
    EXPECT_TRUE(shown.empty());
}

// PostgreSQL has no USE: another database means another session.
TEST(ConnectTargetPg, AnotherDatabaseIsANewSession) {
    std::unique_ptr<TDBManager> pm = std::make_unique<TPGNative>(dbPostgre);
    TDBManager& m = *pm;
    TConnectPref pref(nullptr);
    FillPref(pref, PgConnInfo());
    TFakeTarget trm;
    trm.autoConn = &pref;
    ASSERT_TRUE(ConnectForTarget(pm, trm, false, false, false)) << EncodeUtf8(m.lastError);
    trm.answer = 1;
    trm.hostDb = L"postgres";
    ASSERT_TRUE(ConnectForTarget(pm, trm, false, false, false)) << EncodeUtf8(m.lastError);
    // Asks the new session itself, so the check does not rest on what the manager has recorded.
    EXPECT_EQ(ExecQueryText(m, L"select current_database()"), L"postgres");
    trm.hostDb = L"qv_no_such_db";
    // The failed connect to a missing database may report through the hook, so it is silenced for
    // this one call and then restored.
    DbUiHooks().showError = [](const std::wstring&, bool) {};
    EXPECT_FALSE(ConnectForTarget(pm, trm, false, false, false));
    DbUiHooks() = TDbUiHooks();
    // The failed attempt must not overwrite the name of the last database that was reached.
    EXPECT_EQ(m.dbConn.dbName, L"postgres");
}

// The connection's command time-out bounds a statement the server keeps working on: it ends near
// the limit with an error, not when the server is done, and the next connect works.
TEST(CommandTimeOut, ALongStatementEndsAtTheConnectionsLimit) {
    struct TCase {
        const char* kind;
        bool my;
        const wchar_t* sleep;
    };
    DbUiHooks().showError = [](const std::wstring&, bool) {};
    DbUiHooks().trayNotice = [](const std::wstring&, int) {};
    for (const TCase& k :
         {TCase{"PostgreSQL", false, L"select pg_sleep(8)"}, TCase{"MariaDB", true, L"select sleep(8)"}}) {
        SCOPED_TRACE(k.kind);
        std::unique_ptr<TDBManager> m;
        if (k.my)
            m = std::make_unique<TMySqlNative>(dbMySql);
        else
            m = std::make_unique<TPGNative>(dbPostgre);
        TDbConnInfo c = k.my ? MyConnInfo() : PgConnInfo();
        // Set on the local copy before connecting, so that the session is opened with the limit
        // already in place.
        c.FtimeOut2 = 1;
        ASSERT_TRUE(m->Connect(c)) << EncodeUtf8(m->lastError);
        EXPECT_EQ(ExecQueryText(*m, L"select 1"), L"1") << "a quick statement is not cut";
        // A steady clock, because an adjustment of the system time would distort the measured
        // span.
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(m->Execute(k.sleep, false, false));
        const auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_GE(took, std::chrono::milliseconds(900));
        EXPECT_LT(took, std::chrono::seconds(6)) << "the statement ran to its end";
        EXPECT_FALSE(m->lastError.empty());
        // The session is renewed before the next query, which must then work although the previous
        // statement was cut off.
        EXPECT_TRUE(m->Reconnect()) << EncodeUtf8(m->lastError);
        EXPECT_EQ(ExecQueryText(*m, L"select 2"), L"2");
    }
    DbUiHooks() = TDbUiHooks();
}

// A backtick inside a MySQL name is doubled, so a`b stays one identifier, and the brackets do the
// same for a SQL Server name with a space. An empty result means that the kind has no such
// statement; for PostgreSQL a new session takes its place.
TEST(UseDatabase, StatementPerKind) {
    EXPECT_EQ(UseDatabaseSql(dbMySql, L"a`b"), L"USE `a``b`");
    EXPECT_EQ(UseDatabaseSql(dbSqlServer, L"x y"), L"USE [x y]");
    EXPECT_EQ(UseDatabaseSql(dbPostgre, L"x"), L"");
    EXPECT_EQ(UseDatabaseSql(dbSqlite, L"x"), L"");
}

} // namespace

} // namespace qv
