// The pictures of the grid toolbar's shared list ilGridToolbar: each image 28 x 14, the
// enabled 14 x 14 glyph on the left and the same glyph greyed on the right, on a white
// (transparent) ground.
#pragma once
#include "ui/PanCanvas.h"

namespace qv {

constexpr int kGridToolbarGlyph = 14;
enum TGridToolbarPicture : int { gtpAdd, gtpDelete, gtpEdit, gtpCopy, gtpMoveUp, gtpMoveDown };
constexpr int kGridToolbarImageCount = gtpMoveDown + 1;
// The 28 x 14 image at that index, made once; null outside 0 .. kGridToolbarImageCount - 1.
const TPixmap* GridToolbarImage(int index);

} // namespace qv
