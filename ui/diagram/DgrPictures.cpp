/*
 * Decodes picture bytes into a pixmap through one process-wide reader slot. ReadPictureFile loads
 * a file and passes its bytes to ReadPicture, which calls the installed reader or, when the slot
 * is empty, ReadBmp.
 */
#include "ui/diagram/DgrPictures.h"

#include "foundation/MyFileIO.h"

namespace qv {

namespace {

// The slot is built on first use, so a reader can be installed even during static initialisation.
TPictureReader& Reader() {
    static TPictureReader reader;
    return reader;
}

std::uint32_t U32(const std::string& b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    if (at + 2 > b.size()) return 0;
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// Uncompressed 24- and 32-bit bitmaps, bottom-up or top-down.
bool ReadBmp(const std::string& b, TPixmap& out) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const std::uint32_t offset = U32(b, 10);
    const std::int32_t w = std::int32_t(U32(b, 18)), hRaw = std::int32_t(U32(b, 22));
    const int bpp = U16(b, 28);
    const std::uint32_t compression = U32(b, 30);
    if (w <= 0 || hRaw == 0 || (bpp != 24 && bpp != 32) || (compression != 0 && compression != 3)) return false;
    const int h = hRaw < 0 ? -hRaw : hRaw;
    if (w > 16384 || h > 16384) return false;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, so the
    // stride is 16.
    const std::size_t stride = (std::size_t(w) * bpp / 8 + 3) & ~std::size_t(3);
    if (offset + stride * h > b.size()) return false;
    out = TPixmap(w, h, clWhite);
    for (int y = 0; y < h; ++y) {
        // A positive height means the last row is stored first: with h = 3, y = 0 reads stored row
        // 2.
        const std::size_t row = offset + stride * std::size_t(hRaw < 0 ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const std::size_t p = row + std::size_t(x) * bpp / 8;
            // Pixels are stored blue, green, red; a fourth byte is ignored.
            out.SetPixel(x, y, RGBColor(std::uint8_t(b[p + 2]), std::uint8_t(b[p + 1]), std::uint8_t(b[p])));
        }
    }
    return true;
}

} // namespace

void SetPictureReader(TPictureReader reader) { Reader() = std::move(reader); }

bool ReadPicture(const std::string& bytes, TPixmap& out) {
    // Decoding into a local keeps a half-filled result out of the caller's pixmap.
    TPixmap p;
    const bool ok = Reader() ? Reader()(bytes, p) : ReadBmp(bytes, p);
    if (!ok || p.Empty()) return false;
    out = std::move(p);
    return true;
}

bool ReadPictureFile(const std::wstring& file, TPixmap& out) {
    std::string bytes;
    return LoadFileBytes(file, bytes) && ReadPicture(bytes, out);
}

} // namespace qv
