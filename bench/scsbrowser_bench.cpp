// The repository browser over a Subversion project of 10,000 tables (Windows; run under Wine
// with a display, Debian's svn reached through tools/unixclient), each figure beside its peer
// in the same run:
//  - both trees shown with their "Tables" folders open, after the repository's listing is in
//    (goal <= 0.3 s), against two system tree views filled with the same names and painted;
//  - one key typed in each tree's filter (goal <= 50 ms a key), against the system tree views
//    filled again with the matching names.
// bench_scsbrowser [--objects N] [--runs N]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assist/cache/DdlTools.h"
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsProject.h"
#include "scs/ScsUtils.h"
#include "scs/tests/ScsFakeDb.h"
#include "scs/win/ScsBrowserForm.h"
#include "scs/win/ScsWin.h"
#include "tools/pngshot/PngShot.h"

using namespace qv;
using Clock = std::chrono::steady_clock;

namespace {

// Takes the start first and the end second; swapped arguments would give a negative figure. The
// double keeps fractions, so 1,500 microseconds reads as 1.5.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Handles the messages already queued and returns at once when there are none, as PeekMessageW
// doesn't wait. GetMessageW here would block the bench on an empty queue.
void Pump() {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

// Puts the same client program at the path given, making its folder first and overwriting an
// earlier copy. The path comes back so that a caller can store it in the same statement.
std::wstring Copy(const std::wstring& to) {
    ForceDirs(ExtractFileDir(to));
    ::CopyFileW(WinPath(QV_UNIXCLIENT).c_str(), to.c_str(), FALSE);
    return to;
}

// The first element is the program and the rest are its arguments, so argv must not be empty. Zero
// means success; any other code is returned after the tool's output and error text are printed.
int Call(const std::vector<std::wstring>& argv) {
    TToolCommand t;
    t.program = argv[0];
    t.args.assign(argv.begin() + 1, argv.end());
    // 3,600,000 ms is one hour.
    t.timeoutMs = 3600000;
    const TToolResult r = RunToolCommand(t);
    if (r.code)
        std::fprintf(stderr, "%s failed: %s%s\n", EncodeUtf8(argv[0]).c_str(), r.outBytes.c_str(), r.errBytes.c_str());
    return r.code;
}

// The ratio is ours over the peer's: 200 ms against 100 ms prints 2.00x, and a peer time of zero
// prints 0.00 instead of dividing by it. OVER is only printed; it doesn't change the exit code of
// main.
void Report(const char* what, double ours, double peer, const char* peerName, double goalMs) {
    std::fprintf(stderr, "%-44s %9.1f ms   %-26s %9.1f ms   %5.2fx  (goal <= %.0f ms) %s\n", what, ours, peerName, peer,
                 peer > 0 ? ours / peer : 0.0, goalMs, ours <= goalMs ? "ok" : "OVER");
}

// The peer: two system tree views side by side, each a folder with the names below it.
struct TPeer {
    HWND top = nullptr, tv[2] = {};
    TPeer() {
        // STATIC is a system class, so no window class has to be registered. The trees are 420
        // wide at x = 0 and x = 425, so the second ends at 845, inside the 851 of this window.
        top = ::CreateWindowExW(0, L"STATIC", L"peer", WS_POPUP | WS_VISIBLE, 60, 60, 851, 696, nullptr, nullptr,
                                nullptr, nullptr);
        for (int i = 0; i < 2; ++i)
            tv[i] = ::CreateWindowExW(0, WC_TREEVIEWW, L"",
                                      WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, i * 425,
                                      0, 420, 696, top, nullptr, nullptr, nullptr);
    }
    // Destroying the parent destroys both tree views with it, as they are its child windows.
    ~TPeer() { ::DestroyWindow(top); }
    // Rebuilds both trees from nothing on every call: old items deleted, matching names inserted,
    // folder expanded, then everything painted before returning. A caller's timing therefore
    // covers all of that for two trees. An empty filter keeps every name.
    void Fill(const std::vector<std::wstring>& names, const std::wstring& filter) {
        // Redrawing is off while the items change, so the control doesn't repaint for each insert;
        // it comes back on after the expand.
        for (HWND t : tv) {
            ::SendMessageW(t, WM_SETREDRAW, FALSE, 0);
            ::SendMessageW(t, TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
            TVINSERTSTRUCTW ins{};
            ins.hParent = TVI_ROOT;
            ins.hInsertAfter = TVI_LAST;
            ins.item.mask = TVIF_TEXT;
            // The field is a non-const pointer, but an insert only reads the text, so casting away
            // const does no harm.
            ins.item.pszText = const_cast<wchar_t*>(L"Tables");
            auto folder = reinterpret_cast<HTREEITEM>(::SendMessageW(t, TVM_INSERTITEMW, 0, LPARAM(&ins)));
            // The one struct is reused: from here the items go under the folder, and TVI_LAST
            // keeps them in the order of the list without sorting.
            ins.hParent = folder;
            for (const std::wstring& n : names) {
                // A position of 0 means that the filter text doesn't occur in the name, so the
                // name is left out.
                if (!filter.empty() && PosIdentText(filter, n) == 0) continue;
                ins.item.pszText = const_cast<wchar_t*>(n.c_str());
                ::SendMessageW(t, TVM_INSERTITEMW, 0, LPARAM(&ins));
            }
            ::SendMessageW(t, TVM_EXPAND, TVE_EXPAND, LPARAM(folder));
            ::SendMessageW(t, WM_SETREDRAW, TRUE, 0);
        }
        ::RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
};

} // namespace

// Builds the repository and both listings once, then repeats the timed part, and reports at the
// end. Only a failure to create the repository or its trunk returns 1.
int main(int argc, char** argv) {
    int objects = 10000, runs = 3;
    // Options are read in pairs, and the bound i + 1 < argc makes sure a value follows. A last
    // option without its value is ignored, as is a pair with an unknown name.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--objects")) objects = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    }
    InstallScsWin();
    // The folder name is appended directly, so this path has to end with a separator.
    const std::wstring pf86 = ScsPlatform().programFilesX86();
    Copy(pf86 + L"Subversion\\bin\\svn.exe");
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    // GetTempPathW returns a path that ends with a backslash, so the name can follow directly.
    const std::wstring base = std::wstring(tmp) + L"qvscsbrowser-bench\\";
    // Clears what an earlier run left, as svnadmin create refuses a folder that already holds a
    // repository.
    DeleteTree(base);
    const std::wstring svnadmin = Copy(base + L"bin\\svnadmin.exe"), svn = Copy(base + L"bin\\svn.exe");
    if (Call({svnadmin, L"create", base + L"repo"})) return 1;
    TSCSPrefs prefs(nullptr);
    auto* pref = static_cast<TSCSProjectPref*>(prefs.AddKid());
    pref->FCaption = L"bench";
    pref->engine = scsSVN;
    // A file URL is written with forward slashes, so the Windows path goes through ToRepSeps
    // first.
    pref->URL = L"file:///" + ToRepSeps(base + L"repo");
    pref->rootPath = L"trunk";
    pref->wspDir = base + L"ws";
    // The project's rootPath names trunk, so it has to exist before the project is used. A mkdir
    // on a URL commits at once, which is why it carries a log message.
    if (Call({svn, L"mkdir", L"-q", L"-m", L"init", pref->URL + L"/trunk"})) return 1;

    auto db = std::make_shared<scstest::TFakeDbState>();
    const TDateTime d0 = SysSeams().nowLocal() - 1;
    std::vector<std::wstring> names;
    for (int i = 0; i < objects; ++i) {
        // Table 1234 becomes s4.t1234. The ten schemas share the tables evenly, 1,000 each for the
        // default 10,000.
        const std::wstring schema = L"s" + std::to_wstring(i % 10), table = L"t" + std::to_wstring(i);
        db->cat[L"benchdb"][schema].push_back({table, otTable, d0, d0});
        db->ddl[scstest::FakeKey(L"benchdb", schema, table)] =
            L"CREATE TABLE " + schema + L"." + table + L" (id int);\n";
        names.push_back(schema + L"." + table);
    }
    CmdLineMode = true;
    const auto s0 = Clock::now();
    auto prj = std::make_unique<TSCSProject>(std::make_unique<scstest::TFakeDb>(db), pref);
    // The order matters: the objects go from the database to the workspace, from there to the
    // repository, and only then are the trees rebuilt to show them.
    prj->DBtoWS(prj->CreateDBItems(L"benchdb", true, true), false, false);
    prj->WStoRP(L"benchdb");
    prj->RefreshTrees(rtRepo | rtDb | rtRebuild);
    // The listing of the repository's folders, done before the figures.
    if (TSCSRepTreeItem* root = prj->repo_obj_manager->Root()) root->FindByPath(L"trunk/benchdb/Tables", true, nullptr);
    // Opens the folder looked up just above. A path that isn't found is passed over here, and
    // shows later as a row count of 0 in the output of each run.
    if (TSCSRepTreeItem* root = prj->repo_obj_manager->Root())
        if (auto* t = static_cast<TSCSRepTreeItem*>(root->FindByPath(L"trunk/benchdb/Tables", false, nullptr)))
            t->Expand(false, nullptr);
    if (PSCSDBObjectManager tree = prj->DbTree(); tree && tree->GetRoot())
        tree->GetRoot()->FindByPath(L"benchdb/Tables", true, nullptr);
    if (PSCSDBObjectManager tree = prj->DbTree(); tree && tree->GetRoot())
        if (TSCSTreeItem* t = tree->GetRoot()->FindByPath(L"benchdb/Tables", false, nullptr)) t->Expand(false, nullptr);
    CmdLineMode = false;
    std::fprintf(stderr, "setup: %d objects written, committed and listed in %.1f s\n", objects,
                 Ms(s0, Clock::now()) / 1000);

    // The opening times keep their minimum, so they start high at 1e9; the key times keep their
    // maximum, so they start at 0.
    double open = 1e9, peerOpen = 1e9, key = 0, peerKey = 0, keySide[2] = {0, 0};
    int keys = 0;
    const std::wstring typed = L"t123";
    for (int run = 0; run < runs; ++run) {
        // The clock starts before the form exists, so building, showing, expanding and painting it
        // all count.
        const auto t0 = Clock::now();
        auto* f = new TfmSCSBrowser(nullptr);
        f->Show();
        PVirtualNode dbTables = f->FindDBNode(L"benchdb/Tables");
        if (dbTables) {
            f->tvDB->Model().Expand(dbTables);
            f->tvDB->ScrollIntoView(dbTables);
        }
        PVirtualNode repoTables = nullptr;
        TVirtualTree& rm = f->tvRepos->Model();
        // Walks the nodes created so far and stops at the first one whose path matches; repoTables
        // stays null if none does.
        for (PVirtualNode n = rm.GetFirstCreated(); n && !repoTables; n = rm.GetNextCreated(n))
            if (TSCSRepTreeItem* it = f->RepItemOfNode(n); it && EqualIdentText(it->Path(), L"trunk/benchdb/Tables"))
                repoTables = n;
        if (repoTables) {
            rm.Expand(repoTables);
            f->tvRepos->ScrollIntoView(repoTables); // its parents open too: its rows show
        }
        ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // RDW_UPDATENOW paints before RedrawWindow returns, so the painting is inside this figure.
        open = std::min(open, Ms(t0, Clock::now()));
        // Counted after the clock has been read, so it adds nothing to the time.
        const unsigned dbRows = dbTables ? f->tvDB->Model().ChildCount(dbTables) : 0,
                       repoRows = repoTables ? rm.ChildCount(repoTables) : 0;
        std::fprintf(stderr, "  run %d: %u database and %u repository rows under the folders\n", run + 1, dbRows,
                     repoRows);
        // Only the last run is captured, also outside the timing.
        if (run == runs - 1) SaveWindowPng(L"bench_scsbrowser.png", f->Handle());
        // One key at a time in each filter, as typed: the edit and its tree painted again.
        for (int side = 0; side < 2; ++side) {
            TEdit* edit = side ? f->edRepoFilter : f->edDBFilter;
            TVirtualStringTree* tv = side ? f->tvRepos : f->tvDB;
            // Sets the prefixes t, t1, t12 and t123 in turn, each timed on its own.
            for (std::size_t n = 1; n <= typed.size(); ++n) {
                const auto k0 = Clock::now();
                edit->SetText(typed.substr(0, n));
                ::RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                ::RedrawWindow(tv->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                const double ms = Ms(k0, Clock::now());
                key = std::max(key, ms);
                keySide[side] = std::max(keySide[side], ms);
                ++keys;
            }
            // Emptying the filter is neither timed nor counted as a key.
            edit->SetText(L"");
        }
        // Pump follows the close so that messages it leaves in the queue are handled before the
        // peer is timed.
        f->Close();
        Pump();

        // Its windows are made before the clock starts, so the peer's figures cover filling and
        // painting only.
        TPeer peer;
        const auto p0 = Clock::now();
        peer.Fill(names, L"");
        peerOpen = std::min(peerOpen, Ms(p0, Clock::now()));
        // With 10,000 names the four prefixes leave 10,000, 1,111, 111 and 11 of them: t123
        // matches itself and t1230 to t1239.
        for (std::size_t n = 1; n <= typed.size(); ++n) {
            const auto k0 = Clock::now();
            peer.Fill(names, typed.substr(0, n));
            peerKey = std::max(peerKey, Ms(k0, Clock::now()) / 2); // per tree, as the browser's keys
        }
        Pump();
    }
    std::fprintf(stderr,
                 "%d objects, best of %d runs; keys: the slowest of %d (database %.1f ms, repository %.1f ms)\n",
                 objects, runs, keys, keySide[0], keySide[1]);
    Report("both trees shown, folders open", open, peerOpen, "two system tree views", 300);
    Report("a filter key", key, peerKey, "system tree view refilled", 50);
    // The project goes before its workspace and repository are deleted, since Windows won't delete
    // a file that is still open without delete sharing.
    prj.reset();
    DeleteTree(base);
    return 0;
}
