// The Messages pane's rows on a pane without a window: what a message becomes, the status bar,
// the menu's states and the hints.
#include "exec/worker/SyntaxRows.h"

#include <array>
#include "ui/tests/FakeSite.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

// Stands in for the pane's owner: it carries out nothing and only records each call with its
// arguments, so a test can check both that a call came and that none did. The two flags are the
// answers a test sets by hand, before the step that asks for them.
struct TOwner : ISyntaxRowsOwner {
    bool multLine = false, ctrl = false;
    std::vector<std::pair<int, bool>> highlighted;
    std::vector<std::wstring> searched;
    bool MultLine() const override { return multLine; }
    void HighlightLine(int line, bool scroll) override { highlighted.emplace_back(line, scroll); }
    void SearchWeb(const std::wstring& t) override { searched.push_back(t); }
    void PlaceCaret(int line, int col, int len) override { carets.push_back({line, col, len}); }
    std::vector<std::array<int, 3>> carets;
    bool CtrlOnly() const override { return ctrl; }
};

// Members are built in the order they stand and destroyed in reverse, so the site exists before
// the pane that takes its address, and the rows go first. Keep that order when adding a member.
class SyntaxRows : public ::testing::Test {
protected:
    TFakeSite site;
    TPan pan{19, &site, 0};
    TOwner owner;
    TSyntaxRows rows{pan, owner};
};

TEST_F(SyntaxRows, MessagesBecomeRowsByTheirLineAndKind) {
    struct Case {
        int line, kind;
        int rowLine;
        bool highlight;
        const wchar_t* shownLine;
        int icon;
    };
    const Case cases[] = {
        {4, 0, 4, true, L"5", 0},     {-105, 2, 5, false, L"6", 2}, {-1, -1, -1, true, L"", -1},
        {-100, 1, 0, false, L"1", 1}, {7, 4, 7, true, L"8", 0},     {0, 5, 0, true, L"1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + "/" + std::to_string(c.kind));
        TPNSyntaxRow* r = rows.AddRow(c.line, L"m", c.kind);
        // AddRow returns null for messages that get no row, so the pointer is checked before its
        // fields are read.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->line, c.rowLine);
        EXPECT_EQ(r->highlight, c.highlight);
        EXPECT_EQ(r->txt_line, c.shownLine);
        EXPECT_EQ(r->iconId, c.icon);
    }
    EXPECT_TRUE(rows.isErrors);
    // The message without a line (-1) counts like the others.
    EXPECT_EQ(rows.MessageCount(), int(std::size(cases)));
    // Rows stack with their 2-pixel gap.
    EXPECT_EQ(rows.Row(1)->top, rows.Row(0)->Bottom() + kMsgRowGap);
}

TEST_F(SyntaxRows, ARowThatMayNotHighlightIgnoresTheMouse) {
    TPNSyntaxRow* r = rows.AddRow(-105, L"not here", 2);
    TPNSyntaxRow* ok = rows.AddRow(3, L"here", 0);
    TMouseData up = Mouse(wmLButtonUp, 70, 5);
    r->MouseUp(up);
    r->SetMouseOver(true);
    EXPECT_TRUE(owner.highlighted.empty());
    ok->MouseUp(up);
    ASSERT_EQ(owner.highlighted.size(), 1u);
    // The line arrives counted from 0, as it was given to AddRow; only the shown text adds one.
    EXPECT_EQ(owner.highlighted[0], std::make_pair(3, true));
    // Ctrl over an error makes it a link: the click searches the web instead.
    ok->SetMouseOver(true);
    owner.ctrl = true;
    TMouseData mv = Mouse(wmMouseMove, 70, 5);
    // The link state is set while the mouse moves, so Ctrl has to be down before this move and the
    // move has to come before the click.
    ok->MouseMove(mv);
    EXPECT_TRUE(ok->linkHlt);
    ok->MouseUp(up);
    ASSERT_EQ(owner.searched.size(), 1u);
    EXPECT_EQ(owner.searched[0], L"here");
}

// A row with a column takes the caret there when clicked; hovering only marks the line, and a
// row whose line may not be highlighted keeps its column to itself.
TEST_F(SyntaxRows, AClickedRowWithAColumnPutsTheCaretAtIt) {
    TPNSyntaxRow* at = rows.AddRow(2, L"near 'frm'", 0, 15, 3);
    TPNSyntaxRow* lineOnly = rows.AddRow(4, L"no column", 0);
    TPNSyntaxRow* hidden = rows.AddRow(-103, L"not highlighted", 0, 4, 2);
    EXPECT_EQ(at->col, 15);
    EXPECT_EQ(lineOnly->col, -1);
    TMouseData up = Mouse(wmLButtonUp, 70, 5);
    at->SetMouseOver(true);
    EXPECT_TRUE(owner.carets.empty()) << "hovering moved the caret";
    at->MouseUp(up);
    lineOnly->MouseUp(up);
    hidden->MouseUp(up);
    ASSERT_EQ(owner.carets.size(), 1u);
    EXPECT_EQ(owner.carets[0], (std::array<int, 3>{2, 15, 3}));
}

TEST_F(SyntaxRows, ProgressLinesUpdateTheStatusBarInPlaceAndNotesAreNotShown) {
    int progress = -2;
    std::wstring text;
    EXPECT_FALSE(rows.GetStatus(progress, text));
    // Bit 16 on top of kind 2 marks a progress line. Its first argument is then a percentage and
    // not a line number, which is why 55 comes back from GetStatus below. No row is made, hence
    // the null result.
    EXPECT_EQ(rows.AddRow(10, L"Processing line 2 of 20", 2 | (1 << 16)), nullptr);
    EXPECT_EQ(rows.AddRow(55, L"Processing line 12 of 20", 2 | (1 << 16)), nullptr);
    // Kind 3 is dropped altogether: it makes no row, and the status text checked below is still
    // that of the last progress line.
    EXPECT_EQ(rows.AddRow(3, L"a note", 3), nullptr);
    EXPECT_EQ(rows.MessageCount(), 0);
    ASSERT_TRUE(rows.GetStatus(progress, text));
    EXPECT_EQ(progress, 55);
    EXPECT_EQ(text, L"Processing line 12 of 20");
    int bars = 0;
    // Each comparison adds 0 or 1, so this counts the status nodes. Two progress lines must leave
    // one bar, updated and not added again.
    for (int i = 0; i < pan.scroll->KidCount(); ++i) bars += pan.scroll->Kid(i)->code == pnStatus;
    EXPECT_EQ(bars, 1);
    // The bar sits at the pane's bottom, 20 pixels high.
    auto* st = static_cast<TStatusNode*>(pan.scroll->FindKid(pnStatus));
    EXPECT_EQ(st->Bottom(), pan.PanelHeight());
    EXPECT_EQ(st->Height, kStatusHeight);
    // Painted: the done part darker than the rest, the text from 10 pixels.
    pan.pnlColor = kMsgPaneColor;
    st->Paint();
    auto& ops = site.canvas[1].ops;
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, "fill");
    EXPECT_EQ(ops[0].color, RGBColor(255 - 32, 251 - 4, 240 - 32));
    // The division drops the remainder: a bar 301 pixels wide at 55 percent has a done part of 165
    // pixels.
    EXPECT_EQ(ops[0].r.right - ops[0].r.left, st->Width * 55 / 100);
    EXPECT_EQ(ops[1].color, RGBColor(255 - 4, 251 - 4, 240 - 4));
    // Clear also forgets the progress, so GetStatus answers false again, as it did before the
    // first progress line.
    rows.Clear();
    EXPECT_FALSE(rows.GetStatus(progress, text));
}

TEST_F(SyntaxRows, MenuStatesFollowTheRowsAndTheRowUnderThePopup) {
    // A null row stands for a popup opened with no row under it; copyLine depends on that row,
    // copyAll on there being rows at all.
    auto s = rows.MenuState(nullptr);
    EXPECT_FALSE(s.copyAll);
    EXPECT_FALSE(s.saveAs);
    EXPECT_FALSE(s.copyLine);
    TPNSyntaxRow* info = rows.AddRow(1, L"first", 2);
    TPNSyntaxRow* err = rows.AddRow(2, L"second", 0);
    s = rows.MenuState(info);
    EXPECT_TRUE(s.copyAll);
    EXPECT_TRUE(s.copyLine);
    EXPECT_FALSE(s.searchWeb);
    // Searching the web is offered for the error (kind 0) but not for the information row (kind 2)
    // above.
    EXPECT_TRUE(rows.MenuState(err).searchWeb);
    EXPECT_EQ(rows.AllText(), L"first\r\nsecond");
    // Indexes outside the rows are answered, not refused: empty text, and icon 0. That 0 is also
    // the icon of an error, so it can't serve as a test for a missing row.
    EXPECT_EQ(rows.MessageAt(5), L"");
    EXPECT_EQ(rows.GetMessageIcon(-1), 0);
}

TEST_F(SyntaxRows, ATwoLineMessageShowsOnOneLineAndInFullInItsHint) {
    TPNSyntaxRow* r = rows.AddRow(0, L"ERROR: one\nLINE 1: two", 0);
    TPNSyntaxRow* plain = rows.AddRow(1, L"short", 2);
    EXPECT_EQ(r->DisplayText(), L"ERROR: one LINE 1: two");
    // The hint gives the message with its break intact because the row shows it flattened. A
    // message the row already shows in full gets an empty hint.
    EXPECT_EQ(rows.HintOf(r), L"ERROR: one\nLINE 1: two");
    EXPECT_EQ(rows.HintOf(plain), L"");
    // Relayout changes the height of this same row object, so the old value is kept for the
    // comparison at the end.
    const int oneLine = r->Height;
    r->Paint();
    bool drawnFlat = false;
    for (const auto& op : site.canvas[1].ops) drawnFlat = drawnFlat || op.text == L"ERROR: one LINE 1: two";
    EXPECT_TRUE(drawnFlat);
    // Multiline text: the row shows its break and grows.
    owner.multLine = true;
    // Relayout measures the rows again under the new setting and moves those below, which is why
    // the second row's top is checked against the first row's new bottom.
    rows.Relayout();
    EXPECT_EQ(r->DisplayText(), L"ERROR: one\nLINE 1: two");
    EXPECT_EQ(plain->top, r->Bottom() + kMsgRowGap);
    EXPECT_GE(r->Height, oneLine);
}

} // namespace

} // namespace qv
