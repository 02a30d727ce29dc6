// Docking under Wine against a stand-in host: a frame whose own layout keeps its editor filling
// the client area. Panes dock at its sides, follow its resizes, take the splitter, float and
// dock back through their menus, come back where they were, and never take the focus from
// the editor. Host components dock windows of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "ui/Docking.h"
#include "ui/IniFile.h"
#include "ui/PanMenu.h"
#include "ui/win/DockablePan.h"
#include "ui/win/DockPan.h"
#include "ui/win/PanWnd.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

RECT InParent(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, ::GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The host program's frame: its layout code puts the editor over the whole client area on
// every resize, as real hosts do.
LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND ed = ::GetDlgItem(w, 101)) ::MoveWindow(ed, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    return ::DefWindowProcW(w, m, wp, lp);
}

struct THost {
    HWND frame = nullptr, editor = nullptr;
    THost() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvDockTestHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ::RegisterClassW(&wc);
        frame = ::CreateWindowExW(0, L"QvDockTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20, 700,
                                  520, nullptr, nullptr, wc.hInstance, nullptr);
        RECT c{};
        ::GetClientRect(frame, &c);
        editor = ::CreateWindowExW(0, L"EDIT", L"select * from emp", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                                   c.right, c.bottom, frame, reinterpret_cast<HMENU>(101), nullptr, nullptr);
        ::ShowWindow(frame, SW_SHOW);
        ::SetForegroundWindow(frame);
        ::SetFocus(editor);
        PumpUntil([this] { return ::IsWindowVisible(frame) && ::GetFocus() == editor; });
    }
    ~THost() {
        CloseDockPans(editor, false);
        ::DestroyWindow(frame);
        PumpQueued();
    }
    RECT Client() const {
        RECT c{};
        ::GetClientRect(frame, &c);
        return c;
    }
};

class TTestPane : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    std::wstring PaneClassName() const override { return L"TTestPane"; }
};
class TOtherPane : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    std::wstring PaneClassName() const override { return L"TOtherPane"; }
    bool CanRename() override { return true; }
};

struct Docking : ::testing::Test {
    std::filesystem::path ini = std::filesystem::temp_directory_path() / "qv_dock_forms.ini";
    TDockGlobals saved = DockGlobals();
    THost host;
    void SetUp() override {
        std::filesystem::remove(ini);
        SetPaneFormsIniFileName(ini.wstring());
    }
    void TearDown() override {
        SetPaneFormsIniFileName({});
        std::filesystem::remove(ini);
        DockGlobals() = saved;
        DockMainWnd() = nullptr;
    }
    template <class P = TTestPane>
    P* Make(std::int32_t defDock, HWND editor = nullptr, std::uintptr_t code = 1) {
        return TDockablePan::CreateNew<P>(L"Results", L"Rows of the last query", nullptr, editor ? editor : host.editor,
                                          code, 0, defDock);
    }
};

TEST_F(Docking, BottomPaneSharesTheHostsRoomAndFollowsItsOwnResizes) {
    const HWND fg = ::GetForegroundWindow();
    ASSERT_EQ(::GetFocus(), host.editor);
    TTestPane* p = Make(dcEdBottom);
    PumpUntil([&] {
        TDockPan* d = FindDockPan(host.editor, dcEdBottom);
        PumpMessages(50); // time for a focus change that must not come
        return d && ::IsWindowVisible(d->Window());
    });
    TDockPan* dp = FindDockPan(host.editor, dcEdBottom);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(p->Docked(), dcEdBottom);
    EXPECT_TRUE(::IsWindowVisible(dp->Window()));
    EXPECT_EQ(::GetParent(p->Window()), dp->Window()) << "the pane is the dock pane's tab";
    EXPECT_EQ(::GetFocus(), host.editor) << "docking never takes the focus";
    EXPECT_EQ(::GetForegroundWindow(), fg);

    RECT c = host.Client(), ed = InParent(host.editor), pr = InParent(dp->Window());
    EXPECT_EQ(pr.bottom - pr.top, 200);
    EXPECT_EQ(ed.bottom, c.bottom - 200);
    EXPECT_EQ(pr.top, ed.bottom);
    EXPECT_EQ(pr.right - pr.left, c.right);

    // The host's own layout asks for the whole client area on every resize.
    ::SetWindowPos(host.frame, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntil([&] { return InParent(host.editor).bottom == host.Client().bottom - 200; });
    c = host.Client();
    ed = InParent(host.editor);
    pr = InParent(dp->Window());
    EXPECT_EQ(ed.bottom, c.bottom - 200);
    EXPECT_EQ(pr.top, ed.bottom);
    EXPECT_EQ(pr.bottom, c.bottom);
    EXPECT_EQ(pr.right - pr.left, c.right);

    // Queries of the dock pane window: 1 the height while visible, 2 deletes the selected tab.
    EXPECT_EQ(::SendMessageW(dp->Window(), WM_NULL, 1, 0), 200);
    ::SendMessageW(dp->Window(), WM_NULL, 2, 0);
    PumpUntil([&] { return !::IsWindowVisible(dp->Window()); });
    EXPECT_EQ(FindPaneAt(nullptr, host.editor, {}), nullptr) << "the last tab went with its pane";
    EXPECT_FALSE(::IsWindowVisible(dp->Window()));
    EXPECT_EQ(::SendMessageW(dp->Window(), WM_NULL, 1, 0), 0) << "hidden: the default answer";
    EXPECT_EQ(InParent(host.editor).bottom, host.Client().bottom) << "the room goes back to the host";
}

TEST_F(Docking, SidePanesAndTheSplitter) {
    TTestPane* left = Make(dcEdLeft);
    TOtherPane* right = Make<TOtherPane>(dcEdRight);
    PumpUntil([&] {
        return FindDockPan(host.editor, dcEdLeft) && FindDockPan(host.editor, dcEdRight) &&
               InParent(host.editor).right - InParent(host.editor).left == host.Client().right - 400;
    });
    TDockPan* lp = FindDockPan(host.editor, dcEdLeft);
    TDockPan* rp = FindDockPan(host.editor, dcEdRight);
    ASSERT_TRUE(lp && rp);
    RECT c = host.Client(), ed = InParent(host.editor), l = InParent(lp->Window()), r = InParent(rp->Window());
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(l.right, ed.left);
    EXPECT_EQ(r.left, ed.right);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(ed.right - ed.left, c.right - 400);

    ::SetWindowPos(host.frame, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntil([&] { return InParent(host.editor).right == host.Client().right - 200; });
    c = host.Client();
    ed = InParent(host.editor);
    EXPECT_EQ(ed.left, 200);
    EXPECT_EQ(ed.right, c.right - 200) << "the host never grows under the right pane";
    EXPECT_EQ(InParent(rp->Window()).left, ed.right);

    // Dragging the left pane's splitter 40 pixels right.
    const int sx = lp->PanelWidth() - 2, sy = 100;
    POINT at{sx, sy};
    ::ClientToScreen(lp->Window(), &at);
    ASSERT_TRUE(MovePointerTo({at.x, at.y}));
    ::SendMessageW(lp->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(sx, sy));
    ASSERT_TRUE(MovePointerTo({at.x + 40, at.y}));
    ::SendMessageW(lp->Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(sx + 40, sy));
    ::SendMessageW(lp->Window(), WM_LBUTTONUP, 0, MAKELPARAM(sx + 40, sy));
    PumpUntil([&] { return InParent(host.editor).left == 240; });
    EXPECT_EQ(lp->PanelWidth(), 240);
    EXPECT_EQ(DockSize(dcEdLeft), 240);
    EXPECT_EQ(InParent(host.editor).left, 240);
    EXPECT_EQ(InParent(host.editor).right, InParent(rp->Window()).left);

    // A drag that would leave less than 50 pixels does nothing.
    ASSERT_TRUE(MovePointerTo({at.x + 40, at.y}));
    ::SendMessageW(lp->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(lp->PanelWidth() - 2, sy));
    ASSERT_TRUE(MovePointerTo({at.x + 600, at.y}));
    ::SendMessageW(lp->Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(lp->PanelWidth() + 500, sy));
    ::SendMessageW(lp->Window(), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(lp->PanelWidth(), 240);
    (void)left;
    (void)right;
}

TEST_F(Docking, FloatsAndDocksBackThroughItsMenusAndComesBackWhereItWas) {
    const HWND fg = ::GetForegroundWindow();
    TTestPane* p = Make(dcEdBottom);
    ::SendMessageW(p->Window(), WM_COMMAND, dockCmdBase + 49, 0);
    ::SendMessageW(p->Window(), WM_COMMAND, dockCmdBase + 59, 0);
    EXPECT_EQ(p->Docked(), dcEdBottom) << "7729 and 7739 move nothing";

    ::SendMessageW(p->Window(), WM_COMMAND, dockCmdBase + dcFloating, 0);
    PumpUntil([&] { return p->Docked() == dcFloating && ::IsWindowVisible(::GetParent(p->Window())); });
    PumpMessages(50); // time for an activation that must not come
    ASSERT_EQ(p->Docked(), dcFloating);
    EXPECT_EQ(p->PrevDock(), dcEdBottom);
    const HWND form = ::GetParent(p->Window());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(::IsWindowVisible(form));
    EXPECT_EQ(::GetWindow(form, GW_OWNER), host.frame) << "owned by the host's top-level window";
    EXPECT_EQ(::GetForegroundWindow(), fg) << "floating never activates";
    EXPECT_EQ(::GetFocus(), host.editor);
    EXPECT_FALSE(::IsWindowVisible(FindDockPan(host.editor, dcEdBottom)->Window()));
    wchar_t text[64] = {};
    ::GetWindowTextW(form, text, 64);
    EXPECT_STREQ(text, L"Results");
    EXPECT_EQ(FindPaneAt(&IsPaneOf<TTestPane>, host.editor, L"results"), p) << "found in its floating form";

    // The system menu: Dock (Floating checked, the previous dock the default), Stay On Top.
    HMENU sys = ::GetSystemMenu(form, FALSE);
    ::SendMessageW(form, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELPARAM(0, TRUE));
    HMENU dock = ::GetSubMenu(sys, 0);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(::GetMenuState(dock, dockCmdBase + dcFloating, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(::GetMenuDefaultItem(dock, FALSE, 0), dockCmdBase + dcEdBottom);
    EXPECT_EQ(::GetMenuState(dock, dockCmdBase + dcEdLeft, MF_BYCOMMAND) & MF_DISABLED, 0u);
    EXPECT_EQ(::GetMenuState(dock, dockCmdBase + dcMainLeft, MF_BYCOMMAND), UINT(-1))
        << "no main window: no main items";
    EXPECT_EQ(::GetMenuState(sys, dockCmdStayOnTop, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    ::SendMessageW(form, WM_SYSCOMMAND, dockCmdStayOnTop, 0);
    EXPECT_FALSE(p->StayOnTop());
    // (Wine keeps WS_EX_TOPMOST on a managed window once set; the form's own style is read.)
    ::SendMessageW(form, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sys), MAKELPARAM(0, TRUE));
    EXPECT_EQ(::GetMenuState(sys, dockCmdStayOnTop, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(::GetMenuItemCount(dock), 5) << "extended once";

    // Every move of the floating form is kept; a caption double-click docks it back.
    ::SetWindowPos(form, nullptr, 130, 140, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(p->FloatPos(), (TRect{130, 140, 630, 440}));
    ::SendMessageW(form, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    PumpUntil([&] { return !::IsWindow(form); });
    EXPECT_EQ(p->Docked(), dcEdBottom);
    EXPECT_FALSE(::IsWindow(form)) << "the form goes once the pane left it";
    EXPECT_TRUE(::IsWindowVisible(FindDockPan(host.editor, dcEdBottom)->Window()));

    // The class's section brings the next pane back at its last place.
    p->SetDocked(dcEdRight);
    PumpQueued();
    DestroyPaneWindow(p);
    PumpUntil([&] { return TIniFile(ini.wstring()).ReadInteger(L"TTestPane", L"Dock", 0) == dcEdRight; });
    {
        TIniFile f(ini.wstring());
        EXPECT_EQ(f.ReadInteger(L"TTestPane", L"Dock", 0), dcEdRight);
        EXPECT_EQ(f.ReadInteger(L"TTestPane", L"FloatLeft", 0), 130);
        EXPECT_FALSE(f.ReadBool(L"TTestPane", L"StayOnTop", true));
    }
    TTestPane* again = Make(dcEdBottom);
    EXPECT_EQ(again->Docked(), dcEdRight);
    EXPECT_EQ(again->PrevDock(), dcEdBottom);
    again->SetDocked(dcFloating);
    PumpUntil([&] {
        RECT r{};
        ::GetWindowRect(::GetParent(again->Window()), &r);
        return r.left == 130;
    });
    RECT fr{};
    ::GetWindowRect(::GetParent(again->Window()), &fr);
    EXPECT_EQ(fr.left, 130) << "floats where it floated before";
    EXPECT_EQ(fr.top, 140);

    // With the state locked nothing is written.
    DockGlobals().stateLocked = true;
    again->SetDocked(dcEdLeft);
    PumpMessages(50); // time for the write that must not come
    EXPECT_EQ(TIniFile(ini.wstring()).ReadInteger(L"TTestPane", L"Dock", 0), dcFloating);
    DestroyPaneWindow(again);
    PumpQueued();
}

TEST_F(Docking, WithoutEditorWindowOrHostItFloats) {
    TTestPane* p = TDockablePan::CreateNew<TTestPane>(L"Tasks", L"", nullptr, nullptr, 2, 0, dcEdBottom);
    PumpUntil([&] { return p->Docked() == dcFloating; });
    EXPECT_EQ(p->Docked(), dcFloating) << "no editor window: the editor code floats";
    const HWND form = ::GetParent(p->Window());
    ::SendMessageW(form, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(::GetSystemMenu(form, FALSE)), MAKELPARAM(0, TRUE));
    HMENU dock = ::GetSubMenu(::GetSystemMenu(form, FALSE), 0);
    for (std::int32_t c : {dcEdLeft, dcEdRight, dcEdBottom}) {
        const UINT st = ::GetMenuState(dock, dockCmdBase + c, MF_BYCOMMAND);
        EXPECT_TRUE(st & MF_DISABLED) << c;
        EXPECT_FALSE(st & MF_GRAYED) << c << " disabled, not greyed";
    }
    ::SendMessageW(form, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(p->Docked(), dcFloating) << "never docked: a double click does nothing";

    // Two panes with the same saved bounds: the second cascades.
    TTestPane* q = TDockablePan::CreateNew<TTestPane>(L"Tasks 2", L"", nullptr, nullptr, 2, 0, dcFloating);
    PumpUntil([&] { return ::IsWindowVisible(::GetParent(q->Window())) != FALSE; });
    RECT a{}, b{};
    ::GetWindowRect(form, &a);
    ::GetWindowRect(::GetParent(q->Window()), &b);
    EXPECT_EQ(b.left - a.left, 20);
    EXPECT_EQ(b.top - a.top, 20);
    EXPECT_EQ(ClosePanes(&IsPaneOf<TTestPane>, nullptr, {}), 2);
    PumpUntil([&] { return !::IsWindow(form); });
    EXPECT_FALSE(::IsWindow(form));

    FloatHostEnabled() = false;
    EXPECT_THROW(TDockablePan::CreateNew<TTestPane>(L"x", L"", nullptr, nullptr, 1, 0, dcFloating), std::runtime_error);
    FloatHostEnabled() = true;
}

TEST_F(Docking, MainWindowDocksAndTheTabMenu) {
    DockMainWnd() = host.frame;
    TTestPane* a = Make(dcMainBottom);
    TOtherPane* b = Make<TOtherPane>(dcMainBottom);
    PumpUntil([&] {
        TDockPan* d = FindDockPan(host.frame, dcEdBottom);
        return d && d->TabCount() == 2;
    });
    EXPECT_EQ(a->Docked(), dcMainBottom);
    TDockPan* dp = FindDockPan(host.frame, dcEdBottom);
    ASSERT_NE(dp, nullptr);
    EXPECT_TRUE(dp->geom.isMain);
    EXPECT_EQ(dp->PanelHeight(), 201) << "one more than the editor pane of the same side";
    ASSERT_EQ(dp->TabCount(), 2);
    EXPECT_EQ(FindPaneAt(nullptr, nullptr, L"Results", b), b);

    dp->nPopup = dp->Tab(0);
    dp->PopupOnShow();
    TPanMenu& m = *dp->popup;
    EXPECT_TRUE(m.FindItem(1)->enabled);
    EXPECT_TRUE(m.FindItem(2)->enabled);
    EXPECT_FALSE(m.FindItem(3)->enabled) << "this pane class cannot be renamed";
    EXPECT_TRUE(m.FindItem(dcMainBottom)->checked);
    EXPECT_TRUE(m.FindItem(dcMainLeft)->enabled);
    EXPECT_NE(m.FindItem(dcEdLeft), nullptr);
    EXPECT_EQ(m.FindItem(dcEdLeft)->caption, L"Editor Tab Left");
    dp->nPopup = dp->Tab(1);
    dp->PopupOnShow();
    EXPECT_TRUE(m.FindItem(3)->enabled);

    dp->nPopup = dp->Tab(0);
    dp->PopupOnClick(dcEdLeft); // the menu docks the tab's pane at the editor's left
    PumpUntil([&] { return a->Docked() == dcEdLeft && dp->TabCount() == 1; });
    EXPECT_EQ(a->Docked(), dcEdLeft);
    EXPECT_EQ(dp->TabCount(), 1);
    dp->nPopup = dp->Tab(0);
    dp->PopupOnClick(5); // Close All
    PumpUntil([&] { return !dp->PnlVisible(); });
    EXPECT_FALSE(dp->PnlVisible());
    EXPECT_EQ(FindPaneAt(&IsPaneOf<TOtherPane>, nullptr, {}), nullptr);
    EXPECT_EQ(CloseEditorPanes(host.editor), 1);
}

// A host whose editor is destroyed while its pane is docked: nothing moves any more, and the
// editor's subclass is gone with it.
TEST_F(Docking, HostDestroyedWhileDocked) {
    TTestPane* p = Make(dcEdBottom);
    TDockPan* dp = FindDockPan(host.editor, dcEdBottom);
    ASSERT_NE(dp, nullptr);
    EXPECT_TRUE(IsSubclassed(host.editor));
    const HWND ed = host.editor;
    ::DestroyWindow(ed);
    host.editor = nullptr;
    EXPECT_TRUE(dp->geom.destroyed);
    ::SetWindowPos(host.frame, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    PumpQueued();
    DestroyPaneWindow(dp); // frees its tab's pane too
    (void)p;
    EXPECT_EQ(FindPaneAt(&IsPaneOf<TTestPane>, nullptr, {}), nullptr);
}

TEST_F(Docking, HostComponentsDockTheirOwnWindows) {
    const HWND content = ::CreateWindowExW(0, L"STATIC", L"add-in", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, host.frame,
                                           nullptr, nullptr, nullptr);
    const HWND content2 =
        ::CreateWindowExW(0, L"STATIC", L"add-in 2", WS_CHILD, 0, 0, 50, 50, host.frame, nullptr, nullptr, nullptr);
    HDC screen = ::GetDC(nullptr);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    ::ReleaseDC(nullptr, screen);
    const int icons = ToolIconCount();
    TToolPaneDesc d{dcEdBottom, L"Add-in", L"A host component's window", bmp, nullptr};
    TCustomToolPane* t = CreateToolPane(content, host.editor, &d);
    TCustomToolPane* t2 = CreateToolPane(content2, host.editor, &d);
    ASSERT_TRUE(t && t2);
    EXPECT_EQ(ToolIconCount(), icons + 1) << "one icon entry per first bitmap";
    EXPECT_EQ(::GetParent(content), t->Window());
    EXPECT_TRUE(::IsWindowVisible(content));
    RECT cr{};
    ::GetClientRect(content, &cr);
    EXPECT_EQ(cr.right, t->PanelWidth());

    t->SetDocked(dcFloating);
    PumpUntil([&] { return t->Docked() == dcFloating; });
    EXPECT_EQ(::GetParent(content), t->Window()) << "moves along with its pane";
    EXPECT_FALSE(CloseToolPane(host.frame)) << "a window no pane hosts";
    DockTargetWindows() = [this] { return std::vector<HWND>{host.editor}; };
    EXPECT_TRUE(CloseToolPane(content));
    PumpUntil([&] { return ::GetParent(content) == host.frame; });
    EXPECT_TRUE(::IsWindow(content)) << "the foreign window lives on";
    EXPECT_FALSE(::IsWindowVisible(content));
    EXPECT_EQ(::GetParent(content), host.frame);
    EXPECT_EQ(ClosePanes(&IsPaneOf<TCustomToolPane>, nullptr, {}), 1);
    EXPECT_TRUE(::IsWindow(content2)) << "freeing the pane never destroys the window";
    EXPECT_EQ(::GetParent(content2), host.frame);
    DockTargetWindows() = nullptr;
}

// An "LEdit32" host with a gutter window of its own beside it: its frame's layout puts the
// gutter at the left and the editor after it. The host answers its colour and its gutter.
constexpr int kGutterW = 40;
constexpr COLORREF kLEditColour = RGB(0x30, 0x50, 0x70);

LRESULT CALLBACK LEditProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER + 52 && wp == 91234567) return kLEditColour;
    if (m == WM_USER + 52 && wp == 91234568) return reinterpret_cast<LRESULT>(::GetDlgItem(::GetParent(w), 102));
    return ::DefWindowProcW(w, m, wp, lp);
}

LRESULT CALLBACK GutterHostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE) {
        ::MoveWindow(::GetDlgItem(w, 102), 0, 0, kGutterW, HIWORD(lp), TRUE);
        ::MoveWindow(::GetDlgItem(w, 101), kGutterW, 0, LOWORD(lp) - kGutterW, HIWORD(lp), TRUE);
    }
    return ::DefWindowProcW(w, m, wp, lp);
}

struct TGutterHost {
    HWND frame = nullptr, editor = nullptr, gutter = nullptr;
    TGutterHost() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = GutterHostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvDockGutterHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ::RegisterClassW(&wc);
        wc.lpfnWndProc = LEditProc;
        wc.lpszClassName = L"LEdit32";
        ::RegisterClassW(&wc);
        frame = ::CreateWindowExW(0, L"QvDockGutterHost", L"gutter host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                  700, 500, nullptr, nullptr, wc.hInstance, nullptr);
        gutter = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame,
                                   reinterpret_cast<HMENU>(102), nullptr, nullptr);
        editor = ::CreateWindowExW(0, L"LEdit32", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame,
                                   reinterpret_cast<HMENU>(101), nullptr, nullptr);
        RECT c{};
        ::GetClientRect(frame, &c);
        ::SendMessageW(frame, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
        ::ShowWindow(frame, SW_SHOW);
        PumpQueued();
    }
    ~TGutterHost() {
        CloseDockPans(editor, false);
        ::DestroyWindow(frame);
        PumpQueued();
    }
};

TEST_F(Docking, LEdit32HostTakesItsGutterAlong) {
    TGutterHost g;
    TTestPane* p = Make(dcEdLeft, g.editor);
    PumpUntil([&] { return FindDockPan(g.editor, dcEdLeft) != nullptr; });
    TDockPan* dp = FindDockPan(g.editor, dcEdLeft);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(p->Docked(), dcEdLeft);
    EXPECT_EQ(DockGlobals().splitW, 5) << "every splitter is 5 pixels from now on";
    EXPECT_EQ(dp->frmColor, 0u);
    EXPECT_EQ(dp->tabs->Data.color, static_cast<TColor>(kLEditColour));
    EXPECT_EQ(dp->gutter, g.gutter);
    EXPECT_EQ(dp->geom.gutterW, kGutterW);
    RECT c{};
    // The pane at the left, then the gutter, then the editor; also after the frame's own layout.
    for (int width : {0, 820, 640}) {
        if (width) ::SetWindowPos(g.frame, nullptr, 0, 0, width, 500, SWP_NOMOVE | SWP_NOZORDER);
        PumpUntil([&] {
            RECT cr{};
            ::GetClientRect(g.frame, &cr);
            return InParent(g.editor).left == 200 + kGutterW && InParent(g.editor).right == cr.right;
        });
        ::GetClientRect(g.frame, &c);
        SCOPED_TRACE(c.right);
        const RECT pr = InParent(dp->Window()), gr = InParent(g.gutter), er = InParent(g.editor);
        EXPECT_EQ(pr.left, 0);
        EXPECT_EQ(pr.right, 200);
        EXPECT_EQ(gr.left, 200);
        EXPECT_EQ(gr.right, 200 + kGutterW);
        EXPECT_EQ(er.left, 200 + kGutterW);
        EXPECT_EQ(er.right, c.right);
        EXPECT_EQ(gr.bottom - gr.top, er.bottom - er.top);
    }

    // A bottom pane runs under the gutter and the editor; the gutter keeps the editor's height.
    TOtherPane* b = Make<TOtherPane>(dcEdBottom, g.editor);
    PumpUntil([&] {
        TDockPan* d = FindDockPan(g.editor, dcEdBottom);
        RECT cr{};
        ::GetClientRect(g.frame, &cr);
        return d && InParent(g.editor).bottom == cr.bottom - 200;
    });
    TDockPan* bp = FindDockPan(g.editor, dcEdBottom);
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(b->Docked(), dcEdBottom);
    ::GetClientRect(g.frame, &c);
    const RECT br = InParent(bp->Window()), gr = InParent(g.gutter), er = InParent(g.editor);
    EXPECT_EQ(er.bottom, c.bottom - 200);
    EXPECT_EQ(gr.bottom, er.bottom);
    EXPECT_EQ(br.top, er.bottom);
    EXPECT_EQ(br.left, gr.left) << "from the gutter's left";
    EXPECT_EQ(br.right, er.right);

    // Hiding the left pane gives the room back to the gutter and the editor.
    dp->Show(false);
    PumpUntil([&] { return InParent(g.gutter).left == 0; });
    EXPECT_EQ(InParent(g.gutter).left, 0);
    EXPECT_EQ(InParent(g.editor).left, kGutterW);
}

// A host window without a parent: the dock pane is a child of the host and lies over the
// right or bottom part of its client area, following its size.
TEST_F(Docking, ParentlessHostCarriesThePaneInItsClientArea) {
    HWND lone = ::CreateWindowExW(0, L"QvDockTestHost", L"lone host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 60, 60,
                                  600, 400, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::ShowWindow(lone, SW_SHOW);
    PumpQueued();
    const struct {
        std::int32_t code;
        bool side;
    } cases[] = {{dcEdBottom, false}, {dcEdLeft, true}, {dcEdRight, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        TTestPane* p = Make(k.code, lone);
        PumpUntil([&] { return FindDockPan(lone, k.code) != nullptr; });
        TDockPan* dp = FindDockPan(lone, k.code);
        ASSERT_NE(dp, nullptr);
        EXPECT_EQ(p->Docked(), k.code);
        EXPECT_TRUE(dp->geom.isChild);
        EXPECT_EQ(::GetParent(dp->Window()), lone);
        for (SIZE sz : {SIZE{600, 400}, SIZE{760, 520}, SIZE{300, 240}}) {
            ::SetWindowPos(lone, nullptr, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER);
            PumpUntil([&] {
                RECT c{}, r{};
                ::GetClientRect(lone, &c);
                ::GetWindowRect(dp->Window(), &r);
                ::MapWindowPoints(nullptr, lone, reinterpret_cast<POINT*>(&r), 2);
                return r.right == c.right && r.bottom == c.bottom;
            });
            RECT c{}, r{};
            ::GetClientRect(lone, &c);
            ::GetWindowRect(dp->Window(), &r);
            ::MapWindowPoints(nullptr, lone, reinterpret_cast<POINT*>(&r), 2);
            SCOPED_TRACE(c.right);
            if (k.side) {
                EXPECT_EQ(r.right, c.right);
                EXPECT_EQ(r.right - r.left, std::min<LONG>(200, c.right - 20));
                EXPECT_EQ(r.top, 0);
                EXPECT_EQ(r.bottom, c.bottom);
            } else {
                EXPECT_EQ(r.bottom, c.bottom);
                EXPECT_EQ(r.bottom - r.top, std::min<LONG>(200, c.bottom - 20));
                EXPECT_EQ(r.left, 0);
                EXPECT_EQ(r.right, c.right);
            }
        }
        ::SetWindowPos(lone, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
        CloseDockPans(lone, false);
        PumpQueued();
    }
    ::DestroyWindow(lone);
}

// The top codes are laid out as bottom docks: below the host, the splitter at the pane's top.
TEST_F(Docking, TopCodesAreLaidOutLikeBottomOnes) {
    DockMainWnd() = host.editor; // main-window docks attach at a child window here
    const struct {
        std::int32_t code;
        HWND at;
    } cases[] = {{dcEdTop, host.editor}, {dcMainTop, host.editor}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        TTestPane* p = Make(k.code);
        PumpUntil([&] { return p->Docked() == k.code && FindDockPan(k.at, dcEdTop) != nullptr; });
        EXPECT_EQ(p->Docked(), k.code);
        TDockPan* dp = FindDockPan(k.at, dcEdTop);
        ASSERT_NE(dp, nullptr);
        EXPECT_EQ(dp->geom.isMain, k.code == dcMainTop);
        ::SetWindowPos(host.frame, nullptr, 0, 0, 760, 560, SWP_NOMOVE | SWP_NOZORDER);
        PumpUntil([&] { return InParent(dp->Window()).bottom == host.Client().bottom; });
        const RECT c = host.Client(), ed = InParent(host.editor), pr = InParent(dp->Window());
        EXPECT_EQ(pr.top, ed.bottom);
        EXPECT_EQ(pr.bottom, c.bottom);
        EXPECT_EQ(pr.bottom - pr.top, dp->PanelHeight());
        EXPECT_EQ(pr.right - pr.left, c.right);
        ::SetWindowPos(host.frame, nullptr, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER);
        ClosePanes(&IsPaneOf<TTestPane>, nullptr, {});
        CloseDockPans(host.editor, false);
        PumpUntil([&] { return InParent(host.editor).bottom == host.Client().bottom; });
        EXPECT_EQ(InParent(host.editor).bottom, host.Client().bottom) << "the room goes back";
    }
}

} // namespace

} // namespace qv
