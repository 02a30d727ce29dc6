// The pace of a refresh's progress in the pane: one report an interval, the last one kept.
#include <gtest/gtest.h>

#include "aids/coderepo/RefreshPace.h"

namespace qv {

TEST(RefreshPace, OneReportAnIntervalIsShownAndTheLastHeldBackStaysForTheEnd) {
    using namespace std::chrono_literals;
    TRefreshPace pace(40ms);
    const TRefreshPace::Clock::time_point t0{};
    const std::wstring start = L"Starting", a = L"Adding a", b = L"Adding b", c = L"Adding c", sum = L"Summary";
    struct Case {
        const std::wstring* text;
        int percent;
        std::chrono::milliseconds at;
        bool due;
        const std::wstring* shows;
        int showsPercent;
    };
    const Case cases[] = {
        {&start, 0, 0ms, true, &start, 0}, // the first is due at once
        {nullptr, 10, 5ms, false, &start, 10}, {&a, 11, 20ms, false, &a, 11},
        {&b, -1, 40ms, true, &b, 11}, // an interval after the last shown one: the latest text and percent
        {&c, 12, 41ms, false, &c, 12},         {&sum, -1, 60ms, false, &sum, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.at.count());
        EXPECT_EQ(pace.Take(k.text, k.percent, t0 + k.at), k.due);
        EXPECT_EQ(pace.Text(), *k.shows);
        EXPECT_EQ(pace.Percent(), k.showsPercent);
        EXPECT_EQ(pace.Held(), !k.due);
    }
    // The refresh has ended: the summary it held back is what the end shows.
    EXPECT_TRUE(pace.Held());
    EXPECT_EQ(pace.Text(), sum);
}

} // namespace qv
