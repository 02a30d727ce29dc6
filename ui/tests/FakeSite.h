// A pane site without a window: canvases that record what is drawn (text 6 pixels a
// character, 14 high), a clock of fired timers, and the notify window's answer.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ui/Pan.h"
#include "ui/PanMenu.h"

namespace qv {

// One recorded canvas call. kind names the call and r is its rectangle, while color depends on the
// kind: the brush for a fill, the font colour for text, the pen for lines and round outlines, and
// the alpha value for a blend.
struct TDrawOp {
    std::string kind;
    TRect r{0, 0, 0, 0};
    std::wstring text;
    TColor color = 0;
    TPixmap pic; // the picture a blt or blend drew
};

// Operations are appended in call order and stay until the test clears ops, so a test that looks
// at one paint alone empties the vector first.
class TRecordCanvas : public TPaintCanvas {
public:
    std::vector<TDrawOp> ops;
    void FillRect(const TRect& r) override { ops.push_back({"fill", r, L"", brushColor}); }
    // The clip rectangle is ignored, so the recorded rectangle spans the whole text: three
    // characters at 10, 5 give 10, 5, 28, 19.
    void TextOut(int x, int y, const std::wstring& t, const TRect*) override {
        ops.push_back({"text", {x, y, x + int(t.size()) * 6, y + 14}, t, fontColor});
    }
    // Measuring records nothing and only pulls r.right in to the text's width, leaving the bottom
    // alone: 10 characters in 200 pixels shrink it to 60. Real drawing records the rectangle as
    // passed, not the text's extent.
    void DrawText(TRect& r, const std::wstring& t, std::uint32_t flags) override {
        if (flags & dtCalcRect) {
            r.right = std::min(r.right, r.left + int(t.size()) * 6);
            return;
        }
        ops.push_back({"draw", r, t, fontColor});
    }
    TPoint TextExtent(const std::wstring& t) override { return {int(t.size()) * 6, 14}; }
    void Draw(int x, int y, const TPixmap& b) override {
        ops.push_back({"bmp", {x, y, x + b.width, y + b.height}, L"", 0});
    }
    void DrawTransparent(int x, int y, const TPixmap& b, TColor) override {
        ops.push_back({"bmpT", {x, y, x + b.width, y + b.height}, L"", 0});
    }
    void Blt(int x, int y, int w, int h, const TPixmap& b) override {
        ops.push_back({"blt", {x, y, x + w, y + h}, L"", 0, b});
    }
    void AlphaBlend(int x, int y, const TPixmap& b, int alpha) override {
        ops.push_back({"blend", {x, y, x + b.width, y + b.height}, L"", TColor(alpha), b});
    }
    // Only the two end points are kept, so a closed outline is recorded as a single point. The
    // list must have at least one point, since front and back of an empty vector are undefined.
    void Polyline(const std::vector<TPoint>& p) override {
        ops.push_back({"line", {p.front().x, p.front().y, p.back().x, p.back().y}, L"", penColor});
    }
    void RoundRect(const TRect& r, int, int) override { ops.push_back({"round", r, L"", penColor}); }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& o : ops) n += o.kind == kind;
        return n;
    }
};

class TFakeSite : public TPanSite {
public:
    TRect bounds{0, 0, 200, 200};
    TRecordCanvas canvas[3];
    bool visible = false, focus = false;
    int presents = 0, invalidates = 0;
    // Nothing fires by itself: a test reads the period here and calls OnTimer itself. Setting a
    // running timer again replaces its period, killing it removes the entry.
    std::map<std::uint32_t, std::uint32_t> timers; // id -> ms
    bool captured = false;
    TPanCursor cursor = pcArrow, screenCursor = pcArrow;
    TPoint cursorPos{0, 0};
    int popupAnswer = 0, popupShown = 0;
    TPoint popupAt{0, 0};
    std::vector<std::uintptr_t> posted;
    std::intptr_t notifyAnswer = 0;
    std::map<std::uintptr_t, bool> ctrlShown;
    std::vector<std::uintptr_t> ctrlFreed;
    std::uintptr_t frontCtrl = 0;
    std::map<std::uintptr_t, TPan*> ctrlPans;

    int Width() const override { return bounds.right - bounds.left; }
    int Height() const override { return bounds.bottom - bounds.top; }
    // which runs from -1 to 1 and maps to canvas[0] to canvas[2], so what goes to Canvas(0) is
    // found in canvas[1].
    TPaintCanvas& Canvas(int which) override { return canvas[which + 1]; }
    void GrowBitmaps() override {}
    void CopyPicture() override {}
    void Present() override { ++presents; }
    void Invalidate() override { ++invalidates; }
    bool HasFocus() const override { return focus; }
    void TakeFocus() override { focus = true; }
    void BringToFront() override {}
    bool IsVisible() const override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    TRect Bounds() const override { return bounds; }
    void SetBounds(int x, int y, int w, int h) override { bounds = {x, y, x + w, y + h}; }
    void SetTimer(std::uint32_t id, std::uint32_t ms) override { timers[id] = ms; }
    void KillTimer(std::uint32_t id) override { timers.erase(id); }
    void Capture(bool v) override { captured = v; }
    void SetCursor(TPanCursor c) override { cursor = c; }
    void SetScreenCursor(TPanCursor c) override { screenCursor = c; }
    TPoint CursorPos() const override { return cursorPos; }
    // Answers at once with the prepared choice instead of waiting for a user. The count and the
    // point let a test check that the menu came up, and where.
    int TrackPopup(TPanMenu&, TPoint pt) override {
        ++popupShown;
        popupAt = pt;
        return popupAnswer;
    }
    void PostNotify(std::uintptr_t, std::uintptr_t wp, std::intptr_t) override { posted.push_back(wp); }
    // Every notification gets the same answer, whatever its code, so a test sets notifyAnswer
    // before the action that asks.
    std::intptr_t SendNotify(std::uintptr_t, std::uintptr_t, std::intptr_t, std::uint32_t) override {
        return notifyAnswer;
    }
    void CtrlShow(std::uintptr_t c, bool v) override { ctrlShown[c] = v; }
    void CtrlFront(std::uintptr_t c) override { frontCtrl = c; }
    void CtrlFree(std::uintptr_t c) override { ctrlFreed.push_back(c); }
    TPan* CtrlPan(std::uintptr_t c) override {
        // Looked up with find, so asking for an unknown control gives null without adding an entry
        // to the map.
        auto it = ctrlPans.find(c);
        return it == ctrlPans.end() ? nullptr : it->second;
    }
};

// Builds the event for one message. btn holds the buttons down during it, so a drag's moves must
// pass mkLButton while a plain move leaves it 0; the fields not set here keep TMouseData's
// defaults.
inline TMouseData Mouse(std::uint32_t msg, int x, int y, std::uintptr_t btn = 0) {
    TMouseData md;
    md.msg = msg;
    md.btn = btn;
    md.xy = {x, y};
    return md;
}

} // namespace qv
