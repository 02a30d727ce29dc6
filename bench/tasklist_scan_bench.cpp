// One task-list file pass over 10,000 generated SQL files (one in ten with tasks, one in a
// hundred with a bookmark) in 100 folders: the first pass parses everything; the next finds
// nothing changed and parses nothing; the peer is reading every file's bytes once. Five runs;
// p50 and p99 of each, and the first pass's ratio to the peer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "aids/tasklist/TaskFiles.h"
#include "aids/tasklist/TaskScan.h"
#include "foundation/MyFileIO.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Files go to folders by i % kFolders, so each folder holds 100 of them.
constexpr int kFiles = 10000, kFolders = 100;

// Nearest-rank percentile over a sorted copy, so the caller's vector keeps its run order. With
// five runs, p 0.5 gives index size_t(0.5 * 4 + 0.5) = 2, the median, and p 0.99 gives
// size_t(4.46) = 4, the slowest run. The vector must not be empty, since size() - 1 would wrap
// around.
double Pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

double Ms(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

} // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / "qv-tasklist-bench";
    // A run that stopped early leaves its tree behind; clearing it keeps old files and old results
    // out of the counts.
    fs::remove_all(root);
    fs::create_directories(root / "store");
    for (int i = 0; i < kFiles; ++i) {
        const fs::path dir = root / "src" / ("f" + std::to_string(i % kFolders));
        // The first 100 values of i name each folder once, so every folder exists before a file is
        // opened in it.
        if (i < kFolders) fs::create_directories(dir);
        std::ofstream out(dir / ("s" + std::to_string(i) + ".sql"), std::ios::binary);
        for (int l = 0; l < 40; ++l) out << "select a, b, c from t" << l << " where x = " << i << "; -- plain\n";
        // Multiples of 100 are also multiples of 10, so each file with a bookmark holds the two
        // task comments as well.
        if (i % 10 == 0) out << "-- TODO: check the plan of query " << i << "\n/* BUG: wrong totals */\n";
        if (i % 100 == 0) out << "-- [BOOKMARK:4]\nselect 1;\n";
    }
    const std::wstring dir = TaskFsText(root / "store") + L"/";
    {
        // The unnamed stream is destroyed at the end of the statement, which closes the settings
        // file before a store opens the folder.
        std::ofstream(root / "store" / "Quorvane.tl")
            << "<qv_task_list><settings><files subfolders=\"1\" filter=\"*.sql\"><folder>" << (root / "src").string()
            << "</folder></files></settings><files/><objects/></qv_task_list>";
    }
    std::vector<double> first, again, peer;
    int parsed = 0;
    for (int run = 0; run < 5; ++run) {
        // the store keeps its settings; the found items and the index start empty
        {
            TTaskStore s(TTaskStore::tmWrite, dir);
            ClearTaskSection(s, "files");
            s.Save();
        }
        // Both passes of a run share this index: the first fills it, and the second relies on it
        // to recognise unchanged files.
        TFileIndex idx;
        // The timed span covers reading the settings and, because the block closes before Ms is
        // called, destroying the pass too.
        auto t0 = std::chrono::steady_clock::now();
        {
            TScanSettings s;
            ReadScanSettings(s, dir);
            TTaskFilePass p(s, idx, dir, {}, {});
            p.Run();
            parsed = p.Parsed();
        }
        first.push_back(Ms(t0));
        t0 = std::chrono::steady_clock::now();
        {
            TScanSettings s;
            ReadScanSettings(s, dir);
            TTaskFilePass p(s, idx, dir, {}, {});
            p.Run();
            if (p.Parsed() != 0) std::printf("unexpected: %d files parsed again\n", p.Parsed());
        }
        again.push_back(Ms(t0));
        t0 = std::chrono::steady_clock::now();
        size_t bytes = 0;
        // Only src is walked, so the store's own file is not counted in the peer's reading.
        for (const auto& e : fs::recursive_directory_iterator(root / "src"))
            if (e.is_regular_file()) {
                std::string b;
                LoadFileBytes(TaskFsText(e.path()), b);
                bytes += b.size();
            }
        peer.push_back(Ms(t0));
        if (bytes == 0) std::printf("no bytes read\n");
    }
    TTaskStore s(TTaskStore::tmRead, dir);
    // Each run empties the files section first, so this counts the items of the last run alone.
    int elems = 0;
    for (pugi::xml_node e = s.Root().child("files").first_child(); e; e = e.next_sibling()) ++elems;
    std::printf("tasklist scan of %d files (%d parsed, %d with items)\n", kFiles, parsed, elems);
    std::printf("  first pass      p50 %8.1f ms  p99 %8.1f ms\n", Pct(first, 0.5), Pct(first, 0.99));
    std::printf("  unchanged pass  p50 %8.1f ms  p99 %8.1f ms\n", Pct(again, 0.5), Pct(again, 0.99));
    std::printf("  peer: read all  p50 %8.1f ms  p99 %8.1f ms\n", Pct(peer, 0.5), Pct(peer, 0.99));
    std::printf("  ratio first/peer %.2f, unchanged/peer %.2f\n", Pct(first, 0.5) / Pct(peer, 0.5),
                Pct(again, 0.5) / Pct(peer, 0.5));
    fs::remove_all(root);
    return 0;
}
