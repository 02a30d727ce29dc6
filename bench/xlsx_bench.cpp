// Spreadsheet output of a large result: 1,000,000 rows x 10 columns written into a worksheet
// of the spreadsheet stand-in block by block, as the execution display's export writes them
// (SaveToExcel per block of the store, 1,000 rows a block), formatted, and saved as .xlsx.
// Natively the stand-in's objects are called directly; on Windows (under Wine) through the
// registered COM server, as the engine calls the program. Prints the time of each phase and
// the peak resident memory. Goals: at most 10 s and 100 MB resident.
//   xlsx_bench [rows] [output.xlsx]     (a file named here is kept)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/SheetOutput.h"
#include "db/TableData.h"
#include "exec/results/tests/TableFixture.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#include "foundation/win/Win32Seams.h"
#else
#include <sys/resource.h>
#include "tools/sheetstandin/SheetAuto.h"
#endif

using namespace qv;

namespace {

double PeakMb() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &c, sizeof c);
    return double(c.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
#endif
}

// One block of the store: ten columns of the usual kinds, a tenth of them NULL.
std::unique_ptr<TTableData> Block(int rows) {
    std::vector<std::vector<TCellText>> cells(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        auto& c = cells[std::size_t(r)];
        c.assign(10, std::nullopt);
        c[1] = L"customer " + std::to_wstring(r);
        c[6] = r % 10 == 0 ? TCellText() : TCellText(L"note with some words " + std::to_wstring(r * 7));
    }
    auto t = MakeTextTable(
        {L"id", L"name", L"amount", L"price", L"born_on", L"seen_at", L"note", L"ok", L"big_id", L"ratio"}, cells);
    std::vector<TVariant> id, amount, price, born, seen, ok, big, ratio;
    for (int r = 0; r < rows; ++r) {
        id.push_back(int32_t(r));
        amount.push_back(double(r) * 1.25);
        price.push_back(std::wstring(L"12.") + std::to_wstring(r % 100));
        born.push_back(TVariant::DateTime(40000.0 + r % 5000));
        seen.push_back(TVariant::DateTime(40000.5 + r % 5000));
        ok.push_back(r % 2 == 0);
        big.push_back(int64_t(r) * 1000003);
        ratio.push_back(r % 10 == 3 ? TVariant() : TVariant(r / 7.0));
    }
    SetTypedColumn(*t, 0, rsINT32, id);
    SetTypedColumn(*t, 2, rsDOUBLE, amount);
    SetTypedColumn(*t, 3, rsDECIMALSTR, price);
    SetTypedColumn(*t, 4, rsDATE, born);
    SetTypedColumn(*t, 5, rsDATETIME, seen);
    SetTypedColumn(*t, 7, rsBOOL, ok);
    SetTypedColumn(*t, 8, rsINT64, big);
    SetTypedColumn(*t, 9, rsDOUBLE, ratio);
    // The typed cells as fetched rows (a fetch stores them so), not as pending edits.
    for (int id = 0; id < t->FetchedCnt(); ++id) {
        std::size_t n = 0;
        const uint8_t* p = t->RawData(id, &n);
        TRawData row(p, p + n);
        t->raw[std::size_t(id)] = std::move(row);
    }
    t->raw_edit.clear();
    return t;
}

// CPU time of the process so far (user and system), in seconds: under a shared machine's load
// the wall times vary by half, the CPU time much less.
double CpuSeconds() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto s = [](const FILETIME& f) { return double((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7; };
    return s(kernel) + s(user);
#else
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
#endif
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const std::filesystem::path out =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "qv_xlsx_bench.xlsx";
    constexpr int kBlock = 1000;
    auto block = Block(kBlock);
    try {
#ifdef _WIN32
        InstallWin32Seams();
        TSheetApp app; // the registered program ("Excel.Application")
#else
        TSheetApp app(MakeSheetStandIn({}));
#endif
        const PAutoObject book = app.AddWorkbook();
        const PAutoObject sheet = TSheetApp::Sheet(*book, 1);
        const double c0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        int written = 0;
        while (written < rows) {
            if (rows - written < kBlock) block = Block(rows - written);
            written += SaveToExcel(*block, *sheet, written);
        }
        const double tWrite = Since(t0), cWrite = CpuSeconds() - c0;
        const auto t1 = std::chrono::steady_clock::now();
        FormatExcelSheet(*sheet, written, block->ColsCnt());
        const double tFormat = Since(t1);
        const auto t2 = std::chrono::steady_clock::now();
        const double c2 = CpuSeconds();
        TSheetApp::SaveCopyAs(*book, out.wstring());
        const double tSave = Since(t2), cSave = CpuSeconds() - c2;
        TSheetApp::CloseWorkbook(*book);
        app.Quit();
        const double total = Since(t0);
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(out, ec);
        std::printf("rows %d x 10 columns: write %.2f s, format %.2f s, save %.2f s, total %.2f s (goal <= 10 s)\n",
                    written, tWrite, tFormat, tSave, total);
        std::printf("CPU time: write %.2f s, save %.2f s, total %.2f s\n", cWrite, cSave, CpuSeconds() - c0);
        std::printf("peak resident %.1f MB (goal <= 100 MB), file %.1f MB\n", PeakMb(), double(bytes) / 1048576.0);
        if (argc <= 2) std::filesystem::remove(out, ec);
        return total <= 10.0 && PeakMb() <= 100.0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsx_bench: %s\n", e.what());
        return 2;
    }
}
