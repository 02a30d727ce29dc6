#include "foundation/RunParts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace qv {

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

} // namespace qv
