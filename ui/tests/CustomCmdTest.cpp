/*
 * Checks how a custom command line is split, filled in, offered per pane and run. The first tests
 * feed strings to the splitting, filling and selection functions and compare the returned values.
 * The last one runs whole commands against a recording environment that stands in for the pane, so
 * the order of saving, copying, starting and removing is compared as a list of log lines.
 */
#include <gtest/gtest.h>

#include "ui/CustomCmd.h"

#include "foundation/prefs/CustomMenuPref.h"

namespace qv {

namespace {

// The program ends at its closing quote or, unquoted, at the first blank or tab. The outer quotes
// go, and blanks around the arguments are trimmed. A quote that never closes makes the whole line
// the program, with the quote kept and no arguments.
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
    // Holds both a blank and a quote: the blank makes the surrounding quotes necessary, and the
    // inner quote must come out as \" or it would end the argument early.
    const std::wstring conn = L"Server=db 1;Pwd=a\"b";
    struct Case {
        const wchar_t* args;
        const std::wstring* conn;
        const wchar_t* expect;
    };
    // Quotes the user already wrote around %2 are not doubled, so the first two rows give the same
    // result. A null connection string turns %2 into nothing and leaves the blank before it. Empty
    // arguments become the quoted file alone.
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

// The results are positions in the command list, not pane kinds: kind 4 gives {0, 3} because its
// command is the fourth entry.
TEST(CustomCommand, APaneOffersTheCommandsForAllPanesAndForItsOwnKind) {
    TCustomCommands cmds;
    // One command a line, fields parted by tabs. The third field is the pane kind, and 0 there
    // offers the command to every kind asked for below.
    cmds.SetAsString(L"All\t0\t0\t0\t\tnotepad\r\nGrid\t0\t1\t3\t\tx\r\nPlan\t0\t2\t2\t\tx\r\nMsgs\t0\t4\t1\t\tx");
    EXPECT_EQ(CustomCommandsFor(cmds, 1), (std::vector<int>{0, 1}));
    EXPECT_EQ(CustomCommandsFor(cmds, 2), (std::vector<int>{0, 2}));
    EXPECT_EQ(CustomCommandsFor(cmds, 4), (std::vector<int>{0, 3}));
    EXPECT_EQ(CustomCommandsFor(TCustomCommands(), 1), std::vector<int>{});
}

// Records what a command asks of its pane; the answers are set per case.
struct TRecordingEnv : ICustomCmdEnv {
    // Two different paths, so a log line shows whether the file came from the question or from the
    // temporary name.
    std::wstring askAnswer = L"C:\\out\\chosen.csv", tempAnswer = L"C:\\Temp\\qv1.tmp";
    bool saves = true, runs = true;
    std::vector<std::wstring> log;
    std::wstring AskOutputFile(int format) override {
        log.push_back(L"ask " + std::to_wstring(format));
        return askAnswer;
    }
    std::wstring TempFile(const std::wstring& ext) override {
        log.push_back(L"temp " + ext);
        return tempAnswer;
    }
    bool SaveData(const std::wstring& file, int format) override {
        log.push_back(L"save " + file + L" " + std::to_wstring(format));
        return saves;
    }
    // Always succeeds, so the clipboard rows go on to their next step.
    bool FileToClipboard(const std::wstring& file) override {
        log.push_back(L"clip " + file);
        return true;
    }
    bool Run(const std::wstring& program, const std::wstring& args) override {
        log.push_back(L"run " + program + L" | " + args);
        return runs;
    }
    void RemoveFile(const std::wstring& file) override { log.push_back(L"remove " + file); }
    void ShowError(const std::wstring& text, bool box) override {
        log.push_back(std::wstring(box ? L"box " : L"error ") + text);
    }
    // Not logged: asking for the connection string leaves no trace in the expected lists. The
    // pointer refers to this object's own member and is valid only as long as the environment
    // lives.
    const std::wstring* ConnStr() override { return &conn; }
    std::wstring conn = L"Server=db";
};

// Command type 0 opens a program, 1 saves to a file, 2 copies to the clipboard. A temporary file
// is removed once nothing will read it: after a refused save, a failed start, a blank program or a
// copy with no program to follow. It stays when a program was started, since that program still
// needs it. A file the user chose or the command names is never removed.
TEST(CustomCommand, RunningACommandWritesThePaneDataThenUsesItAsTheCommandSays) {
    struct Case {
        const char* what;
        int cmdType, format;
        const wchar_t *fileName, *exeFile;
        bool saves, runs;
        const wchar_t* askAnswer;
        std::vector<std::wstring> log;
    };
    // The format also picks the temporary file's extension: 1 gives .txt, 2 .xml, 3 .csv and 0
    // none, which is why that row logs "temp " with nothing after the blank.
    const Case cases[] = {
        {"open in a program through a temporary file",
         0,
         3,
         L"",
         L"\"C:\\Tools\\v.exe\" -f %1 -c %2",
         true,
         true,
         nullptr,
         {L"temp .csv", L"save C:\\Temp\\qv1.tmp 3",
          L"run C:\\Tools\\v.exe | -f \"C:\\Temp\\qv1.tmp\" -c \"Server=db\""}},
        {"save asks for the file",
         1,
         3,
         L"",
         L"",
         true,
         true,
         L"C:\\out\\chosen.csv",
         {L"ask 3", L"save C:\\out\\chosen.csv 3"}},
        {"a cancelled question writes nothing", 1, 3, L"", L"", true, true, L"", {L"ask 3"}},
        {"save to the command's own file",
         1,
         1,
         L"C:\\out\\fixed.txt",
         L"notepad",
         true,
         true,
         nullptr,
         {L"save C:\\out\\fixed.txt 1"}},
        {"a refused format starts nothing",
         0,
         2,
         L"",
         L"notepad",
         false,
         true,
         nullptr,
         {L"temp .xml", L"save C:\\Temp\\qv1.tmp 2", L"remove C:\\Temp\\qv1.tmp",
          L"box Output format is not supported."}},
        {"clipboard only: the temporary file goes",
         2,
         1,
         L"",
         L"",
         true,
         true,
         nullptr,
         {L"temp .txt", L"save C:\\Temp\\qv1.tmp 1", L"clip C:\\Temp\\qv1.tmp", L"remove C:\\Temp\\qv1.tmp"}},
        {"clipboard and a program",
         2,
         0,
         L"",
         L"notepad",
         true,
         true,
         nullptr,
         {L"temp ", L"save C:\\Temp\\qv1.tmp 0", L"clip C:\\Temp\\qv1.tmp", L"run notepad | \"C:\\Temp\\qv1.tmp\""}},
        {"a program that does not start leaves no temporary file",
         0,
         1,
         L"",
         L"nosuch.exe /p %1",
         true,
         false,
         nullptr,
         {L"temp .txt", L"save C:\\Temp\\qv1.tmp 1", L"run nosuch.exe | /p \"C:\\Temp\\qv1.tmp\"",
          L"remove C:\\Temp\\qv1.tmp"}},
        {"open without a program",
         0,
         1,
         L"",
         L"  ",
         true,
         true,
         nullptr,
         {L"temp .txt", L"save C:\\Temp\\qv1.tmp 1", L"remove C:\\Temp\\qv1.tmp",
          L"error Extenal program is not specified."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCustomCommand cmd;
        cmd.caption = L"x";
        cmd.cmdType = c.cmdType;
        cmd.format = c.format;
        cmd.fileName = c.fileName;
        cmd.exeFile = c.exeFile;
        // A new environment for each row, so the log starts empty and no answer carries over from
        // the row before.
        TRecordingEnv env;
        env.saves = c.saves;
        env.runs = c.runs;
        // Null keeps the default answer, while an empty string is a real answer that means the
        // question was cancelled. Testing for an empty text here instead would lose the cancelled
        // case.
        if (c.askAnswer) env.askAnswer = c.askAnswer;
        RunCustomCommand(cmd, env);
        // Compares the whole list, so an extra call, a lacking one or a changed order fails the
        // row, for example a removal logged before the copy to the clipboard.
        EXPECT_EQ(env.log, c.log);
    }
}

} // namespace

} // namespace qv
