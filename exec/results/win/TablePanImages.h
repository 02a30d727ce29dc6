// The result grids' pictures in the process's shared image list ilTablePan: the grid's tool
// strip draws from it and its popup's items show its pictures.
#pragma once
#include <windows.h>

#include <commctrl.h>

namespace qv {

class TSharedRes;

// Registers the grids' filler of ilTablePan: the pictures of exec/results/GridPictures.h in
// their order (0 Copy ... 13 Save Changes), then the same pictures greyed, the disabled look of
// image i at kTablePanImageCount + i. White is the mask. Calling it again changes nothing.
void RegisterTablePanImages(TSharedRes& res);
// The shared ilTablePan (registered on first use); null when it cannot be made.
HIMAGELIST TablePanImages();
// The index in ilTablePan of image `image` in the given state; -1 outside the list.
int TablePanImageIndex(int image, bool enabled);
// The image of a grid command (exec/results/GridLayout.h ids) in the given state; -1 for a
// command without a picture.
int TablePanCommandImage(int cmd, bool enabled);

} // namespace qv
