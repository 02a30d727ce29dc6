// The engine on the test servers with the factory rules: PostgreSQL against MariaDB with the
// column types mapped between the kinds, a rule that fails, a cancel in the middle of a load,
// and the link mode of constraints under flag f.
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

} // namespace qv
