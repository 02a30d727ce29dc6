/*
 * Draws a diagram's shapes, text and pictures on Windows through GDI+, with GDI taking over simple
 * cases where it is faster, and also measures text and decodes pictures. InstallDiagramWin32 hands
 * the measurer and the reader to the rest of the program. The canvas tracks scale and offset
 * beside GDI+'s own transform; filling, text and pictures consult that record to choose a route,
 * and a GDI helper that returns false leaves the work to GDI+. Fonts, converted bitmaps and mean
 * colours sit in process-wide maps without locks, so painting and measuring belong on one thread.
 */
#include "ui/diagram/win/DgrGdiPlus.h"

#include <objidl.h> // IStream and PROPID, which the GDI+ headers take as given

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <gdiplus.h>

#include "ui/diagram/DgrPictures.h"

namespace qv {

// The static's initialiser runs on the first call only, so this may be called from anywhere and as
// often as needed. GDI+ objects must not be made before it. GDI+ is not shut down here, since the
// fonts and bitmaps kept in the maps last as long as the process.
void EnsureGdiPlus() {
    static const ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput in;
        Gdiplus::GdiplusStartup(&t, &in, nullptr);
        return t;
    }();
    (void)token;
}

COLORREF DgrColorRef(TColor c) {
    // A colour whose top byte marks it as a system colour carries the index for GetSysColor in its
    // low byte, and is looked up anew each time, so it follows the user's theme. Other colours
    // already have COLORREF's byte order, with red lowest.
    if ((c & 0xFF000000) == std::uint32_t(clSystemColor)) return ::GetSysColor(c & 0xFF);
    return COLORREF(c & 0xFFFFFF);
}

namespace {

Gdiplus::Color Argb(TColor c, int alpha = 255) {
    const COLORREF rgb = DgrColorRef(c);
    // Alpha is clamped before the cast because a BYTE would wrap: 300 would become 44.
    return Gdiplus::Color(BYTE(std::clamp(alpha, 0, 255)), GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

Gdiplus::PointF P(TDPoint p) { return Gdiplus::PointF(Gdiplus::REAL(p.x), Gdiplus::REAL(p.y)); }
Gdiplus::RectF R(const TDRect& r) {
    return Gdiplus::RectF(Gdiplus::REAL(r.left), Gdiplus::REAL(r.top), Gdiplus::REAL(r.Width()),
                          Gdiplus::REAL(r.Height()));
}

// The source elements hold only where a segment ends, while GDI+ wants both ends, so cur carries
// the end of the last one along. open tells whether the figure has had a segment since the last
// move or close.
void BuildPath(const TDgrPath& src, Gdiplus::GraphicsPath& path) {
    TDPoint cur{};
    bool open = false;
    for (const TDgrPath::TElem& e : src.Elems()) {
        switch (e.kind) {
            case TDgrPath::pkMove:
                // Without a new figure GDI+ would join the next segment to the end of the previous
                // one by a line.
                path.StartFigure();
                cur = e.p[0];
                open = false;
                break;
            case TDgrPath::pkLine:
                path.AddLine(P(cur), P(e.p[0]));
                cur = e.p[0];
                open = true;
                break;
            case TDgrPath::pkBezier:
                path.AddBezier(P(cur), P(e.p[0]), P(e.p[1]), P(e.p[2]));
                cur = e.p[2];
                open = true;
                break;
            case TDgrPath::pkArc: {
                const Gdiplus::RectF r = R(e.arcRect);
                // An arc without area adds nothing, yet the current point below still moves on, so
                // the next segment starts in the right place.
                if (r.Width > 0 && r.Height > 0) path.AddArc(r, Gdiplus::REAL(e.start), Gdiplus::REAL(e.sweep));
                // Angles are in degrees and run clockwise, as y grows downwards. In a rectangle of
                // 100 by 50 at 0,0, a start of 0 and a sweep of 90 end at the bottom centre,
                // 50,50.
                const double a = (e.start + e.sweep) * 3.14159265358979323846 / 180;
                cur = {e.arcRect.Center().x + e.arcRect.Width() / 2 * std::cos(a),
                       e.arcRect.Center().y + e.arcRect.Height() / 2 * std::sin(a)};
                open = true;
                break;
            }
            case TDgrPath::pkClose:
                // A close straight after a move or another close has nothing to close and is
                // passed over.
                if (open) path.CloseFigure();
                open = false;
                break;
        }
    }
}

Gdiplus::DashStyle Dash(TPenStyle s) {
    switch (s) {
        case psDash:
            return Gdiplus::DashStyleDash;
        case psDot:
            return Gdiplus::DashStyleDot;
        case psDashDot:
            return Gdiplus::DashStyleDashDot;
        case psDashDotDot:
            return Gdiplus::DashStyleDashDotDot;
        // The clear style does not get this far, as StrokePath returns before it asks for a dash.
        default:
            return Gdiplus::DashStyleSolid;
    }
}

// A font as GDI resolves the face (a substituted face draws as what it stands for).
std::unique_ptr<Gdiplus::Font> MakeFont(const TDgrFontSpec& f) {
    LOGFONTW lf{};
    // A negative height asks GDI for the size of the characters, a positive one for that of the
    // whole cell. Both signs end up negative here: 12 and -12 give the same font.
    lf.lfHeight = f.FHeight < 0 ? f.FHeight : -f.FHeight;
    lf.lfWeight = f.FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = f.FStyle.Contains(fsItalic);
    lf.lfUnderline = f.FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = f.FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    // The structure was zeroed, so copying at most LF_FACESIZE - 1 characters leaves the closing
    // null in place; a longer name is cut.
    wcsncpy(lf.lfFaceName, f.FName.c_str(), LF_FACESIZE - 1);
    HDC screen = ::GetDC(nullptr);
    auto font = std::make_unique<Gdiplus::Font>(screen, &lf);
    ::ReleaseDC(nullptr, screen);
    // GDI+ takes only some of the fonts GDI knows and refuses bitmap fonts, for instance. The
    // generic sans serif at the same pixel size then stands in, so the caller gets a font to draw
    // with.
    if (font->GetLastStatus() != Gdiplus::Ok) {
        int style = 0;
        if (f.FStyle.Contains(fsBold)) style |= Gdiplus::FontStyleBold;
        if (f.FStyle.Contains(fsItalic)) style |= Gdiplus::FontStyleItalic;
        font = std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), Gdiplus::REAL(f.PixelSize()),
                                               style, Gdiplus::UnitPixel);
    }
    return font;
}

// Fonts live as long as the process: painting asks for the same few again and again.
Gdiplus::Font& FontOf(const TDgrFontSpec& f) {
    // Nothing is erased from this map and its nodes do not move, so the reference returned stays
    // good.
    static std::map<std::tuple<std::wstring, int, std::uint64_t>, std::unique_ptr<Gdiplus::Font>> fonts;
    auto key = std::make_tuple(f.FName, f.FHeight, f.FStyle.Bits());
    auto it = fonts.find(key);
    if (it == fonts.end()) it = fonts.emplace(key, MakeFont(f)).first;
    return *it->second;
}

// Typographic: no padding around the text, so it draws as wide as it measures.
void SetFormat(Gdiplus::StringFormat& sf, const TDgrTextFormat& f) {
    sf.SetAlignment(f.align == taCenter         ? Gdiplus::StringAlignmentCenter
                    : f.align == taRightJustify ? Gdiplus::StringAlignmentFar
                                                : Gdiplus::StringAlignmentNear);
    sf.SetLineAlignment(f.valign == tvaCenter   ? Gdiplus::StringAlignmentCenter
                        : f.valign == tvaBottom ? Gdiplus::StringAlignmentFar
                                                : Gdiplus::StringAlignmentNear);
    // The flags are added to those the typographic format already has; setting them afresh would
    // lose its own. Trailing spaces count here as they do in Measure, so drawn and measured widths
    // agree.
    INT flags = sf.GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;
    if (!f.wrap) flags |= Gdiplus::StringFormatFlagsNoWrap;
    sf.SetFormatFlags(flags);
    sf.SetTrimming(f.trimming == dtrChar           ? Gdiplus::StringTrimmingCharacter
                   : f.trimming == dtrEllipsisChar ? Gdiplus::StringTrimmingEllipsisCharacter
                   : f.trimming == dtrEllipsisWord ? Gdiplus::StringTrimmingEllipsisWord
                                                   : Gdiplus::StringTrimmingNone);
}

// A picture as a GDI+ bitmap with its transparent colour clear; kept while the picture is.
Gdiplus::Bitmap& BitmapOf(const TPixmap& p) {
    struct TEntry {
        std::uint32_t version;
        std::unique_ptr<Gdiplus::Bitmap> bmp;
    };
    // The key is the picture's address and size; the version kept with the entry tells whether its
    // pixels have changed since.
    static std::map<std::tuple<const TPixmap*, int, int>, TEntry> cache;
    auto key = std::make_tuple(&p, p.width, p.height);
    auto it = cache.find(key);
    if (it != cache.end() && it->second.version == p.version) return *it->second.bmp;
    // Beyond 512 entries the whole map is dropped. A reference returned earlier may then be dead,
    // so callers use it at once and do not keep it.
    if (cache.size() > 512) cache.clear();
    auto bmp = std::make_unique<Gdiplus::Bitmap>(p.width, p.height, PixelFormat32bppARGB);
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, p.width, p.height);
    if (bmp->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        const TColor transp = p.TransparentColor();
        for (int y = 0; y < p.height; ++y) {
            // Rows are found through Stride, which counts bytes and may include padding; hence the
            // step on a BYTE pointer before the cast.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(data.Scan0) + y * data.Stride);
            for (int x = 0; x < p.width; ++x) {
                const TColor c = p.Pixel(x, y);
                const std::uint32_t a = p.transparent && c == transp ? 0 : 0xFF;
                // TColor has red in its lowest byte and GDI+'s ARGB has blue there, so the two
                // change places while green stays. Opaque red, 0x0000FF, becomes 0xFFFF0000.
                row[x] = (a << 24) | (std::uint32_t(c & 0xFF) << 16) | (std::uint32_t(c & 0xFF00)) |
                         (std::uint32_t(c >> 16) & 0xFF);
            }
        }
        bmp->UnlockBits(&data);
    }
    TEntry& e = cache[key];
    e.version = p.version;
    e.bmp = std::move(bmp);
    return *e.bmp;
}

// A picture as a 32-bit premultiplied device-independent bitmap for GDI's AlphaBlend, its
// transparent colour clear; kept while the picture is (process-wide, as the pictures are).
HBITMAP PremultipliedOf(const TPixmap& p) {
    struct TEntry {
        std::uint32_t version;
        HBITMAP bmp;
    };
    static std::map<std::tuple<const TPixmap*, int, int>, TEntry> cache;
    auto key = std::make_tuple(&p, p.width, p.height);
    auto it = cache.find(key);
    if (it != cache.end() && it->second.version == p.version) return it->second.bmp;
    // The map holds bare handles, so a bitmap is deleted by hand before its entry goes; otherwise
    // each change to a picture would leak a GDI object.
    if (it != cache.end()) {
        ::DeleteObject(it->second.bmp);
        cache.erase(it);
    }
    if (cache.size() > 512) {
        for (auto& [k, e] : cache) ::DeleteObject(e.bmp);
        cache.clear();
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.width;
    // A negative height makes the rows run from top to bottom, so that row y of the picture is row
    // y of the bits.
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A failure is not kept in the map; the caller falls back to GDI+, and the next call tries
    // again.
    if (!bmp || !bits) return nullptr;
    const TColor transp = p.TransparentColor();
    auto* px = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const TColor c = p.Pixel(x, y);
            // Alpha is either 0 or 255, so premultiplying needs no arithmetic: a clear pixel is
            // all zeros and an opaque one keeps its colour. Rows of 32-bit pixels have no padding,
            // so the index is simply y * width + x.
            px[std::size_t(y) * p.width + x] = p.transparent && c == transp
                                                   ? 0
                                                   : 0xFF000000u | (std::uint32_t(c & 0xFF) << 16) |
                                                         std::uint32_t(c & 0xFF00) | ((std::uint32_t(c) >> 16) & 0xFF);
        }
    cache[key] = {p.version, bmp};
    return bmp;
}

// A picture's mean colour over its opaque pixels, with how many there are; kept while the
// picture is.
struct TMeanColour {
    TColor colour = clBlack;
    // False when the picture has no opaque pixel, so that the default black is not taken for a
    // mean.
    bool any = false;
};

TMeanColour MeanOf(const TPixmap& p) {
    static std::map<std::tuple<const TPixmap*, int, int>, std::pair<std::uint32_t, TMeanColour>> cache;
    auto key = std::make_tuple(&p, p.width, p.height);
    auto it = cache.find(key);
    if (it != cache.end() && it->second.first == p.version) return it->second.second;
    if (cache.size() > 512) cache.clear();
    const TColor transp = p.TransparentColor();
    // The sums are 64-bit: at 255 a pixel, 32 bits would overflow at about 17 million pixels.
    std::uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const TColor c = p.Pixel(x, y);
            if (p.transparent && c == transp) continue;
            r += c & 0xFF;
            g += (c >> 8) & 0xFF;
            b += (c >> 16) & 0xFF;
            ++n;
        }
    TMeanColour m;
    // The test on n avoids dividing by zero for a wholly clear picture. Fractions are dropped: one
    // pixel with red 255 and one with 0 give 127.
    if (n) m = {RGBColor(int(r / n), int(g / n), int(b / n)), true};
    cache[key] = {p.version, m};
    return m;
}

// Text measured on the screen through GDI+, as the canvas draws it.
class TGdiPlusMeasure : public TDgrTextMeasure {
public:
    double Width(const std::wstring& text, const TDgrFontSpec& font) override {
        // Without wrapping the width given is only a bound, large enough not to cut or limit
        // ordinary text.
        return Measure(text, font, 100000, false).Width;
    }
    double Height(const std::wstring& text, const TDgrFontSpec& font, double layoutWidth, bool wrap) override {
        return Measure(text, font, layoutWidth, wrap).Height;
    }

private:
    Gdiplus::RectF Measure(const std::wstring& text, const TDgrFontSpec& font, double w, bool wrap) {
        // Text may be measured before any canvas exists, so GDI+ is started here as well.
        EnsureGdiPlus();
        HDC screen = ::GetDC(nullptr);
        Gdiplus::RectF out;
        {
            // The inner block ends the Graphics before the device context it draws on is released.
            Gdiplus::Graphics g(screen);
            // Fitting glyphs to the pixel grid changes their widths, so the hint is set here and
            // not left to the system's default.
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            Gdiplus::StringFormat sf(Gdiplus::StringFormat::GenericTypographic());
            sf.SetFormatFlags(sf.GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces |
                              (wrap ? 0 : Gdiplus::StringFormatFlagsNoWrap));
            const Gdiplus::RectF layout(0, 0, Gdiplus::REAL(w), 100000);
            // If measuring fails the size is empty, so callers get 0 and not a half-filled result.
            if (g.MeasureString(text.c_str(), INT(text.size()), &FontOf(font), layout, &sf, &out) != Gdiplus::Ok)
                out = {};
        }
        ::ReleaseDC(nullptr, screen);
        return out;
    }
};

bool ReadWithGdiPlus(const std::string& bytes, TPixmap& out) {
    EnsureGdiPlus();
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!mem) return false;
    std::memcpy(::GlobalLock(mem), bytes.data(), bytes.size());
    ::GlobalUnlock(mem);
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, which frees it at its last Release. Only when no stream
    // was made must it be freed here.
    if (::CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK) {
        ::GlobalFree(mem);
        return false;
    }
    bool ok = false;
    {
        // GDI+ goes on reading from the stream for as long as the bitmap lives, so this block ends
        // the bitmap before the stream is released.
        Gdiplus::Bitmap bmp(stream);
        if (bmp.GetLastStatus() == Gdiplus::Ok && bmp.GetWidth() > 0 && bmp.GetHeight() > 0) {
            const int w = int(bmp.GetWidth()), h = int(bmp.GetHeight());
            // out is replaced before the pixels are locked, so its content means something only
            // when the function returns true.
            out = TPixmap(w, h, clWhite);
            Gdiplus::BitmapData data;
            Gdiplus::Rect all(0, 0, w, h);
            if (bmp.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
                // Clear pixels become one colour the picture shows as transparent.
                bool anyClear = false;
                for (int y = 0; y < h; ++y) {
                    const auto* row =
                        reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(data.Scan0) + y * data.Stride);
                    for (int x = 0; x < w; ++x) {
                        const std::uint32_t c = row[x];
                        // A pixmap has no partial transparency, so alpha is cut at the middle: 127
                        // becomes clear, and 128 becomes fully opaque with its colour unchanged.
                        if ((c >> 24) < 128) {
                            anyClear = true;
                            out.SetPixel(x, y, RGBColor(0xFF, 0x00, 0xFE));
                        } else {
                            out.SetPixel(x, y, RGBColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
                        }
                    }
                }
                bmp.UnlockBits(&data);
                if (anyClear) {
                    out.transparent = true;
                    // The transparent colour is the bottom-left pixel's: make it the clear one.
                    if (out.Pixel(0, h - 1) != RGBColor(0xFF, 0x00, 0xFE)) out.transparent = false;
                }
                ok = true;
            }
        }
    }
    stream->Release();
    return ok;
}

TGdiPlusMeasure& Measurer() {
    // Static, so the pointer that InstallDiagramWin32 gives away stays good until the process
    // ends.
    static TGdiPlusMeasure m;
    return m;
}

} // namespace

// To be called before anything measures text or reads a picture: the canvas's own TextWidth and
// TextHeight also go through the measurer installed here.
void InstallDiagramWin32() {
    EnsureGdiPlus();
    SetDgrTextMeasure(&Measurer());
    SetPictureReader(ReadWithGdiPlus);
}

// FDC is kept beside the Graphics because a device context is what makes the GDI routes possible.
// The Graphics does not own it, so the caller keeps it valid while the canvas lives.
TDgrGdiPlusCanvas::TDgrGdiPlusCanvas(HDC dc, int textRendering) : FDC(dc) {
    EnsureGdiPlus();
    FGraphics = std::make_unique<Gdiplus::Graphics>(dc);
    FGraphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // With the half offset whole coordinates fall on the edges between pixels, so a rectangle from
    // 10 to 20 fills exactly ten. FillByGdi counts on this when it rounds.
    FGraphics->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    FGraphics->SetTextRenderingHint(Gdiplus::TextRenderingHint(textRendering));
}

// With a null FDC each of the GDI helpers declines, and everything on an image is drawn by GDI+,
// which keeps the image's alpha channel right; GDI's fills and text would not.
TDgrGdiPlusCanvas::TDgrGdiPlusCanvas(Gdiplus::Image* image, int textRendering) : FDC(nullptr) {
    EnsureGdiPlus();
    FGraphics = std::make_unique<Gdiplus::Graphics>(image);
    FGraphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    FGraphics->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    FGraphics->SetTextRenderingHint(Gdiplus::TextRenderingHint(textRendering));
}

TDgrGdiPlusCanvas::~TDgrGdiPlusCanvas() {
    // Made only when a picture is first drawn by GDI. No cached bitmap is selected into it by
    // then, as each use puts the old one back.
    if (FPictureDC) ::DeleteDC(FPictureDC);
}

// The two stacks grow and shrink together: GDI+'s state holds its transform and clip, FPlace what
// the GDI helpers know of them.
void TDgrGdiPlusCanvas::Save() {
    FStates.push_back(FGraphics->Save());
    FPlaces.push_back(FPlace);
}

void TDgrGdiPlusCanvas::Restore() {
    // A Restore without a matching Save does nothing.
    if (FStates.empty()) return;
    FGraphics->Restore(FStates.back());
    FStates.pop_back();
    // This brings back plain and clipped too, so GDI can be used again once a rotation or a clip
    // has been undone.
    FPlace = FPlaces.back();
    FPlaces.pop_back();
}

void TDgrGdiPlusCanvas::Translate(double dx, double dy) {
    FGraphics->TranslateTransform(Gdiplus::REAL(dx), Gdiplus::REAL(dy));
    // FPlace maps a point to the device as point * scale + offset. A new shift applies in the
    // present units, so it is scaled first: after Scale(2), Translate(10, 0) adds 20.
    FPlace.dx += dx * FPlace.scale;
    FPlace.dy += dy * FPlace.scale;
}

void TDgrGdiPlusCanvas::Scale(double s) {
    FGraphics->ScaleTransform(Gdiplus::REAL(s), Gdiplus::REAL(s));
    // The offset stays as it is, because the new scaling acts before it. A negative factor mirrors
    // the drawing: its size is still right for the tests on small things, but plain goes false and
    // keeps GDI out.
    FPlace.scale *= std::abs(s);
    FPlace.plain = FPlace.plain && s > 0;
}

void TDgrGdiPlusCanvas::Rotate(double degrees, TDPoint c) {
    // GDI+ applies the last transform given first, so these three lines move c to the origin,
    // turn, and move back.
    FGraphics->TranslateTransform(Gdiplus::REAL(c.x), Gdiplus::REAL(c.y));
    FGraphics->RotateTransform(Gdiplus::REAL(degrees));
    FGraphics->TranslateTransform(Gdiplus::REAL(-c.x), Gdiplus::REAL(-c.y));
    // The offset in FPlace is not adjusted for the turn; with plain false the GDI helpers do not
    // use it. Whole turns change nothing and leave plain as it was.
    if (std::fmod(degrees, 360) != 0) FPlace.plain = false;
}

void TDgrGdiPlusCanvas::IntersectClip(const TDRect& r) {
    FGraphics->IntersectClip(R(r));
    // GDI+'s clip does not hold for GDI drawing on the same device context, so from here until the
    // matching Restore the GDI helpers decline.
    FPlace.clipped = true;
}

bool TDgrGdiPlusCanvas::FillByGdi(const TDgrPath& src, const TDgrBrush& b) {
    // Returning false means nothing has been drawn and FillPath must do it. FillRect knows neither
    // rotation, clip, gradient nor transparency, so each of these rules it out.
    if (!FDC || !FPlace.plain || FPlace.clipped || b.gradient || b.alpha < 255) return false;
    const auto& e = src.Elems();
    // Just one form of rectangle is accepted: a move, three lines and a close.
    if (e.size() != 5 || e[0].kind != TDgrPath::pkMove || e[4].kind != TDgrPath::pkClose) return false;
    for (int i = 1; i < 4; ++i)
        if (e[std::size_t(i)].kind != TDgrPath::pkLine) return false;
    const TDPoint p0 = e[0].p[0], p1 = e[1].p[0], p2 = e[2].p[0], p3 = e[3].p[0];
    // The first side must be horizontal and the next vertical, and the comparison is exact. A
    // rectangle that begins with a vertical side is still drawn, but by GDI+.
    if (!(p0.y == p1.y && p1.x == p2.x && p2.y == p3.y && p3.x == p0.x)) return false;
    const double s = FPlace.scale;
    // The path may run in either direction, so the sides are sorted. Rounding then picks the
    // pixels whose centres are inside: a left edge at 10.4 starts at pixel 10, one at 10.6 at
    // pixel 11.
    const double l = std::min(p0.x, p2.x) * s + FPlace.dx, r = std::max(p0.x, p2.x) * s + FPlace.dx;
    const double t = std::min(p0.y, p2.y) * s + FPlace.dy, btm = std::max(p0.y, p2.y) * s + FPlace.dy;
    if (r - l < 48 || btm - t < 48) return false;
    // With the pixel offset at a half, GDI+ fills the pixels whose centres are inside.
    const RECT box{LONG(std::lround(l)), LONG(std::lround(t)), LONG(std::lround(r)), LONG(std::lround(btm))};
    HDC dc = FGraphics->GetHDC(); // GDI+'s drawing so far is done; GDI may draw now
    if (!dc) return false;
    ::SetDCBrushColor(dc, DgrColorRef(b.color));
    ::FillRect(dc, &box, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    // The Graphics cannot be used until the context is given back, so nothing may return between
    // GetHDC and this line.
    FGraphics->ReleaseHDC(dc);
    return true;
}

bool TDgrGdiPlusCanvas::DrawPixmapByGdi(const TPixmap& bmp, const TDRect& dest, int alpha) {
    if (!FDC || !FPlace.plain || FPlace.clipped) return false;
    const double s = FPlace.scale;
    const RECT box{LONG(std::lround(dest.left * s + FPlace.dx)), LONG(std::lround(dest.top * s + FPlace.dy)),
                   LONG(std::lround(dest.right * s + FPlace.dx)), LONG(std::lround(dest.bottom * s + FPlace.dy))};
    // A picture that rounds to no pixels counts as drawn, so DrawPixmap does not go on to GDI+
    // with it.
    if (box.right <= box.left || box.bottom <= box.top) return true;
    // GDI stretches without smoothing: only for a picture at its own size, or small as icons are.
    const LONG w = box.right - box.left, h = box.bottom - box.top;
    // A 16 by 16 icon stretched to 24 by 24 stays with GDI; at 25 it goes to GDI+. A large picture
    // at exactly its own size passes whatever that size is.
    if (!(w == bmp.width && h == bmp.height) && std::max(w, h) > 24) return false;
    HBITMAP pic = PremultipliedOf(bmp);
    if (!pic) return false;
    HDC dc = FGraphics->GetHDC();
    if (!dc) return false;
    if (!FPictureDC) FPictureDC = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(FPictureDC, pic);
    // AC_SRC_ALPHA takes premultiplied pixels, which is why PremultipliedOf makes them so. The
    // constant alpha fades the whole picture on top of that.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(std::clamp(alpha, 0, 255)), AC_SRC_ALPHA};
    const bool ok = ::GdiAlphaBlend(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, FPictureDC, 0, 0,
                                    bmp.width, bmp.height, blend);
    ::SelectObject(FPictureDC, old);
    // The cached bitmap was taken out of FPictureDC just before: one still selected into a context
    // cannot be deleted when the cache drops it.
    FGraphics->ReleaseHDC(dc);
    return ok;
}

void TDgrGdiPlusCanvas::FillPath(const TDgrPath& src, const TDgrBrush& b) {
    if (b.clear || src.Empty()) return;
    // A large plain rectangle (the background, a block's body) by GDI: GDI+ on a device
    // context spends far longer on its pixels.
    if (FillByGdi(src, b)) return;
    Gdiplus::GraphicsPath path;
    BuildPath(src, path);
    if (!b.gradient) {
        Gdiplus::SolidBrush brush(Argb(b.color, b.alpha));
        FGraphics->FillPath(&brush, &path);
        return;
    }
    Gdiplus::RectF r;
    path.GetBounds(&r);
    // A gradient is laid over the path's bounds; without width or height there is no line or
    // ellipse for it to run along.
    if (r.Width <= 0 || r.Height <= 0) return;
    const Gdiplus::Color a = Argb(b.color, b.alpha), z = Argb(b.color2, b.alpha);
    switch (b.direction) {
        case gdInOut:
        case gdOutIn: {
            Gdiplus::GraphicsPath ellipse;
            // A path gradient paints nothing outside its own ellipse, so one merely as big as the
            // bounds would leave much of the corners bare. For a width of 100 it reaches from -20
            // to 120.
            ellipse.AddEllipse(r.X - r.Width * 0.2f, r.Y - r.Height * 0.2f, r.Width * 1.4f, r.Height * 1.4f);
            Gdiplus::PathGradientBrush brush(&ellipse);
            const bool in = b.direction == gdInOut;
            brush.SetCenterColor(in ? a : z);
            Gdiplus::Color edge = in ? z : a;
            // SetSurroundColors takes the count by pointer and writes back how many colours it
            // used.
            INT n = 1;
            brush.SetSurroundColors(&edge, &n);
            FGraphics->FillPath(&brush, &path);
            return;
        }
        default:
            break;
    }
    // The linear ones: the line the colours run along, from start to end.
    Gdiplus::PointF p0(r.X, r.Y), p1(r.X, r.Y + r.Height);
    // Without a change by the switch the line runs from top to bottom, which the first case and
    // the two horizontal ones below rely on.
    bool triangle = false, reversed = false;
    switch (b.direction) {
        case gdTopBottom:
            break;
        case gdBottomTop:
            std::swap(p0, p1);
            break;
        case gdLeftRight:
            p1 = {r.X + r.Width, r.Y};
            break;
        case gdRightLeft:
            p0 = {r.X + r.Width, r.Y};
            p1 = {r.X, r.Y};
            break;
        case gdLeftTop:
            p1 = {r.X + r.Width, r.Y + r.Height};
            break;
        case gdRightTop:
            p0 = {r.X + r.Width, r.Y};
            p1 = {r.X, r.Y + r.Height};
            break;
        case gdLeftBottom:
            p0 = {r.X, r.Y + r.Height};
            p1 = {r.X + r.Width, r.Y};
            break;
        case gdRightBottom:
            p0 = {r.X + r.Width, r.Y + r.Height};
            p1 = {r.X, r.Y};
            break;
        case gdHorzInOut:
        case gdHorzOutIn:
            // The default vertical line is kept, which gives horizontal bands; the vertical pair
            // below turns the line to run left to right.
            triangle = true;
            reversed = b.direction == gdHorzOutIn;
            break;
        case gdVertInOut:
        case gdVertOutIn:
            p1 = {r.X + r.Width, r.Y};
            triangle = true;
            reversed = b.direction == gdVertOutIn;
            break;
        default:
            break;
    }
    // Widened a little: GDI+ repeats the gradient outside its line.
    const Gdiplus::PointF d(p1.X - p0.X, p1.Y - p0.Y);
    // One part in a hundred is added at each end: a line from 0 to 100 becomes one from -1 to 101,
    // so the repeat starts outside the shape.
    p0 = {p0.X - d.X * 0.01f, p0.Y - d.Y * 0.01f};
    p1 = {p1.X + d.X * 0.01f, p1.Y + d.Y * 0.01f};
    if (triangle) {
        // The middle line has one colour, the edges the other.
        Gdiplus::LinearGradientBrush brush(p0, p1, reversed ? a : z, reversed ? z : a);
        // The blend goes from the brush's first colour to its second at the middle and back again.
        // The constructor above therefore gets the middle colour second: color for the in-out
        // directions, color2 for the out-in ones.
        brush.SetBlendTriangularShape(0.5f);
        FGraphics->FillPath(&brush, &path);
        return;
    }
    Gdiplus::LinearGradientBrush brush(p0, p1, a, z);
    FGraphics->FillPath(&brush, &path);
}

void TDgrGdiPlusCanvas::StrokePath(const TDgrPath& src, const TDgrPen& p) {
    if (p.style == psClear || src.Empty()) return;
    Gdiplus::GraphicsPath path;
    BuildPath(src, path);
    Gdiplus::Pen pen(Argb(p.color, p.alpha), Gdiplus::REAL(p.width));
    // A pattern of the pen's own goes before the named dash styles, but a solid pen ignores it.
    // GDI+ measures the entries in pen widths, so dashes grow with the line.
    if (!p.dashPattern.empty() && p.style != psSolid) {
        pen.SetDashPattern(p.dashPattern.data(), INT(p.dashPattern.size()));
    } else {
        pen.SetDashStyle(Dash(p.style));
    }
    FGraphics->DrawPath(&pen, &path);
}

void TDgrGdiPlusCanvas::DrawTextRect(const std::wstring& text, const TDRect& layout, const TDgrFontSpec& font,
                                     TColor color, const TDgrTextFormat& format) {
    if (text.empty() || layout.Width() <= 0 || layout.Height() <= 0) return;
    // The size that counts is the one on the device: a font of 12 pixels at scale 0.1 is only 1.2
    // high there.
    if (font.PixelSize() * FPlace.scale < kSmallestTextPx) {
        GreekText(text, layout, font, color, format);
        return;
    }
    // GDI draws the text if it can; a false result means nothing was drawn, and GDI+ follows.
    if (TextByGdi(text, layout, font, color, format)) return;
    Gdiplus::StringFormat sf(Gdiplus::StringFormat::GenericTypographic());
    SetFormat(sf, format);
    Gdiplus::SolidBrush brush(Argb(color));
    FGraphics->DrawString(text.c_str(), INT(text.size()), &FontOf(font), R(layout), &sf, &brush);
}

// GDI's fonts at the sizes pictures draw them, kept for the process as GDI+'s are.
HFONT GdiFontOf(const TDgrFontSpec& f, int pixels) {
    static std::map<std::tuple<std::wstring, int, std::uint64_t>, HFONT> fonts;
    // The key holds the size in device pixels, so the same font at another zoom is another entry.
    auto key = std::make_tuple(f.FName, pixels, f.FStyle.Bits());
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    LOGFONTW lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = f.FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = f.FStyle.Contains(fsItalic);
    lf.lfUnderline = f.FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = f.FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    wcsncpy(lf.lfFaceName, f.FName.c_str(), LF_FACESIZE - 1);
    // A null handle is kept as well, so a font that could not be made is not asked for again;
    // TextByGdi checks for it.
    return fonts.emplace(key, ::CreateFontIndirectW(&lf)).first->second;
}

bool TDgrGdiPlusCanvas::TextByGdi(const std::wstring& text, const TDRect& layout, const TDgrFontSpec& font,
                                  TColor color, const TDgrTextFormat& format) {
    // GdiText switches this route on. Wrapped text is left to GDI+, as the flags below draw a
    // single line.
    if (!GdiText || !FDC || !FPlace.plain || FPlace.clipped || format.wrap) return false;
    const double s = FPlace.scale;
    // GDI does not see GDI+'s transform, so the scale goes into the font: 12 pixels at 1.5 become
    // 18. The lower bound of 1 matters because a height of 0 would ask for GDI's default size.
    HFONT hf = GdiFontOf(font, std::max(1, int(std::lround(font.PixelSize() * s))));
    if (!hf) return false;
    RECT box{LONG(std::lround(layout.left * s + FPlace.dx)), LONG(std::lround(layout.top * s + FPlace.dy)),
             LONG(std::lround(layout.right * s + FPlace.dx)), LONG(std::lround(layout.bottom * s + FPlace.dy))};
    // DT_NOPREFIX keeps an ampersand as text instead of an underline. DT_SINGLELINE is needed for
    // DT_VCENTER and DT_BOTTOM to have any effect.
    UINT flags = DT_NOPREFIX | DT_SINGLELINE;
    flags |= format.align == taCenter ? DT_CENTER : format.align == taRightJustify ? DT_RIGHT : DT_LEFT;
    flags |= format.valign == tvaCenter ? DT_VCENTER : format.valign == tvaBottom ? DT_BOTTOM : DT_TOP;
    if (format.trimming == dtrEllipsisChar) flags |= DT_END_ELLIPSIS;
    if (format.trimming == dtrEllipsisWord) flags |= DT_WORD_ELLIPSIS;
    HDC dc = FGraphics->GetHDC(); // GDI+'s drawing so far is done; GDI may draw now
    if (!dc) return false;
    // An opaque background would paint a box behind the text. The context belongs to the caller,
    // so its mode, colour and font are put back afterwards.
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(dc, DgrColorRef(color));
    HGDIOBJ oldFont = ::SelectObject(dc, hf);
    ::DrawTextW(dc, text.c_str(), int(text.size()), &box, flags);
    ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
    FGraphics->ReleaseHDC(dc);
    return true;
}

// Text too small to read drawn as a bar a line, as long as the text about is, in its colour
// made pale: the shape of the text without the cost of its glyphs.
void TDgrGdiPlusCanvas::GreekText(const std::wstring& text, const TDRect& layout, const TDgrFontSpec& font,
                                  TColor color, const TDgrTextFormat& format) {
    const double px = font.PixelSize(), lineH = 1.2 * px;
    // No glyph is measured: a character is taken as half the font size wide and a line as 1.2
    // times the size high.
    const double full = double(text.size()) * 0.5 * px;
    int lines = 1;
    if (format.wrap && full > layout.Width())
        lines = std::max(1, std::min(int(std::ceil(full / layout.Width())), int(layout.Height() / lineH)));
    // The last line gets what the full ones leave over. 40 characters at 10 pixels make 200; in a
    // width of 80 that is three lines if the height allows, the last one 40 long.
    const double last = lines == 1 ? std::min(full, layout.Width()) : full - (lines - 1) * layout.Width();
    double top = layout.top;
    if (format.valign == tvaCenter)
        top = layout.top + (layout.Height() - lines * lineH) / 2;
    else if (format.valign == tvaBottom)
        top = layout.bottom - lines * lineH;
    Gdiplus::SolidBrush brush(Argb(color, 110));
    for (int i = 0; i < lines; ++i) {
        // When the height cuts the number of lines, the remainder can exceed the width: with two
        // lines in the example it is 120, and the clamp brings it to 80. The lower bound keeps
        // very short text visible.
        const double w = i + 1 < lines ? layout.Width() : std::clamp(last, px * 0.5, layout.Width());
        double left = layout.left;
        if (format.align == taCenter)
            left = layout.left + (layout.Width() - w) / 2;
        else if (format.align == taRightJustify)
            left = layout.right - w;
        // The bar begins 0.3 of a line down and is 0.4 high, which leaves gaps that keep
        // neighbouring lines apart.
        const double y = top + i * lineH + lineH * 0.3;
        FGraphics->FillRectangle(&brush, Gdiplus::RectF(Gdiplus::REAL(left), Gdiplus::REAL(y), Gdiplus::REAL(w),
                                                        Gdiplus::REAL(lineH * 0.4)));
    }
}

void TDgrGdiPlusCanvas::DrawPixmap(const TPixmap& bmp, const TDRect& dest, int alpha) {
    if (bmp.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
    // This is decided by the size on the device, so a large picture also becomes a plain rectangle
    // when zoomed out far enough.
    if (std::max(dest.Width(), dest.Height()) * FPlace.scale < kSmallestPicturePx) {
        // A speck: its mean colour does.
        const TMeanColour m = MeanOf(bmp);
        // A wholly clear picture has no mean colour, and nothing is drawn for it.
        if (!m.any) return;
        Gdiplus::SolidBrush brush(Argb(m.colour, alpha));
        FGraphics->FillRectangle(&brush, R(dest));
        return;
    }
    // Unrotated, unclipped and at its own size or small, GDI blends the picture in (GDI+ takes
    // many times as long on a device context).
    if (DrawPixmapByGdi(bmp, dest, alpha)) return;
    Gdiplus::Bitmap& b = BitmapOf(bmp);
    const Gdiplus::RectF r = R(dest);
    // Pictures at their own size stay sharp: no interpolation across their pixels.
    const auto mode = FGraphics->GetInterpolationMode();
    // The mode belongs to the Graphics, so it is saved above and put back at the end; otherwise
    // later stretched pictures would be drawn without smoothing too.
    if (dest.Width() == bmp.width && dest.Height() == bmp.height)
        FGraphics->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    if (alpha >= 255) {
        FGraphics->DrawImage(&b, r);
    } else {
        // The matrix leaves the colours alone and multiplies each pixel's alpha: 128 gives a
        // factor of about 0.5, and clear pixels stay clear.
        Gdiplus::ColorMatrix m = {
            {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, alpha / 255.0f, 0}, {0, 0, 0, 0, 1}}};
        Gdiplus::ImageAttributes attr;
        attr.SetColorMatrix(&m);
        FGraphics->DrawImage(&b, r, 0, 0, Gdiplus::REAL(bmp.width), Gdiplus::REAL(bmp.height), Gdiplus::UnitPixel,
                             &attr);
    }
    FGraphics->SetInterpolationMode(mode);
}

double TDgrGdiPlusCanvas::TextWidth(const std::wstring& text, const TDgrFontSpec& font) {
    // The installed measurer answers, not this canvas's Graphics, so the width is in the font's
    // own units and does not change with the zoom.
    return DgrTextMeasure().Width(text, font);
}

double TDgrGdiPlusCanvas::TextHeight(const std::wstring& text, const TDgrFontSpec& font, double layoutWidth,
                                     bool wrap) {
    return DgrTextMeasure().Height(text, font, layoutWidth, wrap);
}

} // namespace qv
