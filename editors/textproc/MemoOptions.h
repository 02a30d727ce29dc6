// The editor options of the syntax memos: the option set and the look (tabs, margins, ruler,
// gutter, fonts, line numbers) as the editor options dialog edits them on a template memo, and
// the rule by which the dialog's controls become settings: the options of its check boxes, the
// memo's own hidden options kept, every other option (automatic selection among them) cleared;
// showing the right margin also fixes the line height; the block indent is also the tab stop.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace qv {

enum TMemoOption : uint8_t {
    soGroupUndo,
    soGroupRedo,
    soUndoAfterSave,
    soSmartCaret,
    soKeepCaretInText,
    soFixedColumnMove,
    soBreakOnRightMargin,
    soHideCursorOnType,
    soFloatMarkers,
    soCopyAsRTF,
    soScrollLastLine,
    soVariableHorzScrollBar,
    soDragText,
    soCallapseEmptyLines,
    soKeepTrailingBlanks,
    soPersistentBlocks,
    soOverwriteBlocks,
    soDrawCurLineFocus,
    soEnableBlockSel,
    soHideSelection,
    soGreedySelect,
    soKeepSelMode,
    soDoubleClickLine,
    soAutoIndentMode,
    soBackUnindent,
    // Not on the dialog: kept as the memo has them.
    soHideDynamic,
    soDisableSelection,
    soAlwaysShowCaret,
    soOptimalFill,
    soUnindentKeepAlign,
    // Not on the dialog: cleared by it.
    soAutoSelect,
    soFixedLineHeight,
    soOptionCount
};
using TMemoOptionSet = uint64_t;
constexpr TMemoOptionSet Opt(TMemoOption o) { return TMemoOptionSet(1) << o; }

enum TTabMode : int { tmTabChar, tmSpaces, tmDialog, tmSmartTab };
enum TLineNumbering : int { lnDefault, lnEach10, lnEach5, lnOnlyCurrent };

struct TMemoSettings {
    TMemoOptionSet options = Opt(soGroupUndo) | Opt(soAutoIndentMode) | Opt(soDragText) | Opt(soOverwriteBlocks) |
                             Opt(soKeepTrailingBlanks) | Opt(soSmartCaret) | Opt(soFixedColumnMove) |
                             Opt(soFloatMarkers);
    bool wordWrap = false;
    int tabMode = tmSpaces;
    int blockIndent = 4;
    std::wstring tabList = L"4";
    bool ruler = false, gutter = true, rightMarginShown = false, lineNumbers = true;
    int rightMargin = 80;
    uint32_t rightMarginColor = 0xC0C0C0, color = 0xFFFFFF; // 0x00BBGGRR
    std::wstring font = L"Courier New", lineNumberFont = L"Courier New";
    int fontSize = 10, lineNumberFontSize = 8;
    int numbering = lnDefault;
    bool operator==(const TMemoSettings&) const = default;
};

// The check boxes of the dialog, in its table's order, with their captions.
struct TMemoOptionBox {
    TMemoOption option; // soOptionCount: "Word wrap", the memo's word wrap
    const wchar_t* caption;
};
constexpr int kMemoOptionBoxes = 26;
const std::array<TMemoOptionBox, kMemoOptionBoxes>& MemoOptionBoxes();

// What the dialog's controls hold.
struct TMemoDialogState {
    std::array<bool, kMemoOptionBoxes> boxes{};
    int tabMode = 0, blockIndent = 1, rightMargin = 0, numbering = 0;
    bool ruler = false, gutter = false, rightMarginShown = false, lineNumbers = false;
    uint32_t rightMarginColor = 0, color = 0;
    std::wstring font, lineNumberFont;
    int fontSize = 10, lineNumberFontSize = 8;
};
// SetControls: the controls from a memo's settings.
TMemoDialogState MemoDialogFrom(const TMemoSettings& s);
// GetControls: the controls into a memo's settings (see the opening comment).
void MemoDialogInto(const TMemoDialogState& d, TMemoSettings& s);

} // namespace qv
