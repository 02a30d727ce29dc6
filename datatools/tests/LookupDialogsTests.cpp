// What the source dialogs decide: column pictures, path parts and the library grid's rows.
#include <gtest/gtest.h>

#include "datatools/DgSource.h"
#include "datatools/LookupDialogs.h"
#include "foundation/TextCodec.h"

namespace qv {

TEST(LookupDialogs, PathsSplitWhereTheDialogsLookForThem) {
    EXPECT_EQ(FirstPathPart(L"db.dbo.orders.id"), (std::pair<std::wstring, std::wstring>{L"db", L"dbo.orders.id"}));
    EXPECT_EQ(FirstPathPart(L"orders"), (std::pair<std::wstring, std::wstring>{L"orders", L""}));
    EXPECT_EQ(LibraryChoiceParts(L"x.y.col"), (std::pair<std::wstring, std::wstring>{L"x.y", L"col"}));
    EXPECT_EQ(LibraryChoiceParts(L"colors"), (std::pair<std::wstring, std::wstring>{L"colors", L""}));
    EXPECT_EQ(LookupTableLevel(true), 1);
    EXPECT_EQ(LookupTableLevel(false), 2);
}

TEST(LookupDialogs, ColumnPicturesFollowTheBindType) {
    EXPECT_EQ(ColumnIconOf(L"varchar(10)"), ciString);
    EXPECT_EQ(ColumnIconOf(L"interval day to second"), ciString);
    EXPECT_EQ(ColumnIconOf(L"numeric(10,2)"), ciNumber);
    EXPECT_EQ(ColumnIconOf(L"timestamp"), ciDate);
    EXPECT_EQ(ColumnIconOf(L"bytea"), ciRaw);
}

TEST(LookupDialogs, TheLibraryGridNumbersRowsAndKeepsToTheNames) {
    SetSampleLibraryDir(DecodeUtf8(QV_TEST_DATA_DIR) + L"/DataGen/");
    const auto rows = LibraryGridRows(TSampleTables::Instance().GetTable(L"colors"));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"", L"name", L"code"}));
    EXPECT_EQ(rows[1], (std::vector<std::wstring>{L"1", L"red", L"R"}));
    EXPECT_EQ(rows[4], (std::vector<std::wstring>{L"4", L"blue, dark\twith tab", L"B"}));
    EXPECT_EQ(LibraryCellBackground(1, false), clWhite);
    EXPECT_EQ(LibraryCellBackground(2, false), RGBColor(0xF4, 0xFF, 0xF4));
    EXPECT_EQ(LibraryCellBackground(2, true), RGBColor(0xD0, 0xD0, 0xED));
    SetSampleLibraryDir(L"");
}

} // namespace qv
