// The usage history: the entry coding, counters, trimming, the rows it gives the list, and the
// shared file under several writers.
#include "assist/list/HistoryUnit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "assist/EditUnit.h"
#include "assist/cache/AssistCache.h"
#include "assist/cache/CtxTypes.h"
#include "edit/MemEditCtrl.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

namespace {
namespace fs = std::filesystem;

class History : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qv_history_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "Quorvane.qvh").wstring();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::wstring Enc(const std::wstring& s, TDbType db = dbPostgre) { return THistoryList::EncodeStr(s, db, L""); }
    // The entries of the file as a fresh process would read them.
    std::vector<std::wstring> FileEntries() {
        THistoryList l(file_, &pref_);
        l.Load();
        std::vector<std::wstring> r;
        for (int i = 0; i <= l.last(); ++i) r.push_back(THistoryList::TextOf(l[i]->value));
        return r;
    }
    // Sets a counter in the file, as a use through another list would.
    void StoreCounter(int id, int val) {
        THistoryList l(file_, &pref_);
        l.Commit([&](THistoryList& f, std::wstring&) {
            f.SetCounter(id, val);
            return true;
        });
    }
    fs::path dir_;
    std::wstring file_;
    TAssistPref pref_{nullptr};
};

// Names of the list rows that the history gives, in their order.
std::vector<std::wstring> RowNames(TAssistCache& c, PCacheObject parent) {
    std::vector<std::wstring> r;
    if (!parent) return r;
    for (auto& o : c.obj[parent->subId]) r.push_back(o.name());
    return r;
}

} // namespace

TEST_F(History, EntriesStoreLineBreaksAndDropTheFirstKeywordsIndent) {
    // Typed at column 4: "    SELECT a,\r\n        b\r\n      FROM t  ".
    const std::wstring e = THistoryList::EncodeStr(L"SELECT a,\r\n        b\r\n      FROM t  \t", dbMySql, L"    ");
    EXPECT_EQ(e, std::wstring(L"2SELECT a,\x14\x11    b\x14\x11  FROM t"));
    // A continuation line with fewer blanks than the indent keeps them; a tab counts to stop 4.
    EXPECT_EQ(THistoryList::EncodeStr(L"SELECT\n  x\n\t\ty", dbOracle, L"    "),
              std::wstring(L"0SELECT\x11  x\x11\ty"));
    EXPECT_EQ(THistoryList::StatementKindOf(e), kwSelect);

    THistoryList h(file_, &pref_);
    h.AddToHistory(e);
    // Inserted at column 2 of a line: each break becomes CR LF and two blanks.
    EXPECT_EQ(h.DecodeStr(0, L"\r\n  ", 0, 0), L"SELECT a,\r\n      b\r\n    FROM t");
    // The caller already typed "SELECT " and cuts one blank of the indent.
    EXPECT_EQ(h.DecodeStr(0, L"\r\n  ", 1, 7), L"a,\r\n     b\r\n   FROM t");
    EXPECT_EQ(h.GetCounter(0), 2);
}

TEST_F(History, ALongerStatementReplacesTheEntryItContinues) {
    THistoryList h(file_, &pref_);
    h.AddToHistory(Enc(L"SELECT a"));
    h.AddToHistory(Enc(L"select a, b FROM t"));
    EXPECT_EQ(FileEntries(), (std::vector<std::wstring>{L"7select a, b FROM t"}));
    // Once counted, an entry is replaced only by its own text again (case aside).
    StoreCounter(0, 5);
    h.AddToHistory(Enc(L"SELECT A, B FROM T"));
    h.AddToHistory(Enc(L"SELECT a, b FROM t WHERE x = 1"));
    THistoryList fresh(file_, &pref_);
    fresh.Load();
    ASSERT_EQ(fresh.count(), 2);
    EXPECT_EQ(THistoryList::TextOf(fresh[0]->value), L"7SELECT A, B FROM T");
    EXPECT_EQ(fresh.GetCounter(0), 5);
    EXPECT_EQ(fresh.GetCounter(1), 0);
}

TEST_F(History, CountersAreFourHexDigitsAfterANul) {
    THistoryList h(file_, &pref_);
    h.AddStr(L"", Enc(L"SELECT 1"));
    EXPECT_EQ(h.GetCounter(0), 0);
    h.IncCounter(0);
    EXPECT_EQ(h[0]->value, std::wstring(L"7SELECT 1") + wchar_t(0) + L"0001");
    h.SetCounter(0, 0x1ABCD); // the low 16 bits
    EXPECT_EQ(h[0]->value.substr(h[0]->value.size() - 4), L"ABCD");
    h.IncCounter(0);
    EXPECT_EQ(h.GetCounter(0), 0xABCE);
    // Short texts ending in NUL and digits are not counters: an entry needs more than 6 characters.
    EXPECT_FALSE(THistoryList::HasCounter(std::wstring(L"7") + wchar_t(0) + L"0001"));
}

TEST_F(History, TrimmingKeepsTheNewestOrWithFixedOrderTheFirst) {
    struct Case {
        THistorySort sort;
        std::vector<std::wstring> kept;
    };
    const Case cases[] = {
        {hsMRU, {L"7SELECT " + std::wstring(400, L'c'), L"7SELECT " + std::wstring(400, L'd')}},
        {hsFixed, {L"7SELECT " + std::wstring(400, L'a'), L"7SELECT " + std::wstring(400, L'b')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.sort));
        fs::remove(file_);
        THistoryList h(file_, &pref_);
        h.maxSize = 1; // 1024 characters; each entry costs 408 + 2
        h.sort = c.sort;
        for (wchar_t ch : {L'a', L'b', L'c', L'd'}) h.AddToHistory(Enc(L"SELECT " + std::wstring(400, ch)));
        // The entry that exhausts the budget is kept: three of 410 pass 1024 at the third.
        auto kept = FileEntries();
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(kept[c.sort == hsFixed ? 0 : 1], c.kept[0]);
        EXPECT_EQ(kept[c.sort == hsFixed ? 1 : 2], c.kept[1]);
    }
    THistoryList h(file_, &pref_);
    h.maxSize = 0;
    h.AddStr(L"", Enc(L"SELECT 1"));
    EXPECT_TRUE(h.CheckSize());
}

TEST_F(History, RowsFollowKindFilterAndOrder) {
    {
        THistoryList h(file_, &pref_);
        h.AddToHistory(Enc(L"SELECT id FROM emp"));
        h.AddToHistory(Enc(L"UPDATE emp SET x = 1"));
        h.AddToHistory(Enc(L"SELECT name\r\n  FROM dept", dbMySql)); // another kind: never offered
        h.AddToHistory(Enc(L"select code from items"));
        h.AddToHistory(Enc(L"SELECT " + std::wstring(200, L'z')));
    }
    StoreCounter(0, 9); // the emp query is used most
    TAssistCache cache;
    cache.Init();
    pref_.dbType = dbPostgre;
    struct Case {
        THistorySort sort;
        TKwType kw;
        bool isFrom;
        std::vector<std::wstring> names;
    };
    const std::wstring longRow = L"SELECT " + std::wstring(121, L'z') + L"...";
    const Case cases[] = {
        {hsMRU, kwNone, false, {longRow, L"select code from items", L"UPDATE emp SET x = 1", L"SELECT id FROM emp"}},
        {hsFixed, kwUpdate, false, {L"UPDATE emp SET x = 1"}},
        {hsMRU, kwFrom, false, {L"items", L"emp"}},
        // Most used first within each first letter, by the key in front of the name.
        {hsMFU,
         kwSelect,
         false,
         {L"SFFF6 SELECT id FROM emp", L"SFFFF select code from items",
          L"SFFFF SELECT " + std::wstring(115, L'z') + L"..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.sort) * 100 + c.kw);
        pref_.historySort = c.sort;
        FreeHistoryList();
        SetHistoryFileName(file_);
        cache.tmpCnt = 0;
        EXPECT_EQ(RowNames(cache, GetHistoryObjects(&cache, &pref_, nullptr, c.kw, c.isFrom)), c.names);
    }
    // A character filter: null unless some entry starts with it.
    EXPECT_EQ(GetHistoryObjects(&cache, &pref_, L"d", kwNone, false), nullptr);
    PCacheObject rows = GetHistoryObjects(&cache, &pref_, L"u", kwNone, false);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(cache.obj[rows->subId][0].OType(), otLast);
    EXPECT_EQ(cache.obj[rows->subId][0].typKw, kwSelect);
    FreeHistoryList();
}

TEST_F(History, UsingAnEntryMovesItUnlessTheOrderIsFixed) {
    for (THistorySort s : {hsMRU, hsFixed}) {
        SCOPED_TRACE(int(s));
        fs::remove(file_);
        THistoryList h(file_, &pref_);
        h.sort = s;
        h.AddToHistory(Enc(L"SELECT 1"));
        h.AddToHistory(Enc(L"SELECT 2"));
        h.DecodeStr(0, L"\r\n", 0, 0);
        auto e = FileEntries();
        EXPECT_EQ(e.front(), s == hsFixed ? L"7SELECT 1" : L"7SELECT 2");
    }
}

TEST_F(History, AManualMoveExchangesCountersAndDeleteRemoves) {
    THistoryList h(file_, &pref_);
    for (auto s : {L"SELECT 1", L"SELECT 2", L"SELECT 3"}) h.AddToHistory(Enc(s));
    StoreCounter(2, 7);
    h.Load();
    h.MoveItem(2, 1, true);
    THistoryList f(file_, &pref_);
    f.Load();
    EXPECT_EQ(THistoryList::TextOf(f[1]->value), L"7SELECT 3");
    EXPECT_EQ(f.GetCounter(1), 0);
    EXPECT_EQ(f.GetCounter(2), 7);
    h.MoveItem(0, -1, false);
    EXPECT_EQ(FileEntries(), (std::vector<std::wstring>{L"7SELECT 3", L"7SELECT 2"}));
    h.DeleteAll();
    EXPECT_TRUE(FileEntries().empty());
}

TEST_F(History, ChangesFromAStaleListKeepOtherProcessesEntries) {
    // Each change is made from a list read before another process appended its entry.
    struct Step {
        const char* what;
        std::function<void(THistoryList&)> change;
        std::vector<std::wstring> file;
    };
    const Step steps[] = {
        {"manual move",
         [](THistoryList& l) { l.MoveItem(0, 1, true); },
         {L"7SELECT 2", L"7SELECT other", L"7SELECT 1"}},
        {"use", [](THistoryList& l) { l.DecodeStr(0, L"\r\n", 0, 0); }, {L"7SELECT 2", L"7SELECT other", L"7SELECT 1"}},
        {"delete", [](THistoryList& l) { l.MoveItem(0, -1, false); }, {L"7SELECT 2", L"7SELECT other"}},
        {"add",
         [&](THistoryList& l) { l.AddToHistory(Enc(L"SELECT 1, x")); },
         {L"7SELECT 2", L"7SELECT other", L"7SELECT 1, x"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        fs::remove(file_);
        THistoryList a(file_, &pref_), b(file_, &pref_);
        a.AddToHistory(Enc(L"SELECT 1"));
        a.AddToHistory(Enc(L"SELECT 2"));
        b.AddToHistory(Enc(L"SELECT other"));
        s.change(a);
        EXPECT_EQ(FileEntries(), s.file);
        EXPECT_FALSE(fs::exists(file_ + L".tmp"));
    }
}

TEST_F(History, TwoWritersAtOnceLoseNothing) {
    constexpr int kEach = 60;
    auto writer = [&](wchar_t tag) {
        THistoryList h(file_, &pref_);
        h.maxSize = 1024;
        for (int i = 0; i < kEach; ++i) {
            h.AddToHistory(Enc(L"SELECT " + std::wstring(1, tag) + std::to_wstring(i) + L" FROM t"));
            if (i % 7 == 0 && h.count() > 0) h.MoveItem(0, h.last(), true); // a full rewrite now and then
        }
    };
    std::thread t1(writer, L'a'), t2(writer, L'b');
    t1.join();
    t2.join();
    EXPECT_EQ(FileEntries().size(), size_t(2 * kEach));
}

TEST_F(History, AnUnwritableFileLeavesTheListAsItWas) {
    THistoryList h((dir_ / "missing" / "Quorvane.qvh").wstring(), &pref_);
    h.AddStr(L"", Enc(L"SELECT 1"));
    h.AddToHistory(Enc(L"SELECT 1, 2"));
    ASSERT_EQ(h.count(), 1);
    EXPECT_EQ(h[0]->value, Enc(L"SELECT 1"));
    // An unreadable file gives an empty list.
    EXPECT_FALSE(h.Load());
    EXPECT_EQ(h.count(), 0);
}

TEST_F(History, TheStatementAtTheCaretIsRecordedWhenItsContextAsks) {
    struct Case {
        const wchar_t* text;
        TContextType ctx;
        int size;
        std::vector<std::wstring> file;
    };
    const Case cases[] = {
        // Typed at column 4 over three lines: the continuation lines lose four columns.
        {L"x;\r\n    SELECT a,\r\n          b\r\n      FROM t",
         ctxFrom,
         32,
         {L"7SELECT a,\x14\x11      b\x14\x11  FROM t"}},
        {L"select 1; DELETE FROM t WHERE (a = 1) AND b", ctxWhere, 32, {L"7DELETE FROM t WHERE (a = 1) AND b"}},
        {L"SELECT a FROM t", ctxFrom, 0, {}},        // no history kept
        {L"SELECT a FROM t", ctxUse, 32, {}},        // not a statement context
        {L"CREATE TABLE t (a int", ctxFrom, 32, {}}, // no statement keyword before a boundary
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        fs::remove(file_);
        FreeHistoryList();
        SetHistoryFileName(file_);
        TEditManager edit(new TMemEditCtrl(c.text));
        edit.dbType = dbPostgre;
        TAssistData ad;
        ad.ctxType = c.ctx;
        pref_.historySize = c.size;
        pref_.dbType = dbPostgre;
        AddStatementToHistory(edit, ad, pref_);
        EXPECT_EQ(FileEntries(), c.file);
    }
    FreeHistoryList();
}

} // namespace qv
