#include "attach/Markers.h"

#include <gtest/gtest.h>

#include "attach/adapters/MemEditCtrl.h"

namespace qv {

TEST(Markers, BookmarkCommentsPlaceBookmarks) {
    TTargetMarks m;
    ScanBookmarks(m,
                  L"a -- [BOOKMARK:3]\nb /* [bookmark] */\nc -- [BOOKMARK]\n-- [BOOKMARK] [BOOKMARK]\n"
                  L"[BOOKMARK5]\n-- [BOOKMARK:7\n",
                  0, false);
    ASSERT_NE(m.bmarks, nullptr);
    const auto& b = m.bmarks->items;
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].id, 3); // line 0
    EXPECT_EQ(b[0].line, 0);
    EXPECT_EQ(b[1].id, 1); // first free number
    EXPECT_EQ(b[1].line, 1);
    EXPECT_EQ(b[2].id, 2);
    EXPECT_EQ(b[3].line, 3); // the second on that line was refused; outside comments, unclosed: none
    TTargetMarks again;
    again.Bookmarks().ResetBookmark(3, 9);
    ScanBookmarks(again, L"\n-- [BOOKMARK:3]", 4, false);
    EXPECT_EQ(again.bmarks->Find(3)->line, 5); // re-placed, counted from the first line given
    ScanBookmarks(again, L"-- [BOOKMARK:4]", 0, true);
    EXPECT_EQ(again.bmarks->Find(4), nullptr);
}

TEST(Markers, TaskMarkersInComments) {
    TTargetMarks m;
    ScanBookmarks(
        m, L"x -- TODO:  check this  \nselect todo: 1\n/* BUG: one\ntwo\nthree\nfour */ y /*hack: h */ -- xTODO: no",
        10, true);
    ASSERT_EQ(m.synArr.size(), 3u);
    EXPECT_EQ(m.synArr[0].errMsg, L" check this");
    EXPECT_EQ(m.synArr[0].errLine, 10);
    EXPECT_EQ(m.synArr[0].errType, errTypeTask);
    EXPECT_EQ(m.synArr[0].errLen, -1);
    EXPECT_EQ(m.synArr[1].errMsg, L"BUG: one\ntwo\nthree\n\r...");
    EXPECT_EQ(m.synArr[1].errLine, 12);
    EXPECT_EQ(m.synArr[2].errMsg, L"HACK: h");
}

TEST(Markers, ShiftKeepsMarkersAndBookmarksInStep) {
    TMemEditCtrl ec(L"l0\nl1\nl2\nselect x from t\nl4\nl5\n");
    TTargetMarks m;
    int barCalls = 0;
    m.owner = &barCalls;
    m.barChanged = [](TTargetMarks& t, bool, bool) { ++*static_cast<int*>(t.owner); };
    TExecMessage e;
    e.errAbsPos = 16; // "x" on line 3
    e.errLine = 3, e.errPos = 7, e.errLen = 1;
    m.synArr.push_back(e);
    m.Bookmarks().ResetBookmark(1, 3);
    m.Bookmarks().ResetBookmark(2, 5);
    // Text inserted before the marker on its line moves it with the text.
    ec.FText.Insert(9, L"ab");
    ShiftMarkers(m, {9, 2, 0}, ec);
    EXPECT_EQ(m.synArr[0].errAbsPos, 18);
    EXPECT_EQ(m.synArr[0].errLine, 3);
    EXPECT_EQ(m.synArr[0].errPos, 9);
    EXPECT_EQ(barCalls, 1);
    // Two lines inserted above: bookmarks below move by two.
    ec.FText.Insert(3, L"n\nn\n");
    ShiftMarkers(m, {3, 4, 2}, ec);
    EXPECT_EQ(m.bmarks->Find(1)->line, 5);
    EXPECT_EQ(m.bmarks->Find(2)->line, 7);
    EXPECT_NE(m.bmarks->Find(1)->flags & TBookmarksList::bfNearChange, 0u);
    // Deleting the line of bookmark 1 (line 5, "abselect x from t\n") removes it and its marker.
    const int ls = ec.GetLinePos(5), len = ec.FText.LineLen(5) + 1;
    ec.FText.Erase(ls, len);
    ShiftMarkers(m, {ls, -len, -1}, ec);
    EXPECT_EQ(m.bmarks->Find(1), nullptr);
    EXPECT_EQ(m.bmarks->Find(2)->line, 6);
    EXPECT_TRUE(m.synArr.empty());
    // A whole-text change drops every marker.
    m.synArr.push_back(e);
    ShiftMarkers(m, {-1, 0, 0}, ec);
    EXPECT_TRUE(m.synArr.empty());
}

TEST(Markers, ResetBracketHighlightKeepsANameBeforeTheSelectionEnd) {
    TEditAidsHost h;
    for (auto& p : h.hiliBrack) p = {-1, -1, -1, -1};
    EXPECT_FALSE(HasHilighting(h));
    h.hiliBrack[1] = {8, 0, 17, 0};
    h.hiliBrack[2] = {2, 0, 5, 0};
    EXPECT_TRUE(HasHilighting(h));
    EXPECT_TRUE(ResetBrackHili(h, {6, 0, 6, 0}));
    EXPECT_LT(h.hiliBrack[1].sLine, 0);
    EXPECT_EQ(h.hiliBrack[2].sPos, 2); // before the selection end: stays
    EXPECT_TRUE(ResetBrackHili(h, {1, 0, 1, 0}));
    EXPECT_FALSE(HasHilighting(h));
    EXPECT_FALSE(ResetBrackHili(h, {1, 0, 1, 0}));
}

} // namespace qv
