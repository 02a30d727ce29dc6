// Image lists of 16 by 16 pictures drawn in code: each picture is painted on a magenta ground,
// which becomes the mask. The caller owns the list (ImageList_Destroy).
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>

namespace qv {

HIMAGELIST MakeDrawnImageList(int count, const std::function<void(HDC dc, int index)>& draw);

// The check boxes of a tree's state images: 0 none, 1 unchecked, 2 checked, 3 partly checked,
// 4 unchecked and to be edited by hand (red), 5 unchecked and to be reviewed (amber).
HIMAGELIST MakeCheckStateImages();

} // namespace qv
