/*
 * Turns a list of table names and row counts into a two-column result table and checks what the
 * grid would read from it. Both tests fill the list through one helper, pass it to
 * MakeRowCountTable and then look at column storage, cell text and null flags.
 */
#include <gtest/gtest.h>

#include <memory>

#include "db/TableData.h"
#include "exec/results/RowCounts.h"
#include "foundation/MyList.h"

namespace qv {

namespace {

// The count travels in the data slot of the item that AddStr returns, next to the table's name.
std::unique_ptr<TMyStringList> Tables(std::initializer_list<std::pair<const wchar_t*, std::intptr_t>> items) {
    auto l = std::make_unique<TMyStringList>();
    for (const auto& [name, count] : items) l->AddStr(L"", name)->data = count;
    return l;
}

TEST(RowCounts, OneFetchedRowPerTableInListOrderWithAnUnknownCountAsNull) {
    // 0 and -1 are both listed because they must differ: a table without rows shows "0", a
    // negative count becomes NULL with empty text.
    const auto l = Tables({{L"orders", 120}, {L"empty", 0}, {L"locked", -1}, {L"items", 7}});
    auto td = MakeRowCountTable(nullptr, *l);
    ASSERT_EQ(td->ColsCnt(), 2);
    EXPECT_EQ(td->cols[0].colName, L"Table");
    EXPECT_EQ(td->cols[0].typeName, L"varchar");
    EXPECT_EQ(td->cols[0].rawStorage, rsCHAR);
    EXPECT_EQ(td->cols[1].colName, L"Rows");
    EXPECT_EQ(td->cols[1].typeName, L"int");
    EXPECT_EQ(td->cols[1].rawStorage, rsINT32);
    ASSERT_EQ(td->RowsCnt(), 4);
    EXPECT_EQ(td->RowsAdded(), 0) << "the rows are a result, not rows the user added";
    const wchar_t* names[] = {L"orders", L"empty", L"locked", L"items"};
    const wchar_t* counts[] = {L"120", L"0", L"", L"7"};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(td->GetCell(0, r), names[r]);
        EXPECT_EQ(td->GetCell(1, r), counts[r]);
        EXPECT_EQ(td->CellIsNull(1, r), r == 2);
    }
    EXPECT_TRUE(td->GetCellValue(1, 2, false).IsEmpty());
    EXPECT_EQ(td->GetCellValue(1, 0, false).ToInt64(), 120);
}

// A name the 8-bit column would mangle and a count the 32-bit column would cut: the window
// shows them as they came.
TEST(RowCounts, NamesAndCountsTooWideForTheUsualColumnsComeOutUnchanged) {
    // 5000000000 is above 2147483647, so the column has to widen to rsINT64. Where intptr_t has
    // four bytes the number cannot exist, so 7 takes its place and the width checks below are
    // skipped.
    const std::intptr_t big = sizeof(std::intptr_t) > 4 ? std::intptr_t(5000000000LL) : 7;
    const auto l = Tables({{L"\x0417\x0430\x043A\x0430\x0437", 3}, {L"huge", big}});
    auto td = MakeRowCountTable(nullptr, *l);
    EXPECT_EQ(td->cols[0].rawStorage, rsWCHAR);
    EXPECT_EQ(td->GetCell(0, 0), L"\x0417\x0430\x043A\x0430\x0437");
    if (sizeof(std::intptr_t) > 4) {
        EXPECT_EQ(td->cols[1].rawStorage, rsINT64);
        EXPECT_EQ(td->GetCell(1, 1), L"5000000000");
    }
    // An empty list still gives a table, with no rows.
    EXPECT_EQ(MakeRowCountTable(nullptr, TMyStringList())->RowsCnt(), 0);
}

} // namespace

} // namespace qv
