// The spreadsheet import: a workbook written by openpyxl, opened through the spreadsheet
// stand-in's automation objects, read into a project (one table per non-empty sheet, guessed
// types, blank rows dropped) and imported into new and existing tables of the real servers.
#include <gtest/gtest.h>

#include <filesystem>

#include "datatools/tests/DgServers.h"
#include "impexp/ExcelImport.h"
#include "tools/sheetstandin/SheetAuto.h"
#include "tools/sheetstandin/tests/XlsxFacts.h"

namespace qv {

namespace {

// The test workbooks (writebooks.py), written once per run.
const std::filesystem::path& Books() {
    // The initializer runs on the first call and later calls reuse the folder. A failed writer is
    // reported in the test that called first; the folder is still returned, so later tests then
    // fail when they open a workbook. The process id in the name keeps runs at the same time
    // apart.
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("qv-excelimp-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        const std::string out = RunMachinePython(QV_BOOK_WRITER, d);
        EXPECT_NE(out.find("ok"), std::string::npos) << out;
        return d;
    }();
    return dir;
}

// Holds the application object beside its workbook, so a test keeps both for as long as it keeps
// this value.
struct TOpened {
    PAutoObject app, book;
};
TOpened Open(const std::filesystem::path& file) {
    TOpened o;
    o.app = MakeSheetStandIn({});
    o.book = GetAutoObject(*GetAutoObject(*o.app, L"Workbooks"), L"Open", {TVariant(file.wstring()), false});
    return o;
}

// The callback keeps the pointer log itself, so the vector must outlive the helper; with null the
// messages are dropped.
TProcessHelper Helper(int total, std::vector<std::wstring>* log = nullptr) {
    return TProcessHelper(
        false, {}, {},
        [log](const std::wstring& m, int) {
            if (log) log->push_back(m);
        },
        total, nullptr, nullptr);
}

TEST(ExcelImport, TitlesKeepLettersOfEveryScriptAndColumnsTheProgramsLetters) {
    // A run of characters that are not kept shrinks to one blank, and at the start to nothing. A
    // trailing run still leaves its blank, so "  a\t\tb_c  " gives "a b_c " and "!!!" gives an
    // empty title.
    const std::pair<const wchar_t*, const wchar_t*> titles[] = {
        {L"Unit price (\u20ac)", L"Unit price "},
        {L"\u0426\u0435\u043d\u0430", L"\u0426\u0435\u043d\u0430"},
        {L"  a\t\tb_c  ", L"a b_c "},
        {L"\u540d\u524d\U0001F600", L"\u540d\u524d "},
        {L"!!!", L""},
        {L"\u00c9t\u00e9 \u00bd", L"\u00c9t\u00e9 "},
    };
    for (const auto& [in, out] : titles) EXPECT_EQ(CleanSheetTitle(in), out) << EncodeUtf8(in);
    // Long titles are cut at 50 characters.
    EXPECT_EQ(CleanSheetTitle(std::wstring(80, L'x')).size(), 50u);
    // Indexes count from 0 and the letters have no zero digit: 26 one-letter and 676 two-letter
    // names come first, so 701 is "ZZ" and 702 is "AAA".
    const std::pair<int, const wchar_t*> letters[] = {{0, L"A"},   {25, L"Z"},   {26, L"AA"},
                                                      {29, L"AD"}, {701, L"ZZ"}, {702, L"AAA"}};
    for (const auto& [i, s] : letters) EXPECT_EQ(SheetColumnLetters(i), s) << i;
}

TEST(ExcelImport, EveryNonEmptySheetBecomesATableWithGuessedTypes) {
    TOpened o = Open(Books() / "kinds.xlsx");
    EXPECT_EQ(WorkbookRowCount(*o.book), 4 + 1 + 1 + 2 + 2);
    TdgProject prj;
    std::vector<std::wstring> log;
    TProcessHelper h = Helper(10, &log);
    // No connection is passed, so no target can be looked up, which is what the check of invalid
    // below relies on. The asserts on the counts stop the test before Items is indexed past the
    // end.
    ASSERT_EQ(ReadWorkbookSheets(*o.book, prj, dbPostgre, nullptr, h), 4);
    ASSERT_EQ(prj.Tables.size(), 4u);
    EXPECT_EQ(prj.Items(0)->name, L"Orders");
    EXPECT_EQ(prj.Items(1)->name, L"One");
    EXPECT_EQ(prj.Items(2)->name, L"Wide");
    EXPECT_EQ(prj.Items(3)->objPath, L"\"O'Neil \"\"Q1\"\"\"") << "the sheet's name quoted for the kind";
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.front().find(L"Loading sheet \"Orders\", 3 rows..."), std::wstring::npos) << EncodeUtf8(log.front());

    TdgTable& t = *prj.Items(0);
    EXPECT_TRUE(t.firstrow);
    EXPECT_EQ(t.Items(1)->prefix, L"Unit price ") << "the cleaned title keeps its blank";
    EXPECT_TRUE(t.invalid) << "no connection: no target";
    EXPECT_EQ(t.rowCount, 3) << "the blank data row is dropped";
    // Data still holds the title row in front: the three entries are the title and two data rows,
    // so index 2 is the row with Id 2. The same counting gives a sheet of one cell a rowCount of
    // 1.
    ASSERT_EQ(t.Data.size(), 3u);
    EXPECT_EQ(t.Data[2][0].ToInt64(), 2);
    struct Col {
        const wchar_t* name;
        TBindType bt;
        bool time;
        const wchar_t* type;
    };
    // A null type is not compared. Date-only and time columns share btTimestamp and differ only in
    // the time flag, as "Ordered" and "At" show. "Column8" and "Column9" carry their position
    // counted from 1.
    const Col cols[] = {
        {L"Id", btInteger, false, L"INTEGER"},
        {L"Unit price", btFloat, false, L"DECIMAL(2,1)"},
        {L"Ordered", btTimestamp, false, L"TIMESTAMP"},
        {L"At", btTimestamp, true, L"TIMESTAMP"},
        {L"Code", btString, false, L"VARCHAR(4)"},
        {L"Note", btStringW, false, nullptr},
        {L"\u0426\u0435\u043d\u0430", btInteger, false, L"INTEGER"},
        {L"Column8", btUndefined, false, nullptr},
        {L"Column9", btString, false, nullptr}, // "x", then 1.5: text stays text
        {L"Flag", btInteger, false, L"INTEGER"},
        {L"Start", btTimestamp, true, nullptr},
        {L"Due", btTimestamp, false, nullptr},
    };
    // Must be an assert, since the loop indexes the columns by the length of cols.
    ASSERT_EQ(t.Columns.size(), std::size(cols));
    for (size_t i = 0; i < std::size(cols); ++i) {
        SCOPED_TRACE(EncodeUtf8(cols[i].name));
        const TdgColumn& c = *t.Items(int(i));
        EXPECT_EQ(c.name, cols[i].name);
        EXPECT_EQ(c.bindtype, cols[i].bt);
        EXPECT_EQ(c.timePortion, cols[i].time);
        EXPECT_EQ(c.genType, gtData);
        if (cols[i].type) EXPECT_EQ(c.datatype, cols[i].type);
    }
    EXPECT_EQ(prj.Items(1)->rowCount, 1) << "a single cell is a title row without data";
    EXPECT_EQ(prj.Items(2)->Columns.size(), 30u);
    EXPECT_EQ(prj.Items(2)->Items(29)->name, L"c30");
}

TEST(ExcelImport, StopKeepsTheRowsReadAndReadsNoFurtherSheet) {
    PAutoObject app = MakeSheetStandIn({});
    PAutoObject book = GetAutoObject(*GetAutoObject(*app, L"Workbooks"), L"Add");
    PAutoObject sheets = GetAutoObject(*book, L"Sheets");
    PAutoObject s1 = GetAutoObject(*book, L"Sheets", {1});
    // Below the title "n" each cell holds its own row number, so the last value read tells where
    // reading ended.
    for (int r = 1; r <= 350; ++r)
        GetAutoObject(*s1, L"Cells", {r, 1})->Put(L"Value", {}, TAutoValue(r == 1 ? TVariant(L"n") : TVariant(r)));
    // The argument left out is the sheet to insert before; s1 is the one to insert after. So s2
    // comes second and is the sheet that must stay unread after the stop.
    PAutoObject s2 = GetAutoObject(*sheets, L"Add", {TAutoValue::Missing(), s1});
    GetAutoObject(*s2, L"Cells", {1, 1})->Put(L"Value", {}, TAutoValue(TVariant(L"x")));
    TdgProject prj;
    TProcessHelper h = Helper(WorkbookRowCount(*book));
    int polls = 0;
    // The hook is shared by all helpers, and the replacement refers to polls and h of this test.
    // It is put back before the first assert, because an early return would leave a later test
    // calling into dead variables.
    auto saved = TProcessHelper::PumpMessages();
    TProcessHelper::PumpMessages() = [&] {
        if (++polls == 2) h.Cancel(); // "Stop" at row 200
    };
    const int added = ReadWorkbookSheets(*book, prj, dbSqlite, nullptr, h);
    TProcessHelper::PumpMessages() = saved;
    ASSERT_EQ(added, 1);
    // The second poll comes at row 200, and the rows read up to there stay. The title is one of
    // them, so the last entry holds 200 and not 201.
    EXPECT_EQ(prj.Items(0)->rowCount, 200);
    EXPECT_EQ(prj.Items(0)->Data.size(), 200u);
    EXPECT_EQ(prj.Items(0)->Data.back()[0].ToInt64(), 200);
}

TEST(ExcelImport, OnlyTheEditableCellsOfTheGridsTakeAnEditorOrABox) {
    struct Case {
        bool columnGrid;
        int col;
        bool exists;
        TSheetCellUse use;
    };
    // For three cells the answer turns on exists: column 4 of the table grid toggles only when the
    // table exists, while in the column grid column 2 changes from free text to a pick list and
    // column 3 from text to nothing.
    const Case cases[] = {
        {false, 0, false, suToggle}, {false, 1, true, suNone},  {false, 2, false, suEllipsis},
        {false, 3, false, suToggle}, {false, 4, false, suNone}, {false, 4, true, suToggle},
        {true, 0, true, suToggle},   {true, 1, false, suNone},  {true, 2, true, suPickList},
        {true, 2, false, suText},    {true, 3, false, suText},  {true, 3, true, suNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SheetCellUse(c.columnGrid, c.col, c.exists), c.use)
            << c.columnGrid << " " << c.col << " " << c.exists;
}

// The target names of the workbook's sheets on one server, quoted for it.
std::wstring Q(TDbType db, const std::wstring& name) { return DelimName(name, db); }

TEST(ExcelImport, SheetsGoIntoNewAndExistingTablesOnEachServer) {
    for (const TDgServer& s : kDgServers) {
        SCOPED_TRACE(s.name);
        auto m = DgConnect(s.db, "qv_excelimp.db");
        const std::wstring orders = Q(s.db, L"Orders"), wide = Q(s.db, L"Wide"), one = Q(s.db, L"One"),
                           quoted = Q(s.db, L"O'Neil \"Q1\"");
        // Clears what an earlier run left. On a first run the tables are absent, and the outcome
        // of the drops is not checked.
        for (const std::wstring& t : {orders, wide, one, quoted}) DgTry(*m, L"DROP TABLE " + t);
        // The quoted sheet's table exists, with its columns in another order and one more.
        DgExec(*m, L"CREATE TABLE " + quoted + L" (" + Q(s.db, L"Qty") + L" integer, extra integer, " +
                       Q(s.db, L"Name") + L" varchar(10))");
        TOpened o = Open(Books() / "kinds.xlsx");
        TdgProject prj;
        prj.SetDefOptions(s.db);
        TProcessHelper h = Helper(WorkbookRowCount(*o.book));
        ASSERT_EQ(ReadWorkbookSheets(*o.book, prj, s.db, m.get(), h), 4);
        TdgTable& q = *prj.Items(3);
        ASSERT_FALSE(q.invalid);
        // Columns are matched by title: the sheet has Name before Qty, while the table was created
        // as Qty, extra, Name.
        EXPECT_EQ(q.Items(0)->name, L"Name");
        EXPECT_EQ(q.Items(1)->name, L"Qty");
        EXPECT_TRUE(SheetImportConflicts(prj, m.get()).empty());
        // Header off maps by position: the sheet's second column onto "extra", the third none.
        q.firstrow = false;
        MapSheetTable(q, s.db, m.get());
        EXPECT_EQ(q.Items(1)->name, L"extra");
        // Mapping by title has to be restored before the import. Otherwise the Qty values would go
        // into "extra" and the query for Qty = 1 below would find no row.
        q.firstrow = true;
        MapSheetTable(q, s.db, m.get());
        // Orders was dropped above, so it has no target yet and the import has to create it.
        EXPECT_TRUE(prj.Items(0)->invalid);

        std::vector<std::wstring> errors;
        TdgProject::TRunArgs a;
        a.logProc = [&](const std::wstring& msg, int type) {
            // Only the low four bits tell the kind of message, so a type of 18 (16 + 2) counts as
            // an error just as 2 does.
            if ((type & 15) == 2) errors.push_back(msg);
        };
        prj.Validate(s.db);
        prj.Import(*m, a);
        for (const auto& e : errors) ADD_FAILURE() << EncodeUtf8(e);
        // The title row is not imported: three entries in Data give two rows here, and the sheet
        // with a single cell gives a table without rows.
        EXPECT_EQ(DgCount(*m, orders), 2);
        EXPECT_EQ(DgCount(*m, wide), 1);
        EXPECT_EQ(DgCount(*m, one), 0);
        EXPECT_EQ(
            DgValue(*m, L"SELECT " + Q(s.db, L"Name") + L" FROM " + quoted + L" WHERE " + Q(s.db, L"Qty") + L" = 1"),
            L"a");
        const std::wstring where = L" FROM " + orders + L" WHERE " + Q(s.db, L"Id") + L" = 1";
        EXPECT_EQ(DgValue(*m, L"SELECT " + Q(s.db, L"Code") + where), L"007") << "a number stored as text stays text";
        // The server does the comparison, so the check does not depend on how each one prints the
        // number.
        EXPECT_EQ(DgValue(*m, L"SELECT COUNT(*)" + where + L" AND " + Q(s.db, L"Unit price") + L" = 2.5"), L"1");
        EXPECT_EQ(DgValue(*m, L"SELECT " + Q(s.db, L"Flag") + where), L"1");
        if (s.db != dbSqlite) {
            EXPECT_EQ(DgValue(*m, L"SELECT " + Q(s.db, L"Note") + where), L"\u65e5\u672c\u8a9e \U0001F600");
            EXPECT_EQ(
                DgValue(*m, L"SELECT COUNT(*)" + where + L" AND " + Q(s.db, L"At") + L" = '2024-03-01 13:45:30.25'"),
                L"1")
                << "fractions of seconds are kept";
        }
        // The range from the day up to but not including the next holds whether the server keeps a
        // plain date or a timestamp at midnight.
        EXPECT_EQ(DgValue(*m, L"SELECT COUNT(*)" + where + L" AND " + Q(s.db, L"Ordered") + L" >= '2024-02-29' AND " +
                                  Q(s.db, L"Ordered") + L" < '2024-03-01'"),
                  L"1");
    }
}

} // namespace
} // namespace qv
