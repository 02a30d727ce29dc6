#include <gtest/gtest.h>

#include "attach/frame/ConnInfoItems.h"

namespace qv {

TEST(ConnInfoItems, ItemsByNameWithQuotedValues) {
    TConnInfoItems c;
    c.Parse(L"dbtype=2;UserName=scott;pwd=\"a;b\"\"c\";empty=;flag;;sessionid=42");
    EXPECT_EQ(c.Value(L"username"), L"scott");
    EXPECT_EQ(c.Value(L"pwd"), L"a;b\"c");
    EXPECT_EQ(c.Value(L"empty"), L"");
    EXPECT_EQ(c.Value(L"missing"), L"");
    EXPECT_EQ(c.Items().size(), 6u);
    EXPECT_EQ(c.IntValue(L"dbtype", 0), 2);
    EXPECT_EQ(c.IntValue(L"sessionid", 0), 42);
    struct Case {
        const wchar_t* text;
        int want;
    };
    for (const Case& k : {Case{L"dbtype=x", 0}, Case{L"dbtype=7x", 0}, Case{L"", 0}, Case{L"dbtype=99999999999", 0},
                          Case{L"dbtype=-1", -1}}) {
        c.Parse(k.text);
        EXPECT_EQ(c.IntValue(L"dbtype", 0), k.want) << std::wstring(k.text).size();
    }
}

} // namespace qv
