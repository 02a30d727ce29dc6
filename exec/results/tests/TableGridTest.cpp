/*
 * Checks what the grid displays for a stored result: cell texts with their marks, column kinds and
 * hints, and fitted widths. The fixture packs rows straight into the raw store, and the tests read
 * them back through the grid functions. Grid coordinates count from 1, with row 0 as the header
 * and column 0 as the row numbers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "db/TableData.h"
#include "exec/results/TableGrid.h"

namespace qv {
namespace {

// A store of one row per call: a text, a binary and a nullable text column.
struct TStoreFixture {
    TTableData t{nullptr};
    TStoreFixture() {
        for (auto [name, k, type, nullable] :
             {std::tuple{L"txt", rsWCHAR, L"varchar", false}, std::tuple{L"bin", rsBINARY, L"bytea", true},
              std::tuple{L"opt", rsWCHAR, L"text", true}}) {
            TDescRec d;
            d.colName = name;
            d.rawStorage = k;
            d.typeName = type;
            d.isNull = nullable;
            t.cols.push_back(d);
        }
    }
    void Add(const std::u16string& txt, const std::vector<std::uint8_t>& bin, const char16_t* opt) {
        TRawData r(4);
        // The id is the store's size before the push, so it equals the index the row is about to
        // get.
        const std::int32_t id = std::int32_t(t.raw.size());
        std::memcpy(r.data(), &id, 4);
        RawAppendCell(r, txt.data(), std::int32_t(txt.size() * 2));
        RawAppendCell(r, bin.data(), std::int32_t(bin.size()));
        if (opt)
            RawAppendCell(r, opt, std::int32_t(std::char_traits<char16_t>::length(opt) * 2));
        else
            RawAppendCell(r, nullptr, -1);
        // A null opt was stored with length -1, which keeps NULL apart from an empty text of
        // length 0.
        t.raw.push_back(std::move(r));
        t.rows.push_back(id);
    }
};

TEST(TableGrid, CellsShowShortenedTextsHexBinaryAndTheirMarks) {
    TStoreFixture f;
    // Both values exceed the display limit: 300 characters against 256, and 200 bytes against 128.
    f.Add(std::u16string(300, u'a'), std::vector<std::uint8_t>(200, 0x0F), nullptr);
    f.Add(u"two\nlines", {0xDE, 0xAD}, u"x");
    const TGridCell longText = GridCellText(f.t, 1, 1, true);
    EXPECT_EQ(longText.text, std::wstring(256, L'a') + L"...");
    EXPECT_EQ(GridCellText(f.t, 1, 1, false).text.size(), 300u); // the double click's full text
    const TGridCell bin = GridCellText(f.t, 2, 1, true);
    // 128 bytes give 256 hex digits, the same count as for text; the "0x" and the dots come on
    // top.
    EXPECT_EQ(
        bin.text, L"0x" + [] {
            std::wstring s;
            for (int i = 0; i < 128; ++i) s += L"0F";
            return s;
        }() + L"...");
    EXPECT_FALSE(bin.isWide);
    EXPECT_EQ(GridCellText(f.t, 2, 2, true).text, L"0xDEAD");
    EXPECT_TRUE(GridCellText(f.t, 3, 1, true).isNull);
    EXPECT_EQ(GridCellText(f.t, 3, 1, true).text, L"");
    EXPECT_TRUE(GridCellText(f.t, 1, 2, true).isMultiline);
    // The shortened form puts a space where the line break was, so isMultiline is what tells the
    // two apart.
    EXPECT_EQ(GridCellText(f.t, 1, 2, true).text, L"two lines");
    EXPECT_EQ(GridCellText(f.t, 1, 2, false).text, L"two\nlines");
    EXPECT_FALSE(GridCellText(f.t, 3, 2, true).isMultiline);
    // The header row and the row numbers.
    EXPECT_EQ(GridCellText(f.t, 2, 0, true).text, L"bin");
    EXPECT_EQ(GridCellText(f.t, 0, 2, true).text, L"2");
    EXPECT_EQ(GridCellText(f.t, 0, 0, true).text, L"");
    // A cell the store cannot read is marked, not thrown.
    EXPECT_TRUE(GridCellText(f.t, 3, 7, true).failed);
}

TEST(TableGrid, ColumnsTakeKindAndHintFromTheDescriptions) {
    TStoreFixture f;
    const std::vector<TTableCol> cols = GridColumns(f.t);
    // Three data columns plus the row numbers at index 0, so "txt" is cols[1].
    ASSERT_EQ(cols.size(), 4u);
    EXPECT_EQ(cols[1].typ, odtStr);
    EXPECT_EQ(cols[2].typ, odtRaw);
    EXPECT_EQ(cols[1].hint, L"varchar, not null");
    EXPECT_EQ(cols[3].hint, L"text, nullable");
    EXPECT_EQ(cols[2].sort, 0);
}

TEST(TableGrid, FittingLooksAtTheFirstThousandRowsAndCapsAutomaticWidths) {
    TStoreFixture f;
    for (int i = 0; i < 1500; ++i) f.Add(i == 1200 ? std::u16string(100, u'w') : u"ab", {1}, u"x");
    // Seven units per character, so the expected widths can be worked out by hand.
    const auto measure = [](const std::wstring& s) { return int(s.size()) * 7; };
    // Header "txt" (3 * 7 + 32) is wider than "ab"; row 1201 lies past the first 1000.
    EXPECT_EQ(GridFitWidth(f.t, 1, true, measure), 3 * 7 + 32 + 6);
    f.Add(std::u16string(100, u'w'), {1}, u"x");
    // The swap changes display order alone, the raw rows stay where they are. The wide row moves
    // from position 1501 to 6 and now counts: 100 * 7 + 6 = 706.
    std::swap(f.t.rows[5], f.t.rows.back()); // now within the first 1000 display rows
    EXPECT_EQ(GridFitWidth(f.t, 1, true, measure), 100 * 7 + 6);
    // The same column without the flag is an automatic fit, so 706 is cut to the cap.
    EXPECT_EQ(GridFitWidth(f.t, 1, false, measure), kGridAutoFitCap);
    // The row number column is sized for the last number, although row 1501 lies past the first
    // 1000.
    EXPECT_EQ(GridFitWidth(f.t, 0, false, measure), 4 * 7 + 6); // "1501"
}

} // namespace
} // namespace qv
