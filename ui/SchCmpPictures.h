// The schema compare's pictures of the shared list ilSchCmpObj, 16 x 16 on a white (transparent)
// ground, one for each entry of the compare's type table (ui never sees the table: the picture
// of entry i stands at list index i + 15, after the database kinds' drums and a generic object
// at 14, for types a rule set names itself). One visual language: a yellow folder holds things,
// a grid is a table (with glasses a view, with a clock a materialized one), a gear runs code
// ("f" a function), a key is a key (gold primary, silver unique, blue foreign), a bolt a trigger,
// a stack of numbered cards a sequence, a person a user or role, a box a schema.
#pragma once
#include "ui/PanCanvas.h"

namespace qv {

constexpr int kSchCmpPictureCount = 72;
// The picture of the compare type table's entry, made once; null outside the table.
const TPixmap* SchCmpPicture(int entry);
// The picture of a type the table does not know: a plain object page.
const TPixmap* SchCmpOtherPicture();

} // namespace qv
