// The variant: kinds kept apart, SQL-format text and the numeric conversions.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/Variant.h"

namespace qv {

TEST(Variant, EachConstructorKeepsItsKindAndText) {
    struct Case {
        TVariant v;
        TVariantKind kind;
        const wchar_t* text;
    };
    const Case cases[] = {
        {TVariant(), vkEmpty, L""},
        {TVariant(true), vkBool, L"True"},
        {TVariant(int8_t(-5)), vkInt8, L"-5"},
        {TVariant(uint8_t(200)), vkUInt8, L"200"},
        {TVariant(int16_t(-300)), vkInt16, L"-300"},
        {TVariant(uint16_t(65535)), vkUInt16, L"65535"},
        {TVariant(int32_t(-70000)), vkInt32, L"-70000"},
        {TVariant(uint32_t(4000000000u)), vkUInt32, L"4000000000"},
        {TVariant::Int64(std::numeric_limits<int64_t>::min()), vkInt64, L"-9223372036854775808"},
        {TVariant::UInt64(std::numeric_limits<uint64_t>::max()), vkUInt64, L"18446744073709551615"},
        {TVariant(2.5), vkDouble, L"2.5"},
        {TVariant(7LL), vkInt64, L"7"}, // long long and size_t take the kind of their width
        {TVariant(size_t(8)), sizeof(size_t) == 8 ? vkUInt64 : vkUInt32, L"8"},
        {TVariant("abc"), vkString, L"abc"},
        {TVariant(L"x\u00e9"), vkWideString, L"x\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.v.Kind(), c.kind);
        EXPECT_EQ(c.v.ToText(), c.text);
        EXPECT_EQ(c.v.IsEmpty(), c.kind == vkEmpty);
    }
}

TEST(Variant, DateTimeIsNotADouble) {
    const TDateTime dt = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
    const TVariant d = TVariant::DateTime(dt);
    EXPECT_EQ(d.Kind(), vkDateTime);
    EXPECT_NE(d, TVariant(double(dt)));
    EXPECT_EQ(d.ToText(), L"2024-02-29 13:05:09");
    EXPECT_EQ(TVariant::DateTime(EncodeDate(1999, 12, 31)).ToText(), L"1999-12-31");
    EXPECT_DOUBLE_EQ(d.ToDouble(), dt);
    EXPECT_TRUE(d.IsNumeric());
    EXPECT_FALSE(d.IsOrdinal());
}

TEST(Variant, DoublesPrintTheShortestTextThatReadsBack) {
    struct Case {
        double v;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0.0, L"0"},
        {-0.0, L"-0"},
        {1.0 / 3, L"0.3333333333333333"},
        {0.1 + 0.2, L"0.30000000000000004"},
        {0.3, L"0.3"},
        {-1234567.25, L"-1234567.25"},
        {1e15, L"1E15"},
        {123456789012345.0, L"123456789012345"},
        {1.5e20, L"1.5E20"},
        {0.00001, L"0.00001"},
        {0.000001, L"1E-6"},
        {5e-324, L"5E-324"},
        {1.7976931348623157e308, L"1.7976931348623157E308"},
        {double(0.1f), L"0.10000000149011612"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TVariant(c.v).ToText(), c.text);
    }
    // A float prints its own digits, not its widened double's.
    EXPECT_EQ(SqlFloatText(0.1f), L"0.1");
    EXPECT_EQ(SqlFloatText(-0.0f), L"-0");
    EXPECT_EQ(SqlFloatText(3.4028235e38f), L"3.4028235E38");
    // Every text reads back as the value it came from (read by a correctly rounding reader, which
    // the Windows C library's wcstod is not), and two values never print alike.
    auto back = [](const std::wstring& t, auto v) {
        const std::string n = EncodeUtf8(t);
        std::from_chars(n.data(), n.data() + n.size(), v);
        return v;
    };
    uint64_t bits = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13, bits ^= bits >> 7, bits ^= bits << 17;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        const std::wstring t = SqlFloatText(d);
        ASSERT_EQ(back(t, 0.0), d) << EncodeUtf8(t);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f)) {
            ASSERT_EQ(back(SqlFloatText(f), 0.0f), f);
        }
    }
}

TEST(Variant, NumericConversions) {
    EXPECT_TRUE(TVariant(int16_t(1)).IsOrdinal());
    EXPECT_TRUE(TVariant(true).IsOrdinal());
    EXPECT_FALSE(TVariant(1.0).IsOrdinal());
    EXPECT_FALSE(TVariant(L"1").IsNumeric());
    EXPECT_FALSE(TVariant().IsNumeric());
    // Floating values round half to even.
    EXPECT_EQ(TVariant(2.5).ToInt64(), 2);
    EXPECT_EQ(TVariant(3.5).ToInt64(), 4);
    EXPECT_EQ(TVariant(-2.5).ToInt64(), -2);
    EXPECT_EQ(TVariant(L" -42 ").ToInt64(), -42);
    EXPECT_EQ(TVariant("9223372036854775807").ToInt64(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(TVariant(L"-9223372036854775808").ToInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_DOUBLE_EQ(TVariant(L"1.25").ToDouble(), 1.25);
    EXPECT_DOUBLE_EQ(TVariant("-2e3").ToDouble(), -2000);
    EXPECT_DOUBLE_EQ(TVariant(uint32_t(7)).ToDouble(), 7);
}

TEST(Variant, BadConversionsThrow) {
    EXPECT_THROW(TVariant().ToInt64(), std::invalid_argument);
    EXPECT_THROW(TVariant().ToDouble(), std::invalid_argument);
    EXPECT_THROW(TVariant(L"12a").ToInt64(), std::invalid_argument);
    EXPECT_THROW(TVariant(L"1.5").ToInt64(), std::invalid_argument);
    EXPECT_THROW(TVariant(L"1,5").ToDouble(), std::invalid_argument);
    EXPECT_THROW(TVariant(L"").ToDouble(), std::invalid_argument);
    EXPECT_THROW(TVariant(L"9223372036854775808").ToInt64(), std::out_of_range);
    EXPECT_THROW(TVariant(1e19).ToInt64(), std::out_of_range);
    EXPECT_THROW(TVariant(L"maybe").ToBool(), std::invalid_argument);
    EXPECT_TRUE(TVariant(L"TRUE").ToBool());
    EXPECT_FALSE(TVariant(int32_t(0)).ToBool());
}

} // namespace qv
