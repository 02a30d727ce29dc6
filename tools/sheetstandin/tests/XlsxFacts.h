// What the independent reader (readxlsx.py, openpyxl) says of a workbook, parsed for the
// tests: sheet-level facts in order, and each cell's fields by sheet and reference.
#pragma once
#ifdef _WIN32
#include <windows.h>
#endif
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/tests/MachinePath.h"

namespace qv {

struct TXlsxCell {
    std::string type, value, numFmt, fill, borders, hAlign;
    bool bold = false, quote = false;
    double size = 0;
};

struct TXlsxSheet {
    std::string name, freeze, filter;
    std::vector<std::vector<std::string>> conds; // range, formula, fill
    std::vector<std::string> merges;
    std::map<int, double> heights;
    std::map<std::string, TXlsxCell> cells; // by reference ("B3")
    // A cell's value as the reader printed it; "-" when the cell is absent or empty.
    std::string Value(const std::string& ref) const {
        auto it = cells.find(ref);
        return it == cells.end() ? "-" : it->second.value;
    }
};

inline std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> f;
    std::size_t p = 0;
    for (;;) {
        const std::size_t t = line.find('\t', p);
        f.push_back(line.substr(p, t == std::string::npos ? std::string::npos : t - p));
        if (t == std::string::npos) return f;
        p = t + 1;
    }
}

inline std::vector<TXlsxSheet> ParseXlsxFacts(const std::string& text) {
    std::vector<TXlsxSheet> sheets;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        if (f[0] == "sheet") {
            sheets.emplace_back();
            sheets.back().name = f.size() > 1 ? f[1] : "";
            continue;
        }
        if (sheets.empty()) continue;
        TXlsxSheet& s = sheets.back();
        if (f[0] == "freeze" && f.size() > 1)
            s.freeze = f[1];
        else if (f[0] == "filter" && f.size() > 1)
            s.filter = f[1];
        else if (f[0] == "cond" && f.size() > 3)
            s.conds.push_back({f[1], f[2], f[3]});
        else if (f[0] == "merge" && f.size() > 1)
            s.merges.push_back(f[1]);
        else if (f[0] == "height" && f.size() > 2)
            s.heights[std::stoi(f[1])] = std::stod(f[2]);
        else if (f[0] == "cell" && f.size() > 10) {
            TXlsxCell c;
            c.type = f[2];
            c.value = f[3];
            c.numFmt = f[4];
            c.bold = f[5] == "1";
            c.size = std::stod(f[6]);
            c.fill = f[7];
            c.borders = f[8];
            c.quote = f[9] == "1";
            c.hAlign = f[10];
            s.cells[f[1]] = c;
        }
    }
    return sheets;
}

#ifndef _WIN32
// What a shell command prints (its errors too).
inline std::string CommandOutput(const std::string& cmd) {
    std::FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    std::string text;
    if (p) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        ::pclose(p);
    }
    return text;
}
#endif

// Runs a Python script of the machine over one file (its one argument) and returns what it
// printed. Under Wine the script is a program of the machine itself: it is started through
// /bin/sh, which Wine does not wait for, so its output file is awaited (60 s at most).
inline std::string RunMachinePython(const std::string& script, const std::filesystem::path& arg) {
#ifdef _WIN32
    if (!UnderWine()) return "no Wine here";
    const std::filesystem::path out = std::filesystem::path(arg).concat(L".out");
    std::filesystem::remove(out);
    const std::string file = MachinePath(arg), done = MachinePath(out);
    const std::string cmd = "/bin/sh -c \"/usr/bin/python3 '" + script + "' '" + file + "' > '" + done +
                            ".tmp' 2>&1; mv '" + done + ".tmp' '" + done + "'\"";
    std::wstring wcmd(cmd.begin(), cmd.end());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, wcmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return "the script could not be started";
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    for (int i = 0; i < 600 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#else
    return CommandOutput("/usr/bin/python3 \"" + script + "\" \"" + arg.string() + "\"");
#endif
}

#ifdef QV_XLSX_READER
// The reader (QV_XLSX_READER) over a workbook file: what it printed.
inline std::string RunXlsxReader(const std::filesystem::path& xlsx) { return RunMachinePython(QV_XLSX_READER, xlsx); }
#endif

} // namespace qv
