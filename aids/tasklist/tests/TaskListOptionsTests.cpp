// The options' round trip through the store and the checks before OK.
#include <gtest/gtest.h>

#include "TaskFixture.h"
#include "aids/tasklist/TaskListOptions.h"
#include "aids/tasklist/TaskScan.h"

namespace qv {

using TaskListOptions = TTaskDirFixture;

TEST_F(TaskListOptions, DefaultsThenARoundTripTheScannerReads) {
    TTaskListOptions o;
    o.Load(dir);
    EXPECT_EQ(o.filter, L"*.sql;*.txt");
    EXPECT_EQ(o.dbDelay, L"30");
    const std::wstring src = Folder("src");
    o.autoUpdate = false;
    o.subfolders = true;
    o.filter = L"*.sql;*.pkb"; // saved as typed
    o.fileDelay = L"7";
    o.dbDelay = L"300";
    o.folders = {src};
    o.entries = {L"\"pg\".\"shop\".\"public\"", L"\"ms\".\"Database\".\"dbo\""};
    o.Save(dir);
    o.folders.clear(); // a second save replaces the children, never appends
    o.folders = {src};
    o.Save(dir);
    TTaskListOptions back;
    back.Load(dir);
    EXPECT_FALSE(back.autoUpdate);
    EXPECT_TRUE(back.subfolders);
    EXPECT_EQ(back.filter, L"*.sql;*.pkb");
    EXPECT_EQ(back.folders, std::vector<std::wstring>{src});
    EXPECT_EQ(back.entries, o.entries);
    TScanSettings s;
    ReadScanSettings(s, dir);
    EXPECT_EQ(s.fileDelay, 7);
    EXPECT_EQ(s.objDelay, 300);
    EXPECT_EQ(s.folders, std::vector<std::wstring>{src});
    ASSERT_TRUE(s.masks);
    EXPECT_TRUE(s.masks->Matches(L"x.pkb"));
    EXPECT_EQ(s.entries.size(), 2u);
    EXPECT_EQ(TTaskListOptions::EntryParts(o.entries[1]), 3);
    EXPECT_EQ(TTaskListOptions::EntryParts(L"\"c\".\"d\".\"s\".\"o.x\""), 4);
}

// The dialog shows what an empty settings section means to the scanner, so an OK that changes
// nothing (the dialog writes every setting) leaves the scans as they were.
TEST_F(TaskListOptions, SavingTheUntouchedDefaultsChangesNothingTheScannerDoes) {
    TScanSettings before;
    ReadScanSettings(before, dir);
    TTaskListOptions o;
    o.Load(dir);
    o.Save(dir);
    TScanSettings after;
    ReadScanSettings(after, dir);
    EXPECT_EQ(after.objDelay, before.objDelay);
    EXPECT_EQ(after.fileDelay, before.fileDelay);
    EXPECT_EQ(after.sysObjects, before.sysObjects);
    EXPECT_EQ(after.subfolders, before.subfolders);
}

TEST(TaskListOptionsDelays, RefuseNegativeAndNonNumbers) {
    struct Case {
        const wchar_t *file, *db;
        int bad;
    };
    const Case cases[] = {{L"0", L"300", 0}, {L"-1", L"300", 1}, {L"5", L"x", 2}, {L"", L"1", 1}, {L"1.5", L"1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << EncodeUtf8(c.file) << "/" << EncodeUtf8(c.db));
        TTaskListOptions o;
        o.fileDelay = c.file;
        o.dbDelay = c.db;
        EXPECT_EQ(o.InvalidDelay(), c.bad);
    }
}

} // namespace qv
