// What a typed cell text reads as: the rules shared by SetCell's normalisation and CheckCell.
#include "db/CellParse.h"

#include <gtest/gtest.h>

#include "foundation/TextCodec.h"

namespace qv {
namespace {

// A fraction rounds to the nearest integer and an exact half goes to the even one, so 2.5 gives 2
// and 3.5 gives 4. Hex digits fill a 64-bit pattern: sixteen F's read as -1, and a seventeenth
// digit no longer fits. Decimal text one above INT64_MAX gives no value instead of wrapping.
TEST(CellParse, IntegerTextsByRule) {
    struct Case {
        const wchar_t* text;
        std::optional<int64_t> value;
    };
    const Case cases[] = {
        {L"yes", 1},
        {L"F", 0},
        {L"b101", 5},
        {L"B", std::nullopt},
        {L"b102", std::nullopt},
        {L"0x10", 16},
        {L"0X1f", 31},
        {L"0x", std::nullopt},
        {L"0xFFFFFFFFFFFFFFFF", -1},
        {L"0x1FFFFFFFFFFFFFFFF", std::nullopt},
        {L"-42", -42},
        {L" 7 ", 7},
        {L"12.6", 13},
        {L"2.5", 2},
        {L"3.5", 4},
        {L"-2.5", -2},
        {L"1e3", 1000},
        {L"9223372036854775807", INT64_MAX},
        {L"-9223372036854775808", INT64_MIN},
        {L"9223372036854775808", std::nullopt},
        {L"abc", std::nullopt},
        {L"", std::nullopt},
        {L"12abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        EXPECT_EQ(ParseInteger(c.text), c.value);
    }
}

// The result stays text, so the 38-digit case keeps digits a double would round away. A lone comma
// is the decimal mark (" -2,5 " gives "-2.5"), while a comma together with a point is refused.
TEST(CellParse, DecimalTextIsANumberOrNothing) {
    struct Case {
        const wchar_t* text;
        const char* exact; // nullptr: no number
    };
    const Case cases[] = {
        {L"10.50", "10.50"},
        {L" -2,5 ", "-2.5"},
        {L"+3", "3"},
        {L"1 234 567.5", "1234567.5"},
        {L".5", ".5"},
        {L"-.5", "-.5"},
        {L"5.", "5."},
        {L"1.5e-3", "1.5e-3"},
        {L"12345678901234567890123456789012345678", "12345678901234567890123456789012345678"},
        {L"1.2.3", nullptr},
        {L"1,234.5", nullptr},
        {L"0x1p3", nullptr},
        {L"$12", nullptr},
        {L"12 USD", nullptr},
        {L"1e", nullptr},
        {L"-", nullptr},
        {L"nan", nullptr},
        {L"1; DROP TABLE t", nullptr},
        {L"1 ", "1"},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        const auto r = ParseDecimalText(c.text);
        // This must stop the test on a mismatch, because the next step dereferences the result.
        ASSERT_EQ(r.has_value(), c.exact != nullptr);
        if (c.exact) {
            EXPECT_EQ(*r, c.exact);
            EXPECT_TRUE(IsSqlNumberText(*r));
        }
    }
    EXPECT_EQ(ParseDecimal(L"-2.5"), -2.5);
    // The value exceeds the range of a double and must give nothing, not infinity.
    EXPECT_EQ(ParseDecimal(L"1e999"), std::nullopt);
    for (const char* bad : {"", "-", ".", "1e", "1.2.3", "1)", "0x10", "1 2", "'1'"})
        EXPECT_FALSE(IsSqlNumberText(bad)) << bad;
}

TEST(CellParse, GuidForms) {
    const wchar_t* braced = L"{6B29FC40-CA47-1067-B31D-00DD010662DA}";
    // The two forms without hyphens list the bytes in storage order, so the first three groups
    // appear reversed: 6B29FC40 becomes 40FC296B and CA47 becomes 47CA.
    for (const wchar_t* s : {L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", L"6b29fc40-ca47-1067-b31d-00dd010662da",
                             L"40FC296B47CA6710B31D00DD010662DA", L"0x40FC296B47CA6710B31D00DD010662DA"}) {
        SCOPED_TRACE(EncodeUtf8(s));
        const auto g = ParseGuid(s);
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(GuidToText(*g), braced);
        uint8_t b[16];
        GuidToBytes(*g, b);
        EXPECT_EQ(b[0], 0x40);
        EXPECT_EQ(b[15], 0xDA);
    }
    // In turn: a digit short, the right length with misplaced hyphens, a G that is not hex, and
    // empty text.
    for (const wchar_t* s : {L"{6B29FC40-CA47-1067-B31D-00DD010662D}", L"6B29FC40CA47-1067-B31D-00DD010662DA-",
                             L"{6B29FC40-CA47-1067-B31D-00DD010662DG}", L""})
        EXPECT_FALSE(ParseGuid(s).has_value()) << EncodeUtf8(s);
}

} // namespace
} // namespace qv
