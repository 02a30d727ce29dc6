// Validation of the column rules, and the table operations the windows and runs rely on.
#include <gtest/gtest.h>

#include "datatools/DgProject.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

TdgColumn& Col(TdgTable& t, const wchar_t* name, const wchar_t* type, TGeneratorType gt, TDbType db = dbPostgre) {
    TdgColumn& c = *t.AddColumn();
    c.name = name;
    c.SetType(type, db);
    c.genType = gt;
    c.vMin.clear();
    c.vMax.clear();
    return c;
}

} // namespace

TEST(DgValidate, RulesThatCannotWorkNameTheirField) {
    struct Case {
        const wchar_t* type;
        TGeneratorType gt;
        const wchar_t* vMin;
        const wchar_t* vMax;
        wchar_t properties;
        const wchar_t* error; // "" valid
        int field;
    };
    const Case cases[] = {
        {L"geometry", gtRandom, L"", L"", L'Y',
         L"Chosen generation method is not compatible with the column data type.", fiMethod},
        {L"uuid", gtSequence, L"", L"", L'Y', L"Chosen generation method is not compatible with the column data type.",
         fiMethod},
        {L"uuid", gtRandom, L"", L"", L'Y', L"", 0},
        {L"int", gtNull, L"", L"", L'N', L"Column is not nullable", fiMethod},
        {L"int", gtNull, L"", L"", L'Y', L"", 0},
        {L"int", gtRandom, L"abc", L"", L'Y', L"'abc' is not a valid integer value", fiMin},
        {L"int", gtRandom, L"10", L"5", L'Y', L"Maximum must be greater than Minimum.", fiMin},
        {L"int", gtRandom, L"5", L"5", L'Y', L"", 0},
        {L"varchar(10)", gtRandom, L"5", L"5", L'Y', L"", 0},
        {L"varchar(10)", gtRandom, L"-1", L"", L'Y', L"String length can not be a negative value.", fiMin},
        {L"int", gtCycle, L"5", L"5", L'Y', L"Maximum must be greater or equal than Minimum.", fiMin},
        {L"varchar(10)", gtSequence, L"x", L"", L'Y', L"Start value must be of numeric type.", fiMin},
        {L"varchar(10)", gtCycle, L"1", L"x", L'Y', L"Maximum value must be of numeric type.", fiMax},
        {L"date", gtRandom, L"2024-13-01", L"", L'Y', L"'2024-13-01' is not a valid date and time", fiMin},
        {L"interval day to second", gtRandom, L"1 day", L"zz", L'Y', L"Interval parsing error", fiMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(std::wstring(c.type) + L" " + c.vMin + L".." + c.vMax));
        TdgTable t(nullptr);
        TdgColumn& col = Col(t, L"c", c.type, c.gt);
        col.vMin = c.vMin;
        col.vMax = c.vMax;
        col.properties = c.properties;
        if (!*c.error) {
            EXPECT_NO_THROW(col.Validate(dbPostgre));
            continue;
        }
        try {
            col.Validate(dbPostgre);
            ADD_FAILURE() << "no error";
        } catch (const EdgValidate& e) {
            EXPECT_EQ(e.message.substr(0, std::wcslen(c.error)), c.error);
            EXPECT_EQ(e.fieldIdx, c.field);
            EXPECT_EQ(e.column, &col);
        }
    }
}

TEST(DgValidate, EmptyBoundsTakeTheTypesDefaults) {
    TdgTable t(nullptr);
    TdgColumn& pgText = Col(t, L"a", L"varchar", gtRandom);
    pgText.Validate(dbPostgre);
    EXPECT_EQ(pgText._v2.ToInt64(), 1024) << "a PostgreSQL varchar without size";
    pgText.Validate(dbSqlServer);
    EXPECT_EQ(pgText._v2.ToInt64(), 1);
    TdgColumn& sized = Col(t, L"b", L"varchar(50)", gtRandom);
    sized.Validate(dbPostgre);
    EXPECT_EQ(sized._v1.ToInt64(), 1);
    EXPECT_EQ(sized._v2.ToInt64(), 50);
    TdgColumn& num = Col(t, L"c", L"int", gtRandom);
    num.Validate(dbPostgre);
    EXPECT_EQ(num._v1.ToInt64(), 1);
    EXPECT_EQ(num._v2.ToInt64(), 255);
    TdgColumn& when = Col(t, L"d", L"timestamp", gtRandom);
    when.Validate(dbPostgre);
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDateTime(SysSeams().nowLocal(), y, m, d, h, n, s, ms);
    EXPECT_DOUBLE_EQ(when._v1.ToDouble(), EncodeDate(y, 1, 1));
    EXPECT_DOUBLE_EQ(when._v2.ToDouble(), EncodeDate(y + 1, 1, 1));
}

TEST(DgValidate, TablesNeedAColumnWhileActiveAndTheLogNeedsAName) {
    TdgProject p;
    TdgTable& t = *p.AddTable();
    t.objPath = L"s.t";
    Col(t, L"a", L"int", gtSkip);
    try {
        p.Validate(dbPostgre);
        ADD_FAILURE();
    } catch (const EdgValidate& e) {
        EXPECT_EQ(e.message, L"No columns selected.");
        EXPECT_EQ(e.table, &t);
        EXPECT_EQ(e.column, nullptr);
    }
    t.active = false;
    EXPECT_NO_THROW(p.Validate(dbPostgre)) << "an inactive table without columns";
    p.saveLog = true;
    EXPECT_THROW(p.Validate(dbPostgre), std::runtime_error);
    p.fileName = L"x.datagen";
    EXPECT_NO_THROW(p.Validate(dbPostgre));
}

TEST(DgModel, SwapDestTwiceRestoresNamesTypesAndPaths) {
    TdgTable t(nullptr);
    t.name = L"dst.t2";
    t.objPath = L"src.t1";
    TdgColumn& c = Col(t, L"a", L"int", gtData);
    c.dst_column = L"b";
    c.dst_type = L"bigint";
    c.data_index = 0;
    TTableData td(nullptr);
    TDescRec d;
    d.colName = L"a";
    td.cols = {d};
    t.SwapDest(&td);
    EXPECT_EQ(t.objPath, L"dst.t2");
    EXPECT_EQ(c.name, L"b");
    EXPECT_EQ(td.cols[0].colName, L"b");
    EXPECT_EQ(td.cols[0].typeName, L"bigint");
    EXPECT_EQ(td.tblName, L"dst.t2");
    t.SwapDest(&td);
    EXPECT_EQ(t.objPath, L"src.t1");
    EXPECT_EQ(t.name, L"dst.t2");
    EXPECT_EQ(c.name, L"a");
    EXPECT_EQ(c.datatype, L"int");
}

TEST(DgModel, ReferencesDefinitionsAndRuleTakeOver) {
    TdgTable t(nullptr);
    TdgColumn& fk = Col(t, L"cust", L"int", gtForeignKey);
    fk.keys = L'F';
    fk.lookupCol = L"shop.customers.id";
    EXPECT_TRUE(t.HasReferenceTo(L"SHOP.customers"));
    EXPECT_FALSE(t.HasReferenceTo(L"shop.cust")) << "the name must end at a point";

    TdgTable same(nullptr);
    TdgColumn& fk2 = Col(same, L"cust", L"int", gtRandom);
    fk2.keys = L'F';
    fk2.lookupCol = L"shop.customers.id";
    fk2.vMin = L"7";
    EXPECT_TRUE(t.IsEqualDefinition(same));
    fk2.lookupCol = L"shop.people.id";
    EXPECT_FALSE(t.IsEqualDefinition(same)) << "a reference to another table";
    same.SyncWith(t);
    EXPECT_EQ(fk2.genType, gtForeignKey);
    EXPECT_EQ(fk2.lookupCol, L"shop.customers.id");
    EXPECT_EQ(fk2.vMin, L"");
}

} // namespace qv
