// The Git engine on a bare origin the test makes, driving Debian's git.
#include "foundation/MySysUtils.h"
#include "scs/ScsEngineGit.h"
#include "scs/tests/ScsTestKit.h"

namespace qv {

using namespace scstest;

namespace {

// The order of the members matters: the origin and the workspace path are made from the directory,
// and the constructor connects once all of them exist. Destruction runs backwards, so the
// directory goes last.
struct TGitRepo {
    TTempDir dir;
    std::wstring origin = MakeGitOrigin(dir.Sub(L"origin.git"));
    // The blank in the name makes each absolute workspace path one that breaks if it is not kept
    // together as a single argument.
    std::wstring wsp = IncludeTrailingDelim(dir.Sub(L"work space"));
    TSCSEngineGIT eng{nullptr};
    // The user's name and mail address go in the places of login and password, and end up in the
    // repository's configuration.
    TGitRepo() { eng.Connect(Tool(L"git"), origin, L"Q User", L"q@example.invalid", wsp, L""); }
    std::wstring Git(const std::vector<std::wstring>& args) {
        // By default git prints letters outside ASCII in paths as quoted octal escapes; switched
        // off, the output can be compared with the names as written.
        std::vector<std::wstring> a{Tool(L"git"), L"-c", L"core.quotepath=off"};
        a.insert(a.end(), args.begin(), args.end());
        std::wstring out;
        // The exit code is dropped, so a failed command shows only in the text returned.
        RunProgram(a, &out, ExcludeTrailingSlash(wsp));
        return out;
    }
    // Gives absolute paths with local separators. The engine takes paths relative to the
    // repository as well, as the deletion further down does.
    TSCSEngineItems Local(const std::vector<std::wstring>& rel) {
        TSCSEngineItems items;
        for (const auto& p : rel) {
            TSCSEngineItem* it = items.AddItem();
            it->path = wsp + ToLocalSeps(p);
            it->is_file = true;
        }
        return items;
    }
};

} // namespace

TEST(GitEngine, AnEmptyWorkspaceBecomesARepositoryWithItsOrigin) {
    TGitRepo r;
    EXPECT_TRUE(IsDir(r.wsp + L".git"));
    // No step of the test created the repository: connecting to an empty workspace did.
    EXPECT_EQ(TrimStr(r.Git({L"remote", L"get-url", L"origin"})), r.origin);
    EXPECT_EQ(TrimStr(r.Git({L"config", L"user.name"})), L"Q User");
    EXPECT_EQ(TrimStr(r.Git({L"config", L"user.email"})), L"q@example.invalid");
}

TEST(GitEngine, CommitPushAndHistoryWithBlanksCommasAndAnyLetters) {
    TGitRepo r;
    const std::wstring rel = L"db 1/Tables/dbo.t\u00e4ble.sql";
    WriteText(r.wsp + ToLocalSeps(rel), "create table x (a int)\n");
    WriteText(r.wsp + L"other.txt", "staged elsewhere\n");
    r.Git({L"add", L"other.txt"});
    TRecordSink sink;
    TSCSEngineItems items = r.Local({rel});
    ASSERT_TRUE(r.eng.Commit(items, L"first, with \"quotes\"\nand a second line C:\\", &sink)) << sink.All();
    // Only the listed path went in; what else was staged stays out.
    EXPECT_NE(r.Git({L"status", L"--porcelain"}).find(L"A  other.txt"), std::wstring::npos);
    // The quotes, the line break and the closing backslash must arrive unchanged. The stored
    // message ends with a line break and the log adds another, hence two.
    EXPECT_EQ(r.Git({L"log", L"-1", L"--format=%B"}), L"first, with \"quotes\"\nand a second line C:\\\n\n");
    WriteText(r.wsp + ToLocalSeps(rel), "create table x (a int, b int)\n");
    ASSERT_TRUE(r.eng.Commit(items, L"a, b", &sink)) << sink.All();
    ASSERT_TRUE(r.eng.RunCommand({L"push", L"-u", r.origin, L"HEAD"}, &sink)) << sink.All();
    // Reads the bare origin itself, so the commit is found only if the push arrived there.
    std::wstring originLog;
    RunProgram({Tool(L"git"), L"--git-dir", r.origin, L"log", L"--format=%s"}, &originLog);
    EXPECT_NE(originLog.find(L"a, b"), std::wstring::npos) << U(originLog);

    TSCSHistoryItems hist;
    ASSERT_TRUE(r.eng.LoadHistory(rel, &sink, hist)) << sink.All();
    ASSERT_EQ(hist.GetCount(), 2); // a subject with a comma is a history item too
    // The newest commit comes first: item 0 is the change, item 1 the commit that added the file.
    EXPECT_EQ(hist.Get_Item(0)->comment, L"a, b");
    EXPECT_EQ(hist.Get_Item(0)->revId.size(), 40u);
    EXPECT_EQ(hist.Get_Item(0)->author, L"Q User(q@example.invalid)");
    ASSERT_EQ(hist.Get_Item(1)->FilesCount(), 1);
    EXPECT_EQ(hist.Get_Item(1)->GetHFile(0).path, rel);
    EXPECT_EQ(hist.Get_Item(1)->GetHFile(0).action, os_add);
    EXPECT_EQ(hist.Get_Item(0)->GetHFile(0).action, os_mod);

    const std::wstring dest = r.dir.Sub(L"old.sql");
    ASSERT_TRUE(r.eng.GetFileRevision(rel, hist.Get_Item(1)->revId, dest, &sink)) << sink.All();
    EXPECT_EQ(ReadText(dest), L"create table x (a int)\n");
    // The parent of the newest commit is the first one, so the file has its old single column
    // again.
    ASSERT_TRUE(r.eng.GetFileRevision(rel, hist.Get_Item(0)->revId + L"~1", dest, &sink));
    EXPECT_EQ(ReadText(dest), L"create table x (a int)\n");
    // "-1" stands for HEAD, the newest committed text.
    ASSERT_TRUE(r.eng.GetFileRevision(rel, L"-1", dest, &sink));
    EXPECT_EQ(ReadText(dest), L"create table x (a int, b int)\n");
}

TEST(GitEngine, StatesListingExportAndDelete) {
    TGitRepo r;
    TRecordSink sink;
    WriteText(r.wsp + L"db1/Tables/a.sql", "a\n");
    WriteText(r.wsp + L"db1/Tables/b.sql", "b\n");
    WriteText(r.wsp + L"db2/Views/v.sql", "v\n");
    TSCSEngineItems all = r.Local({L"db1/Tables/a.sql", L"db1/Tables/b.sql", L"db2/Views/v.sql"});
    ASSERT_TRUE(r.eng.Commit(all, L"", &sink)) << sink.All(); // an empty message is "-"
    EXPECT_EQ(TrimStr(r.Git({L"log", L"-1", L"--format=%s"})), L"-");
    WriteText(r.wsp + L"db1/Tables/a.sql", "a2\n");
    DeleteFileForce(r.wsp + L"db1/Tables/b.sql");
    WriteText(r.wsp + L"db1/New/n.sql", "n\n");

    TSCSStatusItems st;
    TSCSEngineItems project;
    // An empty path asks for the whole project.
    project.AddItem()->path = L"";
    ASSERT_TRUE(r.eng.GetPendingChanges(project, &sink, st, false)) << sink.All();
    auto status = [&](const std::wstring& rel) {
        const int i = st.FindItem(r.wsp + ToLocalSeps(rel));
        // 99 is none of the states compared below, so a path missing from the list fails its
        // comparison instead of passing for a real state.
        return i < 0 ? TSCSObjectStatus(99) : st.Get_Item(i)->status;
    };
    EXPECT_EQ(status(L"db1/Tables/a.sql"), os_mod);
    EXPECT_EQ(status(L"db1/Tables/b.sql"), os_delWS);
    // An untracked folder is reported as one entry under its own name, not file by file.
    EXPECT_EQ(status(L"db1/New"), os_nonvers);
    // Targets limit what is reported.
    TSCSStatusItems only2;
    TSCSEngineItems db2;
    db2.AddItem()->path = L"db2";
    ASSERT_TRUE(r.eng.GetPendingChanges(db2, &sink, only2, false));
    EXPECT_EQ(only2.GetCount(), 0);

    TSCSEngineItems listed;
    ASSERT_TRUE(r.eng.ListItems(L"db1", true, &sink, listed)) << sink.All();
    // Listed paths are relative to the folder asked for: "db1/Tables/a.sql" is "Tables/a.sql" in
    // the list of "db1". A negative index means not found.
    EXPECT_GE(listed.FindPath(L"Tables/a.sql"), 0);
    EXPECT_GE(listed.FindPath(L"Tables/b.sql"), 0); // tracked, deleted locally
    EXPECT_LT(listed.FindPath(L"New"), 0);          // untracked
    EXPECT_LT(listed.FindPath(L"New/n.sql"), 0);
    TSCSEngineItems untracked;
    // Asking for an untracked folder succeeds with an empty list; it is no error.
    ASSERT_TRUE(r.eng.ListItems(L"db1/New", true, &sink, untracked));
    EXPECT_EQ(untracked.GetCount(), 0);

    // The export takes the path asked for only.
    const std::wstring dest = r.dir.Sub(L"export");
    ASSERT_TRUE(r.eng.ExportFolder(dest, L"db2", &sink)) << sink.All();
    // The file keeps its full path from the repository's root below the destination.
    EXPECT_TRUE(IsFile(dest + L"/db2/Views/v.sql"));
    EXPECT_FALSE(IsDir(dest + L"/db1"));

    TSCSEngineItems gone;
    TSCSEngineItem* g = gone.AddItem();
    g->path = L"db2/Views/v.sql";
    g->is_file = true;
    ASSERT_TRUE(r.eng.Delete(gone, L"removed", &sink)) << sink.All();
    // An empty answer shows that the file left git's index and not merely the disk.
    EXPECT_EQ(r.Git({L"ls-files", L"db2"}), L"");
}

TEST(GitOutput, StatusHistoryAndRemotes) {
    // A string literal would end at its first null character, so the separator is made as a string
    // of length one.
    const std::wstring z(1, L'\0');
    const auto e =
        gitout::ParseStatusZ(L" M db 1/a.sql" + z + L"R  new name.sql" + z + L"old name.sql" + z + L"?? x/" + z);
    // Four fields give three entries: a rename is followed by its old name as a field without
    // state letters, which must not become an entry.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].path, L"new name.sql");
    EXPECT_EQ(e[2].path, L"x/");
    struct Case {
        // The first letter is the state in the index, the second that in the working folder. So
        // "D" in second place is a file missing from the workspace, and in first place a staged
        // deletion.
        wchar_t x, y;
        TSCSObjectStatus s;
    };
    const Case cases[] = {{L' ', L'D', os_delWS},   {L' ', L'M', os_mod}, {L'M', L' ', os_mod}, {L'!', L'!', os_ign},
                          {L'?', L'?', os_nonvers}, {L'R', L' ', os_add}, {L'D', L' ', os_del}, {L'U', L'U', os_none}};
    for (const Case& c : cases) EXPECT_EQ(gitout::StatusOf(c.x, c.y), c.s) << char(c.x) << char(c.y);
    TSCSHistoryItems h;
    // Each record starts with \x1e, and \x1f parts its four fields: commit, author with mail, date
    // and subject. The literals are split after these escapes because a hexadecimal escape takes
    // in every hex digit that follows, such as the "A" of the author or the "2" of the date.
    gitout::ParseLog(
        L"\x1e"
        L"0123456789abcdef0123456789abcdef01234567\x1f"
        L"A, B(a@b)\x1f"
        L"2024-01-02 03:04:05 +0000\x1f"
        L"subject, with commas\n\x1e"
        L"fedcba\x1f"
        L"C\x1f"
        L"2024-01-01 00:00:00 +0000\x1f"
        L"s",
        h);
    ASSERT_EQ(h.GetCount(), 2);
    EXPECT_EQ(h.Get_Item(0)->author, L"A, B(a@b)");
    EXPECT_EQ(h.Get_Item(0)->comment, L"subject, with commas");
    // The name after ">" takes the place of the second argument. Without ">" the remote stands
    // alone, and an empty second argument is left out.
    EXPECT_EQ(GitRemoteArg(L"origin>main", L"HEAD"), (std::vector<std::wstring>{L"origin", L"main"}));
    EXPECT_EQ(GitRemoteArg(L"https://h/r.git", L""), (std::vector<std::wstring>{L"https://h/r.git"}));
    EXPECT_EQ(TSCSEngineGIT::CommitName(L"-1"), L"HEAD");
}

} // namespace qv
