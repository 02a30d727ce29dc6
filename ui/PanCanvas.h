// What a painted pane draws with: colours, small pixel pictures and the canvas interface the
// nodes paint on. Portable: the Win32 half (ui/win/GdiCanvas) draws through GDI, tests record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MySysUtilsEx.h"
#include "foundation/SysColors.h"

namespace qv {

// Text format flags, the values of the Windows DrawText flags so they pass through unchanged.
enum : std::uint32_t {
    dtCenter = 0x1,
    dtRight = 0x2,
    dtVCenter = 0x4,
    dtWordBreak = 0x10,
    dtSingleLine = 0x20,
    dtExpandTabs = 0x40,
    dtCalcRect = 0x400,
    dtNoPrefix = 0x800,
    dtEndEllipsis = 0x8000,
};

// A picture held as pixels (one TColor per pixel, rows top-down). `transparent` draws it
// leaving out the pixels of its bottom-left pixel's colour, as transparent bitmaps do.
struct TPixmap {
    std::int32_t width = 0, height = 0;
    std::vector<TColor> px;
    bool transparent = false;
    std::uint32_t version = 0; // bumped on every change, so cached device bitmaps follow

    TPixmap() = default;
    TPixmap(int w, int h, TColor fill) : width(w), height(h), px(std::size_t(w) * h, fill) {}
    bool Empty() const { return width <= 0 || height <= 0; }
    TColor Pixel(int x, int y) const { return px[std::size_t(y) * width + x]; }
    void SetPixel(int x, int y, TColor c) {
        if (x >= 0 && y >= 0 && x < width && y < height) px[std::size_t(y) * width + x] = c;
    }
    void Fill(int x, int y, int w, int h, TColor c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) SetPixel(i, j, c);
    }
    TColor TransparentColor() const { return Empty() ? 0x1FFFFFFF : Pixel(0, height - 1); }
};

// The drawing operations nodes use. State (brush, pen, font) lives in the canvas like a GDI
// device context; each call draws with the state in force.
class TPaintCanvas {
public:
    virtual ~TPaintCanvas() = default;
    TColor brushColor = clWhite;
    bool brushClear = false; // text and rectangles leave the background alone
    TColor penColor = clBlack;
    TColor fontColor = clBlack;
    std::wstring fontName = L"Arial";
    int fontSize = 8; // points
    bool fontBold = false;
    bool fontUnderline = false;

    virtual void FillRect(const TRect& r) = 0; // with brushColor
    // The text at (x, y); with clip, clipped to it. No background is drawn.
    virtual void TextOut(int x, int y, const std::wstring& text, const TRect* clip = nullptr) = 0;
    // Windows DrawText: draws into r, or with dtCalcRect only measures, changing r.
    virtual void DrawText(TRect& r, const std::wstring& text, std::uint32_t flags) = 0;
    virtual TPoint TextExtent(const std::wstring& text) = 0;
    // The picture at (x, y); transparent pictures leave out their transparent colour.
    virtual void Draw(int x, int y, const TPixmap& bmp) = 0;
    // The whole picture leaving out pixels of colour transp.
    virtual void DrawTransparent(int x, int y, const TPixmap& bmp, TColor transp) = 0;
    // A w x h block from the picture's top-left corner, copied as it is.
    virtual void Blt(int x, int y, int w, int h, const TPixmap& bmp) = 0;
    // The picture at its own size with a constant opacity 0..255 (source over).
    virtual void AlphaBlend(int x, int y, const TPixmap& bmp, int alpha) = 0;
    virtual void Polyline(const std::vector<TPoint>& pts) = 0; // with penColor
    void Line(int x1, int y1, int x2, int y2) { Polyline({{x1, y1}, {x2, y2}}); }
    virtual void RoundRect(const TRect& r, int ew, int eh) = 0; // pen outline, brush inside unless brushClear
};

} // namespace qv
