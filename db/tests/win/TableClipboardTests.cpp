// The grid's clipboard marker format is registered under its name, once.
#include "db/win/TableClipboard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace qv {

TEST(TableClipboard, FormatIsRegisteredUnderItsNameOnce) {
    const unsigned id = TableValuesClipboardFormat();
    ASSERT_GE(id, 0xC000u); // the range of registered formats
    EXPECT_EQ(TableValuesClipboardFormat(), id);
    EXPECT_EQ(::RegisterClipboardFormatW(L"Quorvane table values"), id);
    wchar_t name[64] = L"";
    ASSERT_GT(::GetClipboardFormatNameW(id, name, 64), 0);
    EXPECT_EQ(std::wstring(name), L"Quorvane table values");
}

} // namespace qv
