// The explorer's image list keeps its fixed layout: its own marks (the overlay images) and the
// extension's first picture, counted, then from that base the folder and each object kind's
// picture at the base + 1 + its kind.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <vector>

#include "explorer/win/DbTreeImages.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

std::vector<COLORREF> Listed(int index, UINT style = ILD_NORMAL) {
    return PaintedPixels([&](HDC dc, const RECT&) { ImageList_Draw(DbTreeImageList(), index, dc, 0, 0, style); });
}

std::vector<COLORREF> Drawn(const TDbTreeImage& im) {
    return PaintedPixels([&](HDC dc, const RECT& r) { DrawDbTreeImage(dc, r, im); });
}

} // namespace

TEST(DbTreeImages, TheMarksComeFirstAndEachKindSitsAtTheBasePlusOnePlusItsKind) {
    ASSERT_NE(DbTreeImageList(), nullptr);
    const int base = DbExplImageCount();
    EXPECT_EQ(base, 2) << "the error mark and the extension's group mark";
    EXPECT_EQ(ImageList_GetImageCount(DbTreeImageList()), base + 1 + int(otLast) + 1);
    EXPECT_EQ(Listed(0), Drawn({dgNone, dmError, otNone}));
    EXPECT_EQ(Listed(1), Drawn({dgNone, dmGroup, otNone}));
    EXPECT_EQ(DbTreeFolderImage(), base);
    EXPECT_EQ(Listed(base), Drawn({dgFolder, dmNone, otNone}));
    for (int t = otNone; t <= otLast; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(DbTreeKindImage(TObjType(t)), base + 1 + t);
        EXPECT_EQ(Listed(base + 1 + t), Drawn({DbTreeKindGlyph(TObjType(t)), dmNone, TObjType(t)}));
    }
    EXPECT_EQ(DbTreeKindImage(odtStr), DbTreeKindImage(otLast)) << "a kind past the last shows the last's";
    // The marks as overlays over a picture: the error mark's red shows over the table.
    const std::vector<COLORREF> table = Listed(DbTreeKindImage(otTable));
    const std::vector<COLORREF> marked = Listed(DbTreeKindImage(otTable), INDEXTOOVERLAYMASK(kDbTreeErrorOverlay));
    const std::vector<COLORREF> mark = Drawn({dgNone, dmError, otNone});
    int red = 0, shown = 0;
    for (size_t i = 0; i < mark.size(); ++i)
        if (mark[i] == RGB(210, 30, 30)) {
            ++red;
            shown += marked[i] == RGB(210, 30, 30);
        }
    EXPECT_GT(red, 10);
    // The overlay's rim is left to the list's own masking (Wine leaves a few edge pixels out).
    EXPECT_GE(shown * 10, red * 8) << shown << " of " << red;
    EXPECT_NE(marked, table);
}

// The source-control marks sit over an object's picture in their own colours, each different;
// an extended object of a compare type shows that type's picture from the shared compare list.
TEST(DbTreeImages, SourceControlMarksAndCompareTypePictures) {
    auto count = [](const std::vector<COLORREF>& px, COLORREF c) {
        int n = 0;
        for (COLORREF p : px) n += p == c;
        return n;
    };
    const std::vector<COLORREF> plain = Drawn({dgTable, dmNone, otTable});
    const struct {
        TDbTreeMark mark;
        COLORREF colour;
    } marks[] = {{dmScsModified, RGB(230, 120, 0)}, {dmScsNew, RGB(30, 150, 50)}, {dmScsDelDB, RGB(120, 120, 120)}};
    std::vector<std::vector<COLORREF>> seen;
    for (const auto& m : marks) {
        SCOPED_TRACE(int(m.mark));
        const std::vector<COLORREF> px = Drawn({dgTable, m.mark, otTable});
        EXPECT_GT(count(px, m.colour), 20);
        EXPECT_NE(px, plain);
        for (const auto& other : seen) EXPECT_NE(px, other);
        seen.push_back(px);
    }
    // entry 33 of the compare types ("Collation") at 33 + 15 of the shared compare list
    SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
    const std::vector<COLORREF> listed = PaintedPixels(
        [](HDC dc, const RECT&) { ImageList_Draw(SharedRes().ilSchCmpObj.Handle(), 48, dc, 0, 0, ILD_TRANSPARENT); });
    TDbTreeImage ex{dgOther, dmNone, otExObject};
    ex.exImage = 48;
    EXPECT_EQ(Drawn(ex), listed);
    EXPECT_NE(Drawn(ex), Drawn({dgOther, dmNone, otExObject}));
    // All of them side by side, to be looked at.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 5 * 20, 20);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT all{0, 0, 100, 20};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    const TDbTreeImage row[] = {{dgTable, dmNone, otTable},
                                {dgTable, dmScsModified, otTable},
                                {dgTable, dmScsNew, otTable},
                                {dgView, dmScsDelDB, otView},
                                ex};
    for (int i = 0; i < 5; ++i) {
        RECT r{i * 20 + 2, 2, i * 20 + 18, 18};
        DrawDbTreeImage(dc, r, row[i]);
    }
    EXPECT_TRUE(SavePng(WinPath("/tmp/qv-dbtree-scs-marks.png"), dc, 100, 20));
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

TEST(DbTreeImages, TheListIsTheSharedResourcesOneAndRegisteringAgainChangesNothing) {
    const HIMAGELIST list = DbTreeImageList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, SharedRes().ilDBExpl.Handle());
    EXPECT_EQ(DbExplImageCount(), SharedRes().DbExplImageCount());
    const int count = ImageList_GetImageCount(list);
    RegisterDbTreeImages(SharedRes());
    EXPECT_EQ(DbTreeImageList(), list);
    EXPECT_EQ(ImageList_GetImageCount(list), count);
    // The extension list is shared too, and its first picture is the explorer's group mark.
    const HIMAGELIST ext = SharedRes().ilDBExplExt.Handle();
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(PaintedPixels([&](HDC dc, const RECT&) { ImageList_Draw(ext, 0, dc, 0, 0, ILD_NORMAL); }),
              Listed(DbExplImageCount() - 1));
}

} // namespace qv
