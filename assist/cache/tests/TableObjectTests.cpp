// Table sub-objects merged from query rows and read from SQLite CREATE TABLE / CREATE INDEX texts.
#include "assist/cache/TableObjects.h"

#include <gtest/gtest.h>

namespace qv {

namespace {
// One expected constraint. The test compares the four texts, in this order, with name, typ,
// colInfo and definition of the parsed object.
struct TExp {
    const wchar_t* name;
    const wchar_t* typ;
    const wchar_t* cols;
    const wchar_t* def;
};
// Cuts each wide character to one char, which is enough for the ASCII statements used as trace
// labels here.
std::string N(const std::wstring& s) { return std::string(s.begin(), s.end()); }
} // namespace

TEST(TableObjects, ConstraintsFromCreateTable) {
    struct Case {
        const wchar_t* ddl;
        std::vector<TExp> exp;
    };
    // Constraints without a name get one made from their columns: UNIQUE (a, b) becomes a_b_UK,
    // while a check is numbered, as in Check1. The last case has a column whose name merely begins
    // with "check" and must give nothing.
    const Case cases[] = {
        {L"CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT, CONSTRAINT u1 UNIQUE (a, id))",
         {{L"id", L"P", L"id", L"AUTOINCREMENT"}, {L"u1", L"U", L"a, id", L""}}},
        {L"CREATE TABLE t (a INT, b INT, UNIQUE (a, b), CHECK (a > 0))",
         {{L"a_b_UK", L"U", L"a, b", L""}, {L"Check1", L"C", L"", L"(a > 0)"}}},
        {L"CREATE TABLE [t x] (c INT, \"d e\" INT DEFAULT 5, /* note, with comma */ -- and here, too\n"
         L" k INT REFERENCES dept(id), PRIMARY KEY (c, [d e]), FOREIGN KEY (c, k) REFERENCES other(x, y), CHECK (c <> "
         L"1))",
         {{L"d e", L"D", L"d e", L"5"},
          {L"k", L"F", L"k", L"dept.id"},
          {L"c_d e_PK", L"P", L"c, d e", L""},
          {L"c_k_FK", L"F", L"c, k", L"other.x, other.y"},
          {L"Check1", L"C", L"", L"(c <> 1)"}}},
        {L"CREATE TABLE t (c INT, check_me INT)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(N(c.ddl));
        TTableObjList list;
        ParseTableConstraints(c.ddl, list);
        // Stops the test when the counts differ, since the loop below indexes c.exp by the
        // position in list.
        ASSERT_EQ(list.size(), c.exp.size());
        for (size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list[i]->name, c.exp[i].name);
            EXPECT_EQ(list[i]->typ, c.exp[i].typ);
            EXPECT_EQ(list[i]->colInfo, c.exp[i].cols);
            EXPECT_EQ(list[i]->definition, c.exp[i].def);
        }
    }
}

TEST(TableObjects, IndexColumnsAndMergedRows) {
    // Quotes are dropped, the direction is kept in upper case, and the columns are joined by a
    // comma without a blank.
    EXPECT_EQ(IndexColumnsFromSql(L"CREATE UNIQUE INDEX i1 ON t (a, \"b c\" DESC, d asc)"), L"a,b c DESC,d ASC");
    EXPECT_EQ(IndexColumnsFromSql(L"CREATE INDEX i2 ON t(x)"), L"x");
    TTableObjList list;
    // Five calls leave three objects: the trailing blank and the letter case do not tell "pk_t "
    // from "PK_T", so their columns join to "a, b", but the same name with type U stays separate.
    AddTableObject(list, L"pk_t ", L"P", L"a", L"");
    AddTableObject(list, L"PK_T", L"p", L"b", L"");
    AddTableObject(list, L"fk", L"F", L"x", L"r.id");
    AddTableObject(list, L"fk", L"F", L"y", L"r.id");
    AddTableObject(list, L"pk_t", L"U", L"c", L"");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->colInfo, L"a, b");
    EXPECT_EQ(list[1]->colInfo, L"x, y");
    EXPECT_EQ(list[1]->definition, L"r.id");
    EXPECT_EQ(list[0]->name, L"pk_t");
}

} // namespace qv
