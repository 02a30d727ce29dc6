// The document manager's saves against their peers, in one run:
//   1. a periodic save of 100 changed 100 KB tabs with 1,000 documents in the index, against
//      `git commit -a` of the same 100 changed files;
//   2. eight processes saving their tabs 100 times each at once, against the same 800 saves in
//      one process (the index's lock is the only thing they share);
//   3. the preview's compare of two 64 KB revisions (both read, merged line by line), against
//      GNU diff of the same two texts.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "docmng/DocLists.h"
#include "docmng/DocManager.h"
#include "docmng/tests/DocFakes.h"
#include "foundation/TextCodec.h"

namespace fs = std::filesystem;
using namespace qv;

namespace {

// Seconds from a clock that never steps back; its zero point is arbitrary, so only the difference
// of two readings means anything.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Managers given the same dir share one history folder, one index file and one lock file; that is
// how the eight processes below meet. The pid and app name tell them apart.
TDocManagerEnv Env(const fs::path& dir, uint32_t pid, const std::wstring& app) {
    TDocManagerEnv e;
    e.historyDir = DecodeUtf8((dir / "History").string()) + L"/";
    e.indexFile = DecodeUtf8((dir / "qvDocMng.xml").string());
    e.appName = app;
    e.pid = pid;
    e.lock = std::make_unique<test::TFlockLock>((dir / "lock").string());
    // A made-up tick count, 1,000 further on at each reading (1001, 2001, ...), so it does not
    // depend on how fast the saves run. Being static it is common to all managers of a process,
    // and a forked child goes on with its own copy.
    static uint32_t tick = 1;
    e.tick = [] { return tick += 1000; };
    e.localTime = [] {
        std::time_t t = std::time(nullptr);
        std::tm lt{};
        localtime_r(&t, &lt);
        return lt;
    };
    return e;
}

// Whole lines only, and always shorter than size: Text(0, 0, 100000) repeats a line of 47
// characters 2,127 times, which gives 99,969. The round stands in every line, so two rounds of one
// document differ from top to bottom.
std::wstring Text(int doc, int round, size_t size) {
    std::wstring t;
    t.reserve(size);
    const std::wstring line =
        L"select col" + std::to_wstring(doc) + L", round" + std::to_wstring(round) + L" from orders where id = 42;\n";
    while (t.size() + line.size() < size) t += line;
    return t;
}

// Blocks until the command ends, so a timing around it includes starting the shell.
int Run(const char* cmd) { return std::system(cmd); }

} // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("qv_docbench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "repo");
    // 1. One periodic save.
    {
        TDocManagerOptions opt;
        opt.storeStates = 0; // every changed text is a new revision
        test::TFakeHost host;
        for (int d = 0; d < 100; ++d)
            host.Add(DecodeUtf8((dir / "repo" / ("doc" + std::to_string(d) + ".sql")).string()), Text(d, 0, 100000),
                     false);
        TDocumentManager m(host, opt, Env(dir, 1, L"bench"));
        // 900 documents closed earlier beside the 100 open ones.
        m.Index().OpenIndex();
        // These go in before the first save, so the timed one already works on an index of 900 +
        // 100 documents.
        for (int d = 0; d < 900; ++d) {
            pugi::xml_node n = m.Index().RootNode().append_child("document");
            SetAttr(n, "file", L"C:\\old\\closed" + std::to_wstring(d) + L".sql");
            SetAttr(n, "opened", L"0");
        }
        m.Index().CloseIndex();
        // Not timed: it stores the first texts, as the first git commit does for the peer.
        m.Save(dsvBackup, false);
        for (int d = 0; d < 100; ++d) host.docs[size_t(d)]->tab->text = Text(d, 1, 100000);
        const double t0 = Now();
        m.Save(dsvBackup, false);
        const double ours = Now() - t0;
        // The peer: the same files in git, changed the same way.
        for (int d = 0; d < 100; ++d)
            std::ofstream(dir / "repo" / ("doc" + std::to_string(d) + ".sql")) << EncodeUtf8(Text(d, 0, 100000));
        // Each command gets a shell of its own, so the change of folder has to be repeated in
        // front of every one.
        const std::string git = "cd " + (dir / "repo").string() + " && ";
        Run((git + "git init -q && git add . && git -c user.name=b -c user.email=b@b commit -qm a").c_str());
        // Rewritten before the clock starts; each stream closes at the end of its statement, so
        // git finds complete files.
        for (int d = 0; d < 100; ++d)
            std::ofstream(dir / "repo" / ("doc" + std::to_string(d) + ".sql")) << EncodeUtf8(Text(d, 1, 100000));
        const double g0 = Now();
        Run((git + "git -c user.name=b -c user.email=b@b commit -qam b").c_str());
        const double peer = Now() - g0;
        std::printf(
            "periodic save, 100 changed 100 KB tabs, 1,000 in the index: %.3f s; git commit -a: %.3f s; "
            "ratio %.2f (goal <= 1)\n",
            ours, peer, ours / peer);
    }
    // 2. Eight processes at once against one.
    auto saves = [&](int procs, int each, const fs::path& d) {
        fs::create_directories(d);
        // Taken before the first fork: starting the processes and building their managers counts
        // in both runs.
        const double t0 = Now();
        for (int p = 0; p < procs; ++p)
            if (::fork() == 0) {
                // The child does all its work inside this branch and leaves through _exit, so it
                // never goes on with the parent's loop to fork children of its own.
                test::TFakeHost host;
                for (int k = 0; k < 5; ++k)
                    host.Add(L"~p" + std::to_wstring(p) + L"_" + std::to_wstring(k) + L".sql", L"", false);
                TDocumentManager m(host, {}, Env(d, uint32_t(100 + p), L"host" + std::to_wstring(p)));
                for (int r = 0; r < each; ++r) {
                    // The round number changes all five texts before each save, so no save finds
                    // its tabs unchanged.
                    for (int k = 0; k < 5; ++k) host.docs[size_t(k)]->tab->text = Text(k, r, 2000);
                    m.Save(dsvBackup, false);
                }
                ::_exit(0);
            }
        // One wait per child, in whatever order they end; the time runs until the slowest is done.
        for (int p = 0; p < procs; ++p) ::wait(nullptr);
        return Now() - t0;
    };
    // Both make 800 saves of five tabs, one after the other and in separate folders, so the second
    // starts with an index of its own.
    const double eight = saves(8, 100, dir / "eight"), one = saves(1, 800, dir / "one");
    std::printf("800 saves by eight processes at once: %.3f s; by one process: %.3f s; ratio %.2f (goal <= 1.3)\n",
                eight, one, eight / one);
    // 3. Two 64 KB revisions compared, one line in ten changed.
    {
        std::wstring a, b;
        // 32,000 characters are 64 KB at two bytes each. Only the length of a ends the loop; b
        // comes out at a different length because its replaced lines (3, 13, 23, ...) are not as
        // long as the originals.
        for (int i = 0; a.size() < 32000; ++i) {
            const std::wstring line = L"select col" + std::to_wstring(i) + L", total from orders where id = " +
                                      std::to_wstring(i * 7) + L";\r\n";
            a += line;
            b += i % 10 == 3 ? L"update orders set total = 0 where id = " + std::to_wstring(i) + L";\r\n" : line;
        }
        const std::wstring ra = DecodeUtf8((dir / "a.sql").string()), rb = DecodeUtf8((dir / "b.sql").string());
        WriteRevisionFile(ra, a);
        WriteRevisionFile(rb, b);
        std::ofstream(dir / "a.txt") << EncodeUtf8(a);
        std::ofstream(dir / "b.txt") << EncodeUtf8(b);
        constexpr int kRounds = 20;
        // Adds up over all rounds, hence the division by kRounds when printed.
        size_t marked = 0;
        const double t0 = Now();
        for (int r = 0; r < kRounds; ++r) {
            std::wstring x, y;
            ReadRevisionFile(ra, x, 65536);
            ReadRevisionFile(rb, y, 65536);
            for (const TMergedLine& l : MergeLines(SplitDocLines(x), SplitDocLines(y))) marked += l.mark != 0;
        }
        const double ours = (Now() - t0) / kRounds;
        const std::string cmd = "diff " + (dir / "a.txt").string() + " " + (dir / "b.txt").string() + " > /dev/null";
        const double d0 = Now();
        for (int r = 0; r < kRounds; ++r) Run(cmd.c_str());
        const double peer = (Now() - d0) / kRounds;
        std::printf(
            "compare of two 64 KB revisions (%zu lines marked): %.4f s; GNU diff: %.4f s; ratio %.2f (goal <= 1)\n",
            marked / kRounds, ours, peer, ours / peer);
    }
    fs::remove_all(dir);
    return 0;
}
