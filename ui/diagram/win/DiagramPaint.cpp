// The diagram painter over GDI+ (started once per process on the first paint).
#include "ui/diagram/win/DiagramPaint.h"

#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/TextRules.h"
#include "ui/report/PdfWriter.h"

#include <objidl.h> // PROPID and IStream, which the GDI+ headers take as given

#include <algorithm>
#include <cmath>
#include <vector>
#include <gdiplus.h>

namespace qv {

namespace {

// Must run before the first GDI+ object is made. The token is a function-local static, so the
// start-up runs on the first call alone, and later calls cost just a check.
void EnsureGdiPlus() {
    static const ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput in;
        Gdiplus::GdiplusStartup(&t, &in, nullptr);
        return t;
    }();
    (void)token;
}

// Red sits in the lowest byte of c and blue in the third, as in a COLORREF, while Gdiplus::Color
// takes red first: 0x00FF8000 gives red 0, green 128, blue 255.
Gdiplus::Color FromBgr(std::uint32_t c, BYTE alpha = 255) {
    return Gdiplus::Color(alpha, BYTE(c & 0xFF), BYTE((c >> 8) & 0xFF), BYTE((c >> 16) & 0xFF));
}

// Cuts each channel's distance to white to a third: 0 becomes 170, 200 becomes 237 and 255 stays
// 255, so no channel can overflow into its neighbour.
std::uint32_t Lighter(std::uint32_t c) {
    auto part = [&](int shift) { return std::uint32_t(255 - (255 - int((c >> shift) & 0xFF)) / 3) << shift; };
    return part(0) | part(8) | part(16);
}

Gdiplus::PointF Pt(TPoint p) { return Gdiplus::PointF(Gdiplus::REAL(p.x), Gdiplus::REAL(p.y)); }

// The arrow head at `to`, pointing from `from`.
void Arrow(Gdiplus::Graphics& g, Gdiplus::Brush& b, TPoint from, TPoint to) {
    // The lower bound of 1 on the length keeps the division defined when both points coincide; the
    // three corners then fall together and nothing shows.
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::max(1.0, std::sqrt(dx * dx + dy * dy));
    const double ux = dx / len, uy = dy / len, size = 7, half = 3.5;
    // The tip, then the two base corners 7 back along the line and 3.5 to each side of it. From
    // (0, 0) to (10, 0) the base corners are (3, 3.5) and (3, -3.5).
    Gdiplus::PointF tri[3] = {
        Pt(to),
        Gdiplus::PointF(Gdiplus::REAL(to.x - ux * size - uy * half), Gdiplus::REAL(to.y - uy * size + ux * half)),
        Gdiplus::PointF(Gdiplus::REAL(to.x - ux * size + uy * half), Gdiplus::REAL(to.y - uy * size - ux * half)),
    };
    g.FillPolygon(&b, tri, 3);
}

// The route with its inner corners rounded (radius up to 8, less where a segment is short).
void RoundedRoute(Gdiplus::GraphicsPath& path, const std::vector<TPoint>& pts) {
    auto dist = [](TPoint a, TPoint b) {
        return std::sqrt(double(b.x - a.x) * (b.x - a.x) + double(b.y - a.y) * (b.y - a.y));
    };
    // Needs at least one point; PaintShapes passes routes of two or more. With exactly two the
    // loop is skipped and a plain line remains.
    Gdiplus::PointF prev = Pt(pts[0]);
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        const TPoint a = pts[i - 1], c = pts[i], n = pts[i + 1];
        const double la = dist(a, c), ln = dist(c, n);
        // At most half of either segment, so that the curves at both ends of one segment cannot
        // overlap: legs of 10 and 30 give a radius of 5.
        const double r = std::min({8.0, la / 2, ln / 2});
        // Nearly coincident points get a sharp corner. This also keeps la and ln above zero for
        // the divisions below.
        if (r < 1) {
            path.AddLine(prev, Pt(c));
            prev = Pt(c);
            continue;
        }
        // The curve starts r before the corner and ends r after it. For (0, 0), (20, 0), (20, 20)
        // the radius is 8, so it runs from (12, 0) to (20, 8).
        const Gdiplus::PointF in(Gdiplus::REAL(c.x - (c.x - a.x) * r / la), Gdiplus::REAL(c.y - (c.y - a.y) * r / la));
        const Gdiplus::PointF out(Gdiplus::REAL(c.x + (n.x - c.x) * r / ln), Gdiplus::REAL(c.y + (n.y - c.y) * r / ln));
        path.AddLine(prev, in);
        // With both control points on the corner, the curve leaves and meets the straight parts in
        // their own directions, without a kink.
        path.AddBezier(in, Pt(c), Pt(c), out);
        prev = out;
    }
    path.AddLine(prev, Pt(pts.back()));
}

// Backgrounds, links and boxes through GDI+.
void PaintShapes(HDC dc, const TDiagramPicture& p, int x0, int y0, double zoom, bool background) {
    EnsureGdiPlus();
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    // GDI+ puts each new transform in front of the earlier ones, so a point is scaled first and
    // then moved: x0 + x * zoom. PaintTexts computes the same by hand, and the two must stay in
    // step.
    g.TranslateTransform(Gdiplus::REAL(x0), Gdiplus::REAL(y0));
    g.ScaleTransform(Gdiplus::REAL(zoom), Gdiplus::REAL(zoom));
    if (background) {
        Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        g.FillRectangle(&white, 0, 0, p.width, p.height);
    }
    for (const TLinkRoute& l : p.links) {
        // The arrow needs a last segment to take its direction from.
        if (l.points.size() < 2) continue;
        const Gdiplus::Color c = FromBgr(l.cycle ? p.arcColor : p.linkColor);
        Gdiplus::Pen pen(c, l.cycle ? 1.5f : 1.0f);
        Gdiplus::SolidBrush head(c);
        Gdiplus::GraphicsPath path;
        if (l.cycle) {
            RoundedRoute(path, l.points);
        } else {
            for (size_t i = 0; i + 1 < l.points.size(); ++i) path.AddLine(Pt(l.points[i]), Pt(l.points[i + 1]));
        }
        g.DrawPath(&pen, &path);
        // The direction comes from the unrounded route; rounding moves only inner corners along
        // their segments, so the last leg still lies on the same line.
        Arrow(g, head, l.points[l.points.size() - 2], l.points.back());
    }
    for (const TDiagramBox& b : p.boxes) {
        const Gdiplus::RectF r(Gdiplus::REAL(b.r.left), Gdiplus::REAL(b.r.top), Gdiplus::REAL(b.r.right - b.r.left),
                               Gdiplus::REAL(b.r.bottom - b.r.top));
        // A gradient brush cannot be built over an empty rectangle. PaintTexts skips the same
        // boxes.
        if (r.Width <= 0 || r.Height <= 0) continue;
        Gdiplus::LinearGradientBrush fill(r, FromBgr(Lighter(b.fill)), FromBgr(b.fill),
                                          Gdiplus::LinearGradientModeVertical);
        g.FillRectangle(&fill, r);
        Gdiplus::Pen pen(FromBgr(b.pen), 1.0f);
        g.DrawRectangle(&pen, r);
        // The kind badge at 3, 3 inside the box.
        Gdiplus::SolidBrush badgeBack(FromBgr(b.pen));
        // Centred in height: a box 20 high leaves 3 above and 3 below. PaintTexts centres the
        // badge's text in this same square of 14.
        g.FillEllipse(&badgeBack, r.X + 3, r.Y + (r.Height - 14) / 2, 14.0f, 14.0f);
    }
    // The link points of boxes with children: a square with a minus, a plus when folded.
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    // A second pass, so that no box painted later covers a mark. Smoothing is off here to keep the
    // thin lines crisp.
    for (const TDiagramBox& b : p.boxes) {
        if (b.fold == TDiagramBox::fdNone) continue;
        const TRect m = FoldMarkRect(b.r);
        Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        Gdiplus::Pen pen(FromBgr(b.pen), 1.0f);
        // One less than the width, because DrawRectangle also draws the line at x + s: a mark 9
        // wide gets its outline from x to x + 8. The width serves for both sides, so the mark is
        // taken as square.
        const Gdiplus::REAL x = Gdiplus::REAL(m.left), y = Gdiplus::REAL(m.top),
                            s = Gdiplus::REAL(m.right - m.left - 1);
        g.FillRectangle(&white, x, y, s, s);
        g.DrawRectangle(&pen, x, y, s, s);
        Gdiplus::Pen ink(Gdiplus::Color(255, 0, 0, 0), 1.0f);
        g.DrawLine(&ink, x + 2, y + s / 2, x + s - 2, y + s / 2);
        if (b.fold == TDiagramBox::fdFolded) g.DrawLine(&ink, x + s / 2, y + 2, x + s / 2, y + s - 2);
    }
}

// The texts through GDI, whose fonts every Windows has (GDI+ finds no family for a face that
// is only substituted, and then draws nothing).
void PaintTexts(HDC dc, const TDiagramPicture& p, int x0, int y0, double zoom) {
    // GDI text does not follow the transform of the GDI+ object, so the font sizes are scaled
    // here: at 1.5 they are 17 and 15 pixels. The minimum of 1 matters because a height of 0 asks
    // GDI for its default size. The minus sign passed below selects character height, not cell
    // height.
    const int size = std::max(1, int(std::lround(11 * zoom))), badgeSize = std::max(1, int(std::lround(10 * zoom)));
    HFONT normal =
        ::CreateFontW(-size, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Tahoma");
    HFONT bold =
        ::CreateFontW(-size, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Tahoma");
    HFONT badge =
        ::CreateFontW(-badgeSize, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, L"Tahoma");
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF ink = ::GetTextColor(dc);
    // The dc's own font is kept and selected again before the three fonts are deleted, since a
    // font still selected in a dc must not be deleted.
    HGDIOBJ old = ::SelectObject(dc, normal);
    auto X = [&](double v) { return x0 + int(std::lround(v * zoom)); };
    auto Y = [&](double v) { return y0 + int(std::lround(v * zoom)); };
    for (const TDiagramBox& b : p.boxes) {
        if (b.r.right <= b.r.left || b.r.bottom <= b.r.top) continue;
        const double cy = (b.r.top + b.r.bottom) / 2.0;
        RECT br{X(b.r.left + 3), Y(cy - 7), X(b.r.left + 17), Y(cy + 7)};
        ::SelectObject(dc, badge);
        ::SetTextColor(dc, RGB(255, 255, 255));
        ::DrawTextW(dc, b.badge.c_str(), int(b.badge.size()), &br,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Starts 5 units to the right of the badge, which ends at 17; text too long for the box
        // ends in an ellipsis.
        RECT tr{X(b.r.left + 22), Y(b.r.top + 1), X(b.r.right - 2), Y(b.r.bottom - 1)};
        ::SelectObject(dc, b.bold ? bold : normal);
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::DrawTextW(dc, b.text.c_str(), int(b.text.size()), &tr,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    ::SelectObject(dc, old);
    ::SetTextColor(dc, ink);
    ::SetBkMode(dc, mode);
    ::DeleteObject(normal);
    ::DeleteObject(bold);
    ::DeleteObject(badge);
}

} // namespace

// The order matters: the texts lie over the filled boxes. PaintShapes has also destroyed its
// Graphics object on return, which GDI+ needs before plain GDI draws into the same dc.
void PaintDiagram(HDC dc, const TDiagramPicture& p, int x0, int y0, double zoom, bool background) {
    PaintShapes(dc, p, x0, y0, zoom, background);
    PaintTexts(dc, p, x0, y0, zoom);
}

HBITMAP DiagramBitmap(const TDiagramPicture& p) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen dc: a fresh memory dc holds a monochrome bitmap, and one compatible
    // with it would be monochrome too. An empty picture still gives 1 by 1.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, std::max(1, p.width), std::max(1, p.height));
    HGDIOBJ old = ::SelectObject(dc, bmp);
    PaintDiagram(dc, p, 0, 0, 1.0, true);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return bmp;
}

bool CopyDiagramToClipboard(const TDiagramPicture& p, HWND owner) {
    // Painted before the clipboard is opened, so other programs are locked out only for the
    // hand-over.
    HBITMAP bmp = DiagramBitmap(p);
    if (!::OpenClipboard(owner)) {
        ::DeleteObject(bmp);
        return false;
    }
    ::EmptyClipboard();
    const bool ok = ::SetClipboardData(CF_BITMAP, bmp) != nullptr; // the clipboard owns it now
    ::CloseClipboard();
    // Only a refused bitmap still belongs to us; deleting an accepted one would destroy the
    // clipboard's content.
    if (!ok) ::DeleteObject(bmp);
    return ok;
}

namespace {

// Looks up the encoder's class id by its MIME type. GDI+ must already be started.
bool EncoderOf(const wchar_t* mime, CLSID& out) {
    UINT n = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&n, &size) != Gdiplus::Ok || size == 0) return false;
    // The size is in bytes and exceeds n entries, because the strings the entries point to follow
    // them in the same buffer. They live as long as buf, so the id is copied out.
    std::vector<BYTE> buf(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    if (Gdiplus::GetImageEncoders(n, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < n; ++i)
        if (std::wstring(codecs[i].MimeType) == mime) {
            out = codecs[i].Clsid;
            return true;
        }
    return false;
}

// The picture at 100 % as the one page of a PDF file, written whole or not at all.
bool SaveDiagramPdf(const TDiagramPicture& p, const std::wstring& path, std::wstring& error) {
    // The same lower bounds as in DiagramBitmap, so that the buffer and the header match the
    // bitmap's real size.
    const int w = std::max(1, p.width), h = std::max(1, p.height);
    HBITMAP bmp = DiagramBitmap(p);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h; // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so w * h values hold the picture exactly.
    std::vector<std::uint32_t> px(size_t(w) * size_t(h));
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bmp, 0, UINT(h), px.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bmp);
    // GetDIBits returns the number of rows copied; anything but all of them counts as a failure.
    if (rows != h) {
        error = L"The diagram's picture could not be read for " + path;
        return false;
    }
    std::string rgb(px.size() * 3, '\0');
    for (size_t i = 0; i < px.size(); ++i) {
        // A pixel reads as 0x00RRGGBB, and the page image takes red, green, blue: 0x00FF8000
        // becomes the bytes FF 80 00.
        rgb[i * 3] = char((px[i] >> 16) & 0xFF);
        rgb[i * 3 + 1] = char((px[i] >> 8) & 0xFF);
        rgb[i * 3 + 2] = char(px[i] & 0xFF);
    }
    // SaveFileWhole answers with an empty string for success and otherwise with the reason in
    // UTF-8.
    const std::string failed = SaveFileWhole(path, ImageToPdf(w, h, rgb, {L"Diagram"}));
    if (!failed.empty()) {
        error = L"Cannot write " + path + L": " + DecodeUtf8(failed);
        return false;
    }
    return true;
}

} // namespace

bool SaveDiagramFile(const TDiagramPicture& p, const std::wstring& path, std::wstring& error) {
    const size_t dot = path.find_last_of(L'.');
    // Lower-cased with its dot, so "Plan.v2.PNG" gives ".png"; a path without a dot gives an empty
    // extension and so a bitmap.
    const std::wstring ext = dot == std::wstring::npos ? std::wstring() : AsciiLowerStr(path.substr(dot));
    if (ext == L".emf") {
        HDC ref = ::GetDC(nullptr);
        HDC dc = ::CreateEnhMetaFileW(ref, path.c_str(), nullptr, nullptr);
        ::ReleaseDC(nullptr, ref);
        if (!dc) {
            error = L"Cannot write " + path;
            return false;
        }
        PaintDiagram(dc, p, 0, 0, 1.0, true);
        // Closing completes the file on disk. The handle it returns is needed only to see success,
        // and freeing it leaves the file in place.
        HENHMETAFILE emf = ::CloseEnhMetaFile(dc);
        if (!emf) {
            ::DeleteFileW(path.c_str());
            error = L"Cannot write " + path;
            return false;
        }
        ::DeleteEnhMetaFile(emf);
        return true;
    }
    if (ext == L".pdf") return SaveDiagramPdf(p, path, error);
    // Any other extension gets a bitmap, as the file dialog's last choice does.
    const wchar_t* mime = ext == L".png"                      ? L"image/png"
                          : ext == L".jpg" || ext == L".jpeg" ? L"image/jpeg"
                          : ext == L".gif"                    ? L"image/gif"
                                                              : L"image/bmp";
    // Called here because the encoder lookup comes before the painting that would otherwise start
    // GDI+.
    EnsureGdiPlus();
    CLSID enc{};
    if (!EncoderOf(mime, enc)) {
        error = L"No encoder for " + std::wstring(mime);
        return false;
    }
    HBITMAP bmp = DiagramBitmap(p);
    bool ok = false;
    {
        // Lives in its own block because GDI+ requires the Bitmap object to be gone before the
        // HBITMAP it was made from is deleted.
        Gdiplus::Bitmap image(bmp, nullptr);
        ok = image.GetLastStatus() == Gdiplus::Ok && image.Save(path.c_str(), &enc, nullptr) == Gdiplus::Ok;
    }
    ::DeleteObject(bmp);
    if (!ok) {
        ::DeleteFileW(path.c_str());
        error = L"Cannot write " + path;
    }
    return ok;
}

} // namespace qv
