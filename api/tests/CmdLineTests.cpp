/*
 * Checks how TCmdText reads a command text: which line gives the task number and main value, and
 * how the other lines are found as parameters. The last test sends text made by
 * ScheduleJobFileText through the same class, so the writer and the reader of job files are held
 * to one format.
 */
#include <gtest/gtest.h>

#include "api/CmdLine.h"
#include "schedule/Schedule.h"

#include <cwctype>
#include <string>
#include <utility>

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
    // CR LF, LF and a lone CR all end a line. Only the first "=" parts name from value, so the
    // last case keeps its "=2".
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        TCmdText t(c.text);
        EXPECT_EQ(t.Task(), c.task);
        EXPECT_EQ(t.MainValue(), c.main);
    }
    // Four lines go in and two differ only in case, so three stay. The blanks around "Default"
    // belong to the value.
    TCmdText t(L"Fpref= Default \r\nfmt=a.sql\r\nFPREF= Default \r\nconn=x");
    EXPECT_EQ(t.Param(L"fpref"), L" Default ");
    EXPECT_EQ(t.Param(L"CONN"), L"x");
    EXPECT_EQ(t.Param(L"missing"), L"");
    EXPECT_EQ(t.Lines().size(), 3u) << "lines equal apart from case are kept once";
}

// Every verb of the command language names its own task, whatever its case; the numbers are
// what the engine dispatches on and what job files written before rely on.
TEST(CmdText, EveryVerbNamesItsTask) {
    const std::pair<const wchar_t*, int> verbs[] = {
        {L"dg", 1},     {L"ut", 2},   {L"fmt", 3}, {L"ex", 4},  {L"scs", 5}, {L"reg", 6}, {L"unreg", 7}, {L"xmlimp", 8},
        {L"xmlexp", 9}, {L"ukn", 10}, {L"lg", 11}, {L"dc", 12}, {L"sc", 13}, {L"td", 14}, {L"fts", 15},  {L"stut", 16},
    };
    for (const auto& [verb, task] : verbs) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(verb)));
        TCmdText lower(std::wstring(verb) + L"=main value\r\nconn=c");
        EXPECT_EQ(lower.Task(), task);
        EXPECT_EQ(lower.MainValue(), L"main value");
        std::wstring upper = verb;
        for (wchar_t& ch : upper) ch = wchar_t(std::towupper(ch));
        // This text is the bare verb, without "=" or a value, and still names its task.
        EXPECT_EQ(TCmdText(upper).Task(), task);
        // "sc" (13) is also the beginning of "scs" (5), so matching on a beginning alone would mix
        // up tasks.
        EXPECT_EQ(TCmdText(std::wstring(verb) + L"x").Task(), 0) << "a longer word is no verb";
    }
}

TEST(ScheduleJob, TheJobFileReadsBackAsTheTaskWithItsConnectionAndOptionsFile) {
    // The main value holds " = " itself and has to come back whole.
    const TCmdText t(ScheduleJobFileText(L"fts=Sales = EU", L"C:\\Users\\u\\Quorvane.qvs"));
    EXPECT_EQ(t.Task(), 15); // fts
    EXPECT_EQ(t.MainValue(), L"Sales = EU");
    EXPECT_EQ(t.Param(L"qvs"), L"C:\\Users\\u\\Quorvane.qvs");
    // Without an options file no "qvs" line is written.
    EXPECT_EQ(ScheduleJobFileText(L"fts", L""), L"fts\r\n");
    EXPECT_EQ(ScheduleJobFileName(L"C:\\S\\", L"FTS Code Repository Update"), L"C:\\S\\FTS Code Repository Update.qvc");
    // "/", ":" and "?" each become "_".
    EXPECT_EQ(ScheduleJobFileName(L"C:\\S\\", L"a/b:c?"), L"C:\\S\\a_b_c_.qvc") << "no folder or stream out of a name";
}

} // namespace qv
