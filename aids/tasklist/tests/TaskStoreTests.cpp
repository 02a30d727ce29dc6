// The store's locked open, its shape, clearing, and the scan index's order.
#include <gtest/gtest.h>

#include <thread>

#include "TaskFixture.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsLog.h"

namespace qv {

using TaskStore = TTaskDirFixture;

// Checks how the task store and the scan index behave on disk: opening a missing or damaged file,
// clearing, concurrent writers, and sorting and reloading the index. Most tests write raw bytes
// into the fixture's folder, act through the store, and open it again in read mode to see what was
// really saved. The inner scopes matter, because a store object must be gone before its file is
// checked or opened again.
TEST_F(TaskStore, AMissingStoreReadsAsEmptyAndLeavesNoFile) {
    {
        TTaskStore s(TTaskStore::tmRead, dir);
        EXPECT_STREQ(s.Root().name(), "qv_task_list");
        EXPECT_TRUE(s.Section("files"));
        // The section is there in memory although no file exists, so callers can walk an empty
        // list.
        EXPECT_FALSE(s.Section("files").first_child());
    }
    EXPECT_FALSE(StoreExists());
}

// A store that is no task list (another root, cut, zeroed) is kept aside and told once, and
// opens empty, so the list starts again instead of failing at every open.
TEST_F(TaskStore, ADamagedStoreIsKeptAsideAndOpensEmpty) {
    // Static, because the message handler below captures nothing and can reach only variables of
    // static duration. It is cleared since the contents outlive a single run of the test.
    static std::vector<std::wstring> shown;
    shown.clear();
    const TPrefsMsgProc saved = SetPrefsMsgProc([](TPrefsMsgKind k, const std::wstring& t) {
        if (k == pmShowWarning) shown.push_back(t);
    });
    const std::wstring file = (root_ / "store" / "Quorvane.tl").wstring();
    // Three kinds of damage: well-formed XML with another root, XML cut off inside an element, and
    // 64 zero bytes.
    const std::string damaged[] = {"<other><x/></other>", "<qv_task_list><settings autoupdate=\"0\"/><files>",
                                   std::string(64, '\0')};
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.substr(0, 20));
        // Removes the previous round's copy, so that the one compared below can only come from
        // this round.
        std::filesystem::remove(file + L".bad");
        Write("store/Quorvane.tl", bytes);
        {
            TTaskStore s(TTaskStore::tmWrite, dir);
            EXPECT_STREQ(s.Root().name(), "qv_task_list");
            EXPECT_FALSE(s.Root().child("x"));
            EXPECT_FALSE(s.Root().child("settings").attribute("autoupdate")) << "defaults, not half a file";
            std::string kept;
            // The copy is checked before Save, which shows that opening the store already put the
            // damaged bytes aside.
            ASSERT_TRUE(LoadFileBytes(file + L".bad", kept));
            EXPECT_EQ(kept, bytes);
            s.Save();
        }
        TTaskStore s(TTaskStore::tmRead, dir);
        // The fresh store has all three sections on disk once it was saved.
        EXPECT_TRUE(s.Root().child("settings") && s.Root().child("files") && s.Root().child("objects"));
    }
    // Three damaged opens of the same path, but a single warning.
    ASSERT_EQ(shown.size(), 1u) << "told once";
    EXPECT_NE(shown[0].find(file + L" is damaged"), std::wstring::npos) << EncodeUtf8(shown[0]);
    SetPrefsMsgProc(saved);
    // A bare root with the right name counts as a valid store, so it is read as it stands and not
    // replaced by the default sections.
    Write("store/Quorvane.tl", "<qv_task_list/>");
    TTaskStore again(TTaskStore::tmRead, dir);
    EXPECT_FALSE(again.Section("files")); // read mode does not create a missing section
}

TEST_F(TaskStore, ClearingKeepsTheSettingsAndDropsBothIndexes) {
    // The settings have a "files" child of their own, next to the root's "files"; clearing empties
    // only the latter and the objects.
    Write(
        "store/Quorvane.tl",
        "<qv_task_list><settings autoupdate=\"0\"><files filter=\"*.sql\"/></settings>"
        "<files><file path=\"a\"><item>x</item></file></files><objects><object path=\"b\"/></objects></qv_task_list>");
    // An index line is the path, a tab, the time and a line end.
    Write("store/Quorvane.sfl", "a\t20260101 000000\r\n");
    Write("store/Quorvane.sol", "b\t20260101 000000\r\n");
    ClearTaskStore(dir);
    TTaskStore s(TTaskStore::tmRead, dir);
    EXPECT_EQ(AttrText(s.Root().child("settings"), "autoupdate"), L"0");
    EXPECT_FALSE(s.Root().child("files").first_child());
    EXPECT_FALSE(s.Root().child("objects").first_child());
    EXPECT_FALSE(std::filesystem::exists(root_ / "store" / "Quorvane.sfl"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "store" / "Quorvane.sol"));
}

TEST_F(TaskStore, TwoWritersNeverInterleave) {
    // Each writer reads a counter, waits, and writes it back incremented: without the lock
    // the second read would see the first's old value and one increment would be lost.
    auto bump = [&] {
        for (int i = 0; i < 20; ++i) {
            // Opened anew in each round and held to the end of the loop body, so the read, the
            // increment and the save fall under one lock.
            TTaskStore s(TTaskStore::tmWrite, dir);
            // A missing attribute reads as 0, so the first writer starts the count without any
            // setup.
            pugi::xml_node st = s.Section("settings");
            const int n = st.attribute("n").as_int();
            std::this_thread::yield();
            (st.attribute("n") ? st.attribute("n") : st.append_attribute("n")) = n + 1;
            s.Save();
        }
    };
    std::thread a(bump), b(bump);
    a.join();
    b.join();
    TTaskStore s(TTaskStore::tmRead, dir);
    // Two threads with 20 rounds each give 40; a lost update would leave less.
    EXPECT_EQ(s.Root().child("settings").attribute("n").as_int(), 40);
}

TEST(TaskFileIndex, ComparesOnlyTheKeyIgnoringCase) {
    // The key ends at the tab, so the time behind it does not count.
    EXPECT_EQ(TFileIndex::CompareKeys(L"C:\\A.SQL\t20260101 101010", L"c:\\a.sql"), 0);
    EXPECT_LT(TFileIndex::CompareKeys(L"c:\\a.sql", L"c:\\a.sqlx"), 0);
    EXPECT_LT(TFileIndex::CompareKeys(L"c:\\a.sql\t2", L"c:\\a.sqlx\t1"), 0);
    TFileIndex idx;
    // Added out of order on purpose: the index sorts on insertion, giving A.SQL, a.sqlx, b.sql.
    idx.Add(L"c:\\b.sql\t1", false);
    idx.Add(L"c:\\a.sqlx\t1", false);
    idx.Add(L"C:\\A.SQL\t1", false);
    ASSERT_EQ(idx.Count(), 3);
    EXPECT_EQ(idx[0].text, L"C:\\A.SQL\t1");
    EXPECT_EQ(idx[1].text, L"c:\\a.sqlx\t1");
    EXPECT_EQ(idx.Find(L"c:\\a.sql"), 0);
    EXPECT_EQ(idx.Find(L"c:\\c.sql"), -1);
    idx[1].seen = true;
    // Only the entry marked seen on the line above survives; the other two go.
    EXPECT_TRUE(idx.DeleteUnseen());
    ASSERT_EQ(idx.Count(), 1);
    EXPECT_EQ(idx[0].text, L"c:\\a.sqlx\t1");
}

TEST_F(TaskStore, AnIndexSurvivesItsFileSortedWithNonAsciiPaths) {
    TFileIndex idx;
    idx.Add(L"z\u00e9.sql\t20260101 000000", true);
    // The third field must come back unchanged, as the whole line is kept as text.
    idx.Add(L"a.sql\t20260101 000000\tNO DDL", true);
    idx.Save(dir + L"Quorvane.sfl");
    TFileIndex back;
    ASSERT_TRUE(back.Load(dir + L"Quorvane.sfl"));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0].text, L"a.sql\t20260101 000000\tNO DDL");
    EXPECT_EQ(back[1].text, L"z\u00e9.sql\t20260101 000000");
    // Both entries were added as seen, but the flag is not saved: after loading, each entry has to
    // be seen again.
    EXPECT_FALSE(back[0].seen);
    EXPECT_FALSE(back.Load(dir + L"missing.sfl"));
}

} // namespace qv
