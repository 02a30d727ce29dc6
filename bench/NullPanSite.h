// A pane site and canvas for benchmarks: text 7 pixels a character and 14 high, drawing that
// costs nothing but the call, so a paint measures the pane's own work.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Pan.h"

namespace qv {

// Text 7 pixels a character, 14 high; drawing costs nothing but the call.
class TNullCanvas : public TPaintCanvas {
public:
    // Running count of the drawing calls; nothing here resets it, and measuring text does not add
    // to it.
    long ops = 0;
    void FillRect(const TRect&) override { ++ops; }
    void TextOut(int, int, const std::wstring&, const TRect*) override { ++ops; }
    // Empty text is not counted, and the rectangle comes back unchanged although it is passed by
    // reference.
    void DrawText(TRect&, const std::wstring& t, std::uint32_t) override { ops += long(t.size() > 0); }
    // L"order" measures 35 by 14; empty text is 0 wide but still 14 high.
    TPoint TextExtent(const std::wstring& t) override { return {int(t.size()) * 7, 14}; }
    void Draw(int, int, const TPixmap&) override { ++ops; }
    void DrawTransparent(int, int, const TPixmap&, TColor) override { ++ops; }
    void Blt(int, int, int, int, const TPixmap&) override { ++ops; }
    void AlphaBlend(int, int, const TPixmap&, int) override { ++ops; }
    void Polyline(const std::vector<TPoint>&) override { ++ops; }
    void RoundRect(const TRect&, int, int) override { ++ops; }
};

// Keeps only bounds, visibility and canvases; the rest answers as if no user were there: timers
// never fire, focus is never held and a popup menu returns 0.
class TNullSite : public TPanSite {
public:
    TRect b{0, 0, 260, 214};
    TNullCanvas cv[3];
    bool vis = false;
    int Width() const override { return b.right - b.left; }
    int Height() const override { return b.bottom - b.top; }
    // which must lie between -1 and 1, as it selects cv[0] to cv[2] without a range check.
    TPaintCanvas& Canvas(int which) override { return cv[which + 1]; }
    void GrowBitmaps() override {}
    void CopyPicture() override {}
    void Present() override {}
    void Invalidate() override {}
    bool HasFocus() const override { return false; }
    void TakeFocus() override {}
    void BringToFront() override {}
    bool IsVisible() const override { return vis; }
    void SetVisible(bool v) override { vis = v; }
    TRect Bounds() const override { return b; }
    // Takes a size but stores edges: (0, 18, 260, 214) becomes {0, 18, 260, 232}, from which
    // Height again gives 214.
    void SetBounds(int x, int y, int w, int h) override { b = {x, y, x + w, y + h}; }
    void SetTimer(std::uint32_t, std::uint32_t) override {}
    void KillTimer(std::uint32_t) override {}
    void Capture(bool) override {}
    void SetCursor(TPanCursor) override {}
    void SetScreenCursor(TPanCursor) override {}
    // A point outside the initial bounds, so the cursor does not start over the pane.
    TPoint CursorPos() const override { return {-1, -1}; }
    int TrackPopup(TPanMenu&, TPoint) override { return 0; }
    void PostNotify(std::uintptr_t, std::uintptr_t, std::intptr_t) override {}
    std::intptr_t SendNotify(std::uintptr_t, std::uintptr_t, std::intptr_t, std::uint32_t) override { return 0; }
};

} // namespace qv
