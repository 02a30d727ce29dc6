// The script engine against CPython and Free Pascal in one run: recursive fib(30), 1,000,000
// string appends, sorting 200,000 integers by a quicksort of the script and by the library's
// SortArray; then compiling a 5,000-line unit and loading its IL, and 1,000,000 calls of a
// filter function that makes three host calls each. Each figure is the best of three runs.
//   bench_script            (python3 and fpc from PATH; a missing peer is reported as such)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "script/Script.h"
#include "script/ScriptValue.h"

using namespace qv;
namespace fsys = std::filesystem;

namespace {

// Keeps the smallest of the measured times, so one slow run caused by other load doesn't count. f
// runs once per pass, so whatever it changes outside itself has to be reset or overwritten by f.
// With runs at 0 the result is the starting value 1e9.
double Seconds(const std::function<void()>& f, int runs = 3) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// One workload in two languages: the script engine and fpc share the pascal text, and python does
// the same work. The name is more than a label, since main tests its start to choose what goes
// into the fpc source.
struct TCase {
    const char* name;
    std::wstring pascal; // our dialect; the same program builds with fpc -Mdelphiunicode
    std::string python;
};

// Declarations only, like the two texts below; Cases() appends the main block that calls them.
const std::wstring kFib =
    L"function Fib(N: Integer): Integer;\r\n"
    L"begin if N < 2 then Result := N else Result := Fib(N - 1) + Fib(N - 2); end;\r\n";
const std::wstring kAppend =
    L"function Appends(N: Integer): Integer;\r\n"
    L"var S: string; I: Integer;\r\n"
    L"begin S := ''; for I := 1 to N do S := S + 'x'; Result := Length(S); end;\r\n";
// QSort partitions around the middle value and recurses into [L, J] and [I, R]. Fill is a fixed
// sequence, so every engine sorts the same numbers: the first is (12345 * 1103 + 12345) mod
// 1000003 = 628841. X stays below 1000003, so the product plus 12345 is at most 1,103,014,551 and
// fits a signed 32-bit Integer.
const std::wstring kSort =
    L"var A: array of Integer;\r\n"
    L"procedure QSort(L, R: Integer);\r\n"
    L"var I, J, P, T: Integer;\r\n"
    L"begin\r\n"
    L"  I := L; J := R; P := A[(L + R) div 2];\r\n"
    L"  repeat\r\n"
    L"    while A[I] < P do Inc(I);\r\n"
    L"    while A[J] > P do Dec(J);\r\n"
    L"    if I <= J then begin T := A[I]; A[I] := A[J]; A[J] := T; Inc(I); Dec(J); end;\r\n"
    L"  until I > J;\r\n"
    L"  if L < J then QSort(L, J);\r\n"
    L"  if I < R then QSort(I, R);\r\n"
    L"end;\r\n"
    L"procedure Fill(N: Integer);\r\n"
    L"var I, X: Integer;\r\n"
    L"begin SetLength(A, N); X := 12345; for I := 0 to N - 1 do begin X := (X * 1103 + 12345) mod 1000003; A[I] := X; "
    L"end; end;\r\n";

std::vector<TCase> Cases() {
    return {
        {"fib(30)", kFib + L"begin WriteLn(Fib(30)); end.",
         "def fib(n):\n    return n if n < 2 else fib(n - 1) + fib(n - 2)\nprint(fib(30))\n"},
        {"1,000,000 string appends", kAppend + L"begin WriteLn(Appends(1000000)); end.",
         "def appends(n):\n    s = ''\n    for i in range(n):\n        s = s + 'x'\n    return len(s)\n"
         "print(appends(1000000))\n"},
        {"quicksort of 200,000 integers",
         kSort + L"begin Fill(200000); QSort(0, High(A)); WriteLn(A[0], ' ', A[High(A)]); end.",
         "import sys\nsys.setrecursionlimit(10000)\n"
         "def fill(n):\n    a = [0] * n\n    x = 12345\n    for i in range(n):\n        x = (x * 1103 + 12345) % "
         "1000003\n"
         "        a[i] = x\n    return a\n"
         "def qsort(a, l, r):\n    i, j = l, r\n    p = a[(l + r) // 2]\n    while True:\n"
         "        while a[i] < p: i += 1\n        while a[j] > p: j -= 1\n"
         "        if i <= j:\n            a[i], a[j] = a[j], a[i]\n            i += 1\n            j -= 1\n"
         "        if i > j: break\n    if l < j: qsort(a, l, j)\n    if i < r: qsort(a, i, r)\n"
         "a = fill(200000)\nqsort(a, 0, len(a) - 1)\nprint(a[0], a[-1])\n"},
        {"library sort of 200,000 integers",
         kSort + L"begin Fill(200000); SortArray(A); WriteLn(A[0], ' ', A[High(A)]); end.",
         "def fill(n):\n    a = [0] * n\n    x = 12345\n    for i in range(n):\n        x = (x * 1103 + 12345) % "
         "1000003\n"
         "        a[i] = x\n    return a\n"
         "a = fill(200000)\na.sort()\nprint(a[0], a[-1])\n"},
    };
}

std::string Narrow(const std::wstring& w) { return fs::ToUtf8(fs::ToU(w)); }

// Runs cmd and returns its wall time (best of three), or -1 when it fails.
double Process(const std::string& cmd) {
    // Shared by the passes: after one failure the && below no longer starts the command, and the
    // time measured is then meaningless, hence the -1.
    bool ok = true;
    // The figure includes starting the shell and the process, not just the program's own work.
    double t = Seconds([&] { ok = ok && std::system((cmd + " > /dev/null 2>&1").c_str()) == 0; });
    return ok ? t : -1;
}

} // namespace

int main() {
    const fsys::path dir = fsys::temp_directory_path() / "qv_script_bench";
    fsys::create_directories(dir);
    // Each peer is probed once with a trivial command; if that fails, its column keeps -1 for
    // every case.
    const bool havePython = std::system("python3 -c 1 > /dev/null 2>&1") == 0;
    const bool haveFpc = std::system("fpc -iV > /dev/null 2>&1") == 0;
    // Script output is discarded, matching the peers, whose output goes to /dev/null.
    fsSetOutput([](const fs::TUStr&) {});
    std::printf("%-36s %10s %10s %10s %8s\n", "", "ours s", "python3 s", "fpc s", "ours/py");
    for (const TCase& c : Cases()) {
        // A new script object per case, compiled before the clock starts: "ours" covers Execute
        // alone, while the python3 figure also holds interpreter start-up and parsing.
        TfsScript s(&fsGlobalUnit());
        s.Lines = c.pascal;
        if (!s.Compile()) {
            std::printf("%s: %s\n", c.name, Narrow(s.ErrorMsg).c_str());
            return 1;
        }
        double ours = Seconds([&] { s.Execute(); });
        double py = -1, fpc = -1;
        if (havePython) {
            // The stream is a temporary that is destroyed at the end of this statement, so the
            // file is flushed and closed before python3 opens it. The same holds for b.pas below.
            std::ofstream(dir / "b.py") << c.python;
            py = Process("python3 " + (dir / "b.py").string());
        }
        if (haveFpc) {
            // rfind with position 0 is a prefix test: only a case whose name starts with "library"
            // gets the SortArray definition ahead of its program. Renaming that case would leave
            // the call undeclared for fpc, the build would fail and the column would show -1.
            std::ofstream(dir / "b.pas") << "{$mode delphiunicode}\nuses SysUtils, Math;\n"
                                         << (std::string(c.name).rfind("library", 0) == 0
                                                 ? std::string("procedure SortArray(var A: array of Integer);\n"
                                                               "{ Free Pascal has no such routine: a shell sort }\n"
                                                               "var I, J, G, T: Integer; begin\n"
                                                               "  G := Length(A) div 2;\n"
                                                               "  while G > 0 do begin\n"
                                                               "    for I := G to High(A) do begin\n"
                                                               "      T := A[I]; J := I;\n"
                                                               "      while (J >= G) and (A[J - G] > T) do begin\n"
                                                               "        A[J] := A[J - G]; J := J - G; end;\n"
                                                               "      A[J] := T; end;\n"
                                                               "    G := G div 2; end; end;\n")
                                                 : std::string())
                                         << Narrow(c.pascal) << "\n";
            const std::string exe = (dir / "b").string();
            // The build is outside the timing. Process runs only after a successful build, so the
            // executable left by the previous case is never timed in place of this one.
            if (std::system(("fpc -O2 -o" + exe + " " + (dir / "b.pas").string() + " > /dev/null 2>&1").c_str()) == 0)
                fpc = Process(exe);
        }
        // A python3 time of -1 gives a ratio of 0.00 rather than a negative one.
        std::printf("%-36s %10.3f %10.3f %10.3f %8.2f\n", c.name, ours, py, fpc, py > 0 ? ours / py : 0.0);
    }

    // a unit of 5,000 lines: 1,000 routines of five lines
    std::wstring unit;
    // The routine number goes into both the name and the constant, so no two routines are alike.
    for (int i = 0; i < 1000; ++i)
        unit += L"function F" + std::to_wstring(i) +
                L"(A, B: Integer): Integer;\r\nvar C: Integer;\r\nbegin\r\n  C := A * B + " + std::to_wstring(i) +
                L"; if C > 100 then Result := C - A else Result := C + B;\r\nend;\r\n";
    unit += L"begin end.";
    // Filled by the compile passes and read by the load passes, so compile has to be measured
    // first.
    std::vector<uint8_t> il;
    double compile = Seconds(
        [&] {
            // Building the script object, copying the text, SaveIL and destroying the object all
            // count in the compile time.
            TfsScript s(&fsGlobalUnit());
            s.Lines = unit;
            if (!s.Compile()) std::printf("compile failed: %s\n", Narrow(s.ErrorMsg).c_str());
            il = s.SaveIL();
        },
        5);
    double load = Seconds(
        [&] {
            TfsScript s(&fsGlobalUnit());
            if (!s.LoadIL(il.data(), il.size())) std::printf("IL load failed: %s\n", Narrow(s.ErrorMsg).c_str());
        },
        5);
    // The goals are only printed; no figure is compared with them and the exit code doesn't depend
    // on them.
    std::printf("%-36s %10.1f ms (goal 20)\n", "compile a 5,000-line unit", compile * 1000);
    std::printf("%-36s %10.2f ms (goal 2), %zu bytes\n", "load its IL", load * 1000, il.size());

    // a filter over three host calls, called 1,000,000 times
    TfsScript host(&fsGlobalUnit());
    host.AddMethod(L"function ItemName(I: Integer): string", [](TfsCall& c) { return TValue::Str(L"item"); });
    host.AddMethod(L"function ItemState(I: Integer): Integer", [](TfsCall& c) { return TValue::Int(c.IntArg(0) & 3); });
    host.AddMethod(L"function ItemValue(I: Integer): Integer", [](TfsCall& c) { return TValue::Int(c.IntArg(0) % 7); });
    // Compiled against host, which has its methods registered by now. Declared after host, so it
    // is destroyed first.
    TfsScript filter(&host);
    filter.Lines =
        L"function Keep(I: Integer): Boolean;\r\n"
        L"begin Result := (ItemState(I) <> 2) and (ItemValue(I) > 1) and (ItemName(I) <> ''); end;\r\n"
        L"begin end.";
    if (!filter.Compile()) {
        std::printf("filter: %s\n", Narrow(filter.ErrorMsg).c_str());
        return 1;
    }
    // Looked up once, after compiling, so finding the routine by name is not part of the cost per
    // call.
    TfsRoutineInfo keep = filter.FindRoutine(L"Keep");
    int kept = 0;
    double calls = Seconds([&] {
        // Seconds runs this block three times; without the reset the count would add up to
        // 1,607,139.
        kept = 0;
        for (int i = 0; i < 1000000; ++i) {
            TValue a[1] = {TValue::Int(i)};
            kept += filter.CallRoutine(keep, a, 1).AsBool() ? 1 : 0;
        }
    });
    std::printf("%-36s %10.3f s (goal 1), %d kept\n", "1,000,000 filter calls", calls, kept);
    return 0;
}
