// The connection dialog's decisions: which setting "Connect" takes or adds, when a setting
// changed (exactly, but for the workspace folder's case), when "Connect" is enabled, what earlier
// projects suggest, the workspace check, and the save that writes the source-control settings
// and nothing else.
#include <algorithm>
#include <filesystem>

#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "scs/ScsConnect.h"
#include "scs/tests/ScsTestKit.h"

namespace qv {

using namespace scstest;

namespace {

TSCSProjectPref* Add(TSCSPrefs& prefs, const std::wstring& name, TSCSEngineType e, const std::wstring& url,
                     const std::wstring& ws) {
    auto* p = static_cast<TSCSProjectPref*>(prefs.AddKid());
    p->FCaption = name;
    p->engine = e;
    p->URL = url;
    p->wspDir = ws;
    return p;
}

} // namespace

TEST(ScsConnect, ASettingChangesUnlessEveryFieldIsTheSame) {
    TSCSPrefs prefs(nullptr);
    TSCSProjectPref* p = Add(prefs, L"Main", scsSVN, L"svn://host/Repo", L"C:\\Work");
    p->rootPath = L"Db/Code";
    p->login = L"ann";
    p->password = L"Secret";
    const TScsConnectFields same = ScsFieldsOf(*p);
    const struct {
        const char* what;
        void (*edit)(TScsConnectFields&);
        bool changed;
    } cases[] = {
        {"nothing", [](TScsConnectFields&) {}, false},
        {"the name's case only finds the same setting", [](TScsConnectFields& f) { f.project = L"MAIN"; }, false},
        {"the workspace's case", [](TScsConnectFields& f) { f.workspace = L"c:\\work"; }, false},
        {"the project-only view", [](TScsConnectFields& f) { f.prjOnly = true; }, false},
        {"the password's case", [](TScsConnectFields& f) { f.password = L"secret"; }, true},
        {"the URL's case", [](TScsConnectFields& f) { f.url = L"svn://host/repo"; }, true},
        {"the project path's case", [](TScsConnectFields& f) { f.prjRoot = L"db/code"; }, true},
        {"the login", [](TScsConnectFields& f) { f.login = L"bob"; }, true},
        {"the engine", [](TScsConnectFields& f) { f.engine = scsGIT; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the stored values first.
        bool changed = false;
        ScsApplyConnect(prefs, same, nullptr, changed);
        TScsConnectFields f = same;
        c.edit(f);
        EXPECT_EQ(ScsApplyConnect(prefs, f, nullptr, changed), p);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(p->password, f.password);
        EXPECT_EQ(p->URL, f.url);
        EXPECT_EQ(prefs.Count(), 1);
    }
}

TEST(ScsConnect, AnUnnamedProjectIsNamedAfterItsUrlAndPath) {
    TSCSPrefs prefs(nullptr);
    TTargetPref trm(nullptr);
    TScsConnectFields f;
    f.url = L"file:///srv/repo";
    f.prjRoot = L"trunk";
    f.workspace = L"C:\\ws";
    bool changed = false;
    TSCSProjectPref* p = ScsApplyConnect(prefs, f, &trm, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(p->Caption(), L"file:///srv/repo/trunk");
    EXPECT_EQ(trm.lastSCSPrj, p);
    // The same values again find it, unchanged.
    EXPECT_EQ(ScsApplyConnect(prefs, f, &trm, changed), p);
    EXPECT_FALSE(changed);
    f.prjRoot.clear();
    EXPECT_EQ(ScsApplyConnect(prefs, f, &trm, changed)->Caption(), L"file:///srv/repo");
    EXPECT_EQ(prefs.Count(), 2);
    // Another last project of the target counts as a change.
    f.prjRoot = L"trunk";
    EXPECT_EQ(ScsApplyConnect(prefs, f, &trm, changed), p);
    EXPECT_TRUE(changed);
}

TEST(ScsConnect, EnginesGiveTheirLabelsButtonAndSuggestions) {
    TScsConnectFields f;
    f.url = L"  ";
    for (TSCSEngineType e : {scsSVN, scsTFS}) {
        f.engine = e;
        EXPECT_FALSE(ScsConnectEnabled(f)) << e;
    }
    for (TSCSEngineType e : {scsGIT, scsP4}) {
        f.engine = e;
        EXPECT_TRUE(ScsConnectEnabled(f)) << e;
    }
    f.engine = scsSVN;
    f.url = L"svn://x";
    EXPECT_TRUE(ScsConnectEnabled(f));
    EXPECT_EQ(std::wstring(ScsPasswordLabel(scsGIT)), L"E-Mail:");
    EXPECT_FALSE(ScsPasswordMasked(scsGIT));
    EXPECT_TRUE(ScsPasswordMasked(scsSVN));
    EXPECT_EQ(std::wstring(ScsUrlLabel(scsP4)), L"Depot URL:");
    EXPECT_EQ(std::wstring(ScsUrlLabel(scsSVN)), L"Repository URL:");

    TSCSPrefs prefs(nullptr);
    Add(prefs, L"a", scsSVN, L"svn://one", L"C:\\a");
    Add(prefs, L"b", scsGIT, L"git://two", L"C:\\b");
    Add(prefs, L"c", scsSVN, L"svn://one", L"");
    Add(prefs, L"d", scsSVN, L"", L"C:\\d");
    std::vector<std::wstring> urls, wss;
    ScsSuggestions(prefs, scsSVN, urls, wss);
    EXPECT_EQ(urls, std::vector<std::wstring>{L"svn://one"});
    EXPECT_EQ(wss, (std::vector<std::wstring>{L"C:\\a", L"C:\\d"}));
}

TEST(ScsConnect, AWorkspaceExistsOrIsMadeOneLevelDeep) {
    TTempDir dir;
    EXPECT_TRUE(ScsWorkspaceUsable(dir.path));
    EXPECT_TRUE(ScsWorkspaceUsable(dir.Sub(L"new")));
    EXPECT_TRUE(IsDir(dir.Sub(L"new")));
    EXPECT_FALSE(ScsWorkspaceUsable(dir.Sub(L"no") + kPathDelim + L"such"));
    EXPECT_FALSE(IsDir(dir.Sub(L"no")));
    EXPECT_FALSE(ScsWorkspaceUsable(L"  "));
}

// The working-copy search: ".svn" and ".git" folders (any case) name their folders; it goes no
// deeper than asked, never through a link (a loop would never end), and stops when told.
TEST(ScsConnect, TheWorkingCopySearchIsBoundedAndEndsWhenTold) {
    namespace fs = std::filesystem;
    TTempDir dir;
    const fs::path root(dir.path);
    for (const char* d : {"a/.svn", "a/sub/.GIT", "b/c/.git", "deep/1/2/3/.svn", "plain/x"})
        fs::create_directories(root / d);
    std::error_code ec;
    fs::create_directory_symlink(root, root / "b" / "loop", ec); // back up to the root
    TWorkingCopyScan how;
    how.maxDepth = 3;
    if (ec) {
        // No symbolic links here (Windows without the right): a folder the link test names one.
        fs::create_directories(root / "b" / "loop" / "x" / ".svn");
        how.isLink = [](const std::wstring& p) { return p.size() >= 4 && p.compare(p.size() - 4, 4, L"loop") == 0; };
    }
    std::size_t visited = 0;
    std::vector<std::wstring> found;
    for (const TFoundWorkingCopy& w : ScanForWorkingCopies(dir.path, how, &visited))
        found.push_back(w.folder.substr(dir.path.size()) + L":" + std::to_wstring(w.kind));
    for (std::wstring& f : found) std::replace(f.begin(), f.end(), L'\\', L'/');
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::wstring>{L"/a/sub:2", L"/a:1", L"/b/c:2"}));
    // deep/1/2/3 lies four levels down: left out; the link was not followed.
    EXPECT_LT(visited, 20u);
    how.maxDepth = 4;
    EXPECT_EQ(ScanForWorkingCopies(dir.path, how).size(), 4u);
    // At most so many folders, and a stop ends the walk at once.
    how.maxFolders = 1;
    EXPECT_TRUE(ScanForWorkingCopies(dir.path, how).empty()); // the root holds no working copy itself
    how.maxFolders = 200000;
    how.stop = [] { return true; };
    EXPECT_TRUE(ScanForWorkingCopies(dir.path, how, &visited).empty());
    EXPECT_EQ(visited, 0u);
    // A folder that cannot be listed is passed over.
    EXPECT_TRUE(ScanForWorkingCopies(dir.Sub(L"none"), TWorkingCopyScan{}).empty());
    EXPECT_EQ(FoundWorkspacesText(1), L"1 local workspace found.");
    EXPECT_EQ(FoundWorkspacesText(3), L"3 local workspaces found.");
}

TEST(ScsConnect, TheSaveWritesTheProjectsAndNothingElse) {
    TTempDir dir;
    const std::wstring file = dir.Sub(L"options.xml");
    {
        TPrefsRoot seed(file);
        ASSERT_TRUE(seed.Save());
    }
    TPrefsRoot root(file);
    ASSERT_TRUE(root.Load());
    TSCSProjectPref* p = Add(*root.scsPrj, L"Saved", scsGIT, L"git://srv/r", L"C:\\g");
    p->password = L"pw";
    // A change elsewhere in the tree stays unsaved.
    root.targets->AddKid()->FCaption = L"Unsaved target";
    ASSERT_TRUE(SaveSCSProjects(root, nullptr));
    TPrefsRoot back(file);
    ASSERT_TRUE(back.Load());
    auto* q = dynamic_cast<TSCSProjectPref*>(back.scsPrj->FindKid(L"Saved"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->URL, L"git://srv/r");
    EXPECT_EQ(q->password, L"pw");
    EXPECT_EQ(q->engine, scsGIT);
    EXPECT_EQ(back.targets->FindKid(L"Unsaved target"), nullptr);
    // The password is not in the file as it was typed.
    EXPECT_EQ(ReadText(file).find(L"\"pw\""), std::wstring::npos);
}

} // namespace qv
