// Windows menus made from the product menu tree, in whichever process shows them: the host's
// menus and the resident server's Target item (which gets the tree as text from the target).
#pragma once
#include <windows.h>

#include "attach/ProductMenu.h"

namespace qv {

// Fills an empty menu (owner-drawn items when asked and the icons mode says so).
void FillWindowsMenu(HMENU menu, const TProductMenu& items, bool ownerDrawn);
HMENU CreateProductPopup(const TProductMenu& items, bool ownerDrawn);

} // namespace qv
