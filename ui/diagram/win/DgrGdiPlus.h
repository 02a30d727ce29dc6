// The diagram canvas over GDI+: paths, pens with alpha and dash patterns, solid and the fourteen
// gradient brushes, text through fonts resolved as GDI resolves them (so substituted faces draw),
// pictures with their transparent colour, under GDI+'s world transform. Also the text measurer
// the process's diagrams use once InstallDiagramWin32 ran, and the picture reader over GDI+.
#pragma once
#include <windows.h>

#include <memory>

#include "ui/diagram/DgrCanvas.h"

namespace Gdiplus {
class Graphics;
class Image;
} // namespace Gdiplus

namespace qv {

// Starts GDI+ once for the process.
void EnsureGdiPlus();

class TDgrGdiPlusCanvas : public TDgrCanvas {
public:
    // Paints on dc (a window's, a memory bitmap's or a metafile's); the caller keeps dc.
    explicit TDgrGdiPlusCanvas(HDC dc, int textRendering = 5);
    // Paints into a GDI+ picture (a bitmap over a DIB section's bits draws there directly).
    explicit TDgrGdiPlusCanvas(Gdiplus::Image* image, int textRendering = 5);
    ~TDgrGdiPlusCanvas() override;
    TDgrGdiPlusCanvas(const TDgrGdiPlusCanvas&) = delete;
    TDgrGdiPlusCanvas& operator=(const TDgrGdiPlusCanvas&) = delete;

    void Save() override;
    void Restore() override;
    void Translate(double dx, double dy) override;
    void Scale(double s) override;
    void Rotate(double degrees, TDPoint centre) override;
    void IntersectClip(const TDRect& r) override;
    double DeviceScale() const override { return FPlace.scale; }
    void FillPath(const TDgrPath& path, const TDgrBrush& brush) override;
    void StrokePath(const TDgrPath& path, const TDgrPen& pen) override;
    void DrawTextRect(const std::wstring& text, const TDRect& layout, const TDgrFontSpec& font, TColor color,
                      const TDgrTextFormat& format) override;
    void DrawPixmap(const TPixmap& bmp, const TDRect& dest, int alpha = 255) override;
    double TextWidth(const std::wstring& text, const TDgrFontSpec& font) override;
    double TextHeight(const std::wstring& text, const TDgrFontSpec& font, double layoutWidth, bool wrap) override;

    Gdiplus::Graphics& Graphics() { return *FGraphics; }

    // Below these sizes on the device, text is drawn as pale bars and a picture as its mean
    // colour: unreadable either way, and glyphs and pictures are what a zoomed-out diagram's
    // paint spends its time on.
    static constexpr double kSmallestTextPx = 6, kSmallestPicturePx = 6;
    // Set, a line of text where nothing rotates or clips is drawn by GDI: GDI+'s glyphs take
    // most of the time of a picture of thousands of blocks under Wine. Pictures set it; a
    // window's paint keeps GDI+'s text.
    bool GdiText = false;

private:
    void GreekText(const std::wstring& text, const TDRect& layout, const TDgrFontSpec& font, TColor color,
                   const TDgrTextFormat& format);
    bool FillByGdi(const TDgrPath& path, const TDgrBrush& brush);
    bool TextByGdi(const std::wstring& text, const TDRect& layout, const TDgrFontSpec& font, TColor color,
                   const TDgrTextFormat& format);
    bool DrawPixmapByGdi(const TPixmap& bmp, const TDRect& dest, int alpha);
    HDC FDC;
    HDC FPictureDC = nullptr; // pictures are selected into it for GDI
    std::unique_ptr<Gdiplus::Graphics> FGraphics;
    std::vector<unsigned> FStates;
    // The transform as far as the canvas keeps it: device = unit * scale + (dx, dy) while plain
    // (no rotation, no mirror), and whether a clip was set.
    struct TPlace {
        double scale = 1, dx = 0, dy = 0;
        bool plain = true, clipped = false;
    } FPlace;
    std::vector<TPlace> FPlaces;
};

// The diagrams' text measurer through GDI+ on the screen, and the picture reader through
// GDI+'s decoders; for every process that shows diagrams.
void InstallDiagramWin32();

// A system colour resolved; a plain colour as it is ($00BBGGRR).
COLORREF DgrColorRef(TColor c);

} // namespace qv
