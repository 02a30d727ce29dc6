// The file pass: settings read from the store, which files are parsed, the index across
// passes, stale elements removed only after a complete pass.
#include <gtest/gtest.h>

#include "TaskFixture.h"
#include "aids/tasklist/TaskScan.h"

namespace qv {

namespace {
std::vector<std::wstring> StorePaths(const std::wstring& dir) {
    std::vector<std::wstring> out;
    TTaskStore s(TTaskStore::tmRead, dir);
    for (pugi::xml_node e = s.Root().child("files").first_child(); e; e = e.next_sibling())
        out.push_back(AttrText(e, "path"));
    return out;
}
} // namespace

class TaskScan : public TTaskDirFixture {
protected:
    // One pass as the scanner thread runs it, with a fresh read of the settings.
    bool Pass(TFileIndex& idx, int* parsed = nullptr, std::vector<std::wstring>* notes = nullptr) {
        TScanSettings s;
        ReadScanSettings(s, dir);
        TTaskFilePass p(s, idx, dir,
                        [&](const std::wstring& t) {
                            if (notes) notes->push_back(t);
                        },
                        {});
        const bool ok = p.Run();
        if (parsed) *parsed = p.Parsed();
        return ok;
    }
    std::string FolderXml(const std::wstring& folder, const char* attrs = "subfolders=\"1\" filter=\"*.sql;*.pkb\"") {
        return std::string("<files ") + attrs + "><folder>" + XmlUtf8(folder) + "</folder></files>";
    }
};

TEST_F(TaskScan, ReadsTheSettingsWithTheirDefaultsAndStopsAtAMalformedValue) {
    TScanSettings d;
    ReadScanSettings(d, dir);
    EXPECT_FALSE(d.subfolders);
    EXPECT_TRUE(d.sysObjects);
    EXPECT_EQ(d.fileDelay, 0);
    EXPECT_EQ(d.objDelay, 30);
    const std::wstring src = Folder("src");
    Settings("<files subfolders=\"1\" delay=\"5\" filter=\"*.sql;*.pkb\"><folder>" + XmlUtf8(src) +
             "</folder><folder>/no/such/folder</folder></files><objects delay=\"x\" sysobjects=\"0\">"
             "<object>\"c\".\"Database\"</object></objects>");
    TScanSettings s;
    ReadScanSettings(s, dir);
    EXPECT_TRUE(s.subfolders);
    EXPECT_EQ(s.fileDelay, 5);
    ASSERT_TRUE(s.masks);
    EXPECT_TRUE(s.masks->Matches(L"x/a.PKB"));
    EXPECT_FALSE(s.masks->Matches(L"x/a.txt"));
    EXPECT_EQ(s.folders, std::vector<std::wstring>{src}); // a folder that does not exist is left out
    EXPECT_FALSE(s.sysObjects);
    EXPECT_EQ(s.objDelay, 30); // "x" is no delay: the reading ends there
    EXPECT_TRUE(s.entries.empty());
}

TEST_F(TaskScan, ParsesOnlyNewAndChangedFilesAndDropsWhatLostItsTasks) {
    const std::wstring src = Folder("src");
    const std::wstring a = Write("src/a.sql", "-- TODO: a"), b = Write("src/sub/b.pkb", "-- BUG: b");
    Write("src/c.txt", "-- TODO: masked out");
    Write("src/.hidden.sql", "-- TODO: hidden");
    Settings(FolderXml(src));
    TFileIndex idx;
    int parsed = 0;
    std::vector<std::wstring> notes;
    ASSERT_TRUE(Pass(idx, &parsed, &notes));
    EXPECT_EQ(parsed, 2);
    EXPECT_EQ(StorePaths(dir), (std::vector<std::wstring>{a, b}));
    EXPECT_EQ(idx.Count(), 2);
    EXPECT_EQ(notes.front(), L"Scanning folder " + src);
    ASSERT_TRUE(Pass(idx, &parsed));
    EXPECT_EQ(parsed, 0); // nothing changed: nothing parsed again
    // a loses its task and gets a new time; b is deleted
    Write("src/a.sql", "select 1");
    std::filesystem::last_write_time(TaskFsPath(a),
                                     std::filesystem::last_write_time(TaskFsPath(a)) + std::chrono::hours(1));
    std::filesystem::remove(TaskFsPath(b));
    ASSERT_TRUE(Pass(idx, &parsed));
    EXPECT_EQ(parsed, 1);
    EXPECT_TRUE(StorePaths(dir).empty());
    EXPECT_EQ(idx.Count(), 1); // a stays indexed (scanned, no tasks); b's line went
}

TEST_F(TaskScan, AnUnreadableFolderAbortsThePassWithoutRemovingAnything) {
    const std::wstring src = Folder("src");
    const std::wstring a = Write("src/a.sql", "-- TODO: a");
    Settings(FolderXml(src));
    TFileIndex idx;
    ASSERT_TRUE(Pass(idx));
    Settings("<files subfolders=\"1\"><folder>" + XmlUtf8(src) + "</folder><folder>" + XmlUtf8(src) +
             "</folder></files>");
    ASSERT_TRUE(Pass(idx)); // the same folder twice: each file once
    EXPECT_EQ(StorePaths(dir).size(), 1u);
    // the folder exists when the settings are read but is gone when the pass lists it
    TScanSettings s;
    ReadScanSettings(s, dir);
    std::filesystem::remove_all(root_ / "src");
    TTaskFilePass p(s, idx, dir, {}, {});
    EXPECT_FALSE(p.Run());
    EXPECT_EQ(StorePaths(dir), std::vector<std::wstring>{a}); // an aborted pass removes nothing
    EXPECT_EQ(idx.Count(), 1);
}

} // namespace qv
