// The update check's setup download: a 200 MB setup fetched over HTTPS from the test web server,
// written to a private folder and hashed (SHA-256) as it comes, against Debian's curl -o then
// sha256sum of the same file from the same server in the same run (alternating, three rounds
// each; medians). Needs the web server of scripts/servers.sh and its env.sh. Goal: ours <= 1.0x.
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "api/UpdateCheck.h"
#include "foundation/TextCodec.h"

namespace fs = std::filesystem;
using namespace qv;

static std::string Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? v : "";
}

static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main() {
    const std::string host = Env("QV_HTTPS_HOST"), port = Env("QV_HTTPS_PORT"), dir = Env("QV_HTTPS_DIR"),
                      ca = Env("QV_SMTP_CA");
    if (host.empty() || port.empty() || dir.empty() || sodium_init() < 0) {
        std::fprintf(stderr, "the test web server is not set up: run scripts/servers.sh start, source its env.sh\n");
        return 2;
    }
    const std::string name = "bench-setup-" + std::to_string(std::random_device{}()) + ".exe";
    const fs::path served = fs::path(dir) / "files" / name;
    const fs::path tmp = fs::temp_directory_path() / ("qv_update_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(served.parent_path());
    fs::create_directories(tmp);
    TUpdateManifest m;
    {
        std::mt19937_64 rng(11);
        std::ofstream out(served, std::ios::binary);
        std::vector<uint64_t> block(1 << 16);
        crypto_hash_sha256_state h;
        crypto_hash_sha256_init(&h);
        for (int i = 0; i < 200 * 1024 * 1024 / int(block.size() * 8); ++i) {
            for (auto& x : block) x = rng();
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
            crypto_hash_sha256_update(&h, reinterpret_cast<const unsigned char*>(block.data()), block.size() * 8);
        }
        crypto_hash_sha256_final(&h, m.sha256.data());
        m.size = 200u * 1024 * 1024;
    }
    const std::string url = "https://" + host + ":" + port + "/files/" + name;
    m.url = DecodeUtf8(url);
    TUpdateSource src;
    src.caFile = DecodeUtf8(ca);
    std::vector<double> ours, peer;
    bool ok = true;
    for (int round = 0; round < 3 && ok; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        const TSetupDownload d = DownloadSetup(m, src, DecodeUtf8(tmp.string()), L"000000", nullptr);
        ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!d.ok) {
            std::fprintf(stderr, "download failed: %s\n", EncodeUtf8(d.error).c_str());
            ok = false;
        }
        std::error_code ec;
        fs::remove_all(fs::path(EncodeUtf8(d.file)).parent_path(), ec);
        const std::string cmd = "curl -s --cacert '" + ca + "' -o '" + (tmp / "peer.exe").string() + "' '" + url +
                                "' && sha256sum '" + (tmp / "peer.exe").string() + "' >/dev/null";
        t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "the peer failed: %s\n", cmd.c_str());
            ok = false;
        }
        peer.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        fs::remove(tmp / "peer.exe", ec);
    }
    std::error_code ec;
    fs::remove(served, ec);
    fs::remove_all(tmp, ec);
    if (!ok) return 1;
    const double a = Median(ours), b = Median(peer);
    std::printf("200 MB setup fetched and hashed: ours %.2f s, curl -o + sha256sum %.2f s, ratio %.2f (goal <= 1.00)\n",
                a, b, a / b);
    return 0;
}
