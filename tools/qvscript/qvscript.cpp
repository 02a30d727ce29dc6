// Runs a script file: qvscript [--trace] [--il OUT] [--from-il] [--repeat N] FILE
//   --trace    prints each statement's position as it runs (the run-line event) to stderr
//   --il OUT   writes the compiled IL to OUT as well
//   --from-il  FILE is IL written by --il, not source
//   --compile-only N  compiles FILE N times and prints the milliseconds of one compile and
//                     of one IL load (the bench's figures)
// Write and WriteLn go to standard output as UTF-8; an error goes to standard error with its
// position, and the exit code is 1.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "script/Script.h"
#include "script/ScriptVM.h"

using namespace qv;

namespace {
std::string ReadAll(const char* path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
} // namespace

int main(int argc, char** argv) {
    bool trace = false, fromIL = false;
    const char* ilOut = nullptr;
    const char* file = nullptr;
    int compileOnly = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--trace"))
            trace = true;
        else if (!std::strcmp(argv[i], "--from-il"))
            fromIL = true;
        else if (!std::strcmp(argv[i], "--il") && i + 1 < argc)
            ilOut = argv[++i];
        else if (!std::strcmp(argv[i], "--compile-only") && i + 1 < argc)
            compileOnly = std::atoi(argv[++i]);
        else
            file = argv[i];
    }
    if (!file) {
        std::fprintf(stderr, "usage: qvscript [--trace] [--il OUT] [--from-il] [--compile-only N] FILE\n");
        return 2;
    }
    std::string bytes = ReadAll(file);
    fsSetOutput([](const fs::TUStr& t) {
        std::string u = fs::ToUtf8(t);
        std::fwrite(u.data(), 1, u.size(), stdout);
    });
    TfsScript script(&fsGlobalUnit());
    if (trace)
        script.OnRunLine = [](TfsScript&, const std::wstring& unit, const std::wstring& pos) {
            std::fprintf(stderr, "%s%s%s\n", fs::ToUtf8(fs::ToU(unit)).c_str(), unit.empty() ? "" : ":",
                         fs::ToUtf8(fs::ToU(pos)).c_str());
        };
    if (compileOnly > 0) {
        script.Lines = fs::FromU(fs::Utf8ToU(bytes));
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < compileOnly; ++i)
            if (!script.Compile()) {
                std::fprintf(stderr, "%s: %s\n", fs::ToUtf8(fs::ToU(script.ErrorPos)).c_str(),
                             fs::ToUtf8(fs::ToU(script.ErrorMsg)).c_str());
                return 1;
            }
        auto t1 = std::chrono::steady_clock::now();
        std::vector<uint8_t> il = script.SaveIL();
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < compileOnly; ++i) {
            TfsScript s2(&fsGlobalUnit());
            if (!s2.LoadIL(il.data(), il.size())) return 1;
        }
        auto t3 = std::chrono::steady_clock::now();
        double c = std::chrono::duration<double, std::milli>(t1 - t0).count() / compileOnly;
        double l = std::chrono::duration<double, std::milli>(t3 - t2).count() / compileOnly;
        std::printf("compile %.3f ms  load %.3f ms  IL %zu bytes\n", c, l, il.size());
        return 0;
    }
    if (fromIL) {
        if (!script.LoadIL(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
            std::fprintf(stderr, "%s\n", fs::ToUtf8(fs::ToU(script.ErrorMsg)).c_str());
            return 1;
        }
    } else {
        script.Lines = fs::FromU(fs::Utf8ToU(bytes));
        if (!script.Compile()) {
            std::fprintf(stderr, "%s: %s\n", fs::ToUtf8(fs::ToU(script.ErrorPos)).c_str(),
                         fs::ToUtf8(fs::ToU(script.ErrorMsg)).c_str());
            return 1;
        }
    }
    if (ilOut) {
        std::vector<uint8_t> il = script.SaveIL();
        std::ofstream(ilOut, std::ios::binary)
            .write(reinterpret_cast<const char*>(il.data()), std::streamsize(il.size()));
    }
    try {
        script.Execute();
    } catch (const fs::EScriptRunError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s: %s\n", fs::ToUtf8(fs::ToU(e.Pos())).c_str(),
                     fs::ToUtf8(fs::ToU(e.ClassName())).c_str(), fs::ToUtf8(fs::ToU(e.Message())).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
