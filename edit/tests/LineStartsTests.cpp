// Kept line starts against the lines of the text itself, after random edits.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "edit/LineStarts.h"

namespace qv {

namespace {

// The kept lines agree with the lines built from the text: every start, every known length.
void ExpectSame(const TLineStarts& kept, const std::wstring& text, bool lfBreaks) {
    TLineStarts ref;
    ref.Build(text, lfBreaks);
    ASSERT_TRUE(kept.Valid());
    ASSERT_EQ(kept.Length(), ref.Length());
    ASSERT_EQ(kept.Count(), ref.Count());
    for (int ln = 0; ln < ref.Count(); ++ln) {
        ASSERT_EQ(kept.Start(ln), ref.Start(ln)) << "line " << ln;
        if (kept.Len(ln) >= 0) {
            ASSERT_EQ(kept.Len(ln), ref.Len(ln)) << "line " << ln;
        }
        if (const std::wstring* t = kept.Text(ln)) {
            ASSERT_EQ(*t, *ref.Text(ln)) << "line " << ln;
        }
    }
}

} // namespace

TEST(LineStarts, BreaksAndLengths) {
    struct Case {
        const wchar_t* text;
        bool lfBreaks;
        std::vector<int> starts, lens;
    };
    const Case cases[] = {
        {L"", false, {0}, {0}},
        {L"ab\r\ncd", false, {0, 4}, {2, 2}},
        {L"ab\r\n", false, {0, 4}, {2, 0}},
        {L"ab\r\r\ncd", false, {0, 5}, {2, 2}}, // a soft break: CR CR LF
        {L"\r\r\n\r\n", false, {0, 3, 5}, {0, 0, 0}},
        {L"a\nb\rc\r\nd", false, {0, 7}, {5, 1}}, // lone LF and CR stay in the line
        {L"a\nb\rc\r\nd", true, {0, 2, 7}, {1, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        TLineStarts ls;
        ls.Build(c.text, c.lfBreaks);
        ASSERT_EQ(ls.Count(), int(c.starts.size()));
        for (int ln = 0; ln < ls.Count(); ++ln) {
            EXPECT_EQ(ls.Start(ln), c.starts[size_t(ln)]);
            EXPECT_EQ(ls.Len(ln), c.lens[size_t(ln)]);
            ASSERT_NE(ls.Text(ln), nullptr);
            EXPECT_EQ(*ls.Text(ln),
                      std::wstring(c.text).substr(size_t(c.starts[size_t(ln)]), size_t(c.lens[size_t(ln)])));
        }
        // Every position, including those inside a break, belongs to the line whose break it is in.
        for (int pos = 0; pos <= ls.Length() + 2; ++pos) {
            int want = 0;
            while (want + 1 < ls.Count() && ls.Start(want + 1) <= pos) ++want;
            EXPECT_EQ(ls.LineOf(pos), want) << "pos " << pos;
        }
    }
}

// Random replacements over text full of breaks, lone CRs and LFs; the change is reported exactly
// and with a margin around it (the adapter widens what it is unsure of), both must come out exact.
TEST(LineStarts, RandomEditsKeepEveryStart) {
    std::mt19937 rng(20261216);
    const wchar_t alphabet[] = L"ab\r\n\r\n x";
    auto piece = [&](int maxLen) {
        std::wstring s;
        for (int n = int(rng() % unsigned(maxLen + 1)); n > 0; --n) {
            if (rng() % 3 == 0)
                s += L"\r\n";
            else
                s += alphabet[rng() % 8];
        }
        return s;
    };
    for (bool lfBreaks : {false, true})
        for (int margin : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "lf " << lfBreaks << " margin " << margin);
            std::wstring text = piece(200);
            TLineStarts kept;
            kept.Build(text, lfBreaks);
            int reads = 0;
            for (int step = 0; step < 2000; ++step) {
                const int lo = int(rng() % (text.size() + 1));
                const int hi = lo + int(rng() % std::min<size_t>(text.size() - size_t(lo) + 1, 12));
                const std::wstring ins = rng() % 4 == 0 ? piece(20) : piece(2);
                std::wstring next = text.substr(0, size_t(lo)) + ins + text.substr(size_t(hi));
                TLineStarts ref;
                ref.Build(next, lfBreaks);
                const int rlo = std::max(0, lo - margin);
                const int rhi = std::min(int(text.size()), hi + margin);
                const bool ok = kept.Apply(rlo, rhi, int(ins.size()) - (hi - lo), ref.Count(), [&](int ln, int& s) {
                    ++reads;
                    if (ln >= ref.Count()) return false;
                    s = ref.Start(ln);
                    return true;
                });
                ASSERT_TRUE(ok) << "step " << step;
                // Some lines read again, as the adapter does when asked for them.
                for (int i = 0; i < 3; ++i) {
                    const int ln = int(rng() % unsigned(ref.Count()));
                    kept.SetText(ln, *ref.Text(ln));
                }
                text = std::move(next);
                ExpectSame(kept, text, lfBreaks);
                if (text.size() > 600) {
                    text.resize(100);
                    kept.Build(text, lfBreaks);
                }
            }
            EXPECT_GT(reads, 0); // some edits did change breaks
        }
}

// Within a line no start is read; a report that does not add up resets instead of guessing.
TEST(LineStarts, InLineEditsReadNothingAndBadReportsReset) {
    std::wstring text = L"select a\r\nfrom t\r\nwhere x = 1";
    TLineStarts kept;
    kept.Build(text, false);
    auto noRead = [](int, int&) { return false; };
    ASSERT_TRUE(kept.Apply(12, 12, 3, 3, noRead)); // three characters typed into "from"
    EXPECT_EQ(kept.Start(2), 21);
    EXPECT_EQ(kept.Len(1), -1);
    EXPECT_EQ(kept.Text(1), nullptr);
    EXPECT_EQ(kept.Len(2), 11);
    ASSERT_NE(kept.Text(2), nullptr);
    EXPECT_EQ(*kept.Text(2), L"where x = 1");
    ASSERT_NE(kept.Text(0), nullptr);
    EXPECT_EQ(*kept.Text(0), L"select a");
    // One more line reported but no start can be read.
    EXPECT_FALSE(kept.Apply(12, 12, 2, 4, noRead));
    EXPECT_FALSE(kept.Valid());
    // A read start outside the change.
    kept.Build(text, false);
    EXPECT_FALSE(kept.Apply(3, 3, 2, 4, [](int, int& s) { return s = 20, true; }));
    // Fewer lines than the change could have removed.
    kept.Build(text, false);
    EXPECT_FALSE(kept.Apply(3, 4, -1, 1, noRead));
    EXPECT_FALSE(kept.Valid());
}

} // namespace qv
