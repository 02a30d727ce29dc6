#include "scs/ScsTextDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace qv {

namespace {

using Lines = std::vector<std::wstring>;

// Each row as "kind:left:right", e.g. "0:1:1" or "1:0:3".
std::vector<std::string> Shape(const TTextDiff& d) {
    std::vector<std::string> v;
    for (const TDiffRow& r : d.rows)
        v.push_back(std::to_string(int(r.kind)) + ":" + std::to_string(r.lineL) + ":" + std::to_string(r.lineR));
    return v;
}

} // namespace

TEST(TextDiff, RowsAlignBothSidesWithFillers) {
    struct Case {
        const char* name;
        Lines a, b;
        std::vector<std::string> rows;
        std::size_t changes;
    } cases[] = {
        {"equal", {L"a", L"b"}, {L"a", L"b"}, {"0:1:1", "0:2:2"}, 0},
        {"added at the end", {L"a", L"b"}, {L"a", L"b", L"c"}, {"0:1:1", "0:2:2", "1:0:3"}, 1},
        {"deleted in the middle", {L"a", L"x", L"b"}, {L"a", L"b"}, {"0:1:1", "2:2:0", "0:3:2"}, 1},
        {"modified pairs a delete with an add",
         {L"a", L"select 1", L"b"},
         {L"a", L"select 2", L"b"},
         {"0:1:1", "3:2:2", "0:3:3"},
         1},
        // Two lines deleted, one added: one modified row and one deleted row, two changes.
        {"delete then another kind",
         {L"a", L"x", L"y", L"b"},
         {L"a", L"z", L"b"},
         {"0:1:1", "3:2:2", "2:3:0", "0:4:3"},
         2},
        {"both empty", {}, {}, {}, 0},
        {"left empty", {}, {L"a"}, {"1:0:1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTextDiff d = CompareTextLines(c.a, c.b, {});
        EXPECT_EQ(Shape(d), c.rows);
        EXPECT_EQ(d.changes.size(), c.changes);
    }
    // A filler row has no text and its value holds the kind with line 0.
    const TTextDiff d = CompareTextLines({L"a"}, {L"a", L"b"}, {});
    EXPECT_EQ(d.RowText(1, 0), L"");
    EXPECT_EQ(d.RowText(1, 1), L"b");
    EXPECT_EQ(d.RowValue(1, 0), 1u << 28);
    EXPECT_EQ(d.RowValue(1, 1), (1u << 28) | 2u);
}

// Lines are told apart by their text, so lines a 32-bit hash would confuse still differ; a
// long run of distinct lines with one change in the middle finds exactly that change.
TEST(TextDiff, LinesCompareByTextNotByHash) {
    Lines a, b;
    for (int i = 0; i < 5000; ++i) a.push_back(L"line " + std::to_wstring(i));
    b = a;
    b[2500] = L"line 2500 changed";
    const TTextDiff d = CompareTextLines(a, b, {});
    ASSERT_EQ(d.changes.size(), 1u);
    EXPECT_EQ(d.changes[0].first, 2500);
    EXPECT_EQ(d.rows[2500].kind, dkModified);
    // "Aa" and "BB" share Java's string hash; they must still differ.
    EXPECT_EQ(CompareTextLines({L"Aa"}, {L"BB"}, {}).changes.size(), 1u);
}

// The rows are a shortest edit script whatever the lines: every line of each side once and in
// order, same rows on equal texts, and as many same rows as the longest common subsequence has
// (counted here the slow way), with lines found on one side only mixed among repeated ones.
TEST(TextDiff, RowsAreAShortestEditScriptForRandomTexts) {
    std::mt19937 rnd(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        auto side = [&](int n) {
            Lines v;
            for (int i = 0; i < n; ++i)
                v.push_back(rnd() % 4 == 0 ? L"only " + std::to_wstring(rnd())
                                           : std::wstring(1, wchar_t(L'a' + rnd() % 5)));
            return v;
        };
        const Lines a = side(int(rnd() % 40)), b = side(int(rnd() % 40));
        std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
        for (size_t i = a.size(); i-- > 0;)
            for (size_t j = b.size(); j-- > 0;)
                lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        const TTextDiff d = CompareTextLines(a, b, {});
        int same = 0, nextL = 1, nextR = 1;
        for (const TDiffRow& r : d.rows) {
            if (r.lineL) EXPECT_EQ(r.lineL, nextL++);
            if (r.lineR) EXPECT_EQ(r.lineR, nextR++);
            if (r.kind == dkSame) {
                ++same;
                ASSERT_TRUE(r.lineL && r.lineR);
                EXPECT_EQ(a[size_t(r.lineL) - 1], b[size_t(r.lineR) - 1]);
            }
        }
        EXPECT_EQ(nextL, int(a.size()) + 1);
        EXPECT_EQ(nextR, int(b.size()) + 1);
        EXPECT_EQ(same, lcs[0][0]);
    }
}

TEST(TextDiff, IgnoreCaseAndBlanks) {
    TDiffOptions ic;
    ic.ignoreCase = true;
    EXPECT_TRUE(CompareTextLines({L"SELECT a"}, {L"select A"}, ic).changes.empty());
    EXPECT_EQ(CompareTextLines({L"SELECT a"}, {L"select A"}, {}).changes.size(), 1u);
    TDiffOptions ib;
    ib.ignoreBlanks = true;
    EXPECT_TRUE(CompareTextLines({L"a = b"}, {L"a\t=b"}, ib).changes.empty());
    // An added blank line is neither tinted nor counted, yet keeps its filler row.
    const TTextDiff d = CompareTextLines({L"a", L"b"}, {L"a", L"   ", L"b"}, ib);
    EXPECT_TRUE(d.changes.empty());
    ASSERT_EQ(d.rows.size(), 3u);
    EXPECT_EQ(d.rows[1].kind, dkSame);
    EXPECT_EQ(d.rows[1].lineL, 0);
    // Without the option the same blank line is a change.
    EXPECT_EQ(CompareTextLines({L"a", L"b"}, {L"a", L"   ", L"b"}, {}).changes.size(), 1u);
}

TEST(TextDiff, CharacterMarksOfModifiedRows) {
    struct Case {
        const wchar_t *a, *b, *ma, *mb;
    } cases[] = {
        {L"select 1", L"select 2", L"       .", L"       ."},
        {L"abc", L"abXc", L"   ", L"  - "},
        {L"Xbc", L"bc", L"-  ", L"  "},
        // The first character differs: the run starts at column 0.
        {L"a = 1", L"b = 1", L".    ", L".    "},
    };
    for (const Case& c : cases) {
        std::wstring ma, mb;
        CharMarks(c.a, c.b, ma, mb);
        EXPECT_EQ(ma, c.ma) << std::string(c.a, c.a + wcslen(c.a));
        EXPECT_EQ(mb, c.mb);
    }
    // Marks are case-sensitive whatever the options.
    TDiffOptions ib;
    ib.ignoreBlanks = true;
    const TTextDiff d = CompareTextLines({L"x", L"Select a"}, {L"x", L"select b"}, ib);
    ASSERT_EQ(d.rows.size(), 2u);
    EXPECT_EQ(d.rows[1].marksL, L".      .");
    EXPECT_EQ(MarkRuns(L".  -- . "), (std::vector<std::pair<int, int>>{{0, 1}, {3, 5}, {6, 7}}));
    EXPECT_EQ(ExpandedColumn(L"\tab", 1), 4);
    EXPECT_EQ(ExpandedColumn(L"a\tb", 2), 4);
    EXPECT_EQ(ExpandedColumn(L"abcd\tx", 5), 8);
}

TEST(TextDiff, CancelledCharacterPassKeepsRows) {
    int asked = 0;
    const TTextDiff d = CompareTextLines({L"a1", L"b1", L"c1"}, {L"a2", L"b2", L"c2"}, {}, [&] { return ++asked > 1; });
    EXPECT_TRUE(d.cancelled);
    ASSERT_EQ(d.rows.size(), 3u);
    EXPECT_EQ(d.rows[0].marksL, L" .");
    EXPECT_EQ(d.rows[1].marksL, L"");
    EXPECT_EQ(d.changes.size(), 1u);
}

TEST(TextDiff, LinesTrimAndStatus) {
    EXPECT_EQ(SplitTextLines(L"a\r\nb\nc\rd\r\n"), (Lines{L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(SplitTextLines(L""), Lines{});
    EXPECT_EQ(SplitTextLines(L"\n"), Lines{L""});
    Lines l{L"", L" \t", L"a", L" ", L"b", L"\t", L""};
    TrimBlankEdgeLines(l);
    EXPECT_EQ(l, (Lines{L"a", L" ", L"b"}));
    EXPECT_EQ(DiffCountText(0), L" 0 differences found");
    EXPECT_EQ(DiffCountText(1), L" 1 difference found");
    EXPECT_EQ(DiffGutterWidth(1000), 40);
    EXPECT_EQ(DiffGutterWidth(999), 32);
    EXPECT_EQ(DiffGutterWidth(0), 16);
}

TEST(TextDiff, ChangeBarMapping) {
    // No rows: nothing to draw and no division by the row count.
    const TTextDiff none = CompareTextLines({}, {}, {});
    EXPECT_TRUE(ChangeBarBands(none, 200).empty());
    int top = -1, h = -1;
    EXPECT_FALSE(ChangeBarView(0, 0, 100, 14, 200, top, h));
    EXPECT_EQ(ChangeBarRow(0, 50, 200), 0);
    EXPECT_TRUE(ChangeBarBands(CompareTextLines({L"a"}, {L"b"}, {}), 2).empty());

    Lines a, b;
    for (int i = 0; i < 100; ++i) a.push_back(std::to_wstring(i));
    b = a;
    b[50] = L"x";
    b.push_back(L"end");
    const TTextDiff d = CompareTextLines(a, b, {});
    const auto bands = ChangeBarBands(d, 203); // 201 rows of bar for 101 rows: slice 1
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].kind, dkModified);
    EXPECT_EQ(bands[0].top, 50 * 201 / 101 + 1);
    EXPECT_EQ(bands[0].height, 2);
    EXPECT_EQ(bands[1].kind, dkAdded);
    ASSERT_TRUE(ChangeBarView(d.rows.size(), 10, 140, 14, 203, top, h));
    EXPECT_EQ(top, 10 * 201 / 101);
    EXPECT_EQ(h, 201 * 140 / (101 * 14));
    // A tiny view is still 3 pixels high.
    ASSERT_TRUE(ChangeBarView(100000, 0, 14, 14, 203, top, h));
    EXPECT_EQ(h, 3);
    EXPECT_EQ(ChangeBarRow(101, 1, 203), 0);
    EXPECT_EQ(ChangeBarRow(101, -40, 203), 0);
    EXPECT_EQ(ChangeBarRow(101, 102, 203), 101 * 101 / 201);
    EXPECT_EQ(ChangeBarRow(101, 5000, 203), 100);
    EXPECT_EQ(ChangeAtOrAfter(d, 0), 0);
    EXPECT_EQ(ChangeAtOrAfter(d, 51), 1);
    EXPECT_EQ(ChangeAtOrAfter(d, 101), -1);
}

TEST(TextDiff, WindowReferences) {
    EXPECT_EQ(WindowRefText(L"Query1", 0x1A2B), L"Query1   (Window:1A2B)");
    EXPECT_EQ(WindowRefText(L"select a\r\nfrom t", 0x10), L"select a  from t   (Window:10)");
    EXPECT_EQ(WindowRefHandle(L"Query1   (Window:1A2B)"), 0x1A2Bu);
    EXPECT_EQ(WindowRefHandle(L"Query1   (window:ff)"), 0xFFu);
    EXPECT_EQ(WindowRefHandle(L"(Window:1)"), 0u); // 10 characters: a file name
    EXPECT_EQ(WindowRefHandle(L"C:\\sql\\a (Window:1A2B).sql"), 0u);
    EXPECT_EQ(WindowRefHandle(L"C:\\sql\\some file.sql"), 0u);
    // "Window:" is only looked for near the end.
    EXPECT_EQ(WindowRefHandle(L"Window:12 and a long caption here (x)"), 0u);
    const std::wstring longCaption(2000, L'c');
    EXPECT_EQ(WindowRefText(longCaption, 1).size(), 1024u + 13u);
}

TEST(TextDiff, ExternalToolCommandLine) {
    struct Case {
        const wchar_t *cmd, *program, *params;
        bool shown;
    } cases[] = {
        {L"C:\\Tools\\diff.exe %left %right", L"C:\\Tools\\diff.exe", L"\"l.sql\" \"r.sql\"", true},
        {L"\"C:\\Program Files\\Merge\\m.EXE\"   /o:%OUT %LTitle %rtitle", L"C:\\Program Files\\Merge\\m.EXE",
         L"/o:\"o.sql\" \"Database\" \"Working Copy\"", true},
        {L"tool.cmd %left", L"tool.cmd", L"\"l.sql\"", false},
        {L"C:\\my.tools\\run %right", L"C:\\my.tools\\run", L"\"r.sql\"", false},
        {L"x.exe 100% %lefty", L"x.exe", L"100% \"l.sql\"y", true},
    };
    for (const Case& c : cases) {
        const TExternalDiffLaunch r =
            ExternalDiffCommand(c.cmd, L"l.sql", L"r.sql", L"o.sql", L"Database", L"Working Copy");
        EXPECT_EQ(r.program, c.program);
        EXPECT_EQ(r.params, c.params);
        EXPECT_EQ(r.shown, c.shown);
    }
    // A value cannot end its quotes early or escape the closing one.
    const TExternalDiffLaunch r = ExternalDiffCommand(L"t.exe %ltitle %rtitle", L"", L"", L"", L"a\" /x", L"C:\\");
    EXPECT_EQ(r.params, L"\"a\\\" /x\" \"C:\\\\\"");
}

} // namespace qv

namespace qv {

// What a side copies: its own lines between the two places, filler rows left out, whatever the
// order the places were picked in.
TEST(TextDiff, SelectedTextOfASide) {
    const TTextDiff d = CompareTextLines({L"select a", L"from t"}, {L"select a", L"  , b", L"from t"}, {});
    ASSERT_EQ(d.rows.size(), 3u); // the left has a filler at row 1
    struct Case {
        const char* name;
        int side;
        TDiffPos a, b;
        const wchar_t* text;
    } cases[] = {
        {"within one row", 0, {0, 7}, {0, 8}, L"a"},
        {"across a filler row", 0, {0, 7}, {2, 4}, L"a\r\nfrom"},
        {"backwards", 0, {2, 4}, {0, 7}, L"a\r\nfrom"},
        {"the other side keeps its row", 1, {0, 7}, {2, 4}, L"a\r\n  , b\r\nfrom"},
        {"columns past the end stop there", 1, {1, 3}, {1, 99}, L" b"},
        {"rows past the end", 0, {2, 0}, {9, 0}, L"from t"},
        {"empty", 0, {0, 3}, {0, 3}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiffSelectedText(c.side ? d.right : d.left, &d, c.side, c.a, c.b), c.text);
    }
    // Without a result a row is a line of the side.
    const Lines plain{L"one", L"two"};
    EXPECT_EQ(DiffSelectedText(plain, nullptr, 0, {0, 1}, {1, 2}), L"ne\r\ntw");
    EXPECT_EQ(DiffRowLine(plain, nullptr, 0, 2), nullptr);
}

TEST(TextDiff, ColumnsPickTheNearestCharacterAcrossTabs) {
    struct Case {
        const wchar_t* line;
        int column, index;
    } cases[] = {
        {L"abc", 0, 0},  {L"abc", 2, 2}, {L"abc", 3, 3},
        {L"abc", 40, 3}, {L"\tx", 1, 0}, // inside the tab, its left half
        {L"\tx", 2, 1},                  // its right half
        {L"\tx", 4, 1},  {L"\tx", 5, 2}, {L"", 3, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CharAtColumn(c.line, c.column), c.index) << c.line << " " << c.column;
}

TEST(TextDiff, RevisionNamesStandForTheirFiles) {
    const Lines revs{L"Revision 3=C:\\h\\a.3.sql", L"Revision 2=C:\\h\\a.2.sql", L"broken"};
    EXPECT_EQ(RevisionCaptions(revs), (Lines{L"Revision 3", L"Revision 2"}));
    EXPECT_EQ(RevisionFile(revs, L"Revision 2"), L"C:\\h\\a.2.sql");
    // Neither a caption's prefix nor an unknown name is a revision: the name is a file itself.
    EXPECT_EQ(RevisionFile(revs, L"Revision"), L"Revision");
    EXPECT_EQ(RevisionFile(revs, L"C:\\x.sql"), L"C:\\x.sql");
}

} // namespace qv
