// The script job ("ex") in parallel: one script of 20,000 statements on 8 databases at once (4
// PostgreSQL, 4 MariaDB), against psql and mariadb running the same file on the same 8 databases
// side by side, in the same run (alternating, three rounds each; medians). Also the CPU time of
// the thread that waits for the runs, as a share of the wall time. Needs the servers of
// scripts/servers.sh and their env.sh; the peers get their passwords through the environment,
// never on a command line. Goals: ours <= 1.15 x the peers, the waiting thread <= 1 %.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "api/ScriptTask.h"
#include "db/DbUnit.h"
#include "foundation/TextCodec.h"

// Times one script file run by ExecScriptTask against the same file run by the command-line
// clients that RunAll starts. The saved map ties the two sides together: its keys form the job's
// connection list, its values serve the connect callback, and the peer commands are built from
// both. The script drops and recreates its table first, so every pass begins from the same state
// whichever side ran before. The exit code is 0 when both goals are met, 1 when a run fails or a
// goal is missed, and 2 when the setup fails.
extern char** environ;

namespace fs = std::filesystem;
using namespace qv;

namespace {

// An unset variable and an empty one look the same to callers; the check is needed because a
// std::string must not be built from a null pointer.
std::string Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? v : "";
}
std::wstring WEnv(const char* n) { return DecodeUtf8(Env(n)); }

// Takes a copy, so the caller's order stays. The list must not be empty; an even count gives the
// upper middle value, so 1, 2, 3, 4 yields 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Counts only the calling thread, so time spent blocked or in other threads adds nothing. Both
// readings of a difference must come from the same thread.
double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

TDbConnInfo Server(bool pg, const std::wstring& db) {
    TDbConnInfo c;
    c.dbType = pg ? dbPostgre : dbMySql;
    c.dcType = pg ? dcPgLib : dcMySql;
    c.srvName = WEnv(pg ? "QV_PG_HOST" : "QV_MY_HOST");
    c.srvPort = std::atoi(Env(pg ? "QV_PG_PORT" : "QV_MY_PORT").c_str());
    c.userName = WEnv(pg ? "QV_PG_USER" : "QV_MY_USER");
    c.userPswd = WEnv(pg ? "QV_PG_PSWD" : "QV_MY_PSWD");
    c.dbName = db;
    return c;
}

// Runs the programs side by side and waits for all; false when one failed.
bool RunAll(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& inputs) {
    std::vector<pid_t> pids;
    for (size_t i = 0; i < commands.size(); ++i) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // An empty input name leaves the child with this process's stdin. Stderr is not
        // redirected, so a client's error messages stay visible.
        if (!inputs[i].empty()) posix_spawn_file_actions_addopen(&fa, 0, inputs[i].c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        // The pointers refer to the strings in commands, which outlive the spawn call; the cast
        // only satisfies the char* signature.
        for (const std::string& a : commands[i]) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        // Returns without waiting, so the children overlap. The program is looked up on PATH, and
        // environ carries the passwords set in main.
        if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) pids.push_back(pid);
        posix_spawn_file_actions_destroy(&fa);
    }
    // Only started children are in pids, so a shorter list means a spawn failed. Those that did
    // start are still waited for below.
    bool ok = pids.size() == commands.size();
    for (pid_t p : pids) {
        int st = 0;
        waitpid(p, &st, 0);
        // A child ended by a signal counts as failed too, since WIFEXITED is then false.
        ok = ok && WIFEXITED(st) && WEXITSTATUS(st) == 0;
    }
    return ok;
}

} // namespace

int main() {
    if (Env("QV_PG_PORT").empty() || Env("QV_MY_PORT").empty()) {
        std::fprintf(stderr, "the servers are not set up: run scripts/servers.sh start, source its env.sh\n");
        return 2;
    }
    // QV_EXB_STATEMENTS and QV_EXB_ROUNDS shorten a run on a slow disk (every statement commits).
    const int kStatements = Env("QV_EXB_STATEMENTS").empty() ? 20000 : std::atoi(Env("QV_EXB_STATEMENTS").c_str());
    const int kRounds = Env("QV_EXB_ROUNDS").empty() ? 3 : std::atoi(Env("QV_EXB_ROUNDS").c_str());
    constexpr int kPerServer = 4;
    // The databases, made fresh.
    std::map<std::wstring, TDbConnInfo> saved;
    for (bool pg : {true, false}) {
        auto admin = CreateDBManager(pg ? dbPostgre : dbMySql, pg ? dcPgLib : dcMySql);
        if (!admin->Connect(Server(pg, WEnv(pg ? "QV_PG_DB" : "QV_MY_DB")))) {
            std::fprintf(stderr, "cannot connect: %s\n", EncodeUtf8(admin->lastError).c_str());
            return 2;
        }
        for (int i = 1; i <= kPerServer; ++i) {
            const std::wstring db = std::wstring(L"qv_exb_") + (pg ? L"pg" : L"my") + std::to_wstring(i);
            // The result is ignored because the CREATE that follows reports a database that could
            // not be replaced.
            admin->ExecNonQuery(L"DROP DATABASE IF EXISTS " + db);
            if (!admin->ExecNonQuery(L"CREATE DATABASE " + db)) {
                std::fprintf(stderr, "CREATE DATABASE %s: %s\n", EncodeUtf8(db).c_str(),
                             EncodeUtf8(admin->lastError).c_str());
                return 2;
            }
            saved[db] = Server(pg, db);
        }
    }
    const fs::path tmp = fs::temp_directory_path() / ("qv_ex_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(tmp);
    const fs::path script = tmp / "script.sql";
    {
        // The enclosing block closes the stream, so the whole script is on disk before anyone
        // reads it.
        std::ofstream f(script, std::ios::binary);
        f << "DROP TABLE IF EXISTS exb;\nCREATE TABLE exb (id integer, v varchar(40));\n";
        // Starts at 2 because DROP and CREATE count as statements: 20000 gives 19998 inserts.
        for (int i = 2; i < kStatements; ++i) f << "INSERT INTO exb VALUES (" << i << ", 'row " << i << "');\n";
    }
    std::wstring conns;
    for (const auto& [name, info] : saved) conns += (conns.empty() ? L"" : L";") + name;
    const std::wstring job = L"ex=" + DecodeUtf8(script.string()) + L"\r\nconn=" + conns + L"\r\nparex=Y\r\noutf=0\r\n";

    TScriptTaskEnv env;
    env.output = {[](const std::wstring&) {},
                  [](const std::wstring& s) { std::fprintf(stderr, "%s\n", EncodeUtf8(s).c_str()); }};
    env.appDir = DecodeUtf8(tmp.string()) + L"/";
    // Returns 0 with a connected manager, 12 for a name not in saved, or 13 when connecting fails,
    // with dbm emptied again. It only reads saved, which no longer changes once the setup is done.
    env.connect = [&](const std::wstring& name, std::unique_ptr<TDBManager>& dbm) {
        const auto it = saved.find(name);
        if (it == saved.end()) return 12;
        dbm = CreateDBManager(it->second.dbType, it->second.dcType);
        if (dbm->Connect(it->second)) return 0;
        dbm.reset();
        return 13;
    };

    // The peers: the same file through each server's own client; passwords in the environment.
    setenv("PGPASSWORD", Env("QV_PG_PSWD").c_str(), 1);
    setenv("MYSQL_PWD", Env("QV_MY_PSWD").c_str(), 1);
    std::vector<std::vector<std::string>> peers;
    std::vector<std::string> inputs;
    for (const auto& [name, info] : saved) {
        const std::string db = EncodeUtf8(name);
        if (info.dbType == dbPostgre) {
            // Without ON_ERROR_STOP psql would exit with 0 even after a failed statement, and
            // RunAll would take the run as good.
            peers.push_back({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", Env("QV_PG_HOST"), "-p",
                             Env("QV_PG_PORT"), "-U", Env("QV_PG_USER"), "-d", db, "-f", script.string()});
            // Keeps inputs in step with peers, as RunAll pairs them by index; psql gets the file
            // through -f, mariadb through stdin.
            inputs.emplace_back();
        } else {
            peers.push_back({"mariadb", "-h", Env("QV_MY_HOST"), "-P", Env("QV_MY_PORT"), "-u", Env("QV_MY_USER"), db});
            inputs.push_back(script.string());
        }
    }

    std::vector<double> ours, theirs, waiting;
    for (int r = 0; r < kRounds; ++r) {
        const double cpu0 = ThreadCpu();
        auto t0 = std::chrono::steady_clock::now();
        const int rc = ExecScriptTask(TCmdText(job), env);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = ThreadCpu() - cpu0;
        if (rc != 0) {
            std::fprintf(stderr, "ex ended with %d\n", rc);
            return 1;
        }
        ours.push_back(wall);
        // A fraction here, turned into percent after the median: 0.05 s of CPU in a 10 s run is
        // 0.005, printed as 0.500 %.
        waiting.push_back(cpu / wall);
        t0 = std::chrono::steady_clock::now();
        if (!RunAll(peers, inputs)) {
            std::fprintf(stderr, "a peer client failed\n");
            return 1;
        }
        theirs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const double o = Median(ours), p = Median(theirs), w = Median(waiting) * 100;
    std::printf(
        "ex, %d statements on %zu databases in parallel: ours %.2f s, psql + mariadb %.2f s, ratio %.2f "
        "(goal <= 1.15)\n",
        kStatements, saved.size(), o, p, o / p);
    std::printf("the waiting thread's CPU: %.3f %% of the wall time (goal <= 1 %%)\n", w);

    // Reached only after all rounds succeeded; after an earlier return the databases stay until
    // the next run's setup drops them.
    for (bool pg : {true, false}) {
        auto admin = CreateDBManager(pg ? dbPostgre : dbMySql, pg ? dcPgLib : dcMySql);
        if (admin->Connect(Server(pg, WEnv(pg ? "QV_PG_DB" : "QV_MY_DB"))))
            for (int i = 1; i <= kPerServer; ++i)
                admin->ExecNonQuery(std::wstring(L"DROP DATABASE IF EXISTS qv_exb_") + (pg ? L"pg" : L"my") +
                                    std::to_wstring(i));
    }
    fs::remove_all(tmp);
    return o / p <= 1.15 && w <= 1.0 ? 0 : 1;
}
