// A tree's owner-kept check boxes: a click on a state picture and Space on the selection go to
// the owner's toggle while its boxes are shown, behind the subclass chain's guard.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "foundation/tests/win/LogCapture.h"
#include "ui/win/CheckTreeClicks.h"

namespace qv {

TEST(CheckTreeClicks, ClicksOnABoxAndSpaceToggleThroughTheOwner) {
    TLogCapture log;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    HWND tree = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_POPUP | WS_VISIBLE | TVS_HASLINES, 0, 0, 200, 120, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(tree, nullptr);
    HIMAGELIST states = ::ImageList_Create(16, 16, ILC_COLOR32, 3, 0);
    HBITMAP bmp = ::CreateBitmap(48, 16, 1, 32, nullptr);
    ::ImageList_Add(states, bmp, nullptr);
    ::DeleteObject(bmp);
    ::SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
    TVINSERTSTRUCTW ins{};
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_STATE;
    ins.item.pszText = const_cast<wchar_t*>(L"row");
    ins.item.stateMask = TVIS_STATEIMAGEMASK;
    ins.item.state = INDEXTOSTATEIMAGEMASK(1);
    auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    ASSERT_NE(item, nullptr);
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    RECT r{};
    std::memcpy(&r, &item, sizeof(item)); // TVM_GETITEMRECT takes the item in the rectangle
    ASSERT_TRUE(::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    LPARAM onBox = 0; // a point on the row's state picture, as the tree's own hit test finds it
    for (int x = 0; x < r.left && !onBox; ++x) {
        TVHITTESTINFO hit{};
        hit.pt = {x, (r.top + r.bottom) / 2};
        ::SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem == item && (hit.flags & TVHT_ONITEMSTATEICON)) onBox = MAKELPARAM(x, hit.pt.y);
    }
    ASSERT_NE(onBox, 0);

    bool shown = true, throws = false;
    std::vector<HTREEITEM> toggled;
    {
        TCheckTreeClicks clicks(
            tree, [&] { return shown; },
            [&](HTREEITEM h) {
                toggled.push_back(h);
                if (throws) throw std::runtime_error("toggle failed");
            });
        ::SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, onBox);
        ::SendMessageW(tree, WM_LBUTTONUP, 0, onBox);
        ::SendMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, onBox); // a second click soon after toggles again
        ::SendMessageW(tree, WM_LBUTTONUP, 0, onBox);
        ::SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(toggled, (std::vector<HTREEITEM>{item, item, item}));
        shown = false; // no boxes: the tree's own handling
        ::SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(toggled.size(), 3u);
        shown = throws = true;
        EXPECT_EQ(::SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0), 0) << "the guard answers";
        EXPECT_EQ(toggled.size(), 4u);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_NE(log.Entries()[0].find("toggle failed"), std::string::npos);
    }
    EXPECT_FALSE(IsSubclassed(tree)) << "the subclass goes with the object";
    ::SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(toggled.size(), 4u);
    ::DestroyWindow(tree);
    ::ImageList_Destroy(states);
}

} // namespace qv
