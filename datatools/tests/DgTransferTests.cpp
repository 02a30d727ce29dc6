// Data transfer between the real servers in blocks, the source queries' row limits, and the
// scripts of a transfer and of a generation (golden texts for the kinds that cannot run here).
#include <gtest/gtest.h>

#include <filesystem>

#include "db/OdbcDBM.h"
#include "foundation/MyFileIO.h"
#include "datatools/tests/DgServers.h"
#include "datatools/tests/Golden.h"

namespace qv {

namespace {

std::wstring TempName(const char* name) { return DecodeUtf8(testing::TempDir()) + DecodeUtf8(name); }

// A transfer table src -> dst with the columns (source name, source type, target type).
TdgTable& TransferTable(TdgProject& p, const std::wstring& src, const std::wstring& dst,
                        const std::vector<std::array<const wchar_t*, 3>>& cols) {
    TdgTable& t = *p.AddTable();
    t.objPath = src;
    t.name = dst;
    for (auto& c : cols) {
        TdgColumn& x = *t.AddColumn();
        x.name = c[0];
        x.SetType(c[1], dbPostgre);
        x.dst_column = c[0];
        x.dst_type = c[2];
        x.genType = gtData;
    }
    return t;
}

std::vector<std::wstring> Lines(const std::vector<std::wstring>& log, const std::wstring& part) {
    std::vector<std::wstring> out;
    for (auto& l : log)
        if (l.find(part) != std::wstring::npos) out.push_back(l);
    return out;
}

} // namespace

TEST(DgTransfer, SourceQueriesApplyTheLimitsAsGiven) {
    struct Case {
        TDbType db;
        int rowsToTransfer, rowCount, dtScope;
        const wchar_t* query;
    };
    const Case cases[] = {
        {dbPostgre, 0, 1000, 0, L"SELECT \"a\",\"b\" FROM \"s\".\"t\""},
        // A limit equal to the catalogue's estimate is still a limit, and a scope applies whatever
        // the estimate says (an empty estimate included).
        {dbPostgre, 1000, 1000, 0, L"SELECT \"a\",\"b\" FROM \"s\".\"t\" LIMIT 1000"},
        {dbPostgre, 0, 0, 500, L"SELECT \"a\",\"b\" FROM \"s\".\"t\" LIMIT 500"},
        {dbPostgre, 300, 1000, 500, L"SELECT \"a\",\"b\" FROM \"s\".\"t\" LIMIT 300"},
        {dbOracle, 10, 0, 0, L"SELECT \"a\",\"b\" FROM \"s\".\"t\" WHERE rownum <= 10"},
        {dbSqlServer, 10, 0, 0, L"SELECT TOP 10 [a],[b] FROM [s].[t]"},
        {dbDB2, 10, 0, 0, L"SELECT \"a\",\"b\" FROM \"s\".\"t\" FETCH FIRST 10 ROWS ONLY"},
        {dbSybASA, 10, 0, 0, L"SELECT TOP 10 \"a\",\"b\" FROM \"s\".\"t\" ORDER BY 1"},
        {dbMySql, 10, 0, 0, L"SELECT `a`,`b` FROM `s`.`t` LIMIT 10"},
        {dbAccess, 10, 0, 0, L"SELECT TOP 10 [a],[b] FROM [s].[t]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.query));
        TdgProject p;
        p.dtScope = c.dtScope;
        TdgTable& t = TransferTable(p, L"s.t", L"d.t", {{L"a", L"int", L"int"}, {L"b", L"int", L"int"}});
        TdgColumn& none = *t.AddColumn(); // no target column: left out and skipped from now on
        none.name = L"c";
        none.genType = gtData;
        t.rowsToTransfer = c.rowsToTransfer;
        t.rowCount = c.rowCount;
        EXPECT_EQ(p.BuildSourceQuery(c.db, t), c.query);
        EXPECT_EQ(none.genType, gtSkip);
        EXPECT_EQ(t.Items(1)->data_index, 1);
    }
}

TEST(DgTransfer, PostgreSqlToMariaDbToSqliteInBlocks) {
    auto pg = DgConnect(dbPostgre);
    auto my = DgConnect(dbMySql);
    auto lite = DgConnect(dbSqlite, "qv_transfer.db");
    DgTry(*pg, L"DROP TABLE public.qvdg_src");
    DgExec(*pg, L"CREATE TABLE public.qvdg_src (n bigint, t text, d timestamp, x numeric(10,2))");
    // Texts with tabs and line breaks travel whole.
    DgExec(*pg,
           L"INSERT INTO public.qvdg_src SELECT g, 'v' || g || E'\\t|\\n', TIMESTAMP '2024-01-01 10:00:00' + "
           L"g * INTERVAL '1 minute', g / 100.0 FROM generate_series(1, 25000) g");
    DgTry(*my, L"DROP TABLE qvtest.qvdg_dst");
    DgTry(*lite, L"DROP TABLE qvdg_dst");

    TdgProject p;
    p.createTbls = 2;
    p.errProcType = 1;
    TdgTable& t = TransferTable(p, L"public.qvdg_src", L"qvtest.qvdg_dst",
                                {{L"n", L"bigint", L"bigint"},
                                 {L"t", L"text", L"text"},
                                 {L"d", L"timestamp", L"datetime"},
                                 {L"x", L"numeric(10,2)", L"decimal(10,2)"}});
    t.rowCount = 25000;
    p.CheckTablesExist(*my, false);
    EXPECT_TRUE(t.invalid);
    std::vector<std::wstring> log;
    TdgProject::TRunArgs a;
    a.logProc = [&](const std::wstring& m, int) { log.push_back(m); };
    ASSERT_TRUE(p.MoveData(*pg, *my, a));
    EXPECT_EQ(DgCount(*my, L"qvtest.qvdg_dst"), 25000);
    EXPECT_EQ(DgValue(*my, L"SELECT SUM(n), SUM(x) FROM qvtest.qvdg_dst"), L"312512500\t3125125.00");
    EXPECT_EQ(DgValue(*my, L"SELECT COUNT(*) FROM qvtest.qvdg_dst WHERE t = CONCAT('v', n, CHAR(9), '|', CHAR(10))"),
              L"25000");
    EXPECT_EQ(DgValue(*my, L"SELECT d FROM qvtest.qvdg_dst WHERE n = 60"), L"2024-01-01 11:00:00");
    const auto fetched = Lines(log, L" fetched from table public.qvdg_src");
    ASSERT_EQ(fetched.size(), 3u);
    EXPECT_NE(fetched[0].find(L"10000 records"), std::wstring::npos);
    EXPECT_NE(fetched[1].find(L"20000 records"), std::wstring::npos);
    EXPECT_NE(fetched[2].find(L"25000 records"), std::wstring::npos);
    EXPECT_EQ(t.objPath, L"public.qvdg_src") << "the names swapped back";

    // On to SQLite, with a row limit.
    TdgProject q;
    q.createTbls = 2;
    TdgTable& u =
        TransferTable(q, L"qvtest.qvdg_dst", L"qvdg_dst",
                      {{L"n", L"bigint", L"integer"}, {L"t", L"text", L"text"}, {L"x", L"decimal(10,2)", L"real"}});
    u.rowsToTransfer = 12345;
    u.rowCount = 25000;
    q.CheckTablesExist(*lite, false);
    ASSERT_TRUE(q.MoveData(*my, *lite, a));
    EXPECT_EQ(DgCount(*lite, L"qvdg_dst"), 12345);
    EXPECT_EQ(DgValue(*lite, L"SELECT COUNT(*) FROM qvdg_dst WHERE t LIKE 'v%|' || char(10)"), L"12345");
    DgTry(*pg, L"DROP TABLE public.qvdg_src");
    DgTry(*my, L"DROP TABLE qvtest.qvdg_dst");
    DgTry(*lite, L"DROP TABLE qvdg_dst");
}

TEST(DgTransfer, ATransferScriptForEachKind) {
    auto pg = DgConnect(dbPostgre);
    DgTry(*pg, L"DROP TABLE public.qvdg_scr");
    DgExec(*pg, L"CREATE TABLE public.qvdg_scr (n bigint, t text)");
    DgExec(*pg, L"INSERT INTO public.qvdg_scr VALUES (1, 'it''s'), (2, NULL)");
    struct Case {
        TDbType db;
        const char* golden;
    };
    for (const Case& c : {Case{dbOracle, "transfer_oracle.sql"}, Case{dbSqlServer, "transfer_mssql.sql"},
                          Case{dbMySql, "transfer_mysql.sql"}}) {
        SCOPED_TRACE(c.golden);
        TdgProject p;
        p.createTbls = 2;
        p.codePage = 65001;
        TdgTable& t = TransferTable(p, L"public.qvdg_scr", L"dst.copy",
                                    {{L"n", L"bigint", L"bigint"}, {L"t", L"text", L"varchar(40)"}});
        t.truncate = true;
        TOdbcDBM target(c.db);
        target.ServerVsn = 0xB0000;
        const std::wstring file = TempName("qv_transfer.sql");
        ASSERT_TRUE(p.SaveMoveDataScript(file, *pg, target, {}));
        std::wstring text;
        ASSERT_TRUE(LoadFileText(file, text));
        ExpectGolden(c.golden, text);
        std::filesystem::remove(std::filesystem::path(file));
    }
    DgTry(*pg, L"DROP TABLE public.qvdg_scr");
}

TEST(DgTransfer, AGenerationScriptForEachKind) {
    for (auto [db, golden] : {std::pair{dbOracle, "generate_oracle.sql"}, std::pair{dbSqlServer, "generate_mssql.sql"},
                              std::pair{dbPostgre, "generate_pg.sql"}}) {
        SCOPED_TRACE(golden);
        TdgProject p;
        p.SetOption(L"seed", L"11");
        p.createTbls = 1;
        TdgTable& parent = *p.AddTable();
        parent.objPath = L"shop.parent";
        parent.rowCount = 3;
        TdgColumn& id = *parent.AddColumn();
        id.name = L"id";
        id.SetType(L"int", db);
        id.keys = L'P';
        id.genType = gtSequence;
        TdgColumn& name = *parent.AddColumn();
        name.name = L"name";
        name.SetType(L"varchar(12)", db);
        name.genType = gtRandom;
        name.randText = rtAlpha;
        name.vMin = L"4";
        name.vMax = L"8";
        name.prefix = L"o'";
        TdgTable& empty = *p.AddTable();
        empty.objPath = L"shop.empty";
        empty.rowCount = 0;
        empty.truncate = true;
        TdgColumn& e = *empty.AddColumn();
        e.name = L"e";
        e.SetType(L"int", db);
        e.genType = gtConst;
        e.vConst = L"1";
        p.Validate(db);
        TOdbcDBM dbm(db);
        dbm.ServerVsn = 0xB0000;
        const std::wstring file = TempName("qv_generate.sql");
        p.GenerateScript(file, dbm, true);
        std::wstring text;
        ASSERT_TRUE(LoadFileText(file, text));
        ExpectGolden(golden, text);
        EXPECT_FALSE(parent.HasData()) << "rows made only for the script go again";
        std::filesystem::remove(std::filesystem::path(file));
    }
}

} // namespace qv
