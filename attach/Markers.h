// The marks a target keeps in step with the text: syntax and task markers (shown in the
// indicator bar), numbered bookmarks found in comments, and the highlight state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "assist/EditAids.h"
#include "db/DbKinds.h"

namespace qv {

constexpr int errTypeTask = 3; // a task marker ("TODO:" and the like) in synArr

// The bookmarks of one target (ids 0-9 for the product's own commands; comments may name more).
class TBookmarksList {
public:
    struct TItem {
        int id = 0, line = 0;
        uint32_t flags = 0;
    };
    static constexpr uint32_t bfNearChange = 16; // up to five lines after the last change
    std::vector<TItem> items;                    // in placement order

    // id -1: the first free id (1 to 9, then 0) on the line, unless the line holds one already or
    // none is free; another id: that bookmark moved to the line, or added.
    void ResetBookmark(int id, int line);
    int Count() const { return int(items.size()); }
    const TItem* Find(int id) const;
};

// The target's marks and what shows them.
struct TTargetMarks {
    TExecMsgArr synArr;
    TBookmarksList* bmarks = nullptr; // owned; created on first need
    TEditAidsHost* hili = nullptr;    // the analyser's highlight state
    // The indicator bar was told that the markers changed (truncated or not) and whether to show.
    void (*barChanged)(TTargetMarks& m, bool truncated, bool show) = nullptr;
    void (*repaint)(TTargetMarks& m) = nullptr;
    void* owner = nullptr;

    TTargetMarks() = default;
    TTargetMarks(const TTargetMarks&) = delete;
    TTargetMarks& operator=(const TTargetMarks&) = delete;
    ~TTargetMarks() { delete bmarks; }
    TBookmarksList& Bookmarks();
};

// Bookmark comments ("[BOOKMARK:3]") and task markers in the comments of text whose first line
// is firstLine.
void ScanBookmarks(TTargetMarks& m, const std::wstring& text, int firstLine, bool todoOnly);

// One edit: at position pos (-1: the whole text changed), chars inserted (negative: deleted)
// and lines inserted (negative: deleted). Positions are the editor's (offset scale).
struct TTextShift {
    int pos = 0, chars = 0, lines = 0;
};
// Markers move with the text or go when their text went; bookmarks on deleted lines go, those
// below the change move by its lines, and those near it are flagged.
void ShiftMarkers(TTargetMarks& m, const TTextShift& ch, TEditCtrl& ec);

bool HasHilighting(const TEditAidsHost& h);
// Clears the word and bracket highlights; the highlighted name stays when it lies before the
// end of the selection. True when something was cleared (the target repaints).
bool ResetBrackHili(TEditAidsHost& h, const TEditPos& sel);

} // namespace qv
