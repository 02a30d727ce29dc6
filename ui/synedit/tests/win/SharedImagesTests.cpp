// The shared image lists: one list a process, filled once by the folder that registered its
// filler, the same handle for every reader, freed with the resources; the explorer's list takes
// the extension list's first picture and counts it before the explorer's own run.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>

#include "ui/synedit/win/SharedRes.h"

namespace qv {

namespace {

int gFills = 0;

// A 16 x 16 picture of one colour.
void AddSolid(HIMAGELIST list, COLORREF c) {
    HDC screen = ::GetDC(nullptr);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r{0, 0, 16, 16};
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
    // A white corner: the masked (transparent) part.
    RECT corner{0, 0, 4, 4};
    ::FillRect(dc, &corner, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    ImageList_AddMasked(list, bmp, RGB(255, 255, 255));
    ::DeleteObject(bmp);
}

void ThreeReds(HIMAGELIST list) {
    ++gFills;
    for (int i = 0; i < 3; ++i) AddSolid(list, RGB(200, 0, 0));
}
void OtherFill(HIMAGELIST list) { AddSolid(list, RGB(0, 0, 0)); }
void OwnMarks(HIMAGELIST list) { AddSolid(list, RGB(200, 0, 0)); }
void ExtPictures(HIMAGELIST list) {
    AddSolid(list, RGB(0, 160, 0));
    AddSolid(list, RGB(230, 230, 0));
}
void ObjectPictures(HIMAGELIST list) {
    for (int i = 0; i < 3; ++i) AddSolid(list, RGB(0, 0, 200));
}

// Two pixels of an image drawn over grey: inside the picture and in its transparent corner.
struct TSample {
    COLORREF inside, corner;
};
TSample Sample(HIMAGELIST list, int index) {
    HDC screen = ::GetDC(nullptr);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r{0, 0, 16, 16};
    HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
    ::FillRect(dc, &r, grey);
    ::DeleteObject(grey);
    ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
    const TSample s{::GetPixel(dc, 10, 10), ::GetPixel(dc, 1, 1)};
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return s;
}

} // namespace

TEST(SharedImages, AListIsMadeOnceForEveryReaderAndFreedWithTheResources) {
    gFills = 0;
    auto res = std::make_unique<TSharedRes>();
    EXPECT_EQ(res->ilCmds.Handle(), nullptr) << "nothing to read before its folder registered";
    EXPECT_TRUE(res->ilCmds.Register(ThreeReds));
    EXPECT_TRUE(res->ilCmds.Register(ThreeReds)) << "the same filler again changes nothing";
    EXPECT_FALSE(res->ilCmds.Register(OtherFill)) << "one home for each list";
    const HIMAGELIST first = res->ilCmds.Handle(), second = res->ilCmds.Handle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(gFills, 1);
    EXPECT_EQ(ImageList_GetImageCount(first), 3);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(first, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 14) << "the command icons are 14 high";
    EXPECT_EQ(Sample(first, 2).inside, RGB(200, 0, 0));
    EXPECT_EQ(Sample(first, 2).corner, RGB(128, 128, 128));
    EXPECT_FALSE(res->ilTablePan.Made()) << "a list nobody read is never made";
    // Lists of other sizes: the plan's cells, the command icons, the grid toolbar's glyph pairs.
    struct Sized {
        const char* name;
        TImageSlot& slot;
        int width, height;
    };
    const Sized sized[] = {{"ilExecPlan", res->ilExecPlan, 24, 24},
                           {"ilGridToolbar", res->ilGridToolbar, 28, 14},
                           {"ilTablePan", res->ilTablePan, 16, 16},
                           {"ilSchCmpObj", res->ilSchCmpObj, 16, 16}};
    for (const Sized& s : sized) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.slot.Register(ThreeReds));
        ImageList_GetIconSize(s.slot.Handle(), &cx, &cy);
        EXPECT_EQ(cx, s.width);
        EXPECT_EQ(cy, s.height);
    }
    // Freeing the resources frees the lists: their bitmaps leave the GDI table.
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(first, 0, &info));
    EXPECT_EQ(::GetObjectType(info.hbmImage), DWORD(OBJ_BITMAP));
    res.reset();
    EXPECT_EQ(::GetObjectType(info.hbmImage), 0u);
}

TEST(SharedImages, TheExplorerListTakesTheExtensionsFirstPictureAndCountsItBeforeItsOwnRun) {
    TSharedRes res;
    res.ilDBExplExt.Register(ExtPictures);
    res.ilDBExpl.Register(OwnMarks, ObjectPictures);
    const HIMAGELIST list = res.ilDBExpl.Handle();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(res.DbExplImageCount(), 2) << "the own mark and the extension's first picture";
    ASSERT_EQ(ImageList_GetImageCount(list), 2 + 3);
    const COLORREF expected[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200), RGB(0, 0, 200), RGB(0, 0, 200)};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Sample(list, i).inside, expected[i]);
        EXPECT_EQ(Sample(list, i).corner, RGB(128, 128, 128)) << "the mask travels with the picture";
    }
    EXPECT_EQ(ImageList_GetImageCount(res.ilDBExplExt.Handle()), 2) << "the extension list keeps its own";
}

TEST(SharedImages, TheExplorerCountIsZeroWithoutItsList) {
    TSharedRes res;
    EXPECT_EQ(res.DbExplImageCount(), 0);
}

} // namespace qv
