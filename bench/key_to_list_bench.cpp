// From a key to the completion list shown, through the real path: the trigger analysis of the
// editor text, the cache look-up, the list model and the popup's first paint (on a canvas that
// only measures text). Three parts, each with p50 and p99:
//  - warm: a cache of 100,000 objects (the schema qv_bench of the PostgreSQL test server) with
//    1,000,000 columns (100 under each of its 10,000 tables), keys that open the object list of
//    the schema, the tables starting with typed letters, and a table's columns after its alias;
//  - cold: the first list after the cache was cleared, its levels loaded from the server;
//  - the catalogue object level of those 100,000 objects as the cache loads it, against psql
//    running the same query text on the same server in the same run (psql's own \timing, which
//    stops once the whole result is in, before psql prints it): one psql session kept open, both
//    sides warmed first, then rounds that alternate which side goes first; p50 and p99 of each
//    and the ratio of the medians.
// "--level" runs the object level alone, "--cold" the cold first list alone (for profiling). Needs the servers of scripts/servers.sh
// (source build/servers/env.sh); native only.
#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/list/AssistPan.h"
#include "edit/MemEditCtrl.h"
#include "db/DbHelpers.h"
#include "foundation/MySysUtils.h"
#include "NullPanSite.h"
#include "PgBenchSchema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <memory>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

std::wstring Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? DecodeUtf8(v) : std::wstring();
}

struct Stat {
    double p50 = 0, p99 = 0;
};
Stat Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[static_cast<size_t>(q * double(ms.size() - 1) + 0.5)]; };
    Stat s{at(0.5), at(0.99)};
    std::printf("  %-52s p50 %8.2f ms   p99 %8.2f ms   (%zu samples)\n", what, s.p50, s.p99, ms.size());
    return s;
}

// An editor over the in-memory adapter whose list is the real popup on a null site.
class TBenchTarget : public TAssistTarget {
public:
    TEditManager em{new TMemEditCtrl()};
    TAssistManager* am = nullptr;
    TNullSite site;
    TAssistPan pan{apcList, &site, 0};
    bool shown = false;
    int rows = 0;

    TBenchTarget() { em.dbType = dbPostgre; }
    TEditManager* EditMng() override { return &em; }
    TAssistManager* AssistMng() override { return am; }
    int GetDbContext(TDbConnInfo&, bool) override { return 0; }
    bool ShowAssistPan(TAssistManager& m, TAssistData& ad) override {
        pan.Clear();
        pan.ec = em.ec;
        pan.edit = &em;
        pan.model.cache = m.cache;
        pan.model.aPref = m.pref;
        pan.text.pref = m.pref;
        pan.model.aData = ad;
        pan.model.ctxItems = &ctxItems;
        pan.model.loadLevel = [&m](TAssistData& d) { return m.CacheGetData(d); };
        shown = pan.ShowList(0, 18);
        if (shown) pan.PaintMessage();
        rows = pan.model.dataLen;
        return shown;
    }
    // The text with the caret at '|', then one key through the completion manager.
    double Type(const std::wstring& marked, wchar_t key) {
        std::wstring text = marked;
        const size_t bar = text.find(L'|');
        text.erase(bar, 1);
        auto& mem = *static_cast<TMemEditCtrl*>(em.ec);
        mem.SetText(text);
        mem.SetCaret(int(bar));
        em.commState = -1;
        em.isGrantCtx = false;
        shown = false;
        rows = 0;
        if (pan.PnlVisible()) pan.Show(false);
        auto t0 = Clock::now();
        am->CheckKey(key, 0, this);
        return Ms(t0);
    }
};

// 100 columns under each table of the objects level: one raw array of rows, one child array each.
long AddColumns(TAssistCache& c, int objs) {
    std::vector<PCacheObject> tables;
    for (auto& o : c.obj[size_t(objs)])
        if (o.OType() == otTable) tables.push_back(&o);
    constexpr int kCols = 100;
    const int r = c.AllocRaw(int(tables.size()) * kCols, false);
    for (size_t t = 0; t < tables.size(); ++t) {
        const int id = c.AllocObj(kCols);
        for (int k = 0; k < kCols; ++k) {
            TCacheRaw& row = c.raw[size_t(r)][t * kCols + size_t(k)];
            wchar_t name[16];
            std::swprintf(name, 16, L"col_%03d", k);
            row.SetColName(name);
            row.SetColType(k % 3 ? L"integer" : L"text");
            row.col_isnull = 'Y';
            c.obj[size_t(id)][size_t(k)].raw = &row;
        }
        tables[t]->subId = uint16_t(id);
    }
    return long(tables.size()) * kCols;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// One psql session fed statements through a pipe, its query output thrown away and its \timing
// lines read back one statement at a time (its standard output line-buffered through stdbuf).
class TPsqlSession {
public:
    ~TPsqlSession() { Stop(); }
    bool Start(const std::string& psql, const TDbConnInfo& c) {
        int in[2], out[2];
        if (pipe(in) != 0) return false;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return false;
        }
        const std::string host = EncodeUtf8(c.srvName), port = std::to_string(c.srvPort), user = EncodeUtf8(c.userName),
                          db = EncodeUtf8(c.dbName);
        // The password reaches psql through its environment, never its command line.
        const std::string pswd = EncodeUtf8(c.userPswd);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            setenv("PGPASSWORD", pswd.c_str(), 1);
            execlp("stdbuf", "stdbuf", "-oL", psql.c_str(), "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-P",
                   "pager=off", "-h", host.c_str(), "-p", port.c_str(), "-U", user.c_str(), "-d", db.c_str(), "-o",
                   "/dev/null", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        if (pid_ < 0) {
            close(in[1]);
            close(out[0]);
            return false;
        }
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
        return to_ && from_ && std::fputs("\\timing on\n", to_) >= 0;
    }
    // The statement's time by psql's \timing, or a negative number when psql gave none.
    double Run(const std::string& sql) {
        if (!to_ || !from_) return -1;
        std::fprintf(to_, "%s;\n", sql.c_str());
        std::fflush(to_);
        char line[256];
        while (std::fgets(line, sizeof line, from_))
            if (std::strncmp(line, "Time: ", 6) == 0) return std::atof(line + 6);
        return -1;
    }
    void Stop() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        to_ = from_ = nullptr;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

} // namespace

} // namespace qv

using namespace qv;

int main(int argc, char** argv) {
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
    std::string queryDir = QV_QUERY_DIR;
    bool levelOnly = false, coldOnly = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--level") == 0)
            levelOnly = true;
        else if (std::strcmp(argv[i], "--cold") == 0)
            coldOnly = true;
        else
            queryDir = argv[i];
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    std::wstring err;
    if (!LoadFactoryQueries(queryDir, queries, err)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(err).c_str());
        return 2;
    }
    TAssistPref pref(nullptr);
    pref.dbType = dbPostgre;
    pref.historyCtx = 0;
    BindFactoryQueries(pref, queries, view);
    TAssistManager am(&pref);
    am.queryList = &view;
    if (!am.DbConnect(conn)) {
        std::fprintf(stderr, "connect: %s\n", EncodeUtf8(am.dbm->lastError).c_str());
        return 2;
    }
    if (!EnsureBenchSchema(*am.dbm, 10000, 90000)) return 2;
    TBenchTarget t;
    t.am = &am;

    // Cold: every level from the server, then the list.
    const std::wstring openObjects = L"SELECT * FROM qv_bench|";
    std::vector<double> cold;
    for (int i = 0; i < (levelOnly ? 0 : 12); ++i) {
        am.cache->Clear(true);
        cold.push_back(t.Type(openObjects, L'.'));
        if (!t.shown) {
            std::fprintf(stderr, "the cold list did not open\n");
            return 1;
        }
    }
    const int objectRows = t.rows;
    if (coldOnly) {
        std::string coldWhat = "cold first list (" + std::to_string(objectRows) + " rows), levels from the server";
        Report(coldWhat.c_str(), cold);
        return 0;
    }

    // Warm: the same cache with a million columns beside its objects.
    TAssistData ad;
    ad.dbType = dbPostgre;
    ad.qType = qtDatabases;
    const int dbs = am.CacheGetData(ad);
    ad.pobj[1] = am.cache->FindObjIn(dbs, conn.dbName, 0);
    ad.qType = qtSchemas;
    const int schemas = am.CacheGetData(ad);
    ad.pobj[2] = am.cache->FindObjIn(schemas, L"qv_bench", ObjBit(otSchema));
    ad.qType = qtObjects;
    const int objs = am.CacheGetData(ad);
    if (objs < 2) {
        std::fprintf(stderr, "no objects: %s\n", EncodeUtf8(am.dbm->lastError).c_str());
        return 1;
    }
    const long columns = levelOnly ? 0 : AddColumns(*am.cache, objs);
    if (!levelOnly)
        std::printf("key to list, PostgreSQL catalogue of %zu objects and %ld columns in the cache\n",
                    am.cache->obj[size_t(objs)].size(), columns);
    struct Key {
        const char* what;
        std::wstring text;
        wchar_t key;
    };
    const Key keys[] = {
        {"\".\" after the schema: its objects for FROM", openObjects, L'.'},
        {"\".\" after an alias: 100 columns", L"SELECT e| FROM qv_bench.t5000 e", L'.'},
    };
    std::vector<double> all;
    for (const Key& k : keys) {
        if (levelOnly) break;
        std::vector<double> ms;
        int rows = 0;
        for (int i = 0; i < 200; ++i) {
            ms.push_back(t.Type(k.text, k.key));
            rows = t.rows;
        }
        if (!t.shown) {
            std::printf("  %-52s did not open the list\n", k.what);
            continue;
        }
        std::string what = std::string(k.what) + " (" + std::to_string(rows) + " rows)";
        Report(what.c_str(), ms);
        all.insert(all.end(), ms.begin(), ms.end());
    }
    // Letters typed while the list is open: the editor inserts them, the list refilters and paints.
    for (const wchar_t* typed : {L"t", L"t1", L"t12"}) {
        if (levelOnly) break;
        std::vector<double> ms;
        int rows = 0;
        for (int i = 0; i < 100; ++i) {
            t.Type(openObjects, L'.');
            const std::wstring keys = typed;
            for (size_t k = 0; k < keys.size(); ++k) {
                auto t0 = Clock::now();
                t.pan.OnChar(keys[k], false, false);
                if (t.pan.PnlVisible()) t.pan.PaintMessage();
                if (k + 1 == keys.size()) ms.push_back(Ms(t0));
            }
            rows = t.pan.model.dataLen;
        }
        std::string what = "\"" + EncodeUtf8(std::wstring(1, typed[wcslen(typed) - 1])) +
                           "\" typed into the open list as \"" + EncodeUtf8(typed) + "\" (" + std::to_string(rows) +
                           " rows)";
        Report(what.c_str(), ms);
        all.insert(all.end(), ms.begin(), ms.end());
    }
    Stat warm;
    if (!levelOnly) {
        warm = Report("warm, every key above (goal p99 <= 16 ms)", all);
        std::string coldWhat = "cold first list (" + std::to_string(objectRows) + " rows), levels from the server";
        Report(coldWhat.c_str(), cold);
    }

    // The object level alone against psql running its query.
    bool ok = false;
    const std::wstring oid =
        TrimStr(ExecQueryText(*am.dbm, L"SELECT oid FROM pg_namespace WHERE nspname = 'qv_bench'", &ok));
    std::string sql = ReadFile(queryDir + "/postgresql/qtObjects@11.sql");
    for (size_t p; (p = sql.find(":SCHEMA_ID")) != std::string::npos;) sql.replace(p, 10, EncodeUtf8(oid));
    while (!sql.empty() && (sql.back() == '\n' || sql.back() == ' ' || sql.back() == ';')) sql.pop_back();
    // Both sides warmed, then rounds that alternate which side goes first.
    TPsqlSession psqlSession;
    if (!psqlSession.Start(EncodeUtf8(Env("QV_PG_BIN")) + "/psql", conn)) {
        std::fprintf(stderr, "psql did not start\n");
        return 1;
    }
    auto loadOurs = [&]() -> double {
        am.cache->ClearObjSub(ad.pobj[2]);
        ad.qType = qtObjects;
        auto t0 = Clock::now();
        const int id = am.CacheGetData(ad);
        const double ms = Ms(t0);
        if (id < 2) std::fprintf(stderr, "object level: %s\n", EncodeUtf8(am.dbm->lastError).c_str());
        return id < 2 ? -1 : ms;
    };
    constexpr int kWarm = 3, kRounds = 25;
    std::vector<double> level, psql;
    for (int i = 0; i < kWarm + kRounds; ++i) {
        double a = 0, b = 0;
        if (i % 2 == 0) {
            a = loadOurs();
            b = psqlSession.Run(sql);
        } else {
            b = psqlSession.Run(sql);
            a = loadOurs();
        }
        if (a < 0 || b < 0) {
            if (b < 0) std::fprintf(stderr, "psql gave no timing\n");
            return 1;
        }
        if (i < kWarm) continue;
        level.push_back(a);
        psql.push_back(b);
    }
    psqlSession.Stop();
    std::printf("object level of %zu objects, the same query (%d rounds, alternating):\n",
                am.cache->obj[size_t(ad.pobj[2]->subId)].size(), kRounds);
    Stat ours = Report("our cache load (query, fetch, objects, order)", level);
    Stat theirs = Report("psql \\timing", psql);
    std::printf("  ratio of the medians ours/psql: %.2f (goal <= 1.1); of the p99: %.2f\n", ours.p50 / theirs.p50,
                ours.p99 / theirs.p99);
    if (!levelOnly) std::printf("  warm key-to-list p99 %.2f ms against the 16 ms frame\n", warm.p99);
    return 0;
}
