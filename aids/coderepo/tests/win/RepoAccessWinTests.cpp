// The repository file's access list under Windows: the system takes the list that grants the
// user alone. (Wine answers a made-up list when it is read back, so only the setting is proven
// here; see the README's limits.)
#include <windows.h>

#include <gtest/gtest.h>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/tests/RepoFixture.h"

namespace qv {
namespace {

TEST(RepoAccessWin, TheRepositoryFileAndFolderTakeAnAccessListForTheUserAlone) {
    LoadEngine();
    CloseCodeRepository();
    const auto dir = FreshDir("acl");
    const std::wstring file = (dir / "qvCodeRepo.db").wstring();
    ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), file, false));
    EXPECT_TRUE(RestrictToUser(file, false));
    EXPECT_TRUE(RestrictToUser(dir.wstring(), true));
    EXPECT_FALSE(RestrictToUser((dir / "missing" / "x.db").wstring(), false)) << "a refusal is told";
    CloseCodeRepository();
}

} // namespace
} // namespace qv
