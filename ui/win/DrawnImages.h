// The product's pictures in image lists: pixmaps, pictures painted on a magenta ground (made
// by ui/vcl/win/ImgList.h) and the module's bitmap resources masked on white.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>

#include "ui/PanBmp.h"
#include "ui/vcl/win/ImgList.h"

namespace qv {

// The pictures picture(0) .. picture(count - 1) appended to the list, each masked on its colour
// `mask`. When one is missing or cannot be added the list is emptied, so that no picture ever
// stands at another's index; false then.
bool AddPixmapImages(HIMAGELIST list, int count, const std::function<const TPixmap*(int index)>& picture, TColor mask);

// The check boxes of a tree's state images, appended to the list: 0 none, 1 unchecked,
// 2 checked, 3 partly checked, 4 unchecked and to be edited by hand (red), 5 unchecked and to be
// reviewed (amber). The filler of the shared imgChBoxes, which the trees with check boxes share.
void FillCheckStateImages(HIMAGELIST list);

// The colour of a database kind's pictures (grey for a value outside TDbType).
COLORREF DbTypeColour(int dbType);
// The filler of the shared ilSchCmpObj: one small database picture per database kind in TDbType
// order, a drum (ui/PixelArt) in the kind's colour, so the kinds stand at their ordinals; then
// the schema compare's object pictures (ui/SchCmpPictures), type entry e at kSchCmpObjImageBase + e.
constexpr int kSchCmpObjImageBase = 15;
// At 13, between the kinds and the compare's pictures: a group of connections (two drums).
constexpr int kConnGroupImage = 13;
constexpr int kSchCmpObjImageCount = kSchCmpObjImageBase + 72;
void FillDbTypeImages(HIMAGELIST list);

// The document lists' pictures (ui/DocPictures) in their order, dpSaved .. dpSaveButton.
void FillDocListImages(HIMAGELIST list);
// The Tab Manager's rows: the database kinds at their ordinals (0 .. 12), then a saved document
// (13), an unsaved one (14) and a document without an attached editor (15).
void FillTabManagerImages(HIMAGELIST list);
// The Tab Manager's toolbar: Activate, Save, Revisions, Show SQL History, Close.
void FillTabToolImages(HIMAGELIST list);

// The source-control pictures (ui/ScsPictures) in their order: the filler of the shared ilScs.
void FillScsImages(HIMAGELIST list);
// The grid toolbar's six 28 x 14 images (ui/GridToolbarPictures), one image each, its enabled
// and disabled glyph side by side: the filler of the shared ilGridToolbar.
void FillGridToolbarImages(HIMAGELIST list);

// Appends to images the state-0 picture (stem + "0") of the entries first to last of a bitmap
// table (last -1: to high), white masked. An entry without a picture adds an empty image, so
// that image i + the list's first index still shows entry first + i.
void LoadRsrcImages(const TBmpRsrc* table, int high, HIMAGELIST images, int first, int last);

} // namespace qv
