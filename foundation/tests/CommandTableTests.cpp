#include "foundation/CommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qv {

TEST(CommandTable, FindMenuCmdComparesTheWholeValue) {
    struct Case {
        uint32_t cmd;
        int row;
    };
    const Case cases[] = {
        {0, -1}, // separators hold 0 but are never found
        {60894, 0},
        {60956, 47}, // the row that opens "Auto Check"
        {CmdValue(60956, 6), 46},
        {CmdValue(60956, 1), 48},
        {60917, -1}, // a hot-key command without a menu row
        {14, 163},   // tray "Exit"
        {CmdValue(60894, 1), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        EXPECT_EQ(FindMenuCmd(c.cmd), c.row);
    }
}

TEST(CommandTable, MenuRowsAreGroupedByMenuAndSubmenusAreOpenedOnce) {
    std::set<int> opened;
    int prevParent = 0;
    for (int i = 0; i < kMenuCmdCount; ++i) {
        const TMenuCmdItem& r = MenuCmdItems[i];
        SCOPED_TRACE(i);
        EXPECT_GE(r.parentMenu, prevParent);
        prevParent = r.parentMenu;
        EXPECT_EQ(r.cmd == 0, std::wstring(r.caption).empty());
        if (r.subMenu) EXPECT_TRUE(opened.insert(r.subMenu).second);
        if (r.keySlot) EXPECT_EQ(HotKeyCommands[r.keySlot - 1], r.cmd & 0xFFFF);
    }
    EXPECT_EQ(opened.size(), 18u); // 13 is opened by no row
    EXPECT_EQ(opened.count(13), 0u);
    for (int i = 0; i < kMenuCmdCount; ++i) EXPECT_NE(MenuCmdItems[i].parentMenu, 13);
    EXPECT_EQ(std::wstring(MenuCmdItems[32].caption), L"Jump to Matching Bracket   ");
    EXPECT_EQ(std::wstring(MenuCmdItems[66].caption), L"Uncomment        ");
    EXPECT_EQ(std::wstring(MenuCmdItems[41].checkedCaption), L"Disconnect");
}

TEST(CommandTable, HotKeysAndToolbarNameTargetCommands) {
    for (int i = 0; i < kHotKeyCommandCount; ++i) {
        SCOPED_TRACE(i);
        if (i == 25) {
            EXPECT_EQ(HotKeyCommands[i], 0);
            continue;
        }
        EXPECT_GE(HotKeyCommands[i], cmdBase);
        EXPECT_LE(HotKeyCommands[i], cmdLast);
    }
    int separators = 0;
    for (int32_t c : DefaultToolbarCommands) {
        if (c == 0) {
            ++separators;
            continue;
        }
        EXPECT_GE(static_cast<uint32_t>(c), cmdBase);
    }
    EXPECT_EQ(separators, 9);
}

} // namespace qv
