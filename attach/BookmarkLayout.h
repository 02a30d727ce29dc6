// Where the bookmark icons of an attached editor go, the one-click creation marker, the
// screenshot of a bookmark's surroundings, the icons' pictures and their popup menu: the
// geometry and rules, free of windows (attach/win/EditorMarksWin draws and places the windows).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "attach/Markers.h"
#include "foundation/Geometry.h"
#include "ui/PanCanvas.h"

namespace qv {

// Bits of the target option bmFlags.
constexpr uint32_t bmfDockedIcons = 1, bmfScreenShots = 2, bmfHiliLines = 4, bmfOneClickCreate = 8,
                   bmfOneClickRemove = 16, bmfCreateByAdd = 256;

constexpr int kBmIconSize = 16;

// The colours of a bookmark id (0x00BBGGRR): the tint of its line and the frame of its
// screenshot (also the ink of its icon). Ids outside 0-9 share one grey pair.
struct TBookmarkColors {
    TColor tint, frame;
};
TBookmarkColors BookmarkColors(int id);

// The 16x16 icon of a bookmark id, normal or hot (pointer over it); transparent outside its
// rounded body. Ids 0-9 carry their digit.
TPixmap BookmarkImage(int id, bool hot);
// The 10x10 badge drawn over an icon's lower right: a plus on the creation marker, a minus on
// a bookmark that a click removes.
TPixmap BookmarkBadge(bool remove, bool hot);
// An icon as its pane shows it on background bg: the picture, and the badge when asked
// (badge 0 none, 1 the plus, 2 the minus).
TPixmap BookmarkIcon(int id, bool hot, int badge, TColor bg);

// The wave drawn under a word (8 x 3, repeating every 4 columns): rows 1000 / 0101 / 0010.
bool WavePixel(int x, int y);

// What the layout reads of the editor, in its client coordinates.
class TBookmarkView {
public:
    virtual ~TBookmarkView() = default;
    virtual TRect Client() = 0;
    virtual int LineHeight() = 0;
    virtual int TopOffset() = 0;           // pixels at the top that belong to no line
    virtual int LineAt(int x, int y) = 0;  // the line at that point; -1 none
    virtual int LineTop(int line) = 0;     // pixel top of the line (outside the client when out of view)
    virtual bool LineExists(int line) = 0; // the text has this line
    virtual int BarLeft() = 0;             // left edge of the visible indicator bar; -1 none
};

// The result of a layout: x is the right edge the icons hug; the editor repaints inval.
struct TBookmarkLayout {
    int x = 0;
    TRect inval;
    bool bottomMoved = false;
};
// Lays out every bookmark: icons beside their lines in view, stacked downwards from the top
// edge for lines above the view, upwards from the bottom edge for lines below it (never over
// the top stack), shifted left where an icon in view would overlap a stack; stacked icons hide
// without "Show Docked Icons". Sets coord, flags (shown, in view, stacked at the bottom) and the
// list's inViewCnt.
TBookmarkLayout LayoutBookmarks(TBookmarksList& list, TBookmarkView& v, uint32_t bmFlags);

// The pointer moved in the editor (client coordinates, no button or modifier down).
struct TMarkerMove {
    bool hide = false;       // the marker leaves (the editor repaints)
    bool show = false;       // the marker shows at list.marker.coord with id FindFreeId
    bool invalidate = false; // the editor repaints
};
// ddlView: the target is a DDL viewer (its strip starts 16 pixels lower); suspended: offers nothing.
TMarkerMove MarkerMouseMove(TBookmarksList& list, TBookmarkView& v, int x, int y, bool ddlView, bool suspended);

// The part of the editor a bookmark's screenshot copies (client coordinates of a W x H
// editor whose client top is clientTop); empty when the editor has no area.
TRect ScreenShotSource(int iconY, int lineH, int clientTop, int W, int H);
// Where the screenshot pane (the shot plus a 2-pixel frame on each side) shows for an icon
// (both in the coordinates of the parent, whose client is parent): left of the icon with a
// 2-pixel gap, its top 1 pixel below the icon's top, or for an icon stacked at the bottom its
// bottom 1 pixel above the icon's bottom; kept inside the parent.
TRect ScreenShotPane(const TRect& icon, int shotW, int shotH, bool stackedBottom, const TRect& parent);

// The icon's popup menu.
struct TBookmarkMenuItem {
    int id = 0; // 0: a separator
    std::wstring caption;
    bool checked = false, enabled = true;
};
std::vector<TBookmarkMenuItem> BookmarkMenu(uint32_t bmFlags, bool onMarker, bool hasBookmarks);
// Items 21-25 flip their option bit; the new flags (other items leave them alone).
uint32_t BookmarkMenuFlip(int item, uint32_t bmFlags);

// The bookmark commands of the dispatcher (the low word of cmd is the command, the high word
// its argument).
struct TBookmarkCmd {
    enum TOp { none, add, jump, clear, freeId } op = none;
    int id = -1; // add: -1 for the first free id; jump: the id (outside 0-9 finds nothing)
};
TBookmarkCmd ParseBookmarkCmd(uint32_t cmd, intptr_t par);

} // namespace qv
