#include "attach/win/ProductPopup.h"

#include <string>

#include "ui/win/MenuIconsWin.h"

namespace qv {

namespace {

void PutItem(HMENU menu, UINT pos, MENUITEMINFOW& mi, bool ownerDrawn) {
    if (ownerDrawn)
        PutMenuItem(menu, pos, true, mi);
    else
        ::InsertMenuItemW(menu, pos, TRUE, &mi);
}

} // namespace

void FillWindowsMenu(HMENU menu, const TProductMenu& items, bool ownerDrawn) {
    UINT pos = 0;
    for (const TProductMenuItem& it : items) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof(mi);
        std::wstring text = it.Text();
        if (it.separator) {
            mi.fMask = MIIM_FTYPE | MIIM_ID;
            mi.fType = MFT_SEPARATOR;
        } else {
            mi.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING;
            mi.fState = UINT(it.state);
            mi.wID = it.id;
            mi.dwTypeData = text.data();
            if (it.hasSub) {
                mi.fMask |= MIIM_SUBMENU;
                mi.hSubMenu = CreateProductPopup(it.sub, ownerDrawn);
            }
        }
        PutItem(menu, pos++, mi, ownerDrawn);
    }
}

HMENU CreateProductPopup(const TProductMenu& items, bool ownerDrawn) {
    HMENU m = ::CreatePopupMenu();
    if (m) FillWindowsMenu(m, items, ownerDrawn);
    return m;
}

} // namespace qv
