// Blocks of system memory: zeroed over their whole size (small and above the large-page size),
// writable to the last byte, and handed over whole by a move.
#include "foundation/PageBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace qv {
namespace {

TEST(PageBlock, ZeroedWritableAndMovedWhole) {
    for (std::size_t bytes : {std::size_t(1), std::size_t(4096 * 3 + 7), std::size_t(5) << 20}) {
        TPageBlock b(bytes);
        ASSERT_EQ(b.size(), bytes);
        ASSERT_NE(b.data(), nullptr);
        EXPECT_TRUE(std::all_of(b.data(), b.data() + bytes, [](std::uint8_t c) { return c == 0; })) << bytes;
        b.data()[0] = 1;
        b.data()[bytes - 1] = 2;
        std::uint8_t* at = b.data();
        TPageBlock moved(std::move(b));
        EXPECT_TRUE(b.empty());
        EXPECT_EQ(b.data(), nullptr);
        EXPECT_EQ(moved.data(), at);
        EXPECT_EQ(moved.data()[bytes - 1], 2);
        TPageBlock other(64);
        other = std::move(moved); // the old block of other goes back to the system
        EXPECT_EQ(other.data(), at);
        EXPECT_EQ(other.size(), bytes);
    }
    TPageBlock none(0);
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace qv
