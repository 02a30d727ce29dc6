#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

class FileIOTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qv_h1_fileio_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir / "ro.txt", fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::wstring Path(const char* name) const { return (dir / name).wstring(); }
    void Write(const std::wstring& path, const std::string& bytes) const {
        std::FILE* f = OpenFileW(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string Read(const std::wstring& path) const {
        std::string b;
        EXPECT_TRUE(LoadFileBytes(path, b));
        return b;
    }
    fs::path dir;
};

TEST_F(FileIOTest, LoadFileTextDecodesByByteOrderMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"utf16le", std::string("\xFF\xFE\x41\x00", 4), "A"},
        {"utf16be", std::string("\xFE\xFF\x00\x41", 4), "A"},
        {"bom only", "\xFF\xFE", ""},
        {"one byte", "x", "x"},
        {"odd byte ignored", std::string("\xFF\xFE\x41\x00\x42", 5), "A"},
        {"utf8", "\xEF\xBB\xBF\xC3\xA9t", "\xC3\xA9t"},
        {"utf16 pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {"no mark", "plain\r\ntext", "plain\r\ntext"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring p = Path("bom.txt");
        Write(p, c.bytes);
        std::wstring text = L"old";
        ASSERT_TRUE(LoadFileText(p, text));
        EXPECT_EQ(EncodeUtf8(text), c.utf8);
    }
    std::wstring text = L"old";
    EXPECT_FALSE(LoadFileText(Path("missing.txt"), text));
    EXPECT_EQ(text, L"");
}

TEST_F(FileIOTest, SaveFileTextReplacesReadOnlyFileAndSetsItsTime) {
    const std::wstring p = Path("ro.txt");
    Write(p, "old contents that are longer");
    fs::permissions(dir / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // 17 May 2020 12:30:00 local time.
    const TDateTime when = 43968.0 + 12.5 / 24.0;
    ASSERT_TRUE(SaveFileText(p, L"new\r\ntext", false, when));
    EXPECT_EQ(Read(p), "new\r\ntext");
    EXPECT_NE(fs::status(dir / "ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);

#ifdef _WIN32
    struct _stat64 st;
    ASSERT_EQ(_wstat64(p.c_str(), &st), 0);
#else
    struct stat st;
    ASSERT_EQ(stat((dir / "ro.txt").c_str(), &st), 0);
#endif
    std::time_t t = st.st_mtime;
    std::tm lt = *std::localtime(&t);
    EXPECT_EQ(lt.tm_year + 1900, 2020);
    EXPECT_EQ(lt.tm_mon + 1, 5);
    EXPECT_EQ(lt.tm_mday, 17);
    EXPECT_EQ(lt.tm_hour, 12);
    EXPECT_EQ(lt.tm_min, 30);

    EXPECT_FALSE(SaveFileText(Path("no/such/dir/x.txt"), L"x"));
}

TEST_F(FileIOTest, DeleteAtExitRemovesRegisteredFiles) {
    const std::wstring keep = Path("keep.txt"), temp = Path("temp.sql");
    ASSERT_TRUE(SaveFileText(keep, L"k"));
    ASSERT_TRUE(SaveFileText(temp, L"select 1", true));
    EXPECT_TRUE(fs::exists(dir / "temp.sql"));
    DeleteFilesAtExit();
    EXPECT_FALSE(fs::exists(dir / "temp.sql"));
    EXPECT_TRUE(fs::exists(dir / "keep.txt"));
}

TEST_F(FileIOTest, LinesInAndOut) {
    const std::wstring p = Path("lines.txt");
    ASSERT_TRUE(SaveLines(p, {L"a", L"", L"b c"}));
    EXPECT_EQ(Read(p), "a\r\n\r\nb c\r\n");
    Write(p, "x\ry\nz\r\n\r\nlast");
    std::vector<std::wstring> lines = {L"kept"};
    ASSERT_TRUE(LoadLines(p, lines));
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"kept", L"x", L"y", L"z", L"", L"last"}));
    EXPECT_FALSE(LoadLines(Path("missing.txt"), lines));

    const std::wstring target = Path("target.txt");
    ASSERT_TRUE(AppendFileLines(p, target)); // a missing target is created
    ASSERT_TRUE(AppendFileLines(p, target));
    const std::string once = "x\r\ny\r\nz\r\n\r\nlast\r\n\r\n";
    EXPECT_EQ(Read(target), once + once);
    EXPECT_FALSE(AppendFileLines(Path("missing.txt"), target));
}

TEST_F(FileIOTest, OpenModes) {
    TTextFile f;
    EXPECT_FALSE(OpenTextRead(f, L""));
    EXPECT_FALSE(OpenTextAppend(f, Path("missing.txt"))); // appending needs the file
    EXPECT_FALSE(f.IsOpen());
    ASSERT_TRUE(OpenTextWrite(f, Path("m.txt")));
    f.WriteLine("one");
    f.Close();
    ASSERT_TRUE(OpenTextAppend(f, Path("m.txt")));
    f.WriteLine("two");
    f.Close();
    ASSERT_TRUE(OpenTextRead(f, Path("m.txt")));
    std::string line;
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "one");
    ASSERT_TRUE(f.ReadLine(line));
    EXPECT_EQ(line, "two");
    EXPECT_TRUE(f.Eof());
    EXPECT_FALSE(f.ReadLine(line));
    f.Close();
    EXPECT_THROW(f.WriteLine("closed"), EInOutError);
}

TEST_F(FileIOTest, WideFileNames) {
    const std::wstring p = dir.wstring() + L"/\u043f\u0443\u0442\u044c \u00e9.txt";
    ASSERT_TRUE(SaveFileText(p, L"x"));
    std::wstring text;
    ASSERT_TRUE(LoadFileText(p, text));
    EXPECT_EQ(text, L"x");
}

} // namespace

} // namespace qv
