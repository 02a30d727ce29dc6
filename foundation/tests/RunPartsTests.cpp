#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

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

// Every part runs once, the caller's work runs beside them, and a part's failure reaches the
// caller after every part has ended (on a thread it would otherwise end the process).
TEST(RunParts, EveryPartRunsOnceAndAFailureReachesTheCallerAfterAllEnded) {
    std::vector<std::atomic<int>> runs(6);
    bool here = false;
    EXPECT_NO_THROW(RunParts(
        runs.size(), [&](std::size_t k) { ++runs[k]; }, [&] { here = true; }));
    for (auto& r : runs) EXPECT_EQ(r.load(), 1);
    EXPECT_TRUE(here);

    std::atomic<int> ended{0};
    EXPECT_THROW(RunParts(4,
                          [&](std::size_t k) {
                              ++ended;
                              if (k == 2) throw std::runtime_error("part 2 failed");
                          }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 4);
}

TEST(RunParts, AFailureBesideTheCallerReachesItAfterItsOwnWork) {
    bool here = false;
    EXPECT_THROW(RunBeside([] { throw std::runtime_error("beside failed"); }, [&] { here = true; }),
                 std::runtime_error);
    EXPECT_TRUE(here);
}

} // namespace
} // namespace qv
