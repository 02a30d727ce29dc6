// The cells of the result-set store: every storage kind read as text, variant and buffer;
// edited values stored and validated; cells compared; cells written as SQL literals per target.
#include "db/TableData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/CellParse.h"
#include "db/DbValues.h"
#include "db/ExportWriter.h"
#include "db/SqlLiterals.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

using TBytes = std::vector<uint8_t>;

// Copies the value's own memory, so width and byte order are those of the type on this machine.
// The template argument has to name the width the storage kind expects: B<int32_t>(5) gives four
// bytes, B<int8_t>(-5) gives one.
template <class T>
TBytes B(T v) {
    TBytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}
// The bytes go in as they are, without a closing NUL: "caf\xC3\xA9" makes a cell of five bytes.
TBytes Str(const std::string& s) { return TBytes(s.begin(), s.end()); }
TBytes Wide(const std::wstring& s) {
    const std::u16string u = WideToUtf16(s);
    TBytes b(u.size() * 2);
    std::memcpy(b.data(), u.data(), b.size());
    return b;
}
// Builds the cell through TSQLDateTime itself. The kind and decimals are set before the text is
// parsed, and the buffer is sized from GetStoreSize before SaveToBuffer fills it, because
// SaveToBuffer is given no length to stop at.
TBytes Date(TRawStorage kind, int decimals, const wchar_t* text) {
    TSQLDateTime dt;
    dt.SetType(kind, decimals);
    dt.FromString(text);
    TBytes b(size_t(dt.GetStoreSize()));
    dt.SaveToBuffer(b.data());
    return b;
}
// Takes the text through TSQLInterval into the ODBC structure, whose memory image is the cell. The
// text has to be one that StrToInterval understands, since no result is looked at here.
TBytes Interval(const wchar_t* text) {
    TSQLInterval iv;
    StrToInterval(iv, text);
    TOdbcInterval c;
    IntervalToOdbc(iv, c);
    return B(c);
}
// The result of ParseGuid is dereferenced unchecked, so the text has to be a well-formed GUID. The
// cell is 16 bytes long.
TBytes Guid(const wchar_t* text) {
    TBytes b(16);
    GuidToBytes(*ParseGuid(text), b.data());
    return b;
}

// A column description short enough for the case tables, which fill it by position: {rsBITSTR, 12}
// sets colLen, while {rsDECIMALSTR, 0, 38, 2} passes 0 for colLen to reach precision 38 and
// decimals 2. A new field belongs at the end; placed earlier it would shift the numbers in the
// tables without a compile error. With isNull false the column refuses NULL.
struct TCol {
    TRawStorage kind;
    int colLen = 0, precision = 0, decimals = 0;
    bool isNull = true;
    const wchar_t* name = L"C";
};

// A store of one fetched row per entry of cells (nullopt: NULL) in columns cols.
void AddRow(TBaseTableData& t, const std::vector<std::optional<TBytes>>& cells) {
    // The id is the buffer's index in raw, so it has to be read before NewRaw adds the buffer. The
    // first row gets 0.
    const int id = int(t.raw.size());
    TRawData& r = t.NewRaw(4);
    // The row buffer opens with its four-byte id; the cells are appended behind it in column
    // order.
    std::memcpy(r.data(), &id, 4);
    // Length -1 marks NULL, while an empty vector gives length 0, an empty value. The test is on
    // the optional and not on the pointer, because data() of an empty vector may be null as well.
    for (const auto& c : cells) RawAppendCell(r, c ? c->data() : nullptr, c ? int32_t(c->size()) : -1);
    // The position in rows is the row number the tests pass, so the first AddRow of a store makes
    // row 0.
    t.rows.push_back(id);
}
// Cells are matched to these columns by position alone: AddRow does not compare its number of
// cells with the number of columns, so both lists must be kept in step by the test.
void AddCols(TBaseTableData& t, const std::vector<TCol>& cols) {
    for (const TCol& c : cols) {
        TDescRec d;
        d.colName = c.name;
        d.rawStorage = c.kind;
        d.colLen = c.colLen;
        d.precision = c.precision;
        d.decimals = c.decimals;
        d.isNull = c.isNull;
        t.cols.push_back(d);
    }
}

// The stored bytes of a cell; nullopt for NULL.
std::optional<TBytes> Cell(TBaseTableData& t, int nCol, int nRow) {
    // CellAt gives the row as it stands now, so after SetCell this is the edited cell and not the
    // fetched one, which stays in raw.
    const uint8_t* p = t.CellAt(nCol, nRow);
    // The length is looked at before the data: negative means NULL, and zero gives an empty
    // vector. The storing tests need the difference, as an empty text is NULL in an integer column
    // but an empty value in a character one.
    const int32_t len = TBaseTableData::CellLen(p);
    if (len < 0) return std::nullopt;
    const uint8_t* d = TBaseTableData::CellData(p);
    return TBytes(d, d + len);
}

// Turns a refusal into its message, so that one EXPECT_EQ covers both that the call threw and why.
// An empty result means that nothing was thrown. An exception not derived from std::exception
// passes through and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// ---- Reading ---------------------------------------------------------------------------------

TEST(TableCells, EveryKindReadsAsTextVariantAndBuffer) {
    // One stored value and what each reader makes of it. The readers need not agree on the type: a
    // decimal is a vkDouble as a variant, yet GetCellData hands out its characters as fdChar,
    // which keeps all 38 digits that a double would round.
    struct Case {
        const char* name;
        TCol col;
        TBytes data;
        const wchar_t* text;     // GetCell
        TVariantKind valueKind;  // GetCellValue without preferString
        TFetchDataType dataType; // GetCellData
        const wchar_t* dataText; // GetCellData as text
    };
    // A nullptr text leaves out that comparison; the variant kind and the data type are still
    // checked. A bit string lies high byte first: 12 bits in 00 05 read as the number 5 through
    // GetCell, but as all twelve digits, 000000000101, through GetCellData. 14 months read as "1
    // year 2 months" in one and as "1-2" in the other.
    const Case cases[] = {
        {"char", {rsCHAR}, Str("abc"), L"abc", vkString, fdChar, L"abc"},
        {"char beyond ASCII", {rsCHAR}, Str("caf\xC3\xA9"), nullptr, vkString, fdChar, nullptr},
        {"wchar", {rsWCHAR}, Wide(L"\u00E9t\u00E9"), L"\u00E9t\u00E9", vkWideString, fdWChar, L"\u00E9t\u00E9"},
        {"wchar non-BMP",
         {rsWCHAR},
         Wide(L"a\u00E9\U0001F600"),
         L"a\u00E9\U0001F600",
         vkWideString,
         fdWChar,
         L"a\u00E9\U0001F600"},
        {"binary", {rsBINARY}, TBytes{0x01, 0xAB}, L"0x01AB", vkString, fdBinary, nullptr},
        {"empty binary", {rsBINARY}, TBytes{}, L"", vkString, fdBinary, nullptr},
        {"text binary", {rsTEXTBINARY}, Str("xy"), L"xy", vkString, fdChar, L"xy"},
        {"int8", {rsINT8}, B<int8_t>(-5), L"-5", vkInt8, fdWChar, L"-5"},
        {"uint8", {rsUINT8}, B<uint8_t>(250), L"250", vkUInt8, fdWChar, L"250"},
        {"int16", {rsINT16}, B<int16_t>(-300), L"-300", vkInt16, fdWChar, L"-300"},
        {"uint16", {rsUINT16}, B<uint16_t>(65535), L"65535", vkUInt16, fdWChar, L"65535"},
        {"int32", {rsINT32}, B<int32_t>(-70000), L"-70000", vkInt32, fdWChar, L"-70000"},
        {"uint32", {rsUINT32}, B<uint32_t>(4000000000u), L"4000000000", vkUInt32, fdWChar, L"4000000000"},
        {"int64", {rsINT64}, B<int64_t>(INT64_MIN), L"-9223372036854775808", vkInt64, fdWChar, L"-9223372036854775808"},
        {"uint64",
         {rsUINT64},
         B<uint64_t>(UINT64_MAX),
         L"18446744073709551615",
         vkUInt64,
         fdWChar,
         L"18446744073709551615"},
        {"float", {rsFLOAT}, B<float>(1.5f), L"1.5", vkDouble, fdWChar, L"1.5"},
        {"double", {rsDOUBLE}, B<double>(-2.25), L"-2.25", vkDouble, fdWChar, L"-2.25"},
        {"bit", {rsBIT}, TBytes{1}, L"1", vkInt8, fdWChar, L"1"},
        {"bit string", {rsBITSTR, 12}, TBytes{0x00, 0x05}, L"5", vkInt64, fdWChar, L"000000000101"},
        {"bool", {rsBOOL}, TBytes{0}, L"False", vkBool, fdWChar, L"FALSE"},
        {"date", {rsDATE}, Date(rsDATE, 0, L"2020-02-29"), L"2020-02-29", vkDateTime, fdWChar, L"2020-02-29"},
        {"time",
         {rsTIME, 0, 0, 3},
         Date(rsTIME, 3, L"12:34:56.789"),
         L"12:34:56.789",
         vkDateTime,
         fdWChar,
         L"12:34:56.789"},
        {"datetime",
         {rsDATETIME, 0, 0, 6},
         Date(rsDATETIME, 6, L"2020-01-02 03:04:05.000123"),
         L"2020-01-02 03:04:05.000123",
         vkDateTime,
         fdWChar,
         L"2020-01-02 03:04:05.000123"},
        {"datetime tz",
         {rsDATETIMETZ, 0, 0, 1},
         Date(rsDATETIMETZ, 1, L"2020-01-02 03:04:05.5 +05:30"),
         L"2020-01-02 03:04:05.5 +05:30",
         vkDateTime,
         fdWChar,
         L"2020-01-02 03:04:05.5 +05:30"},
        {"interval", {rsINTERVAL}, Interval(L"3 days 04:05:06"), L"3 days 04:05:06", vkDateTime, fdWChar, nullptr},
        {"interval text", {rsINTERVALSTR}, Str("1 year"), L"1 year", vkString, fdChar, L"1 year"},
        {"interval months", {rsINTERVALYM}, B<int32_t>(14), L"1 year 2 months", vkDateTime, fdWChar, L"1-2"},
        {"interval day-second",
         {rsINTERVALDS},
         Interval(L"-32 01:02:03"),
         nullptr,
         vkDateTime,
         fdWChar,
         L"-32 01:02:03"},
        {"guid",
         {rsGUID},
         Guid(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}"),
         L"{6B29FC40-CA47-1067-B31D-00DD010662DA}",
         vkWideString,
         fdWChar,
         L"{6B29FC40-CA47-1067-B31D-00DD010662DA}"},
        {"decimal",
         {rsDECIMALSTR, 0, 38, 2},
         Str("-123456789012345678901234567890123456.78"),
         L"-123456789012345678901234567890123456.78",
         vkDouble,
         fdChar,
         L"-123456789012345678901234567890123456.78"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case, with the value in row 0 and NULL in row 1 of the same
        // column, so both paths of every reader run for every kind.
        TBaseTableData t;
        AddCols(t, {c.col});
        AddRow(t, {c.data});
        AddRow(t, {std::nullopt});
        EXPECT_FALSE(t.CellIsNull(0, 0));
        if (c.text) {
            EXPECT_EQ(t.GetCell(0, 0), c.text);
        }
        // Appended, as the exports write cells: the same text behind what is there already.
        std::wstring line = L"x,";
        // True means that the cell has a value, even one that adds no characters: the empty binary
        // returns true and leaves "x," as it was.
        EXPECT_TRUE(t.AppendCell(0, 0, line));
        EXPECT_EQ(line, L"x," + t.GetCell(0, 0));
        line = L"x,";
        // For NULL the result is false and the line stays untouched, which is how a caller tells
        // NULL from an empty text.
        EXPECT_FALSE(t.AppendCell(0, 1, line));
        EXPECT_EQ(line, L"x,");
        EXPECT_EQ(t.GetCellValue(0, 0, false).Kind(), c.valueKind);
        TFetchDataType type = fdBinary;
        int len = -1;
        const void* p = t.GetCellData(0, 0, type, len);
        EXPECT_EQ(type, c.dataType);
        if (type == fdBinary) {
            // Binary data comes out as the stored bytes, without the 0x form that GetCell gives
            // them.
            EXPECT_EQ(TBytes(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + len), c.data);
        } else if (c.dataText) {
            // The unit of len depends on the type: bytes of UTF-8 for fdChar, 16-bit units for
            // fdWChar. "-300" as fdWChar has len 4 although it fills eight bytes.
            const std::wstring got = type == fdChar ? DecodeUtf8(static_cast<const char*>(p), size_t(len))
                                                    : Utf16ToWide(static_cast<const char16_t*>(p), size_t(len));
            EXPECT_EQ(got, c.dataText);
        }
        // The NULL row: a NULL cell in every reading.
        EXPECT_TRUE(t.CellIsNull(0, 1));
        EXPECT_EQ(t.GetCell(0, 1), L"");
        EXPECT_TRUE(t.GetCellValue(0, 1, false).IsEmpty());
        // A value other than 0 beforehand, so that the check below proves GetCellData sets the
        // length for NULL too.
        len = 7;
        EXPECT_EQ(t.GetCellData(0, 1, type, len), nullptr);
        EXPECT_EQ(len, 0);
    }
}

// Indexes are checked before a cell is touched, and a kind the store does not know is refused by
// name of its number, in reading and in storing alike.
TEST(TableCells, ReadingChecksIndexesAndKinds) {
    TBaseTableData t;
    // The cast makes a column of a kind number that the store has no reading for.
    AddCols(t, {{rsINT32}, {TRawStorage(27)}});
    AddRow(t, {B<int32_t>(1), Str("x")});
    EXPECT_EQ(ErrorOf([&] { t.GetCell(2, 0); }), "Column index 2 is out of bounds.");
    EXPECT_EQ(ErrorOf([&] { t.GetCellValue(0, -1, false); }), "Row index -1 is out of bounds.");
    EXPECT_EQ(ErrorOf([&] { t.GetCellValue(1, 0, false); }), "Unsupported storage format: 27");
    // Left unset on purpose of the call alone: GetCellData throws here, and neither variable is
    // read afterwards.
    TFetchDataType type;
    int len;
    EXPECT_EQ(ErrorOf([&] { t.GetCellData(1, 0, type, len); }), "Unsupported storage format: 27");
    EXPECT_EQ(ErrorOf([&] { t.SetCell(1, 0, TVariant(L"y")); }), "Unsupported storage format: 27");
    // A cell shorter than its kind (a client that stored less) reads as zeros, never past its end.
    TBaseTableData shortCells;
    AddCols(shortCells, {{rsDOUBLE}, {rsINT64}, {rsBOOL}});
    AddRow(shortCells, {TBytes{}, TBytes{0x01, 0x02}, TBytes{}});
    EXPECT_EQ(shortCells.GetCellValue(0, 0, false), TVariant(0.0));
    // The two stored bytes 01 02 are the low ones, and the missing six count as zero: 0x0201,
    // which is 513.
    EXPECT_EQ(shortCells.GetCellValue(1, 0, false), TVariant(int64_t(0x0201)));
    EXPECT_EQ(shortCells.GetCellScriptValue(2, 0, dbPostgre), L"FALSE");
    // An hour interval beyond a day reads as its number of days.
    TSQLInterval hours;
    // The field is set directly, so the cell really holds 30 hours and not 1 day 6 hours. 30 / 24
    // gives the 1.25 expected below.
    hours.hour = 30;
    TOdbcInterval hoursCell;
    IntervalToOdbc(hours, hoursCell);
    TBaseTableData iv;
    AddCols(iv, {{rsINTERVAL}});
    AddRow(iv, {B(hoursCell)});
    EXPECT_EQ(iv.GetCellValue(0, 0, false), TVariant::DateTime(1.25));
    // The preferString forms of the kinds that read differently.
    TBaseTableData u;
    // With preferString the value keeps its written form: the decimal "10.50" stays as it is,
    // while without the flag it becomes the double 10.5 and loses the zero. The bit and the
    // decimal come as narrow strings, the date as a wide one.
    AddCols(u, {{rsBIT}, {rsDECIMALSTR}, {rsDATE}});
    AddRow(u, {TBytes{1}, Str("10.50"), Date(rsDATE, 0, L"2021-03-04")});
    EXPECT_EQ(u.GetCellValue(0, 0, true), TVariant(std::string("1")));
    EXPECT_EQ(u.GetCellValue(1, 0, true), TVariant(std::string("10.50")));
    EXPECT_EQ(u.GetCellValue(1, 0, false), TVariant(10.5));
    EXPECT_EQ(u.GetCellValue(2, 0, true), TVariant(std::wstring(L"2021-03-04")));
}

// ---- Storing -------------------------------------------------------------------------------

TEST(TableCells, SetCellStoresTheKindsForm) {
    // One value as an editor or a program hands it over, and the exact bytes that the column's
    // kind must hold afterwards.
    struct Case {
        const char* name;
        TCol col;
        TVariant value;
        std::optional<TBytes> stored; // nullopt: NULL
    };
    // Integers round halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. A
    // decimal column differs by source: text keeps its digits, with blanks dropped and a comma
    // read as the point (" -1 234,5 " gives "-1234.5"), while a number is written with the
    // column's decimals (2.5 gives "2.50") and is cut, not rounded, at scale 0 (-7.9 gives "-7").
    // The prefix 0x marks hexadecimal in small letters; "0X1F" in a binary column is stored as
    // four characters.
    const Case cases[] = {
        {"binary hex", {rsBINARY}, TVariant(L"0x1F"), TBytes{0x1F}},
        {"binary upper X is text", {rsBINARY}, TVariant(L"0X1F"), Str("0X1F")},
        {"binary text", {rsBINARY}, TVariant(L"ab"), Str("ab")},
        {"bool yes", {rsBOOL}, TVariant(L"yes"), TBytes{1}},
        {"bool abc", {rsBOOL}, TVariant(L"abc"), TBytes{0}},
        {"bool true", {rsBOOL}, TVariant(true), TBytes{1}},
        {"bit 7", {rsBIT}, TVariant(int32_t(7)), TBytes{1}},
        {"int32 binary", {rsINT32}, TVariant(L"b101"), B<int32_t>(5)},
        {"int32 hex", {rsINT32}, TVariant(L"0x10"), B<int32_t>(16)},
        {"int32 12.6", {rsINT32}, TVariant(L"12.6"), B<int32_t>(13)},
        {"int32 2.5", {rsINT32}, TVariant(L"2.5"), B<int32_t>(2)},
        {"int32 3.5", {rsINT32}, TVariant(L"3.5"), B<int32_t>(4)},
        {"int32 double", {rsINT32}, TVariant(-2.5), B<int32_t>(-2)},
        {"int8 low byte", {rsINT8}, TVariant(int32_t(-1)), TBytes{0xFF}},
        {"uint64 max", {rsUINT64}, TVariant(L"18446744073709551615"), B<uint64_t>(UINT64_MAX)},
        {"int64", {rsINT64}, TVariant(L"-9223372036854775808"), B<int64_t>(INT64_MIN)},
        {"double text", {rsDOUBLE}, TVariant(L"-2.5"), B<double>(-2.5)},
        {"double number", {rsDOUBLE}, TVariant(-2.5), B<double>(-2.5)},
        {"double comma", {rsDOUBLE}, TVariant(L"1,25"), B<double>(1.25)},
        {"float 8 bytes",
         {rsFLOAT},
         TVariant(1.5),
         [] {
             // The cell is eight bytes wide although a float fills four. resize appends zeros, so
             // the value sits in the first four bytes and zeros follow.
             TBytes b = B<float>(1.5f);
             b.resize(8);
             return b;
         }()},
        {"empty int is NULL", {rsINT32}, TVariant(L""), std::nullopt},
        {"empty char is empty", {rsCHAR}, TVariant(L""), TBytes{}},
        {"empty wchar is empty", {rsWCHAR}, TVariant(L""), TBytes{}},
        {"unassigned is NULL", {rsCHAR}, TVariant(), std::nullopt},
        {"wchar", {rsWCHAR}, TVariant(L"\u00E9\U0001F600"), Wide(L"\u00E9\U0001F600")},
        {"char", {rsCHAR}, TVariant(std::string("a'b")), Str("a'b")},
        {"bits text", {rsBITSTR, 12}, TVariant(L"0101"), TBytes{0x00, 0x05}},
        {"bits number", {rsBITSTR, 12}, TVariant(int32_t(0xA05)), TBytes{0x0A, 0x05}},
        {"date", {rsDATE}, TVariant(L"2020-02-29"), Date(rsDATE, 0, L"2020-02-29")},
        {"datetime fraction",
         {rsDATETIME, 0, 0, 3},
         TVariant(L"2020-01-02 03:04:05.125"),
         Date(rsDATETIME, 3, L"2020-01-02 03:04:05.125")},
        {"interval", {rsINTERVALDS}, TVariant(L"3 days 04:05:06"), Interval(L"3 days 04:05:06")},
        {"months number", {rsINTERVALYM}, TVariant(int32_t(-14)), B<int32_t>(-14)},
        {"months text", {rsINTERVALYM}, TVariant(L"1-2"), B<int32_t>(14)},
        {"months words", {rsINTERVALYM}, TVariant(L"2 years 1 month"), B<int32_t>(25)},
        {"guid hyphens",
         {rsGUID},
         TVariant(L"6b29fc40-ca47-1067-b31d-00dd010662da"),
         Guid(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}")},
        {"decimal text exact",
         {rsDECIMALSTR, 0, 38, 0},
         TVariant(L"12345678901234567890123456789012345678"),
         Str("12345678901234567890123456789012345678")},
        {"decimal comma", {rsDECIMALSTR, 0, 10, 2}, TVariant(L" -1 234,5 "), Str("-1234.5")},
        {"decimal number fixed", {rsDECIMALSTR, 0, 10, 2}, TVariant(2.5), Str("2.50")},
        {"decimal number scale 0", {rsDECIMALSTR, 0, 10, 0}, TVariant(-7.9), Str("-7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBaseTableData t;
        // The cell under test sits between two others, so that a wrong size shows in the
        // right-hand one, and a write before its start in the left-hand one.
        AddCols(t, {{rsCHAR}, c.col, {rsCHAR}});
        // The old content is nine characters whatever the kind. SetCell replaces the cell as a
        // whole, so the old bytes need not be a value of that kind, and their length mostly
        // differs from the new one.
        AddRow(t, {Str("left"), Str("old value"), Str("right")});
        // A copy and not a reference; otherwise the comparison after SetCell would hold the buffer
        // against itself.
        const TRawData fetched = t.raw[0];
        t.SetCell(1, 0, c.value);
        EXPECT_EQ(Cell(t, 1, 0), c.stored);
        // The neighbours move with the cell's new size; the fetched buffer stays as it was.
        EXPECT_EQ(Cell(t, 0, 0), Str("left"));
        EXPECT_EQ(Cell(t, 2, 0), Str("right"));
        EXPECT_EQ(t.raw[0], fetched);
        // The first edit of a row puts one copy of it into raw_edit, and that copy is what Cell
        // reads above.
        ASSERT_EQ(t.raw_edit.size(), 1u);
    }
}

// Walks one cell through values on both sides of the length limit, within the same row.
TEST(TableCells, SetCellGrowsAndShrinksCellsAcrossTheShortLengthLimit) {
    // A cell's prefix is one byte up to 253 bytes and five beyond: a value that crosses the
    // limit in either direction moves the cells after it, which must read as before.
    TBaseTableData t;
    AddCols(t, {{rsINT32}, {rsCHAR}, {rsINT32}});
    AddRow(t, {B<int32_t>(7), Str("x"), B<int32_t>(9)});
    const std::string s253(253, 'a'), s254(254, 'b'), big(70000, 'c');
    // Each step starts from the result of the one before, so the order is part of the test. From
    // 254 to 253 characters the cell shrinks from 5 + 254 = 259 bytes to 1 + 253 = 254: one
    // character less moves the next cell by five bytes. The empty string and NULL follow the
    // 70000-character value, so the row has to shrink by a large step too.
    const std::optional<std::string> steps[] = {s254, s253, big, std::string(), std::nullopt, s254, std::string("y")};
    for (const auto& v : steps) {
        // The trace shows the length of the value, or -1 for the NULL step.
        SCOPED_TRACE(v ? int(v->size()) : -1);
        t.SetCell(1, 0, v ? TVariant(*v) : TVariant());
        EXPECT_EQ(Cell(t, 1, 0), v ? std::optional<TBytes>(Str(*v)) : std::nullopt);
        EXPECT_EQ(Cell(t, 0, 0), B<int32_t>(7));
        EXPECT_EQ(Cell(t, 2, 0), B<int32_t>(9));
        size_t size = 0;
        const uint8_t* row = t.RowData(0, &size);
        // FindCell gets just the row and a column number, so it has to step over the cells by
        // their prefixes. Index 3 is one past the last of the three columns, which makes it the
        // end of the row; its distance from the start must equal the size that RowData reports.
        EXPECT_EQ(TBaseTableData::FindCell(row, 3) - row, ptrdiff_t(size)); // no bytes left over
    }
}

// Covers the ways in which SetCell leaves the store alone: the caller brings a row buffer, the row
// is deleted, or the value is refused.
TEST(TableCells, SetCellOnRowBuffersDeletedRowsAndRefusedValues) {
    TBaseTableData t;
    // One column for each kind of refusal tested further down. The 70 bits are more than a
    // bit-string cell accepts, so that column refuses even a correct "1".
    AddCols(t, {{rsINT32}, {rsDECIMALSTR, 0, 10, 2}, {rsBITSTR, 70}, {rsGUID}, {rsBINARY}});
    AddRow(t, {B<int32_t>(1), Str("1.00"), TBytes{0}, Guid(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}"), TBytes{}});
    AddRow(t, {B<int32_t>(2), Str("2.00"), TBytes{0}, Guid(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}"), TBytes{}});
    // With a row buffer only the column is checked, and the store's rows stay untouched.
    TRawData buf = t.raw[0];
    // Row 99 does not exist, and still no error comes: the buffer that is passed stands in for the
    // row.
    t.SetCell(0, 99, TVariant(int32_t(42)), &buf);
    // The edited cell is looked up in the buffer itself, as the store knows nothing of the change.
    // memcmp returns 0 when the four bytes are those of 42.
    EXPECT_EQ(std::memcmp(TBaseTableData::CellData(TBaseTableData::FindCell(buf.data(), 0)), B<int32_t>(42).data(), 4),
              0);
    EXPECT_TRUE(t.raw_edit.empty());
    // Index 5 is one past the last of the five columns; this check holds with a row buffer as
    // well.
    EXPECT_EQ(ErrorOf([&] { t.SetCell(5, 0, TVariant(int32_t(1)), &buf); }), "Column index 5 is out of bounds.");
    // A deleted row is left alone, without a word.
    t.DeleteRow(1, false);
    // No row of the store was edited before, so the entry that DeleteRow makes is the first, and
    // raw_edit[0] is the deleted row 1.
    ASSERT_EQ(t.raw_edit.size(), 1u);
    const TRawData deleted = t.raw_edit[0];
    // The buffer and not the row index decides which row is meant: index 0 is a live row, but the
    // buffer passed is the deleted one, so the 9 must not be stored.
    t.SetCell(0, 0, TVariant(int32_t(9)), &t.raw_edit[0]);
    EXPECT_EQ(t.raw_edit[0], deleted);
    // Text that is no value of the kind is refused with the reason, and the cell keeps its value
    // (a decimal cell's bytes go unquoted into SQL).
    struct Bad {
        // The column picks the kind that has to refuse the text. A text with a number at its start
        // is refused as well: "12abc" must be a number to its last character, not just up to the
        // a.
        int col;
        const wchar_t* text;
        const char* error;
    } bad[] = {
        {1, L"1); DROP TABLE t; --", "Value 1); DROP TABLE t; -- is not a number."},
        {1, L"12abc", "Value 12abc is not a number."},
        {0, L"abc", "Value abc is not an integer."},
        {2, L"1", "Invalid bit-string length: 70"},
        {3, L"{not a guid}", "Value {not a guid} is not a GUID."},
        {4, L"0xZZ", "Value 0xZZ is not a hexadecimal value."},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(EncodeUtf8(b.text));
        // Taken anew for each case, so a refused value that had been stored in part would show in
        // the comparison after the call.
        const auto before = Cell(t, b.col, 0);
        EXPECT_EQ(ErrorOf([&] { t.SetCell(b.col, 0, TVariant(b.text)); }), b.error);
        EXPECT_EQ(Cell(t, b.col, 0), before);
        // The one entry is that of row 1, made by DeleteRow above.
        EXPECT_EQ(t.raw_edit.size(), 1u); // no edited copy of row 0 was made
    }
}

// CheckCell gives the verdict that an editor needs before storing: it throws with the reason, or
// returns and has changed nothing.
TEST(TableCells, CheckCellRefusesWhatTheColumnCannotHold) {
    struct Case {
        TCol col;
        TVariant value;
        const char* error; // "" accepted
    };
    // Ranges are tried at their edges: 255 fits rsUINT8 and 300 does not, -128 fits rsINT8 and 128
    // does not. The text "NULL" counts as NULL, so the column's isNull decides. An empty text is
    // NULL for the integer column ID, which refuses it, but a plain empty value for the character
    // column NAME, which takes it although it allows no NULL. Bit strings count digits: five of
    // them do not fit four bits.
    const Case cases[] = {
        {{rsUINT8}, TVariant(int32_t(300)), "Value 300 is out of range."},
        {{rsUINT8}, TVariant(L"255"), ""},
        {{rsUINT16}, TVariant(L"65536"), "Value 65536 is out of range."},
        {{rsUINT32}, TVariant(L"-1"), "Value -1 is out of range."},
        {{rsUINT64}, TVariant(L"-1"), "Negative value is not allowed."},
        {{rsUINT64}, TVariant(L"18446744073709551615"), ""},
        {{rsINT8}, TVariant(L"-128"), ""},
        {{rsINT8}, TVariant(L"128"), "Value 128 is out of range."},
        {{rsINT16}, TVariant(L"-32769"), "Value -32769 is out of range."},
        {{rsINT32}, TVariant(L"2147483647"), ""},
        {{rsINT32}, TVariant(L"x1"), "Value x1 is not an integer."},
        {{rsINT32, 0, 0, 0, false, L"ID"}, TVariant(L"NULL"), "NULL value is not allowed for column \"ID\""},
        {{rsCHAR, 0, 0, 0, false, L"NAME"}, TVariant(L""), ""},
        {{rsINT32, 0, 0, 0, false, L"ID"}, TVariant(L""), "NULL value is not allowed for column \"ID\""},
        {{rsINT32}, TVariant(L"NULL"), ""},
        {{rsDOUBLE}, TVariant(L"1.5e3"), ""},
        {{rsDOUBLE}, TVariant(L"one"), "Value one is not a number."},
        {{rsDECIMALSTR}, TVariant(L"- 5"), "Value - 5 is not a number."},
        {{rsDECIMALSTR}, TVariant(L"1.5.5"), "Value 1.5.5 is not a number."},
        {{rsDECIMALSTR}, TVariant(L"-0,5"), ""},
        {{rsBITSTR, 4}, TVariant(L"10101"), "Bit string length is greater 4"},
        {{rsBITSTR, 8}, TVariant(L"10x"), "Bit string may contain only '0' or '1' characters."},
        {{rsBITSTR, 8}, TVariant(int32_t(3)), ""},
        {{rsDATE}, TVariant(L"2020-13-01"), "Value 2020-13-01 is not a valid date or time."},
        {{rsDATETIME}, TVariant(L"2020-01-02 25:00:00"), "*"},
        {{rsDATETIME}, TVariant(L"2020-01-02 03:04:05"), ""},
        {{rsINTERVALDS}, TVariant(L"3 parsecs"), "*"},
        {{rsINTERVALYM}, TVariant(L"14"), ""},
        {{rsGUID}, TVariant(L"6B29FC40"), "Value 6B29FC40 is not a GUID."},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the trace is built from the value and the number of the
        // kind.
        SCOPED_TRACE(EncodeUtf8(c.value.ToText()) + " into kind " + std::to_string(c.col.kind));
        TBaseTableData t;
        AddCols(t, {c.col});
        // The cell is NULL beforehand, so the verdict rests on the column and the new value, not
        // on an earlier content.
        AddRow(t, {std::nullopt});
        const std::string err = ErrorOf([&] { t.CheckCell(0, 0, c.value); });
        // A "*" asks for a refusal with whatever message; the other cases fix the exact wording,
        // with "" for accepted.
        if (std::string(c.error) == "*")
            EXPECT_NE(err, "");
        else
            EXPECT_EQ(err, c.error);
        EXPECT_TRUE(t.raw_edit.empty()); // checking changes nothing
    }
}

// ---- Comparing -----------------------------------------------------------------------------

TEST(TableCells, CompareCellsByKindAndFlags) {
    struct Case {
        const char* name;
        TRawStorage ka;
        std::optional<TBytes> a;
        TRawStorage kb;
        std::optional<TBytes> b;
        // The results: 0 equal, 1 this cell is lower, 2 this cell is higher, 3 the lengths differ.
        // NULL counts as lower than a value, and two NULLs are equal. The flags add up: 1 compares
        // lengths first, 2 takes an empty text as NULL, 4 ignores blanks at the end, 8 ignores
        // case. So 4 + 8 makes "abc " equal to "ABC", while 1 reports 3 for "abc " against "abc".
        int flags, result;
    };
    // Several pairs come out wrong under a simpler comparison. UINT64_MAX and the number below it
    // are the same double, as are the two 38-digit decimals. As text, "9.9" would come after
    // "10.1". U+1F600 starts with the unit D83D, which is below FFFD, yet its code point is
    // higher. 00:30 at +01:00 is 23:30 UTC of the day before, so it precedes 23:45 at +00:00. Flag
    // 4 trims a tab as well as a blank, but leaves binary cells as they are.
    const Case cases[] = {
        {"null both", rsCHAR, std::nullopt, rsINT32, std::nullopt, 0, 0},
        {"null this", rsCHAR, std::nullopt, rsCHAR, Str("a"), 0, 1},
        {"null other", rsCHAR, Str("a"), rsCHAR, std::nullopt, 0, 2},
        {"empty as null", rsCHAR, Str(""), rsCHAR, std::nullopt, 2, 0},
        {"empty not null", rsCHAR, Str(""), rsCHAR, std::nullopt, 0, 2},
        {"wide trailing + case", rsWCHAR, Wide(L"abc "), rsWCHAR, Wide(L"ABC"), 4 + 8, 0},
        {"wide length", rsWCHAR, Wide(L"abc "), rsWCHAR, Wide(L"abc"), 1, 3},
        {"wide case", rsWCHAR, Wide(L"abc"), rsWCHAR, Wide(L"ABD"), 8, 1},
        {"wide order", rsWCHAR, Wide(L"ab"), rsWCHAR, Wide(L"abc"), 0, 1},
        {"wide equal", rsWCHAR, Wide(L"\u00E9t\u00E9"), rsWCHAR, Wide(L"\u00E9t\u00E9"), 1, 0},
        // By code point, as the servers' binary orders: past U+FFFF after the basic plane's end.
        {"wide past the basic plane", rsWCHAR, Wide(L"a\U0001F600"), rsWCHAR, Wide(L"a\uFFFD"), 0, 2},
        {"wide basic plane below surrogates", rsWCHAR, Wide(L"\uD7FF"), rsWCHAR, Wide(L"\U00010000"), 0, 1},
        {"char trailing", rsCHAR, Str("abc\t"), rsTEXTBINARY, Str("abc"), 4, 0},
        {"binary keeps blanks", rsBINARY, Str("ab "), rsCHAR, Str("ab"), 4, 2},
        {"char length", rsCHAR, Str("ab"), rsCHAR, Str("abc"), 1, 3},
        {"int vs double", rsINT32, B<int32_t>(3), rsDOUBLE, B<double>(3.5), 0, 1},
        {"uint64 exact", rsUINT64, B<uint64_t>(UINT64_MAX), rsUINT64, B<uint64_t>(UINT64_MAX - 1), 0, 2},
        {"int vs bool", rsINT8, B<int8_t>(1), rsBOOL, TBytes{1}, 0, 0},
        {"int vs months", rsINT32, B<int32_t>(14), rsINTERVALYM, B<int32_t>(14), 0, 0},
        {"bool vs bool", rsBOOL, TBytes{0}, rsBIT, TBytes{1}, 0, 1},
        {"decimal vs int", rsDECIMALSTR, Str("2.5"), rsINT32, B<int32_t>(2), 0, 2},
        {"decimal vs bool", rsDECIMALSTR, Str("1"), rsBOOL, TBytes{1}, 0, 0},
        {"decimal trailing zeros", rsDECIMALSTR, Str("10.50"), rsDECIMALSTR, Str("10.5"), 0, 0},
        {"decimal longer integer", rsDECIMALSTR, Str("9.9"), rsDECIMALSTR, Str("10.1"), 0, 1},
        {"decimal sign", rsDECIMALSTR, Str("-5"), rsDECIMALSTR, Str("3"), 0, 1},
        {"decimal negatives", rsDECIMALSTR, Str("-10"), rsDECIMALSTR, Str("-9"), 0, 1},
        {"decimal minus zero", rsDECIMALSTR, Str("-0.0"), rsDECIMALSTR, Str("0"), 0, 0},
        {"decimal 38 digits", rsDECIMALSTR, Str("12345678901234567890123456789012345679"), rsDECIMALSTR,
         Str("12345678901234567890123456789012345678"), 0, 2},
        {"dates by instant", rsDATETIMETZ, Date(rsDATETIMETZ, 0, L"2020-01-02 00:30:00 +01:00"), rsDATETIMETZ,
         Date(rsDATETIMETZ, 0, L"2020-01-01 23:45:00 +00:00"), 0, 1},
        {"date vs datetime", rsDATE, Date(rsDATE, 0, L"2020-01-02"), rsDATETIME,
         Date(rsDATETIME, 0, L"2020-01-02 00:00:00"), 0, 0},
        {"intervals of kinds", rsINTERVALSTR, Str("1 year 2 months"), rsINTERVALYM, B<int32_t>(14), 0, 0},
        {"interval order", rsINTERVALDS, Interval(L"2 days"), rsINTERVALDS, Interval(L"1 day 23:00:00"), 0, 2},
        {"other pair as text", rsGUID, Guid(L"{00000000-0000-0000-0000-000000000001}"), rsWCHAR,
         Wide(L"{00000000-0000-0000-0000-000000000001}  "), 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two stores, as CompareCells takes the other cell from a store of its own. The side
        // matters: exchanging x and y would turn a 1 into a 2.
        TBaseTableData x, y;
        AddCols(x, {{c.ka}});
        AddCols(y, {{c.kb}});
        AddRow(x, {c.a});
        AddRow(y, {c.b});
        EXPECT_EQ(x.CompareCells(0, 0, y, 0, 0, c.flags), c.result);
    }
}

// ---- Literals ------------------------------------------------------------------------------

std::wstring Literal(TRawStorage kind, const TBytes& data, TDbType db, int colLen = 0) {
    // A store of one cell that is never NULL; the NULL literal is tested apart. colLen matters to
    // the bit strings, which need their declared number of bits.
    TBaseTableData t;
    AddCols(t, {{kind, colLen}});
    AddRow(t, {data});
    return t.GetCellScriptValue(0, 0, db);
}

// Quotes are doubled for every target, but backslashes are doubled just where the literal gives
// them a meaning: in MySQL and in PostgreSQL's E'' form, not in SQL Server. Control characters
// either get an escape or split the literal, and the pieces are joined the target's way: || in
// Oracle, + in SQL Server and Access, concat() in MySQL. In UNISTR and U&'' literals the quote and
// the backslash are written as code units too, and PostgreSQL takes a character beyond U+FFFF as
// \+ with six digits.
TEST(TableCells, LiteralsPerTarget) {
    // More than two pieces of 4000 characters, so the Oracle case has to cut twice: 4000 + 4000 +
    // 1000.
    const std::wstring nineK(9000, L'x');
    struct Case {
        const char* name;
        TRawStorage kind;
        TBytes data;
        // For dates the target decides the wrapping and the value decides the function: Oracle
        // gets TO_DATE for whole seconds, TO_TIMESTAMP once there is a fraction and
        // TO_TIMESTAMP_TZ with a zone. SQL Server gets '20200102' or the form with a T, which it
        // reads alike under every date-order setting.
        TDbType db;
        // A std::wstring and not a pointer, because the long Oracle literal is put together at run
        // time.
        std::wstring literal;
        // Stands last so that the cases without a bit string can leave it out.
        int colLen = 0;
    };
    // A double is written with 15 digits if these read back as the same value, else with 17: 0.1
    // stays "0.1", but 0.1 + 0.2 needs 0.30000000000000004. Bits are limited by the cell as well
    // as by colLen: one byte 16 in a 20-bit column gives the eight digits 00010110. The fraction
    // of a date comes from the value and not from the column's decimals, so .000123 survives 3
    // decimals. A decimal cell whose text is no number is quoted and so stays a string in the
    // statement.
    const Case cases[] = {
        {"oracle quote", rsWCHAR, Wide(L"O'Brien"), dbOracle, L"N'O''Brien'"},
        {"oracle line feed", rsWCHAR, Wide(L"a\nb"), dbOracle, L"N'a' || CHR(10) || N'b'"},
        {"oracle long", rsWCHAR, Wide(nineK), dbOracle,
         L"N'" + nineK.substr(0, 4000) + L"' || N'" + nineK.substr(0, 4000) + L"' || N'" + nineK.substr(0, 1000) +
             L"'"},
        {"oracle unistr", rsWCHAR, Wide(L"\u00E9'\\"), dbOracle, L"UNISTR(N'\\00E9\\0027\\005C')"},
        {"mssql tab char", rsCHAR, Str("a\tb"), dbSqlServer, L"'a' + CHAR(9) + 'b'"},
        {"mssql tab wide", rsWCHAR, Wide(L"a\tb"), dbSqlServer, L"N'a' + CHAR(9) + N'b'"},
        {"mssql backslash kept", rsCHAR, Str("a\\'b"), dbSqlServer, L"'a\\''b'"},
        {"mysql line feed", rsCHAR, Str("a\nb"), dbMySql, L"'a\\nb'"},
        {"mysql unit 1", rsCHAR,
         Str("a\x01"
             "b"),
         dbMySql, L"concat('a', CHAR(1), 'b')"},
        {"mysql backslash", rsCHAR, Str("\\"), dbMySql, L"'\\\\'"},
        {"mysql backslash quote", rsCHAR, Str("\\'"), dbMySql, L"'\\\\'''"},
        {"mysql wide", rsWCHAR, Wide(L"a'b\U0001F600"), dbMySql, L"'a''b\U0001F600'"},
        {"pg wide escape", rsWCHAR, Wide(L"\u00E9"), dbPostgre, L"U&'\\00E9'"},
        {"pg wide non-BMP", rsWCHAR, Wide(L"a\U0001F600"), dbPostgre, L"U&'a\\+01F600'"},
        {"pg wide quote backslash", rsWCHAR, Wide(L"'\\"), dbPostgre, L"U&'\\0027\\005C'"},
        {"pg form feed", rsCHAR, Str("a\fb"), dbPostgre, L"E'a\\fb'"},
        {"pg backslash", rsCHAR, Str("a\\b'c"), dbPostgre, L"E'a\\\\b''c'"},
        {"pg plain", rsCHAR, Str("it's"), dbPostgre, L"'it''s'"},
        {"pg control hex", rsCHAR, Str("\x01"), dbPostgre, L"E'\\x01'"},
        {"asa control hex", rsCHAR, Str("a\x01"), dbSybASA, L"'a\\x01'"},
        {"sqlite wide", rsWCHAR, Wide(L"a'b\U0001F600"), dbSqlite, L"'a''b\U0001F600'"},
        {"access line feed", rsWCHAR, Wide(L"a\nb"), dbAccess, L"'a' + CHR(10) + 'b'"},
        {"empty oracle", rsWCHAR, TBytes{}, dbOracle, L"''"},
        {"empty pg", rsWCHAR, TBytes{}, dbPostgre, L"''"},
        {"binary oracle", rsBINARY, TBytes{0x01, 0xAB}, dbOracle, L"HEXTORAW('01AB')"},
        {"binary mysql", rsBINARY, TBytes{0x01, 0xAB}, dbMySql, L"X'01AB'"},
        {"binary db2", rsBINARY, TBytes{0x01, 0xAB}, dbDB2, L"BLOB(X'01AB')"},
        {"binary pg", rsBINARY, TBytes{0x01, 0xAB}, dbPostgre, L"decode('01AB', 'HEX')"},
        {"binary mssql", rsBINARY, TBytes{0x01, 0xAB}, dbSqlServer, L"0x01AB"},
        {"int", rsINT64, B<int64_t>(INT64_MIN), dbOracle, L"-9223372036854775808"},
        {"uint", rsUINT32, B<uint32_t>(4000000000u), dbOracle, L"4000000000"},
        {"double", rsDOUBLE, B<double>(-2.5), dbMySql, L"-2.5"},
        {"double nan", rsDOUBLE, B<double>(std::nan("")), dbPostgre, L"'NaN'"},
        {"double 17 digits", rsDOUBLE, B<double>(0.1 + 0.2), dbPostgre, L"0.30000000000000004"},
        {"double 15 digits", rsDOUBLE, B<double>(0.1), dbPostgre, L"0.1"},
        {"single", rsFLOAT,
         [] {
             // The eight-byte form of a float cell again. It is written as 1.1; taken as a double,
             // the same float would show digits such as 1.10000002.
             TBytes b = B<float>(1.1f);
             b.resize(8);
             return b;
         }(),
         dbPostgre, L"1.1"},
        {"bit", rsBIT, TBytes{1}, dbSqlServer, L"1"},
        {"bits mysql", rsBITSTR, TBytes{0x00, 0x05}, dbMySql, L"b'000000000101'", 12},
        {"bits mssql", rsBITSTR, TBytes{0x00, 0x05}, dbSqlServer, L"5", 12},
        {"bits beyond the cell", rsBITSTR, TBytes{0x16}, dbPostgre, L"b'00010110'", 20},
        {"bool pg", rsBOOL, TBytes{1}, dbPostgre, L"TRUE"},
        {"bool mysql", rsBOOL, TBytes{0}, dbMySql, L"FALSE"},
        {"bool mssql", rsBOOL, TBytes{1}, dbSqlServer, L"1"},
        {"bool ase", rsBOOL, TBytes{0}, dbSybASE, L"0"},
        {"bool oracle", rsBOOL, TBytes{1}, dbOracle, L"1"},
        {"bool db2", rsBOOL, TBytes{1}, dbDB2, L"1"},
        {"date oracle", rsDATE, Date(rsDATE, 0, L"2020-01-02"), dbOracle, L"TO_DATE('2020-01-02', 'YYYY-MM-DD')"},
        {"date mssql", rsDATE, Date(rsDATE, 0, L"2020-01-02"), dbSqlServer, L"'20200102'"},
        {"date pg", rsDATE, Date(rsDATE, 0, L"2020-01-02"), dbPostgre, L"'2020-01-02'"},
        {"datetime oracle", rsDATETIME, Date(rsDATETIME, 0, L"2020-01-02 03:04:05"), dbOracle,
         L"TO_DATE('2020-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS')"},
        {"datetime fraction oracle", rsDATETIME, Date(rsDATETIME, 3, L"2020-01-02 03:04:05.5"), dbOracle,
         L"TO_TIMESTAMP('2020-01-02 03:04:05.5', 'YYYY-MM-DD HH24:MI:SS.FF')"},
        {"datetime display decimals", rsDATETIME, Date(rsDATETIME, 3, L"2020-01-02 03:04:05.000123"), dbPostgre,
         L"'2020-01-02 03:04:05.000123'"},
        {"datetime zone oracle", rsDATETIMETZ, Date(rsDATETIMETZ, 1, L"2020-01-02 03:04:05.5 -05:30"), dbOracle,
         L"TO_TIMESTAMP_TZ('2020-01-02 03:04:05.5 -05:30', 'YYYY-MM-DD HH24:MI:SS.FF TZH:TZM')"},
        {"datetime mssql", rsDATETIME, Date(rsDATETIME, 3, L"2020-01-02 03:04:05.5"), dbSqlServer,
         L"'2020-01-02T03:04:05.5'"},
        {"datetime zone mssql", rsDATETIMETZ, Date(rsDATETIMETZ, 0, L"2020-01-02 03:04:05 +05:30"), dbSqlServer,
         L"'2020-01-02T03:04:05+05:30'"},
        {"datetime zone mysql", rsDATETIMETZ, Date(rsDATETIMETZ, 1, L"2020-01-02 03:04:05.5 +05:30"), dbMySql,
         L"CONVERT_TZ('2020-01-02 03:04:05.5', '+05:30', @@session.time_zone)"},
        {"bit pg", rsBIT, TBytes{1}, dbPostgre, L"'1'"},
        {"datetime ase", rsDATETIME, Date(rsDATETIME, 0, L"2020-01-02 03:04:05"), dbSybASE, L"'20200102 03:04:05'"},
        {"time oracle", rsTIME, Date(rsTIME, 0, L"03:04:05"), dbOracle, L"TO_DATE('03:04:05', 'HH24:MI:SS')"},
        {"interval", rsINTERVALDS, Interval(L"-32 01:02:03"), dbPostgre, L"'-32 01:02:03'"},
        {"interval ym", rsINTERVALYM, B<int32_t>(-14), dbOracle, L"'-1-2'"},
        {"guid", rsGUID, Guid(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}"), dbSqlServer,
         L"'6B29FC40-CA47-1067-B31D-00DD010662DA'"},
        {"decimal", rsDECIMALSTR, Str("-12.50"), dbOracle, L"-12.50"},
        {"decimal not a number", rsDECIMALSTR, Str("NaN"), dbPostgre, L"'NaN'"},
        {"decimal injected", rsDECIMALSTR, Str("1); drop table t; --"), dbMySql, L"'1); drop table t; --'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Literal(c.kind, c.data, c.db, c.colLen), c.literal);
    }
    // A NULL cell is NULL for every target.
    TBaseTableData t;
    AddCols(t, {{rsWCHAR}});
    AddRow(t, {std::nullopt});
    EXPECT_EQ(t.GetCellScriptValue(0, 0, dbOracle), L"NULL");
    // The store has one row, so index 1 is the first one outside.
    EXPECT_EQ(ErrorOf([&] { t.GetCellScriptValue(0, 1, dbOracle); }), "Row index 1 is out of bounds.");
}

// MySQL into an 8-bit writer: UTF-8 bytes under the utf8mb4 introducer, never the 3-byte set.
TEST(TableCells, MySqlWideTextIntoAnAnsiWriter) {
    // U+1F600 takes four bytes in UTF-8, which MySQL's 3-byte character set cannot hold, so the
    // case fails if the introducer names that set.
    TBaseTableData t;
    AddCols(t, {{rsWCHAR}});
    AddRow(t, {Wide(L"\u00E9\U0001F600'")});
    const auto exp = MakeExportWriter(L"", 0); // the system code page (UTF-8 off Windows)
    // This overload takes the row's bytes in place of a row number and writes into the export
    // writer instead of returning a string.
    t.GetCellScriptValue(0, t.RowData(0), dbMySql, *exp);
    // GetText gives the written bytes back as wide text. Of the three quotes at the end, two are
    // the doubled quote of the value and the last closes the literal.
    EXPECT_EQ(exp->GetText(), L"_utf8mb4'\u00E9\U0001F600'''");
}

// Oracle refuses literals over 4000 bytes: with UNISTR every escaped unit takes five
// characters, so the pieces are cut by what is written, each in a UNISTR of its own.
TEST(TableCells, OracleUnistrPiecesStayBelowTheLiteralLimit) {
    std::wstring text;
    for (int i = 0; i < 3000; ++i) text += i % 2 ? L'a' : L'\u00E9';
    const std::wstring lit = Literal(rsWCHAR, Wide(text), dbOracle);
    // rfind with position 0 can match at the very start alone, so this tests the prefix. The count
    // below relies on the UNISTR form.
    ASSERT_EQ(lit.rfind(L"UNISTR(", 0), 0u);
    size_t pieces = 0, units = 0;
    for (size_t p = lit.find(L"N'"); p != std::wstring::npos; p = lit.find(L"N'", p + 1)) {
        // The next quote is the closing one: the source text has no quote in it, and UNISTR would
        // write one as \0027 anyway.
        const size_t end = lit.find(L'\'', p + 2);
        EXPECT_LE(end - (p + 2), 4000u);
        const std::wstring piece = lit.substr(p + 2, end - p - 2);
        // Counts source characters: a backslash and its four hexadecimal digits are one unit. The
        // i += 4 skips the digits and the loop's own step the backslash.
        for (size_t i = 0; i < piece.size(); ++i, ++units)
            if (piece[i] == L'\\') i += 4;
        ++pieces;
        // The search goes on behind the closing quote, so the next N' found is the start of
        // another piece.
        p = end;
    }
    // Equal counts show that nothing was lost at the cuts and that no escape was split: \00 at the
    // end of one piece and E9 at the start of the next would count as three units, not one.
    EXPECT_EQ(units, text.size());
    // 9000 characters at no more than 4000 a piece need at least three.
    EXPECT_GE(pieces, 3u);
    // The pieces are joined outside the call, with a UNISTR around each; joining them inside a
    // single call would pass the length checks above but not this one.
    EXPECT_EQ(lit.find(L") || UNISTR(") != std::wstring::npos, true);
}

} // namespace
} // namespace qv
