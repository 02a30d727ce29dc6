/*
 * Fills the shared list ilTablePan with the grid's pictures twice, normal then greyed, and turns a
 * picture number or a command id into an index in that list.
 */
#include "exec/results/win/TablePanImages.h"

#include "exec/results/GridPictures.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

// The normal pictures must go in first: TablePanImageIndex adds kTablePanImageCount to reach a
// greyed one. When a set fails the fill stops there.
void FillTablePanImages(HIMAGELIST list) {
    for (const bool enabled : {true, false})
        if (!AddPixmapImages(
                list, kTablePanImageCount, [&](int i) { return TablePanImage(i, enabled); }, clWhite))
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

} // namespace qv
