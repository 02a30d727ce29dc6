// The icons of the product's owner-drawn menu items: the table of icon kinds with their
// picture stems, which items are the product's, which state picture an item shows, how an
// item becomes owner-drawn and the classic measurement. Drawing with GDI and the themed
// measurement are in ui/win/MenuIconsWin.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "foundation/CommandTable.h" // cmdProductCaption, cmdProductSeparator
#include "ui/PanCanvas.h"

namespace qv {

struct TMenuIconKind {
    std::uint8_t states;
    const wchar_t* stem;
};
constexpr int menuIconKindCount = 62;
extern const TMenuIconKind menuIconKinds[menuIconKindCount];
// The kind whose stem is this (ignoring ASCII case), -1 when none.
int MenuIconKindOf(const wchar_t* stem);

// 1 every product item owner-drawn, 2 all but the caption item and separators, 0 none.
extern std::uint8_t menuIconsMode;
// Ids cmdProductCaption..cmdLast (foundation/CommandTable.h), and in a program (not the core library) the tray menu's 10..18.
bool IsProductItem(std::uint32_t id, bool inProgram);

// The bitmap stem of a command's icon from the command table (the attach layer sets it);
// nullptr: no icon.
using TMenuIconLookup = const wchar_t* (*)(std::uint32_t cmd);
void SetMenuIconLookup(TMenuIconLookup lookup);
// The icon kind of a command, -1 when it has none.
int MenuIconKindOfCmd(std::uint32_t cmd);
// The icon kind of the command's first row in the product's menu table, -1 when it has none:
// the command's picture in the shared command pictures (ilCmds), whose image k is kind k.
int CommandTableIconKind(std::uint32_t cmd);
// The state picture an item shows (0 disabled or fixed, 1 enabled, 2 the alternate caption).
int MenuIconState(std::uint32_t cmd, bool enabled, const std::wstring& caption);

// Menu item types (the Windows MFT_ values).
enum : std::uint32_t { mftBitmap = 0x4, mftOwnerDraw = 0x100, mftSeparator = 0x800 };
// Whether the icons mode makes this item owner-drawn; then type and id become what is stored.
bool MakeOwnerDrawn(std::uint32_t& type, std::uint32_t& id, bool typeGiven);

// Classic measurement at 96 DPI before scaling: width, height.
TPoint MeasureClassicItem(int captionWidth, bool separator, int dpi);

// Adds the pictures of every kind and state ("bmpMenuAssist1", ...) to a name table.
void AddMenuIconPictures(std::map<std::wstring, TPixmap>& m);

} // namespace qv
