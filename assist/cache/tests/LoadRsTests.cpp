// Catalogue loading with the Redshift factory queries, against the PostgreSQL test server
// (scripts/servers.sh; source build/servers/env.sh). A missing server fails, nothing skips.
//
// The server is PostgreSQL, not Redshift. The session searches a small stand-in schema before
// pg_catalog; it holds what the Redshift texts read that PostgreSQL lacks or keeps differently:
//   pg_proc_info        Redshift's view over pg_proc with prooid, prokind ('f', 'p', 'a'),
//                       proargmodes and proallargtypes (its pg_proc is the 8.0 one, without them)
//   pg_attrdef          the 8.0 table still has adsrc, the default's text; an identity column's
//                       default reads "identity"(table oid, column, 'seed,step')
//   "identity"()        so that a column here can have such a default
//   svv_table_info      table_id and tbl_rows of Redshift's table summary (tables with rows only)
//   pg_get_late_binding_view_cols()  the columns of late-binding views, which have none in
//                       pg_attribute: here the zero-column view lbv stands for one, and the
//                       function reports the columns kept in lbv_cols
// Everything else the texts read is the standard catalogue Redshift shares with PostgreSQL.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/LoadLevels.h"
#include "db/tests/DbTestEnv.h"
#include "db/DbHelpers.h"
#include "foundation/MySysUtils.h"
#include "assist/cache/tests/FactoryManager.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

const wchar_t* const kShim[] = {
    L"DROP SCHEMA IF EXISTS rs_shim CASCADE",
    L"DROP SCHEMA IF EXISTS h8_rs CASCADE",
    L"CREATE SCHEMA rs_shim",
    L"CREATE VIEW rs_shim.pg_proc_info AS SELECT p.oid AS prooid, p.proname, p.pronamespace, p.prorettype, "
    L"p.proretset, p.pronargs, p.proargtypes, p.proargnames, p.proargmodes, p.proallargtypes, p.prokind "
    L"FROM pg_catalog.pg_proc p WHERE p.prokind IN ('f', 'p', 'a')",
    L"CREATE VIEW rs_shim.pg_attrdef AS SELECT d.adrelid, d.adnum, d.adbin, "
    L"regexp_replace(pg_get_expr(d.adbin, d.adrelid), '^(rs_shim\\.)?\"?identity\"?\\(', '\"identity\"(') AS adsrc "
    L"FROM pg_catalog.pg_attrdef d",
    L"CREATE FUNCTION rs_shim.\"identity\"(oid, int, text) RETURNS bigint LANGUAGE sql AS 'SELECT 0::bigint'",
    L"CREATE VIEW rs_shim.svv_table_info AS SELECT c.oid AS table_id, n.nspname::text AS schema, "
    L"c.relname::text AS \"table\", c.reltuples::numeric(38,0) AS tbl_rows FROM pg_catalog.pg_class c "
    L"JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'r' AND c.reltuples > 0",
    L"CREATE TABLE rs_shim.lbv_cols (view_schema name, view_name name, col_name name, col_type varchar, col_num int)",
    L"CREATE FUNCTION rs_shim.pg_get_late_binding_view_cols() RETURNS SETOF record LANGUAGE sql AS "
    L"'SELECT view_schema, view_name, col_name, col_type, col_num FROM rs_shim.lbv_cols'",
};

// What Redshift can hold: tables with informational keys (one over two columns, given in another
// order than the table's), an identity column, a dropped column, a view, a late-binding view,
// overloaded SQL functions, a stored procedure with IN, INOUT and OUT arguments, an aggregate.
const wchar_t* const kFixture[] = {
    L"CREATE SCHEMA h8_rs",
    L"CREATE TABLE h8_rs.dept (id bigint NOT NULL DEFAULT rs_shim.\"identity\"(0, 0, '1,1'), "
    L"code varchar(10) NOT NULL UNIQUE, name varchar(100), PRIMARY KEY (id))",
    L"CREATE TABLE h8_rs.emp (id int NOT NULL, dept_id bigint REFERENCES h8_rs.dept (id), boss_id int, "
    L"salary numeric(10,2), hired timestamp, PRIMARY KEY (id), FOREIGN KEY (boss_id) REFERENCES h8_rs.emp (id))",
    L"ALTER TABLE h8_rs.emp DROP COLUMN hired",
    L"ALTER TABLE h8_rs.emp ADD COLUMN active boolean",
    L"CREATE TABLE h8_rs.pair (a int, b int, note varchar(20), PRIMARY KEY (a, b))",
    L"CREATE TABLE h8_rs.pair_ref (x int, b int, a int, FOREIGN KEY (a, b) REFERENCES h8_rs.pair (a, b))",
    L"CREATE VIEW h8_rs.v_emp AS SELECT id, salary FROM h8_rs.emp",
    L"CREATE VIEW h8_rs.lbv AS SELECT",
    L"INSERT INTO rs_shim.lbv_cols VALUES ('h8_rs', 'lbv', 'c1', 'integer', 1), "
    L"('h8_rs', 'lbv', 'c2', 'character varying(20)', 2)",
    L"CREATE FUNCTION h8_rs.f(a int) RETURNS int LANGUAGE sql AS 'select a'",
    L"CREATE FUNCTION h8_rs.f(a int, b varchar) RETURNS varchar LANGUAGE sql AS 'select b'",
    L"CREATE PROCEDURE h8_rs.pr(IN w varchar, INOUT v int, OUT r varchar) LANGUAGE plpgsql AS 'begin r := w; end'",
    L"CREATE AGGREGATE h8_rs.agg(int) (SFUNC = int4pl, STYPE = int)",
    L"INSERT INTO h8_rs.dept (id, code) VALUES (1, 'a'), (2, 'b'), (3, 'c')",
    L"ANALYZE h8_rs.dept",
};

const wchar_t kSearchPath[] = L"SET search_path = rs_shim, pg_catalog, public";

TDbConnInfo RsConnInfo() {
    TDbConnInfo c = PgConnInfo();
    c.dbType = dbRedshift;
    return c;
}

class RsLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbRedshift, queries_, view_));
        TAssistManager setup(&pref_);
        ASSERT_TRUE(Connected(setup, RsConnInfo()));
        ASSERT_TRUE(Executed(setup, kShim));
        ASSERT_TRUE(setup.dbm->ExecNonQuery(kSearchPath));
        ASSERT_TRUE(Executed(setup, kFixture));
    }
    static void TearDownTestSuite() { queries_.clear(); }

    void SetUp() override {
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, RsConnInfo()));
        ASSERT_EQ(am->dbm->dbType, dbRedshift);
        ASSERT_TRUE(am->dbm->ExecNonQuery(kSearchPath)) << EncodeUtf8(am->dbm->lastError);
        am->cache->Clear(true);
        // Down to the fixture's schema, the way completion walks it.
        dbs = Level(ad, qtDatabases);
        ASSERT_NE(dbs, nullptr) << EncodeUtf8(am->dbm->lastError);
        ad.pobj[1] = Find(dbs, RsConnInfo().dbName, otDatabase);
        ASSERT_NE(ad.pobj[1], nullptr);
        schemas = Level(ad, qtSchemas);
        ASSERT_NE(schemas, nullptr) << EncodeUtf8(am->dbm->lastError);
        ad.pobj[2] = Find(schemas, L"h8_rs", otSchema);
        ASSERT_NE(ad.pobj[2], nullptr);
        objs = Level(ad, qtObjects);
        ASSERT_NE(objs, nullptr) << EncodeUtf8(am->dbm->lastError);
    }

    TArr Level(TAssistData& a, TQueryType qt) { return LoadLevel(*am, a, qt); }
    static PCacheObject Find(TArr arr, const std::wstring& name, TObjType t) { return FindIn(arr, name, t); }
    TArr Sub(const wchar_t* name, TObjType t, TQueryType qt) {
        TAssistData a = ad;
        a.pobj[3] = Find(objs, name, t);
        EXPECT_NE(a.pobj[3], nullptr) << EncodeUtf8(name);
        if (!a.pobj[3]) return TArr{am->cache, 0};
        TArr r = Level(a, qt);
        EXPECT_NE(r, nullptr) << EncodeUtf8(name) << ": " << EncodeUtf8(am->dbm->lastError);
        return r;
    }

    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    TAssistData ad;
    TArr dbs, schemas, objs;
};

} // namespace

TEST_F(RsLoad, ObjectsAreTablesViewsFunctionsAndStoredProcedures) {
    EXPECT_EQ(Find(schemas, L"pg_toast", otNone), nullptr);
    EXPECT_NE(Find(schemas, L"pg_catalog", otSchema), nullptr);
    struct Exp {
        const wchar_t* name;
        TObjType t;
        const char* code;
    };
    const Exp exp[] = {{L"dept", otTable, "TA"},     {L"emp", otTable, "TA"},  {L"pair", otTable, "TA"},
                       {L"pair_ref", otTable, "TA"}, {L"v_emp", otView, "VI"}, {L"lbv", otView, "VI"},
                       {L"f", otFunc, "FN"},         {L"pr", otProc, "P "}};
    for (const Exp& e : exp) {
        SCOPED_TRACE(EncodeUtf8(e.name));
        PCacheObject o = Find(objs, e.name, otNone);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->OType(), e.t);
        EXPECT_EQ(std::string(o->raw->typ, 2), e.code);
        EXPECT_NE(o->raw->objId, 0);
    }
    int fs = 0;
    for (auto& o : *objs) fs += o.name() == L"f";
    EXPECT_EQ(fs, 2);                               // both overloads, each with its own id
    EXPECT_EQ(Find(objs, L"agg", otNone), nullptr); // aggregates are left out
    EXPECT_EQ(objs->size(), sizeof exp / sizeof exp[0] + 1);
    for (size_t i = 1; i < objs->size(); ++i)
        EXPECT_LE(CompareText16((*objs)[i - 1].raw->name, (*objs)[i].name().c_str()), 0);
}

TEST_F(RsLoad, ColumnsCarryNullabilityKeysAndLateBindingViewColumns) {
    struct Col {
        const wchar_t* name;
        const wchar_t* type;
        char isnull, key;
    };
    struct Case {
        const wchar_t* obj;
        TObjType t;
        std::vector<Col> cols;
    };
    const Case cases[] = {
        {L"emp",
         otTable,
         {{L"id", L"integer", 'N', 'P'},
          {L"dept_id", L"bigint", 'Y', 'F'},
          {L"boss_id", L"integer", 'Y', 'F'},
          {L"salary", L"numeric(10,2)", 'Y', ' '},
          {L"active", L"boolean", 'Y', ' '}}}, // the dropped column is gone
        {L"dept",
         otTable,
         {{L"id", L"bigint", 'A', 'P'},
          {L"code", L"character varying(10)", 'N', 'U'},
          {L"name", L"character varying(100)", 'Y', ' '}}},
        {L"pair_ref",
         otTable,
         {{L"x", L"integer", 'Y', ' '}, {L"b", L"integer", 'Y', 'F'}, {L"a", L"integer", 'Y', 'F'}}},
        {L"v_emp", otView, {{L"id", L"integer", 'Y', ' '}, {L"salary", L"numeric(10,2)", 'Y', ' '}}},
        {L"lbv", otView, {{L"c1", L"integer", 'Y', ' '}, {L"c2", L"character varying(20)", 'Y', ' '}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.obj));
        TArr cols = Sub(c.obj, c.t, qtColumns);
        if (cols == nullptr) continue;
        ASSERT_EQ(cols->size(), c.cols.size());
        for (size_t i = 0; i < c.cols.size(); ++i) {
            SCOPED_TRACE(i);
            TCacheRaw* r = (*cols)[i].raw;
            EXPECT_EQ(Str16(r->col_name, 64), c.cols[i].name);
            EXPECT_EQ(Str16(r->col_type, 60), c.cols[i].type);
            EXPECT_EQ(r->col_isnull, c.cols[i].isnull);
            EXPECT_EQ(r->col_key, c.cols[i].key);
            EXPECT_EQ(r->col_index, ' '); // Redshift has no indexes
        }
    }
}

TEST_F(RsLoad, ArgumentsInOrderWithModesAndTheReturnRow) {
    struct Arg {
        const wchar_t* name;
        const wchar_t* type;
        char mode;
    };
    // pr is a stored procedure: no return row, its modes from PG_PROC_INFO.
    TArr pargs = Sub(L"pr", otProc, qtArgs);
    ASSERT_NE(pargs, nullptr);
    const Arg pexp[] = {{L"w", L"character varying", 'I'}, {L"v", L"integer", 'U'}, {L"r", L"character varying", 'O'}};
    ASSERT_EQ(pargs->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TCacheRaw* r = (*pargs)[i].raw;
        EXPECT_EQ(Str16(r->arg_name, 64), pexp[i].name);
        EXPECT_EQ(Str16(r->arg_type, 60), pexp[i].type);
        EXPECT_EQ(r->arg_inout, pexp[i].mode);
    }
    // The two overloads of f: the return row first, then the IN arguments, each its own.
    std::vector<PCacheObject> fs;
    for (auto& o : *objs)
        if (o.name() == L"f") fs.push_back(&o);
    ASSERT_EQ(fs.size(), 2u);
    std::vector<std::vector<std::wstring>> got;
    for (PCacheObject f : fs) {
        TAssistData a = ad;
        a.pobj[3] = f;
        TArr args = Level(a, qtArgs);
        ASSERT_NE(args, nullptr) << EncodeUtf8(am->dbm->lastError);
        std::vector<std::wstring> row;
        for (auto& o : *args)
            row.push_back(Str16(o.raw->arg_name, 64) + L":" + Str16(o.raw->arg_type, 60) + L":" +
                          wchar_t(o.raw->arg_inout));
        got.push_back(row);
    }
    if (got[0].size() > got[1].size()) std::swap(got[0], got[1]);
    EXPECT_EQ(got[0], (std::vector<std::wstring>{L":integer:R", L"a:integer:I"}));
    EXPECT_EQ(got[1], (std::vector<std::wstring>{L":character varying:R", L"a:integer:I", L"b:character varying:I"}));
}

TEST_F(RsLoad, JoinsComeInBothDirectionsPairedByKeyPosition) {
    TArr joins = Sub(L"emp", otTable, qtJoins);
    ASSERT_NE(joins, nullptr);
    ASSERT_EQ(joins->size(), 2u); // dept, then emp itself
    EXPECT_EQ((*joins)[0].join_reftbl(), L"dept");
    auto& toDept = am->cache->obj[(*joins)[0].subId];
    ASSERT_EQ(toDept.size(), 1u);
    EXPECT_EQ(toDept[0].GetJoinDir(), L'F');
    EXPECT_EQ(toDept[0].join_col(), L"dept_id");
    EXPECT_EQ(toDept[0].join_refcol(), L"id");
    EXPECT_EQ(toDept[0].join_refsch(), L"h8_rs");
    EXPECT_EQ((*joins)[1].join_reftbl(), L"emp");
    auto& self = am->cache->obj[(*joins)[1].subId];
    ASSERT_EQ(self.size(), 2u);
    EXPECT_EQ(self[0].GetJoinDir(), L'F');
    EXPECT_EQ(self[0].join_col(), L"boss_id");
    EXPECT_EQ(self[0].join_refcol(), L"id");
    EXPECT_EQ(self[1].GetJoinDir(), L'P');
    EXPECT_EQ(self[1].join_col(), L"id");
    EXPECT_EQ(self[1].join_refcol(), L"boss_id");

    // The referenced side sees the key the other way round.
    TArr fromEmp = Sub(L"dept", otTable, qtJoins);
    ASSERT_NE(fromEmp, nullptr);
    ASSERT_EQ(fromEmp->size(), 1u);
    auto& d = am->cache->obj[(*fromEmp)[0].subId];
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].GetJoinDir(), L'P');
    EXPECT_EQ(d[0].join_col(), L"id");
    EXPECT_EQ(d[0].join_refcol(), L"dept_id");

    // A two-column key pairs its columns by position, not by the tables' column order.
    TArr pairs = Sub(L"pair", otTable, qtJoins);
    ASSERT_NE(pairs, nullptr);
    ASSERT_EQ(pairs->size(), 1u);
    EXPECT_EQ((*pairs)[0].join_reftbl(), L"pair_ref");
    auto& p = am->cache->obj[(*pairs)[0].subId];
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].join_col(), L"a");
    EXPECT_EQ(p[0].join_refcol(), L"a");
    EXPECT_EQ(p[1].join_col(), L"b");
    EXPECT_EQ(p[1].join_refcol(), L"b");
    EXPECT_EQ(p[1].GetJoinId(), L"pair_ref_a_b_fkey");
}

TEST_F(RsLoad, RecordCountAndContext) {
    TAssistData a = ad;
    a.pobj[3] = Find(objs, L"dept", otTable);
    ASSERT_NE(a.pobj[3], nullptr);
    a.qType = qtRecCount;
    EXPECT_EQ(am->CacheSetData(a), 0);
    EXPECT_EQ(TrimStr(am->sFetchBuf), L"3") << EncodeUtf8(am->sFetchBuf);
    // An empty table is not in SVV_TABLE_INFO: no count rather than a wrong one.
    a.pobj[3] = Find(objs, L"pair", otTable);
    am->CacheSetData(a);
    EXPECT_EQ(TrimStr(am->sFetchBuf), L"");
    ASSERT_NE(ad.ctxSrv, nullptr);
    EXPECT_EQ(ad.ctxSrv->server(), L"Redshift");
    EXPECT_EQ(ad.ctxSrv->login(), RsConnInfo().userName);
    EXPECT_EQ(ad.ctxSrv->database(), RsConnInfo().dbName);
}

} // namespace qv
