// The text compare of two 100,000-line SQL files with 1 % of their lines changed (half edited
// in place, a quarter deleted, a quarter inserted): reading both files, the line alignment and
// the character pass of the modified rows, against GNU diff over the same two files in the same
// run (goal <= 2x), and the peak resident memory against the files' size (goal <= 10x).
// bench_textdiff [--lines N] [--runs N]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "foundation/MyFileIO.h"
#include "scs/ScsTextDiff.h"

using namespace qv;
using Clock = std::chrono::steady_clock;

namespace {

double Sec(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string SqlLine(std::mt19937& rnd, int i) {
    static const char* const kinds[] = {
        "select id, name, created_at from sales.orders where id = ", "  insert into audit.log (id, note) values (",
        "    update inventory.items set qty = qty - 1 where item_id = ", "-- keeps the totals of batch ",
        "  join customers c on c.id = o.customer_id and c.region = "};
    return std::string(kinds[rnd() % 5]) + std::to_string(i) + " /* " + std::to_string(rnd() % 100000) + " */;";
}

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    int lines = 100000, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--lines")) lines = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    }
    const auto dir = std::filesystem::temp_directory_path() / "qv_textdiff_bench";
    std::filesystem::create_directories(dir);
    const auto a = dir / "left.sql", b = dir / "right.sql";
    {
        std::mt19937 rnd(42);
        std::ofstream fa(a, std::ios::binary), fb(b, std::ios::binary);
        for (int i = 0; i < lines; ++i) {
            const std::string l = SqlLine(rnd, i);
            fa << l << "\r\n";
            const unsigned r = rnd() % 400;
            if (r < 2)
                fb << l.substr(0, l.size() / 2) << " and changed = " << i << ";\r\n"; // edited
            else if (r == 2)
                continue; // deleted
            else if (r == 3)
                fb << l << "\r\n"
                   << "  -- inserted note " << i << "\r\n"; // inserted after
            else
                fb << l << "\r\n";
        }
    }
    const double bytes = double(std::filesystem::file_size(a) + std::filesystem::file_size(b));
    const long before = PeakKb();
    double ours = 1e9, peer = 1e9;
    std::size_t changes = 0, rows = 0;
    for (int run = 0; run < runs; ++run) {
        // As the compare window reads its sides: a file's text split into lines and let go
        // before the other file is read.
        const auto t0 = Clock::now();
        double readSec = 0, splitSec = 0;
        auto load = [&](const std::filesystem::path& p, std::vector<std::wstring>& lines) {
            const auto r0 = Clock::now();
            std::wstring text;
            if (!LoadFileText(p.wstring(), text)) return false;
            const auto r1 = Clock::now();
            lines = SplitTextLines(text);
            readSec += Sec(r0, r1);
            splitSec += Sec(r1, Clock::now());
            return true;
        };
        std::vector<std::wstring> la, lb;
        if (!load(a, la) || !load(b, lb)) {
            std::fprintf(stderr, "cannot read the files\n");
            return 1;
        }
        const auto ts = Clock::now();
        const TTextDiff d = CompareTextLines(std::move(la), std::move(lb), {});
        const auto tc = Clock::now();
        ours = std::min(ours, Sec(t0, tc));
        std::printf("  run %d: read %.3f s, split %.3f s, compare %.3f s\n", run + 1, readSec, splitSec, Sec(ts, tc));
        changes = d.changes.size();
        rows = d.rows.size();
        const auto t1 = Clock::now();
        const std::string cmd = "diff '" + a.string() + "' '" + b.string() + "' > /dev/null";
        const int rc = std::system(cmd.c_str());
        if (rc == -1 || WEXITSTATUS(rc) > 1) {
            std::fprintf(stderr, "GNU diff did not run\n");
            return 1;
        }
        peer = std::min(peer, Sec(t1, Clock::now()));
    }
    const long peak = PeakKb();
    std::printf("text compare of %d lines (%zu rows, %zu changes): %.3f s; GNU diff %.3f s; ratio %.2f (goal <= 2)\n",
                lines, rows, changes, ours, peer, ours / peer);
    std::printf("peak resident %.1f MB (%.1f MB before) for %.1f MB of files: %.1fx (goal <= 10)\n", peak / 1024.0,
                before / 1024.0, bytes / 1048576.0, (peak * 1024.0) / bytes);
    std::filesystem::remove_all(dir);
    return 0;
}
