// The plain editor's menu painter: draws the items of a main menu's drop-downs (or of a popup
// menu's first level) itself: a flat background, the selection filled (or only framed), the
// short cut right-aligned, separators as two lines. Deeper submenus keep the system drawing.
#pragma once
#include <windows.h>

#include "ui/vcl/win/Menus.h"

namespace qv {

class TCustomMenuPainter {
public:
    TCustomMenuPainter();
    bool InlineHints = false;
    bool UseGradients = false; // the selection is framed, not filled
    bool GutterSeparator = false;
    int RoundSelectionRectange = 0;
    int MarginX = 8, MarginY = 2, SeparatorHeight = 8, GutterWidth = 18, SeparatorLeading = 6;
    COLORREF ItemBackgroundColor, ItemSelectedColor, SeparatorColor, GutterColor, FontDisabledColor, FontColor,
        FontSelectedColor;
    bool ItemBold = false, ItemItalic = false; // the captions' font style

    // Binds to the menu whose system menu is `handle` (the menu bar for a main menu, the popup
    // menu for a popup menu): its items become owner-drawn. Call again after the menu is rebuilt.
    void Init(TMenu* menu, HMENU handle);
    // The owner window's WM_MEASUREITEM / WM_DRAWITEM for menus: true when the item is ours.
    bool MeasureItem(HWND owner, MEASUREITEMSTRUCT& mis);
    bool DrawItem(const DRAWITEMSTRUCT& dis);

private:
    TMenu* FMenu = nullptr;
    void Bind(HMENU menu);
    TMenuItem* ItemOf(ULONG_PTR data) const;
    HFONT CaptionFont(HDC dc) const;
};

} // namespace qv
