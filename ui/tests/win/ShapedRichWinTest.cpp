// The edit menu on a real EDIT control and the shaped control's window under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include "ui/win/NonRectControl.h"
#include "ui/win/RichMenuWin.h"

namespace qv {

namespace {

std::vector<std::wstring> Items(HMENU m, std::vector<std::wstring>* greyed) {
    std::vector<std::wstring> out;
    for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
        wchar_t buf[64] = {};
        ::GetMenuStringW(m, i, buf, 64, MF_BYPOSITION);
        std::wstring s = buf[0] ? std::wstring(buf).substr(0, std::wstring(buf).find(L'\t')) : L"-";
        out.push_back(s);
        if (greyed && s != L"-" && (::GetMenuState(m, i, MF_BYPOSITION) & MF_GRAYED)) greyed->push_back(s);
    }
    return out;
}

TEST(RichMenuWindow, ItemsAndActionsOnARealEdit) {
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"select 1", WS_POPUP | ES_MULTILINE | ES_READONLY, 0, 0, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
    TRichMenu* rm = AttachRichMenu(edit, false);
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    std::vector<std::wstring> greyed;
    HMENU m = rm->Build();
    EXPECT_EQ(Items(m, &greyed), (std::vector<std::wstring>{L"-", L"Copy", L"Select All"}));
    EXPECT_EQ(greyed, std::vector<std::wstring>{L"Copy"});
    ::DestroyMenu(m);
    int clicked = 0;
    rm->OnMenuClick = [&](int tag) { clicked = tag; };
    rm->Act(6);
    EXPECT_EQ(clicked, 6);
    DWORD a = 0, b = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(b - a, 8u);
    ::SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    ::SendMessageW(edit, EM_SETSEL, 0, 7);
    rm->Act(5);
    wchar_t text[32];
    ::GetWindowTextW(edit, text, 32);
    EXPECT_STREQ(text, L"1") << "Delete removes the selection";
    ::DestroyWindow(edit); // the menu goes with its edit

    HWND empty =
        ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP | ES_MULTILINE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    TRichMenu* sm = AttachRichMenu(empty, true);
    greyed.clear();
    m = sm->Build();
    const auto items = Items(m, &greyed);
    EXPECT_EQ(items.front(), L"Cut") << "the short menu starts with Cut";
    EXPECT_NE(std::find(greyed.begin(), greyed.end(), L"Select All"), greyed.end()) << "an empty memo greys Select All";
    ::DestroyMenu(m);
    ::DestroyWindow(empty);
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    ::EndMenu();
}

TEST(ShapedControlWindow, ShapeDragAndClick) {
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                    nullptr, nullptr, nullptr);
    TNonRectControl c(parent);
    TPixmap img(20, 20, 0xFFFFFF);
    img.Fill(5, 5, 10, 10, 0x0000FF);
    c.SetImage(img);
    c.SetImageOut(img);
    c.SetPosition({50, 50});
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(c.wnd, rgn), ERROR);
    EXPECT_TRUE(::PtInRegion(rgn, 7, 7));
    EXPECT_FALSE(::PtInRegion(rgn, 1, 1)) << "white pixels are left out of the window";
    ::DeleteObject(rgn);

    c.menu = ::CreatePopupMenu();
    ::AppendMenuW(c.menu, MF_STRING, 1, L"Options");
    // Moving 9 pixels still counts as a click: the menu opens.
    ::SetTimer(nullptr, 0, 200, CloseMenu);
    ::SendMessageW(c.wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 7));
    ::SendMessageW(c.wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(16, 7));
    ::SendMessageW(c.wnd, WM_LBUTTONUP, 0, MAKELPARAM(16, 7));
    EXPECT_EQ(c.menuOpened, 1);
    // Ten pixels start a drag; the control moves and no menu opens. Dragged beyond the right
    // edge it stops there and becomes right-anchored.
    ::SendMessageW(c.wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 7));
    ::SendMessageW(c.wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(17, 7));
    ::SendMessageW(c.wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(900, 7));
    ::SendMessageW(c.wnd, WM_LBUTTONUP, 0, MAKELPARAM(900, 7));
    EXPECT_EQ(c.menuOpened, 1);
    RECT pc{};
    ::GetClientRect(parent, &pc);
    EXPECT_EQ(c.place.pos.x, pc.right - 20);
    EXPECT_TRUE(c.place.alignCorner & 1);
    // A right margin moves a right-anchored control so it keeps its distance from the edge.
    c.SetAlignMargins({0, 0, 30, 0});
    EXPECT_EQ(c.place.pos.x, pc.right - 30 - 20);
    ::DestroyMenu(c.menu);
    ::DestroyWindow(parent);
}

// The window class lives as long as a control does: a module unloaded from a host leaves no
// class pointing into its code, and the next control registers it again.
TEST(ShapedControlWindow, ClassGoesWithTheLastControl) {
    HWND parent =
        ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    WNDCLASSEXW wc{sizeof(wc)};
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    {
        TNonRectControl a(parent), b(parent);
        ASSERT_NE(a.wnd, nullptr);
        EXPECT_TRUE(::GetClassInfoExW(module, L"QvShapedControl", &wc));
    }
    EXPECT_FALSE(::GetClassInfoExW(module, L"QvShapedControl", &wc));
    TNonRectControl again(parent);
    EXPECT_NE(again.wnd, nullptr);
    ::DestroyWindow(parent);
    EXPECT_EQ(again.wnd, nullptr) << "gone with its parent";
}

// The host closes the editor while the control's menu is open (a timer of its own, here): the
// control is freed inside the menu's loop, and the click afterwards touches nothing of it.
TNonRectControl* gDoomed = nullptr;
int gTracked = -1;

struct TTrackingControl : TNonRectControl {
    using TNonRectControl::TNonRectControl;
    void Click() override { gTracked = TrackMenu() ? 1 : 0; }
};

void CALLBACK FreeDuringMenu(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    delete gDoomed;
    gDoomed = nullptr;
    ::EndMenu();
}

TEST(ShapedControlWindow, FreedWhileItsMenuIsOpen) {
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                    nullptr, nullptr, nullptr);
    auto* c = new TTrackingControl(parent);
    c->SetImage(TPixmap(20, 20, 0x0000FF));
    HMENU m = ::CreatePopupMenu();
    ::AppendMenuW(m, MF_STRING, 1, L"Options");
    c->menu = m;
    gDoomed = c;
    const HWND w = c->wnd;
    ::SetTimer(nullptr, 0, 200, FreeDuringMenu);
    ::SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(gDoomed, nullptr) << "freed inside the menu's loop";
    EXPECT_EQ(gTracked, 0) << "the menu's end is told the control is gone";
    EXPECT_FALSE(::IsWindow(w));
    ::DestroyMenu(m);
    ::DestroyWindow(parent);
}

} // namespace

} // namespace qv
