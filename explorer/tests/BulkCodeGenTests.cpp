#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "explorer/BulkCodeGen.h"
#include "explorer/tests/TreeServers.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// A run's dialog: variables put in as "$name$" (any case), "$FAIL$" fails the expansion, the
// log kept, the database switches recorded; stopAfter steps asks to stop.
class TTestBulkSite : public TBulkSite {
public:
    TDBManager* dbm = nullptr;
    std::wstring db;
    std::vector<std::wstring> switches, log;
    int stopAfter = -1, steps = 0;
    TDBManager& Db() override { return *dbm; }
    std::wstring CurrentDb() override { return db; }
    bool ChangeDb(const std::wstring& d) override {
        switches.push_back(d);
        db = d;
        return true;
    }
    bool Expand(const std::wstring& body, const std::vector<std::wstring>& names,
                const std::function<std::wstring(size_t)>& value, std::wstring& out) override {
        if (AsciiUpperStr(body).find(L"$FAIL$") != std::wstring::npos) return false;
        out = body;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::wstring m = L"$" + names[i] + L"$";
            for (size_t at; (at = AsciiUpperStr(out).find(AsciiUpperStr(m))) != std::wstring::npos;)
                out = out.substr(0, at) + value(i) + out.substr(at + m.size());
        }
        return true;
    }
    std::wstring ObjectDdl(const TBulkObject& o) override { return L"-- it's " + o.name; }
    void Log(const std::wstring& text, TBulkLog) override { log.push_back(text); }
    bool Step(int, int) override { return stopAfter >= 0 && steps++ >= stopAfter; }
    bool Logged(const std::wstring& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
};

TBulkTemplate Tmpl(const wchar_t* caption, const wchar_t* body, uint8_t mode, uint8_t usage = 1) {
    TBulkTemplate t{caption, body, mode, usage, true, usage != 2};
    return t;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

// Names put in by where the template writes them; the DDL as a literal; ids and kinds.
TEST(BulkCodeGen, CatalogueNamesAreQuotedForTheirPlaceInTheTemplate) {
    TTestBulkSite site;
    TBulkGenerator g;
    g.dbType = dbPostgre;
    const TBulkObject o{L"shop.pub\"s.it's", L"shop", L"pub\"s", L"it's", otTable, 42, L"TABLE", L"a integer"};
    struct Case {
        const wchar_t *body, *text;
    } cases[] = {
        {L"DROP $REFACTORING_OBJECT_TYPE$ $REFACTORING_SCHEMA$.$REFACTORING_OBJECT$",
         L"DROP TABLE \"pub\"\"s\".\"it's\""},
        {L"SELECT '$REFACTORING_OBJECT$', \"$REFACTORING_SCHEMA$\"", L"SELECT 'it''s', \"pub\"\"s\""},
        {L"SELECT * FROM $OBJECT(tables)$ -- '$REFACTORING_OBJECT$",
         L"SELECT * FROM \"pub\"\"s\".\"it's\" -- '\"it's\""},
        {L"COMMENT ON TABLE x IS $REFACTORING_OBJECT_DDL$", L"COMMENT ON TABLE x IS '-- it''s it''s'"},
        {L"select $refactoring_object_id$, f($REFACTORING_PROTO$)", L"select 42, f(a integer)"},
        {L"SELECT 'a''$REFACTORING_OBJECT$'", L"SELECT 'a''it''s'"},
        {L"USE $REFACTORING_DATABASE$", L"USE \"shop\""},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(BulkTemplateText(site, g, Tmpl(L"t", c.body, 0), &o, {}, ok), c.text) << EncodeUtf8(c.body);
        EXPECT_TRUE(ok);
    }
    // A name never becomes a macro of the expansion.
    const TBulkObject tricky{L"$FAIL$", L"", L"", L"$FAIL$", otTable, 0, L"TABLE", L""};
    bool ok = false;
    EXPECT_EQ(BulkTemplateText(site, g, Tmpl(L"t", L"DROP TABLE $REFACTORING_OBJECT$", 0), &tricky, {}, ok),
              L"DROP TABLE \"$FAIL$\"");
    EXPECT_TRUE(ok);
    // MariaDB: backquotes, the database part is the schema.
    g.dbType = dbMySql;
    const TBulkObject my{L"shop.a`b", L"", L"shop", L"a`b", otTable, 0, L"TABLE", L""};
    EXPECT_EQ(BulkTemplateText(site, g, Tmpl(L"t", L"TRUNCATE $OBJECT(x)$", 0), &my, {}, ok),
              L"TRUNCATE `shop`.`a``b`");
}

TEST(BulkCodeGen, ValidationValuesAreEscapedAndQueriesRecognised) {
    EXPECT_EQ(BulkValidationQuery(L"select 'bad' where '$value$' = 'x' or '$VALUE$' = ''", L"o'; drop table t; --"),
              L"select 'bad' where 'o''; drop table t; --' = 'x' or 'o''; drop table t; --' = ''");
    EXPECT_TRUE(IsBulkQueryText(L"  select 1"));
    EXPECT_TRUE(IsBulkQueryText(L"WITH a AS (select 1) select * from a"));
    EXPECT_FALSE(IsBulkQueryText(L"one\r\ntwo"));
    EXPECT_EQ(BulkObjectFileName({L"", L"", L"dbo", L"a/b:c*", otTable}), L"dbo.a_b_c_.sql");
    EXPECT_EQ(BulkObjectFileName({L"", L"", L"", L"..", otTable}), L"._.sql");
}

TEST(BulkCodeGen, GeneratorsOfTheOptionsForTheKind) {
    TPrefGroup bulks(nullptr, &PrefClassOf<TBulksPref>);
    auto add = [&](const wchar_t* name, TDbType db, bool enabled) {
        auto* p = static_cast<TBulksPref*>(bulks.AddKid());
        p->FCaption = name;
        p->dbType = db;
        p->enabled = enabled;
        auto* t = static_cast<TBulkPref*>(p->AddKid());
        t->FCaption = L"drop";
        t->usageMode = 2;
        auto* v = static_cast<TBulkVarPref*>(p->variables->AddKid());
        v->FCaption = L"owner";
        v->defValue = L"select current_user";
    };
    add(L"pg one", dbPostgre, true);
    add(L"my", dbMySql, true);
    add(L"pg off", dbPostgre, false);
    add(L"pg two", dbPostgre, true);
    const auto pg = BulkGeneratorsFor(&bulks, dbPostgre);
    ASSERT_EQ(pg.size(), 2u);
    EXPECT_EQ(pg[0].gen.name, L"pg one");
    EXPECT_EQ(pg[1].index, 3);
    ASSERT_EQ(pg[0].gen.templates.size(), 1u);
    EXPECT_FALSE(pg[0].gen.templates[0].used) << "offered unticked";
    ASSERT_EQ(pg[0].gen.vars.size(), 1u);
    EXPECT_EQ(pg[0].gen.vars[0].Label(), L"owner:");
    EXPECT_TRUE(pg[0].gen.SingleDatabase()) << "a query as default needs the connection's database";
}

// Blocks by database: before, objects, after for each; the connection goes back at the end; a
// script gets each template's delimiter once.
TEST(BulkCodeGen, ScriptsRunBeforeAndAfterOncePerDatabaseBlock) {
    const fs::path dir = fs::temp_directory_path() / ("qv_bulkgen_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    TTestBulkSite site;
    site.db = L"start";
    TBulkGenerator g;
    g.name = L"Gen";
    g.dbType = dbPostgre;
    g.vars = {{L"Tag"}};
    g.templates = {Tmpl(L"B", L"-- before $tag$", 1), Tmpl(L"O", L"GRANT SELECT ON $REFACTORING_OBJECT$ TO x;  ", 0),
                   Tmpl(L"A", L"-- after $REFACTORING_OBJECT$", 2), Tmpl(L"never", L"boom", 0, 2),
                   Tmpl(L"always", L"-- always", 0, 0)};
    g.templates[4].used = false; // usage 0 runs whatever the tick says
    const std::vector<TBulkObject> objs = {{L"d1.s.t1", L"d1", L"s", L"t1", otTable},
                                           {L"d1.s.t2", L"d1", L"s", L"t2", otTable},
                                           {L"d2.s.t3", L"d2", L"s", L"t3", otTable}};
    TBulkRunOptions opt;
    opt.asScript = true;
    opt.scriptFile = (dir / "all.sql").wstring();
    const TBulkRunResult r = RunBulkGenerator(site, g, objs, {L"v1"}, opt);
    EXPECT_FALSE(r.failed) << EncodeUtf8(r.error);
    EXPECT_EQ(r.objects, 3);
    EXPECT_EQ(site.switches, (std::vector<std::wstring>{L"d1", L"d2", L"start"}));
    const std::string s = ReadAll(dir / "all.sql");
    const std::string expect =
        "\xEF\xBB\xBF-- before v1\r\n;\r\n\r\n"
        "GRANT SELECT ON \"t1\" TO x;  \r\n\r\n-- always\r\n;\r\n\r\n"
        "GRANT SELECT ON \"t2\" TO x;  \r\n\r\n-- always\r\n;\r\n\r\n"
        "-- after \r\n;\r\n\r\n"
        "-- before v1\r\n;\r\n\r\n"
        "GRANT SELECT ON \"t3\" TO x;  \r\n\r\n-- always\r\n;\r\n\r\n"
        "-- after \r\n;\r\n\r\n";
    EXPECT_EQ(s, expect);
    EXPECT_TRUE(site.Logged(L"Start Code Generator \"Gen\""));
    EXPECT_TRUE(site.Logged(L"End Code Generator"));
    EXPECT_FALSE(fs::exists(dir / "all.sql.part"));

    // A two-part kind: one block around everything, no switches. One file per object.
    site.switches.clear();
    g.dbType = dbSqlite;
    opt.filePerObject = true;
    opt.scriptFile = (dir / "main.sql").wstring();
    const TBulkRunResult r2 = RunBulkGenerator(site, g, objs, {L"v2"}, opt);
    EXPECT_FALSE(r2.failed);
    EXPECT_TRUE(site.switches.empty());
    ASSERT_EQ(r2.files.size(), 4u);
    EXPECT_EQ(ReadAll(dir / "main.sql"), "\xEF\xBB\xBF-- before v2\r\n;\r\n\r\n-- after \r\n;\r\n\r\n");
    EXPECT_EQ(ReadAll(dir / "s.t2.sql"), "\xEF\xBB\xBFGRANT SELECT ON \"t2\" TO x;  \r\n\r\n-- always\r\n;\r\n\r\n");

    // Stop after the first step: the after-list still runs, the end is logged.
    site.log.clear();
    site.stopAfter = 1;
    opt.filePerObject = false;
    const TBulkRunResult r3 = RunBulkGenerator(site, g, objs, {L"v3"}, opt);
    EXPECT_TRUE(r3.stopped);
    EXPECT_TRUE(site.Logged(L"Process stopped by user"));
    EXPECT_TRUE(site.Logged(L"End Code Generator"));
    const std::string s3 = ReadAll(dir / "main.sql");
    EXPECT_NE(s3.find("-- after"), std::string::npos);
    EXPECT_EQ(s3.find("t2"), std::string::npos);

    // A failing expansion stops the loop only with Abort on Error.
    site.stopAfter = -1;
    site.log.clear();
    g.templates[1].body = L"$FAIL$";
    opt.abortOnError = true;
    const TBulkRunResult r4 = RunBulkGenerator(site, g, objs, {L"v"}, opt);
    EXPECT_EQ(r4.objects, 1);
    EXPECT_TRUE(site.Logged(L"Failed to execute code from template: O"));
    // A script that cannot be created is said so, and nothing half-written is left.
    opt.scriptFile = (dir / "no" / "such" / "x.sql").wstring();
    const TBulkRunResult r5 = RunBulkGenerator(site, g, objs, {L"v"}, opt);
    EXPECT_TRUE(r5.failed);
    EXPECT_NE(r5.error.find(L"Cannot create the script file"), std::wstring::npos);
    fs::remove_all(dir);
}

// Executed on each real server: the names of awkward tables reach the SQL quoted, the before-
// and after-templates run once, a failing statement is an error of the run.
class BulkCodeGenServer : public testing::TestWithParam<int>, protected TTreeServer {
protected:
    void TearDown() override { Close(); }
};

TEST_P(BulkCodeGenServer, ExecutesTheTemplatesObjectByObject) {
    const TDbConnInfo c = ConnInfo(GetParam(), "qv_bulkgen_srv");
    const TDbType kind = c.dbType;
    const std::wstring q1 = DelimName(L"qvbg it's", kind), q2 = DelimName(L"qvbg we\"ird`", kind);
    std::vector<std::wstring> fixture = {L"DROP TABLE IF EXISTS qvbg_log",    L"DROP TABLE IF EXISTS " + q1,
                                         L"DROP TABLE IF EXISTS " + q2,       L"CREATE TABLE " + q1 + L" (a INT)",
                                         L"CREATE TABLE " + q2 + L" (a INT)", L"INSERT INTO " + q2 + L" VALUES (1)"};
    ASSERT_TRUE(Open(kind, c, fixture));
    TDBManager& dbm = *am->dbm;
    TTestBulkSite site;
    site.dbm = &dbm;
    site.db = c.dbName;
    TBulkGenerator g;
    g.name = L"Log";
    g.dbType = kind;
    g.vars = {{L"TAG"}};
    g.templates = {Tmpl(L"create", L"CREATE TABLE qvbg_log (obj VARCHAR(200), n INT, tag VARCHAR(20))", 1),
                   Tmpl(L"count",
                        L"INSERT INTO qvbg_log SELECT '$REFACTORING_OBJECT$', COUNT(*), '$tag$' FROM "
                        L"$OBJECT(tables)$",
                        0),
                   Tmpl(L"end", L"INSERT INTO qvbg_log VALUES ('end', 0, '$TAG$')", 2)};
    const std::wstring schema = kind == dbPostgre ? L"public" : kind == dbMySql ? c.dbName : L"";
    std::vector<TBulkObject> objs = {{L"a", L"", schema, L"qvbg it's", otTable},
                                     {L"b", L"", schema, L"qvbg we\"ird`", otTable}};
    TBulkRunOptions opt;
    opt.delim = L";";
    const TBulkRunResult r = RunBulkGenerator(site, g, objs, {L"t1"}, opt);
    EXPECT_EQ(r.errors, 0) << EncodeUtf8(site.log.empty() ? L"" : site.log.back());
    EXPECT_EQ(r.executed, 4);
    EXPECT_TRUE(site.switches.empty()) << "one database";
    bool ok = false;
    const std::wstring rows = ExecQueryText(dbm, L"SELECT obj, n, tag FROM qvbg_log ORDER BY obj", &ok);
    EXPECT_TRUE(ok) << EncodeUtf8(dbm.lastError);
    EXPECT_NE(rows.find(L"qvbg it's"), std::wstring::npos) << EncodeUtf8(rows);
    EXPECT_NE(rows.find(L"qvbg we\"ird`"), std::wstring::npos) << EncodeUtf8(rows);
    EXPECT_NE(rows.find(L"end"), std::wstring::npos);

    // A statement the server refuses is the run's error; with Abort on Error the loop ends.
    g.templates = {Tmpl(L"bad", L"SELECT * FROM qvbg_no_such_table", 0)};
    opt.abortOnError = true;
    site.log.clear();
    const TBulkRunResult bad = RunBulkGenerator(site, g, objs, {L"t2"}, opt);
    EXPECT_EQ(bad.errors, 1);
    EXPECT_EQ(bad.executed, 0);
    EXPECT_FALSE(site.Logged(L"Execute code from template: bad"));
    EXPECT_TRUE(site.Logged(L"End Code Generator"));

    // Validation on the server: the value reaches the query only as literal content.
    TBulkVariable v{L"owner"};
    v.validQuery = L"SELECT 'no such table' WHERE NOT EXISTS (SELECT 1 FROM qvbg_log WHERE obj = '$VALUE$')";
    EXPECT_EQ(BulkValidate(dbm, v, L"end"), L"");
    EXPECT_EQ(BulkValidate(dbm, v, L"x' OR '1'='1"), L"no such table");
    v.validQuery = L"SELECT nonsense FROM qvbg_no_such_table";
    EXPECT_EQ(BulkValidate(dbm, v, L"end").rfind(L"Validation query error: \r\n", 0), 0u);
    std::wstring err;
    EXPECT_EQ(BulkResolve(dbm, v, L"  SELECT 'abc'  ", &err), L"abc");
    EXPECT_EQ(BulkResolve(dbm, v, L"  plain  ", &err), L"plain");
    EXPECT_TRUE(err.empty());
    (void)Executed(*am, std::vector<std::wstring>{L"DROP TABLE qvbg_log", L"DROP TABLE " + q1, L"DROP TABLE " + q2});
}

INSTANTIATE_TEST_SUITE_P(Servers, BulkCodeGenServer, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "postgresql" : i.param == 1 ? "mariadb" : "sqlite");
                         });

} // namespace qv
