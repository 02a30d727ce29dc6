// Found objects, chains, the word filter, the search threads and the words searched for.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <chrono>
#include <condition_variable>

#include "aids/coderepo/RepoSearch.h"
#include "aids/coderepo/SearchWords.h"
#include "aids/coderepo/tests/RepoFixture.h"

namespace qv {
namespace {

// Checks the search side step by step: match offsets become character ranges, neighbouring words
// become weighted chains, the word filter and the key collectors choose what is searched for, and
// worker threads run whole searches over a small file. WithMatches builds a found object straight
// from code and offsets, a start and an end for each match, so that the chain tests need no
// database. The thread tests share a fixture with four rows whose texts and keys are chosen for
// the expected counts. Deliveries arrive on the worker's thread, so they go into an inbox behind a
// mutex and the test waits there.
TFoundObjInfo WithMatches(const std::wstring& code, std::vector<int> offsets) {
    TFoundObjInfo o;
    o.objCode = code;
    o.offsets = std::move(offsets);
    return o;
}

TEST(FoundObjects, OffsetsBecomeCharacterRangesAfterMultiByteText) {
    TFoundObjInfo o;
    // "é" and "€" take 2 and 3 bytes; the match "total" is at byte 11 (column 2 only kept).
    const std::string code = "-- \xC3\xA9\xE2\x82\xAC x total";
    // The offsets come in groups of four: column, term, byte position and byte length. The group
    // of column 0 is dropped and "2 0 11 5" stays. The 5 bytes of the two special characters are 2
    // characters, so byte 11 becomes character 8 and the range is 8 to 13.
    o.SetCode(code, "0 0 0 2 2 0 11 5");
    ASSERT_EQ(o.offsets.size(), 2u);
    EXPECT_EQ(o.objCode.substr(size_t(o.offsets[0]), size_t(o.offsets[1] - o.offsets[0])), L"total");
}

TEST(FoundObjects, KeysAreReadBackFromTheRight) {
    LoadEngine();
    TSQLiteDatabase db((FreshDir("keys") / "k.db").string());
    // The SELECT makes up the row itself, so no table is needed; what counts is the order of
    // number, key and time. The name a.b holds a dot, so a split at every dot from the left would
    // cut it in two.
    auto t = db.GetTable("SELECT 12, ?, '20260301 102030'", {"9.\"srv\".\"noDB\".\"main\".28.\"a.b\""});
    auto o = ReadFoundObj(*t);
    EXPECT_EQ(o->docId, "12");
    EXPECT_EQ(o->objName, L"a.b");
    EXPECT_EQ(o->objType, 28);
    EXPECT_EQ(o->schName, L"main");
    // The word noDB stands in the key where a server has no databases, and it must not reach the
    // user as a name.
    EXPECT_EQ(o->dbName, L"") << "nodb shows empty";
    EXPECT_EQ(o->srvName, L"srv");
    EXPECT_EQ(o->dbType, 9);
    EXPECT_EQ(o->objTime, L"2026/03/01 10:20:30");
}

TEST(Chains, NearbyDifferentWordsChainAndRepeatsDoNot) {
    struct Case {
        const char* name;
        std::wstring code;
        std::vector<int> offsets;
        int minKeys;
        bool hasChain;
    };
    // The offsets are pairs of start and end. In the first case just "from" lies between the two
    // matches, while the third has a, b and c between them, more than the limit of 2 passed below.
    // A repeated word adds no new key, so it cannot reach two.
    const Case cases[] = {
        {"two words one apart", L"select amount from orders", {7, 13, 19, 25}, 2, true},
        {"the same word twice", L"amount amount", {0, 6, 7, 13}, 2, false},
        {"too far apart", L"amount a b c orders", {0, 6, 13, 19}, 2, false},
        {"a single word", L"amount", {0, 6}, 2, false},
        {"a single word, one key enough", L"amount", {0, 6}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFoundObjInfo o = WithMatches(c.code, c.offsets);
        ScoreChains(o, 2, c.minKeys);
        // A negative bestChain means that no chain was found.
        EXPECT_EQ(o.bestChain >= 0, c.hasChain);
    }
    // Both have a chain of two keys; they differ in the words between, none here and two in the
    // next.
    TFoundObjInfo tight = WithMatches(L"amount orders", {0, 6, 7, 13});
    TFoundObjInfo loose = WithMatches(L"amount x y orders", {0, 6, 11, 17});
    ScoreChains(tight, 2, 2);
    ScoreChains(loose, 2, 2);
    EXPECT_GT(tight.cmpWeight, loose.cmpWeight) << "equal lengths: the smaller distance ranks first";
    // Three words in a row, then x, y and z as a gap too wide to bridge, then two words. The
    // earlier chain is the longer one, hence bestChain 0, and its three keys outweigh the two of
    // tight.
    TFoundObjInfo longer = WithMatches(L"a1 b1 c1 x y z a1 b1", {0, 2, 3, 5, 6, 8, 15, 17, 18, 20});
    ScoreChains(longer, 2, 2);
    EXPECT_EQ(longer.bestChain, 0);
    EXPECT_GT(longer.cmpWeight, tight.cmpWeight) << "a longer best chain wins";
}

TEST(WordFilter, ShortNumericIgnoredAndKeywordsAreNotSearched) {
    // Words need at least 3 characters, the ignore list has one word per line, and one keyword
    // list is given.
    const TKeyCheckHelper f(3, L"temp\r\nfoo", {{L"SELECT", L"FROM"}});
    struct Case {
        const wchar_t* word;
        bool keywords, expected;
    };
    // The flag decides whether keywords are refused, so select passes without it and fails with
    // it. The other refusals hold without the flag: too short, a digit or a bracket in front, or
    // in the ignore list whatever the case.
    const Case cases[] = {{L"", false, false},       {L"ab", false, false},    {L"1abc", false, false},
                          {L"Temp", false, false},   {L"select", false, true}, {L"select", true, false},
                          {L"emp_dept", true, true}, {L"(abc", false, false},  {L"orders", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.word));
        EXPECT_EQ(f.IsSearchWord(c.word, c.keywords), c.expected);
    }
    const TKeyCheckHelper plain(3, L"");
    EXPECT_FALSE(plain.IsSearchWord(L"select", true)) << "without lists the keyword table decides";
    EXPECT_TRUE(plain.IsSearchWord(L"customer", true));
}

TEST(WordFilter, TheLexersListsOfTheDatabaseKindDecide) {
    struct Case {
        int dbType;
        const wchar_t* word;
        bool expected;
    };
    // The same word can be a key for one kind and not for another: varchar2 is refused for Oracle
    // and accepted for PostgreSQL. Kind -1 has no lexer lists and falls back on the general
    // keyword table.
    const Case cases[] = {
        {dbPostgre, L"perform", false}, // a PostgreSQL keyword
        {dbPostgre, L"varchar", false}, // a type
        {dbPostgre, L"between", false}, // an operator
        {dbPostgre, L"upper", true},    // functions are searched
        {dbPostgre, L"varchar2", true}, // Oracle's type, a plain word here
        {dbOracle, L"varchar2", false},   {dbPostgre, L"customer", true},
        {dbPostgre, L"kund\u00e9", true}, // not ASCII: in no list
        {-1, L"select", false},           // no lexer: the keyword table
        {-1, L"customer", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.word) + " kind " + std::to_string(c.dbType));
        EXPECT_EQ(TKeyCheckHelper::ForDbType(3, L"", c.dbType).IsSearchWord(c.word, true), c.expected);
    }
    // Without the ignore list upper is accepted for this kind, as the table above shows, so the
    // refusal here comes from that list.
    EXPECT_FALSE(TKeyCheckHelper::ForDbType(3, L"upper", dbPostgre).IsSearchWord(L"Upper", true)) << "ignore list";
}

TEST(BulbKeys, CollectsTheWordsOfTheStatementBackToItsFirstWord) {
    // No lists are given, so the keyword table drops words such as from, and the length of 3 drops
    // the qualifier t.
    const auto accept = [](const std::wstring& w) {
        const TKeyCheckHelper f(3, L"");
        return f.IsSearchWord(w, true);
    };
    struct Case {
        const char* name;
        std::vector<std::wstring> lines;
        wchar_t typed;
        bool split;
        const wchar_t* keys;
        const wchar_t* paneWord;
    };
    // The typed character counts as part of the text: order and s give orders, while a blank just
    // ends the word before it. In the case across lines the scan stops at select, so nothing of
    // the update statement gets in. Splitting changes the keys but not paneWord, which stays
    // CustomerOrders in both settings.
    const Case cases[] = {
        {"a blank after a word",
         {L"select price, amount from orders"},
         L' ',
         true,
         L"\"price\" OR \"amount\" OR \"orders\"",
         L"orders"},
        {"after a separator", {L"select price, amount from orders "}, L'x', true, L"", L""},
        {"typing the last word",
         {L"select price, amount from order"},
         L's',
         true,
         L"\"price\" OR \"amount\" OR \"orders\"",
         L"orders"},
        {"across lines to the statement",
         {L"update x set a = 1;", L"select amount", L"from orders"},
         L'x',
         true,
         L"\"amount\" OR \"ordersx\"",
         L"ordersx"},
        {"camel case split", {L"select CustomerOrder"}, L's', true, L"\"Customer\" OR \"Orders\"", L"CustomerOrders"},
        {"camel case whole", {L"select CustomerOrder"}, L's', false, L"\"CustomerOrders\"", L"CustomerOrders"},
        {"underscores stay", {L"select emp_dep"}, L't', true, L"\"emp_dept\"", L"emp_dept"},
        {"no qualifier", {L"select t.amoun"}, L't', true, L"\"amount\"", L"amount"},
        {"first line", {L"amoun"}, L't', true, L"\"amount\"", L"amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBulbKeyOptions opt;
        opt.split = c.split;
        // The caret stands at the end of the last line, as it does while someone types there.
        const TBulbKeys k = CollectKeys(c.lines, int(c.lines.back().size()), c.typed, false, opt, accept);
        EXPECT_EQ(k.keys, c.keys);
        EXPECT_EQ(k.paneWord, c.paneWord);
    }
    const TBulbKeys sel = CollectKeys({L"select amount"}, 13, L'x', true, {}, accept);
    EXPECT_TRUE(sel.keys.empty()) << "nothing with a selection";
    TBulbKeyOptions two;
    two.maxKeys = 2;
    // The line offers three keys, aaa, bbb and cccc with the typed letter; the limit leaves two.
    EXPECT_EQ(CollectKeys({L"select aaa, bbb, ccc"}, 20, L'c', false, two, accept).count, 2);
}

TEST(PaneMatchText, AutoModeSplitsOneCompoundWordExplicitModeKeepsTheText) {
    struct Case {
        const wchar_t* text;
        bool autoMode;
        const wchar_t* match;
    };
    // The phrase of parts is added for a single word alone: a.b,  c turns into three words and
    // gets none. Text with no word character gives an empty expression.
    const Case cases[] = {{L"OrderDetail", true, L"\"OrderDetail\" OR \"Order Detail\""},
                          {L"order_detail", true, L"\"order_detail\" OR \"order detail\""},
                          {L"a.b,  c", true, L"\"a\" \"b\" \"c\""},
                          {L"total", true, L"\"total\""},
                          {L"a OR", true, L"\"a\" \"OR\""},
                          {L" \"NEAR\" ", true, L"\"NEAR\""},
                          {L"-- ", true, L""},
                          {L"amount NEAR orders", false, L"amount NEAR orders"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        EXPECT_EQ(MakeMatchText(c.text, c.autoMode), c.match);
    }
    // The two wildcards and the escape character itself each get a backslash in front, so a
    // trailing backslash becomes two.
    EXPECT_EQ(LikeLiteral(L"a_b%c\\"), L"a\\_b\\%c\\\\");
}

// ---- Threads over a small repository --------------------------------------------------------

class SearchThreads : public TFreshDbTest {
protected:
    // The table must exist before PrepareKeyTable runs, and the rows are inserted after it, which
    // is why they stay without keys.
    void SetUp() override {
        OpenFresh("threads", "qvCodeRepo.db");
        db->ExecSQL(kCodeRepoCreateSql);
        // The tables as an open of the repository leaves them; the rows below have no key,
        // as rows written by hand have.
        PrepareKeyTable(*db);
        // All four texts contain amount, and t1 alone has price. In t1 the words amount and orders
        // are too far apart for a chain; in the others one word lies between them. The database
        // name of p2 holds both LIKE wildcards, to test the escaping.
        const char* rows[][2] = {
            {"7.\"s\".\"d\".\"app\".9.\"p1\"", "update orders set amount = 0 where id = 1"},
            {"7.\"s\".\"d\".\"app\".10.\"f1\"", "select amount from orders"},
            {"9.\"s\".\"noDB\".\"main\".28.\"t1\"", "select amount, price from items; select orders"},
            {"2.\"s\".\"50%_db\".\"x\".9.\"p2\"", "select amount from orders"},
        };
        for (auto& r : rows)
            db->ExecSQL("INSERT INTO QV_CODE_DUMP(OBJNAME, OBJTIME, OBJCODE) VALUES(?, '20260101 000000', ?)",
                        {r[0], r[1]});
    }
    // Waits for the next delivery.
    struct TInbox {
        std::mutex m;
        std::condition_variable cv;
        std::vector<std::pair<std::wstring, TFoundList>> got;
        std::vector<std::wstring> errors;
        // n is the total since the inbox was made, not the number still to come, so a delivery
        // that arrived before the call counts too. After 10 seconds the answer is false, and a
        // lost delivery fails the test instead of hanging it.
        bool Wait(size_t n) {
            std::unique_lock<std::mutex> g(m);
            return cv.wait_for(g, std::chrono::seconds(10), [&] { return got.size() >= n; });
        }
    };
    // The callback keeps a reference to the inbox, so the inbox must outlive the thread; the tests
    // declare it first, and locals are destroyed in reverse order.
    TBaseSearchThread::TDeliver Into(TInbox& in) {
        return [&in](const std::wstring& text, TFoundList& list) {
            std::lock_guard<std::mutex> g(in.m);
            in.got.emplace_back(text, std::move(list));
            in.cv.notify_all();
            return true;
        };
    }
};

TEST_F(SearchThreads, TheContextSearchDeliversRankedObjectsAndTheNewestTextOnly) {
    TInbox in;
    TSQLSearchThread th(file_, Into(in));
    th.Search(L"price");
    ASSERT_TRUE(in.Wait(1));
    ASSERT_EQ(in.got[0].second.size(), 1u);
    EXPECT_EQ(in.got[0].second[0]->objName, L"t1");
    // The second text may replace this one before the worker takes it up, or may come after it.
    // The test allows both: it waits for a second delivery, pauses for a possible third and then
    // looks at the last.
    th.Search(L"nothing_here");
    th.Search(L"amount");
    ASSERT_TRUE(in.Wait(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The worker is still alive and may deliver, so the list is read under the lock.
    std::lock_guard<std::mutex> g(in.m);
    EXPECT_EQ(in.got.back().first, L"amount");
    EXPECT_EQ(in.got.back().second.size(), 4u);
}

TEST_F(SearchThreads, MatchTextIsBoundSoQuotesCannotChangeTheStatement) {
    TInbox in;
    TSQLSearchThread th(file_, Into(in));
    // Set before the first Search, so the worker never sees the handler change while it runs.
    th.onError = [&](const std::wstring&, const std::wstring& e) {
        std::lock_guard<std::mutex> g(in.m);
        in.errors.push_back(e);
    };
    th.Search(L"x' OR OBJNAME LIKE '%");
    ASSERT_TRUE(in.Wait(1));
    EXPECT_TRUE(in.got[0].second.empty()) << "no row matches the text as a full-text query";
    // An opening quote without its partner is no valid full-text expression, yet a delivery has to
    // follow, or the pane would wait for an answer.
    th.Search(L"\"unbalanced");
    ASSERT_TRUE(in.Wait(2));
    EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 4);
}

// Auto mode's expression is always one the full-text engine takes, whatever the user types;
// words that are operators elsewhere are searched for as words.
TEST_F(SearchThreads, AutoModeTextThatLooksLikeOperatorsIsSearchedForAsWords) {
    // A fifth row in which OR and NEAR are plain words of the text. The x is in its object name
    // and not in its code, so a search for x finds nothing in the code column.
    db->ExecSQL(
        "INSERT INTO QV_CODE_DUMP(OBJNAME, OBJTIME, OBJCODE) VALUES('x', '20260101 000000', "
        "'select a OR b NEAR c from t')");
    struct Case {
        const wchar_t* text;
        int64_t rows;
    } cases[] = {{L"OR", 1},      {L"NEAR", 1},   {L"a OR", 1}, {L"x OR \u20AC", 0},
                 {L"AND NOT", 0}, {L"NEAR/3", 0}, {L"b*", 1},   {L"select amount", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        const std::string match = EncodeUtf8(MakeMatchText(c.text, true));
        // An expression the engine refuses throws, and the failure then shows the match text that
        // caused it.
        EXPECT_NO_THROW(
            EXPECT_EQ(db->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJCODE MATCH ?", {match}), c.rows))
            << match;
    }
}

TEST_F(SearchThreads, TheReuseSearchKeepsChainsOfTwoKeysAndFiltersByKeyLiterally) {
    TInbox in;
    {
        TAIThread th(file_, Into(in));
        // Three objects, p1, f1 and p2, have a chain of both keys, so a result of 2 shows the
        // limit at work.
        th.maxItems = 2;
        th.Search(L"\"amount\" OR \"orders\"");
        ASSERT_TRUE(in.Wait(1));
    }
    ASSERT_EQ(in.got[0].second.size(), 2u) << "at most maxItems; t1's words are too far apart";
    for (auto& o : in.got[0].second) EXPECT_NE(o->objName, L"t1");
    {
        TAIThread th(file_, Into(in));
        // The parts are kind 2, any server and the database named literally 50%_db, then any
        // schema and object. Unescaped, the two wildcards would also let other database names
        // through.
        th.objFlt = L"2.%.\"" + LikeLiteral(L"50%_db") + L"\".%";
        th.Search(L"\"amount\" OR \"orders\"");
        // The inbox still holds the delivery of the first thread, so the second one makes two.
        ASSERT_TRUE(in.Wait(2));
    }
    ASSERT_EQ(in.got[1].second.size(), 1u);
    EXPECT_EQ(in.got[1].second[0]->objName, L"p2");
}

TEST_F(SearchThreads, TheReuseFilterOfEachKindSelectsItsKeysWhateverTheServer) {
    // The last letter of each key names it in the expected strings. The keys differ in one respect
    // or another: server, schema, database or kind, with 17 ending in the same digit as 7.
    const char* keys[] = {
        "7.\"srvA\".\"sales\".\"app\".9.\"a\"",  "7.\"srvB\".\"sales\".\"hr\".9.\"b\"",
        "7.\"srvA\".\"stock\".\"app\".9.\"c\"",  "2.\"srvA\".\"sales\".\"app\".9.\"d\"",
        "17.\"srvA\".\"sales\".\"app\".9.\"e\"", "7.\"srvA\".\"sa_es\".\"app\".9.\"f\"",
        "2.\"srvB\".\"sales\".\"hr\".9.\"g\"",
    };
    db->ExecSQL("CREATE TABLE K(N TEXT)");
    for (const char* k : keys) db->ExecSQL("INSERT INTO K VALUES(?)", {k});
    auto pick = [&](const std::wstring& flt) {
        std::string out;
        auto t = db->GetTable("SELECT N FROM K WHERE N LIKE ? ESCAPE '\\' ORDER BY N", {EncodeUtf8(flt)});
        // The letter stands just before the closing quote, so it is the second character from the
        // end.
        for (; !t->EOF_(); t->Next()) out += t->FieldAsString(0).substr(t->FieldAsString(0).size() - 2, 1);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ReuseObjectFilter(1, 7, L"sales", L"app", false), L"");
    EXPECT_EQ(pick(ReuseObjectFilter(2, 7, L"", L"", false)), "abcf") << "kind 17 is not kind 7";
    // The server is left open, so a and b both match although their servers and schemas differ.
    EXPECT_EQ(pick(ReuseObjectFilter(3, 7, L"sales", L"app", false)), "ab") << "any server, not sa_es";
    // With the schema included g drops out: it has the same kind and database as d, but the schema
    // hr.
    EXPECT_EQ(pick(ReuseObjectFilter(3, 2, L"sales", L"app", true)), "d") << "MySQL: the schema too";
    EXPECT_EQ(pick(ReuseObjectFilter(3, 7, L"", L"app", false)), "abcf") << "no current database: the kind";
}

TEST_F(SearchThreads, AFailureOfAnyKindEndsOneSearchAndTheWorkerGoesOn) {
    // The owner's side of a delivery is a window procedure: what it throws, std::exception or
    // not, ends that search in the worker's guard instead of the host process.
    TInbox in;
    std::atomic<int> calls{0};
    // The count goes up before anything is thrown, so the test's thread can see that the attempt
    // took place. The first failure is an int, which a handler for std::exception alone would let
    // through.
    TSQLSearchThread th(file_, [&](const std::wstring& text, TFoundList& list) {
        if (++calls == 1) throw 7;
        if (calls == 2) throw std::runtime_error("owner failed");
        return Into(in)(text, list);
    });
    // The loop that follows checks the count as well as Busy. The next search waits for this one
    // to end, because a newer text may replace one not yet taken up, and the failures would no
    // longer match their numbers.
    th.Search(L"price");
    while (th.Busy() || calls < 1) std::this_thread::yield();
    th.Search(L"price");
    while (th.Busy() || calls < 2) std::this_thread::yield();
    th.Search(L"amount");
    ASSERT_TRUE(in.Wait(1)) << "the repository lock was let go after each failure";
    // The two failed deliveries never reached the inbox, so the first entry is that of the third
    // search.
    EXPECT_EQ(in.got[0].first, L"amount");
}

} // namespace
} // namespace qv
