// A 100 MB SQL file in a memo with the large-text highlighter, and the same file in the stock
// Scintilla library with its own SQL lexer (idle styling of the whole text switched on, so both
// style in the background), in one run:
//   open to first paint (goal <= 1 s; and after the text is in the memo), open to fully styled (goal <= 2 s, in the background),
//   how long posted input waited while the background styling ran (p50/p99/max: it must not
//   hold keys up), resident memory over the file's size (goal <= 2.5x), Ctrl+End (goal
//   <= 50 ms; the first one, and p50/p99 of 10 more from the top), and a key typed anywhere in
//   the file with its paint (p50/p99 of 200, goal p99 <= 16 ms; the caret put there first and
//   the messages that follow let through, as between a click and a key), keys where the last
//   one went (what a key costs when the text's buffer gap need not move), keys sent
//   straight after the caret's move (the buffers' gaps still where the last key left them),
//   and keys after a pause of 350 ms (whatever styling the last key left is done meanwhile).
// Ours opens the file as the tabbed editor does: the file read and its line breaks made CR LF
// (LoadDocFileUtf8, the memo making room meanwhile), the text handed to the memo in one piece (SetMemoUtf8Text), the large-text
// highlighter attached because the text outgrew the lexer; the phases are printed apart. The
// stock library reads the file in 8 MB pieces without undo.
// Windows only; natively it measures the tokenizer and the range scan alone (MB/s).
// Arguments: the size in MB (default 100); "ours" as the second leaves the stock library out;
// "open" as the third stops after the open's figures (to profile the open alone).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ui/synedit/HugeText.h"
#ifdef _WIN32
#include "editors/DocFile.h"
#include <windows.h>
#include <psapi.h>
#include "ILexer.h"
#include "Lexilla.h"
#include "Scintilla.h"
#include "ui/synedit/win/HugeStyler.h"
#include "ui/synedit/win/SynMemo.h"
#endif

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

std::string Script(std::size_t bytes) {
    static const char* const lines[] = {
        "select o.id, c.name, sum(l.qty * l.price) as total -- don't count returns\n",
        "from dbo.orders o join dbo.customers c on c.id = o.customer_id\n",
        "where o.created >= @since and c.name like N'M\xC3\xBCller%' and x in (1, 2.5, 0x1F)\n",
        "/* a block comment over\n   two lines */ update t set a = case when b > 1 then 2 else 3 end;\n",
        "insert into [my table] values ('it''s', 'a\\'b', \"q\");\n",
        "go\n",
    };
    std::string s;
    s.reserve(bytes + 200);
    for (std::size_t i = 0; s.size() < bytes; ++i) s += lines[i % 6];
    return s;
}

struct TStats {
    double p50 = 0, p99 = 0, max = 0;
};
TStats Stats(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))]; };
    return {at(0.5), at(0.99), v.back()};
}

void Portable(const std::string& text) {
    THugeTextHighlighter h;
    h.Init(sdTSql);
    auto t0 = Clock::now();
    h.ScanRanges(TStringSource(text), 0);
    auto t1 = Clock::now();
    std::vector<uint8_t> styles(text.size());
    h.StyleRange(TTextView::Of(text), 0, std::ptrdiff_t(text.size()), styles.data());
    auto t2 = Clock::now();
    const double mb = double(text.size()) / (1 << 20);
    std::printf("range scan: %.0f MB/s (%zu ranges); tokenizer: %.0f MB/s\n", mb / (Ms(t0, t1) / 1000),
                h.Ranges().size(), mb / (Ms(t1, t2) / 1000));
}

#ifdef _WIN32

double WorkingSetMb() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof(pmc);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof(pmc));
    return double(pmc.WorkingSetSize) / (1 << 20);
}

LRESULT Send(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(w, m, wp, lp); }

void Paint(HWND w) {
    ::InvalidateRect(w, nullptr, FALSE);
    ::UpdateWindow(w);
}

double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto t = [](const FILETIME& f) { return double(uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 1e4; };
    return t(kernel) + t(user);
}

// Pumps messages until `done` holds while another thread posts a message every 5 ms, as keys
// arrive, each carrying when it was posted: how long each waited before it was taken from the
// queue is what the background styling held input up.
template <class Done>
bool PumpUntil(Done&& done, int timeoutMs, std::vector<double>& waits) {
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(timeoutMs);
    const DWORD gui = ::GetCurrentThreadId();
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop) {
            ::PostThreadMessageW(
                gui, WM_APP + 77, 0,
                LPARAM(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
            ::Sleep(5);
        }
    });
    bool ok = true;
    while (!done()) {
        if (Clock::now() > end) {
            ok = false;
            break;
        }
        MSG msg;
        if (!::GetMessageW(&msg, nullptr, 0, 0)) break;
        if (msg.message == WM_APP + 77 && !msg.hwnd) {
            const double now =
                double(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
            waits.push_back((now - double(msg.lParam)) / 1000);
            continue;
        }
        ::DispatchMessageW(&msg);
    }
    stop = true;
    poster.join();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, WM_APP + 77, WM_APP + 77, PM_REMOVE)) {}
    return ok;
}

struct TRun {
    const char* name;
    double load = 0, firstPaint = 0, attachPaint = 0, styled = -1, memMb = 0, ctrlEndFirst = 0;
    double read = -1, intoMemo = -1; // ours: the file read and converted, the text into the memo
    TStats waits, ctrlEnd, keys, keysCpu, keysInPlace, keysAtOnce, keysAfterPause;
    TStats idleBeforeKey; // the messages let through between the caret's move and the key
    std::size_t waitCount = 0;
};

// Loads the file into the window in 8 MB pieces without undo, as an editor opens a file.
void Load(HWND w, const std::wstring& file) {
    HANDLE f = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size{};
    ::GetFileSizeEx(f, &size);
    Send(w, SCI_SETUNDOCOLLECTION, 0);
    Send(w, SCI_ALLOCATE, WPARAM(size.QuadPart + 1));
    std::vector<char> buf(8 << 20);
    DWORD got = 0;
    while (::ReadFile(f, buf.data(), DWORD(buf.size()), &got, nullptr) && got)
        Send(w, SCI_APPENDTEXT, got, LPARAM(buf.data()));
    ::CloseHandle(f);
    Send(w, SCI_SETUNDOCOLLECTION, 1);
    Send(w, SCI_EMPTYUNDOBUFFER);
    Send(w, SCI_SETSAVEPOINT);
}

TRun Measure(const char* name, const wchar_t* cls, const std::wstring& file, std::size_t bytes, bool ours,
             bool openOnly) {
    TRun r{name};
    const double base = WorkingSetMb();
    HWND w = ::CreateWindowExW(0, cls, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 720, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    if (!w) {
        std::printf("%s: no window (%lu)\n", name, ::GetLastError());
        return r;
    }
    Send(w, SCI_STYLESETFONT, STYLE_DEFAULT, LPARAM("Courier New"));
    Send(w, SCI_STYLESETSIZE, STYLE_DEFAULT, 10);
    Send(w, SCI_STYLECLEARALL);
    for (int s = 1; s < 16; ++s)
        Send(w, SCI_STYLESETFORE, WPARAM(s), LPARAM(RGB(s * 40 % 256, s * 90 % 256, s * 20 % 256)));
    std::vector<double> waits;
    const auto t0 = Clock::now();
    if (!ours) {
        Send(w, SCI_SETIDLESTYLING, SC_IDLESTYLING_ALL);
        Send(w, SCI_SETILEXER, 0, LPARAM(CreateLexer("sql")));
    }
    if (ours) {
        TDocText doc;
        std::string utf8;
        std::wstring error;
        if (!LoadDocFileUtf8(file, doc, utf8, error, 0, [&](std::size_t n) { ReserveMemoUtf8Text(w, n); }))
            std::printf("%s: %ls\n", name, error.c_str());
        const auto tr = Clock::now();
        SetMemoUtf8Text(w, utf8);
        r.read = Ms(t0, tr);
        r.intoMemo = Ms(tr, Clock::now());
    } else {
        Load(w, file);
    }
    const auto t1 = Clock::now();
    // As the document frame does once the text has outgrown the lexer.
    if (ours && WantsHugeHighlighter(::GetWindowTextLengthW(w))) AttachHugeHighlighter(w, sdTSql);
    Paint(w);
    const auto t2 = Clock::now();
    r.load = Ms(t0, t1);
    r.firstPaint = Ms(t0, t2);
    r.attachPaint = Ms(t1, t2);
    const auto styled = [&] {
        return ours ? HugeTextFullyStyled(w) : Send(w, SCI_GETENDSTYLED) >= Send(w, SCI_GETLENGTH);
    };
    if (PumpUntil(styled, 60000, waits)) r.styled = Ms(t0, Clock::now());
    r.waits = Stats(waits);
    r.waitCount = waits.size();
    r.memMb = WorkingSetMb() - base;
    // The open's figures at once: the keys below take minutes in a library whose lexer styles
    // up to each key's line first.
    std::printf("%-22s first paint %7.0f ms | fully styled %7.0f ms | input waited p99 %.1f ms | memory %.2fx\n", name,
                r.firstPaint, r.styled, r.waits.p99, r.memMb / (double(bytes) / (1 << 20)));
    std::fflush(stdout);
    if (openOnly) {
        ::DestroyWindow(w);
        return r;
    }
    // Ctrl+End: the command the key runs, with its paint.
    std::vector<double> ends;
    for (int i = 0; i < 11; ++i) {
        Send(w, SCI_DOCUMENTSTART);
        Paint(w);
        const auto a = Clock::now();
        Send(w, SCI_DOCUMENTEND);
        Paint(w);
        (i == 0 ? r.ctrlEndFirst : ends.emplace_back()) = Ms(a, Clock::now());
    }
    r.ctrlEnd = Stats(ends);
    // A key anywhere: the caret to a random line (not timed), then the key and its paint.
    std::mt19937 rng(3);
    const auto lines = Send(w, SCI_GETLINECOUNT);
    std::vector<double> keys, keysCpu, idle;
    for (int i = 0; i < 200; ++i) {
        Send(w, SCI_GOTOLINE, WPARAM(rng() % std::uint64_t(lines)));
        Paint(w);
        MSG msg;
        const auto p = Clock::now();
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        idle.push_back(Ms(p, Clock::now()));
        const auto a = Clock::now();
        const double c = ThreadCpuMs();
        Send(w, WM_CHAR, i % 7 == 0 ? '\'' : 'x');
        ::UpdateWindow(w);
        keys.push_back(Ms(a, Clock::now()));
        keysCpu.push_back(ThreadCpuMs() - c);
    }
    r.keys = Stats(keys);
    r.keysCpu = Stats(keysCpu);
    r.idleBeforeKey = Stats(idle);
    // The same with the key sent straight after the caret's move, no message let through
    // between them: what a key costs when the memo had no idle time to move the buffers' gaps
    // to the caret first (a key typed within milliseconds of a click far away).
    std::vector<double> keysAtOnce;
    for (int i = 0; i < 100; ++i) {
        Send(w, SCI_GOTOLINE, WPARAM(rng() % std::uint64_t(lines)));
        Paint(w);
        const auto a = Clock::now();
        Send(w, WM_CHAR, i % 7 == 0 ? '\'' : 'x');
        ::UpdateWindow(w);
        keysAtOnce.push_back(Ms(a, Clock::now()));
    }
    r.keysAtOnce = Stats(keysAtOnce);
    // The same after a pause, as a user who clicked somewhere looks before typing: the quiet
    // time after the last key passes while messages are handled, so whatever styling that key
    // left is done before this one comes.
    std::vector<double> keysAfterPause;
    for (int i = 0; i < 30; ++i) {
        Send(w, SCI_GOTOLINE, WPARAM(rng() % std::uint64_t(lines)));
        Paint(w);
        const auto until = Clock::now() + std::chrono::milliseconds(350);
        while (Clock::now() < until) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
            ::Sleep(1);
        }
        const auto a = Clock::now();
        Send(w, WM_CHAR, i % 2 == 0 ? '\'' : 'x');
        ::UpdateWindow(w);
        keysAfterPause.push_back(Ms(a, Clock::now()));
    }
    r.keysAfterPause = Stats(keysAfterPause);
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    // Keys where the last one was typed: the buffer's gap is already there, so this is the
    // key's cost without moving the text in memory.
    std::vector<double> inPlace;
    for (int i = 0; i < 50; ++i) {
        const auto a = Clock::now();
        Send(w, WM_CHAR, 'x');
        ::UpdateWindow(w);
        inPlace.push_back(Ms(a, Clock::now()));
    }
    r.keysInPlace = Stats(inPlace);
    ::DestroyWindow(w);
    return r;
}

void Print(const TRun& r, double fileMb, bool openOnly) {
    if (r.read >= 0)
        std::printf("%-22s read and CR LF %7.0f ms | into the memo %7.0f ms\n", r.name, r.read, r.intoMemo);
    if (openOnly) return;
    std::printf(
        "%-22s load %7.0f ms | first paint %7.0f ms (%.0f ms after the load) | fully styled %7.0f ms | input waited "
        "p50/p99/max "
        "%.1f/%.1f/%.1f ms (%zu) | memory %.0f MB = %.2fx | Ctrl+End first %.1f ms, p50/p99 %.1f/%.1f ms | key "
        "p50/p99 %.2f/%.2f ms (thread CPU %.2f/%.2f ms; the idle work before it %.2f/%.2f ms; in place "
        "%.2f/%.2f ms; straight after the caret's move %.2f/%.2f ms; after a pause p50/p99/max %.2f/%.2f/%.2f ms)\n",
        r.name, r.load, r.firstPaint, r.attachPaint, r.styled, r.waits.p50, r.waits.p99, r.waits.max, r.waitCount,
        r.memMb, r.memMb / fileMb, r.ctrlEndFirst, r.ctrlEnd.p50, r.ctrlEnd.p99, r.keys.p50, r.keys.p99, r.keysCpu.p50,
        r.keysCpu.p99, r.idleBeforeKey.p50, r.idleBeforeKey.p99, r.keysInPlace.p50, r.keysInPlace.p99, r.keysAtOnce.p50,
        r.keysAtOnce.p99, r.keysAfterPause.p50, r.keysAfterPause.p99, r.keysAfterPause.max);
}

#endif

} // namespace

} // namespace qv

int main(int argc, char** argv) {
    using namespace qv;
    const std::size_t mb = argc > 1 ? std::size_t(std::atoi(argv[1])) : 100;
    std::string text = Script(mb << 20);
    const double fileMb = double(text.size()) / (1 << 20);
    std::printf("a %.0f MB SQL script\n", fileMb);
    Portable(text);
#ifdef _WIN32
    wchar_t dir[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, dir);
    const std::wstring file = std::wstring(dir) + L"qv_hugetext_bench.sql";
    {
        HANDLE f = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD put = 0;
        ::WriteFile(f, text.data(), DWORD(text.size()), &put, nullptr);
        ::CloseHandle(f);
    }
    text.clear();
    text.shrink_to_fit();
    if (!RegisterSynMemoClasses()) return 1;
    HMODULE stock = ::LoadLibraryA(QV_STOCK_SCINTILLA_DLL);
    if (!stock) { // the path is a Unix one under Wine; try its Windows form
        std::string p = QV_STOCK_SCINTILLA_DLL;
        std::replace(p.begin(), p.end(), '/', '\\');
        stock = ::LoadLibraryA(("Z:" + p).c_str());
    }
    if (!stock) std::printf("stock Scintilla.dll not loaded (%lu)\n", ::GetLastError());
    const bool openOnly = argc > 3 && std::string(argv[3]) == "open";
    const TRun ours = Measure("ours (large-text)", L"TqvSyntaxMemo", file, std::size_t(fileMb) << 20, true, openOnly);
    Print(ours, fileMb, openOnly);
    const bool stockToo = !(argc > 2 && std::string(argv[2]) == "ours");
    if (stock && stockToo)
        Print(Measure("stock Scintilla + sql", L"Scintilla", file, std::size_t(fileMb) << 20, false, openOnly), fileMb,
              openOnly);
    ::DeleteFileW(file.c_str());
#endif
    return 0;
}
