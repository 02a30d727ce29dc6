/*
 * Draws and measures the text and icons of diagram blocks, and owns the globals that diagram
 * windows share. A helper maps a kind number to a font and a format, and passes the work to
 * whatever canvas is set at that moment. The global helper and theme list are made on first use,
 * and InitDiagramGlobals replaces both with new ones, the themes then read from the user's file.
 * FreeDiagramGlobals takes the globals down so that they can be prepared again.
 */
#include "modeler/DgrDrawHelper.h"

#include <cmath>

#include "assist/list/ObjTypeBitmaps.h"
#include "foundation/LogUnit.h"
#include "modeler/DiagramThemes.h"
#include "modeler/FlowImages.h"

namespace qv {

// The fonts are copied, so later changes to the style do not reach this helper. The hint font and
// the three formats are the same with or without a style.
TqvDgrDrawHelper::TqvDgrDrawHelper(const TqvDBObjectStyle* style) {
    if (style) {
        titleFont = style->TitleFont;
        columnFont = style->ColFont;
        idxFont = style->IndexesFont;
    } else {
        titleFont = {L"Tahoma", -11, TFontStyles{fsBold}, clBlack};
        columnFont = {L"Tahoma", -11, {}, clBlack};
        idxFont = columnFont;
    }
    colhintFont = {L"Tahoma", -8, {}, clBlack};
    titleFormat = {taCenter, tvaCenter, false, dtrEllipsisChar};
    columnFormat = {taLeftJustify, tvaCenter, false, dtrEllipsisChar};
    colhintFormat = {taCenter, tvaBottom, false, dtrChar};
}

// The pointer leads into this helper and is valid only as long as the helper is.
const TDgrFontSpec* TqvDgrDrawHelper::FontOf(int kind) const {
    switch (kind) {
        case 0:
            return &titleFont;
        case 1:
            return &columnFont;
        case 2:
            return &colhintFont;
        case 3:
            return &idxFont;
        default:
            return nullptr;
    }
}

void TqvDgrDrawHelper::DrawString(int Kind, TColor Color, const std::wstring& Text, const TDRect& R) {
    const TDgrFontSpec* f = FontOf(Kind);
    if (!Canvas || !f) return;
    // Kinds 1 and 3 share the column format: an index row differs from a column row only in its
    // font.
    const TDgrTextFormat& fmt = Kind == 0 ? titleFormat : Kind == 2 ? colhintFormat : columnFormat;
    Canvas->DrawTextRect(Text, R, *f, Color, fmt);
}

// A given Font takes precedence over Kind, so even an unknown kind can be measured with one. A
// width of 41.5 gives 42.
int TqvDgrDrawHelper::MeasureString(int Kind, const std::wstring& Text, const TDgrFontSpec* Font) const {
    const TDgrFontSpec* f = Font ? Font : FontOf(Kind);
    if (!f) return 0;
    const double w = Canvas ? Canvas->TextWidth(Text, *f) : DgrTextMeasure().Width(Text, *f);
    // Rounding an infinite or NaN width has no defined result, so such a width counts as 0.
    return std::isfinite(w) ? int(std::lround(w)) : 0;
}

void TqvDgrDrawHelper::DrawIcon(double X, double Y, const TPixmap* Bmp, TColor BgColor) {
    if (!Canvas || !Bmp || Bmp->Empty()) return;
    // The size comes from the picture: 16 by 16 pixels at (10, 20) fill the rectangle from (10,
    // 20) to (26, 36).
    const TDRect r{X, Y, X + Bmp->width, Y + Bmp->height};
    if (BgColor == clNone) {
        Canvas->DrawPixmap(*Bmp, r);
        return;
    }
    // Starts as a solid block of BgColor, onto which only the pixels that differ from the
    // transparent colour are copied. A pixel of that colour inside the icon shows the background
    // too.
    TPixmap composed(Bmp->width, Bmp->height, BgColor);
    const TColor transp = Bmp->TransparentColor();
    for (int y = 0; y < Bmp->height; ++y)
        for (int x = 0; x < Bmp->width; ++x)
            if (Bmp->Pixel(x, y) != transp) composed.SetPixel(x, y, Bmp->Pixel(x, y));
    Canvas->DrawPixmap(composed, r);
}

// ---- globals -------------------------------------------------------------------------------

TBmpRsrc DgrScrollBitmaps[4] = {
    {1, false, L"bmpScrollBgV", nullptr, nullptr},
    {2, false, L"bmpScrollPinV", nullptr, nullptr},
    {2, false, L"bmpScrollArrowU", nullptr, nullptr},
    {2, false, L"bmpScrollArrowD", nullptr, nullptr},
};

namespace {
// Kept apart from the pointers below, since the getters can fill those before InitDiagramGlobals
// has run.
bool g_ready = false;
std::unique_ptr<TqvDgrDrawHelper> g_helper;
std::unique_ptr<TqvDiagramThemes> g_themes;
} // namespace

// Loads the picture on first use; if the entry still has none after that, the result is nullptr.
const TPixmap* RsrcPicture(TBmpRsrc& entry, int state) {
    if (!entry.bmp) GetRsrcBmp(entry, 0);
    return entry.bmp ? entry.bmp->GetItem(state) : nullptr;
}

bool DiagramGlobalsReady() { return g_ready; }

// Do not hold on to a reference taken before InitDiagramGlobals, which destroys this helper and
// makes another. The same holds for GlobalThemes.
TqvDgrDrawHelper& GlobalDrawHelper() {
    if (!g_helper) g_helper = std::make_unique<TqvDgrDrawHelper>();
    return *g_helper;
}

// A list made here has not read the themes file; only InitDiagramGlobals does that.
TqvDiagramThemes& GlobalThemes() {
    if (!g_themes) g_themes = std::make_unique<TqvDiagramThemes>();
    return *g_themes;
}

void InitDiagramGlobals() {
    if (g_ready) return;
    // Set before the work starts, so a call that arrives while the globals are being prepared
    // returns at once.
    g_ready = true;
    RegisterDiagramClasses();
    g_helper = std::make_unique<TqvDgrDrawHelper>();
    g_themes = std::make_unique<TqvDiagramThemes>();
    g_themes->Load(DiagramThemesFile());
    if (!g_themes->LoadError.empty())
        ShowError(g_themes->LoadError + L". The themes read before the fault are used; the file is kept.", true);
    InitRsrcBmps(DgrScrollBitmaps, 3, 0);
    InitObjTypeBitmaps();
    RegisterFlowImages();
}

void FreeDiagramGlobals() {
    if (g_ready) {
        g_helper.reset();
        FreeFlowImages();
    }
    // The theme list and the scroll pictures can exist without InitDiagramGlobals, through
    // GlobalThemes and RsrcPicture, so they are released whether or not it ran.
    g_themes.reset();
    FreeRsrcBmps(DgrScrollBitmaps, 3);
    g_ready = false;
}

} // namespace qv
