#include "attach/win/HostMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/MenuIcons.h"

namespace qv {

namespace {

HWND MakeWindow(HWND parent = nullptr, HMENU menuBar = nullptr) {
    return ::CreateWindowExW(0, L"STATIC", L"host", parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW, 10, 10, 300,
                             200, parent, parent ? nullptr : menuBar, ::GetModuleHandleW(nullptr), nullptr);
}

struct Target : IMenuTarget {
    HWND wnd;
    TTargetType code = tmBase;
    uint8_t top = 0;
    explicit Target(HWND w) : wnd(w) {}
    HWND TargetWindow() override { return wnd; }
    TTargetType TargetCode() override { return code; }
    uint8_t IntegrTop() override { return top; }
    TProductMenu BuildProductMenu(bool) override {
        TProductMenuItem a, b;
        a.id = 60947, a.caption = L"Select/Expand Current Statement";
        b.id = 60894, b.caption = L"Show Code Assistance", b.state = 3;
        return {a, b};
    }
};

UINT_PTR PostedCommand(HWND wnd) {
    MSG m;
    UINT_PTR id = 0;
    while (::PeekMessageW(&m, wnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) id = m.wParam;
    return id;
}

HMENU HostMenu() {
    HMENU m = ::CreatePopupMenu();
    ::AppendMenuW(m, MF_STRING, 100, L"Cut");
    ::AppendMenuW(m, MF_STRING, 101, L"Copy");
    return m;
}

// Stand-ins for user32's tracking: they record what they were given and answer a scripted
// choice; the outer one can show the host's own nested menu through the other interceptor.
struct Script {
    std::vector<UINT> flags;
    std::vector<UINT> ids; // the menu's item ids at the time of the call
    UINT_PTR answer = 0, nestedAnswer = 0;
    bool nest = false;
    HWND owner = nullptr;
} S;

std::vector<UINT> Ids(HMENU m) {
    std::vector<UINT> v;
    for (int i = 0; i < ::GetMenuItemCount(m); ++i)
        v.push_back(::GetMenuItemID(m, i) == UINT(-1) ? 60892 : ::GetMenuItemID(m, i));
    return v;
}

BOOL WINAPI FakeTrack(HMENU m, UINT f, int, int, int, HWND, const RECT*) {
    S.flags.push_back(f);
    S.ids = Ids(m);
    return BOOL(S.nestedAnswer);
}

BOOL WINAPI FakeTrackEx(HMENU m, UINT f, int x, int y, HWND w, LPTPMPARAMS) {
    S.flags.push_back(f);
    S.ids = Ids(m);
    if (S.nest) {
        HMENU nested = HostMenu();
        TContextMenuHook::Instance().Intercepted(false, nested, TPM_RIGHTBUTTON, x, y, S.owner, nullptr, nullptr);
        ::DestroyMenu(nested);
    }
    return BOOL(S.answer);
}

struct HookFixture : ::testing::Test {
    HWND owner = MakeWindow();
    Target t{owner};
    HMENU host = HostMenu();
    void SetUp() override {
        auto& h = TContextMenuHook::Instance();
        h.Free();
        h.realEx = FakeTrackEx;
        h.real = FakeTrack;
        S = Script{};
        S.owner = owner;
    }
    void TearDown() override {
        TContextMenuHook::Instance().Free();
        ::DestroyMenu(host);
        ::DestroyWindow(owner);
    }
    BOOL Show(UINT flags) {
        TContextMenuHook::Instance().Arm(&t, false);
        return TContextMenuHook::Instance().Intercepted(true, host, flags, 5, 5, owner, nullptr, nullptr);
    }
};

} // namespace

TEST_F(HookFixture, ProductItemsHeadTheHostMenuAndTheirCommandIsPosted) {
    S.answer = 60947;
    EXPECT_EQ(Show(TPM_RIGHTBUTTON), 0);
    ASSERT_EQ(S.flags.size(), 1u);
    EXPECT_EQ(S.flags[0], UINT(TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY));
    EXPECT_EQ(S.ids, (std::vector<UINT>{60892, 60893, 100, 101}));
    EXPECT_EQ(Ids(host), (std::vector<UINT>{100, 101})); // removed again
    EXPECT_EQ(PostedCommand(owner), 60947u);
    // One showing per arming: the next menu passes through untouched.
    S.flags.clear();
    EXPECT_EQ(TContextMenuHook::Instance().Intercepted(true, host, TPM_RIGHTBUTTON, 5, 5, owner, nullptr, nullptr),
              60947);
    EXPECT_EQ(S.flags[0], UINT(TPM_RIGHTBUTTON));
    EXPECT_EQ(S.ids, (std::vector<UINT>{100, 101}));
}

TEST_F(HookFixture, HostChoiceReachesTheHostAsItAsked) {
    S.answer = 101;
    EXPECT_EQ(Show(TPM_RIGHTBUTTON), 101);
    EXPECT_EQ(PostedCommand(owner), 101u); // the caller wanted the command posted
    S.answer = 100;
    EXPECT_EQ(Show(TPM_RETURNCMD), 100);
    EXPECT_EQ(PostedCommand(owner), 0u); // the caller wanted the id returned
}

TEST_F(HookFixture, NestedHostMenuKeepsItsOwnFlags) {
    S.nest = true;
    S.answer = 0;
    S.nestedAnswer = TRUE;
    TContextMenuHook::Instance().armed = true; // the TrackPopupMenu interceptor is armed too
    Show(TPM_RIGHTBUTTON);
    ASSERT_EQ(S.flags.size(), 2u);
    EXPECT_EQ(S.flags[1], UINT(TPM_RIGHTBUTTON));    // no TPM_RETURNCMD added: it posts its own command
    EXPECT_EQ(S.ids, (std::vector<UINT>{100, 101})); // and shows no product items
}

TEST_F(HookFixture, DisarmingReportsAnUnshownMenu) {
    auto& h = TContextMenuHook::Instance();
    h.Arm(&t, false);
    EXPECT_FALSE(h.Arm(&t, true)); // armed but never fired
    h.Arm(&t, false);
    S.answer = 0;
    h.Intercepted(true, host, 0, 0, 0, owner, nullptr, nullptr);
    EXPECT_TRUE(h.Arm(&t, true));
    h.Arm(&t, false);
    h.Forget(&t);
    S.flags.clear();
    h.Intercepted(true, host, TPM_RIGHTBUTTON, 0, 0, owner, nullptr, nullptr);
    EXPECT_EQ(S.ids, (std::vector<UINT>{100, 101})); // a forgotten target adds nothing
}

TEST_F(HookFixture, CaptionItemByHostKindAndMenuLook) {
    t.code = tmSqlPlus;
    Show(TPM_RIGHTBUTTON);
    EXPECT_EQ(S.ids, (std::vector<UINT>{60892, 100, 101})); // no separator
    // An owner-drawn host menu gets owner-drawn product items; a plain one plain items.
    const uint8_t mode = menuIconsMode;
    menuIconsMode = 1;
    t.code = tmBase;
    HMENU od = ::CreatePopupMenu();
    ::AppendMenuW(od, MF_OWNERDRAW, 100, nullptr);
    for (bool ownerDrawn : {true, false}) {
        SCOPED_TRACE(ownerDrawn);
        HMENU m = ownerDrawn ? od : host;
        InsertProductMenu(t, m, false);
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof(mi);
        mi.fMask = MIIM_FTYPE;
        ASSERT_TRUE(::GetMenuItemInfoW(m, 0, TRUE, &mi));
        EXPECT_EQ((mi.fType & MFT_OWNERDRAW) != 0, ownerDrawn);
        RemoveProductMenu(m);
    }
    menuIconsMode = mode;
    ::DestroyMenu(od);
}

namespace {
UINT_PTR gTimer = 0;
std::vector<UINT> gSeen;
void CALLBACK PickFirstProductItem(HWND wnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(wnd, id);
    // While the host's menu is tracked: our items lead it; then pick the first product command.
    HMENU m = reinterpret_cast<HMENU>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    gSeen = Ids(m);
    for (WPARAM key : {VK_DOWN, VK_RIGHT, VK_RETURN}) {
        ::PostMessageW(wnd, WM_KEYDOWN, key, 0);
        ::PostMessageW(wnd, WM_KEYUP, key, 0xC0000000);
    }
}
} // namespace

TEST(HostMenuUser32, TheRealTrackPopupMenuExIsIntercepted) {
    auto& h = TContextMenuHook::Instance();
    h.Free();
    HWND owner = MakeWindow();
    ::ShowWindow(owner, SW_SHOW);
    ::SetForegroundWindow(owner);
    Target t{owner};
    HMENU host = HostMenu();
    ::SetWindowLongPtrW(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
    ASSERT_TRUE(h.Arm(&t, false));
    ASSERT_NE(h.realEx, nullptr) << "user32's TrackPopupMenuEx could not be intercepted";
    gSeen.clear();
    gTimer = ::SetTimer(owner, 7, 150, PickFirstProductItem);
    const BOOL r = ::TrackPopupMenuEx(host, TPM_RIGHTBUTTON, 40, 40, owner, nullptr);
    EXPECT_EQ(r, 0); // our command goes to the target, not to the host
    EXPECT_EQ(gSeen, (std::vector<UINT>{60892, 60893, 100, 101}));
    EXPECT_EQ(Ids(host), (std::vector<UINT>{100, 101}));
    EXPECT_EQ(PostedCommand(owner), 60947u);
    EXPECT_TRUE(h.Arm(&t, true)); // it fired
    h.Free();
    ::DestroyMenu(host);
    ::DestroyWindow(owner);
}

TEST(HostMenuBar, ProductItemInTheMenuBarRunsTheTargetsCommands) {
    HMENU bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_STRING, 1, L"File");
    ::AppendMenuW(bar, MF_STRING, 2, L"Edit");
    HWND top = MakeWindow(nullptr, bar);
    HWND edit = MakeWindow(top);
    Target t{edit};
    t.top = 1; // first in the bar
    UpdateHostMenu(t, tiContext, false, true);
    EXPECT_EQ(PopupTop(), nullptr); // context integration only: no menu-bar item
    UpdateHostMenu(t, tiTop, false, true);
    ASSERT_NE(PopupTop(), nullptr);
    EXPECT_EQ(::GetMenuItemCount(bar), 3);
    EXPECT_EQ(::GetSubMenu(bar, 0), PopupTop()->subMenu);
    HMENU sub = PopupTop()->subMenu;
    EXPECT_EQ(::GetMenuItemID(sub, 0), 60947u);
    ::SendMessageW(top, WM_COMMAND, 60947, 0);
    EXPECT_EQ(PostedCommand(edit), 60947u);
    ::SendMessageW(top, WM_COMMAND, 2, 0); // the host's own item is the host's
    EXPECT_EQ(PostedCommand(edit), 0u);
    // The target goes: the item stays, with nothing enabled.
    ForgetMenuTarget(&t);
    EXPECT_EQ(::GetMenuState(sub, 0, MF_BYPOSITION) & MF_GRAYED, UINT(MF_GRAYED));
    ::SendMessageW(top, WM_COMMAND, 60947, 0);
    EXPECT_EQ(PostedCommand(edit), 0u);
    SetPopupTop(nullptr);
    EXPECT_EQ(::GetMenuItemCount(bar), 2);
    ::DestroyWindow(top);
}

} // namespace qv
