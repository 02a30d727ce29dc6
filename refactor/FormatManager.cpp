#include "refactor/FormatManager.h"

#include <string>

#include "foundation/LogUnit.h"
#include "foundation/prefs/SnipFormatPref.h"

namespace qv {

bool TFormatManager::CheckKey(wchar_t, intptr_t) {
    if (!told_) {
        told_ = true;
        Trace(L"Formatting as you type (" + (rules ? rules->Caption() : std::wstring()) + L"): not available", 2);
    }
    return false;
}

bool TFormatManager::Format(uint32_t, intptr_t) {
    Trace(L"Format (" + (rules ? rules->Caption() : std::wstring()) + L"): the formatter is not available", 2);
    return false;
}

} // namespace qv
