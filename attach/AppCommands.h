// What the application interface answers for a command asked without a target window.
#pragma once
#include <cstdint>

namespace qv {

// What the application interface answers for IsCommandEnabled without a target window:
// 0 enabled, 3 disabled, 8 checked.
struct TAppCommandContext {
    bool hasList = false;
    int targetPrefs = 0;          // target preferences of the loaded options
    bool firstStatActive = false; // the first target preference's typing statistics
    bool docManagerActive = false;
};
int AppCommandState(int32_t cmd, const TAppCommandContext& ctx);

} // namespace qv
