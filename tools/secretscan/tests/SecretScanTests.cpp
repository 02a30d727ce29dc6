// The secrets check: a planted secret is found in each coding, in a file tree and in files the
// watch sees written and deleted at once; programs, excluded folders and files outside the
// watched folders are not reported. The planted secret is none of the test run's own, so the
// run's own watch over the temporary folder does not report these files.
#include "tools/secretscan/SecretScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qv {

namespace {
namespace fs = std::filesystem;

const std::string kSecret = "Zq7#pl}ant=d";

fs::path FreshDir(const std::string& name) {
    const fs::path d = fs::path(testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << "head " << bytes << " tail";
}

std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

} // namespace

TEST(SecretScan, FindsEachCodingInATreeAndPassesOverProgramsAndExcludedFolders) {
    struct TCase {
        const char* file;
        std::string bytes;
        const char* coding;
    };
    const TCase cases[] = {
        {"plain.log", kSecret, "UTF-8"},
        {"wide.ini", Utf16(kSecret), "UTF-16LE"},
        {"hex.xml", "5A713723706C7D616E743D64", "hex of UTF-8"},
        {"hexw.xml", "5a0071003700230070006c007d0061006e0074003d006400", "hex of UTF-16LE (lower case)"},
        {"b64.txt", "WnE3I3BsfWFudD1k", "Base64 of UTF-8"},
        {"b64w.txt", "WgBxADcAIwBwAGwAfQBhAG4AdAA9AGQA", "Base64 of UTF-16LE"},
        {"url.txt", "Zq7%23pl%7Dant%3Dd", "percent-encoded"},
        {"conn.txt", "PWD={Zq7#pl}}ant=d};", "brace-quoted"},
    };
    const fs::path root = FreshDir("qv-scan-tree");
    for (const TCase& c : cases) Write(root / "run" / c.file, c.bytes);
    Write(root / "run" / "clean.log", "Zq7#pl}ant=");
    const std::string elf =
        "\x7f"
        "ELF";
    std::ofstream(root / "run" / "prog", std::ios::binary) << elf << kSecret;
    Write(root / "run" / "servers" / "data.bin", kSecret);

    long files = 0;
    const auto hits =
        ScanTree({(root / "run").string()}, {(root / "run" / "servers").string()}, SecretCodings(kSecret), files);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        const THit want{(root / "run" / c.file).string(), c.coding};
        EXPECT_NE(std::find(hits.begin(), hits.end(), want), hits.end());
    }
    for (const auto& h : hits) {
        SCOPED_TRACE(h.path);
        EXPECT_EQ(h.path.find("clean.log"), std::string::npos);
        EXPECT_EQ(h.path.find("prog"), std::string::npos);
        EXPECT_EQ(h.path.find("servers"), std::string::npos);
    }
    EXPECT_EQ(files, long(std::size(cases)) + 2);
    fs::remove_all(root);
}

TEST(SecretScan, WatchSeesFilesDeletedRightAfterTheyWereWritten) {
    const fs::path root = FreshDir("qv-scan-watch");
    const fs::path watched = root / "tmp", outside = root / "elsewhere";
    TWriteWatch w(SecretCodings(kSecret));
    std::string err;
    ASSERT_TRUE(w.Start({watched.string()}, err)) << err;

    // Written and deleted before the watch reads anything, one of them in a folder made later.
    Write(watched / "a.tmp", kSecret);
    fs::remove(watched / "a.tmp");
    Write(watched / "sub" / "b.tmp", Utf16(kSecret));
    fs::remove_all(watched / "sub");
    Write(watched / "clean.tmp", "nothing here");
    fs::remove(watched / "clean.tmp");
    Write(outside / "c.tmp", kSecret);

    const auto hits = w.Finish();
    const fs::path canon = fs::canonical(watched);
    const std::vector<THit> want = {
        {(canon / "a.tmp").string(), "UTF-8"},
        {(canon / "sub" / "b.tmp").string(), "UTF-16LE"},
    };
    for (const auto& h : want) {
        SCOPED_TRACE(h.path);
        EXPECT_NE(std::find(hits.begin(), hits.end(), h), hits.end());
    }
    EXPECT_EQ(hits.size(), want.size());
    EXPECT_EQ(w.Files(), 3);
    fs::remove_all(root);
}

} // namespace qv
