// Catalogue loading with the factory MySQL queries against the MariaDB test server
// (scripts/servers.sh; source build/servers/env.sh). A missing server fails, nothing skips.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/MySysUtils.h"
#include "assist/cache/tests/FactoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <vector>

namespace qv {

namespace {

// Run in order on each connect. The drops take the view and the referencing table before h7_dept,
// which a foreign key would otherwise hold; the creates go the other way. The trigger needs no
// drop of its own, as it goes with h7_emp.
const wchar_t* const kFixture[] = {
    L"DROP VIEW IF EXISTS h7_v_emp",
    L"DROP TABLE IF EXISTS h7_emp",
    L"DROP TABLE IF EXISTS h7_dept",
    L"DROP PROCEDURE IF EXISTS h7_pr",
    L"DROP FUNCTION IF EXISTS h7_fn",
    L"CREATE TABLE h7_dept (id int AUTO_INCREMENT PRIMARY KEY, code varchar(10) NOT NULL UNIQUE) COMMENT 'departments'",
    L"CREATE TABLE h7_emp (id bigint NOT NULL, dept_id int, salary decimal(10,2), hired datetime, photo blob, "
    L"PRIMARY KEY (id), KEY ix_hired (hired), CONSTRAINT fk_dept FOREIGN KEY (dept_id) REFERENCES h7_dept(id))",
    L"CREATE VIEW h7_v_emp AS SELECT id, salary FROM h7_emp",
    L"CREATE PROCEDURE h7_pr(IN a INT, OUT b DECIMAL(10, 2), INOUT c VARCHAR(20)) SELECT 1",
    L"CREATE FUNCTION h7_fn(x INT) RETURNS INT DETERMINISTIC RETURN x",
    L"CREATE TRIGGER h7_trg BEFORE INSERT ON h7_emp FOR EACH ROW SET NEW.salary = NEW.salary",
};

// A routine name used by a function and a procedure, parameter names with blanks and commas,
// and a composite foreign key whose columns are not in name order.
const wchar_t* const kKeysFixture[] = {
    L"DROP TABLE IF EXISTS h7_line",
    L"DROP TABLE IF EXISTS h7_ord",
    L"DROP PROCEDURE IF EXISTS h7_same",
    L"DROP FUNCTION IF EXISTS h7_same",
    L"CREATE PROCEDURE h7_same(IN `first arg` INT, OUT `a, b` VARCHAR(5)) SELECT 1",
    L"CREATE FUNCTION h7_same(`x``y` INT) RETURNS INT DETERMINISTIC RETURN 1",
    L"CREATE TABLE h7_ord (z int NOT NULL, a int NOT NULL, note text, PRIMARY KEY (z, a))",
    L"CREATE TABLE h7_line (id int PRIMARY KEY, lz int, la int, qty int, qty2 int, KEY ix_q (qty, qty2), "
    L"CONSTRAINT fk_ord FOREIGN KEY (lz, la) REFERENCES h7_ord (z, a))",
};

// Used in the order Connect, Walk, Load: Walk fills ad and objs, and Load looks names up in them.
struct TMyLoad : TFactoryManager {
    TAssistData ad; // down to the test schema
    int objs = 0;

    // An ASSERT in here leaves only this method, so a caller that must stop on failure wraps the
    // call in ASSERT_NO_FATAL_FAILURE. The length comes separately because the array arrives as a
    // bare pointer.
    void Connect(const wchar_t* const* fixture, size_t n) {
        ASSERT_TRUE(TFactoryManager::Connect(dbMySql, MyConnInfo()));
        for (size_t i = 0; i < n; ++i) ASSERT_TRUE(am->dbm->ExecNonQuery(fixture[i])) << EncodeUtf8(am->dbm->lastError);
        // Cleared after the last statement, so that no level cached before the fixture changed the
        // schema answers a later load.
        am->cache->Clear(true);
    }
    // Goes down one level at a time, since each request needs the object chosen above it: pobj[1]
    // the database, pobj[2] the schema. Array ids 0 (not loaded) and 1 (empty) are no use to go on
    // with, hence the checks for more than 1.
    void Walk() {
        ad.qType = qtDatabases;
        int dbs = am->CacheGetData(ad);
        ASSERT_GT(dbs, 1) << EncodeUtf8(am->dbm->lastError);
        ad.pobj[1] = &am->cache->obj[size_t(dbs)][0];
        ad.qType = qtSchemas;
        int sch = am->CacheGetData(ad);
        ASSERT_GT(sch, 1) << EncodeUtf8(am->dbm->lastError);
        // The server may list other schemas too, so the test schema is found by name and not by
        // position.
        ad.pobj[2] = am->cache->FindObjIn(sch, MyConnInfo().dbName, ObjBit(otSchema));
        ASSERT_NE(ad.pobj[2], nullptr);
        ad.qType = qtObjects;
        objs = am->CacheGetData(ad);
        ASSERT_GT(objs, 1) << EncodeUtf8(am->dbm->lastError);
    }
    // The level qt of the named object; 0 when it is not there.
    int Load(const wchar_t* name, TObjType t, TQueryType qt) {
        // Works on a copy, so ad stays at the schema level and Load can be called for one object
        // after another.
        TAssistData r = ad;
        r.pobj[3] = am->cache->FindObjIn(objs, name, ObjBit(t));
        // The same 0 as a level that was not loaded, so a caller's check for more than 1 also
        // catches a missing object.
        if (!r.pobj[3]) return 0;
        r.qType = qt;
        return am->CacheGetData(r);
    }
};

} // namespace

TEST(MyLoad, SameNamedRoutinesQuotedParametersAndCompositeKeys) {
    TMyLoad m;
    ASSERT_NO_FATAL_FAILURE(m.Connect(kKeysFixture, std::size(kKeysFixture)));
    ASSERT_NO_FATAL_FAILURE(m.Walk());
    auto& c = *m.am->cache;

    // Each routine of the shared name has its own parameters, names kept whole.
    struct Arg {
        char mode;
        const wchar_t* name;
        const wchar_t* type;
    };
    struct Routine {
        TObjType t;
        std::vector<Arg> args;
    };
    // A function's list starts with a row for its result, mode 'R' and no name, so h7_same with
    // one parameter gives two rows. The doubled backquote in the fixture is the escape for one,
    // hence x`y. The server adds the display width to a plain INT, hence int(11).
    const Routine routines[] = {
        {otProc, {{'I', L"first arg", L"int(11)"}, {'O', L"a, b", L"varchar(5)"}}},
        {otFunc, {{'R', L"", L"int(11)"}, {'I', L"x`y", L"int(11)"}}},
    };
    for (const Routine& r : routines) {
        SCOPED_TRACE(int(r.t));
        int args = m.Load(L"h7_same", r.t, qtArgs);
        ASSERT_GT(args, 1) << EncodeUtf8(m.am->dbm->lastError);
        auto& aa = c.obj[size_t(args)];
        // Must stop the test on a mismatch, because the loop indexes the expected list by the
        // loaded one's size.
        ASSERT_EQ(aa.size(), r.args.size());
        for (size_t i = 0; i < aa.size(); ++i) {
            EXPECT_EQ(aa[i].raw->arg_inout, r.args[i].mode) << i;
            EXPECT_EQ(Str16(aa[i].raw->arg_name, 64), r.args[i].name) << i;
            EXPECT_EQ(Str16(aa[i].raw->arg_type, 60), r.args[i].type) << i;
        }
    }

    // Foreign-key columns are marked; every column of an index has the index mark.
    int cols = m.Load(L"h7_line", otTable, qtColumns);
    ASSERT_GT(cols, 1) << EncodeUtf8(m.am->dbm->lastError);
    struct Col {
        const wchar_t* name;
        char key, index;
    };
    // The fixture names no index for lz and la: the server creates one for a foreign key that
    // lacks it, so they carry 'I' as well. qty2 is only the second column of ix_q and still has
    // the mark.
    const Col ec[] = {{L"id", 'P', 'I'}, {L"lz", 'F', 'I'}, {L"la", 'F', 'I'}, {L"qty", ' ', 'I'}, {L"qty2", ' ', 'I'}};
    auto& ca = c.obj[size_t(cols)];
    ASSERT_EQ(ca.size(), std::size(ec));
    for (size_t i = 0; i < ca.size(); ++i) {
        SCOPED_TRACE(EncodeUtf8(ec[i].name));
        EXPECT_EQ(Str16(ca[i].raw->col_name, 64), ec[i].name);
        EXPECT_EQ(ca[i].raw->col_key, ec[i].key);
        EXPECT_EQ(ca[i].raw->col_index, ec[i].index);
    }

    // The pairs of a composite key in key order, from both ends.
    struct Pair {
        const wchar_t* col;
        const wchar_t* refcol;
    };
    struct Join {
        const wchar_t* table;
        const wchar_t* other;
        std::vector<Pair> pairs;
    };
    // Sorted by name, la would come before lz and a before z, so either list shows whether key
    // order was kept. Seen from h7_ord the sides swap: its own column comes first and the
    // referencing one second.
    const Join joins[] = {{L"h7_line", L"h7_ord", {{L"lz", L"z"}, {L"la", L"a"}}},
                          {L"h7_ord", L"h7_line", {{L"z", L"lz"}, {L"a", L"la"}}}};
    for (const Join& j : joins) {
        SCOPED_TRACE(EncodeUtf8(j.table));
        int jid = m.Load(j.table, otTable, qtJoins);
        ASSERT_GT(jid, 1) << EncodeUtf8(m.am->dbm->lastError);
        auto& ja = c.obj[size_t(jid)];
        // One constraint is one join however many columns it has; the two column pairs are in the
        // array that subId names.
        ASSERT_EQ(ja.size(), 1u);
        EXPECT_EQ(ja[0].join_reftbl(), j.other);
        auto& jc = c.obj[ja[0].subId];
        ASSERT_EQ(jc.size(), j.pairs.size());
        for (size_t i = 0; i < jc.size(); ++i) {
            EXPECT_EQ(jc[i].join_col(), j.pairs[i].col) << i;
            EXPECT_EQ(jc[i].join_refcol(), j.pairs[i].refcol) << i;
        }
    }
}

// Walks the levels step by step itself, so a failure shows at the level that caused it. Each
// request below the schema is a copy of ad with its own object in pobj[3].
TEST(MyLoad, SchemasObjectsColumnsArgumentsAndJoins) {
    TMyLoad m;
    ASSERT_NO_FATAL_FAILURE(m.Connect(kFixture, std::size(kFixture)));
    TAssistManager& am = *m.am;

    TAssistData ad;
    ad.qType = qtDatabases;
    int dbs = am.CacheGetData(ad); // MySQL has no database level: a placeholder stands for it
    ASSERT_GT(dbs, 1) << EncodeUtf8(am.dbm->lastError);
    EXPECT_EQ(am.cache->obj[size_t(dbs)][0].name(), L"noDB");
    ad.pobj[1] = &am.cache->obj[size_t(dbs)][0];
    ad.qType = qtSchemas;
    int sch = am.CacheGetData(ad);
    ASSERT_GT(sch, 1) << EncodeUtf8(am.dbm->lastError);
    ad.pobj[2] = am.cache->FindObjIn(sch, MyConnInfo().dbName, ObjBit(otSchema));
    ASSERT_NE(ad.pobj[2], nullptr);
    ad.qType = qtObjects;
    int objs = am.CacheGetData(ad);
    ASSERT_GT(objs, 1) << EncodeUtf8(am.dbm->lastError);
    struct Exp {
        const wchar_t* name;
        TObjType t;
    };
    // Each name is looked up with the bit of its own kind, so an object listed under another kind
    // is not found. The trigger has to appear among the objects as well as in the trigger text at
    // the end.
    const Exp exp[] = {{L"h7_dept", otTable}, {L"h7_emp", otTable}, {L"h7_v_emp", otView},
                       {L"h7_pr", otProc},    {L"h7_fn", otFunc},   {L"h7_trg", otTrigger}};
    for (const Exp& e : exp) {
        SCOPED_TRACE(EncodeUtf8(e.name));
        PCacheObject o = am.cache->FindObjIn(objs, e.name, ObjBit(e.t));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->OType(), e.t);
    }

    TAssistData c = ad;
    c.pobj[3] = am.cache->FindObjIn(objs, L"h7_emp", ObjBit(otTable));
    c.qType = qtColumns;
    int cols = am.CacheGetData(c);
    ASSERT_GT(cols, 1) << EncodeUtf8(am.dbm->lastError);
    auto& ca = am.cache->obj[size_t(cols)];
    // The checks below use fixed positions in the order of the CREATE TABLE: 0 is id, 2 is salary,
    // 3 is hired. A wrong count has to end the test before they are read.
    ASSERT_EQ(ca.size(), 5u);
    EXPECT_EQ(Str16(ca[0].raw->col_name, 64), L"id");
    EXPECT_EQ(ca[0].raw->col_isnull, 'N');
    EXPECT_EQ(ca[0].raw->col_key, 'P');
    EXPECT_EQ(Str16(ca[2].raw->col_type, 60), L"decimal(10,2)");
    // hired is in no key, only in the plain index ix_hired, which is enough for the mark.
    EXPECT_EQ(ca[3].raw->col_index, 'I');

    TAssistData d = ad;
    d.pobj[3] = am.cache->FindObjIn(objs, L"h7_dept", ObjBit(otTable));
    d.qType = qtColumns;
    int dcols = am.CacheGetData(d);
    ASSERT_GT(dcols, 1);
    // An AUTO_INCREMENT column shows 'A' in the field where h7_emp's plain NOT NULL id shows 'N'.
    EXPECT_EQ(am.cache->obj[size_t(dcols)][0].raw->col_isnull, 'A');

    TAssistData p = ad;
    p.pobj[3] = am.cache->FindObjIn(objs, L"h7_pr", ObjBit(otProc));
    p.qType = qtArgs;
    int args = am.CacheGetData(p);
    ASSERT_GT(args, 1) << EncodeUtf8(am.dbm->lastError);
    auto& aa = am.cache->obj[size_t(args)];
    // MySQL gives the parameter list as one text, so it has to be split at commas outside brackets
    // only: the one in DECIMAL(10, 2) would otherwise make four parameters of three.
    ASSERT_EQ(aa.size(), 3u);
    EXPECT_EQ(Str16(aa[1].raw->arg_name, 64), L"b");
    EXPECT_EQ(Str16(aa[1].raw->arg_type, 60), L"decimal(10,2)");
    EXPECT_EQ(aa[1].raw->arg_inout, 'O');
    // INOUT is 'U', a letter of its own beside 'I' and 'O'.
    EXPECT_EQ(aa[2].raw->arg_inout, 'U');

    TAssistData f = ad;
    f.pobj[3] = am.cache->FindObjIn(objs, L"h7_fn", ObjBit(otFunc));
    f.qType = qtArgs;
    int fargs = am.CacheGetData(f);
    ASSERT_GT(fargs, 1);
    auto& fa = am.cache->obj[size_t(fargs)];
    // One row for the result and one for x, the result first.
    ASSERT_EQ(fa.size(), 2u);
    EXPECT_EQ(fa[0].raw->arg_inout, 'R');
    EXPECT_EQ(Str16(fa[0].raw->arg_type, 60), L"int(11)");

    // Copied from c, so pobj[3] is already h7_emp, the table that holds the foreign key.
    TAssistData j = c;
    j.qType = qtJoins;
    int joins = am.CacheGetData(j);
    ASSERT_GT(joins, 1) << EncodeUtf8(am.dbm->lastError);
    auto& ja = am.cache->obj[size_t(joins)];
    ASSERT_EQ(ja.size(), 1u);
    EXPECT_EQ(ja[0].join_reftbl(), L"h7_dept");
    auto& jc = am.cache->obj[ja[0].subId];
    ASSERT_EQ(jc.size(), 1u);
    EXPECT_EQ(jc[0].join_col(), L"dept_id");
    EXPECT_EQ(jc[0].GetJoinId(), L"fk_dept");

    // The trigger list is one text for the database: "schema.table.KIND=trigger" lines.
    TAssistData t = ad;
    t.qType = qtTriggers;
    // This kind yields no array: the call answers 0 and the text is left in sFetchBuf, to be read
    // before another fetch. With a schema named s the line sought is "s.h7_emp.INSERT=h7_trg".
    EXPECT_EQ(am.CacheSetData(t), 0);
    EXPECT_NE(am.sFetchBuf.find(MyConnInfo().dbName + L".h7_emp.INSERT=h7_trg"), std::wstring::npos)
        << EncodeUtf8(am.sFetchBuf);
}

// The queries of one table ask information_schema for it by value: matched only through
// another table's columns, the server opens the tables of every database it holds.
TEST(MyLoad, OneTablesQueriesOpenOnlyThatTable) {
    // Needs no walk through the levels: the query texts come straight from the preferences and
    // their binds are filled in by hand.
    TMyLoad t;
    t.Connect(kFixture, std::size(kFixture));
    for (TQueryType kind : {qtColumns, qtObjInfo}) {
        SCOPED_TRACE(int(kind));
        const TQueryPref* q = t.pref.query[kind];
        ASSERT_NE(q, nullptr);
        // A copy, so the replacements leave the preference's own text as it was.
        std::wstring sql = q->queryText;
        // Replaces every occurrence, searching from the start each time. The value must not
        // contain the name itself, or the search would find it again without end.
        auto put = [&](const std::wstring& name, const std::wstring& value) {
            for (size_t at; (at = sql.find(name)) != std::wstring::npos;) sql.replace(at, name.size(), value);
        };
        put(L":SCHEMA_NAME", L"'" + MyConnInfo().dbName + L"'");
        put(L":OBJECT_NAME", L"'h7_emp'");
        std::unique_ptr<TTableData> plan = ExecQueryTable(*t.am->dbm, L"EXPLAIN " + sql, 0);
        ASSERT_NE(plan, nullptr) << EncodeUtf8(t.am->dbm->lastError);
        const int extra = plan->FindColumn(L"Extra");
        ASSERT_GE(extra, 0);
        // The plan has a row for each table the query reads, so every row is checked: one
        // unrestricted table in a join is enough to make the server go through all databases.
        for (int r = 0; r < plan->RowsCnt(); ++r)
            EXPECT_EQ(plan->GetCell(extra, r).find(L"Scanned all databases"), std::wstring::npos)
                << EncodeUtf8(plan->GetCell(extra, r));
    }
}

} // namespace qv
