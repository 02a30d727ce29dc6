#include "ui/FormPlacement.h"

#include <algorithm>
#include <cstdint>

namespace qv {

namespace {

std::int64_t DistanceSq(const TRect& r, TPoint p) {
    const std::int64_t dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const std::int64_t dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

std::int64_t Overlap(const TRect& a, const TRect& b) {
    const std::int64_t w = std::int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const std::int64_t h = std::int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

TRect Sized(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

} // namespace

int MonitorAtPoint(const std::vector<TMonitorArea>& monitors, TPoint p) {
    int best = -1;
    std::int64_t bestD = 0;
    for (int i = 0; i < int(monitors.size()); ++i) {
        const std::int64_t d = DistanceSq(monitors[i].bounds, p);
        if (best < 0 || d < bestD) best = i, bestD = d;
    }
    return best;
}

int MonitorOfRect(const std::vector<TMonitorArea>& monitors, const TRect& r) {
    int best = -1;
    std::int64_t bestA = 0;
    for (int i = 0; i < int(monitors.size()); ++i) {
        const std::int64_t a = Overlap(monitors[i].bounds, r);
        if (a > bestA) best = i, bestA = a;
    }
    if (best >= 0) return best;
    return MonitorAtPoint(monitors,
                          {int((std::int64_t(r.left) + r.right) / 2), int((std::int64_t(r.top) + r.bottom) / 2)});
}

TRect KeepInside(const TRect& r, const TRect& area) {
    const int w = std::min(r.right - r.left, area.right - area.left);
    const int h = std::min(r.bottom - r.top, area.bottom - area.top);
    const int x = std::clamp(r.left, area.left, area.right - w);
    const int y = std::clamp(r.top, area.top, area.bottom - h);
    return Sized(x, y, w, h);
}

TRect CenterOnMonitorAt(const std::vector<TMonitorArea>& monitors, TPoint p, int w, int h) {
    const int i = MonitorAtPoint(monitors, p);
    if (i < 0) return Sized(p.x - w / 2, p.y - h / 2, w, h);
    const TRect& a = monitors[i].work;
    const TRect r = Sized(a.left + (a.right - a.left - w) / 2, a.top + (a.bottom - a.top - h) / 2, w, h);
    return KeepInside(r, a);
}

TRect MoveToPoint(const std::vector<TMonitorArea>& monitors, TPoint p, int w, int h) {
    const TRect r = Sized(p.x - w / 2, p.y - h / 2, w, h);
    const int i = MonitorAtPoint(monitors, p);
    return i < 0 ? r : KeepInside(r, monitors[i].work);
}

TRect PlaceSavedBounds(const std::vector<TMonitorArea>& monitors, const TRect& saved) {
    const int i = MonitorOfRect(monitors, saved);
    return i < 0 ? saved : KeepInside(saved, monitors[i].work);
}

} // namespace qv
