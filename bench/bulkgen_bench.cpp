// Bulk code generation to files: 1,000 tables, two per-object templates (a GRANT with quoted
// names and a COMMENT with the DDL as a literal) and a before/after pair, one file per object
// beside the script; objects per second, p50/p99 of seven runs, against writing the same 1,000
// files of the same size directly in the same run. The template expansion here puts in the
// variables only (the snippet engine's own macros are the dialog's), so the figure is the
// generator's: name quoting by context, literals, blocks and file handling.
#include "explorer/BulkCodeGen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

class TBenchSite : public TBulkSite {
public:
    TDBManager& Db() override { throw std::runtime_error("no connection in a script run"); }
    std::wstring CurrentDb() override { return L"bench"; }
    bool ChangeDb(const std::wstring&) override { return true; }
    bool Expand(const std::wstring& body, const std::vector<std::wstring>& names,
                const std::function<std::wstring(size_t)>& value, std::wstring& out) override {
        out = body;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::wstring m = L"$" + names[i] + L"$";
            for (size_t at; (at = out.find(m)) != std::wstring::npos;) out.replace(at, m.size(), value(i));
        }
        return true;
    }
    std::wstring ObjectDdl(const TBulkObject& o) override {
        return L"CREATE TABLE public.\"" + o.name +
               L"\" (id integer PRIMARY KEY, name varchar(40) NOT NULL, "
               L"note text DEFAULT 'it''s')";
    }
    void Log(const std::wstring&, TBulkLog) override {}
    bool Step(int, int) override { return false; }
};

double Pct(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

int Main() {
    const fs::path dir = fs::temp_directory_path() / "qv_bulkgen_bench";
    TBulkGenerator g;
    g.name = L"Bench";
    g.dbType = dbPostgre;
    g.vars = {{L"ROLE"}};
    g.templates = {
        {L"begin", L"BEGIN;", 1, 1, true, true},
        {L"grant", L"GRANT SELECT ON $REFACTORING_SCHEMA$.$REFACTORING_OBJECT$ TO $ROLE$;", 0, 1, true, true},
        {L"comment", L"COMMENT ON TABLE $OBJECT(t)$ IS $REFACTORING_OBJECT_DDL$;", 0, 1, true, true},
        {L"end", L"COMMIT;", 2, 1, true, true}};
    std::vector<TBulkObject> objs;
    for (int i = 0; i < 1000; ++i) {
        const std::wstring n = L"table \"" + std::to_wstring(i) + L"\" it's";
        objs.push_back({L"bench.public." + n, L"bench", L"public", n, otTable, i, L"TABLE", L""});
    }
    TBenchSite site;
    std::vector<double> gen, plain;
    uintmax_t bytes = 0;
    for (int run = 0; run < 7; ++run) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        TBulkRunOptions opt;
        opt.asScript = true;
        opt.filePerObject = true;
        opt.scriptFile = (dir / "all.sql").wstring();
        const auto t0 = std::chrono::steady_clock::now();
        const TBulkRunResult r = RunBulkGenerator(site, g, objs, {L"reader"}, opt);
        gen.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (r.failed || r.files.size() != 1001) {
            std::fprintf(stderr, "run failed\n");
            return 1;
        }
        bytes = fs::file_size(dir / BulkObjectFileName(objs[500]));
        // The same number of files of the same size, written directly.
        const fs::path pdir = dir / "plain";
        fs::create_directories(pdir);
        const std::string text(size_t(bytes), 'x');
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i)
            std::ofstream(pdir / ("f" + std::to_string(i) + ".sql"), std::ios::binary) << text;
        plain.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
    }
    fs::remove_all(dir);
    const double p50 = Pct(gen, 0.5), p99 = Pct(gen, 0.99), b50 = Pct(plain, 0.5);
    std::printf("bulk generation of 1000 objects to files (%ju bytes each)\n", bytes);
    std::printf("  generator: p50 %.1f ms  p99 %.1f ms  -> %.0f objects/s (goal >= 1000)\n", p50 * 1e3, p99 * 1e3,
                1000 / p50);
    std::printf("  plain writes of the same files: p50 %.1f ms  ratio generator/plain %.2f\n", b50 * 1e3, p50 / b50);
    return 0;
}

} // namespace
} // namespace qv

int main() { return qv::Main(); }
