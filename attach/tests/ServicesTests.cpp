#include <gtest/gtest.h>

#include "attach/TargetServices.h"

namespace qv {

namespace {

TEST(WebSearch, ErrorCodeByDatabaseKind) {
    struct Case {
        TDbType db;
        const wchar_t* msg;
        const wchar_t* text;
    };
    const Case cases[] = {
        {dbOracle, L"ORA-00942: table or view does not exist", L"ORA-00942"},
        {dbOracle, L"no code here", L"no code here"},
        {dbSqlServer, L"Msg 208, Level 16, State 1, Line 1 Invalid object name 'x'.",
         L"\"Msg 208, Level 16, State 1\" \"SQL Server\""},
        {dbMySql, L"Error Code 1146, Table 'a.b' doesn't exist", L"MySQL error \"1146\""},
        {dbAccess, L"Code 3078, cannot find", L"\"Microsoft Access\" error \"3078\""},
        {dbPostgre, L"ERROR: relation does not exist State 42P01, Position 15", L"error \"42P01\" PostgreSQL"},
        {dbSqlite, L"SQL error State: HY000: no such table: t", L"error HY000 SQLite"},
        {dbSybASA, L"Code -141, State 42W33, Table not found",
         L"error \"-141\" State 42W33 \"Adaptive Server Anywhere\""},
        {dbDB2, L"SQL0204N  \"X\" is an undefined name.  SQLSTATE=42704", L"DB2 \"SQL0204N\" \"SQLSTATE=42704\""},
        {dbNetezza, L"anything", L"anything"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.msg)));
        EXPECT_EQ(WebSearchText(c.msg, c.db, L""), c.text);
    }
    EXPECT_EQ(WebSearchText(L"SQL0204N x SQLSTATE=42704", dbDB2, L"DB2 iSeries"),
              L"DB2 iSeries \"SQL0204N\" \"SQLSTATE=42704\"");
}

TEST(WebSearch, UrlFromTemplate) {
    EXPECT_EQ(WebSearchUrl(L"http://s/?q=%MSG%&l=%LANG%", L"ORA-1 a&b", L"en"), L"http://s/?q=ORA%2D1%20a%26b&l=en");
    // A template without %LANG% still works.
    EXPECT_EQ(WebSearchUrl(L"http://s/?q=%MSG%", L"x", L"de"), L"http://s/?q=x");
    EXPECT_NE(WebSearchUrl(L"", L"x", L"en").find(L"/search?q=x&lr=lang_en"), std::wstring::npos);
}

TEST(EditorStart, NoPasswordOrConnectionStringReachesTheCommandLine) {
    const std::wstring full =
        L"dbtype=9;dctype=0;connected=1;name=Demo DB;userpsw=c2VjcmV0;srvport=0;connstr=\"Pwd=x;Uid=y\";"
        L"custvals=k=v;authtype=0;server=;database=C:\\data\\demo.db;username=sa";
    EXPECT_EQ(ConnTextForCommandLine(full),
              L"dbtype=9;dctype=0;connected=1;name=Demo DB;srvport=0;authtype=0;server=;database=C:\\data\\demo.db;"
              L"username=sa");
    EXPECT_EQ(EditorOpenParams(L"dbtype=9;name=Demo;USERPSW=abc", L"C:\\t\\a.sql"),
              L"-c:\"dbtype=9;name=Demo\" \"C:\\t\\a.sql\"");
    EXPECT_EQ(EditorOpenParams(L"", L"a.sql"), L"\"a.sql\"");
    // A double quote would end the switch early: the file opens without the connection.
    EXPECT_EQ(EditorOpenParams(L"dbtype=9;name=\"x;y\"", L"a.sql"), L"\"a.sql\"");
}

} // namespace

} // namespace qv
