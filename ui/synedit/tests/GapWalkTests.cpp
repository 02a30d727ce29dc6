// When the memo walks the core's gaps to the caret, and how a walk gives way to waiting messages.
#include <gtest/gtest.h>

#include "ui/synedit/GapWalk.h"

namespace qv {

// The rows fix both conditions: the caret must have moved since the last look, and its distance
// from the gap must exceed kGapNear. A distance of exactly kGapNear starts no walk, one more does.
TEST(GapWalk, StartsOnlyWhenTheCaretMovedFarFromTheGap) {
    struct Case {
        const char* what;
        std::ptrdiff_t caret, lastCaret, gap;
        bool walk;
    };
    const Case cases[] = {
        {"caret moved far past the gap", 50'000'000, 10, 10, true},
        {"caret moved far before the gap", 10, 50'000'000, 50'000'000, true},
        {"caret moved, gap near", 1000 + kGapNear, 0, 1000, false},
        {"caret moved just out of reach", 1000 + kGapNear + 1, 0, 1000, true},
        {"caret where it was (the other view moved the gap)", 50'000'000, 50'000'000, 10, false},
    };
    for (const Case& c : cases) {
        // EXPECT lets the remaining rows run after a failure, and the trace tells which row
        // failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WantsGapWalk(c.caret, c.lastCaret, c.gap), c.walk);
    }
}

// Reaching the caret ends the walk whatever is waiting. Otherwise input outranks other messages
// and gives gwTimer, messages alone give gwPost, and with nothing waiting the next slice follows.
TEST(GapWalk, AfterASliceWaitingInputGoesFirst) {
    using enum TGapWalkNext;
    struct Case {
        bool reached, input, messages;
        TGapWalkNext next;
    };
    const Case cases[] = {
        {true, true, true, gwDone},   {false, false, false, gwSlice}, {false, true, false, gwTimer},
        {false, true, true, gwTimer}, {false, false, true, gwPost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reached << c.input << c.messages);
        EXPECT_EQ(NextGapWalk(c.reached, c.input, c.messages), c.next);
    }
}

} // namespace qv
