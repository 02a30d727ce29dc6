#include "modeler/FlowImages.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "ui/diagram/DgrKinds.h"

namespace qv {

namespace {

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
    const std::size_t stride = (std::size_t(w) * bpp / 8 + 3) & ~std::size_t(3);
    if (offset + stride * h > b.size()) return false;
    out = TPixmap(w, h, clWhite);
    for (int y = 0; y < h; ++y) {
        const std::size_t row = offset + stride * std::size_t(hRaw < 0 ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const std::size_t p = row + std::size_t(x) * bpp / 8;
            out.SetPixel(x, y, RGBColor(std::uint8_t(b[p + 2]), std::uint8_t(b[p + 1]), std::uint8_t(b[p])));
        }
    }
    return true;
}

struct TFlowPicture {
    std::wstring name;
    TPixmap picture;
};
std::vector<TFlowPicture>* g_pictures = nullptr;

TPixmap Glyph(const TPixmap& src) {
    TPixmap g(24, 24, RGBColor(0xFE, 0xFF, 0xFF));
    if (src.Empty()) return g;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) g.SetPixel(x, y, src.Pixel(x * src.width / 24, y * src.height / 24));
    return g;
}

} // namespace

void SetPictureReader(TPictureReader reader) { Reader() = std::move(reader); }

bool ReadPicture(const std::string& bytes, TPixmap& out) {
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

void RegisterFlowImages(const std::wstring& folderArg) {
    FreeFlowImages();
    g_pictures = new std::vector<TFlowPicture>();
    std::wstring folder = folderArg.empty() ? GetAppDir() + L"dfimg\\" : folderArg;
    namespace fs = std::filesystem;
    std::error_code ec;
    std::wstring dir = folder;
    while (!dir.empty() && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(fs::path(dir), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) entries.push_back(it->path());
    for (const fs::path& file : entries) {
        const std::wstring name = file.stem().wstring();
        if (EndsText(name, L"-icon")) continue;
        TPixmap picture;
        if (!ReadPictureFile(file.wstring(), picture)) continue;
        TDControlKind kind;
        kind.id = kind.caption = name;
        kind.category = kFlowImagesCategory;
        kind.cls = &TqvFlowImageBlock::StaticClass();
        kind.useGlyph = true;
        kind.glyph = TPixmap(24, 24, RGBColor(0xFE, 0xFF, 0xFF));
        bool iconFound = false;
        for (const fs::path& other : entries) {
            if (!EqualText(other.stem().wstring(), name + L"-icon")) continue;
            TPixmap icon;
            if (ReadPictureFile(other.wstring(), icon)) kind.glyph = Glyph(icon);
            iconFound = true;
            break;
        }
        if (!iconFound) kind.glyph = Glyph(picture);
        TDiagramKinds::Register(std::move(kind));
        TFlowPicture fp{name, std::move(picture)};
        auto at = std::upper_bound(g_pictures->begin(), g_pictures->end(), fp,
                                   [](const auto& a, const auto& b) { return UpperStr(a.name) < UpperStr(b.name); });
        g_pictures->insert(at, std::move(fp));
    }
}

void FreeFlowImages() {
    TDiagramKinds::Unregister(kFlowImagesCategory);
    delete g_pictures;
    g_pictures = nullptr;
}

const TPixmap* FlowPicture(const std::wstring& kind) {
    if (!g_pictures) return nullptr;
    for (const TFlowPicture& p : *g_pictures)
        if (EqualText(p.name, kind)) return p.picture.Empty() ? nullptr : &p.picture;
    return nullptr;
}

std::vector<std::wstring> FlowImageNames() {
    std::vector<std::wstring> out;
    if (g_pictures)
        for (const TFlowPicture& p : *g_pictures) out.push_back(p.name);
    return out;
}

QV_IMPLEMENT_CLASS(TqvFlowImageBlock);
void TqvFlowImageBlock::DefineProps(TClassBuilder<TqvFlowImageBlock>&) {}

TqvFlowImageBlock::TqvFlowImageBlock(TComponent* owner) : TDiagramBlock(owner) {
    TTextCell* cell = DefaultCell();
    cell->FText = L"Enter text here...";
    cell->FWordWrap = true;
    cell->FVertAlign = vaBottom;
    FShape = bsNoShape;
    FPen->FStyle = psClear;
    FWidth = 100;
    FHeight = 90;
    FLinkPoints->Clear();
    FLinkPoints->AddPoint(50, 0, aoUp);
    FLinkPoints->AddPoint(50, 100, aoDown);
    FLinkPoints->AddPoint(0, 50, aoLeft);
    FLinkPoints->AddPoint(100, 50, aoRight);
}

TDRect TqvFlowImageBlock::PictureRect(const TDRect& r, double textH, int pw, int ph) {
    const double W = r.Width();
    double H = r.Height();
    if (H - textH > 20) H = H - textH - 4;
    const double s = std::min(W / pw, H / ph);
    return {r.left + (W - pw * s) / 2, r.top, r.left + (W + pw * s) / 2, r.top + ph * s};
}

void TqvFlowImageBlock::Paint(TDgrDrawer& d) {
    if (const TPixmap* pic = FlowPicture(FDControlID)) {
        d.canvas.Save();
        try {
            if (FAngle != 0) d.canvas.Rotate(FAngle, d.dest.Center());
            const TTextCell* cell = TextCells()->Count() ? TextCells()->Cell(0) : nullptr;
            const TDgrFontSpec& font = cell && !cell->FParentFont ? cell->Font()->Spec() : FFont->Spec();
            const double textH =
                cell && !cell->FText.empty() ? d.canvas.TextHeight(cell->FText, font, d.dest.Width(), true) : 0;
            d.canvas.DrawPixmap(*pic, PictureRect(d.dest, textH, pic->width, pic->height));
        } catch (...) {
            d.canvas.Restore();
            throw;
        }
        d.canvas.Restore();
    }
    TDiagramBlock::Paint(d);
}

} // namespace qv
