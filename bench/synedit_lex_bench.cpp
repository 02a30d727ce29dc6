// The SQL lexer over a generated 10 MB script: MB/s of a whole run (p50/p99 of 15 runs, by the
// thread's CPU time, so a loaded machine slows the figures less; the wall-clock rate and the
// machine's load are printed beside them), and
// the same script read through a memo window line by line with EM_GETLINE and with
// EM_GETTEXTRANGE (Windows only: seconds for the whole script). Goals: the lexer at 100 MB/s
// or more; reading 10 MB in under 0.5 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "ui/synedit/SqlLexer.h"
#include "ui/synedit/TextModel.h"
#ifdef _WIN32
#include <windows.h>
#include <richedit.h>
#include "ui/synedit/win/SynMemo.h"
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
        const auto t0 = Clock::now();
        const double c0 = CpuSeconds();
        const auto st = TSqlLexer::Statements(sdTSql, doc, styles);
        std::printf("statements: %zu in %.3f s CPU, %.3f s wall clock\n", st.size(), CpuSeconds() - c0,
                    Seconds(t0, Clock::now()));
    }
#ifdef _WIN32
    RegisterSynMemoClasses();
    HWND memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    const std::u16string w = synedit::Utf8ToUtf16(text);
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
    const int lines = int(::SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
    std::vector<wchar_t> buf(1 << 16);
    std::size_t units = 0;
    auto t0 = Clock::now();
    for (int l = 0; l < lines; ++l) {
        *reinterpret_cast<WORD*>(buf.data()) = WORD(buf.size() - 1);
        units += std::size_t(::SendMessageW(memo, EM_GETLINE, WPARAM(l), reinterpret_cast<LPARAM>(buf.data())));
    }
    std::printf("EM_GETLINE: %d lines, %zu units in %.3f s\n", lines, units, Seconds(t0, Clock::now()));
    units = 0;
    t0 = Clock::now();
    for (int l = 0; l < lines; ++l) {
        const LRESULT a = ::SendMessageW(memo, EM_LINEINDEX, WPARAM(l), 0);
        const LRESULT n = ::SendMessageW(memo, EM_LINELENGTH, WPARAM(a), 0);
        TEXTRANGEW r{{LONG(a), LONG(a + n)}, buf.data()};
        units += std::size_t(::SendMessageW(memo, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&r)));
    }
    std::printf("EM_GETTEXTRANGE: %d lines, %zu units in %.3f s\n", lines, units, Seconds(t0, Clock::now()));
    ::DestroyWindow(memo);
#endif
    return 0;
}
