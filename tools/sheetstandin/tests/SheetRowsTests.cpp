// The stand-in writes a sheet's rows itself, past the library's cell calls: its files must be
// the very bytes the library writes when every row goes through its own calls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/sheetstandin/SheetModel.h"
#include "tools/sheetstandin/tests/XlsxFacts.h"

namespace qv {
namespace {

TSheetCell Text(const std::wstring& s) { return {ckText, false, 0, s}; }
TSheetCell Num(double v, TSheetCellKind k = ckNumber) { return {k, false, v, {}}; }

// Every part of an .xlsx but its timestamps, a part a line: name, size and digest.
std::string Parts(const std::filesystem::path& xlsx) {
    return CommandOutput(
        "/usr/bin/python3 -c 'import sys, zipfile, hashlib\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for n in z.namelist():\n"
        "    d = z.read(n)\n"
        "    if n != \"docProps/core.xml\": print(n, len(d), hashlib.sha1(d).hexdigest())' \"" +
        xlsx.string() + "\"");
}

// Two sheets of cells that the row writer must escape, format and order like the library:
// texts with markup, control characters, edge white space, NULs and non-ASCII; numbers,
// dates, times and Booleans; styled empty cells; and rows the library writes itself (a row
// height, a formula, a text over the writer's length) between and after the others.
void Fill(TSheetBook& book) {
    auto& a = *book.sheets.emplace_back(std::make_unique<TSheetModel>());
    a.name = L"Mixed";
    const std::wstring texts[] = {L"a&b<c>d\"e'",
                                  L"\x01ctl\x1f",
                                  L" lead",
                                  L"trail ",
                                  L"\ttab",
                                  L"line\n",
                                  L"x\r\ny\vz",
                                  L"\u00e9\u20ac\U0001F600",
                                  L"",
                                  std::wstring(L"ab\0cd", 5),
                                  std::wstring(L"\0x", 2)};
    int c = 1;
    for (const std::wstring& t : texts) a.SetCell(1, c++, Text(t));
    const double nums[] = {0, -1.5, 1e20, 0.1, 123456789012345.0, 1e-300, 2.5e-7, -0.0};
    c = 1;
    for (double v : nums) a.SetCell(2, c++, Num(v));
    a.SetCell(3, 1, Num(45293.0, ckDate));
    a.SetCell(3, 2, Num(0.25, ckDate));
    a.SetCell(3, 3, Num(45293.5, ckDate));
    a.SetCell(3, 4, Num(1, ckBool));
    a.SetCell(3, 5, Num(0, ckBool));
    a.SetCell(5, 2, Text(L"after a row height"));
    a.rowHeights[5] = 30;
    a.SetCell(6, 1, {ckFormula, false, 0, L"=A2+1"});
    a.SetCell(6, 3, Num(7));
    a.SetCell(7, 4, Num(8)); // the row written here right after two of the library's
    a.SetCell(8, 1, Text(std::wstring(9000, L'y') + L"&"));
    a.SetCell(9, 2, Num(9));
    a.SetCell(10, 14, Text(L"far column"));
    // Bold header, borders and a fill over a block reaching past the cells (styled blanks).
    a.rules.push_back({{1, 1, 1, 11}, raBold, 1});
    for (int edge = 7; edge <= 12; ++edge) {
        a.rules.push_back({{2, 2, 12, 6}, raBorderStyle, edge, 1});
        a.rules.push_back({{2, 2, 12, 6}, raBorderWeight, edge, 2});
        a.rules.push_back({{2, 2, 12, 6}, raBorderColor, edge, 15});
    }
    a.rules.push_back({{4, 1, 4, 3}, raFillColor, 34});
    a.rules.push_back({{4, 1, 4, 3}, raFillPattern, 1});

    // A sheet whose last row is the library's (held by it until the workbook closes).
    auto& b = *book.sheets.emplace_back(std::make_unique<TSheetModel>());
    b.name = L"LastHeld";
    for (int r = 1; r <= 3; ++r) b.SetCell(r, 1, Num(r));
    b.SetCell(4, 2, Text(L"held"));
    b.rowHeights[4] = 22.5;
}

TEST(SheetRows, RowsWrittenByTheStandInAreTheBytesTheLibraryWrites) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv-sheetrows-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string own, library;
    for (bool libraryRows : {false, true}) {
        TSheetBook book;
        Fill(book);
        const auto file = dir / (libraryRows ? "library.xlsx" : "own.xlsx");
        std::string error;
        ASSERT_TRUE(SaveXlsx(book, file.string(), error, libraryRows)) << error;
        (libraryRows ? library : own) = Parts(file);
    }
    std::filesystem::remove_all(dir);
    EXPECT_NE(library.find("xl/worksheets/sheet2.xml"), std::string::npos) << library;
    EXPECT_EQ(own, library);
}

} // namespace
} // namespace qv
