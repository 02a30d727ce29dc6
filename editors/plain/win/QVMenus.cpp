#include "editors/plain/win/QVMenus.h"

#include <algorithm>
#include <string>

namespace qv {

TCustomMenuPainter::TCustomMenuPainter()
    : ItemBackgroundColor(::GetSysColor(COLOR_MENU)),
      ItemSelectedColor(::GetSysColor(COLOR_HIGHLIGHT)),
      SeparatorColor(::GetSysColor(COLOR_MENU)),
      GutterColor(::GetSysColor(COLOR_MENU)),
      FontDisabledColor(RGB(192, 192, 192)),
      FontColor(::GetSysColor(COLOR_MENUTEXT)),
      FontSelectedColor(::GetSysColor(COLOR_HIGHLIGHTTEXT)) {}

void TCustomMenuPainter::Init(TMenu* menu, HMENU handle) {
    FMenu = menu;
    if (!menu || !handle) return;
    if (dynamic_cast<TMainMenu*>(menu)) {
        // The drop-downs of the bar: their items, not the bar's.
        for (int i = 0, n = ::GetMenuItemCount(handle); i < n; ++i)
            if (HMENU sub = ::GetSubMenu(handle, i)) Bind(sub);
    } else {
        Bind(handle);
    }
}

void TCustomMenuPainter::Bind(HMENU menu) {
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        MENUITEMINFOW mii{sizeof(mii)};
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STATE;
        if (!::GetMenuItemInfoW(menu, UINT(i), TRUE, &mii)) continue;
        const bool separator = (mii.fType & MFT_SEPARATOR) != 0;
        TMenuItem* item = separator ? nullptr : FMenu->Items()->FindCommand(mii.wID);
        if (!item && !separator) continue;
        mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE;
        // A separator becomes an inert item that we draw as the two lines.
        mii.fType = (mii.fType & ~UINT(MFT_SEPARATOR)) | MFT_OWNERDRAW;
        if (separator) mii.fState |= MFS_DISABLED;
        mii.dwItemData = reinterpret_cast<ULONG_PTR>(item);
        ::SetMenuItemInfoW(menu, UINT(i), TRUE, &mii);
    }
}

TMenuItem* TCustomMenuPainter::ItemOf(ULONG_PTR data) const { return reinterpret_cast<TMenuItem*>(data); }

HFONT TCustomMenuPainter::CaptionFont(HDC) const {
    NONCLIENTMETRICSW ncm{sizeof(ncm)};
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    LOGFONTW lf = ncm.lfMenuFont;
    if (ItemBold) lf.lfWeight = FW_BOLD;
    if (ItemItalic) lf.lfItalic = TRUE;
    return ::CreateFontIndirectW(&lf);
}

bool TCustomMenuPainter::MeasureItem(HWND owner, MEASUREITEMSTRUCT& mis) {
    if (mis.CtlType != ODT_MENU || !FMenu) return false;
    TMenuItem* item = ItemOf(mis.itemData);
    if (!item) { // a separator
        mis.itemWidth = 10;
        mis.itemHeight = UINT(SeparatorHeight);
        return true;
    }
    HDC dc = ::GetDC(owner);
    HFONT font = CaptionFont(dc);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, item->FCaption.c_str(), -1, &r, DT_CALCRECT | DT_EXTERNALLEADING | DT_SINGLELINE);
    int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const std::wstring sc = ShortCutToText(item->FShortCut);
    if (!sc.empty()) {
        RECT s{0, 0, 0, 0};
        ::DrawTextW(dc, sc.c_str(), -1, &s, DT_CALCRECT | DT_EXTERNALLEADING | DT_SINGLELINE);
        w += (s.right - s.left) + MarginX * 2;
    }
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(owner, dc);
    mis.itemWidth = UINT(w + MarginX * 3);
    mis.itemHeight = UINT(h + MarginY * 4);
    return true;
}

bool TCustomMenuPainter::DrawItem(const DRAWITEMSTRUCT& dis) {
    if (dis.CtlType != ODT_MENU || !FMenu) return false;
    HDC dc = dis.hDC;
    const RECT R = dis.rcItem;
    TMenuItem* item = ItemOf(dis.itemData);
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    const auto fill = [&](const RECT& r, COLORREF c) {
        HBRUSH b = ::CreateSolidBrush(c);
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
    };
    const auto line = [&](int x0, int y0, int x1, int y1, COLORREF c) {
        HPEN pen = ::CreatePen(PS_SOLID, 1, c);
        HGDIOBJ old = ::SelectObject(dc, pen);
        ::MoveToEx(dc, x0, y0, nullptr);
        ::LineTo(dc, x1, y1);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    };
    if (!item) { // separator
        if (selected) return true;
        fill(R, ItemBackgroundColor);
        const int mid = R.top + (R.bottom - R.top) / 2;
        line(R.left, mid - 1, R.right, mid - 1, ::GetSysColor(COLOR_GRAYTEXT));
        line(R.left, mid, R.right, mid, FontSelectedColor);
        return true;
    }
    HFONT font = CaptionFont(dc);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    RECT m{0, 0, 0, 0};
    ::DrawTextW(dc, item->FCaption.c_str(), -1, &m, DT_CALCRECT | DT_EXTERNALLEADING | DT_SINGLELINE);
    fill(R, ItemBackgroundColor);
    if (selected) {
        HRGN rgn = RoundSelectionRectange > 0 ? ::CreateRoundRectRgn(R.left, R.top, R.right + 1, R.bottom + 1,
                                                                     RoundSelectionRectange, RoundSelectionRectange)
                                              : ::CreateRectRgn(R.left, R.top, R.right, R.bottom);
        ::SelectClipRgn(dc, rgn);
        if (!UseGradients) fill(R, ItemSelectedColor);
        ::SelectClipRgn(dc, nullptr);
        ::DeleteObject(rgn);
        HPEN pen = ::CreatePen(PS_SOLID, 1, SeparatorColor);
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        if (RoundSelectionRectange > 0)
            ::RoundRect(dc, R.left, R.top, R.right, R.bottom, RoundSelectionRectange, RoundSelectionRectange);
        else
            ::Rectangle(dc, R.left, R.top, R.right, R.bottom);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
    }
    const bool disabled = (dis.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0;
    ::SetTextColor(dc, disabled ? FontDisabledColor : selected ? FontSelectedColor : FontColor);
    ::SetBkMode(dc, TRANSPARENT);
    RECT t{R.left + MarginX * 3, R.top + MarginY * 2, R.right - MarginX, R.bottom};
    ::DrawTextW(dc, item->FCaption.c_str(), -1, &t,
                DT_LEFT | DT_TOP | DT_SINGLELINE | (dis.itemState & ODS_NOACCEL ? DT_HIDEPREFIX : 0));
    const std::wstring sc = ShortCutToText(item->FShortCut);
    if (!sc.empty()) ::DrawTextW(dc, sc.c_str(), -1, &t, DT_RIGHT | DT_TOP | DT_SINGLELINE);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    return true;
}

} // namespace qv
