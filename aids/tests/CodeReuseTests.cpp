// The light bulb's blink and place, and when the outdated-repository reminder is due.
#include <gtest/gtest.h>

#include "aids/CodeReuse.h"

namespace qv {

TEST(LightBulb, BlinksNineTicksThenWaitsUnlitAndHidesAtTick101) {
    TBulbBlink b;
    b.Start();
    std::string looks;
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(b.Tick(), TBulbBlink::bsRepaint) << i;
        looks += b.lit ? '*' : '.';
    }
    EXPECT_EQ(looks, "*.*.*.*.*");
    // Tick 10 switches the odd ninth lit look off; then nothing changes until 101.
    EXPECT_EQ(b.Tick(), TBulbBlink::bsRepaint);
    EXPECT_FALSE(b.lit);
    for (int i = 11; i <= 100; ++i) ASSERT_EQ(b.Tick(), TBulbBlink::bsNone) << i;
    EXPECT_EQ(b.Tick(), TBulbBlink::bsHide);
    // Started again by new suggestions, it blinks from the beginning.
    b.Start();
    EXPECT_EQ(b.Tick(), TBulbBlink::bsRepaint);
    EXPECT_TRUE(b.lit);
}

TEST(LightBulb, SitsLeftOfTheLineStartInsideTheClientArea) {
    struct Case {
        int lineX, lineTop;
        bool visible;
        int left;
    };
    // A 12 x 16 bulb in a client area from 0 to 200.
    const Case cases[] = {
        {40, 32, true, 26},  {40, 0, true, 26}, {40, 184, true, 26}, {40, 185, false, 26},
        {40, -1, false, 26}, {14, 50, true, 0}, {3, 50, true, 0}}; // no margin before the text: at the left edge
    for (const Case& c : cases) {
        const TBulbPlace p = PlaceBulb(c.lineX, c.lineTop, 12, 16, 0, 0, 200);
        EXPECT_EQ(p.visible, c.visible) << c.lineTop;
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.lineTop);
    }
}

TEST(CodeRepoReminder, DueForAnOldRepositoryOnceADay) {
    const double now = 46000.75; // an evening
    struct Case {
        bool exists;
        double age;
        int32_t lastCheck;
        bool due;
    };
    const Case cases[] = {
        {true, 31, 0, true},      // 31 days old, never reminded
        {true, 30, 0, false},     // exactly 30 days is not more than 30
        {false, 400, 0, false},   // no repository file, no reminder
        {true, 31, 46000, false}, // already reminded today: now is not later than that day + 1
        {true, 31, 45999, true},  // yesterday: a day and three quarters have passed
        {true, 31, 47000, false}, // a day in the future (clock set back) counts as recent
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReminderDue(c.exists, c.age, now, c.lastCheck), c.due) << c.age << " " << c.lastCheck;
}

} // namespace qv
