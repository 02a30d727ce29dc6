// The Team Foundation and Perforce engines on the stand-ins of tf and p4 (tools/tfstandin,
// tools/p4standin), and their output readers.
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "scs/ScsConnect.h"
#include "scs/ScsEngineP4.h"
#include "scs/ScsEngineTfs.h"
#include "scs/ScsPlatform.h"
#include "scs/tests/ScsTestKit.h"

#include <cstdlib>

namespace qv {

using namespace scstest;

namespace {

// An environment variable for the test's life (the stand-ins read their state and users there).
class TEnvGuard {
public:
    // The old value is copied before the variable is set, because the pointer from getenv may not
    // outlive that change. FHad tells a variable that was unset from one that was set but empty.
    TEnvGuard(const char* name, const std::string& value) : FName(name) {
        const char* old = std::getenv(name);
        FHad = old != nullptr;
        if (old) FOld = old;
#ifdef _WIN32
        _putenv_s(name, value.c_str());
#else
        setenv(name, value.c_str(), 1);
#endif
    }
    ~TEnvGuard() {
#ifdef _WIN32
        // With an empty value _putenv_s removes the variable, so one call covers both putting the
        // old value back and clearing it.
        _putenv_s(FName.c_str(), FHad ? FOld.c_str() : "");
#else
        // On POSIX an empty value would leave the variable defined, so one that was not there
        // before has to be removed with unsetenv.
        if (FHad)
            setenv(FName.c_str(), FOld.c_str(), 1);
        else
            unsetenv(FName.c_str());
#endif
    }

private:
    std::string FName, FOld;
    bool FHad = false;
};

// Records what an engine asks of its host and starts no transfer itself. The engine takes the host
// in its constructor while path mapping needs the engine, so a test sets eng between construction
// and Connect. Without eng, paths map to an empty string.
class THost final : public IScsEngineHost {
public:
    std::wstring HostLocalToRepPath(const std::wstring& p) override { return eng ? eng->LocalToRepPath(p) : L""; }
    void HostSetProjectRoot(const std::wstring& root) override { newRoot = root; }
    void HostStartPull(const std::wstring&) override {}
    void HostStartGetLatest(const std::wstring& path, const std::wstring&) override { latest.push_back(path); }
    bool HostOnlyProject() override { return false; }
    // Not owned. The tests declare the host before the engine, so the engine is destroyed first
    // and never outlives its host.
    ISCSEngine* eng = nullptr;
    std::wstring newRoot;
    std::vector<std::wstring> latest;
};

// Builds the list that Add and Commit take: full local paths, with names taken from the relative
// form. The folder and the relative path are simply joined, so ws must end with a delimiter.
TSCSEngineItems LocalFiles(const std::wstring& ws, const std::vector<std::wstring>& rel) {
    TSCSEngineItems items;
    for (const auto& r : rel) {
        TSCSEngineItem* it = items.AddItem();
        it->path = ws + ToLocalSeps(r);
        it->name = ExtractItemName(r);
        it->is_file = true;
    }
    return items;
}

// Holds a double quote, a blank, an ampersand and a pipe, which command lines and shells treat
// specially, so each login with it also exercises how the password is handed over.
const std::string kPw = "p\"w d&x|y";

} // namespace

// The steps build on each other: the first commit makes the revision that the history and pending
// checks expect, and the second gives the file a newer text to tell apart from it.
TEST(TfsEngine, MapsTheProjectChecksInAndReadsHistoryStatesAndRevisions) {
    TTempDir dir;
    TUiGuard ui;
    TEnvGuard state("QV_TF_STATE", U(dir.Sub(L"tf.db")));
    TEnvGuard users("QV_TF_USERS", "qv:" + kPw);
    const std::wstring wsp = IncludeTrailingDelim(dir.Sub(L"ws"));
    THost host;
    TSCSEngineTFS eng(&host);
    host.eng = &eng;
    eng.Connect(Built(QV_TFSTANDIN), L"http://tfs.invalid/tfs/Coll", L"qv", W(kPw), wsp, L"proj/");
    // The arguments the engine keeps for its tf calls must not contain the password in any
    // element.
    for (const auto& a : eng.add_pars) EXPECT_EQ(a.find(W(kPw)), std::wstring::npos);
    WriteText(wsp + L"proj/db1/Tables/dbo.T1.sql", "create table t1 (a int)\n");
    TRecordSink sink;
    // The project folder is repeated below the workspace here, so the local path keeps "proj/".
    // The Perforce engine maps its project root onto the workspace itself.
    TSCSEngineItems files = LocalFiles(wsp, {L"proj/db1/Tables/dbo.T1.sql"});
    ASSERT_TRUE(eng.Add(files, &sink)) << sink.All();
    ASSERT_TRUE(eng.Commit(files, L"first\r\nsecond", &sink)) << sink.All();

    TSCSEngineItems listed;
    ASSERT_TRUE(eng.ListItems(L"proj", true, &sink, listed)) << sink.All();
    // Listed paths are relative to the folder asked for: below "proj" the folder is "db1", not
    // "proj/db1". FindPath gives an index, so 0 is already a hit.
    EXPECT_GE(listed.FindPath(L"db1"), 0);
    const int f = listed.FindPath(L"db1/Tables/dbo.T1.sql");
    ASSERT_GE(f, 0);
    EXPECT_TRUE(listed.GetItem(f)->is_file);

    TSCSHistoryItems hist;
    ASSERT_TRUE(eng.LoadHistory(L"proj/db1/Tables/dbo.T1.sql", &sink, hist)) << sink.All();
    ASSERT_EQ(hist.GetCount(), 1);
    EXPECT_EQ(hist.Get_Item(0)->revision, 1);
    EXPECT_EQ(hist.Get_Item(0)->comment, L"firstsecond"); // a comment's lines without separator
    EXPECT_EQ(hist.Get_Item(0)->author, L"qv");
    // ParseTfsDate gives 0 for a text it cannot read, so a lower bound is enough to show that a
    // real date came through.
    EXPECT_GT(hist.Get_Item(0)->date, 40000.0);
    ASSERT_EQ(hist.Get_Item(0)->FilesCount(), 1);
    EXPECT_EQ(hist.Get_Item(0)->GetHFile(0).action, os_add);

    // A checked-out file is pending; the server's properties join the same item.
    TSCSEngineItem t1;
    t1.path = L"proj/db1/Tables/dbo.T1.sql";
    t1.is_file = true;
    ASSERT_TRUE(eng.Checkout(t1, false, &sink)) << sink.All();
    WriteText(wsp + L"proj/db1/Tables/dbo.T1.sql", "create table t1 (a int, b int)\n");
    TSCSEngineItems proj;
    proj.AddItem()->path = L"proj";
    TSCSStatusItems st;
    ASSERT_TRUE(eng.GetPendingChanges(proj, &sink, st, true)) << sink.All();
    // The query names a repository folder, but the states are found by full local path.
    const int at = st.FindItem(wsp + ToLocalSeps(L"proj/db1/Tables/dbo.T1.sql"));
    ASSERT_GE(at, 0) << st.GetCount();
    EXPECT_EQ(st.Get_Item(at)->status, os_mod);
    EXPECT_EQ(st.Get_Item(at)->rep_revision, 1);
    EXPECT_GT(st.Get_Item(at)->changeDate, 40000.0);
    EXPECT_EQ(st.GetCount(), 1);
    // An empty comment is accepted. This commit also makes the second revision, without which "1"
    // and "-1" below would return the same text.
    ASSERT_TRUE(eng.Commit(files, L"", &sink)) << sink.All();
    const std::wstring dest = dir.Sub(L"v1.sql");
    ASSERT_TRUE(eng.GetFileRevision(L"proj/db1/Tables/dbo.T1.sql", L"1", dest, &sink)) << sink.All();
    EXPECT_EQ(ReadText(dest), L"create table t1 (a int)\n");
    // "-1" asks for the newest revision. It goes to the same destination file, so the read after
    // it also shows that the older text was replaced.
    ASSERT_TRUE(eng.GetFileRevision(L"proj/db1/Tables/dbo.T1.sql", L"-1", dest, &sink));
    EXPECT_EQ(ReadText(dest), L"create table t1 (a int, b int)\n");
    // An existing local folder: no folder is made and tf does not run.
    EXPECT_FALSE(eng.CreateFolder(L"proj/db1", L"", &sink));
}

// Four engines in turn use one state file, each meeting the mapping the one before left: "old" is
// mapped, found again, moved to "new" after a Yes, and the change to "third" is cancelled. The
// host has no engine set, as only its record of requests matters.
TEST(TfsEngine, ANewWorkspaceFolderAsksBeforeFilesMove) {
    TTempDir dir;
    TUiGuard ui;
    TEnvGuard state("QV_TF_STATE", U(dir.Sub(L"tf.db")));
    THost host;
    {
        // The block ends this engine before the next one connects, so the second has to learn the
        // mapping from tf and not from this object.
        TSCSEngineTFS first(&host);
        first.Connect(Built(QV_TFSTANDIN), L"http://tfs.invalid/c", L"", L"", IncludeTrailingDelim(dir.Sub(L"old")),
                      L"proj/");
        EXPECT_TRUE(ui.ui.asked.empty());
    }
    // Mapped as wanted already: only the query runs, nothing is asked.
    {
        TSCSEngineTFS same(&host);
        same.Connect(Built(QV_TFSTANDIN), L"http://tfs.invalid/c", L"", L"", IncludeTrailingDelim(dir.Sub(L"old")),
                     L"proj/");
        EXPECT_TRUE(ui.ui.asked.empty());
    }
    // The question comes up inside Connect, so its answer has to be queued before the call.
    ui.ui.answers = {scsmb::IdYes};
    TSCSEngineTFS moved(&host);
    moved.Connect(Built(QV_TFSTANDIN), L"http://tfs.invalid/c", L"", L"", IncludeTrailingDelim(dir.Sub(L"new")),
                  L"proj/");
    ASSERT_EQ(ui.ui.asked.size(), 1u);
    EXPECT_NE(ui.ui.asked[0].find(L"move all files from the old workspace"), std::wstring::npos);
    // A Yes makes the engine ask its host to get the latest files of the project. THost only notes
    // the path, so no file is fetched here.
    ASSERT_EQ(host.latest.size(), 1u);
    EXPECT_EQ(host.latest[0], L"proj/");
    // Cancel aborts the opening.
    ui.ui.answers = {scsmb::IdCancel};
    TSCSEngineTFS cancelled(&host);
    EXPECT_THROW(cancelled.Connect(Built(QV_TFSTANDIN), L"http://tfs.invalid/c", L"", L"",
                                   IncludeTrailingDelim(dir.Sub(L"third")), L"proj/"),
                 EAbort);
}

TEST(TfsOutput, DatesByTheUsersFormatThenFixedPatterns) {
    // 5 March at 22:23:45 is chosen so that mistakes show: with day and month swapped it is still
    // a valid date, 3 May, and the hour is past noon, so a lost PM marker would give 10:23:45.
    const TDateTime d = EncodeDate(2013, 3, 5) + EncodeTime(22, 23, 45, 0);
    struct Case {
        const wchar_t* date;
        const wchar_t* time;
    };
    const Case cases[] = {{L"dddd, MMMM d, yyyy", L"h:mm:ss tt"},
                          {L"dd/MM/yyyy", L"HH:mm:ss"},
                          {L"d. MMMM yyyy", L"HH:mm:ss"},
                          {L"yyyy'年'M'月'd'日'", L"H:mm:ss"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.date));
        // Each picture makes its own input, which is then read back with the same picture. The
        // second case gives "05/03/2013 22:23:45", which must be read day first.
        const std::wstring text = tfsout::FormatByPicture(d, std::wstring(c.date) + L" " + c.time);
        EXPECT_DOUBLE_EQ(tfsout::ParseTfsDate(text, c.date, c.time), d) << U(text);
    }
    // Another format than the user's: the fixed patterns read it.
    EXPECT_DOUBLE_EQ(tfsout::ParseTfsDate(L"2013-03-05 22:23:45", L"dddd, MMMM d, yyyy", L"h:mm:ss tt"), d);
    // Unreadable text gives 0 and does not throw.
    EXPECT_EQ(tfsout::ParseTfsDate(L"not a date", L"dd/MM/yyyy", L"HH:mm:ss"), 0);
    std::wstring k, v;
    // Only the first colon separates name from value, so the one after the drive letter stays in
    // the value. The blanks around the name are dropped.
    EXPECT_TRUE(tfsout::SplitTfsField(L"  Local item : [PC] C:\\ws\\a.sql", k, v));
    EXPECT_EQ(k, L"Local item");
    EXPECT_EQ(v, L"[PC] C:\\ws\\a.sql");
    TSCSStatusItems st;
    // The line with the server path opens an item and the indented fields fill it. The item's path
    // comes from "Local item" without the "[PC]" in front.
    tfsout::ParseStatus(L"$/p/a.sql\n  Change : edit, lock\n  Local item : [PC] /ws/a.sql\n\n", st);
    ASSERT_EQ(st.GetCount(), 1);
    EXPECT_EQ(st.Get_Item(0)->status, os_none); // two changes named: left as it was
    EXPECT_EQ(st.Get_Item(0)->path, L"/ws/a.sql");
    TSCSEngineItems items;
    // A line ending in a colon names the folder of the entries after it, and a leading "$" marks a
    // subfolder. The section of "$/other" lies outside "p", so b.sql is left out, as is the
    // closing count, leaving db1 and a.sql.
    tfsout::ParseDir(L"$/p:\n$db1\na.sql\n\n$/other:\nb.sql\n\n2 item(s)\n", L"p", items);
    ASSERT_EQ(items.GetCount(), 2);
    EXPECT_FALSE(items.GetItem(0)->is_file);
    EXPECT_EQ(items.GetItem(1)->path, L"a.sql");
}

TEST(P4Engine, LogsInOnStandardInputMakesItsClientAndSubmitsWholeMessages) {
    TTempDir dir;
    TUiGuard ui;
    TEnvGuard state("QV_P4_STATE", U(dir.Sub(L"p4.db")));
    TEnvGuard users("QV_P4_USERS", "qv:" + kPw);
    TEnvGuard unicode("QV_P4_UNICODE", "1");
    const std::wstring wsp = IncludeTrailingDelim(dir.Sub(L"1ws"));
    THost host;
    TSCSEngineP4 eng(&host);
    host.eng = &eng;
    eng.Connect(Built(QV_P4STANDIN), L"127.0.0.1:1666", L"qv", W(kPw), wsp, L"depot/proj/");
    EXPECT_TRUE(eng.isUtf8);
    // No client exists yet, so Connect makes one and names it after the last folder of the
    // workspace: "1ws" gives "Client_1ws".
    EXPECT_EQ(eng.client, L"Client_1ws");
    for (const auto& a : eng.glob_opt) EXPECT_EQ(a.find(W(kPw)), std::wstring::npos);
    // The project root maps onto the workspace folder, so "depot/proj/db1/a.sql" loses
    // "depot/proj/" on the way to disk and gets it back in LocalToRepPath.
    EXPECT_EQ(eng.RepToLocalPath(L"depot/proj/db1/a.sql"), wsp + ToLocalSeps(L"db1/a.sql"));
    EXPECT_EQ(eng.LocalToRepPath(wsp + ToLocalSeps(L"db1/a.sql")), L"depot/proj/db1/a.sql");

    WriteText(wsp + L"db1/Tables/dbo.t\u00e4.sql", "create table x (a int)\n");
    TRecordSink sink;
    TSCSEngineItems files = LocalFiles(wsp, {L"db1/Tables/dbo.t\u00e4.sql"});
    ASSERT_TRUE(eng.Add(files, &sink)) << sink.All();
    // A line break, double quotes and a final backslash are what quoting on a command line easily
    // damages; such a backslash would escape a closing quote.
    ASSERT_TRUE(eng.Commit(files, L"first line\nsecond \"line\" C:\\", &sink)) << sink.All();
    // Checkout, LoadHistory and GetFileRevision take the depot path, while Add and Commit take the
    // local paths in files.
    TSCSEngineItem f;
    f.path = L"depot/proj/db1/Tables/dbo.t\u00e4.sql";
    f.is_file = true;
    // Perforce expects a file to be opened before it is edited, so the checkout comes before the
    // write.
    ASSERT_TRUE(eng.Checkout(f, false, &sink)) << sink.All();
    WriteText(wsp + L"db1/Tables/dbo.t\u00e4.sql", "create table x (a int, b int)\n");
    ASSERT_TRUE(eng.Commit(files, L"two", &sink)) << sink.All();

    TSCSHistoryItems hist;
    ASSERT_TRUE(eng.LoadHistory(f.path, &sink, hist)) << sink.All();
    ASSERT_EQ(hist.GetCount(), 2);
    EXPECT_LT(hist.Get_Item(0)->revision, hist.Get_Item(1)->revision); // in ascending order
    EXPECT_EQ(hist.Get_Item(0)->comment, L"first line");               // filelog shows a description's first line
    EXPECT_EQ(hist.Get_Item(0)->GetHFile(0).action, os_add);
    EXPECT_EQ(hist.Get_Item(1)->GetHFile(0).action, os_mod);
    const std::wstring dest = dir.Sub(L"r1.sql");
    // revision holds the change number, as the P4Output test shows, so the item's revId is what
    // names the text to fetch.
    ASSERT_TRUE(eng.GetFileRevision(f.path, hist.Get_Item(0)->revId, dest, &sink)) << sink.All();
    EXPECT_EQ(ReadText(dest), L"create table x (a int)\n");

    // States: an opened file, a new one the server does not know, an edit without opening.
    ASSERT_TRUE(eng.Checkout(f, false, &sink));
    WriteText(wsp + L"db1/Tables/new.sql", "new\n");
    TSCSEngineItems proj;
    proj.AddItem()->path = L"depot/proj";
    TSCSStatusItems st;
    ASSERT_TRUE(eng.GetPendingChanges(proj, &sink, st, true));
    const int open = st.FindItem(wsp + ToLocalSeps(L"db1/Tables/dbo.t\u00e4.sql"));
    ASSERT_GE(open, 0) << sink.All();
    EXPECT_EQ(st.Get_Item(open)->status, os_mod);
    EXPECT_GT(st.Get_Item(open)->changeDate, 40000.0);
    const int fresh = st.FindItem(wsp + ToLocalSeps(L"db1/Tables/new.sql"));
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(st.Get_Item(fresh)->status, os_nonvers);

    // Clean-up shows what it would do first; answered No, nothing changes.
    ui.ui.answers = {scsmb::IdNo};
    EXPECT_FALSE(eng.Cleanup(ExcludeTrailingSlash(wsp), &sink));
    ASSERT_EQ(ui.ui.asked.size(), 1u);
    EXPECT_NE(ui.ui.asked[0].find(L"new.sql"), std::wstring::npos);
    EXPECT_TRUE(IsFile(wsp + L"db1/Tables/new.sql"));
}

// Two clients share one root, so the root alone cannot decide which to use and Connect has to ask.
TEST(P4Engine, ClientsOfTheWorkspaceArePickedAndAnExportDeletesOnlyItsOwn) {
    TTempDir dir;
    TUiGuard ui;
    TEnvGuard state("QV_P4_STATE", U(dir.Sub(L"p4.db")));
    const std::wstring wsp = IncludeTrailingDelim(dir.Sub(L"ws"));
    const std::string spec =
        "Client: a1\r\nRoot: " + U(ExcludeTrailingSlash(wsp)) + "\r\nView:\r\n  //depot/p/... //a1/...";
    const std::string spec2 =
        "Client: b2\r\nRoot: " + U(ExcludeTrailingSlash(wsp)) + "\r\nView:\r\n  //depot/p/... //b2/...";
    ASSERT_EQ(RunProgram({Built(QV_P4STANDIN), L"client", L"-i"}, nullptr, L"", &spec), 0);
    ASSERT_EQ(RunProgram({Built(QV_P4STANDIN), L"client", L"-i"}, nullptr, L"", &spec2), 0);
    THost host;
    ui.ui.pickAnswer = L"b2";
    TSCSEngineP4 eng(&host);
    host.eng = &eng;
    // The project root outside the view: the first depot path of the view instead, with a warning.
    eng.Connect(Built(QV_P4STANDIN), L"", L"qv", L"", wsp, L"elsewhere/");
    ASSERT_EQ(ui.ui.picked.size(), 2u);
    // Both views show the same depot folder, so the client name is what tells that b2 was taken
    // and not a1.
    EXPECT_EQ(eng.client, L"b2");
    // Taken from the view line "//depot/p/...": without the leading slashes and the final "/..."
    // it is "depot/p". The host is told the same root through HostSetProjectRoot.
    EXPECT_EQ(eng.proj_path, L"depot/p");
    EXPECT_EQ(host.newRoot, L"depot/p");
    ASSERT_FALSE(ui.ui.warnings.empty());
    EXPECT_NE(ui.ui.warnings[0].find(L"is outside client view"), std::wstring::npos);

    WriteText(wsp + L"a.sql", "a\n");
    TRecordSink sink;
    TSCSEngineItems files = LocalFiles(wsp, {L"a.sql"});
    ASSERT_TRUE(eng.Add(files, &sink)) << sink.All();
    ASSERT_TRUE(eng.Commit(files, L"", &sink)) << sink.All();
    // An export into a folder that is no client's root makes a client and deletes it after.
    const std::wstring out = dir.Sub(L"export");
    ASSERT_TRUE(eng.ExportFolder(out, L"depot/p", &sink));
    EXPECT_TRUE(IsFile(out + kPathDelim + L"a.sql")) << sink.All();
    std::wstring clients;
    RunProgram({Built(QV_P4STANDIN), L"clients", L"-t"}, &clients);
    // A client made by the engine carries the folder's name, so "export" anywhere in the list
    // would mean that the temporary client was left behind.
    EXPECT_EQ(clients.find(L"export"), std::wstring::npos) << U(clients);
    EXPECT_NE(clients.find(L"Client b2"), std::wstring::npos);
    // Into a folder that is a client's root already: that client is used and kept.
    ASSERT_TRUE(eng.ExportFolder(ExcludeTrailingSlash(wsp), L"depot/p", &sink));
    RunProgram({Built(QV_P4STANDIN), L"clients", L"-t"}, &clients);
    EXPECT_NE(clients.find(L"Client a1"), std::wstring::npos);
    EXPECT_NE(clients.find(L"Client b2"), std::wstring::npos);
}

TEST(P4Output, SpecificationsAndLogs) {
    // Every message line gets a leading tab, whether it ended in a line feed or in both
    // characters. In a Perforce form a line that starts at the margin would begin a new field.
    const std::string spec = TSCSEngineP4::ChangeSpec(L"one\ntwo\r\n-three", {L"//depot/a.sql"}, true);
    EXPECT_EQ(spec, "Change:\tnew\r\nDescription:\r\n\tone\r\n\ttwo\r\n\t-three\r\n\r\nFiles:\r\n\t//depot/a.sql");
    TSCSHistoryItems h;
    // Entries are grouped by change and not by file: change 9 is listed under both files and
    // becomes one item with two files. The log runs newest first, the items oldest first, so
    // change 3 is item 0.
    p4out::ParseFilelog(
        L"//depot/a.sql\n... #2 change 9 edit on 2024/01/02 10:11:12 by qv@c (text) 'later'\n"
        L"... #1 change 3 add on 2024/01/01 09:00:00 by qv@c (text) 'first'\n//depot/b.sql\n"
        L"... #1 change 9 add on 2024/01/02 10:11:12 by qv@c (text) 'later'\n",
        h);
    ASSERT_EQ(h.GetCount(), 2);
    EXPECT_EQ(h.Get_Item(0)->revision, 3);
    EXPECT_EQ(h.Get_Item(1)->revision, 9);
    EXPECT_EQ(h.Get_Item(1)->FilesCount(), 2);
    EXPECT_EQ(h.Get_Item(1)->comment, L"later");
    TSCSStatusItems st;
    // Both readers fill the same list, and the order matters: a.sql is already there as edited
    // when reconcile offers to add it, so its state stays. b.sql is new to the list, and "to
    // delete" means its local file is missing.
    p4out::ParseFstat(L"... depotFile //depot/a.sql\n... clientFile /ws/a.sql\n... action edit\n\n", st);
    p4out::ParseReconcile(L"/ws/a.sql - reconcile to add //depot/a.sql#1\n/ws/b.sql - reconcile to delete //depot/b\n",
                          st);
    ASSERT_EQ(st.GetCount(), 2);
    EXPECT_EQ(st.Get_Item(0)->status, os_mod); // an fstat action is kept
    EXPECT_EQ(st.Get_Item(1)->status, os_miss);
}

// The connection dialog's check of a Perforce server offers its client's root; the stand-in
// refuses a password on the command line, so a root found behind a login proves it went on
// standard input.
TEST(P4Engine, TheConnectionCheckFindsTheClientRootWithoutAPasswordOnTheCommandLine) {
    TTempDir dir;
    TEnvGuard state("QV_P4_STATE", U(dir.Sub(L"p4.db")));
    const std::wstring wsp = dir.Sub(L"clientws");
    const std::string spec = "Client: c1\r\nRoot: " + U(wsp) + "\r\nView:\r\n  //depot/p/... //c1/...";
    ASSERT_EQ(RunProgram({Built(QV_P4STANDIN), L"client", L"-i"}, nullptr, L"", &spec), 0);
    // Set only after the client was made, so the setup above runs without a login.
    TEnvGuard users("QV_P4_USERS", "qv:" + kPw);
    EXPECT_EQ(ScsP4ClientRoot(Built(QV_P4STANDIN), L"127.0.0.1:1666", L"qv", L"wrong"), L"");
    EXPECT_EQ(ScsP4ClientRoot(Built(QV_P4STANDIN), L"127.0.0.1:1666", L"qv", W(kPw)), wsp);
    // Logged in now: the next check needs no password at all.
    EXPECT_EQ(ScsP4ClientRoot(Built(QV_P4STANDIN), L"127.0.0.1:1666", L"qv", L""), wsp);
}

} // namespace qv
