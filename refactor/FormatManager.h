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
    // A request of the target (cpFormat: format the selection or the text); nullptr when nothing
    // was done.
    void* Callback(TCallbackParm cpId, void* cpVal);

private:
    bool told_ = false;
};

} // namespace qv
