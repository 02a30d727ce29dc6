// The object tree's pictures, 16 x 16, drawn with GDI in code: one per kind of node (folder,
// database, schema, table, view, routine, column, key, file ...) in its kind's colour, and the
// marks over them (primary, foreign and unique keys, an index, a same-name group, an error, the
// source-control states).
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "explorer/DbTree.h"

namespace qv {

// Draws the picture centred in r (at least 16 pixels high and wide); dgNone draws the mark alone.
void DrawDbTreeImage(HDC dc, const RECT& r, const TDbTreeImage& im);

class TSharedRes;

// The explorer's pictures in the shared resources: ilDBExpl's own (the error mark) and the
// extension list's (the same-name group mark), after which the module appends the extension's
// first picture and counts; then the object pictures. Calling it again changes nothing.
void RegisterDbTreeImages(TSharedRes& res);
// The shared ilDBExpl (registered on first use), for the controls that show objects. Its own
// pictures come first: the error mark, then the extension list's first picture, the same-name
// group mark (overlay images 1 and 2); DbExplImageCount() counts them. From that base the object
// pictures follow: the folder of a kind's objects, then the picture of object kind t at
// DbTreeKindImage(t) = DbExplImageCount() + 1 + t (otNone to otLast).
HIMAGELIST DbTreeImageList();
int DbExplImageCount();
int DbTreeFolderImage();
// The picture of a kind (a kind past otLast shows otLast's); -1 without a list.
int DbTreeKindImage(TObjType kind);
constexpr int kDbTreeErrorOverlay = 1, kDbTreeGroupOverlay = 2;

} // namespace qv
