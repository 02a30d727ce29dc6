#include <gtest/gtest.h>

#include "db/ExportFormat.h"
#include "db/ExportWriter.h"
#include "exec/results/TableEdit.h"
#include "exec/results/TableSel.h"
#include "exec/results/tests/MarkupCheck.h"
#include "exec/results/tests/TableFixture.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/tests/TestFiles.h"

#include <cstring>
#include <filesystem>
#include <optional>

namespace qv {
namespace {

std::string U8(const std::wstring& s) { return EncodeUtf8(s); }

// id | name | note, three rows; one NULL.
std::unique_ptr<TTableData> People() {
    return MakeTextTable({L"id", L"name", L"note"},
                         {{L"1", L"Ann", L"a\"b"}, {L"2", L"Bob", std::nullopt}, {L"3", L"Cy", L"x,y"}});
}

struct TOut {
    std::wstring text;
    int marker;
};

TOut Write(TTableSel& sel, TTableData& t, const TExportFormat* fmt, wchar_t separ, bool isAll, bool withHeader,
           bool beautify = false, bool splitRows = true) {
    PExportWriter w = MakeExportWriter(L"", 1200);
    const int m = sel.SelToStr(*w, t, fmt, separ, isAll, false, withHeader, beautify, splitRows, -1, 0);
    return {w->GetText(), m};
}

TEST(TableSelTest, RectanglesKeepTheirCornersAndAnswerQuestionsOrdered) {
    TTableSel s;
    EXPECT_EQ(s.GetCurSel(), (TRect{-1, -1, -1, -1}));
    EXPECT_EQ(s.GetRange(), TRect{});
    EXPECT_FALSE(s.IsRange());
    s.SetCurSel({2, 2, 2, 2}); // sets an empty selection
    EXPECT_FALSE(s.IsRange());
    s.SetCurSel({3, 5, 1, 2}); // dragged up and left: kept as built
    EXPECT_EQ(s.GetCurSel(), (TRect{3, 5, 1, 2}));
    EXPECT_TRUE(s.IsRange());
    EXPECT_TRUE(s.IsPointInSel(1, 2) && s.IsPointInSel(3, 5) && s.IsPointInSel(2, 4));
    EXPECT_FALSE(s.IsPointInSel(4, 3));
    s.AddCurSel({6, 9, 6, 9});
    EXPECT_EQ(s.GetRange(), (TRect{1, 2, 6, 9}));
    EXPECT_TRUE(s.IsXInSel(6) && s.IsYInSel(9) && !s.IsXInSel(5) && !s.IsYInSel(7));
    s.DelSel();
    EXPECT_TRUE(s.arr.empty());
}

TEST(TableSelTest, CopyGivesWhatWasSelectedWithTheHeaderOnlyForWholeRowsOrColumns) {
    auto t = People();
    struct Case {
        const char* what;
        std::vector<TRect> sel;
        const wchar_t* text;
        int marker;
    };
    const Case cases[] = {
        {"one cell", {{2, 1, 2, 1}}, L"Ann", 0},
        {"a NULL cell", {{3, 2, 3, 2}}, L"", 0},
        {"a block", {{1, 2, 2, 3}}, L"2\tBob\r\n3\tCy", 0},
        {"a block dragged backwards", {{2, 3, 1, 2}}, L"2\tBob\r\n3\tCy", 0},
        {"a whole column", {{2, 1, 2, 3}}, L"name\r\nAnn\r\nBob\r\nCy", 1},
        {"a whole row", {{1, 2, 3, 2}}, L"id\tname\tnote\r\n2\tBob\t", 1},
        // Rows 1 and 3 lie in a rectangle, row 2 in none; cells outside stay empty fields.
        {"two rectangles", {{1, 1, 1, 1}, {3, 3, 3, 3}}, L"1\t\t\r\n\t\tx,y", 0},
        {"beyond the result", {{2, 3, 9, 9}}, L"Cy\tx,y", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTableSel s;
        s.arr = c.sel;
        PExportWriter w = MakeExportWriter(L"", 1200);
        EXPECT_EQ(s.CopyText(*w, *t, nullptr), c.marker);
        EXPECT_EQ(U8(w->GetText()), U8(c.text));
    }
    // One row and one column: neither the whole row nor the whole column is "all".
    auto one = MakeTextTable({L"n"}, {{L"42"}});
    TTableSel s;
    s.SetSel({1, 1, 1, 1});
    PExportWriter w = MakeExportWriter(L"", 1200);
    EXPECT_EQ(s.CopyText(*w, *one, nullptr), 0);
    EXPECT_EQ(w->GetText(), L"42");
}

TEST(TableSelTest, CsvQuotesByTheSettingsDelimiterAndWritesTheNullText) {
    auto t = People();
    TTableSel s;
    TOut o = Write(s, *t, nullptr, L',', true, true);
    EXPECT_EQ(o.marker, 1);
    // NULL stays outside the quotes: a reader tells it from an empty text.
    EXPECT_EQ(U8(o.text), U8(L"\"id\",\"name\",\"note\"\r\n\"1\",\"Ann\",\"a\"\"b\"\r\n\"2\",\"Bob\",\r\n"
                             L"\"3\",\"Cy\",\"x,y\""));
    TExportFormat f = ExportFormatFromText(L"", dbPostgre);
    f.valueDel = L'[';
    f.valueSep = L';';
    f.nullVlaue = L"(null)";
    auto brackets = MakeTextTable({L"a"}, {{L"x]y"}, {std::nullopt}});
    o = Write(s, *brackets, &f, L',', true, false);
    // The closing bracket inside the value is doubled, so the value reads back whole.
    EXPECT_EQ(U8(o.text), U8(L"[x]]y]\r\n(null)"));
    f.valueDel = 0; // no delimiter: values as they are, the separator of the settings
    o = Write(s, *t, &f, L',', true, false);
    EXPECT_EQ(U8(o.text), U8(L"1;Ann;a\"b\r\n2;Bob;(null)\r\n3;Cy;x,y"));
    // Rows kept on one line still keep their cells apart.
    o = Write(s, *brackets, &f, L',', true, false, false, false);
    EXPECT_EQ(U8(o.text), U8(L"x]y;(null)"));
}

// Every text export reads back to the values: CSV keeps line breaks inside its quotes and NULL
// outside them, tab-separated text (Copy, Save As .txt) encloses a value with a tab, a line
// break or a leading quote as spreadsheets do, and the grid's paste reads it back; Save As
// writes UTF-8 unless a code page was chosen.
TEST(TableSelTest, TextExportsReadBackToTheSameValues) {
    const std::vector<std::optional<std::wstring>> values = {L"plain",     L"",
                                                             std::nullopt, L"two\r\nlines",
                                                             L"a\tb",      L"\"quoted\" start",
                                                             L"mid \"q\"", L"\u65e5\u672c\u8a9e \U0001F600"};
    std::vector<std::vector<std::optional<std::wstring>>> rows;
    for (const auto& v : values) rows.push_back({v, L"x"});
    auto t = MakeTextTable({L"v", L"w"}, rows);
    TTableSel s;
    // CSV, as Save As writes it (beautified): line breaks kept inside the quotes.
    TOut o = Write(s, *t, nullptr, L',', true, false, true);
    EXPECT_EQ(U8(o.text), U8(L"\"plain\",\"x\"\r\n\"\",\"x\"\r\n,\"x\"\r\n\"two\r\nlines\",\"x\"\r\n\"a\tb\",\"x\"\r\n"
                             L"\"\"\"quoted\"\" start\",\"x\"\r\n\"mid \"\"q\"\"\",\"x\"\r\n"
                             L"\"\u65e5\u672c\u8a9e \U0001F600\",\"x\""));
    // Tab-separated, as Copy writes it, read back by the paste.
    s.SetSel({1, 1, 2, int(values.size())});
    PExportWriter w = MakeExportWriter(L"", 1200);
    s.CopyText(*w, *t, nullptr);
    const TPastePlan plan = PlanPaste(w->GetText(), true, {{1, 1, 2, int(values.size())}});
    ASSERT_EQ(plan.rows.size(), values.size()) << U8(w->GetText());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan.rows[i], (std::vector<std::wstring>{values[i].value_or(L""), L"x"}));
    }
    // Save As .txt the same way; and UTF-8 by default.
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "qv-tablesel-readback";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const TExportFormat f = ExportFormatFromText(L"", dbPostgre);
    EXPECT_EQ(f.codePage, 65001u);
    SaveTableToFile(*t, (dir / "a.txt").wstring(), f);
    const std::string bytes = ReadFileBytes(dir / "a.txt");
    ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    const TPastePlan back = PlanPaste(DecodeUtf8(bytes.substr(3)), true, {{1, 1, 2, int(values.size())}});
    ASSERT_EQ(back.rows.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(back.rows[i][0], values[i].value_or(L"")) << i;
    fs::remove_all(dir);
}

// Rows are written walking each row's cells once: a cell past 253 bytes (the long length
// word), a NULL and a typed cell before it must not shift a later cell into another column,
// in whole rows and in selections that start or skip mid-row.
TEST(TableSelTest, RowsReadEveryCellInItsOwnColumnWhateverComesBeforeIt) {
    const std::wstring longText(300, L'w');
    auto t = MakeTextTable({L"a", L"b", L"c", L"d"},
                           {{L"1", longText, std::nullopt, L"\x0436"}, {L"2", std::nullopt, L"q\"r", longText}});
    SetTypedColumn(*t, 0, rsINT32, {TVariant(int32_t(7)), TVariant()});
    TTableSel s;
    TOut o = Write(s, *t, nullptr, L',', true, false);
    EXPECT_EQ(U8(o.text), U8(L"\"7\",\"" + longText + L"\",,\"\x0436\"\r\n,,\"q\"\"r\",\"" + longText + L"\""));
    struct Case {
        const char* what;
        std::vector<TRect> sel;
        std::wstring text;
    };
    const Case cases[] = {
        {"from the long cell on", {{2, 1, 4, 1}}, longText + L"\t\t\x0436"},
        {"the first and the last cell", {{1, 1, 1, 1}, {4, 1, 4, 2}}, L"7\t\t\t\x0436\r\n\t\t\t" + longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTableSel sel;
        sel.arr = c.sel;
        PExportWriter w = MakeExportWriter(L"", 1200);
        sel.CopyText(*w, *t, nullptr);
        EXPECT_EQ(U8(w->GetText()), U8(c.text));
    }
}

TEST(TableSelTest, ColumnFormattedTextPadsToTheWidestTextAndUnderlinesTheHeader) {
    auto t = MakeTextTable({L"id", L"description"}, {{L"1", L"two\r\nlines"}, {L"22", std::nullopt}});
    TTableSel s;
    const TOut o = Write(s, *t, nullptr, L' ', true, true, true);
    EXPECT_EQ(s.cols, (std::vector<int32_t>{2, 11}));
    EXPECT_EQ(U8(o.text), U8(L"id description\r\n-- -----------\r\n1  two  lines \r\n22            "));
}

TEST(TableSelTest, InsertScriptsEndBatchesByTheTargetsRules) {
    std::vector<std::vector<TCellText>> rows;
    for (int i = 1; i <= 2000; ++i) rows.push_back({std::to_wstring(i), std::nullopt});
    auto t = MakeTextTable({L"id", L"my name"}, rows, dbSqlServer);
    t->tblName = L"dbo.Orders";
    TExportFormat f = ExportFormatFromText(L"", dbSqlServer);
    f.insertBatchDel = true;
    f.addProgress = true;
    f.batchRows = 1000;
    TTableSel s;
    PExportWriter w = MakeExportWriter(L"", 1200);
    EXPECT_EQ(s.SelToStr(*w, *t, &f, L',', true, true, true, false, true, -1, 0), 0); // no header in scripts
    const std::wstring out = w->GetText();
    const std::wstring batchEnd = L"PRINT 'Inserted 2000 rows'\r\nGO\r\n";
    EXPECT_EQ(out.rfind(L"SET NOCOUNT ON\r\nGO\r\nINSERT INTO [dbo].[Orders]([id],[my name])\r\nVALUES(", 0), 0u)
        << U8(out.substr(0, 120));
    EXPECT_NE(out.find(L"VALUES(N'1000',NULL);\r\nPRINT 'Inserted 1000 rows'\r\nGO\r\nINSERT"), std::wstring::npos);
    // After row 2000 the batch end, once more after the last row, then the count back on.
    EXPECT_NE(out.find(L"VALUES(N'2000',NULL);\r\n" + batchEnd + batchEnd + L"SET NOCOUNT OFF\r\nGO\r\n"),
              std::wstring::npos);
    EXPECT_EQ(out.size(), out.rfind(L"SET NOCOUNT OFF\r\nGO\r\n") + 21);

    // Oracle: commits and output lines; other kinds: commits and comments. A selection of
    // some columns names only those columns. (Wide text: national literals of the target.)
    auto small =
        MakeTextTable({L"a", L"b", L"c"}, {{L"1", L"x", L"p"}, {L"2", L"y", L"q"}, {L"3", L"z", L"r"}}, dbOracle);
    small->tblName = L"T";
    f.batchRows = 2;
    s.SetSel({2, 1, 3, 2});
    w = MakeExportWriter(L"", 1200);
    s.SelToStr(*w, *small, &f, L',', false, true, false, false, true, -1, 0);
    EXPECT_EQ(U8(w->GetText()), U8(L"INSERT INTO \"T\"(\"b\",\"c\")\r\nVALUES(N'x',N'p');\r\n"
                                   L"INSERT INTO \"T\"(\"b\",\"c\")\r\nVALUES(N'y',N'q');\r\n"
                                   L"COMMIT;\r\nBEGIN DBMS_OUTPUT.PUT_LINE('Inserted 2 rows'); END;\r\n"
                                   L"COMMIT;\r\nBEGIN DBMS_OUTPUT.PUT_LINE('Inserted 2 rows'); END;\r\n"));
    f.addProgress = false;
    w = MakeExportWriter(L"", 1200);
    s.SelToStr(*w, *small, &f, L',', true, true, false, false, true, dbPostgre, 2);
    EXPECT_EQ(U8(w->GetText()),
              U8(L"INSERT INTO \"T\"(\"a\",\"b\",\"c\")\r\nVALUES(U&'3',U&'z',U&'r');\r\nCOMMIT;\r\n"));
}

TEST(TableSelTest, XmlIsWellFormedWithValidUniqueNamesAndEscapedText) {
    auto t = MakeTextTable(
        {L"1st", L"first name", L"first_name", L"#", L"xmlData"},
        {{L"a<b>&\"c\"", L"\u00e9t\u00e9 \U0001F600", L"x\ry", std::wstring(L"bell\x07", 5), std::nullopt}});
    TTableSel s;
    for (int cp : {0, 65001, 1200}) {
        SCOPED_TRACE(cp);
        PExportWriter w = MakeExportWriter(L"", cp);
        s.SaveToXML(*w, *t, nullptr, false, true);
        // The bytes a file would hold: UTF-16 for 1200 (read back here as UTF-8 to parse).
        const std::string bytes = cp == 1200 ? U8(w->GetText()) : w->GetAnsiText();
        if (cp == 0) {
            for (unsigned char c : bytes) ASSERT_LT(c, 0x80) << "an 8-bit writer gets ASCII only";
        }
        std::string enc, err;
        const markup::TXmlElem root = markup::TXmlReader(bytes).Read(enc, err);
        ASSERT_EQ(err, "");
        EXPECT_EQ(enc, cp == 1200 ? "UTF-16" : "UTF-8");
        ASSERT_EQ(root.name, "data");
        ASSERT_EQ(root.kids.size(), 1u);
        const auto& row = root.kids[0].kids;
        ASSERT_EQ(row.size(), 5u);
        EXPECT_EQ(row[0].name, "_1st");
        EXPECT_EQ(row[1].name, "firstname");
        EXPECT_EQ(row[2].name, "first_name");
        EXPECT_EQ(row[3].name, "Column3");
        EXPECT_EQ(row[4].name, "_xmlData");
        EXPECT_EQ(row[0].text, "a<b>&\"c\"");
        EXPECT_EQ(row[1].text, U8(L"\u00e9t\u00e9 \U0001F600"));
        EXPECT_EQ(row[2].text, "x\ry"); // the CR survives parsing
        EXPECT_EQ(row[3].text, "bell"); // BEL has no place in XML 1.0
        EXPECT_EQ(row[4].text, "");
    }
    EXPECT_EQ(XmlColumnNames({L"a b", L"ab", L"ab", L"ab_2"}),
              (std::vector<std::wstring>{L"ab", L"ab_2", L"ab_3", L"ab_2_2"}));
}

TEST(TableSelTest, JsonIsValidWithNullAsNullAndEscapedControlCharacters) {
    auto t =
        MakeTextTable({L"k", L"2"}, {{L"tab\there \"q\" \u00e9", std::nullopt}, {std::wstring(L"\x01\x1f", 2), L"/"}});
    TTableSel s;
    for (int cp : {0, 65001}) {
        SCOPED_TRACE(cp);
        PExportWriter w = MakeExportWriter(L"", cp);
        s.SaveToXML(*w, *t, nullptr, true, true);
        std::string err;
        const markup::TJson doc = markup::TJsonReader(w->GetAnsiText()).Read(err);
        ASSERT_EQ(err, "");
        const markup::TJson& data = doc["data"];
        ASSERT_EQ(data.items.size(), 2u);
        EXPECT_EQ(data.items[0]["k"].text, U8(L"tab\there \"q\" \u00e9"));
        EXPECT_EQ(data.items[0]["_2"].kind, markup::TJson::jNull);
        EXPECT_EQ(data.items[1]["k"].text, "\x01\x1f");
        EXPECT_EQ(data.items[1]["_2"].text, "/");
    }
}

TEST(TableSelTest, XmlOfASelectionWritesItsBoundingRectangle) {
    auto t = People();
    TTableSel s;
    s.arr = {{2, 2, 2, 2}, {3, 3, 3, 3}};
    PExportWriter w = MakeExportWriter(L"", 65001);
    s.SaveToXML(*w, *t, nullptr, true, false);
    std::string err;
    const markup::TJson doc = markup::TJsonReader(w->GetAnsiText()).Read(err);
    ASSERT_EQ(err, "");
    const markup::TJson& data = doc["data"];
    ASSERT_EQ(data.items.size(), 2u);
    ASSERT_EQ(data.items[0].members.size(), 2u);
    EXPECT_EQ(data.items[0]["name"].text, "Bob");
    EXPECT_EQ(data.items[0]["note"].kind, markup::TJson::jNull);
    EXPECT_EQ(data.items[1]["note"].text, "x,y");
}

TEST(TableSelTest, XmlAndJsonWriteTypedValuesInOneFormWhateverTheLocale) {
    auto t = MakeTextTable({L"f", L"b", L"i", L"dt", L"d", L"t", L"iv", L"r", L"x"},
                           {{L"", L"", L"", L"", L"", L"", L"", L"", L""}});
    SetTypedColumn(*t, 0, rsDOUBLE, {TVariant(1234.5)});
    // A float in its own digits, a double in the fewest that read back.
    SetTypedColumn(*t, 7, rsFLOAT, {TVariant(double(0.1f))});
    SetTypedColumn(*t, 8, rsDOUBLE, {TVariant(0.1 + 0.2)});
    SetTypedColumn(*t, 1, rsBOOL, {TVariant(true)});
    SetTypedColumn(*t, 2, rsINT64, {TVariant(int64_t(-7))});
    const TDateTime when = EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 6, 0);
    SetTypedColumn(*t, 3, rsDATETIME, {TVariant::DateTime(when)});
    SetTypedColumn(*t, 4, rsDATE, {TVariant::DateTime(EncodeDate(2024, 3, 9))});
    SetTypedColumn(*t, 5, rsTIME, {TVariant::DateTime(EncodeTime(8, 30, 0, 0))});
    SetTypedColumn(*t, 6, rsINTERVALDS, {TVariant::DateTime(1.5)});
    TExportFormat f = ExportFormatFromText(L"dd.MM.yyyy\nHH:mm", dbPostgre);
    TTableSel s;
    PExportWriter w = MakeExportWriter(L"", 65001);
    s.SaveToXML(*w, *t, &f, true, true);
    std::string err;
    const markup::TJson doc = markup::TJsonReader(w->GetAnsiText()).Read(err);
    ASSERT_EQ(err, "");
    const markup::TJson& row = doc["data"].items.at(0);
    EXPECT_EQ(row["f"].kind, markup::TJson::jNumber);
    EXPECT_EQ(row["f"].text, "1234.5");
    EXPECT_EQ(row["b"].kind, markup::TJson::jBool);
    EXPECT_TRUE(row["b"].b);
    EXPECT_EQ(row["i"].text, "-7");
    EXPECT_EQ(row["r"].text, "0.1");
    EXPECT_EQ(row["x"].text, "0.30000000000000004");
    EXPECT_EQ(row["dt"].text, "09.03.2024 14:05");
    EXPECT_EQ(row["d"].text, "09.03.2024"); // a date column has no time part
    EXPECT_EQ(row["t"].text, "08:30");      // a time has no date part
    EXPECT_EQ(row["iv"].kind, markup::TJson::jString);
    EXPECT_NE(row["iv"].text.find("12:00:00"), std::string::npos) << row["iv"].text;
    PExportWriter x = MakeExportWriter(L"", 0);
    s.SaveToXML(*x, *t, &f, false, true);
    std::string enc;
    const markup::TXmlElem root = markup::TXmlReader(x->GetAnsiText()).Read(enc, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(root.kids.at(0).kids.at(0).text, "1234.5");
    EXPECT_EQ(root.kids.at(0).kids.at(1).text, "True");
}

TEST(TableSelTest, StatisticsCountRowsColumnsNumbersAndRepeats) {
    auto t = MakeTextTable({L"n", L"d"}, {{L"10", L""}, {L"2.5", L""}, {L"10", L""}, {L"abc", L""}});
    SetTypedColumn(*t, 1, rsDATE,
                   {TVariant::DateTime(EncodeDate(2024, 1, 1)), TVariant::DateTime(EncodeDate(2024, 1, 1)), TVariant(),
                    TVariant::DateTime(EncodeDate(2024, 2, 1))});
    TTableSel s;
    EXPECT_EQ(s.SelectionStats(*t), L"");
    s.SetSel({1, 1, 1, 4});
    // Texts that are numbers count; the rest only as values. Magnitude below 100: two decimals.
    EXPECT_EQ(U8(s.SelectionStats(*t)), U8(L"4 rows, 1 column\r\n\r\n"
                                           L"Count:         3\r\nSum:       22.50\r\nAverage:    7.50\r\n"
                                           L"Min:        2.50\r\nMax:       10.00\r\n\r\n"
                                           L"Unique:        2\r\nDuplicate:     1\r\nNULL:          0"));
    // A number column and a date column: no numeric statistics.
    s.SetSel({1, 1, 2, 3});
    EXPECT_EQ(U8(s.SelectionStats(*t)), U8(L"3 rows, 2 columns\r\n\r\nUnique:    1\r\nDuplicate: 2\r\nNULL:      1"));
    // Dates alone: shown as dates, no sum, not aligned.
    s.SetSel({2, 1, 2, 4});
    EXPECT_EQ(U8(s.SelectionStats(*t)), U8(L"4 rows, 1 column\r\n\r\nCount:     3\r\nAverage:   2024-01-11\r\n"
                                           L"Min:       2024-01-01\r\nMax:       2024-02-01\r\n\r\n"
                                           L"Unique:    1\r\nDuplicate: 1\r\nNULL:      1"));
    // Only the rows and columns that lie in a rectangle count.
    s.arr = {{1, 1, 1, 1}, {1, 4, 1, 4}};
    EXPECT_EQ(U8(s.SelectionStats(*t)).substr(0, 16), "2 rows, 1 column");
}

TEST(TableSelTest, FilesOfTheCustomCommandsAndSaveAs) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "qv-tablesel-files";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto t = MakeTextTable({L"id", L"name"}, {{L"1", L"\u00c5sa"}, {L"22", std::nullopt}});
    TExportFormat f = ExportFormatFromText(L"", dbPostgre);
    f.codePage = 65001;
    struct Case {
        int fmt;
        const char* file;
        const char* start; // after the UTF-8 mark
    };
    const Case cases[] = {
        {0, "a.csv", "\"id\",\"name\"\r\n\"1\",\"\xC3\x85sa\"\r\n\"22\","},
        {3, "b.csv", "\"id\",\"name\"\r\n"},
        {1, "c.txt", "id\tname\r\n1\t\xC3\x85sa\r\n22\t"},
        {2, "d.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><data>\r\n\t<row>\r\n\t\t<id>1</id>"},
        {4, "e.json", "{\"data\":[\r\n\t{\r\n\t\t\"id\": \"1\",\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(SaveTableData(*t, (dir / c.file).wstring(), c.fmt, f));
        const std::string bytes = ReadFileBytes(dir / c.file);
        ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
        EXPECT_EQ(bytes.substr(3, std::strlen(c.start)), c.start);
    }
    EXPECT_FALSE(SaveTableData(*t, (dir / "f.out").wstring(), 5, f));
    EXPECT_FALSE(fs::exists(dir / "f.out"));
    // Save As by extension, ignoring case: column-formatted text is beautified.
    f.codePage = 1252;
    SaveTableToFile(*t, (dir / "g.TBL").wstring(), f);
    EXPECT_EQ(ReadFileBytes(dir / "g.TBL"), "id name\r\n-- ----\r\n1  \xC5sa \r\n22     ");
    SaveTableToFile(*t, (dir / "h.Json").wstring(), f);
    std::string err;
    markup::TJsonReader(ReadFileBytes(dir / "h.Json")).Read(err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(SaveFileKindOf(L"C:\\x.y\\report.XLS"), sfkWorkbook);
    EXPECT_EQ(SaveFileKindOf(L"C:\\x.xml\\report"), sfkText);
    EXPECT_THROW(SaveTableToFile(*t, (dir / "missing" / "x.csv").wstring(), f), EExportFileError);
    fs::remove_all(dir);
}

} // namespace
} // namespace qv
