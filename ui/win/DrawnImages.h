// Image lists of 16 by 16 pictures drawn in code: each picture is painted on a magenta ground,
// which becomes the mask. The caller owns the list (ImageList_Destroy).
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>

namespace qv {

HIMAGELIST MakeDrawnImageList(int count, const std::function<void(HDC dc, int index)>& draw);

} // namespace qv
