// The highlights a target paints over its editor after each paint of the host: the name under
// the caret wherever it shows, the bracket pair, the INSERT column and value pair, the range of a
// smart End, the "*" offered for expansion and the misspelt words (attach/win/TargetSpelling); dropped as the user types or clicks, and picked
// again after caret moves.
#pragma once
#include <windows.h>

#include "assist/EditAids.h"

namespace qv {

class TTargetManager;

// The target's highlight state as the editing aids take it, and back; writing back a change
// invalidates the editor.
void TargetHiliToHost(const TTargetManager& t, TEditAidsHost& h);
void TargetHiliFromHost(TTargetManager& t, const TEditAidsHost& h);

// Before the host: a paint repaints the whole editor while anything is highlighted (so every
// overlay is drawn again on clean text); keys, clicks and edits drop the highlights.
void HilitePreWndProc(TTargetManager& t, UINT msg, WPARAM wParam);
// After the host: a paint draws the highlights; the key-up of a caret move and a button-up pick
// the name to highlight.
void HilitePostWndProc(TTargetManager& t, UINT msg, WPARAM wParam);

} // namespace qv
