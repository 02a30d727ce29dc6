#include "exec/results/win/TablePanImages.h"

#include "exec/results/GridPictures.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

void FillTablePanImages(HIMAGELIST list) {
    for (const bool enabled : {true, false})
        if (!AddPixmapImages(list, kTablePanImageCount, [&](int i) { return TablePanImage(i, enabled); }, clWhite))
            return;
}

} // namespace

void RegisterTablePanImages(TSharedRes& res) { res.ilTablePan.Register(FillTablePanImages); }

HIMAGELIST TablePanImages() {
    TSharedRes& res = SharedRes();
    RegisterTablePanImages(res);
    return res.ilTablePan.Handle();
}

int TablePanImageIndex(int image, bool enabled) {
    if (image < 0 || image >= kTablePanImageCount) return -1;
    return enabled ? image : kTablePanImageCount + image;
}

int TablePanCommandImage(int cmd, bool enabled) {
    for (int i = 0; i < kTablePanImageCount; ++i)
        if (kTablePanImageCmds[i] == cmd) return TablePanImageIndex(i, enabled);
    return -1;
}

HBITMAP TablePanImageBitmap(int image, bool enabled) {
    static HBITMAP made[2 * kTablePanImageCount] = {};
    const int index = TablePanImageIndex(image, enabled);
    HIMAGELIST list = TablePanImages();
    if (index < 0 || !list || index >= ::ImageList_GetImageCount(list)) return nullptr;
    HBITMAP& h = made[index];
    if (!h) {
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        h = ::CreateCompatibleBitmap(screen, kToolPicSize, kToolPicSize);
        HGDIOBJ old = ::SelectObject(dc, h);
        const RECT all{0, 0, kToolPicSize, kToolPicSize};
        ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_MENU));
        ::ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
    }
    return h;
}

} // namespace qv
