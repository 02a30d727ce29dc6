// The one colour type of the product, as the options, the forms and the painted panes store
// it: 0x00BBGGRR, or a system colour clSystemColor | the system's colour index (COLOR_WINDOWTEXT
// is 8), which a window resolves when it paints. Signed, so a system colour is negative, as the
// options file writes it. One home, so every layer reads the others' values.
#pragma once
#include <cstdint>

namespace qv {

using TColor = std::int32_t;

constexpr TColor RGBColor(int r, int g, int b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }

constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF, clBlue = 0xFF0000, clGreen = 0x008000,
                 clNavy = 0x800000, clSilver = 0xC0C0C0, clGray = 0x808080;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clInfoBk = clSystemColor | 24;

} // namespace qv
