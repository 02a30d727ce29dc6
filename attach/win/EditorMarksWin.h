// What a target paints over its host editor for bookmarks and auto-correct offers: a 16x16
// icon per bookmark at the editor's right edge (beside its line, or stacked at the top or the
// bottom edge while the line is out of view), the bookmarked lines tinted in the bookmark's
// colour, a "+" marker that creates a bookmark with one click, a screenshot of a bookmark's
// surroundings while the pointer rests on a stacked icon, and the wavy underline of a word
// an auto-correct offer is shown for.
#pragma once
#include <windows.h>

#include <cstdint>

namespace qv {

class TTargetManager;
struct TEditPos;

// Before the host paints: the icons are laid out again and the text area repaints whole, so
// the tints painted after it are exact.
void AdjustBookmarks(TTargetManager& t);
// After the host handled msg: tints and screenshots after a paint, the creation marker after
// pointer moves, its withdrawal when the pointer leaves; the offer's underline after a paint.
void BookmarksPostWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam);
// The bookmark commands cmdBookmarksMenu to cmdFreeBookmarkId (low word the command, high word its argument).
intptr_t BookmarksDoCmd(TTargetManager& t, uint32_t cmd, intptr_t par);
// Sets or toggles bookmark id on line (-1: the caret's line); a line out of view is brought to
// the middle; the icons are laid out and the editor repainted at once.
void AddBookmark(TTargetManager& t, int id, int line);
// To the bookmark's line (out of view: centred, caret at its start). byMouse on a line in view
// removes the bookmark when one-click removal is on; by command the caret goes to its start.
void JumpBookmark(TTargetManager& t, int id, bool byMouse);

// Every bookmark taken out and added again in line order (one per line, the screenshots to be
// taken again), laid out and painted at once; the editor does not scroll.
void RefreshBookmarks(TTargetManager& t);

// Hides (false) the target's floating panes (bookmark icons, marker, screenshot) that show,
// remembering them, so the editor can be captured without them; the line tints stay away too
// until they are shown again (true). The editor repaints either way when any was hidden.
void ShowPopupPans(TTargetManager& t, bool show);

// The windows, for the tests: a bookmark's icon (nullptr when it has none), the creation
// marker's icon, the screenshot pane.
HWND BookmarkIconWnd(TTargetManager& t, int id);
HWND BookmarkMarkerWnd(TTargetManager& t);
HWND BookmarkShotWnd(TTargetManager& t);

// The word of the pending auto-correct offer of t (attach/win/TargetCommands.cpp); false when
// none is pending.
bool AutoCorrOffer(TTargetManager& t, TEditPos& word);

} // namespace qv
