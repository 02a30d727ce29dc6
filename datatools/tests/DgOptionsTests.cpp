// The options frame's mapping between a project and its controls.
#include <gtest/gtest.h>

#include "datatools/DgOptions.h"

namespace qv {

TEST(DgOptions, ClearedBoxesReadBackAsZeroWhateverTheListsShow) {
    TdgProject p;
    p.errProcType = 0;
    p.commitRows = 0;
    TDgOptionsView v = OptionsViewOf(p);
    EXPECT_FALSE(v.stopProc);
    EXPECT_EQ(v.errStop, 0);
    EXPECT_FALSE(v.ErrStopEnabled());
    v.errStop = 2; // the list changed, the box stays cleared
    v.batchRows = L"500";
    ApplyOptionsView(v, p);
    EXPECT_EQ(p.errProcType, 0);
    EXPECT_EQ(p.commitRows, 0);
    v.stopProc = v.commit = true;
    ApplyOptionsView(v, p);
    EXPECT_EQ(p.errProcType, 3);
    EXPECT_EQ(p.commitRows, 500);
    EXPECT_EQ(OptionsViewOf(p).errStop, 2);
}

TEST(DgOptions, TextsThatAreNoNumbersGiveZero) {
    TdgProject p;
    TDgOptionsView v = OptionsViewOf(p);
    v.commit = true;
    v.batchRows = L"1k";
    v.sqlSize = L"ten";
    ApplyOptionsView(v, p);
    EXPECT_EQ(p.commitRows, 0);
    EXPECT_EQ(p.maxSQLSize, 0);
    v.sqlSize = L" 2048 ";
    ApplyOptionsView(v, p);
    EXPECT_EQ(p.maxSQLSize, 2048);
}

TEST(DgOptions, ALogPathJoinsTheListOnce) {
    std::vector<std::wstring> list{L"a.log"};
    AddLogFileChoice(list, L"b.log");
    AddLogFileChoice(list, L"b.log");
    AddLogFileChoice(list, L"");
    EXPECT_EQ(list, (std::vector<std::wstring>{L"b.log", L"a.log"}));
}

} // namespace qv
