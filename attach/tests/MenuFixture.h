// A target's options and command-state input behind a menu source, as the product menu and the
// host bars' tests build their menus from: a target with a completion manager, key texts
// "Key<code>".
#pragma once

#include <cstdint>
#include <string>

#include "attach/CmdState.h"
#include "attach/ProductMenu.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

struct TMenuFixture {
    TTargetPref pref{nullptr};
    TAssistPref assist{nullptr};
    TOptionsPref options{nullptr};
    TCmdStateInput in;
    TMenuSource src;
    TMenuFixture() {
        in.pref = &pref;
        in.hasManager = true;
        in.assist = &assist;
        src.hasTarget = true;
        src.pref = &pref;
        src.options = &options;
        src.state = [this](uint32_t cmd) { return CommandState(in, cmd, true); };
        src.keyText = [](uint16_t k) { return L"Key" + std::to_wstring(k); };
    }
    TMenuFixture(const TMenuFixture&) = delete;
    TMenuFixture& operator=(const TMenuFixture&) = delete;
};

} // namespace qv
