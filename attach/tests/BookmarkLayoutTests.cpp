#include "attach/BookmarkLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace qv {

namespace {

// An editor 400 x 200 (client top 0) with lines of lineH pixels, the first visible line top,
// 100 lines of text.
class FakeView : public TBookmarkView {
public:
    int lineH = 16, top = 0, off = 0, barLeft = -1, lines = 100;
    TRect client{0, 0, 400, 200};
    TRect Client() override { return client; }
    int LineHeight() override { return lineH; }
    int TopOffset() override { return off; }
    int LineAt(int, int y) override { return y < off ? top : top + (y - off) / lineH; }
    int LineTop(int line) override { return off + (line - top) * lineH; }
    bool LineExists(int line) override { return line >= 0 && line < lines; }
    int BarLeft() override { return barLeft; }
};

TBookmarksList List(std::initializer_list<int> lines) {
    TBookmarksList l;
    int id = 1;
    for (int line : lines) l.AddBookmark(id++, line); // ids past 9 come from bookmark comments
    return l;
}

constexpr uint32_t kAll = 0xFFFFFFFF;

bool Shown(const TBookmarksList::TItem& b) { return b.flags & TBookmarksList::bfShown; }
bool InView(const TBookmarksList::TItem& b) { return b.flags & TBookmarksList::bfInView; }

} // namespace

TEST(BookmarkLayout, IconsBesideTheirLinesAndStackedAtTheEdgesForLinesOutOfView) {
    struct Case {
        const char* name;
        int lineH;
        std::initializer_list<int> lines;
        int top;
        std::vector<int> ys;      // expected icon tops in line order
        std::vector<bool> inView; // expected in-view flags
        int inViewCnt;
    };
    const Case cases[] = {
        // View shows lines 20-32 (200 / 16 = 12.5 lines).
        {"in view", 16, {21, 25}, 20, {16, 80}, {true, true}, 2},
        {"five above stack down 16 apart", 16, {1, 2, 3, 4, 5, 22}, 20, {0, 16, 32, 48, 64, 32}, {0, 0, 0, 0, 0, 1}, 1},
        {"a taller line spaces the stack", 20, {1, 2, 22}, 20, {0, 20, 40}, {false, false, true}, 1},
        {"below stack up from the bottom", 16, {50, 60, 70}, 20, {152, 168, 184}, {false, false, false}, 0},
        {"the bottom stack never climbs over the top stack",
         16,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 50, 51, 52, 53, 54},
         20,
         {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208},
         std::vector<bool>(14, false),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView v;
        v.lineH = c.lineH, v.top = c.top;
        TBookmarksList l = List(c.lines);
        const TBookmarkLayout r = LayoutBookmarks(l, v, kAll);
        ASSERT_EQ(l.items.size(), c.ys.size());
        for (size_t i = 0; i < c.ys.size(); ++i) {
            EXPECT_EQ(l.items[i].coord.y, c.ys[i]) << i;
            EXPECT_EQ(InView(l.items[i]), c.inView[i]) << i;
            // An icon whose top lies below the last row is hidden; all others show.
            EXPECT_EQ(Shown(l.items[i]), c.ys[i] < 200) << i;
        }
        EXPECT_EQ(l.inViewCnt, c.inViewCnt);
        EXPECT_EQ(r.x, 400);
    }
}

TEST(BookmarkLayout, OverlapsShiftLeftOptionsHideDockedIconsAndTheBarMovesTheColumn) {
    FakeView v;
    v.top = 20;
    // Line 20 (y 0) lies under the icon stacked for line 3; line 31 (y 176) would reach past
    // the client bottom where line 40 stacks.
    TBookmarksList l = List({3, 20, 25, 31, 40});
    TBookmarkLayout r = LayoutBookmarks(l, v, kAll);
    EXPECT_EQ(l.items[0].coord.x, 399);
    EXPECT_EQ(l.items[1].coord.x, 383) << "overlaps the top stack";
    EXPECT_EQ(l.items[2].coord.x, 399);
    EXPECT_EQ(l.items[3].coord.x, 383) << "overlaps the bottom stack";
    EXPECT_EQ(l.items[4].coord.y, 184);
    EXPECT_TRUE(l.items[4].flags & TBookmarksList::bfStackBottom);
    EXPECT_EQ(r.inval, (TRect{0, 0, 400, 200})) << "lines in view: the whole text area repaints";

    // Without docked icons the stacked ones hide, those in view stay.
    LayoutBookmarks(l, v, kAll & ~bmfDockedIcons);
    EXPECT_FALSE(Shown(l.items[0]));
    EXPECT_TRUE(Shown(l.items[1]) && Shown(l.items[2]) && Shown(l.items[3]));
    EXPECT_FALSE(Shown(l.items[4]));

    // A visible indicator bar: the icons hug its left edge; nothing in view repaints 40 pixels.
    v.barLeft = 380;
    TBookmarksList out = List({1, 90});
    r = LayoutBookmarks(out, v, kAll);
    EXPECT_EQ(out.items[0].coord.x, 379);
    EXPECT_EQ(r.inval, (TRect{340, 0, 380, 200}));
    // A top offset (a header above the text) moves the top stack down with it.
    v.off = 10;
    LayoutBookmarks(out, v, kAll);
    EXPECT_EQ(out.items[0].coord.y, 10);
}

TEST(BookmarkLayout, TheCreationMarkerFollowsThePointerInTheStripAndSkipsBookmarkedLines) {
    FakeView v;
    v.top = 20;
    TBookmarksList l = List({22});
    l.AddBookmark(3, 1); // stacked at the top
    LayoutBookmarks(l, v, kAll);
    // Outside the strip: nothing.
    EXPECT_FALSE(MarkerMouseMove(l, v, 300, 40, false, false).show);
    // In the strip over line 21: the marker shows the free id, 2 pixels above the line.
    TMarkerMove m = MarkerMouseMove(l, v, 390, 20, false, false);
    EXPECT_TRUE(m.show);
    EXPECT_EQ(l.marker.line, 21);
    EXPECT_EQ(l.marker.id, 2);
    EXPECT_EQ(l.marker.coord.y, 14);
    EXPECT_EQ(l.marker.coord.x, 398 - 16) << "beside the icon stacked at the top: moved left";
    EXPECT_FALSE(MarkerMouseMove(l, v, 391, 21, false, false).show) << "already there";
    // Over a bookmarked line it goes; below the stack it keeps the right edge.
    m = MarkerMouseMove(l, v, 390, 36, false, false);
    EXPECT_TRUE(m.hide);
    EXPECT_FALSE(l.markerShown);
    MarkerMouseMove(l, v, 390, 100, false, false);
    EXPECT_EQ(l.marker.coord.x, 398);
    // Suspended, a DDL viewer's header, or a line past the text's end: no marker.
    EXPECT_TRUE(MarkerMouseMove(l, v, 390, 100, false, true).hide);
    EXPECT_FALSE(MarkerMouseMove(l, v, 390, 10, true, false).show);
    v.lines = 25;
    EXPECT_FALSE(MarkerMouseMove(l, v, 390, 150, false, false).show);
    // The indicator bar moves the strip to its left.
    v.barLeft = 370;
    EXPECT_FALSE(MarkerMouseMove(l, v, 390, 60, false, false).show);
    EXPECT_TRUE(MarkerMouseMove(l, v, 360, 60, false, false).show);
}

TEST(BookmarkLayout, AfterAClickRemovedABookmarkItsLineIsNotOfferedUntilThePointerLeavesIt) {
    FakeView v;
    TBookmarksList l;
    l.ignoreLine = -2; // a click just removed the bookmark under the pointer
    EXPECT_FALSE(MarkerMouseMove(l, v, 390, 40, false, false).show);
    EXPECT_EQ(l.ignoreLine, 2);
    EXPECT_FALSE(MarkerMouseMove(l, v, 390, 45, false, false).show) << "still on that line";
    EXPECT_TRUE(MarkerMouseMove(l, v, 390, 60, false, false).show) << "another line";
    EXPECT_EQ(l.ignoreLine, -1);
    EXPECT_TRUE(MarkerMouseMove(l, v, 390, 40, false, false).show) << "and back: offered again";
}

TEST(BookmarkLayout, ScreenShotGeometry) {
    // Eleven lines around the icon, clamped to the editor; a third of its width, at least 200.
    EXPECT_EQ(ScreenShotSource(200, 16, 0, 900, 600), (TRect{0, 120, 300, 296}));
    EXPECT_EQ(ScreenShotSource(20, 16, 0, 400, 600), (TRect{0, 0, 200, 176}));
    EXPECT_EQ(ScreenShotSource(580, 16, 0, 150, 600), (TRect{0, 424, 150, 600}));
    EXPECT_EQ(ScreenShotSource(50, 16, 0, 400, 100), (TRect{0, 0, 200, 100}));
    EXPECT_EQ(ScreenShotSource(50, 16, 0, 0, 100), TRect{});
    // Left of the icon with a gap; a bottom-stacked icon hangs it upwards; kept in the parent.
    const TRect parent{0, 0, 800, 600};
    EXPECT_EQ(ScreenShotPane({500, 100, 516, 116}, 200, 176, false, parent), (TRect{294, 101, 498, 281}));
    EXPECT_EQ(ScreenShotPane({500, 560, 516, 576}, 200, 176, true, parent), (TRect{294, 395, 498, 575}));
    EXPECT_EQ(ScreenShotPane({500, 500, 516, 516}, 200, 176, false, parent), (TRect{294, 420, 498, 600}));
    EXPECT_EQ(ScreenShotPane({100, 10, 116, 26}, 200, 176, false, parent), (TRect{0, 11, 204, 191}));
}

TEST(BookmarkLayout, PicturesCarryTheirDigitInTheFrameColourAndDifferWhenHot) {
    std::set<std::vector<TColor>> seen;
    for (int id = 0; id <= 10; ++id) {
        const TPixmap n = BookmarkImage(id, false), h = BookmarkImage(id, true);
        ASSERT_EQ(n.width, 16);
        ASSERT_EQ(n.height, 16);
        EXPECT_TRUE(n.transparent);
        EXPECT_EQ(n.Pixel(0, 15), n.Pixel(0, 0)) << "the corners are the transparent colour";
        const TColor frame = BookmarkColors(id).frame;
        int ink = 0;
        for (int y = 3; y < 12; ++y)
            for (int x = 4; x < 11; ++x) ink += n.Pixel(x, y) == frame;
        EXPECT_GE(ink, 7) << id;
        EXPECT_NE(n.px, h.px) << id;
        seen.insert(n.px);
    }
    EXPECT_EQ(seen.size(), 11u) << "every id its own picture";
    EXPECT_NE(BookmarkBadge(false, false).px, BookmarkBadge(true, false).px);
    EXPECT_EQ(BookmarkColors(3).tint, 0xCDF2FEu);
    EXPECT_EQ(BookmarkColors(42).frame, 0x606060u);
}

TEST(BookmarkLayout, PopupMenuStatesAndFlips) {
    auto m = BookmarkMenu(bmfDockedIcons | bmfScreenShots | bmfOneClickRemove, true, false);
    ASSERT_EQ(m.size(), 8u);
    EXPECT_TRUE(m[0].checked && m[1].checked && !m[2].checked && !m[3].checked && m[4].checked);
    EXPECT_EQ(m[6].caption, L"Add Bookmark");
    EXPECT_FALSE(m[7].enabled);
    m = BookmarkMenu(bmfScreenShots, false, true);
    EXPECT_FALSE(m[1].enabled);
    EXPECT_FALSE(m[1].checked) << "screenshots need docked icons";
    EXPECT_EQ(m[6].caption, L"Remove Bookmark");
    EXPECT_TRUE(m[7].enabled);
    EXPECT_EQ(BookmarkMenuFlip(23, 0xFF), 0xFBu);
    EXPECT_EQ(BookmarkMenuFlip(25, 0), 16u);
    EXPECT_EQ(BookmarkMenuFlip(28, 0xFF), 0xFFu);
}

TEST(BookmarkLayout, CommandsReadTheirIdFromTheKeyOrTheHighWord) {
    struct Case {
        uint32_t cmd;
        intptr_t par;
        TBookmarkCmd::TOp op;
        int id;
    };
    const Case cases[] = {
        {60965, 0, TBookmarkCmd::add, -1},
        {60965, '4', TBookmarkCmd::add, 4},
        {60965, 96 + 7, TBookmarkCmd::add, 7},
        {60965, 'A', TBookmarkCmd::none, -1},
        {60967 | (3u << 16), 0, TBookmarkCmd::jump, 3},
        {60967, '9', TBookmarkCmd::jump, 9},
        {60967, 96, TBookmarkCmd::jump, 0},
        {60967, 'A', TBookmarkCmd::jump, 17},
        {60968, 0, TBookmarkCmd::clear, -1},
        {60969, 0, TBookmarkCmd::freeId, -1},
        {60964, 0, TBookmarkCmd::none, -1},
        {60966, 0, TBookmarkCmd::none, -1},
    };
    for (const Case& c : cases) {
        const TBookmarkCmd r = ParseBookmarkCmd(c.cmd, c.par);
        EXPECT_EQ(r.op, c.op) << c.cmd << " " << c.par;
        EXPECT_EQ(r.id, c.id) << c.cmd << " " << c.par;
    }
}

} // namespace qv
