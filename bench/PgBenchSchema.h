// The PostgreSQL test server for the benches: its connection from the environment, and the schema
// qv_bench of 10,000 tables of three columns and 90,000 functions, generated once and kept
// (scripts/servers.sh; source build/servers/env.sh).
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/CachePrefs.h"
#include "assist/cache/FactoryQueries.h"
#include "db/DbHelpers.h"
#include "foundation/MySysUtils.h"

namespace qv {

// The test server's connection from the environment (QV_PG_HOST, _PORT, _USER, _PSWD, _DB);
// false (and said on stderr) when env.sh was not sourced.
inline bool PgBenchConn(TDbConnInfo& conn) {
    const auto env = [](const char* n) {
        const char* v = std::getenv(n);
        return v ? DecodeUtf8(v) : std::wstring();
    };
    conn.dbType = dbPostgre;
    conn.dcType = dcPgLib;
    conn.srvName = env("QV_PG_HOST");
    conn.srvPort = std::atoi(EncodeUtf8(env("QV_PG_PORT")).c_str());
    conn.userName = env("QV_PG_USER");
    conn.userPswd = env("QV_PG_PSWD");
    conn.dbName = env("QV_PG_DB");
    if (conn.srvName.empty()) std::fprintf(stderr, "source build/servers/env.sh first\n");
    return !conn.srvName.empty();
}

// A PostgreSQL completion manager over the factory queries of queryDir, connected to conn.
struct TPgBenchManager {
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    TAssistPref pref{nullptr};
    std::unique_ptr<TAssistManager> am;
    // False (and said on stderr) when the queries cannot be read or the server refuses.
    bool Connect(const char* queryDir, const TDbConnInfo& conn) {
        std::wstring err;
        if (!LoadFactoryQueries(queryDir, queries, err)) {
            std::fprintf(stderr, "%s\n", EncodeUtf8(err).c_str());
            return false;
        }
        pref.dbType = dbPostgre;
        BindFactoryQueries(pref, queries, view);
        am = std::make_unique<TAssistManager>(&pref);
        am->queryList = &view;
        if (am->DbConnect(conn)) return true;
        std::fprintf(stderr, "connect: %s\n", EncodeUtf8(am->dbm ? am->dbm->lastError : L"").c_str());
        return false;
    }
};

// True when the schema holds the objects (made now when it does not).
inline bool EnsureBenchSchema(TDBManager& db, int tables, int functions) {
    bool ok = true;
    std::wstring have = ExecQueryText(db,
                                      L"SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                                      L" WHERE n.nspname = 'qv_bench' AND c.relkind = 'r'",
                                      &ok);
    if (TrimStr(have) == std::to_wstring(tables)) return true;
    auto t0 = std::chrono::steady_clock::now();
    std::printf("generating %d tables and %d functions in qv_bench...\n", tables, functions);
    if (!db.ExecNonQuery(L"DROP SCHEMA IF EXISTS qv_bench CASCADE") || !db.ExecNonQuery(L"CREATE SCHEMA qv_bench")) {
        std::fprintf(stderr, "qv_bench: %s\n", EncodeUtf8(db.lastError).c_str());
        return false;
    }
    // One transaction per thousand objects: a single one runs out of lock slots.
    for (int from = 1; from <= tables + functions; from += 1000) {
        int to = std::min(from + 999, tables + functions);
        std::wstring gen =
            L"DO $$ BEGIN FOR i IN " + std::to_wstring(from) + L".." + std::to_wstring(to) + L" LOOP IF i <= " +
            std::to_wstring(tables) +
            L" THEN EXECUTE format('CREATE TABLE qv_bench.t%s (id int PRIMARY KEY, name text, amount numeric(10,2))', "
            L"i);"
            L" ELSE EXECUTE format('CREATE FUNCTION qv_bench.f%s(a int) RETURNS int LANGUAGE sql AS ''select a''', i);"
            L" END IF; END LOOP; END $$";
        if (!db.ExecNonQuery(gen)) {
            std::fprintf(stderr, "%s | %s\n", EncodeUtf8(db.lastError).c_str(), EncodeUtf8(db.lastErrorShort).c_str());
            return false;
        }
    }
    std::printf("generated in %.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return true;
}

} // namespace qv
