// The DDL of extended objects composed from the shipped compare rules on the test servers
// (scripts/servers.sh; a missing server fails): each object's DDL is read through the catalogue
// request, the object dropped by its DROP template, the DDL run, and the DDL read again must be
// the same. Rules that fail give the reason, never a half-made text.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/tests/FactoryManager.h"
#include "compare/schema/SchCmpTemplateLoader.h"
#include "compare/schema/SchemaCompare.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {

namespace {

struct TExCase {
    const wchar_t* find;     // the name FindObject is given
    int level;               // 1 an object of the database, 2 of a schema
    const wchar_t* expected; // the composed DDL; nullptr: only the round trip is checked
};

class ExDdl : public ::testing::Test {
protected:
    void SetUp() override { InstallSchCmpTemplateLoader(); }
    void TearDown() override {
        if (fm.am) fm.am->pref->root = nullptr;
    }
    ::testing::AssertionResult Open(TDbType kind, const TDbConnInfo& conn) {
        if (!root.Load()) return ::testing::AssertionFailure() << "the shipped options file";
        if (auto c = fm.Connect(kind, conn); !c) return c;
        fm.pref.root = &root;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult Runs(const std::wstring& script) {
        if (ExecScript(*fm.am->dbm, script, L"", nullptr)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << EncodeUtf8(script + L": " + fm.am->dbm->lastError);
    }
    // The object's DDL as the DDL pane reads it, from a fresh cache; empty when it is not found.
    std::wstring Ddl(const TExCase& c, std::wstring* err = nullptr, TAssistData* out = nullptr) {
        fm.am->cache->Clear(true);
        TAssistData ad;
        if (c.level == 1) {
            // An object of the database hangs under the database's row, found from the cache.
            TAssistData s;
            if (!fm.am->InitAssistData(s) || !fm.am->FindObject(L"public", s, 0, 1) || !s.pobj[1]->raw) return {};
            PCacheObject o = fm.am->cache->FindObjIn(s.pobj[1]->raw->subId, c.find, 0);
            if (!o || !fm.am->FindObjContext(ad, o, true)) return {};
        } else if (!fm.am->InitAssistData(ad) || !fm.am->FindObject(c.find, ad, 0, c.level)) {
            return {};
        }
        if (!ad.isExObject()) return L"(not an extended object)";
        if (out) *out = ad;
        std::wstring e;
        std::wstring text = fm.am->GetObjectDDL(ad, &e, false, false, 0);
        if (err) *err = e;
        return text;
    }
    // Drops the object by its DROP template, runs its DDL and reads the DDL again.
    void RoundTrip(const TExCase& c) {
        SCOPED_TRACE(EncodeUtf8(c.find));
        std::wstring err;
        TAssistData ad;
        const std::wstring ddl = Ddl(c, &err, &ad);
        ASSERT_TRUE(ad.isExObject()) << "not found";
        ASSERT_FALSE(TrimStr(ddl).empty()) << EncodeUtf8(err);
        if (c.expected) {
            EXPECT_EQ(ddl, c.expected);
        }
        std::wstring dropErr;
        const std::wstring drop = fm.am->LoadSchCmpTemplate(ad, L"DROP", L"", &dropErr);
        ASSERT_FALSE(drop.empty()) << EncodeUtf8(dropErr);
        ASSERT_TRUE(Runs(drop));
        EXPECT_EQ(Ddl(c), L"") << "dropped";
        ASSERT_TRUE(Runs(ddl));
        EXPECT_EQ(Ddl(c), ddl);
    }

    // A rule set of the test's own in place of the shipped ones.
    TSchemaComparePref* OwnRules(TDbType kind = dbPostgre) {
        auto* r = static_cast<TSchemaComparePref*>(own.schemaCmp->AddKid());
        r->FCaption = L"Own";
        r->dbType = kind;
        fm.pref.root = &own;
        return r;
    }
    static TSchemaCompareQueryPref* AddRule(TSchemaComparePref* rules, const wchar_t* caption, int32_t kind,
                                            const wchar_t* type, const wchar_t* text) {
        auto* r = static_cast<TSchemaCompareQueryPref*>(rules->AddKid());
        r->FCaption = caption;
        r->qType = kind;
        r->oType = type;
        if (kind == 3) r->templType = L"CREATE";
        r->query = text;
        return r;
    }
    // The request of a schema object from a fresh cache.
    bool Reach(TAssistData& ad, const wchar_t* name) {
        fm.am->cache->Clear(true);
        return fm.am->InitAssistData(ad) && fm.am->FindObject(name, ad, 0, 2);
    }
    // A one-side engine over the schema object named, ready for InitCompare.
    ::testing::AssertionResult OneSide(TSchemaCompare& cmp, const wchar_t* name, TSchemaComparePref* rules) {
        cmp.hasTarget = false;
        cmp.objInfo[0].am = fm.am.get();
        cmp.objInfo[0].pref = rules;
        if (!Reach(cmp.objInfo[0].ad, name)) return ::testing::AssertionFailure() << "no " << EncodeUtf8(name);
        cmp.objInfo[0].ad.qType = qtObjects;
        return ::testing::AssertionSuccess();
    }

    TPrefsRoot root{DecodeUtf8(QV_FACTORY_FILE)};
    TPrefsRoot own{L""};
    TFactoryManager fm;
};

} // namespace

TEST_F(ExDdl, PostgreSqlExtendedObjectsRecreateFromTheirComposedDdl) {
    ASSERT_TRUE(Open(dbPostgre, PgConnInfo()));
    ASSERT_TRUE(
        Runs(L"DROP SCHEMA IF EXISTS sc38 CASCADE; DROP EXTENSION IF EXISTS \"uuid-ossp\";"
             L"DROP FOREIGN DATA WRAPPER IF EXISTS \"w\"\"d\" CASCADE;"
             L"DROP EVENT TRIGGER IF EXISTS \"e\"\"t\"; CREATE SCHEMA sc38"));
    for (const wchar_t* st :
         {L"CREATE AGGREGATE sc38.\"a\"\"g'g\"(int) (SFUNC = int4pl, STYPE = int, INITCOND = '0')",
          L"CREATE COLLATION sc38.\"co\"\"l\" (provider = icu, locale = 'de-DE', deterministic = false)",
          L"CREATE COLLATION sc38.cl FROM \"C\"",
          L"CREATE OPERATOR sc38.=#= (FUNCTION = int4eq, LEFTARG = int, RIGHTARG = int, COMMUTATOR = "
          L"OPERATOR(sc38.=#=),"
          L" RESTRICT = eqsel, JOIN = eqjoinsel)",
          L"CREATE TEXT SEARCH CONFIGURATION sc38.\"t's\"\"c\" (COPY = simple)",
          L"ALTER TEXT SEARCH CONFIGURATION sc38.\"t's\"\"c\" ALTER MAPPING FOR asciiword WITH english_stem, simple",
          L"CREATE FUNCTION sc38.evt() RETURNS event_trigger LANGUAGE plpgsql AS 'BEGIN END'",
          L"CREATE EVENT TRIGGER \"e\"\"t\" ON ddl_command_end WHEN TAG IN ('CREATE TABLE', 'DROP TABLE')"
          L" EXECUTE FUNCTION sc38.evt()",
          L"ALTER EVENT TRIGGER \"e\"\"t\" DISABLE", L"CREATE FOREIGN DATA WRAPPER \"w\"\"d\" OPTIONS (debug 'true')",
          L"CREATE SERVER \"s'v\"\"r\" TYPE 'remote' VERSION '1.0' FOREIGN DATA WRAPPER \"w\"\"d\""
          L" OPTIONS (host 'h''1', port '5')",
          L"CREATE EXTENSION \"uuid-ossp\" SCHEMA sc38"})
        ASSERT_TRUE(Runs(st));
    const TExCase cases[] = {
        {L"sc38.\"a\"\"g'g\"", 2,
         L"CREATE AGGREGATE \"sc38\".\"a\"\"g'g\" (integer) (\r\n    SFUNC = int4pl,\r\n    STYPE = integer,\r\n"
         L"    INITCOND = '0'\r\n);"},
        {L"sc38.\"co\"\"l\"", 2,
         L"CREATE COLLATION \"sc38\".\"co\"\"l\" (PROVIDER = icu, LOCALE = 'de-DE', DETERMINISTIC = false);"},
        {L"sc38.cl", 2, L"CREATE COLLATION \"sc38\".\"cl\" (PROVIDER = libc, LC_COLLATE = 'C', LC_CTYPE = 'C');"},
        {L"sc38.\"=#=\"", 2,
         L"CREATE OPERATOR \"sc38\".=#= (\r\n    PROCEDURE = int4eq,\r\n    LEFTARG = integer,\r\n"
         L"    RIGHTARG = integer,\r\n    COMMUTATOR = OPERATOR(sc38.=#=),\r\n    RESTRICT = eqsel,\r\n"
         L"    JOIN = eqjoinsel\r\n);"},
        {L"sc38.\"t's\"\"c\"", 2, nullptr},
        {L"e\"t", 1,
         L"CREATE EVENT TRIGGER \"e\"\"t\" ON ddl_command_end\r\n    WHEN TAG IN ('CREATE TABLE', 'DROP TABLE')\r\n"
         L"    EXECUTE FUNCTION sc38.evt();\r\nALTER EVENT TRIGGER \"e\"\"t\" DISABLE;"},
        {L"s'v\"r", 1,
         L"CREATE SERVER \"s'v\"\"r\" TYPE 'remote' VERSION '1.0'\r\n    FOREIGN DATA WRAPPER \"w\"\"d\"\r\n"
         L"    OPTIONS (host 'h''1', port '5');"},
        {L"uuid-ossp", 1, nullptr},
    };
    for (const TExCase& c : cases) RoundTrip(c);
    // The configuration's mappings follow its CREATE, each token type with its dictionaries.
    const std::wstring tsc = Ddl(cases[4]);
    EXPECT_EQ(
        tsc.rfind(L"CREATE TEXT SEARCH CONFIGURATION \"sc38\".\"t's\"\"c\" (PARSER = pg_catalog.\"default\");\r\n", 0),
        0u)
        << EncodeUtf8(tsc);
    EXPECT_NE(tsc.find(L"\r\nALTER TEXT SEARCH CONFIGURATION \"sc38\".\"t's\"\"c\" ADD MAPPING FOR \"asciiword\" "
                       L"WITH english_stem, simple;"),
              std::wstring::npos)
        << EncodeUtf8(tsc);
    // The wrapper goes last, once the server that uses it is gone.
    ASSERT_TRUE(Runs(L"DROP SERVER \"s'v\"\"r\""));
    RoundTrip({L"w\"d", 1, nullptr});
    // The DDL pane shows the same text under the object's name.
    TAssistData ad;
    ASSERT_NE(Ddl(cases[1], nullptr, &ad), L"");
    const TAssistManager::TDdlPage page = fm.am->ObjectDdlPage(ad);
    EXPECT_EQ(page.caption, L"co\"l");
    EXPECT_EQ(page.kind, otExObject);
    EXPECT_EQ(page.text, cases[1].expected);
    // Under a new name: loaded as it is, written as it will be.
    std::wstring err;
    EXPECT_EQ(fm.am->LoadSchCmpTemplate(ad, L"CREATE", L"co 2", &err),
              L"CREATE COLLATION \"sc38\".\"co 2\" (PROVIDER = icu, LOCALE = 'de-DE', DETERMINISTIC = false);")
        << EncodeUtf8(err);
    ASSERT_TRUE(Runs(L"DROP EVENT TRIGGER IF EXISTS \"e\"\"t\"; DROP SCHEMA sc38 CASCADE"));
}

TEST_F(ExDdl, MariaDbEventsRecreateFromTheirComposedDdl) {
    ASSERT_TRUE(Open(dbMySql, MyConnInfo()));
    ASSERT_TRUE(Runs(L"DROP DATABASE IF EXISTS sc38; CREATE DATABASE sc38"));
    ASSERT_TRUE(
        Runs(L"CREATE EVENT sc38.`e``v'x\\` ON SCHEDULE EVERY 2 DAY STARTS '2030-01-01 00:00:00'"
             L" ON COMPLETION PRESERVE DISABLE COMMENT 'it''s \\\\ here' DO SELECT 1;"
             L"CREATE EVENT sc38.once ON SCHEDULE AT '2031-05-06 07:08:09' DO DELETE FROM sc38.nothing"));
    std::wstring definer;
    {
        bool ok = false;
        definer = TrimStr(ExecQueryText(*fm.am->dbm,
                                        L"SELECT CONCAT(QUOTE(SUBSTRING_INDEX(CURRENT_USER(), '@', 1)), "
                                        L"'@', QUOTE(SUBSTRING_INDEX(CURRENT_USER(), '@', -1)))",
                                        &ok));
        ASSERT_TRUE(ok);
    }
    const std::wstring odd =
        L"CREATE DEFINER = " + definer +
        L" EVENT `sc38`.`e``v'x\\`\r\n"
        L"    ON SCHEDULE EVERY '2' DAY STARTS '2030-01-01 00:00:00'\r\n"
        L"    ON COMPLETION PRESERVE\r\n    DISABLE\r\n    COMMENT 'it\\'s \\\\ here'\r\n    DO SELECT 1";
    const std::wstring once = L"CREATE DEFINER = " + definer +
                              L" EVENT `sc38`.`once`\r\n"
                              L"    ON SCHEDULE AT '2031-05-06 07:08:09'\r\n    ON COMPLETION NOT PRESERVE\r\n"
                              L"    ENABLE\r\n    DO DELETE FROM sc38.nothing";
    const std::wstring oddName = L"sc38.`e``v'x\\`";
    RoundTrip({oddName.c_str(), 2, odd.c_str()});
    RoundTrip({L"sc38.once", 2, once.c_str()});
    ASSERT_TRUE(Runs(L"DROP DATABASE sc38"));
}

// A rule that cannot serve says so through the DDL's error text, and no text is given.
TEST_F(ExDdl, BrokenRulesGiveTheirReason) {
    ASSERT_TRUE(Open(dbPostgre, PgConnInfo()));
    ASSERT_TRUE(
        Runs(L"DROP SCHEMA IF EXISTS sc38b CASCADE; CREATE SCHEMA sc38b; CREATE COLLATION sc38b.c1 FROM \"C\""));
    TSchemaComparePref* rules = OwnRules();
    auto rule = [&](const wchar_t* caption, int32_t kind, const wchar_t* text) {
        return AddRule(rules, caption, kind, L"COLLATION", text);
    };
    const TExCase c{L"sc38b.c1", 2, nullptr};
    const struct {
        const wchar_t* query; // the attributes rule
        const wchar_t* templ;
        const wchar_t* error;
    } cases[] = {
        {L"SELECT nope FROM nowhere", L"CREATE $NAME$", L"Schema compare query \"Attrs\" failed: "},
        {L"SELECT 1 AS \"One\"", L"CREATE $NAME$ $Nope$", L"macros without a value: \"Create\" [Nope]"},
        {L"SELECT 1 AS \"One\"", L"CREATE $NAME", L"\"Create\": the macro at position 8 is not closed"},
        {L"SELECT $One", L"CREATE $NAME$", L"\"Attrs\": the macro at position 8 is not closed"},
        {L"", L"", L"have no \"CREATE\" template for it"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(EncodeUtf8(k.templ));
        while (rules->Count()) rules->DelKid(rules->Kid(0));
        if (*k.query) rule(L"Attrs", 0, k.query);
        if (*k.templ) rule(L"Create", 3, k.templ);
        std::wstring err;
        EXPECT_EQ(Ddl(c, &err), L"");
        EXPECT_EQ(err.rfind(L"Cannot find source code for COLLATION \"c1\".\r\n", 0), 0u) << EncodeUtf8(err);
        EXPECT_NE(err.find(k.error), std::wstring::npos) << EncodeUtf8(err);
        if (k.query == cases[0].query) {
            EXPECT_NE(err.find(L"nowhere"), std::wstring::npos) << "the server's message";
        }
    }
    // The connection still serves after the failed query.
    while (rules->Count()) rules->DelKid(rules->Kid(0));
    rule(L"Create", 3, L"CREATE COLLATION $NAME$");
    EXPECT_EQ(Ddl(c), L"CREATE COLLATION \"c1\"");
    ASSERT_TRUE(Runs(L"DROP SCHEMA sc38b CASCADE"));
}

// The load of one side: object rows become children under the folder of their type, each loaded
// again by the rules of its type; column-name suffixes set what an attribute is; a query that
// fails for every child is one load error.
TEST_F(ExDdl, LoadingBuildsTheTreeFromObjectAndAttributeRows) {
    ASSERT_TRUE(Open(dbPostgre, PgConnInfo()));
    ASSERT_TRUE(
        Runs(L"DROP SCHEMA IF EXISTS sc38c CASCADE; CREATE SCHEMA sc38c; CREATE COLLATION sc38c.c1 FROM \"C\""));
    TSchemaComparePref* rules = OwnRules();
    auto rule = [&](const wchar_t* caption, int32_t kind, const wchar_t* type, const wchar_t* text) {
        return AddRule(rules, caption, kind, type, text);
    };
    rule(L"parts", 1, L"COLLATION",
         L"SELECT v.n, 'Part', v.n || '!' AS \"Shout\" FROM (VALUES ('p1'), ('p2')) v(n) WHERE '$NAME$' = 'c1'");
    rule(L"suffixes", 0, L"COLLATION",
         L"SELECT x AS \"List__AGG\", 1 AS \"Skip__DONT_USE\", 2 AS \"Both__HIDDEN__DC\", 'CREATE ' || x AS \"DDL\""
         L" FROM (VALUES ('a'), ('b'), ('c')) v(x)");
    rule(L"pairs", 0, L"Part", L"SELECT 'Owner' AS attribute, '$SCHEMA_NAME$.$OBJECT_NAME$/$NAME$' AS value");
    rule(L"broken", 0, L"Part", L"SELECT nope FROM nowhere_$NAME$");
    TSchemaCompare cmp;
    ASSERT_TRUE(OneSide(cmp, L"sc38c.c1", rules));
    cmp.InitCompare();
    EXPECT_EQ(cmp.rootLevel, 3);
    EXPECT_EQ(cmp.objInfo[0].rootName.rfind(L"collation " + fm.am->dbm->dbConn.dbName + L".sc38c.c1 on ", 0), 0u)
        << EncodeUtf8(cmp.objInfo[0].rootName);
    cmp.Compare();
    TSchCmpItem* root = cmp.CmpRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->objType, L"COLLATION");
    EXPECT_EQ(root->objName, L"c1");
    TSchCmpItem* list = root->FindAttribute(L"List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->value[0], L"a, b, c") << "an aggregating column joins its rows";
    EXPECT_EQ(root->FindAttribute(L"Skip"), nullptr);
    TSchCmpItem* both = root->FindAttribute(L"Both");
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(both->hidden);
    EXPECT_TRUE(both->noCompare());
    EXPECT_EQ(root->DDL[0], L"CREATE aCREATE bCREATE c") << "the DDL column appends";
    EXPECT_EQ(root->DDLLoaded, 1);
    TSchCmpItem* p2 = root->FindObj(L"P2");
    ASSERT_NE(p2, nullptr) << "indexed ignoring case";
    EXPECT_EQ(p2->parent->objName, L"Parts");
    EXPECT_TRUE(p2->parent->IsFolder());
    ASSERT_NE(p2->FindAttribute(L"Shout"), nullptr);
    EXPECT_EQ(p2->FindAttribute(L"Shout")->value[0], L"p2!");
    ASSERT_NE(p2->FindAttribute(L"Owner"), nullptr);
    EXPECT_EQ(p2->FindAttribute(L"Owner")->value[0], L"sc38c.c1/p2") << "path names by level";
    EXPECT_EQ(cmp.loadErrors, L"\"broken\"") << "two failures of one rule count once";
    EXPECT_NE(cmp.lastLoadError.find(L"nowhere_"), std::wstring::npos) << EncodeUtf8(cmp.lastLoadError);
    // A rule that loads children of its own type stops with a fault instead of nesting on.
    rule(L"endless", 1, L"Part", L"SELECT 'again', 'Part'");
    TSchemaCompare deep;
    ASSERT_TRUE(OneSide(deep, L"sc38c.c1", rules));
    deep.InitCompare();
    deep.Compare();
    EXPECT_NE(deep.ruleErrors.find(L"objects nest deeper than 12 levels at Part again"), std::wstring::npos)
        << EncodeUtf8(deep.ruleErrors);
    ASSERT_TRUE(Runs(L"DROP SCHEMA sc38c CASCADE"));
}

// Results in no standard shape are read through name-column mappings: each entry one level
// deeper, by column name or number; a name column the result lacks fails the rule.
TEST_F(ExDdl, NameColumnMappingsNestTheirEntries) {
    ASSERT_TRUE(Open(dbPostgre, PgConnInfo()));
    ASSERT_TRUE(
        Runs(L"DROP SCHEMA IF EXISTS sc38d CASCADE; CREATE SCHEMA sc38d; CREATE COLLATION sc38d.c1 FROM \"C\""));
    TSchemaComparePref* rules = OwnRules();
    auto rule = [&](const wchar_t* caption, const wchar_t* names, const wchar_t* types) {
        TSchemaCompareQueryPref* r =
            AddRule(rules, caption, 2, L"COLLATION",
                    L"SELECT * FROM (VALUES ('r1', 'SELECT', 'YES', 'x'), ('r1', 'INSERT', 'NO', 'y'),"
                    L" ('r2', 'SELECT', 'NO', 'z')) v(grantee, priv, grantable, note)");
        r->nameColumn = names;
        r->loadedObj = types;
    };
    rule(L"grants", L"grantee=grantable; 2||grantable", L"Grantee, Privilege");
    TSchemaCompare cmp;
    ASSERT_TRUE(OneSide(cmp, L"sc38d.c1", rules));
    cmp.InitCompare();
    cmp.Compare();
    EXPECT_EQ(cmp.loadErrors, L"");
    TSchCmpItem* root = cmp.CmpRoot();
    TSchCmpItem* r1 = root->FindObj(L"r1");
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->objType, L"Grantee");
    EXPECT_EQ(r1->parent->objName, L"Grantees");
    EXPECT_EQ(r1->value[0], L"YES") << "the value column of the first row that made it";
    TSchCmpItem* ins = r1->FindObj(L"INSERT");
    ASSERT_NE(ins, nullptr);
    EXPECT_EQ(ins->objType, L"Privilege");
    ASSERT_NE(ins->FindAttribute(L"grantable"), nullptr);
    EXPECT_EQ(ins->FindAttribute(L"grantable")->value[0], L"NO");
    ASSERT_NE(ins->FindAttribute(L"note"), nullptr) << "columns no entry names go to the last node";
    EXPECT_EQ(ins->FindAttribute(L"note")->value[0], L"y");
    ASSERT_NE(root->FindObj(L"r2"), nullptr);
    EXPECT_NE(root->FindObj(L"r2")->FindObj(L"SELECT"), nullptr);
    // A missing name column fails the rule with the column named.
    while (rules->Count()) rules->DelKid(rules->Kid(0));
    rule(L"missing", L"grantee;nobody", L"Grantee,Privilege");
    cmp.InitCompare();
    cmp.Compare();
    EXPECT_EQ(cmp.loadErrors, L"\"missing\"");
    EXPECT_EQ(cmp.lastLoadError, L"Column \"nobody\" is not found in result set.");
    EXPECT_EQ(cmp.CmpRoot()->items.size(), 0u) << "nothing is placed";
    ASSERT_TRUE(Runs(L"DROP SCHEMA sc38d CASCADE"));
}

// Objects the catalogue cache holds: a table's columns come from the cache with their type and
// nullability, a routine's arguments with their modes, and list macros write them.
TEST_F(ExDdl, CachedObjectsBringTheirColumnsAndArguments) {
    ASSERT_TRUE(Open(dbPostgre, PgConnInfo()));
    ASSERT_TRUE(
        Runs(L"DROP SCHEMA IF EXISTS sc38e CASCADE; CREATE SCHEMA sc38e;"
             L"CREATE TABLE sc38e.\"t'1\" (a int NOT NULL, \"b\"\"x\" text)"));
    TSchemaComparePref* rules = OwnRules();
    AddRule(rules, L"Create table", 3, L"Table", L"CREATE TABLE $SCHEMA_NAME$.$NAME$ ($, |Column$);");
    AddRule(rules, L"Create column", 3, L"Column", L"$NAME$ $Type$$ {Nullable}$");
    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"sc38e.\"t'1\""));
    std::wstring err;
    const std::wstring ddl = fm.am->LoadSchCmpTemplate(ad, L"CREATE", L"", &err);
    EXPECT_EQ(err, L"");
    EXPECT_EQ(ddl, L"CREATE TABLE \"sc38e\".\"t'1\" (\"a\" integer NOT NULL, \"b\"\"x\" text NULL);");
    ASSERT_TRUE(Runs(L"DROP TABLE sc38e.\"t'1\""));
    ASSERT_TRUE(Runs(ddl));
    // A routine's arguments, and its return, with their modes.
    ASSERT_TRUE(Runs(L"CREATE FUNCTION sc38e.f(a int, INOUT b text) LANGUAGE sql AS 'SELECT b'"));
    AddRule(rules, L"Create function", 3, L"Function", L"FUNCTION $NAME$($, |Argument$)$ RETURNS {, |Return}$");
    AddRule(rules, L"Create argument", 3, L"Argument", L"$NAME$ $VALUE$");
    AddRule(rules, L"Create return", 3, L"Return", L"$VALUE$");
    TAssistData f;
    ASSERT_TRUE(Reach(f, L"sc38e.f"));
    EXPECT_EQ(fm.am->LoadSchCmpTemplate(f, L"CREATE", L"", &err),
              L"FUNCTION \"f\"(\"a\" IN integer, \"b\" IN OUT text)")
        << EncodeUtf8(err);
    ASSERT_TRUE(Runs(L"CREATE FUNCTION sc38e.g(a int) RETURNS bigint LANGUAGE sql AS 'SELECT 1::bigint'"));
    ASSERT_TRUE(Reach(f, L"sc38e.g"));
    EXPECT_EQ(fm.am->LoadSchCmpTemplate(f, L"CREATE", L"", &err),
              L"FUNCTION \"g\"(\"a\" IN integer) RETURNS RETURN bigint")
        << "a return's value is its mode and type";
    ASSERT_TRUE(Runs(L"DROP SCHEMA sc38e CASCADE"));
}

// A table's keys and indexes come from the catalogue (SQLite's, which lists them), each under
// the folder of its kind, named list entries composing them with the templates they name.
TEST_F(ExDdl, SqliteTablesBringTheirKeysAndIndexes) {
    const std::string file = (std::filesystem::temp_directory_path() / "qv_sc38.sqlite").string();
    std::filesystem::remove(file);
    ASSERT_TRUE(Open(dbSqlite, SqliteFileConnInfo(file)));
    // A file another run left behind (an open file cannot be removed on Windows) starts empty.
    ASSERT_TRUE(
        Runs(L"DROP TABLE IF EXISTS \"t'1\"; CREATE TABLE \"t'1\" (a int PRIMARY KEY, b text);"
             L"CREATE INDEX \"i\"\"x\" ON \"t'1\" (b)"));
    TSchemaComparePref* rules = OwnRules(dbSqlite);
    AddRule(rules, L"Keys and indexes", 3, L"Table", L"$\\;\\n|Primary Key=Create key, Index=Create index$");
    AddRule(rules, L"Create key", 3, L"Primary Key", L"KEY ($VALUE$)");
    AddRule(rules, L"Create index", 3, L"Index", L"INDEX $NAME$ ($VALUE$)");
    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"\"t'1\""));
    std::wstring err;
    EXPECT_EQ(fm.am->LoadSchCmpTemplate(ad, L"CREATE", L"", &err),
              L"KEY (a);\r\nINDEX \"sqlite_autoindex_t'1_1\" (a);\r\nINDEX \"i\"\"x\" (b)")
        << EncodeUtf8(err);
    ASSERT_TRUE(Runs(L"DROP TABLE \"t'1\""));
    fm.am->DbDisconnect();
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

} // namespace qv
