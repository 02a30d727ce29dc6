#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/MySysUtils.h"
#include "server/InstallRules.h"
#include "server/QvCmdArgs.h"
#include "server/SrvCmdLine.h"
#include "server/TrayTexts.h"

namespace qv {

TEST(SrvCmdLine, TheFirstSwitchThatAppliesDecidesAndTakesTheRestOfTheLine) {
    struct Case {
        const wchar_t* line;
        TSrvAction action;
        const wchar_t* value;
        bool showVersion;
    } cases[] = {
        {L"\"C:\\Q\\Quorvane.exe\"", TSrvAction::Run, L"", false},
        {L"\"C:/Tools/HELP/Quorvane.exe\" /launch:x", TSrvAction::Help, L"", false}, // also inside the path
        {L"Quorvane.exe /Launch:notepad.exe /merge:a.qvs /showversion /install", TSrvAction::Launch,
         L"notepad.exe /merge:a.qvs /showversion /install", false},
        {L"Quorvane.exe /MERGE:C:\\Old\\Q.qvs", TSrvAction::Merge, L"C:\\Old\\Q.qvs", false},
        {L"Quorvane.exe /showversion", TSrvAction::Run, L"", true},
        {L"Quorvane.exe /showversion /install", TSrvAction::Install, L"", false},
        {L"Quorvane.exe /?", TSrvAction::Help, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        const TSrvCmdLine r = ParseSrvCmdLine(c.line);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.showVersion, c.showVersion);
    }
    const std::wstring usage = SrvUsageText(true);
    EXPECT_EQ(usage.rfind(L"Usage:\n\n/? or /help\t", 0), 0u);
    EXPECT_EQ(usage.find(L"  "), std::wstring::npos) << "columns padded with blanks do not line up in the box's font";
    EXPECT_EQ(usage.find(L"/showversion"), std::wstring::npos);
    EXPECT_EQ(usage.find(L"/install"), std::wstring::npos);
    EXPECT_NE(SrvUsageText(false).find(L"/? or /help\t"), std::wstring::npos);
}

TEST(QvCmdArgs, ArgumentsBecomeLinesOfTheCommandLanguage) {
    TQvCmdArgs a = ParseQvCmdArgs({L"nologo", L"fmt:a.sql", L"fpref:Default"});
    EXPECT_FALSE(a.banner);
    EXPECT_EQ(a.text, L"fmt=a.sql\r\nfpref=Default\r\n");

    a = ParseQvCmdArgs({L"job.QVC", L"other.qvc", L"dc", L"\"  conn:x:y \"", L"fmt:C:\\a.sql"});
    EXPECT_EQ(a.jobFile, L"job.QVC");
    EXPECT_TRUE(a.banner);
    EXPECT_EQ(a.text, L"other.qvc=\r\ndc=\r\nconn=x:y\r\nfmt=C:\\a.sql\r\n");

    EXPECT_TRUE(ParseQvCmdArgs({L"/?"}).help);
    EXPECT_FALSE(ParseQvCmdArgs({L"/?x"}).help);
    EXPECT_TRUE(ParseQvCmdArgs({L"/HeLp"}).help);

    a = ParseQvCmdArgs({L"fmt:a.sql", L"/SRV", L"nologo"});
    EXPECT_TRUE(a.srv);
    EXPECT_TRUE(a.banner) << "arguments after /srv are not looked at";
}

// A password given as an argument is visible to every process listing: it is left out of the
// command and reported, never passed on.
TEST(QvCmdArgs, APasswordArgumentIsRefusedAndNotPassedOn) {
    const TQvCmdArgs a = ParseQvCmdArgs({L"ex:a.sql", L"smtpuser:me", L"SmtpPsw:secret", L"pwd:x"});
    EXPECT_EQ(a.secret, L"SmtpPsw");
    EXPECT_EQ(a.text, L"ex=a.sql\r\nsmtpuser=me\r\n");
    EXPECT_EQ(a.text.find(L"secret"), std::wstring::npos);
    EXPECT_TRUE(ParseQvCmdArgs({L"conn:a"}).secret.empty());
    // An argument with line breaks becomes several lines: each is checked.
    for (const wchar_t* arg : {L"conn:prod\r\nsmtppsw=secret", L"conn:prod\nsmtppsw:secret", L"conn:prod\r  pwd=x",
                               L"\"conn:prod\n smtppsw=secret\""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arg)));
        const TQvCmdArgs b = ParseQvCmdArgs({L"ex:a.sql", arg});
        EXPECT_FALSE(b.secret.empty());
        EXPECT_EQ(b.text, L"ex=a.sql\r\nconn=prod\r\n");
    }
    EXPECT_EQ(ParseQvCmdArgs({L"conn:a\r\n\r\nam:b"}).text, L"conn=a\r\nam=b\r\n");
}

// A job file that is empty, zeroed or blank has no command: an error a scheduled task reports,
// never a success that did nothing.
TEST(QvCmdArgs, AJobFileWithoutACommandOrWithNulBytesIsAnError) {
    EXPECT_EQ(JobTextProblem(L"ex=a.sql\r\n"), L"");
    EXPECT_EQ(JobTextProblem(L"\xFEFF  dc\r\n"), L"");
    EXPECT_EQ(JobTextProblem(L""), L"holds no command");
    EXPECT_EQ(JobTextProblem(L" \r\n\t\xFEFF"), L"holds no command");
    EXPECT_NE(JobTextProblem(std::wstring(4096, L'\0')).find(L"NUL"), std::wstring::npos);
    EXPECT_NE(JobTextProblem(std::wstring(L"ex=a.sql\r\n") + L'\0' + L"smtppsw=x").find(L"NUL"), std::wstring::npos);
}

TEST(QvCmdArgs, JobFilesAreUnscrambledWhenTheyStartWithByteOne) {
    EXPECT_EQ(JobFileBytes("ex=a.sql\r\n"), "ex=a.sql\r\n");
    EXPECT_EQ(JobFileBytes(ScrambleStrA("ex=a.sql\r\nsmtppsw=s\r\n")), "ex=a.sql\r\nsmtppsw=s\r\n");
    const std::vector<std::wstring> usage = QvCmdUsage();
    ASSERT_GT(usage.size(), 80u);
    EXPECT_EQ(usage[0], L"Command Line Format:");
    EXPECT_EQ(usage[2], L"");
    EXPECT_EQ(usage.back(), L"dstconn:\"connection-name\" - destination connection");
    const std::vector<std::wstring> banner = QvCmdBanner(L" version 9.0.1");
    EXPECT_EQ(banner[0], L"Quorvane version 9.0.1");
    EXPECT_EQ(banner[2], std::wstring(50, L'='));
}

TEST(TrayTexts, BalloonsOfTheNotificationKinds) {
    TBalloon b = NotifyBalloon(2, L"Quorvane is already running.", true);
    EXPECT_TRUE(b.show);
    EXPECT_EQ(b.title, L"Quorvane is already running.");
    EXPECT_EQ(b.text, L" ");
    b = NotifyBalloon(12, L"slow", false);
    EXPECT_EQ(b.icon, biWarning);
    EXPECT_EQ(b.title, L"Quorvane - Warning");
    b = NotifyBalloon(16, L"t", true);
    EXPECT_EQ(b.title, L"Quorvane - Statistics by Character");
    EXPECT_TRUE(b.timed);
    EXPECT_EQ(b.timeout, 10000);
    EXPECT_EQ(NotifyBalloon(16, L"t", false).title, L"Quorvane - Statistics");
    EXPECT_FALSE(NotifyBalloon(4, L"t", false).show);
    EXPECT_EQ(BalloonClickOf(5), TBalloonClick::PrefsMode15);
    EXPECT_EQ(BalloonClickOf(6), TBalloonClick::PrefsMode16);
    EXPECT_EQ(BalloonClickOf(2), TBalloonClick::None);
}

TEST(TrayTexts, ErrorTextIsCutAtSixtyAndTheFieldsSplitAtCharacterOne) {
    const std::wstring sixty(60, L'x');
    EXPECT_EQ(ErrorBalloonText(sixty), sixty + L"...\n\nClick here for more details.");
    EXPECT_EQ(ErrorBalloonText(std::wstring(59, L'x') + L"\x01mail"),
              std::wstring(59, L'x') + L"\n\nClick here for more details.");
    EXPECT_EQ(ErrorBalloonText(std::wstring(70, L'y')),
              std::wstring(60, L'y') + L"...\n\nClick here for more details.");
    const std::vector<std::wstring> f = ErrorReportFields(L"err\x01me@x\x01proxy");
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], L"err");
    EXPECT_EQ(f[2], L"proxy");
    EXPECT_EQ(f[5], L"");
}

TEST(TrayTexts, StatisticsHintAndMenuRows) {
    EXPECT_EQ(ProductivityGain(0, 5), 0);
    EXPECT_EQ(ProductivityGain(200, 1), 0); // 0.5 to even
    EXPECT_EQ(ProductivityGain(200, 3), 2); // 1.5 to even
    EXPECT_EQ(ProductivityGain(40, 10), 25);
    EXPECT_EQ(StatHintText(40, 10, true),
              L"Typed by user:\t\t40\r\nAdded by Quorvane:\t10\r\nProductivity gain:\t\t25%");
    EXPECT_EQ(StatHintText(1, 0, false),
              L"Characters typed by user:\t\t1\nCharacters added by Quorvane:\t0\nProductivity gain:\t\t\t0%");
    const std::vector<TTrayRow> with = TrayMenuRows({}), without = TrayMenuRows({.editor64 = false});
    ASSERT_EQ(with.size(), 12u);
    ASSERT_EQ(without.size(), 11u);
    EXPECT_EQ(with[0].cmd, trTarget);
    EXPECT_EQ(with[1].caption, L"Suspend All");
    EXPECT_EQ(with[3].caption, L"Scrivlet (x86)");
    EXPECT_EQ(with[4].caption, L"Scrivlet (x64)");
    EXPECT_EQ(without[3].caption, L"Scrivlet");
    EXPECT_EQ(with[6].caption, L"Options...");
    EXPECT_EQ(with.back().caption, L"Exit");
    // A 64-bit build's folder: no 32-bit editor, no manual, a core library without the update
    // check. What is not there is not offered.
    const std::vector<TTrayRow> here =
        TrayMenuRows({.editor32 = false, .editor64 = true, .help = false, .updates = false});
    std::vector<std::wstring> captions;
    for (const TTrayRow& r : here) captions.push_back(r.cmd ? r.caption : L"-");
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"Target", L"Suspend All", L"-", L"Scrivlet", L"-", L"Options...",
                                                   L"About...", L"-", L"Exit"}));
    // Without either editor their separator goes with them.
    const std::vector<TTrayRow> none = TrayMenuRows({.editor32 = false, .editor64 = false});
    for (size_t i = 1; i < none.size(); ++i) EXPECT_FALSE(!none[i].cmd && !none[i - 1].cmd) << "a doubled separator";
}

TEST(InstallRules, VersionNumbersAndTheFateOfAUsersDataFile) {
    EXPECT_EQ(VersionToInt(L"9.0.12"), (9 << 24) + 12);
    EXPECT_EQ(VersionToInt(L"1.2.3"), (1 << 24) | (2 << 16) | 3);
    EXPECT_EQ(VersionToInt(L"1-300-4"), (1 << 24) + ((300 << 16) & 0xFFFFFF) + 4);
    EXPECT_EQ(VersionToInt(L""), 0);
    EXPECT_EQ(VersionToInt(L"x"), 0);
    using A = TDataFileAction;
    EXPECT_EQ(DataFileAction(0, true, 0, false), A::Keep); // a broken factory file compares nothing
    EXPECT_EQ(DataFileAction(5, false, 0, false), A::Copy);
    EXPECT_EQ(DataFileAction(5, true, 0, false), A::BackupAndCopy); // unreadable: kept as .bak
    EXPECT_EQ(DataFileAction(5, true, 4, false), A::BackupAndCopy);
    EXPECT_EQ(DataFileAction(5, true, 4, true), A::Ask);
    EXPECT_EQ(DataFileAction(5, true, 5, true), A::Keep);
    EXPECT_EQ(CheckedModules().size(), 15u);
    EXPECT_EQ(CheckedComClasses().size(), 20u);
    EXPECT_EQ(IdePackageRows().size(), 14u);
}

} // namespace qv

namespace qv {

namespace {
std::filesystem::path DataDir() {
    auto d = std::filesystem::temp_directory_path() /
             ("qv_srv_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}
void Write(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

// The user's copy of a factory data file: replaced only with a backup of the old copy, asked
// about when the user changed it, and stamped when the user keeps it.
TEST(InstallRules, AUsersDataFileIsBackedUpBeforeItIsReplaced) {
    const auto d = DataDir();
    const auto factory = d / "f.xml", user = d / "u" / "f.xml";
    Write(factory, "<map version=\"9.0.5\"/>");
    int asked = 0;
    char answer = 'n';
    auto ask = [&](const std::wstring& q) {
        ++asked;
        EXPECT_NE(q.find(L"Data type mapping file f.xml is outdated"), std::wstring::npos);
        return answer;
    };
    auto check = [&] {
        return CheckDataFile(factory.wstring(), user.wstring(), L"9.0.5", L"Data type mapping", L"f.xml", ask);
    };
    EXPECT_TRUE(check()); // no user copy: copied
    EXPECT_EQ(Read(user), Read(factory));
    EXPECT_FALSE(std::filesystem::exists(user.string() + ".bak"));

    Write(user, "<map>no version, or locked</map>"); // unreadable as a version: replaced, kept as .bak
    EXPECT_TRUE(check());
    EXPECT_EQ(Read(user.string() + ".bak"), "<map>no version, or locked</map>");
    EXPECT_EQ(Read(user), Read(factory));

    Write(user, "<map version=\"9.0.1\" modified=\"1\"><mine/></map>");
    answer = 'c';
    EXPECT_FALSE(check()) << "Cancel stops the start";
    answer = 'n';
    EXPECT_TRUE(check());
    EXPECT_EQ(asked, 2);
    bool modified = false;
    EXPECT_EQ(GetXmlVersion(user.wstring(), modified), VersionToInt(L"9.0.5")) << "No stamps the user's copy";
    EXPECT_TRUE(modified);
    EXPECT_NE(Read(user).find("<mine"), std::string::npos);
    EXPECT_TRUE(check());
    EXPECT_EQ(asked, 2) << "asked once per version";
    EXPECT_FALSE(std::filesystem::exists(user.string() + ".tmp"));
    std::filesystem::remove_all(d);
}

} // namespace qv
