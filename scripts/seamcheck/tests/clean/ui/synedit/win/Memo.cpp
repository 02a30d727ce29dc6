// The syntax memo drives its Scintilla window itself: its home.
#include "Scintilla.h"

int Length(HWND memo) { return int(::SendMessageW(memo, SCI_GETLENGTH, 0, 0)); }
