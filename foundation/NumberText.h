// Numbers as the product shows them in its texts.
#pragma once
#include <string>

namespace qv {

// Rounded to a whole number, with a "," between thousands: "1,234,568", "-1,000", "7".
std::wstring ThousandsText(double v);

} // namespace qv
