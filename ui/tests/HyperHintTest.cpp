// The rich hint's rules on a measuring canvas: its parts, placement, the 400-pixel cut with its
// scroll bar and links, hot zones, and what it paints where.
#include <gtest/gtest.h>

#include "ui/HyperHint.h"
#include "ui/tests/FakeSite.h"

namespace qv {

namespace {

// Text 6 pixels a character and 14 a line, wrapped at the rectangle's width.
struct TWrapCanvas : TRecordCanvas {
    // Measures when dtCalcRect is set and otherwise records through the base class. Unlike the
    // base it also sets the bottom: 25 characters in 60 pixels with dtWordBreak are 10 to a line,
    // so 3 lines, 60 wide and 42 high. Without dtWordBreak the width may exceed the rectangle
    // given.
    void DrawText(TRect& r, const std::wstring& t, std::uint32_t flags) override {
        if (!(flags & dtCalcRect)) {
            TRecordCanvas::DrawText(r, t, flags);
            return;
        }
        // At least one character a line, so a rectangle narrower than 6 pixels does not lead to a
        // division by zero.
        const int perLine = std::max(1, (r.right - r.left) / 6);
        int lines = 0, widest = 0;
        std::size_t start = 0;
        // The equals sign lets an empty text, or the end after a final line break, count as one
        // more line of 14 pixels.
        while (start <= t.size()) {
            std::size_t end = t.find(L'\n', start);
            if (end == std::wstring::npos) end = t.size();
            std::size_t len = end - start;
            if (len && t[end - 1] == L'\r') --len;
            const int n = static_cast<int>(len);
            lines += (flags & dtWordBreak) ? std::max(1, (n + perLine - 1) / perLine) : 1;
            widest = std::max(widest, (flags & dtWordBreak) ? std::min(n, perLine) * 6 : n * 6);
            start = end + 1;
        }
        r.right = r.left + widest;
        r.bottom = r.top + lines * 14;
    }
};

TEST(HyperHint, KindOneHasTwoPartsOnlyAfterTheStart) {
    struct Case {
        const wchar_t* text;
        int parts, len;
    };
    // txtLen is the length of the first part, or of the whole text when it is not split. A blank
    // line at the very start does not split, nor does one after a single character: 1 + 4 + 1
    // gives 6.
    const Case cases[] = {
        {L"EMPLOYEES table\r\n\r\nClick to open", 2, 15},
        {L"\r\n\r\nstarts blank", 1, 16},
        {L"a\r\n\r\nb", 1, 6},
        {L"no blank line", 1, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.text).size());
        THyperHintModel m(hkHot);
        m.SetText(c.text);
        EXPECT_EQ(m.txtCnt, c.parts);
        EXPECT_EQ(m.txtLen, c.len);
    }
    THyperHintModel plain(hkPlain);
    plain.SetText(L"ab\r\n\r\ncd");
    EXPECT_EQ(plain.txtCnt, 1) << "only kind 1 splits";
}

TEST(HyperHint, PlacementAroundThePointAndOntoTheScreen) {
    THyperHintModel m(hkPlain);
    // The third argument is the room above the point. The hint needs 60 + 10, which 80 allows: it
    // runs from 230 to 290. With 40 it goes below instead, and with -255 it starts exactly at the
    // point.
    EXPECT_EQ(m.ShowRect({100, 300}, {200, 60}, 80), (TRect{100, 230, 300, 290})) << "room above: ends 10 above";
    EXPECT_EQ(m.ShowRect({100, 300}, {200, 60}, 40), (TRect{100, 303, 300, 363})) << "too little room: 3 below";
    EXPECT_EQ(m.ShowRect({100, 300}, {200, 60}, -255), (TRect{100, 300, 300, 360}));
    m.code = hkAutoCorrect;
    EXPECT_EQ(m.ShowRect({100, 300}, {200, 60}, 40), (TRect{100, 241, 300, 301})) << "kind 7 one height higher";
    const TRect desk{0, 0, 1280, 1024};
    // Clamping moves the rectangle and keeps its size: 60 high from -40 becomes 0 to 60, and 200
    // wide from 1200 becomes 1080 to 1280.
    EXPECT_EQ(THyperHintModel::Clamp({100, -40, 300, 20}, desk), (TRect{100, 0, 300, 60}));
    EXPECT_EQ(THyperHintModel::Clamp({1200, 1000, 1400, 1060}, desk), (TRect{1080, 964, 1280, 1024}));
    EXPECT_EQ(THyperHintModel::Clamp({-10, 0, 2000, 50}, desk), (TRect{0, 0, 2010, 50})) << "left wins over right";
}

TEST(HyperHint, TallObjectHintIsCutWithScrollBarAndRightAlignedLinks) {
    TWrapCanvas cv;
    THyperHintModel m(hkObject);
    m.title = L"EMPLOYEES";
    m.scrollW = 16;
    std::wstring col0, col1;
    // Forty lines of 14 pixels are at least 560, well over the 400 allowed. The return lines at 0
    // and 20 each begin one overloaded version, which is what ovrTitle counts and ovrLines lists.
    for (int i = 0; i < 40; ++i) {
        col0 += (i % 20 == 0 ? L"return number\r\n" : L"column_" + std::to_wstring(i) + L"\r\n");
        col1 += L"varchar2(30)\r\n";
    }
    m.txtArr[0] = col0;
    m.txtArr[1] = col1;
    // The link between these two stays hidden and takes no room, so the left one ends exactly
    // where the right one begins.
    m.cmdLinks[0].visible = m.cmdLinks[2].visible = true;
    int scrollMax = 0;
    const TPoint s = m.CalcHintRect(cv, 400, L"", scrollMax);
    EXPECT_GT(scrollMax, 400);
    EXPECT_EQ(m.ovrTitle, L" -- 2 overloaded versions");
    EXPECT_EQ(m.ovrLines, (std::vector<int>{0, 20}));
    EXPECT_TRUE(m.twoLineHdr);
    // 400 of content, the two-line header and the margins.
    EXPECT_EQ(s.y, 400 + 38 + 10);
    const THintLink& info = m.cmdLinks[2];
    const THintLink& dataL = m.cmdLinks[0];
    EXPECT_EQ(info.bound.right, s.x - 7 - 16 - 3) << "right-aligned before the scroll bar";
    EXPECT_EQ(dataL.bound.right, info.bound.left);
    EXPECT_EQ(info.bound.top, 23);
    // A hit returns 100 plus the link's index, which leaves 0 free to mean no link.
    EXPECT_EQ(m.LinkAt(info.bound.left + 1, 25), 102);
    EXPECT_EQ(m.LinkAt(dataL.bound.left + 1, 25), 100);
    EXPECT_EQ(m.LinkAt(2, 2), 0);
    THyperHintModel other(hkPlain);
    other.cmdLinks[0].visible = true;
    // scrollMax still holds the tall hint's value here, so the call has to reset it for a hint
    // that fits.
    other.CalcHintRect(cv, 400, L"x", scrollMax);
    EXPECT_FALSE(other.cmdLinks[0].visible) << "links belong to kind 5 only";
    EXPECT_EQ(scrollMax, 0);
}

TEST(HyperHint, HotZonesByKind) {
    THyperHintModel conn(hkConnection);
    struct Case {
        int x, y, zone;
    };
    // In a hint of 200 by 100 the text above is zone 1, and the strip at the bottom is divided at
    // x = 125 into zones 2 and 3. The last case is the hint's last pixel, which still counts as
    // inside.
    const Case cases[] = {{10, 10, 1}, {10, 85, 2}, {124, 85, 2}, {125, 85, 3}, {199, 99, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(conn.ZoneAt(c.x, c.y, 200, 100), c.zone);
    }
    THyperHintModel hot(hkHot);
    hot.SetText(L"upper part\r\n\r\nlower part");
    EXPECT_EQ(hot.ZoneAt(5, 10, 200, 100), 1);
    EXPECT_EQ(hot.ZoneAt(5, 60, 200, 100), 2);
    // Setting a new text drops the earlier split, so the point that was in zone 2 is now in zone
    // 1.
    hot.SetText(L"one part");
    EXPECT_EQ(hot.ZoneAt(5, 60, 200, 100), 1);
    EXPECT_EQ(hot.ZoneAt(-5, 60, 200, 100), 0);

    // Kind 8: the lines' rectangles come from painting; separators are never hot.
    TWrapCanvas cv;
    THyperHintModel menu(hkMenu);
    menu.txtMenu = {
        {L"Count database objects...", cmdCountObjects, {}}, {L"-", 0, {}}, {L"Open in explorer", 61001, {}}};
    int scrollMax = 0;
    const TPoint s = menu.CalcHintRect(cv, 400, L"", scrollMax);
    // The longest line has 25 characters, so the width is 150 plus 6 plus 10.
    EXPECT_EQ(s.x, 25 * 6 + 6 + 10);
    menu.Paint(cv, s.x, s.y, 0);
    const TRect first = menu.txtMenu[0].bnd, third = menu.txtMenu[2].bnd;
    // For a menu the zone is the line's index, so 0 means its first line and -1 means none,
    // whereas for the kinds above 0 means outside.
    EXPECT_EQ(menu.ZoneAt(first.left + 2, first.top + 2, s.x, s.y), 0);
    EXPECT_EQ(menu.ZoneAt(third.left + 2, third.top + 2, s.x, s.y), 2);
    EXPECT_EQ(menu.ZoneAt(third.left + 2, first.top + 14 + 7, s.x, s.y), -1) << "the separator line";
}

TEST(HyperHint, ConnectionHintPaintsItsTwoLinks) {
    TWrapCanvas cv;
    THyperHintModel m(hkConnection);
    m.SetText(L"Connected to HR on ORCL");
    int scrollMax = 0;
    const TPoint s = m.CalcHintRect(cv, 400, m.txt, scrollMax);
    // overId uses the zone numbers of ZoneAt, so 3 makes the right-hand link the hot one.
    m.overId = 3;
    m.Paint(cv, s.x, s.y, 0);
    const TDrawOp* change = nullptr;
    const TDrawOp* off = nullptr;
    // The links are found by their text, so the test does not depend on the order in which they
    // are painted. The pointers lead into ops and hold only while nothing more is drawn.
    for (const auto& o : cv.ops) {
        if (o.text == L"Change Connection...") change = &o;
        if (o.text == L"Turn Off") off = &o;
    }
    ASSERT_TRUE(change && off);
    EXPECT_EQ(change->color, clNavy);
    EXPECT_EQ(off->color, clGreen) << "the hot link";
    EXPECT_EQ(off->r.right, s.x - 8);
    EXPECT_EQ(change->r.top, s.y - 1 - 19);
    EXPECT_EQ(cv.ops.back().kind, "round") << "the outline last";
}

} // namespace

} // namespace qv
