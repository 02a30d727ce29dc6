// The task scanner's database pass over 1,000 PL/pgSQL routines of one schema (a third of
// them holding a task comment) next to psql reading the same routines' code in the same run:
// a first pass (every routine parsed into a fresh store), a repeated pass (the catalogue and
// the code read again, nothing parsed) and `psql -At -c` selecting pg_get_functiondef of the
// schema's routines. p50/p99 of 9 rounds each. Needs the servers of scripts/servers.sh and
// their env.sh (native only).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PgBenchSchema.h"
#include "aids/tasklist/TaskObjScan.h"
#include "db/DbUnit.h"
#include "foundation/TextCodec.h"

using namespace qv;

namespace {

std::string Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? v : "";
}
double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
void Report(const char* what, std::vector<double> v, double* p50 = nullptr) {
    std::sort(v.begin(), v.end());
    const double a = v[v.size() / 2], b = v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))];
    if (p50) *p50 = a;
    std::printf("  %-44s p50 %8.1f ms   p99 %8.1f ms\n", what, a, b);
}

// psql as a peer: the routines' code printed and thrown away; the password in its environment.
double PsqlRead(const TDbConnInfo& c) {
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("PGPASSWORD", EncodeUtf8(c.userPswd).c_str(), 1);
        const std::string bin = Env("QV_PG_BIN") + "/psql", port = std::to_string(c.srvPort);
        execl(bin.c_str(), bin.c_str(), "-X", "-q", "-At", "-h", EncodeUtf8(c.srvName).c_str(), "-p", port.c_str(),
              "-U", EncodeUtf8(c.userName).c_str(), "-d", EncodeUtf8(c.dbName).c_str(), "-o", "/dev/null", "-c",
              "SELECT pg_get_functiondef(p.oid) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
              "WHERE n.nspname = 'zq_tlbench'",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) std::fprintf(stderr, "psql failed\n");
    return Ms(std::chrono::steady_clock::now() - t0);
}

} // namespace

int main() {
    TDbConnInfo conn;
    if (!PgBenchConn(conn)) return 2;
    TPgBenchManager bm;
    if (!bm.Connect(QV_QUERY_DIR, conn)) return 2;
    TAssistManager& am = *bm.am;
    // One statement makes the 1,000 routines.
    if (!am.dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_tlbench CASCADE") ||
        !am.dbm->ExecNonQuery(L"CREATE SCHEMA zq_tlbench") ||
        !am.dbm->ExecNonQuery(
            L"DO $d$ BEGIN FOR i IN 1..1000 LOOP EXECUTE format('CREATE FUNCTION zq_tlbench.f%s(a int) RETURNS int "
            L"LANGUAGE plpgsql AS $f$ BEGIN\n  -- the routine''s body\n  %s\n  RETURN a + %s;\nEND $f$', i, "
            L"CASE WHEN i % 3 = 0 THEN '-- TODO: check the bounds of ' || i ELSE 'NULL;' END, i); END LOOP; END $d$")) {
        std::fprintf(stderr, "fixture: %s\n", EncodeUtf8(am.dbm->lastError).c_str());
        return 2;
    }
    const auto root = std::filesystem::temp_directory_path() / "qv_tasklist_objbench";
    const std::wstring entry = L"\"pg\".\"" + conn.dbName + L"\".\"zq_tlbench\"";
    auto pass = [&](TFileIndex& idx, const std::wstring& dir, int& parsed) {
        TScanSettings s;
        s.entries.push_back({entry, false});
        TTaskObjPass p(
            s, idx, dir, [&](const std::wstring&) { return AssistTaskCatalogue(am); }, 1, {}, {}, TaskNowStamp());
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = p.Run();
        const double ms = Ms(std::chrono::steady_clock::now() - t0);
        parsed = p.Parsed();
        if (!ok)
            for (const std::wstring& e : p.Errors()) std::fprintf(stderr, "%s\n", EncodeUtf8(e).c_str());
        return ms;
    };
    std::vector<double> first, again, peer;
    int parsedFirst = 0, parsedAgain = 0;
    PsqlRead(conn); // warm both sides
    for (int r = 0; r < 10; ++r) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        const std::wstring dir = DecodeUtf8((root.string() + "/"));
        TFileIndex idx;
        const double a = pass(idx, dir, parsedFirst);
        const double b = pass(idx, dir, parsedAgain);
        const double c = PsqlRead(conn);
        if (r == 0) continue;
        first.push_back(a);
        again.push_back(b);
        peer.push_back(c);
    }
    std::printf("task scanner database pass, 1,000 PostgreSQL routines (%d parsed first, %d again)\n", parsedFirst,
                parsedAgain);
    double pf = 0, pa = 0, pp = 0;
    Report("first pass (catalogue, code, parse, store)", first, &pf);
    Report("repeated pass (catalogue, code, no parse)", again, &pa);
    Report("psql -At reading the 1,000 routines' code", peer, &pp);
    std::printf("  ratios of the medians: first/psql %.2f, repeated/psql %.2f\n", pf / pp, pa / pp);
    (void)am.dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_tlbench CASCADE");
    std::filesystem::remove_all(root);
    return 0;
}
