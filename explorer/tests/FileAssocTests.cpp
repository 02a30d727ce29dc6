// The linked-files list over real files in a temporary folder: links per node, what a load
// drops and keeps, encodings, and a second process's changes.
#include "explorer/FileAssoc.h"

#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsLog.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {

namespace fs = std::filesystem;

namespace {

class FileAssoc : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / "qv_file_assoc";
        fs::remove_all(dir);
        fs::create_directories(dir);
        list = dir / "qvDBEFiles.lst";
        a = (dir / "a.sql").wstring();
        b = (dir / "b.sql").wstring();
        SaveFileBytes(a, "select 1;");
        SaveFileBytes(b, "select 2;");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string ListBytes() {
        std::string s;
        LoadFileBytes(list.wstring(), s);
        return s;
    }
    fs::path dir, list;
    std::wstring a, b;
};

const std::wstring kEmp = FileAssocKey(10, L"Local PG", L"postgres|public|emp");

} // namespace

TEST_F(FileAssoc, AFileLinksOncePerNodeAndAnotherProcessSeesTheLinks) {
    EXPECT_EQ(FileAssocKey(10, L"Local PG", L""), L"10|Local PG");
    TFileAssocManager m(list);
    EXPECT_TRUE(m.Add(kEmp, a));
    EXPECT_FALSE(m.Add(kEmp, a));
    EXPECT_TRUE(m.Add(kEmp, b));
    EXPECT_TRUE(m.Add(FileAssocKey(10, L"Local PG", L"postgres|public|dept"), a));
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(m.Files(FileAssocKey(10, L"LOCAL pg", L"POSTGRES|public|Emp")), (std::vector<std::wstring>{a, b}));

    TFileAssocManager other(list); // another host process
    EXPECT_EQ(other.Files(kEmp), (std::vector<std::wstring>{a, b}));
    EXPECT_TRUE(other.RemoveFiles(kEmp, b)); // saves
    EXPECT_EQ(m.Files(kEmp), std::vector<std::wstring>{a});
    EXPECT_TRUE(m.RemoveFiles(kEmp, L""));
    EXPECT_TRUE(m.Files(kEmp).empty());
    EXPECT_FALSE(m.RemoveFiles(kEmp, L""));
    // A renamed connection no longer finds its links.
    EXPECT_TRUE(m.Files(FileAssocKey(10, L"Renamed", L"postgres|public|dept")).empty());
}

TEST_F(FileAssoc, ADeletedFileLosesItsLinkButAnUnreachableOneKeepsIt) {
    const std::wstring offline = L"/qv_no_such_share/scripts/x.sql";
    {
        TFileAssocManager m(list);
        m.Add(kEmp, a);
        m.Add(kEmp, b);
        m.Add(kEmp, offline);
        ASSERT_TRUE(m.Save());
    }
    fs::remove(b);
    TFileAssocManager m(list);
    EXPECT_EQ(m.Files(kEmp), (std::vector<std::wstring>{a, offline}));
    // The list file was rewritten without the deleted file.
    EXPECT_EQ(ListBytes().find("b.sql"), std::string::npos);
    EXPECT_NE(ListBytes().find("x.sql"), std::string::npos);
}

TEST_F(FileAssoc, AListThatCannotBeReadIsNeverSavedOver) {
    fs::create_directories(list); // exists, cannot be read as a file
    TFileAssocManager m(list);
    EXPECT_FALSE(m.Load());
    EXPECT_FALSE(m.Add(kEmp, a));
    EXPECT_FALSE(m.Save());
    EXPECT_TRUE(fs::is_directory(list));
}

// A list with a line that is no link (zeroed by a crash, cut) is read as far as its links go,
// kept aside and told once, and left byte for byte as it was (not even a gone file's link is
// pruned) until the user changes a link.
TEST_F(FileAssoc, ADamagedListIsKeptAsideAndWrittenOnlyOnTheUsersChange) {
    static std::vector<std::wstring> shown;
    shown.clear();
    const TPrefsMsgProc saved = SetPrefsMsgProc([](TPrefsMsgKind k, const std::wstring& t) {
        if (k == pmShowWarning) shown.push_back(t);
    });
    const std::string damaged = EncodeUtf8(kEmp) + "=" + (dir / "a.sql").string() + "\r\n" + std::string(12, '\0') +
                                "\r\n" + EncodeUtf8(kEmp) + "=" + (dir / "gone.sql").string() + "\r\n";
    SaveFileBytes(list.wstring(), damaged);
    {
        TFileAssocManager m(list);
        EXPECT_EQ(m.Files(kEmp), (std::vector<std::wstring>{a}));
        EXPECT_EQ(ListBytes(), damaged);
        TFileAssocManager other(list); // a second host process of the same user
        EXPECT_EQ(other.Files(kEmp), (std::vector<std::wstring>{a}));
        ASSERT_EQ(shown.size(), 1u) << "told once";
        EXPECT_NE(shown[0].find(list.wstring() + L" is damaged (line 2 is no link)"), std::wstring::npos)
            << EncodeUtf8(shown[0]);
        std::string kept;
        ASSERT_TRUE(LoadFileBytes(list.wstring() + L".bad", kept));
        EXPECT_EQ(kept, damaged);
        EXPECT_EQ(ListBytes(), damaged);
        ASSERT_TRUE(m.Add(kEmp, b));
        ASSERT_TRUE(m.Save());
    }
    SetPrefsMsgProc(saved);
    EXPECT_EQ(TFileAssocManager(list).Files(kEmp), (std::vector<std::wstring>{a, b}));
    EXPECT_EQ(ListBytes().find('\0'), std::string::npos);
}

// A connection or node name may hold "=" and "%": its links survive the file, and a list written
// before keys were escaped reads as it did.
TEST_F(FileAssoc, NamesWithEqualsAndPercentKeepTheirLinks) {
    const std::wstring keys[] = {FileAssocKey(10, L"prod=eu", L"db|a=b"), FileAssocKey(10, L"50%_db", L""),
                                 FileAssocKey(10, L"x%3D", L"")};
    {
        TFileAssocManager m(list);
        for (const std::wstring& k : keys) ASSERT_TRUE(m.Add(k, a));
        ASSERT_TRUE(m.Save());
    }
    TFileAssocManager back(list);
    for (const std::wstring& k : keys) EXPECT_EQ(back.Files(k), std::vector<std::wstring>{a}) << EncodeUtf8(k);
    EXPECT_TRUE(back.Files(FileAssocKey(10, L"prod", L"")).empty());
    SaveFileBytes(list.wstring(), "10|50%_db=" + (dir / "b.sql").string() + "\r\n");
    EXPECT_EQ(TFileAssocManager(list).Files(L"10|50%_db"), std::vector<std::wstring>{b});
}

TEST_F(FileAssoc, AByteOrderMarkKeepsItsEncoding) {
    SaveFileBytes(list.wstring(),
                  "\xEF\xBB\xBF"
                  "10|Local PG|x=" +
                      (dir / "a.sql").string() + "\r\n");
    TFileAssocManager m(list);
    EXPECT_EQ(m.Files(L"10|Local PG|x"), std::vector<std::wstring>{a});
    ASSERT_TRUE(m.Add(L"10|Local PG|y", b));
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(ListBytes().compare(0, 3, "\xEF\xBB\xBF"), 0);
    EXPECT_EQ(TFileAssocManager(list).Files(L"10|Local PG|y"), std::vector<std::wstring>{b});
}

} // namespace qv
