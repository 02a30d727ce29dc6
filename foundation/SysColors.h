// System colours as the options and the forms store them: clSystemColor | the system's
// colour index (COLOR_WINDOWTEXT is 8), which a window resolves when it paints; any other
// colour is 0x00BBGGRR. One home, so the options and the forms layer read each other's values.
#pragma once
#include <cstdint>

namespace qv {

constexpr std::int32_t clSystemColor = static_cast<std::int32_t>(0xFF000000);
constexpr std::int32_t clWindow = clSystemColor | 5;
constexpr std::int32_t clWindowText = clSystemColor | 8;
constexpr std::int32_t clHighlight = clSystemColor | 13;
constexpr std::int32_t clBtnFace = clSystemColor | 15;
constexpr std::int32_t clGrayText = clSystemColor | 17;
constexpr std::int32_t clInfoBk = clSystemColor | 24;

} // namespace qv
