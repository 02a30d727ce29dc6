// The pane canvas on a GDI device context: fonts made on demand from the canvas state, looked
// up only when it changes; pictures turned into device-independent bitmaps once per change and
// kept (transparent ones with their transparent colour masked, drawn in one blend).
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "ui/PanCanvas.h"

namespace qv {

class TGdiCanvas : public TPaintCanvas {
public:
    TGdiCanvas() = default;
    ~TGdiCanvas() override;
    TGdiCanvas(const TGdiCanvas&) = delete;
    TGdiCanvas& operator=(const TGdiCanvas&) = delete;

    void SetDC(HDC dc) { FDC = dc; }
    HDC DC() const { return FDC; }
    void FillRect(const TRect& r) override;
    void TextOut(int x, int y, const std::wstring& text, const TRect* clip) override;
    void DrawText(TRect& r, const std::wstring& text, std::uint32_t flags) override;
    TPoint TextExtent(const std::wstring& text) override;
    void Draw(int x, int y, const TPixmap& bmp) override;
    void DrawTransparent(int x, int y, const TPixmap& bmp, TColor transp) override;
    void Blt(int x, int y, int w, int h, const TPixmap& bmp) override;
    void AlphaBlend(int x, int y, const TPixmap& bmp, int alpha) override;
    void Polyline(const std::vector<TPoint>& pts) override;
    void RoundRect(const TRect& r, int ew, int eh) override;

private:
    HFONT Font();
    void UseFont();
    void Prepare();
    HBITMAP Picture(const TPixmap& bmp);
    HDC FDC = nullptr;
    HDC FMemDC = nullptr;
    std::map<std::wstring, HFONT> FFonts;
    HFONT FLastFont = nullptr; // the font of the state below, one of FFonts
    std::wstring FLastFontName;
    int FLastFontSize = 0;
    bool FLastFontBold = false, FLastFontUnderline = false;
    struct Cached {
        std::uint32_t version;
        HBITMAP bmp;
        int w, h;
    };
    std::map<const TPixmap*, Cached> FPictures;
    struct Masked {
        Cached pic;
        TColor transp;
    };
    std::map<const TPixmap*, Masked> FMasked; // pictures with their transparent colour masked
};

// A DIB section holding the picture's pixels (owned by the caller).
HBITMAP PixmapToBitmap(const TPixmap& bmp);

} // namespace qv
