// The "ex" verb on the real servers of scripts/servers.sh (PostgreSQL, MariaDB, SQLite) and
// the test mail server: serial and parallel runs, the output files of each mode, "stopex", the
// codes of missing and failing connections, and the result mail of each mail mode.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#include <sstream>

#include "api/ScriptTask.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/mail/tests/TestMailServer.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(ScriptTaskNames, ConnectionListsFileNamesHeaderAndSecrets) {
    // Each conn text with the names it must split into. Empty entries vanish, a ";" inside quotes
    // does not split, and the quotes themselves do not reach the name.
    struct Case {
        const wchar_t* conn;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"", {}},
        {L"a;b", {L"a", L"b"}},
        {L" a ;b", {L" a ", L"b"}}, // blanks belong to the names
        {L"\"x;y\";z;;", {L"x;y", L"z"}},
        {L"\"Sales \"\"EU\"\"\"", {L"Sales EU"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.conn));
        EXPECT_EQ(SplitConnNames(c.conn), c.names);
    }
    // A fixed time, so that the file names below can be written out in full.
    const TDateTime at = EncodeDate(2026, 12, 14) + EncodeTime(9, 5, 33, 0);
    // The time is written with dashes, since Windows allows no ":" in a file name.
    EXPECT_EQ(ScriptOutputName(L"C:\\out\\", L"deploy", at), L"C:\\out\\deploy 14-Dec-2026 09-05-33.txt");
    // The backslash and the colon are dropped, so what is left is one plain name, "..ab", within
    // the folder.
    EXPECT_EQ(ScriptOutputName(L"C:\\out\\", L"..\\a:b", at), L"C:\\out\\..ab 14-Dec-2026 09-05-33.txt")
        << "a caption never leaves the folder";
    const std::wstring h = ScriptOutputHeader(L"Prod", L"14.12.2026 09:05");
    // "/" and 79 stars open the header and 79 stars and "/" close it: together one SQL block
    // comment with lines of 80 characters.
    EXPECT_EQ(h, L"/" + std::wstring(79, L'*') +
                     L"\r\n*\r\n* Server connection \"Prod\"\r\n* 14.12.2026 09:05\r\n*\r\n" + std::wstring(79, L'*') +
                     L"/\r\n\r\n");
    // The password holds ";" and "=", which mean something in connection and command texts, and a
    // letter outside ASCII; sealing and opening must keep them all.
    const std::wstring sealed = SealedJobSecret(L"pä;=ss");
    EXPECT_EQ(sealed.find(L"pä"), std::wstring::npos);
    EXPECT_EQ(sealed.rfind(L"sealed:", 0), 0u);
    EXPECT_EQ(JobSecret(sealed), L"pä;=ss");
    // A value without the "sealed:" mark is taken as it stands, so job files with a plain password
    // keep working.
    EXPECT_EQ(JobSecret(L"plain"), L"plain");
    // No password stays no password, without a mark.
    EXPECT_EQ(SealedJobSecret(L""), L"");
}

// Saved connections of the test: captions to the servers, and one that nothing answers.
class ScriptTask : public ::testing::Test {
protected:
    // A random number in the name keeps test processes that run at the same time out of each
    // other's files.
    fs::path dir = fs::path(testing::TempDir()) / ("qv_scripttask_" + std::to_string(std::random_device{}()));
    std::vector<std::wstring> out, err;
    std::map<std::wstring, TDbConnInfo> saved;
    // Atomic because a parallel run may connect from several threads at once.
    std::atomic<int> connects{0};

    void SetUp() override {
        fs::remove_all(dir);
        // Only "app" is made here; the output folder of the serial test is left for the run to
        // create.
        fs::create_directories(dir / "app");
        saved[L"Pg"] = PgConnInfo();
        saved[L"My"] = MyConnInfo();
        saved[L"Lite"] = SqliteFileConnInfo((dir / "lite.db").string());
        // The good PostgreSQL settings with only the port changed, so a failure comes from the
        // connection and not from the login.
        TDbConnInfo bad = PgConnInfo();
        bad.srvPort = 1;
        saved[L"Pg bad"] = bad;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the bytes as given, without changing line ends, and returns the full path for the
    // "ex" line.
    std::wstring Script(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return DecodeUtf8(p.string());
    }
    // Runs one command text against the saved connections and returns its code. out and err are
    // emptied first, so they hold the messages of this run alone.
    int Run(const std::wstring& text) {
        out.clear();
        err.clear();
        TScriptTaskEnv env;
        env.output = {[this](const std::wstring& s) { out.push_back(s); },
                      [this](const std::wstring& s) { err.push_back(s); }};
        env.appDir = DecodeUtf8((dir / "app").string()) + L"/";
        // The clock stands still, so each output file name is known beforehand.
        env.now = [] { return EncodeDate(2026, 12, 14) + EncodeTime(9, 5, 33, 0); };
        env.connect = [this](const std::wstring& name, std::unique_ptr<TDBManager>& dbm) {
            // Counted before the name is looked up, so an unknown name is an attempt as well.
            ++connects;
            const auto it = saved.find(name);
            // The callback answers 12 for a name it does not know and says nothing itself. The
            // test of the codes expects the task to end with 13 and its own message in that case.
            if (it == saved.end()) return 12;
            dbm = CreateDBManager(it->second.dbType, it->second.dcType);
            if (dbm->Connect(it->second)) return 0;
            err.push_back(L"Connection " + name + L" failed.");
            // The caller must not be left holding a manager that is not connected.
            dbm.reset();
            return 13;
        };
        return ExecScriptTask(TCmdText(text), env);
    }
    std::vector<fs::path> Files(const fs::path& folder) {
        std::vector<fs::path> r;
        // With the error code a missing folder gives an empty list instead of an exception.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".txt") r.push_back(e.path());
        // A directory is listed in no fixed order, while the tests compare by position.
        std::sort(r.begin(), r.end());
        return r;
    }
    // Read as binary so that the byte-order mark and the line ends arrive unchanged. A file that
    // cannot be opened gives an empty text.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The whole line must be equal; a part of it is not enough.
    bool Said(const std::vector<std::wstring>& lines, const std::wstring& what) {
        return std::find(lines.begin(), lines.end(), what) != lines.end();
    }
};

TEST_F(ScriptTask, SerialRunWritesOneFilePerConnectionWithItsResults) {
    // UTF-8 after its byte-order mark (without one a script is read in the ANSI code page).
    const std::wstring sql = Script("check.sql", "\xEF\xBB\xBFselect 41 + 1 as answer;\nselect 'naïve' as word;\n");
    // Neither "out" nor "deep" exists yet, so the run has to make both levels.
    const std::wstring outdir = DecodeUtf8((dir / "out" / "deep").string());
    EXPECT_EQ(Run(L"ex=" + sql + L"\r\nconn=Pg;My;Lite\r\noutf=7\r\noutdir=" + outdir), 0);
    EXPECT_TRUE(Said(out, L"Connecting to \"Pg\" ... OK"));
    EXPECT_TRUE(Said(out, L"Connecting to \"Lite\" ... OK"));
    EXPECT_TRUE(Said(out, L"SQL Script has been successfully executed."));
    const std::vector<fs::path> files = Files(dir / "out" / "deep");
    ASSERT_EQ(files.size(), 3u);
    // In the sorted order of Files, not in the order of the conn line.
    const char* names[] = {"Lite 14-Dec-2026 09-05-33.txt", "My 14-Dec-2026 09-05-33.txt",
                           "Pg 14-Dec-2026 09-05-33.txt"};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].string());
        EXPECT_EQ(files[i].filename().string(), names[i]);
        const std::string text = Read(files[i]);
        // The byte-order mark comes first, directly followed by the header's opening comment.
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF/****", 0), 0u) << text;
        // The first two letters of the file name ("Li", "My", "Pg") begin the caption, which ties
        // each file to its own connection.
        EXPECT_NE(text.find("* Server connection \"" + files[i].filename().string().substr(0, 2)), std::string::npos);
        // The script holds only 41 + 1, so 42 can come only from a server's answer.
        EXPECT_NE(text.find("|42"), std::string::npos) << text;
        EXPECT_NE(text.find("naïve"), std::string::npos) << "UTF-8 keeps every character";
    }
}

TEST_F(ScriptTask, ParallelRunWithOneFileHoldsEveryConnectionAndEndsWithTheLast) {
    const std::wstring sql = Script("nightly.sql", "select 7 as seven;\n");
    EXPECT_EQ(Run(L"ex=" + sql + L"\r\nconn=Pg;My;Lite\r\noutf=1\r\nparex=y"), 0);
    // No outdir was given, so the file lands in the application folder.
    const std::vector<fs::path> files = Files(dir / "app");
    ASSERT_EQ(files.size(), 1u) << "no per-connection files remain";
    // The shared file is named after the script, as it belongs to no single connection.
    EXPECT_EQ(files[0].filename().string(), "nightly 14-Dec-2026 09-05-33.txt");
    const std::string text = Read(files[0]);
    // The connections may finish in any order, so each header is looked for on its own and not at
    // a place.
    for (const char* c : {"\"Pg\"", "\"My\"", "\"Lite\""})
        EXPECT_NE(text.find(std::string("* Server connection ") + c), std::string::npos) << c << "\n" << text;
    // The search starts behind the three bytes of the first mark; another one would show that
    // files were joined with their marks.
    EXPECT_EQ(text.find("\xEF\xBB\xBF", 3), std::string::npos) << "one byte-order mark, at the start";
}

TEST_F(ScriptTask, CodesOfEmptyScriptsMissingConnectionsAndFailingStatements) {
    const std::wstring good = Script("good.sql", "select 1;\n");
    // The second statement is sound, so the code has to come from the first one although the
    // script goes on to a good line.
    const std::wstring bad = Script("bad.sql", "select no_such_column from no_such_table_qv;\nselect 2;\n");
    const std::wstring empty = Script("empty.sql", "");
    // connects is the number of attempts expected. It shows that a script that is empty or cannot
    // be read is noticed before any connection is tried, and that one failed connection does not
    // keep the next from its turn.
    struct Case {
        const char* what;
        std::wstring text;
        int code;
        int connects;
        const wchar_t* errLine;
    } cases[] = {
        {"empty script: nothing connects", L"ex=" + empty + L"\nconn=Pg", 21, 0, nullptr},
        {"unreadable script", L"ex=" + good + L".missing\nconn=Pg", 21, 0, nullptr},
        {"no connection named", L"ex=" + good, 12, 0, nullptr},
        {"unknown name", L"ex=" + good + L"\nconn=Nobody", 13, 1, L"Connection \"Nobody\" has not been found."},
        {"one fails to connect", L"ex=" + good + L"\nconn=Pg bad;Pg", 13, 2, L"Connection Pg bad failed."},
        {"a failing statement", L"ex=" + bad + L"\nconn=Pg;My", kCmdScriptErrors, 2, nullptr},
        {"stopex ends after the first", L"ex=" + bad + L"\nconn=Pg;My;Lite\nstopex=Y", kCmdScriptErrors, 1, nullptr},
        {"stopex in parallel runs all", L"ex=" + bad + L"\nconn=Pg;My;Lite\nstopex=Y\nparex=Y", kCmdScriptErrors, 3,
         nullptr},
    };
    // "stopex" in a serial run leaves the connections after the failing one untried, hence 1
    // attempt of 3. In a parallel run all three are started, so the same setting still gives 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        connects = 0;
        EXPECT_EQ(Run(c.text), c.code);
        EXPECT_EQ(connects.load(), c.connects);
        if (c.errLine) {
            EXPECT_TRUE(Said(err, c.errLine)) << EncodeUtf8(err.empty() ? L"" : err[0]);
        }
        // None of the cases may claim success, not even the one where the second of two
        // connections worked.
        EXPECT_FALSE(Said(out, L"SQL Script has been successfully executed."));
    }
    EXPECT_TRUE(Files(dir / "app").empty()) << "outf 0 writes no file";
}

TEST_F(ScriptTask, MailsTheOutcomeAsTheModeAsksWithTheOutputAttached) {
    testmail::TTestMailServer srv;
    ASSERT_TRUE(srv.Ready());
    const std::wstring good = Script("mailgood.sql", "select 'mailed' as what;\n");
    const std::wstring bad = Script("mailbad.sql", "select * from no_such_table_qv;\n");
    // Builds the mail parameters for one port of the test server. TLS from the start is asked for
    // on the SMTPS port alone, and the login is added only with auth, its password sealed as a job
    // file would hold it.
    const auto server = [&](testmail::TPort port, bool auth) {
        const TMailServer s = srv.Server(port, mtsAuto, auth);
        std::wstring t = L"\nmailto=ops@example.test\nmailfrom=jobs@example.test\nsmtphost=" + s.host + L"\nsmtpport=" +
                         std::to_wstring(s.port) + L"\nsmtpca=" + s.caFile;
        if (port == testmail::tpSmtps) t += L"\nsmtptls=Y";
        if (auth) t += L"\nsmtpauth=y\nsmtpuser=" + s.user + L"\nsmtppsw=" + SealedJobSecret(s.password);
        return t;
    };
    // A case without "mailmode" mails every outcome, and mailmode=1 only a failure. The number of
    // attachments follows outf: 2 gives one for each connection, 1 a single one and 0 none.
    struct Case {
        const char* what;
        std::wstring script, params;
        int code, mails, attachments;
        const char* status;
    } cases[] = {
        {"always, one file per connection, STARTTLS login", good,
         L"conn=Pg;My\noutf=2" + server(testmail::tpStartTls, true), 0, 1, 2, "Status: success"},
        {"always, one file, SMTPS", good, L"conn=Pg;Lite\noutf=1" + server(testmail::tpSmtps, true), 0, 1, 1,
         "Status: success"},
        {"always, no file", good, L"conn=Pg\noutf=0" + server(testmail::tpPlain, false), 0, 1, 0, "Status: success"},
        {"on failure, success: no mail", good, L"conn=Pg\nmailmode=1" + server(testmail::tpPlain, false), 0, 0, 0, ""},
        {"on failure, a failing statement", bad, L"conn=Pg\nmailmode=1" + server(testmail::tpPlain, false),
         kCmdScriptErrors, 1, 0, "Status: Error 24: "},
        {"on failure, a missing connection", good, L"conn=Nobody\nmailmode=1" + server(testmail::tpPlain, false), 13, 1,
         0, "Status: Error 13: Cannot connect to database"},
        {"login refused in the clear", good, L"conn=Pg" + server(testmail::tpPlain, true), 22, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mail's subject carries the script's name, so a fresh marker as that name lets each
        // case find its own mail among those already filed.
        const std::string marker = testmail::Marker("ex");
        // Copies the case's script under the marker's name; the statements stay the same.
        const std::wstring sql = Script(marker + ".sql", Read(fs::path(EncodeUtf8(c.script))));
        // Emptied so that output files of the case before are not lying in the folder.
        fs::remove_all(dir / "app");
        fs::create_directories(dir / "app");
        EXPECT_EQ(Run(L"ex=" + sql + L"\n" + c.params), c.code);
        std::vector<testmail::TFiled> filed;
        // Mail may be filed a little after the run has ended, so up to 50 looks are taken, 100 ms
        // apart: about five seconds.
        for (int i = 0; i < 50 && filed.size() < size_t(c.mails); ++i) {
            filed = srv.Filed("Subject: Schedule Task " + marker);
            if (filed.size() < size_t(c.mails)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // ASSERT, because filed[0] is read below.
        ASSERT_EQ(filed.size(), size_t(c.mails));
        // A mail that could not be sent has to be explained to the user, not only told by the
        // code.
        if (c.code == 22) {
            EXPECT_FALSE(err.empty());
        }
        // Whatever went wrong, the password must not appear in a message.
        for (const std::wstring& e : err) EXPECT_EQ(e.find(srv.Password()), std::wstring::npos);
        if (!c.mails) continue;
        const std::string& eml = filed[0].eml;
        EXPECT_NE(eml.find(c.status), std::string::npos) << eml;
        size_t n = 0;
        // Every attached file brings one "filename=" with it, so counting them counts the
        // attachments.
        for (size_t p = eml.find("filename=\""); p != std::string::npos; p = eml.find("filename=\"", p + 1)) ++n;
        EXPECT_EQ(n, size_t(c.attachments)) << eml;
        // With a single file its name and content are known: the marker with the fixed time, and
        // the word "mailed" that the query returned.
        if (c.attachments == 1) {
            const std::string name = marker + " 14-Dec-2026 09-05-33.txt";
            EXPECT_NE(testmail::Attachment(eml, name).find("mailed"), std::string::npos) << eml;
        }
    }
    // Looks at the whole log after the last case, so a password accepted on an unencrypted
    // connection in any of them would show.
    EXPECT_EQ(srv.AuthLog().find(" clear ok"), std::string::npos) << "no login in the clear";
}

} // namespace
} // namespace qv
