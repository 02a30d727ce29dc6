// The shared memo context menu: its items act on the memo whose menu opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ui/synedit/win/EditorMenu.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Menus.h"

namespace qv {

namespace {

struct Memo {
    HWND h = nullptr;
    explicit Memo(const wchar_t* text) {
        static const bool registered = RegisterSynMemoClasses();
        EXPECT_TRUE(registered);
        h = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 300, 200, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (h) ::SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    ~Memo() {
        if (h) ::DestroyWindow(h);
    }
    std::wstring Text() const {
        wchar_t buf[256] = {};
        ::SendMessageW(h, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf));
        return buf;
    }
};

void Click(TEditorMenu& menu, const wchar_t* caption) {
    TMenuItem* it = menu.Item(caption);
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
    menu.PrepareFor(b.h);
    EXPECT_TRUE(menu.Item(L"Word Wrap")->FChecked);

    menu.PrepareFor(a.h);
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
    EXPECT_EQ(menu.Target(), nullptr);
    Click(menu, L"Select All"); // no memo: nothing happens
}

} // namespace qv
