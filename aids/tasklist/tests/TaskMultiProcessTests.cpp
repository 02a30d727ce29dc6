// Several processes writing the one store at once: every update lands, none twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "TaskFixture.h"
#include "aids/tasklist/TaskParser.h"
#include "assist/list/tests/SpawnSelf.h"

namespace qv {

namespace {
constexpr int kChildren = 8, kUpdates = 200;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
} // namespace

// The child's part; runs only when started by the test below with its environment. A child: kUpdates rescans of its own source, each with one steady task (its first-seen time
// must survive) and one whose text carries the update's number.
TEST(TaskStoreChild, DISABLED_UpdatesItsOwnSource) {
    ASSERT_EQ(Env("QV_CHILD_ROLE"), "task-writer");
    UseSystemSeamsInChild();
    const std::wstring dir = DecodeUtf8(Env("QV_CHILD_DIR"));
    const std::wstring path = L"child" + DecodeUtf8(Env("QV_CHILD_INDEX")) + L".sql";
    for (int u = 0; u < kUpdates; ++u) {
        const std::wstring stamp =
            L"2026" + std::wstring(4 - std::to_wstring(u).size(), L'0') + std::to_wstring(u) + L" 000000";
        TTextSource src(L"-- TODO: steady\n-- BUG: update " + std::to_wstring(u));
        ASSERT_TRUE(ParseTaskSource(src, path, stamp, 0, dir));
    }
}

using TaskStoreProcesses = TTaskDirFixture;

TEST_F(TaskStoreProcesses, EightWritersLoseAndDuplicateNothing) {
    const std::vector<int> codes =
        RunSelfChildren(kChildren, "TaskStoreChild.DISABLED_UpdatesItsOwnSource", "task-writer", EncodeUtf8(dir), 300);
    for (int i = 0; i < kChildren; ++i) EXPECT_EQ(codes[size_t(i)], 0) << "child " << i;
    TTaskStore s(TTaskStore::tmRead, dir);
    std::map<std::wstring, int> seen;
    for (pugi::xml_node e = s.Root().child("files").first_child(); e; e = e.next_sibling()) {
        const std::wstring path = AttrText(e, "path");
        ++seen[path];
        std::vector<std::pair<std::wstring, std::wstring>> items;
        for (pugi::xml_node i = e.child("item"); i; i = i.next_sibling("item"))
            items.emplace_back(XmlText(i.child_value()), AttrText(i, "time"));
        ASSERT_EQ(items.size(), 2u) << EncodeUtf8(path);
        EXPECT_EQ(items[0], std::make_pair(std::wstring(L"steady"), std::wstring(L"20260000 000000")));
        EXPECT_EQ(items[1].first, L"update " + std::to_wstring(kUpdates - 1));
        EXPECT_EQ(AttrText(e, "time"), L"20260199 000000");
    }
    ASSERT_EQ(seen.size(), size_t(kChildren));
    for (const auto& [path, n] : seen) EXPECT_EQ(n, 1) << EncodeUtf8(path);
}

} // namespace qv
