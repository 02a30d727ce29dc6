// secretscan [--exclude DIR]... --secret TEXT [--secret TEXT]... PATH...
//     Looks through every file under the paths (symbolic links not followed) for each secret in
//     every coding of SecretScan.h. Programs, libraries and object files are passed over.
// secretscan --watch DIR [--watch DIR]... --secret TEXT... [--ready FILE]
//     Watches the folders until SIGTERM or SIGINT and searches each file written there when it
//     is closed, also one deleted right after; writes FILE once the watch is in place.
// Prints "file: coding" per hit. Exit 0 clean, 1 hits, 2 usage, 3 the watch could not start.
#include "tools/secretscan/SecretScan.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnStop(int) { gStop = 1; }
} // namespace

using namespace qv;

int main(int argc, char** argv) {
    std::vector<std::string> secrets, paths, excludes, watch;
    std::string ready;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 < argc && a == "--secret")
            secrets.push_back(argv[++i]);
        else if (i + 1 < argc && a == "--exclude")
            excludes.push_back(argv[++i]);
        else if (i + 1 < argc && a == "--watch")
            watch.push_back(argv[++i]);
        else if (i + 1 < argc && a == "--ready")
            ready = argv[++i];
        else
            paths.push_back(a);
    }
    if (secrets.empty() || (paths.empty() == watch.empty())) {
        std::fprintf(stderr,
                     "usage: secretscan [--exclude DIR]... --secret TEXT... PATH...\n"
                     "       secretscan --watch DIR... --secret TEXT... [--ready FILE]\n");
        return 2;
    }
    std::vector<TCoding> all;
    for (const auto& s : secrets)
        for (auto& c : SecretCodings(s)) all.push_back(std::move(c));
    std::vector<THit> hits;
    long files = 0;
    if (!watch.empty()) {
        std::signal(SIGTERM, OnStop);
        std::signal(SIGINT, OnStop);
        TWriteWatch w(all);
        std::string err;
        if (!w.Start(watch, err)) {
            std::fprintf(stderr, "secretscan: %s\n", err.c_str());
            return 3;
        }
        if (!ready.empty()) std::ofstream(ready) << "watching\n";
        while (!gStop) w.Poll(50);
        hits = w.Finish();
        files = w.Files();
    } else {
        hits = ScanTree(paths, excludes, all, files);
    }
    for (const auto& h : hits) std::printf("%s: %s\n", h.path.c_str(), h.coding.c_str());
    std::printf("secretscan: %ld files, %zu hits\n", files, hits.size());
    return hits.empty() ? 0 : 1;
}
