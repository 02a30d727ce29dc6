// The target layer's docking: where main-window docks attach for each kind of host, the one
// subclass per host main window and its removal newest first, and the dock classes the
// attachment installs (the bottom pane's "Close All" names the close-panes key).
#include <gtest/gtest.h>
#include <windows.h>

#include "attach/TargetTypes.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/EditorDocks.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/prefs/TargetPref.h"
#include "ui/PanMenu.h"
#include "ui/win/DockPan.h"

namespace qv {

namespace {

HWND Make(const wchar_t* cls, HWND parent) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = cls;
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, cls, L"", parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, parent,
                             nullptr, wc.hInstance, nullptr);
}

TEST(EditorDocks, MainDockWindowByKindOfHost) {
    HWND top = Make(L"QvDockTop", nullptr);
    HWND ez = Make(L"EzMDIContainer", top);
    HWND mid = Make(L"QvDockMid", ez);
    HWND ed = Make(L"QvDockEditor", mid);
    EXPECT_EQ(FindMainDockWnd(ed, tmVsEdit), ez);
    EXPECT_EQ(FindMainDockWnd(ed, tmBase), nullptr) << "other hosts have none";
    EXPECT_EQ(FindMainDockWnd(ed, tmQVScrivlet), nullptr);

    HWND tabs = Make(L"WindowsForms10.SysTabControl32.app", mid);
    HWND wbEd = Make(L"QvDockEditor", tabs);
    EXPECT_EQ(FindMainDockWnd(wbEd, tmMySQLWB), tabs);
    HWND lone = Make(L"QvDockTop", nullptr);
    HWND topTabs = Make(L"SysTabControl32", lone);
    HWND e2 = Make(L"QvDockEditor", topTabs);
    EXPECT_EQ(FindMainDockWnd(e2, tmMySQLWB), nullptr) << "taken only with a grandparent";

    HWND mdi = Make(L"MDIClient", top);
    HWND doc = Make(L"QvDockMid", mdi);
    HWND memo = Make(L"QvDockEditor", doc);
    EXPECT_EQ(FindMainDockWnd(memo, tmQVScrivlet), mdi);
    ::DestroyWindow(top);
    ::DestroyWindow(lone);
}

TEST(EditorDocks, OneSubclassPerMainWindowFreedNewestFirst) {
    HWND a = Make(L"QvDockTop", nullptr);
    HWND b = Make(L"QvDockTop", nullptr);
    const LONG_PTR procA = ::GetWindowLongPtrW(a, GWLP_WNDPROC), procB = ::GetWindowLongPtrW(b, GWLP_WNDPROC);
    TTargetPref pref{nullptr};
    const int before = MainWindowSubCount();
    EXPECT_EQ(TMainWindowSub::Get(a, nullptr), nullptr) << "none made without options";
    TMainWindowSub* sa = TMainWindowSub::Get(a, &pref);
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(TMainWindowSub::Get(a, &pref), sa) << "a second target reuses it";
    EXPECT_EQ(TMainWindowSub::Get(a, nullptr), sa);
    TMainWindowSub* sb = TMainWindowSub::Get(b, &pref);
    EXPECT_EQ(MainWindowSubCount(), before + 2);
    EXPECT_NE(::GetWindowLongPtrW(a, GWLP_WNDPROC), procA);
    // Another subclass on top of ours, as host add-ins do: ours still leaves cleanly.
    TSubclass other(a);
    ::DestroyWindow(b); // the window's end frees its subclass
    EXPECT_EQ(MainWindowSubCount(), before + 1);
    (void)sb;
    (void)procB;
    AttachDockingFinal();
    EXPECT_EQ(MainWindowSubCount(), 0);
    other.SetSubclassed(false);
    EXPECT_EQ(::GetWindowLongPtrW(a, GWLP_WNDPROC), procA) << "the host's own procedure is back";
    ::DestroyWindow(a);
}

TEST(EditorDocks, BottomDockPaneNamesTheClosePanesKey) {
    AttachDockingInit();
    HWND top = Make(L"QvDockTop", nullptr);
    HWND ed = Make(L"QvDockEditor", top);
    int32_t key = 0x0273; // Ctrl+Shift+F4
    int32_t* saved = ClosePanesKeyCell;
    ClosePanesKeyCell = &key;
    TDockPan* dp = GetDockPanForCode(ed, dcEdBottom);
    ASSERT_NE(dp, nullptr);
    dp->PopupOnShow();
    EXPECT_EQ(dp->popup->FindItem(5)->caption, L"Close All\t" + HotKeyToText(0x0273));
    TDockPan* side = GetDockPanForCode(ed, dcEdLeft);
    ASSERT_NE(side, nullptr);
    side->PopupOnShow();
    EXPECT_EQ(side->popup->FindItem(5)->caption, L"Close All");
    ClosePanesKeyCell = saved;
    CloseDockPans(ed, false);
    EXPECT_EQ(FindDockPan(ed, dcEdBottom), nullptr);
    AttachDockingFinal();
    ::DestroyWindow(top);
}

} // namespace

} // namespace qv
