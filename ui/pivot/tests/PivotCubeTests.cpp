// The pivot cube and its slices: members, aggregates per cell, totals, NULLs, many members.
#include <gtest/gtest.h>

#include "foundation/TextCodec.h"
#include "ui/pivot/PivotSlice.h"

using namespace qv;

namespace {

// Serves rows from memory through the cursor calls of IPivotSource, so a test can state its data
// in full. Value counts its calls in reads, and may be called only while Eof is false, as it
// indexes the current row unchecked.
class TVecSource : public IPivotSource {
public:
    TVecSource(std::vector<TPivotFieldDesc> f, std::vector<std::vector<TVariant>> rows)
        : f_(std::move(f)), rows_(std::move(rows)) {}
    void First() override { cur_ = 0; }
    void Next() override { ++cur_; }
    bool Eof() override { return cur_ >= rows_.size(); }
    int FieldCount() override { return int(f_.size()); }
    TPivotFieldDesc FieldDesc(int i) override { return f_[size_t(i)]; }
    TVariant Value(int i) override {
        ++reads;
        return rows_[cur_][size_t(i)];
    }
    int reads = 0;

private:
    std::vector<TPivotFieldDesc> f_;
    std::vector<std::vector<TVariant>> rows_;
    size_t cur_ = 0;
};

const TVariant N; // NULL

// region, product, amount (float), qty (integer)
TVecSource Sales() {
    // Two kinds of gap matter to the tests below: North with coffee has a row whose amount is
    // NULL, while NULL with coffee has no row at all.
    return TVecSource({{L"region", pftString}, {L"product", pftString}, {L"amount", pftFloat}, {L"qty", pftInteger}},
                      {{TVariant(L"North"), TVariant(L"tea"), TVariant(10.5), TVariant(std::int32_t(1))},
                       {TVariant(L"North"), TVariant(L"tea"), TVariant(4.5), TVariant(std::int32_t(3))},
                       {TVariant(L"North"), TVariant(L"coffee"), N, TVariant(std::int32_t(2))},
                       {TVariant(L"South"), TVariant(L"coffee"), TVariant(20.0), N},
                       {TVariant(L"South"), TVariant(L"tea"), TVariant(-2.0), TVariant(std::int32_t(5))},
                       {N, TVariant(L"tea"), TVariant(7.0), TVariant(std::int32_t(1))}});
}

std::wstring V(const TPivotSlice& s, int r, int c, int m) { return s.ValueText(r, c, m); }

} // namespace

TEST(PivotCube, MembersAreSortedWithNullFirstAndEveryRowIsReadOnce) {
    TVecSource src = Sales();
    TPivotCube cube;
    cube.Activate(src);
    // Six rows of four fields make 24 reads; a second pass over the source would raise the number.
    EXPECT_EQ(src.reads, 6 * 4);
    ASSERT_EQ(cube.RowCount(), 6);
    ASSERT_EQ(cube.MemberCount(0), 3);
    // NULL is a member of its own and takes index 0, so the real members start at 1.
    EXPECT_EQ(cube.MemberText(0, 0), L"(null)");
    EXPECT_EQ(cube.MemberText(0, 1), L"North");
    EXPECT_EQ(cube.MemberText(0, 2), L"South");
    EXPECT_EQ(cube.MemberText(0, cube.MemberOf(0, 3)), L"South");
    // numbers sort by value, not as text
    EXPECT_EQ(cube.MemberText(2, 1), L"-2");
    // Compared as texts, 7 would come last instead of 20.
    EXPECT_EQ(cube.MemberText(2, cube.MemberCount(2) - 1), L"20");
}

TEST(PivotSlice, EveryAggregateOfEveryCellAndTotalsSkipNulls) {
    TVecSource src = Sales();
    TPivotCube cube;
    cube.Activate(src);
    TPivotSlice s(cube);
    s.rowFields = {0};
    s.colFields = {1};
    // The order of this list fixes the measure index: 0 is the sum, 1 the count, 2 the average, 3
    // the minimum and 4 the maximum.
    for (TPivotAgg a : {paSum, paCount, paAverage, paMin, paMax}) s.measures.push_back({2, a});
    s.Build();
    ASSERT_EQ(s.RowKeyCount(), 3); // (null), North, South
    ASSERT_EQ(s.ColKeyCount(), 2); // coffee, tea
    struct Case {
        int r, c;
        const wchar_t *sum, *count, *avg, *min, *max;
    };
    // An index of -1 stands for the total over that axis. The grand total takes 10.5, 4.5, 20, -2
    // and 7, which make 40 over 5 values and an average of 8; the NULL amount raises neither the
    // sum nor the count.
    const Case cases[] = {
        {1, 1, L"15.00", L"2", L"7.50", L"4.50", L"10.50"},    // North tea
        {1, 0, L"", L"0", L"", L"", L""},                      // North coffee: its one amount is NULL
        {2, 0, L"20.00", L"1", L"20.00", L"20.00", L"20.00"},  // South coffee
        {0, 0, L"", L"", L"", L"", L""},                       // (null) coffee: no rows at all
        {1, -1, L"15.00", L"2", L"7.50", L"4.50", L"10.50"},   // North total
        {-1, 1, L"20.00", L"4", L"5.00", L"-2.00", L"10.50"},  // tea total
        {-1, -1, L"40.00", L"5", L"8.00", L"-2.00", L"20.00"}, // grand total
    };
    for (const Case& c : cases) {
        // Names the row and column in a failure message, as all cases share the same five checks.
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.c));
        EXPECT_EQ(V(s, c.r, c.c, 0), c.sum);
        EXPECT_EQ(V(s, c.r, c.c, 1), c.count);
        EXPECT_EQ(V(s, c.r, c.c, 2), c.avg);
        EXPECT_EQ(V(s, c.r, c.c, 3), c.min);
        EXPECT_EQ(V(s, c.r, c.c, 4), c.max);
    }
}

TEST(PivotSlice, TheLayoutHasHeadersTotalsAndIntegerSumsWithoutDecimals) {
    TVecSource src = Sales();
    TPivotCube cube;
    cube.Activate(src);
    TPivotSlice s(cube);
    s.rowFields = {0};
    s.colFields = {1};
    s.measures = {{3, paSum}};
    s.Build();
    const TPivotLayout L = s.Layout();
    // One header column, then coffee, tea and the total, each with a single measure.
    ASSERT_EQ(L.cols, 1 + 3);
    // Two header rows, for product and for the measure captions, then three regions and the total
    // row.
    ASSERT_EQ(L.rows, 2 + 4);
    auto row = [&](int r) {
        std::wstring t;
        for (int c = 0; c < L.cols; ++c) t += L.Cell(c, r).text + L"|";
        return t;
    };
    EXPECT_EQ(row(0), L"product|coffee|tea|Total|");
    EXPECT_EQ(row(1), L"region|Sum of qty|Sum of qty|Sum of qty|");
    // The blank under coffee is a combination without rows. South has a coffee row, but its qty is
    // NULL; both end as an empty text because Value returns false.
    EXPECT_EQ(row(2), L"(null)||1|1|");
    EXPECT_EQ(row(3), L"North|2|4|6|");
    EXPECT_EQ(row(4), L"South||5|5|");
    // Coffee has 2 from North alone, tea has 1 + 4 + 5 = 10, and together they make 12.
    EXPECT_EQ(row(5), L"Total|2|10|12|");
    // Cell takes the column first: this is the total column in the North row, while column 1 of
    // the same row is an ordinary value.
    EXPECT_EQ(L.Cell(3, 3).kind, TPivotLayoutCell::lkTotal);
    EXPECT_EQ(L.Cell(1, 3).kind, TPivotLayoutCell::lkValue);
    EXPECT_EQ(L.Cell(0, 5).kind, TPivotLayoutCell::lkTotalHeader);
}

TEST(PivotSlice, AxesWithoutFieldsAndTwoFieldsOnOneAxis) {
    TVecSource src = Sales();
    TPivotCube cube;
    cube.Activate(src);
    TPivotSlice s(cube);
    s.measures = {{3, paCount}};
    s.Build();
    // Without fields there is one combination on either axis, and -1 is led to it. Of the six qty
    // values one is NULL, which leaves 5.
    EXPECT_EQ(V(s, -1, -1, 0), L"5");
    // One caption row and one value row; an axis without fields gets no total row.
    EXPECT_EQ(s.Layout().rows, 2);
    s.rowFields = {0, 1};
    // The keys follow the new row fields only after another Build.
    s.Build();
    // NULL occurs with tea only, North and South with both products: 1 + 2 + 2 = 5 of the 6
    // possible pairs.
    ASSERT_EQ(s.RowKeyCount(), 5);
    EXPECT_EQ(s.RowKeyText(0), L"(null) / tea");
    EXPECT_EQ(s.RowKeyText(2), L"North / tea");
    // Two rows are North with tea, and both have a qty.
    EXPECT_EQ(V(s, 2, -1, 0), L"2");
    const TPivotLayout L = s.Layout();
    // There is one header row here, so layout row 2 shows combination 1, North with coffee, and
    // row 3 shows combination 2, North with tea.
    EXPECT_EQ(L.Cell(0, 2).text, L"North"); // the first field's member once per run
    EXPECT_EQ(L.Cell(0, 3).text, L"");
    EXPECT_EQ(L.Cell(1, 3).text, L"tea");
}

TEST(PivotSlice, ManyDistinctValuesEachGetTheirOwnRowAndTheTotalIsExact) {
    std::vector<std::vector<TVariant>> rows;
    // The keys run through 0 to 4999 four times. As 5000 is even, a key and its row number are
    // both odd or both even, so each key meets just one of the two texts.
    for (int i = 0; i < 20000; ++i)
        rows.push_back({TVariant(std::int32_t(i % 5000)), TVariant(std::wstring(i % 2 ? L"odd" : L"even")),
                        TVariant(std::int32_t(1))});
    TVecSource src({{L"k", pftInteger}, {L"p", pftString}, {L"one", pftInteger}}, rows);
    TPivotCube cube;
    cube.Activate(src);
    TPivotSlice s(cube);
    s.rowFields = {0};
    s.colFields = {1};
    s.measures = {{2, paSum}};
    s.Build();
    ASSERT_EQ(s.RowKeyCount(), 5000);
    // No key is NULL, so the member index equals the number itself and the last row is 4999.
    EXPECT_EQ(s.RowKeyText(4999), L"4999");
    EXPECT_EQ(V(s, 4999, -1, 0), L"4");
    EXPECT_EQ(V(s, -1, -1, 0), L"20000");
    // 7, 5007, 10007 and 15007 are all odd; 8 and its kin all even
    EXPECT_EQ(V(s, 7, 1, 0), L"4");
    // Column 0 is even and column 1 odd, in sorted order. Key 7 never meets even, so there is no
    // cell and the text is empty rather than 0.
    EXPECT_EQ(V(s, 7, 0, 0), L"");
    EXPECT_EQ(V(s, 8, 0, 0), L"4");
    // Half of the 20000 rows are even, each adding 1.
    EXPECT_EQ(V(s, -1, 0, 0), L"10000");
}

TEST(PivotSlice, TheSuggestedSliceTakesTheSmallestTextFieldAndTheFirstNumber) {
    TVecSource src = Sales();
    TPivotCube cube;
    cube.Activate(src);
    TPivotSlice s(cube);
    SuggestSlice(s);
    // The three members of region include NULL, which counts like the others.
    EXPECT_EQ(s.rowFields, std::vector<int>{1}); // product: 2 members; region: 3
    EXPECT_EQ(s.colFields, std::vector<int>{0});
    ASSERT_EQ(s.measures.size(), 1u);
    // Field 2, amount, is taken because it comes before qty, the other numeric field.
    EXPECT_EQ(s.measures[0].field, 2);
}

#include "ui/pivot/PivotChart.h"
#include "ui/pivot/PivotFieldMenu.h"

TEST(PivotFieldMenu, FieldsMoveBetweenAxesAndMeasuresToggleTextsAreOnlyCounted) {
    TVecSource src = Sales();
    TPivotCube cube;
    cube.Activate(src);
    TPivotSlice s(cube);
    // Builds ids by the same formula as the menu, so the commands can be tried without making a
    // menu first.
    auto id = [](int f, int a) { return kPivotMenuBase + f * 16 + a; };
    EXPECT_TRUE(ApplyPivotFieldCommand(s, id(0, pfaRows)));
    EXPECT_TRUE(ApplyPivotFieldCommand(s, id(0, pfaColumns))); // moves, never on both axes
    EXPECT_EQ(s.rowFields, std::vector<int>{});
    EXPECT_EQ(s.colFields, std::vector<int>{0});
    EXPECT_TRUE(ApplyPivotFieldCommand(s, id(2, pfaAverage)));
    // A refused command also leaves the measures as they were, which the count of two further down
    // confirms.
    EXPECT_FALSE(ApplyPivotFieldCommand(s, id(1, pfaSum))) << "a text field has no sum";
    EXPECT_TRUE(ApplyPivotFieldCommand(s, id(1, pfaCount)));
    ASSERT_EQ(s.measures.size(), 2u);
    // A copy of the state at this moment; the commands applied further down do not alter its
    // ticks.
    const auto menu = PivotFieldMenu(s);
    auto item = [&](int f, int a) {
        for (const TPivotMenuItem& m : menu)
            if (m.id == id(f, a)) return m;
        // An item that is not found comes back unchecked but enabled, so the check for a disabled
        // sum also proves that the item exists.
        return TPivotMenuItem{};
    };
    EXPECT_TRUE(item(0, pfaColumns).checked);
    EXPECT_TRUE(item(2, pfaAverage).checked);
    EXPECT_FALSE(item(1, pfaSum).enabled);
    std::vector<std::wstring> heads;
    for (const TPivotMenuItem& m : menu)
        if (m.id == 0) heads.push_back(m.caption);
    // Sorted by name, although the cube has the fields as region, product, amount, qty.
    EXPECT_EQ(heads, (std::vector<std::wstring>{L"amount", L"product", L"qty", L"region"}));
    EXPECT_TRUE(ApplyPivotFieldCommand(s, id(2, pfaAverage))); // toggled off
    EXPECT_TRUE(ApplyPivotFieldCommand(s, id(0, pfaRemove)));
    EXPECT_TRUE(s.colFields.empty());
    // Removing region took it off the columns and touched no other field's measure; what is left
    // is the count of product.
    EXPECT_EQ(s.measures.size(), 1u);
    // The cube has four fields, so index 9 is out of range and the command is refused.
    EXPECT_FALSE(ApplyPivotFieldCommand(s, id(9, pfaRows)));
}

TEST(PivotChart, BarsStandOnTheZeroLineScaledToTheAxisAndAnEmptySliceSaysSo) {
    TVecSource src = Sales();
    TPivotCube cube;
    cube.Activate(src);
    TPivotSlice s(cube);
    // Nothing is on the axes and there is no measure, so the chart has no values to draw and its
    // title carries the message instead.
    s.Build();
    // A fixed six pixels per character keeps the geometry free of real fonts.
    auto width = [](const std::wstring& t) { return int(t.size()) * 6; };
    EXPECT_EQ(LayoutPivotChart(PivotChartData(s), pckBars, {0, 0, 400, 300}, width).title, kChartNotCorrect);
    s.rowFields = {0};
    s.colFields = {1};
    s.measures = {{2, paSum}};
    s.Build();
    const TPivotChartData d = PivotChartData(s);
    ASSERT_EQ(d.categories.size(), 3u);
    ASSERT_EQ(d.series.size(), 2u); // coffee, tea
    const TPivotChartGeometry g = LayoutPivotChart(d, pckBars, {0, 0, 400, 300}, width);
    EXPECT_TRUE(g.title.empty());
    // The values run from -2 to 20, and the axis reaches down to -5, so it holds the negative bar
    // as well.
    EXPECT_EQ(g.axisMin, -5);
    EXPECT_EQ(g.axisMax, 20);
    // (null)/tea 7, North/tea 15, South/coffee 20, South/tea -2: four bars; North/coffee has none
    ASSERT_EQ(g.bars.size(), 4u);
    const int zero = g.Y(0);
    // A positive bar has its bottom on the zero line and a negative one its top, so one edge must
    // match in either case.
    for (const auto& b : g.bars) EXPECT_TRUE(b.r.top == zero || b.r.bottom == zero);
    // Compared by height in pixels; the value 20 of South with coffee should win, which is why its
    // top is checked against 20 and its series against 0, coffee.
    const auto& tallest = *std::max_element(g.bars.begin(), g.bars.end(), [](const auto& a, const auto& b) {
        return a.r.bottom - a.r.top < b.r.bottom - b.r.top;
    });
    EXPECT_EQ(tallest.r.top, g.Y(20));
    EXPECT_EQ(tallest.series, 0);
    EXPECT_EQ(g.legend.size(), 2u);
    EXPECT_NE(PivotSeriesColor(0), PivotSeriesColor(1));
    EXPECT_EQ(PivotSeriesColor(13), PivotSeriesColor(0));
}
