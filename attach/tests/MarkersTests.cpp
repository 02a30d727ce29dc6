#include "attach/Markers.h"

#include <gtest/gtest.h>

#include "attach/TargetTypes.h"
#include "edit/MemEditCtrl.h"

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

namespace {
std::vector<std::pair<int, int>> Marks(const TBookmarksList& l) {
    std::vector<std::pair<int, int>> v;
    for (const auto& b : l.items) v.emplace_back(b.id, b.line);
    return v;
}
} // namespace

TEST(Bookmarks, AddingTogglesMovesAndRenumbersAndFreeIdsRunOneToNineThenZero) {
    TBookmarksList l;
    l.AddBookmark(3, 5);
    l.AddBookmark(3, 5);
    EXPECT_TRUE(l.items.empty()) << "the same id on the same line toggles it off";
    l.AddBookmark(3, 5);
    l.AddBookmark(3, 8);
    EXPECT_EQ(Marks(l), (std::vector<std::pair<int, int>>{{3, 8}})) << "on another line it moves";
    l.AddBookmark(4, 8);
    EXPECT_EQ(Marks(l), (std::vector<std::pair<int, int>>{{4, 8}})) << "a new id renumbers the line's bookmark";
    l.AddBookmark(2, 1);
    EXPECT_EQ(Marks(l), (std::vector<std::pair<int, int>>{{2, 1}, {4, 8}})) << "kept in line order";
    // Reported bookmarks: id -1 takes a free id unless the line has one; an id lying there stays.
    l.ResetBookmark(-1, 8);
    l.ResetBookmark(4, 8);
    EXPECT_EQ(Marks(l), (std::vector<std::pair<int, int>>{{2, 1}, {4, 8}}));
    l.ResetBookmark(-1, 3);
    EXPECT_EQ(l.FindLine(3)->id, 1);
    TBookmarksList full;
    for (int id = 1; id <= 9; ++id) full.AddBookmark(id, id * 10);
    EXPECT_EQ(full.FindFreeId(), 0);
    full.AddBookmark(0, 0);
    EXPECT_EQ(full.FindFreeId(), 1) << "all ten used";
    full.ResetBookmark(-1, 200);
    EXPECT_EQ(full.FindLine(200), nullptr) << "no id is free for a reported bookmark";
    full.AddBookmark(full.FindFreeId(), 200);
    EXPECT_EQ(full.Find(1)->line, 200) << "the add command then moves bookmark 1";
}

TEST(Bookmarks, EditsBeforeTheHostMoveOrEndBookmarks) {
    using E = TBookmarksList::TEdit;
    auto caret = [](int line, bool start, bool end) {
        E e;
        e.sel = {0, line, 0, line};
        e.atLineStart = start;
        e.atLineEnd = end;
        return e;
    };
    auto typed = [&](unsigned key, int line, bool start, bool end) {
        E e = caret(line, start, end);
        e.typed = true;
        e.key = key;
        return e;
    };
    E paste3 = caret(2, true, false);
    paste3.paste = true;
    paste3.pastedLines = 3;
    E cutLines = caret(3, false, false);
    cutLines.sel = {2, 3, 1, 6}; // lines 4 to 6 go, line 3 keeps its start
    struct Case {
        const char* what;
        E edit;
        std::vector<std::pair<int, int>> after;
        bool countChanged;
    };
    // Bookmark 1 on line 5, bookmark 2 on line 9.
    const Case cases[] = {
        {"Enter at the start of the line moves it down", typed(13, 5, true, false), {{1, 6}, {2, 10}}, false},
        {"Enter in the middle of the line ends it", typed(13, 5, false, false), {{2, 10}}, true},
        {"Enter at the end keeps it", typed(13, 5, false, true), {{1, 5}, {2, 10}}, false},
        {"Backspace at the start of the next line joins", typed(8, 6, true, false), {{1, 5}, {2, 8}}, false},
        {"Backspace at the start of a bookmarked line", typed(8, 9, true, false), {{1, 5}, {2, 8}}, false},
        {"a letter on the line ends it", typed('a', 5, false, false), {{2, 9}}, true},
        {"a letter elsewhere changes nothing", typed('a', 7, false, false), {{1, 5}, {2, 9}}, false},
        {"three pasted lines above move both", paste3, {{1, 8}, {2, 12}}, false},
        {"a selection over lines 3 to 6 takes bookmark 1 along", cutLines, {{2, 6}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBookmarksList l;
        l.AddBookmark(1, 5);
        l.AddBookmark(2, 9);
        EXPECT_EQ(l.OnKeyPress(c.edit), c.countChanged);
        EXPECT_EQ(Marks(l), c.after);
    }
    TBookmarksList l;
    l.AddBookmark(1, 5);
    l.AddBookmark(2, 20);
    l.items[0].flags = l.items[1].flags = 0;
    l.OnKeyPress(typed('a', 9, false, false));
    EXPECT_NE(l.items[0].flags & TBookmarksList::bfNearChange, 0u) << "within five lines of the edit";
    EXPECT_EQ(l.items[1].flags & TBookmarksList::bfNearChange, 0u);
}

TEST(Bookmarks, TheFilterTurnsKeysIntoEdits) {
    struct Case {
        unsigned msg, key, mods;
        bool edit, typed, paste;
    };
    const Case cases[] = {
        {0x100, 13, 0, true, true, false},        // Enter at key-down, as typed
        {0x100, 46, 0, true, true, false},        // Delete
        {0x100, 45, hkShift, true, false, true},  // Shift+Insert pastes
        {0x100, 45, 0, false, false, false},      // Insert alone is no edit
        {0x100, 'V', hkCtrl, true, false, true},  // Ctrl+V
        {0x100, 'X', hkCtrl, true, false, false}, // Ctrl+X cuts
        {0x100, 'V', hkCtrl | hkShift, true, true, false},
        {0x100, 'A', 0, false, false, false}, // letters come as characters
        {0x102, 'a', 0, true, true, false},
        {0x102, '.', 0, false, false, false}, // a dot keeps the bookmark
        {0x102, 13, 0, false, false, false},  // Enter was taken at key-down
        {0x102, 'v', 0, false, false, false},
        {0x302, 0, 0, true, false, true},  // WM_PASTE
        {0x303, 0, 0, true, false, false}, // WM_CLEAR
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.msg) + "/" + std::to_string(c.key));
        const TBookmarkMsg m = BookmarkFilterMsg(c.msg, c.key, c.mods);
        EXPECT_EQ(m.edit, c.edit);
        EXPECT_EQ(m.typed, c.typed);
        EXPECT_EQ(m.paste, c.paste);
    }
}

} // namespace qv
