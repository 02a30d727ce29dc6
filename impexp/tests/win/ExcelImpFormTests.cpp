// The spreadsheet import window under Wine on PostgreSQL (a missing server fails), reading a
// workbook written by openpyxl through the spreadsheet stand-in created as "Excel.Application":
// the sheets and columns it lists, the check boxes toggled by Space and by a click, the
// conflict question, the import into new and existing tables, a file without data, a damaged
// file, and a machine without the program. Pictures of the data page and the log page are saved.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assist/cache/AssistUnit.h"
#include "datatools/win/DgOptFrame.h"
#include "db/DbHelpers.h"
#include "exec/results/tests/win/SheetStandInReg.h"
#include "explorer/tests/TreeServers.h"
#include "foundation/CommandTable.h"
#include "foundation/MyFileIO.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/win/AutoDispatch.h"
#include "impexp/win/ExcelImpForm.h"
#include "module/Module.h"
#include "tools/pngshot/PngShot.h"
#include "tools/sheetstandin/tests/XlsxFacts.h"

namespace qv {

// Declared outside the unnamed namespace on purpose: inside it the name would mean a different
// object, local to this file.
extern const TModule ImpExpModule;

namespace {

// The first statement clears what an earlier run left and is run again by TearDown, so it must
// stay at index 0. The second makes the one target that exists beforehand, with both kinds of
// quotes in its name.
const std::vector<std::wstring> kTargets = {
    L"DROP TABLE IF EXISTS \"Orders\", \"One\", \"Wide\", \"O'Neil \"\"Q1\"\"\"",
    L"CREATE TABLE \"O'Neil \"\"Q1\"\"\" (\"Qty\" integer, extra integer, \"Name\" varchar(10))",
};

// The workbooks are written once per process, on the first call; later calls return the same
// directory. A writer that does not print "ok" is reported here with its output.
const std::filesystem::path& Books() {
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::path(testing::TempDir()) / "qv-excelwin";
        std::filesystem::create_directories(d);
        const std::string out = RunMachinePython(QV_BOOK_WRITER, d);
        EXPECT_NE(out.find("ok"), std::string::npos) << out;
        return d;
    }();
    return dir;
}

// Counts the open import windows; each successful cast adds one.
int Windows() {
    int n = 0;
    for (TBaseForm* b : BaseForms()) n += dynamic_cast<TfmExcelImport*>(b) != nullptr;
    return n;
}

// Records message boxes instead of showing them and answers them with reply. The old box and the
// old object factory are saved by the member initializers, which run before SetUp replaces both.
struct ExcelImportWin : testing::Test {
    TTreeServer pg;
    decltype(TSysSeams::msgBox) oldBox = SysSeams().msgBox;
    std::vector<std::wstring> boxes;
    // Questions are answered No, so an import that has to ask does not go on.
    int reply = IDNO;
    // The replacement message box captures nothing and reaches the running test through this
    // pointer.
    static ExcelImportWin* current;
    TAutoObjectFactory oldFactory = AutoObjectFactory();
    void SetUp() override {
        // What the process entry installs with the Win32 seams.
        AutoObjectFactory() = CreateDispatchObject;
        EnsureSheetStandInRegistered();
        ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_excelwin"), kTargets));
        current = this;
        // Kept as "caption: text", the form the expected strings below have.
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring& caption, unsigned) {
            current->boxes.push_back(caption + L": " + text);
            return current->reply;
        };
    }
    // The windows work on the connection in pg, so they are deleted and the queue is emptied
    // before the tables are dropped and the connection closes. pg.am is tested because TearDown
    // also runs after a SetUp that failed to connect.
    void TearDown() override {
        SysSeams().msgBox = oldBox;
        AutoObjectFactory() = oldFactory;
        // Walks a copy of the list, since deleting a form changes the list itself.
        for (TBaseForm* f : std::vector<TBaseForm*>(BaseForms()))
            if (auto* w = dynamic_cast<TfmExcelImport*>(f)) delete w;
        PumpQueued();
        if (pg.am) (void)pg.am->dbm->ExecNonQuery(kTargets[0]);
        pg.Close();
        // One test hooks the message pump to act on open windows; the hook must not reach the next
        // test.
        TProcessHelper::PumpMessages() = nullptr;
    }
    // A failed query gives "<error>", which matches none of the expected values, so it cannot pass
    // for an empty result.
    std::wstring Query(const std::wstring& sql) {
        bool ok = false;
        const std::wstring v = ExecQueryText(*pg.am->dbm, sql, &ok);
        return ok ? TrimStr(v) : L"<error>";
    }
    // The queue is emptied, all child windows are repainted at once and the queue is emptied
    // again, so the picture shows the final state of the controls.
    void Picture(TfmExcelImport& f, const char* name) {
        PumpQueued();
        ::RedrawWindow(f.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpQueued();
        EXPECT_TRUE(SaveWindowPng(DecodeUtf8(testing::TempDir() + name), f.Handle()));
    }
};
ExcelImportWin* ExcelImportWin::current = nullptr;

// start makes the command available, stop withdraws it and also closes the window that is still
// open. The queue is pumped before counting, so a close that was only posted has taken effect.
TEST_F(ExcelImportWin, TheModuleServesTheCommandUntilItStops) {
    ImpExpModule.start(TModuleEnv{});
    EXPECT_TRUE(ObjectToolOpener(cmdImportExcel));
    TfmExcelImport* f = ShowExcelImport(*pg.am, (Books() / "kinds.xlsx").wstring());
    ASSERT_TRUE(f);
    EXPECT_EQ(Windows(), 1);
    ImpExpModule.stop();
    PumpQueued();
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(ObjectToolOpener(cmdImportExcel), nullptr);
}

// One long session whose steps build on each other: the sheet switched off by the click must be
// missing from the script and from the import, and the question answered No must leave the
// database as it was.
TEST_F(ExcelImportWin, SheetsAreListedMappedToggledAndImported) {
    TfmExcelImport* f = ShowExcelImport(*pg.am, (Books() / "kinds.xlsx").wstring());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), L"Import Excel Data - kinds");
    EXPECT_TRUE(f->pcMain->Visible()) << "the reading ended on the data page";
    EXPECT_EQ(f->frmOptions->chbStopProc->Caption(), L"Stop Importing Data After:");
    // Row 0 is the heading, so sheet Items(i) stands in row i + 1.
    ASSERT_EQ(f->grdTbl->RowCount(), 5) << "four sheets with data, the empty one left out";
    // The first argument picks the grid, false for the sheets and true for the columns of the
    // selected sheet; then come column and row.
    EXPECT_EQ(f->CellText(false, 0, 1), L"1. Orders");
    EXPECT_EQ(f->CellText(false, 1, 1), L"2");
    EXPECT_EQ(f->CellText(false, 2, 4), L"\"O'Neil \"\"Q1\"\"\"");
    // Orders has no table yet and is marked, while the fourth sheet's target was created in SetUp.
    EXPECT_TRUE(f->prj->Items(0)->invalid);
    EXPECT_FALSE(f->prj->Items(3)->invalid);
    // The sheet's title keeps its trailing blank; the name proposed for the target column loses
    // it.
    EXPECT_EQ(f->CellText(true, 0, 2), L"2. Unit price ");
    EXPECT_EQ(f->CellText(true, 2, 2), L"Unit price");
    Picture(*f, "excel_import.png");

    // Space on "Header" turns the title row into data; Space on "Rows" changes nothing.
    f->grdTbl->SetFocus();
    // Column 3 of the first sheet's row, the "Header" box.
    f->grdTbl->FocusCell(3, 1);
    ::SendMessageW(f->grdTbl->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(f->prj->Items(0)->firstrow);
    // The title row now counts as data, so two rows become three.
    EXPECT_EQ(f->CellText(false, 1, 1), L"3");
    EXPECT_EQ(f->CellText(true, 0, 2), L"2. B") << "without a title row a column shows its letters";
    ::SendMessageW(f->grdTbl->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    // The second Space puts the title row back, which the later steps need for the column names.
    EXPECT_TRUE(f->prj->Items(0)->firstrow);
    f->grdTbl->FocusCell(1, 1);
    ::SendMessageW(f->grdTbl->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(f->prj->Items(0)->firstrow);
    EXPECT_TRUE(f->prj->Items(0)->active);
    // A click released in "Worksheet Name"'s box leaves the sheet "One" out.
    const RECT cell = f->grdTbl->CellRect(0, 2);
    // Eight pixels in from the cell's corner, which lands on the check box. Row 2 is the sheet
    // "One", Items(1).
    const LPARAM at = MAKELPARAM(cell.left + 8, cell.top + 8);
    ::SendMessageW(f->grdTbl->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(f->grdTbl->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(f->prj->Items(1)->active);

    // A target column that does not exist: the question lists it; No keeps the window.
    f->SelectTable(f->prj->Items(3));
    f->SetCellText(true, 2, 1, L"nosuch");
    f->Import();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"Column \"O'Neil \"\"Q1\"\"\".nosuch not found"), std::wstring::npos)
        << EncodeUtf8(boxes[0]);
    EXPECT_TRUE(f->pcMain->Visible());
    // to_regclass gives NULL for a missing table instead of an error. The inner double quotes keep
    // the capital O, which PostgreSQL would otherwise fold to lower case.
    EXPECT_EQ(Query(L"SELECT to_regclass('\"Orders\"') IS NULL"), L"True");

    f->SetCellText(true, 2, 1, L"Name");
    EXPECT_EQ(f->prj->Items(3)->Items(0)->genType, gtData);
    // The script of the import: "Id" left out, the other values stay in their columns.
    f->SelectTable(f->prj->Items(0));
    // Leaves "Id" out for the script only; the same call after saving brings it back, and the
    // query for "Id" = 1 further down depends on that.
    f->ToggleCell(true, 0, 1);
    const std::wstring script = DecodeUtf8(testing::TempDir() + "excel_import.sql");
    f->SaveScript(script);
    f->ToggleCell(true, 0, 1);
    std::string sql;
    ASSERT_TRUE(LoadFileBytes(script, sql));
    // With "Id" gone the row starts at the unit price, 2.5, followed directly by the date: no
    // value has moved into another column.
    EXPECT_NE(sql.find("(2.5, '2024-02-29"), std::string::npos) << sql;
    EXPECT_NE(sql.find("CREATE TABLE IF NOT EXISTS \"Orders\" ("), std::string::npos) << sql.substr(0, 400);
    EXPECT_EQ(sql.find("\"One\""), std::string::npos) << "a sheet left out is not in the script";
    f->Import();
    // Still the one box from before. A missing table is no conflict, because the import creates
    // it.
    EXPECT_EQ(boxes.size(), 1u) << "no conflict is left";
    EXPECT_TRUE(f->pnlRun->Visible());
    EXPECT_TRUE(f->btnBack->Enabled());
    EXPECT_FALSE(f->btnOK->Enabled());
    EXPECT_EQ(Query(L"SELECT count(*) FROM \"Orders\""), L"2");
    // The leading zeros survive only if the column was created as text.
    EXPECT_EQ(Query(L"SELECT \"Code\" FROM \"Orders\" WHERE \"Id\" = 1"), L"007");
    EXPECT_EQ(Query(L"SELECT \"Name\" FROM \"O'Neil \"\"Q1\"\"\" WHERE \"Qty\" = 1"), L"a");
    EXPECT_EQ(Query(L"SELECT to_regclass('\"One\"') IS NULL"), L"True") << "a sheet left out is not imported";
    Picture(*f, "excel_import_log.png");
    f->btnBack->Click();
    EXPECT_TRUE(f->pcMain->Visible());
    EXPECT_FALSE(f->prj->Items(0)->invalid) << "the created table is the target now";
}

// "One" has a single column, so leaving it out empties the sheet. The check comes before any work:
// "Orders", first in the list and in order, is not created either.
TEST_F(ExcelImportWin, ASheetWithoutColumnsIsNamedAndNothingRuns) {
    TfmExcelImport* f = ShowExcelImport(*pg.am, (Books() / "kinds.xlsx").wstring());
    ASSERT_TRUE(f);
    f->SelectTable(f->prj->Items(1));
    f->ToggleCell(true, 0, 1);
    EXPECT_EQ(f->prj->Items(1)->Items(0)->genType, gtSkip);
    f->Import();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"Quorvane - Error: Table: \t\"One\"\r\nError: \tNo columns selected.");
    EXPECT_TRUE(f->pcMain->Visible());
    EXPECT_EQ(Query(L"SELECT to_regclass('\"Orders\"') IS NULL"), L"True");
}

// The pump hooks below run while ShowExcelImport has not returned yet, so they must find the
// window through the list of forms.
TfmExcelImport* OpenWindow() {
    for (TBaseForm* b : BaseForms())
        if (auto* f = dynamic_cast<TfmExcelImport*>(b)) return f;
    return nullptr;
}

// "Stop" during the reading keeps the rows read and reads no further sheet; closing the window
// during the reading halts it, and the reading touches the freed window no more.
TEST_F(ExcelImportWin, StopOrCloseDuringTheReading) {
    // Called during the reading. It presses "Stop" as soon as the button is enabled and does
    // nothing at other times.
    TProcessHelper::PumpMessages() = [] {
        if (TfmExcelImport* f = OpenWindow(); f && f->btnStop->Enabled()) f->btnStop->Click();
    };
    TfmExcelImport* f = ShowExcelImport(*pg.am, (Books() / "long.xlsx").wstring());
    ASSERT_TRUE(f);
    // Last is the index of the last sheet, so 0 means that exactly one was kept.
    ASSERT_EQ(f->prj->Last(), 0) << "the sheet after the stop is not read";
    EXPECT_EQ(f->CellText(false, 1, 1), L"99");
    const std::wstring log = f->memoLog->GetText();
    EXPECT_NE(log.find(L"Operation canceled by user."), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_EQ(log.find(L"Loading data completed."), std::wstring::npos);
    EXPECT_FALSE(f->Running());
    // Removed before the second part, so that OpenWindow finds the new window and not this one.
    delete f;

    // Pumping right after Close lets the window be freed while the reading is still under way,
    // which is the case under test.
    TProcessHelper::PumpMessages() = [] {
        if (TfmExcelImport* w = OpenWindow()) {
            w->Close();
            PumpQueued();
        }
    };
    // The window is gone by now, so the caller gets a null pointer and nothing to use by mistake.
    EXPECT_EQ(ShowExcelImport(*pg.am, (Books() / "long.xlsx").wstring()), nullptr);
    EXPECT_EQ(Windows(), 0);
}

// With no rows there is nothing to map: the way to the data page, the import and the script stay
// disabled, and only choosing another file is possible.
TEST_F(ExcelImportWin, AWorkbookWithoutDataStaysOnTheRunPage) {
    TfmExcelImport* f = ShowExcelImport(*pg.am, (Books() / "empty.xlsx").wstring());
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->pnlRun->Visible());
    EXPECT_FALSE(f->btnBack->Enabled());
    EXPECT_FALSE(f->btnOK->Enabled());
    EXPECT_FALSE(f->btnAsScript->Enabled());
    EXPECT_TRUE(f->btnOpen->Enabled());
    const std::wstring log = f->memoLog->GetText();
    EXPECT_NE(log.find(L"No data found in the chosen file. Please try another file."), std::wstring::npos)
        << EncodeUtf8(log);
}

TEST_F(ExcelImportWin, ADamagedFileOrAMissingProgramClosesTheWindowWithTheReason) {
    const auto bad = Books() / "damaged.xlsx";
    { std::ofstream(bad, std::ios::binary) << "PK\x03\x04 not a workbook"; }
    EXPECT_EQ(ShowExcelImport(*pg.am, bad.wstring()), nullptr);
    PumpQueued();
    EXPECT_EQ(Windows(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // Only the file name is looked for, as the rest of the reason comes from the program that
    // failed to open it.
    EXPECT_NE(boxes[0].find(L"damaged.xlsx"), std::wstring::npos) << EncodeUtf8(boxes[0]);

    const TAutoObjectFactory factory = AutoObjectFactory();
    // An empty object stands for a machine where the program cannot be created.
    AutoObjectFactory() = [](const std::wstring&) { return PAutoObject(); };
    EXPECT_EQ(ShowExcelImport(*pg.am, (Books() / "kinds.xlsx").wstring()), nullptr);
    AutoObjectFactory() = factory;
    PumpQueued();
    EXPECT_EQ(Windows(), 0);
    // The boxes add up within a test, so the second failure is at index 1.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(
        boxes[1],
        L"Quorvane - Error: Microsoft Excel is required for this function. Please install it and then try again.");
}

} // namespace
} // namespace qv
