#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "foundation/RunParts.h"

namespace qv {
namespace {

TEST(RunParts, AFailingPartReachesTheCallerAfterEveryPartHasRun) {
    // A part's failure thrown on its own thread would end the process; here every part still
    // runs, and the caller gets the failure, of whatever type.
    for (std::size_t n : {std::size_t(1), std::size_t(4)}) {
        std::atomic<int> ran{0};
        bool here = false;
        EXPECT_THROW(RunParts(
                         n,
                         [&](std::size_t k) {
                             ++ran;
                             if (k == n - 1) throw 7;
                         },
                         [&] { here = true; }),
                     int)
            << n << " parts";
        EXPECT_EQ(ran.load(), int(n));
        EXPECT_TRUE(here);
    }
    bool ran = false;
    EXPECT_THROW(RunBeside([] { throw std::runtime_error("part"); }, [&] { ran = true; }), std::runtime_error);
    EXPECT_TRUE(ran) << "the caller's own work still runs";
    EXPECT_THROW(RunBeside([] {}, [] { throw 7; }), int) << "a failing here() still joins the thread";
}

} // namespace
} // namespace qv
