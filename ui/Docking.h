// Docking of the product's panes beside windows of other programs: the dock codes and their
// names, the process-wide docking state, the geometry by which a dock pane and its host window
// share the room the host had alone, the splitter's drag rule, where a dockable pane opens and
// the per-class state kept in the forms file. Portable: ui/win/DockPan and ui/win/DockablePan
// apply these rules to real windows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

namespace qv {

class TIniFile;

// Dock codes: floating, the four sides of a host editor window, the four of the main window.
enum : std::int32_t {
    dcFloating = 50,
    dcEdBottom = 51,
    dcEdTop = 52,
    dcEdLeft = 53,
    dcEdRight = 54,
    dcMainBottom = 55,
    dcMainTop = 56,
    dcMainLeft = 57,
    dcMainRight = 58,
};
// WM_COMMAND ids that move a pane: dockCmdBase + dock code (7730 .. 7738 in use).
constexpr std::uint32_t dockCmdBase = 7680;
constexpr std::uint32_t dockCmdStayOnTop = 7682;

// "Floating", "Bottom" … for editor sides ("Editor Tab Bottom" while a main window is known),
// "Main Window Bottom" …; empty for every other code.
std::wstring DockName(std::int32_t code, bool mainKnown);

// The process-wide docking state (GUI thread only).
struct TDockGlobals {
    std::int32_t sizes[8] = {200, 200, 200, 200, 200, 200, 200, 200}; // codes 51 .. 58
    std::uint16_t codesOff = 0;                                       // bit (code - 48): never docked to
    bool allowMainDock = true;
    bool restoreDockState = true;
    bool stateLocked = false; // no pane state is written
    std::int32_t splitW = 4;  // splitter thickness; 5 after the first LEdit32 host
    std::int32_t adjCode = 0; // the dock pane moving its host right now (0: none)
    bool adjIsMain = false;
};
TDockGlobals& DockGlobals();
// The remembered size of a dock code 51 .. 58 (a main-window pane uses code + 4).
std::int32_t& DockSize(std::int32_t code);
bool DockCodeOff(std::int32_t code);
void SetDockCodeOff(std::int32_t code, bool off);

// A window's bounds in its parent's client coordinates.
struct TBox {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
};
inline bool operator==(const TBox& a, const TBox& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// The WINDOWPOS fields the following reads and changes.
struct TWinPos {
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t flags = 0;
};
constexpr std::uint32_t swpNoSize = 0x1, swpNoMove = 0x2;

// What one dock pane remembers of its host.
struct TDockGeom {
    std::int32_t code = dcEdBottom; // the editor-side code 51 .. 54
    bool isMain = false;
    bool isChild = false; // the host has no parent: the pane lies over its client area
    bool destroyed = false;
    bool hasGutter = false;
    std::int32_t pairH = -1;  // bottom/top: the host's full height; left: where the pane starts
    std::int32_t pairR = 0;   // left docks: room right of the host
    std::int32_t gutterW = 0; // host left minus gutter left
    bool IsLeft() const { return code == dcEdLeft || code == dcEdRight; }
    bool IsOwnMove(const TDockGlobals& g) const { return g.adjCode == code && g.adjIsMain == isMain; }
};

// The host's move when the pane grew by dY (shown: its size, hidden: minus it). rightPaneW is
// the width of the host's right dock pane (a left dock's room stops there), 0 when none.
struct TPairMove {
    TBox host, gutter;
    bool moveGutter = false;
};
TPairMove DockPairMove(TDockGeom& g, TBox host, TBox gutter, std::int32_t parentW, std::int32_t rightPaneW,
                       std::int32_t dY, bool paneVisible);

// Following a move of the host (pos is the host's WINDOWPOS, isDone after the move): may
// change pos, and says where the pane and the gutter go.
struct TFollowCtx {
    TBox host; // the host's bounds now
    TBox pane; // the pane's bounds now
    TBox gutter;
    std::int32_t parentW = 0; // the parent's client width
    bool paneVisible = true;
    std::int32_t oppositeW = 0; // a visible dock pane on the other side of the host, else 0
    std::int32_t bottomH = 0;   // a visible bottom dock pane of the host, else 0
};
struct TFollowOut {
    bool placePane = false;
    TBox pane;
    bool placeGutter = false;
    TBox gutter;
};
TFollowOut DockFollow(TDockGeom& g, TWinPos& pos, bool isDone, const TFollowCtx& c, const TDockGlobals& glob);
// A pane over its parentless host's client area (clientW × clientH).
TBox DockChildPlace(const TDockGeom& g, std::int32_t clientW, std::int32_t clientH, TBox pane);

// The splitter drag: the pane's new width (codes 63, 64) or height (61, 62), or -1 when the
// drag is refused or moves nothing. delta is the raw cursor movement on the splitter's axis.
struct TSplitDrag {
    std::int32_t splitCode = 61;
    std::int32_t delta = 0;
    TBox pane;
    std::int32_t parentW = 0;
    std::int32_t oppositeW = 0, oppositeX = 0; // the dock pane on the host's other side
    std::int32_t hostTop = 0;
};
std::int32_t DockSplitterSize(const TSplitDrag& d);

// A dockable pane's rules. paneCode2: a tool pane not tied to the editor's document.
bool DockCanDock(std::int32_t dock, bool hasEditor, bool mainKnown, bool paneCode2);
// The code a new pane opens at: the saved one when allowed and restoring, else defDock;
// main-window codes fall back to the editor side without a live main window.
std::int32_t DockStartCode(std::int32_t saved, std::int32_t defDock, bool savedAllowed, bool mainAlive, bool paneCode2);
// Where a floating form goes: the saved bounds (the designed ones when never floated), moved
// 20 pixels right and down when another form has exactly those bounds, then into the desktop.
TRect FloatPlacement(TRect pos, const TRect& designed, const std::vector<TRect>& others, const TRect& desktop);

// One pane class's section of the forms file.
struct TDockPaneState {
    TRect floatPos; // floatPos.right == 0: never floated
    bool stayOnTop = true;
    std::int32_t dock = 0, prevDock = 0;
};
TDockPaneState LoadDockPaneState(const TIniFile& ini, const std::wstring& section);
// Nothing while the state is locked.
void SaveDockPaneState(TIniFile& ini, const std::wstring& section, const TDockPaneState& st);

// The caption suffix of a pane floating or at the main window: " (" + the document name with
// blanks compacted, cut to 120 characters with an ellipsis, + ")"; empty otherwise.
std::wstring DockCaptionSuffix(std::int32_t dock, const std::wstring& docName);

} // namespace qv
