// Source control over Debian's svn and git, each figure beside its peer in the same run:
//  - refresh of a workspace of 10,000 objects after 100 edits, against "git status" and
//    "svn status" of that workspace (goal <= 1.5x);
//  - pending changes of 10,000 changed files and a commit of 1,000, against the same client calls
//    made bare, replayed from what the engine ran (goal <= 1.2x);
//  - database to workspace of 2,000 PostgreSQL views and functions, against "pg_dump -s" of their
//    schema (goal <= 1.5x; needs scripts/servers.sh and build/servers/env.sh).
//    The code of each object comes as the user's option reads it: pg_dump an object (the default)
//    or the catalogue's DDL query; --pg-ddl tool|query|both (default both).
// bench_scs [--objects N] [--edits N] [--commit N] [--dbobjects N] [--skip-git] [--skip-svn] [--skip-pg]
//           [--pg-ddl tool|query|both]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "assist/cache/DdlTools.h"
#include "bench/PgBenchSchema.h"
#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "scs/ScsProject.h"
#include "scs/ScsUtils.h"
#include "scs/tests/ScsFakeDb.h"

using namespace qv;
using Clock = std::chrono::steady_clock;

namespace {

double Sec(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Timed(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return Sec(t0, Clock::now());
}

// A client call as the engine makes it; its exit code.
int Call(const std::vector<std::wstring>& argv, const std::wstring& dir, std::string* out = nullptr) {
    TToolCommand t;
    t.program = argv[0];
    t.args.assign(argv.begin() + 1, argv.end());
    t.curDir = dir;
    t.searchPath = true;
    t.timeoutMs = 3600000;
    const TToolResult r = RunToolDefault(t);
    if (out) *out = r.outBytes + r.errBytes;
    return r.code;
}

// Every client call the engine makes while it is installed, kept for a replay.
struct TRecorder {
    std::mutex lock;
    std::vector<TToolCommand> calls;
    TRecorder() {
        SetToolRunner([this](const TToolCommand& c) {
            {
                std::lock_guard<std::mutex> g(lock);
                calls.push_back(c);
            }
            return RunToolDefault(c);
        });
    }
    ~TRecorder() { SetToolRunner(nullptr); }
    // The calls as they can run again: without the task's break flag and output reader, which
    // end with the task.
    std::vector<TToolCommand> Take() {
        std::lock_guard<std::mutex> g(lock);
        for (TToolCommand& c : calls) {
            c.hBreak = 0;
            c.onOutput = nullptr;
        }
        return std::move(calls);
    }
};

// The calls replayed bare; false when one failed (its command line and output go to the log).
bool Replay(const std::vector<TToolCommand>& calls) {
    bool ok = true;
    for (const TToolCommand& c : calls) {
        const TToolResult r = RunToolDefault(c);
        if (r.code == 0) continue;
        ok = false;
        std::string line = EncodeUtf8(c.program);
        for (const std::wstring& a : c.args) line += " " + EncodeUtf8(a.size() > 200 ? a.substr(0, 200) + L"..." : a);
        std::printf("replay failed (%d): %s\n%s%s\n", r.code, line.c_str(), r.outBytes.c_str(), r.errBytes.c_str());
    }
    return ok;
}

void Report(const char* what, double ours, double peer, const char* peerName, double goal) {
    const double ratio = peer > 0 ? ours / peer : 0;
    std::fprintf(stderr, "%-52s %8.3f s   %-28s %8.3f s   %5.2fx  (goal <= %.1fx) %s\n", what, ours, peerName, peer,
                 ratio, goal, ratio <= goal ? "ok" : "OVER");
}

void Append(const std::wstring& file, const char* text) {
    std::ofstream f(std::filesystem::path(EncodeUtf8(file)), std::ios::binary | std::ios::app);
    f << text;
}

struct TOptions {
    int objects = 10000, edits = 100, commit = 1000, dbObjects = 2000;
    bool git = true, svn = true, pg = true;
    std::string pgDdl = "both"; // tool, query or both
};

// One engine: a workspace of the fake database's objects, committed; then the three figures.
bool EngineBench(TSCSEngineType kind, const TOptions& o, const std::wstring& base) {
    const bool svn = kind == scsSVN;
    const char* name = svn ? "svn" : "git";
    const std::wstring root = base + (svn ? L"svn" : L"git") + L"/";
    ForceDirs(root);
    TSCSPrefs prefs(nullptr);
    auto* pref = static_cast<TSCSProjectPref*>(prefs.AddKid());
    pref->FCaption = L"bench";
    pref->engine = kind;
    pref->wspDir = root + L"ws";
    if (svn) {
        if (Call({L"svnadmin", L"create", root + L"repo"}, L"") != 0) return false;
        pref->URL = L"file://" + root + L"repo";
        if (Call({L"svn", L"mkdir", L"-q", L"-m", L"init", pref->URL + L"/trunk"}, L"") != 0) return false;
        pref->rootPath = L"trunk";
    } else {
        if (Call({L"git", L"init", L"-q", L"--bare", root + L"origin.git"}, L"") != 0) return false;
        pref->URL = root + L"origin.git";
        pref->login = L"Bench";
        pref->password = L"bench@example.invalid";
    }
    // The objects: tables of ten schemas with a few lines of DDL each.
    auto db = std::make_shared<scstest::TFakeDbState>();
    const TDateTime d0 = SysSeams().nowLocal() - 1;
    for (int i = 0; i < o.objects; ++i) {
        const std::wstring schema = L"s" + std::to_wstring(i % 10), table = L"t" + std::to_wstring(i);
        db->cat[L"benchdb"][schema].push_back({table, otTable, d0, d0});
        db->ddl[scstest::FakeKey(L"benchdb", schema, table)] =
            L"CREATE TABLE " + schema + L"." + table +
            L" (\n  id int PRIMARY KEY,\n  name text,\n  amount numeric(10,2)\n);\n";
    }
    auto prj = std::make_unique<TSCSProject>(std::make_unique<scstest::TFakeDb>(db), pref);
    const std::wstring ws = ExcludeTrailingSlash(prj->LocalDir());
    const double write = Timed([&] { prj->DBtoWS(prj->CreateDBItems(L"benchdb", true, true), false, false); });
    const double first = Timed([&] { prj->WStoRP(L"benchdb"); });
    std::fprintf(stderr, "[%s] setup: %d objects to the workspace %.2f s, first commit %.2f s\n", name, o.objects,
                 write, first);

    // The files of the objects, in one order for both halves.
    std::vector<std::wstring> files;
    for (int i = 0; i < o.objects; ++i)
        files.push_back(prj->LocalDir() + L"benchdb/Tables/s" + std::to_wstring(i % 10) + L".t" + std::to_wstring(i) +
                        L".sql");
    const TDateTime later = SysSeams().nowLocal() + 5.0 / 86400;
    auto edit = [&](int from, int n) {
        for (int i = from; i < from + n && i < int(files.size()); ++i) {
            Append(files[size_t(i)], "-- edited\n");
            SetFileTimesLocal(files[size_t(i)], later);
        }
    };

    // 1. Refresh after edits, against the client's own status.
    const std::vector<std::wstring> status =
        svn ? std::vector<std::wstring>{L"svn", L"status", ws} : std::vector<std::wstring>{L"git", L"status"};
    Call(status, ws);                 // warm
    prj->RefreshTrees(rtRepo | rtDb); // the trees know the files' dates, as after the project's first refresh
    edit(0, o.edits);
    double stateCalls = 0;
    double refresh = 0;
    {
        // The refresh's own status call of the client, timed apart: the rest is the walk of the
        // workspace and the trees.
        TRecorder rec;
        refresh = Timed([&] { prj->RefreshTrees(rtRepo | rtDb); });
        stateCalls = Timed([&] { Replay(rec.Take()); });
    }
    const double peerStatus = Timed([&] { Call(status, ws); });
    int modified = 0;
    for (const std::wstring& f : files)
        if (TSCSDBTreeItem* it = prj->FindDbObj(f); it && it->lc_status == olc_modified) ++modified;
    std::fprintf(stderr, "[%s] refresh found %d edited objects of %d; its client calls take %.3f s of it\n", name,
                 modified, o.edits, stateCalls);
    Report((std::string("[") + name + "] refresh after " + std::to_string(o.edits) + " edits").c_str(), refresh,
           peerStatus, svn ? "svn status" : "git status", 1.5);

    // 2. Pending changes of every file, against the same calls made bare.
    edit(o.edits, o.objects - o.edits);
    TSCSEngineItems top;
    TSCSEngineItem* t = top.AddItem();
    t->path = prj->ProjectPath().empty() ? L"" : ExcludeTrailingSlash(prj->ProjectPath());
    t->is_file = false;
    TSCSStatusItems pending;
    std::vector<TToolCommand> calls;
    double ours = 0;
    {
        TRecorder rec;
        ours = Timed([&] { prj->engine->GetPendingChanges(top, nullptr, pending, true); });
        calls = rec.Take();
    }
    const double bare = Timed([&] { Replay(calls); });
    std::fprintf(stderr, "[%s] pending changes: %d listed in %zu client call(s)\n", name, pending.GetCount(),
                 calls.size());
    Report((std::string("[") + name + "] pending changes of " + std::to_string(o.objects) + " files").c_str(), ours,
           bare, "the same calls, bare", 1.2);

    // 3. A commit of files [0, n), against the engine's calls replayed on files [n, 2n).
    auto items = [&](int from) {
        TSCSEngineItems list;
        for (int i = from; i < from + o.commit && i < int(files.size()); ++i) {
            TSCSEngineItem* it = list.AddItem();
            it->path = files[size_t(i)];
            it->is_file = true;
        }
        return list;
    };
    TSCSEngineItems mine = items(0);
    bool committed = false;
    {
        TRecorder rec;
        ours = Timed([&] { committed = prj->engine->Commit(mine, L"bench commit", nullptr); });
        calls = rec.Take();
    }
    // The same command lines, each file i of the first set exchanged for file n + i.
    const std::wstring wsp = IncludeTrailingDelim(pref->wspDir);
    auto rel = [&](const std::wstring& f) { return f.substr(wsp.size()); };
    for (TToolCommand& c : calls)
        for (std::wstring& a : c.args)
            for (int i = 0; i < o.commit; ++i)
                if (a == rel(files[size_t(i)]) || a == files[size_t(i)]) {
                    a = a == files[size_t(i)] ? files[size_t(o.commit + i)] : rel(files[size_t(o.commit + i)]);
                    break;
                }
    bool replayed = false;
    const double bareCommit = Timed([&] { replayed = Replay(calls); });
    std::fprintf(stderr, "[%s] commit of %d files: %s in %zu client call(s); the replay %s\n", name, o.commit,
                 committed ? "done" : "FAILED", calls.size(), replayed ? "done" : "FAILED");
    Report((std::string("[") + name + "] commit of " + std::to_string(o.commit) + " files").c_str(), ours, bareCommit,
           "the same calls, bare", 1.2);
    prj.reset();
    return true;
}

// 2,000 views and functions of PostgreSQL to the workspace, against pg_dump -s of their schema.
bool PgBench(const TOptions& o, const std::wstring& base) {
    TDbConnInfo conn;
    if (!PgBenchConn(conn)) return false;
    TPgBenchManager m;
    if (!m.Connect(QV_QUERY_DIR, conn)) return false;
    TDBManager& dbm = *m.am->dbm;
    const int half = o.dbObjects / 2;
    bool ok = true;
    const std::wstring have =
        ExecQueryText(dbm, L"SELECT count(*) FROM pg_views WHERE schemaname = 'qv_scsbench'", &ok);
    if (TrimStr(have) != std::to_wstring(half)) {
        std::fprintf(stderr, "generating %d views and %d functions in qv_scsbench...\n", half, o.dbObjects - half);
        const std::wstring gen =
            L"DO $$ BEGIN FOR i IN 1.." + std::to_wstring(half) +
            L" LOOP EXECUTE format('CREATE VIEW qv_scsbench.v%s AS SELECT id, name, amount * %s AS amount FROM "
            L"qv_scsbench.base WHERE id > %s', i, i, i); EXECUTE format('CREATE FUNCTION qv_scsbench.f%s(a int) "
            L"RETURNS int LANGUAGE sql AS ''select a + %s''', i, i); END LOOP; END $$";
        if (!dbm.ExecNonQuery(L"DROP SCHEMA IF EXISTS qv_scsbench CASCADE") ||
            !dbm.ExecNonQuery(L"CREATE SCHEMA qv_scsbench") ||
            !dbm.ExecNonQuery(L"CREATE TABLE qv_scsbench.base (id int PRIMARY KEY, name text, amount numeric(10,2))") ||
            !dbm.ExecNonQuery(gen)) {
            std::fprintf(stderr, "%s\n", EncodeUtf8(dbm.lastError).c_str());
            return false;
        }
    }
    TSCSPrefs prefs(nullptr);
    auto* pref = static_cast<TSCSProjectPref*>(prefs.AddKid());
    pref->FCaption = L"pg bench";
    pref->engine = scsGIT;
    const std::wstring root = base + L"pg/";
    ForceDirs(root);
    if (Call({L"git", L"init", L"-q", L"--bare", root + L"origin.git"}, L"") != 0) return false;
    pref->URL = root + L"origin.git";
    pref->wspDir = root + L"ws";
    pref->login = L"Bench";
    pref->password = L"bench@example.invalid";
    auto prj = std::make_unique<TSCSProject>(m.am.get(), pref);
    const std::wstring db = conn.dbName;
    // The schema's objects by name (the database holds other schemas' too).
    std::wstring list;
    for (int i = 1; i <= half; ++i)
        list += db + L"/Views/qv_scsbench.v" + std::to_wstring(i) + L";" + db + L"/Functions/qv_scsbench.f" +
                std::to_wstring(i) + L";";
    // The code of each object as the user's option reads it: the server's own tool (pg_dump, one
    // run an object; the default) or the DDL query of the catalogue ("-").
    std::vector<std::pair<std::wstring, std::string>> sources;
    if (o.pgDdl != "query") sources.push_back({L"", "pg_dump an object"});
    if (o.pgDdl != "tool") sources.push_back({L"-", "the DDL query"});
    std::vector<std::pair<std::string, double>> ours;
    for (const auto& [util, label] : sources) {
        m.pref.ddlUtility = util;
        DeleteTree(ExcludeTrailingSlash(prj->LocalDir()) + L"/" + db);
        const double t = Timed([&] { prj->DBtoWS(prj->CreateDBItems(list, true, true), false, false); });
        int views = 0, funcs = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(EncodeUtf8(prj->LocalDir()), ec)) {
            const std::string f = e.path().filename().string();
            if (f.rfind("qv_scsbench.v", 0) == 0) ++views;
            if (f.rfind("qv_scsbench.f", 0) == 0) ++funcs;
        }
        std::fprintf(stderr, "[pg] %s: %d view and %d function files written\n", label.c_str(), views, funcs);
        ours.push_back({label, t});
    }
    // The peer: the server's own dump of the schema's definitions.
    std::string pgDump = "pg_dump";
    if (const char* bin = std::getenv("QV_PG_BIN")) pgDump = std::string(bin) + "/pg_dump";
    setenv("PGPASSWORD", EncodeUtf8(conn.userPswd).c_str(), 1);
    const std::vector<std::wstring> dump{DecodeUtf8(pgDump),
                                         L"-h",
                                         conn.srvName,
                                         L"-p",
                                         std::to_wstring(conn.srvPort),
                                         L"-U",
                                         conn.userName,
                                         L"-s",
                                         L"-n",
                                         L"qv_scsbench",
                                         L"-f",
                                         L"/dev/null",
                                         L"dbname=" + db};
    std::string out;
    Call(dump, L"", &out); // warm
    int code = 0;
    const double peer = Timed([&] { code = Call(dump, L"", &out); });
    if (code != 0) std::fprintf(stderr, "[pg] pg_dump failed: %s\n", out.c_str());
    for (const auto& [label, t] : ours)
        Report(("[pg] " + std::to_string(o.dbObjects) + " views and functions to the workspace, " + label).c_str(), t,
               peer, "pg_dump -s -n qv_scsbench", 1.5);
    prj.reset();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        auto num = [&](int& v) {
            if (i + 1 < argc) v = std::atoi(argv[++i]);
        };
        if (!std::strcmp(argv[i], "--objects"))
            num(o.objects);
        else if (!std::strcmp(argv[i], "--edits"))
            num(o.edits);
        else if (!std::strcmp(argv[i], "--commit"))
            num(o.commit);
        else if (!std::strcmp(argv[i], "--dbobjects"))
            num(o.dbObjects);
        else if (!std::strcmp(argv[i], "--skip-git"))
            o.git = false;
        else if (!std::strcmp(argv[i], "--skip-svn"))
            o.svn = false;
        else if (!std::strcmp(argv[i], "--pg-ddl") && i + 1 < argc)
            o.pgDdl = argv[++i];
        else if (!std::strcmp(argv[i], "--skip-pg"))
            o.pg = false;
    }
    o.commit = std::min(o.commit, o.objects / 2);
    CmdLineMode = true; // no window, no question; the project's lines on the console
    const std::wstring base =
        DecodeUtf8((std::filesystem::temp_directory_path() / ("qvscsbench-" + std::to_string(getpid()))).string()) +
        L"/";
    ForceDirs(base);
    // The project's own lines go to a file: the figures (on standard error) stay readable.
    const std::string log = EncodeUtf8(ExcludeTrailingSlash(base)) + ".log";
    if (!std::freopen(log.c_str(), "w", stdout)) return 2;
    std::fprintf(stderr, "the project's lines: %s\n", log.c_str());
    int rc = 0;
    {
        // Figures to standard error, which stays the console.
        const auto run = [&](const std::function<bool()>& f, const char* what) {
            if (!f()) {
                std::fprintf(stderr, "%s: setup failed (see %s)\n", what, log.c_str());
                rc = 1;
            }
        };
        if (o.git) run([&] { return EngineBench(scsGIT, o, base); }, "git");
        if (o.svn) run([&] { return EngineBench(scsSVN, o, base); }, "svn");
        if (o.pg) run([&] { return PgBench(o, base); }, "pg");
    }
    DeleteTree(base);
    return rc;
}
