// The product menu and toolbar as the host bars receive them: menu numbers, positions, states,
// icons, padded captions and the add-in of each host.
#include "attach/HostBars.h"

#include <gtest/gtest.h>

#include <map>

#include "attach/CmdState.h"
#include "attach/tests/MenuFixture.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

struct TCall {
    bool toolbar = false;
    std::wstring text;
    int menuNo = 0, pos = 0;
    uint32_t cmd = 0;
    int state = 0, subNo = 0;
    std::wstring icon;
    int iconState = 0;
};

class TRecorder : public THostBarsSink {
public:
    std::vector<TCall> calls;
    void AddMenuItem(const std::wstring& text, int menuNo, int pos, uint32_t cmd, int state, int subNo,
                     const wchar_t* icon, int iconState) override {
        calls.push_back({false, text, menuNo, pos, cmd, state, subNo, icon ? icon : L"", iconState});
    }
    void AddToolbarItem(const std::wstring& text, uint32_t cmd, int state, const wchar_t* icon) override {
        calls.push_back({true, text, 0, 0, cmd, state, 0, icon ? icon : L"", 0});
    }
    std::vector<TCall> Menu(int n) const {
        std::vector<TCall> v;
        for (const TCall& c : calls)
            if (!c.toolbar && c.menuNo == n) v.push_back(c);
        return v;
    }
    std::vector<TCall> Toolbar() const {
        std::vector<TCall> v;
        for (const TCall& c : calls)
            if (c.toolbar) v.push_back(c);
        return v;
    }
    const TCall* Item(uint32_t cmd) const {
        for (const TCall& c : calls)
            if (!c.toolbar && c.cmd == cmd) return &c;
        return nullptr;
    }
};

} // namespace

TEST(HostBars, TableMenuByNumbersAndPositions) {
    TMenuFixture f;
    TRecorder r;
    BuildBarsMenu(f.src, r);
    EXPECT_TRUE(r.Toolbar().empty()) << "no toolbar unless the target shows one";
    const TProductMenu tree = BuildMenu(f.src);
    const auto top = r.Menu(0);
    ASSERT_EQ(top.size(), tree.size());
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[size_t(i)].pos, int(i)) << "positions count from 0 in each menu";
        if (tree[i].separator) {
            EXPECT_EQ(top[i].cmd, 0u);
        }
    }
    // Every menu a holder names is filled, its positions from 0, and after the holder.
    for (size_t k = 0; k < r.calls.size(); ++k) {
        const TCall& c = r.calls[k];
        if (c.toolbar || !c.subNo) continue;
        const auto sub = r.Menu(c.subNo);
        ASSERT_FALSE(sub.empty() && c.cmd != 60912) << "submenu " << c.subNo << " of " << c.cmd;
        for (size_t i = 0; i < sub.size(); ++i) EXPECT_EQ(sub[i].pos, int(i));
        for (size_t j = 0; j < k; ++j)
            if (!r.calls[j].toolbar && r.calls[j].menuNo == c.subNo) ADD_FAILURE() << "item before its holder";
    }
    const TCall* bm = r.Item(60964);
    ASSERT_TRUE(bm);
    EXPECT_EQ(bm->subNo, MenuCmdItems[FindMenuCmd(60964)].subMenu);
    const auto bmSub = r.Menu(bm->subNo);
    ASSERT_EQ(bmSub.size(), 3u) << "Add Bookmark, Clear Bookmarks, separator";
    EXPECT_EQ(bmSub[1].state, csDisabled);
    EXPECT_EQ(bmSub[2].text, L"");
    EXPECT_EQ(bmSub[2].cmd, 0u);
    // The icon of the row in the state the item shows.
    const TCall* show = r.Item(60894);
    ASSERT_TRUE(show);
    EXPECT_EQ(show->icon, MenuCmdItems[FindMenuCmd(60894)].imageName);
    EXPECT_EQ(show->iconState, 1);
}

TEST(HostBars, ToolbarFirstWhenShownAndNotForACustomLayout) {
    TMenuFixture f;
    f.pref.showToolbar = true;
    TRecorder r;
    BuildBarsMenu(f.src, r);
    ASSERT_FALSE(r.calls.empty());
    EXPECT_TRUE(r.calls.front().toolbar) << "the toolbar is filled before the menu";
    const auto tb = r.Toolbar();
    // An empty command list is the default toolbar, less its commands without a table row.
    std::vector<uint32_t> want;
    for (int32_t c : DefaultToolbarCommands)
        if (c == 0 || FindMenuCmd(uint32_t(c)) >= 0) want.push_back(uint32_t(c));
    ASSERT_EQ(tb.size(), want.size());
    for (size_t i = 0; i < tb.size(); ++i) {
        EXPECT_EQ(tb[i].cmd, want[i]);
        if (tb[i].cmd == 0) {
            EXPECT_TRUE(tb[i].text.empty() && tb[i].icon.empty() && tb[i].state == 0);
        }
    }
    EXPECT_EQ(tb[0].text, MenuCmdItems[FindMenuCmd(61051)].caption);

    f.pref.tbCommands = {60894, 0, 12345, 60922};
    TRecorder own;
    BuildBarsMenu(f.src, own);
    const auto t2 = own.Toolbar();
    ASSERT_EQ(t2.size(), 3u) << "a command without a table row is left out";
    EXPECT_EQ(t2[0].cmd, 60894u);
    EXPECT_EQ(t2[1].cmd, 0u);
    EXPECT_EQ(t2[2].cmd, 60922u);

    f.options.menuData = L"60894;1;0;Show Code Assistance;0;\r\n";
    TRecorder custom;
    BuildBarsMenu(f.src, custom);
    EXPECT_TRUE(custom.Toolbar().empty());
    EXPECT_EQ(custom.Menu(0).size(), 1u);
}

TEST(HostBars, CustomLayoutSubmenusNumberedByTheirLines) {
    TMenuFixture f;
    f.options.menuData =
        L"60894;1;0;Show Code Assistance;0;\r\n" // line 0
        L"60954;1;0;Check SQL Syntax;0;\r\n"     // 1: holds lines 2, 3
        L"60897;1;1;Check;0;\r\n"
        L"60957;1;1;Show Indicator Bar;0;\r\n"
        L"0;1;0;My Tool;0;\r\n" // 4: no command, no custom entry
        L"60964;1;0;Bookmarks;0;\r\n";
    TRecorder r;
    BuildBarsMenu(f.src, r);
    const auto top = r.Menu(0);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[1].subNo, 3) << "the line after the holder (2) plus 1";
    const auto sub = r.Menu(3);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].cmd, 60897u);
    EXPECT_EQ(sub[1].pos, 1);
    EXPECT_EQ(top[2].cmd, kBarsNoCommand);
    EXPECT_EQ(top[2].text, L"My Tool");
    EXPECT_EQ(top[3].subNo, 7) << "a data holder on the last line still gets a number";
    EXPECT_EQ(r.Menu(7).size(), 0u) << "no bookmark rows from the layout, none of the target's";
}

TEST(HostBars, CaptionsPaddedWhereTabStopsDoNotAlign) {
    TMenuFixture f;
    f.src.bookmarks = {3};
    f.in.bookmarkCount = 1;
    for (int i = 0; i < kHotKeyCount; ++i)
        if (std::string_view(HotKeyDefs[i].field) == "bmJump") f.pref.keys.key[size_t(i)] = 0x4242;
    f.src.snippets = {{L"select", L"sel"}, {L"a-much-longer-snippet-caption-than-fits", L"long"}};
    // Every character one pixel wide, blanks too.
    f.src.pad = [](const std::wstring& c, int width) {
        return c + std::wstring(size_t(PadBlankCount(int(c.size()), width, 1, 1)), L' ');
    };
    TRecorder r;
    BuildBarsMenu(f.src, r);
    const TCall* gb = r.Item(CmdValue(60967, 3));
    ASSERT_TRUE(gb);
    EXPECT_EQ(gb->text, L"Goto Bookmark 3      Key16962" + std::wstring(1, L'3')) << "six blanks, no tab";
    const TCall* sel = r.Item(CmdValue(60963, 1));
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->text, L"select" + std::wstring(27, L' ') + L"sel");
    const TCall* lng = r.Item(CmdValue(60963, 2));
    ASSERT_TRUE(lng);
    EXPECT_EQ(lng->text,
              L"a-much-longer-snippet-caption-than-fits"
              L"long")
        << "wider than 33: no padding";
    EXPECT_EQ(lng->pos + 1, sel->pos) << "snippets in caption order";
}

TEST(HostBars, PadBlankCounts) {
    struct {
        int caption, width, avg, blank, blanks;
    } cases[] = {
        {0, 33, 7, 3, 77},   // round(231 / 3)
        {200, 33, 7, 3, 10}, // round(31 / 3)
        {231, 33, 7, 3, 0},  // exactly wide enough
        {300, 33, 7, 3, 0},  // wider: no padding
        {10, 33, 7, 0, 0},   // no blank width measured
    };
    for (const auto& c : cases) EXPECT_EQ(PadBlankCount(c.caption, c.width, c.avg, c.blank), c.blanks) << c.caption;
}

TEST(HostBars, ToolbarTipsAreTheCommandCaptions) {
    EXPECT_EQ(ToolbarTip(60894), L"Show Code Assistance");
    EXPECT_EQ(ToolbarTip(60936), L"Reset");
    EXPECT_EQ(ToolbarTip(60986), L"Code Search & Replace (Multi-Server)...") << "a doubled mark shows one";
    EXPECT_EQ(ToolbarTip(41001), L"") << "not a product command";
    EXPECT_EQ(ToolbarTip(0), L"");
}

TEST(HostBars, AddInOfEachHostFamily) {
    struct {
        TTargetType code;
        const wchar_t* exe;
        int major, kind;
        const wchar_t* file;
        THostBarsClass cls;
    } cases[] = {
        {tmVsEdit, L"DEVENV.EXE", 10, 0, L"Quorvane.DocMng.dll", hbDocMng},
        {tmVsStd, L"devenv.exe", 9, 0, L"Quorvane.Sms.dll", hbSms},
        {tmVsEdit, L"Ssms.exe", 15, 0, L"Quorvane.Sms.dll", hbSms},
        {tmToad, L"toad.exe", 0, 4, L"Quorvane.Dex4.dll", hbDex4},
        {tmToad, L"toad.exe", 0, 3, L"Quorvane.Dex.dll", hbDex},
        {tmApexEdit, L"x.exe", 0, 0, L"Quorvane.Dex.dll", hbApex},
        {tmAccess, L"msaccess.exe", 0, 0, L"Quorvane.Mso.dll", hbMso},
        {tmWpfEdit, L"x.exe", 0, 0, L"Quorvane.DocMng.dll", hbDocMng},
        {tmMySQLWB, L"MySQLWorkbench.exe", 0, 0, L"Quorvane.mwb64.dll", hbMwb},
    };
    for (const auto& c : cases) {
        const THostBarsAddIn a = HostBarsAddInFor(c.code, c.exe, c.major, c.kind);
        ASSERT_TRUE(a.file) << c.exe;
        EXPECT_STREQ(a.file, c.file) << c.exe;
        EXPECT_EQ(a.cls, c.cls) << c.exe;
        EXPECT_TRUE(IsHostBarsTarget(c.code));
    }
    EXPECT_EQ(HostBarsAddInFor(tmNotepadPP, L"notepad++.exe", 8, 0).cls, hbNone);
    EXPECT_FALSE(IsHostBarsTarget(tmNotepadPP));
}

} // namespace qv
