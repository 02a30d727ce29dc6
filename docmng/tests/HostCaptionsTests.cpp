// What pgAdmin's captions say of its query windows' documents.
#include <gtest/gtest.h>

#include "docmng/HostCaptions.h"

namespace qv {
namespace {

TEST(HostCaptions, PgAdminQueryWindows) {
    struct Case {
        const wchar_t* caption;
        uintptr_t wnd;
        const wchar_t *file, *name;
        bool saved;
    };
    const Case cases[] = {
        {L"Query - sales on db1 - [C:\\work\\q.sql]", 0x1A2B, L"C:\\work\\q.sql", L"q.sql", true},
        {L"Query - sales on db1 - [C:\\work\\q.sql] *", 0x1A2B, L"C:\\work\\q.sql", L"q.sql", false},
        {L"Query - [a] - [C:\\x\\last.sql]", 1, L"C:\\x\\last.sql", L"last.sql", true},
        {L"Query - sales on db1 - Untitled *", 0x1A2B, L"~00001A2B.sql", L"Query", false},
        {L"Query - sales on db1 - Untitled", 0xBEEF, L"~0000BEEF.sql", L"Query", true},
        {L"pgAdmin III", 0x10, L"", L"Query", true},
        {L"PGADMIN III - [x.sql]", 0x10, L"", L"x.sql", true},
        {L"Query - [unclosed", 0x2, L"~00000002.sql", L"Query", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(PgaFileName(c.caption, c.wnd), c.file);
        EXPECT_EQ(PgaDocName(c.caption), c.name);
        EXPECT_EQ(PgaSaved(c.caption), c.saved);
    }
    // Two never-saved windows never share a name.
    EXPECT_NE(PgaFileName(L"Query", 0x100), PgaFileName(L"Query", 0x200));
}

} // namespace
} // namespace qv
