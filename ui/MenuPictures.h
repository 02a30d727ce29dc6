// The command list ilCmds's own pictures, which stand after its menu icon kinds (ui/MenuIcons):
// the actions on a selected thing that menus and tool strips share. 16 x 14 as the menu icons,
// on a white (transparent) ground.
#pragma once
#include "ui/MenuIcons.h"
#include "ui/PanCanvas.h"

namespace qv {

constexpr int kCmdsPictureWidth = 16, kCmdsPictureHeight = 14;
// In this order: insert (a column or a parameter), delete (drop), edit, properties, new, rename.
enum TCmdsOwnPicture : int { copInsert, copDelete, copEdit, copProperties, copNew, copRename };
constexpr int kCmdsOwnCount = copRename + 1;
// Their first index in ilCmds, right after the menu icons: picture i stands at kCmdsOwnFirst + i.
constexpr int kCmdsOwnFirst = menuIconKindCount;
// Picture i, made once; null outside 0 .. kCmdsOwnCount - 1.
const TPixmap* CmdsOwnPicture(int i);

} // namespace qv
