// The list and its inserted text on catalogues loaded from the real PostgreSQL and MariaDB test
// servers (scripts/servers.sh; source build/servers/env.sh): the rows a FROM request gets, the
// joins the foreign keys give in both directions, quoting, the INSERT template and sequences,
// each composed text run on the server it came from. A missing server fails, nothing skips.
#include <gtest/gtest.h>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/list/AssistList.h"
#include "assist/list/SelText.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/MySysUtils.h"
#include "assist/cache/tests/FactoryManager.h"

namespace qv {

namespace {

struct TKind {
    const char* name;
    TDbType db;
    TDbConnInfo (*conn)();
    std::vector<std::wstring> fixture;
    std::wstring schema, dept, emp, odd, oddQuoted, seq;
};

std::vector<TKind> Kinds() {
    return {
        {"PostgreSQL",
         dbPostgre,
         PgConnInfo,
         {L"DROP SCHEMA IF EXISTS ql_list CASCADE", L"CREATE SCHEMA ql_list", L"SET search_path = ql_list",
          L"CREATE TABLE dept (id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text)",
          L"CREATE TABLE emp (id int PRIMARY KEY, dept_id int REFERENCES dept(id), \"Note\" text)",
          L"CREATE TABLE \"OrderLines\" (n int)", L"CREATE SEQUENCE seq_a"},
         L"ql_list",
         L"dept",
         L"emp",
         L"OrderLines",
         L"\"OrderLines\"",
         L"seq_a"},
        {"MariaDB",
         dbMySql,
         MyConnInfo,
         {L"DROP TABLE IF EXISTS ql_emp", L"DROP TABLE IF EXISTS ql_dept", L"DROP TABLE IF EXISTS `ql_order#lines`",
          L"CREATE TABLE ql_dept (id int AUTO_INCREMENT PRIMARY KEY, name varchar(20)) ENGINE=InnoDB",
          L"CREATE TABLE ql_emp (id int PRIMARY KEY, dept_id int, Note text, FOREIGN KEY (dept_id) REFERENCES "
          L"ql_dept(id)) "
          L"ENGINE=InnoDB",
          L"CREATE TABLE `ql_order#lines` (n int)"},
         L"",
         L"ql_dept",
         L"ql_emp",
         L"ql_order#lines",
         L"`ql_order#lines`",
         L""},
    };
}

class RealCatalog : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        k = Kinds()[size_t(GetParam())];
        pref.addAlias = 1;
        pref.ignoreNamePref = L"TBL_,QL_"; // the MariaDB tables' prefix stays out of their aliases
        ASSERT_TRUE(LoadFactoryQueriesFor(pref, k.db, queries, view));
        am = std::make_unique<TAssistManager>(&pref);
        am->queryList = &view;
        ASSERT_TRUE(Connected(*am, k.conn()));
        for (auto& s : k.fixture) ASSERT_TRUE(am->dbm->ExecNonQuery(s)) << EncodeUtf8(s + L": " + am->dbm->lastError);
        am->cache->Clear(true);
        // Down to the objects of the fixture's schema.
        ad.dbType = k.db;
        ad.qType = qtDatabases;
        int dbs = am->CacheGetData(ad);
        ASSERT_GT(dbs, 1) << EncodeUtf8(am->dbm->lastError);
        ad.pobj[1] = k.db == dbPostgre ? am->cache->FindObjIn(dbs, PgConnInfo().dbName, ObjBit(otDatabase))
                                       : &am->cache->obj[size_t(dbs)][0];
        ASSERT_NE(ad.pobj[1], nullptr);
        ad.qType = qtSchemas;
        int sch = am->CacheGetData(ad);
        ASSERT_GT(sch, 1) << EncodeUtf8(am->dbm->lastError);
        schemaName = k.db == dbPostgre ? k.schema : MyConnInfo().dbName;
        ad.pobj[2] = am->cache->FindObjIn(sch, schemaName, ObjBit(otSchema));
        ASSERT_NE(ad.pobj[2], nullptr);
        ad.qType = qtObjects;
        objs = am->CacheGetData(ad);
        ASSERT_GT(objs, 1) << EncodeUtf8(am->dbm->lastError);
        text.pref = &pref;
        text.dbType = k.db;
        text.ctx = ctxJoin;
    }
    // A level of a named object of the schema.
    int Level(const std::wstring& name, TQueryType qt, PCacheObject* obj = nullptr) {
        TAssistData r = ad;
        r.pobj[3] = am->cache->FindObjIn(objs, name, ObjBit(otTable));
        if (obj) *obj = r.pobj[3];
        if (!r.pobj[3]) return 0;
        r.qType = qt;
        return am->CacheGetData(r);
    }
    // The join text for a table's first join suggestion to `to`.
    std::wstring Join(const std::wstring& from, const std::wstring& alias, const std::wstring& to) {
        int j = Level(from, qtJoins);
        if (j < 2) return L"(no joins: " + am->dbm->lastError + L")";
        for (auto& sug : am->cache->obj[size_t(j)]) {
            if (sug.join_reftbl() != to) continue;
            std::vector<PCacheObject> pairs;
            for (auto& p : am->cache->obj[sug.subId]) pairs.push_back(&p);
            return text.JoinText(pairs, alias, schemaName, L"", true);
        }
        return L"(no join to " + to + L")";
    }
    bool Run(const std::wstring& sql) { return am->dbm->ExecNonQuery(sql); }

    TKind k;
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    TAssistPref pref{nullptr};
    std::unique_ptr<TAssistManager> am;
    TAssistData ad;
    std::wstring schemaName;
    int objs = 0;
    TSelText text;
};

} // namespace

TEST_P(RealCatalog, FromListRowsAndFilter) {
    TAssistListModel list;
    list.cache = am->cache;
    list.aPref = &pref;
    pref.historyCtx = 0;
    list.aData = ad;
    list.aData.ctxType = ctxFrom;
    ASSERT_TRUE(list.MapInit());
    list.SetFilter(k.dept.substr(0, k.dept.size() - 2).c_str()); // "de" / "ql_de"
    ASSERT_EQ(list.dataLen, 1);
    EXPECT_EQ(list.RowObject(0)->name(), k.dept);
    pref.flt_Style = 1;
    list.Clear();
    ASSERT_TRUE(list.MapInit());
    list.SetFilter(L"lines");
    ASSERT_EQ(list.dataLen, 1);
    EXPECT_EQ(list.RowObject(0)->name(), k.odd);
}

TEST_P(RealCatalog, JoinsFromForeignKeysBothWaysRunOnTheServer) {
    const std::wstring toDept = Join(k.emp, L"e", k.dept);
    EXPECT_EQ(toDept, k.dept + L" d\r\n    ON d.id = e.dept_id");
    EXPECT_TRUE(Run(L"SELECT * FROM " + k.emp + L" e JOIN " + toDept)) << EncodeUtf8(am->dbm->lastError);
    const std::wstring toEmp = Join(k.dept, L"d", k.emp);
    EXPECT_EQ(toEmp, k.emp + L" e\r\n    ON e.dept_id = d.id");
    EXPECT_TRUE(Run(L"SELECT * FROM " + k.dept + L" d JOIN " + toEmp)) << EncodeUtf8(am->dbm->lastError);
}

TEST_P(RealCatalog, QuotedNamesTemplatesAndSequencesRunOnTheServer) {
    const std::wstring q = text.PanQuoteName(k.odd, 1);
    EXPECT_EQ(q, k.oddQuoted);
    EXPECT_TRUE(Run(L"SELECT * FROM " + q)) << EncodeUtf8(am->dbm->lastError);
    // The INSERT template of the table's real columns, its placeholders given values.
    PCacheObject dept = nullptr;
    int cols = Level(k.dept, qtColumns, &dept);
    ASSERT_GT(cols, 1) << EncodeUtf8(am->dbm->lastError);
    std::vector<PCacheObject> rows;
    for (auto& c : am->cache->obj[size_t(cols)]) rows.push_back(&c);
    text.ctx = ctxInsert;
    std::wstring tpl;
    ASSERT_TRUE(text.ExpandSelStr(otTable, k.dept, rows, L"", tpl));
    for (auto [ph, v] : {std::pair{L"/*{ id }*/", L"7"}, std::pair{L"/*{ name }*/", L"'x'"}})
        if (size_t p = tpl.find(ph); p != std::wstring::npos) tpl.replace(p, wcslen(ph), v);
    EXPECT_EQ(tpl.find(L"/*{"), std::wstring::npos) << EncodeUtf8(tpl);
    if (k.db == dbPostgre)
        EXPECT_NE(tpl.find(L"-- id -- this column value is auto-generated"), std::wstring::npos) << EncodeUtf8(tpl);
    EXPECT_TRUE(Run(L"INSERT INTO " + tpl)) << EncodeUtf8(tpl + L": " + am->dbm->lastError);
    if (!k.seq.empty()) EXPECT_TRUE(Run(L"SELECT " + text.SequenceText(k.seq))) << EncodeUtf8(am->dbm->lastError);
}

INSTANTIATE_TEST_SUITE_P(Servers, RealCatalog, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& i) {
    return std::string(Kinds()[size_t(i.param)].name);
});

} // namespace qv
