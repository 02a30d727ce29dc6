// The product menu as a tree, built afresh for each showing from the command table or from the
// user's own layout, with each item's state asked of the target. Windows menus are made from
// the tree by attach/win/HostMenu; the rules live here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "attach/TargetTypes.h"

namespace qv {

class TTargetPref;
class TOptionsPref;

struct TProductMenuItem {
    uint32_t id = 0; // the command value; 0 for a separator or an item without a command
    bool separator = false;
    std::wstring caption;           // as shown (the alternate caption chosen)
    std::wstring shortcut;          // the column after the tab; empty none
    int state = 0;                  // Windows menu item state: 0, 3 disabled, 8 checked
    int iconState = 1;              // the picture the drawing shows: 0 fixed, 1 enabled, 2 alternate
    const wchar_t* image = nullptr; // icon stem of the command's row; nullptr none
    bool hasSub = false;
    int subNo = 0; // the number the host bars know the submenu by (interface mode)
    std::vector<TProductMenuItem> sub;
    std::wstring Text() const { return shortcut.empty() ? caption : caption + L"\t" + shortcut; }
};
using TProductMenu = std::vector<TProductMenuItem>;

// What a build reads; parts left empty mean "none".
struct TMenuSource {
    bool hasTarget = false;
    TTargetType code = tmBase;         // tmBase without a target
    const TTargetPref* pref = nullptr; // the target's (or the first target kind's) preferences
    const TOptionsPref* options = nullptr;
    bool apiMode = false;
    bool forTray = false; // built for the tray's target item: no Statistics
    // The state of a command value (with the context restrictions); empty: everything enabled.
    std::function<int(uint32_t cmd)> state;
    std::function<std::wstring(uint16_t key)> keyText; // empty: HotKeyToText
    int typingMinutes = 0;
    std::vector<std::pair<std::wstring, bool>> languages; // the spelling object's list (name, active)
    std::vector<int> bookmarks;                           // the target's bookmark ids in list order
    std::vector<std::wstring> formatStyles;               // the formatting group's styles
    int currentStyle = -1;
    std::vector<std::wstring> copySqlFormats;
    std::vector<std::pair<std::wstring, std::wstring>> snippets; // left and right captions
    std::vector<std::wstring> customMenus;                       // captions of the user's custom menu entries
    // Built for the host bars, where tab stops do not align: snippets padded by pad (to a width
    // in average characters), bookmark keys after six blanks.
    bool barsMode = false;
    std::function<std::wstring(const std::wstring& caption, int width)> pad;
};

// Menu n (0 the product popup, 1-19 a submenu of the table). With a target and a custom layout
// in the options, menu 0 is the custom layout.
TProductMenu BuildMenu(const TMenuSource& src, int n = 0);
TProductMenu BuildCustomMenu(const TMenuSource& src, const std::wstring& layout);

// The icon stem of a command's table row (the menu drawing's lookup); nullptr without one.
const wchar_t* CommandIconStem(uint32_t cmd);

// The tree as text, for a program that builds the menu in its own process (a menu handle is
// not shared between processes everywhere): an item a line in tree order, its depth first.
std::wstring EncodeProductMenu(const TProductMenu& m);
// The tree back from another process's text. False for text no encoding made (a depth that
// jumps, a field that is no number, too deep, too many items): m is left empty then. Items whose
// command is outside the product's range are dropped with their submenus (a choice of one would
// reach the reading program's own commands); pictures are looked up again from the commands.
bool DecodeProductMenu(const std::wstring& text, TProductMenu& m);

} // namespace qv
