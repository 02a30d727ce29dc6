#include "exec/plan/win/PlanImages.h"

#include "exec/plan/PlanIcons.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/GdiCanvas.h"

namespace qv {

namespace {

void FillPlanImages(HIMAGELIST list) {
    constexpr int margin = (kPlanImageSize - kPlanIconSize) / 2;
    for (int i = 0; i < kPlanIconCount; ++i) {
        const TPixmap& icon = PlanIcon(i);
        TPixmap cell(kPlanImageSize, kPlanImageSize, kPlanIconClear);
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x) cell.SetPixel(margin + x, margin + y, icon.Pixel(x, y));
        HBITMAP bmp = PixmapToBitmap(cell);
        const COLORREF clear = RGB(kPlanIconClear & 0xFF, (kPlanIconClear >> 8) & 0xFF, (kPlanIconClear >> 16) & 0xFF);
        if (!bmp || ::ImageList_AddMasked(list, bmp, clear) < 0) {
            // A picture that could not be added would move every later one off its index.
            ::ImageList_Remove(list, -1);
            if (bmp) ::DeleteObject(bmp);
            return;
        }
        ::DeleteObject(bmp);
    }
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
