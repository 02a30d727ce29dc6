// The temporary data file of large result sets: append, read by offset, map, delete.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/TempDataFile.h"

namespace qv {

TEST(TempDataFile, AppendsReadsMapsAndDeletesOnClose) {
    std::filesystem::path path;
    {
        auto f = NewTempDataFile(L"td");
        ASSERT_TRUE(f);
        path = std::filesystem::path(f->Path());
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_NE(path.filename().wstring().find(L"td"), std::wstring::npos);
        EXPECT_EQ(f->Size(), 0);
        EXPECT_EQ(f->Map(), nullptr); // nothing to map yet

        ASSERT_TRUE(f->Append("hello ", 6));
        const uint8_t* v = f->Map();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(std::memcmp(v, "hello ", 6), 0);
        // Appending drops the view; the next map covers the grown file.
        ASSERT_TRUE(f->Append("world", 5));
        EXPECT_EQ(f->Size(), 11);
        v = f->Map();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(v), 11), "hello world");

        char buf[5] = {};
        ASSERT_TRUE(f->ReadAt(6, buf, 5));
        EXPECT_EQ(std::string(buf, 5), "world");
        EXPECT_FALSE(f->ReadAt(8, buf, 5)); // past the end
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TempDataFile, LargeBlocksReadBackWhole) {
    auto f = NewTempDataFile(L"td");
    ASSERT_TRUE(f);
    std::string block(3u << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 31 + 7);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(f->Append(block.data(), block.size()));
    ASSERT_EQ(f->Size(), int64_t(block.size()) * 4);
    const uint8_t* v = f->Map();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::memcmp(v + 3 * block.size(), block.data(), block.size()), 0);
    std::string back(block.size(), '\0');
    ASSERT_TRUE(f->ReadAt(int64_t(block.size()) * 2, back.data(), back.size()));
    EXPECT_EQ(back, block);
}

} // namespace qv
