/*
 * Checks how a command from a host's object explorer becomes a query, a definition or a search.
 * The first test needs no server; the others use a PostgreSQL schema that the fixture makes before
 * each test and drops after it. FakeCommand plays the host: it supplies the names and the command
 * number to RunOECommand and records the texts handed back. ResolveOEObject is also called
 * directly, to see the qualified name and whether the object was found.
 */
#include <gtest/gtest.h>

#include "api/OECommand.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/sql/dbUtils.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/CommandTable.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {
// Stands in for the host. The tests put the database in names[1], the schema in names[2], the
// object in names[3], a column in names[4] and the kind word in names[5].
struct FakeCommand : IOECommandSource {
    std::wstring names[6];
    int cmd = 0;
    // Each text handed back, in order, with the flag that says whether it is to be executed.
    std::vector<std::pair<std::wstring, bool>> back;
    std::wstring ConnString() override { return L""; }
    // An index outside the array gives an empty name, the same as a level that is not set.
    std::wstring Name(int i) override { return i >= 0 && i < 6 ? names[i] : L""; }
    int Command() override { return cmd; }
    void HandBack(const std::wstring& text, bool execute) override { back.emplace_back(text, execute); }
};
} // namespace

TEST(OECommand, TypeWordsAndTheDataQueryOfEachKind) {
    const struct {
        const wchar_t* word;
        TObjType type;
    } words[] = {{L"TABLE", otTable},     {L"view", otView},         {L"Proc", otProc},       {L"func", otFunc},
                 {L"synonym", otSynonym}, {L"sequence", otSequence}, {L"trigger", otTrigger}, {L"package", otPackage},
                 {L"type", otObjType},    {L"user", otLogin},        {L"", otNone},           {L"tables", otNone}};
    // Case does not matter, but the whole word does: "tables" is no kind, and neither is an empty
    // word.
    for (const auto& w : words) EXPECT_EQ(OETypeOfText(w.word), w.type) << EncodeUtf8(w.word);
    // SQL Server limits the rows; the closing bracket inside a name is doubled, never ends it.
    const std::wstring name = DelimName(L"db", dbSqlServer) + L"." + DelimName(L"dbo", dbSqlServer) + L"." +
                              DelimName(L"t]; DROP TABLE x; --", dbSqlServer);
    // The "]" in the name comes out as "]]", so the bracket closes only at the very end and DROP
    // TABLE stays part of the name.
    EXPECT_EQ(OEDataQuery(dbSqlServer, name, L""), L"SELECT TOP 100 * FROM [db].[dbo].[t]]; DROP TABLE x; --]");
    // With a column the query asks for its distinct values instead of whole rows.
    EXPECT_EQ(OEDataQuery(dbSqlServer, L"[db].[dbo].[t]", DelimName(L"c", dbSqlServer)),
              L"SELECT DISTINCT TOP 100 [c] FROM [db].[dbo].[t]");
    // The PostgreSQL form carries no row limit.
    EXPECT_EQ(OEDataQuery(dbPostgre, L"\"s\".\"t\"", L""), L"SELECT * FROM \"s\".\"t\"");
}

class OECommandPg : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT leaves SetUp at once, so nothing below runs without a connection.
        ASSERT_TRUE(f.Connect(dbPostgre, PgConnInfo()));
        f.pref.ddlUtility = L"-"; // the DDL query, not a dump program: the same text everywhere
        // The schema is dropped first, so that leftovers of a broken run do not make CREATE SCHEMA
        // fail. The table odd"name is there for the quoting test.
        ASSERT_TRUE(
            Executed(*f.am, std::vector<std::wstring>{L"DROP SCHEMA IF EXISTS qv_oec CASCADE", L"CREATE SCHEMA qv_oec",
                                                      L"CREATE TABLE qv_oec.t (id integer PRIMARY KEY, note text)",
                                                      L"CREATE TABLE qv_oec.\"odd\"\"name\" (k integer)",
                                                      L"CREATE VIEW qv_oec.v AS SELECT id FROM qv_oec.t"}));
        db = PgConnInfo().dbName;
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the manager or its connection may not
        // exist.
        if (f.am && f.am->dbm) f.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS qv_oec CASCADE");
    }
    TFactoryManager f;
    std::wstring db;
};

// The searches from a host's explorer: an object's command names the object; a folder's (the
// schema and the folder's kind word) asks for the objects of that kind in the schema.
TEST_F(OECommandPg, ASearchFromAFolderAsksForTheFoldersKind) {
    // Answers the search request itself and notes what was asked, so no window is needed.
    struct TSearchTarget final : TAssistTarget {
        std::vector<std::pair<std::wstring, TObjSet>> asked; // schema.object, kinds
        TEditManager* EditMng() override { return nullptr; }
        TAssistManager* AssistMng() override { return nullptr; }
        int GetDbContext(TDbConnInfo&, bool) override { return 0; }
        bool OpenMultiServerSearch(TAssistManager&, TAssistData& ad, int) override {
            // Either object may be missing; a folder has no object name and so leaves "qv_oec."
            // with nothing after the dot.
            asked.emplace_back((ad.pobj[2] ? ad.pobj[2]->name() : L"") + L"." + (ad.pobj[3] ? ad.pobj[3]->name() : L""),
                               ad.filterTypes);
            return true;
        }
    } target;
    f.am->trm = &target;
    FakeCommand c;
    c.names[1] = db;
    c.names[2] = L"qv_oec";
    c.names[5] = L"table";
    c.cmd = cmdDataSearch;
    EXPECT_TRUE(RunOECommand(c, *f.am));
    // The kind word "table" is still set, yet with an object named the search is expected to carry
    // no kinds: 0 instead of the table bit.
    c.names[3] = L"t";
    c.cmd = cmdCodeSearch;
    EXPECT_TRUE(RunOECommand(c, *f.am));
    // target lives on this test's stack while f outlives it, so the pointer must be taken back.
    // The checks above are EXPECT, not ASSERT, so that a failed one cannot skip this line.
    f.am->trm = nullptr;
    const std::vector<std::pair<std::wstring, TObjSet>> want = {{L"qv_oec.", ObjBit(otTable)}, {L"qv_oec.t", 0}};
    EXPECT_EQ(target.asked, want);
}

TEST_F(OECommandPg, ObjectsAreFoundByTheirNamesAndTheirTextsGoBackToTheCaller) {
    FakeCommand c;
    c.names[1] = db;
    c.names[2] = L"qv_oec";
    c.names[3] = L"t";
    c.names[5] = L"table";
    // For this command the host gets a SELECT with the execute flag set.
    c.cmd = 60921;
    ASSERT_TRUE(RunOECommand(c, *f.am));
    ASSERT_EQ(c.back.size(), 1u);
    // PostgreSQL names objects with database and schema.
    const std::wstring qdb = DelimName(db, dbPostgre) + L".";
    EXPECT_EQ(c.back[0].first, L"SELECT * FROM " + qdb + L"\"qv_oec\".\"t\"");
    EXPECT_TRUE(c.back[0].second);
    // The same command with a column name turns into the DISTINCT query; its text is the second in
    // back.
    c.names[4] = L"note";
    ASSERT_TRUE(RunOECommand(c, *f.am));
    EXPECT_EQ(c.back.back().first, L"SELECT DISTINCT \"note\" FROM " + qdb + L"\"qv_oec\".\"t\"");

    c.back.clear();
    // The column has to go, or it would still be part of the next command.
    c.names[4].clear();
    c.names[3] = L"v";
    c.names[5] = L"view";
    c.cmd = 60903;
    ASSERT_TRUE(RunOECommand(c, *f.am));
    ASSERT_EQ(c.back.size(), 1u);
    // The definition of a view is handed back as text only, not to be executed.
    EXPECT_FALSE(c.back[0].second);
    EXPECT_NE(c.back[0].first.find(L"CREATE OR REPLACE VIEW"), std::wstring::npos) << EncodeUtf8(c.back[0].first);

    // A quote inside the name stays inside it, and the object is still found.
    TOEContext ctx;
    ctx.dbType = dbPostgre;
    ctx.dbName = db;
    ctx.schemaName = L"qv_oec";
    // The plain name as the host gives it; the quote is doubled only in the qualified name below.
    ctx.objName = L"odd\"name";
    TAssistData ad;
    std::wstring name, error;
    bool found = false;
    ASSERT_TRUE(ResolveOEObject(*f.am, ctx, 60921, ad, name, found, error));
    EXPECT_EQ(name, qdb + L"\"qv_oec\".\"odd\"\"name\"");
    EXPECT_TRUE(found);
    ctx.objName = L"missing";
    // A missing object is no failure here: the call answers true and tells it through found.
    ASSERT_TRUE(ResolveOEObject(*f.am, ctx, 60903, ad, name, found, error));
    EXPECT_FALSE(found);
    c.names[3] = L"missing";
    c.back.clear();
    // The command number is still 60903. RunOECommand turns the object that was not found into
    // false and hands nothing back.
    EXPECT_FALSE(RunOECommand(c, *f.am)) << "no DDL for an object that is not there";
    EXPECT_TRUE(c.back.empty());
}

TEST_F(OECommandPg, DatabaseAndSchemaNodesNameEverythingBelowThem) {
    TOEContext ctx;
    ctx.dbType = dbPostgre;
    ctx.dbName = db;
    TAssistData ad;
    std::wstring name, error;
    bool found = false;
    // With only a database set, stars stand for the schema and the object.
    ASSERT_TRUE(ResolveOEObject(*f.am, ctx, 60946, ad, name, found, error)) << EncodeUtf8(error);
    EXPECT_EQ(name, DelimName(db, dbPostgre) + L".*.*");
    ctx.schemaName = L"qv_oec";
    ASSERT_TRUE(ResolveOEObject(*f.am, ctx, 60946, ad, name, found, error));
    EXPECT_EQ(name, DelimName(db, dbPostgre) + L".\"qv_oec\".*");
    ctx.schemaName = L"no_such_schema";
    // An unknown schema gives no error: the name widens to the whole database again.
    ASSERT_TRUE(ResolveOEObject(*f.am, ctx, 60946, ad, name, found, error));
    EXPECT_EQ(name, DelimName(db, dbPostgre) + L".*.*");

    ctx.dbName = L"no_such_db";
    // An unknown database does stop this command, with a message for the user.
    EXPECT_FALSE(ResolveOEObject(*f.am, ctx, 60946, ad, name, found, error));
    EXPECT_EQ(error, L"Database \"no_such_db\" not found.");
    // ctx still names the unknown database; this command number is let through all the same, with
    // an empty name.
    EXPECT_TRUE(ResolveOEObject(*f.am, ctx, 61018, ad, name, found, error)) << "source control goes on";
    EXPECT_EQ(name, L"");
}

} // namespace qv
