// The engine's spreadsheet output (db/SheetOutput) written into the stand-in's objects, saved
// as .xlsx and read back by openpyxl: every cell, type and style the output sets.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "db/PgNative.h"
#include "db/SheetOutput.h"
#include "exec/worker/TableShow.h"
#include "db/tests/DbTestEnv.h"
#include "exec/results/SheetSave.h"
#include "db/TableData.h"
#include "exec/results/tests/TableFixture.h"
#include "foundation/TextCodec.h"
#include "tools/sheetstandin/SheetAuto.h"
#include "tools/sheetstandin/tests/XlsxFacts.h"

namespace qv {
namespace {

std::vector<TXlsxSheet> ReadBack(const std::filesystem::path& file) {
    const std::string text = RunXlsxReader(file);
    std::vector<TXlsxSheet> s = ParseXlsxFacts(text);
    if (s.empty()) ADD_FAILURE() << "the reader read nothing: " << text;
    return s;
}

class SheetOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("qv-sheet-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Writes td into a new workbook's sheet (formatted), saves it and reads it back.
    TXlsxSheet WriteAndRead(TBaseTableData& td, const TStandInOptions& opts = {}) {
        TSheetApp app(MakeSheetStandIn(opts));
        const PAutoObject book = app.AddWorkbook();
        const PAutoObject sheet = TSheetApp::Sheet(*book, 1);
        EXPECT_TRUE(TSheetApp::NameSheet(*sheet, L"Data"));
        const int n = SaveToExcel(td, *sheet);
        EXPECT_EQ(n, td.RowsCnt());
        FormatExcelSheet(*sheet, n, td.ColsCnt());
        const std::filesystem::path f = dir_ / "out.xlsx";
        TSheetApp::SaveCopyAs(*book, f.wstring());
        TSheetApp::CloseWorkbook(*book);
        app.Quit();
        const auto sheets = ReadBack(f);
        return sheets.empty() ? TXlsxSheet{} : sheets[0];
    }
    std::filesystem::path dir_;
};

// A result of every kind: texts the program would read as formulas, numbers or dates,
// a long text, a non-BMP text, NULLs, exact and too-precise numbers, dates and Booleans.
std::unique_ptr<TTableData> KindsTable() {
    const std::vector<std::wstring> texts = {
        L"=1+1", L"+41", L"-2", L"@SUM(A1)", L"00123", L"2024-01-02", std::wstring(5000, L'x') + L"\U0001F600"};
    std::vector<std::vector<TCellText>> cells;
    for (const std::wstring& x : texts) cells.push_back({x, {}, {}, {}, {}, {}, {}});
    cells.push_back({{}, {}, {}, {}, {}, {}, {}});
    auto t = MakeTextTable({L"first_name", L"Qty", L"unit_price", L"BIG_ID", L"bornOn", L"seen_at", L"ok"}, cells);
    const int rows = t->RowsCnt();
    std::vector<TVariant> qty, price, big, born, seen, ok;
    for (int r = 0; r < rows; ++r) {
        const bool null = r == rows - 1;
        qty.push_back(null ? TVariant() : TVariant(int32_t(r * 10 - 3)));
        price.push_back(null ? TVariant() : TVariant(r == 2 ? L"12345678901234567890.25" : L"12.5"));
        big.push_back(null ? TVariant() : TVariant(r == 3 ? (int64_t(1) << 53) + 1 : int64_t(r)));
        born.push_back(null ? TVariant() : TVariant::DateTime(45293.0 + r)); // 2024-01-02 + r
        seen.push_back(null ? TVariant() : TVariant::DateTime(45293.5 + r));
        ok.push_back(null ? TVariant() : TVariant(r % 2 == 0));
    }
    SetTypedColumn(*t, 1, rsINT32, qty);
    SetTypedColumn(*t, 2, rsDECIMALSTR, price);
    SetTypedColumn(*t, 3, rsINT64, big);
    SetTypedColumn(*t, 4, rsDATE, born);
    SetTypedColumn(*t, 5, rsDATETIME, seen);
    SetTypedColumn(*t, 6, rsBOOL, ok);
    return t;
}

TEST_F(SheetOutputTest, EveryKindReadsBackAsItsTypeAndTextStaysText) {
    auto t = KindsTable();
    const TXlsxSheet s = WriteAndRead(*t);
    EXPECT_EQ(s.name, "Data");
    // Captions of the header, split for reading.
    EXPECT_EQ(s.Value("A1"), "first name");
    EXPECT_EQ(s.Value("B1"), "Qty");
    EXPECT_EQ(s.Value("C1"), "unit price");
    EXPECT_EQ(s.Value("D1"), "BIG ID");
    EXPECT_EQ(s.Value("E1"), "born On");
    // Texts that the program would take for a formula, a number or a date stay the texts.
    const char* texts[] = {"=1+1", "+41", "-2", "@SUM(A1)", "00123", "2024-01-02"};
    for (int r = 0; r < 6; ++r) {
        const std::string ref = "A" + std::to_string(r + 2);
        SCOPED_TRACE(ref);
        ASSERT_TRUE(s.cells.count(ref));
        EXPECT_EQ(s.cells.at(ref).type, "s");
        EXPECT_EQ(s.cells.at(ref).value, texts[r]);
    }
    EXPECT_EQ(s.Value("A8"), std::string(5000, 'x') + EncodeUtf8(std::wstring(L"\U0001F600")));
    // NULLs are empty cells (with the table's borders).
    for (const char* ref : {"A9", "B9", "C9", "D9", "E9", "F9", "G9"}) EXPECT_EQ(s.Value(ref), "-") << ref;
    // Numbers typed; a decimal or an integer a double cannot hold goes as its exact text.
    EXPECT_EQ(s.cells.at("B2").type, "n");
    EXPECT_EQ(s.Value("B2"), "-3.0");
    EXPECT_EQ(s.Value("C2"), "12.5");
    EXPECT_EQ(s.cells.at("C4").type, "s");
    EXPECT_EQ(s.Value("C4"), "12345678901234567890.25");
    EXPECT_EQ(s.Value("D2"), "0.0");
    EXPECT_EQ(s.cells.at("D5").type, "s");
    EXPECT_EQ(s.Value("D5"), "9007199254740993"); // 2^53 + 1
    // Dates and date-times as dates with their formats; Booleans as Booleans.
    EXPECT_EQ(s.cells.at("E2").type, "d");
    EXPECT_EQ(s.Value("E2"), "2024-01-02T00:00:00");
    EXPECT_EQ(s.cells.at("E2").numFmt, "yyyy-mm-dd");
    EXPECT_EQ(s.Value("F3"), "2024-01-03T12:00:00");
    EXPECT_EQ(s.cells.at("F3").numFmt, "yyyy-mm-dd hh:mm:ss");
    EXPECT_EQ(s.cells.at("G2").type, "b");
    EXPECT_EQ(s.Value("G2"), "TRUE");
    EXPECT_EQ(s.Value("G3"), "FALSE");
}

TEST_F(SheetOutputTest, FormattedSheetHasHeaderBordersFrozenRowFilterAndBanding) {
    auto t = MakeTextTable({L"a", L"b"}, {{L"1x", L"2x"}, {L"3x", L"4x"}, {L"5x", std::nullopt}});
    const TXlsxSheet s = WriteAndRead(*t);
    for (const char* ref : {"A1", "B1"}) {
        SCOPED_TRACE(ref);
        EXPECT_TRUE(s.cells.at(ref).bold);
        EXPECT_EQ(s.cells.at(ref).fill, "99CCFF"); // colour index 37, solid
    }
    EXPECT_FALSE(s.cells.at("A2").bold);
    EXPECT_EQ(s.cells.at("A2").fill, "-");
    // Thin grey borders on every side of every cell of the table, the empty one too.
    for (const char* ref : {"A1", "B1", "A2", "B4", "A4"}) {
        SCOPED_TRACE(ref);
        EXPECT_EQ(s.cells.at(ref).borders, "thin:C0C0C0,thin:C0C0C0,thin:C0C0C0,thin:C0C0C0");
    }
    EXPECT_EQ(s.freeze, "A2");
    EXPECT_EQ(s.filter, "A1:B4");
    ASSERT_EQ(s.conds.size(), 1u);
    EXPECT_EQ(s.conds[0][0], "A2:B4");
    EXPECT_EQ(s.conds[0][1], "MOD(ROW(),2)=0");
    EXPECT_EQ(s.conds[0][2], "CCFFFF"); // colour index 34
    // The scratch cell of the banding formula is empty again.
    EXPECT_EQ(s.Value("A5"), "-");
    EXPECT_FALSE(s.cells.count("A5") && s.cells.at("A5").type == "f");
}

TEST_F(SheetOutputTest, EmptyResultGetsOnlyTheTintedHeader) {
    auto t = MakeTextTable({L"x_1", L"y", L"z"}, {});
    const TXlsxSheet s = WriteAndRead(*t);
    EXPECT_EQ(s.Value("A1"), "x 1");
    EXPECT_EQ(s.Value("C1"), "z");
    EXPECT_TRUE(s.cells.at("C1").bold);
    EXPECT_EQ(s.cells.at("C1").fill, "99CCFF");
    EXPECT_EQ(s.cells.at("C1").borders, "-,-,-,-");
    EXPECT_EQ(s.freeze, "-");
    EXPECT_EQ(s.filter, "-");
    EXPECT_TRUE(s.conds.empty());
}

TEST_F(SheetOutputTest, BlocksContinueBelowAndABreakStopsBeforeTheRows) {
    auto t = MakeTextTable({L"n"}, {{L"r1"}, {L"r2"}});
    TSheetApp app(MakeSheetStandIn({}));
    const PAutoObject book = app.AddWorkbook();
    const PAutoObject sheet = TSheetApp::Sheet(*book, 1);
    std::atomic<bool> brk{true};
    EXPECT_EQ(SaveToExcel(*t, *sheet, 0, &brk), 0); // only the header
    EXPECT_EQ(SaveToExcel(*t, *sheet, 200), 2);     // the next block starts at sheet row 202
    TSheetApp::SaveCopyAs(*book, (dir_ / "b.xlsx").wstring());
    const TXlsxSheet s = ReadBack(dir_ / "b.xlsx")[0];
    EXPECT_EQ(s.Value("A1"), "n");
    EXPECT_EQ(s.Value("A2"), "-");
    EXPECT_EQ(s.Value("A202"), "r1");
    EXPECT_EQ(s.Value("A203"), "r2");
}

TEST_F(SheetOutputTest, DataBeyondTheLimitsIsTheProgramsErrorAndFormattingErrorsKeepTheData) {
    auto t = MakeTextTable({L"n"}, {{L"a"}, {L"b"}, {L"c"}});
    {
        TStandInOptions small;
        small.maxRows = 3; // header and two rows
        TSheetApp app(MakeSheetStandIn(small));
        const PAutoObject sheet = TSheetApp::Sheet(*app.AddWorkbook(), 1);
        try {
            SaveToExcel(*t, *sheet);
            ADD_FAILURE() << "no error for rows beyond the limit";
        } catch (const EAutoError& e) {
            EXPECT_EQ(e.code, kSheetLimitsError);
        }
    }
    // Borders refused: the sheet keeps its data and the later steps still run.
    TStandInOptions failing;
    failing.fails.push_back({L"Borders", 0, 0x80004005u});
    const TXlsxSheet s = WriteAndRead(*t, failing);
    EXPECT_EQ(s.Value("A4"), "c");
    EXPECT_EQ(s.cells.at("A2").borders, "-,-,-,-");
    EXPECT_EQ(s.freeze, "A2");
    EXPECT_EQ(s.conds.size(), 1u);
}

// The stand-in reads typed text as the program does, so the apostrophe of the output is what
// keeps a text a text.
TEST_F(SheetOutputTest, WithoutTheApostropheTheProgramWouldMakeFormulasAndNumbers) {
    TSheetApp app(MakeSheetStandIn({}));
    const PAutoObject book = app.AddWorkbook();
    const PAutoObject sheet = TSheetApp::Sheet(*book, 1);
    GetAutoObject(*sheet, L"Cells", {1, 1})->Put(L"Value", {}, L"=1+1");
    GetAutoObject(*sheet, L"Cells", {2, 1})->Put(L"Value", {}, L"00123");
    GetAutoObject(*sheet, L"Cells", {3, 1})->Put(L"Value", {}, L"'=1+1");
    TSheetApp::SaveCopyAs(*book, (dir_ / "c.xlsx").wstring());
    const TXlsxSheet s = ReadBack(dir_ / "c.xlsx")[0];
    EXPECT_EQ(s.cells.at("A1").type, "f");
    EXPECT_EQ(s.Value("A2"), "123.0");
    EXPECT_EQ(s.cells.at("A3").type, "s");
    EXPECT_EQ(s.Value("A3"), "=1+1");
}

// The grid's workbook with the report lines of an embedding feature: three title rows above
// the result, merged across its columns, and the footer below it; the file takes the name the
// program's version gives it, and the program is told to quit.
TEST_F(SheetOutputTest, GridWorkbookGetsItsTitleRowsAndFooter) {
    auto t = MakeTextTable({L"a", L"b", L"c"}, {{L"1", L"2", L"3"}, {L"4", L"5", L"6"}});
    TSheetApp app(MakeSheetStandIn({}));
    const TWorkbookTitles titles{L"Orders", L"North\nSouth", L"=cmd", L"end"};
    const std::wstring file =
        SaveTableToWorkbook(app, *t, (dir_ / "g.xls").wstring(), waSave, WorkbookSheetName(L"orders", true), titles);
    EXPECT_EQ(file, (dir_ / "g.xlsx").wstring());
    const TXlsxSheet s = ReadBack(dir_ / "g.xlsx")[0];
    EXPECT_EQ(s.name, "orders");
    EXPECT_EQ(s.Value("A1"), "Orders");
    EXPECT_TRUE(s.cells.at("A1").bold);
    EXPECT_EQ(s.cells.at("A1").hAlign, "center");
    EXPECT_EQ(s.Value("A2"), "North\\nSouth");
    EXPECT_FALSE(s.cells.at("A2").bold);
    EXPECT_EQ(s.heights.at(2), 30.0); // 15 points a line
    EXPECT_EQ(s.Value("A3"), "=cmd"); // a text, as every other
    EXPECT_EQ(s.cells.at("A3").type, "s");
    EXPECT_EQ(s.cells.at("A3").size, 9.0);
    EXPECT_EQ(s.heights.at(3), 12.0);
    EXPECT_EQ(s.Value("A4"), "a");
    EXPECT_TRUE(s.cells.at("A4").bold);
    EXPECT_EQ(s.Value("C6"), "6");
    EXPECT_EQ(s.Value("A7"), "end");
    EXPECT_EQ(s.cells.at("A7").size, 9.0);
    EXPECT_EQ(s.merges, (std::vector<std::string>{"A1:C1", "A2:C2", "A3:C3", "A7:C7"}));
    // A caption the program refuses as a sheet name gives "Data".
    EXPECT_EQ(WorkbookSheetName(L"a:b", true), L"Data");
    EXPECT_EQ(WorkbookSheetName(L"orders", false), L"Data");
}

// The execution display in export mode writes a result of the real server into its sheet
// block by block (the store holds one block at a time), tells the progress and formats the
// sheet once at the end.
TEST_F(SheetOutputTest, ExportDisplayWritesEveryBlockOfAServerResultIntoItsSheet) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    TSheetApp app(MakeSheetStandIn({}));
    const PAutoObject book = app.AddWorkbook();
    auto show = TTableShow::ShowBegin(nullptr, true, nullptr, false, L"C:\\out\\t1.xlsx");
    show->isExport = true;
    show->highlight = false;
    show->excelSheet = TSheetApp::Sheet(*book, 1);
    std::vector<TShowMsg> got;
    show->toPane = [&](const std::vector<TShowMsg>& msgs, bool) {
        got = msgs;
        return true;
    };
    std::vector<int> progress;
    show->OnRowsFetched = [&](int n) { progress.push_back(n); };
    EXPECT_TRUE(show->Show(m,
                           L"select g as order_id, 'row ' || g as note, g * 0.5 as half from generate_series(1, 250) g",
                           L"t1", L"t1", 0, 0));
    show->ShowEnd(false);
    EXPECT_EQ(show->rowsCnt, 250);
    EXPECT_EQ(progress, (std::vector<int>{100, 200, 250}));
    std::vector<std::wstring> saving;
    for (const TShowMsg& g : got)
        if (g.errMsg.rfind(L"Saving to ", 0) == 0) saving.push_back(g.errMsg);
    EXPECT_EQ(saving, (std::vector<std::wstring>{L"Saving to t1.xlsx (100 rows)", L"Saving to t1.xlsx (200 rows)",
                                                 L"Saving to t1.xlsx (250 rows)"}));
    TSheetApp::SaveCopyAs(*book, (dir_ / "t1.xlsx").wstring());
    const TXlsxSheet s = ReadBack(dir_ / "t1.xlsx")[0];
    EXPECT_EQ(s.Value("A1"), "order id");
    EXPECT_EQ(s.Value("A2"), "1.0");
    EXPECT_EQ(s.Value("B101"), "row 100");
    EXPECT_EQ(s.Value("B102"), "row 101");
    EXPECT_EQ(s.Value("C251"), "125.0");
    EXPECT_EQ(s.Value("A252"), "-");
    EXPECT_EQ(s.freeze, "A2");
    EXPECT_EQ(s.filter, "A1:C251");
    ASSERT_EQ(s.conds.size(), 1u);
    EXPECT_EQ(s.conds[0][0], "A2:C251");
}

} // namespace
} // namespace qv
