// The export dialog's rules: controls per command, the proposed name, file and folder mode,
// the format's controls, OK's checks and what OK writes into the settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "exec/export/CodePages.h"
#include "exec/export/ExportDialogModel.h"
#include "foundation/CommandTable.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/tests/SeamsGuard.h"

namespace qv {
namespace {

// 31 January 2024, 10:00:00.
constexpr TDateTime kNow = 45322.0 + 10.0 / 24.0;

// Gives each test fresh settings and a fixed clock, so the proposed names can be compared as whole
// strings.
class ExportDialogModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The model stamps the output name with the current time; with this clock the stamp reads
        // "2024-01-31 10-00-00" in each test.
        SysSeams().nowLocal = [] { return kNow; };
        fmt = TExportFormat();
        // Ends with a backslash because the model puts the file name directly behind defDir.
        fmt.defDir = L"C:\\out\\";
        fmt.dateFmt = L"dd-MMM-yyyy";
        fmt.incHeader = true;
        fmt.nullVlaue = L"<null>";
    }
    TSeamsGuard guard_;
    TExportFormat fmt;
};

TEST_F(ExportDialogModelTest, EachCommandShowsItsControlsAndCaption) {
    struct Case {
        int cmd;
        const wchar_t* caption;
        bool fileFormat, dateTime, binary, control, outCode;
        const wchar_t* file;
    };
    // One row for each command. The dateTime column also serves for the format group, since the
    // model shows both under the same condition.
    const Case cases[] = {
        {cmdExportTo, L" Quorvane - Table Data Export", true, true, false, false, false,
         L"C:\\out\\Orders 2024-01-31 10-00-00.csv"},
        {cmdScriptData, L" Quorvane - Script Table Data", false, false, true, true, true,
         L"C:\\out\\Orders 2024-01-31 10-00-00.sql"},
        {cmdScriptDdl, L" Quorvane - Object DDL Export", false, false, false, false, true,
         L"C:\\out\\DDL Orders 2024-01-31 10-00-00.sql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        // A quoted name with a schema, to check that only the last part, without its quotes, gets
        // into the file name.
        const TExportDialogModel m(c.cmd, fmt, L"sales.\"Orders\"", 1);
        const TExportDlgState& s = m.State();
        EXPECT_EQ(s.caption, c.caption);
        EXPECT_EQ(s.showFileFormat, c.fileFormat);
        EXPECT_EQ(s.showDateTime, c.dateTime);
        EXPECT_EQ(s.showFormatGroup, c.dateTime);
        EXPECT_EQ(s.showBinary, c.binary);
        EXPECT_EQ(s.showControl, c.control);
        EXPECT_EQ(s.showOutCode, c.outCode);
        EXPECT_EQ(s.file, c.file);
        EXPECT_EQ(s.counter, L"1 object selected");
        EXPECT_TRUE(s.exportEnabled);
        // With an object already checked the dialog opens on the options page; the next test
        // starts with none and expects page 0.
        EXPECT_EQ(s.page, 1);
        // Scripts start as one file; a table data export in CSV does not.
        EXPECT_EQ(s.saveSingle, c.cmd != cmdExportTo);
    }
}

TEST_F(ExportDialogModelTest, TheCheckedCountSwitchesBetweenFileAndFolder) {
    TExportDialogModel m(cmdExportTo, fmt, L"Orders", 0);
    EXPECT_FALSE(m.State().exportEnabled);
    EXPECT_EQ(m.State().page, 0);
    EXPECT_EQ(m.State().counter, L"0 objects selected");
    // Two objects are enough for a folder, as CSV starts with the single-file box off. The ".csv"
    // is cut from the name.
    m.SetSelCount(2);
    EXPECT_TRUE(m.State().fldMode);
    EXPECT_EQ(m.State().outputLabel, L"Output Folder:");
    EXPECT_EQ(m.State().file, L"C:\\out\\Orders 2024-01-31 10-00-00");
    EXPECT_EQ(m.State().counter, L"2 objects selected");
    m.SetSelCount(3); // still a folder: the name is not cut again
    EXPECT_EQ(m.State().file, L"C:\\out\\Orders 2024-01-31 10-00-00");
    // The cut extension is not remembered; it is made again from the current format.
    m.SetSelCount(1);
    EXPECT_FALSE(m.State().fldMode);
    EXPECT_EQ(m.State().outputLabel, L"Output File:");
    EXPECT_EQ(m.State().file, L"C:\\out\\Orders 2024-01-31 10-00-00.csv");

    // A script with the code pane ticked never goes to a folder, and its output is disabled.
    fmt.outToPane = true;
    // Three objects would allow a folder, but both the code pane and the single-file flag that
    // scripts start with prevent it.
    TExportDialogModel s(cmdScriptData, fmt, L"Orders", 3);
    EXPECT_TRUE(s.State().outCode);
    EXPECT_FALSE(s.State().outputEnabled);
    EXPECT_FALSE(s.State().fldMode);
    s.SetOutCode(false);
    // Clearing the code pane alone is not enough, because saveSingle is still on; only this second
    // call flips the mode and cuts ".sql".
    s.SetSaveSingle(false);
    EXPECT_TRUE(s.State().outputEnabled);
    EXPECT_TRUE(s.State().fldMode);
    EXPECT_EQ(s.State().file, L"C:\\out\\Orders 2024-01-31 10-00-00");
    // Back in file mode a script gets ".sql" again, whatever format the state holds.
    s.SetSaveSingle(true);
    EXPECT_EQ(s.State().file, L"C:\\out\\Orders 2024-01-31 10-00-00.sql");
}

TEST_F(ExportDialogModelTest, TheFormatSetsItsControlsAndTheExtension) {
    struct Case {
        TExportFileFormat f;
        const wchar_t* ext;
        bool sepDel, header, singleEnabled;
    };
    // sepDel stands for the separator and the delimiter, which are enabled together. Only the
    // workbook format lets the user tick the single-file box.
    const Case cases[] = {
        {efCSV, L"csv", true, true, false},   {efTXT, L"txt", false, true, false},
        {efTBL, L"tbl", false, true, false},  {efXLS, L"xls", false, false, true},
        {efXML, L"xml", false, false, false}, {efJSON, L"json", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.ext));
        // A new model for each format, so that each change starts from the proposed ".csv" name
        // with one object.
        TExportDialogModel m(cmdExportTo, fmt, L"Orders", 1);
        m.SetFormat(c.f);
        EXPECT_EQ(m.State().file, std::wstring(L"C:\\out\\Orders 2024-01-31 10-00-00.") + c.ext);
        EXPECT_EQ(m.State().valueSepEnabled, c.sepDel);
        EXPECT_EQ(m.State().valueDelEnabled, c.sepDel);
        EXPECT_EQ(m.State().incHeadersEnabled, c.header);
        EXPECT_EQ(m.State().saveSingleEnabled, c.singleEnabled);
        EXPECT_FALSE(m.State().saveSingle);
    }
    // Typing an extension picks its format, ignoring case; an unknown one changes nothing.
    TExportDialogModel m(cmdExportTo, fmt, L"Orders", 1);
    // The capital letters show that the extension is compared without regard to case.
    m.SetFile(L"C:\\out\\x.JSON");
    EXPECT_EQ(m.State().format, efJSON);
    m.SetFile(L"C:\\out\\x.pdf");
    EXPECT_EQ(m.State().format, efJSON);
    // In folder mode the format leaves the folder's name alone.
    m.SetSelCount(2);
    m.SetFormat(efTBL);
    EXPECT_EQ(m.State().file, L"C:\\out\\x");
}

TEST_F(ExportDialogModelTest, OkIsRefusedWithTheFirstMissingValue) {
    struct Case {
        const char* name;
        std::wstring file, dateFmt, timeFmt;
        bool creatable;
        const wchar_t* error;
        TExportCtl focus;
    };
    // Each row but the last spoils one value and keeps the others valid, so the error can come
    // only from that value. The blank file name shows that spaces alone count as empty.
    const Case cases[] = {
        {"no file", L" ", L"d", L"t", true, L"Enter the file name!", ectFile},
        {"file cannot be made", L"C:\\no\\x.csv", L"d", L"t", false, L"Cannot create output file \"C:\\no\\x.csv\"",
         ectFile},
        {"no date format", L"C:\\out\\x.csv", L"", L"t", true, L"Enter the date format!", ectDateFormat},
        {"no time format", L"C:\\out\\x.csv", L"d", L"", true, L"Enter the time format!", ectTimeFormat},
        {"all there", L"C:\\out\\x.csv", L"d", L"t", true, L"", ectNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExportDialogModel m(cmdExportTo, fmt, L"Orders", 1);
        m.SetFile(c.file);
        m.SetTexts(c.dateFmt, c.timeFmt, L",", L"\"", L"");
        // The plus sign turns each lambda into a plain function pointer. Both branches then have
        // the same type, and it is the one CheckClose takes.
        const auto err = m.CheckClose(c.creatable ? +[](const std::wstring&) { return true; }
                                                  : +[](const std::wstring&) { return false; });
        EXPECT_EQ(err.text, c.error);
        EXPECT_EQ(err.focus, c.focus);
    }
    // With the code pane nothing about the file is asked.
    fmt.outToPane = true;
    // A DDL script has no date or time to check either, so an empty name and a test that refuses
    // each file still raise no error.
    TExportDialogModel pane(cmdScriptDdl, fmt, L"Orders", 1);
    pane.SetFile(L"");
    EXPECT_TRUE(pane.CheckClose(+[](const std::wstring&) { return false; }).text.empty());
}

TEST_F(ExportDialogModelTest, OkWritesTheCommandsFieldsIntoTheSettings) {
    // Two objects and CSV start the model in folder mode, so the name has already lost its
    // extension and SetFormat below does not add one.
    TExportDialogModel m(cmdExportTo, fmt, L"Orders", 2);
    // The capital "\N" must still become a line feed, and the empty delimiter must be stored as 0.
    m.SetTexts(L"yyyy-MM-dd", L"HH:mm:ss.FFF", L"\\N", L"", L"-");
    m.SetFormat(efTXT);
    m.SetCodePage(65001);
    m.SetSaveLog(true);
    TExportFormat out = fmt;
    const std::wstring path = m.Apply(out, 2);
    EXPECT_EQ(path, L"C:\\out\\Orders 2024-01-31 10-00-00");
    // The output is a folder here, so the folder that holds it is remembered, not the output
    // folder itself.
    EXPECT_EQ(out.defDir, L"C:\\out\\");
    EXPECT_EQ(out.valueSep, L'\n');
    EXPECT_EQ(out.valueDel, 0);
    // FFF begins at the tenth character of "HH:mm:ss.FFF", and the capitals are accepted.
    EXPECT_EQ(out.timeFFF, 10);
    EXPECT_EQ(out.nullVlaue, L"-");
    EXPECT_EQ(out.outputFmt, efTXT);
    EXPECT_EQ(out.codePage, 65001u);
    EXPECT_TRUE(out.saveLog);
    EXPECT_FALSE(out.singleFile);

    // A data script: binary, batches and the destination; a bad batch count gives 0.
    TExportDialogModel s(cmdScriptData, fmt, L"Orders", 1);
    s.SetFlags(false, true, true, true);
    // Digits followed by a letter must not be read as 5; the batch count becomes 0.
    s.SetBatchRows(L"5x");
    s.SetDestDb(int(dbMySql));
    TExportFormat so = fmt;
    s.Apply(so, 1);
    EXPECT_TRUE(so.binAsHex);
    EXPECT_TRUE(so.insertBatchDel);
    EXPECT_TRUE(so.addProgress);
    EXPECT_EQ(so.batchRows, 0);
    EXPECT_EQ(so.dstDBType, dbMySql);
    // One object gives a single file.
    EXPECT_TRUE(so.singleFile);

    // The code pane: no name, and the folder stays.
    fmt.outToPane = true;
    TExportDialogModel p(cmdScriptData, fmt, L"Orders", 1);
    TExportFormat po = fmt;
    // Differs from the folder the model was built with, so a write to defDir would show.
    po.defDir = L"D:\\kept\\";
    EXPECT_EQ(p.Apply(po, 3), L"");
    EXPECT_EQ(po.defDir, L"D:\\kept\\");
    // True although three objects are passed, since the code pane takes them all as one text.
    EXPECT_TRUE(po.singleFile);
}

// The test of OK never empties a file that is there, nor leaves one behind that was not.
TEST(ExportFileCreatable, KeepsWhatIsThereAndLeavesNothingNew) {
    namespace fs = std::filesystem;
    // The random number keeps the folders of separate runs apart; the whole folder is removed at
    // the end.
    const fs::path dir = fs::temp_directory_path() / ("qv_creatable_" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    const fs::path old = dir / "old.csv";
    {
        std::FILE* f = OpenFileW(old.wstring(), "wb");
        // Ends the test when the file cannot be opened, so the lines below do not write through a
        // null pointer.
        ASSERT_NE(f, nullptr);
        std::fputs("kept", f);
        std::fclose(f);
    }
    EXPECT_TRUE(ExportFileCreatable(old.wstring()));
    // Still the 4 bytes of "kept": opening for appending did not empty the file.
    EXPECT_EQ(fs::file_size(old), 4u);
    EXPECT_TRUE(ExportFileCreatable((dir / "new.csv").wstring()));
    EXPECT_FALSE(fs::exists(dir / "new.csv"));
    // Opening a file can create the file but not its folder, so a missing folder makes the test
    // fail.
    EXPECT_FALSE(ExportFileCreatable((dir / "missing" / "x.csv").wstring()));
    fs::remove_all(dir);
}

TEST(ExportSeparators, TextsAndCharacters) {
    struct Case {
        const wchar_t* text;
        wchar_t c;
    };
    // Covers both letter cases of the escapes, a text of two characters of which only the first
    // counts, and the empty box.
    const Case cases[] = {{L"\\n", L'\n'}, {L"\\N", L'\n'}, {L"\\t", L'\t'}, {L"\\T", L'\t'},
                          {L";;", L';'},   {L"", 0},        {L"|", L'|'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        EXPECT_EQ(ExportSeparatorOf(c.text), c.c);
    }
    EXPECT_EQ(ExportSeparatorText(L'\n'), L"\\n");
    EXPECT_EQ(ExportSeparatorText(L'\t'), L"\\t");
    // Together with the empty text above this shows that "no separator" survives the way into the
    // box and back.
    EXPECT_EQ(ExportSeparatorText(0), L"");
}

TEST(CodePageList, DefaultThenUnicodeThenTheSystemsOrder) {
    // The source is shared by the whole program, so it is kept here and put back before the last
    // check.
    const TCodePageSource saved = CodePageSource();
    CodePageSource() = [](std::vector<TCodePageItem>& p) {
        // Out of order and with 1252 twice: 1200 and 65001 must move up, 1252 and 1251 keep their
        // order, and the entry "again" must vanish. With "Default" that makes 5 entries.
        p = {{1252, L"Western"}, {65001, L"UTF-8"}, {1251, L"Cyrillic"}, {1200, L"Unicode"}, {1252, L"again"}};
        return true;
    };
    const auto list = CodePageList();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].text, L"Default");
    EXPECT_EQ(list[0].cp, 0u);
    EXPECT_EQ(list[1].cp, 1200u);
    EXPECT_EQ(list[2].cp, 65001u);
    EXPECT_EQ(list[3].cp, 1252u);
    EXPECT_EQ(list[4].cp, 1251u);
    EXPECT_EQ(CodePageIndex(list, 1251), 4);
    // A page that is not in the list selects position 0, "Default".
    EXPECT_EQ(CodePageIndex(list, 437), 0);
    // Without the service only "Default" is offered.
    CodePageSource() = [](std::vector<TCodePageItem>&) { return false; };
    EXPECT_EQ(CodePageList().size(), 1u);
    CodePageSource() = saved;
    // With the saved source back, the list is long again; the portable source alone gives 21 pages
    // plus "Default".
    EXPECT_GT(CodePageList().size(), 10u);
}

} // namespace
} // namespace qv
