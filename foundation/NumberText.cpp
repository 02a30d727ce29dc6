#include "foundation/NumberText.h"

#include <cmath>

#include "foundation/MySysUtils.h"

namespace qv {

std::wstring ThousandsText(double v) {
    const double r = std::round(v);
    const std::wstring digits = FloatToFixed(std::fabs(r), 0);
    std::wstring out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += L',';
        out += digits[i];
    }
    return (r < 0 ? L"-" : L"") + out;
}

} // namespace qv
