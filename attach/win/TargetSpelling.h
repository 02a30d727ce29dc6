// Spelling on an attached editor: the target's side of the spelling commands (its editor, its
// options, the suggestions popup, the dialog's window, the misspelt ranges it keeps), the paint
// of the dialog's words and of those ranges after each host paint, their trimming when an edit
// comes before them, and the real-time check after typed keys.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

namespace qv {

class ISpellSite;
class TTargetManager;

// The site the spelling commands (aids/spelling/SpellCmds) work on for t, for t's life.
std::unique_ptr<ISpellSite> MakeTargetSpellSite(TTargetManager& t);
// Before the host: an edit drops the underlines from the caret on.
void SpellPreWndProc(TTargetManager& t, UINT msg, WPARAM wParam);
// After the host: after a typed character in real-time mode, the check of the line typed is posted.
void SpellPostWndProc(TTargetManager& t, UINT msg, WPARAM wParam);
// The wavy underlines of the misspelt ranges (or the host's adornments), drawn by the paint
// filter after the host's paint with the other highlights.
void PaintMisspelt(TTargetManager& t);
// The target goes: the spelling dialog, when it works on its editor, closes.
void SpellForgetTarget(TTargetManager& t);
// Frees the process's spelling dialog and engine (the target list's close-down).
void SpellCloseDown();

} // namespace qv
