/*
 * Tests the owning pointer list TMyList and the string list TMyStringList built on it. The list
 * tests fill a list with tracked objects that write their id to a shared vector when destroyed,
 * which shows what was freed, in which order, and what was handed back to the caller. The string
 * tests compare names, values and file bytes after sorting, searching, cloning, loading and
 * saving. Ownership is the common thread: what a list still holds is freed with it, and what was
 * taken out belongs to the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MyFileIO.h"
#include "foundation/MyList.h"
#include "foundation/MySysUtils.h"

namespace qv {

namespace {

// An item that logs its id when freed, so tests see what the list frees and in what order.
struct TTracked : TObject {
    TTracked(int id, std::vector<int>& log) : id(id), log(log) {}
    ~TTracked() override { log.push_back(id); }
    int id;
    // A reference, so the vector must outlive the items. The fixture holds it while the lists are
    // locals of the test bodies, so a list dies and writes here before the vector goes.
    std::vector<int>& log;
};

class MyListTest : public ::testing::Test {
protected:
    std::vector<int> freed;
    // Plain pointers without ownership. An entry stays here after its item was freed, so it may be
    // dereferenced only while the item is known to be alive.
    std::vector<TTracked*> items;
    // A list of n tracked items with ids 0..n-1.
    void Fill(TMyList& list, int n) {
        // New items go behind those of earlier calls. A test that fills a second list must clear
        // items first or count from the end.
        for (int i = 0; i < n; ++i) {
            items.push_back(new TTracked(i, freed));
            list.Add(items.back());
        }
    }
    static std::vector<int> Ids(const TMyList& list) {
        std::vector<int> ids;
        // Walks StoredCount and not count, so items hidden by a collapsed list are included. An
        // empty slot shows as -1.
        for (int i = 0; i < list.StoredCount(); ++i) {
            auto* t = static_cast<TTracked*>(list.GetItem(i));
            ids.push_back(t ? t->id : -1);
        }
        return ids;
    }
};

TEST_F(MyListTest, GrowsByTheGrowthRule) {
    TMyList list;
    // Growth adds 4 up to a capacity of 8, then 16 up to 60, then a quarter rounded down: 76 + 19
    // = 95 and 95 + 23 = 118. Fourteen added items outgrow 12 and so end at 28.
    const int expected[] = {4, 8, 12, 28, 44, 60, 76, 95, 118, 147, 183, 228, 285, 356};
    for (int cap : expected) {
        list.Grow();
        EXPECT_EQ(list.Capacity(), cap);
    }
    TMyList added;
    Fill(added, 14);
    EXPECT_EQ(added.Capacity(), 28);
    EXPECT_EQ(added.count(), 14);
}

TEST_F(MyListTest, CollapsedListShowsOneItemButFreesAll) {
    {
        TMyList list;
        Fill(list, 5);
        // Collapsing only changes what count, last and Find report. The five items stay stored,
        // and GetItem still reaches the hidden ones.
        list.SetExpanded(false);
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(list.last(), 0);
        EXPECT_EQ(list.Find(items[3]), -1);
        EXPECT_EQ(list.Find(items[0]), 0);
        EXPECT_EQ(list.GetItem(3), items[3]);

        std::unique_ptr<TMyList> clone(list.Clone());
        EXPECT_TRUE(clone->Collapsed());
        // A clone takes the visible count, here 1, and leaves its slot null. Copying the pointer
        // would make two lists free the same item.
        EXPECT_EQ(clone->StoredCount(), 1);
        EXPECT_EQ(clone->GetItem(0), nullptr);

        list.Clear();
        EXPECT_EQ(freed.size(), 5u);
        EXPECT_EQ(list.StoredCount(), 0);
    }
    EXPECT_EQ(freed.size(), 5u); // the clone's nil slot frees nothing
}

TEST_F(MyListTest, DestructorFreesEveryItem) {
    {
        TMyList list;
        Fill(list, 3);
    }
    // Freed from the last item to the first.
    EXPECT_EQ(freed, (std::vector<int>{2, 1, 0}));
}

TEST_F(MyListTest, TruncateFreesFromTheEndAndSetCountFreesNothing) {
    TMyList list;
    Fill(list, 5);
    list.Truncate(2);
    EXPECT_EQ(freed, (std::vector<int>{4, 3, 2}));
    // A length above the current count changes nothing, so Truncate cannot grow a list.
    list.Truncate(7);
    EXPECT_EQ(list.count(), 2);

    TMyList other;
    // Without this, items[2] to items[4] below would still point to objects that the first list
    // has already freed. Clearing drops only the pointers: the first list keeps its two remaining
    // items.
    items.clear();
    Fill(other, 5);
    const int cap = other.Capacity();
    freed.clear();
    other.SetCount(2);
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(other.Capacity(), cap);
    for (int i = 2; i < 5; ++i) delete items[i]; // the caller owns what SetCount dropped
    other.SetCount(4);                           // raised again: nil slots, not the old items
    EXPECT_EQ(other.GetItem(2), nullptr);
    EXPECT_EQ(other.GetItem(3), nullptr);
}

TEST_F(MyListTest, DeleteHandsOverOrFrees) {
    TMyList list;
    Fill(list, 3);
    // With false the item is returned alive and the caller must delete it. With true it is freed
    // and the result is null, the same as for an index outside the list.
    TObject* taken = list.Delete(0, false);
    EXPECT_EQ(taken, items[0]);
    EXPECT_TRUE(freed.empty());
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
    delete taken;
    // Indexes have moved up after the first removal, so position 1 now holds id 2.
    EXPECT_EQ(list.Delete(1, true), nullptr);
    EXPECT_EQ(freed, (std::vector<int>{0, 2}));
    EXPECT_EQ(list.Delete(5, true), nullptr);
    EXPECT_EQ(list.Delete(-1, true), nullptr);
    EXPECT_EQ(list.Delete(items[1], false), items[1]);
    delete items[1];
}

TEST_F(MyListTest, InsertOutsideTheListIsIgnored) {
    TMyList list;
    Fill(list, 2);
    // These two live on the stack, so the list must not free them. They are taken out again at the
    // end with Delete and false, before the list's destructor runs.
    TTracked extra(9, freed), late(8, freed);
    list.Insert(&extra, 3);
    list.Insert(&extra, -1);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1}));
    list.Insert(&extra, 0);
    // An index equal to the count is allowed and appends; one beyond it is ignored, as above.
    list.Insert(&late, 3);
    EXPECT_EQ(Ids(list), (std::vector<int>{9, 0, 1, 8}));
    list.Delete(0, false);
    // After the first removal the ids are 0, 1, 8, so the second stack item is at index 2.
    list.Delete(2, false);
}

TEST_F(MyListTest, MoveExchangeAndShift) {
    struct Case {
        const char* name;
        void (*op)(TMyList&);
        std::vector<int> expected;
    };
    // Move limits a target that is too high to the last position but ignores a negative source.
    // The shifts rotate the part from the second argument on by the first: ShiftL(1,1) keeps 0 and
    // turns 1,2,3 into 2,3,1, while ShiftR(2,2) turns two items full circle.
    const Case cases[] = {
        {"Move(0,99) puts the first last", [](TMyList& l) { l.Move(0, 99); }, {1, 2, 3, 0}},
        {"Move(-1,0) does nothing", [](TMyList& l) { l.Move(-1, 0); }, {0, 1, 2, 3}},
        {"Move(3,1) moves down", [](TMyList& l) { l.Move(3, 1); }, {0, 3, 1, 2}},
        {"Exchange(0,3)", [](TMyList& l) { l.Exchange(0, 3); }, {3, 1, 2, 0}},
        {"Exchange(-1,2) does nothing", [](TMyList& l) { l.Exchange(-1, 2); }, {0, 1, 2, 3}},
        {"ShiftL(1,1)", [](TMyList& l) { l.ShiftL(1, 1); }, {0, 2, 3, 1}},
        {"ShiftL(2,0)", [](TMyList& l) { l.ShiftL(2, 0); }, {2, 3, 0, 1}},
        {"ShiftR(1,0)", [](TMyList& l) { l.ShiftR(1, 0); }, {3, 0, 1, 2}},
        {"ShiftR(2,2)", [](TMyList& l) { l.ShiftR(2, 2); }, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyList list;
        Fill(list, 4);
        c.op(list);
        EXPECT_EQ(Ids(list), c.expected);
    }
    TMyList list;
    Fill(list, 3);
    // items also holds pointers from the cases above, whose lists are gone. Only the last three
    // belong to this list.
    list.Move(items[items.size() - 3], items[items.size() - 1]); // item forms find positions
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 0}));
}

TEST_F(MyListTest, QSortOrdersAndSurvivesSortedAndEqualInput) {
    // The extra argument of QSort reaches the comparison unchanged and serves here as the
    // direction, 1 or -1. Comparing instead of subtracting the ids rules out overflow.
    const auto byId = [](TObject* a, TObject* b, std::intptr_t dir) {
        int x = static_cast<TTracked*>(a)->id, y = static_cast<TTracked*>(b)->id;
        return static_cast<std::int32_t>(dir * ((x > y) - (x < y)));
    };
    TMyList list;
    for (int id : {5, 3, 9, 1, 7, 3}) list.Add(new TTracked(id, freed));
    list.QSort(byId, 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 3, 5, 7, 9}));
    list.QSort(byId, -1);
    EXPECT_EQ(Ids(list), (std::vector<int>{9, 7, 5, 3, 3, 1}));

    TMyList big;
    // About a third of the items share id 7 and the rest already ascend, a mix of equal and sorted
    // input at a size where a poor choice of pivot would show.
    for (int i = 0; i < 20000; ++i) big.Add(new TTracked(i % 3 == 0 ? 7 : i, freed));
    big.QSort(byId, 1);
    for (int i = 1; i < big.count(); ++i)
        ASSERT_LE(static_cast<TTracked*>(big[i - 1])->id, static_cast<TTracked*>(big[i])->id);
    // A comparison that never says "equal" must not run the scan out of the array.
    TMyList odd;
    for (int i = 0; i < 50; ++i) odd.Add(new TTracked(i, freed));
    odd.QSort([](TObject*, TObject*, std::intptr_t) { return std::int32_t(-1); }, 0);
    // Such a comparison defines no order, so only the number of items can be checked.
    EXPECT_EQ(odd.count(), 50);
}

// ---- TMyStringList ---------------------------------------------------------------------------

std::vector<std::wstring> Names(const TMyStringList& l) {
    std::vector<std::wstring> r;
    for (int i = 0; i < l.count(); ++i) r.push_back(l[i]->name + L"=" + l[i]->value);
    return r;
}

TEST(MyStringListTest, SortsByTheSortFlags) {
    struct Case {
        int sortType;
        std::vector<std::wstring> expected;
    };
    // The flags are added together. With sortValueFirst the name decides between equal values:
    // alpha and Gamma both have 1, so alpha comes first.
    const Case cases[] = {
        // Only ASCII case is ignored: a plain comparison would put Delta and Gamma first.
        {sortName, {L"alpha=1", L"beta=3", L"Delta=2", L"Gamma=1"}},
        {sortName + sortDescending, {L"Gamma=1", L"Delta=2", L"beta=3", L"alpha=1"}},
        {sortValueFirst + sortName, {L"alpha=1", L"Gamma=1", L"Delta=2", L"beta=3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortType);
        TMyStringList l;
        l.AddStr(L"beta", L"3");
        l.AddStr(L"Gamma", L"1");
        l.AddStr(L"alpha", L"1");
        l.AddStr(L"Delta", L"2");
        l.Sort(c.sortType);
        EXPECT_EQ(Names(l), c.expected);
    }
    TMyStringList tie;
    tie.AddStr(L"k", L"b");
    tie.AddStr(L"K", L"A");
    tie.AddStr(L"j", L"z");
    // "k" and "K" count as equal names, so the value decides and "A" goes before "b", although it
    // was added later.
    tie.Sort(sortName + sortThenValue);
    EXPECT_EQ(Names(tie), (std::vector<std::wstring>{L"j=z", L"K=A", L"k=b"}));
}

TEST(MyStringListTest, FindsByNameAndData) {
    TMyStringList l;
    l.AddStr(L"Key", L"1")->data = 42;
    TMyStringItem* second = l.InsertStr(L"key", L"2", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(l.InsertStr(L"x", L"y", 5), nullptr); // outside the list: no item, no leak
    // The second argument asks for exact case: false returns the first match in any case, true
    // skips "Key" and finds the second item. The whole name has to match, so "ke" finds nothing.
    EXPECT_EQ(l.FindStr(L"KEY", false)->value, L"1");
    EXPECT_EQ(l.FindStr(L"key", true), second);
    EXPECT_EQ(l.FindStr(L"KEY", true), nullptr);
    EXPECT_EQ(l.FindStr(L"ke", false), nullptr);
    EXPECT_EQ(l.FindData(42), 0);
    EXPECT_EQ(l.FindData(7), -1);
    EXPECT_EQ(TMyStringList::FindStrIn(nullptr, L"Key", false), nullptr);
    EXPECT_EQ(TMyList::CountOf(nullptr), 0);
}

TEST(MyStringListTest, LoadFromStringTakesOnlyEndedLines) {
    TMyStringList l;
    EXPECT_TRUE(l.LoadFromString(L"a\r\nb"));
    ASSERT_EQ(l.count(), 1);
    EXPECT_EQ(l[0]->value, L"a");
    // Loading adds to the list instead of replacing it. The leading break ends an empty line,
    // giving "a", an empty value and "c"; the unfinished "b" of the first call was dropped.
    EXPECT_TRUE(l.LoadFromString(L"\r\nc\r\n"));
    EXPECT_EQ(l.AsText(), L"a\r\n\r\nc\r\n");
    TMyStringList empty;
    EXPECT_FALSE(empty.LoadFromString(L"no break"));
    EXPECT_EQ(empty.AsText(), L"");
}

TEST(MyStringListTest, ClonesClassAndFlagsWithoutItems) {
    TMyStringList l;
    l.isUtf8 = true;
    l.AddStr(L"a", L"1");
    l.AddStr(L"b", L"2");
    // Clone is called on the string list but returns the base type, so the cast proves that the
    // derived class was created. The unique_ptr keeps ownership, and sc only looks at the object.
    std::unique_ptr<TMyList> c(l.Clone());
    auto* sc = dynamic_cast<TMyStringList*>(c.get());
    ASSERT_NE(sc, nullptr);
    EXPECT_TRUE(sc->isUtf8);
    EXPECT_EQ(sc->count(), 2);
    EXPECT_EQ(sc->GetItem(0), nullptr);
}

// Removes a file left by an earlier run before returning its name. The missing-file and append
// checks below depend on starting without the file.
std::wstring TempFile(const char* name) {
    auto p = std::filesystem::temp_directory_path() / ("qv_h1_list_" + std::string(name));
    std::filesystem::remove(p);
    return p.wstring();
}

TEST(MyStringListTest, TextFilesRoundTripInBothEncodings) {
    const std::wstring path = TempFile("utf8.txt");
    // Cyrillic, an accented letter and a character beyond 16 bits, which takes a surrogate pair
    // where wchar_t has 16 bits.
    const std::wstring word = L"\u043f\u0440\u0438\u0432\u0435\u0442 \u00e9 \U0001F600";
    TMyStringList out;
    out.isUtf8 = true;
    out.AddStr(L"", word);
    out.AddStr(L"", L"");
    out.AddStr(L"", L"last");
    ASSERT_TRUE(out.SaveToFile(path));
    std::string bytes;
    ASSERT_TRUE(LoadFileBytes(path, bytes));
    EXPECT_EQ(bytes, EncodeUtf8(word) + "\r\n\r\nlast\r\n"); // no byte-order mark

    TMyStringList in;
    in.isUtf8 = true;
    ASSERT_TRUE(in.LoadFromFile(path));
    ASSERT_EQ(in.count(), 3);
    EXPECT_EQ(in[0]->value, word);
    EXPECT_EQ(in[2]->value, L"last");

    // Lines ended by CR, LF, CR LF or the end of the file; ANSI mode.
    const std::wstring mixed = TempFile("mixed.txt");
    // Binary mode keeps the bytes as written. Text mode on Windows would turn each LF into CR LF
    // and spoil the mix of line ends.
    std::FILE* f = OpenFileW(mixed, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("one\rtwo\nthree\r\nfour", f);
    std::fclose(f);
    TMyStringList m;
    ASSERT_TRUE(m.LoadFromFile(mixed));
    // Unlike LoadFromString, loading a file also takes a last line without a break. AsText ends
    // each line with CR LF, whatever the file used.
    EXPECT_EQ(m.AsText(), L"one\r\ntwo\r\nthree\r\nfour\r\n");

    TMyStringList missing;
    EXPECT_FALSE(missing.LoadFromFile(TempFile("absent.txt")));

    const std::wstring appended = TempFile("append.txt");
    // Only the given line goes to the file. The four lines that m holds are not written.
    ASSERT_TRUE(m.AppendToFile(appended, L"x")); // created when missing
    ASSERT_TRUE(m.AppendToFile(appended, L"y"));
    ASSERT_TRUE(LoadFileBytes(appended, bytes));
    EXPECT_EQ(bytes, "x\r\ny\r\n");
    for (const auto& p : {path, mixed, appended}) std::filesystem::remove(p);
}

} // namespace

} // namespace qv
