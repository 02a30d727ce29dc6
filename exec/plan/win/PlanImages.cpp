/*
 * Fills a shared image list with the plan icons, each copied into the middle of a larger clear
 * cell, and hands out the list's handle. The filler is registered before the handle is asked for,
 * so callers need no set-up.
 */
#include "exec/plan/win/PlanImages.h"

#include "exec/plan/PlanIcons.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

void FillPlanImages(HIMAGELIST list) {
    // (24 - 16) / 2 = 4 clear pixels around a picture.
    constexpr int margin = (kPlanImageSize - kPlanIconSize) / 2;
    TPixmap cell;
    AddPixmapImages(
        list, kPlanIconCount,
        [&](int i) {
            const TPixmap& icon = PlanIcon(i);
            // A fresh clear cell keeps the previous icon's pixels out.
            cell = TPixmap(kPlanImageSize, kPlanImageSize, kPlanIconClear);
            for (int y = 0; y < icon.height; ++y)
                for (int x = 0; x < icon.width; ++x) cell.SetPixel(margin + x, margin + y, icon.Pixel(x, y));
            return &cell;
        },
        kPlanIconClear);
}

} // namespace

void RegisterPlanImages(TSharedRes& res) { res.ilExecPlan.Register(FillPlanImages); }

HIMAGELIST PlanImages() {
    TSharedRes& res = SharedRes();
    RegisterPlanImages(res);
    return res.ilExecPlan.Handle();
}

int PlanImageIndex(int imageIndex) { return imageIndex >= 0 && imageIndex < kPlanIconCount ? imageIndex : 0; }

} // namespace qv
