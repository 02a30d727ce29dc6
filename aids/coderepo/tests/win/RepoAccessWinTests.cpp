// The repository file's access list under Windows: the user alone, nothing inherited.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/tests/RepoFixture.h"

namespace qv {
namespace {

TEST(RepoAccessWin, TheRepositoryFileGrantsTheCurrentUserAloneAndInheritsNothing) {
    LoadEngine();
    CloseCodeRepository();
    const auto dir = FreshDir("acl");
    const std::wstring file = (dir / "qvCodeRepo.db").wstring();
    ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file, false));
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      &dacl, nullptr, &sd),
              DWORD(ERROR_SUCCESS));
    SECURITY_DESCRIPTOR_CONTROL ctl = 0;
    DWORD rev = 0;
    ::GetSecurityDescriptorControl(sd, &ctl, &rev);
    EXPECT_TRUE(ctl & SE_DACL_PROTECTED) << "no grant inherited from the folders above";
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 1);
    ::LocalFree(sd);
    CloseCodeRepository();
}

} // namespace
} // namespace qv
