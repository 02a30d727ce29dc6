#include <gtest/gtest.h>

#include "ui/CustomCmd.h"

namespace qv {

namespace {

TEST(CustomCommand, SplitsTheProgramFromItsArguments) {
    struct Case {
        const wchar_t* line;
        const wchar_t* program;
        const wchar_t* args;
    };
    const Case cases[] = {
        {L"  \"C:\\Program Files\\Tool\\t.exe\"  -f %1 ", L"C:\\Program Files\\Tool\\t.exe", L"-f %1"},
        {L"\"C:\\no close -f", L"\"C:\\no close -f", L""},
        {L"notepad.exe", L"notepad.exe", L""},
        {L"notepad.exe\t/p %1", L"notepad.exe", L"/p %1"},
    };
    for (const Case& c : cases) {
        const TCustomCmdLine r = SplitCustomCommand(c.line);
        EXPECT_EQ(r.program, c.program) << c.line;
        EXPECT_EQ(r.args, c.args) << c.line;
    }
}

// The file and the connection string come from outside the user's command: each reaches the
// program as exactly one argument, whatever blanks or quotes it holds.
TEST(CustomCommand, EverySubstitutedArgumentIsQuoted) {
    const std::wstring conn = L"Server=db 1;Pwd=a\"b";
    struct Case {
        const wchar_t* args;
        const std::wstring* conn;
        const wchar_t* expect;
    };
    const Case cases[] = {
        {L"-f %1 -c \"%2\"", &conn, L"-f \"C:\\Temp\\qv 1.csv\" -c \"Server=db 1;Pwd=a\\\"b\""},
        {L"-f %1 -c %2", &conn, L"-f \"C:\\Temp\\qv 1.csv\" -c \"Server=db 1;Pwd=a\\\"b\""},
        {L"-f %1 -c %2", nullptr, L"-f \"C:\\Temp\\qv 1.csv\" -c "},
        {L"", &conn, L"\"C:\\Temp\\qv 1.csv\""},
        {L"/x %2", &conn, L"/x %2"}, // without %1 nothing is touched
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillCustomCommandArgs(c.args, L"C:\\Temp\\qv 1.csv", c.conn), c.expect) << c.args;
}

} // namespace

} // namespace qv
