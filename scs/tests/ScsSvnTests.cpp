// The Subversion engine on repositories the tests make with svnadmin, driving Debian's svn, and
// its output readers on recorded answers.
#include "foundation/MySysUtils.h"
#include "scs/ScsEngineSvn.h"
#include "scs/tests/ScsTestKit.h"

#include <chrono>
#include <thread>

namespace qv {

using namespace scstest;

namespace {

struct TSvnRepo {
    TTempDir dir;
    std::wstring url = MakeSvnRepo(dir.Sub(L"repo"));
    std::wstring wsp = IncludeTrailingDelim(dir.Sub(L"ws"));
    TSCSEngineSVN eng{nullptr};
    TSvnRepo() {
        eng.Connect(Tool(L"svn"), url, L"", L"", wsp, L"trunk/");
        TSCSEngineItem root;
        root.path = L"";
        TRecordSink sink;
        EXPECT_TRUE(eng.Checkout(root, true, &sink)) << U(sink.All());
    }
    // svn itself, for what the test checks.
    std::wstring Svn(const std::vector<std::wstring>& args) {
        std::vector<std::wstring> a{Tool(L"svn")};
        a.insert(a.end(), args.begin(), args.end());
        std::wstring out;
        RunProgram(a, &out, ExcludeTrailingSlash(wsp));
        return out;
    }
};

TSCSEngineItems Files(const std::vector<std::wstring>& paths, bool isFile = true) {
    TSCSEngineItems items;
    for (const auto& p : paths) {
        TSCSEngineItem* it = items.AddItem();
        it->path = p;
        it->name = ExtractItemName(p);
        it->is_file = isFile;
    }
    return items;
}

} // namespace

TEST(SvnEngine, CommitKeepsTheMessageWholeAndHistoryReadsIt) {
    TSvnRepo r;
    const std::wstring file = r.wsp + L"trunk/db 1/Tables/dbo.T1.sql";
    WriteText(file,
              "\xEF\xBB\xBF"
              "create table T1 (id int)\n");
    TRecordSink sink;
    TSCSEngineItems add = Files({r.wsp + L"trunk", r.wsp + L"trunk/db 1", r.wsp + L"trunk/db 1/Tables", file});
    ASSERT_TRUE(r.eng.Add(add, &sink)) << sink.All();
    // A message ending in a backslash, with quotes and two lines, is one argument: it reaches the
    // log whole and the paths after it stay paths.
    const std::wstring msg = L"first \"quoted\" line\r\nfix C:\\";
    ASSERT_TRUE(r.eng.Commit(add, msg, &sink)) << sink.All();
    const std::wstring log = r.Svn({L"log", L"--xml", r.url + L"/trunk"});
    EXPECT_NE(log.find(L"<msg>first \"quoted\" line\nfix C:\\</msg>"), std::wstring::npos) << U(log);

    TSCSHistoryItems hist;
    ASSERT_TRUE(r.eng.LoadHistory(L"trunk/db 1/Tables/dbo.T1.sql", &sink, hist)) << sink.All();
    ASSERT_EQ(hist.GetCount(), 1);
    EXPECT_EQ(hist.Get_Item(0)->comment, L"first \"quoted\" line\nfix C:\\");
    EXPECT_EQ(hist.Get_Item(0)->revision, 1);
    EXPECT_EQ(hist.Get_Item(0)->revId, L"1");
    ASSERT_GE(hist.Get_Item(0)->FilesCount(), 1);
    EXPECT_EQ(hist.Get_Item(0)->GetHFile(hist.Get_Item(0)->FilesCount() - 1).action, os_add);
    EXPECT_GT(hist.Get_Item(0)->date, 40000.0);

    // The listing of the project: folders and the file, with the commit's data.
    TSCSEngineItems listed;
    ASSERT_TRUE(r.eng.ListItems(L"trunk", true, &sink, listed)) << sink.All();
    const int at = listed.FindPath(L"db 1/Tables/dbo.T1.sql");
    ASSERT_GE(at, 0);
    EXPECT_TRUE(listed.GetItem(at)->is_file);
    EXPECT_EQ(listed.GetItem(at)->revision, 1);
    EXPECT_GE(listed.FindPath(L"db 1"), 0);
}

TEST(SvnEngine, PendingChangesRevisionsLocksAndDelete) {
    TSvnRepo r;
    const std::wstring a = r.wsp + ToLocalSeps(L"trunk/a.sql"), b = r.wsp + ToLocalSeps(L"trunk/b.sql");
    const std::wstring added = r.wsp + ToLocalSeps(L"trunk/new.sql");
    WriteText(a, "one\n");
    WriteText(b, "bee\n");
    TRecordSink sink;
    TSCSEngineItems add = Files({r.wsp + L"trunk", a, b});
    ASSERT_TRUE(r.eng.Add(add, &sink)) << sink.All();
    ASSERT_TRUE(r.eng.Commit(add, L"", &sink)) << sink.All(); // an empty message is one blank
    WriteText(a, "two\n");
    WriteText(added, "new\n");
    TSCSStatusItems st;
    TSCSEngineItems trunk = Files({L"trunk"}, false);
    ASSERT_TRUE(r.eng.GetPendingChanges(trunk, &sink, st, true)) << sink.All();
    const int ia = st.FindItem(a), in = st.FindItem(added);
    ASSERT_GE(ia, 0) << st.GetCount();
    ASSERT_GE(in, 0);
    EXPECT_EQ(st.Get_Item(ia)->status, os_mod);
    EXPECT_EQ(st.Get_Item(in)->status, os_nonvers);
    ASSERT_TRUE(r.eng.Commit(*std::make_unique<TSCSEngineItems>(Files({a})), L"second", &sink));

    // Revision 1 and the latest of a file, written where asked.
    const std::wstring dest = r.dir.Sub(L"rev1.sql");
    ASSERT_TRUE(r.eng.GetFileRevision(L"trunk/a.sql", L"1", dest, &sink)) << sink.All();
    EXPECT_EQ(ReadText(dest), L"one\n");
    ASSERT_TRUE(r.eng.GetFileRevision(L"trunk/a.sql", L"-1", dest, &sink));
    EXPECT_EQ(ReadText(dest), L"two\n");

    TSCSEngineItems lock = Files({L"trunk/b.sql"});
    ASSERT_TRUE(r.eng.Lock(lock, L"mine", &sink)) << sink.All();
    TSCSEngineItems listed;
    ASSERT_TRUE(r.eng.ListItems(L"trunk", false, &sink, listed));
    ASSERT_GE(listed.FindPath(L"b.sql"), 0);
    EXPECT_TRUE(listed.GetItem(listed.FindPath(L"b.sql"))->is_locked);
    ASSERT_TRUE(r.eng.Unlock(lock, &sink)) << sink.All();

    // One item present locally, one only in the repository: a local delete and commit, and a
    // delete by URL; the given list is emptied.
    r.Svn({L"update", L"--set-depth", L"exclude", L"trunk/b.sql"});
    ASSERT_FALSE(IsFile(b));
    TSCSEngineItems del = Files({L"trunk/a.sql", L"trunk/b.sql"});
    ASSERT_TRUE(r.eng.Delete(del, L"gone", &sink)) << sink.All();
    EXPECT_EQ(del.GetCount(), 0);
    const std::wstring list = r.Svn({L"list", r.url + L"/trunk"});
    EXPECT_EQ(list.find(L"a.sql"), std::wstring::npos) << U(list);
    EXPECT_EQ(list.find(L"b.sql"), std::wstring::npos) << U(list);
}

TEST(SvnEngine, ErrorsAreReportedByTheirText) {
    TSvnRepo r;
    TRecordSink sink;
    TSCSEngineItems listed;
    EXPECT_FALSE(r.eng.ListItems(L"no/such/folder", false, &sink, listed));
    ASSERT_FALSE(sink.errors.empty());
    // A connection to a repository that is not there fails the connect step with svn's text.
    TSCSEngineSVN other(nullptr);
    EXPECT_THROW(other.Connect(Tool(L"svn"), MakeSvnRepo(r.dir.Sub(L"x")) + L"/nonexistent", L"", L"", r.wsp, L""),
                 std::runtime_error);
}

TEST(SvnEngine, ALoginGoesOnStandardInputNeverOnTheCommandLine) {
    TTempDir dir;
    const std::wstring repo = dir.Sub(L"repo");
    MakeSvnRepo(repo);
    // svnserve keeps its logins in the clear in the repository's own folder: the case has a
    // password of its own, with the characters a command line would split or quote, and not one
    // of the run's secrets that no file of ours may hold.
    const std::string pw = "s\"v n&q|z";
    WriteText(repo + L"/conf/svnserve.conf",
              "[general]\nanon-access = none\nauth-access = write\npassword-db = passwd\n");
    WriteText(repo + L"/conf/passwd", "[users]\nqv = " + pw + "\n");
    // A port another program holds makes svnserve end at once: another one is tried.
    const std::wstring pidFile = dir.Sub(L"svnserve.pid");
    int port = 0, started = -1;
    for (int attempt = 0; attempt < 5 && started != 0; ++attempt) {
        port = 30000 + int(std::random_device{}() % 20000);
        started = RunProgram({Tool(L"svnserve"), L"-d", L"--listen-host", L"127.0.0.1", L"--listen-port",
                              std::to_wstring(port), L"-r", dir.path, L"--pid-file", pidFile});
    }
    ASSERT_EQ(started, 0);
    // Stops the server and takes the login file away at once, whatever the rest of the folder's
    // clean-up manages while the server's last files are being closed.
    struct TKill {
        std::wstring pid, passwd;
        ~TKill() {
            const std::wstring p = TrimStr(ReadText(pid));
            if (!p.empty()) RunProgram({Tool(L"kill"), p});
            std::error_code ec;
            std::filesystem::remove(FsOf(passwd), ec);
        }
    } kill{pidFile, repo + L"/conf/passwd"};
    for (int i = 0; i < 50 && !IsFile(pidFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::wstring url = L"svn://127.0.0.1:" + std::to_wstring(port) + L"/repo";
    const std::wstring wsp = IncludeTrailingDelim(dir.Sub(L"ws"));
    TSCSEngineSVN eng(nullptr);
    eng.Connect(Tool(L"svn"), url, L"qv", W(pw), wsp, L"");
    for (const auto& a : eng.add_pars) EXPECT_EQ(a.find(W(pw)), std::wstring::npos);
    TSCSEngineItem root;
    TRecordSink sink;
    ASSERT_TRUE(eng.Checkout(root, true, &sink)) << sink.All();
    WriteText(wsp + L"x.sql", "x\n");
    TSCSEngineItems add;
    add.AddItem()->path = wsp + L"x.sql";
    add.GetItem(0)->is_file = true;
    ASSERT_TRUE(eng.Add(add, &sink));
    ASSERT_TRUE(eng.Commit(add, L"with a login", &sink)) << sink.All();
    // A wrong password fails the connect step.
    TSCSEngineSVN wrong(nullptr);
    EXPECT_THROW(wrong.Connect(Tool(L"svn"), url, L"qv", L"wrong", IncludeTrailingDelim(dir.Sub(L"ws2")), L""),
                 std::runtime_error);
}

TEST(SvnOutput, StatusLinesAndDates) {
    TSCSStatusItems st;
    const std::wstring ws = ToLocalSeps(L"/ws/");
    svnout::ParseStatus(
        L"M       *        1   db1/Tables/x.sql\n"
        L"?                    new.sql\n"
        L"       *        1   db1/Views/v.sql\n"
        L"!                    gone.sql\n"
        L"?                    .qvmd\n"
        L"Status against revision:      2\n"
        L"A                    /ws/abs.sql\n"
        L"\n"
        L"M                    after-the-end.sql\n",
        ws, st);
    ASSERT_EQ(st.GetCount(), 5);
    EXPECT_EQ(st.Get_Item(0)->status, os_old); // an asterisk wins over the letter
    EXPECT_EQ(st.Get_Item(0)->path, ToLocalSeps(L"/ws/db1/Tables/x.sql"));
    EXPECT_EQ(st.Get_Item(1)->status, os_nonvers);
    EXPECT_EQ(st.Get_Item(2)->status, os_old);
    EXPECT_EQ(st.Get_Item(3)->status, os_miss);
    EXPECT_EQ(st.Get_Item(4)->path, ToLocalSeps(L"/ws/abs.sql"));
    EXPECT_EQ(svnout::ParseDate(L"not a date"), 0);
    EXPECT_GT(svnout::ParseDate(L"2024-02-29T23:59:58.123456Z"), 45000.0);
    EXPECT_EQ(svnout::ParseDate(L"2023-02-29T10:00:00Z"), 0);
}

TEST(SvnOutput, ListingLeavesOutTags) {
    TSCSEngineItems items;
    std::wstring err;
    ASSERT_TRUE(svnout::ParseList(
        "<?xml version=\"1.0\"?><lists><list path=\"x\">"
        "<entry kind=\"dir\"><name>tags</name><commit revision=\"1\"><author>a</author></commit></entry>"
        "<entry kind=\"file\"><name>db1/T\xC3\xA4.sql</name><size>12</size><lock><token>t</token></lock>"
        "<commit revision=\"9\"><author>b</author><date>2024-01-02T03:04:05.000000Z</date></commit></entry>"
        "</list></lists>",
        items, err));
    ASSERT_EQ(items.GetCount(), 1);
    EXPECT_EQ(items.GetItem(0)->path, L"db1/T\u00e4.sql");
    EXPECT_EQ(items.GetItem(0)->name, L"T\u00e4.sql");
    EXPECT_TRUE(items.GetItem(0)->is_locked);
    EXPECT_EQ(items.GetItem(0)->revision, 9);
    EXPECT_EQ(items.GetItem(0)->size, 12);
}

} // namespace qv
