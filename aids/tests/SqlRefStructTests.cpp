// The code-structure outline over an editor's text.

#include "aids/SqlRefStruct.h"
#include "edit/MemEditCtrl.h"
#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using K = TSqlKwType;

// Keeps an editor, a parser over it and a root entry together for one test. The order of the
// fields matters: members are initialised as declared, so ec exists before p is built on it. The
// constructor parses the root at once; a test that needs the body of an entry calls p.ParseR on
// that entry itself.
struct TOutline {
    TMemEditCtrl ec;
    TSqlStructParser p;
    TIdxEntry root;
    TOutline(const std::wstring& text, bool tsqlRef = false) : ec(text, 0), p(ec, tsqlRef) {
        root.code = 75;
        p.ParseR(root);
    }
    // Cuts the half-open range from sPos to endPos out of the whole text. An end before the start
    // counts as length 0, since a negative difference cast to size_t would take all the rest of
    // the text.
    std::wstring Text(const TIdxEntry& e) {
        const std::wstring all = ec.GetText();
        return all.substr(size_t(e.pos.sPos), size_t(std::max(0, e.endPos - e.pos.sPos)));
    }
};

TEST(SqlRefStruct, OneEntryPerStatementWithItsExtent) {
    TOutline o(L"select 1 from t;\nupdate t set a = 1;\ndelete from u where x = 'a;b';\n");
    // The semicolon inside 'a;b' must not end the delete, or a fourth entry could appear. ASSERT
    // stops the test here, so the kids indexed below exist.
    ASSERT_EQ(o.root.kids.size(), 3u);
    EXPECT_EQ(o.root.kids[0]->kw, K::kwSelect);
    EXPECT_EQ(o.Text(*o.root.kids[0]), L"select 1 from t;");
    EXPECT_EQ(o.root.kids[1]->kw, K::kwUpdate);
    EXPECT_EQ(o.root.kids[2]->kw, K::kwDelete);
    EXPECT_EQ(o.Text(*o.root.kids[2]), L"delete from u where x = 'a;b';");
}

TEST(SqlRefStruct, LikeInsertsFoldIntoOneGroup) {
    TOutline o(L"insert into t values (1);\ninsert into t values (2);\ninsert into t values (3);\nselect 1;\n");
    // Three inserts become one group, and with the select that leaves two entries at the root.
    ASSERT_EQ(o.root.kids.size(), 2u);
    const TIdxEntry& g = *o.root.kids[0];
    EXPECT_EQ(g.code, 77);
    EXPECT_EQ(g.caption, L"insert into t (3 items)");
    EXPECT_EQ(g.kids.size(), 3u);
    EXPECT_TRUE(g.collapsed);
}

TEST(SqlRefStruct, WordsThatStartNoBlock) {
    struct Case {
        const wchar_t* sql;
        size_t entries;
    } cases[] = {
        {L"begin transaction;\nselect 1;\ncommit;\n", 1}, // BEGIN TRANSACTION is a plain word
        {L"select x.select from t;\n", 1},                // a qualified name part is no keyword
        {L"create table if not exists t (a int);\n", 1},  // IF NOT EXISTS starts no IF entry
        {L"-- select 1;\nselect 2;\n", 1},                // a line comment hides its words
        {L"/* update t; */ select 2;\n", 1},              // so does a block comment
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.sql));
        TOutline o(c.sql);
        EXPECT_EQ(o.root.kids.size(), c.entries);
    }
}

TEST(SqlRefStruct, EndIfWithSemicolonIsOneToken) {
    TMemEditCtrl ec(L"end if; end if x", 0);
    TSqlStructParser p(ec, false);
    TEditToken t;
    t.pos = TEditPos{-1, 0, -1, 0};
    // The token t carries the position from one call to the next, so the calls read on through the
    // text. The first "end if" has a semicolon after it and comes back as one keyword; the second
    // is followed by x, so only its "end" is taken.
    EXPECT_EQ(p.GetKwR(t, K::kwNone, true), K::kwEndIf);
    p.GetKwR(t, K::kwNone, true); // ;
    EXPECT_EQ(p.GetKwR(t, K::kwNone, true), K::kwEnd);
}

TEST(SqlRefStruct, ProceduresExpandIntoTheirStatements) {
    TOutline o(L"create procedure p is\nbegin\n  update t set a = 1;\n  delete from t;\nend;\nselect 1 from dual;\n");
    ASSERT_EQ(o.root.kids.size(), 2u);
    TIdxEntry& proc = *o.root.kids[0];
    EXPECT_TRUE(proc.expandable);
    // Parsing the procedure's own entry yields the statements of its body. BEGIN and END add no
    // entries, which leaves the update and the delete.
    o.p.ParseR(proc);
    ASSERT_EQ(proc.kids.size(), 2u);
    EXPECT_EQ(proc.kids[0]->kw, K::kwUpdate);
    EXPECT_EQ(proc.kids[1]->kw, K::kwDelete);
}

TEST(SqlRefStruct, TSqlModeFromGoAndTheReference) {
    {
        TOutline o(L"if @a > 1\n  print 'x'\nselect 1\n", true);
        ASSERT_GE(o.root.kids.size(), 1u);
        EXPECT_EQ(o.root.kids[0]->kw, K::kwIf);
        EXPECT_TRUE(o.root.kids[0]->expandable);
        EXPECT_EQ(o.root.kids[0]->expCnt, 1);
    }
    {
        TOutline o(L"print 'x'\n", false);
        EXPECT_TRUE(o.root.kids.empty());
    }
    {
        TOutline o(L"select 1\ngo\nprint 'x'\n", false);
        EXPECT_TRUE(o.p.TSqlMode());
        // The reference flag is false here, so the GO line alone turns the mode on. PRINT then
        // counts as a statement, and GO adds no entry: select and print make two.
        EXPECT_EQ(o.root.kids.size(), 2u);
    }
}

TEST(SqlRefStruct, NameFilter) {
    TOutline o(L"select a from orders;\nselect b from items;\n");
    ASSERT_EQ(o.root.kids.size(), 2u);
    // The filter ignores case and accepts part of a name: ORD matches orders.
    EXPECT_TRUE(o.p.HasName(*o.root.kids[0], L"ORD"));
    EXPECT_FALSE(o.p.HasName(*o.root.kids[0], L"item"));
    EXPECT_TRUE(o.p.HasName(*o.root.kids[1], L"item"));
}

} // namespace
} // namespace qv
