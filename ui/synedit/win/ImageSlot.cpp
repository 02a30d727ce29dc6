#include "ui/synedit/win/ImageSlot.h"

#include <string>

#include "foundation/LogUnit.h"
#include "ui/vcl/win/ImgList.h"

namespace qv {

TImageSlot::~TImageSlot() {
    if (!FList) return;
    // Menus' pictures made from the list go with it: a later list may get the same handle.
    ForgetMenuImageBitmaps(FList);
    ::ImageList_Destroy(FList);
}

bool TImageSlot::Register(TFiller fill, TFiller more) noexcept {
    if (!fill) return false;
    if (FFill) return FFill == fill && FMore == more;
    FFill = fill;
    FMore = more;
    return true;
}

HIMAGELIST TImageSlot::Handle() {
    if (FList || FTried || !FFill) return FList;
    FTried = true;
    HIMAGELIST list = ::ImageList_Create(FWidth, FHeight, ILC_COLOR24 | ILC_MASK, 4, 4);
    if (!list) {
        LogWrite(L"Editor resources: an image list of " + std::to_wstring(FWidth) + L" x " + std::to_wstring(FHeight) +
                 L" could not be made");
        return nullptr;
    }
    FList = list; // kept before filling, so a filler that reads the slot finds it
    FFill(list);
    if (FStep) FStep(list);
    if (FMore) FMore(list);
    return FList;
}

int AppendImage(HIMAGELIST to, HIMAGELIST from, int index) {
    if (!to || !from || index < 0 || index >= ::ImageList_GetImageCount(from)) return -1;
    // Through an icon, which carries the colour and the mask: the list's own bitmaps stay
    // selected into its device contexts, so they cannot be read by selecting them elsewhere.
    HICON icon = ::ImageList_GetIcon(from, index, ILD_NORMAL);
    if (!icon) return -1;
    const int at = ::ImageList_AddIcon(to, icon);
    ::DestroyIcon(icon);
    return at;
}

} // namespace qv
