// What the pane makes of the store: filtering, free bookmark digits, object paths, cells.
#include <gtest/gtest.h>

#include "TaskFixture.h"
#include "aids/tasklist/TaskListModel.h"
#include "foundation/MySysUtilsEx.h"

namespace qv {

TEST(TaskListModel, ParsesStoreTimesAndRefusesMalformedOnes) {
    // Within a few units of the last place: the 32-bit build's x87 sums may keep extra bits.
    EXPECT_DOUBLE_EQ(ParseTaskTime(L"20260102 030405"), EncodeDate(2026, 1, 2) + EncodeTime(3, 4, 5, 0));
    for (const wchar_t* bad : {L"", L"2026010 030405", L"20261302 030405", L"20260102-030405", L"2026010x 030405"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ParseTaskTime(bad), 0);
    }
}

TEST(TaskListModel, ShowsObjectPathsWithoutTheDatabasePlaceholder) {
    std::wstring server;
    EXPECT_EQ(TaskObjectDisplayPath(L"\"srv\".\"Database\".\"dbo\".\"orders_view\"", server),
              L".\"dbo\".\"orders_view\"");
    EXPECT_EQ(server, L"srv");
    EXPECT_EQ(TaskObjectDisplayPath(L"\"pg\".\"shop\".\"public\".\"v.x\"", server), L"\"shop\".\"public\".\"v.x\"");
    EXPECT_EQ(server, L"pg");
    EXPECT_EQ(TaskObjectFileName(L".\"dbo\".\"v\""), L".dbo.v.sql");
}

TEST(TaskListModel, FiltersItemsAndNumbersFreeBookmarks) {
    pugi::xml_document doc;
    std::string xml =
        "<files><file path=\"a.sql\" type=\"0\" time=\"20260101 000000\">"
        "<item type=\"0\" num=\"2\">two</item>";
    for (int i = 0; i < 9; ++i) xml += "<item type=\"0\" num=\"-1\" line=\"" + std::to_string(i + 2) + "\">b</item>";
    xml +=
        "<item type=\"3\" num=\"1\" line=\"20\" time=\"20260101 000000\">fix</item></file>"
        "<file path=\"b.sql\"><item type=\"2\" num=\"1\">other</item></file><file path=\"empty\"/></files>";
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    std::vector<TtlObject> all;
    FillTreeSection(doc.child("files"), L"", all);
    ASSERT_EQ(all.size(), 2u); // an element without items is not shown
    const auto& items = all[0].items;
    ASSERT_EQ(items.size(), 11u);
    std::vector<int> nums;
    for (size_t i = 1; i < 10; ++i) nums.push_back(items[i].num);
    EXPECT_EQ(nums, (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, -1})); // 2 is taken; the ninth keeps -1
    EXPECT_EQ(TaskItemImage(items[1]), tiBm0 + 1);
    EXPECT_EQ(TaskItemImage(items[9]), tiBm);
    EXPECT_EQ(TaskItemImage(items[10]), tiItem);
    EXPECT_EQ(TaskItemText(items[10], 0), L"HACK: fix");
    EXPECT_EQ(TaskItemText(items[10], 1), L"20");
    EXPECT_EQ(TaskItemText(items[1], 2), L""); // no time, nothing shown
    EXPECT_EQ(TaskNodeImage(all[0]), tiFile);
    std::vector<TtlObject> filtered;
    FillTreeSection(doc.child("files"), L"OTH", filtered);
    ASSERT_EQ(filtered.size(), 1u); // a.sql's items all filtered out: its node is hidden
    EXPECT_EQ(filtered[0].path, L"b.sql");
}

} // namespace qv
