// Docking rules as values: names, which codes a pane may take and where it opens, the room a
// dock pane and its host share through the host's own moves, the splitter's limits, the
// floating form's placement and the per-class section of the forms file.
#include <gtest/gtest.h>

#include <filesystem>

#include "ui/Docking.h"
#include "ui/IniFile.h"

namespace qv {

namespace {

// Puts the process-wide state back after each test.
struct DockingTest : ::testing::Test {
    TDockGlobals saved = DockGlobals();
    ~DockingTest() override { DockGlobals() = saved; }
};

TEST_F(DockingTest, NamesFollowTheMainWindow) {
    struct Case {
        std::int32_t code;
        bool main;
        const wchar_t* name;
    };
    const Case cases[] = {
        {50, false, L"Floating"},
        {51, false, L"Bottom"},
        {52, true, L"Editor Tab Top"},
        {52, false, L"Top"},
        {53, true, L"Editor Tab Left"},
        {57, false, L"Main Window Left"},
        {58, true, L"Main Window Right"},
        {49, true, L""},
        {59, true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DockName(c.code, c.main), c.name);
    }
}

TEST_F(DockingTest, CanDockAndStartCode) {
    struct Case {
        std::int32_t dock;
        bool editor, main, code2, allowMain;
        bool can;
    };
    const Case cases[] = {
        {49, true, true, false, true, false},  {59, true, true, false, true, false},
        {50, false, false, false, true, true}, {51, false, true, false, true, false},
        {51, true, false, false, true, true},  {57, true, false, false, true, false},
        {57, true, true, false, true, true},   {57, true, true, false, false, false},
        {57, false, true, true, false, true}, // tool panes dock at the main window anyway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dock);
        DockGlobals().allowMainDock = c.allowMain;
        EXPECT_EQ(DockCanDock(c.dock, c.editor, c.main, c.code2), c.can);
    }
    DockGlobals().allowMainDock = true;
    SetDockCodeOff(54, true);
    EXPECT_FALSE(DockCanDock(54, true, true, false));
    EXPECT_TRUE(DockCanDock(53, true, true, false));

    // A saved main-window code without a main window is refused; a default of 57 becomes 53.
    EXPECT_EQ(DockStartCode(57, 57, DockCanDock(57, true, false, false), false, false), 53);
    EXPECT_EQ(DockStartCode(57, 51, DockCanDock(57, true, false, false), false, false), 51);
    EXPECT_EQ(DockStartCode(58, 51, true, true, false), 58);
    DockGlobals().restoreDockState = false;
    EXPECT_EQ(DockStartCode(58, 51, true, true, false), 51);
    DockGlobals().restoreDockState = true;
    DockGlobals().allowMainDock = false;
    EXPECT_EQ(DockStartCode(55, 55, true, true, false), 51);
    EXPECT_EQ(DockStartCode(55, 55, true, true, true), 55);
}

// A bottom dock: the host shrinks by the pane's height; when the host's own layout resizes it,
// that becomes the new full height and the pane stays below with its height.
TEST_F(DockingTest, BottomDockFollowsTheHostsOwnResize) {
    TDockGeom g;
    g.code = dcEdBottom;
    const TBox host{0, 0, 400, 300};
    TPairMove m = DockPairMove(g, host, {}, 400, 0, 100, true);
    EXPECT_EQ(g.pairH, 300);
    EXPECT_EQ(m.host, (TBox{0, 0, 400, 200}));
    EXPECT_FALSE(m.moveGutter);

    TDockGlobals glob;
    glob.adjCode = dcEdBottom; // the pane's own move: the full height stays
    TWinPos own{0, 0, 400, 200, 0};
    TFollowCtx c{host, {0, 200, 400, 100}, {}, 400};
    DockFollow(g, own, false, c, glob);
    EXPECT_EQ(own.cy, 200);
    EXPECT_EQ(g.pairH, 300);

    glob.adjCode = 0; // the host's application makes it 500 high
    TWinPos theirs{0, 10, 420, 500, 0};
    c.host = {0, 0, 400, 200};
    DockFollow(g, theirs, false, c, glob);
    EXPECT_EQ(g.pairH, 500);
    EXPECT_EQ(theirs.cy, 400);
    c.host = {0, 10, 420, 400};
    TFollowOut out = DockFollow(g, theirs, true, c, glob);
    ASSERT_TRUE(out.placePane);
    EXPECT_EQ(out.pane, (TBox{0, 410, 420, 100}));

    // Never more pane than the full height less 20, never less than 20 of host.
    TWinPos tiny{0, 0, 420, 60, 0};
    c.host = {0, 0, 420, 400};
    out = DockFollow(g, tiny, true, c, glob);
    EXPECT_EQ(tiny.cy, 20);
    EXPECT_EQ(out.pane.h, 40);

    TWinPos moveOnly{5, 5, 0, 0, swpNoSize};
    EXPECT_FALSE(DockFollow(g, moveOnly, true, c, glob).placePane);
    g.destroyed = true;
    TWinPos any{0, 0, 420, 300, 0};
    EXPECT_FALSE(DockFollow(g, any, true, c, glob).placePane);
    EXPECT_EQ(any.cy, 300);
}

TEST_F(DockingTest, SideDocksKeepTheirRoom) {
    TDockGeom left;
    left.code = dcEdLeft;
    TPairMove m = DockPairMove(left, {10, 0, 300, 200}, {}, 500, 0, 120, true);
    EXPECT_EQ(left.pairH, 10);
    EXPECT_EQ(left.pairR, 190);
    EXPECT_EQ(m.host, (TBox{130, 0, 180, 200}));

    // The host's layout wants it back at x 10 and 480 wide: x is raised past the pane, the
    // width limited to what the pane and the right-hand room leave.
    TDockGlobals glob;
    TWinPos p{10, 0, 480, 220, 0};
    TFollowCtx c{{130, 0, 180, 200}, {10, 0, 120, 200}, {}, 500};
    DockFollow(left, p, false, c, glob);
    EXPECT_EQ(p.x, 130);
    EXPECT_EQ(p.cx, 500 - 190 - (10 + 120));
    // A host with a gutter 40 wide before it: x and the gutter move past the pane, and the width
    // is limited as well, so the host still ends at its parent's right edge.
    TDockGeom gut;
    gut.code = dcEdLeft;
    gut.hasGutter = true;
    gut.gutterW = 40;
    DockPairMove(gut, {40, 0, 460, 200}, {0, 0, 40, 200}, 500, 0, 120, true);
    TWinPos gp{40, 0, 460, 200, 0};
    const TFollowOut go =
        DockFollow(gut, gp, false, {{160, 0, 340, 200}, {0, 0, 120, 200}, {120, 0, 40, 200}, 500}, glob);
    EXPECT_EQ(gp.x, 160);
    EXPECT_EQ(gp.x + gp.cx, 500);
    ASSERT_TRUE(go.placeGutter);
    EXPECT_EQ(go.gutter.x, 120);
    c.bottomH = 50; // side panes run down beside a bottom pane
    c.host = {130, 0, p.cx, 220};
    TFollowOut out = DockFollow(left, p, true, c, glob);
    EXPECT_EQ(out.pane, (TBox{10, 0, 120, 270}));

    TDockGeom right;
    right.code = dcEdRight;
    m = DockPairMove(right, {0, 0, 400, 200}, {}, 400, 0, 100, true);
    EXPECT_EQ(m.host, (TBox{0, 0, 300, 200}));
    TWinPos q{0, 0, 400, 200, 0};
    c = {{0, 0, 300, 200}, {300, 0, 100, 200}, {}, 400};
    c.oppositeW = 50;
    DockFollow(right, q, false, c, glob);
    EXPECT_EQ(q.cx, 400 - 100 - 50);
    c.host = {0, 0, q.cx, 200};
    EXPECT_EQ(DockFollow(right, q, true, c, glob).pane, (TBox{250, 0, 100, 200}));
    glob.adjCode = dcEdLeft; // the left pane of the same host is moving it: wait
    EXPECT_FALSE(DockFollow(right, q, true, c, glob).placePane);
}

TEST_F(DockingTest, SplitterLimits) {
    struct Case {
        std::int32_t code, delta;
        TBox pane;
        std::int32_t oppW, oppX, hostTop, want;
    };
    const Case cases[] = {
        {63, 30, {0, 0, 100, 300}, 0, 0, 0, 130}, // left pane grows to the right
        {63, 340, {0, 0, 100, 300}, 0, 0, 0, -1}, // less than 50 pixels would remain
        {63, -30, {0, 0, 100, 300}, 0, 0, 0, 70},
        {64, -30, {300, 0, 100, 300}, 0, 0, 0, 130}, // right pane: dragging left grows it
        {64, -260, {300, 0, 100, 300}, 100, 0, 0, -1},
        {61, -40, {0, 200, 400, 100}, 0, 0, 0, 140}, // bottom pane: dragging up grows it
        {61, -40, {0, 40, 400, 100}, 0, 0, 0, -1},   // top within 50 of the host's top
        {61, 40, {0, 40, 400, 100}, 0, 0, 0, 60},    // shrinking is always allowed
        {61, 0, {0, 200, 400, 100}, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.delta);
        TSplitDrag d{c.code, c.delta, c.pane, 400, c.oppW, c.oppX, c.hostTop};
        EXPECT_EQ(DockSplitterSize(d), c.want);
    }
}

TEST_F(DockingTest, ChildPanesLieAtTheClientEdge) {
    TDockGeom g;
    g.code = dcEdLeft;
    g.isChild = true;
    EXPECT_EQ(DockChildPlace(g, 300, 200, {0, 0, 500, 10}), (TBox{20, 0, 280, 200}));
    g.code = dcEdBottom;
    EXPECT_EQ(DockChildPlace(g, 300, 200, {0, 0, 10, 80}), (TBox{0, 120, 300, 80}));
}

TEST_F(DockingTest, FloatPlacement) {
    const TRect desk{0, 0, 1280, 1024};
    const TRect designed{100, 100, 884, 566};
    EXPECT_EQ(FloatPlacement({}, designed, {}, desk), designed);
    // A second form with the same bounds moves by 20 once.
    EXPECT_EQ(FloatPlacement(designed, designed, {designed, {120, 120, 904, 586}}, desk), (TRect{120, 120, 904, 586}));
    // Saved on a monitor that is gone: pulled back in.
    EXPECT_EQ(FloatPlacement({2000, 1200, 2300, 1400}, designed, {}, desk), (TRect{980, 824, 1280, 1024}));
    EXPECT_EQ(FloatPlacement({-500, -50, -200, 150}, designed, {}, desk), (TRect{0, 0, 300, 200}));
}

TEST_F(DockingTest, PaneStateSection) {
    const auto file = std::filesystem::temp_directory_path() / "qv_dock_state.ini";
    std::filesystem::remove(file);
    TIniFile ini(file.wstring());
    TDockPaneState st = LoadDockPaneState(ini, L"TDBExplorerPan");
    EXPECT_TRUE(st.stayOnTop);
    EXPECT_EQ(st.dock, 0);
    EXPECT_EQ(st.floatPos.right, 0);

    st = {{10, 20, 30, 40}, false, 53, 50};
    SaveDockPaneState(ini, L"TDBExplorerPan", st);
    EXPECT_EQ(ini.ReadSection(L"TDBExplorerPan"),
              (std::vector<std::wstring>{L"FloatLeft", L"FloatRight", L"FloatTop", L"FloatBottom", L"StayOnTop",
                                         L"Dock", L"PrevDock"}));
    ini.UpdateFile();
    TIniFile back(file.wstring());
    const TDockPaneState r = LoadDockPaneState(back, L"TDBExplorerPan");
    EXPECT_EQ(r.floatPos, (TRect{10, 20, 30, 40}));
    EXPECT_FALSE(r.stayOnTop);
    EXPECT_EQ(r.dock, 53);
    EXPECT_EQ(r.prevDock, 50);

    back.DeleteKey(L"TDBExplorerPan", L"PrevDock"); // missing PrevDock: the Dock value
    EXPECT_EQ(LoadDockPaneState(back, L"TDBExplorerPan").prevDock, 53);

    DockGlobals().stateLocked = true;
    SaveDockPaneState(back, L"Other", st);
    EXPECT_FALSE(back.SectionExists(L"Other"));
    std::filesystem::remove(file);
}

TEST_F(DockingTest, CaptionSuffix) {
    EXPECT_EQ(DockCaptionSuffix(51, L"a.sql"), L"");
    EXPECT_EQ(DockCaptionSuffix(50, L"a   b.sql"), L" (a b.sql)");
    EXPECT_EQ(DockCaptionSuffix(57, L""), L"");
    const std::wstring s = DockCaptionSuffix(55, std::wstring(200, L'x'));
    EXPECT_EQ(s, L" (" + std::wstring(120, L'x') + L"...)");
}

} // namespace

} // namespace qv
