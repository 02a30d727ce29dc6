// The shared memo context menu: its items act on the memo whose menu opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/EditorMenu.h"
#include "ui/synedit/win/EditorPictures.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/ImgList.h"
#include "ui/vcl/win/Menus.h"

namespace qv {

namespace {

// Owns a top-level memo window for one scope. The destructor destroys the window, which the test
// of a destroyed target depends on.
struct Memo {
    HWND h = nullptr;
    explicit Memo(const wchar_t* text) {
        // A static local is initialised once, so the window classes are registered by the first
        // Memo and later ones reuse the result.
        static const bool registered = RegisterSynMemoClasses();
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow; tests check the handle themselves.
        EXPECT_TRUE(registered);
        h = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 300, 200, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (h) ::SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    ~Memo() {
        if (h) ::DestroyWindow(h);
    }
    std::wstring Text() const {
        // The size passed to WM_GETTEXT includes the terminator, so at most 255 characters come
        // back.
        wchar_t buf[256] = {};
        ::SendMessageW(h, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf));
        return buf;
    }
};

void Click(TEditorMenu& menu, const wchar_t* caption) {
    TMenuItem* it = menu.Item(caption);
    // A failed ASSERT leaves only this helper, not the calling test, but it keeps the null item
    // from being used below.
    ASSERT_TRUE(it) << caption;
    it->Click();
}

} // namespace

TEST(EditorMenu, ItemsActOnTheMemoWhoseMenuOpenedNotTheLastPrepared) {
    TEditorMenu menu;
    Memo a(L"select 1"), b(L"select 2");
    ASSERT_TRUE(a.h && b.h);
    menu.InitEditor(a.h);
    menu.InitEditor(b.h); // prepared last
    ::SendMessageW(a.h, EM_SETSEL, 0, -1);

    menu.PrepareFor(a.h);
    EXPECT_TRUE(menu.Item(L"Delete")->FEnabled);
    EXPECT_TRUE(menu.Item(L"Find")->FEnabled);
    Click(menu, L"Delete");
    EXPECT_EQ(a.Text(), L"");
    EXPECT_EQ(b.Text(), L"select 2");

    // The other memo's menu shows its own states: nothing selected, nothing to undo.
    menu.PrepareFor(b.h);
    EXPECT_FALSE(menu.Item(L"Delete")->FEnabled);
    EXPECT_FALSE(menu.Item(L"Undo")->FEnabled);
    Click(menu, L"Word Wrap");
    // The click changed the memo, so the menu is prepared again to pick up the new check mark.
    menu.PrepareFor(b.h);
    EXPECT_TRUE(menu.Item(L"Word Wrap")->FChecked);

    menu.PrepareFor(a.h);
    // The earlier Delete is what this memo can undo. Its wrap state is still off, since the wrap
    // click went to the other memo.
    EXPECT_TRUE(menu.Item(L"Undo")->FEnabled);
    EXPECT_FALSE(menu.Item(L"Word Wrap")->FChecked);
    Click(menu, L"Undo");
    EXPECT_EQ(a.Text(), L"select 1");
    EXPECT_EQ(b.Text(), L"select 2");
}

TEST(EditorMenu, ADestroyedMemoIsNoLongerTheTarget) {
    TEditorMenu menu;
    {
        Memo a(L"x");
        menu.InitEditor(a.h);
        menu.PrepareFor(a.h);
        EXPECT_EQ(menu.Target(), a.h);
    }
    // The target must clear itself when the window goes, without another PrepareFor.
    EXPECT_EQ(menu.Target(), nullptr);
    Click(menu, L"Select All"); // no memo: nothing happens
}

// The shared menu of a memo the resources prepared shows each action's picture from ilEditor,
// greyed where the memo's state disables the action.
TEST(EditorMenu, TheSharedMenuShowsTheActionsPictures) {
    Memo a(L"select 1");
    ASSERT_TRUE(a.h);
    TSharedRes& res = SharedRes();
    res.InitEditor(a.h);
    HIMAGELIST list = res.ilEditor.Handle();
    ASSERT_TRUE(list);
    EXPECT_EQ(::ImageList_GetImageCount(list), eaCount);
    TEditorMenu& menu = SharedEditorMenu();
    ::SendMessageW(a.h, EM_SETSEL, 0, 6);
    menu.PrepareFor(a.h);
    // Undo being disabled here means the loop below also covers a greyed item's picture.
    ASSERT_FALSE(menu.Item(L"Undo")->FEnabled);
    HMENU m = menu.Menu()->Items()->BuildPopup(menu.Menu()->FImages);
    // Every item but the separators has its action's picture, each a different one.
    std::set<ULONG_PTR> pictures;
    for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
        MENUITEMINFOW mi{sizeof(mi)};
        mi.fMask = MIIM_BITMAP | MIIM_FTYPE | MIIM_DATA;
        ASSERT_TRUE(::GetMenuItemInfoW(m, UINT(i), TRUE, &mi));
        if (mi.fType & MFT_SEPARATOR) continue;
        // With HBMMENU_CALLBACK the menu's owner window draws the picture, so the item data is
        // compared instead of a bitmap.
        EXPECT_EQ(mi.hbmpItem, HBMMENU_CALLBACK) << "item " << i;
        pictures.insert(mi.dwItemData);
    }
    // The set drops duplicates, so reaching eaCount proves that no two items share a picture and
    // that none is absent.
    EXPECT_EQ(pictures.size(), size_t(eaCount));
    ::DestroyMenu(m);

    ::ShowWindow(a.h, SW_SHOW);
    EXPECT_EQ(MenuShot(L"editor_context_menu.png", a.h, {VK_DOWN, VK_DOWN},
                       [&] { ::SendMessageW(a.h, WM_CONTEXTMENU, WPARAM(a.h), MAKELPARAM(40, 40)); }),
              1);
}

} // namespace qv
