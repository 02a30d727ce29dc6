// The fillers of the shared image lists drawn in code, filling real image lists: one image per
// picture at the list's size, the white ground masked out and every other pixel as drawn.
// Leaves drawn_image_lists.png (the lists enlarged three times) to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <functional>

#include "foundation/Kinds.h"
#include "tools/pngshot/PngShot.h"
#include "ui/GridToolbarPictures.h"
#include "ui/MenuPictures.h"
#include "ui/ScsPictures.h"
#include "ui/tests/win/MemoryDib.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

struct TList {
    HIMAGELIST h;
    TList(int w, int h_) : h(::ImageList_Create(w, h_, ILC_COLOR24 | ILC_MASK, 4, 4)) {}
    ~TList() { ::ImageList_Destroy(h); }
};

// ilCmds's own pictures go in after the menu icons by the filler of ilCmds; here on their own.
void FillCmdsOwn(HIMAGELIST list) { AddPixmapImages(list, kCmdsOwnCount, CmdsOwnPicture, clWhite); }

struct TFilled {
    const char* name;
    int width, height, count;
    void (*fill)(HIMAGELIST);
    std::function<const TPixmap*(int)> picture;
};
const TFilled filled[] = {
    {"ilScs", 16, 16, kScsImageCount, FillScsImages, ScsPicture},
    {"ilGridToolbar", 28, 14, kGridToolbarImageCount, FillGridToolbarImages, GridToolbarImage},
    {"ilCmds' own", 16, 14, kCmdsOwnCount, FillCmdsOwn, CmdsOwnPicture},
};

} // namespace

TEST(DrawnImageLists, EachFillerAddsOneImagePerPictureWithItsGroundMaskedOut) {
    const COLORREF back = RGB(255, 0, 255);
    for (const TFilled& f : filled) {
        SCOPED_TRACE(f.name);
        TList list(f.width, f.height);
        ASSERT_NE(list.h, nullptr);
        f.fill(list.h);
        ASSERT_EQ(::ImageList_GetImageCount(list.h), f.count) << "one image per picture, however wide";
        TMemoryDib d(f.width, f.height);
        for (int i = 0; i < f.count; ++i) {
            SCOPED_TRACE(i);
            d.Clear(back);
            ASSERT_TRUE(::ImageList_Draw(list.h, i, d.dc, 0, 0, ILD_TRANSPARENT));
            const TPixmap& p = *f.picture(i);
            int wrong = 0;
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    const TColor c = p.Pixel(x, y);
                    const COLORREF want = c == clWhite ? back : RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
                    const COLORREF got = ::GetPixel(d.dc, x, y);
                    if (got != want && wrong++ < 3)
                        ADD_FAILURE() << x << ", " << y << ": " << std::hex << got << " for " << want;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(DrawnImageLists, LeavesTheListsEnlargedToLookAt) {
    // At their own size, row by row (the database kinds' drums last), then three times larger.
    const int w = 4 + 13 * 20, h = 4 + 20 + 18 + 18 + 20, scale = 3;
    TMemoryDib small(w, h), large(w * scale, h * scale);
    small.Clear(RGB(0xE0, 0xE0, 0xE0));
    int y = 4;
    for (const TFilled& f : filled) {
        TList list(f.width, f.height);
        f.fill(list.h);
        for (int i = 0; i < f.count; ++i)
            ::ImageList_Draw(list.h, i, small.dc, 4 + i * (f.width + 4), y, ILD_TRANSPARENT);
        y += f.height + 4;
    }
    TList kinds(16, 16);
    FillDbTypeImages(kinds.h);
    EXPECT_EQ(::ImageList_GetImageCount(kinds.h), kSchCmpObjImageCount) << "the kinds, then the compare's objects";
    for (int i = 0; i < kDbTypeCount; ++i) ::ImageList_Draw(kinds.h, i, small.dc, 4 + i * 20, y, ILD_TRANSPARENT);
    ::StretchBlt(large.dc, 0, 0, w * scale, h * scale, small.dc, 0, 0, w, h, SRCCOPY);
    EXPECT_TRUE(SavePng(L"drawn_image_lists.png", large.dc, w * scale, h * scale));
}

} // namespace qv
