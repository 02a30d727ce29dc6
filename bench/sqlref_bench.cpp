// The SQL reference: the statement rules at the caret in a 10,000-line script, per caret move
// (goal: 5 ms at the 99th percentile), and the compile time of every shipped rule source.
//   bench_sqlref [rule source folder]

#include "aids/SqlRefMatch.h"
#include "aids/SqlRefRule.h"
#include "edit/MemEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace qv;
using Clock = std::chrono::steady_clock;

static double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : QV_SQLREF_DIR;
    const char* dialects[] = {"postgresql", "mariadb", "sqlite", "oracle", "sqlserver"};
    std::vector<std::unique_ptr<TRules>> all;
    const auto c0 = Clock::now();
    for (const char* d : dialects) {
        const auto t = Clock::now();
        all.push_back(TRules::CreateFromBNF(
            0, L"bench", std::wstring(dir.begin(), dir.end()) + L"/" + std::wstring(d, d + std::strlen(d))));
        const std::string bytes = all.back()->SaveToBytes();
        std::printf("compile %-11s %7.2f ms  %6zu bytes\n", d, Ms(t, Clock::now()), bytes.size());
    }
    std::printf("compile all dialects: %.2f ms\n", Ms(c0, Clock::now()));

    // A 10,000-line script of the statements a PostgreSQL user writes, two lines each.
    const wchar_t* stmts[] = {
        L"select a.id, b.name, count(*) over (partition by b.kind order by a.id)\n  from orders a join items b on "
        L"b.order_id = a.id where a.total > 10;\n",
        L"insert into orders (id, total, note)\n  values (1, 20, 'first') on conflict (id) do update set total = 20;\n",
        L"update orders set total = total + 1, note = 'x'\n  where id in (select order_id from items where kind = "
        L"3);\n",
        L"create table if not exists audit (id bigint primary key, at timestamp not null,\n  what text references "
        L"orders (note) on delete cascade);\n",
        L"with recent as (select * from orders where total > 5)\n  select id from recent union all select id from "
        L"orders order by 1 limit 10;\n",
    };
    std::wstring text;
    for (int i = 0; i < 5000; ++i) text += stmts[i % 5];
    TMemEditCtrl ec(text, 0);
    TEditRefReader rd(ec, all[0].get());
    // Caret positions: just after a word in each statement kind, spread over the whole script.
    std::vector<int> carets;
    std::mt19937 rng(7);
    for (size_t p = 1; p < text.size(); ++p)
        if (iswalpha(text[p - 1]) && !iswalpha(text[p]) && rng() % 40 == 0) carets.push_back(int(p));
    std::vector<double> times;
    size_t found = 0;
    for (int c : carets) {
        TEditPos pos{c, 0, c, 0};
        ec.SetCurSel(&pos);
        const auto t = Clock::now();
        const TCaretRules r = FindCaretRules(rd);
        times.push_back(Ms(t, Clock::now()));
        if (getenv("QV_BENCH_SLOW") && times.back() > 5) {
            const int ls = int(text.rfind(L'\n', size_t(c - 1)) + 1);
            std::printf("slow %.2f ms: %ls^\n", times.back(), text.substr(size_t(ls), size_t(c - ls)).c_str());
        }
        found += !r.statements.empty();
    }
    auto report = [](const char* what, std::vector<double>& ts, size_t with) {
        std::sort(ts.begin(), ts.end());
        auto pct = [&](double q) { return ts[std::min(ts.size() - 1, size_t(q * double(ts.size())))]; };
        std::printf("%s: %zu caret moves (%zu with a statement): p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", what,
                    ts.size(), with, pct(0.50), pct(0.99), ts.back());
    };
    report("rule at the caret, 10,000 lines, jumps to anywhere", times, found);

    // The caret walked through the first 2,000 lines one character at a time (arrow keys), as the
    // reference manager asks after every key: the statement found last is reused while the caret
    // stays inside it and its tokens read the same.
    TCaretRuleCache cache;
    std::vector<double> walk;
    size_t hits = 0, walkFound = 0;
    const size_t walkEnd = size_t(ec.GetLinePos(2000));
    for (size_t c = 1; c < walkEnd; ++c) {
        if (text[c - 1] == L'\n') continue; // the caret jumps the line break
        const int line = ec.GetLineNum(int(c));
        TEditPos pos{int(c), line, int(c), line};
        ec.SetCurSel(&pos);
        const auto t = Clock::now();
        const TCaretRules& r = cache.Find(rd);
        walk.push_back(Ms(t, Clock::now()));
        hits += cache.lastHit;
        walkFound += !r.statements.empty();
    }
    report("rule at the caret, 10,000 lines, arrow keys through 2,000 lines", walk, walkFound);
    std::printf("  the statement found last reused on %.1f%% of the moves\n",
                100.0 * double(hits) / double(walk.size()));
    return 0;
}
