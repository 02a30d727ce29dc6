/*
 * Saves a diagram to a file in the format the file name's extension picks. The zoom is settled
 * first, then the pixel size from it, since both depend on the extent of the controls. A metafile
 * records the painting itself; the other formats are painted into a 32-bit picture in memory,
 * which is then packed as PNG or PDF or handed to a GDI+ encoder. Each route ends with the whole
 * file as one byte string, written in one call. Failures found on the way are thrown as
 * EDiagramExport, with text meant for a reader.
 */
#include "ui/diagram/win/DiagramExport.h"

#include <objidl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>
#include <gdiplus.h>
#include <zlib.h>

#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "ui/diagram/win/DgrGdiPlus.h"
#include "ui/report/PdfWriter.h"

namespace qv {

// The text is kept twice: as UTF-8 for what(), and wide as it was given.
EDiagramExport::EDiagramExport(const std::wstring& msg) : std::runtime_error(EncodeUtf8(msg)), FMessage(msg) {}

namespace {

// 100 MiB, which at 4 bytes a pixel is 26214400 pixels, for example 5120 x 5120.
constexpr double kLimit = 104857600; // bytes of 32-bit pixels a picture may take
constexpr int kBandRows = 1024;      // rows of a picture painted at once

// ControlsRect is not asked when there are no controls; the callers raise the resulting sizes to
// at least 1.
TDRect Extent(const TatDiagram& d) {
    if (d.ControlCount() == 0) return {};
    return d.ControlsRect();
}

// A 32-bit picture of w x h pixels with the diagram painted on it at zoom, (dx, dy) the diagram
// point at its top-left corner.
class TPicture {
public:
    // Sizes below 1 become 1, so the bitmap and the band always have a pixel. The two checks below
    // release what was made so far by hand, because the destructor does not run for an object
    // whose constructor throws.
    TPicture(TatDiagram& d, int w, int h, double zoom, TDPoint origin) : FW(std::max(1, w)), FH(std::max(1, h)) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = FW;
        bi.bmiHeader.biHeight = -FH; // top row first
        bi.bmiHeader.biPlanes = 1;
        // At 32 bits a row has no padding, and Row, Rgb and Indexed rely on that when they walk
        // the pixels as one packed array. Read as a number, a pixel is 0xRRGGBB in its low 24
        // bits.
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        FDC = ::CreateCompatibleDC(nullptr);
        FBmp = ::CreateDIBSection(FDC, &bi, DIB_RGB_COLORS, &FBits, nullptr, 0);
        if (!FBmp || !FBits) {
            ::DeleteDC(FDC);
            throw EDiagramExport(L"There is no memory for a picture of " + std::to_wstring(FW) + L" x " +
                                 std::to_wstring(FH) + L" pixels");
        }
        // The former bitmap is kept to be selected back, since a bitmap should not be deleted
        // while a DC holds it.
        FOld = ::SelectObject(FDC, FBmp);
        // Painted in bands on a bitmap like the screen's, each copied into place: GDI+ draws
        // there far faster than on a device-independent bitmap, and a band's size keeps its
        // work within bounds however large the picture (a single paint of tens of millions of
        // pixels overflows the stack under some GDI+s).
        const int band = std::min(FH, kBandRows);
        HDC screen = ::GetDC(nullptr);
        // Asked of the screen and not of FDC: FDC holds a DIB section by now, and a bitmap
        // compatible with it would be device-independent too.
        HBITMAP bandBmp = ::CreateCompatibleBitmap(screen, FW, band);
        ::ReleaseDC(nullptr, screen);
        HDC bandDC = bandBmp ? ::CreateCompatibleDC(FDC) : nullptr;
        if (!bandDC) {
            if (bandBmp) ::DeleteObject(bandBmp);
            ::SelectObject(FDC, FOld);
            ::DeleteObject(FBmp);
            ::DeleteDC(FDC);
            throw EDiagramExport(L"There is no memory for a picture of " + std::to_wstring(FW) + L" x " +
                                 std::to_wstring(FH) + L" pixels");
        }
        HGDIOBJ oldBand = ::SelectObject(bandDC, bandBmp);
        // With 3000 rows the bands start at 0, 1024 and 2048 and have 1024, 1024 and 952 rows.
        for (int y0 = 0; y0 < FH; y0 += band) {
            const int rows = std::min(band, FH - y0);
            {
                // The canvas lives only in this block: destroying it ends GDI+'s work on bandDC
                // before GDI copies the band.
                TDgrGdiPlusCanvas canvas(bandDC, d.TextRendering);
                canvas.GdiText = true;
                canvas.Scale(zoom);
                // The shift comes after Scale, so it is in diagram units and device rows are
                // divided by zoom. At zoom 0.5 the band at row 1024 starts 2048 units below the
                // origin.
                canvas.Translate(-origin.x, -origin.y - y0 / zoom);
                const double top = origin.y + y0 / zoom;
                d.PaintWindow(canvas, {origin.x, top, origin.x + FW / zoom, top + rows / zoom}, psBitmap);
            }
            ::BitBlt(FDC, 0, y0, FW, rows, bandDC, 0, 0, SRCCOPY);
        }
        ::SelectObject(bandDC, oldBand);
        ::DeleteDC(bandDC);
        ::DeleteObject(bandBmp);
        ::GdiFlush();
    }
    ~TPicture() {
        ::SelectObject(FDC, FOld);
        ::DeleteObject(FBmp);
        ::DeleteDC(FDC);
    }
    // A copy would delete the same bitmap and DC a second time.
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    HBITMAP Bitmap() const { return FBmp; }
    // Owned by the bitmap, so valid only while this object lives. The constructor ends with
    // GdiFlush, so the queued drawing has reached these bits.
    const void* Bits() const { return FBits; }
    // Three bytes a pixel, red first, top row first, no padding: 0x123456 becomes 12 34 56.
    std::string Rgb() const {
        std::string rgb(std::size_t(FW) * FH * 3, '\0');
        const auto* px = static_cast<const std::uint32_t*>(FBits);
        for (std::size_t i = 0; i < std::size_t(FW) * FH; ++i) {
            rgb[i * 3] = char((px[i] >> 16) & 0xFF);
            rgb[i * 3 + 1] = char((px[i] >> 8) & 0xFF);
            rgb[i * 3 + 2] = char(px[i] & 0xFF);
        }
        return rgb;
    }
    int W() const { return FW; }
    int H() const { return FH; }
    // One row of 32-bit pixels, top row 0.
    const std::uint32_t* Row(int y) const { return static_cast<const std::uint32_t*>(FBits) + std::size_t(y) * FW; }

private:
    int FW, FH;
    HDC FDC = nullptr;
    HBITMAP FBmp = nullptr;
    HGDIOBJ FOld = nullptr;
    void* FBits = nullptr;
};

// Leaves out untouched and returns false when no encoder has this MIME type.
bool EncoderOf(const wchar_t* mime, CLSID& out) {
    UINT n = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&n, &size) != Gdiplus::Ok || size == 0) return false;
    // A byte buffer of the size GDI+ asks for, not n structures: the strings that MimeType and its
    // like point to lie behind the array in the same block.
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

// A GIF takes at most 256 colours: the picture's most frequent ones, every pixel given the
// nearest of them (some encoders take nothing but indexed pixels).
std::unique_ptr<Gdiplus::Bitmap> Indexed(const TPicture& pic) {
    const auto* px = static_cast<const std::uint32_t*>(pic.Bits());
    const std::size_t n = std::size_t(pic.W()) * pic.H();
    std::unordered_map<std::uint32_t, std::size_t> counts;
    // The top byte is not part of the colour and is masked off, so one colour is not counted as
    // several.
    for (std::size_t i = 0; i < n; ++i) ++counts[px[i] & 0xFFFFFF];
    std::vector<std::pair<std::size_t, std::uint32_t>> byCount;
    for (const auto& [c, k] : counts) byCount.push_back({k, c});
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // With 256 colours or fewer nothing is dropped, and each pixel finds its exact colour at
    // distance 0.
    if (byCount.size() > 256) byCount.resize(256);
    // ColorPalette already contains one entry, so this has room for one more than the 256 needed.
    std::vector<char> buf(sizeof(Gdiplus::ColorPalette) + 256 * sizeof(Gdiplus::ARGB));
    auto* pal = reinterpret_cast<Gdiplus::ColorPalette*>(buf.data());
    pal->Flags = 0;
    pal->Count = UINT(byCount.size());
    for (std::size_t i = 0; i < byCount.size(); ++i) pal->Entries[i] = 0xFF000000u | byCount[i].second;
    auto out = std::make_unique<Gdiplus::Bitmap>(pic.W(), pic.H(), PixelFormat8bppIndexed);
    out->SetPalette(pal);
    // Remembers the answer for each colour, so the search through the palette runs once per
    // distinct colour and not once per pixel.
    std::unordered_map<std::uint32_t, BYTE> nearest;
    auto index = [&](std::uint32_t c) {
        auto it = nearest.find(c);
        if (it != nearest.end()) return it->second;
        int best = 0;
        long bestD = LONG_MAX;
        for (std::size_t i = 0; i < byCount.size(); ++i) {
            const std::uint32_t p = byCount[i].second;
            const long dr = long((c >> 16) & 0xFF) - long((p >> 16) & 0xFF),
                       dg = long((c >> 8) & 0xFF) - long((p >> 8) & 0xFF), db = long(c & 0xFF) - long(p & 0xFF);
            const long dist = dr * dr + dg * dg + db * db;
            // Strictly less, so on a tie the earlier entry wins, which is at least as frequent.
            // The largest distance is 3 * 255 * 255 = 195075, well within a long.
            if (dist < bestD) bestD = dist, best = int(i);
        }
        return nearest[c] = BYTE(best);
    };
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, pic.W(), pic.H());
    if (out->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat8bppIndexed, &data) == Gdiplus::Ok) {
        for (int y = 0; y < pic.H(); ++y) {
            // Stride is in bytes and can exceed the width, as GDI+ pads its rows.
            BYTE* row = static_cast<BYTE*>(data.Scan0) + y * data.Stride;
            for (int x = 0; x < pic.W(); ++x) row[x] = index(px[std::size_t(y) * pic.W() + x] & 0xFFFFFF);
        }
        out->UnlockBits(&data);
    }
    return out;
}

// The picture as a PNG file of 8-bit RGB: each row's bytes minus the pixel's left of them (filter
// "Sub"), deflated at zlib's fastest level. A diagram is mostly plain ground and plain fills,
// which this turns into long runs of zeros: written in about an eighth of the time GDI+'s encoder takes,
// at about twice its size.
std::string EncodePng(const TPicture& pic) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    // PNG stores its numbers high byte first: 340 becomes 00 00 01 54.
    auto be32 = [](std::string& s, std::uint32_t v) {
        for (int sh = 24; sh >= 0; sh -= 8) s += char((v >> sh) & 0xFF);
    };
    auto chunk = [&](const char* type, const std::string& data) {
        be32(out, std::uint32_t(data.size()));
        // The checksum covers the type and the data but not the length, so its start is marked
        // after the length is written.
        const std::size_t at = out.size();
        out.append(type, 4);
        out += data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + at), uInt(out.size() - at));
        be32(out, std::uint32_t(crc));
    };
    std::string ihdr;
    be32(ihdr, std::uint32_t(pic.W()));
    be32(ihdr, std::uint32_t(pic.H()));
    // The length is given because the string holds zero bytes and would otherwise end at the first
    // of them.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, adaptive filters, no interlace
    chunk("IHDR", ihdr);
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EDiagramExport(L"There is no memory for the picture");
    std::string idat, row(std::size_t(pic.W()) * 3 + 1, '\0');
    std::vector<unsigned char> buf(1 << 16);
    // A full output buffer may mean more is waiting, so deflate is called until it leaves room. By
    // then the row's input is used up and the row can be filled again.
    auto pump = [&](int flush) {
        do {
            z.next_out = buf.data();
            z.avail_out = uInt(buf.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<const char*>(buf.data()), buf.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < pic.H(); ++y) {
        const std::uint32_t* px = pic.Row(y);
        row[0] = 1; // Sub
        // Each row starts from zero, so its first pixel is stored whole.
        unsigned char pr = 0, pg = 0, pb = 0;
        for (int x = 0; x < pic.W(); ++x) {
            const auto r = static_cast<unsigned char>(px[x] >> 16), g = static_cast<unsigned char>(px[x] >> 8),
                       b = static_cast<unsigned char>(px[x]);
            char* o = &row[1 + std::size_t(x) * 3];
            // Differences wrap modulo 256: 10 after 250 gives 16, and a reader gets 250 + 16 =
            // 266, which is 10 again.
            o[0] = char(r - pr);
            o[1] = char(g - pg);
            o[2] = char(b - pb);
            pr = r;
            pg = g;
            pb = b;
        }
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = uInt(row.size());
        pump(Z_NO_FLUSH);
    }
    // Writes out what deflate still holds; IDAT is complete only after this.
    pump(Z_FINISH);
    deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return out;
}

// The picture encoded by GDI+ as the file's bytes.
std::string Encode(const TPicture& pic, const wchar_t* mime) {
    CLSID enc{};
    if (!EncoderOf(mime, enc)) throw EDiagramExport(L"There is no encoder for " + std::wstring(mime));
    IStream* stream = nullptr;
    // TRUE ties the memory to the stream, so Release frees it and the bytes must be copied out
    // before.
    if (::CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK)
        throw EDiagramExport(L"There is no memory for the picture");
    std::string bytes;
    {
        std::unique_ptr<Gdiplus::Bitmap> image = std::wstring(mime) == L"image/gif"
                                                     ? Indexed(pic)
                                                     : std::make_unique<Gdiplus::Bitmap>(pic.Bitmap(), nullptr);
        const bool ok = image->GetLastStatus() == Gdiplus::Ok && image->Save(stream, &enc, nullptr) == Gdiplus::Ok;
        if (ok) {
            STATSTG st{};
            stream->Stat(&st, STATFLAG_NONAME);
            bytes.resize(std::size_t(st.cbSize.QuadPart));
            LARGE_INTEGER zero{};
            // Saving leaves the position behind the written data, so reading has to go back to the
            // start.
            stream->Seek(zero, STREAM_SEEK_SET, nullptr);
            ULONG read = 0;
            stream->Read(bytes.data(), ULONG(bytes.size()), &read);
            bytes.resize(read);
        }
    }
    stream->Release();
    // Empty bytes stand for a failure of either the image or its saving; the throw waits until the
    // stream is released.
    if (bytes.empty()) throw EDiagramExport(L"The picture could not be encoded as " + std::wstring(mime));
    return bytes;
}

// SaveFileWhole answers with an empty string on success and otherwise with the reason in UTF-8.
void Write(const std::wstring& file, const std::string& bytes) {
    const std::string failed = SaveFileWhole(file, bytes);
    if (!failed.empty()) throw EDiagramExport(L"Cannot write " + file + L": " + DecodeUtf8(failed));
}

} // namespace

// The picture starts at the diagram's point (0, 0), and the gap left of and above the controls is
// repeated on the right and below. Controls from 20 to 320 give a width of 340, or 170 pixels at
// zoom 50.
void ExportSize(const TatDiagram& diagram, int zoom, int& width, int& height) {
    const TDRect e = Extent(diagram);
    const double z = zoom / 100.0;
    width = std::max(1, int(std::lround((e.right + e.left) * z)));
    height = std::max(1, int(std::lround((e.bottom + e.top) * z)));
}

// The diagram's own zoom, lowered if the picture would pass kLimit. Bytes grow with the square of
// the zoom, hence the root: 10240 x 10240 at zoom 100 is four times the limit, which gives zoom
// 50.
int ExportZoom(const TatDiagram& diagram) {
    int w = 0, h = 0;
    ExportSize(diagram, diagram.Zoom(), w, h);
    const double bytes = double(w) * double(h) * 4;
    if (bytes <= kLimit) return diagram.Zoom();
    return std::max(1, int(std::trunc(std::sqrt(kLimit / bytes) * diagram.Zoom())));
}

// GDI+ is started before anything else because the canvases and the encoders need it.
void ExportDiagramToFile(TatDiagram& Diagram, const std::wstring& FileName) {
    EnsureGdiPlus();
    const int zoom = ExportZoom(Diagram);
    const std::size_t dot = FileName.find_last_of(L'.');
    const std::size_t slash = FileName.find_last_of(L"\\/");
    // A dot before the last slash belongs to a folder: "C:\a.b\plan" has no extension and is saved
    // as a bitmap.
    std::wstring ext = dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)
                           ? std::wstring()
                           : AsciiLowerStr(FileName.substr(dot + 1));
    int w = 0, h = 0;
    ExportSize(Diagram, zoom, w, h);
    const double z = zoom / 100.0;
    if (ext == L"emf" || ext == L"wmf") {
        HDC ref = ::GetDC(nullptr);
        // Metafile frames are in 0.01 mm: the picture's size at the screen's resolution.
        const int mmW = ::GetDeviceCaps(ref, HORZSIZE), pxW = ::GetDeviceCaps(ref, HORZRES);
        const int mmH = ::GetDeviceCaps(ref, VERTSIZE), pxH = ::GetDeviceCaps(ref, VERTRES);
        // With a screen of 1920 pixels over 480 mm, 960 pixels give 24000, which is 240 mm.
        RECT frame{0, 0, w * mmW * 100 / std::max(1, pxW), h * mmH * 100 / std::max(1, pxH)};
        HDC dc = ::CreateEnhMetaFileW(ref, nullptr, &frame, L"Quorvane\0Diagram\0");
        ::ReleaseDC(nullptr, ref);
        if (!dc) throw EDiagramExport(L"The metafile could not be made");
        {
            // The canvas has to be gone before CloseEnhMetaFile, which ends the use of dc.
            TDgrGdiPlusCanvas canvas(dc, Diagram.TextRendering);
            canvas.Scale(z);
            // The size is divided by z again because the area to paint is given in diagram units.
            Diagram.PaintWindow(canvas, {0, 0, w / z, h / z}, psBitmap);
        }
        HENHMETAFILE emf = ::CloseEnhMetaFile(dc);
        if (!emf) throw EDiagramExport(L"The metafile could not be made");
        // The first call, without a buffer, only returns the size; the second fills the string.
        std::string bytes(::GetEnhMetaFileBits(emf, 0, nullptr), '\0');
        ::GetEnhMetaFileBits(emf, UINT(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
        ::DeleteEnhMetaFile(emf);
        Write(FileName, bytes);
        return;
    }
    if (ext == L"pdf") {
        // The page is the controls' extent; the drawing starts at its top-left corner.
        const TDRect e = Extent(Diagram);
        // One pixel per diagram unit whatever the zoom, and without the margins of ExportSize:
        // controls from 20 to 320 give 300, not 340.
        const int pw = std::max(1, int(std::lround(e.right - e.left))),
                  ph = std::max(1, int(std::lround(e.bottom - e.top)));
        TPicture pic(Diagram, pw, ph, 1.0, {e.left, e.top});
        TPdfInfo info;
        info.title = L"Diagram";
        Write(FileName, ImageToPdf(pw, ph, pic.Rgb(), info));
        return;
    }
    TPicture pic(Diagram, w, h, z, {0, 0});
    if (ext == L"png") {
        Write(FileName, EncodePng(pic));
        return;
    }
    // Any other extension, or none, ends as a bitmap.
    const wchar_t* mime = ext == L"jpg" || ext == L"jpeg" ? L"image/jpeg" : ext == L"gif" ? L"image/gif" : L"image/bmp";
    Write(FileName, Encode(pic, mime));
}

} // namespace qv
