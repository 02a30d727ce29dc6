// The factory query files: every kind they name, captions, version variants, bad names refused.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"

#include <gtest/gtest.h>

TEST(FactoryQueries, EveryFileBecomesAQueryOfItsKind) {
  std::vector<std::unique_ptr<TQueryPref>> qs;
  std::wstring err;
  ASSERT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, qs, err)) << std::string(err.begin(), err.end());
  struct Need { TDbType db; TQueryType qt; };
  const Need needs[] = {{dbPostgre, qtDatabases}, {dbPostgre, qtSchemas}, {dbPostgre, qtObjects}, {dbPostgre, qtColumns},
                        {dbPostgre, qtArgs}, {dbPostgre, qtJoins}, {dbPostgre, qtContext}, {dbPostgre, qtObjType},
                        {dbMySql, qtSchemas}, {dbMySql, qtObjects}, {dbMySql, qtColumns}, {dbMySql, qtArgs},
                        {dbMySql, qtJoins}, {dbMySql, qtContext}, {dbSqlite, qtObjects}, {dbSqlite, qtContext},
                        {dbSqlServer, qtObjects}, {dbSqlServer, qtColumns}, {dbSqlServer, qtSynonym}, {dbOracle, qtObjects}};
  for (const Need& n : needs) {
    SCOPED_TRACE(testing::Message() << int(n.db) << "/" << int(n.qt));
    int found = 0;
    for (auto& q : qs)
      if (q->dbType == n.db && q->queryType == n.qt && !q->queryText.empty()) ++found;
    EXPECT_GE(found, 1);
  }
  int pgObjects = 0;
  for (auto& q : qs)
    if (q->dbType == dbPostgre && q->queryType == qtObjects) {
      ++pgObjects;
      EXPECT_EQ(q->Caption(), L"PostgreSQL Objects");
      EXPECT_TRUE(q->minVer == 0 || q->minVer == 11u << 16);
    }
  EXPECT_EQ(pgObjects, 2);
  // Every SQL Server query but the databases one reads the database the request names.
  for (auto& q : qs)
    if (q->dbType == dbSqlServer && q->queryType != qtDatabases && q->queryType != qtContext && q->queryType != qtSessionId) {
      EXPECT_NE(q->queryText.find(L"/*db.*/"), std::wstring::npos) << int(q->queryType);
    }
  TAssistPref pref(nullptr);
  pref.dbType = dbPostgre;
  std::vector<TQueryPref*> view;
  BindFactoryQueries(pref, qs, view);
  ASSERT_NE(pref.query[qtObjects], nullptr);
  EXPECT_EQ(pref.query[qtObjects]->minVer, 0u);
  EXPECT_EQ(pref.query[qtSynonym], nullptr);
  EXPECT_EQ(view.size(), qs.size());
}

TEST(FactoryQueries, AFileOutsideTheSchemeIsRefusedWhole) {
  std::vector<std::unique_ptr<TQueryPref>> qs;
  std::wstring err;
  EXPECT_FALSE(LoadFactoryQueries(QV_TEST_DATA_DIR "/badqueries", qs, err));
  EXPECT_NE(err.find(L"qtNoSuchKind"), std::wstring::npos);
  EXPECT_TRUE(qs.empty());
}

TEST(FactoryQueries, GreenplumSharesEveryPostgreSqlTextAndRedshiftHasNone) {
  std::vector<std::unique_ptr<TQueryPref>> qs;
  std::wstring err;
  ASSERT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, qs, err)) << std::string(err.begin(), err.end());
  int pg = 0, gp = 0;
  for (auto& q : qs) {
    EXPECT_NE(q->dbType, dbRedshift);
    if (q->dbType == dbGreenplum) ++gp;
    if (q->dbType != dbPostgre) continue;
    ++pg;
    SCOPED_TRACE(testing::Message() << int(q->queryType) << " minVer " << q->minVer);
    int twins = 0;
    for (auto& g : qs)
      if (g->dbType == dbGreenplum && g->queryType == q->queryType && g->minVer == q->minVer) {
        ++twins;
        EXPECT_EQ(g->queryText, q->queryText);
        EXPECT_EQ(g->Caption().substr(0, 10), L"Greenplum ");
      }
    EXPECT_EQ(twins, 1);
  }
  EXPECT_GT(pg, 0);
  EXPECT_EQ(gp, pg);
  TAssistPref pref(nullptr);
  pref.dbType = dbGreenplum;
  std::vector<TQueryPref*> view;
  BindFactoryQueries(pref, qs, view);
  ASSERT_NE(pref.query[qtObjects], nullptr);
  EXPECT_EQ(pref.query[qtObjects]->dbType, dbGreenplum);
  EXPECT_EQ(pref.query[qtObjects]->minVer, 0u);
}
