// The formatter over generated PostgreSQL scripts of 1 and 10 MB (bulk INSERTs, 200 procedures
// and CTE/CASE/window queries): MB/s against the peers in the same run (the npm sql-formatter
// and pgFormatter, when the paths of their programs are given), a SELECT with a 5,000-value IN
// list, and keyword case as you type in a 1 MB document (p50/p99 per key). MB = 10^6 characters.
//   bench_format [--sql-formatter PATH] [--pg-format PATH] [--peers-10mb] [--peer-limit S] [--dir DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "assist/EditUnit.h"
#include "edit/MemEditCtrl.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "refactor/FormatManager.h"
#include "refactor/FormatRules.h"
#include "refactor/KwSnips.h"
#include "refactor/SqlFormatter.h"

namespace qv {
namespace {

const wchar_t* const kKw =
    L"select,from,where,and,or,as,join,left,on,group by,order by,insert,into,values,update,set,delete,case,when,then,"
    L"else,end,count,sum,in,not,null,is,between,union,all,create,table,function,returns,language,with,over,partition,"
    L"by,rank,begin,return,declare,integer,text,limit";

std::wstring MakeScript(size_t chars) {
    std::wstring s;
    s.reserve(chars + 8192);
    int procs = 0;
    for (int i = 0; s.size() < chars; ++i) {
        const std::wstring n = std::to_wstring(i);
        if (i % 50 == 7 && procs < 200) {
            ++procs;
            s += L"create function f" + n +
                 L"(a integer, b text) returns integer language plpgsql as $$\n"
                 L"declare x integer := 0;\nbegin\n  select count(*) into x from t where t.b = b and t.a > a;\n"
                 L"  return x + " +
                 n + L";\nend $$;\n\n";
            continue;
        }
        switch (i % 4) {
            case 0:
                s += L"insert into docs (id, name, price) values ";
                for (int k = 0; k < 20; ++k)
                    s += (k ? L", (" : L"(") + n + std::to_wstring(k) + L", 'name " + std::to_wstring(k) + L"', " +
                         std::to_wstring(k) + L".5)";
                s += L";\n";
                break;
            case 1:
                s += L"with recent as (select customer_id, sum(amount) as total from orders where created > now() - "
                     L"interval '30 days' group by customer_id) select c.name, r.total, rank() over (partition by "
                     L"c.region order by r.total desc) as rnk from customers c join recent r on r.customer_id = c.id "
                     L"where c.active and r.total > " +
                     n + L" order by rnk;\n";
                break;
            case 2:
                s += L"select id, case when price > 10 then 'high' when price > 5 then 'mid' else 'low' end as band, "
                     L"-- a comment\n  name from docs where id between 1 and " +
                     n + L";\n";
                break;
            default:
                s += L"update docs set price = price * 1.1, name = upper(name) where id in (select doc_id from sales "
                     L"where qty > " +
                     n + L");\n";
                break;
        }
    }
    return s;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

int PeerLimit = 300; // seconds a peer may take before it is stopped

// Wall time of a peer's command line on the file; -1 when it fails, -2 when it was stopped at
// the limit (the ratio printed is then a lower bound).
double RunPeer(const std::string& cmd) {
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(("timeout " + std::to_string(PeerLimit) + " " + cmd + " > /dev/null 2>&1").c_str());
    const auto t1 = std::chrono::steady_clock::now();
    if (rc != 0 && WEXITSTATUS(rc) == 124) return -2;
    return rc == 0 ? Seconds(t0, t1) : -1;
}

void PrintPeer(const char* name, double t, double ours) {
    if (t == -2)
        std::printf("        %s: stopped after %d s, ours more than %.0fx its throughput\n", name, PeerLimit,
                    PeerLimit / ours);
    else if (t < 0)
        std::printf("        %s: failed\n", name);
    else
        std::printf("        %s: %.3f s, ours %.1fx its throughput\n", name, t, t / ours);
}

} // namespace
} // namespace qv

using namespace qv;

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string sqlFormatter, pgFormat, dir = "/tmp";
    bool peers10 = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sql-formatter" && i + 1 < argc)
            sqlFormatter = argv[++i];
        else if (a == "--pg-format" && i + 1 < argc)
            pgFormat = argv[++i];
        else if (a == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--peers-10mb")
            peers10 = true;
        else if (a == "--peer-limit" && i + 1 < argc)
            PeerLimit = std::atoi(argv[++i]);
    }
    TKwSnips kw(kKw, toUpper);
    TFormatOptions opt;
    opt.dbType = dbPostgre;
    const TFormatRules rules(FactoryRuleTexts(dbPostgre), &kw);
    const std::wstring all = MakeScript(10'000'000);
    std::printf("formatter, PostgreSQL factory rules, generated script of %zu characters\n", all.size());
    double mbps1 = 0;
    for (size_t mb : {1, 10}) {
        size_t cut = std::min(all.size(), mb * 1'000'000);
        while (cut < all.size() && all[cut - 1] != L'\n') ++cut;
        const std::wstring part = all.substr(0, cut);
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::wstring out = FormatSqlText(part, rules, opt, &kw, TFormatRun{});
            best = std::min(best, Seconds(t0, std::chrono::steady_clock::now()));
            if (out.empty()) return 1;
        }
        const double mbps = double(part.size()) / 1e6 / best;
        if (mb == 1) mbps1 = mbps;
        std::printf("  %2zu MB: %.3f s, %.1f MB/s%s\n", mb, best, mbps,
                    mb == 10 ? (" (" + std::to_string(mbps / mbps1).substr(0, 4) + " of the 1 MB rate)").c_str() : "");
        if (mb == 10 && !peers10) continue;
        const std::string file = dir + "/qv_format_bench_" + std::to_string(mb) + "mb.sql";
        std::ofstream(file, std::ios::binary) << EncodeUtf8(part);
        if (!sqlFormatter.empty()) PrintPeer("sql-formatter", RunPeer(sqlFormatter + " -l postgresql " + file), best);
        if (!pgFormat.empty()) PrintPeer("pgFormatter", RunPeer(pgFormat + " " + file), best);
    }
    {
        std::wstring in = L"select id, name from docs where id in (";
        for (int k = 0; k < 5000; ++k) in += (k ? L", " : L"") + std::to_wstring(k * 7);
        in += L") order by id;";
        std::vector<double> t;
        for (int run = 0; run < 20; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::wstring out = FormatSqlText(in, rules, opt, &kw, TFormatRun{});
            t.push_back(Seconds(t0, std::chrono::steady_clock::now()) * 1000);
        }
        std::sort(t.begin(), t.end());
        std::printf("SELECT with a 5,000-value IN list: p50 %.2f ms, p99 %.2f ms\n", t[t.size() / 2], t.back());
    }
    {
        // Keyword case as you type at the end of a 1 MB document: the word check and the comment
        // test of the caret, each key.
        TFormatPref group(nullptr);
        group.dbType = dbPostgre;
        group.kwList = kKw;
        auto* style = static_cast<TFormatRulesPref*>(group.AddKid());
        style->kwConvert = toUpper;
        TFormatManager m(style, L" ");
        size_t cut = 1'000'000;
        while (all[cut - 1] != L'\n') ++cut;
        auto* mem = new TMemEditCtrl(all.substr(0, cut));
        TEditManager em(mem);
        em.dbType = dbPostgre;
        const std::wstring typed = L"select a, b from t where a = 1 and b in (select c from u) order by a;\n";
        std::vector<double> t;
        for (int rep = 0; rep < 5; ++rep)
            for (wchar_t c : typed) {
                em.commState = -1; // a new key event
                const auto t0 = std::chrono::steady_clock::now();
                const bool took = m.CheckKey(c, 0, &em);
                t.push_back(Seconds(t0, std::chrono::steady_clock::now()) * 1000);
                if (!took) mem->PutChar(c, 0); // the editor's own insert is not the aid's time
            }
        std::sort(t.begin(), t.end());
        // The first key's comment test walks the whole document once to build the kept state.
        std::printf(
            "keyword case as you type in a 1 MB document: p50 %.3f ms, p99 %.3f ms per key, max %.1f ms "
            "(%zu keys)\n",
            t[t.size() / 2], t[t.size() * 99 / 100], t.back(), t.size());
    }
    return 0;
}
