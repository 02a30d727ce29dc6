// The engine on the test servers with the factory rules: PostgreSQL against MariaDB with the
// column types mapped between the kinds, a rule that fails, a cancel in the middle of a load,
// the link mode of constraints under flag f, and the two sides loading at once.
#include <algorithm>

#include "compare/DataTypeMap.h"
#include "compare/schema/tests/SchCmpOracle.h"
#include "db/tests/DbTestEnv.h"

namespace qv {

namespace {

class EngineOnServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pg.Connect(dbPostgre, PgConnInfo()));
        ASSERT_TRUE(my.Connect(dbMySql, MyConnInfo()));
        pgRules = FactoryRules(dbPostgre);
        myRules = FactoryRules(dbMySql);
    }
    void Pg(std::initializer_list<const wchar_t*> sql) { ASSERT_TRUE(Executed(*pg.am, sql)); }
    void My(std::initializer_list<const wchar_t*> sql) { ASSERT_TRUE(Executed(*my.am, sql)); }
    TFactoryManager pg, my;
    std::unique_ptr<TSchemaComparePref> pgRules, myRules;
};

TSchCmpItem* Child(TSchCmpItem* n, const wchar_t* type, const wchar_t* name) {
    for (auto& c : n->items) {
        if (EqualText(c->objType, type) && c->DisplayName() == name) return c.get();
        if (TSchCmpItem* f = Child(c.get(), type, name)) return f;
    }
    return nullptr;
}

} // namespace

// A PostgreSQL schema against a MariaDB database: each column type is equal when the type map
// turns one into the other, in either direction.
TEST_F(EngineOnServers, ColumnTypesAreComparedThroughTheTypeMapAcrossKinds) {
    SetDataTypeMap(nullptr);
    std::unique_ptr<TDataTypeMap> map = std::make_unique<TDataTypeMap>();
    ReadDataTypeMap(DecodeUtf8(QV_DTMAP_FILE), [&](TDbType s, TDbType d, const std::wstring& a, const std::wstring& b) {
        map->AddEntry(s, d, a, b);
    });
    SetDataTypeMap(std::move(map));
    Pg({L"DROP SCHEMA IF EXISTS qv_sc_cross CASCADE", L"CREATE SCHEMA qv_sc_cross",
        L"CREATE TABLE qv_sc_cross.t (a integer NOT NULL, b character varying(40), c numeric(12,2), d text, "
        L"e timestamp, f boolean, g bigint, h date, k integer)"});
    My({L"DROP DATABASE IF EXISTS qv_sc_cross", L"CREATE DATABASE qv_sc_cross",
        L"CREATE TABLE qv_sc_cross.t (a int NOT NULL, b varchar(40), c decimal(12,2), d text, e datetime, "
        L"f tinyint(1), g bigint, h date, k varchar(10))"});
    pg.am->cache->Clear(true);
    my.am->cache->Clear(true);
    TSchemaCompare cmp;
    ASSERT_TRUE(ResolveSide(cmp.objInfo[0], *pg.am, {TestEnv("QV_PG_DB"), L"qv_sc_cross"}));
    ASSERT_TRUE(ResolveSide(cmp.objInfo[1], *my.am, {L"qv_sc_cross"}, 2));
    cmp.objInfo[0].pref = pgRules.get();
    cmp.objInfo[1].pref = myRules.get();
    cmp.ignoreFlags = TSchemaCompare::ParseFlagLetters(L"");
    cmp.ParseIgnoreTypes(L"Column(Default, Collation, Charset, Extra, Comment)");
    cmp.InitCompare();
    cmp.Compare();
    EXPECT_EQ(cmp.loadErrors, L"") << EncodeUtf8(cmp.lastLoadError);
    TSchCmpItem* t = Child(cmp.CmpRoot(), L"Table", L"t");
    ASSERT_NE(t, nullptr);
    for (const wchar_t* col : {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h"}) {
        TSchCmpItem* c = Child(t, L"Column", col);
        ASSERT_NE(c, nullptr) << EncodeUtf8(col);
        EXPECT_EQ(c->state, coEqual) << EncodeUtf8(col) << ": " << EncodeUtf8(c->AttrValue(L"Type", 0)) << " | "
                                     << EncodeUtf8(c->AttrValue(L"Type", 1));
    }
    EXPECT_EQ(Child(t, L"Column", L"k")->state, coDifferent) << "integer is no varchar(10)";
    SetDataTypeMap(nullptr);
}

// A failing rule is named once in loadErrors and the load goes on; a cancel keeps what was
// loaded; under flag f constraints are matched by their definition, without it by their names.
TEST_F(EngineOnServers, RulesFailCancelsKeepAndConstraintsLinkByTheFlag) {
    Pg({L"DROP SCHEMA IF EXISTS qv_sc_eng CASCADE", L"CREATE SCHEMA qv_sc_eng",
        L"CREATE TABLE qv_sc_eng.a (id integer CONSTRAINT a_key PRIMARY KEY)", L"CREATE TABLE qv_sc_eng.b (x integer)",
        L"CREATE TABLE qv_sc_eng.c (y integer)"});
    auto broken = FactoryRules(dbPostgre);
    for (int n = 0; n < 2; ++n) {
        auto* r = static_cast<TSchemaCompareQueryPref*>(broken->AddKid());
        r->FCaption = L"Broken \"rule\"";
        r->qType = 0;
        r->oType = L"Table";
        r->query = L"SELECT no_such_column FROM pg_catalog.pg_class";
    }
    auto run = [&](TSchemaComparePref* rules, int32_t flags, const TSchCmpProgress& progress) {
        pg.am->cache->Clear(true);
        auto cmp = std::make_unique<TSchemaCompare>();
        cmp->hasTarget = false;
        EXPECT_TRUE(ResolveSide(cmp->objInfo[0], *pg.am, {TestEnv("QV_PG_DB"), L"qv_sc_eng"}));
        cmp->objInfo[0].pref = rules;
        cmp->ignoreFlags = flags;
        cmp->progressProc = progress;
        cmp->InitCompare();
        cmp->Compare();
        return cmp;
    };
    auto failed = run(broken.get(), 157, nullptr);
    EXPECT_EQ(failed->loadErrors, L"\"Broken \"rule\"\"") << "named once though it failed on every table";
    EXPECT_NE(Child(failed->CmpRoot(), L"Table", L"c"), nullptr) << "the load went on";

    std::vector<int> reports;
    // Stopped when the columns are about to load: the tables stay, their columns never came.
    auto stopped = run(pgRules.get(), 157, [&](const std::wstring& msg, int prg) {
        reports.push_back(prg);
        return msg == L"Loading Columns";
    });
    ASSERT_NE(stopped->CmpRoot(), nullptr);
    const int loaded = stopped->CmpRoot()->TotalCount();
    auto whole = run(pgRules.get(), 157, nullptr);
    EXPECT_GT(loaded, 1) << "what was loaded stays";
    EXPECT_NE(Child(stopped->CmpRoot(), L"Table", L"c"), nullptr);
    EXPECT_EQ(Child(stopped->CmpRoot(), L"Column", L"y"), nullptr);
    EXPECT_LT(loaded, whole->CmpRoot()->TotalCount());
    for (int prg : reports) EXPECT_TRUE(prg >= 0 && prg <= 1000) << prg;

    TSchCmpItem* byDef = Child(whole->CmpRoot(), L"Primary Key", L"a_key");
    ASSERT_NE(byDef, nullptr);
    EXPECT_EQ(byDef->linkByVal, 2);
    EXPECT_EQ(byDef->objName, L"PRIMARY KEY (id)");
    auto byName = run(pgRules.get(), 157 & ~kIgnoreConstrNames, nullptr);
    TSchCmpItem* named = Child(byName->CmpRoot(), L"Primary Key", L"a_key");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->linkByVal, 0);
    EXPECT_EQ(named->value[0], L"PRIMARY KEY (id)");
}

// The two sides of one connection load at once, the target on a session of its own: each side's
// rule waits until it sees the other side's query running on another session. A failing rule
// of the target is named in loadErrors; a cancel during the loads ends the compare quietly with
// the source's tree as far as it came and nothing of the target.
TEST_F(EngineOnServers, BothSidesLoadAtOnceOnSessionsOfTheirOwn) {
    Pg({L"DROP SCHEMA IF EXISTS qv_sc_par_a CASCADE", L"DROP SCHEMA IF EXISTS qv_sc_par_b CASCADE",
        L"CREATE SCHEMA qv_sc_par_a", L"CREATE SCHEMA qv_sc_par_b", L"CREATE TABLE qv_sc_par_a.t (id integer)",
        L"CREATE TABLE qv_sc_par_b.t (id integer)", L"CREATE VIEW qv_sc_par_b.only_here AS SELECT 1 AS x",
        // Seen: the other side's query ran at the same time. A side that saw the other flags it in
        // its application name and waits until the other saw it too (or ended).
        LR"(CREATE OR REPLACE FUNCTION public.qv_sc_par_wait(me text, other text) RETURNS text LANGUAGE plpgsql AS $$
            DECLARE t0 timestamptz := clock_timestamp(); saw boolean := false;
            BEGIN
              LOOP
                PERFORM pg_catalog.pg_stat_clear_snapshot();
                IF NOT saw THEN
                  IF EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity WHERE pid <> pg_catalog.pg_backend_pid()
                               AND state = 'active' AND query LIKE '%/* qv_par_' || other || ' */%') THEN
                    saw := true;
                    PERFORM pg_catalog.set_config('application_name', 'qv_par_' || me || '_saw', true);
                  END IF;
                ELSIF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity WHERE pid <> pg_catalog.pg_backend_pid()
                                    AND state = 'active' AND query LIKE '%/* qv_par_' || other || ' */%'
                                    AND application_name <> 'qv_par_' || other || '_saw') THEN
                  RETURN 'seen';
                END IF;
                IF clock_timestamp() > t0 + interval '10 seconds' THEN
                  RETURN CASE WHEN saw THEN 'seen' ELSE 'alone' END;
                END IF;
                PERFORM pg_catalog.pg_sleep(0.02);
              END LOOP;
            END $$)"});
    auto withWait = [](const wchar_t* me, const wchar_t* other, bool broken) {
        auto rules = FactoryRules(dbPostgre);
        auto* r = static_cast<TSchemaCompareQueryPref*>(rules->AddKid());
        r->FCaption = L"Partner";
        r->qType = 0;
        r->oType = L"Table";
        r->query = std::wstring(L"SELECT /* qv_par_") + me + L" */ public.qv_sc_par_wait('" + me + L"', '" + other +
                   L"') AS \"Partner\"";
        if (broken) {
            auto* b = static_cast<TSchemaCompareQueryPref*>(rules->AddKid());
            b->FCaption = L"Broken on the target";
            b->qType = 0;
            b->oType = L"Table";
            b->query = L"SELECT no_such_column FROM pg_catalog.pg_class";
        }
        return rules;
    };
    auto srcRules = withWait(L"src", L"trg", false), trgRules = withWait(L"trg", L"src", true);
    auto run = [&](const TSchCmpProgress& progress) {
        pg.am->cache->Clear(true);
        auto cmp = std::make_unique<TSchemaCompare>();
        EXPECT_TRUE(ResolveSide(cmp->objInfo[0], *pg.am, {TestEnv("QV_PG_DB"), L"qv_sc_par_a"}));
        EXPECT_TRUE(ResolveSide(cmp->objInfo[1], *pg.am, {TestEnv("QV_PG_DB"), L"qv_sc_par_b"}));
        cmp->objInfo[0].pref = srcRules.get();
        cmp->objInfo[1].pref = trgRules.get();
        cmp->ignoreFlags = 157;
        cmp->progressProc = progress;
        cmp->InitCompare();
        cmp->Compare();
        return cmp;
    };
    std::vector<int> reports;
    auto both = run([&](const std::wstring&, int prg) {
        reports.push_back(prg);
        return false;
    });
    TSchCmpItem* t = Child(both->CmpRoot(), L"Table", L"t");
    ASSERT_NE(t, nullptr);
    TSchCmpItem* partner = Child(t, L"Attribute", L"Partner");
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->value[0], L"seen") << "the source loaded while the target's query ran";
    EXPECT_EQ(partner->value[1], L"seen") << "the target loaded while the source's query ran";
    TSchCmpItem* only = Child(both->CmpRoot(), L"View", L"only_here");
    ASSERT_NE(only, nullptr) << "the target's own view came over from its session's load";
    EXPECT_EQ(only->state, coNewInTarget);
    EXPECT_EQ(only->proj, both.get()) << "the target's nodes belong to the compare";
    EXPECT_EQ(both->loadErrors, L"\"Broken on the target\"");
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << "progress never goes back";
    for (int prg : reports) EXPECT_TRUE(prg >= 0 && prg <= 1000) << prg;

    // Cancelled as soon as the source's columns are about to load.
    auto stopped = run([&](const std::wstring& msg, int) { return msg == L"Loading Columns"; });
    ASSERT_NE(stopped->CmpRoot(), nullptr);
    EXPECT_NE(Child(stopped->CmpRoot(), L"Table", L"t"), nullptr) << "what was loaded stays";
    EXPECT_EQ(Child(stopped->CmpRoot(), L"View", L"only_here"), nullptr) << "nothing of the target";
    EXPECT_EQ(stopped->objInfo[1].root, nullptr);
    Pg({L"DROP FUNCTION public.qv_sc_par_wait(text, text)"});
}

} // namespace qv
