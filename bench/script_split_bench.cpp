// The script splitter over a generated PostgreSQL script: MB/s for the first 1, 2, 5 and 10 MB
// (equal figures mean linear time), for the scanner core and for the entry that execution uses
// (SplitScript: a run that only splits, each statement one message). MB = 10^6 characters of
// script text.
#include "db/sql/ScriptSplit.h"
#include "db/tests/RecordingDbm.h"
#include "exec/worker/ScriptRun.h"

#include <chrono>
#include <cstdio>
#include <string>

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

int main() {
    const std::wstring script = MakeScript(10'000'000);
    std::printf("script splitter, PostgreSQL rules, %zu characters\n", script.size());
    for (size_t mb : {1, 2, 5, 10}) {
        const std::wstring_view part(script.data(), mb * 1'000'000);
        double best = 1e30;
        size_t stmts = 0;
        for (int run = 0; run < 3; ++run) {
            auto t0 = std::chrono::steady_clock::now();
            stmts = SplitSqlScript(part, dbPostgre, L";").size();
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (s < best) best = s;
        }
        std::printf("core  %3zu MB: %8zu statements, %7.3f s, %7.1f MB/s\n", mb, stmts, best, double(mb) / best);
    }
    for (size_t mb : {1, 2, 5, 10}) {
        const std::wstring part(script.data(), mb * 1'000'000);
        double best = 1e30;
        size_t stmts = 0;
        for (int run = 0; run < 5; ++run) {
            TRecordingDBM dbm(dbPostgre);
            TExecMsgArr msgs;
            auto t0 = std::chrono::steady_clock::now();
            SplitScript(dbm, L";", part, msgs);
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (s < best) best = s;
            stmts = msgs.size();
        }
        std::printf("entry %3zu MB: %8zu statements, %7.3f s, %7.1f MB/s\n", mb, stmts, best, double(mb) / best);
    }
    return 0;
}
