// The pictures of the object hints and the hint filled from the completion manager's
// description of a name: object-kind badges (the list's letters and colours), the key and index
// icons of columns, made once and shared by every hint.
#pragma once
#include "assist/cache/AssistContext.h"
#include "ui/HyperHint.h"

namespace qv {

// A 16 x 16 badge of the kind on white (drawn white-transparent); nullptr for a kind without a
// letter.
const TPixmap* ObjKindIcon(TObjType t);
// The line icon of a column or package member: 'P' primary key, 'U' unique key, 'F' foreign
// key, 'I' index, or an object kind + 256; nullptr for 0 and unknown codes.
const TPixmap* HintLineIcon(int code);
// The small picture the list draws at the bottom right of a column's image: 'P' primary key,
// 'U' unique key, 'F' and 'R' foreign key, 'I' index; nullptr for other codes.
const TPixmap* GetKeyBitmap(char code);
// Copies the description into the hint: kind, texts, icons, the enabled links, the menu, the
// objects and the declaration's position. The links keep their captions and commands.
void FillHyperHint(THyperHintModel& m, const TAssistHint& a);

} // namespace qv
