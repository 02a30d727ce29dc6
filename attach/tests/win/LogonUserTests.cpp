#include <gtest/gtest.h>

#include <windows.h>

#include "attach/win/LogonUser.h"

namespace qv {

// The logon name is whole: the user part matches only as itself, never as a suffix.
TEST(LogonUser, TheSystemNameMatchesItselfAndItsUserPartOnly) {
    const TWinUser u = LoggedOnWindowsUser();
    ASSERT_TRUE(u.known);
    ASSERT_FALSE(u.name.empty());
    EXPECT_TRUE(IsLoggedOnUser(u.name, u));
    const auto bs = u.name.rfind(L'\\');
    const std::wstring user = bs == std::wstring::npos ? u.name : u.name.substr(bs + 1);
    EXPECT_TRUE(IsLoggedOnUser(user, u));
    EXPECT_FALSE(IsLoggedOnUser(L"x" + user, u));
}

} // namespace qv
