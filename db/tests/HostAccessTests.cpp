/*
 * Checks two text rules for file names: which ones count as Access databases, and how a DOS device
 * prefix is removed.
 */
#include <gtest/gtest.h>

#include "db/HostAccess.h"

namespace qv {

// The ending is compared without regard to case and must be the last one. A name needs more than
// 12 bytes: "ab.mdb" is 6 units of 2 bytes and fails, "abc.mdb" has 14 and passes.
TEST(HostAccess, AccessDatabaseNamesByEndingAndLength) {
    struct {
        const wchar_t* name;
        bool db;
    } cases[] = {{L"\\Device\\HarddiskVolume2\\data\\Sales.accdb", true},
                 {L"C:\\x\\old.MDB", true},
                 {L"C:\\x\\lib.mde", true},
                 {L"C:\\x\\app.ACCDE", true},
                 {L"C:\\x\\Sales.accdb.bak", false},
                 {L"C:\\x\\notes.txt", false},
                 {L"ab.mdb", false} /* 12 bytes */,
                 {L"abc.mdb", true},
                 {L".accdb", false},
                 {L"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsAccessDbObjectName(c.name), c.db) << c.name;
}

TEST(HostAccess, DosDevicePrefixGivesTheDriveOrNetworkPath) {
    struct {
        const wchar_t* in;
        const wchar_t* out;
        bool dos;
    } cases[] = {{L"\\??\\C:\\data\\a.mdb", L"C:\\data\\a.mdb", true},
                 {L"\\??\\UNC\\srv\\share\\a.mdb", L"\\\\srv\\share\\a.mdb", true},
                 {L"\\Device\\HarddiskVolume1\\a.mdb", L"\\Device\\HarddiskVolume1\\a.mdb", false}};
    for (const auto& c : cases) {
        // The function edits its argument in place, so each case works on a copy; a name without
        // the prefix stays unchanged.
        std::wstring s = c.in;
        EXPECT_EQ(StripDosDevicePrefix(s), c.dos);
        EXPECT_EQ(s, c.out);
    }
}

} // namespace qv
