// Target statements per database kind (golden texts), names and types that cannot change what a
// statement does, and the insert data of a table's rows.
#include <gtest/gtest.h>

#include "datatools/DgProject.h"
#include "datatools/tests/Golden.h"

namespace qv {

namespace {

// orders(id P, customer F -> customers.id, code U, note skipped, total) with a master.
struct TOrders {
    TdgProject p;
    TdgTable* customers;
    TdgTable* orders;
    TOrders(const wchar_t* schema = L"shop") {
        customers = p.AddTable();
        customers->objPath = std::wstring(schema) + L".customers";
        TdgColumn& cid = *customers->AddColumn();
        cid.name = L"id";
        cid.datatype = L"integer";
        cid.keys = L'P';
        cid.genType = gtSequence;
        orders = p.AddTable();
        orders->objPath = std::wstring(schema) + L".orders";
        orders->master = customers;
        struct {
            const wchar_t* name;
            const wchar_t* type;
            wchar_t key;
            TGeneratorType gt;
            bool notNull;
        } cols[] = {
            {L"id", L"bigint", L'P', gtSequence, true},
            {L"line", L"int", L'P', gtSequence, true},
            {L"customer", L"integer", L'F', gtForeignKey, false},
            {L"code", L"varchar(20)", L'U', gtRandom, false},
            {L"note", L"text", 0, gtSkip, false},
            {L"total", L"numeric(10,2)", 0, gtRandom, false},
        };
        for (auto& c : cols) {
            TdgColumn& x = *orders->AddColumn();
            x.name = c.name;
            x.datatype = c.type;
            x.keys = c.key;
            x.genType = c.gt;
            x.not_null = c.notNull;
        }
    }
};

} // namespace

TEST(DgTarget, CreateStatementsPerKind) {
    struct Case {
        TDbType db;
        uint32_t vsn;
        bool conditional;
        const char* golden;
    };
    const Case cases[] = {
        {dbOracle, 0xB0000, true, "create_oracle_cond.sql"},     {dbSqlServer, 0xA0000, true, "create_mssql_cond.sql"},
        {dbSybASE, 0xF0000, true, "create_ase_cond.sql"},        {dbSybASA, 0xC0000, true, "create_asa_cond.sql"},
        {dbMySql, 0xA0000, true, "create_mysql_cond.sql"},       {dbPostgre, 0x90001, true, "create_pg91_cond.sql"},
        {dbPostgre, 0x90000, true, "create_pg90_cond.sql"},      {dbSqlite, 0x30000, true, "create_sqlite_cond.sql"},
        {dbRedshift, 0x80000, true, "create_redshift_cond.sql"}, {dbDB2, 0x90007, false, "create_db2.sql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        TOrders o;
        ExpectGolden(c.golden, o.orders->SQLCreate(c.db, c.vsn, c.conditional));
    }
}

TEST(DgTarget, QuotesInNamesAreDoubledEvenInsideTheWrappersLiterals) {
    TOrders o(L"o'ne");
    o.orders->objPath = L"o'ne.\"or\"\"d'ers\"";
    o.orders->Items(0)->name = L"i]d";
    ExpectGolden("create_quotes_mssql.sql", o.orders->SQLCreate(dbSqlServer, 0xA0000, true));
    ExpectGolden("create_quotes_oracle.sql", o.orders->SQLCreate(dbOracle, 0xB0000, true));
    ExpectGolden("create_quotes_mysql.sql", o.orders->SQLCreate(dbMySql, 0xA0000, true));
}

TEST(DgTarget, ATypeTextThatIsNoTypeIsNeverWritten) {
    struct Case {
        const wchar_t* type;
        bool ok;
    };
    const Case cases[] = {
        {L"varchar(20)", true},
        {L"numeric(10, 2)", true},
        {L"timestamp with time zone", true},
        {L"enum('a','it''s')", true},
        {L"integer[]", true},
        {L"int); DROP TABLE x; --", false},
        {L"int DEFAULT 1", true}, // words only: no statement can come of them
        {L"enum('a\\'); drop')", false},
        {L"varchar(20)) --", false},
        {L"text /* */", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.type));
        TOrders o;
        o.orders->Items(3)->datatype = c.type;
        if (c.ok)
            EXPECT_NO_THROW(o.orders->SQLCreate(dbPostgre, 0x90001, false));
        else
            EXPECT_THROW(o.orders->SQLCreate(dbPostgre, 0x90001, false), std::runtime_error);
    }
}

TEST(DgTarget, TruncateWhereTheKindHasIt) {
    TOrders o;
    EXPECT_EQ(o.orders->SQLTruncate(dbDB2, 0x90005, false), L"DELETE FROM \"shop\".\"orders\"");
    EXPECT_EQ(o.orders->SQLTruncate(dbDB2, 0x90007, false), L"TRUNCATE TABLE \"shop\".\"orders\"");
    EXPECT_EQ(o.orders->SQLTruncate(dbSqlite, 0x30000, false), L"DELETE FROM \"shop\".\"orders\"");
    EXPECT_EQ(o.orders->SQLTruncate(dbMySql, 0, true), L"DELETE FROM `shop`.`orders`");
    EXPECT_EQ(o.orders->SQLTruncate(dbSqlServer, 0, false), L"TRUNCATE TABLE [shop].[orders]");
}

TEST(DgTarget, InsertDataStorageFollowsTypesAndRanges) {
    TdgProject p;
    TdgTable& t = *p.AddTable();
    t.objPath = L"s.t";
    struct Case {
        const wchar_t* type;
        TGeneratorType gt;
        const wchar_t* vMin;
        const wchar_t* vMax;
        TRawStorage st;
    };
    const Case cases[] = {
        {L"int", gtRandom, L"0", L"200", rsUINT8},
        {L"int", gtRandom, L"0", L"70000", rsUINT32},
        {L"int", gtRandom, L"-100", L"200", rsINT64}, // negative values keep their sign
        {L"bigint", gtSequence, L"", L"", rsINT64},   // no range: as wide as it may get
        {L"boolean", gtRandom, L"0", L"1", rsBOOL},
        {L"bit", gtRandom, L"0", L"1", rsBIT},
        {L"numeric(10,2)", gtRandom, L"1", L"5", rsDECIMALSTR},
        {L"double precision", gtRandom, L"1", L"5", rsDOUBLE},
        {L"varchar(10)", gtRandom, L"", L"", rsCHAR},
        {L"nvarchar(10)", gtRandom, L"", L"", rsWCHAR},
        {L"timestamp", gtRandom, L"", L"", rsDATETIME},
        {L"uuid", gtRandom, L"", L"", rsGUID},
    };
    for (const Case& c : cases) {
        TdgColumn& col = *t.AddColumn();
        col.name = L"c" + std::to_wstring(t.Columns.size());
        col.SetType(c.type, dbPostgre);
        col.genType = c.gt;
        col.vMin = c.vMin;
        col.vMax = c.vMax;
        col.randText = rtAlpha;
    }
    t.rowCount = 0;
    p.Validate(dbPostgre);
    auto td = t.MakeDataTable(nullptr);
    ASSERT_EQ(td->ColsCnt(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(EncodeUtf8(cases[i].type) + " " + EncodeUtf8(cases[i].vMax));
        EXPECT_EQ(td->cols[i].rawStorage, cases[i].st);
    }
    EXPECT_EQ(td->cols[6].precision, 10);
    EXPECT_EQ(td->cols[6].decimals, 2);
    EXPECT_EQ(td->tblName, L"s.t");
}

TEST(DgTarget, AValueThatDoesNotConvertFailsItsRowNeverTurningNull) {
    TdgProject p;
    TdgTable& t = *p.AddTable();
    t.objPath = L"s.t";
    TdgColumn& a = *t.AddColumn();
    a.name = L"a";
    a.SetType(L"int", dbPostgre);
    a.genType = gtData;
    TdgColumn& b = *t.AddColumn();
    b.name = L"b";
    b.SetType(L"varchar(5)", dbPostgre);
    b.genType = gtData;
    b.data_index = 1;
    p.Validate(dbPostgre);
    t.Data = {{TVariant(int64_t(1)), TVariant(L"x")},
              {TVariant(L"not a number"), TVariant(L"y")},
              {TVariant(int64_t(3)), TVariant()}};
    std::vector<std::wstring> log;
    TProcessHelper h(
        false, L"", L"", [&](const std::wstring& m, int) { log.push_back(m); }, 0, nullptr, nullptr);
    h.NoLogMessageTime = true;
    p.Process = &h;
    int failed = 0;
    std::vector<int> at;
    auto td = t.MakeDataTable(nullptr, &failed, &at);
    p.Process = nullptr;
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(at, (std::vector<int>{1}));
    ASSERT_EQ(td->RowsCnt(), 2);
    EXPECT_EQ(td->GetCell(0, 0), L"1");
    EXPECT_EQ(td->GetCell(0, 1), L"3");
    EXPECT_TRUE(td->CellIsNull(1, 1)) << "a NULL that was NULL";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].substr(0, 20), L"Column: a; row: 2; E");
}

} // namespace qv
