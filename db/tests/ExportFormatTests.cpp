#include <gtest/gtest.h>

#include "db/ExportFormat.h"

namespace qv {
namespace {

TEST(ExportFormatTextTest, NoTextGivesTheKindsDefaults) {
    const TExportFormat ora = ExportFormatFromText(L"", dbOracle);
    EXPECT_EQ(ora.dateFmt, L"dd-MMM-yyyy");
    EXPECT_EQ(ora.timeFmt, L"HH:mm:ss");
    EXPECT_FALSE(ora.binAsHex);
    EXPECT_EQ(ora.batchRows, 1000);
    EXPECT_TRUE(ora.saveLog);
    EXPECT_EQ(ora.valueSep, L',');
    EXPECT_EQ(ora.valueDel, L'"');
    EXPECT_FALSE(ora.incHeader);
    EXPECT_FALSE(ora.outToPane);
    EXPECT_EQ(ora.outputFmt, efCSV);
    const TExportFormat ms = ExportFormatFromText(L"", dbSqlServer);
    EXPECT_EQ(ms.dateFmt, L"yyyy-MM-dd");
    EXPECT_TRUE(ms.binAsHex);
}

TEST(ExportFormatTextTest, ReadsEachLineByItsRule) {
    // One line only: every missing line reads as empty, so the pane and header flags are on.
    const TExportFormat one = ExportFormatFromText(L"yyyy-MM-dd", dbOracle);
    EXPECT_EQ(one.dateFmt, L"yyyy-MM-dd");
    EXPECT_TRUE(one.outToPane);
    EXPECT_TRUE(one.incHeader);
    EXPECT_EQ(one.valueSep, L',');
    EXPECT_EQ(one.valueDel, L'"'); // the quote comes only with the default comma
    const TExportFormat f =
        ExportFormatFromText(L"d\nt\n\n\nN\nY\ny\nabc\nN\nC:\\out\\\nN\n;\n\nN\n<null>\n7", dbMySql);
    EXPECT_FALSE(f.binAsHex);
    EXPECT_TRUE(f.insertBatchDel);
    EXPECT_FALSE(f.addProgress); // "y" is not "Y"
    EXPECT_EQ(f.batchRows, 1000);
    EXPECT_FALSE(f.saveLog);
    EXPECT_EQ(f.defDir, L"C:\\out\\");
    EXPECT_EQ(f.valueSep, L';');
    EXPECT_EQ(f.valueDel, 0); // a set separator leaves an empty delimiter empty: no quoting
    EXPECT_FALSE(f.incHeader);
    EXPECT_EQ(f.nullVlaue, L"<null>");
    EXPECT_EQ(f.outputFmt, efCSV); // 7 is no format
    EXPECT_EQ(ExportFormatFromText(L"\n\n\n\n\n\n\n250\n\n\n\n\n\n\n\n5", dbMySql).outputFmt, efJSON);
    EXPECT_EQ(ExportFormatFromText(L"\n\n\n\n\n\n\n250", dbMySql).batchRows, 250);
}

TEST(ExportFormatTextTest, LineFeedSeparatorAndEmptyDelimiterSurviveASaveAndReload) {
    TExportFormat f = ExportFormatFromText(L"", dbPostgre);
    f.valueSep = L'\n';
    f.valueDel = 0;
    f.nullVlaue = L"NULL";
    f.batchRows = 500;
    f.outputFmt = efTBL;
    f.incHeader = true;
    const std::wstring text = ExportFormatToText(f);
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 15);
    const TExportFormat back = ExportFormatFromText(text, dbPostgre);
    EXPECT_EQ(back.valueSep, L'\n');
    EXPECT_EQ(back.valueDel, 0);
    EXPECT_EQ(back.nullVlaue, L"NULL");
    EXPECT_EQ(back.batchRows, 500);
    EXPECT_EQ(back.outputFmt, efTBL);
    EXPECT_TRUE(back.incHeader);
    EXPECT_EQ(back.dateFmt, f.dateFmt);
}

TEST(ExportFormatTextTest, TheDialogsOwnLinesStillRead) {
    // What the export dialog keeps in exportFmt today: its values, the rest from the defaults.
    TExportFormat dlg;
    dlg.outputFmt = efTXT;
    dlg.delimiter = L";";
    dlg.saveLog = true;
    const TExportFormat f = ExportFormatFromText(SaveExportFormat(dlg), dbOracle);
    EXPECT_EQ(f.outputFmt, efTXT);
    EXPECT_EQ(f.valueSep, L';');
    EXPECT_EQ(f.dateFmt, L"dd-MMM-yyyy");
    EXPECT_EQ(f.batchRows, 1000);
}

} // namespace
} // namespace qv
