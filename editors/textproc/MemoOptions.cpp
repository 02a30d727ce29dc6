/*
 * Translates in both directions between a memo's settings and the flat set of values that the
 * options dialog shows. A single table gives each check box position its option, and both
 * directions walk that table by index, so a stored box state has meaning only together with the
 * table's order. Reading copies values as they are; writing back limits the numbers to their
 * ranges and rebuilds the option set from the boxes plus a few bits of the old set. The settings
 * passed for writing must therefore already hold the memo's current options.
 */
#include "editors/textproc/MemoOptions.h"

#include <algorithm>

namespace qv {

const std::array<TMemoOptionBox, kMemoOptionBoxes>& MemoOptionBoxes() {
    // The array has a fixed size, so a row removed without lowering kMemoOptionBoxes would leave a
    // last entry with option 0 (soGroupUndo) and a null caption.
    static const std::array<TMemoOptionBox, kMemoOptionBoxes> boxes{{
        {soGroupUndo, L"Group undo"},
        {soGroupRedo, L"Group redo"},
        {soUndoAfterSave, L"Undo after save"},
        {soSmartCaret, L"Smart caret"},
        {soKeepCaretInText, L"Keep caret in text"},
        {soFixedColumnMove, L"Fixed column move"},
        {soOptionCount, L"Word wrap"},
        {soBreakOnRightMargin, L"Word wrap on right margin"},
        {soHideCursorOnType, L"Hide cursor on type"},
        {soFloatMarkers, L"Float markers"},
        {soCopyAsRTF, L"Copy to clipboard as RTF"},
        {soScrollLastLine, L"Scroll to last line"},
        {soVariableHorzScrollBar, L"Variable horizontal scroll bar"},
        {soDragText, L"Enable text dragging"},
        {soCallapseEmptyLines, L"Collapse empty lines"},
        {soKeepTrailingBlanks, L"Keep trailing blanks"},
        {soPersistentBlocks, L"Persistent blocks"},
        {soOverwriteBlocks, L"Overwrite blocks"},
        {soDrawCurLineFocus, L"Draw curent line focus"},
        {soEnableBlockSel, L"Enable column selection"},
        {soHideSelection, L"Hide selection (no focus)"},
        {soGreedySelect, L"Greedy selection"},
        {soKeepSelMode, L"Keep selection mode"},
        {soDoubleClickLine, L"Double click line"},
        {soAutoIndentMode, L"Auto indent mode"},
        {soBackUnindent, L"Backspace unindents"},
    }};
    return boxes;
}

TMemoDialogState MemoDialogFrom(const TMemoSettings& s) {
    TMemoDialogState d;
    for (int i = 0; i < kMemoOptionBoxes; ++i) {
        const TMemoOption o = MemoOptionBoxes()[std::size_t(i)].option;
        // soOptionCount must be caught before Opt, since 1 << 32 is the bit of no option.
        d.boxes[std::size_t(i)] = o == soOptionCount ? s.wordWrap : (s.options & Opt(o)) != 0;
    }
    d.rightMarginShown = s.rightMarginShown; // the margin's visibility wins over the fixed line height
    d.tabMode = s.tabMode;
    d.blockIndent = s.blockIndent;
    d.rightMargin = s.rightMargin;
    d.rightMarginColor = s.rightMarginColor;
    d.ruler = s.ruler;
    d.gutter = s.gutter;
    d.lineNumbers = s.lineNumbers;
    d.color = s.color;
    d.font = s.font;
    d.fontSize = s.fontSize;
    d.lineNumberFont = s.lineNumberFont;
    d.lineNumberFontSize = s.lineNumberFontSize;
    d.numbering = s.numbering;
    return d;
}

void MemoDialogInto(const TMemoDialogState& d, TMemoSettings& s) {
    constexpr TMemoOptionSet kept = Opt(soHideDynamic) | Opt(soDisableSelection) | Opt(soAlwaysShowCaret) |
                                    Opt(soOptimalFill) | Opt(soUnindentKeepAlign);
    // Starting from the kept bits alone is what clears an unchecked box: the loop below just adds
    // bits.
    TMemoOptionSet o = s.options & kept;
    for (int i = 0; i < kMemoOptionBoxes; ++i) {
        const TMemoOption opt = MemoOptionBoxes()[std::size_t(i)].option;
        if (opt != soOptionCount && d.boxes[std::size_t(i)]) o |= Opt(opt);
    }
    if (d.rightMarginShown) o |= Opt(soFixedLineHeight);
    s.options = o;
    s.rightMarginShown = d.rightMarginShown;
    s.rightMarginColor = d.rightMarginColor;
    s.rightMargin = std::clamp(d.rightMargin, 0, 1024);
    // Clamped before the tab list is made from it: a block indent of 0 becomes 1 and the list "1".
    s.blockIndent = std::clamp(d.blockIndent, 1, 1000);
    s.tabList = std::to_wstring(s.blockIndent);
    s.tabMode = std::clamp(d.tabMode, 0, 3);
    s.font = d.font;
    s.fontSize = d.fontSize;
    s.lineNumberFont = d.lineNumberFont;
    s.lineNumberFontSize = d.lineNumberFontSize;
    s.gutter = d.gutter;
    s.lineNumbers = d.lineNumbers;
    s.color = d.color;
    // Word wrap is found by its marker, not by a fixed index, so the table's rows can change
    // places.
    for (int i = 0; i < kMemoOptionBoxes; ++i)
        if (MemoOptionBoxes()[std::size_t(i)].option == soOptionCount) s.wordWrap = d.boxes[std::size_t(i)];
    s.numbering = std::clamp(d.numbering, 0, 3);
    s.ruler = d.ruler;
}

} // namespace qv
