// Files every host process of the user shares: the log, the usage history and the options
// file, written by eight processes at once, 200 updates each. Afterwards every log line and
// history entry is there once and whole, and the options file is one writer's whole last save;
// every read a writer made meanwhile parsed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "SpawnSelf.h"
#include "assist/list/HistoryUnit.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/MyPrefFile.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace {
namespace fs = std::filesystem;
constexpr int kWriters = 8, kUpdates = 200;

std::wstring W(const fs::path& p) { return p.wstring(); }
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
std::string Tag(int writer, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "p%d_%03d", writer, n);
    return buf;
}
// Long enough that a torn write or a half-replaced file shows.
std::wstring Payload(int writer, int n) {
    std::wstring s;
    for (int k = 0; k < 150; ++k) s += PrefUtf8Decode(Tag(writer, n)) + L";";
    return s;
}
std::wstring HistEntry(int writer, int n) {
    return THistoryList::EncodeStr(L"select " + PrefUtf8Decode(Tag(writer, n)) + L" from t", dbPostgre, L"");
}
} // namespace

namespace {
std::wstring ConnName(int writer, int n) { return L"conn " + PrefUtf8Decode(Tag(writer, n)); }
std::string SettingsText(int writer, int n) {
    std::string s;
    for (int k = 0; k < 150; ++k) s += Tag(writer, n) + "\n";
    return s;
}
bool IsSettingsText(const std::string& s) {
    int w = -1, n = -1;
    return std::sscanf(s.c_str(), "p%d_%d", &w, &n) == 2 && s == SettingsText(w, n);
}
} // namespace

// The child's part; runs only when started by the test below with its environment.
TEST(MultiProcessChild, DISABLED_SharedFiles) {
    const std::string dirText = Env("QV_CHILD_DIR");
    ASSERT_FALSE(dirText.empty());
    const int me = std::atoi(Env("QV_CHILD_INDEX").c_str());
    const fs::path dir(PrefUtf8Decode(dirText));
    UseSystemSeamsInChild();
    SetLogFileName(W(dir / "Quorvane.log"));
    // Start together, so the writers really overlap.
    std::ofstream(dir / ("ready" + std::to_string(me))).put('1');
    for (int wait = 0; wait < 3000; ++wait) {
        int ready = 0;
        for (int i = 0; i < kWriters; ++i) ready += fs::exists(dir / ("ready" + std::to_string(i)));
        if (ready == kWriters) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    THistoryList hist(W(dir / "Quorvane.qvh"), nullptr);
    hist.maxSize = 1024;
    const std::wstring opts = W(dir / "Quorvane.qvs");
    int failedSaves = 0, failedReads = 0, tornReads = 0, failedConns = 0, failedSettings = 0, tornSettings = 0;
    for (int n = 0; n < kUpdates; ++n) {
        LogFileAppend(L"writer " + PrefUtf8Decode(Tag(me, n)) + L" " + std::wstring(80, L'x'));
        hist.AddToHistory(HistEntry(me, n));
        if (n % 4 == 0) {
            // A rewrite of the whole file, racing with the others' appends and rewrites.
            const std::wstring key = THistoryList::TextOf(HistEntry(me, n));
            hist.Commit([&](THistoryList& fresh, std::wstring&) {
                for (int i = 0; i <= fresh.last(); ++i)
                    if (THistoryList::TextOf(fresh[i]->value) == key) fresh.SetCounter(i, 1);
                return true;
            });
        }
        if (n % 4 == 0) {
            // A stored connection added while the others add theirs: a read-change-write.
            TPrefsRoot root(W(dir / "conns.qvs"));
            auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
            c->FCaption = ConnName(me, n);
            if (!c->PrefSaveConnect(2)) ++failedConns;
        }
        // A settings file (key map, styles) replaced whole, and read back whole.
        if (!SaveFileWhole(W(dir / "keys.txt"), SettingsText(me, n)).empty()) ++failedSettings;
        std::string seenKeys = ReadFileBytes(dir / "keys.txt");
        for (int retry = 0; seenKeys.empty() && retry < 50; ++retry) { // an open that met the replace
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seenKeys = ReadFileBytes(dir / "keys.txt");
        }
        if (!IsSettingsText(seenKeys)) ++tornSettings;
        TMyPrefList mine;
        TMyPrefList* sec = mine.NewSection(L"[shared]");
        sec->SetInt("writer", me);
        sec->SetInt("n", n);
        sec->SetStr("payload", Payload(me, n));
        if (!mine.SaveToFile(opts)) ++failedSaves;
        TMyPrefList seen;
        if (!seen.LoadFromFile(opts)) {
            ++failedReads;
        } else if (const TMyPrefList& s = TMyPrefList::Of(seen.GetList(L"[shared]"));
                   s.GetStr("payload", L"") != Payload(s.GetInt("writer", -1), s.GetInt("n", -1))) {
            ++tornReads;
        }
    }
    EXPECT_EQ(failedSaves, 0);
    EXPECT_EQ(failedReads, 0) << "a reader found no options file while another process replaced it";
    EXPECT_EQ(tornReads, 0);
    EXPECT_EQ(failedConns, 0);
    EXPECT_EQ(failedSettings, 0);
    EXPECT_EQ(tornSettings, 0) << "a reader saw a settings file half replaced";
}

TEST(MultiProcess, EightWritersKeepEveryUpdateOfTheSharedFiles) {
    const fs::path dir = fs::temp_directory_path() / ("qv_multiproc_" + std::to_string(std::rand()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<int> codes = RunSelfChildren(kWriters, "MultiProcessChild.DISABLED_SharedFiles", "shared",
                                                   PrefUtf8Encode(dir.wstring()), 300);
    for (int i = 0; i < kWriters; ++i) EXPECT_EQ(codes[i], 0) << "writer " << i;

    // The log: every line once, whole, each writer's lines in its order.
    std::istringstream log(ReadFileBytes(dir / "Quorvane.log"));
    std::string line;
    std::vector<int> next(kWriters, 0);
    int lines = 0, bad = 0;
    while (std::getline(log, line)) {
        int w = -1, n = -1;
        const bool whole = std::sscanf(line.c_str(), "writer p%d_%d", &w, &n) == 2 && w >= 0 && w < kWriters &&
                           line == "writer " + Tag(w, n) + " " + std::string(80, 'x') + "\r";
        if (!whole || n != next[w]++) ++bad;
        ++lines;
    }
    EXPECT_EQ(lines, kWriters * kUpdates);
    EXPECT_EQ(bad, 0) << "torn, mixed or reordered log lines";

    // The history: every entry once, the counters the rewrites set kept.
    THistoryList hist(W(dir / "Quorvane.qvh"), nullptr);
    hist.maxSize = 1024;
    ASSERT_TRUE(hist.Load());
    std::map<std::wstring, int> entries;
    for (int i = 0; i <= hist.last(); ++i) entries[THistoryList::TextOf(hist[i]->value)] = hist.GetCounter(i);
    EXPECT_EQ(hist.last() + 1, kWriters * kUpdates);
    int missing = 0, lostCounters = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kUpdates; ++n) {
            auto it = entries.find(THistoryList::TextOf(HistEntry(w, n)));
            if (it == entries.end())
                ++missing;
            else if (it->second != (n % 4 == 0 ? 1 : 0))
                ++lostCounters;
        }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(lostCounters, 0);

    // The options file: the last save of the writer that saved last, whole.
    TMyPrefList file;
    ASSERT_TRUE(file.LoadFromFile(W(dir / "Quorvane.qvs")));
    const TMyPrefList& opts = TMyPrefList::Of(file.GetList(L"[shared]"));
    const int w = opts.GetInt("writer", -1);
    EXPECT_TRUE(w >= 0 && w < kWriters);
    EXPECT_EQ(opts.GetInt("n", -1), kUpdates - 1);
    EXPECT_EQ(opts.GetStr("payload", L""), Payload(w, kUpdates - 1));

    // The stored connections: every one that any writer added.
    TPrefsRoot conns(W(dir / "conns.qvs"));
    ASSERT_TRUE(conns.Load());
    std::map<std::wstring, int> stored;
    for (int i = 0; i < conns.conns->Count(); ++i) ++stored[conns.conns->Kid(i)->Caption()];
    int lostConns = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kUpdates; n += 4) lostConns += stored[ConnName(w, n)] != 1;
    EXPECT_EQ(lostConns, 0) << "connections stored by one process were lost by another's save";
    EXPECT_EQ(conns.conns->Count(), kWriters * kUpdates / 4);
    EXPECT_TRUE(IsSettingsText(ReadFileBytes(dir / "keys.txt")));

    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".tmp") << "a temporary file was left: " << e.path();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace qv
