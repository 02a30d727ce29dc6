// The marks of a message list over an editor: where they are painted and which are not, what
// typing at the caret removes, which mark a point hits and the hints' texts.
#include "attach/SyntaxMarks.h"

#include <gtest/gtest.h>

namespace qv {

namespace {
TExecMessage Msg(int line, int pos, int type, int len = 3) {
    TExecMessage m;
    m.errLine = line;
    m.errPos = pos;
    m.errType = type;
    m.errLen = len;
    m.errMsg = L"m" + std::to_wstring(line) + L":" + std::to_wstring(pos);
    return m;
}

// A view of 16-pixel lines and 8-pixel columns scrolled to topLine, 10 lines high.
TMarkView View(int topLine, int lineLen = 1000) {
    TMarkView v;
    v.client = {0, 0, 400, 160};
    v.lineHeight = 16;
    v.topLine = topLine;
    v.coord = [topLine](int line, int col) { return TPoint{4 + 8 * col, 16 * (line - topLine)}; };
    v.lineLen = [lineLen](int) { return lineLen; };
    return v;
}

bool Painted(const TExecMessage& m) { return m.errHili.top != kMarkNotPainted; }
} // namespace

TEST(SyntaxMarks, LayoutPaintsEachPlaceOnceWithinTheWindow) {
    TExecMsgArr msgs = {
        Msg(2, 1, 0, 4),                                  // painted: red, 4 columns
        Msg(2, 1, 1),                                     // the same place: not painted again
        Msg(1, 0, 3),                                     // above the top line
        Msg(3, 5, 3, -1), Msg(4, 2, 5), Msg(5, 0, 1, 50), // cut at the line's end
        Msg(30, 0, 0),                                    // below the window: ends the walk
        Msg(3, 0, 0),                                     // after it: not painted either
    };
    const std::vector<TMarkDraw> d = LayoutSyntaxMarks(msgs, View(2, 20));
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].index, 0u);
    EXPECT_EQ(d[0].color, RGBColor(255, 0, 0)) << "an error's wave is red";
    EXPECT_EQ(d[0].left, 4 + 8 - 2);
    EXPECT_EQ(d[0].right, 4 + 8 * 5 + 2);
    EXPECT_EQ(d[0].top, 16 - 3) << "3 rows at the bottom of the line";
    EXPECT_EQ(msgs[0].errHili.top, 0);
    EXPECT_EQ(msgs[0].errHili.bottom, 16) << "the mark's rectangle spans the line";
    EXPECT_FALSE(Painted(msgs[1]));
    EXPECT_FALSE(Painted(msgs[2]));
    EXPECT_TRUE(Painted(msgs[3])) << "a note without extent keeps its place";
    EXPECT_EQ(msgs[3].errHili.left, msgs[3].errHili.right) << "zero wide: nothing to hover";
    EXPECT_EQ(msgs[3].errHili.bottom - msgs[3].errHili.top, 16);
    EXPECT_EQ(d[1].index, 4u);
    EXPECT_EQ(d[1].color, RGBColor(255, 165, 0)) << "a hint's wave is orange";
    EXPECT_EQ(d[2].index, 5u);
    EXPECT_EQ(d[2].endCol, 20) << "a mark past the line's end stops there";
    EXPECT_EQ(d[2].color, RGBColor(128, 128, 128)) << "a warning's wave is grey";
    EXPECT_FALSE(Painted(msgs[6]));
    EXPECT_FALSE(Painted(msgs[7]));

    // Scrolled down, the walk starts lower: the first lines are not painted, the far one is.
    msgs = {Msg(2, 1, 0), Msg(31, 0, 3, 2)};
    const std::vector<TMarkDraw> low = LayoutSyntaxMarks(msgs, View(25));
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low[0].index, 1u);
    EXPECT_EQ(low[0].color, RGBColor(0, 0, 255)) << "a note's wave is blue";
    EXPECT_FALSE(Painted(msgs[0]));
}

TEST(SyntaxMarks, MarkAtFindsTheFirstPaintedMarkUnderThePoint) {
    TExecMsgArr msgs = {Msg(0, 0, 0, 2), Msg(0, 0, 1, 2), Msg(1, 4, 1, 6)};
    LayoutSyntaxMarks(msgs, View(0));
    EXPECT_EQ(SyntaxMarkAt(msgs, {6, 8}), 0) << "two messages in one place: the first";
    EXPECT_EQ(SyntaxMarkAt(msgs, {40, 20}), 2);
    EXPECT_EQ(SyntaxMarkAt(msgs, {200, 20}), -1);
    EXPECT_EQ(SyntaxMarkAt(msgs, {6, 40}), -1);
}

TEST(SyntaxMarks, TypingDropsTheMessagesFromTheCaretOn) {
    struct Case {
        const char* name;
        int line, col;
        std::vector<std::wstring> kept;
        bool rescan;
    } cases[] = {
        {"before everything", 0, 0, {}, true},
        {"on the error's line before it", 3, 2, {L"m1:0"}, true},
        {"on the error's line after it: the note of the line goes too", 3, 9, {L"m1:0", L"m3:4"}, true},
        {"after the warning, before the last note", 6, 0, {L"m1:0", L"m3:4", L"m5:1", L"m3:1"}, true},
        {"after everything", 12, 0, {L"m1:0", L"m3:4", L"m5:1", L"m8:0", L"m3:1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not sorted by place: the note of line 3 came from a scan after the check.
        TExecMsgArr msgs = {Msg(1, 0, 0), Msg(3, 4, 0), Msg(5, 1, 1), Msg(8, 0, 3, -1), Msg(3, 1, 3, -1)};
        const size_t before = msgs.size();
        const TTrimAtCaret r = TrimAtCaret(msgs, c.line, c.col);
        std::vector<std::wstring> kept;
        for (const auto& m : msgs) kept.push_back(m.errMsg);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(r.changed, c.kept.size() != before);
        EXPECT_EQ(r.rescan, c.rescan);
    }
}

TEST(SyntaxMarks, ErrorHintsEndWithTheWebSearchKeyWhenOneIsSet) {
    const TExecMessage err = Msg(0, 0, 0), warn = Msg(0, 0, 1);
    EXPECT_EQ(SyntaxMarkHint(err, L"F12"), L"m0:0\r\n\r\nPress F12 to search web for help with this error...");
    EXPECT_EQ(SyntaxMarkHint(err, L""), L"m0:0");
    EXPECT_EQ(SyntaxMarkHint(warn, L"F12"), L"m0:0") << "only errors offer the search";
    EXPECT_EQ(WebSearchSuffix(L""), L"");
}

} // namespace qv
