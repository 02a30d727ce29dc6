// Where a form goes on the desktop: monitors as the system reports them (any may stand left
// of or above the primary, at negative coordinates), the form kept inside a monitor's work
// area (the part not taken by task bars). No Win32 here; win/ supplies the monitor list.
#pragma once
#include "foundation/Geometry.h"

#include <vector>

namespace qv {

struct TMonitorArea {
    TRect bounds; // the whole monitor in desktop coordinates
    TRect work;   // its work area
};

// The monitor whose bounds hold the point, else the one nearest to it; -1 for no monitors.
int MonitorAtPoint(const std::vector<TMonitorArea>& monitors, TPoint p);
// The monitor sharing the largest area with the rectangle, else the one nearest to its centre.
int MonitorOfRect(const std::vector<TMonitorArea>& monitors, const TRect& r);

// The rectangle moved (and, when larger, first cut) so that it lies inside area.
TRect KeepInside(const TRect& r, const TRect& area);

// A form of width w and height h centred on the work area of the monitor under the point.
TRect CenterOnMonitorAt(const std::vector<TMonitorArea>& monitors, TPoint p, int w, int h);
// A form of width w and height h centred on the point, kept inside that monitor's work area.
TRect MoveToPoint(const std::vector<TMonitorArea>& monitors, TPoint p, int w, int h);
// Saved bounds brought back onto the desktop: kept inside the work area of the monitor they
// mostly lie on (the nearest when on none any more, e.g. a monitor since removed).
TRect PlaceSavedBounds(const std::vector<TMonitorArea>& monitors, const TRect& saved);

} // namespace qv
