#include "ui/win/DrawnImages.h"

namespace qv {

HIMAGELIST MakeDrawnImageList(int count, const std::function<void(HDC dc, int index)>& draw) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, count, 0);
    HDC screen = ::GetDC(nullptr);
    for (int i = 0; i < count; ++i) {
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        RECT all{0, 0, 16, 16};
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
    return list;
}

} // namespace qv
