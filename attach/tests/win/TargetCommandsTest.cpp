/*
 * Drives a TTargetManager attached to a plain EDIT window by sending that window the messages a
 * host would send, then checks the preferences, command states and menu contents that result. Each
 * test builds its own Attached, so preferences and windows start fresh. The context menu test also
 * relies on a timer callback, which reports through two file-level variables because SendMessage
 * does not return while the menu is tracked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "edit/win/EditChoiceWin.h"
#include "attach/win/HostMenu.h"
#include "attach/win/TargetManager.h"
#include "foundation/PtrRegistry.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

// The destructor deletes the manager while its window and pref still exist; destroying top then
// takes the child EDIT with it.
struct Attached {
    TTargetPref pref{nullptr};
    HWND top = nullptr, edit = nullptr;
    TTargetManager* trm = nullptr;
    Attached() {
        InstallWin32EditAdapters();
        top = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"select 1", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 380, 260, top,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
        trm = new TTargetManager(&pref, edit, ecStandard, nullptr);
    }
    ~Attached() {
        delete trm;
        ::DestroyWindow(top);
    }
};

// Shared with the timer callback, which has no parameter for test data; a test must reset both
// before starting the timer.
std::vector<UINT> gSeen;
int gMenus = 0;
// Repeats: notes the first menu it finds open and closes every one.
void CALLBACK LookAndClose(HWND wnd, UINT, UINT_PTR, DWORD) {
    // #32768 is the system's window class for popup menus.
    HWND menuWnd = ::FindWindowW(L"#32768", nullptr);
    if (!menuWnd || !::IsWindowVisible(menuWnd)) return;
    HMENU m = reinterpret_cast<HMENU>(::SendMessageW(menuWnd, 0x01E1 /* MN_GETHMENU */, 0, 0));
    // Only the first menu is recorded, but the count rises on each tick that finds one open.
    // GetMenuItemID gives -1 for an item that opens a submenu.
    if (gMenus++ == 0)
        for (int i = 0; m && i < ::GetMenuItemCount(m); ++i) gSeen.push_back(::GetMenuItemID(m, i));
    ::PostMessageW(wnd, WM_KEYDOWN, VK_ESCAPE, 0);
}

} // namespace

TEST(TargetCommands, WindowMessagesReachTheDispatcherAndTheStateRules) {
    Attached a;
    a.pref.statist.typedUser = 12;
    ::SendMessageW(a.edit, WM_COMMAND, 60936, 0); // Reset statistics
    EXPECT_EQ(a.pref.statist.typedUser, 0);
    EXPECT_EQ(::SendMessageW(a.edit, WM_APP_COMMANDSTATE, 60899, 0), 1); // "Suspend": state 0
    a.trm->trg_suspend = true;
    EXPECT_EQ(::SendMessageW(a.edit, WM_APP_COMMANDSTATE, 60899, 0), 2); // "Resume" showing
    EXPECT_EQ(::SendMessageW(a.edit, WM_APP_COMMANDSTATE, 60965, 0), 4); // bookmarks: disabled
    a.trm->trg_suspend = false;
    // A pointer from outside is never read.
    const uint64_t rejected = RejectedPtrCount();
    ::SendMessageW(a.edit, WM_COMMAND, 60922, 0x12345678);
    EXPECT_EQ(RejectedPtrCount(), rejected + 1);
}

TEST(TargetCommands, TheEditorsOwnContextMenuCarriesTheProductMenu) {
    Attached a;
    ::SetForegroundWindow(a.top);
    ::SetFocus(a.edit);
    gSeen.clear();
    gMenus = 0;
    ::SetTimer(a.edit, 9, 200, LookAndClose);
    // The host's own handling: the button's release brings WM_CONTEXTMENU, and the EDIT tracks its menu.
    ::SendMessageW(a.edit, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    ::SendMessageW(a.edit, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
    // A count of zero means the button release opened no menu, so the message is sent directly.
    if (gMenus == 0) ::SendMessageW(a.edit, WM_CONTEXTMENU, WPARAM(a.edit), MAKELPARAM(60, 60));
    ::KillTimer(a.edit, 9);
    // Must be fatal, since the next checks index gSeen.
    ASSERT_GE(gSeen.size(), 4u) << "the editor showed no context menu";
    EXPECT_EQ(gSeen[0], UINT(-1));                                // the caption item opens the product popup
    EXPECT_EQ(gSeen[1], 60893u);                                  // the product separator under the caption item
    EXPECT_TRUE(TContextMenuHook::Instance().Arm(nullptr, true)); // it fired
}

TEST(TargetCommands, FormattingStylesFillTheirSubmenuAndAreChosenByCommand) {
    Attached a;
    TPrefGroup styles(nullptr, &PrefClassOf<TFormatRulesPref>);
    for (const wchar_t* c : {L"Compact", L"Wide"}) styles.AddKid()->FCaption = c;
    // The style number in the command counts from one: 2 selects Kid(1), and 7 is beyond the two
    // styles made here.
    a.pref.rules = static_cast<TFormatRulesPref*>(styles.Kid(0));
    ::SendMessageW(a.edit, WM_COMMAND, CmdValue(60916, 2), 0);
    EXPECT_EQ(a.pref.rules, styles.Kid(1));
    ::SendMessageW(a.edit, WM_COMMAND, CmdValue(60916, 7), 0); // no such style: nothing changes
    EXPECT_EQ(a.pref.rules, styles.Kid(1));
}

} // namespace qv
