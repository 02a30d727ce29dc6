// The grid's workbook output under Wine, end to end: results of the real PostgreSQL and MariaDB
// servers saved as workbooks through the spreadsheet program's automation object (the stand-in
// that the test command registers as "Excel.Application"), read back by openpyxl, every cell,
// type and style compared; Open in Excel shows the workbook without saving; the program's
// errors become the messages of the grid.
#include "exec/results/tests/win/SheetStandInReg.h"
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "db/TableData.h"
#include "db/tests/DbTestEnv.h"
#include "exec/results/tests/TableFixture.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanCopy.h"
#include "foundation/tests/SeamsGuard.h"
#include "foundation/win/AutoDispatch.h"
#include "tools/pngshot/PngShot.h"
#include "tools/sheetstandin/tests/XlsxFacts.h"
#include "ui/win/PanWnd.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(w, m, wp, lp); }

struct TSheetPane {
    HWND frame = nullptr;
    TTablePan* p = nullptr;
    explicit TSheetPane(std::unique_ptr<TTableData> t) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvSheetTestHost";
        ::RegisterClassW(&wc);
        frame = ::CreateWindowExW(0, wc.lpszClassName, L"grid", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10, 640, 360,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        InstallTablePanCopy();
        p = CreateTablePan(std::move(t), frame);
        PumpQueued();
    }
    ~TSheetPane() {
        if (p) TPanWnd::Free(p);
        ::DestroyWindow(frame);
        PumpQueued();
    }
};

std::wstring gBoxText;
int RecordBox(const std::wstring& text, const std::wstring&, unsigned) {
    gBoxText = text;
    return IDOK;
}

// The stand-in's switches live in the environment of this process (its CRT's copy, which the
// in-process server reads when the program object is made).
struct TStandInEnv {
    std::vector<std::string> names;
    void Set(const std::string& name, const std::string& value) {
        ::_putenv_s(name.c_str(), value.c_str());
        names.push_back(name);
    }
    ~TStandInEnv() {
        for (const std::string& n : names) ::_putenv_s(n.c_str(), "");
    }
};

std::unique_ptr<TTableData> Query(TDBManager& m, const std::wstring& sql) {
    TDbLock lock(m);
    m.lastError.clear();
    auto t = std::make_unique<TTableData>(&m);
    EXPECT_TRUE(m.Execute(sql, true, false)) << EncodeUtf8(m.lastError);
    EXPECT_TRUE(t->FetchAll(0)) << EncodeUtf8(m.lastError);
    m.StmtClose(false);
    return t;
}

// The same eleven columns on both servers: NULLs, plain and long text, texts the program would
// take for formulas or numbers, non-BMP text, an exact and a too-precise decimal, a double,
// an integer past 2^53, a date, a date-time and a Boolean.
const wchar_t* const kPgQuery =
    L"select * from (values "
    L"(1, 'plain'::text, null::text, 12.50::numeric(12,2), 12345678901234567890.25::numeric, date '2024-01-02', "
    L"timestamp '2024-01-02 13:45:30', true, 2.5::float8, 9007199254740993::bigint, '=1+1'::text), "
    L"(2, '+41', repeat('x', 5000), -0.01, null, null, null, false, null, 42, 'smile \U0001F600'), "
    L"(null, '00123', '@SUM(A1)', null, 0.5, date '1999-12-31', timestamp '2000-01-01 00:00:01', null, -1e10, "
    L"null, '-2')) "
    L"as t(id, first_name, \"LongNote\", unit_price, \"BIG_DEC\", born_on, \"seenAt\", is_ok, ratio, big_id, txt)";
const wchar_t* const kMyQuery =
    L"select 1 as id, 'plain' as first_name, cast(null as char) as LongNote, cast(12.50 as decimal(12,2)) as "
    L"unit_price, cast(12345678901234567890.25 as decimal(30,2)) as BIG_DEC, date '2024-01-02' as born_on, "
    L"timestamp '2024-01-02 13:45:30' as seenAt, true as is_ok, cast(2.5 as double) as ratio, "
    L"cast(9007199254740993 as signed) as big_id, '=1+1' as txt "
    L"union all select 2, '+41', repeat('x', 5000), -0.01, null, null, null, false, null, 42, "
    L"convert('smile \U0001F600' using utf8mb4) "
    L"union all select null, '00123', '@SUM(A1)', null, 0.5, date '1999-12-31', timestamp '2000-01-01 00:00:01', "
    L"null, -1e10, null, '-2'";

struct TCellCase {
    const char* ref;
    const char* type; // openpyxl's: n number, s text, b Boolean, d date
    std::string value;
};

void CompareSheet(const TXlsxSheet& s, bool boolsAreNumbers) {
    const std::string x5000(5000, 'x');
    const std::string t = boolsAreNumbers ? "n" : "b";
    const std::string yes = boolsAreNumbers ? "1.0" : "TRUE", no = boolsAreNumbers ? "0.0" : "FALSE";
    const TCellCase cases[] = {
        // Captions, split for reading.
        {"A1", "s", "id"},
        {"B1", "s", "first name"},
        {"C1", "s", "Long Note"},
        {"D1", "s", "unit price"},
        {"E1", "s", "BIG DEC"},
        {"F1", "s", "born on"},
        {"G1", "s", "seen At"},
        {"H1", "s", "is ok"},
        {"I1", "s", "ratio"},
        {"J1", "s", "big id"},
        {"K1", "s", "txt"},
        // Row 1.
        {"A2", "n", "1.0"},
        {"B2", "s", "plain"},
        {"C2", "n", "-"},
        {"D2", "n", "12.5"},
        {"E2", "s", "12345678901234567890.25"},
        {"F2", "d", "2024-01-02T00:00:00"},
        {"G2", "d", "2024-01-02T13:45:30"},
        {"H2", t.c_str(), yes},
        {"I2", "n", "2.5"},
        {"J2", "s", "9007199254740993"},
        {"K2", "s", "=1+1"},
        // Row 2: NULLs are empty cells.
        {"A3", "n", "2.0"},
        {"B3", "s", "+41"},
        {"C3", "s", x5000},
        {"D3", "n", "-0.01"},
        {"E3", "n", "-"},
        {"F3", "n", "-"},
        {"G3", "n", "-"},
        {"H3", t.c_str(), no},
        {"I3", "n", "-"},
        {"J3", "n", "42.0"},
        {"K3", "s", "smile \xF0\x9F\x98\x80"},
        // Row 3.
        {"A4", "n", "-"},
        {"B4", "s", "00123"},
        {"C4", "s", "@SUM(A1)"},
        {"E4", "n", "0.5"},
        {"F4", "d", "1999-12-31T00:00:00"},
        {"G4", "d", "2000-01-01T00:00:01"},
        {"I4", "n", "-10000000000.0"},
        {"K4", "s", "-2"},
    };
    for (const TCellCase& c : cases) {
        SCOPED_TRACE(c.ref);
        ASSERT_TRUE(s.cells.count(c.ref));
        const TXlsxCell& x = s.cells.at(c.ref);
        EXPECT_EQ(x.value, c.value);
        if (c.value != "-") {
            EXPECT_EQ(x.type, c.type);
        }
    }
    EXPECT_EQ(s.cells.at("F2").numFmt, "yyyy-mm-dd");
    EXPECT_EQ(s.cells.at("G2").numFmt, "yyyy-mm-dd hh:mm:ss");
    // The header bold and tinted; thin grey borders on every cell of the table; the rest plain.
    for (char col = 'A'; col <= 'K'; ++col)
        for (int row = 1; row <= 4; ++row) {
            const std::string ref = std::string(1, col) + std::to_string(row);
            SCOPED_TRACE(ref);
            const TXlsxCell& x = s.cells.at(ref);
            EXPECT_EQ(x.bold, row == 1);
            EXPECT_EQ(x.fill, row == 1 ? "99CCFF" : "-");
            EXPECT_EQ(x.borders, "thin:C0C0C0,thin:C0C0C0,thin:C0C0C0,thin:C0C0C0");
        }
    EXPECT_EQ(s.freeze, "A2");
    EXPECT_EQ(s.filter, "A1:K4");
    ASSERT_EQ(s.conds.size(), 1u);
    EXPECT_EQ(s.conds[0][0], "A2:K4");
    EXPECT_EQ(s.conds[0][1], "MOD(ROW(),2)=0");
    EXPECT_EQ(s.conds[0][2], "CCFFFF");
    EXPECT_EQ(s.Value("A5"), "-"); // the banding formula's scratch cell
}

class SheetOutputWin : public ::testing::Test {
protected:
    void SetUp() override {
        // What the process entry installs with the Win32 seams.
        AutoObjectFactory() = CreateDispatchObject;
        EnsureSheetStandInRegistered();
        dir_ = fs::temp_directory_path() / ("qv-sheet-win-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        SetSaveFileChooser(nullptr);
        fs::remove_all(dir_);
    }
    // Save As of the pane under name; the file written.
    std::wstring SaveAs(TSheetPane& pane, const std::wstring& name) {
        const fs::path answer = dir_ / name;
        SetSaveFileChooser(
            [answer](const std::wstring&, const std::wstring&, const std::wstring&) { return answer.wstring(); });
        return pane.p->SaveToFile(0, L"data");
    }
    fs::path dir_;
};

TEST_F(SheetOutputWin, PostgresResultSavedAsWorkbookReadsBackCellByCell) {
    TSeamsGuard seams;
    SysSeams().msgBox = RecordBox;
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    TSheetPane pane(Query(m, kPgQuery));
    gBoxText.clear();
    const std::wstring file = SaveAs(pane, L"pg.xls");
    EXPECT_EQ(gBoxText, L"");
    // The program writes workbooks of the xlsx kind: the name says so.
    ASSERT_EQ(file, (dir_ / L"pg.xlsx").wstring());
    const std::vector<TXlsxSheet> sheets = ParseXlsxFacts(RunXlsxReader(file));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Data");
    CompareSheet(sheets[0], false);
}

TEST_F(SheetOutputWin, MariaDbResultSavedAsWorkbookReadsBackCellByCell) {
    TSeamsGuard seams;
    SysSeams().msgBox = RecordBox;
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    TSheetPane pane(Query(m, kMyQuery));
    gBoxText.clear();
    const std::wstring file = SaveAs(pane, L"my.xlsx");
    EXPECT_EQ(gBoxText, L"");
    ASSERT_EQ(file, (dir_ / L"my.xlsx").wstring());
    const std::vector<TXlsxSheet> sheets = ParseXlsxFacts(RunXlsxReader(file));
    ASSERT_EQ(sheets.size(), 1u);
    // MariaDB's TRUE and FALSE are the integers 1 and 0.
    CompareSheet(sheets[0], true);
}

// A result whose sheet is several megabytes: the stand-in compresses it in blocks on several
// threads, and the workbook still reads back whole, every cell in its place.
TEST_F(SheetOutputWin, ASheetCompressedInBlocksReadsBackWhole) {
    TSeamsGuard seams;
    SysSeams().msgBox = RecordBox;
    constexpr int kRows = 30000;
    std::vector<std::vector<TCellText>> rows;
    auto text = [](int r, int c) {
        return L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c) + L" " + std::to_wstring((r * 7919 + c) % 10007);
    };
    for (int r = 0; r < kRows; ++r) rows.push_back({text(r, 0), text(r, 1), text(r, 2)});
    TSheetPane pane(MakeTextTable({L"a", L"b", L"c"}, rows));
    gBoxText.clear();
    const std::wstring file = SaveAs(pane, L"big.xlsx");
    EXPECT_EQ(gBoxText, L"");
    ASSERT_GT(fs::file_size(file), 0u);
    const std::vector<TXlsxSheet> sheets = ParseXlsxFacts(RunXlsxReader(file));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].cells.size(), std::size_t(kRows + 1) * 3);
    int wrong = 0;
    for (int r = 0; r < kRows && wrong < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            const std::string ref = std::string(1, char('A' + c)) + std::to_string(r + 2);
            if (sheets[0].Value(ref) == EncodeUtf8(text(r, c))) continue;
            ADD_FAILURE() << ref << ": " << sheets[0].Value(ref);
            ++wrong;
        }
}

TEST_F(SheetOutputWin, OpenInExcelShowsTheResultAndSavesNothing) {
    TSeamsGuard seams;
    SysSeams().msgBox = RecordBox;
    TStandInEnv env;
    env.Set("QV_SHEETSTANDIN_SHOWDIR", (dir_ / "shown").string());
    fs::create_directories(dir_ / "shown");
    TSheetPane pane(MakeTextTable({L"order_id", L"Note"}, {{L"7", L"=HYPERLINK(\"x\")"}}));
    pane.p->singleTbl = true;
    gBoxText.clear();
    pane.p->RunCommand(gcOpenExcel);
    EXPECT_EQ(gBoxText, L"");
    const std::vector<TXlsxSheet> sheets = ParseXlsxFacts(RunXlsxReader(dir_ / "shown" / "shown-1.xlsx"));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Value("A1"), "order id");
    EXPECT_EQ(sheets[0].Value("B2"), "=HYPERLINK(\"x\")");
    EXPECT_EQ(sheets[0].cells.at("B2").type, "s");
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 0u);
}

TEST_F(SheetOutputWin, TheProgramsErrorsBecomeTheGridsMessagesAndNoFile) {
    TSeamsGuard seams;
    SysSeams().msgBox = RecordBox;
    struct Case {
        const char* what;
        const char* var;
        const char* value;
        const wchar_t* box;
    };
    const Case cases[] = {
        {"rows beyond the limits", "QV_SHEETSTANDIN_MAXROWS", "2", L"Data to be saved exceeds Excel's limits."},
        {"a value refused", "QV_SHEETSTANDIN_FAIL", "Value", L"Data to be saved exceeds Excel's limits."},
        {"no workbook", "QV_SHEETSTANDIN_FAIL", "Add=0x80004005",
         L"Export to Excel workbook failed.\r\nError: The stand-in was told to fail add."},
        // The same code while saving is no matter of limits.
        {"saving refused", "QV_SHEETSTANDIN_FAIL", "SaveCopyAs",
         L"Export to Excel workbook failed.\r\nError: The stand-in was told to fail savecopyas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStandInEnv env;
        env.Set(c.var, c.value);
        TSheetPane pane(MakeTextTable({L"n"}, {{L"1"}, {L"2"}, {L"3"}}));
        gBoxText.clear();
        EXPECT_EQ(SaveAs(pane, L"e.xlsx"), L"");
        EXPECT_EQ(gBoxText, c.box);
        EXPECT_FALSE(fs::exists(dir_ / L"e.xlsx"));
    }
}

} // namespace
} // namespace qv
