// The SQLite catalogue through the ODBC driver (scripts/servers.sh lists the "SQLite3" driver)
// against a database file made here: an attached schema whose name needs quoting, tables with
// keys and foreign keys, a view, indexes, a check, a trigger and a temporary table.
// Under Wine the driver is the machine's own, reached through Wine's odbc32: it opens Unix
// paths, which this program sees under drive Z:.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "foundation/MySysUtils.h"
#include "assist/cache/tests/FactoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace qv {

namespace {
namespace fs = std::filesystem;

// The bare name, Ot'her "db", as the cache gives it back; the SQL that makes the schema uses the
// quoted form built in SetUp. Having both kinds of quote in it tests quoting as a literal and as
// an identifier.
const wchar_t* const kOther = L"Ot'her \"db\"";

// Each test gets a new directory, database file, connection and cache. Level loads one level of
// the catalogue for a request, Find picks a row from it, and Reach chains the two from database to
// schema to object, so a test starts from a request whose parents are filled in. Expected values
// come from the statements in SetUp, so a change there has to be carried into the tables of cases
// below.
class SqliteLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
#ifdef _WIN32
        driverDir_ = "/tmp/qvc_sqlite_load_wine";
        dir_ = fs::path("Z:" + driverDir_);
#else
        dir_ = fs::temp_directory_path() / "qvc_sqlite_load";
        driverDir_ = dir_.string();
#endif
        // A file left by a run that was cut short would still hold dept and emp, and the CREATE
        // TABLE statements would fail on it.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbSqlite, queries_, view_));
        // The manager keeps the addresses of pref_ and view_, so both have to outlive it.
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        TDbConnInfo c;
        c.dbType = dbSqlite;
        c.dcType = dcOdbc;
        c.driver = L"SQLite3";
        // The driver opens this path itself, so it gets the driver's form of the directory, not
        // dir_.
        c.dbName = DecodeUtf8(driverDir_ + "/main.db");
        ASSERT_TRUE(Connected(*am, c));
        // As a quoted identifier the name is wrapped in double quotes and each inner one is
        // doubled, while the single quote stays as it is: Ot'her "db" becomes "Ot'her ""db""".
        const std::wstring other = L"\"Ot'her \"\"db\"\"\"";
        // Order matters: the ATTACH must come before the statements that name the attached schema.
        // SQLite puts the schema on the index name and leaves the table bare, as in items_dept ON
        // items, and a foreign key refers to a table of its own schema, so REFERENCES items needs
        // no qualifier.
        const std::wstring fixture[] = {
            L"CREATE TABLE dept (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, name VARCHAR(40))",
            L"CREATE TABLE emp (id INTEGER NOT NULL, dept_id INTEGER REFERENCES dept(id), boss_id INTEGER, "
            L"salary NUMERIC(10,2), photo BLOB, CONSTRAINT emp_pk PRIMARY KEY (id), "
            L"CONSTRAINT emp_boss FOREIGN KEY (boss_id) REFERENCES emp(id), CHECK (salary >= 0))",
            L"CREATE INDEX emp_sal ON emp (salary DESC, dept_id)",
            L"CREATE VIEW v_emp AS SELECT id, salary FROM emp",
            L"CREATE TRIGGER emp_trg AFTER INSERT ON emp BEGIN SELECT 1; END",
            L"ATTACH DATABASE '" + DecodeUtf8(driverDir_ + "/other.db") + L"' AS " + other,
            L"CREATE TABLE " + other + L".items (code TEXT PRIMARY KEY, dept INTEGER, qty INTEGER DEFAULT 0)",
            L"CREATE INDEX " + other + L".items_dept ON items (dept)",
            L"CREATE TABLE " + other + L".lines (item TEXT REFERENCES items(code), n INTEGER NOT NULL)",
            L"CREATE TEMP TABLE scratch (a INT)",
        };
        ASSERT_TRUE(Executed(*am, fixture));
        // Emptied after the fixture has run, so nothing cached before these tables existed can
        // answer a test.
        am->cache->Clear(true);
    }
    // The manager goes first because it holds the connection: Windows does not normally delete a
    // file that is still open. GoogleTest calls this after a failed SetUp too, when am may still
    // be null, and reset accepts that.
    void TearDown() override {
        am.reset();
        fs::remove_all(dir_);
    }

    // Loads the children of the deepest parent set in the request and leaves qType changed in it.
    // List ids start above 1, so 0 and 1 both come back as null. The result points into the cache
    // and is not a copy.
    TCacheObjArr* Level(TAssistData& ad, TQueryType qt) {
        ad.qType = qt;
        int id = am->CacheGetData(ad);
        return id > 1 ? &am->cache->obj[size_t(id)] : nullptr;
    }
    // Takes a null list, so a level that failed to load turns into a plain "not found" in Reach.
    // The match is exact, case included, and the row stays owned by the cache.
    static PCacheObject Find(TCacheObjArr* arr, const std::wstring& name) {
        if (arr)
            for (auto& o : *arr)
                if (o.name() == name) return &o;
        return nullptr;
    }
    // The request down to one object of a schema; false when a level is missing.
    bool Reach(TAssistData& ad, const std::wstring& schema, const std::wstring& object) {
        // SQLite has no databases above its schemas, so the cache holds a placeholder row named
        // noDB. Slots 1, 2 and 3 are database, schema and object, and each must be set before the
        // next level is asked for. On failure the slots already found stay filled.
        ad.pobj[1] = Find(Level(ad, qtDatabases), L"noDB");
        if (!ad.pobj[1]) return false;
        ad.pobj[2] = Find(Level(ad, qtSchemas), schema);
        if (!ad.pobj[2]) return false;
        ad.pobj[3] = Find(Level(ad, qtObjects), object);
        return ad.pobj[3] != nullptr;
    }

    fs::path dir_;          // as this program names it
    std::string driverDir_; // as the driver names it
    std::vector<std::unique_ptr<TQueryPref>> queries_;
    std::vector<TQueryPref*> view_;
    TAssistPref pref_{nullptr};
    // Declared last so that it is destroyed first, before the preferences and the query list it
    // points to.
    std::unique_ptr<TAssistManager> am;
};

} // namespace

TEST_F(SqliteLoad, SchemasAndObjectsOfEverySchema) {
    TAssistData ad;
    ad.pobj[1] = Find(Level(ad, qtDatabases), L"noDB");
    ASSERT_NE(ad.pobj[1], nullptr);
    TCacheObjArr* schemas = Level(ad, qtSchemas);
    ASSERT_NE(schemas, nullptr) << EncodeUtf8(am->dbm->lastError);
    // The attached schema has to come back under its bare name, without the quotes its SQL needed.
    for (const wchar_t* s : {L"main", L"temp", kOther}) EXPECT_NE(Find(schemas, s), nullptr) << EncodeUtf8(s);

    struct Obj {
        const wchar_t* schema;
        const wchar_t* name;
        TObjType t;
    };
    const Obj objs[] = {{L"main", L"dept", otTable}, {L"main", L"emp", otTable},  {L"main", L"v_emp", otView},
                        {kOther, L"items", otTable}, {kOther, L"lines", otTable}, {L"temp", L"scratch", otTable}};
    for (const Obj& o : objs) {
        SCOPED_TRACE(EncodeUtf8(std::wstring(o.schema) + L"." + o.name));
        TAssistData r;
        ASSERT_TRUE(Reach(r, o.schema, o.name)) << EncodeUtf8(am->dbm->lastError);
        EXPECT_EQ(r.pobj[3]->OType(), o.t);
    }
    // Indexes are table sub-objects, not objects of the schema.
    TAssistData r;
    // The loop above has already reached both schemas, so false here can only mean that the index
    // is not among the objects.
    EXPECT_FALSE(Reach(r, L"main", L"emp_sal"));
    EXPECT_FALSE(Reach(r, kOther, L"items_dept"));
}

TEST_F(SqliteLoad, ColumnsWithKeysAndJoinsBothWays) {
    struct Col {
        const wchar_t* name;
        const wchar_t* type;
        // Nullability is Y or N; the key is P for primary, F for foreign and a blank for neither.
        char isnull, key;
    };
    struct Case {
        const wchar_t* schema;
        const wchar_t* table;
        std::vector<Col> cols;
    };
    // Types are expected as declared, length and scale included. The view's id shows Y and a blank
    // although emp.id is a NOT NULL primary key, because a view column takes over the type but not
    // the constraints.
    const Case cases[] = {
        {L"main",
         L"emp",
         {{L"id", L"INTEGER", 'N', 'P'},
          {L"dept_id", L"INTEGER", 'Y', 'F'},
          {L"boss_id", L"INTEGER", 'Y', 'F'},
          {L"salary", L"NUMERIC(10,2)", 'Y', ' '},
          {L"photo", L"BLOB", 'Y', ' '}}},
        {L"main", L"v_emp", {{L"id", L"INTEGER", 'Y', ' '}, {L"salary", L"NUMERIC(10,2)", 'Y', ' '}}},
        {kOther, L"lines", {{L"item", L"TEXT", 'Y', 'F'}, {L"n", L"INTEGER", 'N', ' '}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(std::wstring(c.schema) + L"." + c.table));
        TAssistData ad;
        ASSERT_TRUE(Reach(ad, c.schema, c.table));
        TCacheObjArr* cols = Level(ad, qtColumns);
        ASSERT_NE(cols, nullptr) << EncodeUtf8(am->dbm->lastError);
        // Fatal on purpose: the loop below indexes the expected columns by the position of the
        // loaded ones.
        ASSERT_EQ(cols->size(), c.cols.size());
        for (size_t i = 0; i < cols->size(); ++i) {
            SCOPED_TRACE(i);
            TCacheRaw* r = (*cols)[i].raw;
            EXPECT_EQ(Str16(r->col_name, 64), c.cols[i].name);
            EXPECT_EQ(Str16(r->col_type, 60), c.cols[i].type);
            EXPECT_EQ(r->col_isnull, c.cols[i].isnull);
            EXPECT_EQ(r->col_key, c.cols[i].key);
        }
        // Loaded once: asking again reads memory.
        size_t raws = am->cache->raw.size();
        // The table's row keeps the id of its column list, so a second request must return this id
        // and add no raw rows.
        int id = ad.pobj[3]->subId;
        ad.qType = qtColumns;
        EXPECT_EQ(am->CacheGetData(ad), id);
        EXPECT_EQ(am->cache->raw.size(), raws);
    }

    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"main", L"emp"));
    TCacheObjArr* joins = Level(ad, qtJoins);
    ASSERT_NE(joins, nullptr);
    std::vector<std::wstring> got;
    // Joins have two levels: one row per related table, whose subId leads to the column pairs. F
    // marks a key of this table and P a key elsewhere that points at it. The self-reference
    // boss_id to id therefore appears twice, as emp.id=boss_id F and as emp.boss_id=id P, so two
    // foreign keys give three lines.
    for (auto& j : *joins)
        for (auto& k : am->cache->obj[j.subId])
            got.push_back(j.join_reftbl() + L"." + k.join_refcol() + L"=" + k.join_col() + L" " + k.GetJoinDir());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::wstring>{L"dept.id=dept_id F", L"emp.boss_id=id P", L"emp.id=boss_id F"}))
        << EncodeUtf8(got.empty() ? L"" : got[0]);

    // dept has no foreign key of its own, so its single join is the one from emp seen from the
    // other end.
    TAssistData d;
    ASSERT_TRUE(Reach(d, L"main", L"dept"));
    TCacheObjArr* dj = Level(d, qtJoins);
    ASSERT_NE(dj, nullptr);
    ASSERT_EQ(dj->size(), 1u);
    EXPECT_EQ((*dj)[0].join_reftbl(), L"emp");
    EXPECT_EQ((*dj)[0].join_refsch(), L"main");

    // The same in the attached schema: the related table must be reported there, under the bare
    // schema name, and not in main.
    TAssistData o;
    ASSERT_TRUE(Reach(o, kOther, L"items"));
    TCacheObjArr* oj = Level(o, qtJoins);
    ASSERT_NE(oj, nullptr);
    ASSERT_EQ(oj->size(), 1u);
    EXPECT_EQ((*oj)[0].join_reftbl(), L"lines");
    EXPECT_EQ((*oj)[0].join_refsch(), kOther);
}

TEST_F(SqliteLoad, TableSubObjectsFromTheTablesOwnSchema) {
    struct Sub {
        const wchar_t* name;
        const wchar_t* typ;
        const wchar_t* cols;
    };
    struct Case {
        const wchar_t* schema;
        const wchar_t* table;
        std::vector<Sub> subs;
    };
    // Constraints without a name are listed under their column, such as dept_id, code and qty, or
    // under a number, as Check1. Only items has an automatic index: its TEXT key needs one, while
    // an INTEGER PRIMARY KEY such as emp.id is the rowid itself and gets none.
    const Case cases[] = {
        {L"main",
         L"emp",
         {{L"emp_pk", L"P", L"id"},
          {L"emp_boss", L"F", L"boss_id"},
          {L"dept_id", L"F", L"dept_id"},
          {L"Check1", L"C", L""},
          {L"emp_sal", L"I", L"salary DESC,dept_id"},
          {L"emp_trg", L"T", L""}}},
        {kOther,
         L"items",
         {{L"code", L"P", L"code"},
          {L"qty", L"D", L"qty"},
          {L"sqlite_autoindex_items_1", L"I", L"code"},
          {L"items_dept", L"I", L"dept"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(std::wstring(c.schema) + L"." + c.table));
        TAssistData ad;
        ASSERT_TRUE(Reach(ad, c.schema, c.table));
        TTableObjList* list = am->LoadTableObjects(ad);
        ASSERT_NE(list, nullptr);
        std::vector<std::wstring> got, want;
        // Each sub-object becomes one string, for example emp_sal/I/salary DESC,dept_id. Both
        // sides are sorted, so the order of the list is not part of the test.
        for (auto& s : *list) got.push_back(s->name + L"/" + s->typ + L"/" + s->colInfo);
        for (const Sub& s : c.subs) want.push_back(std::wstring(s.name) + L"/" + s.typ + L"/" + s.cols);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        std::wstring all;
        for (auto& g : got) all += g + L"; ";
        EXPECT_EQ(got, want) << EncodeUtf8(all);
        EXPECT_EQ(am->LoadTableObjects(ad), list); // kept with the table
    }
}

// The catalogue-interface route (MS Access's factory texts are "#USE CATALOG API;") through a
// real driver: the SQLite driver's catalogue functions answer for the same file.
TEST_F(SqliteLoad, CatalogueInterfaceObjectsColumnsAndBothJoinDirections) {
    // A second manager with its own preferences: the Access type selects the catalogue-interface
    // texts, while the driver and the file stay those of SQLite. Its connection is separate from
    // the fixture's, so the attached schema and the temporary table do not exist in it.
    TAssistPref pref(nullptr);
    pref.dbType = dbAccess;
    std::vector<TQueryPref*> view;
    BindFactoryQueries(pref, queries_, view);
    ASSERT_NE(pref.query[qtColumns], nullptr);
    TAssistManager cat(&pref);
    cat.queryList = &view;
    TDbConnInfo c;
    c.dbType = dbAccess;
    c.dcType = dcOdbc;
    c.driver = L"SQLite3";
    c.dbName = DecodeUtf8(driverDir_ + "/main.db");
    ASSERT_TRUE(Connected(cat, c));
    cat.cache->Clear(true);

    // The levels are walked by hand because Level and Reach work on the fixture's manager, not on
    // this one.
    TAssistData ad;
    ad.qType = qtDatabases;
    int dbs = cat.CacheGetData(ad);
    ASSERT_GT(dbs, 1);
    // The first row is taken here and for the schema below, whatever its name, since this route
    // need not name them as the SQLite queries do.
    ad.pobj[1] = &cat.cache->obj[size_t(dbs)][0];
    ad.qType = qtSchemas;
    int sch = cat.CacheGetData(ad);
    ASSERT_GT(sch, 1);
    ad.pobj[2] = &cat.cache->obj[size_t(sch)][0];
    ad.qType = qtObjects;
    int objs = cat.CacheGetData(ad);
    ASSERT_GT(objs, 1) << EncodeUtf8(cat.dbm->lastError);
    TCacheObjArr* arr = &cat.cache->obj[size_t(objs)];
    PCacheObject emp = Find(arr, L"emp");
    ASSERT_NE(emp, nullptr);
    EXPECT_EQ(emp->OType(), otTable);
    ASSERT_NE(Find(arr, L"v_emp"), nullptr);
    EXPECT_EQ(Find(arr, L"v_emp")->OType(), otView);

    // Columns: NULL sizes and radixes need the indicator; nullability comes from IS_NULLABLE.
    TAssistData col = ad;
    col.pobj[3] = emp;
    col.qType = qtColumns;
    int cols = cat.CacheGetData(col);
    ASSERT_GT(cols, 1) << EncodeUtf8(cat.dbm->lastError);
    auto& ca = cat.cache->obj[size_t(cols)];
    ASSERT_EQ(ca.size(), 5u);
    EXPECT_EQ(Str16(ca[0].raw->col_name, 64), L"id");
    EXPECT_EQ(ca[0].raw->col_isnull, 'N');
    EXPECT_EQ(Str16(ca[4].raw->col_name, 64), L"photo");
    EXPECT_EQ(ca[4].raw->col_isnull, 'Y');
    EXPECT_EQ(ca[4].raw->objId, 0);

    // emp's own keys (to dept, and to itself) fill less than a round; the keys pointing at emp follow.
    TAssistData j = col;
    j.qType = qtJoins;
    int joins = cat.CacheGetData(j);
    ASSERT_GT(joins, 1) << EncodeUtf8(cat.dbm->lastError);
    std::vector<std::wstring> tables;
    std::wstring dirs;
    for (auto& g : cat.cache->obj[size_t(joins)]) {
        tables.push_back(g.join_reftbl());
        // A group whose key columns were not loaded has no list to walk, so it adds its table name
        // but no direction.
        if (g.subId > 1)
            for (auto& k : cat.cache->obj[g.subId]) dirs += k.GetJoinDir();
    }
    EXPECT_NE(std::find(tables.begin(), tables.end(), L"dept"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), L"emp"), tables.end());
    EXPECT_NE(dirs.find(L'F'), std::wstring::npos) << EncodeUtf8(dirs);
    EXPECT_NE(dirs.find(L'P'), std::wstring::npos) << EncodeUtf8(dirs);
}

// Object DDL: the DDL query for the schemas of the file, the built-in method for the temp schema;
// the database switch has nothing to do.
TEST_F(SqliteLoad, ObjectDdlFromTheMasterTables) {
    struct Case {
        const wchar_t* schema;
        const wchar_t* object;
        const wchar_t* ddl;
    };
    // The text is what SQLite stores, not what the fixture ran: the schema qualifier is gone from
    // items, and CREATE TEMP TABLE scratch comes back as CREATE TABLE scratch. The trigger is
    // reached as an object of its schema, although it is also listed under its table.
    const Case cases[] = {
        {L"main", L"v_emp", L"CREATE VIEW v_emp AS SELECT id, salary FROM emp"},
        {L"main", L"emp_trg", L"CREATE TRIGGER emp_trg AFTER INSERT ON emp BEGIN SELECT 1; END"},
        {kOther, L"items", L"CREATE TABLE items (code TEXT PRIMARY KEY, dept INTEGER, qty INTEGER DEFAULT 0)"},
        {L"temp", L"scratch", L"CREATE TABLE scratch (a INT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.object));
        TAssistData ad;
        ASSERT_TRUE(Reach(ad, c.schema, c.object));
        std::wstring err;
        EXPECT_EQ(am->GetObjectDDL(ad, &err, false, false, 0), c.ddl)
            << EncodeUtf8(err) << EncodeUtf8(am->dbm->stmt_txt);
    }
    // The DDL view's page: the object's name and kind over its DDL.
    TAssistData view;
    ASSERT_TRUE(Reach(view, L"main", L"v_emp"));
    const TAssistManager::TDdlPage page = am->ObjectDdlPage(view);
    EXPECT_EQ(page.caption, L"v_emp");
    EXPECT_EQ(page.kind, otView);
    EXPECT_EQ(page.text, L"CREATE VIEW v_emp AS SELECT id, salary FROM emp");
    // Only the built-in method: it knows the temp schema alone.
    pref_.ddlUtility = L"*";
    // emp lies in main, which the built-in method does not cover, and the asterisk rules out the
    // DDL query, so the result is empty and the reason names the option to look at.
    TAssistData ad;
    ASSERT_TRUE(Reach(ad, L"main", L"emp"));
    std::wstring err;
    EXPECT_EQ(am->GetObjectDDL(ad, &err, false, false, 0), L"");
    EXPECT_NE(err.find(L"Check the \"DDL Extraction Utility\" value"), std::wstring::npos);
    const TAssistManager::TDdlPage none = am->ObjectDdlPage(ad);
    // The page asks for the DDL again and must arrive at the same reason, wrapped in a block
    // comment so that the text is still valid SQL.
    EXPECT_EQ(none.text, L"/*\r\n" + err + L"\r\n*/") << "the reason instead of the code";
    EXPECT_EQ(none.caption, L"emp");
    pref_.ddlUtility.clear();
    // No database or schema here is called other, yet the switch reports success.
    EXPECT_TRUE(am->changeDb(L"other", true, false));
}

} // namespace qv

namespace qv {

TEST_F(SqliteLoad, ShowInfoCountsColumnsIndexesAndTriggersInTheObjectsOwnSchema) {
    struct Case {
        const wchar_t* schema;
        const wchar_t* object;
        const wchar_t* text;
        size_t columns;
    };
    // The index counts follow from the keys: emp has only emp_sal, while items has items_dept and
    // the automatic index of its TEXT key. The text has no line end after its last row.
    const Case cases[] = {
        {L"main", L"emp", L"*Table*\r\nSchema\tmain\r\nColumns\t5\r\nIndexes\t1\r\nTriggers\t1", 5},
        {L"main", L"v_emp", L"*View*\r\nSchema\tmain\r\nColumns\t2\r\nIndexes\t0\r\nTriggers\t0", 2},
        // A schema name with quotes of both kinds goes in quoted, as literal and as name.
        {kOther, L"items", L"*Table*\r\nSchema\tOt'her \"db\"\r\nColumns\t3\r\nIndexes\t2\r\nTriggers\t0", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.object));
        TAssistData ad;
        ASSERT_TRUE(Reach(ad, c.schema, c.object));
        const TAssistManager::TInfoPage page = am->ObjectInfoPage(ad);
        EXPECT_TRUE(page.found) << EncodeUtf8(am->dbm->lastError) << EncodeUtf8(am->dbm->stmt_txt);
        EXPECT_EQ(page.text, c.text);
        // The column list is filled apart from the text, so its size is checked as well as the
        // number printed in the page.
        EXPECT_EQ(page.columns.size(), c.columns);
    }
}

} // namespace qv
