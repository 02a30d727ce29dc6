// What a plan request sends to each kind of server, and what it never does: run the statement
// it explains, roll back the user's transaction, or delete other sessions' plan rows. Scripted
// managers stand for the servers here; PlanServerTests asks the real ones.
#include <gtest/gtest.h>

#include <algorithm>

#include <regex>
#include <thread>

#include "db/TableData.h"
#include "exec/worker/TableShow.h"
#include "exec/plan/PlanFetch.h"
#include "exec/plan/tests/PlanTestDbm.h"

namespace qv {
namespace {

// The messages a display received, without its closing status line.
struct TShowCapture {
    std::unique_ptr<TTableShow> show = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    std::vector<TShowMsg> got;
    TShowCapture() {
        // The lambda keeps this, so a capture has to stay where it was built: after a move the
        // display would still write into the got of the old object.
        show->toPane = [this](const std::vector<TShowMsg>& m, bool) {
            for (const TShowMsg& x : m)
                if (x.iconId != -1) got.push_back(x);
            return true;
        };
    }
    std::vector<TShowMsg> End() {
        // The display is closed first and got copied afterwards, so whatever ShowEnd itself passes
        // to toPane is in the result too.
        show->ShowEnd(false);
        return got;
    }
};

// The statements with the request's own statement id written as <id>; all ids must be one.
std::vector<std::wstring> WithIds(const std::vector<std::wstring>& ran) {
    // The ids differ from run to run, so they are masked before statements are compared with fixed
    // texts. The pattern wants QV and exactly sixteen upper-case hex digits; an id of another
    // shape would stay in the text and make the comparison fail.
    static const std::wregex id(L"QV[0-9A-F]{16}");
    std::vector<std::wstring> out;
    std::wstring seen;
    for (const std::wstring& s : ran) {
        std::wsmatch m;
        if (std::regex_search(s, m, id)) {
            // The first id met becomes the reference for the later statements. Statements without
            // an id, such as SAVEPOINT qv_plan, skip this block and pass through unchanged.
            if (seen.empty()) seen = m.str();
            EXPECT_EQ(m.str(), seen) << "one request, one id";
        }
        out.push_back(std::regex_replace(s, id, L"<id>"));
    }
    return out;
}

std::string Joined(const std::vector<std::wstring>& v) {
    std::string s;
    for (const std::wstring& x : v) s += EncodeUtf8(x) + "\n";
    return s;
}

// Refusal has to come before any traffic: the manager records no statement at all, not even a
// savepoint. The one warning carries the line number handed to GetExecutionPlan, here 7,
// unchanged.
TEST(PlanRequest, StatementsTheServerCannotExplainAreRefusedWithAWarning) {
    struct Case {
        TDbType kind;
        const wchar_t* sql;
        const wchar_t* words; // in the warning
    };
    // The list of explainable statements depends on the kind: MERGE is refused for Oracle but
    // named in the list for DB2. The Netezza row puts a comment and a line break before its
    // keyword and the Oracle row writes its keyword in lower case, so the check cannot simply
    // compare the first characters of the text.
    const Case cases[] = {
        {dbMySql, L"UPDATE t SET a = 1", L"SELECT statement"},
        {dbOracle, L"merge into t using u on (1=1)", L"SELECT, INSERT, UPDATE, DELETE statements"},
        {dbDB2, L"CALL p()", L"SELECT, INSERT, UPDATE, DELETE, MERGE statements"},
        {dbPostgre, L"VACUUM t", L"SELECT, INSERT, UPDATE, DELETE, VALUES, EXECUTE, DECLARE, CREATE statements"},
        {dbNetezza, L"-- why\n  GROOM TABLE t", L"SELECT, INSERT, UPDATE, DELETE statements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.sql));
        TScriptedPlanDBM m(c.kind);
        TShowCapture cap;
        // The text starts non-empty so that finding it empty afterwards proves that a refusal
        // clears it; a caller never keeps the plan of an earlier statement.
        std::wstring text = L"old";
        GetExecutionPlan(text, m, c.sql, nullptr, cap.show.get(), 7);
        EXPECT_TRUE(m.ran.empty()) << Joined(m.ran);
        EXPECT_TRUE(text.empty());
        const auto got = cap.End();
        // ASSERT rather than EXPECT, because got[0] is read next and must exist.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].errMsg,
                  std::wstring(L"Statement ignored. Execution plan can be calculated only for ") + c.words);
        EXPECT_EQ(got[0].iconId, 1);
        EXPECT_EQ(got[0].errLine, 7);
        GetExecutionPlan(text, m, c.sql, nullptr, nullptr, 7); // without a display: quietly nothing
        EXPECT_TRUE(m.ran.empty());
    }
}

// Compares the complete list of statements, in order, for each kind. An extra, missing or swapped
// statement fails, so a deliberate change to what PlanFetch sends needs the same change here.
TEST(PlanRequest, EachKindSendsItsPlanStatements) {
    struct Case {
        const char* name;
        TDbType kind;
        const wchar_t* sql;
        std::vector<std::wstring> sent;
    };
    // The statement id is tested both in START WITH and in CONNECT BY. IDs such as 0 and 1 repeat
    // in each plan of the table, so without the second test the walk from parent to child would
    // pick up rows of other plans.
    const std::wstring oraOwn =
        L"START WITH ID = 0 AND STATEMENT_ID = '<id>' CONNECT BY PRIOR ID = PARENT_ID AND "
        L"STATEMENT_ID = '<id>' ORDER BY ID";
    // The operator and stream rows are selected by EXPLAIN_TIME, while the id is stored as
    // QUERYTAG in EXPLAIN_STATEMENT. This subquery leads from one to the other and serves both the
    // SELECT and the final DELETE.
    const std::wstring db2Own = L"(SELECT EXPLAIN_TIME FROM EXPLAIN_STATEMENT WHERE QUERYTAG = '<id>')";
    // Where a row has cleanup statements, they close what was opened. For Sybase ASE noexec goes
    // off before showplan_in_xml is selected, since under noexec that SELECT would be compiled but
    // not executed. SQL Anywhere takes the statement as a string literal, so each quote is
    // doubled: 'a''b' becomes ''a''''b''. The SQLite rows show a closing semicolon, line feed or
    // comment being dropped before the prefix is added. An empty list means that nothing may be
    // sent.
    const Case cases[] = {
        {"Oracle",
         dbOracle,
         L"select * from t",
         {L"SAVEPOINT qv_plan", L"DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = '<id>'",
          L"EXPLAIN PLAN SET STATEMENT_ID = '<id>' FOR select * from t",
          L"SELECT LPAD(' ',2*(LEVEL-1))||OPERATION||' '||OPTIONS||' '|| DECODE(OBJECT_INSTANCE, NULL, OBJECT_NAME, "
          L"TO_CHAR(OBJECT_INSTANCE)||'*'|| OBJECT_NAME) PLAN FROM PLAN_TABLE " +
              oraOwn,
          L"DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = '<id>'", L"ROLLBACK TO SAVEPOINT qv_plan"}},
        {"DB2",
         dbDB2,
         L"select * from t",
         {L"SAVEPOINT qv_plan ON ROLLBACK RETAIN CURSORS", L"DELETE FROM EXPLAIN_STATEMENT WHERE QUERYTAG = '<id>'",
          L"EXPLAIN PLAN SET QUERYTAG = '<id>' FOR select * from t",
          L"SELECT O.Operator_ID, S2.Target_ID, O.Operator_Type, S.OBJECT_SCHEMA, S.Object_Name, O.Total_Cost, "
          L"O.IO_COST, O.CPU_COST / 1000000 AS CPU_COST, CAST(s.STREAM_COUNT AS INTEGER) AS ROWCOUNT FROM "
          L"EXPLAIN_OPERATOR O LEFT OUTER JOIN EXPLAIN_STREAM S2 ON O.Operator_ID=S2.Source_ID AND O.Explain_Time = "
          L"S2.Explain_Time LEFT OUTER JOIN EXPLAIN_STREAM S ON O.Operator_ID = S.Target_ID AND O.Explain_Time = "
          L"S.Explain_Time AND S.Object_Name IS NOT NULL WHERE O.Explain_Time IN " +
              db2Own + L" ORDER BY O.Explain_Time ASC, Operator_ID ASC",
          L"DELETE FROM EXPLAIN_INSTANCE WHERE EXPLAIN_TIME IN " + db2Own, L"ROLLBACK TO SAVEPOINT qv_plan",
          L"RELEASE SAVEPOINT qv_plan"}},
        {"SQL Server", dbSqlServer, L"select 1", {L"SET SHOWPLAN_XML ON", L"select 1", L"SET SHOWPLAN_XML OFF"}},
        {"Sybase ASE",
         dbSybASE,
         L"delete from t",
         {L"set plan for show_exec_xml to message on", L"set noexec on", L"delete from t", L"set noexec off",
          L"select showplan_in_xml(-1)", L"set plan for show_exec_xml off"}},
        {"SQL Anywhere", dbSybASA, L"select 'a''b' from t", {L"select graphical_plan ('select ''a''''b'' from t')"}},
        {"PostgreSQL",
         dbPostgre,
         L"select 1",
         {L"SAVEPOINT qv_plan", L"EXPLAIN VERBOSE select 1", L"ROLLBACK TO SAVEPOINT qv_plan",
          L"RELEASE SAVEPOINT qv_plan"}},
        {"Greenplum",
         dbGreenplum,
         L"values (1)",
         {L"SAVEPOINT qv_plan", L"EXPLAIN VERBOSE values (1)", L"ROLLBACK TO SAVEPOINT qv_plan",
          L"RELEASE SAVEPOINT qv_plan"}},
        {"Redshift", dbRedshift, L"select 1", {L"EXPLAIN select 1"}},
        {"MySQL with a CTE",
         dbMySql,
         L"with c as (select 1) select * from c",
         {L"EXPLAIN with c as (select 1) select * from c"}},
        {"MySQL", dbMySql, L"select 1", {L"EXPLAIN select 1"}},
        {"Netezza", dbNetezza, L"select 1", {L"EXPLAIN select 1"}},
        {"Teradata", dbTeradata, L"sel 1", {L"EXPLAIN IN XML sel 1"}},
        {"SQLite", dbSqlite, L"select 1;\n", {L"EXPLAIN QUERY PLAN select 1"}},
        // Only the first statement would be explained and the others run: none is sent.
        {"SQLite, two statements", dbSqlite, L"select 1; delete from t", {}},
        {"SQLite, a closing comment", dbSqlite, L"select 1; -- done\n", {L"EXPLAIN QUERY PLAN select 1"}},
        {"Access", dbAccess, L"select 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedPlanDBM m(c.kind);
        // The major version sits above the low 16 bits. With 15 there SQL Server is asked for
        // SHOWPLAN_XML; the next test puts 8 there and gets SHOWPLAN_ALL.
        m.ServerVsn = 15u << 16;
        std::wstring text;
        GetExecutionPlan(text, m, c.sql, nullptr, nullptr, -1);
        // The masked list is compared, but a failure prints the raw one, so the real ids can be
        // seen.
        EXPECT_EQ(WithIds(m.ran), c.sent) << Joined(m.ran);
        // The request must leave the manager as it found it, for refused kinds as well: not
        // cancellable and not locked.
        EXPECT_FALSE(m.canCancel);
        EXPECT_FALSE(m.IsLocked());
    }
}

TEST(PlanRequest, SqlServer2000GetsRowsUnderShowplanAllAndTheNetConnectionItsOwnForm) {
    TScriptedPlanDBM m(dbSqlServer);
    m.ServerVsn = 8u << 16;
    // The rest of this part relies on the version selecting the table form. If it did not, the
    // later checks would fail for a misleading reason, so the test stops here.
    ASSERT_TRUE(PlanWantsTable(m));
    // Only the explained statement answers, with one result set of two rows; both SET statements
    // return nothing. The two rows counted in td can therefore come from nowhere else.
    m.answer = [](const std::wstring& s) {
        return s == L"select 1" ? TScriptedPlanDBM::TResults{{L"row 1", L"row 2"}} : TScriptedPlanDBM::TResults{};
    };
    TTableData td(&m);
    std::wstring text;
    GetExecutionPlan(text, m, L"select 1", &td, nullptr, -1);
    EXPECT_EQ(m.ran, (std::vector<std::wstring>{L"SET SHOWPLAN_ALL ON", L"select 1", L"SET SHOWPLAN_ALL OFF"}));
    // One flag is recorded per statement. Only the explained statement may be cancelled:
    // cancelling SET SHOWPLAN_ALL OFF could leave the session returning plans instead of running
    // what the user sends next.
    EXPECT_EQ(m.ranCancellable, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(td.RowsCnt(), 2);
    EXPECT_TRUE(text.empty());

    // Through the host's .NET add-in: its plan forms, 4 with a table and 2 for the XML.
    TScriptedPlanDBM net(dbSqlServer, dcAdoNet);
    net.ServerVsn = 15u << 16;
    std::vector<std::pair<std::wstring, int>> forms;
    // The hook outlives this test, so it is set back to nullptr below, before the checks; left in
    // place it would also take over the .NET requests of later tests. It records the form number
    // after the SQL, which lets one comparison cover both.
    PlanAdoNetExecute() = [](TDBManager& dbm, const std::wstring& sql, int descType) {
        auto& s = static_cast<TScriptedPlanDBM&>(dbm);
        s.ran.push_back(sql + L" #" + std::to_wstring(descType));
        s.ranCancellable.push_back(dbm.canCancel);
        return descType == 2;
    };
    GetExecutionPlan(text, net, L"select 2", nullptr, nullptr, -1);
    TTableData td2(&net);
    GetExecutionPlan(text, net, L"select 3", &td2, nullptr, -1);
    PlanAdoNetExecute() = nullptr;
    // No SET statement surrounds the call here: the form number alone asks for the plan, so each
    // request is a single entry. It is cancellable while it runs, and the flag is off again
    // afterwards.
    EXPECT_EQ(net.ran, (std::vector<std::wstring>{L"select 2 #2", L"select 3 #4"}));
    EXPECT_EQ(net.ranCancellable, (std::vector<bool>{true, true}));
    EXPECT_FALSE(net.canCancel);
}

TEST(PlanRequest, PlanTextIsEveryResultSetsRowsAndMessagesGoToTheStatementsLines) {
    TScriptedPlanDBM m(dbPostgre);
    // Only EXPLAIN answers with rows; the savepoint statements around it return none and so add
    // nothing to the plan text.
    m.answer = [](const std::wstring& s) {
        if (s.rfind(L"EXPLAIN", 0) != 0) return TScriptedPlanDBM::TResults{};
        return TScriptedPlanDBM::TResults{{L"Seq Scan on t  (cost=0.00..1.00 rows=1 width=4)", L"  Output: a"}};
    };
    // This hook does not throw. It is used because it runs with the statement, so the notice is
    // queued while EXPLAIN is being handled.
    m.thrower = [&](const std::wstring& s) {
        if (s.rfind(L"EXPLAIN", 0) == 0) m.pendingMessages.push_back({L"a notice", 2, 0, 2});
    };
    TShowCapture cap;
    std::wstring text;
    GetExecutionPlan(text, m, L"select a from t", nullptr, cap.show.get(), 10);
    // Every row ends in CR LF, the last one included, and the leading blanks of a row are kept; in
    // PostgreSQL plans the indentation shows the nesting.
    EXPECT_EQ(text, L"Seq Scan on t  (cost=0.00..1.00 rows=1 width=4)\r\n  Output: a\r\n");
    const auto got = cap.End();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].errMsg, L"a notice");
    EXPECT_EQ(got[0].errLine, 12);
    EXPECT_EQ(got[0].iconId, 2);
}

TEST(PlanRequest, MissingPlanTablesAreReportedAndNothingIsExplained) {
    for (TDbType kind : {dbOracle, dbDB2}) {
        SCOPED_TRACE(int(kind));
        TScriptedPlanDBM m(kind);
        // The DELETE of the request's own old rows is the first statement to touch the plan
        // tables, so its failure is what reveals that they are missing, before EXPLAIN PLAN is
        // tried.
        m.fails = [](const std::wstring& s) { return s.rfind(L"DELETE FROM", 0) == 0; };
        TShowCapture cap;
        std::wstring text;
        GetExecutionPlan(text, m, L"select 1 from t", nullptr, cap.show.get(), 3);
        for (const std::wstring& s : m.ran) EXPECT_EQ(s.find(L"EXPLAIN PLAN"), std::wstring::npos) << EncodeUtf8(s);
        // The savepoint was already set when the DELETE failed, so it still has to be ended.
        // Oracle has no RELEASE SAVEPOINT, hence the different last statement.
        EXPECT_EQ(WithIds(m.ran).back(),
                  kind == dbOracle ? L"ROLLBACK TO SAVEPOINT qv_plan" : L"RELEASE SAVEPOINT qv_plan");
        const auto got = cap.End();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].errMsg,
                  kind == dbOracle ? L"Execution plan table does not exist" : L"Execution plan tables do not exist");
        EXPECT_EQ(got[0].iconId, 0);
        EXPECT_EQ(got[0].errLine, -1);
    }
}

TEST(PlanRequest, PlanRowsNeverTouchTheUsersTransactionOrOtherSessionsRows) {
    for (TDbType kind : {dbOracle, dbDB2}) {
        SCOPED_TRACE(int(kind));
        TScriptedPlanDBM m(kind);
        std::wstring text;
        TTableData td(&m);
        GetExecutionPlan(text, m, L"delete from t", &td, nullptr, -1);
        ASSERT_FALSE(m.ran.empty());
        // Masking the ids lets the loop look for the literal '<id>'. In the ROLLBACK check, the
        // third alternative is there for DB2, whose opening SAVEPOINT statement itself contains
        // the words ON ROLLBACK RETAIN CURSORS.
        for (const std::wstring& s : WithIds(m.ran)) {
            SCOPED_TRACE(EncodeUtf8(s));
            // No plain ROLLBACK (or COMMIT): only the request's own savepoint is rolled back.
            EXPECT_TRUE(s.find(L"ROLLBACK") == std::wstring::npos ||
                        s.rfind(L"ROLLBACK TO SAVEPOINT qv_plan", 0) == 0 || s.rfind(L"SAVEPOINT qv_plan", 0) == 0);
            EXPECT_EQ(s.find(L"COMMIT"), std::wstring::npos);
            // Every DELETE names the request's own rows.
            if (s.rfind(L"DELETE", 0) == 0) EXPECT_NE(s.find(L"'<id>'"), std::wstring::npos);
            // The whole string is compared: the user's text may appear behind EXPLAIN PLAN ...
            // FOR, but never as a statement of its own.
            EXPECT_NE(s, L"delete from t"); // explained, never run
        }
    }
    // The DELETEs select by this id, so two requests sharing a plan table keep out of each other's
    // rows only if the ids differ.
    EXPECT_NE(NewPlanStatementId(), NewPlanStatementId());
}

TEST(PlanRequest, SybaseNeverRunsTheStatementWhenNoexecIsRefused) {
    TScriptedPlanDBM m(dbSybASE);
    // With noexec refused, sending the DELETE would really delete rows. The request has to stop
    // there, and it undoes only what succeeded: the plan option is switched off, while noexec,
    // which never came on, is not.
    m.fails = [](const std::wstring& s) { return s == L"set noexec on"; };
    TShowCapture cap;
    std::wstring text;
    GetExecutionPlan(text, m, L"delete from t", nullptr, cap.show.get(), 0);
    EXPECT_EQ(m.ran, (std::vector<std::wstring>{L"set plan for show_exec_xml to message on", L"set noexec on",
                                                L"set plan for show_exec_xml off"}));
    const auto got = cap.End();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].errMsg, L"failed: set noexec on");

    // A statement that fails to compile still switches noexec off before anything else.
    TScriptedPlanDBM f(dbSybASE);
    f.fails = [](const std::wstring& s) { return s == L"delete from t"; };
    TShowCapture errs;
    GetExecutionPlan(text, f, L"delete from t", nullptr, errs.show.get(), 6);
    // Index 3 is the place right after the failed statement: plan option on, noexec on, the
    // DELETE, then noexec off. If noexec stayed on, later statements of the user on this
    // connection would be compiled and silently not executed.
    ASSERT_GE(f.ran.size(), 4u);
    EXPECT_EQ(f.ran[3], L"set noexec off");
    EXPECT_EQ(f.ran.back(), L"set plan for show_exec_xml off");
    const auto compileErrors = errs.End();
    ASSERT_EQ(compileErrors.size(), 1u); // the server's reason reaches the statement's line
    EXPECT_EQ(compileErrors[0].errMsg, L"failed: delete from t");
    EXPECT_EQ(compileErrors[0].errLine, 6);
}

TEST(PlanRequest, SqlServerErrorUnderShowplanEmptiesThePlanAndSwitchesShowplanOff) {
    TScriptedPlanDBM m(dbSqlServer);
    m.ServerVsn = 15u << 16;
    m.fails = [](const std::wstring& s) { return s == L"select nope"; };
    // The fragment is offered for any statement, so the empty text below cannot be explained by a
    // server that had nothing to send. A failed request yields no plan rather than part of one.
    m.answer = [](const std::wstring&) { return TScriptedPlanDBM::TResults{{L"<partial/>"}}; };
    TShowCapture cap;
    std::wstring text;
    GetExecutionPlan(text, m, L"select nope", nullptr, cap.show.get(), 4);
    EXPECT_TRUE(text.empty());
    // SHOWPLAN is a session setting; without this statement after an error, the user's next
    // queries would return plans instead of running.
    EXPECT_EQ(m.ran.back(), L"SET SHOWPLAN_XML OFF");
    const auto got = cap.End();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].errMsg, L"failed: select nope");
    EXPECT_EQ(got[0].errLine, 4);
}

TEST(PlanRequest, AClientExceptionStillEndsTheSavepointAndReleasesTheLock) {
    TScriptedPlanDBM m(dbPostgre);
    // Unlike fails, which plays an error reported by the server, this throws out of the client
    // call itself, so cleanup must also happen while the exception is on its way to the caller.
    m.thrower = [](const std::wstring& s) {
        if (s.rfind(L"EXPLAIN", 0) == 0) throw std::runtime_error("client died");
    };
    std::wstring text;
    // The exception is not swallowed: the caller sees it, but only after both savepoint statements
    // have been sent.
    EXPECT_THROW(GetExecutionPlan(text, m, L"select 1", nullptr, nullptr, -1), std::runtime_error);
    EXPECT_EQ(m.ran, (std::vector<std::wstring>{L"SAVEPOINT qv_plan", L"EXPLAIN VERBOSE select 1",
                                                L"ROLLBACK TO SAVEPOINT qv_plan", L"RELEASE SAVEPOINT qv_plan"}));
    EXPECT_FALSE(m.canCancel);
    bool free = false;
    // The lock is tried from another thread because the owner's own attempt proves nothing: it
    // would succeed on a recursive mutex and is undefined on a plain one. The join comes before
    // free is read.
    std::thread([&] {
        free = m.cSec.try_lock();
        if (free) m.cSec.unlock();
    }).join();
    EXPECT_TRUE(free);
}

// PostgreSQL refuses SAVEPOINT outside a transaction block. The plan is still requested, but no
// ROLLBACK TO or RELEASE may follow, since both would name a savepoint that does not exist.
TEST(PlanRequest, OutsideATransactionBlockPostgreSqlHasNoSavepointToEnd) {
    TScriptedPlanDBM m(dbPostgre);
    m.fails = [](const std::wstring& s) { return s == L"SAVEPOINT qv_plan"; };
    TShowCapture cap;
    std::wstring text;
    GetExecutionPlan(text, m, L"select 1", nullptr, cap.show.get(), 0);
    EXPECT_EQ(m.ran, (std::vector<std::wstring>{L"SAVEPOINT qv_plan", L"EXPLAIN VERBOSE select 1"}));
    EXPECT_TRUE(cap.End().empty()); // the refused savepoint is no news for the user
}

// ---- T-SQL definitions -----------------------------------------------------------------------

std::wstring Prepared(std::wstring sql, TDBManager* dbm = nullptr) {
    // The text is rewritten in place, so the helper takes its own copy and returns it. A
    // definition passed without a manager is prepared without qualifying names.
    EXPECT_TRUE(PrepareTSqlPlanText(sql, dbm));
    return sql;
}

// Stands for text that was overwritten by blanks of the same length. PRINT 'x' has nine characters
// and gives Blanks(9).
std::wstring Blanks(size_t n) { return std::wstring(n, L' '); }

TEST(PrepareTSql, DefinitionsBecomeDeclaredBodiesWithTheirLineNumbers) {
    struct Case {
        const char* name;
        std::wstring sql, expected;
    };
    // A header is not kept column for column, only line for line: the CREATE PROC row has four
    // line feeds before its SELECT, and the result has four after the DECLARE. A line feed inside
    // a declaration counts as well, so the last row must not emit its two again. Elsewhere removed
    // text leaves blanks: between SELECT 1; and SELECT 2 the skipped PRINT with its semicolon and
    // spaces takes 12 characters.
    const Case cases[] = {
        {"parenthesised parameters; PRINT and RETURN outside the block are blanked",
         L"CREATE PROCEDURE dbo.p (@a int, @b varchar(10))\nAS\nBEGIN\n  SELECT @a, @b\nEND\nPRINT 'x'\nRETURN 1",
         L"DECLARE @a int,@b varchar(10);\n  \nBEGIN\n  SELECT @a, @b\nEND\n" + Blanks(9) + L"\n" + Blanks(8)},
        {"a list without parentheses over several lines, defaults and OUTPUT skipped",
         L"CREATE PROC p\n  @a int = 5,\n  @b dbo.MyType OUTPUT\nAS\nSELECT @a",
         L"DECLARE @a int,@b dbo.MyType;\n\n\n\nSELECT @a"},
        {"EXECUTE AS stays in the header; options are no parameters",
         L"alter procedure [p] @a int WITH RECOMPILE, EXECUTE AS OWNER AS SELECT @a", L"DECLARE @a int; SELECT @a"},
        {"a precision and scale", L"CREATE FUNCTION f (@a decimal(10,2)) RETURNS int AS BEGIN RETURN @a END",
         L"DECLARE @a decimal(10,2);" + Blanks(16) + L"BEGIN RETURN @a END"},
        {"a view's column list declares nothing", L"CREATE VIEW v (a, b) AS SELECT a, b FROM t",
         Blanks(3) + L" SELECT a, b FROM t"},
        {"a plain batch: what follows a ';' outside blocks until the next statement", L"SELECT 1; PRINT 'x'; SELECT 2",
         L"SELECT 1;" + Blanks(12) + L"SELECT 2"},
        {"comments are blanked, line feeds kept", L"SELECT 1 /* a\nb */ -- c",
         L"SELECT 1 " + Blanks(4) + L"\n" + Blanks(9)},
        {"a parenthesised top-level SELECT loses its parentheses and what follows", L"(SELECT 1) PRINT 'x'",
         L" SELECT 1" + Blanks(11)},
        {"permissions: the word after GRANT is not a statement", L"GRANT SELECT ON t TO u; SELECT 1",
         Blanks(23) + L" SELECT 1"},
        {"inside BEGIN ... END other statements stay", L"BEGIN PRINT 'x' END", L"BEGIN PRINT 'x' END"},
        {"a declaration over two lines carries its line break: the body stays on its line",
         L"CREATE PROCEDURE p (@a decimal(10,\n 2), @b\n int)\nAS\nSELECT @a",
         L"DECLARE @a decimal(10,\n 2),@b\n int;\n  \nSELECT @a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring got = Prepared(c.sql);
        EXPECT_EQ(got, c.expected);
        // The server's line numbers point into the definition as the user wrote it.
        EXPECT_EQ(std::count(got.begin(), got.end(), L'\n'), std::count(c.sql.begin(), c.sql.end(), L'\n'));
    }
}

TEST(PrepareTSql, ASchemaOtherThanDboIsQualifiedOnceAndThenPrepared) {
    TScriptedPlanDBM m(dbSqlServer);
    std::vector<std::wstring> schemas;
    // The hook keeps a reference to the local schemas and therefore has to be cleared before the
    // test returns. It returns the number of names it changed.
    PlanNameQualifier() = [&](std::wstring& text, const std::wstring& schema, wchar_t quote, TDBManager&) {
        schemas.push_back(schema);
        EXPECT_EQ(quote, L'[');
        const size_t at = text.find(L"FROM t");
        if (at == std::wstring::npos) return 0;
        // Six is the length of the searched FROM t.
        text.replace(at, 6, L"FROM [" + schema + L"].[t]");
        return 1;
    };
    EXPECT_EQ(Prepared(L"CREATE PROCEDURE sales.p AS SELECT * FROM t", &m), L" SELECT * FROM [sales].[t]");
    EXPECT_EQ(Prepared(L"CREATE PROCEDURE DBO.p AS SELECT * FROM t", &m), L" SELECT * FROM t");
    EXPECT_EQ(Prepared(L"CREATE PROCEDURE sales.p AS SELECT * FROM t"), L" SELECT * FROM t"); // no manager
    PlanNameQualifier() = nullptr;
    // Three definitions were prepared but the hook ran once: dbo is recognised whatever its case
    // and needs no qualifying, and without a manager the hook is not called.
    EXPECT_EQ(schemas, std::vector<std::wstring>{L"sales"});

    // The request prepares a definition before SHOWPLAN sees it.
    TScriptedPlanDBM s(dbSqlServer);
    s.ServerVsn = 15u << 16;
    std::wstring text;
    GetExecutionPlan(text, s, L"CREATE PROC p @a int AS SELECT @a", nullptr, nullptr, -1);
    // Three statements are expected, the prepared text lying between SHOWPLAN ON and OFF. Sent as
    // written, the CREATE PROC would give no plan for the SELECT in its body, so the parameter
    // becomes a DECLARE in a plain batch.
    ASSERT_EQ(s.ran.size(), 3u);
    EXPECT_EQ(s.ran[1], L"DECLARE @a int; SELECT @a");
}

} // namespace
} // namespace qv
