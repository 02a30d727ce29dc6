/*
 * Checks that a save either replaces the target whole or leaves it as it was, with no temporary
 * file remaining in the folder. The functions under test report through the returned text, where
 * empty means success and anything else is the message for the user. With TUserFileWriter the
 * order is Open, writing through File, then Commit; without the Commit the earlier file stays. The
 * fixture gives each test a folder of its own, and the results are read back from disk as bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/MySysUtils.h"
#include "foundation/UserFile.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

class UserFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder's name, so different tests can run at the same
        // time without touching each other's files.
        dir = fs::temp_directory_path() /
              ("qv_userfile_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left; old files would upset the
        // checks on Names.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Write permission comes back first, since Windows does not delete a read-only file. The
        // error code forms keep a failed cleanup from throwing.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::wstring Path(const char* name) const { return (dir / name).wstring(); }
    // The names in the folder: no temporary file may be left behind.
    std::set<std::string> Names() const {
        // Comparing the whole set finds a missing file as well as one too many.
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
        return n;
    }
    void MakeReadOnly(const char* name) const {
        fs::permissions(dir / name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    fs::path dir;
};

TEST_F(UserFileTest, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    // ASSERT stops the test here, since the later checks mean nothing without the first file.
    ASSERT_EQ(WriteUserFile(Path("a.sql"), "a much longer first version of the file"), L"");
    ASSERT_EQ(WriteUserFile(Path("a.sql"), "short"), L"");
    EXPECT_EQ(ReadFileBytes(dir / "a.sql"), "short") << "nothing of the longer old file is left at its end";
    ASSERT_EQ(WriteUserFile(Path("a.sql"), ""), L"");
    EXPECT_EQ(ReadFileBytes(dir / "a.sql"), "");
    // This also proves that the empty file exists: ReadFileBytes gives an empty text for a missing
    // file too.
    EXPECT_EQ(Names(), std::set<std::string>{"a.sql"});
}

#ifndef _WIN32
TEST_F(UserFileTest, AReplacedFileKeepsItsPermissions) {
    ASSERT_EQ(WriteUserFile(Path("p.sql"), "1"), L"");
    // Narrower than the usual permissions of a new file, so a replacement that did not take them
    // over would show.
    fs::permissions(dir / "p.sql", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(WriteUserFile(Path("p.sql"), "2"), L"");
    EXPECT_EQ(fs::status(dir / "p.sql").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
#endif

TEST_F(UserFileTest, ARefusedTargetIsLeftAsItWasWithTheReason) {
    ASSERT_EQ(WriteUserFile(Path("ro.sql"), "kept"), L"");
    MakeReadOnly("ro.sql");
    // A folder under a file's name, with an ending that looks like a file.
    fs::create_directory(dir / "folder.sql");
    struct Case {
        const char* what;
        std::wstring file;
        const wchar_t* says;
    };
    const Case cases[] = {
        {"read-only", Path("ro.sql"), L"read-only"},
        {"a folder", Path("folder.sql"), L"is a folder"},
        {"no such folder", Path("missing/x.sql"), L"does not exist"},
        {"no name", L"", L"No file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring error = WriteUserFile(c.file, "new");
        EXPECT_NE(error.find(c.says), std::wstring::npos) << EncodeUtf8(error);
        // The row without a name is left out, as searching for an empty text always succeeds.
        if (!c.file.empty()) {
            EXPECT_NE(error.find(c.file), std::wstring::npos) << "the message names the file";
        }
    }
    EXPECT_EQ(ReadFileBytes(dir / "ro.sql"), "kept");
    EXPECT_EQ(fs::status(dir / "ro.sql").permissions() & fs::perms::owner_write, fs::perms::none)
        << "the protection is never lifted";
    EXPECT_EQ(Names(), (std::set<std::string>{"folder.sql", "ro.sql"}));
}

TEST_F(UserFileTest, AnAbandonedWriteLeavesTheEarlierFile) {
    ASSERT_EQ(WriteUserFile(Path("e.csv"), "earlier"), L"");
    {
        TUserFileWriter w;
        ASSERT_EQ(w.Open(Path("e.csv")), L"");
        std::fputs("half of a new ex", w.File());
        // Without the flush the bytes might still wait in memory, and the next check would pass
        // even if the writer wrote straight into the target.
        std::fflush(w.File());
        EXPECT_EQ(ReadFileBytes(dir / "e.csv"), "earlier") << "a reader sees the old file while the new one is made";
        w.Abandon();
    }
    {
        // The destructor has to clean up just as Abandon does, for callers that leave early.
        TUserFileWriter w; // dropped without Commit: a failed export
        ASSERT_EQ(w.Open(Path("e.csv")), L"");
        std::fputs("cancelled", w.File());
    }
    EXPECT_EQ(ReadFileBytes(dir / "e.csv"), "earlier");
    EXPECT_EQ(Names(), std::set<std::string>{"e.csv"});

    TUserFileWriter w;
    ASSERT_EQ(w.Open(Path("e.csv")), L"");
    std::fputs("whole", w.File());
    EXPECT_EQ(w.Commit(), L"");
    EXPECT_EQ(ReadFileBytes(dir / "e.csv"), "whole");
    EXPECT_NE(w.Commit(), L"") << "a second commit has nothing to put in place";
    EXPECT_EQ(Names(), std::set<std::string>{"e.csv"});
}

TEST_F(UserFileTest, WritersAtTheSameTimeNeverShareATemporaryFile) {
    const std::wstring target = Path("shared.txt");
    std::vector<std::string> texts;
    // Each text has its own letter and its own length, 20000 to 20007 bytes, so a mixed or cut
    // file equals none of them.
    for (int i = 0; i < 8; ++i) texts.push_back(std::string(20000 + i, char('a' + i)));
    std::vector<std::thread> threads;
    // One slot for each thread, sized before the threads start, so they need no lock. The checks
    // run after the join.
    std::vector<std::wstring> errors(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 10; ++k) {
                const std::wstring e = WriteUserFile(target, texts[i]);
                // Later successes do not clear an error, so one failure in ten writes is still
                // reported.
                if (!e.empty()) errors[i] = e;
            }
        });
    for (auto& t : threads) t.join();
    for (const std::wstring& e : errors) EXPECT_EQ(e, L"");
    const std::string last = ReadFileBytes(dir / "shared.txt");
    bool whole = false;
    for (const std::string& t : texts) whole = whole || last == t;
    EXPECT_TRUE(whole) << "the file is one writer's text whole, " << last.size() << " bytes";
    EXPECT_EQ(Names(), std::set<std::string>{"shared.txt"});
}

TEST_F(UserFileTest, TextTheCodePageCannotHoldStopsTheSave) {
    struct Case {
        const char* what;
        std::wstring text;
        TFileCoding coding;
        std::string bytes; // empty: refused
    };
    // The second field of the coding asks for a byte order mark, which adds nothing for the
    // one-byte code pages. The UTF-16 rows give their length because the bytes contain zeros,
    // which would end a plain literal.
    const Case cases[] = {
        {"UTF-8 with mark", L"\u0416", {65001, true}, "\xEF\xBB\xBF\xD0\x96"},
        {"UTF-8 without", L"\u0416", {65001, false}, "\xD0\x96"},
        {"UTF-16LE", L"A\u0416", {1200, true}, std::string("\xFF\xFE\x41\x00\x16\x04", 6)},
        {"UTF-16BE bare", L"A", {1201, false}, std::string("\x00\x41", 2)},
        {"1252 fits", L"caf\u00e9 \u20ac", {1252, true}, "caf\xE9 \x80"},
        {"1252 lacks Cyrillic", L"\u0416", {1252, true}, ""},
        {"Latin-1 lacks the euro", L"\u20ac", {28591, true}, ""},
        {"1252 lacks an emoji", L"x \U0001F600", {1252, true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old content shows whether a refusal empties the output: the refused rows expect no
        // bytes, not "stale".
        std::string bytes = "stale";
        const std::wstring error = EncodeFileText(c.text, c.coding, bytes);
        EXPECT_EQ(error.empty(), !c.bytes.empty()) << EncodeUtf8(error);
        EXPECT_EQ(bytes, c.bytes);
    }
    ASSERT_EQ(WriteUserFile(Path("t.txt"), "before"), L"");
    // The text is refused before the target is touched, so "before" is still there afterwards.
    const std::wstring error = WriteUserText(Path("t.txt"), L"\u0416", {1252, true});
    EXPECT_NE(error.find(L"code page 1252"), std::wstring::npos) << EncodeUtf8(error);
    EXPECT_NE(error.find(Path("t.txt")), std::wstring::npos);
    EXPECT_EQ(ReadFileBytes(dir / "t.txt"), "before");
    // Without a coding the text is saved as UTF-8 with its mark.
    EXPECT_EQ(WriteUserText(Path("t.txt"), L"\u0416"), L"");
    EXPECT_EQ(ReadFileBytes(dir / "t.txt"), "\xEF\xBB\xBF\xD0\x96");
}

TEST(UserTempFileTest, EachCallMakesAFileOfItsOwn) {
    std::wstring error;
    // Both files exist at the same time, so the second call cannot reuse the first name.
    const std::wstring a = NewTempFile(L"qvTest_", L".sql", error), b = NewTempFile(L"qvTest_", L".sql", error);
    ASSERT_FALSE(a.empty()) << EncodeUtf8(error);
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.substr(a.size() - 4), L".sql");
    for (const std::wstring& n : {a, b}) {
        const fs::path p(n);
        EXPECT_TRUE(fs::is_regular_file(p));
        // The file is already there, empty, when the call returns, which keeps the name taken.
        // Saving to it then replaces an existing file.
        EXPECT_EQ(fs::file_size(p), 0u);
        EXPECT_EQ(WriteUserText(n, L"select 1"), L"");
        // These files lie outside the fixture's folder, so the test removes them itself.
        fs::remove(p);
    }
}

} // namespace

} // namespace qv
