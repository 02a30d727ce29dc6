// Scripts run statement by statement on the real servers.
#include "DbTestEnv.h"
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"

#include <gtest/gtest.h>

namespace {

void RunScriptChecks(TDBManager& m) {
  int tables = 0;
  std::wstring cells;
  auto onResult = [&](std::unique_ptr<TTableData>& t) {
    ++tables;
    for (int r = 0; r < t->RowsCnt(); ++r) cells += t->GetCell(0, r) + L",";
    return false;
  };
  ASSERT_TRUE(ExecScript(m, L"drop table if exists qv_s;\ncreate table qv_s(id int, t varchar(10));\n"
                            L"insert into qv_s values (1, 'a;b');\ninsert into qv_s values (2, 'c');\n"
                            L"select id from qv_s order by id;", L";", onResult)) << EncodeUtf8(m.lastError);
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(cells, L"1,2,");
  EXPECT_TRUE(m.lastError.empty());
  // Every statement runs; the failures' errors are joined and the script fails.
  EXPECT_FALSE(ExecScript(m, L"select * from qv_missing_1;\ninsert into qv_s values (3, 'd');\nselect * from qv_missing_2",
                          L";", nullptr));
  EXPECT_NE(m.lastError.find(L"qv_missing_1"), std::wstring::npos) << EncodeUtf8(m.lastError);
  EXPECT_NE(m.lastError.find(L"\r\n"), std::wstring::npos);
  EXPECT_NE(m.lastError.find(L"qv_missing_2"), std::wstring::npos) << EncodeUtf8(m.lastError);
  bool ok = false;
  EXPECT_EQ(ExecQueryText(m, L"select count(*) from qv_s", &ok), L"3");
  EXPECT_TRUE(ok);
}

TEST(DbScript, PostgreSql) {
  TPGNative m{dbPostgre};
  ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
  RunScriptChecks(m);
}

TEST(DbScript, MariaDb) {
  TMySqlNative m{dbMySql};
  ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
  RunScriptChecks(m);
}

}  // namespace
