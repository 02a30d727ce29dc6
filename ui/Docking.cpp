#include "ui/Docking.h"

#include <algorithm>

#include "foundation/MySysUtils.h"
#include "ui/IniFile.h"

namespace qv {

std::wstring DockName(std::int32_t code, bool mainKnown) {
    static const wchar_t* const sides[] = {L"Bottom", L"Top", L"Left", L"Right"};
    if (code == dcFloating) return L"Floating";
    if (code >= dcEdBottom && code <= dcEdRight)
        return (mainKnown ? std::wstring(L"Editor Tab ") : std::wstring()) + sides[code - dcEdBottom];
    if (code >= dcMainBottom && code <= dcMainRight) return std::wstring(L"Main Window ") + sides[code - dcMainBottom];
    return {};
}

TDockGlobals& DockGlobals() {
    static TDockGlobals g;
    return g;
}

std::int32_t& DockSize(std::int32_t code) {
    static std::int32_t none = 0;
    if (code < dcEdBottom || code > dcMainRight) return none = 0;
    return DockGlobals().sizes[code - dcEdBottom];
}

bool DockCodeOff(std::int32_t code) { return code >= 48 && code <= 63 && (DockGlobals().codesOff >> (code - 48)) & 1; }

void SetDockCodeOff(std::int32_t code, bool off) {
    if (code < 48 || code > 63) return;
    const auto bit = static_cast<std::uint16_t>(1u << (code - 48));
    auto& s = DockGlobals().codesOff;
    s = off ? static_cast<std::uint16_t>(s | bit) : static_cast<std::uint16_t>(s & ~bit);
}

TPairMove DockPairMove(TDockGeom& g, TBox host, TBox gutter, std::int32_t parentW, std::int32_t rightPaneW,
                       std::int32_t dY, bool paneVisible) {
    TPairMove m;
    if (g.code == dcEdLeft) {
        if (g.pairH == -1) {
            g.pairH = host.x - g.gutterW;
            g.pairR = parentW - (host.x + host.w);
            if (rightPaneW > 0) g.pairR = std::max(g.pairR - rightPaneW, 0);
        }
        host.x += dY;
        host.w -= dY;
        gutter.x += dY;
    } else if (g.code == dcEdRight) {
        if (g.pairH == -1) g.pairH = 0;
        host.w -= dY;
    } else {
        if (g.pairH == -1) g.pairH = host.h;
        host.h -= dY;
    }
    m.host = host;
    m.gutter = {gutter.x, gutter.y, gutter.w, host.h};
    m.moveGutter = g.hasGutter && (g.code == dcEdLeft || !paneVisible);
    return m;
}

TFollowOut DockFollow(TDockGeom& g, TWinPos& pos, bool isDone, const TFollowCtx& c, const TDockGlobals& glob) {
    TFollowOut out;
    if (g.destroyed) return out;
    const bool moves = !(pos.flags & swpNoMove);
    if (g.code == dcEdLeft && !isDone && moves) {
        const int minX = g.pairH + c.pane.w + g.gutterW;
        if (pos.x < minX) pos.x = minX;
        if (g.gutterW > 0) {
            out.placeGutter = true;
            out.gutter = {pos.x - g.gutterW, c.gutter.y, c.gutter.w, (pos.flags & swpNoSize) ? c.gutter.h : pos.cy};
        }
    }
    if (pos.flags & swpNoSize) return out;
    TBox h = c.host;
    if (!g.IsLeft()) {
        if (!g.IsOwnMove(glob) && pos.cy != h.h) g.pairH = pos.cy;
        if (moves) {
            h.x = pos.x;
            h.y = pos.y;
        }
        const int ph = std::min(c.pane.h, g.pairH - 20);
        pos.cy = std::max(g.pairH - ph, 20);
        if (isDone) {
            if (g.hasGutter) {
                out.placeGutter = true;
                out.gutter = {c.gutter.x, c.gutter.y, c.gutter.w, pos.cy};
            }
            out.placePane = true;
            out.pane = {h.x - g.gutterW, h.y + pos.cy, pos.cx + g.gutterW, ph};
        }
        return out;
    }
    if (!isDone) {
        // With a gutter too: a host left as wide as its layout asked would run past its
        // parent's right edge by the pane's width (the limit counts the gutter).
        int limit = c.parentW - g.pairR;
        if (c.paneVisible) limit -= g.pairH + c.pane.w + g.gutterW;
        limit -= c.oppositeW;
        pos.cx = std::min(pos.cx, limit);
        return out;
    }
    TBox p{0, h.y, c.pane.w, pos.cy};
    if (g.code == dcEdLeft)
        p.x = g.pairH;
    else {
        if (glob.adjCode == dcEdLeft && glob.adjIsMain == g.isMain) return out;
        p.x = h.x + h.w;
    }
    p.h += c.bottomH;
    out.placePane = true;
    out.pane = p;
    return out;
}

TBox DockChildPlace(const TDockGeom& g, std::int32_t clientW, std::int32_t clientH, TBox pane) {
    if (g.IsLeft()) {
        const int w = std::min(clientW - 20, pane.w);
        return {clientW - w, 0, w, clientH};
    }
    const int h = std::min(clientH - 20, pane.h);
    return {0, clientH - h, clientW, h};
}

std::int32_t DockSplitterSize(const TSplitDrag& d) {
    const bool vertical = d.splitCode == 63 || d.splitCode == 64;
    const int delta = (d.splitCode == 64 || d.splitCode == 62) ? -d.delta : d.delta;
    if (delta == 0) return -1;
    if (vertical) {
        int room = d.parentW - d.oppositeW;
        if (d.splitCode == 64) room -= d.oppositeX;
        if (delta > 0 && (d.splitCode == 63 ? d.pane.x : 0) + d.pane.w + delta > room - 50) return -1;
        return d.pane.w + delta;
    }
    if (delta < 0 && d.pane.y < d.hostTop + 50) return -1;
    return d.pane.h - delta;
}

bool DockCanDock(std::int32_t dock, bool hasEditor, bool mainKnown, bool paneCode2) {
    if (dock < dcFloating || dock > dcMainRight || DockCodeOff(dock)) return false;
    if (!hasEditor && dock >= dcEdBottom && dock <= dcEdRight) return false;
    if (mainKnown && (paneCode2 || DockGlobals().allowMainDock)) return true;
    return dock < dcMainBottom;
}

std::int32_t DockStartCode(std::int32_t saved, std::int32_t defDock, bool savedAllowed, bool mainAlive,
                           bool paneCode2) {
    std::int32_t dock = saved != 0 && savedAllowed && DockGlobals().restoreDockState ? saved : defDock;
    if (dock > dcEdRight && dock <= dcMainRight && (!mainAlive || (!paneCode2 && !DockGlobals().allowMainDock)))
        dock -= 4;
    return dock;
}

TRect FloatPlacement(TRect pos, const TRect& designed, const std::vector<TRect>& others, const TRect& desktop) {
    if (pos.right == 0) pos = designed;
    for (const TRect& o : others)
        if (o == pos) {
            pos = {pos.left + 20, pos.top + 20, pos.right + 20, pos.bottom + 20};
            break;
        }
    auto shift = [&pos](int dx, int dy) { pos = {pos.left + dx, pos.top + dy, pos.right + dx, pos.bottom + dy}; };
    if (pos.bottom > desktop.bottom) shift(0, desktop.bottom - pos.bottom);
    if (pos.right > desktop.right) shift(desktop.right - pos.right, 0);
    if (pos.left < desktop.left) shift(desktop.left - pos.left, 0);
    if (pos.top < desktop.top) shift(0, desktop.top - pos.top);
    return pos;
}

TDockPaneState LoadDockPaneState(const TIniFile& ini, const std::wstring& s) {
    TDockPaneState st;
    st.floatPos.left = ini.ReadInteger(s, L"FloatLeft", 0);
    st.floatPos.right = ini.ReadInteger(s, L"FloatRight", 0);
    st.floatPos.top = ini.ReadInteger(s, L"FloatTop", 0);
    st.floatPos.bottom = ini.ReadInteger(s, L"FloatBottom", 0);
    st.stayOnTop = ini.ReadBool(s, L"StayOnTop", true);
    st.dock = ini.ReadInteger(s, L"Dock", 0);
    st.prevDock = ini.ReadInteger(s, L"PrevDock", st.dock);
    if (st.prevDock == 0) st.prevDock = st.dock;
    return st;
}

void SaveDockPaneState(TIniFile& ini, const std::wstring& s, const TDockPaneState& st) {
    if (DockGlobals().stateLocked) return;
    ini.WriteInteger(s, L"FloatLeft", st.floatPos.left);
    ini.WriteInteger(s, L"FloatRight", st.floatPos.right);
    ini.WriteInteger(s, L"FloatTop", st.floatPos.top);
    ini.WriteInteger(s, L"FloatBottom", st.floatPos.bottom);
    ini.WriteBool(s, L"StayOnTop", st.stayOnTop);
    ini.WriteInteger(s, L"Dock", st.dock);
    ini.WriteInteger(s, L"PrevDock", st.prevDock);
}

std::wstring DockCaptionSuffix(std::int32_t dock, const std::wstring& docName) {
    if (dock != dcFloating && (dock < dcMainBottom || dock > dcMainRight)) return {};
    std::wstring name = docName;
    CompactBlanks(name, 120, true);
    return name.empty() ? std::wstring() : L" (" + name + L")";
}

} // namespace qv
