// Long text through the SQLite ODBC driver: one row holding 0.1, 0.4 and 1.6 million characters
// fetched into the result-set store, against the sqlite3 shell writing the same value to
// /dev/null in the same run. The time of a read must grow with the value's length, not with
// its square (the driver converts the whole value again for every piece it is asked for).
#include "db/DbText.h"
#include "db/OdbcDBM.h"
#include "db/TableData.h"
#include "bench/BenchEnv.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace qv {
namespace {} // namespace
} // namespace qv

using namespace qv;

int main() {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "qv_longtext_bench.db";
    std::printf("%-12s %14s %14s\n", "characters", "ours (s)", "sqlite3 (s)");
    for (const int chars : {100000, 400000, 1600000}) {
        std::filesystem::remove(file);
        const std::string make = "sqlite3 '" + file.string() +
                                 "' \"create table t(v text); insert into t values (replace(hex(zeroblob(" +
                                 std::to_string(chars / 2) + ")), '00', 'ab'))\"";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "the sqlite3 shell could not make %s\n", file.string().c_str());
            return 1;
        }
        TDbConnInfo c;
        c.dbType = dbSqlite;
        c.dcType = dcOdbc;
        c.driver = L"SQLite3";
        c.dbName = DecodeUtf8(file.string());
        TOdbcDBM m(dbSqlite);
        if (!m.Connect(c)) {
            std::fprintf(stderr, "connect failed: %s\n", EncodeUtf8(m.lastError).c_str());
            return 1;
        }
        double ours = 1e9;
        for (int run = 0; run < 3; ++run) {
            TDbLock lock(m);
            const auto t0 = std::chrono::steady_clock::now();
            if (!m.Execute(L"select v from t", true, false)) {
                std::fprintf(stderr, "%s\n", EncodeUtf8(m.lastError).c_str());
                return 1;
            }
            TTableData t(&m);
            t.FetchAll(0);
            const double s = SecondsSince(t0);
            m.StmtClose(false);
            if (t.RowsCnt() != 1 || int(t.GetCell(0, 0).size()) != chars) {
                std::fprintf(stderr, "the value came back with %d characters\n",
                             t.RowsCnt() ? int(t.GetCell(0, 0).size()) : -1);
                return 1;
            }
            ours = std::min(ours, s);
        }
        double shell = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::string read = "sqlite3 '" + file.string() + "' 'select v from t' > /dev/null";
            if (std::system(read.c_str()) != 0) return 1;
            shell = std::min(shell, SecondsSince(t0));
        }
        std::printf("%-12d %14.4f %14.4f\n", chars, ours, shell);
    }
    std::filesystem::remove(file);
    return 0;
}
