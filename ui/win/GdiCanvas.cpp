/*
 * Paints text, shapes and pixmaps on whatever device context SetDC supplied, using the font, brush
 * and pen state held in the canvas at the time of the call. Fonts and converted bitmaps are cached
 * in maps that own them until they are replaced or the canvas is destroyed. Pixmaps pass through
 * one memory DC, made on first use, into which a cached bitmap is selected only for the length of
 * a call.
 */
#include "ui/win/GdiCanvas.h"

#include <vector>

namespace qv {

// Each drawing call takes its bitmap out of the memory DC again, so none is still selected here.
// FDC belongs to whoever set it and is not deleted; as text calls leave their font selected in it,
// it should be let go of before the canvas is destroyed.
TGdiCanvas::~TGdiCanvas() {
    for (auto& f : FFonts) ::DeleteObject(f.second);
    for (auto& p : FPictures) ::DeleteObject(p.second.bmp);
    for (auto& p : FMasked) ::DeleteObject(p.second.pic.bmp);
    if (FMemDC) ::DeleteDC(FMemDC);
}

namespace {

// With a transparent colour (masked), its pixels are made fully transparent and the others opaque,
// premultiplied: blended in one call the picture leaves those pixels alone and copies the rest
// exactly, as a transparent blit does, without the masks such a blit makes on every call.
HBITMAP PixmapToBitmap(const TPixmap& b, bool masked, TColor transp) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = b.width;
    bi.bmiHeader.biHeight = -b.height; // top-down rows, as the pixmap holds them
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP h = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!h || !bits) return h;
    auto* out = static_cast<std::uint32_t*>(bits);
    // Unmasked bitmaps keep 0 in the top byte, which is harmless because they are drawn without
    // per-pixel alpha.
    const std::uint32_t opaque = masked ? 0xFF000000u : 0;
    // Rows of 32-bit pixels need no padding, so one flat index serves both the pixmap and the DIB.
    for (std::size_t i = 0; i < b.px.size(); ++i) {
        const TColor c = b.px[i]; // 0x00BBGGRR to the DIB's 0x00RRGGBB
        // Swaps red and blue: 0x00112233 becomes 0x00332211, or 0xFF332211 when masked. An alpha
        // of 255 or 0 makes premultiplying trivial: the colour stays as it is or is all zero.
        out[i] = masked && c == transp ? 0 : opaque | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    return h;
}
} // namespace

HBITMAP PixmapToBitmap(const TPixmap& b) { return PixmapToBitmap(b, false, 0); }

// The cache key is the pixmap's address, so version and size must match too before an entry is
// reused. The returned bitmap stays the cache's property and is deleted when the same pixmap is
// drawn after a change.
HBITMAP TGdiCanvas::Picture(const TPixmap& b) {
    auto it = FPictures.find(&b);
    if (it != FPictures.end() && it->second.version == b.version && it->second.w == b.width && it->second.h == b.height)
        return it->second.bmp;
    if (it != FPictures.end()) ::DeleteObject(it->second.bmp);
    HBITMAP h = PixmapToBitmap(b);
    FPictures[&b] = {b.version, h, b.width, b.height};
    return h;
}

HFONT TGdiCanvas::Font() {
    // Cells paint one after another in the same font: the last one made is kept by its state,
    // so only a change of face, size or style looks a font up.
    if (FLastFont && FLastFontSize == fontSize && FLastFontBold == fontBold && FLastFontUnderline == fontUnderline &&
        FLastFontName == fontName)
        return FLastFont;
    // Bold 8 point Tahoma, for example, gets the key "Tahoma|8b".
    const std::wstring key =
        fontName + L"|" + std::to_wstring(fontSize) + (fontBold ? L"b" : L"") + (fontUnderline ? L"u" : L"");
    auto it = FFonts.find(key);
    HFONT f = nullptr;
    if (it != FFonts.end()) {
        f = it->second;
    } else {
        LOGFONTW lf{};
        HDC screen = ::GetDC(nullptr);
        // Points to pixels: 8 points at 96 dpi give 10.67, rounded to 11. The minus sign asks for
        // character height rather than cell height.
        lf.lfHeight = -::MulDiv(fontSize, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
        ::ReleaseDC(nullptr, screen);
        lf.lfWeight = fontBold ? FW_BOLD : FW_NORMAL;
        lf.lfUnderline = fontUnderline;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = CLEARTYPE_QUALITY;
        // Cuts a longer name to 31 characters and the terminating null, the room lfFaceName has.
        lstrcpynW(lf.lfFaceName, fontName.c_str(), LF_FACESIZE);
        f = ::CreateFontIndirectW(&lf);
        FFonts[key] = f;
    }
    // The handle and the four state fields must change together, or the shortcut at the top would
    // return a font that does not fit the state.
    FLastFont = f;
    FLastFontName = fontName;
    FLastFontSize = fontSize;
    FLastFontBold = fontBold;
    FLastFontUnderline = fontUnderline;
    return f;
}

void TGdiCanvas::UseFont() {
    // Selecting a font realizes it anew on every call; the one the DC holds already stays.
    HFONT f = Font();
    if (::GetCurrentObject(FDC, OBJ_FONT) != f) ::SelectObject(FDC, f);
}

// Transparent mode keeps the background colour left by FillRect from showing behind the text.
void TGdiCanvas::Prepare() {
    UseFont();
    ::SetTextColor(FDC, fontColor);
    ::SetBkMode(FDC, TRANSPARENT);
}

// An empty text with ETO_OPAQUE fills the rectangle with the background colour, so no brush has to
// be made and deleted.
void TGdiCanvas::FillRect(const TRect& r) {
    if (brushClear) return;
    ::SetBkColor(FDC, brushColor);
    const RECT rc{r.left, r.top, r.right, r.bottom};
    ::ExtTextOutW(FDC, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

void TGdiCanvas::TextOut(int x, int y, const std::wstring& t, const TRect* clip) {
    Prepare();
    RECT rc{};
    if (clip) rc = {clip->left, clip->top, clip->right, clip->bottom};
    ::ExtTextOutW(FDC, x, y, clip ? ETO_CLIPPED : 0, clip ? &rc : nullptr, t.c_str(), static_cast<UINT>(t.size()),
                  nullptr);
}

void TGdiCanvas::DrawText(TRect& r, const std::wstring& t, std::uint32_t flags) {
    Prepare();
    RECT rc{r.left, r.top, r.right, r.bottom};
    ::DrawTextW(FDC, t.c_str(), static_cast<int>(t.size()), &rc, flags);
    // With DT_CALCRECT nothing is drawn; the measured rectangle is the result. Otherwise r is left
    // as it was.
    if (flags & DT_CALCRECT) r = {rc.left, rc.top, rc.right, rc.bottom};
}

TPoint TGdiCanvas::TextExtent(const std::wstring& t) {
    UseFont();
    SIZE s{};
    ::GetTextExtentPoint32W(FDC, t.c_str(), static_cast<int>(t.size()), &s);
    return {s.cx, s.cy};
}

void TGdiCanvas::Draw(int x, int y, const TPixmap& b) {
    if (b.Empty()) return;
    if (b.transparent)
        DrawTransparent(x, y, b, b.TransparentColor());
    else
        Blt(x, y, b.width, b.height, b);
}

namespace {
// Takes the member by reference so that the DC made on first use is kept for later calls.
HDC MemDC(HDC& mem) {
    if (!mem) mem = ::CreateCompatibleDC(nullptr);
    return mem;
}
} // namespace

// Keeps its bitmaps apart from Picture's, as their pixels carry alpha. There is one entry per
// pixmap, so drawing the same pixmap with a different transparent colour converts it again.
void TGdiCanvas::DrawTransparent(int x, int y, const TPixmap& b, TColor transp) {
    if (b.Empty()) return;
    auto it = FMasked.find(&b);
    if (it == FMasked.end() || it->second.pic.version != b.version || it->second.pic.w != b.width ||
        it->second.pic.h != b.height || it->second.transp != transp) {
        if (it != FMasked.end()) ::DeleteObject(it->second.pic.bmp);
        FMasked[&b] = {{b.version, PixmapToBitmap(b, true, transp), b.width, b.height}, transp};
        it = FMasked.find(&b);
    }
    HDC mem = MemDC(FMemDC);
    HGDIOBJ old = ::SelectObject(mem, it->second.pic.bmp);
    // The constant opacity of 255 leaves the decision to each pixel's alpha.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(FDC, x, y, b.width, b.height, mem, 0, 0, b.width, b.height, bf);
    ::SelectObject(mem, old);
}

// w and h are the size of the area copied from the picture's top left corner; nothing is
// stretched.
void TGdiCanvas::Blt(int x, int y, int w, int h, const TPixmap& b) {
    if (b.Empty()) return;
    HDC mem = MemDC(FMemDC);
    HGDIOBJ old = ::SelectObject(mem, Picture(b));
    ::BitBlt(FDC, x, y, w, h, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
}

void TGdiCanvas::AlphaBlend(int x, int y, const TPixmap& b, int alpha) {
    if (b.Empty()) return;
    HDC mem = MemDC(FMemDC);
    HGDIOBJ old = ::SelectObject(mem, Picture(b));
    // Source over, no flags, constant opacity, no per-pixel alpha: the one blend of the panes.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(alpha & 0xFF), 0};
    ::GdiAlphaBlend(FDC, x, y, b.width, b.height, mem, 0, 0, b.width, b.height, bf);
    ::SelectObject(mem, old);
}

void TGdiCanvas::Polyline(const std::vector<TPoint>& pts) {
    if (pts.empty()) return;
    HPEN pen = ::CreatePen(PS_SOLID, 1, penColor);
    HGDIOBJ old = ::SelectObject(FDC, pen);
    // Copied into GDI's own POINT type, as the call needs one contiguous array of it.
    std::vector<POINT> p(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) p[i] = {pts[i].x, pts[i].y};
    ::Polyline(FDC, p.data(), static_cast<int>(p.size()));
    ::SelectObject(FDC, old);
    ::DeleteObject(pen);
}

void TGdiCanvas::RoundRect(const TRect& r, int ew, int eh) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, penColor);
    // A null brush leaves the inside untouched. It is a stock object, hence the test before the
    // brush is deleted at the end.
    HBRUSH brush = brushClear ? static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)) : ::CreateSolidBrush(brushColor);
    HGDIOBJ op = ::SelectObject(FDC, pen), ob = ::SelectObject(FDC, brush);
    ::RoundRect(FDC, r.left, r.top, r.right, r.bottom, ew, eh);
    ::SelectObject(FDC, op);
    ::SelectObject(FDC, ob);
    ::DeleteObject(pen);
    if (!brushClear) ::DeleteObject(brush);
}

} // namespace qv
