// Image lists of pictures drawn in code, and menu items' pictures taken from an image list.
// The caller owns a list it makes (ImageList_Destroy).
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>

namespace qv {

// 16 x 16 pictures, each drawn by draw on a magenta ground, which becomes the mask.
HIMAGELIST MakeDrawnImageList(int count, const std::function<void(HDC dc, int index)>& draw);
// The same pictures appended to a list of that size.
void AddDrawnImages(HIMAGELIST list, int count, const std::function<void(HDC dc, int index)>& draw);

// Image `index` of the list as a menu item's picture: a 32-bit bitmap whose masked pixels are
// transparent, greyed and lightened when the item is disabled (menus draw an item's bitmap as
// it is). Made once per list, image and state and kept for the process, since menus are
// rebuilt each time they open; nullptr without such an image.
HBITMAP MenuImageBitmap(HIMAGELIST list, int index, bool enabled);
// Forgets the pictures made from a list that is going away.
void ForgetMenuImageBitmaps(HIMAGELIST list);

// Gives a menu item image `index` of the list as its picture. The menu's owner window draws it
// when the menu shows (the bitmap callback), on the item's own ground whether highlighted or
// not, greyed when the item is disabled; MenuPictureMessage answers for it. A list without that
// image leaves the item as it is.
void SetMenuItemPicture(MENUITEMINFOW& mi, HIMAGELIST list, int index);
// WM_MEASUREITEM / WM_DRAWITEM of such a picture, answered: true when it was one.
bool MenuPictureMessage(UINT msg, LPARAM lParam);
// TrackPopupMenu with the owner answering for the pictures while the menu shows (owner may be
// any window: it is subclassed for the time).
UINT TrackMenuWithPictures(HMENU menu, UINT flags, int x, int y, HWND owner);

} // namespace qv
