// Rewriting DDL headers and the edit command's code: the header rules on texts, and on the real
// PostgreSQL and MariaDB servers the object's own code made editable and run there.
#include <gtest/gtest.h>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/tests/SeamsGuard.h"
#include "refactor/CodeReplacer.h"
#include "refactor/EditObject.h"
#include "assist/cache/tests/FactoryManager.h"

namespace qv {

// SQL Server code gets ALTER, while Oracle and PostgreSQL get CREATE OR REPLACE. The whole run
// from CREATE through OR REPLACE or OR ALTER is exchanged, blanks and line breaks included, and
// the text around it stays as it is. The word CREATE inside a comment, a string or a quoted name
// does not count as a header.
TEST(CodeReplacer, AlterCodePerKind) {
    struct Case {
        const wchar_t* ddl;
        TDbType db;
        // When set, the second CREATE header is rewritten too, as an Oracle package script needs
        // for its specification and its body.
        bool twice;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"create procedure dbo.p as select 1", dbSqlServer, false, L"ALTER procedure dbo.p as select 1"},
        {L"create procedure dbo.p as select 1", dbOracle, false, L"CREATE OR REPLACE procedure dbo.p as select 1"},
        {L"CREATE  OR   REPLACE VIEW v AS SELECT 1", dbPostgre, false, L"CREATE OR REPLACE VIEW v AS SELECT 1"},
        {L"CREATE  OR   REPLACE VIEW v AS SELECT 1", dbSqlServer, false, L"ALTER VIEW v AS SELECT 1"},
        {L"-- create view x\nselect 'create'", dbSqlServer, false, L"-- create view x\nselect 'create'"},
        {L"/* CREATE */ CREATE VIEW \"create\" AS SELECT 1", dbPostgre, false,
         L"/* CREATE */ CREATE OR REPLACE VIEW \"create\" AS SELECT 1"},
        {L"CREATE PACKAGE pk AS x NUMBER; END;\nCREATE PACKAGE BODY pk AS END;", dbOracle, true,
         L"CREATE OR REPLACE PACKAGE pk AS x NUMBER; END;\nCREATE OR REPLACE PACKAGE BODY pk AS END;"},
        {L"CREATE OR FOO", dbSqlServer, false, L"ALTER OR FOO"}, // OR without REPLACE is a name
        // CREATE OR ALTER is a header of its own, never "ALTER OR ALTER".
        {L"CREATE OR ALTER PROCEDURE dbo.p AS SELECT 1", dbSqlServer, false, L"ALTER PROCEDURE dbo.p AS SELECT 1"},
        {L"create  or\r\n alter view v as select 1", dbSqlServer, false, L"ALTER view v as select 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.ddl));
        EXPECT_EQ(MakeAlterCode(c.ddl, c.db, c.twice), c.want);
    }
}

TEST(CodeReplacer, ProtectedHeaderNames) {
    const std::wstring ddl = L"CREATE PROCEDURE dbo.MyProc\n";
    THeaderCodeAnalyzer a;
    a.Excute(dbSqlServer, ddl);
    // PROCEDURE starts at 7 and the line break stands at 27, so the protected range is 7 to 27
    // with both ends included: 6 and 28 are free.
    const int first = int(ddl.find(L"PROCEDURE")), behind = int(ddl.find(L"\n"));
    EXPECT_TRUE(a.AllowToken(first - 1));
    EXPECT_FALSE(a.AllowToken(first));
    EXPECT_FALSE(a.AllowToken(behind)); // directly behind the name
    EXPECT_TRUE(a.AllowToken(behind + 1));
    a.DisableProtectNames();
    EXPECT_TRUE(a.AllowToken(0)); // no protection left, not even at the first character
    EXPECT_TRUE(a.AllowToken(first));

    // The body's names are protected too, counted from the end of the first header.
    const std::wstring pk = L"CREATE PACKAGE pk AS END;\nCREATE PACKAGE BODY pk AS END;";
    TTwiceHeaderCodeAnalyzer two;
    two.Excute(dbOracle, pk);
    // The last CREATE stands at 26, directly after the first statement's line break, so createPos
    // counts from the start of the whole text.
    EXPECT_EQ(two.SubAnalyzer().createPos.pos, int(pk.rfind(L"CREATE")));
    EXPECT_FALSE(two.AllowToken(int(pk.rfind(L"BODY"))));
    EXPECT_TRUE(two.AllowToken(int(pk.rfind(L"END"))));
}

// The database, schema and object levels are built by hand in pobj[1] to pobj[3], so no server is
// needed. The objects point into raws, which has to live as long as they do.
TEST(CodeReplacer, EditableCodeOfACatalogueObject) {
    TCacheRaw raws[3] = {TCacheRaw::Zero(), TCacheRaw::Zero(), TCacheRaw::Zero()};
    TCacheObject db{&raws[0], nullptr, {0}, 0}, sch{&raws[1], nullptr, {0}, 0}, obj{&raws[2], nullptr, {0}, 0};
    // The bracket in the name shows the quoting: inside [ ] a closing bracket is doubled, giving
    // [Sales]]DB] in the USE line.
    raws[0].SetName(L"Sales]DB");
    raws[1].SetName(L"d");
    raws[2].SetName(L"p");
    TAssistData ad;
    ad.pobj[1] = &db;
    ad.pobj[2] = &sch;
    ad.pobj[3] = &obj;
    struct Case {
        TDbType db;
        const char* code;
        const wchar_t* want;
    };
    // The code passed in is the same procedure text in every row, so the type code alone decides
    // the DROP word. Kinds that can be changed in place get a new header; the others get a DROP,
    // the delimiter, the untouched CREATE and the delimiter again.
    const Case cases[] = {
        {dbMySql, "P ", L"DROP PROCEDURE `d`.`p`;\r\n$$\r\n\r\nCREATE PROCEDURE p() SELECT 1;\r\n$$"},
        {dbMySql, "SQ", L""}, // no DROP word for the kind: nothing to edit
        {dbPostgre, "FN", L"CREATE OR REPLACE PROCEDURE p() SELECT 1"},
        // SQLite has no ALTER VIEW and no CREATE OR REPLACE: "ALTER VIEW" would never run.
        {dbSqlite, "VI", L"DROP VIEW \"d\".\"p\";\r\n$$\r\n\r\nCREATE PROCEDURE p() SELECT 1;\r\n$$"},
        {dbSqlServer, "P ", L"USE [Sales]]DB]\r\n$$\r\n\r\nALTER PROCEDURE p() SELECT 1"},
        {dbSqlServer, "TA",
         L"USE [Sales]]DB]\r\n$$\r\n\r\nDROP TABLE [d].[p]\r\n$$\r\n\r\nCREATE PROCEDURE p() SELECT 1\r\n$$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        raws[2].SetTyp(c.code);
        // The rows share one object, so its typ is reset together with the raw type code and no
        // row starts with the kind of the row before.
        obj.typ = 0;
        ad.dbType = c.db;
        EXPECT_EQ(MakeObjEditDDL(ad, L"$$", L"CREATE PROCEDURE p() SELECT 1"), c.want);
    }
}

TEST(CodeReplacer, StampedFileName) {
    TSeamsGuard g;
    // The clock counts days: .5 is noon, and 61.5 seconds more give 12:01:01.5. The names below
    // carry 12-01-01, without the fraction.
    SysSeams().nowLocal = [] { return 46372.5 + 61.5 / 86400; }; // 2026-12-16 12:01:01.5
    // Double quotes become single ones, the colon and the slash are dropped, and the text ends at
    // its first line break. With an empty text the name starts at the date, without a leading
    // blank.
    EXPECT_EQ(MakeStampedFileName(L"sql", L"dbo.\"Emp\": a/b\r\nsecond"), L"dbo.'Emp' ab 2026-12-16 12-01-01.sql");
    EXPECT_EQ(MakeStampedFileName(L"sql", L""), L"2026-12-16 12-01-01.sql");
    const std::wstring longName = MakeStampedFileName(L"sql", std::wstring(400, L'x'));
    // The stamp with its blank and extension takes 24 characters, so 231 of the 400 x remain: a
    // long text is shortened, never the stamp.
    EXPECT_EQ(longName.size(), 255u);
    EXPECT_EQ(longName.substr(longName.size() - 24), L" 2026-12-16 12-01-01.sql");
}

namespace {

struct TServerKind {
    const char* name;
    TDbType db;
    // A function rather than a value, so building the table, which the test name generator does as
    // well, asks for no connection data.
    TDbConnInfo (*conn)();
    std::vector<std::wstring> fixture;
    // An empty schema stands for MariaDB, where the test takes the connection's database name
    // instead.
    std::wstring schema, object;
    TObjType kind;
    std::wstring check; // a statement that works only with the object in place
};

// Each fixture begins with DROP ... IF EXISTS, so what an earlier run left behind does not make
// the CREATE fail. The suite's parameters are indexes into this list.
std::vector<TServerKind> ServerKinds() {
    return {
        {"PostgreSQL",
         dbPostgre,
         PgConnInfo,
         {L"DROP SCHEMA IF EXISTS ql_edit CASCADE", L"CREATE SCHEMA ql_edit",
          L"CREATE FUNCTION ql_edit.twice(a int) RETURNS int LANGUAGE sql AS 'select a * 2'"},
         L"ql_edit",
         L"twice",
         otFunc,
         L"SELECT ql_edit.twice(4)"},
        {"MariaDB",
         dbMySql,
         MyConnInfo,
         {L"DROP PROCEDURE IF EXISTS ql_edit_p", L"CREATE PROCEDURE ql_edit_p(IN a INT) SELECT a * 2"},
         L"",
         L"ql_edit_p",
         otProc,
         L"CALL ql_edit_p(4)"},
    };
}

class EditOnServer : public ::testing::TestWithParam<int> {};

} // namespace

// The object's own code, made editable, runs on its server and leaves the object working.
TEST_P(EditOnServer, EditableCodeRunsOnTheServer) {
    const TServerKind k = ServerKinds()[size_t(GetParam())];
    // Both vectors are declared before the manager, which keeps a pointer to view, so they are
    // destroyed after it.
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    TAssistPref pref(nullptr);
    pref.batchDelim = L"/";
    pref.ddlUtility = k.db == dbMySql ? L"*" : L"-"; // the server's own DDL (SHOW CREATE), no outside program
    ASSERT_TRUE(LoadFactoryQueriesFor(pref, k.db, queries, view));
    TAssistManager am(&pref);
    am.queryList = &view;
    ASSERT_TRUE(Connected(am, k.conn()));
    for (auto& s : k.fixture) ASSERT_TRUE(am.dbm->ExecNonQuery(s)) << EncodeUtf8(s + L": " + am.dbm->lastError);
    // Emptied after the fixture ran, so the lookups below read the objects just created.
    am.cache->Clear(true);
    TAssistData ad;
    ad.dbType = k.db;
    ad.qType = qtDatabases;
    const int dbs = am.CacheGetData(ad);
    ASSERT_GT(dbs, 1);
    // The levels are filled from the top down, since each request reads the children of the levels
    // already set. MariaDB takes the first entry here, and its real database is looked up one
    // level lower, as the schema.
    ad.pobj[1] = k.db == dbPostgre ? am.cache->FindObjIn(dbs, PgConnInfo().dbName, ObjBit(otDatabase))
                                   : &am.cache->obj[size_t(dbs)][0];
    ad.qType = qtSchemas;
    const int sch = am.CacheGetData(ad);
    ASSERT_GT(sch, 1);
    ad.pobj[2] = am.cache->FindObjIn(sch, k.db == dbPostgre ? k.schema : MyConnInfo().dbName, ObjBit(otSchema));
    ASSERT_NE(ad.pobj[2], nullptr);
    ad.qType = qtObjects;
    const int objs = am.CacheGetData(ad);
    ASSERT_GT(objs, 1);
    ad.pobj[3] = am.cache->FindObjIn(objs, k.object, ObjBit(k.kind));
    ASSERT_NE(ad.pobj[3], nullptr);

    const TObjectEdit e = MakeObjectEdit(am, ad);
    ASSERT_FALSE(e.text.empty()) << EncodeUtf8(e.error);
    EXPECT_EQ(e.fileName.substr(0, k.object.size() + 1), k.object + L" ");
    EXPECT_EQ(e.fileName.substr(e.fileName.size() - 4), L".sql");
    // Each part between the batch delimiter's lines is one statement for the server.
    size_t from = 0, runs = 0;
    const std::wstring sep = L"\r\n/";
    while (from < e.text.size()) {
        size_t to = e.text.find(sep, from);
        if (to == std::wstring::npos) to = e.text.size();
        // Every part after the first begins with the line break behind the delimiter; trimming
        // removes it, and a part left empty after the last delimiter is not run.
        std::wstring part = TrimStr(e.text.substr(from, to - from));
        if (!part.empty()) {
            ASSERT_TRUE(am.dbm->ExecNonQuery(part)) << EncodeUtf8(part + L": " + am.dbm->lastError);
            ++runs;
        }
        from = to + sep.size();
    }
    // MariaDB runs a DROP and a CREATE, PostgreSQL a single CREATE OR REPLACE.
    EXPECT_EQ(runs, k.db == dbMySql ? 2u : 1u) << EncodeUtf8(e.text);
    if (k.db == dbPostgre)
        EXPECT_EQ(e.text.find(L"CREATE OR REPLACE FUNCTION"), 0u) << EncodeUtf8(e.text);
    else
        EXPECT_EQ(e.text.find(L"DROP PROCEDURE `"), 0u) << EncodeUtf8(e.text);
    EXPECT_TRUE(am.dbm->ExecNonQuery(k.check)) << EncodeUtf8(am.dbm->lastError);
}

// The generator replaces the index in the test's name with the server's name.
INSTANTIATE_TEST_SUITE_P(Servers, EditOnServer, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& i) {
    return std::string(ServerKinds()[size_t(i.param)].name);
});

} // namespace qv
