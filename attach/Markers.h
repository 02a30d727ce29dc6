// The marks a target keeps in step with the text: syntax and task markers (shown in the
// indicator bar), numbered bookmarks found in comments, and the highlight state.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assist/EditAids.h"
#include "db/DbKinds.h"
#include "foundation/Geometry.h"

namespace qv {

constexpr int errTypeTask = 3; // a task marker ("TODO:" and the like) in synArr

// The bookmarks of one target (ids 0-9 for the product's own commands; comments may name more).
class TBookmarksList {
public:
    struct TItem {
        int id = 0, line = 0;
        uint32_t flags = 0;
        TPoint coord; // x: right edge of the icon and of the line's tint; y: top of the icon
    };
    // Item flags: its icon shows; its line is in view; its icon is stacked at the bottom (line
    // below the view); the one-click creation marker; its line's surroundings changed since its
    // screenshot was taken.
    static constexpr uint32_t bfShown = 1, bfInView = 2, bfStackBottom = 4, bfMarker = 8, bfNearChange = 16;
    std::vector<TItem> items; // in line order, at most one per line and per id

    // What a window layer keeps beside the list (icon windows, screenshots); freed with it.
    struct TUi {
        virtual ~TUi() = default;
    };
    std::unique_ptr<TUi> ui;
    int inViewCnt = 0;   // bookmarks whose line was in view at the last layout
    int ignoreLine = -1; // where the creation marker is not offered: -1 none, -2 the next line hovered
    TItem marker{0, -1, bfShown | bfInView | bfMarker, {}}; // the one-click creation marker
    bool markerShown = false;

    // id -1: the first free id (FindFreeId) on the line, unless the line holds one already or
    // that id is in use; another id: that bookmark moved to the line (nothing when it lies there),
    // or added; a bookmark already on the line takes the id.
    void ResetBookmark(int id, int line);
    // Sets or toggles: the bookmark of this id leaves (when it was on line, nothing more); line
    // -1 only removes. A bookmark already on line takes the id.
    void AddBookmark(int id, int line);
    // The smallest free id of 1 to 9; when all are used, 0 when free, else 1.
    int FindFreeId() const;
    int Count() const { return int(items.size()); }
    const TItem* Find(int id) const;
    const TItem* FindLine(int line) const;

    // An edit about to reach the host editor, at the selection sel (lines of the editor).
    struct TEdit {
        bool typed = false; // a typed character (key is the character or virtual key)
        bool paste = false; // a paste of pastedLines line feeds
        unsigned key = 0;
        TEditPos sel;             // start and end of the selection
        bool atLineStart = false; // the caret is at or before the line's first position
        bool atLineEnd = false;   // the caret is at or after the line's end
        int pastedLines = 0;
    };
    // Bookmarks follow their lines: lines removed by the edit take their bookmarks along, those
    // below move, an edit inside a bookmarked line ends its bookmark. True when the number of
    // bookmarks changed (the editor repaints).
    bool OnKeyPress(const TEdit& e);
};

// What the bookmark filter before the host makes of a message while bookmarks exist: nothing,
// or an edit (typed character, cut or paste) for TBookmarksList::OnKeyPress.
struct TBookmarkMsg {
    bool edit = false, typed = false, paste = false;
    unsigned key = 0;
};
// msg and key as the window got them; mods hkShift | hkCtrl | hkAlt (read only for key-downs).
TBookmarkMsg BookmarkFilterMsg(unsigned msg, unsigned key, unsigned mods);
// The key-downs the filter looks at (it reads the modifiers only for these).
bool BookmarkFilterKeyDown(unsigned key);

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
