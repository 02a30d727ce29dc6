// The SQL lexer over a generated 10 MB script: MB/s of a whole run (p50/p99 of 15 runs, by the
// thread's CPU time, so a loaded machine slows the figures less, and by the wall clock), the
// statement split over the styled script (and how far it raised the peak memory), and
// (Windows) the same script read through a memo window line by line: EM_GETLINE (one message
// a line), EM_LINEINDEX + EM_LINELENGTH + EM_GETTEXTRANGE (three), the standard adapter's
// line reading (what the engine does: five calls a line through the window procedure) and,
// as the floor, a message that does nothing (0x1977) once a line. Seconds for the whole
// script, p50/p99 of 7 runs, wall clock and CPU time. Goals: the lexer at 100 MB/s or more;
// reading 10 MB in under 0.5 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "foundation/TextCodec.h"
#include "ui/synedit/SqlLexer.h"
#include "ui/synedit/TextModel.h"
#ifdef _WIN32
#include <windows.h>
#include <richedit.h>
#include "edit/win/StandardEC.h"
#include "ui/synedit/win/SynMemo.h"
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

std::string Script(std::size_t bytes) {
    static const char* const lines[] = {
        "select o.id, c.name, sum(l.qty * l.price) as total -- per order\r\n",
        "from dbo.orders o join dbo.customers c on c.id = o.customer_id\r\n",
        "where o.created >= @since and c.name like N'M\xC3\xBCller%' and x in (1, 2.5e3, 0x1F)\r\n",
        "/* a block comment over\r\n   two lines */ update t set a = case when b > 1 then 2 else 3 end;\r\n",
        "insert into [my table] values ('it''s', \"q\", \xE5\x90\x8D\xE5\x89\x8D);\r\n",
        "go\r\n",
    };
    std::string s;
    s.reserve(bytes + 200);
    for (std::size_t i = 0; s.size() < bytes; ++i) s += lines[i % 6];
    return s;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// CPU seconds of the calling thread.
double CpuSeconds() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto t = [](const FILETIME& f) { return (uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime) * 1e-7; };
    return t(kernel) + t(user);
#else
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
#endif
}

// The machine's load average and core count, as the kernel tells them (under Wine through
// the Unix root drive); "unknown" where neither can be read.
std::string MachineLoad() {
    for (const char* path : {"/proc/loadavg", "Z:\\proc\\loadavg"}) {
        if (FILE* f = std::fopen(path, "r")) {
            char buf[128] = {};
            const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
            std::fclose(f);
            std::string s(buf, n);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
            return s;
        }
    }
    return "unknown";
}

// Wall-clock and CPU seconds of repeated runs.
struct TTimes {
    std::vector<double> wall, cpu;
    template <class F>
    void Run(int runs, F f) {
        for (int r = 0; r < runs; ++r) {
            const auto t0 = Clock::now();
            const double c0 = CpuSeconds();
            f();
            cpu.push_back(CpuSeconds() - c0);
            wall.push_back(Seconds(t0, Clock::now()));
        }
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
    }
    // Sorted ascending: p50 the middle run, p99 (of so few runs) the slowest.
    static double P50(const std::vector<double>& v) { return v[v.size() / 2]; }
    static double P99(const std::vector<double>& v) { return v.back(); }
    std::string Text() const {
        char buf[160];
        std::snprintf(buf, sizeof buf, "wall p50 %.3f s, p99 %.3f s; CPU p50 %.3f s, p99 %.3f s", P50(wall), P99(wall),
                      P50(cpu), P99(cpu));
        return buf;
    }
};

// The peak memory of the process so far, in MB (0 where it cannot be read).
double PeakMemoryMB() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof pmc)) return 0;
    return double(pmc.PeakWorkingSetSize) / (1 << 20);
#else
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024;
#endif
}

} // namespace

} // namespace qv

using namespace qv;

int main() {
    const std::string text = Script(10u << 20);
    const TTextModel doc(text);
    const double mb = double(text.size()) / (1 << 20);
    std::vector<double> rates, wallRates;
    std::vector<uint8_t> styles;
    for (int run = 0; run < 15; ++run) {
        TSqlLexer lexer(sdTSql);
        const auto t0 = Clock::now();
        const double c0 = CpuSeconds();
        lexer.Lex(doc, 0, doc.ByteLength(), styles);
        rates.push_back(mb / std::max(CpuSeconds() - c0, 1e-9));
        wallRates.push_back(mb / Seconds(t0, Clock::now()));
    }
    std::sort(rates.begin(), rates.end());
    std::sort(wallRates.begin(), wallRates.end());
    // Rates sorted ascending: p50 the middle run, p99 (of 15 runs) the slowest.
    std::printf("load average: %s (%u cores)\n", MachineLoad().c_str(), std::thread::hardware_concurrency());
    std::printf(
        "lexer: %.1f MB, CPU time p50 %.0f MB/s, p99 %.0f MB/s; wall clock p50 %.0f MB/s, p99 %.0f MB/s; goal 100 "
        "MB/s\n",
        mb, rates[7], rates[0], wallRates[7], wallRates[0]);
    {
        std::size_t count = 0;
        const double peak0 = PeakMemoryMB();
        TTimes t;
        t.Run(5, [&] {
            count = 0;
            TSqlLexer::EachStatement(sdTSql, doc, styles, [&](const TSqlStatement&) { ++count; });
        });
        std::printf("statements: %zu, %s; peak memory grew %.0f MB\n", count, t.Text().c_str(), PeakMemoryMB() - peak0);
    }
#ifdef _WIN32
    RegisterSynMemoClasses();
    HWND memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    const std::u16string w = Utf8ToUtf16(text);
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
    const int lines = int(::SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
    std::vector<wchar_t> buf(1 << 16);
    std::size_t units = 0;
    const auto report = [&](const char* what, const TTimes& t) {
        std::printf("%s: %d lines, %zu units; %s\n", what, lines, units, t.Text().c_str());
    };
    TTimes floor, getLine, textRange, adapter;
    floor.Run(7, [&] {
        units = 0;
        for (int l = 0; l < lines; ++l) units += std::size_t(::SendMessageW(memo, WM_QV_MEMOPROBE, 0, 0));
    });
    report("one message a line, doing nothing (the floor)", floor);
    getLine.Run(7, [&] {
        units = 0;
        for (int l = 0; l < lines; ++l) {
            *reinterpret_cast<WORD*>(buf.data()) = WORD(buf.size() - 1);
            units += std::size_t(::SendMessageW(memo, EM_GETLINE, WPARAM(l), reinterpret_cast<LPARAM>(buf.data())));
        }
    });
    report("EM_GETLINE", getLine);
    textRange.Run(7, [&] {
        units = 0;
        for (int l = 0; l < lines; ++l) {
            const LRESULT a = ::SendMessageW(memo, EM_LINEINDEX, WPARAM(l), 0);
            const LRESULT n = ::SendMessageW(memo, EM_LINELENGTH, WPARAM(a), 0);
            TEXTRANGEW r{{LONG(a), LONG(a + n)}, buf.data()};
            units += std::size_t(::SendMessageW(memo, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&r)));
        }
    });
    report("EM_LINEINDEX + EM_LINELENGTH + EM_GETTEXTRANGE", textRange);
    {
        // The ruler repaints after the messages that may move what it shows, not after reads.
        TTimes ruled;
        SetMemoRuler(memo, true);
        ruled.Run(7, [&] {
            units = 0;
            for (int l = 0; l < lines; ++l) {
                *reinterpret_cast<WORD*>(buf.data()) = WORD(buf.size() - 1);
                units += std::size_t(::SendMessageW(memo, EM_GETLINE, WPARAM(l), reinterpret_cast<LPARAM>(buf.data())));
            }
        });
        SetMemoRuler(memo, false);
        report("EM_GETLINE, the ruler shown", ruled);
    }
    {
        TStandardEC ec(reinterpret_cast<TWndHandle>(memo), nullptr, false);
        adapter.Run(7, [&] {
            units = 0;
            for (int l = 0; l < lines; ++l) {
                TEditPos p{ec.GetLinePos(l), l, 0, l};
                ec.GetLine(&p);
                units += std::size_t(ec.line.len);
            }
        });
    }
    report("standard adapter, GetLinePos + GetLine", adapter);
    std::printf("EM_GETTEXTRANGE reading against EM_GETLINE: %.2fx (wall p50), %.2fx (CPU p50)\n",
                TTimes::P50(textRange.wall) / TTimes::P50(getLine.wall),
                TTimes::P50(textRange.cpu) / TTimes::P50(getLine.cpu));
    ::DestroyWindow(memo);
#endif
    return 0;
}
