#include "attach/ProductMenu.h"

#include <gtest/gtest.h>

#include "attach/CmdState.h"
#include "attach/tests/MenuFixture.h"
#include "foundation/CommandTable.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

const TProductMenuItem* Find(const TProductMenu& m, uint32_t id) {
    for (const auto& it : m) {
        if (it.id == id) return &it;
        if (const auto* s = Find(it.sub, id)) return s;
    }
    return nullptr;
}

std::vector<std::wstring> Captions(const TProductMenu& m) {
    std::vector<std::wstring> v;
    for (const auto& it : m) v.push_back(it.separator ? L"-" : it.caption);
    return v;
}

} // namespace

TEST(ProductMenu, TableMenuWithSkippedRowsTakingNoPosition) {
    TMenuFixture f;
    const TProductMenu m = BuildMenu(f.src);
    const auto caps = Captions(m);
    ASSERT_GT(caps.size(), 30u);
    EXPECT_EQ(caps[0], L"Show Code Assistance");
    // No document manager for this kind: Recent Documents and Tab Manager are left out and the
    // separator follows "Tasks and Reminders" directly.
    const auto tasks = std::find(caps.begin(), caps.end(), L"Tasks and Reminders");
    ASSERT_NE(tasks, caps.end());
    EXPECT_EQ(*(tasks + 1), L"-");
    EXPECT_EQ(Find(m, 61066), nullptr);
    // Submenus are built with their rows.
    const auto* syntax = Find(m, 60954);
    ASSERT_TRUE(syntax && syntax->hasSub);
    EXPECT_EQ(Captions(syntax->sub)[0], L"Check");
    const auto* autoCheck = Find(syntax->sub, 60956);
    ASSERT_TRUE(autoCheck && autoCheck->hasSub);
    EXPECT_EQ(autoCheck->sub.size(), 6u);
    EXPECT_EQ(Find(autoCheck->sub, CmdValue(60956, 2))->state, csChecked); // synCheck 3
    // Statistics is left out for the tray.
    f.src.forTray = true;
    EXPECT_EQ(Find(BuildMenu(f.src), 60934), nullptr);
}

TEST(ProductMenu, CaptionsStatesAndShortcutColumn) {
    TMenuFixture f;
    f.in.suspended = true;
    f.pref.keys.key[0] = 0x220; // the hot key of slot 1 ("Show Code Assistance")
    f.pref.statist.typedUser = 30, f.pref.statist.typedQV = 12, f.pref.statist.totalUser = 100;
    f.pref.statist.totalMin = 4;
    f.src.typingMinutes = 0;
    const TProductMenu m = BuildMenu(f.src);
    const auto* suspend = Find(m, 60899);
    EXPECT_EQ(suspend->caption, L"Resume");
    EXPECT_EQ(suspend->state, 0);
    EXPECT_EQ(suspend->iconState, 2);
    const auto* assist = Find(m, 60894);
    EXPECT_EQ(assist->state, csDisabled);
    EXPECT_EQ(assist->shortcut, L"Key544");
    EXPECT_EQ(assist->Text(), L"Show Code Assistance\tKey544");
    EXPECT_EQ(Find(m, 60938)->shortcut, L"30 chr");
    EXPECT_EQ(Find(m, 60940)->shortcut, L"130 chr");
    EXPECT_EQ(Find(m, 60942)->shortcut, L"42 chr/min"); // no counted minute yet: divided by 1
    EXPECT_EQ(Find(m, 60943)->shortcut, L"28 chr/min"); // 142 / (0 + 4 + 1)
    EXPECT_EQ(Find(m, 60929)->iconState, 0);
    EXPECT_EQ(Find(m, 60926)->iconState, 2);
    // Ctrl+Mouse while hot tracking, not for the line-mode editor.
    EXPECT_EQ(Find(m, 60903)->shortcut, L"Ctrl+Mouse");
    f.src.code = f.in.code = tmSqlPlus;
    EXPECT_EQ(Find(BuildMenu(f.src), 60903)->shortcut, L"");
}

TEST(ProductMenu, DataSubmenus) {
    TMenuFixture f;
    TProductMenu m = BuildMenu(f.src);
    const auto* bm = Find(m, 60964);
    ASSERT_TRUE(bm && bm->hasSub);
    ASSERT_EQ(Captions(bm->sub), (std::vector<std::wstring>{L"Add Bookmark", L"Clear Bookmarks", L"-"}));
    EXPECT_EQ(bm->sub[0].shortcut, L"(Num0..Num9)");
    EXPECT_EQ(bm->sub[1].state, csDisabled);
    f.src.bookmarks = {3, 1};
    f.in.bookmarkCount = 2;
    f.src.snippets = {{L"zeta", L"z"}, {L"alpha", L"a"}};
    f.src.copySqlFormats = {L"C#", L"Java"};
    m = BuildMenu(f.src);
    bm = Find(m, 60964);
    ASSERT_EQ(bm->sub.size(), 5u);
    EXPECT_EQ(bm->sub[3].caption, L"Goto Bookmark 3");
    EXPECT_EQ(bm->sub[3].id, CmdValue(60967, 3));
    EXPECT_EQ(bm->sub[1].state, csEnabled);
    const auto* sn = Find(m, 60960);
    ASSERT_EQ(sn->sub.size(), 5u);
    EXPECT_EQ(sn->sub[3].Text(), L"alpha    \ta"); // in caption order
    EXPECT_EQ(sn->sub[3].id, CmdValue(60963, 2));  // its own index + 1
    // Formatting styles follow the Format submenu's first two rows, the current one checked.
    TFormatRulesPref style(nullptr);
    f.pref.rules = &style;
    f.src.formatStyles = {L"Compact", L"Wide"};
    f.src.currentStyle = 1;
    const TProductMenu withStyles = BuildMenu(f.src);
    const auto* fm = Find(withStyles, 60914);
    ASSERT_GE(fm->sub.size(), 4u);
    EXPECT_EQ(fm->sub[2].id, CmdValue(60916, 1));
    EXPECT_EQ(fm->sub[3].caption, L"Wide");
    EXPECT_EQ(fm->sub[3].state, csChecked);
    const auto* cs = Find(m, 60931);
    EXPECT_EQ(cs->sub[0].caption, L"C#"); // formats before the rows
    EXPECT_EQ(cs->sub[1].id, CmdValue(60931, 2));
}

TEST(ProductMenu, CustomLayoutReplacesTheTable) {
    TMenuFixture f;
    f.options.menuData =
        L"60894;1;0;Show Code Assistance;0;\r\n"
        L"60934;1;0;Statistics;0;\r\n60935;1;1;Active;0;\r\n0;1;1;-;0;\r\n60936;1;1;Reset;0;\r\n"
        L"60954;1;0;Check SQL Syntax;0;\r\n60897;0;1;Check;0;\r\n60957;1;1;Show Indicator Bar;0;\r\n"
        L"0;1;0;My Tool;0;\r\n0;1;0;Run Report;0;\r\n"
        L"60964;1;0;Bookmarks;0;\r\n";
    f.src.customMenus = {L"Run Report"};
    TProductMenu m = BuildMenu(f.src);
    EXPECT_EQ(Captions(m), (std::vector<std::wstring>{L"Show Code Assistance", L"Statistics", L"Check SQL Syntax",
                                                      L"My Tool", L"Run Report", L"Bookmarks"}));
    EXPECT_EQ(Captions(m[1].sub), (std::vector<std::wstring>{L"Active", L"-", L"Reset"}));
    EXPECT_EQ(Captions(m[2].sub), (std::vector<std::wstring>{L"Show Indicator Bar"})); // hidden line left out
    EXPECT_EQ(m[3].id, 0u);                                                            // names no custom command: no id
    EXPECT_EQ(m[4].id, CmdValue(60998, 0));
    EXPECT_TRUE(m[5].hasSub); // always holds a submenu
    f.src.forTray = true;
    m = BuildMenu(f.src);
    EXPECT_EQ(Find(m, 60934), nullptr);
    EXPECT_EQ(Find(m, 60935), nullptr);
    EXPECT_EQ(m[1].caption, L"Check SQL Syntax");
}

TEST(ProductMenu, HostKindsChangeTheMenu) {
    TMenuFixture f;
    f.src.apiMode = true;
    f.src.code = tmDbTools;
    TProductMenu m = BuildMenu(f.src);
    EXPECT_EQ(Find(m, 60900), nullptr);
    EXPECT_EQ(Find(m, 60898)->caption, L"Options...");
    f.src.apiMode = false;
    f.src.code = tmEclipse;
    m = BuildMenu(f.src);
    ASSERT_GE(m.size(), 3u);
    EXPECT_TRUE(m[m.size() - 3].separator);
    EXPECT_EQ(m[m.size() - 2].id, 61039u);
    EXPECT_EQ(m.back().id, 61040u);
}

} // namespace qv

namespace qv {

namespace {

void ExpectSameTree(const TProductMenu& a, const TProductMenu& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].separator, b[i].separator);
        EXPECT_EQ(a[i].caption, b[i].caption);
        EXPECT_EQ(a[i].shortcut, b[i].shortcut);
        EXPECT_EQ(a[i].state, b[i].state);
        EXPECT_EQ(a[i].iconState, b[i].iconState);
        EXPECT_EQ(a[i].image, b[i].image);
        EXPECT_EQ(a[i].hasSub, b[i].hasSub);
        EXPECT_EQ(a[i].subNo, b[i].subNo);
        ExpectSameTree(a[i].sub, b[i].sub);
    }
}

} // namespace

// The tray builds a target's menu in its own process from the text the target sends.
TEST(ProductMenuText, TheWholeMenuComesBackAsItWasBuilt) {
    TMenuFixture f;
    f.src.forTray = true;
    f.src.snippets = {{L"sel\tx", L"SELECT \\ *"}, {L"line\nbreak", L""}};
    f.src.bookmarks = {1, 3};
    TProductMenu m = BuildMenu(f.src);
    m.push_back({}); // an item without a command and a caption of every escaped kind
    m.back().caption = L"a\\b\tc\nd\re";
    TProductMenu back;
    ASSERT_TRUE(DecodeProductMenu(EncodeProductMenu(m), back));
    ExpectSameTree(m, back);
    EXPECT_NE(Find(back, 60954), nullptr) << "a submenu head";
    EXPECT_NE(Find(back, 60956), nullptr) << "and a submenu of it";
}

TEST(ProductMenuText, TextNoEncodingMadeIsRefusedAndForeignCommandsDropped) {
    const std::wstring ok = L"0\t60899\t0\t1\t0\t0\tSuspend\t\n";
    struct {
        std::wstring text;
        bool accepted;
        size_t items;
    } cases[] = {
        {ok, true, 1},
        {L"", true, 0},
        {L"1\t60899\t0\t1\t0\t0\tDeeper first\t\n", false, 0},                  // a depth that jumps
        {ok + L"1\t60900\t0\t1\t0\t0\tUnder no submenu\t\n", false, 0},         // only under a submenu head
        {L"0\t60899\t0\t1\t0\t0\tSeven fields\n", false, 0},                    // a field missing
        {L"0\t6x\t0\t1\t0\t0\tA\t\n", false, 0},                                // no number
        {L"0\t60899\t0\t1\t0\t0\tBad \\q escape\t\n", false, 0},                // an escape none writes
        {L"0\t60899\t0\t1\t0\t0\tTrailing \\", false, 0},                       // a lone backslash
        {L"0\t60899\t0\t7\t0\t0\tIcon state\t\n", false, 0},                    // out of range
        {L"0\t11\t0\t1\t0\t0\tThe tray's own Suspend All\t\n" + ok, true, 1},   // foreign: dropped
        {L"0\t0\t0\t1\t2\t0\tHead\t\n1\t11\t0\t1\t0\t0\tForeign\t\n", true, 1}, // dropped in a submenu
    };
    for (const auto& c : cases) {
        TProductMenu m{TProductMenuItem{}};
        EXPECT_EQ(DecodeProductMenu(c.text, m), c.accepted) << EncodeUtf8(c.text);
        EXPECT_EQ(m.size(), c.items) << EncodeUtf8(c.text);
    }
    // Nine levels deep, and more items than any menu has, are refused.
    std::wstring deep;
    for (int d = 0; d <= 9; ++d) deep += std::to_wstring(d) + L"\t0\t0\t1\t2\t0\tLevel\t\n";
    TProductMenu m;
    EXPECT_FALSE(DecodeProductMenu(deep, m));
    std::wstring many;
    for (int i = 0; i < 5000; ++i) many += ok;
    EXPECT_FALSE(DecodeProductMenu(many, m));
    EXPECT_TRUE(m.empty());
    // A state keeps only what a menu row shows.
    ASSERT_TRUE(DecodeProductMenu(L"0\t60899\t4107\t1\t0\t0\tS\t\n", m));
    EXPECT_EQ(m[0].state, 11);
}

} // namespace qv
