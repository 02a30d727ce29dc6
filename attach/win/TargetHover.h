// What the mouse does over an attached editor: the shared hint of the editors' syntax and hover
// hints (one for the process, serving the target that showed it last, its clicks acted on by
// that target), the hint of a name the mouse rests on, and hover hot tracking: Ctrl+hover
// underlines the name under the mouse with the hand cursor and shows its hint, Ctrl+click runs
// its action (the completion manager decides which name and what its hint says).
//
// The shared hint's clicks: a link runs its object command through the completion manager
// (cpObjCmd), a menu line posts WM_APP_HINTCOMMAND to the target window (its object registered
// as a live hint context), a declaration hint scrolls the editor to the declaration. Also the
// one hot item of the process (a bracket partner, a SELECT's "*", statement help), the window
// side of the completion manager's HotBrack: the hand cursor, its kind-1 hint at the item's
// corner, and the jump, select and expansion actions.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "assist/EditAids.h"
#include "edit/EditCtrl.h"

namespace qv {

class TTargetManager;
class THyperHint;
struct TAssistHint;

// The target window's timer of the resting-mouse hint and its delay.
constexpr UINT_PTR tmHoverHint = 60897; // seam-check: allow command-number — a timer id, not a command
constexpr UINT kHoverHintMs = 750;

// Shows the shared hint with its current text at the screen point (x, y) for t with kind code;
// rect, the hot rectangle in t's client coordinates, is widened to include the hint and kept as
// the area where the pointer keeps the hint open.
void ShowHyperHintAt(TTargetManager& t, std::intptr_t code, int x, int y, TRect& rect);
// Shows text in the shared hint 16 pixels below and 8 left of the caret point, pinned
// (kind 6) and without title; it hides itself after 5 seconds.
void ShowCaretHint(TTargetManager& t, const std::wstring& text);
// Hides the shared hint, pinned or not.
void HideHyperHint();
// Fills the shared hint with a name's description and shows it at the client point (x, y) of
// t's window for the token's rectangle.
void ShowObjectHint(TTargetManager& t, const TAssistHint& h, int x, int y, const TRect& tokenRect);
// The shared hint is shown for the name of this rectangle.
bool HyperHintShowsRect(const TRect& r);

// The connection-context hint: one for the process, made on first use (kind 2, fading, titled
// "Quorvane - Connection Context"); null before that. Shown for t in the bottom right corner of
// its editor, at least 220 and at most the editor wide, in color, for timeout seconds; its
// "Change Connection..." and "Turn Off" act on t. Hidden at once, without fading.
THyperHint* ContextHint();
bool ContextHintShown();
void ShowContextHint(TTargetManager& t, const std::wstring& text, std::uint32_t color, int timeout);
void HideContextHint();

// The target window procedure's filters. The shared hint's, before the host: hides it on keys,
// clicks and when the mouse leaves its area, and shows the hint of the message mark (the
// message, for an error with the web-search key) or else of the name the mouse rests on; a
// move with a key or button held never starts the wait; true when the message is handled (res
// its result). Hot tracking's, before the host: true
// swallows the message.
bool HoverHintWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
bool HotTrackWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam);

// Hover hot tracking's state, for the completion manager's view of the target.
struct THotMouseRec {
    int x = 0, y = 0;
    UINT msg = 0;
    int lastKey = 0;
};
THotMouseRec HotMouse();
// Underlines the rectangle (t's client coordinates) in blue with the hand cursor; nothing when
// it is underlined already.
void HotUnderline(TTargetManager& t, const TRect& r);
// Removes t's underline.
void HotRestore(TTargetManager& t);
// The underline shown and its rectangle (left -1 when there is none).
bool HotUnderlineShown();
TRect HotUnderlineRect();
// Clears the hot item (hand cursor off, its hint hidden).
void HotReset(TTargetManager& t);
// Makes item t's hot item (one for the process).
void SetHotItem(TTargetManager& t, const THotItem& item);
// The hot item; null when none is.
const THotItem* ActiveHotItem();
// Shows (at the hot rectangle's bottom right) or hides the hot item's hint; its window, null
// before the first one.
void ShowHotHint(TTargetManager& t, bool show);
THyperHint* HotHint();
// The hand cursor over the hot item, on or off.
void SetHotCursor(TTargetManager& t, bool on);
// Runs the hot item's action: 0 a click on it or on a one-part hint, 1 the upper and 2 the lower
// part of a two-part hint; for a bracket 0 jumps to the partner and 2 selects to it.
void HotClick(TTargetManager& t, int type);
// The hint timer's statement help: when the caret line begins an ALTER, CREATE, DROP or
// ANALYZE statement (left of the caret), the hot item of kind 512 at the caret with its hint,
// offering the SQL reference; nothing in a DDL view or while an item is hot. True when offered.
bool CheckDdlHotItem(TTargetManager& t);
// A target going away: the state and the shared hint forget it.
void ForgetHoverTarget(TTargetManager& t);
// The engine's unload: the shared hint and the bitmaps are freed.
void FreeHoverState();

} // namespace qv
