// The plain rules of the spreadsheet output: captions, workbook names, sheet names.
#include <gtest/gtest.h>

#include "db/SheetOutput.h"
#include "foundation/TextCodec.h"

namespace qv {
namespace {

// Checks three string rules of the spreadsheet output with fixed inputs: how a column name becomes
// a caption, how a workbook's extension follows the version number, and what a sheet name may
// hold. The checks share no state.
TEST(SheetOutput, CaptionsAndNames) {
    struct Case {
        const wchar_t* in;
        const wchar_t* caption;
    };
    // An underscore becomes a blank, and a blank goes in where a capital follows a small letter:
    // "FirstName" splits between t and N. "ABCdef" has no such place and stays whole.
    const Case captions[] = {{L"first_name", L"first name"},
                             {L"FirstName", L"First Name"},
                             {L"ORDER_ID", L"ORDER ID"},
                             {L"", L""},
                             {L"abc", L"abc"},
                             {L"a_bC", L"a b C"},
                             {L"ABCdef", L"ABCdef"},
                             {L"_x_", L" x "}};
    for (const Case& c : captions) {
        SCOPED_TRACE(EncodeUtf8(c.in));
        EXPECT_EQ(SplitCaption(c.in), c.caption);
    }
    // From version 12 on the program writes the xlsx kind: an "xls" name follows.
    EXPECT_EQ(WorkbookFileName(L"C:\\r\\report.xls", 16), L"C:\\r\\report.xlsx");
    // The extension is matched in any case and the x is appended, so the typed capitals stay.
    EXPECT_EQ(WorkbookFileName(L"C:\\r\\report.XLS", 12), L"C:\\r\\report.XLSx");
    EXPECT_EQ(WorkbookFileName(L"C:\\r\\report.xls", 11), L"C:\\r\\report.xls");
    // An ".xls" inside a folder name is no extension.
    EXPECT_EQ(WorkbookFileName(L"C:\\r.xls\\report", 16), L"C:\\r.xls\\report");
    EXPECT_EQ(WorkbookFileName(L"C:\\r\\report.xlsx", 16), L"C:\\r\\report.xlsx");
    EXPECT_TRUE(IsValidSheetName(L"orders 2024"));
    // 31 characters is the longest name accepted.
    EXPECT_TRUE(IsValidSheetName(std::wstring(31, L'a')));
    EXPECT_FALSE(IsValidSheetName(std::wstring(32, L'a')));
    EXPECT_FALSE(IsValidSheetName(L""));
    for (const wchar_t* bad : {L"a:b", L"a/b", L"a\\b", L"a?b", L"a*b", L"a[b", L"a]b"})
        EXPECT_FALSE(IsValidSheetName(bad));
}

} // namespace
} // namespace qv
