// The export settings text: defaults of each kind, each line's reading rule, what a bad or an
// old text gives (and says), and the round trip of every value the dialog can produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "db/ExportFormat.h"
#include "foundation/MySysUtils.h"
#include "foundation/tests/SeamsGuard.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A documents folder of its own and an existing export folder.
class ExportFormatText : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_expfmt_" + std::to_string(std::random_device()()));
        fs::create_directories(dir_ / "out");
        docs_ = dir_.wstring();
        SysSeams().documentsDir = [] { return docs_; };
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Folders end with the system's separator, as the dialog leaves them.
    static std::wstring Sep() { return std::wstring(1, wchar_t(fs::path::preferred_separator)); }
    std::wstring Out() const { return (dir_ / "out").wstring() + Sep(); }
    std::wstring Docs() const { return docs_ + Sep(); }

    TSeamsGuard guard_;
    fs::path dir_;
    static inline std::wstring docs_;
};

TEST_F(ExportFormatText, NoTextGivesTheKindsDefaults) {
    const TExportFormat ora = ExportFormatFromText(L"", dbOracle);
    EXPECT_EQ(ora.dateFmt, L"dd-MMM-yyyy");
    EXPECT_EQ(ora.timeFmt, L"HH:mm:ss");
    EXPECT_FALSE(ora.binAsHex);
    EXPECT_EQ(ora.batchRows, 1000);
    EXPECT_TRUE(ora.saveLog);
    EXPECT_EQ(ora.defDir, Docs());
    EXPECT_EQ(ora.valueSep, L',');
    EXPECT_EQ(ora.valueDel, L'"');
    EXPECT_FALSE(ora.incHeader);
    EXPECT_FALSE(ora.outToPane);
    EXPECT_EQ(ora.outputFmt, efCSV);
    EXPECT_EQ(ora.dstDBType, dbOracle);
    const TExportFormat ms = ExportFormatFromText(L"", dbSqlServer);
    EXPECT_EQ(ms.dateFmt, L"yyyy-MM-dd");
    EXPECT_TRUE(ms.binAsHex);
}

TEST_F(ExportFormatText, ReadsEachLineByItsRule) {
    // One line only: every missing line reads as empty, so the pane and header flags are on.
    const TExportFormat one = ExportFormatFromText(L"yyyy-MM-dd", dbOracle);
    EXPECT_EQ(one.dateFmt, L"yyyy-MM-dd");
    EXPECT_TRUE(one.outToPane);
    EXPECT_TRUE(one.incHeader);
    EXPECT_EQ(one.valueSep, L',');
    EXPECT_EQ(one.valueDel, L'"'); // the quote comes only with the default comma
    const TExportFormat f =
        ExportFormatFromText(L"d\nt\n\n\nN\nY\ny\nabc\nN\n" + Out() + L"\nN\n;\n\nN\n<null>\n7", dbMySql);
    EXPECT_FALSE(f.binAsHex);
    EXPECT_TRUE(f.insertBatchDel);
    EXPECT_FALSE(f.addProgress); // "y" is not "Y"
    EXPECT_EQ(f.batchRows, 1000);
    EXPECT_FALSE(f.saveLog);
    EXPECT_EQ(f.defDir, Out());
    EXPECT_EQ(f.valueSep, L';');
    EXPECT_EQ(f.valueDel, 0); // a set separator leaves an empty delimiter empty: no quoting
    EXPECT_FALSE(f.incHeader);
    EXPECT_EQ(f.nullVlaue, L"<null>");
    EXPECT_EQ(f.outputFmt, efCSV); // 7 is no format
    EXPECT_EQ(ExportFormatFromText(L"\n\n\n\n\n\n\n250\n\n\n\n\n\n\n\n5", dbMySql).outputFmt, efJSON);
    EXPECT_EQ(ExportFormatFromText(L"\n\n\n\n\n\n\n250", dbMySql).batchRows, 250);
    // Line 5 empty keeps the kind's default; set, it is on exactly for "Y".
    EXPECT_TRUE(ExportFormatFromText(L"\n\n\n\n", dbMySql).binAsHex);
    EXPECT_FALSE(ExportFormatFromText(L"\n\n\n\nN", dbMySql).binAsHex);
    EXPECT_TRUE(ExportFormatFromText(L"\n\n\n\nY", dbOracle).binAsHex);
}

// A bad line is read by its rule, the rest of the text stays in place, and the reader names it.
TEST_F(ExportFormatText, BadLinesAreNamedAndLoseNothingElse) {
    struct Case {
        const char* name;
        std::wstring text;
        const wchar_t* problem; // the start of the one expected problem
    };
    const std::wstring rest = L"\nN\n;\n\nY\nNULL\n2";
    const Case cases[] = {
        {"row count of letters", L"d\nt\n\n\nN\nN\nN\nmany\nY\n" + Out() + rest, L"line 8: \"many\" is no row count"},
        {"negative row count", L"d\nt\n\n\nN\nN\nN\n-5\nY\n" + Out() + rest, L"line 8: \"-5\" is no row count"},
        {"lower-case flag", L"d\nt\n\n\nN\nN\ny\n10\nY\n" + Out() + rest, L"line 7: \"y\" is not Y or N; read as N"},
        {"folder that is gone", L"d\nt\n\n\nN\nN\nN\n10\nY\nC:\\gone\\nowhere\\" + rest,
         L"the export folder \"C:\\gone\\nowhere\\\" does not exist"},
        {"format 9", L"d\nt\n\n\nN\nN\nN\n10\nY\n" + Out() + L"\nN\n;\n\nY\nNULL\n9",
         L"line 16: \"9\" is no output format"},
        {"long separator", L"d\nt\n\n\nN\nN\nN\n10\nY\n" + Out() + L"\nN\n;;\n\nY\nNULL\n2",
         L"line 12: the separator \";;\" has several characters"},
        {"seventeen lines", L"d\nt\n\n\nN\nN\nN\n10\nY\n" + Out() + rest + L"\nextra", L"line 17: the text has more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> problems;
        const TExportFormat f = ExportFormatFromText(c.text, dbPostgre, &problems);
        ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : EncodeUtf8(problems[0]));
        EXPECT_TRUE(StartsText(c.problem, problems[0])) << EncodeUtf8(problems[0]);
        // The lines around the bad one are read as they stand.
        EXPECT_EQ(f.dateFmt, L"d");
        EXPECT_EQ(f.valueSep, L';');
        EXPECT_EQ(f.nullVlaue, L"NULL");
        EXPECT_TRUE(f.incHeader);
        EXPECT_FALSE(f.outToPane);
    }
    // The folder that no longer exists becomes the documents folder.
    EXPECT_EQ(ExportFormatFromText(L"\n\n\n\n\n\n\n\n\nC:\\gone\\", dbPostgre).defDir, Docs());
    std::vector<std::wstring> none;
    ExportFormatFromText(ExportFormatToText(ExportFormatFromText(L"", dbPostgre)), dbPostgre, &none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ExportFormatText, EveryDialogValueSurvivesASaveAndReload) {
    struct Case {
        const char* name;
        wchar_t sep, del;
    };
    const Case cases[] = {
        {"line feed separator, no delimiter", L'\n', 0},
        {"tab and quote", L'\t', L'"'},
        {"bar and bracket", L'|', L'['},
        {"backslash, no delimiter", L'\\', 0},
        {"comma, no delimiter", L',', 0},
        {"semicolon and line feed", L';', L'\n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExportFormat f = ExportFormatFromText(L"", dbPostgre);
        f.valueSep = c.sep;
        f.valueDel = c.del;
        f.nullVlaue = L"(null)";
        f.batchRows = 500;
        f.outputFmt = efTBL;
        f.incHeader = true;
        f.outToPane = false;
        f.insertBatchDel = true;
        f.defDir = Out();
        f.timeFmt = L"HH:mm:ss.fff";
        const std::wstring text = ExportFormatToText(f);
        EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 15);
        EXPECT_NE(text.back(), L'\n');
        std::vector<std::wstring> problems;
        const TExportFormat back = ExportFormatFromText(text, dbPostgre, &problems);
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(back.valueSep, c.sep);
        EXPECT_EQ(back.valueDel, c.del);
        EXPECT_EQ(back.nullVlaue, L"(null)");
        EXPECT_EQ(back.batchRows, 500);
        EXPECT_EQ(back.outputFmt, efTBL);
        EXPECT_TRUE(back.incHeader);
        EXPECT_FALSE(back.outToPane);
        EXPECT_TRUE(back.insertBatchDel);
        EXPECT_EQ(back.defDir, Out());
        EXPECT_EQ(back.dateFmt, f.dateFmt);
        EXPECT_EQ(back.timeFmt, L"HH:mm:ss.fff");
        EXPECT_EQ(ExportFormatToText(back), text);
    }
    // No separator stands for the comma; it is stored as one, so an empty delimiter stays empty.
    TExportFormat f = ExportFormatFromText(L"", dbPostgre);
    f.valueSep = 0;
    f.valueDel = 0;
    const TExportFormat back = ExportFormatFromText(ExportFormatToText(f), dbPostgre);
    EXPECT_EQ(back.valueSep, L',');
    EXPECT_EQ(back.valueDel, 0);
    // A line break inside a free text cannot shift the lines after it.
    f.nullVlaue = L"a\nb";
    EXPECT_EQ(ExportFormatFromText(ExportFormatToText(f), dbPostgre).nullVlaue, L"a b");
}

TEST_F(ExportFormatText, TheDialogsOlderLinesStillRead) {
    std::vector<std::wstring> problems;
    const TExportFormat f = ExportFormatFromText(
        L"OutputFmt=TXT\r\nSingleFile=0\r\nOutToPane=1\r\nSaveLog=0\r\nDelimiter=\\t\r\n", dbOracle, &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(f.outputFmt, efTXT);
    EXPECT_FALSE(f.singleFile);
    EXPECT_TRUE(f.outToPane);
    EXPECT_FALSE(f.saveLog);
    EXPECT_EQ(f.valueSep, L'\t');
    EXPECT_EQ(f.valueDel, 0);
    EXPECT_EQ(f.dateFmt, L"dd-MMM-yyyy");
    EXPECT_EQ(f.batchRows, 1000);
    const TExportFormat bad = ExportFormatFromText(L"OutputFmt=PDF\r\nSingleFile=yes\nnoise\r\nDelimiter=\r\nSaveLog=1",
                                                   dbPostgre, &problems);
    EXPECT_EQ(bad.outputFmt, efCSV);
    EXPECT_TRUE(bad.singleFile);
    EXPECT_TRUE(bad.saveLog);
    EXPECT_EQ(bad.valueSep, L',');
    EXPECT_EQ(problems.size(), 3u); // the format, the flag and the line without "="
}

TEST(ExportFormatHelpers, ExtensionsAndTheFractionOfTheTimePattern) {
    EXPECT_STREQ(ExportFileExt(efTBL), L"tbl");
    EXPECT_STREQ(ExportFileExt(efJSON), L"json");
    EXPECT_EQ(TimeFFFOf(L"HH:mm:ss.fff"), 10);
    EXPECT_EQ(TimeFFFOf(L"HH:mm:ss.FFF"), 10);
    EXPECT_EQ(TimeFFFOf(L"HH:mm:ss"), 0);
}

} // namespace
} // namespace qv
