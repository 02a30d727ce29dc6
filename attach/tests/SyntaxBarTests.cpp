// The indicator bar's rules: marks per distinct place, counts and status, scale and the place
// of each mark, hits and the status texts.
#include "attach/SyntaxBar.h"

#include <gtest/gtest.h>

namespace qv {

namespace {
TExecMessage Msg(int line, int pos, int type) {
    TExecMessage m;
    m.errLine = line;
    m.errPos = pos;
    m.errType = type;
    m.errMsg = L"message";
    return m;
}
} // namespace

TEST(SyntaxBar, MarksCountsAndStatus) {
    struct {
        TExecMsgArr msgs;
        int isTrunc;
        size_t marks;
        int status;
        const wchar_t* hint;
    } cases[] = {
        {{}, 0, 0, ssNoErrors, L"no errors found"},
        {{}, 1, 0, ssUnknown, L"unknown"},
        {{Msg(3, 0, 0), Msg(3, 0, 1), Msg(9, 2, 0)}, 0, 2, ssErrors, L"2 errors and 1 warning found"},
        {{Msg(1, 0, 1), Msg(4, 0, 3)}, 0, 2, ssWarnings, L"2 warnings found"},
        {{Msg(1, 0, 0)}, 0, 1, ssErrors, L"1 error found"},
        {{Msg(1, 0, 0)}, 2, 1, ssUnknown, L"unknown"}, // refactoring results
    };
    for (const auto& c : cases) {
        TSyntaxBarModel m;
        m.OnSynArrChange(c.msgs, c.isTrunc);
        EXPECT_EQ(m.marks.size(), c.marks) << c.hint;
        EXPECT_EQ(m.status, c.status) << c.hint;
        EXPECT_EQ(m.StatusHint(), std::wstring(L"Syntax check status: ") + c.hint);
        EXPECT_EQ(m.isRefactoring, c.isTrunc == 2);
    }
}

TEST(SyntaxBar, ScaleMarkPlacesAndHits) {
    TSyntaxBarModel m;
    TExecMsgArr msgs = {Msg(0, 0, 0), Msg(50, 0, 3), Msg(99, 0, 1)};
    m.OnSynArrChange(msgs, 0);
    m.AdjustScale(215, 100); // (215 - 15) / 100 = 2 pixels a line
    EXPECT_DOUBLE_EQ(m.adjX, 2.0);
    EXPECT_EQ(m.MarkRect(msgs[0], 14, 215), (TRect{2, 15, 12, 18}));
    EXPECT_EQ(m.MarkRect(msgs[1], 14, 215), (TRect{2, 115, 12, 118}));
    EXPECT_EQ(m.MarkRect(msgs[2], 14, 215), (TRect{2, 212, 12, 215})) << "kept inside the bar";
    EXPECT_EQ(m.MarkAt(msgs, {6, 116}, 14, 215), 1);
    EXPECT_EQ(m.MarkAt(msgs, {6, 60}, 14, 215), -1);
    EXPECT_EQ(m.MarkAt(msgs, {0, 116}, 14, 215), -1) << "left of the mark";
    m.AdjustScale(415, 50); // 8 pixels a line: taller marks
    EXPECT_EQ(m.MarkRect(msgs[0], 14, 415).bottom - m.MarkRect(msgs[0], 14, 415).top, 4);
    m.AdjustScale(15, 100);
    EXPECT_EQ(m.adjX, 0.0) << "a bar lower than 16 pixels does not scale";
    m.AdjustScale(200, 0);
    EXPECT_EQ(m.adjX, 0.0);
}

TEST(SyntaxBar, PlaceColoursAndCentring) {
    EXPECT_EQ(SyntaxBarRect({0, 0, 400, 300}, 20), (TRect{386, 20, 400, 300}));
    EXPECT_EQ(SynMarkColors(0).fill, SynMarkColors(4).fill);
    EXPECT_NE(SynMarkColors(0).fill, SynMarkColors(3).fill);
    EXPECT_EQ(SynMarkColors(1).fill, SynMarkColors(2).fill) << "other kinds grey";
    EXPECT_EQ(CentredTopLine(40, 20), 30);
    EXPECT_EQ(CentredTopLine(3, 20), 0);
}

} // namespace qv
