// The small undo and clipboard menu of the product's multi-line edits: its items by tag and
// which of them show and are enabled for the edit's state when the menu opens.
#pragma once

namespace qv {

struct TRichMenuItem {
    int tag;
    const wchar_t* caption;
    const wchar_t* shortcut;
};
constexpr int richMenuCount = 8;
// Undo, -, Cut, Copy, Paste, Delete, - (tag 5: hides with Delete), Select All.
extern const TRichMenuItem richMenuItems[richMenuCount];
// The short menu leaves out the first two items (Undo and its separator).
constexpr int richMenuShortSkip = 2;

struct TRichMenuState {
    bool visible;
    bool enabled;
};
// For an edit that is read-only, has a selection, can undo, has at least one line.
TRichMenuState RichMenuItemState(const TRichMenuItem& item, bool readOnly, bool hasSel, bool canUndo, bool hasLines);

} // namespace qv
