/*
 * Tests logging, message boxes, error reports and server messages without touching the real
 * desktop. SetUp swaps the system calls in SysSeams for fakes that return fixed values or record
 * their arguments in file-level vectors. A test then sets levels or handling, calls the public
 * functions, and compares the recorded boxes, reports and sent messages with the text in a
 * temporary log. The fakes share these globals, so they are reset before each fixture test, and
 * table-driven tests clear what they count between rows.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/LogUnit.h"
#include "foundation/tests/SeamsGuard.h"
#ifdef _WIN32
#include "foundation/win/Win32Seams.h"
#endif

namespace qv {

namespace {

struct TBox {
    std::wstring text, caption;
    unsigned flags;
};
std::vector<TBox> gBoxes;
int gBoxAnswer = mb::IdOk;
// Stands in for the message box: it stores the call and at once returns gBoxAnswer, so a test
// picks the user's button by setting that variable before the call.
int RecordBox(const std::wstring& text, const std::wstring& caption, unsigned flags) {
    gBoxes.push_back({text, caption, flags});
    return gBoxAnswer;
}

struct TReport {
    std::vector<std::wstring> items;
    int high;
    TErrorHandling handlingSeen;
};
std::vector<TReport> gReports;
bool gExportStoresSilent = false;
int QV_EXPORT_API FakeLogError(const wchar_t* const* items, int high) {
    // Slot 2 of the array is not text: it carries the address of a TErrorHandling disguised as a
    // string pointer. It must be cast back and never be read as characters, which is why the list
    // built below skips from item 1 to item 3.
    auto* handling = reinterpret_cast<TErrorHandling*>(const_cast<wchar_t*>(items[2]));
    gReports.push_back({{items[0], items[1], items[3], items[4]}, high, *handling});
    // Written only after the incoming value was copied into the report, so handlingSeen keeps what
    // the caller passed while the caller finds ehSilent in its variable.
    if (gExportStoresSilent) *handling = ehSilent;
    return 1;
}

std::wstring gCmdLine;
HWND gServer = nullptr;
std::intptr_t gServerLogLvl = 0, gServerMsgLvl = 0;
struct TSent {
    HWND wnd;
    unsigned msg;
    std::uintptr_t w;
    std::wstring text;
};
std::vector<TSent> gSent;

class LogUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        gBoxes.clear();
        gReports.clear();
        gSent.clear();
        gBoxAnswer = mb::IdOk;
        gExportStoresSilent = false;
        gCmdLine = L"host.exe";
        gServer = nullptr;
        gServerLogLvl = gServerMsgLvl = 0;
        TSysSeams& s = SysSeams();
        s.msgBox = RecordBox;
        // The fakes capture nothing and read the globals when called, so a test may change
        // gServer, gCmdLine or gBoxAnswer after SetUp and the next call sees the new value.
        s.findLogErrorProc = [](const std::wstring&) -> TLogErrorProc { return FakeLogError; };
        s.exePath = [] { return std::wstring(L"C:\\Prog Files\\Host\\host.exe"); };
        s.modulePath = [] { return std::wstring(L"C:\\Prog Files\\Quorvane\\data\\QuorvanePrefs64.dll"); };
        s.moduleVersion = [] { return std::wstring(L"9.0.1234"); };
        s.dateTimeText = [](TDateTime) { return std::wstring(L"15.12.2026 10:00:00"); };
        s.commandLine = [] { return gCmdLine; };
        s.findWindow = [](const std::wstring& cls, const std::wstring& title) -> HWND {
            // Answers only for this exact class and title. A lookup with another class or title
            // gets no window, even when gServer is set.
            return cls == L"STATIC" && title == L"TQuorvaneServer" ? gServer : nullptr;
        };
        s.getWndProp = [](HWND, const std::wstring& name) -> std::intptr_t {
            return name == TraceLogLevelKey ? gServerLogLvl : name == TraceMsgLevelKey ? gServerMsgLvl : 0;
        };
        s.sendMessage = [](HWND w, unsigned msg, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
            // lp is read as a string only for message 0x000C. Other messages may carry a plain
            // number there, so it is not dereferenced and an empty text is stored. The text is
            // copied because the sender's buffer need not outlive the call.
            gSent.push_back({w, msg, wp, msg == 0x000C ? reinterpret_cast<const wchar_t*>(lp) : L""});
            return 0;
        };
    }
    // The expected form of one log entry: the faked date, a tab, the file name taken from the
    // faked exe path without its folder, a tab, the text and CR LF.
    std::string Line(const std::string& text) { return "15.12.2026 10:00:00\thost.exe\t" + text + "\r\n"; }

    // Members are built before SetUp runs, so the guard exists before the seams are replaced.
    // Destruction runs in reverse order, so log_ goes first and the guard last.
    TSeamsGuard guard_;
    TTempLog log_{"log"};
};

TEST_F(LogUnitTest, EntryTextsByKindAndLevel) {
    SysSeams().sysErrorText = [](std::uint32_t code) { return code == 5 ? std::wstring(L"Access is denied.") : L""; };
    struct Case {
        const char* name;
        int logLevel;
        void (*act)();
        std::string expected;
    };
    // Errors and traces are logged even at log level 0, info and warnings at 1, questions at 6.
    // The 1 passed to Trace does not keep it out of the log at level 0. Code 0x1F4 shows that the
    // error number is printed in hex, which 5 alone could not, and that an empty system text adds
    // no second line.
    const Case cases[] = {
        {"trace", 0, [] { Trace(L"plain", 1); }, "plain"},
        {"titled", 0, [] { TraceTitled(L"Prefs", L"Attach", 1); }, "Prefs: Attach"},
        {"info at level 0 is not logged", 0, [] { ShowInfo(L"i"); }, ""},
        {"info", 1, [] { ShowInfo(L"i"); }, "Info: i"},
        {"warning", 1, [] { ShowWarning(L"w"); }, "Warning: w"},
        {"question below level 6 is not logged", 5, [] { AskQuestion(L"q?"); }, ""},
        {"question", 6, [] { AskQuestion(L"q?"); }, "Question: q? Result = 6"},
        {"error", 0, [] { ShowError(L"bad", true); }, "Error: bad"},
        {"exception with details", 0, [] { ShowException(L"boom", L"at x", true); }, "Error: Exception: boom\r\nat x"},
        {"last error with text", 0, [] { ShowLastError(L"Open", true, 5); },
         "Error: Open: GetLastError = 5\r\nAccess is denied."},
        {"last error in hex without text", 0, [] { ShowLastError(L"Open", true, 0x1F4); },
         "Error: Open: GetLastError = 1F4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempLog log("kind");
        TraceLogLevel = c.logLevel;
        // The answer becomes part of the question's entry: with IdYes the log ends in "Result =
        // 6".
        gBoxAnswer = mb::IdYes;
        c.act();
        // An empty expectation means that the log holds nothing at all, not an entry with empty
        // text.
        EXPECT_EQ(log.Read(), c.expected.empty() ? std::string() : Line(c.expected));
    }
}

TEST_F(LogUnitTest, BoxesHaveTheirCaptionsAndAreSystemModal) {
    gBoxAnswer = mb::IdNo;
    ShowInfo(L"a");
    ShowWarning(L"b");
    EXPECT_EQ(AskQuestion(L"c"), mb::IdNo);
    ShowError(L"d", true);
    // The number given to Trace is compared with this level: 2 is shown, 3 is above it, and -1 is
    // not shown although it is lower. With the four boxes before it, that makes five.
    TraceMsgLevel = 2;
    Trace(L"e", 2);
    Trace(L"not shown: level above the message level", 3);
    Trace(L"never shown", -1);
    // This must stop the test on a mismatch, because the loop below indexes the five expected rows
    // by the number of recorded boxes.
    ASSERT_EQ(gBoxes.size(), 5u);
    const std::pair<const wchar_t*, unsigned> expected[] = {{L"Quorvane - Information", mb::IconInfo},
                                                            {L"Quorvane - Warning", mb::IconWarning},
                                                            {L"Quorvane - Question", mb::YesNo | mb::IconQuestion},
                                                            {L"Quorvane - Error", mb::IconError},
                                                            {L"Quorvane - Trace", mb::Ok}};
    for (size_t i = 0; i < gBoxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gBoxes[i].caption, expected[i].first);
        EXPECT_EQ(gBoxes[i].flags, expected[i].second | mb::SystemModal);
    }
}

TEST_F(LogUnitTest, ShowErrorRoutesByErrorHandling) {
    struct Case {
        TErrorHandling handling;
        bool showBox;
        size_t boxes, reports;
    };
    // showBox chooses between a box and a report. ehNormal and ehSysTray honour both choices,
    // ehSilent suppresses the box but still reports, and ehIgnore does neither. The log entry is
    // written in each case.
    const Case cases[] = {
        {ehNormal, true, 1, 0}, {ehNormal, false, 0, 1}, {ehIgnore, true, 0, 0},  {ehIgnore, false, 0, 0},
        {ehSilent, true, 0, 0}, {ehSilent, false, 0, 1}, {ehSysTray, true, 1, 0}, {ehSysTray, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.handling) << " box " << c.showBox);
        TTempLog log("route");
        gBoxes.clear();
        gReports.clear();
        ErrHandling = c.handling;
        ShowError(L"failed", c.showBox);
        EXPECT_EQ(log.Read(), Line("Error: failed")) << "every error is logged";
        EXPECT_EQ(gBoxes.size(), c.boxes);
        EXPECT_EQ(gReports.size(), c.reports);
    }
}

TEST_F(LogUnitTest, ErrorReportCarriesTheUserFieldsAndMayTurnSilent) {
    ErrReportEmail = L"me@example.org";
    ErrReportProxySrv = L"proxy";
    ErrReportProxyPort = L"8080";
    gExportStoresSilent = true;
    // Masking happens before the report is built and stops at the semicolon, so "Pwd=secret;x"
    // arrives as "Pwd=********;x" with the rest of the text intact.
    ShowError(L"conn Pwd=secret;x", false);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].high, 4);
    EXPECT_EQ(gReports[0].handlingSeen, ehNormal);
    EXPECT_EQ(gReports[0].items,
              (std::vector<std::wstring>{L"conn Pwd=********;x", L"me@example.org", L"proxy", L"8080"}));
    EXPECT_EQ(ErrHandling, ehSilent) << "the export's 'don't ask again' reaches the process";
    SysSeams().findLogErrorProc = [](const std::wstring&) -> TLogErrorProc { return nullptr; };
    // ErrHandling is ehSilent by now, which still asks for a report, so this call reaches the
    // lookup that returns null and has to get by without a function to call.
    ShowError(L"no export", false); // only logged
}

// The engine's error-report export: the handling it is given (else the process's) decides
// between the server's tray and nothing; it never opens a box (a crash must end unattended).
TEST_F(LogUnitTest, TheErrorReportExportGoesToTheTrayOrNowhere) {
    struct Case {
        bool passHandling;
        TErrorHandling handling;
        bool server;
        int high;
        int result;
        size_t boxes, sent;
    };
    // Only ehSysTray together with a server window yields result 1 and one message. The row with
    // passHandling false leaves slot 2 null, so the process-wide handling has to decide.
    const Case cases[] = {
        {true, ehNormal, true, 4, 0, 0, 0},  {true, ehSysTray, true, 6, 1, 0, 1}, {true, ehSysTray, false, 4, 0, 0, 0},
        {true, ehSilent, true, 4, 0, 0, 0},  {true, ehIgnore, true, 4, 0, 0, 0},  {false, ehSysTray, true, 4, 1, 0, 1},
        {true, ehNormal, false, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.handling) << " given " << c.passHandling << " server " << c.server
                                        << " high " << c.high);
        gBoxes.clear();
        gSent.clear();
        gServer = c.server ? reinterpret_cast<HWND__*>(0x42) : nullptr;
        TErrorHandling given = c.handling;
        // When the handling is passed through the array, the global is set to ehNormal, so a
        // message to the tray can only come from the passed value.
        ErrHandling = c.passHandling ? ehNormal : c.handling;
        // The second argument of LogErrorReport is the highest usable index, not a count: 6 covers
        // all seven slots, 4 stops after the port. The last two slots are filled in each case, so
        // reading past the limit would show up in the sent text.
        const wchar_t* items[7] = {L"failed Pwd=s9;",
                                   L"me@example.org",
                                   c.passHandling ? reinterpret_cast<const wchar_t*>(&given) : nullptr,
                                   L"proxy",
                                   L"8080",
                                   L"host.exe",
                                   L"2.1"};
        EXPECT_EQ(LogErrorReport(items, c.high), c.result);
        ASSERT_EQ(gBoxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(gBoxes[0].text, L"failed Pwd=********;");
            EXPECT_EQ(gBoxes[0].caption, L"Quorvane - Error");
        }
        ASSERT_EQ(gSent.size(), c.sent);
        if (c.sent) {
            EXPECT_EQ(gSent[0].w, 10u);
            // With high 4 the program and version fields are empty but their separator stays, so
            // the field count does not change. The literal is split because a hex escape takes in
            // following hex digits: "\x01" directly before "2.1" would become another character.
            const std::wstring program = c.high >= 6 ? L"host.exe\x01"
                                                       L"2.1"
                                                     : L"\x01";
            EXPECT_EQ(gSent[0].text,
                      L"failed Pwd=********;\x01me@example.org\x01proxy\x01"
                      L"8080\x01" +
                          program);
        }
    }
    EXPECT_EQ(LogErrorReport(nullptr, 4), 0);
}

TEST_F(LogUnitTest, ExceptionFloodCallsTheProcOnceAndThenDropsReports) {
    // Static, so the lambda can count without a capture. It is set to zero separately because a
    // static keeps its value if the test runs again in one process.
    static int floods;
    floods = 0;
    ExcFloodProc = [](const std::wstring&, const std::wstring&, bool) { ++floods; };
    ErrHandling = ehIgnore;
    // The limit is 100: these calls pass normally. Number 101 is still logged, calls the proc once
    // and sets ExcCount to -1. From then on a report is dropped before it reaches the log, as
    // number 102 shows.
    for (int i = 1; i <= 100; ++i) ShowException(L"e" + std::to_wstring(i));
    EXPECT_EQ(floods, 0);
    ShowException(L"e101");
    EXPECT_EQ(floods, 1);
    EXPECT_EQ(ExcCount, -1);
    const std::string before = log_.Read();
    EXPECT_NE(before.find("Exception: e101"), std::string::npos);
    ShowException(L"e102");
    EXPECT_EQ(floods, 1);
    EXPECT_EQ(log_.Read(), before);
}

TEST_F(LogUnitTest, LevelsFromCommandLineOrServerWindow) {
    struct Case {
        const wchar_t* cmd;
        bool server;
        bool noLookup;
        int logLvl, msgLvl;
    };
    static HWND__* const fakeServer = reinterpret_cast<HWND__*>(0x1234);
    // Keys are matched without regard to case and in either order, and a value that is no number
    // counts as 0. Each level is looked up by itself: in the fourth row the log level comes from
    // the command line while the message level still comes from the server. noLookup leaves the
    // server window out.
    const Case cases[] = {
        {L"host.exe", false, false, 0, 0},
        {L"host.exe QV:TraceLogLevel:7", false, false, 7, 0},
        {L"host.exe /x qv:tracemsglevel:3 qv:traceloglevel:1", false, false, 1, 3},
        {L"host.exe qv:traceloglevel:0", true, false, 0, 4}, // key found: 0 wins over the server's 3
        {L"host.exe qv:traceloglevel:x", false, false, 0, 0},
        {L"host.exe", true, false, 3, 4},
        {L"host.exe", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.cmd, c.cmd + std::wcslen(c.cmd)) << " server " << c.server);
        TTempLog log("lvl");
        gCmdLine = c.cmd;
        gServer = c.server ? fakeServer : nullptr;
        gServerLogLvl = 3;
        gServerMsgLvl = 4;
        LogInit(c.noLookup);
        EXPECT_EQ(TraceLogLevel, c.logLvl);
        EXPECT_EQ(TraceMsgLevel, c.msgLvl);
    }
}

TEST_F(LogUnitTest, InitWritesSeparatorAndMaskedHeader) {
    // The password is in braces and contains a semicolon. Masking has to run to the closing brace,
    // as stopping at the semicolon would leave "cret" readable in the header.
    gCmdLine = L"host.exe qv:traceloglevel:2 /conn \"Server=s;PWD={se;cret};UID=u\"";
    LogInit(false);
    const std::string expected =
        "\r\n\r\n" + std::string(70, '=') + "\r\n" +
        Line(
            "QV=9.0.1234; Exe=C:\\Prog Files\\Host\\host.exe; Cmd=host.exe qv:traceloglevel:2 /conn "
            "\"Server=s;PWD={********};UID=u\"; LogLvl=2; MsgLvl=0; "
            "Module=C:\\Prog Files\\Quorvane\\data\\QuorvanePrefs64.dll");
    EXPECT_EQ(log_.Read(), expected);
    EXPECT_TRUE(gBoxes.empty());
}

TEST_F(LogUnitTest, InitWithServerWindowWritesNoSeparatorAndNothingAtLevelZero) {
    gServer = reinterpret_cast<HWND__*>(0x1234);
    gServerLogLvl = 1;
    LogInit(false);
    std::string text = log_.Read();
    // rfind with position 0 matches only at the start, so this proves that the log opens with the
    // dated header and no separator line precedes it.
    EXPECT_EQ(text.rfind("15.12.2026", 0), 0u) << text;
    EXPECT_NE(text.find("LogLvl=1"), std::string::npos);

    // With neither a server window nor a command-line key the log level falls to 0, and LogInit
    // leaves the new log empty.
    TTempLog quiet("quiet");
    gServer = nullptr;
    LogInit(false);
    EXPECT_EQ(quiet.Read(), "");
}

TEST_F(LogUnitTest, PasswordsNeverReachLogBoxOrBalloon) {
    gServer = reinterpret_cast<HWND__*>(0x99);
    Trace(L"conn PWD=s1;", -1);
    LogFileAppend(L"raw PWD=s0");
    ShowError(L"conn password=s2", true);
    LogErrorWText(L"kind1 Pwd=s3", 1);
    // Of these calls only this one sends a message to the server window, so its secret is checked
    // through the exact sent text and not in the log search below.
    LogErrorWText(L"kind2 Pwd=s4", 2);
    const std::string text = log_.Read();
    for (const char* secret : {"s0", "s1", "s2", "s3"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    for (const TBox& b : gBoxes) EXPECT_EQ(b.text.find(L"s2"), std::wstring::npos);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].w, 12u);
    EXPECT_EQ(gSent[0].text, L"kind2 Pwd=********");
}

TEST_F(LogUnitTest, SendToServerWnd) {
    EXPECT_FALSE(SendToServerWnd(L"t", nullptr, 12));
    EXPECT_TRUE(gSent.empty());
    gServer = reinterpret_cast<HWND__*>(0x55);
    // The optional last argument goes out first in a message of its own, and the text follows. The
    // order matters to the checks, which expect the target at index 0 and the text at index 1.
    EXPECT_TRUE(SendToServerWnd(L"note pwd=x\x01mail", nullptr, 10, 0x77));
    ASSERT_EQ(gSent.size(), 2u);
    EXPECT_EQ(gSent[0].msg, WM_APP_SETTARGET);
    EXPECT_EQ(gSent[0].w, 0x77u);
    EXPECT_EQ(gSent[1].msg, 0x000Cu);
    EXPECT_EQ(gSent[1].w, 10u);
    EXPECT_EQ(gSent[1].text, L"note pwd=********\x01mail") << "masked up to the field separator";
}

TEST_F(LogUnitTest, LinesFromConcurrentWritersStayWhole) {
    // Each writer opens, appends and closes per line, as separate processes do.
#ifdef _WIN32
    SysSeams().appendToFile = Win32SysSeams().appendToFile;
#endif
    constexpr int writers = 6, lines = 150;
    std::vector<std::thread> threads;
    // t is captured by value because the loop variable changes, and then ends, while the threads
    // are still running.
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                LogFileAppend(L"writer" + std::to_wstring(t) + L" line" + std::to_wstring(i) + L" " +
                              std::wstring(60, L'x'));
        });
    for (auto& th : threads) th.join();
    std::istringstream in(log_.Read());
    std::string line;
    int count = 0;
    std::vector<int> next(writers, 0);
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "writer%d line%d", &t, &i), 2) << line;
        // Has to stop the test on failure, since t indexes the vector on the next line.
        ASSERT_TRUE(t >= 0 && t < writers);
        EXPECT_EQ(i, next[t]++) << "lines of one writer keep their order";
        // The length is derived from the second space: in "writer0 line7 " it is at index 13, so
        // 13 + 1 + 60 + 1 gives 75, where the last 1 is the CR that getline leaves. Text mixed in
        // from another writer would change the length.
        EXPECT_EQ(line.size(), line.find(' ', line.find(' ') + 1) + 1 + 60 + 1) << line;
        ++count;
    }
    EXPECT_EQ(count, writers * lines);
}

TEST_F(LogUnitTest, UnopenableLogFileLosesTheLineSilently) {
    // The parent folder does not exist, so opening the file fails. The error must neither be
    // raised nor keep the box from showing.
    SetLogFileName((log_.Path().parent_path() / "no-such-folder-qv" / "x.log").wstring());
    ShowError(L"dropped", true);
    EXPECT_EQ(gBoxes.size(), 1u) << "the box still shows";
}

// Codes 2, 5 and 31 have sentences of their own. Another code, here 26, falls back to a general
// text with the number in decimal.
TEST(ShellExecErrorTextTest, NamesTheFileAndTheCause) {
    EXPECT_EQ(ShellExecErrorText(L"a.txt", 2), L"File \"a.txt\" was not found.");
    EXPECT_EQ(ShellExecErrorText(L"a.txt", 5), L"The operating system denied access to the \"a.txt\".");
    EXPECT_EQ(ShellExecErrorText(L"a.sqx", 31),
              L"Can't open \"a.sqx\". There is no application associated with the given file name extension.");
    EXPECT_EQ(ShellExecErrorText(L"a", 26), L"Can't open \"a\". Error code = 26.");
}

} // namespace

} // namespace qv
