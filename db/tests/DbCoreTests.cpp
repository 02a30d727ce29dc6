// The manager core without a server: connection strings, error texts, messages, the lock.
#include "db/CTypeStorage.h"
#include "db/DbClient.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/DbUnit.h"
#include "foundation/PwdMask.h"
#include "db/PgClient.h"
#include "db/tests/RecordingDbm.h"
#include "db/sql/ScriptSplit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace qv {

namespace {} // namespace

// Every manager reads C types through the one table: the signed tiny, the short and long
// aliases, bit, date/time and GUID each have one storage, and an unknown code takes the
// caller's fallback.
TEST(CTypeStorage, EachCTypeHasOneStorage) {
    struct Case {
        int cType;
        TRawStorage st;
    };
    const Case cases[] = {
        {1, rsCHAR},     {-8, rsWCHAR},         {-2, rsBINARY},    {-6, rsINT8},        {-26, rsINT8},
        {-28, rsUINT8},  {5, rsINT16},          {-15, rsINT16},    {-17, rsUINT16},     {4, rsINT32},
        {-16, rsINT32},  {-18, rsUINT32},       {-25, rsINT64},    {-27, rsUINT64},     {7, rsFLOAT},
        {8, rsDOUBLE},   {-7, rsBIT},           {91, rsDATE},      {92, rsTIME},        {93, rsDATETIME},
        {-11, rsGUID},   {-80, rsINTERVAL},     {-82, rsINTERVAL}, {-83, rsINTERVALDS}, {-92, rsINTERVALDS},
        {16384, rsTIME}, {16385, rsDATETIMETZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cType);
        EXPECT_EQ(StorageOfCType(c.cType, rsCHAR), c.st);
        EXPECT_EQ(StorageOfCType(c.cType, rsTEXTBINARY), c.st);
    }
    for (int unknown : {0, 2, -93, -79, 3, 65537, 16386}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(StorageOfCType(unknown, rsCHAR), rsCHAR);
        EXPECT_EQ(StorageOfCType(unknown, rsTEXTBINARY), rsTEXTBINARY);
    }
}

TEST(ConnStr, ValuesAreSplitAtTheFirstEqualsAndKeysMatchWhole) {
    struct Case {
        const wchar_t* str;
        const wchar_t* key;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"host=a;password='x;y=z';user=u", L"password", L"x;y=z"},
        {L"host=a;password='it\\'s';user=u", L"password", L"it's"},
        {L"DRIVER={PG};PWD={a;b}}c};UID=u", L"PWD", L"a;b}c"},
        {L"host=a;user=u", L"user", L"u"},          // at the very end, no trailing ";"
        {L"host=a;myuser=x;user=u", L"user", L"u"}, // "user=" inside another key does not match
        {L"host=a;pwd=a=b", L"pwd", L"a=b"},        // value keeps later "="
        {L"host=a", L"user", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.str);
        EXPECT_EQ(ConnStrValue(c.str, c.key), c.value);
    }
}

// What another program is handed: every entry but the password, as written, whatever the
// password's quoting holds.
TEST(ConnStr, ThePasswordIsLeftOutOfAStringHandedOn) {
    struct Case {
        std::wstring str, expect;
    };
    const Case cases[] = {
        {L"host='h';port=5432;dbname='d';user='u';password='p;w\\'x';connect_timeout=5",
         L"host='h';port=5432;dbname='d';user='u';connect_timeout=5"},
        {L"DRIVER={MariaDB};PWD={a;b}}c};UID=u", L"DRIVER={MariaDB};UID=u"},
        {L"Pwd = x ;Server=s", L"Server=s"},
        {L"user=u;password=", L"user=u"},
        {L"mypassword=keep;user=u", L"mypassword=keep;user=u"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.str));
        EXPECT_EQ(ConnStrWithoutPassword(c.str), c.expect);
    }
    for (std::wstring v : {L"a;b", L"it's \\ back", L"{x}}"}) {
        EXPECT_EQ(ConnStrWithoutPassword(L"A=1;PWD=" + OdbcQuoteValue(v) + L";B=2"), L"A=1;B=2");
        EXPECT_EQ(ConnStrWithoutPassword(L"a=1;password=" + PgQuoteValue(v) + L";b=2"), L"a=1;b=2");
    }
}

TEST(ConnStr, QuotedValuesRoundTripThroughTheSplitter) {
    for (std::wstring v : {L"plain", L"a;b", L"x=y", L"{br}ace}", L"it's \\ back", L""}) {
        SCOPED_TRACE(EncodeUtf8(v));
        EXPECT_EQ(ConnStrValue(L"A=1;PWD=" + OdbcQuoteValue(v) + L";B=2", L"PWD"), v);
        EXPECT_EQ(ConnStrValue(L"a=1;password=" + PgQuoteValue(v) + L";b=2", L"password"), v);
    }
    // An outside value cannot add keys.
    std::wstring evil = L"x;UID=admin";
    EXPECT_EQ(ConnStrValue(L"UID=u;PWD=" + OdbcQuoteValue(evil), L"UID"), L"u");
}

TEST(ConnStr, LoginPrefersUidAndPassword) {
    std::wstring u, p;
    GetConnStrLogin(L"user Id=a;pwd=b;password=c", u, p);
    EXPECT_EQ(u, L"a");
    EXPECT_EQ(p, L"c");
}

TEST(DbManager, AddErrorTurnsPositionsZeroBased) {
    TRecordingDBM m(dbPostgre);
    TExecMsgArr arr;
    EDbError e(nullptr, L"bad", 1);
    e.errPos = 5;
    e.errLen = 0;
    e.errLine = 2;
    e.isWarning = 1;
    EXPECT_EQ(m.AddError(&e, arr), 0);
    EXPECT_EQ(arr[0].errPos, 4);
    EXPECT_EQ(arr[0].errLen, 1);
    EXPECT_EQ(arr[0].errType, 1);
    e.errPos = 0;
    e.errLen = 3;
    m.AddError(&e, arr);
    EXPECT_EQ(arr[1].errLen, 3);
    EXPECT_EQ(m.AddError(nullptr, arr), 2);
    EXPECT_TRUE(arr[2].errMsg.empty());
}

TEST(DbManager, RowsAffectedMessages) {
    TExecMsgArr arr;
    AddRowsAffected(arr, -1, 0);
    EXPECT_TRUE(arr.empty());
    AddRowsAffected(arr, 1, 3);
    AddRowsAffected(arr, 2, 0);
    ASSERT_EQ(arr.size(), 2u);
    EXPECT_EQ(arr[0].errMsg, L"1 row affected.");
    EXPECT_EQ(arr[0].errLine, 3);
    EXPECT_EQ(arr[1].errMsg, L"2 rows affected.");
    EXPECT_EQ(arr[1].errType, 2);
}

TEST(DbManager, LogErrorTexts) {
    HookRecorder rec;
    TRecordingDBM m(dbPostgre, dcPgLib);
    m.stmt_txt = L"select 1";
    EDbError e(&TPGSqlClient::table[0], L"boom", 7);
    e.errLine = 3;
    m.LogError(L"Execute", &e);
    EXPECT_EQ(m.lastError, L"Execute:  Error (7): \nError line: 3\nboom;\n\nselect 1");
    EXPECT_EQ(m.lastErrorShort, L"boom");
    ASSERT_EQ(rec.errors.size(), 1u);

    e.errLine = 0;
    m.LogError(L"CatalogQuery", &e); // no statement, no line
    EXPECT_EQ(m.lastError, L"CatalogQuery:  Error (7): \nboom");

    m.stmt_txt = L"host=h;password='pw';user=u";
    m.LogError(L"Connect", &e);
    EXPECT_EQ(m.lastError.find(L"pw'"), std::wstring::npos);
    EXPECT_NE(m.lastError.find(L"password='********'"), std::wstring::npos);
}

TEST(DbManager, GuardedSlotsAnswerTheirFallbackAndLetTheAbortPass) {
    HookRecorder rec;
    TRecordingDBM m(dbPostgre, dcPgLib);
    m.stmt_txt.clear();
    EXPECT_EQ(m.Guarded(L"FetchRow", 1, [&]() -> int { throw EDbError(nullptr, L"broken", 5); }), 1);
    EXPECT_EQ(m.lastError, L"FetchRow:  Error (5): \nbroken");
    EXPECT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(m.Guarded(L"FetchRow", 1, [] { return 0; }), 0);
    // A probe without a context answers quietly: neither the last error nor the user hears of it.
    m.lastError.clear();
    EXPECT_EQ(m.Guarded(nullptr, 7u, []() -> unsigned { throw std::runtime_error("no version"); }), 7u);
    EXPECT_TRUE(m.lastError.empty());
    EXPECT_EQ(rec.errors.size(), 1u);
    // The busy abort goes on to the boundary from every form.
    EXPECT_THROW(m.Guarded(nullptr, 0, []() -> int { throw EDbSilentAbort(); }), EAbort);
    EXPECT_THROW(m.Guarded(L"Execute", []() -> bool { throw EDbSilentAbort(); }), EDbSilentAbort);
    EXPECT_EQ(rec.errors.size(), 1u);
}

TEST(DbManager, SilencedAndDroppedErrors) {
    HookRecorder rec;
    TRecordingDBM access(dbAccess);
    EDbError noise(nullptr, L"noise", -1907);
    access.LogError(L"Execute", &noise);
    EXPECT_TRUE(access.lastError.empty());

    TRecordingDBM my(dbMySql, dcMySql);
    my.connected = true;
    EDbError gone(nullptr, L"server has gone away", 2006);
    ++my.noLogCnt;
    my.LogError(L"Execute", &gone);
    EXPECT_FALSE(my.lastError.empty());
    EXPECT_TRUE(my.lostConnection);
    EXPECT_TRUE(my.connected);
    EXPECT_TRUE(rec.errors.empty());
    --my.noLogCnt;
    my.LogError(L"Execute", &gone);
    EXPECT_FALSE(my.connected);
    EXPECT_EQ(rec.trays, std::vector<std::wstring>{kLostConnection});
    EXPECT_TRUE(rec.errors.empty());
}

TEST(DbManager, MainThreadLockGivesUpWithTheBusyWarning) {
    HookRecorder rec;
    TRecordingDBM m(dbPostgre);
    m.lockLimitMs = 200;
    std::atomic<bool> held{false}, release{false};
    std::thread worker([&] {
        m.Lock();
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m.Unlock();
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int pumped = 0;
    DbUiHooks().isMainThread = [] { return true; };
    DbUiHooks().processMessages = [&] { ++pumped; };
    EXPECT_TRUE(m.IsLocked());
    EXPECT_THROW(m.Lock(), EDbSilentAbort);
    EXPECT_EQ(rec.warnings, std::vector<std::wstring>{kBusyConnection});
    EXPECT_GT(pumped, 3);
    EXPECT_EQ(m.bWaitLock, 0);
    // More than 10 nested waits abort at once, without a message.
    m.bWaitLock = 11;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(m.Lock(), EDbSilentAbort);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
    EXPECT_EQ(rec.warnings.size(), 1u);
    m.bWaitLock = 0;
    release = true;
    worker.join();
    // Re-entrant for its holder.
    m.Lock();
    m.Lock();
    EXPECT_FALSE(m.IsLocked());
    m.Unlock();
    m.Unlock();
}

TEST(DbManager, KillSessionStatementsAndIdChecks) {
    struct Case {
        TDbType t;
        const wchar_t* id;
        const wchar_t* stmt;
    };
    const Case cases[] = {
        {dbMySql, L"42", L"KILL 42"},
        {dbSqlServer, L"53", L"KILL 53"},
        {dbPostgre, L"1234", L"SELECT pg_terminate_backend(1234)"},
        {dbSybASA, L"7", L"DROP CONNECTION 7"},
        {dbNetezza, L"9", L"DROP SESSION 9"},
        {dbTeradata, L"5", L"SELECT SYSLIB.AbortSessions (-1, '*', 5, 'Y', 'Y')"},
        {dbMySql, L"42; DROP TABLE t", nullptr},
        {dbPostgre, L"1) OR (1=1", nullptr},
        {dbSqlite, L"1", nullptr},
        {dbDB2, L"*LOCAL.x' OR 'a'='a", nullptr},
        {dbDB2, L"*LOCAL.db2inst1.1')", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.id));
        TRecordingDBM m(c.t);
        bool ok = m.KillSession(c.id);
        if (c.stmt) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(m.cloneRan, std::vector<std::wstring>{c.stmt});
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(m.clones, 0);
        }
    }
    // A DB2 application id goes into the agent lookup inside quotes; with no agent answered
    // nothing is forced.
    TRecordingDBM db2(dbDB2);
    EXPECT_FALSE(db2.KillSession(L"*LOCAL.db2inst1.230101120000"));
    EXPECT_EQ(db2.clones, 1);
    ASSERT_EQ(db2.cloneRan.size(), 1u);
    EXPECT_EQ(db2.cloneRan[0],
              L"SELECT agent_id FROM SYSIBMADM.APPLICATIONS WHERE appl_id = '*LOCAL.db2inst1.230101120000'");
}

TEST(DbManager, VersionAndResultLimits) {
    TRecordingDBM m(dbSqlServer);
    m.ServerVsn = 8 << 16;
    EXPECT_TRUE(IsSqlServer2000(m));
    m.ServerVsn = 9 << 16;
    EXPECT_FALSE(IsSqlServer2000(m));
    EXPECT_EQ(MaxResultSets(dbMySql), 100);
    EXPECT_EQ(MaxResultSets(dbPostgre), 2);
}

TEST(DbClient, BindingErrorsNameTheLibraryAndTheEntry) {
    TPGSqlClient c;
    try {
        c.Init(L"libdoes-not-exist-qv.so");
        FAIL();
    } catch (const EDbError& e) {
        EXPECT_EQ(e.errCode, -11001);
        // The system's own reason follows the name.
        const std::wstring head = L"Can't find libdoes-not-exist-qv.so: ";
        EXPECT_EQ(e.message.rfind(head, 0), 0u) << e.message;
        EXPECT_GT(e.message.size(), head.size() + 5) << e.message;
    }
    EXPECT_EQ(c.hDll, nullptr);
    // A table whose last row names a missing function leaves the client unbound.
    void* procs[2] = {};
    struct Probe : TDbClient {
    } probe;
#ifdef _WIN32
    const std::wstring lib = L"kernel32.dll";
    static const TApiDispatch wtable[] = {{0, L"TTest.Init", 0}, {0, L"GetTickCount", 0}, {0, L"PQnoSuchThing", 0}};
    try {
        probe.Init(lib, wtable, 2, procs);
        FAIL();
    } catch (const EDbError& e) {
#else
    const std::wstring lib = L"libpq.so.5";
    static const TApiDispatch table[] = {{0, L"TTest.Init", 0}, {0, L"PQlibVersion", 0}, {0, L"PQnoSuchThing", 0}};
    try {
        probe.Init(lib, table, 2, procs);
        FAIL();
    } catch (const EDbError& e) {
#endif
        EXPECT_EQ(e.errCode, -11002);
        EXPECT_EQ(e.message, L"Can't find PQnoSuchThing in " + lib);
    }
    EXPECT_EQ(probe.hDll, nullptr);
    EXPECT_EQ(procs[0], nullptr);
}

namespace {
// A checked call records the handle argument at its position, and CheckRes sees every result.
struct TCountingClient : TDbClient {
    std::vector<int> seen;
    int CheckRes(int res) override {
        seen.push_back(res);
        return res * 10;
    }
    int Run(const TApiDispatch& row, int (*fn)(int, int, int, int, void*, void*), void* h5, void* h6) {
        return Call(row, fn, 1, 2, 3, 4, h5, h6);
    }
};
int Sum(int a, int b, int c, int d, void*, void*) { return a + b + c + d; }
} // namespace

TEST(DbClient, CheckedCallsRecordTheHandleAndUncheckedOnesBypassCheckRes) {
    TCountingClient c;
    int h5 = 0, h6 = 0;
    const TApiDispatch fifth{5, L"F", 0}, sixth{6, L"F", 0}, unchecked{0, L"F", 0};
    EXPECT_EQ(c.Run(fifth, Sum, &h5, &h6), 100);
    EXPECT_EQ(c.parm, &h5);
    EXPECT_EQ(c.Run(sixth, Sum, &h5, &h6), 100);
    EXPECT_EQ(c.parm, &h6);
    EXPECT_EQ(c.disp, &sixth);
    EXPECT_EQ(c.Run(unchecked, Sum, &h5, &h6), 10);
    EXPECT_EQ(c.seen.size(), 2u);
}

TEST(Helpers, TopRowsQueries) {
    EXPECT_EQ(TopRowsQuery(dbSybASA, L"t"), L"SELECT TOP 100 * FROM t ORDER BY 1");
    EXPECT_EQ(TopRowsQuery(dbTeradata, L"t"), L"SELECT TOP 100 * FROM t");
    EXPECT_EQ(TopRowsQuery(dbOracle, L"t"), L"SELECT * FROM t WHERE rownum <= 100");
    EXPECT_EQ(TopRowsQuery(dbDB2, L"t"), L"SELECT * FROM t FETCH FIRST 100 ROWS ONLY");
    EXPECT_EQ(TopRowsQuery(dbAccess, L"t"), L"");
}

TEST(Helpers, EnableConstraintsStatementsPerKind) {
    struct Case {
        TDbType t;
        const wchar_t* name;
        bool enable, cons, trig;
        bool ok;
        std::vector<std::wstring> stmts;
    };
    const Case cases[] = {
        {dbMySql, L"", false, true, false, true, {L"SET FOREIGN_KEY_CHECKS=0"}},
        {dbMySql, L"trg", false, false, true, false, {}},
        {dbSqlServer,
         L"",
         false,
         true,
         true,
         true,
         {L"ALTER TABLE [t] NOCHECK CONSTRAINT ALL", L"DISABLE TRIGGER ALL ON [t]"}},
        {dbPostgre, L"", true, false, true, true, {L"ALTER TABLE \"t\" ENABLE TRIGGER ALL"}},
        {dbPostgre, L"tr", false, false, true, true, {L"ALTER TABLE \"t\" DISABLE TRIGGER \"tr\""}},
        {dbDB2, L"fk", false, true, false, true, {L"ALTER TABLE \"t\" ALTER FOREIGN KEY \"fk\" NOT ENFORCED"}},
        {dbSybASA, L"", false, false, true, true, {L"SET TEMPORARY OPTION FIRE_TRIGGERS = OFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.t));
        TRecordingDBM m(c.t);
        EXPECT_EQ(EnableConstraints(m, L"t", c.name, c.enable, c.cons, c.trig, nullptr), c.ok);
        EXPECT_EQ(m.ran, c.stmts);
    }
}

TEST(Helpers, EnableConstraintsQuotesTableAndName) {
    // Both names are quoted for the kind as qualified names: mixed case kept, embedded quotes
    // doubled, names already quoted taken apart first, a schema part kept.
    struct Case {
        TDbType t;
        const wchar_t *table, *name;
        bool cons;
        const wchar_t* stmt;
    };
    const Case cases[] = {
        {dbOracle, L"App.Order Lines", L"Fk Lines", true,
         L"ALTER TABLE \"App\".\"Order Lines\" ENABLE CONSTRAINT \"Fk Lines\""},
        {dbOracle, L"\"APP\".\"T\"", L"\"SCOTT\".\"Trg\"\"1\"", false, L"ALTER TRIGGER \"SCOTT\".\"Trg\"\"1\" ENABLE"},
        {dbSqlServer, L"dbo.[My]]Tab]", L"CK_a", true, L"ALTER TABLE [dbo].[My]]Tab] CHECK CONSTRAINT [CK_a]"},
        {dbSqlServer, L"sales.dbo.Orders", L"trOrders", false, L"ENABLE TRIGGER [trOrders] ON [sales].[dbo].[Orders]"},
        {dbPostgre, L"srv.db.public.MixedCase", L"t1", false,
         L"ALTER TABLE \"public\".\"MixedCase\" ENABLE TRIGGER \"t1\""}, // two parts at most
        {dbDB2, L"S.T", L"R 1", true, L"ALTER TABLE \"S\".\"T\" ALTER FOREIGN KEY \"R 1\" ENFORCED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stmt);
        TRecordingDBM m(c.t);
        EXPECT_TRUE(EnableConstraints(m, c.table, c.name, true, c.cons, !c.cons, nullptr));
        EXPECT_EQ(m.ran, std::vector<std::wstring>{c.stmt});
    }
}

TEST(Helpers, OracleConstraintsSwitchOneByOneKeysFirst) {
    const std::wstring tbl = L"\"APP\".\"T\"";
    const std::vector<TConstraintRow> rows = {
        {L"PK_T", L"P"}, {L"CHK", L"C"}, {L"FK'1", L"R"}, {L"NN", L""}, {L"V", L"V"}};
    EXPECT_EQ(OraConstraintStatements(tbl, L"APP", rows, false),
              (std::vector<std::wstring>{L"ALTER TABLE \"APP\".\"T\" DISABLE CONSTRAINT \"PK_T\" CASCADE",
                                         L"ALTER TABLE \"APP\".\"T\" DISABLE CONSTRAINT \"CHK\"",
                                         L"ALTER TABLE \"APP\".\"T\" DISABLE CONSTRAINT \"FK'1\""}));
    const std::vector<std::wstring> on = OraConstraintStatements(tbl, L"O'W", {{L"U'K", L"U"}}, true);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0], L"ALTER TABLE \"APP\".\"T\" ENABLE CONSTRAINT \"U'K\"");
    // The referencing foreign keys come back on; names inside the literals have their quotes doubled.
    EXPECT_EQ(on[1],
              L"BEGIN \n\tFOR i in (SELECT owner, table_name, constraint_name FROM all_constraints\n\t\t"
              L"WHERE r_owner = 'O''W' AND r_constraint_name = 'U''K')\n\tLOOP\n\t\tEXECUTE IMMEDIATE "
              L"'ALTER TABLE \"' || i.owner || '\".\"' ||i.table_name||'\" ENABLE CONSTRAINT \"' || "
              L"i.constraint_name || '\"';\n\tEND LOOP;\nEND;");
}

TEST(Helpers, WholeTableConstraintsOnOracleAndDb2AreLookedUpFromTheQuotedName) {
    struct Case {
        TDbType t;
        std::vector<std::wstring> ran;
    };
    const Case cases[] = {
        {dbOracle,
         {L"ALTER TABLE \"APP\".\"O'T\" DISABLE ALL TRIGGERS",
          L"SELECT constraint_name,constraint_type, CASE WHEN constraint_type IN ('P','U') THEN 0 ELSE 1 END\n"
          L"FROM all_constraints\nWHERE owner = 'APP' AND table_name = 'O''T' ORDER BY 3"}},
        {dbDB2, {L"SELECT CONSTNAME FROM SYSCAT.REFERENCES WHERE TABSCHEMA = 'APP' AND TABNAME = 'O''T'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.t));
        TRecordingDBM m(c.t);
        std::vector<std::wstring> logged;
        // The recorder gives no result set: the look-up fails, which is logged and makes the call false.
        EXPECT_FALSE(EnableConstraints(m, L"APP.O'T", L"", false, true, true, [&](const std::wstring& text, int kind) {
            logged.push_back(text);
            EXPECT_EQ(kind, 2);
        }));
        EXPECT_EQ(m.ran, c.ran);
        EXPECT_EQ(logged.size(), 1u);
    }
}

TEST(Helpers, OracleCompiledObjectOfAStatement) {
    struct Case {
        const wchar_t* sql;
        const wchar_t* type;
        const wchar_t* owner;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"CREATE OR REPLACE PACKAGE BODY app.pkg IS END;", L"PACKAGE BODY", L"APP", L"PKG"},
        {L"create or replace editionable procedure p(a int) is begin null; end;", L"PROCEDURE", L"", L"P"},
        {L"/* x */ create function \"My\"\"F\" return number is", L"FUNCTION", L"", L"My\"F"},
        {L"ALTER TYPE t.obj COMPILE BODY", L"TYPE", L"T", L"OBJ"},
        {L"create or replace and compile java source named \"Hello\" as", L"JAVA SOURCE", L"", L"NAMED"},
        {L"create table t (a int)", nullptr, nullptr, nullptr},
        {L"create view", nullptr, nullptr, nullptr},
        {L"select 1 from dual", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::wstring type, owner, name;
        ASSERT_EQ(OraCompiledObject(c.sql, type, owner, name), c.type != nullptr);
        if (!c.type) continue;
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(owner, c.owner);
        EXPECT_EQ(name, c.name);
    }
}

TEST(Helpers, OracleCompileErrorsAskAllErrorsForTheObject) {
    TRecordingDBM m(dbOracle, dcOci);
    TExecMsgArr errs;
    m.stmt_txt = L"CREATE OR REPLACE PACKAGE BODY app.\"pk'g\" IS END;";
    GetOraCompileErrors(m, errs);
    EXPECT_EQ(m.ran,
              (std::vector<std::wstring>{L"SELECT LINE, POSITION, TEXT FROM ALL_ERRORS WHERE TYPE = 'PACKAGE BODY' "
                                         L"AND OWNER = 'APP' AND NAME = 'pk''g' ORDER BY \"SEQUENCE\""}));
    m.ran.clear();
    m.stmt_txt = L"create trigger trg before insert on t";
    GetOraCompileErrors(m, errs);
    ASSERT_EQ(m.ran.size(), 1u);
    EXPECT_NE(m.ran[0].find(L"TYPE = 'TRIGGER' AND OWNER = USER AND NAME = 'TRG'"), std::wstring::npos);
    m.ran.clear();
    m.stmt_txt = L"CREATE TABLE t (a int)";
    GetOraCompileErrors(m, errs);
    EXPECT_TRUE(m.ran.empty());
    EXPECT_TRUE(errs.empty());
}

TEST(Helpers, AFailedSlotIsAFailureEvenWithoutErrorText) {
    // A cancelled statement whose error the manager drops leaves lastError empty.
    TRecordingDBM m(dbOracle, dcOci);
    m.failExec = true;
    EXPECT_FALSE(ExecSql(m, L"select 1 from dual", true, nullptr, nullptr));
    EXPECT_FALSE(ExecCheckErrors(m, L"begin null; end;"));
    bool ok = true;
    ExecQueryText(m, L"select 1 from dual", &ok);
    EXPECT_FALSE(ok);
}

TEST(Helpers, LongStatementsAreCutInTheErrorText) {
    TRecordingDBM m(dbMySql);
    m.failExec = true;
    std::wstring sql = L"select " + std::wstring(600, L'x');
    EXPECT_FALSE(ExecSql(m, sql, false, nullptr, nullptr));
    EXPECT_NE(m.lastError.find(sql.substr(0, 512) + L"...\r\n\r\nErrors:"), std::wstring::npos);
}

TEST(Helpers, ObjTypeNames) {
    // One name a kind: the kinds table's, which the completion list and its counts show too.
    const std::pair<TObjType, const wchar_t*> cases[] = {
        {otMView, L"materialized view"},
        {otTblFunc, L"table function"},
        {otBuiltFunc, L"built-in function"},
        {otSynPublic, L"public synonym"},
        {otObjType, L"object type"},
        {otPackType, L"package type"},
        {otPackSubtype, L"package subtype"},
        {otTrigger, L"trigger"},
        {otVar, L"variable"},
        {otServer, L"server"},
        // Kinds without a word of their own, including the neighbours of worded ones.
        {otNone, L"?"},
        {otJoinTbl, L"?"},
        {otPackEx, L"?"},
        {otPackCur, L"?"},
        {otExObject, L"?"},
        {otParm, L"?"},
    };
    for (const auto& [ot, word] : cases) {
        SCOPED_TRACE(int(ot));
        EXPECT_EQ(ObjTypeName(ot), word);
    }
    for (TObjType ot : {otTable, otBuiltFunc, otObjType, otTrigger}) EXPECT_EQ(ObjTypeName(ot), ObjTypeInfo[ot].name);
}

TEST(Helpers, ScriptSplitsAtItsDelimiter) {
    struct Case {
        TDbType t;
        const wchar_t* delim;
        const wchar_t* script;
        std::vector<std::pair<int, std::wstring>> stmts;
    };
    const Case cases[] = {
        // Delimiters inside strings, quoted names and comments do not split.
        {dbPostgre,
         L";",
         L"select ';' as \"a;b\"; -- x; y\nselect 2;\n\n  select 3",
         {{0, L"select ';' as \"a;b\""}, {0, L"-- x; y\nselect 2"}, {3, L"select 3"}}},
        {dbMySql, L" ; ", L"select 1;;\n;select `x;`;", {{0, L"select 1"}, {1, L"select `x;`"}}},
        // A word counts only alone on its line, in any case.
        {dbSqlServer,
         L"GO",
         L"select go from t\ngo\nprint 'go'\n  Go  \r\ngo_on\n/* go */",
         {{0, L"select go from t"}, {2, L"print 'go'"}, {4, L"go_on\n/* go */"}}},
        {dbOracle,
         L"/",
         L"begin null; end;\n/\nselect 4/2 from dual",
         {{0, L"begin null; end;"}, {2, L"select 4/2 from dual"}}},
        {dbMySql,
         L"$$",
         L"create procedure p() begin select 1; end$$ select '$$'$$",
         {{0, L"create procedure p() begin select 1; end"}, {0, L"select '$$'"}}},
        {dbPostgre, L"", L" select 1; select 2 ", {{0, L"select 1"}, {0, L"select 2"}}},
        {dbSqlServer, L"", L" select 1; select 2 ", {{0, L"select 1; select 2"}}},
        {dbPostgre, L";", L" ;\n ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.script));
        const std::wstring script = c.script;
        std::vector<std::pair<int, std::wstring>> got;
        for (const TScriptStmt& st : SplitSqlScript(script, c.t, c.delim))
            got.emplace_back(st.line, script.substr(st.begin, st.end - st.begin));
        EXPECT_EQ(got, c.stmts);
    }
}

TEST(Helpers, ExecScriptFailsWhenAStatementFailsWithoutText) {
    TRecordingDBM m(dbPostgre);
    EXPECT_TRUE(ExecScript(m, L"select 1;\nselect 2", L";", nullptr));
    EXPECT_EQ(m.ran, (std::vector<std::wstring>{L"select 1", L"select 2"}));
    m.failExec = true;
    EXPECT_FALSE(ExecScript(m, L"select 1", L";", nullptr));
}

} // namespace qv
