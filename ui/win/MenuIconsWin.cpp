/*
 * Turns product menu items into owner-drawn ones, then measures and draws them with their icons,
 * themed or classic. PutMenuItem comes first: it stores the menu handle as the item's data, and
 * the measuring and drawing code later reads the caption back through that handle. The width and
 * height set while measuring decide the rectangle that drawing receives, so fonts and margins in
 * the two paths have to stay in step. Icon pictures come from one shared cache, which also feeds
 * the command image list and is emptied by FreeMenuBitmaps.
 */
#include "ui/win/MenuIconsWin.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <string>

#include "ui/MenuIcons.h"
#include "ui/MenuPictures.h"
#include "ui/PanBmp.h"
#include "ui/win/DrawnImages.h"
#include "ui/win/GdiCanvas.h"

namespace qv {

bool menuIconsForceClassic = false;
bool menuIconsInProgram = false;

namespace {
// Indexed by kind and state. The cache owns these handles; a null slot means the picture has not
// been made yet or could not be found, and is looked up again on the next request.
HBITMAP cache[menuIconKindCount][3] = {};

// Reads at most maxLen characters, cutting a longer caption. The buffer and the count passed on
// have one more place for the terminating zero; a failed read or an empty caption gives an empty
// string.
std::wstring ReadCaption(HMENU menu, UINT id, int maxLen) {
    std::wstring s(static_cast<std::size_t>(maxLen) + 1, L'\0');
    const int n = ::GetMenuStringW(menu, id, s.data(), maxLen + 1, MF_BYCOMMAND);
    s.resize(n > 0 ? n : 0);
    return s;
}

// Without a device context the unscaled 96 dpi is assumed, at which Scale returns its input.
int Dpi(HDC dc) { return dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96; }
// MulDiv rounds to the nearest whole number: 19 at 120 dpi is 23.75 and becomes 24.
int Scale(int v, int dpi) { return ::MulDiv(v, dpi, 96); }

// A null result tells the caller to take the classic path. A handle that is returned must be
// closed by the caller with CloseThemeData.
HTHEME MenuTheme(HWND wnd) {
    if (menuIconsForceClassic || !::IsThemeActive()) return nullptr;
    return ::OpenThemeData(wnd, L"MENU");
}

void DrawIcon(HDC dc, const RECT& rc, UINT id, bool enabled, bool selected, HMENU menu) {
    const int kind = MenuIconKindOfCmd(id);
    if (kind < 0) return;
    const std::wstring caption = ReadCaption(menu, id, 32);
    int state = MenuIconState(id, enabled, caption);
    // Not every kind has a picture for every state, so a state past the kind's count falls back to
    // picture 0.
    if (state >= menuIconKinds[kind].states) state = 0;
    // In mode 0, an item that is neither enabled nor selected gets its icon only when the menu
    // colour is pure white; in the other modes this test never stops the drawing.
    if (!(menuIconsMode != 0 || selected || enabled || ::GetSysColor(COLOR_MENU) == 0xFFFFFF)) return;
    HBITMAP bmp = GetMenuBitmap(kind, state);
    if (!bmp) return;
    BITMAP b{};
    ::GetObjectW(bmp, sizeof(b), &b);
    // An item that starts near the left edge has the icon inside it, 4 pixels in and 3 down.
    // Otherwise the icon goes to the left of the item's rectangle: with rc.left at 20, x is 5 and
    // y is one pixel below the top.
    int x = rc.left < 15 ? rc.left + 4 : rc.left - 15, y = rc.left < 15 ? rc.top + 3 : rc.top + 1;
    if (b.bmHeight > 14) --y;
    HDC mem = ::CreateCompatibleDC(dc);
    // White pixels are left out by TransparentBlt, so the background already painted shows
    // through. The old bitmap must go back before the memory context is deleted, because the
    // cached bitmap can be selected into only one context at a time and is used again.
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::TransparentBlt(dc, x, y, b.bmWidth, b.bmHeight, mem, 0, 0, b.bmWidth, b.bmHeight, 0xFFFFFF);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
}

void SplitCaption(const std::wstring& full, std::wstring& caption, std::wstring& shortcut) {
    // A caption such as Open, tab, Ctrl+O splits into Open and Ctrl+O. Without a tab, find gives
    // npos, so the whole text is the caption and the shortcut stays empty.
    const auto tab = full.find(L'\t');
    caption = full.substr(0, tab);
    shortcut = tab == std::wstring::npos ? L"" : full.substr(tab + 1);
}

void DrawClassic(const DRAWITEMSTRUCT& di, const std::wstring& full, bool enabled, bool selected, bool checked,
                 int dpi) {
    HDC dc = di.hDC;
    RECT rc = di.rcItem;
    if (di.itemID == cmdProductSeparator) {
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_MENU));
        // The etched line is two pixels high and starts 4 pixels below the top at 96 dpi, or 5 at
        // 120 dpi.
        RECT line{rc.left, rc.top + Scale(4, dpi), rc.right, rc.top + Scale(4, dpi) + 2};
        ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    ::FillRect(dc, &rc, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (checked) {
        // The check mark ends at 19 scaled pixels, which keeps it clear of the text starting at
        // 24.
        RECT box{rc.left + 1, rc.top + 1, rc.left + Scale(19, dpi), rc.bottom - 1};
        ::DrawFrameControl(dc, &box, DFC_MENU, DFCS_MENUCHECK);
    }
    std::wstring caption, shortcut;
    SplitCaption(full, caption, shortcut);
    ::SetBkMode(dc, TRANSPARENT);
    RECT tr{rc.left + Scale(24, dpi), rc.top, rc.right - Scale(10, dpi), rc.bottom};
    // The rectangle is taken by value, so DrawTextW can work on it while tr stays as it was for
    // the second pass. Caption and shortcut share the rectangle, one aligned left and the other
    // right.
    auto text = [&](RECT r, COLORREF c) {
        ::SetTextColor(dc, c);
        ::DrawTextW(dc, caption.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        ::DrawTextW(dc, shortcut.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    };
    if (!enabled) {
        // Disabled text looks engraved: a light copy one pixel down and right goes first, then the
        // shadow colour over it. On the selection bar the light copy is left out.
        if (!selected) text({tr.left + 1, tr.top + 1, tr.right + 1, tr.bottom + 1}, ::GetSysColor(COLOR_3DHILIGHT));
        text(tr, ::GetSysColor(COLOR_3DSHADOW));
    } else {
        text(tr, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
}

void DrawThemed(HTHEME th, const DRAWITEMSTRUCT& di, const std::wstring& full, bool enabled, bool selected,
                bool checked, int dpi) {
    HDC dc = di.hDC;
    RECT rc = di.rcItem;
    ::DrawThemeBackground(th, dc, MENU_POPUPBACKGROUND, 0, &rc, nullptr);
    // The same strip holds the gutter, the check mark and its background, and the text is placed
    // from its right edge.
    const int gutter = Scale(24, dpi);
    RECT g{rc.left, rc.top, rc.left + gutter, rc.bottom};
    ::DrawThemeBackground(th, dc, MENU_POPUPGUTTER, 0, &g, nullptr);
    // The separator returns after the backgrounds are painted, so it gets no item state, check
    // mark or text.
    if (di.itemID == cmdProductSeparator) {
        RECT s{rc.left + gutter, rc.top, rc.right, rc.bottom};
        ::DrawThemeBackground(th, dc, MENU_POPUPSEPARATOR, 0, &s, nullptr);
        return;
    }
    // The state is used for the item's background as well as for both texts, so that their colours
    // match.
    const int st = !enabled ? (selected ? MPI_DISABLEDHOT : MPI_DISABLED) : selected ? MPI_HOT : MPI_NORMAL;
    ::DrawThemeBackground(th, dc, MENU_POPUPITEM, st, &rc, nullptr);
    if (checked) {
        RECT c{rc.left, rc.top, rc.left + gutter, rc.bottom};
        ::DrawThemeBackground(th, dc, MENU_POPUPCHECKBACKGROUND, enabled ? MCB_NORMAL : MCB_DISABLED, &c, nullptr);
        ::DrawThemeBackground(th, dc, MENU_POPUPCHECK, enabled ? MC_CHECKMARKNORMAL : MC_CHECKMARKDISABLED, &c,
                              nullptr);
    }
    std::wstring caption, shortcut;
    SplitCaption(full, caption, shortcut);
    // At 96 dpi the text starts 30 pixels in, 24 for the gutter and 6 of space, and ends 10 before
    // the right edge.
    RECT tr{rc.left + gutter + Scale(6, dpi), rc.top, rc.right - Scale(10, dpi), rc.bottom};
    ::DrawThemeText(th, dc, MENU_POPUPITEM, st, caption.c_str(), -1, DT_SINGLELINE | DT_VCENTER | DT_LEFT, 0, &tr);
    ::DrawThemeText(th, dc, MENU_POPUPITEM, st, shortcut.c_str(), -1, DT_SINGLELINE | DT_VCENTER | DT_RIGHT, 0, &tr);
}

} // namespace

// The handle still belongs to the cache: callers must not delete it, and it is no longer valid
// after FreeMenuBitmaps.
HBITMAP GetMenuBitmap(int kind, int state) {
    // The upper limit of 2 matches the three slots the cache has for each kind.
    if (kind < 0 || kind >= menuIconKindCount || state < 0 || state > 2) return nullptr;
    if (!cache[kind][state]) {
        // The resource name is the kind's stem followed by the state digit, so a stem abc in state
        // 2 is looked up as abc2.
        const TPixmap* p = FindBitmapResource(std::wstring(menuIconKinds[kind].stem) + wchar_t(L'0' + state));
        if (!p) return nullptr;
        cache[kind][state] = PixmapToBitmap(*p);
    }
    return cache[kind][state];
}

HBITMAP MenuIconOnWhite(int kind, int top, int w, int h) {
    HBITMAP icon = GetMenuBitmap(kind, 1);
    if (!icon) icon = GetMenuBitmap(kind, 0);
    if (!icon) return nullptr;
    HDC screen = ::GetDC(nullptr);
    // Made from the screen context on purpose: a new memory context holds a monochrome bitmap, and
    // a bitmap compatible with it would lose the colours.
    HBITMAP out = ::CreateCompatibleBitmap(screen, w, h);
    HDC dst = ::CreateCompatibleDC(screen), src = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ o1 = ::SelectObject(dst, out), o2 = ::SelectObject(src, icon);
    RECT rc{0, 0, w, h};
    ::FillRect(dst, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    BITMAP b{};
    ::GetObjectW(icon, sizeof(b), &b);
    // An icon wider than the cell is cut on the right. With w at 16 and an icon 13 wide, it is
    // drawn from x = 1; with top at 2 and h at 16, at most 14 rows are copied.
    const int cw = std::min<int>(b.bmWidth, w);
    ::BitBlt(dst, (w - cw) / 2, top, cw, std::min<int>(b.bmHeight, h - top), src, 0, 0, SRCCOPY);
    ::SelectObject(dst, o1);
    ::SelectObject(src, o2);
    ::DeleteDC(dst);
    ::DeleteDC(src);
    return out;
}

void FillCommandImages(HIMAGELIST list) {
    int w = 0, h = 0;
    ::ImageList_GetIconSize(list, &w, &h);
    HDC screen = ::GetDC(nullptr);
    // Stands in for kinds that have no picture. It is painted white here and taken out of its
    // context again before the image list is given it.
    HBITMAP blank = ::CreateCompatibleBitmap(screen, w, h);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, blank);
    const RECT all{0, 0, w, h};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    for (int kind = 0; kind < menuIconKindCount; ++kind) {
        // A kind without a picture still takes a cell. In a list that starts empty, skipping kind
        // 3 would put kind 4 at index 3 and shift the images after it. The image list keeps its
        // own copy, so the bitmap can be deleted right after it is added.
        HBITMAP bmp = MenuIconOnWhite(kind, 0, w, h);
        ::ImageList_AddMasked(list, bmp ? bmp : blank, RGB(255, 255, 255));
        if (bmp) ::DeleteObject(bmp);
    }
    ::DeleteObject(blank);
    // Then the list's own pictures (insert, delete, edit, properties, new, rename).
    AddPixmapImages(list, kCmdsOwnCount, CmdsOwnPicture, clWhite);
}

void FreeMenuBitmaps() {
    for (auto& k : cache)
        for (HBITMAP& b : k) {
            if (b) ::DeleteObject(b);
            // Clearing the slot lets GetMenuBitmap make the picture again later instead of
            // returning a deleted handle.
            b = nullptr;
        }
}

// info is passed by value, so the changes made for owner drawing do not reach the caller's
// structure.
bool PutMenuItem(HMENU menu, UINT position, bool insert, MENUITEMINFOW info) {
    // fType has a meaning only when the mask says so; otherwise the type counts as 0.
    std::uint32_t type = (info.fMask & MIIM_FTYPE) ? info.fType : 0, id = info.wID;
    if (MakeOwnerDrawn(type, id, (info.fMask & MIIM_FTYPE) && info.fType != 0)) {
        info.fMask |= MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_BITMAP;
        info.fType = type;
        info.wID = id;
        // WM_MEASUREITEM does not say which menu an item is in, so the handle travels with the
        // item. This replaces any item data the caller had set.
        info.dwItemData = reinterpret_cast<ULONG_PTR>(menu);
        info.hbmpItem = nullptr;
    }
    return insert ? ::InsertMenuItemW(menu, position, TRUE, &info) != FALSE
                  : ::SetMenuItemInfoW(menu, position, TRUE, &info) != FALSE;
}

bool DrawMenuIconItem(const DRAWITEMSTRUCT& di) {
    if (di.CtlType != ODT_MENU || !IsProductItem(di.itemID, menuIconsInProgram)) return false;
    // For a menu item, hwndItem holds the menu handle and serves when the item carries no data.
    HMENU menu = reinterpret_cast<HMENU>(di.itemData ? di.itemData : reinterpret_cast<ULONG_PTR>(di.hwndItem));
    const bool enabled = !(di.itemState & (ODS_DISABLED | ODS_GRAYED)), selected = di.itemState & ODS_SELECTED,
               checked = di.itemState & ODS_CHECKED;
    // The font, text colour and background mode set below are undone by restoring this state, so
    // the menu's context goes back unchanged.
    const int saved = ::SaveDC(di.hDC);
    const int dpi = Dpi(di.hDC);
    // Mode 1 paints the whole item here, and mode 2 does so for items other than
    // cmdProductCaption. In the remaining cases just the icon is added.
    if (menuIconsMode == 1 || (menuIconsMode == 2 && di.itemID != cmdProductCaption)) {
        const std::wstring full = ReadCaption(menu, di.itemID, 255);
        HFONT font = nullptr;
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof(ncm);
        if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
            // Must agree with the same test in MeasureMenuIconItem, since bold text is wider and
            // would not fit a width measured with the normal weight.
            if ((di.itemState & ODS_DEFAULT) || (menu && ::GetMenuDefaultItem(menu, FALSE, 0) == di.itemID))
                ncm.lfMenuFont.lfWeight = FW_BOLD; // the menu's default item
            font = ::CreateFontIndirectW(&ncm.lfMenuFont);
            ::SelectObject(di.hDC, font);
        }
        if (HTHEME th = MenuTheme(nullptr)) {
            DrawThemed(th, di, full, enabled, selected, checked, dpi);
            ::CloseThemeData(th);
        } else {
            DrawClassic(di, full, enabled, selected, checked, dpi);
        }
        ::RestoreDC(di.hDC, saved);
        // Possible only after RestoreDC has taken the font out of the context.
        if (font) ::DeleteObject(font);
    }
    // The icon comes last, because the item's background would cover it.
    DrawIcon(di.hDC, di.rcItem, di.itemID, enabled, selected, menu);
    ::RestoreDC(di.hDC, saved);
    return true;
}

bool MeasureMenuIconItem(MEASUREITEMSTRUCT& mi, HWND ownerWnd) {
    if (mi.CtlType != ODT_MENU || !IsProductItem(mi.itemID, menuIconsInProgram)) return false;
    if (menuIconsMode == 0 || (menuIconsMode == 2 && mi.itemID == cmdProductCaption)) {
        // The height is left as it came in, and a width that is already larger is kept: 0 becomes
        // 8, while 20 stays 20.
        mi.itemWidth = std::max<UINT>(mi.itemWidth, 8);
        return true;
    }
    HMENU menu = reinterpret_cast<HMENU>(mi.itemData);
    std::wstring caption = mi.itemID == cmdProductCaption ? L"Quorvane" : ReadCaption(menu, mi.itemID, 255);
    // GetTextExtentPoint32W does not expand tabs, so the shortcut is measured as part of one line,
    // with a space for the gap.
    for (wchar_t& c : caption)
        if (c == L'\t') c = L' ';
    HDC dc = ::GetDC(ownerWnd);
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    if (menu && ::GetMenuDefaultItem(menu, FALSE, 0) == mi.itemID) ncm.lfMenuFont.lfWeight = FW_BOLD;
    HFONT font = ::CreateFontIndirectW(&ncm.lfMenuFont);
    // The former font is kept so that it can go back before the new one is deleted and the context
    // released.
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE ext{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &ext);
    const int dpi = Dpi(dc);
    const bool sep = mi.itemID == cmdProductSeparator;
    if (HTHEME th = MenuTheme(ownerWnd)) {
        SIZE check{}, sepSize{};
        MARGINS cm{}, gm{}, im{};
        ::GetThemePartSize(th, dc, MENU_POPUPCHECK, 0, nullptr, TS_TRUE, &check);
        ::GetThemeMargins(th, dc, MENU_POPUPCHECK, 0, TMT_CONTENTMARGINS, nullptr, &cm);
        ::GetThemeMargins(th, dc, MENU_POPUPGUTTER, 0, TMT_CONTENTMARGINS, nullptr, &gm);
        ::GetThemeMargins(th, dc, MENU_POPUPITEM, 0, TMT_CONTENTMARGINS, nullptr, &im);
        ::GetThemePartSize(th, dc, MENU_POPUPSEPARATOR, 0, nullptr, TS_TRUE, &sepSize);
        // The check mark's size is scaled by the dpi, while the theme margins are added as the
        // theme returns them. The caption's or separator's own width is added below.
        const int w = Scale(check.cx, dpi) + cm.cxLeftWidth + cm.cxRightWidth + Scale(4, dpi) + gm.cxLeftWidth +
                      gm.cxRightWidth + im.cxLeftWidth + im.cxRightWidth + ::GetSystemMetrics(SM_CXMENUCHECK);
        if (sep) {
            // A separator's height comes from the theme's separator part and not from the check
            // mark, which sets the height of ordinary items.
            mi.itemHeight = sepSize.cy + cm.cyBottomHeight;
            mi.itemWidth = w + sepSize.cx;
        } else {
            mi.itemHeight = Scale(check.cy, dpi) + cm.cyTopHeight + cm.cyBottomHeight;
            mi.itemWidth = w + ext.cx;
        }
        ::CloseThemeData(th);
    } else {
        // The classic size comes back as a point, with the width in x and the height in y.
        const TPoint s = MeasureClassicItem(ext.cx, sep, dpi);
        mi.itemWidth = s.x;
        mi.itemHeight = s.y;
    }
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(ownerWnd, dc);
    return true;
}

// Returning 1 tells Windows the item was handled. Items that are not the product's are declined by
// both functions and go on to the base class with the other messages.
LRESULT TPopupIcons::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DRAWITEM && lParam && DrawMenuIconItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return 1;
    if (msg == WM_MEASUREITEM && lParam && MeasureMenuIconItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), wnd))
        return 1;
    return TSubclass::WndProc(msg, wParam, lParam);
}

} // namespace qv
