// Opening workbooks in the stand-in: a workbook written by openpyxl read back through the
// automation objects the import calls, damaged files refused with their reason, comma-separated
// text typed as an English-locale program types it.
#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "foundation/TextCodec.h"
#include "foundation/Variant.h"
#include "tools/sheetstandin/SheetAuto.h"
#include "tools/sheetstandin/SheetRead.h"
#include "tools/sheetstandin/tests/XlsxFacts.h"

namespace qv {
namespace {

// Workbooks are built on disk or in memory, read through ReadWorkbookBytes or through the
// automation objects, and compared cell by cell with the expected kinds and values. TempDir gives
// a test its own folder, with the process id in the name so that parallel runs do not share files;
// the test removes it at its end. MakeZip and Parts build small .xlsx files whose parts can be
// spoiled one at a time, while CellValue and Used read results as an automation client would. Rows
// and columns count from 1 throughout.
std::filesystem::path TempDir(const char* what) {
    auto d = std::filesystem::temp_directory_path() / ("qv-sheetread-" + std::to_string(::getpid()) + "-" + what);
    std::filesystem::create_directories(d);
    return d;
}

// A zip of the parts given (name, bytes), written by minizip.
std::string MakeZip(const std::filesystem::path& file, const std::map<std::string, std::string>& parts) {
    zipFile z = zipOpen64(file.string().c_str(), 0);
    EXPECT_NE(z, nullptr);
    for (const auto& [name, bytes] : parts) {
        // The zeroed info puts no clock time in the entry, so equal parts do not differ by the
        // moment of writing.
        zip_fileinfo zi{};
        EXPECT_EQ(zipOpenNewFileInZip64(z, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0),
                  ZIP_OK);
        zipWriteInFileInZip(z, bytes.data(), unsigned(bytes.size()));
        zipCloseFileInZip(z);
    }
    // Closing writes the zip's central directory, so the file can be read back only after this.
    zipClose(z, nullptr);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The smallest workbook: one sheet "S" whose sheet part is given.
std::map<std::string, std::string> Parts(const std::string& sheetXml, const std::string& shared = {}) {
    const char* ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The parts form a chain: the root relationships name the workbook, the workbook's sheet
    // carries rId1, and the workbook's relationships lead from rId1 to sheet1.xml. Changing an id
    // or a target in one place breaks the path to the sheet.
    std::map<std::string, std::string> p{
        {"_rels/.rels", std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") + ns +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", std::string("<workbook xmlns:r=\"") + ns +
                                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") + ns +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + ns +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetXml + "</sheetData></worksheet>"},
    };
    // With no shared texts the part is left out, though the relationship to sharedStrings.xml
    // stays.
    if (!shared.empty()) p["xl/sharedStrings.xml"] = "<sst>" + shared + "</sst>";
    return p;
}

TVariant CellValue(IAutoObject& sheet, int r, int c) {
    return GetAutoObject(sheet, L"Cells", {r, c})->Get(L"Value").value;
}

// The top left cell and the size of a used range; the last column is col + cols - 1.
struct TUsed {
    int row, col, rows, cols;
};
TUsed Used(IAutoObject& sheet) {
    PAutoObject u = GetAutoObject(sheet, L"UsedRange");
    return {int(u->Get(L"Row").value.ToInt64()), int(u->Get(L"Column").value.ToInt64()),
            int(GetAutoObject(*u, L"Rows")->Get(L"Count").value.ToInt64()),
            int(GetAutoObject(*u, L"Columns")->Get(L"Count").value.ToInt64())};
}

TEST(SheetReadTest, AWorkbookOfOpenpyxlReadsBackThroughTheObjects) {
    const auto dir = TempDir("kinds");
    // The script writes kinds.xlsx into dir, so it must have reported ok before Open is called.
    ASSERT_NE(RunMachinePython(QV_BOOK_WRITER, dir).find("ok"), std::string::npos);
    PAutoObject app = MakeSheetStandIn({});
    PAutoObject book =
        GetAutoObject(*GetAutoObject(*app, L"Workbooks"), L"Open", {TVariant((dir / "kinds.xlsx").wstring()), false});
    PAutoObject sheets = GetAutoObject(*book, L"Sheets");
    ASSERT_EQ(sheets->Get(L"Count").value.ToInt64(), 5);
    // The last name holds an apostrophe, a space and double quotes, which must come back unescaped
    // from the XML.
    const wchar_t* names[] = {L"Orders", L"Empty", L"One", L"Wide", L"O'Neil \"Q1\""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetAutoObject(*book, L"Sheets", {i + 1})->Get(L"Name").value.ToText(), names[i]);

    PAutoObject s = GetAutoObject(*book, L"Sheets", {1});
    const TUsed u = Used(*s);
    EXPECT_EQ(u.row, 1);
    EXPECT_EQ(u.col, 1);
    // Row 3 is empty and still counts, since row 4 holds values; the empty heading in column 8
    // likewise lies inside the 12 columns.
    EXPECT_EQ(u.rows, 4);
    EXPECT_EQ(u.cols, 12);
    EXPECT_EQ(CellValue(*s, 1, 2).ToText(), L"Unit price (\u20ac)");
    EXPECT_EQ(CellValue(*s, 1, 7).ToText(), L"\u0426\u0435\u043d\u0430");
    EXPECT_TRUE(CellValue(*s, 1, 8).IsEmpty());
    EXPECT_EQ(CellValue(*s, 2, 1).Kind(), vkDouble);
    EXPECT_DOUBLE_EQ(CellValue(*s, 2, 2).ToDouble(), 2.5);
    // 2024-02-29 is day 45351 since 1899-12-30; the time of 13:45:30.25 is kept to the millisecond.
    EXPECT_EQ(CellValue(*s, 2, 3).Kind(), vkDateTime);
    EXPECT_DOUBLE_EQ(CellValue(*s, 2, 3).ToDouble(), 45351.0);
    EXPECT_EQ(CellValue(*s, 2, 4).Kind(), vkDateTime);
    // The time is 49530.25 seconds, about 0.57327 of a day. The tolerance of 1e-8 day is about 0.9
    // ms.
    EXPECT_NEAR(CellValue(*s, 2, 4).ToDouble(), 45352.0 + (13 * 3600 + 45 * 60 + 30.25) / 86400, 1e-8);
    // A text cell keeps its leading zeros; the same characters in a .csv become the number 7.
    EXPECT_EQ(CellValue(*s, 2, 5).Kind(), vkWideString);
    EXPECT_EQ(CellValue(*s, 2, 5).ToText(), L"007");
    // The four bytes from \xf0 encode one character beyond U+FFFF, which needs two units where
    // wchar_t has 16 bits.
    EXPECT_EQ(CellValue(*s, 2, 6).ToText(), DecodeUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80"));
    EXPECT_EQ(CellValue(*s, 2, 10).Kind(), vkBool);
    EXPECT_EQ(CellValue(*s, 2, 11).Kind(), vkDateTime);
    // A time without a day is just the fraction: 8:30 is 8.5 / 24, about 0.354.
    EXPECT_NEAR(CellValue(*s, 2, 11).ToDouble(), 8.5 / 24, 1e-9);
    EXPECT_EQ(CellValue(*s, 2, 12).Kind(), vkDateTime) << "a custom date format makes a date";
    for (int c = 1; c <= 12; ++c) EXPECT_TRUE(CellValue(*s, 3, c).IsEmpty()) << c;
    EXPECT_EQ(CellValue(*s, 4, 10).ToInt64(), 0);
    // 2024-12-31 is 306 days after 2024-02-29, thus 45351 + 306 = 45657.
    EXPECT_DOUBLE_EQ(CellValue(*s, 4, 4).ToDouble(), 45657.0);

    const TUsed empty = Used(*GetAutoObject(*book, L"Sheets", {2}));
    // A sheet without cells still reports a used range of one cell, A1, and that cell reads as
    // empty.
    EXPECT_EQ(empty.rows * empty.cols, 1);
    EXPECT_TRUE(CellValue(*GetAutoObject(*book, L"Sheets", {2}), 1, 1).IsEmpty());
    const TUsed wide = Used(*GetAutoObject(*book, L"Sheets", {4}));
    // This range does not start at A1: it begins at row 3, column 3, and its 30 columns end at 3 +
    // 30 - 1 = 32, where c30 is read below.
    EXPECT_EQ(wide.row, 3);
    EXPECT_EQ(wide.col, 3);
    EXPECT_EQ(wide.rows, 2);
    EXPECT_EQ(wide.cols, 30);
    EXPECT_EQ(CellValue(*GetAutoObject(*book, L"Sheets", {4}), 3, 32).ToText(), L"c30");

    GetAutoObject(*book, L"Sheets", {3})->Call(L"Activate");
    book->Call(L"Close", {false});
    app->Call(L"Quit");
    std::filesystem::remove_all(dir);
}

TEST(SheetReadTest, DamagedWorkbooksAreRefusedWithTheirReasonAndAddNothing) {
    const auto dir = TempDir("damaged");
    const std::string row = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2.5</v></c></row>";
    // This workbook must open before the cases mean anything: they use the same builder, so a
    // fault in it would make them all fail to open for the wrong reason.
    const std::string good = MakeZip(dir / "good.xlsx", Parts(row, "<si><t>a</t></si>"));
    {
        TSheetBook book;
        std::wstring error;
        ASSERT_TRUE(ReadWorkbookBytes(good, L"xlsx", L"good", book, error)) << EncodeUtf8(error);
        ASSERT_EQ(book.sheets.size(), 1u);
        EXPECT_EQ(book.sheets[0]->Cell(1, 1).text, L"a");
        EXPECT_EQ(book.sheets[0]->Cell(1, 2).num, 2.5);
    }
    std::string flipped = good;
    // XOR with a nonzero value is sure to change the byte, and the length stays the same, so the
    // damage lies in the content and not in a missing end.
    flipped[flipped.size() / 3] ^= 0x5A;
    struct Case {
        // The reason is a fragment to be found in the UTF-8 form of the message, so the wording
        // around it may change.
        const char* what;
        std::string bytes;
        const wchar_t* kind;
        const char* reason;
    };
    // Each case should fail at its own check. Column ZZZZ is number 475254, where a worksheet ends
    // at 16384 (XFD), and row 2000000 lies past the last row, 1048576. The value 1,5 is refused
    // because numbers in the XML use a decimal point in every locale. The text index 4 points past
    // a table of one entry.
    const Case cases[] = {
        {"not a zip", "hello, world", L"xlsx", "no zip signature"},
        {"cut in half", good.substr(0, good.size() / 2), L"xlsx", "zip directory"},
        {"a byte changed", flipped, L"xlsx", "damaged"},
        {"bad XML", MakeZip(dir / "x1.xlsx", Parts("<row><c><v>1</v></row>")), L"xlsx", "not well-formed"},
        {"a document type",
         MakeZip(dir / "x2.xlsx", {{"xl/workbook.xml", "<!DOCTYPE w [<!ENTITY e \"x\">]><workbook/>"}}), L"xlsx",
         "document type"},
        {"a shared text missing",
         MakeZip(dir / "x3.xlsx", Parts("<row><c t=\"s\"><v>4</v></c></row>", "<si><t>a</t></si>")), L"xlsx",
         "shared text"},
        {"a reference beyond the columns", MakeZip(dir / "x4.xlsx", Parts("<row><c r=\"ZZZZ1\"><v>1</v></c></row>")),
         L"xlsx", "not valid"},
        {"a row beyond the limits", MakeZip(dir / "x5.xlsx", Parts("<row r=\"2000000\"><c><v>1</v></c></row>")),
         L"xlsx", "limits"},
        {"a number that is none", MakeZip(dir / "x6.xlsx", Parts("<row><c><v>1,5</v></c></row>")), L"xlsx",
         "number cell holds 1,5"},
        {"no workbook part", MakeZip(dir / "x7.xlsx", {{"a.txt", "a"}}), L"xlsx", "no workbook part"},
        {"a binary workbook", "\xD0\xCF\x11\xE0", L"xls", ".xlsx and .csv files only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSheetBook book;
        // The book starts with one sheet, so the count below shows both that nothing was added and
        // that the sheet already there was kept.
        book.sheets.push_back(std::make_unique<TSheetModel>());
        std::wstring error;
        EXPECT_FALSE(ReadWorkbookBytes(c.bytes, c.kind, L"x", book, error));
        EXPECT_NE(EncodeUtf8(error).find(c.reason), std::string::npos) << EncodeUtf8(error);
        EXPECT_EQ(book.sheets.size(), 1u) << "the sheets read before a fault are not added";
    }
    // Through the objects: Open fails with the file's name and the reason.
    std::ofstream(dir / "bad.xlsx", std::ios::binary) << "PK but no more";
    // The temporary stream above closes at the end of its statement, so the bytes are on disk
    // before Open reads them.
    PAutoObject app = MakeSheetStandIn({});
    try {
        GetAutoObject(*app, L"Workbooks")->Call(L"Open", {TVariant((dir / "bad.xlsx").wstring()), false});
        // Reached only if Open did not throw; without it a silent success would pass the test.
        ADD_FAILURE() << "a damaged file opened";
    } catch (const EAutoError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.xlsx"), std::string::npos) << e.what();
        // The failed Open must leave no half-opened workbook in the collection.
        EXPECT_EQ(GetAutoObject(*app, L"Workbooks")->Get(L"Count").value.ToInt64(), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(SheetReadTest, CommaSeparatedTextIsTypedAsAnEnglishLocaleReadsIt) {
    // Line ends are mixed on purpose of the check: \r\n after the headings and \n after that. The
    // quoted field in row 2 holds a line break and doubled quotes, the third row is blank, and the
    // last row ends with a comma, which leaves an empty eighth field.
    const std::string csv =
        "Name,Amount,Day,At,Flag,Code,Quoted,Time\r\n"
        "\"Smith, J\",1.5,3/14/2024,2024-03-14 13:05:10,TRUE,007,\"a \"\"b\"\"\nc\",8:30 PM\n"
        "\n"
        "x,1e3,2/30/2024,14.03.2024,no,-0, 12 ,\n";
    TSheetBook book;
    std::wstring error;
    ASSERT_TRUE(ReadWorkbookBytes(csv, L"csv", L"orders", book, error)) << EncodeUtf8(error);
    TSheetModel& m = *book.sheets[0];
    EXPECT_EQ(m.name, L"orders");
    // The text has five line breaks but four rows: the one inside quotes belongs to its field, and
    // the final one starts no new row.
    EXPECT_EQ(m.MaxRow(), 4);
    struct Case {
        // Which of num and text counts depends on kind; the other is a filler that is not
        // compared.
        int r, c;
        TSheetCellKind kind;
        double num;
        const wchar_t* text;
    };
    // Day 45365 is 2024-03-14, 14 days after 45351, and 13:05:10 adds 47110 / 86400. The time 8:30
    // PM alone is 20.5 / 24. A field that matches no English form stays text exactly as written,
    // so " 12 " keeps its spaces and is not a number.
    const Case cases[] = {
        {2, 1, ckText, 0, L"Smith, J"},   {2, 2, ckNumber, 1.5, L""},
        {2, 3, ckDate, 45365, L""},       {2, 4, ckDate, 45365 + (13 * 3600 + 5 * 60 + 10) / 86400.0, L""},
        {2, 5, ckBool, 1, L""},           {2, 6, ckNumber, 7, L""}, // the program reads leading zeros away
        {2, 7, ckText, 0, L"a \"b\"\nc"}, {2, 8, ckDate, 20.5 / 24, L""},
        {3, 1, ckEmpty, 0, L""},          {4, 2, ckNumber, 1000, L""},
        {4, 3, ckText, 0, L"2/30/2024"},  // no such day
        {4, 4, ckText, 0, L"14.03.2024"}, // not an English date
        {4, 5, ckText, 0, L"no"},         {4, 7, ckText, 0, L" 12 "},
        {4, 8, ckEmpty, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.c));
        const TSheetCell cell = m.Cell(c.r, c.c);
        EXPECT_EQ(cell.kind, c.kind);
        if (c.kind == ckText) EXPECT_EQ(cell.text, c.text);
        // Dates are counted in days, so 1e-9 allows less than a tenth of a millisecond.
        if (c.kind == ckNumber || c.kind == ckDate || c.kind == ckBool) EXPECT_NEAR(cell.num, c.num, 1e-9);
    }
}

TEST(SheetReadTest, DateFormatCodesAreKnownByTheirLetters) {
    // The false cases hold date letters that must not count: d, y and s within quotes in "days", d
    // in the colour [Red], d after a backslash, and m after an underscore, which only reserves
    // that letter's width. In [$-409]mmm d the bracket is skipped and the letters after it decide,
    // while [h] is itself a time.
    const std::pair<const char*, bool> cases[] = {
        {"dd.mm.yyyy", true}, {"h:mm AM/PM", true}, {"[h]:mm:ss", true},
        {"General", false},   {"0.00E+00", false},  {"#,##0 \"days\"", false},
        {"[Red]0.00", false}, {"\\d0", false},      {"[$-409]mmm d", true},
        {"@", false},         {"0_m", false},       {"yyyy\"-\"mm", true},
    };
    for (const auto& [code, date] : cases) EXPECT_EQ(IsDateFormatCode(code), date) << code;
}

} // namespace
} // namespace qv
