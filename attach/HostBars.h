// The product menu and toolbar in a host's own command bars, through the bars object of the
// product's .NET add-ins: menus are known there by numbers (0 the product menu, then the
// numbers of their submenus), items by their position in their menu. The rules are here; the
// COM object and the bitmaps are attach/win/HostBars.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "attach/ProductMenu.h"
#include "foundation/CommandTable.h"

namespace qv {

// What the bars are told; icon is the stem of the command's picture (nullptr none) and
// iconState the picture of that stem.
class THostBarsSink {
public:
    virtual ~THostBarsSink() = default;
    // A separator is the item with no text, command 0 and state 0.
    virtual void AddMenuItem(const std::wstring& text, int menuNo, int pos, uint32_t cmd, int state, int subNo,
                             const wchar_t* icon, int iconState) = 0;
    // A separator is (no text, 0, 0, no icon).
    virtual void AddToolbarItem(const std::wstring& text, uint32_t cmd, int state, const wchar_t* icon) = 0;
};

// The id an item without a command takes in the bars.
constexpr uint32_t kBarsNoCommand = cmdProductSeparator;

// Every item of the menu tree as menu menuNo, submenus after their holder item.
void PutMenuIntoBars(const TProductMenu& menu, int menuNo, THostBarsSink& sink);
// The product menu into the bars: the toolbar first when the target shows one (not for a
// custom layout, which replaces the table), then menu 0 and its submenus. s.barsMode is set.
// toolbarState: the states without context restrictions (empty: s.state).
void BuildBarsMenu(TMenuSource s, THostBarsSink& sink, const std::function<int(uint32_t)>& toolbarState = {});
// One button per command (0 a separator; commands without a table row are left out), with the
// state without context restrictions and the row's picture.
void AddToolbarItems(const std::vector<uint32_t>& cmds, const std::function<int(uint32_t)>& state, THostBarsSink& sink);
// The tooltip of a command's toolbar button: its row's caption as text ("&&" shows one "&");
// empty for a command without a row.
std::wstring ToolbarTip(uint32_t cmd);
// The target's toolbar commands, or the default toolbar when it names none.
std::vector<uint32_t> ToolbarCommandsOf(const TTargetPref* pref);

// Blanks that pad a caption of captionWidth pixels to width average characters ("A" wide),
// none when it is wider already.
int PadBlankCount(int captionWidth, int width, int avgCharWidth, int blankWidth);

// The add-in that provides the bars for a host: its file (for the failure message) and class.
enum THostBarsClass { hbNone, hbSms, hbDocMng, hbDex, hbDex4, hbApex, hbMso, hbMwb };
struct THostBarsAddIn {
    const wchar_t* file = nullptr;
    THostBarsClass cls = hbNone;
};
// exe: the host executable's file name; exeMajor its file version's major number;
// actiproKind the Actipro editor kind of the process.
THostBarsAddIn HostBarsAddInFor(TTargetType code, const std::wstring& exe, int exeMajor, int actiproKind);
bool IsHostBarsTarget(TTargetType code);

} // namespace qv
