// Catalogue loading with the factory queries against the PostgreSQL test server
// (scripts/servers.sh; source build/servers/env.sh). A missing server fails, nothing skips.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/LoadLevels.h"
#include "db/tests/DbTestEnv.h"
#include "db/DbHelpers.h"
#include "foundation/MySysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Schemas, tables with many column types, keys, an index, a view, overloaded functions, a table
// function, a procedure, a sequence, a composite type, comments and a trigger.
const wchar_t* const kFixture[] = {
  L"DROP SCHEMA IF EXISTS h7_cat CASCADE",
  L"DROP SCHEMA IF EXISTS \"h7 Other\" CASCADE",
  L"CREATE SCHEMA h7_cat",
  L"CREATE SCHEMA \"h7 Other\"",
  L"CREATE TABLE h7_cat.dept (id serial PRIMARY KEY, code varchar(10) NOT NULL UNIQUE, name text)",
  L"CREATE TABLE h7_cat.emp (id bigint, dept_id int REFERENCES h7_cat.dept(id), boss_id bigint, "
  L"salary numeric(10,2), hired timestamp with time zone, photo bytea, active boolean, data jsonb, "
  L"PRIMARY KEY (id))",
  L"ALTER TABLE h7_cat.emp ADD CONSTRAINT emp_boss FOREIGN KEY (boss_id) REFERENCES h7_cat.emp(id)",
  L"CREATE INDEX emp_hired ON h7_cat.emp (hired)",
  L"COMMENT ON TABLE h7_cat.emp IS 'people'",
  L"CREATE VIEW h7_cat.v_emp AS SELECT id, salary FROM h7_cat.emp",
  L"CREATE SEQUENCE h7_cat.seq1",
  L"CREATE TYPE h7_cat.addr AS (street text, zip varchar(5))",
  L"CREATE FUNCTION h7_cat.f(a int) RETURNS int LANGUAGE sql AS 'select a'",
  L"CREATE FUNCTION h7_cat.f(a int, b text) RETURNS text LANGUAGE sql AS 'select b'",
  L"CREATE FUNCTION h7_cat.tf(p int) RETURNS TABLE (x int, y text) LANGUAGE sql AS 'select p, ''a'''",
  L"CREATE PROCEDURE h7_cat.pr(INOUT v int, IN w text) LANGUAGE sql AS 'select 1'",
  L"CREATE FUNCTION h7_cat.trg() RETURNS trigger LANGUAGE plpgsql AS 'begin return new; end'",
  L"CREATE TRIGGER emp_trg BEFORE INSERT OR UPDATE ON h7_cat.emp FOR EACH ROW EXECUTE FUNCTION h7_cat.trg()",
  L"CREATE TABLE \"h7 Other\".\"Odd \"\"Name\" (\"Col\" int)",
};

// A loaded level, looked up on every use: the cache's array of arrays grows while levels load,
// so the address of one array's vector must not be kept (its objects do stay where they are).

class PgLoad : public ::testing::Test {
protected:
  // Runs once before the first test of the suite. The order matters: the query texts are read and
  // bound to pref_ before any manager is built on it, and the fixture is created through a
  // temporary manager that is gone before the tests connect their own.
  static void SetUpTestSuite() {
    std::wstring err;
    ASSERT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, queries_, err)) << EncodeUtf8(err);
    pref_.dbType = dbPostgre;
    BindFactoryQueries(pref_, queries_, view_);
    TAssistManager setup(&pref_);
    ASSERT_TRUE(setup.DbConnect(PgConnInfo())) << (setup.dbm ? EncodeUtf8(setup.dbm->lastError) : "no manager");
    // The statements depend on each other, so they run in array order and stop at the first
    // failure. The two drops come first and use IF EXISTS, which lets the fixture be built again
    // over what an earlier run left in the database.
    for (auto s : kFixture) ASSERT_TRUE(setup.dbm->ExecNonQuery(s)) << EncodeUtf8(setup.dbm->lastError);
  }
  // queries_ owns the query objects, while view_ holds plain pointers to them, so no manager may
  // use the factory queries after this point.
  static void TearDownTestSuite() { queries_.clear(); }

  // Gives each test its own connection but not necessarily its own cache, because managers with
  // the same connection key share one. Without the Clear call, a level loaded through another
  // manager could be answered from memory and the query under test would not run.
  void SetUp() override {
    am = std::make_unique<TAssistManager>(&pref_);
    am->queryList = &view_;
    ASSERT_TRUE(am->DbConnect(PgConnInfo())) << (am->dbm ? EncodeUtf8(am->dbm->lastError) : "no manager");
    am->cache->Clear(true);
  }

  TArr Level(TAssistData& ad, TQueryType qt) { return LoadLevel(*am, ad, qt); }
  static PCacheObject Find(TArr arr, const std::wstring& name, TObjType t) { return FindIn(arr, name, t); }

  static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
  static inline std::vector<TQueryPref*> view_;
  // One option set serves the whole suite. Tests that need a different query copy its bindings
  // into a local TAssistPref instead of changing it here.
  static inline TAssistPref pref_{nullptr};
  std::unique_ptr<TAssistManager> am;
};

}  // namespace

// Walks the catalogue from the top. Slots 1, 2 and 3 of ad.pobj hold the chosen database, schema
// and object, and each level is loaded for the parent picked from the level before, so the steps
// cannot be reordered.
TEST_F(PgLoad, DatabasesSchemasObjectsAndChildLevelsLoadOnce) {
  TAssistData ad;
  auto dbs = Level(ad, qtDatabases);
  ASSERT_NE(dbs, nullptr) << EncodeUtf8(am->dbm->lastError);
  ad.pobj[1] = Find(dbs, PgConnInfo().dbName, otDatabase);
  ASSERT_NE(ad.pobj[1], nullptr);
  auto schemas = Level(ad, qtSchemas);
  ASSERT_NE(schemas, nullptr);
  // The name was created in double quotes, with a capital and a space. It must come back exactly
  // so, without the quotes.
  EXPECT_NE(Find(schemas, L"h7 Other", otSchema), nullptr);
  ad.pobj[2] = Find(schemas, L"h7_cat", otSchema);
  ASSERT_NE(ad.pobj[2], nullptr);
  auto objs = Level(ad, qtObjects);
  ASSERT_NE(objs, nullptr) << EncodeUtf8(am->dbm->lastError);
  struct Exp { const wchar_t* name; TObjType t; };
  const Exp exp[] = {{L"dept", otTable}, {L"emp", otTable}, {L"v_emp", otView}, {L"seq1", otSequence},
                     {L"addr", otObjType}, {L"f", otFunc}, {L"tf", otTblFunc}, {L"pr", otProc}};
  for (const Exp& e : exp) {
    SCOPED_TRACE(EncodeUtf8(e.name));
    EXPECT_NE(Find(objs, e.name, e.t), nullptr);
  }
  // Compares each name with its predecessor. Equal neighbours are allowed, since the two overloads
  // of f share a name.
  for (size_t i = 1; i < objs->size(); ++i)
    EXPECT_LE(CompareText16((*objs)[i - 1].raw->name, (*objs)[i].name().c_str()), 0);

  // Columns with their attribute characters.
  ad.pobj[3] = Find(objs, L"emp", otTable);
  auto cols = Level(ad, qtColumns);
  ASSERT_NE(cols, nullptr) << EncodeUtf8(am->dbm->lastError);
  // This has to be fatal, because the loop below uses the row number as an index into the eight
  // entries of ec.
  ASSERT_EQ(cols->size(), 8u);
  struct Col { const wchar_t* name; const wchar_t* type; char isnull, key, index; };
  const Col ec[] = {{L"id", L"bigint", 'N', 'P', 'I'}, {L"dept_id", L"integer", 'Y', 'F', ' '},
                    {L"boss_id", L"bigint", 'Y', 'F', ' '}, {L"salary", L"numeric(10,2)", 'Y', ' ', ' '},
                    {L"hired", L"timestamp with time zone", 'Y', ' ', 'I'}, {L"photo", L"bytea", 'Y', ' ', ' '},
                    {L"active", L"boolean", 'Y', ' ', ' '}, {L"data", L"jsonb", 'Y', ' ', ' '}};
  for (size_t i = 0; i < cols->size(); ++i) {
    SCOPED_TRACE(i);
    TCacheRaw* r = (*cols)[i].raw;
    EXPECT_EQ(Str16(r->col_name, 64), ec[i].name);
    EXPECT_EQ(Str16(r->col_type, 60), ec[i].type);
    EXPECT_EQ(r->col_isnull, ec[i].isnull);
    EXPECT_EQ(r->col_key, ec[i].key);
    EXPECT_EQ(r->col_index, ec[i].index);
  }
  EXPECT_EQ((*cols)[3].DType(), odtNum);
  // A second request is answered from memory.
  size_t rawArrays = am->cache->raw.size();
  // The parent row remembers its loaded child level in subId. The repeated request must return
  // that same number and add no block of raw rows.
  int colId = ad.pobj[3]->subId;
  ad.qType = qtColumns;
  EXPECT_EQ(am->CacheGetData(ad), colId);
  EXPECT_EQ(am->cache->raw.size(), rawArrays);

  PCacheObject dept = Find(objs, L"dept", otTable);
  // The copy keeps the database and schema already chosen, so only the table slot has to change.
  TAssistData ad2 = ad;
  ad2.pobj[3] = dept;
  auto dcols = Level(ad2, qtColumns);
  ASSERT_NE(dcols, nullptr);
  EXPECT_EQ((*dcols)[0].raw->col_isnull, 'A');  // serial
  // The column is both NOT NULL and UNIQUE. The constraint shows in col_key, separately from the
  // nullability character.
  EXPECT_EQ((*dcols)[1].raw->col_key, 'U');
}

TEST_F(PgLoad, JoinsArgumentsOverloadsAndTableFunctions) {
  TAssistData ad;
  auto dbs = Level(ad, qtDatabases);
  ASSERT_NE(dbs, nullptr);
  ad.pobj[1] = Find(dbs, PgConnInfo().dbName, otDatabase);
  auto schemas = Level(ad, qtSchemas);
  ad.pobj[2] = Find(schemas, L"h7_cat", otSchema);
  auto objs = Level(ad, qtObjects);
  ASSERT_NE(objs, nullptr);

  ad.pobj[3] = Find(objs, L"emp", otTable);
  auto joins = Level(ad, qtJoins);
  ASSERT_NE(joins, nullptr) << EncodeUtf8(am->dbm->lastError);
  // The level has one row per related table, not one per key. The subId of each row is the index
  // of a further array in cache->obj that holds the column pairs.
  ASSERT_EQ(joins->size(), 2u);  // dept, emp (itself, both directions)
  EXPECT_EQ((*joins)[0].join_reftbl(), L"dept");
  // A reference into cache->obj is good only until the next load, which may grow the outer array.
  // Nothing is loaded between here and the last use of deptJoins and self.
  auto& deptJoins = am->cache->obj[(*joins)[0].subId];
  ASSERT_EQ(deptJoins.size(), 1u);
  EXPECT_EQ(deptJoins[0].join_col(), L"dept_id");
  EXPECT_EQ(deptJoins[0].join_refcol(), L"id");
  EXPECT_EQ(deptJoins[0].join_refsch(), L"h7_cat");
  EXPECT_EQ(deptJoins[0].GetJoinDir(), L'F');
  auto& self = am->cache->obj[(*joins)[1].subId];
  // The key from boss_id to id relates emp to itself, so it is listed once from the referencing
  // side and once from the referenced side.
  EXPECT_EQ(self.size(), 2u);
  EXPECT_EQ(ad.pobj[3]->subId, 0);  // joins live in the row, columns are still not loaded

  // Two overloads of f: each object has its own arguments.
  std::vector<PCacheObject> fs;
  // A search by name and type cannot tell the overloads apart, so both are collected here. Their
  // addresses stay valid while the argument levels load, because only the outer array moves.
  for (auto& o : *objs)
    if (o.name() == L"f") fs.push_back(&o);
  ASSERT_EQ(fs.size(), 2u);
  size_t argCounts[2];
  for (int i = 0; i < 2; ++i) {
    TAssistData a = ad;
    a.pobj[3] = fs[size_t(i)];
    auto args = Level(a, qtArgs);
    ASSERT_NE(args, nullptr) << EncodeUtf8(am->dbm->lastError);
    argCounts[i] = args->size();
    // The first row describes the return value, and the arguments follow it.
    EXPECT_EQ((*args)[0].raw->arg_inout, 'R');
  }
  // f(a) gives the return row plus one argument, 2 rows, and f(a, b) gives 3. Taking the minimum
  // and maximum avoids relying on which overload is listed first.
  EXPECT_EQ(std::min(argCounts[0], argCounts[1]), 2u);
  EXPECT_EQ(std::max(argCounts[0], argCounts[1]), 3u);

  // Columns of a table function are the result columns of its returned-table entry.
  TAssistData t = ad;
  t.pobj[3] = Find(objs, L"tf", otTblFunc);
  auto tcols = Level(t, qtArgs);
  ASSERT_NE(tcols, nullptr);
  EXPECT_EQ((*tcols)[0].typ, otTable);
  bool sawY = false;
  for (auto& o : *tcols) sawY |= o.raw->arg_inout == 'Y';
  EXPECT_TRUE(sawY);

  TAssistData p = ad;
  p.pobj[3] = Find(objs, L"pr", otProc);
  auto pargs = Level(p, qtArgs);
  ASSERT_NE(pargs, nullptr);
  // A procedure has no return row, so the two declared arguments are the whole level: v, which is
  // INOUT and marked U, and then w.
  ASSERT_EQ(pargs->size(), 2u);
  EXPECT_EQ((*pargs)[0].raw->arg_inout, 'U');
  EXPECT_EQ(Str16((*pargs)[1].raw->arg_name, 64), L"w");

  TAssistData ty = ad;
  ty.pobj[3] = Find(objs, L"addr", otObjType);
  auto attrs = Level(ty, qtObjType);
  ASSERT_NE(attrs, nullptr) << EncodeUtf8(am->dbm->lastError);
  ASSERT_EQ(attrs->size(), 2u);
  EXPECT_EQ((*attrs)[0].name(), L"street");
  EXPECT_EQ((*attrs)[1].OType(), odtStr);
}

TEST_F(PgLoad, QuotedNamesAndMacrosReachTheServerSafely) {
  // A query written with macros: the schema name is inserted as a literal with its quotes doubled.
  TQueryPref q(nullptr);
  q.FCaption = L"PostgreSQL Objects";
  q.dbType = dbPostgre;
  q.queryType = qtObjects;
  q.queryText = L"SELECT c.relname, 'TA', c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                L"WHERE n.nspname = '$SCHEMA_NAME$' AND c.relkind = 'r'";
  TAssistPref p(nullptr);
  p.dbType = dbPostgre;
  // The copy keeps the factory queries for databases and schemas, and only the objects query is
  // replaced. q and p are declared before m, so they outlive the manager that points to them.
  p.query = pref_.query;
  p.query[qtObjects] = &q;
  TAssistManager m(&p);
  ASSERT_TRUE(m.DbConnect(PgConnInfo()));
  m.cache->Clear(true);
  TAssistData ad;
  ad.qType = qtDatabases;
  int dbs = m.CacheGetData(ad);
  // The result is an index with two special values: 0 means the level was not loaded, and 1 means
  // it was loaded but has no rows. A level with content is therefore above 1.
  ASSERT_GT(dbs, 1);
  ad.pobj[1] = m.cache->FindObjIn(dbs, PgConnInfo().dbName, 0);
  ad.qType = qtSchemas;
  int sch = m.CacheGetData(ad);
  ad.pobj[2] = m.cache->FindObjIn(sch, L"h7 Other", ObjBit(otSchema));
  ASSERT_NE(ad.pobj[2], nullptr);
  ad.qType = qtObjects;
  int objs = m.CacheGetData(ad);
  ASSERT_GT(objs, 1) << EncodeUtf8(m.dbm->lastError);
  // In SQL a doubled quote inside a quoted identifier stands for one quote, so the stored name has
  // a single one. It is the only table in that schema, which is why index 0 is enough.
  EXPECT_EQ(m.cache->obj[size_t(objs)][0].name(), L"Odd \"Name");

  // A name holding a quote cannot break out of the literal.
  TAssistData bad = ad;
  TCacheRaw evil;
  std::memset(&evil, 0, sizeof evil);
  // With its quotes doubled the value reads 'x'' OR ''1''=''1', one literal that matches no
  // schema. Inserted unchanged, it would end the literal after x and add a condition that is true
  // for every ordinary table, so rows would come back.
  evil.SetName(L"x' OR '1'='1");
  TCacheObject eo{};
  eo.raw = &evil;
  eo.typ = otSchema;
  bad.pobj[2] = &eo;
  // bad still carries qtObjects from ad. Its schema object lives on the stack and not in the
  // cache, so evil and eo must exist until this call returns.
  int none = m.CacheSetData(bad);
  EXPECT_EQ(none, 1);  // no rows: the whole name was compared
}

TEST_F(PgLoad, ManagersWithOneKeyShareAndWorkersGetTheirOwnCache) {
  TAssistManager other(&pref_);
  other.queryList = &view_;
  ASSERT_TRUE(other.DbConnect(PgConnInfo()));
  EXPECT_EQ(other.cache, am->cache);
  // The key is made of a type number, server, user and port. The database name is not part of it.
  EXPECT_EQ(am->GetConnKey(), L"7." + PgConnInfo().srvName + L"." + PgConnInfo().userName + L"." +
                                  std::to_wstring(PgConnInfo().srvPort));
  // Clone(true) yields a manager with its own connection and a separate cache, while Clone(false)
  // below stays on the cache of am.
  auto worker = am->Clone(true);
  ASSERT_NE(worker->dbm, nullptr);
  EXPECT_NE(worker->cache, am->cache);
  // The clone keeps the queries chosen for this server.
  EXPECT_EQ(worker->isVsnDepend, am->isVsnDepend);
  EXPECT_EQ(worker->queryVsn[qtObjects], am->queryVsn[qtObjects]);
  TAssistData ad;
  ad.qType = qtDatabases;
  EXPECT_GT(worker->CacheGetData(ad), 1) << EncodeUtf8(worker->dbm->lastError);
  // The databases loaded by the worker must not show up here: the cache of am has either no entry
  // at this place or one with nothing loaded below it.
  EXPECT_TRUE(am->cache->obj[1].empty() || am->cache->obj[1][0].subId == 0);
  auto sibling = am->Clone(false);
  EXPECT_EQ(sibling->cache, am->cache);
  other.DbDisconnect();
  // After disconnecting, the manager points to the common dummy cache and no longer to the one it
  // shared with am.
  EXPECT_EQ(other.cache, AssistCacheManager().Dummy());
}

TEST_F(PgLoad, VersionVariantsAndFailedLoadsRetry) {
  // The server is 11 or later: the prokind variant is chosen.
  TQueryPref* chosen = am->queryVsn[qtObjects];
  ASSERT_NE(chosen, nullptr);
  // The major version sits above the low 16 bits, so 11u << 16 is 720896. Equality checks that the
  // variant starting at 11 was picked, not merely that some variant was.
  EXPECT_EQ(chosen->minVer, 11u << 16);
  EXPECT_TRUE(am->isVsnDepend);

  // A broken query leaves the level at 0, so the next request tries again.
  TQueryPref broken(nullptr);
  broken.FCaption = L"broken";
  broken.queryText = L"SELECT nspname, 'SC', oid FROM no_such_table";
  TAssistPref p(nullptr);
  p.dbType = dbPostgre;
  p.query = pref_.query;
  p.query[qtSchemas] = &broken;
  TAssistManager m(&p);
  // The failure below is expected, so the error hook is replaced by one that does nothing.
  DbUiHooks().showError = [](const std::wstring&, bool) {};
  ASSERT_TRUE(m.DbConnect(PgConnInfo()));
  m.cache->Clear(true);
  TAssistData ad;
  ad.qType = qtDatabases;
  int dbs = m.CacheGetData(ad);
  ad.pobj[1] = m.cache->FindObjIn(dbs, PgConnInfo().dbName, 0);
  size_t raws = m.cache->raw.size();
  ad.qType = qtSchemas;
  // The result must be 0 and not 1. An index of 1 would record the level as loaded and empty, and
  // a later request would have no reason to ask the server again.
  EXPECT_EQ(m.CacheGetData(ad), 0);
  EXPECT_EQ(ad.pobj[1]->subId, 0);
  EXPECT_EQ(m.cache->raw.size(), raws);  // nothing half-loaded
  // p.query points at broken, so changing its text in place is enough. The next call loads the
  // level without the cache being cleared.
  broken.queryText = pref_.query[qtSchemas]->queryText;
  EXPECT_GT(m.CacheGetData(ad), 1);
  DbUiHooks() = TDbUiHooks();
}
TEST_F(PgLoad, LargeLevelsArriveInRoundsAndTextLevelsAsText) {
  TQueryPref q(nullptr);
  q.FCaption = L"many";
  // The series runs from 1300 down to 1 with no ORDER BY, so the ascending result checked below
  // must come from the loader's own sorting. Padding to four digits makes text order equal number
  // order; without it, o1000 would come before o2.
  q.queryText = L"SELECT 'o' || lpad(g::text, 4, '0'), 'TA', g FROM generate_series(1300, 1, -1) g "
                L"WHERE :SCHEMA_ID IS NOT NULL";
  TAssistPref p(nullptr);
  p.dbType = dbPostgre;
  p.query = pref_.query;
  p.query[qtObjects] = &q;
  TAssistManager m(&p);
  ASSERT_TRUE(m.DbConnect(PgConnInfo()));
  m.cache->Clear(true);
  TAssistData ad;
  ad.qType = qtDatabases;
  int dbs = m.CacheGetData(ad);
  ad.pobj[1] = m.cache->FindObjIn(dbs, PgConnInfo().dbName, 0);
  ad.qType = qtSchemas;
  int sch = m.CacheGetData(ad);
  ad.pobj[2] = m.cache->FindObjIn(sch, L"h7_cat", ObjBit(otSchema));
  ASSERT_NE(ad.pobj[2], nullptr);
  size_t before = m.cache->raw.size();
  ad.qType = qtObjects;
  int objs = m.CacheGetData(ad);
  ASSERT_GT(objs, 1) << EncodeUtf8(m.dbm->lastError);
  // The 1300 rows arrive as 512 + 512 + 276, each round in its own raw block. The check is fatal
  // because the next lines index those three blocks.
  ASSERT_EQ(m.cache->raw.size(), before + 3);
  EXPECT_EQ(m.cache->raw[before].size(), 512u);
  EXPECT_EQ(m.cache->raw[before + 1].size(), 512u);
  EXPECT_EQ(m.cache->raw[before + 2].size(), 276u);
  auto& arr = m.cache->obj[size_t(objs)];
  ASSERT_EQ(arr.size(), 1300u);
  EXPECT_EQ(arr.front().name(), L"o0001");
  EXPECT_EQ(arr.back().name(), L"o1300");
  // The id comes from the third column of the query. Matching it with the name shows that sorting
  // kept each object tied to its own raw row.
  EXPECT_EQ(arr.back().raw->objId, 1300);

  // The database's trigger list and record counts come back as text.
  TAssistData real;
  real.qType = qtDatabases;
  TAssistManager n(&pref_);
  n.queryList = &view_;
  ASSERT_TRUE(n.DbConnect(PgConnInfo()));
  // n has the same connection key as m and so the same cache. Clearing it discards the levels
  // loaded above, and arr and ad must not be used from here on.
  n.cache->Clear(true);
  dbs = n.CacheGetData(real);
  real.pobj[1] = n.cache->FindObjIn(dbs, PgConnInfo().dbName, 0);
  real.qType = qtSchemas;
  sch = n.CacheGetData(real);
  real.pobj[2] = n.cache->FindObjIn(sch, L"h7_cat", ObjBit(otSchema));
  real.qType = qtObjects;
  objs = n.CacheGetData(real);
  real.pobj[3] = n.cache->FindObjIn(objs, L"emp", ObjBit(otTable));
  real.qType = qtTriggers;
  // For a text level 0 is the normal result: no array is created, and the text is left in
  // sFetchBuf.
  EXPECT_EQ(n.CacheSetData(real), 0);
  // One line per statement kind the trigger fires on.
  EXPECT_NE(n.sFetchBuf.find(L"h7_cat.emp.INSERT=emp_trg"), std::wstring::npos) << EncodeUtf8(n.sFetchBuf);
  EXPECT_NE(n.sFetchBuf.find(L"h7_cat.emp.UPDATE=emp_trg"), std::wstring::npos) << EncodeUtf8(n.sFetchBuf);
  // The trigger was declared for INSERT OR UPDATE, so a DELETE line would mean that its event
  // flags were read wrongly.
  EXPECT_EQ(n.sFetchBuf.find(L"DELETE=emp_trg"), std::wstring::npos) << EncodeUtf8(n.sFetchBuf);
  real.qType = qtRecCount;
  n.CacheSetData(real);
  EXPECT_FALSE(TrimStr(n.sFetchBuf).empty());
}

// Greenplum reports the PostgreSQL release it is built on, so a PostgreSQL server stands in for
// it: its own option set, with the texts it shares, walks the levels down to the columns.
TEST(PgLoadAsGreenplum, SharedTextsLoadEveryLevel) {
  std::vector<std::unique_ptr<TQueryPref>> qs;
  std::vector<TQueryPref*> view;
  std::wstring err;
  ASSERT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, qs, err)) << EncodeUtf8(err);
  TAssistPref pref(nullptr);
  pref.dbType = dbGreenplum;
  BindFactoryQueries(pref, qs, view);
  TAssistManager am(&pref);
  am.queryList = &view;
  TDbConnInfo c = PgConnInfo();
  // The options and the connection info must both name Greenplum, although the address is that of
  // the PostgreSQL server.
  c.dbType = dbGreenplum;
  ASSERT_TRUE(am.DbConnect(c)) << (am.dbm ? EncodeUtf8(am.dbm->lastError) : "no manager");
  // The fixture of the PostgreSQL suite, made here too so this test stands alone.
  for (auto s : kFixture) ASSERT_TRUE(am.dbm->ExecNonQuery(s)) << EncodeUtf8(am.dbm->lastError);
  am.cache->Clear(true);
  // Wraps the returned index together with the cache instead of keeping a pointer to the array, so
  // the result stays usable after later loads.
  auto level = [&](TAssistData& ad, TQueryType qt) {
    ad.qType = qt;
    return TArr{am.cache, am.CacheGetData(ad)};
  };
  // A level that did not load gives a null result here, so calls can be nested and the check made
  // once on the object found.
  auto find = [](TArr arr, const std::wstring& name, TObjType t) -> PCacheObject {
    if (arr == nullptr) return nullptr;
    for (auto& o : *arr)
      if (o.name() == name && o.OType() == t) return &o;
    return nullptr;
  };
  TAssistData ad;
  auto dbs = level(ad, qtDatabases);
  ASSERT_NE(dbs, nullptr) << EncodeUtf8(am.dbm->lastError);
  ad.pobj[1] = find(dbs, c.dbName, otDatabase);
  ASSERT_NE(ad.pobj[1], nullptr);
  ad.pobj[2] = find(level(ad, qtSchemas), L"h7_cat", otSchema);
  ASSERT_NE(ad.pobj[2], nullptr);
  auto objs = level(ad, qtObjects);
  ASSERT_NE(objs, nullptr) << EncodeUtf8(am.dbm->lastError);
  EXPECT_NE(find(objs, L"tf", otTblFunc), nullptr);
  EXPECT_NE(find(objs, L"pr", otProc), nullptr);  // the server is 11 or later: the prokind variant ran
  ad.pobj[3] = find(objs, L"emp", otTable);
  ASSERT_NE(ad.pobj[3], nullptr);
  auto cols = level(ad, qtColumns);
  ASSERT_NE(cols, nullptr) << EncodeUtf8(am.dbm->lastError);
  EXPECT_EQ(cols->size(), 8u);
  ad.qType = qtJoins;
  // Joins are requested for emp, which has two foreign keys, so an empty level, index 1, would be
  // as wrong as a failed load.
  EXPECT_GT(am.CacheGetData(ad), 1) << EncodeUtf8(am.dbm->lastError);
}
