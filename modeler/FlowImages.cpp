/*
 * Scans a folder for readable pictures, registers a block kind for each, and keeps the pictures in
 * one shared sorted list that blocks draw from. A kind's id is the file's stem, and the same stem
 * is the list key, so Paint finds its picture by looking up FDControlID. Registering starts by
 * freeing the old kinds and list together, which keeps the two in step. Pointers handed out by
 * FlowPicture point into that list and die with the next registration or free.
 */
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

struct TFlowPicture {
    std::wstring name;
    TPixmap picture;
};
std::vector<TFlowPicture>* g_pictures = nullptr;

// Nearest-pixel scaling to 24 by 24, each axis on its own, so proportions are not kept. For a
// 48-pixel-wide source, x = 23 reads column 46, which stays inside the picture. An empty source
// leaves the plain background.
TPixmap Glyph(const TPixmap& src) {
    TPixmap g(24, 24, RGBColor(0xFE, 0xFF, 0xFF));
    if (src.Empty()) return g;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) g.SetPixel(x, y, src.Pixel(x * src.width / 24, y * src.height / 24));
    return g;
}

} // namespace

void RegisterFlowImages(const std::wstring& folderArg) {
    FreeFlowImages();
    g_pictures = new std::vector<TFlowPicture>();
    std::wstring folder = folderArg.empty() ? GetAppDir() + L"dfimg\\" : folderArg;
    namespace fs = std::filesystem;
    // With an error code the directory iterator does not throw: a missing folder gives no entries,
    // hence an empty list.
    std::error_code ec;
    std::wstring dir = folder;
    while (!dir.empty() && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    // Collected in full before any registration, because each picture searches all the entries for
    // its icon file.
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
            // Set even when the icon file cannot be read; such a kind keeps the blank glyph and
            // does not fall back to its picture.
            iconFound = true;
            break;
        }
        if (!iconFound) kind.glyph = Glyph(picture);
        TDiagramKinds::Register(std::move(kind));
        TFlowPicture fp{name, std::move(picture)};
        // upper_bound inserts after equal names, so duplicates stay in folder order and
        // FlowPicture finds the earliest.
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
    cell->FVertAlign = tvaBottom;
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

// Scales to fit, centred across and set at the top. A 100 by 90 block with a 13-high caption
// leaves 90 - 13 - 4 = 73, so a 64 by 64 picture becomes 73 by 73 from x = 13.5. When 20 or less
// would remain, the caption's height is ignored. pw and ph must not be zero.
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
            // Measured in the room the caption is drawn in (the cell less its 2-unit margin).
            const double textH =
                cell && !cell->FText.empty() ? d.canvas.TextHeight(cell->FText, font, d.dest.Width() - 4, true) : 0;
            d.canvas.DrawPixmap(*pic, PictureRect(d.dest, textH, pic->width, pic->height));
        } catch (...) {
            d.canvas.Restore();
            throw;
        }
        // Undone before the inherited Paint, which must not inherit the picture's rotation.
        d.canvas.Restore();
    }
    TDiagramBlock::Paint(d);
}

} // namespace qv
