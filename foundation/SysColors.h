// Colours as the options and the forms store them: 0x00BBGGRR, or a system colour given as
// clSystemColor | the system's colour index (COLOR_WINDOWTEXT is 8), which a window resolves
// when it paints. One home, so the options and the forms layer read each other's values.
#pragma once
#include <cstdint>

using TColor = std::int32_t;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF, clBlue = 0xFF0000,
                 clGreen = 0x008000, clNavy = 0x800000;
