// The window's pictures: one list for the tree and both grids, every picture drawn and no two
// alike (the column classes and key kinds are told apart by their pictures alone), the mapped
// mark registered as the list's overlay 1, and each key letter at its picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <set>
#include <vector>

#include "impexp/win/ImpExpImages.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

TEST(ImpExpImages, EveryPictureIsDrawnAndEachDiffersFromTheOthers) {
    HIMAGELIST list = ImpExpImages();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ImageList_GetImageCount(list), iiImageCount);
    EXPECT_EQ(ImpExpImages(), list) << "one list for the process";
    const std::vector<COLORREF> blank =
        PaintedPixels([](HDC dc, const RECT& r) { ::FillRect(dc, &r, (HBRUSH)::GetStockObject(WHITE_BRUSH)); });
    std::set<std::vector<COLORREF>> seen;
    for (int i = 0; i < iiImageCount; ++i) {
        SCOPED_TRACE(i);
        const std::vector<COLORREF> px = PaintedPixels([&](HDC dc, const RECT& r) {
            ::FillRect(dc, &r, (HBRUSH)::GetStockObject(WHITE_BRUSH));
            ImageList_Draw(list, i, dc, 0, 0, ILD_TRANSPARENT);
        });
        EXPECT_NE(px, blank) << "drawn";
        EXPECT_TRUE(seen.insert(px).second) << "like another picture";
    }
    // The overlay: drawing picture 0 with overlay 1 shows the mapped mark over it.
    const auto plain = PaintedPixels([&](HDC dc, const RECT& r) {
        ::FillRect(dc, &r, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        ImageList_Draw(list, iiAttribute, dc, 0, 0, ILD_TRANSPARENT);
    });
    const auto marked = PaintedPixels([&](HDC dc, const RECT& r) {
        ::FillRect(dc, &r, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        ImageList_Draw(list, iiAttribute, dc, 0, 0, ILD_TRANSPARENT | INDEXTOOVERLAYMASK(1));
    });
    EXPECT_NE(plain, marked);
    struct Key {
        wchar_t letter;
        int image;
    };
    for (const Key& k : {Key{L'P', iiPrimaryKey}, Key{L'F', iiForeignKey}, Key{L'R', iiForeignKey},
                         Key{L'U', iiUniqueKey}, Key{L'I', iiIndex}, Key{0, -1}, Key{L'X', -1}})
        EXPECT_EQ(ImpExpKeyImage(k.letter), k.image) << char(k.letter);
}

} // namespace qv
