// The options dialog's help hints apart from their window: the help texts by number, the
// record through which the dialog names the option under the mouse, and the hint's geometry.
#pragma once
#include "foundation/Geometry.h"

#include <string>

namespace qv {

constexpr int kPrefsHintCount = 382;
// The text numbered index (0 … 381); empty outside that range.
std::wstring GetPrefsHintText(int index);
// The caption of the option row the text numbered index describes; empty for the rows that are
// never shown (category rows without a caption, placeholders) and outside the range.
std::wstring PrefsHintRowCaption(int index);

struct TPrefsHintData {
    const void* pval = nullptr; // the option descriptor under the mouse
    std::wstring title;         // the option's caption without its last character
};
TPrefsHintData& PrefsHintData();
// What the module's end does: the record is cleared.
void ClearPrefsHintData();

// The window's size for a measured text: 20 wider, 18 taller, or 38 with a title.
TRect PrefsHintSize(const TRect& measured, bool hasTitle);
// The rectangle kept on a desktop of width x height starting at 0, 0: a bottom below it moves
// the top up by the overhang, a right edge beyond it moves the left back.
TRect PrefsHintPlacement(const TRect& r, int desktopWidth, int desktopHeight);

} // namespace qv
