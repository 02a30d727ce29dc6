// The comment walk: which markers and bookmark marks become items, with which texts, and the
// first-seen time carried over by a rescan.
#include <gtest/gtest.h>

#include "TaskFixture.h"
#include "aids/tasklist/TaskParser.h"

namespace qv {

namespace {
// Feeds small SQL texts through the parser and reads the resulting items back from the store file,
// so that parsing and writing are checked together. The table test compares type, position, number
// and text for each snippet, while the later tests look at times across rescans, early stops and
// file decoding. The store in the fixture's folder is shared within a test, so sources are told
// apart by their path.
struct TItemSeen {
    int type, line, pos, num;
    std::wstring txt, time;
};

// Items come in document order, which lets the tests index them by position. A missing section
// gives an empty list, since a null pugi node has no children.
std::vector<TItemSeen> Items(const std::wstring& dir, const char* section = "files") {
    std::vector<TItemSeen> out;
    TTaskStore s(TTaskStore::tmRead, dir);
    for (pugi::xml_node e = s.Root().child(section).first_child(); e; e = e.next_sibling())
        for (pugi::xml_node i = e.child("item"); i; i = i.next_sibling("item"))
            out.push_back({i.attribute("type").as_int(), i.attribute("line").as_int(), i.attribute("pos").as_int(),
                           i.attribute("num").as_int(), XmlText(i.child_value()), AttrText(i, "time")});
    return out;
}
} // namespace

TEST(TaskTextSource, SplitsOnEveryKindOfLineEnd) {
    // The pair \r\n is one line end, but \n\r is two, hence the empty line between d and e.
    TTextSource s(L"a\r\nb\rc\nd\n\re");
    std::vector<std::wstring> lines;
    while (const wchar_t* l = s.ReadLine()) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"", L"e"}));
}

using TaskParser = TTaskDirFixture;

TEST_F(TaskParser, FindsMarkersAndBookmarksOnlyInComments) {
    struct Case {
        const wchar_t* text;
        std::vector<TItemSeen> want; // type, line, pos, num, text
    };
    // The text after the colon is 50 + 2 = 52 characters; the expected item stops at 50, so "yz"
    // is cut.
    const std::wstring fifty(50, L'x'), longLine = L"-- TODO:" + fifty + L"yz";
    const Case cases[] = {
        {L"-- TODO: fix it", {{2, 1, 3, 1, L"fix it", L""}}},
        {L"-- to do: x", {{1, 1, 3, 1, L"x", L""}}},
        {L"--TODO: x", {{2, 1, 2, 1, L"x", L""}}},
        {L"-- XTODO: x", {}},
        {L"SELECT 1 -- BUG: wrong", {{4, 1, 12, 1, L"wrong", L""}}},
        {L"/* HACK:  a   b */", {{3, 1, 3, 1, L"a b ", L""}}},
        {L"SELECT 'TODO: no' FROM t", {}},
        {L"select '-- TODO: x'", {}}, // a literal holds no comment
        {L"select 'it''s -- TODO: x'", {}},
        {L"select 'a\n-- TODO: x\n' -- BUG: y", {{4, 3, 5, 1, L"y", L""}}}, // a literal over lines
        {L"select \"-- TODO: x\" -- BUG: y", {{4, 1, 23, 1, L"y", L""}}},
        {L"-- it's TODO: x\nselect 1", {{2, 1, 8, 1, L"x", L""}}}, // a quote in a comment opens nothing
        {L"-- [BOOKMARK:3]\nSELECT 1", {{0, 1, 3, 3, L"SELECT 1", L""}}},
        {L"-- [bookmark]", {}}, // no text and the end of the source: the item is still written
        {L"-- [BOOKMARK:3", {}},
        {L"-- TODO: a TODO: b", {{2, 1, 3, 1, L"a TODO: b", L""}, {2, 1, 11, 2, L"b", L""}}},
        {L"/* a\nBUG: in block */ TODO: code", {{4, 2, 0, 1, L"in block ", L""}}},
        {L"-- /* TODO: x\n*/", {{2, 1, 6, 1, L"x", L""}}},
        {longLine.c_str(), {{2, 1, 3, 1, fifty, L""}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        // Each case gets its own path, because all of them write into the same store and the loop
        // below picks out its items by path.
        const std::wstring path = L"f" + std::to_wstring(n++) + L".sql";
        TTextSource src(c.text);
        const bool found = ParseTaskSource(src, path, L"20260102 030405", 0, dir);
        std::vector<TItemSeen> got;
        TTaskStore s(TTaskStore::tmRead, dir);
        for (pugi::xml_node e = s.Root().child("files").first_child(); e; e = e.next_sibling())
            if (AttrText(e, "path") == path)
                for (pugi::xml_node i = e.child("item"); i; i = i.next_sibling("item"))
                    got.push_back({i.attribute("type").as_int(), i.attribute("line").as_int(),
                                   i.attribute("pos").as_int(), i.attribute("num").as_int(), XmlText(i.child_value()),
                                   L""});
        // This case is checked apart from the table, whose empty list would demand no item: a
        // bookmark without a number is stored with -1 and an empty text.
        if (std::wstring(c.text) == L"-- [bookmark]") {
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].num, -1);
            EXPECT_EQ(got[0].txt, L"");
            continue;
        }
        EXPECT_EQ(found, !c.want.empty());
        // Stops here on a wrong count, since the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, c.want[i].type);
            EXPECT_EQ(got[i].line, c.want[i].line);
            EXPECT_EQ(got[i].pos, c.want[i].pos);
            EXPECT_EQ(got[i].num, c.want[i].num);
            EXPECT_EQ(got[i].txt, c.want[i].txt);
        }
    }
}

TEST_F(TaskParser, ARescanKeepsTheFirstSeenTimeOfUnchangedItems) {
    TTextSource first(L"-- TODO: keep\n-- TODO: edit\n-- [BOOKMARK:2] mark");
    ASSERT_TRUE(ParseTaskSource(first, L"a.sql", L"20260101 000000", 0, dir));
    TTextSource second(L"-- TODO: keep\n-- TODO: edited\n-- [BOOKMARK:2] mark\n-- HACK: new");
    // The path differs from the first scan only in case and must still find the old element, or
    // every item would get the new time and a second element would appear.
    ASSERT_TRUE(ParseTaskSource(second, L"A.SQL", L"20260202 000000", 0, dir));
    const auto items = Items(dir);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].time, L"20260101 000000"); // same text, type and number
    EXPECT_EQ(items[1].time, L"20260202 000000"); // its text changed
    EXPECT_EQ(items[2].time, L"20260101 000000");
    EXPECT_EQ(items[3].time, L"20260202 000000");
    TTaskStore s(TTaskStore::tmRead, dir);
    EXPECT_EQ(std::distance(s.Root().child("files").begin(), s.Root().child("files").end()), 1); // one element per path
    // The element's own time is that of the latest scan, unlike the times of its unchanged items.
    EXPECT_EQ(AttrText(s.Root().child("files").first_child(), "time"), L"20260202 000000");
}

TEST_F(TaskParser, ASourceWithoutItemsNeverTouchesTheStoreAndAStopEndsAtTheNextLine) {
    TTextSource none(L"select 1 -- nothing here");
    EXPECT_FALSE(ParseTaskSource(none, L"n.sql", L"20260101 000000", 0, dir));
    // Not even an empty store file may be created when there is nothing to write.
    EXPECT_FALSE(StoreExists());
    int lines = 0;
    TTextSource stopped(L"-- TODO: one\n-- TODO: two\n-- TODO: three");
    // The stop callback answers false on its first call (1 > 1) and true on the second, so only
    // the first line is parsed. The result is false although an item was saved. The 9 sends the
    // items to the "objects" section, where 0 sends them to "files".
    EXPECT_FALSE(ParseTaskSource(stopped, L"s.sql", L"20260101 000000", 9, dir, [&] { return ++lines > 1; }));
    const auto items = Items(dir, "objects");
    ASSERT_EQ(items.size(), 1u); // what was written before the stop is saved
    EXPECT_EQ(items[0].txt, L"one");
}

TEST_F(TaskParser, AFileIsReadByItsByteOrderMark) {
    // The first three bytes are the UTF-8 byte order mark, and C3 A9 is the UTF-8 form of U+00E9.
    // A reader that took the bytes one by one would return two characters for it.
    const std::wstring f = Write("src/u.sql", "\xEF\xBB\xBF-- TODO: caf\xC3\xA9");
    TFileSource src(f);
    ASSERT_TRUE(ParseTaskSource(src, f, L"20260101 000000", 0, dir));
    EXPECT_EQ(Items(dir)[0].txt, L"caf\u00e9");
    // A file that cannot be opened fails in the constructor, before any parsing starts.
    EXPECT_THROW(TFileSource(f + L".missing"), ETaskStore);
}

} // namespace qv
