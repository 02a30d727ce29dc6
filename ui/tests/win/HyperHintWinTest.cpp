// The rich hint window under Wine over the test host running as another process: its kinds
// show, clicks reach the target by kind without taking activation or focus from the host's
// editor, it fades, and it times out unless the pointer rests on it.
#include <gtest/gtest.h>
#include <windows.h>

#include "tools/pngshot/PngShot.h"
#include "ui/tests/win/TestHostProcess.h"
#include "ui/win/HyperHintWnd.h"

namespace qv {

namespace {

// Records the hint's callbacks as tagged strings in calls, so a test can check which ones ran,
// with what argument and in what order: AutoCorrectName(true) leaves "ac remove". The queries
// StillAttached, CountObjects and EditorScreenRect only answer and record nothing.
struct TRecTarget : THyperHintTarget {
    std::vector<std::wstring> calls;
    TRect editor{0, 0, 1280, 1024};
    void HotClick(int id) override { calls.push_back(L"hot " + std::to_wstring(id)); }
    void Connect() override { calls.push_back(L"connect"); }
    void CtxHintOff() override { calls.push_back(L"off"); }
    void ScrollToToken(const TRect& r) override { calls.push_back(L"token " + std::to_wstring(r.left)); }
    void ExecObjCmd(std::int32_t cmd, void*) override { calls.push_back(L"cmd " + std::to_wstring(cmd)); }
    void AutoCorrectName(bool remove) override { calls.push_back(remove ? L"ac remove" : L"ac apply"); }
    bool StillAttached() override { return true; }
    bool CountObjects(void*, std::vector<std::wstring>& names) override {
        names = {L"EMPLOYEES", L"DEPARTMENTS"};
        return true;
    }
    void HintCommand(void*, std::int32_t cmd) override { calls.push_back(L"menu " + std::to_wstring(cmd)); }
    TRect EditorScreenRect() override { return editor; }
};

// A click as the system delivers it to a window that is not active.
void ClickAt(THyperHint& h, int x, int y) {
    // x and y are client coordinates. The cursor and WM_NCHITTEST need screen coordinates, while
    // WM_MOUSEMOVE takes client ones, so both forms are kept.
    POINT sp{x, y};
    ::ClientToScreen(h.wnd, &sp);
    // The click reads the cursor.
    MovePointerTo(sp);
    ::SendMessageW(h.wnd, WM_NCHITTEST, 0, MAKELPARAM(sp.x, sp.y));
    ::SendMessageW(h.wnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    // No WM_LBUTTONDOWN is ever sent: whatever the hint does on a click must happen while it
    // handles this message. The expected answer tells the system neither to activate the window
    // nor to pass the button message on.
    const LRESULT r =
        ::SendMessageW(h.wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(h.wnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(r, MA_NOACTIVATEANDEAT);
}

// One host and one target serve all three hints. The foreground window and focus are taken before
// the first hint and compared again after the first and the last; calls keeps growing, so later
// checks look at its last entry only.
TEST(HyperHintWindow, ClicksActByKindWithoutTakingTheHostsFocus) {
    TTestHostProcess host(L"QvHyperHost");
    ASSERT_NE(host.main, nullptr);
    host.ClickEditor();
    const HWND fg = ::GetForegroundWindow(), focus = host.Focus();
    ASSERT_EQ(fg, host.main);
    ASSERT_EQ(focus, host.edit);
    TRecTarget t;

    THyperHint conn(hkConnection);
    conn.data = &t;
    conn.ShowHint(L"Not connected. Completion needs a connection.", {300, 300}, 200, 0);
    PumpUntil([&] { return conn.IsShown(); });
    ASSERT_TRUE(conn.IsShown());
    RECT r{};
    ::GetWindowRect(conn.wnd, &r);
    EXPECT_EQ(r.bottom, 300 - 10) << "ends 10 pixels above the point";
    EXPECT_TRUE(::GetWindowLongW(conn.wnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Measured from the far corner, 20 pixels in and 8 up, because the window's size depends on
    // its text. This spot gives "off", not "connect".
    ClickAt(conn, r.right - r.left - 20, r.bottom - r.top - 8);
    EXPECT_EQ(t.calls, (std::vector<std::wstring>{L"off"}));
    EXPECT_FALSE(conn.IsShown());
    EXPECT_EQ(::GetForegroundWindow(), fg);
    EXPECT_EQ(host.Focus(), focus);

    // Kind 5: a link runs its command on the object; elsewhere the click just hides.
    THyperHint obj(hkObject);
    obj.data = &t;
    obj.m.title = L"EMPLOYEES";
    obj.m.txtArr[0] = L"EMP_ID\r\nLAST_NAME\r\n";
    obj.m.txtArr[1] = L"number(6)\r\nvarchar2(40)\r\n";
    obj.m.cmdLinks[1].visible = obj.m.cmdLinks[3].visible = true;
    // The result's right and bottom are used as width and height, then shifted to the wanted
    // screen position.
    const TRect s = obj.CalcHintRect(400, L"");
    obj.ActivateHint({200, 200, 200 + s.right, 200 + s.bottom}, L"");
    PumpUntil([&] { return obj.IsShown(); });
    // The link's bounds are in client coordinates, as ClickAt expects, and are read only after the
    // layout.
    const TRect& edit = obj.m.cmdLinks[3].bound;
    ClickAt(obj, edit.left + 3, edit.top + 4);
    EXPECT_EQ(t.calls.back(), L"cmd 61084");
    EXPECT_FALSE(obj.IsShown());

    // Kind 8: counting replaces the text and drops the first line; other lines post commands.
    THyperHint menu(hkMenu);
    menu.data = &t;
    // The empty third member is the line's rectangle, read back as bnd once the hint is laid out.
    menu.m.txtMenu = {{L"Count database objects...", cmdCountObjects, {}}, {L"Edit object", 61084, {}}};
    const TRect ms = menu.CalcHintRect(400, L"");
    menu.ActivateHint({100, 100, 100 + ms.right, 100 + ms.bottom}, L"");
    PumpUntil([&] { return menu.IsShown(); });
    // A copy, since the click removes this entry from txtMenu.
    TRect b = menu.m.txtMenu[0].bnd;
    ClickAt(menu, b.left + 2, b.top + 3);
    EXPECT_TRUE(menu.IsShown());
    EXPECT_EQ(menu.m.txt, L"EMPLOYEES\tDEPARTMENTS");
    ASSERT_EQ(menu.m.txtMenu.size(), 1u);
    PumpQueued();
    // "Edit object" has moved from index 1 to 0, so its rectangle must be read afresh.
    b = menu.m.txtMenu[0].bnd;
    ClickAt(menu, b.left + 2, b.top + 3);
    EXPECT_EQ(t.calls.back(), L"menu 61084");
    EXPECT_FALSE(menu.IsShown());
    EXPECT_EQ(::GetForegroundWindow(), fg);
    EXPECT_EQ(host.Focus(), focus);
}

TEST(HyperHintWindow, PinnedKindsFadingAndTimeOut) {
    TRecTarget t;
    THyperHint pin(hkAutoCorrect);
    pin.data = &t;
    pin.ShowHint(L"Corrected to EMPLOYEES", {400, 400}, -255, 0);
    PumpUntil([&] { return pin.IsShown(); });
    RECT r{};
    ::GetWindowRect(pin.wnd, &r);
    EXPECT_LT(r.bottom, 400) << "kind 7 sits above the point";
    pin.HideHint(false);
    EXPECT_TRUE(pin.IsShown()) << "pinned";
    // Unlike HideHint(false), this closes the pinned hint, clears its code and reports
    // AutoCorrectName(true), the only call recorded.
    pin.HideStatic();
    EXPECT_FALSE(pin.IsShown());
    EXPECT_EQ(pin.m.code, 0);
    EXPECT_EQ(t.calls, (std::vector<std::wstring>{L"ac remove"}));

    THyperHint fade(hkPlain);
    fade.isAnim = true;
    fade.m.timeout = 1;
    // The pointer must be off the hint's area before it appears, or resting there would hold off
    // the time-out.
    ASSERT_TRUE(MovePointerTo({5, 5}));
    const TRect s = fade.CalcHintRect(400, L"Fades in");
    fade.ActivateHint({600, 600, 600 + s.right, 600 + s.bottom}, L"Fades in");
    // Checked before any message is pumped, as the fade only advances while messages run.
    EXPECT_EQ(fade.blend, 0);
    PumpUntil([&] { return fade.blend > 0; });
    EXPECT_GT(fade.blend, 0);
    // The wait ends at the first step above 0, so the fade must still be under way here.
    EXPECT_LT(fade.blend, 255);
    PumpUntil([&] { return fade.blend == 255; });
    EXPECT_EQ(fade.blend, 255);
    // The pointer rests on it: the time-out keeps it.
    ASSERT_TRUE(MovePointerTo({610, 605}));
    PumpMessages(1300); // past the time-out, which must not hide it
    EXPECT_TRUE(fade.IsShown());
    EXPECT_EQ(fade.blend, 255);
    ASSERT_TRUE(MovePointerTo({5, 5})); // away: the next time-out fades it out
    // Hidden comes only at the end of the fade-out, so blend is back at 0 by then.
    PumpUntil([&] { return !fade.IsShown(); });
    EXPECT_FALSE(fade.IsShown());
    EXPECT_EQ(fade.blend, 0);
}

// No target is set, so this test only hovers and never clicks.
TEST(HyperHintWindow, TallHintScrollsHeaderAndLinksWithTheText) {
    THyperHint h(hkObject);
    h.m.title = L"PKG_PAYROLL";
    for (int i = 0; i < 60; ++i) h.m.txtArr[0] += L"function_" + std::to_wstring(i) + L"\r\n";
    h.m.cmdLinks[1].visible = true;
    const TRect s = h.CalcHintRect(400, L"");
    // Sixty lines exceed the 400 allowed, so the height stops at 400 + 48 = 448 and the rest has
    // to scroll.
    EXPECT_EQ(s.bottom, 400 + 38 + 10);
    h.ActivateHint({100, 100, 100 + s.right, 100 + s.bottom}, L"");
    PumpUntil([&] { return h.scrollBar && ::IsWindowVisible(h.scrollBar); });
    ASSERT_NE(h.scrollBar, nullptr);
    EXPECT_TRUE(::IsWindowVisible(h.scrollBar));
    // Copied before scrolling, so the same point can be tried again afterwards.
    const TRect link = h.m.cmdLinks[1].bound;
    POINT at{link.left + 3, link.top + 4};
    EXPECT_EQ(::SendMessageW(h.wnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y)), 0);
    // Link 1 reports 101; 0 means nothing is under the pointer.
    EXPECT_EQ(h.m.overId, 101);
    ::SendMessageW(h.wnd, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(h.scrollBar));
    ::SendMessageW(h.wnd, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(h.scrollBar));
    // The content now sits 32 pixels higher, so the link is found at at.y - 32 and no longer at
    // at.y.
    EXPECT_EQ(h.ScrollPos(), 32);
    ::SendMessageW(h.wnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(h.m.overId, 0) << "the link scrolled away with the header";
    ::SendMessageW(h.wnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y - 32));
    EXPECT_EQ(h.m.overId, 101);
}

} // namespace

} // namespace qv
