#include <gtest/gtest.h>

#include "editors/textproc/MemoOptions.h"

namespace qv {

TEST(MemoOptions, DialogRoundTripAndItsRules) {
    TMemoSettings s;
    s.options =
        Opt(soGroupUndo) | Opt(soAutoSelect) | Opt(soUnindentKeepAlign) | Opt(soOptimalFill) | Opt(soFixedLineHeight);
    s.wordWrap = true;
    TMemoDialogState d = MemoDialogFrom(s);
    EXPECT_TRUE(d.boxes[0]);          // Group undo
    EXPECT_TRUE(d.boxes[6]);          // Word wrap
    EXPECT_FALSE(d.rightMarginShown); // the margin's visibility, not the fixed line height
    TMemoSettings out = s;
    MemoDialogInto(d, out);
    // Automatic selection goes; the hidden options stay whatever the dialog shows.
    EXPECT_EQ(out.options, Opt(soGroupUndo) | Opt(soUnindentKeepAlign) | Opt(soOptimalFill));
    EXPECT_TRUE(out.wordWrap);
    // Showing the right margin fixes the line height; hiding it clears that again.
    d.rightMarginShown = true;
    MemoDialogInto(d, out);
    EXPECT_TRUE(out.options & Opt(soFixedLineHeight));
    d.rightMarginShown = false;
    MemoDialogInto(d, out);
    EXPECT_FALSE(out.options & Opt(soFixedLineHeight));
    // The block indent is also the tab stop; values are kept in their ranges.
    d.blockIndent = 2;
    d.rightMargin = 5000;
    MemoDialogInto(d, out);
    EXPECT_EQ(out.tabList, L"2");
    EXPECT_EQ(out.rightMargin, 1024);
    // What the dialog is filled from, it gives back.
    TMemoSettings again = out;
    MemoDialogInto(MemoDialogFrom(out), again);
    EXPECT_EQ(again, out);
}

} // namespace qv
