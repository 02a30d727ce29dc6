// The script splitter over a generated PostgreSQL script: MB/s for the first 1, 4 and 16 MB
// (equal figures mean linear time), for the scanner core and for the entry that execution uses
// (SplitScript: a run that only splits, each statement one message). MB = 10^6 characters of
// script text.
#include "db/sql/ScriptSplit.h"
#include "db/tests/RecordingDbm.h"
#include "exec/worker/ScriptRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace qv {

namespace {

std::wstring MakeScript(size_t chars) {
    std::wstring s;
    s.reserve(chars + 4096);
    for (int i = 0; s.size() < chars; ++i) {
        const std::wstring n = std::to_wstring(i);
        switch (i % 5) {
            case 0:
                s += L"insert into docs values (" + n + L", 'a literal; with '' quotes', E'it\\'s', \"Mixed;Name\");\n";
                break;
            case 1:
                s += L"-- a comment; with a delimiter\nupdate docs set t = t || '" + n + L"' where id = " + n + L";\n";
                break;
            case 2:
                s += L"create function f" + n + L"() returns int language plpgsql as $$\nbegin\n  return " + n +
                     L"; -- body\nend $$;\n";
                break;
            case 3:
                s += L"/* block /* nested */ comment; */ select case when a > 1 then 'x' else 'y' end from t" + n +
                     L";\n";
                break;
            default:
                s += L"insert into docs values (" + n + L", '" + std::wstring(400, L'x') + L"');\n";
                break;
        }
    }
    return s;
}

} // namespace

} // namespace qv

using namespace qv;

namespace {

struct TTimes {
    double p50, p99; // seconds
    size_t stmts;
};

// Runs of fn over the text: the median and the slowest (the p99 of so few runs). after runs
// untimed after each: freeing what a run made is not part of it.
template <class Fn, class After>
TTimes Time(int runs, Fn fn, After after) {
    std::vector<double> t;
    size_t stmts = 0;
    for (int run = 0; run < runs; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        stmts = fn();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        after();
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.back(), stmts};
}

} // namespace

int main() {
    const std::wstring script = MakeScript(16'000'000);
    std::printf("script splitter, PostgreSQL rules, %zu characters; MB/s at p50 (p99 run)\n", script.size());
    for (size_t mb : {1, 4, 16}) {
        const std::wstring part(script.data(), mb * 1'000'000);
        std::vector<TScriptStmt> stmts;
        const TTimes core = Time(
            7,
            [&] {
                stmts = SplitSqlScript(part, dbPostgre, L";");
                return stmts.size();
            },
            [&] { std::vector<TScriptStmt>().swap(stmts); });
        TRecordingDBM dbm(dbPostgre);
        TExecMsgArr msgs;
        const TTimes entry = Time(
            7,
            [&] {
                SplitScript(dbm, L";", part, msgs);
                return msgs.size();
            },
            [&] { TExecMsgArr().swap(msgs); });
        std::printf("%3zu MB: core  %8zu statements, %7.1f MB/s (%6.1f)\n", mb, core.stmts, double(mb) / core.p50,
                    double(mb) / core.p99);
        std::printf("%3zu MB: entry %8zu statements, %7.1f MB/s (%6.1f), entry/core time %.2f\n", mb, entry.stmts,
                    double(mb) / entry.p50, double(mb) / entry.p99, entry.p50 / core.p50);
    }
    return 0;
}
