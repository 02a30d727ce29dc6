// The kinds of target and the rules that follow from a window's edit code and its host
// program alone: which kind a new target gets, which targets also take keys in the thread's
// message hook, and the hot-key word of a key with the modifiers held. Portable: the target
// manager (win/) asks these with what it read from the window.
#pragma once
#include <cstdint>
#include <string>

#include "edit/EditCtrl.h"
#include "foundation/TargetKinds.h"

namespace qv {

// The kind of a new target from the adapter's (refined) edit code and the host executable's
// file name (compared ignoring ASCII case); apiMode turns an own-editor memo into tmApiEditor.
TTargetType TargetTypeOf(TEditCode code, const std::wstring& exeName, bool apiMode);

// Keys of these targets are also seen in the thread's message hook.
bool IsKeyHookTarget(TTargetType code, TEditCode edCode);

// Editors inside the product's own forms: keys reach their window procedure from the hook.
inline bool IsOwnFormEditor(TTargetType code) { return code == tmDdlView || code == tmDlgEdit || code == tmApiEditor; }

// Hosts that subclass their editor window again after we attached, so that our procedure must
// be put back on top when the window is attached once more: the Oracle tool's memo from file
// version 12.5 on. hostVersion is major * 100 + minor (0: none).
constexpr bool HostResubclassesAfterAttach(TTargetType code, int hostVersion) {
    return code == tmToadOracle && hostVersion >= 1205;
}

// Modifier flags of a hot-key word's high byte.
constexpr unsigned hkShift = 1, hkCtrl = 2, hkAlt = 4;
// modifiers * 256 + key.
constexpr unsigned HotKeyWordOf(unsigned mods, unsigned key) { return mods * 256u + key; }

} // namespace qv
