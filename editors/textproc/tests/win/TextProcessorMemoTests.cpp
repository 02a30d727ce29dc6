// The text processor in a syntax memo under Wine: a run is one undo step over PCRE2 patterns,
// a read-only memo or a bad pattern changes nothing, and the menu of the groups.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>

#include "Scintilla.h"
#include "editors/textproc/win/TextProcessorMemo.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

// Owns a memo window that is never shown; the window lives as long as the object.
struct TMemo {
    HWND h = nullptr;
    TMemo() {
        // The window class must exist before the window is created. The call is repeated for each
        // memo.
        RegisterSynMemoClasses();
        h = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 300, 200, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    ~TMemo() { ::DestroyWindow(h); }
    void Set(const std::wstring& t) {
        ::SetWindowTextW(h, t.c_str());
        ::SendMessageW(h, SCI_EMPTYUNDOBUFFER, 0, 0);
    }
    std::wstring Text() const {
        // Holds up to 511 characters; GetWindowTextW would cut a longer text.
        wchar_t buf[512] = {};
        ::GetWindowTextW(h, buf, 512);
        return buf;
    }
    // Equal positions select nothing and just place the caret.
    void Select(int s, int e) const { ::SendMessageW(h, EM_SETSEL, WPARAM(s), LPARAM(e)); }
};

TReplaceGroup Group(std::vector<TReplaceItem> rules, int target = rtSelectionOrText, const wchar_t* cat = L"") {
    TReplaceGroup g;
    g.displayName = L"Group";
    g.category = cat;
    g.target = target;
    g.rules = std::move(rules);
    return g;
}

} // namespace

TEST(TextProcessorMemo, ARunIsOneUndoStepOverPcrePatterns) {
    TMemo m;
    ASSERT_TRUE(m.h);
    const std::wstring text = L"select \x00E4=1,\r\n  b=2 -- Ünïcode";
    m.Set(text);
    // With no selection the default target, rtSelectionOrText, falls to the whole text.
    m.Select(0, 0);
    // \w and case folding beyond ASCII are PCRE2's (UTF, UCP); the template swaps the sides.
    const TReplaceGroup g = Group({{L"(\\w)=(\\d)", L"$2=$1", rfRegularExpr | rfReplaceTemplate, 0, {}},
                                   {L"ÜNÏCODE", L"text", rfRegularExpr, 1, {}}});
    const TProcessResult r = RunGroupInMemo(m.h, g);
    // Two swaps by the first rule and one word by the second.
    EXPECT_EQ(r.replaced, 3);
    EXPECT_EQ(m.Text(), L"select 1=\x00E4,\r\n  2=b -- text");
    ::SendMessageW(m.h, SCI_UNDO, 0, 0);
    EXPECT_EQ(m.Text(), text) << "one undo step takes the whole run back";
    // Set emptied the undo buffer, so nothing may be left to undo once the run is taken back.
    EXPECT_FALSE(::SendMessageW(m.h, SCI_CANUNDO, 0, 0));
}

TEST(TextProcessorMemo, KeepsTheCaretAndWorksOnTheSelectedLines) {
    TMemo m;
    m.Set(L"a1\r\na2\r\na3");
    // "a1" and its line break take positions 0 to 3, so the second "a" is at 4 and the caret
    // behind it at 5.
    m.Select(5, 5); // in "a2", after the a
    // A bare caret counts as selecting its line: the first and third lines keep their "a".
    RunGroupInMemo(m.h, Group({{L"a", L"xx", rfKeepPosition, 0, {}}}, rtSelectedLines));
    EXPECT_EQ(m.Text(), L"a1\r\nxx2\r\na3");
    DWORD s = 0, e = 0;
    ::SendMessageW(m.h, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    // "xx" now fills positions 4 and 5; the caret stays behind it and so moves on to 6.
    EXPECT_EQ(s, 6u);
    EXPECT_EQ(e, 6u);
}

TEST(TextProcessorMemo, ReadOnlyMemosAndBadPatternsChangeNothing) {
    TMemo m;
    m.Set(L"aaa");
    ::SendMessageW(m.h, SCI_SETREADONLY, 1, 0);
    // A read-only memo is reported through the result, a bad pattern below by an exception.
    EXPECT_FALSE(RunGroupInMemo(m.h, Group({{L"a", L"b", 0, 0, {}}})).applied);
    EXPECT_EQ(m.Text(), L"aaa");
    ::SendMessageW(m.h, SCI_SETREADONLY, 0, 0);
    // The first rule is valid and would match, but the second has an unclosed bracket. The text
    // checked below shows that the first was not applied either.
    EXPECT_THROW(RunGroupInMemo(m.h, Group({{L"a", L"b", 0, 0, {}}, {L"(a", L"", rfRegularExpr, 1, {}}})),
                 std::runtime_error);
    EXPECT_EQ(m.Text(), L"aaa");
    EXPECT_FALSE(::SendMessageW(m.h, SCI_CANUNDO, 0, 0));
}

TEST(TextProcessorMemo, MenuListsGroupsByCategoryWithShortCuts) {
    TMemo m;
    m.Set(L"text");
    m.Select(0, 0);
    TMultiReplace mr;
    mr.groups = {Group({}, rtWholeText, L"Tidy"), Group({}, rtWholeText, L""), Group({}, rtSelection, L"Case"),
                 Group({}, rtWholeText, L"Tidy")};
    mr.groups[3].displayName = L"Second";
    mr.groups[3].shortcut = 0x4000 | 'T';
    HMENU menu = ::CreatePopupMenu();
    // The count is three of four: the group without a category is left out. The submenus come in
    // the order in which their categories first appear, "Tidy" before "Case".
    EXPECT_EQ(FillTextProcessorMenu(menu, mr, 41000, m.h), 3);
    ASSERT_EQ(::GetMenuItemCount(menu), 2);
    wchar_t buf[64] = {};
    ::GetMenuStringW(menu, 0, buf, 64, MF_BYPOSITION);
    EXPECT_STREQ(buf, L"Tidy");
    HMENU tidy = ::GetSubMenu(menu, 0), cases = ::GetSubMenu(menu, 1);
    ASSERT_EQ(::GetMenuItemCount(tidy), 2);
    // An item's command is the base plus the group's index in mr, not its place in the menu: the
    // second item of "Tidy" is group 3.
    EXPECT_EQ(::GetMenuItemID(tidy, 1), 41003u);
    ::GetMenuStringW(tidy, 1, buf, 64, MF_BYPOSITION);
    EXPECT_STREQ(buf, L"Second\tCtrl+T");
    EXPECT_TRUE(::GetMenuState(cases, 41002, MF_BYCOMMAND) & MF_GRAYED) << "needs a selection";
    m.Select(0, 2);
    // Refilling replaces the old items; were they added to, position 1 would still hold the greyed
    // submenu. The submenu is therefore fetched anew below and not taken from cases.
    FillTextProcessorMenu(menu, mr, 41000, m.h);
    EXPECT_FALSE(::GetMenuState(::GetSubMenu(menu, 1), 41002, MF_BYCOMMAND) & MF_GRAYED);
    ::DestroyMenu(menu);

    MSG key{nullptr, WM_KEYDOWN, 'T', 0, 0, {}};
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    // The key message does not carry the Ctrl state, so it is set in the thread's keyboard state,
    // where the high bit means that a key is down.
    state[VK_CONTROL] = 0x80;
    ::SetKeyboardState(state);
    EXPECT_EQ(GroupOfKey(mr, key), 3);
    state[VK_CONTROL] = 0;
    ::SetKeyboardState(state);
    // Without Ctrl the same key matches no group. This also leaves Ctrl released for later tests.
    EXPECT_EQ(GroupOfKey(mr, key), -1);
}

} // namespace qv
