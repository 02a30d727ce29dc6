// Byte offsets and UTF-16 columns of one line of a byte-addressed editor.
#include <gtest/gtest.h>

#include <string>

#include "edit/ByteLineMap.h"

namespace qv {

namespace {
constexpr int kPairUnits = sizeof(wchar_t) == 2 ? 2 : 1; // units of a character above U+FFFF
}

TEST(ByteLineMap, EveryCharacterStartsAtItsOwnByte) {
    struct Case {
        const char* bytes;
        int units;
        std::vector<int> byteOfUnit; // the start byte of each unit
    };
    const Case cases[] = {
        {"", 0, {}},
        {"select a", 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"n\xC3\xA4me", 4, {0, 1, 3, 4}}, // two-byte character
        {"\xE6\x97\xA5 x", 3, {0, 3, 4}}, // three-byte character
        {"a\xC3(b", 4, {0, 1, 2, 3}},     // a lone lead byte: one U+FFFD, one byte
    };
    for (const Case& c : cases) {
        TByteLineMap m = MapUtf8Line(c.bytes);
        ASSERT_EQ(m.Units(), c.units) << c.bytes;
        EXPECT_EQ(m.Bytes(), int(std::string(c.bytes).size())) << c.bytes;
        for (int u = 0; u < c.units; ++u) {
            EXPECT_EQ(m.ByteOfUnit(u), c.byteOfUnit[size_t(u)]) << c.bytes << " unit " << u;
            EXPECT_EQ(m.UnitOfByte(c.byteOfUnit[size_t(u)]), u) << c.bytes << " unit " << u;
        }
    }
    EXPECT_EQ(MapUtf8Line("a\xC3(b").text, std::wstring(L"a\xFFFD(b"));
    EXPECT_EQ(MapUtf8Line("n\xC3\xA4me").text, L"n\u00e4me");
}

TEST(ByteLineMap, SurrogatePairsAndBytesInsideCharactersSnapToTheCharacterStart) {
    // "x" U+1F600 "y": bytes 0, 1..4, 5.
    TByteLineMap m = MapUtf8Line("x\xF0\x9F\x98\x80y");
    ASSERT_EQ(m.Units(), 2 + kPairUnits);
    EXPECT_EQ(m.ByteOfUnit(1), 1);
    EXPECT_EQ(m.ByteOfUnit(1 + kPairUnits), 5);
    if (kPairUnits == 2) {
        EXPECT_EQ(m.ByteOfUnit(2), 1); // never between the pair's halves
    }
    for (int b = 1; b <= 4; ++b) EXPECT_EQ(m.UnitOfByte(b), 1) << b;
    EXPECT_EQ(m.UnitOfByte(5), 1 + kPairUnits);
    // Past the text, the line end counts one unit per byte.
    EXPECT_EQ(m.UnitOfByte(7), m.Units() + 1);
    EXPECT_EQ(m.ByteOfUnit(m.Units() + 1), 7);
}

} // namespace qv
