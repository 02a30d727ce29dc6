// The formatting manager of the targets using one formatting style: format as you type and
// the format request of a target. The formatter itself is not part of the product yet: its
// entries log that and change nothing.
#pragma once
#include <cstdint>

#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TFormatRulesPref;

class TFormatManager {
public:
    TFormatRulesPref* rules = nullptr;

    explicit TFormatManager(TFormatRulesPref* _rules) : rules(_rules) {}
    // Format as you type: true when the key was handled. Without the formatter never; the first
    // call logs that.
    bool CheckKey(wchar_t key, intptr_t lPar);
    // The target's format command (cmd, with its lParam): formats the selection or the text;
    // false when nothing was done.
    bool Format(uint32_t cmd, intptr_t lPar);

private:
    bool told_ = false;
};

} // namespace qv
