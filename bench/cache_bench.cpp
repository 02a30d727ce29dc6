// Loads a PostgreSQL catalogue of 100,000 objects level by level into the catalogue cache and
// reports the time of each level and the memory the cache holds. The objects are generated once
// in the schema qv_bench of the test server (scripts/servers.sh; source build/servers/env.sh).
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "db/DbHelpers.h"
#include "foundation/MySysUtils.h"
#include "PgBenchSchema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace qv {

namespace {

std::wstring Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? DecodeUtf8(v) : std::wstring();
}

long RssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double Ms(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

size_t CacheBytes(const TAssistCache& c) {
    size_t n = 0;
    for (auto& r : c.raw) n += r.capacity() * sizeof(TCacheRaw);
    for (auto& o : c.obj) n += o.capacity() * sizeof(TCacheObject);
    return n;
}

} // namespace

} // namespace qv

using namespace qv;

int main(int argc, char** argv) {
    const int tables = 10000, functions = 90000;
    TDbConnInfo conn;
    conn.dbType = dbPostgre;
    conn.dcType = dcPgLib;
    conn.srvName = Env("QV_PG_HOST");
    conn.srvPort = std::atoi(EncodeUtf8(Env("QV_PG_PORT")).c_str());
    conn.userName = Env("QV_PG_USER");
    conn.userPswd = Env("QV_PG_PSWD");
    conn.dbName = Env("QV_PG_DB");
    if (conn.srvName.empty()) {
        std::fprintf(stderr, "source build/servers/env.sh first\n");
        return 2;
    }
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    std::wstring err;
    std::string dir = argc > 1 ? argv[1] : QV_QUERY_DIR;
    if (!LoadFactoryQueries(dir, queries, err)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(err).c_str());
        return 2;
    }
    TAssistPref pref(nullptr);
    pref.dbType = dbPostgre;
    BindFactoryQueries(pref, queries, view);
    TAssistManager am(&pref);
    am.queryList = &view;
    if (!am.DbConnect(conn)) {
        std::fprintf(stderr, "connect: %s\n", EncodeUtf8(am.dbm->lastError).c_str());
        return 2;
    }

    if (!EnsureBenchSchema(*am.dbm, tables, functions)) return 2;

    am.cache->Clear(true);
    long rss0 = RssKb();
    TAssistData ad;
    auto level = [&](TQueryType qt, const char* name) {
        ad.qType = qt;
        auto t = std::chrono::steady_clock::now();
        int id = am.CacheGetData(ad);
        double ms = Ms(t);
        size_t n = id > 1 ? am.cache->obj[size_t(id)].size() : 0;
        std::printf("%-10s %8zu objects %10.1f ms\n", name, n, ms);
        return id;
    };
    int dbs = level(qtDatabases, "databases");
    ad.pobj[1] = am.cache->FindObjIn(dbs, conn.dbName, 0);
    int schemas = level(qtSchemas, "schemas");
    ad.pobj[2] = am.cache->FindObjIn(schemas, L"qv_bench", ObjBit(otSchema));
    if (!ad.pobj[2]) {
        std::fprintf(stderr, "no qv_bench schema\n");
        return 2;
    }
    int objs = level(qtObjects, "objects");
    ad.pobj[3] = am.cache->FindObjIn(objs, L"t5000", ObjBit(otTable));
    level(qtColumns, "columns");
    ad.pobj[3] = am.cache->FindObjIn(objs, L"f50000", ObjBit(otFunc));
    level(qtArgs, "arguments");
    auto t = std::chrono::steady_clock::now();
    int hits = 0;
    for (int i = 1; i <= 10000; ++i) hits += am.cache->FindObjIn(objs, L"t" + std::to_wstring(i), 0) != nullptr;
    std::printf("lookups    %8d found   %10.1f ms for 10,000 binary searches\n", hits, Ms(t));
    std::printf("cache      %8.1f MB in rows and objects, process RSS +%.1f MB\n", CacheBytes(*am.cache) / 1048576.0,
                (RssKb() - rss0) / 1024.0);
    return 0;
}
