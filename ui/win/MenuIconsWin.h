// Owner-drawn product menu items: their icons beside the captions in themed and classic
// menus, and the subclass that routes a menu owner window's draw and measure messages.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "foundation/win/Subclass.h"

namespace qv {

// The cached picture of an icon kind in a state, made on first use; nullptr when missing.
HBITMAP GetMenuBitmap(int kind, int state);
// A w x h copy of an icon kind's enabled picture (else its only one) on white, centred across
// and drawn top pixels down (a taller one loses its bottom rows, which the icons leave empty),
// for lists and tool bars that mask white; nullptr without one. The caller frees it.
HBITMAP MenuIconOnWhite(int kind, int top, int w = 16, int h = 16);
// The filler of the shared command pictures ilCmds: image k is the menu icon of kind k, a white
// (fully masked) cell for a kind without a picture, so that a command's image is its icon kind;
// then the list's own pictures from kCmdsOwnFirst on (ui/MenuPictures.h).
void FillCommandImages(HIMAGELIST list);
void FreeMenuBitmaps();
// Makes the item owner-drawn as the icons mode says, then inserts it at the position
// (insert) or updates the item there.
bool PutMenuItem(HMENU menu, UINT position, bool insert, MENUITEMINFOW info);
// WM_DRAWITEM / WM_MEASUREITEM of product items; false for others.
bool DrawMenuIconItem(const DRAWITEMSTRUCT& di);
bool MeasureMenuIconItem(MEASUREITEMSTRUCT& mi, HWND ownerWnd);
// Classic drawing even where menu themes are active (tests draw both looks).
extern bool menuIconsForceClassic;
// Whether this module is a program (tray items 10..18 are product items there).
extern bool menuIconsInProgram;

// Answers the owner-draw messages of a menu's owner window; switched on while a product
// menu is tracked.
class TPopupIcons : public TSubclass {
public:
    explicit TPopupIcons(HWND wnd) : TSubclass(wnd, false) {}
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

} // namespace qv
