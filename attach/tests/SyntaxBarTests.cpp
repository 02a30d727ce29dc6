// The indicator bar's rules: marks per distinct place, counts and status, scale and the place
// of each mark, hits and the status texts.
#include "attach/SyntaxBar.h"

#include "foundation/CommandTable.h"

#include <gtest/gtest.h>

namespace qv {

namespace {
// Every message has the same text, so the tests tell them apart by place and type. In the status
// cases type 0 counts as an error, types 1 and 3 as warnings.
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
        // With 1 an empty list reads as unknown instead of free of errors. With 2 the error still
        // gets its mark, but the status is unknown and isRefactoring is set.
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
    // The answer is an index into msgs: 116 lies within the second mark's 115 to 118, while 60
    // falls between two marks and gives -1.
    EXPECT_EQ(m.MarkAt(msgs, {6, 116}, 14, 215), 1);
    EXPECT_EQ(m.MarkAt(msgs, {6, 60}, 14, 215), -1);
    EXPECT_EQ(m.MarkAt(msgs, {0, 116}, 14, 215), -1) << "left of the mark";
    m.AdjustScale(415, 50); // 8 pixels a line: taller marks
    EXPECT_EQ(m.MarkRect(msgs[0], 14, 415).bottom - m.MarkRect(msgs[0], 14, 415).top, 4);
    m.AdjustScale(15, 100);
    EXPECT_EQ(m.adjX, 0.0) << "a bar lower than 16 pixels does not scale";
    // A text without lines gives scale 0 rather than a division by zero.
    m.AdjustScale(200, 0);
    EXPECT_EQ(m.adjX, 0.0);
}

TEST(SyntaxBar, PlaceColoursAndCentring) {
    // The bar takes the right 14 pixels, 400 - 14 = 386, and starts 20 pixels down as the second
    // argument asks.
    EXPECT_EQ(SyntaxBarRect({0, 0, 400, 300}, 20), (TRect{386, 20, 400, 300}));
    EXPECT_EQ(SynMarkColors(0).fill, SynMarkColors(4).fill);
    EXPECT_NE(SynMarkColors(0).fill, SynMarkColors(3).fill);
    EXPECT_EQ(SynMarkColors(1).fill, SynMarkColors(2).fill) << "other kinds grey";
    EXPECT_EQ(CentredTopLine(40, 20), 30);
    EXPECT_EQ(CentredTopLine(3, 20), 0);
}

TEST(SyntaxBar, CheckingStateTurnsTheIconAndEndsByTheMessages) {
    TSyntaxBarModel m;
    m.OnSynArrChange({}, 0);
    EXPECT_EQ(m.StatusImage(), 0) << "no errors";
    EXPECT_FALSE(m.AnimateTick()) << "nothing turns outside the check";
    m.OnSynStart(true, false);
    EXPECT_EQ(m.status, ssChecking);
    EXPECT_EQ(m.StatusHint(), L"Syntax check status: in process");
    int images[6];
    for (int& i : images) {
        // The image is read before the tick, because the tick moves on to the next one. Six rounds
        // over four images make the sequence wrap once.
        i = m.StatusImage();
        EXPECT_TRUE(m.AnimateTick());
    }
    EXPECT_EQ(std::vector<int>(images, images + 6), (std::vector<int>{2, 3, 4, 5, 2, 3})) << "0, 1, 2, 3, round";
    // The first argument tells whether a check runs. When it ends, the second picks the status:
    // true gives errors here although no message is held, false gives unknown further down.
    m.OnSynStart(false, true);
    EXPECT_EQ(m.status, ssErrors);
    EXPECT_EQ(m.StatusImage(), 1);
    EXPECT_FALSE(m.AnimateTick());
    EXPECT_EQ(m.StatusImage(), 1) << "a stopped check no longer turns";
    m.OnSynStart(true, true);
    // After six ticks the next image would have been 4, so 2 shows that a start resets the turn.
    EXPECT_EQ(m.StatusImage(), 2) << "a new check starts at the first turn";
    m.OnSynStart(false, false);
    EXPECT_EQ(m.status, ssUnknown);
    EXPECT_EQ(m.StatusImage(), -1) << "no icon";
    m.OnSynArrChange({Msg(1, 0, 1)}, 0);
    EXPECT_EQ(m.StatusImage(), 6) << "warnings";
    m.OnSynStart(true, true);
    m.OnSynStart(false, true);
    EXPECT_EQ(m.status, ssWarnings) << "a stopped check over warnings shows no errors";
}

TEST(SyntaxBar, PopupMenuItemsAndChecks) {
    // Looks through the top items and one level of submenus. The pointer returned points into the
    // menu passed in, so that menu has to outlive its use.
    auto find = [](const TProductMenu& menu, uint32_t id) -> const TProductMenuItem* {
        for (const auto& i : menu) {
            if (i.id == id) return &i;
            for (const auto& s : i.sub)
                if (s.id == id) return &s;
        }
        return nullptr;
    };
    const TProductMenu on = SyntaxBarMenu(true, 5, false);
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[0].caption, L"Show Indicator Bar");
    // State 8 marks a ticked item and 0 an unticked one; the loop below relies on the same value.
    EXPECT_EQ(on[0].state, 8);
    EXPECT_EQ(on[1].id, 60955u);
    EXPECT_EQ(on[1].caption, L"Refresh");
    EXPECT_EQ(on[2].caption, L"Auto Check");
    ASSERT_TRUE(on[2].hasSub);
    // The five delay choices and the separator at index 1.
    ASSERT_EQ(on[2].sub.size(), 6u);
    EXPECT_TRUE(on[2].sub[1].separator);
    struct {
        int delay;
        uint32_t checked;
    } cases[] = {{0, CmdValue(60956, 1)},
                 {3, CmdValue(60956, 2)},
                 {5, CmdValue(60956, 3)},
                 {7, CmdValue(60956, 4)},
                 {9, CmdValue(60956, 5)}};
    const wchar_t* captions[] = {L"Off", L"After 3 sec of idle", L"After 5 sec of idle", L"After 7 sec of idle",
                                 L"After 9 sec of idle"};
    for (const auto& c : cases) {
        const TProductMenu m = SyntaxBarMenu(false, c.delay, false);
        EXPECT_EQ(m[0].state, 0) << "bar off";
        for (unsigned k = 1; k <= 5; ++k) {
            const TProductMenuItem* i = find(m, CmdValue(60956, k));
            ASSERT_NE(i, nullptr);
            EXPECT_EQ(i->caption, captions[k - 1]);
            // Both sides are compared as truth values, so a tick on a wrong item fails just as a
            // missing one does. With delay 5 the item for k = 3 must be ticked and the other four
            // must not.
            EXPECT_EQ(i->state == 8, i->id == c.checked) << c.delay << " " << k;
        }
    }
    // The temporary menu lives until the end of the full expression, so the pointer that find
    // returns is still valid when state is read.
    EXPECT_EQ(find(SyntaxBarMenu(true, 4, false), CmdValue(60956, 1))->state, 0) << "an odd delay checks none";
    EXPECT_TRUE(SyntaxBarMenu(true, 3, true).empty()) << "no menu over refactoring results";
}

} // namespace qv
