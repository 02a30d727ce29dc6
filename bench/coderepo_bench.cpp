// Code repository: a full index of 100,000 generated routines through the refresh (its new objects
// indexed on the machine's cores, at most 8; --threads 2 for a machine of two), one changed
// object written, the top 100 hits of a word and a fully ranked search of it (rank() in our
// engine build), each with the engine's own bulk insert or a plain LIKE scan of the same code as
// the peer in the same run. Goals: index <= 5 s, one object <= 10 ms, top 100 <= 5 ms p99,
// ranked <= 20 ms p99. The index's figure is what the user waits for: the refresh's return, not
// the copy of its log back into the file that runs after it.
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/RepoSearch.h"
#include "aids/coderepo/RepoShards.h"
#include "foundation/TextCodec.h"

using namespace qv;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The process's CPU time in ms: on a loaded machine it tells the work from the waiting.
double CpuMs() { return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC; }

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

std::string LoadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string a;
    std::getline(f, a);
    return a;
}

// 100,000 routines in 100 schemas, code of about 40 words from a vocabulary of 3,000 names.
struct TGenCatalogue final : IRepoCatalogue {
    std::vector<std::wstring> vocab;
    int perSchema = 1000, schemas = 100;
    double time = 46000;
    TGenCatalogue() {
        for (int i = 0; i < 3000; ++i) vocab.push_back(L"col_" + std::to_wstring(i * 7919 % 10007));
    }
    TDbType DbType() const override { return dbPostgre; }
    std::wstring ServerName() const override { return L"bench"; }
    bool Init() override { return true; }
    int InitCount() const override { return 1; }
    std::vector<std::wstring> Databases() override { return {L"db"}; }
    std::vector<std::wstring> Schemas(const std::wstring&) override {
        std::vector<std::wstring> s;
        for (int i = 0; i < schemas; ++i) s.push_back(L"s" + std::to_wstring(i));
        return s;
    }
    size_t ObjectCount(const std::wstring&, const std::wstring&) override { return size_t(perSchema); }
    std::vector<TRepoObjectRow> Objects(const std::wstring&, const std::wstring& sch) override {
        std::vector<TRepoObjectRow> rows;
        for (int i = 0; i < perSchema; ++i) rows.push_back({sch + L"_p" + std::to_wstring(i), otFunc, time});
        return rows;
    }
    std::wstring Code(const std::wstring& name) const {
        unsigned seed = 2166136261u;
        for (wchar_t c : name) seed = (seed ^ unsigned(c)) * 16777619u;
        // Appended in place: the catalogue's cost is not what the bench measures.
        std::wstring code;
        code.reserve(512);
        code.append(L"create function ").append(name).append(L"() returns int as $$ select ");
        for (int w = 0; w < 40; ++w) {
            seed = seed * 1103515245u + 12345u;
            code.append(vocab[(seed >> 8) % vocab.size()]).append(w % 8 == 7 ? L" from t where " : L", ");
        }
        return code.append(L"1 $$");
    }
    std::wstring ObjectDDL(const std::wstring&, const std::wstring&, const TRepoObjectRow& o) override {
        return Code(o.name);
    }
};

} // namespace

// Usage: bench_coderepo [index] [--threads N]. With "index" only the index is timed (for a
// profiler); --threads sets the threads that index the new objects (1: the refresh alone; by
// default the machine's cores, at most 8).
int main(int argc, char** argv) {
    bool indexOnly = false;
    TRepoFillOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "index") {
            indexOnly = true;
        } else if (a == "--threads" && i + 1 < argc) {
            options.threads = std::atoi(argv[++i]);
        } else {
            std::printf("usage: bench_coderepo [index] [--threads N]\n");
            return 2;
        }
    }
    const auto dir = std::filesystem::temp_directory_path() / "qv_coderepo_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (LoadSqliteLibrary(DecodeUtf8(QV_SQLITE_ENGINE)) != 0) {
        std::printf("engine not loaded\n");
        return 1;
    }
    std::printf("load average: %s\n", LoadAverage().c_str());
    TGenCatalogue cat;

    // Index: the refresh into a new file, against the engine inserting the same rows in one
    // transaction (no key lookups, no per-object commits).
    const std::wstring file = (dir / "qvCodeRepo.db").wstring();
    auto t0 = Clock::now();
    const double c0 = CpuMs();
    if (!OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file, false)) return 1;
    TSQLiteDatabase& db = *CodeRepository();
    const TRepoFillResult r = FillCodeRepository(db, cat, nullptr, options);
    const auto indexEnd = Clock::now();
    const double indexMs = Ms(t0, indexEnd), indexCpu = CpuMs() - c0;
    const int threads = options.threads > 0 ? options.threads : RepoIndexThreads();
    std::printf("indexing threads: %d (the machine has %u cores)\n", std::min(threads, kMaxRepoShards),
                std::thread::hardware_concurrency());
    if (indexOnly) {
        std::printf("index %d objects: %.0f ms, CPU %.0f ms\n", r.indexed, indexMs, indexCpu);
        CloseCodeRepository();
        return 0;
    }
    // One changed object written (lookup, code, update, commit), 101 different objects, right
    // after the index, while its log is copied back into the file on a thread of its own.
    std::vector<double> one, oneCpu;
    for (int i = 0; i < 101; ++i) {
        const std::wstring name = L"s" + std::to_wstring(i % 100) + L"_p" + std::to_wstring(i);
        const std::string key =
            EncodeUtf8(CodeRepoObjectKey(dbPostgre, L"bench", L"db", L"s" + std::to_wstring(i % 100), otFunc, name));
        TRepoFillResult w;
        auto a = Clock::now();
        const double ca = CpuMs();
        StoreRepoObjects(
            db, {{key, EncodeUtf8(CodeRepoTimeText(46000)), EncodeUtf8(cat.Code(name) + L" -- changed"), false}}, w);
        one.push_back(Ms(a, Clock::now()));
        oneCpu.push_back(CpuMs() - ca);
    }
    std::printf("one changed object written: p50 %.2f ms, p99 %.2f ms (goal <= 10); CPU p50 %.2f ms, p99 %.2f ms\n",
                Percentile(one, 0.5), Percentile(one, 0.99), Percentile(oneCpu, 0.5), Percentile(oneCpu, 0.99));
    // Nobody waits for the copy, but it ends before the peer and the searches are timed.
    WaitForRepoLogCopy();
    std::printf("the index's log copied back into the file in the background: done %.0f ms after the index\n",
                Ms(indexEnd, Clock::now()));
    // A whole refresh that finds one change among the 100,000 follows the peer.
    {
        TSQLiteDatabase peer((dir / "peer.db").string());
        peer.GetTable("PRAGMA journal_mode=OFF");
        peer.ExecSQL(kCodeRepoCreateSql);
        auto p0 = Clock::now();
        const double pc0 = CpuMs();
        peer.BeginTransaction();
        for (int s = 0; s < cat.schemas; ++s)
            for (const auto& o : cat.Objects(L"db", L"s" + std::to_wstring(s)))
                peer.ExecSQL("INSERT INTO QV_CODE_DUMP(OBJTIME, OBJCODE, OBJNAME) VALUES(?, ?, ?)",
                             {"x", EncodeUtf8(cat.Code(o.name)), EncodeUtf8(o.name)});
        peer.Commit();
        const double peerMs = Ms(p0, Clock::now()), peerCpu = CpuMs() - pc0;
        // What the refresh's merge into one segment costs of its time, on the peer's index.
        auto m0 = Clock::now();
        const double mc0 = CpuMs();
        peer.ExecSQL("INSERT INTO QV_CODE_DUMP(QV_CODE_DUMP) VALUES('optimize')");
        std::printf("merging an index of %d objects into one segment: %.0f ms, CPU %.0f ms\n", r.indexed,
                    Ms(m0, Clock::now()), CpuMs() - mc0);
        std::printf(
            "index %d objects: %.0f ms, CPU %.0f ms (goal <= 5000); engine bulk insert %.0f ms, CPU %.0f ms; "
            "ratio %.2f, CPU ratio %.2f\n",
            r.indexed, indexMs, indexCpu, peerMs, peerCpu, indexMs / peerMs, indexCpu / peerCpu);
    }

    {
        struct TOneChange final : IRepoCatalogue {
            TGenCatalogue& base;
            explicit TOneChange(TGenCatalogue& b) : base(b) {}
            TDbType DbType() const override { return base.DbType(); }
            std::wstring ServerName() const override { return base.ServerName(); }
            bool Init() override { return true; }
            int InitCount() const override { return 1; }
            std::vector<std::wstring> Databases() override { return base.Databases(); }
            std::vector<std::wstring> Schemas(const std::wstring& d) override { return base.Schemas(d); }
            size_t ObjectCount(const std::wstring& d, const std::wstring& s) override { return base.ObjectCount(d, s); }
            std::vector<TRepoObjectRow> Objects(const std::wstring& d, const std::wstring& s) override {
                auto rows = base.Objects(d, s);
                for (auto& o : rows) o.time = 46000;
                if (s == L"s7") rows[3].time = 46001;
                return rows;
            }
            std::wstring ObjectDDL(const std::wstring& d, const std::wstring& s, const TRepoObjectRow& o) override {
                return base.ObjectDDL(d, s, o);
            }
        } oneChange(cat);
        auto a = Clock::now();
        const TRepoFillResult u = FillCodeRepository(db, oneChange, nullptr);
        std::printf("refresh finding %d change among %d objects: %.0f ms (reads every key and time once)\n", u.updated,
                    u.indexed, Ms(a, Clock::now()));
    }

    // Searches of one word held by about 1,300 objects, on a connection of its own as the
    // threads have; the peer: LIKE over the same code in a plain table.
    const std::string word = EncodeUtf8(cat.vocab[17]);
    // The first ranked search of a new connection (what a pane's first search costs, its page
    // cache empty), on five connections one after the other.
    std::vector<double> first, firstCpu;
    for (int i = 0; i < 5; ++i) {
        auto fresh = OpenSearchConnection(CodeRepositoryFile());
        auto a = Clock::now();
        const double ca = CpuMs();
        auto rt = fresh->GetTable(kContextSearchSql, {EncodeUtf8(cat.vocab[17 + i])});
        TFoundList all;
        for (; !rt->EOF_(); rt->Next()) all.push_back(ReadFoundObj(*rt));
        first.push_back(Ms(a, Clock::now()));
        firstCpu.push_back(CpuMs() - ca);
    }
    std::printf(
        "first ranked search of a new connection: p50 %.2f ms, max %.2f ms (goal <= 20); CPU p50 %.2f ms, "
        "max %.2f ms\n",
        Percentile(first, 0.5), Percentile(first, 1.0), Percentile(firstCpu, 0.5), Percentile(firstCpu, 1.0));
    auto searchDb = OpenSearchConnection(CodeRepositoryFile());
    TSQLiteDatabase& search = *searchDb;
    const int hits = int(search.GetTableValue("SELECT count(*) FROM QV_CODE_DUMP WHERE OBJCODE MATCH ?", {word}));
    std::vector<double> top, ranked, like;
    for (int i = 0; i < 51; ++i) {
        auto a = Clock::now();
        auto t =
            search.GetTable("SELECT DOCID, OBJNAME, OBJTIME FROM QV_CODE_DUMP WHERE OBJCODE MATCH ? LIMIT 100", {word});
        TFoundList l;
        for (; !t->EOF_(); t->Next()) l.push_back(ReadFoundObj(*t));
        top.push_back(Ms(a, Clock::now()));
        a = Clock::now();
        auto rt = search.GetTable(kContextSearchSql, {word});
        TFoundList all;
        for (; !rt->EOF_(); rt->Next()) all.push_back(ReadFoundObj(*rt));
        ranked.push_back(Ms(a, Clock::now()));
    }
    {
        TSQLiteDatabase peer((dir / "peer.db").string());
        peer.ExecSQL("CREATE TABLE plain AS SELECT OBJNAME, OBJCODE FROM QV_CODE_DUMP");
        for (int i = 0; i < 5; ++i) {
            auto a = Clock::now();
            peer.GetTable("SELECT OBJNAME FROM plain WHERE OBJCODE LIKE ? LIMIT 100", {"% " + word + ",%"});
            like.push_back(Ms(a, Clock::now()));
        }
    }
    // The first search of a connection reads its pages from the file; the thread keeps its
    // connection, so the later ones are what the user waits for while typing.
    const std::vector<double> warm(ranked.begin() + 1, ranked.end());
    std::printf(
        "word held by %d objects: top 100 p50 %.2f ms p99 %.2f ms (goal <= 5); fully ranked p50 %.2f ms p99 "
        "%.2f ms (goal <= 20), first on a new connection %.2f ms, p99 of the later ones %.2f ms; LIKE scan "
        "top 100 p50 %.2f ms; ratio top/LIKE %.3f\n",
        hits, Percentile(top, 0.5), Percentile(top, 0.99), Percentile(ranked, 0.5), Percentile(ranked, 0.99), ranked[0],
        Percentile(warm, 0.99), Percentile(like, 0.5), Percentile(top, 0.5) / Percentile(like, 0.5));
    std::printf("load average: %s\n", LoadAverage().c_str());
    CloseCodeRepository();
    return 0;
}
