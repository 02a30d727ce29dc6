// The export writer: bytes per code page with their marks, roll-back, and reading back.
#include "db/ExportWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/SysSeams.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace {

// The path carries the running test's name, so tests of this fixture do not overwrite each other's
// output. Writers are locals of the test body, so they are destroyed before TearDown removes the
// file.
class ExportWriterFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("qv_expw_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    }
    void TearDown() override {
        // With an error code the removal does not throw, and a test that never commits has no file
        // to remove.
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    std::wstring Name() const { return path_.wstring(); }
    std::string Bytes() const { return ReadFileBytes(path_); }
    std::filesystem::path path_;
};

} // namespace

TEST_F(ExportWriterFile, EachCodePageWritesItsMarkAndEncoding) {
    struct Case {
        int cp;
        const wchar_t* text;
        std::string bytes;
    };
    // The UTF-16 cases hold NUL bytes, so their length is given: 2 bytes of mark plus 2 units of 2
    // bytes make 6. The first literal is split after the mark because "a" is a hex digit and would
    // be read into the \xFE escape.
    const Case cases[] = {
        {1200, L"ab",
         std::string("\xFF\xFE"
                     "a\0b\0",
                     6)},
        {1201, L"ab", std::string("\xFE\xFF\0a\0b", 6)},
        {65001, L"\u00e9", "\xEF\xBB\xBF\xC3\xA9"},
        {20127, L"ab", "ab"}, // another code page: no mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        std::wstring text = c.text;
        {
            PExportWriter w = MakeExportWriter(Name(), c.cp);
            w->WriteWideStr(text);
            // Reading back leaves out the mark, although it is already in the stream.
            EXPECT_EQ(w->GetText(), c.text);
            w->WriteWideStr(L""); // writing goes on after a read
            w->Commit();
        }
        EXPECT_EQ(text, c.text); // the big-endian swap leaves the caller's text alone
        // Compared after the inner block, once the writer has committed and is gone.
        EXPECT_EQ(Bytes(), c.bytes);
    }
}

TEST_F(ExportWriterFile, Utf8TextReadsBackInTheSystemCodePage) {
    PExportWriter w = MakeExportWriter(Name(), 65001);
    w->WriteWideStr(L"\u00e9");
    // The expected bytes come from the same conversion seam, because what the system code page
    // makes of this letter differs between machines. Nothing is committed: reading back works on
    // the unfinished stream.
    EXPECT_EQ(w->GetAnsiText(), SysSeams().wideToAnsi(L"\u00e9"));
    EXPECT_TRUE(w->IsUnicode());
}

TEST(ExportWriter, EightBitStringsPassOrConvertByCodePage) {
    const std::string ansi = SysSeams().wideToAnsi(L"\u00e9x");
    // An empty name gives a stream in memory. With code page 0 the 8-bit bytes pass through
    // unchanged.
    PExportWriter plain = MakeExportWriter(L"", 0);
    plain->WriteStr(ansi);
    plain->WriteBuf(ansi.data(), ansi.size());
    EXPECT_EQ(plain->GetAnsiText(), ansi + ansi);
    EXPECT_FALSE(plain->IsUnicode());

    // Here both 8-bit calls widen their input from the system code page to UTF-16, and GetAnsiText
    // converts it back.
    PExportWriter wide = MakeExportWriter(L"", 1200);
    wide->WriteStr(ansi);
    wide->WriteBuf(ansi.data(), ansi.size());
    EXPECT_EQ(wide->GetText(), L"\u00e9x\u00e9x");
    EXPECT_EQ(wide->GetAnsiText(), ansi + ansi);
}

TEST(ExportWriter, MemoryWriterHasNoMarkAndGivesBackExactlyWhatWasWritten) {
    auto w = std::make_shared<TExportWriter>(L"", 1200);
    EXPECT_EQ(w->MarkSize(), 0);
    EXPECT_EQ(w->GetText(), L"");
    // The count passed below is in UTF-16 units, so the pair counts as two of the four. It reads
    // back as one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    const char16_t units[] = {u'a', 0xD83D, 0xDE00, u'\n'}; // a surrogate pair stays whole
    w->WriteWideBuf(units, 4);
    w->WriteWideBuf(L"z\0y", 3); // an embedded NUL is a unit like any other
    // A count of zero or less writes nothing, so "y" is still the last character in the next
    // check. The expected text adds its NUL separately, since a string built from a plain literal
    // would end there.
    w->NewLine(0);
    w->NewLine(-1);
    EXPECT_EQ(w->GetText(), std::wstring(L"a\U0001F600\nz") + L'\0' + L"y");
    // Each new line is CR LF, so three of them are the last 6 characters.
    w->NewLine(3);
    const std::wstring t = w->GetText();
    EXPECT_EQ(t.substr(t.size() - 6), L"\r\n\r\n\r\n");
}

TEST_F(ExportWriterFile, RestoreSizeDropsWhatCameAfterSaveSizeAndKeepsTheMark) {
    {
        PExportWriter w = MakeExportWriter(Name(), 1200);
        // Without a SaveSize the size to return to is the one just after the mark, not zero.
        w->RestoreSize(); // right after Open: the mark stays
        w->WriteWideStr(L"keep");
        w->SaveSize();
        w->WriteStr(std::string(100, 'x'));
        w->RestoreSize();
        w->WriteWideStr(L"!");
        EXPECT_EQ(w->GetText(), L"keep!");
        w->Commit();
    }
    // 12 bytes: the 2 of the mark and five units of 2. The 100 letters written between the save
    // and the restore are gone, and "!" follows "keep" directly.
    EXPECT_EQ(Bytes(), std::string("\xFF\xFE"
                                   "k\0e\0e\0p\0!\0",
                                   12));

    PExportWriter m = MakeExportWriter(L"", 0);
    m->WriteStr("abc");
    m->SaveSize();
    m->WriteStr("defg");
    m->RestoreSize();
    EXPECT_EQ(m->GetAnsiText(), "abc");
}

TEST_F(ExportWriterFile, ReopeningStartsEachFileWithItsOwnMark) {
    const std::wstring second = Name() + L".2";
    {
        PExportWriter w = MakeExportWriter(Name(), 65001);
        w->WriteWideStr(L"one");
        w->Commit();
        // Open reuses the writer for a new stream. The commit has to come first, because Open
        // drops what was not committed.
        w->Open(second);
        w->WriteWideStr(L"two");
        EXPECT_EQ(w->GetText(), L"two");
        w->Commit();
    }
    EXPECT_EQ(Bytes(), "\xEF\xBB\xBFone");
    EXPECT_EQ(ReadFileBytes(second), "\xEF\xBB\xBFtwo");
    // TearDown removes only path_, so the second file is removed here.
    std::filesystem::remove(second);
}

TEST_F(ExportWriterFile, AFileHoldingOnlyTheMarkReadsAsEmpty) {
    PExportWriter w = MakeExportWriter(Name(), 1200);
    EXPECT_EQ(w->GetText(), L"");
    EXPECT_EQ(w->GetAnsiText(), "");
    w->WriteWideStr(L"a");
    EXPECT_EQ(w->GetText(), L"a");
}

TEST_F(ExportWriterFile, AnExportNotCommittedLeavesTheEarlierFileAsItWas) {
    {
        PExportWriter w = MakeExportWriter(Name(), 65001);
        w->WriteWideStr(L"earlier export");
        w->Commit();
    }
    {
        PExportWriter w = MakeExportWriter(Name(), 65001); // fails half way: never committed
        w->WriteWideStr(L"half");
        EXPECT_EQ(Bytes(),
                  "\xEF\xBB\xBF"
                  "earlier export")
            << "the file is untouched while the new one is written";
    }
    EXPECT_EQ(Bytes(),
              "\xEF\xBB\xBF"
              "earlier export");
    // The second way to abandon an export: the writer lives on but moves to another stream.
    PExportWriter w = MakeExportWriter(Name(), 65001);
    w->WriteWideStr(L"x");
    w->Open(L""); // dropped for another stream: not committed either
    EXPECT_EQ(Bytes(),
              "\xEF\xBB\xBF"
              "earlier export");
    w->Commit(); // a memory stream: nothing to put in place
    // Looks through the folder for names that hold the target's file name followed by a dot; the
    // target itself has no such dot and does not match.
    for (const auto& e : std::filesystem::directory_iterator(path_.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(path_.filename().string() + "."), std::string::npos)
            << "a temporary file was left: " << e.path();
}

TEST_F(ExportWriterFile, ACharacterTheCodePageLacksStopsTheExport) {
    {
        PExportWriter w = MakeExportWriter(Name(), 0);
        w->WriteWideStr(L"kept");
        w->Commit();
    }
    // 1252 has the euro and no Cyrillic; 28591 has neither.
    struct Case {
        int cp;
        const wchar_t* text;
    };
    for (const Case& c : {Case{1252, L"name \u0416"}, Case{28591, L"\u20ac 5"}}) {
        SCOPED_TRACE(c.cp);
        PExportWriter w = MakeExportWriter(Name(), c.cp);
        w->WriteWideStr(L"a,");
        try {
            w->WriteWideStr(c.text);
            ADD_FAILURE() << "written with a stand-in";
        } catch (const EExportFileError& e) {
            EXPECT_NE(std::string(e.what()).find("code page " + std::to_string(c.cp)), std::string::npos) << e.what();
        }
        EXPECT_EQ(w->GetText(), L"a,") << "nothing of the refused text was written";
    }
    // The writers in the loop were never committed, so the file still holds the first export.
    EXPECT_EQ(Bytes(), "kept");
    PExportWriter w = MakeExportWriter(Name(), 1252);
    w->WriteWideStr(L"\u20ac");
    w->Commit();
    // The euro is the single byte 0x80 in 1252, and no mark precedes it.
    EXPECT_EQ(Bytes(), "\x80");
}

TEST_F(ExportWriterFile, AReadOnlyFileIsRefusedAndKept) {
    {
        PExportWriter w = MakeExportWriter(Name(), 0);
        w->WriteWideStr(L"protected");
        w->Commit();
    }
    namespace fs = std::filesystem;
    // All three write bits go, so the file is read-only for everyone.
    fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    try {
        // The refusal comes when the writer is made, before any text is written, rather than at
        // the commit.
        MakeExportWriter(Name(), 0);
        ADD_FAILURE() << "a read-only file was opened for the export";
    } catch (const EExportFileError& e) {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
    // Write permission returns before TearDown, since a read-only file cannot be deleted on every
    // platform.
    fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Bytes(), "protected");
}

TEST(ExportWriter, UncreatableFileThrowsAndLeavesNoStream) {
    // The parent folders are missing, so the file cannot be created.
    const std::wstring bad = (std::filesystem::temp_directory_path() / "qv_no_such_dir" / "x" / "f.txt").wstring();
    EXPECT_THROW(MakeExportWriter(bad, 1200), EExportFileError);
    PExportWriter w = MakeExportWriter(L"", 1200);
    // The failed Open also gives up the memory stream the writer had, so the next write throws
    // instead of landing in the old stream.
    EXPECT_THROW(w->Open(bad), EExportFileError);
    EXPECT_THROW(w->WriteWideStr(L"x"), EExportFileError);
}

} // namespace qv
