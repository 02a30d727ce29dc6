// The product's menu button over an editor of the test host, a program of its own with the
// engine attached: where it appears, how it follows the editor's size, that a drag moves it
// and a click opens the product menu beside it while the host keeps the foreground and its
// editor the focus, and that unloading the engine takes it away. PNGs of the button and its
// open menu are left in the test's folder ("menuicon-*.png") to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "attach/tests/win/TestOptions.h"
#include "foundation/prefs/TargetPref.h"
#include "tools/pngshot/PngShot.h"
#include "ui/tests/win/TestHostProcess.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr UINT msgUnload = WM_APP + 0x301;

// The options file of the engine with the test target's menu button at corner pos.
bool WriteMenuIconOptions(const fs::path& file, int pos) {
    if (!WriteTestOptions(file, L"qv_testhost.exe")) return false;
    TPrefsRoot root(file.wstring());
    if (!root.Load()) return false;
    for (int i = 0; i < root.targets->Count(); ++i)
        if (auto* t = static_cast<TTargetPref*>(root.targets->Kid(i)); t->FCaption == kTestTarget) t->menuIconPos = pos;
    return root.Save();
}

HWND WaitChild(HWND parent, const wchar_t* cls, int ms) {
    HWND w = nullptr;
    PumpUntil([&] { return (w = ::FindWindowExW(parent, nullptr, cls, nullptr)) != nullptr; }, DWORD(ms));
    return w;
}

// The button's place in the editor's client area.
RECT InClient(HWND ctl, HWND edit) {
    RECT r{};
    ::GetWindowRect(ctl, &r);
    ::MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The visible popup menu window of process pid, or nil.
HWND MenuOf(DWORD pid) {
    HWND m = nullptr;
    while ((m = ::FindWindowExW(nullptr, m, L"#32768", nullptr)) != nullptr) {
        DWORD p = 0;
        ::GetWindowThreadProcessId(m, &p);
        if (p == pid && ::IsWindowVisible(m)) return m;
    }
    return nullptr;
}

HWND WaitMenu(DWORD pid, int ms) {
    HWND m = nullptr;
    PumpUntil([&] { return (m = MenuOf(pid)) != nullptr; }, DWORD(ms));
    return m;
}

// The screen's pixel at x, y once it is want, or what it still is after ms.
COLORREF WaitScreenPixel(int x, int y, COLORREF want, int ms) {
    COLORREF got = CLR_INVALID;
    PumpUntil([&] { return (got = ScreenPixel(nullptr, x, y)) == want; }, DWORD(ms));
    return got;
}

void Shot(const wchar_t* name, HWND main, HWND menu) {
    RECT r{};
    ::GetWindowRect(main, &r);
    if (menu) {
        RECT m{};
        ::GetWindowRect(menu, &m);
        ::UnionRect(&r, &r, &m);
    }
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::IntersectRect(&r, &r, &screen);
    SaveScreenPng(name, r);
}

TEST(MenuIconHost, ButtonSitsInItsCornerFollowsTheEditorAndOpensTheMenuWithoutTakingFocus) {
    const fs::path options = fs::path(WinPath(QV_ENGINE_DLL)).parent_path() / "Quorvane.qvs";
    ASSERT_TRUE(WriteMenuIconOptions(options, 4)); // bottom right
    TTestHostProcess host(L"MenuIconHost",
                          L"--engine \"" + WinPath(QV_ENGINE_DLL) + L"\" --api \"" + kTestTarget + L"\"");
    ASSERT_NE(host.main, nullptr);
    HWND btn = WaitChild(host.edit, L"QvShapedControl", 5000);
    ASSERT_NE(btn, nullptr) << "the EDIT carries the menu button";
    EXPECT_EQ(WaitChild(::GetDlgItem(host.main, 102), L"QvShapedControl", 1000) != nullptr,
              ::GetDlgItem(host.main, 102) != nullptr)
        << "every attached editor has one";

    // In the bottom right corner of the editor's client area, and still there after the editor
    // is resized by its program.
    for (const SIZE sz : {SIZE{300, 150}, SIZE{420, 220}, SIZE{260, 120}}) {
        ::SetWindowPos(host.edit, nullptr, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT c{};
        ::GetClientRect(host.edit, &c);
        PumpUntil(
            [&] {
                const RECT b = InClient(btn, host.edit);
                return b.right == c.right && b.bottom == c.bottom;
            },
            5000);
        const RECT b = InClient(btn, host.edit);
        EXPECT_EQ(b.right, c.right) << sz.cx;
        EXPECT_EQ(b.bottom, c.bottom) << sz.cy;
        EXPECT_EQ(b.right - b.left, 30);
        EXPECT_EQ(b.bottom - b.top, 18);
    }

    // Room above and left of the button for the menu, which opens from its anchored corner.
    // The host goes where its button sits near the screen's bottom right corner, whatever the
    // size of the screen, so the product menu (taller than half the screen) has the room above
    // the button; the host's window may reach past the screen's bottom.
    RECT mw{}, bw{};
    ::GetWindowRect(host.main, &mw);
    ::GetWindowRect(btn, &bw);
    const int sx = ::GetSystemMetrics(SM_CXSCREEN), sy = ::GetSystemMetrics(SM_CYSCREEN);
    ::SetWindowPos(host.main, nullptr, mw.left + (sx - 40 - bw.right), mw.top + (sy - 40 - bw.bottom), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpQueued();
    host.ClickEditor();
    ASSERT_EQ(::GetForegroundWindow(), host.main);
    ASSERT_EQ(host.Focus(), host.edit);
    Shot(L"menuicon-button.png", host.main, nullptr);

    // A press moved 10 pixels is a drag: the button moves and no menu opens.
    const RECT before = InClient(btn, host.edit);
    ::PostMessageW(btn, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(btn, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5 - 40, 5 - 30));
    ::PostMessageW(btn, WM_LBUTTONUP, 0, MAKELPARAM(5 - 40, 5 - 30));
    PumpUntil([&] { return InClient(btn, host.edit).left == before.left - 40; }, 5000);
    PumpMessages(300); // time for a menu that must not open
    EXPECT_EQ(MenuOf(host.pi.dwProcessId), nullptr);
    const RECT moved = InClient(btn, host.edit);
    EXPECT_EQ(moved.left, before.left - 40);
    EXPECT_EQ(moved.top, before.top - 30);

    // A click opens the product menu at the button, unrolling away from its corner (it is still
    // in the right and bottom halves: left of its right edge, above its top), and the host keeps
    // the foreground and its editor the focus.
    ::PostMessageW(btn, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(btn, WM_LBUTTONUP, 0, MAKELPARAM(8, 9));
    HWND menu = WaitMenu(host.pi.dwProcessId, 3000);
    ASSERT_NE(menu, nullptr) << "a click opens the menu";
    PumpUntil([&] {
        RECT a{}, b{};
        ::GetWindowRect(menu, &a);
        ::GetWindowRect(btn, &b);
        return a.right == b.right && a.bottom == b.top;
    });
    RECT mr{}, br{};
    ::GetWindowRect(menu, &mr);
    ::GetWindowRect(btn, &br);
    EXPECT_EQ(mr.right, br.right);
    EXPECT_EQ(mr.bottom, br.top);
    EXPECT_GT(mr.bottom - mr.top, 100) << "the product's items";
    // Lit while its menu is open: the badge's fill right of the letter, as the screen shows it.
    EXPECT_EQ(WaitScreenPixel(br.left + 16, br.top + 3, RGB(0x1E, 0x6F, 0xD0), 5000), RGB(0x1E, 0x6F, 0xD0));
    EXPECT_EQ(::GetForegroundWindow(), host.main);
    EXPECT_EQ(host.Focus(), host.edit);
    Shot(L"menuicon-menu.png", host.main, menu);
    ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpUntil([&] { return MenuOf(host.pi.dwProcessId) == nullptr; }, 5000);
    EXPECT_EQ(MenuOf(host.pi.dwProcessId), nullptr);
    EXPECT_EQ(::GetForegroundWindow(), host.main);
    EXPECT_EQ(host.Focus(), host.edit);
    EXPECT_EQ(WaitScreenPixel(br.left + 16, br.top + 3, RGB(0x7D, 0x90, 0xA8), 5000), RGB(0x7D, 0x90, 0xA8))
        << "unlit again";

    // Unloading the engine takes the button away; the editor runs on.
    wchar_t title[128] = {};
    ::GetWindowTextW(host.main, title, 128);
    const HWND ctl = ::FindWindowW(L"QvTestHostCtl", title);
    ASSERT_NE(ctl, nullptr);
    const LRESULT unload = ::SendMessageW(ctl, msgUnload, 0, 0);
    EXPECT_EQ(unload & 0xFF, 1);
    EXPECT_EQ((unload >> 16) & 0xFF, 0) << "window classes of the engine left registered in the host: "
                                        << ((unload >> 8) & 0xFF) << " were before the unload";
    EXPECT_FALSE(::IsWindow(btn));
    fs::remove(options);
}

} // namespace

} // namespace qv
