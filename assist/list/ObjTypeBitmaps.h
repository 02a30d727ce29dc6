// The object-type icon table: one bitmap-table entry per object kind and data-type class,
// indexed by TObjType. Entry 0 is "bmpExpand", the glyphs of expanding (eight states: 0 and 1
// the plus and minus boxes, 2 the collapsed and 3 the expanded glyph of diagram blocks, 4 to 7
// the same hot); the others are the kinds' icons ("bmpDbTable" for otTable ...) and the
// data-type classes' ("bmpDbtStr", "bmpDbtNum", "bmpDbtField" for the rest). The pictures are
// drawn in code: the kinds' are the completion list's badges.
#pragma once
#include "foundation/Kinds.h"
#include "ui/PanBmp.h"

namespace qv {

extern TBmpRsrc ObjTypeBitmaps[odtLast + 1];
// Makes every entry's pictures unless they exist; a background colour other than 0 replaces
// each picture's transparent ground.
void InitObjTypeBitmaps(TColor bg = 0);
void FreeObjTypeBitmaps();
// The picture of an entry's state (state 0 beyond its count); nullptr for a kind without one.
const TPixmap* ObjTypePicture(int objType, int state = 0);

} // namespace qv
