// Small editing aids of a target: Home and End that respect indentation, trailing comments and
// blanks; Ctrl+Z that first shows the place of the last typing; leading tabs of inserted text
// turned into blanks; and the indentation unit the product writes code with.
#pragma once
#include <string>

#include "assist/EditAids.h"

namespace qv {

class TTargetPref;

struct TKeyMods {
    bool shift = false, ctrl = false, alt = false;
};

// VK_HOME (isEnd false) or VK_END; true when the key was handled and must not reach the editor.
// dbType: the target's database kind (its quoting and comments), below 0 when it has none.
// After an End that stops before trailing comments or blanks, that part is the host's
// hiliBrack[2] and `repaint` is set.
bool SmartHomeEnd(TEditManager& em, const TTargetPref& pref, int dbType, bool isEnd, TKeyMods mods, bool& repaint);

// The column where the code of a line ends under the dialect flags (SqlDialectFlags): past a
// literal, quoted name or dollar-quoted body, before a line comment, past a closed block comment,
// before trailing blanks.
int CodeEndOfLine(const wchar_t* text, int len, unsigned dialect);

// Ctrl+Z: lastTyping (start below 0: none) is scrolled into view; true when the key must not
// reach the editor (the view had to move, or the place was selected first).
bool SmartUndo(TEditManager& em, const TTargetPref& pref, const TEditPos& lastTyping, bool suspended,
               bool onlyCtrlDown);

// Leading tabs of each line become tabSize blanks (tabReplace on, target active).
void ReplaceTabs(std::wstring& text, const TTargetPref& pref, bool suspended);
std::wstring GetIndentTab(const TTargetPref& pref, bool suspended, TEditCode code);

} // namespace qv
