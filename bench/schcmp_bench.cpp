// Schema compare of two PostgreSQL databases beside pg_dump and apgdiff in the same run: 2,000
// tables (10 columns, 2 indexes besides the key, a foreign key to the table before), 500 views
// and 500 functions, 5 % of each changed in the target. Ours: load both sides, compare and write
// the script; the peer: "pg_dump -s" of both databases and apgdiff over the dumps (goal: ours
// <= 0.5x the peer's time, resident <= 300 MB). Each script then runs on a copy of the target,
// and the copy's "pg_dump -s" must be the source's (the oracle), printed for both.
// Native only; needs scripts/servers.sh and build/servers/env.sh; apgdiff from Debian
// (bench/schcmp_peers.sh installs it and runs this).
// bench_schcmp [--tables N] [--views N] [--functions N] [--apgdiff PATH] [--rebuild]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "bench/PgBenchSchema.h"
#include "compare/schema/SchemaCompare.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/prefs/FactoryPrefs.h"
#include "foundation/prefs/ToolPrefs.h"

using namespace qv;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double Sec(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? v : "";
}

// A PostgreSQL client program on the test server; the password is in the environment
// (PGPASSWORD, set once by main), never on the command line.
std::string PgTool(const char* tool, const std::string& db, const std::string& args) {
    const std::string bin = Env("QV_PG_BIN").empty() ? std::string("/usr/bin") : Env("QV_PG_BIN");
    return bin + "/" + tool + " -h " + Env("QV_PG_HOST") + " -p " + Env("QV_PG_PORT") + " -U " + Env("QV_PG_USER") +
           " -d " + db + " " + args;
}

int Shell(const std::string& cmd) {
    const int rc = std::system(cmd.c_str());
    return rc == -1 ? -1 : WEXITSTATUS(rc);
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A dump without its comments, settings and blank lines: two databases of one schema give the
// same text.
std::string Normalised(const std::string& dump) {
    std::istringstream in(dump);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("--", 0) == 0 || line.rfind("SET ", 0) == 0 ||
            line.rfind("\\restrict", 0) == 0 || line.rfind("\\unrestrict", 0) == 0 ||
            line.rfind("SELECT pg_catalog.set_config", 0) == 0)
            continue;
        out += line + "\n";
    }
    return out;
}

long PeakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

bool Exec(TDBManager& db, const std::wstring& sql) {
    if (db.ExecNonQuery(sql)) return true;
    std::fprintf(stderr, "%s\n  %s\n", EncodeUtf8(sql.substr(0, 200)).c_str(), EncodeUtf8(db.lastError).c_str());
    return false;
}

// What a side was built with, kept as its database's comment.
std::wstring Marker(int tables, int views, int functions) {
    return L"qv bench schcmp " + std::to_wstring(tables) + L"/" + std::to_wstring(views) + L"/" +
           std::to_wstring(functions);
}

// The schema of one side: every table t<i> with its key, a foreign key to the table before, eight
// columns and two indexes; views over the tables, SQL functions. The target (changed) has every
// twentieth object changed: a column added, dropped or retyped, an index gone; a view's filter
// and a function's body.
bool BuildSide(TDBManager& admin, const std::string& name, bool changed, int tables, int views, int functions) {
    const std::wstring db = DecodeUtf8(name);
    if (!Exec(admin, L"DROP DATABASE IF EXISTS " + db) || !Exec(admin, L"CREATE DATABASE " + db)) return false;
    TDbConnInfo c;
    PgBenchConn(c);
    c.dbName = db;
    TPgBenchManager m;
    if (!m.Connect(QV_QUERY_DIR, c)) return false;
    TDBManager& d = *m.am->dbm;
    const std::wstring ch = changed ? L"true" : L"false";
    // One transaction per five hundred tables: a single one runs out of lock slots.
    for (int from = 1; from <= tables; from += 500) {
        const int to = std::min(from + 499, tables);
        const std::wstring gen = L"DO $$ DECLARE ch boolean := " + ch + L"; k int; BEGIN FOR i IN " +
                                 std::to_wstring(from) + L".." + std::to_wstring(to) +
                                 LR"( LOOP
  k := CASE WHEN ch AND i % 20 = 0 THEN (i / 20) % 4 ELSE -1 END;
  EXECUTE format('CREATE TABLE t%s (id int PRIMARY KEY, parent_id int%s, c1 text NOT NULL, c2 varchar(40),
    c3 int DEFAULT 0, c4 numeric(12,2), c5 %s, c6 timestamp, c7 boolean%s%s)',
    i, CASE WHEN i > 1 THEN format(' REFERENCES t%s (id)', i - 1) ELSE '' END,
    CASE WHEN k = 2 THEN 'bigint' ELSE 'int' END,
    CASE WHEN k = 1 THEN '' ELSE ', c8 date' END,
    CASE WHEN k = 0 THEN ', extra text' ELSE '' END);
  EXECUTE format('CREATE INDEX t%s_c1 ON t%s (c1)', i, i);
  IF k <> 3 THEN EXECUTE format('CREATE INDEX t%s_c3 ON t%s (c3, c4)', i, i); END IF;
END LOOP; END $$)";
        if (!Exec(d, gen)) return false;
    }
    const std::wstring gen = L"DO $$ DECLARE ch boolean := " + ch + L"; BEGIN FOR i IN 1.." + std::to_wstring(views) +
                             LR"( LOOP
  EXECUTE format('CREATE VIEW v%s AS SELECT id, c1, c2 FROM t%s WHERE c3 > %s', i, i,
    CASE WHEN ch AND i % 20 = 0 THEN 1 ELSE 0 END);
END LOOP;
FOR i IN 1..)" + std::to_wstring(functions) +
                             LR"( LOOP
  EXECUTE format('CREATE FUNCTION f%s(a int) RETURNS int LANGUAGE sql IMMUTABLE AS %L', i,
    format('SELECT a + %s', CASE WHEN ch AND i % 20 = 0 THEN i * 2 ELSE i END));
END LOOP; END $$)";
    return Exec(d, gen) && Exec(d, L"COMMENT ON DATABASE " + db + L" IS '" + Marker(tables, views, functions) + L"'");
}

bool SideReady(TDBManager& admin, const std::string& name, int tables, int views, int functions) {
    bool ok = false;
    const std::wstring c = ExecQueryText(
        admin,
        L"SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = '" + DecodeUtf8(name) + L"'",
        &ok);
    return ok && TrimStr(c) == Marker(tables, views, functions);
}

void SelectEverything(TSchCmpItem* n) {
    n->trgAction = 1;
    for (auto& c : n->items) SelectEverything(c.get());
}

// Applies a script to a fresh copy of the target and answers whether the copy's dump is the
// source's; the number of differing lines is said.
bool OracleHolds(TDBManager& admin, const char* copy, const std::string& srcDump, const std::string& how,
                 const std::function<bool(const std::string& db)>& apply) {
    const std::wstring db = DecodeUtf8(copy);
    if (!Exec(admin, L"DROP DATABASE IF EXISTS " + db) ||
        !Exec(admin, L"CREATE DATABASE " + db + L" TEMPLATE qv_bsc_trg"))
        return false;
    if (!apply(copy)) {
        std::printf("  %s: the script failed on the copy\n", how.c_str());
        return false;
    }
    const fs::path out = fs::temp_directory_path() / (std::string(copy) + ".dump");
    Shell(PgTool("pg_dump", copy, "-s --no-owner --no-privileges -f " + out.string()));
    const std::string dump = Normalised(ReadAll(out));
    if (dump == srcDump) return true;
    // Lines one dump has more often than the other, either way.
    std::map<std::string, int> count;
    std::istringstream in1(srcDump), in2(dump);
    for (std::string l; std::getline(in1, l);) ++count[l];
    for (std::string l; std::getline(in2, l);) --count[l];
    int differ = 0;
    for (const auto& [line, n] : count) differ += std::abs(n);
    std::printf("  %s: %d dump lines differ from the source's (%s)\n", how.c_str(), differ, out.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    int tables = 2000, views = 500, functions = 500;
    bool rebuild = false;
    std::string apgdiff = "/usr/bin/apgdiff";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tables" && i + 1 < argc)
            tables = std::atoi(argv[++i]);
        else if (a == "--views" && i + 1 < argc)
            views = std::atoi(argv[++i]);
        else if (a == "--functions" && i + 1 < argc)
            functions = std::atoi(argv[++i]);
        else if (a == "--apgdiff" && i + 1 < argc)
            apgdiff = argv[++i];
        else if (a == "--rebuild")
            rebuild = true;
        else {
            std::fprintf(stderr,
                         "usage: bench_schcmp [--tables N] [--views N] [--functions N] [--apgdiff PATH] [--rebuild]\n");
            return 2;
        }
    }
    views = std::min(views, tables);
    TDbConnInfo conn;
    if (!PgBenchConn(conn)) return 1;
    setenv("PGPASSWORD", EncodeUtf8(conn.userPswd).c_str(), 1);
    TPgBenchManager admin;
    if (!admin.Connect(QV_QUERY_DIR, conn)) return 1;
    TDBManager& adb = *admin.am->dbm;
    for (const auto& [name, changed] : {std::pair<const char*, bool>{"qv_bsc_src", false}, {"qv_bsc_trg", true}}) {
        if (!rebuild && SideReady(adb, name, tables, views, functions)) continue;
        std::printf("building %s: %d tables, %d views, %d functions...\n", name, tables, views, functions);
        std::fflush(stdout);
        if (!BuildSide(adb, name, changed, tables, views, functions)) return 1;
    }

    // Ours: both sides loaded from the catalogue by the factory rules, compared, everything that
    // differs selected and scripted, as the window's Synchronize does.
    std::vector<TFactorySchCmpSet> sets;
    std::wstring err;
    if (!LoadFactorySchCmpSets(QV_QUERY_DIR, sets, err)) {
        std::fprintf(stderr, "%s\n", EncodeUtf8(err).c_str());
        return 1;
    }
    TSchemaComparePref rules(nullptr);
    rules.dbType = dbPostgre;
    for (const TFactorySchCmpSet& s : sets)
        if (s.dbType == dbPostgre) AddFactorySchCmpSet(rules, s);
    std::wstring script;
    double ours = 0, oursLoad = 0;
    int diffs = 0;
    {
        const auto t0 = Clock::now();
        TPgBenchManager sides[2];
        const char* names[2] = {"qv_bsc_src", "qv_bsc_trg"};
        TSchemaCompare cmp;
        cmp.hasTarget = true;
        for (int s = 0; s < 2; ++s) {
            TDbConnInfo c = conn;
            c.dbName = DecodeUtf8(names[s]);
            if (!sides[s].Connect(QV_QUERY_DIR, c)) return 1;
            TSchCmpSide& side = cmp.objInfo[s];
            side.am = sides[s].am.get();
            if (!side.am->InitAssistData(side.ad)) return 1;
            side.ad.qType = qtDatabases;
            const int arr = side.am->CacheGetData(side.ad);
            PCacheObject found = nullptr;
            if (arr >= 2)
                for (auto& o : side.am->cache->obj[static_cast<std::size_t>(arr)])
                    if (o.name() == c.dbName) found = &o;
            if (!found) {
                std::fprintf(stderr, "database %s not in the catalogue\n", names[s]);
                return 1;
            }
            side.ad.pobj[1] = found;
            side.srvVer = side.am->dbm->ServerVsn;
            side.pref = &rules;
        }
        cmp.ignoreFlags = kIgnoreMapNames | kIgnoreSystem | kIgnoreConstrNames | kIgnoreNewlines;
        cmp.InitCompare();
        const auto t1 = Clock::now();
        cmp.Compare();
        const auto t2 = Clock::now();
        oursLoad = Sec(t1, t2);
        if (!cmp.loadErrors.empty())
            std::printf("  rule queries failed: %s (%s)\n", EncodeUtf8(cmp.loadErrors).c_str(),
                        EncodeUtf8(cmp.lastLoadError).c_str());
        diffs = cmp.diffCount;
        SelectEverything(cmp.CmpRoot());
        script = cmp.GenerateSyncSQL();
        ours = Sec(t0, Clock::now());
        if (!cmp.genErrors.empty()) std::printf("  unresolved attributes: %s\n", EncodeUtf8(cmp.genErrors).c_str());
    }
    const long resident = PeakResidentMb();

    // The peer: both schemas dumped, apgdiff's script from the target's dump to the source's.
    const fs::path tmp = fs::temp_directory_path();
    const fs::path srcDumpFile = tmp / "qv_bsc_src.sql", trgDumpFile = tmp / "qv_bsc_trg.sql",
                   peerScript = tmp / "qv_bsc_apgdiff.sql";
    const auto p0 = Clock::now();
    const int d1 = Shell(PgTool("pg_dump", "qv_bsc_src", "-s --no-owner --no-privileges -f " + srcDumpFile.string()));
    const int d2 = Shell(PgTool("pg_dump", "qv_bsc_trg", "-s --no-owner --no-privileges -f " + trgDumpFile.string()));
    // pg_dump's \restrict lines are psql meta-commands apgdiff's parser does not know.
    for (const fs::path& f : {srcDumpFile, trgDumpFile}) {
        std::istringstream in(ReadAll(f));
        std::string kept;
        for (std::string l; std::getline(in, l);)
            if (l.rfind("\\restrict ", 0) != 0 && l.rfind("\\unrestrict ", 0) != 0) kept += l + "\n";
        std::ofstream(f, std::ios::binary | std::ios::trunc) << kept;
    }
    const auto p1 = Clock::now();
    const int d3 = Shell(apgdiff + " --ignore-start-with " + trgDumpFile.string() + " " + srcDumpFile.string() + " > " +
                         peerScript.string());
    const auto p2 = Clock::now();
    if (d1 || d2 || d3) {
        std::fprintf(stderr, "the peer failed: pg_dump %d %d, apgdiff %d\n", d1, d2, d3);
        return 1;
    }
    const double peer = Sec(p0, p2);
    const fs::path oursScript = tmp / "qv_bsc_ours.sql";
    std::ofstream(oursScript, std::ios::binary) << EncodeUtf8(script);
    std::printf("schema compare of %d tables, %d views, %d functions (5 %% changed): %d differences\n", tables, views,
                functions, diffs);
    std::printf("  ours: %.2f s (compare %.2f s), script %zu characters (%s), resident %ld MB (goal <= 300)\n", ours,
                oursLoad, script.size(), oursScript.c_str(), resident);
    std::printf("  pg_dump -s of both %.2f s + apgdiff %.2f s = %.2f s, script %ju bytes (%s)\n", Sec(p0, p1),
                Sec(p1, p2), peer, static_cast<uintmax_t>(fs::file_size(peerScript)), peerScript.c_str());
    std::printf("  ratio %.2fx (goal <= 0.5x)\n", ours / peer);

    // The oracle: each script on its own copy of the target; its dump must be the source's.
    const std::string srcDump = Normalised(ReadAll(srcDumpFile));
    const bool oursHolds = OracleHolds(adb, "qv_bsc_ours", srcDump, "ours", [&](const std::string& db) {
        TDbConnInfo c = conn;
        c.dbName = DecodeUtf8(db);
        TPgBenchManager m;
        if (!m.Connect(QV_QUERY_DIR, c)) return false;
        TExecMsgArr msgs;
        const bool ok = ExecuteScript(script, *m.am->dbm, L"", msgs);
        int shown = 0;
        for (const TExecMessage& msg : msgs)
            if (msg.errType == 0 && shown++ < 5) std::printf("    error: %s\n", EncodeUtf8(msg.errMsg).c_str());
        return ok;
    });
    const bool peerHolds = OracleHolds(adb, "qv_bsc_peer", srcDump, "apgdiff", [&](const std::string& db) {
        return Shell(PgTool("psql", db, "-q -v ON_ERROR_STOP=1 -f " + peerScript.string() + " >/dev/null")) == 0;
    });
    std::printf("  oracle (the target's copy dumps as the source after the script): ours %s, apgdiff %s\n",
                oursHolds ? "holds" : "FAILS", peerHolds ? "holds" : "FAILS");
    for (const char* db : {"qv_bsc_ours", "qv_bsc_peer"}) Exec(adb, L"DROP DATABASE IF EXISTS " + DecodeUtf8(db));
    return 0;
}
