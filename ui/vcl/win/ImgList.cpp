#include "ui/vcl/win/ImgList.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <set>
#include <vector>

#include "foundation/win/Subclass.h"

namespace qv {

HIMAGELIST MakeDrawnImageList(int count, const std::function<void(HDC dc, int index)>& draw) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, count, 0);
    AddDrawnImages(list, count, draw);
    return list;
}

void AddDrawnImages(HIMAGELIST list, int count, const std::function<void(HDC dc, int index)>& draw) {
    if (!list) return;
    int w = 16, h = 16;
    ImageList_GetIconSize(list, &w, &h);
    HDC screen = ::GetDC(nullptr);
    for (int i = 0; i < count; ++i) {
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        RECT all{0, 0, w, h};
        HBRUSH back = ::CreateSolidBrush(RGB(255, 0, 255));
        ::FillRect(dc, &all, back);
        ::DeleteObject(back);
        draw(dc, i);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ImageList_AddMasked(list, bmp, RGB(255, 0, 255));
        ::DeleteObject(bmp);
    }
    ::ReleaseDC(nullptr, screen);
}

namespace {

using TKey = std::tuple<HIMAGELIST, int, bool>;
// Set once the cache is gone at the module's end: a list destroyed after it (a shared list
// of a static freed later) has nothing left to forget.
bool gMenuBitmapsGone = false;
struct TMenuBitmaps {
    std::map<TKey, HBITMAP> made;
    ~TMenuBitmaps() {
        for (auto& [k, h] : made) ::DeleteObject(h);
        gMenuBitmapsGone = true;
    }
};
TMenuBitmaps& MenuBitmaps() {
    static TMenuBitmaps b;
    return b;
}

BITMAPINFO Bgra32(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h; // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// The image's pixels, top row first, as 0xAARRGGBB: drawn once on black and once on white,
// a pixel that differs between the two is the ground.
bool ReadImage(HIMAGELIST list, int index, int w, int h, std::vector<std::uint32_t>& px) {
    BITMAPINFO bi = Bgra32(w, h);
    void* bitsBlack = nullptr;
    void* bitsWhite = nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HBITMAP black = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bitsBlack, nullptr, 0);
    HBITMAP white = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bitsWhite, nullptr, 0);
    bool ok = black && white;
    if (ok) {
        const RECT all{0, 0, w, h};
        HGDIOBJ old = ::SelectObject(dc, black);
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ok = ::ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
        ::SelectObject(dc, white);
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ok = ::ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT) && ok;
        ::SelectObject(dc, old);
        ::GdiFlush();
    }
    if (ok) {
        const auto* b = static_cast<const std::uint32_t*>(bitsBlack);
        const auto* wh = static_cast<const std::uint32_t*>(bitsWhite);
        px.resize(std::size_t(w) * h);
        for (std::size_t i = 0; i < px.size(); ++i)
            px[i] = (b[i] & 0xFFFFFF) == (wh[i] & 0xFFFFFF) ? 0xFF000000u | (b[i] & 0xFFFFFF) : 0;
    }
    if (black) ::DeleteObject(black);
    if (white) ::DeleteObject(white);
    ::DeleteDC(dc);
    return ok;
}

} // namespace

HBITMAP MenuImageBitmap(HIMAGELIST list, int index, bool enabled) {
    if (gMenuBitmapsGone || !list || index < 0 || index >= ::ImageList_GetImageCount(list)) return nullptr;
    TMenuBitmaps& cache = MenuBitmaps();
    const TKey key{list, index, enabled};
    if (auto it = cache.made.find(key); it != cache.made.end()) return it->second;
    int w = 0, h = 0;
    ::ImageList_GetIconSize(list, &w, &h);
    std::vector<std::uint32_t> px;
    if (w <= 0 || h <= 0 || !ReadImage(list, index, w, h, px)) return nullptr;
    if (!enabled)
        for (std::uint32_t& p : px) {
            if (!(p >> 24)) continue;
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Grey of the pixel's brightness, pulled halfway to the menu's light ground.
            const unsigned y = (r * 30 + g * 59 + b * 11) / 100, v = (y + 0xE0) / 2;
            p = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    BITMAPINFO bi = Bgra32(w, h);
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    // Whole pixels only (alpha 0 or 255), so the premultiplied form is the pixel or nothing.
    std::copy(px.begin(), px.end(), static_cast<std::uint32_t*>(bits));
    cache.made.emplace(key, bmp);
    return bmp;
}

void ForgetMenuImageBitmaps(HIMAGELIST list) {
    if (gMenuBitmapsGone) return;
    TMenuBitmaps& cache = MenuBitmaps();
    for (auto it = cache.made.begin(); it != cache.made.end();)
        if (std::get<0>(it->first) == list) {
            ::DeleteObject(it->second);
            it = cache.made.erase(it);
        } else {
            ++it;
        }
}

namespace {

constexpr int kMenuPictureGap = 2;

// What an item's data points to: one per list and image, kept for the process, so that a menu
// built once and shown later still finds it.
struct TMenuPicture {
    HIMAGELIST list;
    int index;
};
std::map<std::pair<HIMAGELIST, int>, TMenuPicture>& MenuPictures() {
    static std::map<std::pair<HIMAGELIST, int>, TMenuPicture> m;
    return m;
}
std::set<ULONG_PTR>& MenuPictureData() {
    static std::set<ULONG_PTR> s;
    return s;
}

// The owner's two messages seen first while a menu with pictures shows.
class TMenuPictureRelay final : public TSubclass {
public:
    explicit TMenuPictureRelay(HWND wnd) : TSubclass(wnd) {}
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if ((msg == WM_MEASUREITEM || msg == WM_DRAWITEM) && MenuPictureMessage(msg, lParam)) return TRUE;
        return TSubclass::WndProc(msg, wParam, lParam);
    }
};

} // namespace

void SetMenuItemPicture(MENUITEMINFOW& mi, HIMAGELIST list, int index) {
    if (!list || index < 0 || index >= ::ImageList_GetImageCount(list)) return;
    auto [it, made] = MenuPictures().try_emplace({list, index}, TMenuPicture{list, index});
    const auto data = reinterpret_cast<ULONG_PTR>(&it->second);
    if (made) MenuPictureData().insert(data);
    mi.fMask |= MIIM_BITMAP | MIIM_DATA;
    mi.hbmpItem = HBMMENU_CALLBACK;
    mi.dwItemData = data;
}

bool MenuPictureMessage(UINT msg, LPARAM lParam) {
    if (msg == WM_MEASUREITEM) {
        auto& mis = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis.CtlType != ODT_MENU || !MenuPictureData().count(mis.itemData)) return false;
        const auto& pic = *reinterpret_cast<const TMenuPicture*>(mis.itemData);
        int w = 16, h = 16;
        ::ImageList_GetIconSize(pic.list, &w, &h);
        // Room on both sides, so the picture never touches the caption; drawn centred.
        mis.itemWidth = UINT(w + 2 * kMenuPictureGap);
        mis.itemHeight = UINT(h);
        return true;
    }
    if (msg != WM_DRAWITEM) return false;
    const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (dis.CtlType != ODT_MENU || !MenuPictureData().count(dis.itemData)) return false;
    const auto& pic = *reinterpret_cast<const TMenuPicture*>(dis.itemData);
    HBITMAP bmp = MenuImageBitmap(pic.list, pic.index, !(dis.itemState & (ODS_GRAYED | ODS_DISABLED)));
    BITMAP b{};
    if (!bmp || !::GetObjectW(bmp, sizeof(b), &b)) return true;
    const RECT& r = dis.rcItem;
    const int x = r.left + (r.right - r.left - b.bmWidth) / 2, y = r.top + (r.bottom - r.top - b.bmHeight) / 2;
    HDC mem = ::CreateCompatibleDC(dis.hDC);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dis.hDC, x, y, b.bmWidth, b.bmHeight, mem, 0, 0, b.bmWidth, b.bmHeight, blend);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return true;
}

UINT TrackMenuWithPictures(HMENU menu, UINT flags, int x, int y, HWND owner) {
    TMenuPictureRelay relay(owner);
    return UINT(::TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr));
}

} // namespace qv
