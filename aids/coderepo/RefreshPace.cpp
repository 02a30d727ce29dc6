/*
 * Stores each report before testing the interval, so a held-back one still updates the text and
 * percent shown later.
 */
#include "aids/coderepo/RefreshPace.h"

namespace qv {

bool TRefreshPace::Take(const std::wstring* text, int percent, Clock::time_point now) {
    if (text) text_ = *text;
    if (percent >= 0) percent_ = percent;
    if (started_ && now - last_ < every_) {
        held_ = true;
        return false;
    }
    started_ = true;
    last_ = now;
    held_ = false;
    return true;
}

} // namespace qv
