// Value generation: each method's values, draws that are uniform over both ends, a seeded run
// that repeats, and keys drawn without replacement.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "datatools/DgProject.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

struct TFixture {
    TdgProject p;
    TdgTable* t;
    TFixture() {
        t = p.AddTable();
        t->objPath = L"s.t";
        p.SetOption(L"seed", L"42");
        p.StartRandom(true);
    }
    TdgColumn& Col(const wchar_t* name, const wchar_t* type, TGeneratorType gt) {
        TdgColumn& c = *t->AddColumn();
        c.name = name;
        c.SetType(type, dbPostgre);
        c.genType = gt;
        c.vMin.clear();
        c.vMax.clear();
        return c;
    }
    // Validates and generates n rows; the values of column k.
    std::vector<TVariant> Values(int k, int n) {
        t->rowCount = n;
        p.Validate(dbPostgre);
        t->Generate(dbPostgre, false);
        std::vector<TVariant> v;
        for (auto& row : t->Data) v.push_back(row[size_t(t->Items(k)->data_index)]);
        return v;
    }
    // A source list put in the cache and given to c.
    TSourceRows& Source(TdgColumn& c, int width, const std::vector<TVariant>& cells) {
        auto s = std::make_unique<TSourceRows>(width);
        s->cells = cells;
        TSourceRows* raw = s.get();
        p.FCacheData[c.name] = std::move(s);
        c.FData = raw;
        return *raw;
    }
};

} // namespace

TEST(DgGenerate, IntegersAreUniformOverBothEnds) {
    TFixture f;
    TdgColumn& c = f.Col(L"n", L"int", gtRandom);
    c.vMin = L"1";
    c.vMax = L"3";
    std::map<int64_t, int> counts;
    for (const TVariant& v : f.Values(0, 30000)) ++counts[v.ToInt64()];
    ASSERT_EQ(counts.size(), 3u) << "nothing outside 1..3";
    for (auto& [value, n] : counts) {
        SCOPED_TRACE(value);
        EXPECT_NEAR(n, 10000, 400) << "each value a third, the ends too";
    }
}

TEST(DgGenerate, BinaryTextsHoldEveryByteValue) {
    TFixture f;
    TdgColumn& c = f.Col(L"b", L"bytea", gtRandom);
    c.vMin = L"2";
    c.vMax = L"2";
    std::set<std::string> bytes;
    for (const TVariant& v : f.Values(0, 20000)) {
        const std::string* s = v.AsString();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->size(), 6u);
        EXPECT_EQ(s->substr(0, 2), "0x");
        bytes.insert(s->substr(2, 2));
    }
    EXPECT_EQ(bytes.size(), 256u);
    EXPECT_TRUE(bytes.count("FF")) << "255 is a byte too";
}

TEST(DgGenerate, TextLengthsPrefixCaseAndBlanks) {
    TFixture f;
    TdgColumn& c = f.Col(L"s", L"varchar(20)", gtRandom);
    c.vMin = L"3";
    c.vMax = L"3";
    c.prefix = L"ab";
    c.textCase = tcUpper;
    c.randText = rtAlpha;
    TdgColumn& spaced = f.Col(L"w", L"varchar(20)", gtRandom);
    spaced.vMin = L"1";
    spaced.vMax = L"20";
    spaced.randText = rtAlphaSpace;
    f.Values(0, 2000);
    for (auto& row : f.t->Data) {
        const std::wstring s = row[0].ToText();
        ASSERT_EQ(s.size(), 5u);
        EXPECT_EQ(s.substr(0, 2), L"AB");
        for (wchar_t ch : s) EXPECT_TRUE(ch >= L'A' && ch <= L'Z');
        const std::wstring w = row[1].ToText();
        ASSERT_FALSE(w.empty());
        EXPECT_NE(w.front(), L' ');
        EXPECT_NE(w.back(), L' ');
    }
}

TEST(DgGenerate, ACustomSetOfBlanksGivesNoTextInsteadOfHanging) {
    TFixture f;
    f.p.customSet = L"  ";
    f.p.StartRandom(false); // a preview keeps the set as typed
    TdgColumn& c = f.Col(L"s", L"varchar(20)", gtRandom);
    c.vMin = L"4";
    c.vMax = L"4";
    c.randText = rtCustom;
    for (const TVariant& v : f.Values(0, 3)) EXPECT_EQ(v.ToText(), L"");
}

TEST(DgGenerate, WordsComeFromTheDictionaryWithinTheMaximum) {
    TFixture f;
    f.p.dictWords = L"alpha beta\tgamma\r\ndelta";
    TdgColumn& c = f.Col(L"s", L"varchar(12)", gtRandom);
    c.vMin = L"5";
    c.vMax = L"12";
    std::set<std::wstring> words;
    for (const TVariant& v : f.Values(0, 500)) {
        const std::wstring s = v.ToText();
        EXPECT_LE(s.size(), 12u);
        EXPECT_GE(s.size(), 4u);
        words.insert(s.substr(0, s.find(L' '))); // a text cut at its maximum may end in part of a word
    }
    EXPECT_EQ(words, (std::set<std::wstring>{L"alpha", L"beta", L"gamma", L"delta"})) << "the last word too";
}

TEST(DgGenerate, SequencesCyclesConstantsNullsAndDates) {
    TFixture f;
    TdgColumn& seq = f.Col(L"q", L"int", gtSequence);
    seq.vMin = L"10";
    TdgColumn& cyc = f.Col(L"c", L"int", gtCycle);
    cyc.vMin = L"1";
    cyc.vMax = L"3";
    TdgColumn& k = f.Col(L"k", L"varchar(5)", gtConst);
    k.vConst = L"x";
    TdgColumn& nul = f.Col(L"n", L"int", gtRandom);
    nul.properties = L'Y';
    nul.percentNulls = 100;
    TdgColumn& day = f.Col(L"d", L"date", gtRandom);
    day.vMin = L"2024-01-01";
    day.vMax = L"2024-12-31";
    f.Values(0, 5);
    const int64_t wantSeq[] = {10, 11, 12, 13, 14}, wantCyc[] = {1, 2, 3, 1, 2};
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        const auto& row = f.t->Data[size_t(r)];
        EXPECT_EQ(row[0].ToInt64(), wantSeq[r]);
        EXPECT_EQ(row[1].ToInt64(), wantCyc[r]);
        EXPECT_EQ(row[2].ToText(), L"x");
        EXPECT_TRUE(row[3].IsEmpty());
        const double d = row[4].ToDouble();
        EXPECT_EQ(d, std::floor(d)) << "midnight without a time portion";
        EXPECT_GE(d, EncodeDate(2024, 1, 1));
        EXPECT_LT(d, EncodeDate(2024, 12, 31));
    }
}

TEST(DgGenerate, ASeededRunRepeatsItsDataSet) {
    auto run = [](const wchar_t* seed) {
        TFixture f;
        f.p.SetOption(L"seed", seed);
        f.p.StartRandom(true);
        TdgColumn& c = f.Col(L"n", L"bigint", gtRandom);
        c.vMin = L"-5000000000";
        c.vMax = L"5000000000";
        TdgColumn& g = f.Col(L"g", L"uuid", gtRandom);
        (void)g;
        f.Values(0, 50);
        std::vector<std::wstring> out;
        for (auto& row : f.t->Data) out.push_back(row[0].ToText() + L"|" + row[1].ToText());
        return out;
    };
    EXPECT_EQ(run(L"7"), run(L"7"));
    EXPECT_NE(run(L"7"), run(L"8"));
    const auto values = run(L"7");
    EXPECT_EQ(values[0].substr(values[0].find(L'|') + 1).size(), 38u) << "a GUID in braces";
}

TEST(DgGenerate, APreviewMakesAtMostAHundredRows) {
    TFixture f;
    f.Col(L"q", L"int", gtSequence);
    f.t->rowCount = 1000;
    f.p.Validate(dbPostgre);
    f.t->Generate(dbPostgre, true);
    EXPECT_EQ(f.t->Data.size(), 100u);
}

TEST(DgGenerate, KeyColumnsOfOneForeignKeyComeFromOneSourceRow) {
    TFixture f;
    TdgColumn& a = f.Col(L"a", L"int", gtForeignKey);
    TdgColumn& b = f.Col(L"b", L"int", gtForeignKey);
    a.fk_index = b.fk_index = 1;
    f.t->rowCount = 200;
    f.p.Validate(dbPostgre);
    TSourceRows& src = f.Source(a, 2,
                                {TVariant(int64_t(1)), TVariant(int64_t(10)), TVariant(int64_t(2)),
                                 TVariant(int64_t(20)), TVariant(int64_t(3)), TVariant(int64_t(30))});
    b.FData = &src;
    a.fk_col_num = 1;
    b.fk_col_num = 2;
    f.t->Generate(dbPostgre, false);
    for (auto& row : f.t->Data) EXPECT_EQ(row[1].ToInt64(), row[0].ToInt64() * 10);
}

TEST(DgGenerate, AnEmptySourceGivesNull) {
    TFixture f;
    TdgColumn& a = f.Col(L"a", L"int", gtForeignKey);
    f.t->rowCount = 3;
    f.p.Validate(dbPostgre);
    f.Source(a, 1, {});
    f.t->Generate(dbPostgre, false);
    for (auto& row : f.t->Data) EXPECT_TRUE(row[0].IsEmpty());
}

TEST(DgGenerate, SourceKeysAboveThirtyTwoBitsStayWhole) {
    TFixture f;
    TdgColumn& a = f.Col(L"a", L"bigint", gtForeignKey);
    f.t->rowCount = 5;
    f.p.Validate(dbPostgre);
    f.Source(a, 1, {TVariant(std::wstring(L"3000000001")), TVariant(int64_t(5000000000))});
    f.t->Generate(dbPostgre, false);
    for (auto& row : f.t->Data) {
        const int64_t v = row[0].ToInt64();
        EXPECT_TRUE(v == 3000000001LL || v == 5000000000LL) << v;
    }
}

TEST(DgGenerate, AJunctionTableNeverRepeatsItsKeyAndIsCapped) {
    TFixture f;
    TdgColumn& a = f.Col(L"a_id", L"int", gtForeignKey);
    TdgColumn& b = f.Col(L"b_id", L"int", gtForeignKey);
    a.keys = b.keys = L'P';
    f.t->rowCount = 100;
    f.p.Validate(dbPostgre);
    std::vector<TVariant> as, bs;
    for (int i = 1; i <= 5; ++i) as.push_back(TVariant(int64_t(i)));
    for (int i = 1; i <= 4; ++i) bs.push_back(TVariant(int64_t(100 + i)));
    f.Source(a, 1, as);
    f.Source(b, 1, bs);
    std::vector<std::wstring> log;
    TProcessHelper h(
        false, L"", L"", [&](const std::wstring& m, int) { log.push_back(m); }, 0, nullptr, nullptr);
    h.NoLogMessageTime = true;
    f.p.Process = &h;
    f.t->Generate(dbPostgre, false);
    f.p.Process = nullptr;
    ASSERT_EQ(f.t->Data.size(), 20u) << "5 x 4 pairs exist";
    std::set<std::pair<int64_t, int64_t>> pairs;
    for (auto& row : f.t->Data) pairs.insert({row[0].ToInt64(), row[1].ToInt64()});
    EXPECT_EQ(pairs.size(), 20u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], L"Table s.t: the key (a_id, b_id) has 20 distinct values; 20 rows generated instead of 100.");
}

TEST(DgGenerate, AUniqueColumnFromASourceTakesEachValueOnce) {
    TFixture f;
    TdgColumn& a = f.Col(L"a", L"int", gtLookupTable);
    a.keys = L'U';
    f.t->rowCount = 7;
    f.p.Validate(dbPostgre);
    std::vector<TVariant> vs;
    for (int i = 0; i < 7; ++i) vs.push_back(TVariant(int64_t(i)));
    f.Source(a, 1, vs);
    f.t->Generate(dbPostgre, false);
    std::set<int64_t> seen;
    for (auto& row : f.t->Data) seen.insert(row[0].ToInt64());
    EXPECT_EQ(seen.size(), 7u);
}

TEST(DgGenerate, BlocksContinueTheRowNumbersAndTheKeyDraw) {
    TFixture f;
    TdgColumn& q = f.Col(L"q", L"int", gtSequence);
    TdgColumn& a = f.Col(L"a", L"int", gtForeignKey);
    a.keys = L'P';
    (void)q;
    f.t->rowCount = 30;
    f.p.Validate(dbPostgre);
    std::vector<TVariant> vs;
    for (int i = 0; i < 30; ++i) vs.push_back(TVariant(int64_t(i)));
    f.Source(a, 1, vs);
    EXPECT_EQ(f.t->BeginGenerate(dbPostgre, 30), 30);
    std::set<int64_t> keys;
    std::vector<int64_t> seq;
    for (int first = 0; first < 30; first += 7) {
        f.t->GenerateRows(dbPostgre, first, std::min(7, 30 - first));
        for (auto& row : f.t->Data) {
            seq.push_back(row[0].ToInt64());
            keys.insert(row[1].ToInt64());
        }
    }
    f.t->EndGenerate();
    ASSERT_EQ(seq.size(), 30u);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(seq[size_t(i)], i + 1);
    EXPECT_EQ(keys.size(), 30u);
}

TEST(DgGenerate, AUniqueForeignKeyTakesEachSourceRowOnceThoughItsLetterSaysForeign) {
    TFixture f;
    TdgColumn& id = f.Col(L"id", L"int", gtSequence);
    id.keys = L'P';
    TdgColumn& order = f.Col(L"order_id", L"int", gtForeignKey);
    order.keys = L'F'; // the catalogue's one letter: the foreign key wins over the unique key
    f.t->uniqueKeys = {{L"id"}, {L"order_id"}};
    f.t->rowCount = 50;
    f.p.Validate(dbPostgre);
    std::vector<TVariant> vs;
    for (int i = 0; i < 40; ++i) vs.push_back(TVariant(int64_t(i)));
    f.Source(order, 1, vs);
    f.t->Generate(dbPostgre, false);
    ASSERT_EQ(f.t->Data.size(), 40u) << "capped at the distinct orders";
    std::set<int64_t> seen;
    for (auto& row : f.t->Data) seen.insert(row[1].ToInt64());
    EXPECT_EQ(seen.size(), 40u);
}

} // namespace qv
