#include <gtest/gtest.h>

#include "api/CmdLine.h"

namespace qv {

TEST(CmdText, FindsTheCommandInSortedOrderAndParametersIgnoringCase) {
    struct Case {
        const wchar_t* text;
        int task;
        const wchar_t* main;
    } cases[] = {
        {L"", 0, L""},
        {L"conn=a\r\nqvs=b", 0, L""},
        {L"fmt=a.sql\r\nex=b.sql", 4, L"b.sql"}, // "ex" sorts first, the "fmt" line is a parameter
        {L"FMT=x.sql", 3, L"x.sql"},
        {L"dc\nsrcconn=a", 12, L""},
        {L"qvs=o.qvs\rfmt=C:\\a b.sql=2\r\n", 3, L"C:\\a b.sql=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        TCmdText t(c.text);
        EXPECT_EQ(t.Task(), c.task);
        EXPECT_EQ(t.MainValue(), c.main);
    }
    TCmdText t(L"Fpref= Default \r\nfmt=a.sql\r\nFPREF= Default \r\nconn=x");
    EXPECT_EQ(t.Param(L"fpref"), L" Default ");
    EXPECT_EQ(t.Param(L"CONN"), L"x");
    EXPECT_EQ(t.Param(L"missing"), L"");
    EXPECT_EQ(t.Lines().size(), 3u) << "lines equal apart from case are kept once";
}

} // namespace qv
