// What a command's state rule reads of the target it runs for, and the record a command hands the
// completion manager. Portable and low, so every subsystem's rules can name them; the target layer
// fills them. What a handler asks of its target is module/CmdHost.h.
#pragma once
#include <cstdint>
#include <functional>

#include "foundation/TargetKinds.h"

namespace qv {

class TTargetPref;
class TAssistPref;

// Command states in the encoding of a Windows menu item state: 0 enabled, 3 disabled, 8 added
// for a checked item, 1 for the toggles whose alternate caption shows.
constexpr int csEnabled = 0, csAlternate = 1, csDisabled = 3, csChecked = 8;

// What the spelling unit knows of its spelling object (none until that unit is loaded).
struct TSpellState {
    bool exists = false;
    bool active = false;
    bool realTime = false;
};

// Everything the state rules read of a target; a missing part means "none".
struct TCmdStateInput {
    TTargetType code = tmBase;
    const TTargetPref* pref = nullptr;
    bool hasManager = false;             // the target has a completion manager
    const TAssistPref* assist = nullptr; // that manager's assistance options
    bool suspended = false;              // all targets, this target, or a document outside the managed files
    bool hostConnHandle = false;         // the target holds a connection handle of its host
    bool synOff = false;                 // automatic syntax check switched off for this target
    bool ignoreUvPa = false;             // never shows the completion list
    int bookmarkCount = 0;
    bool hasSrcFile = false;
    bool hasSelection = false;
    bool docManagerActive = false;
    uint8_t ctxObjType = 0; // object under the caret: class in bits 0-3, marks 16, 32, 64
    TSpellState spell;
    std::function<bool()> hasSqlReference; // asked only when a rule needs it; empty: none
    // An enabled code-generator template exists for the database kind; empty: none.
    std::function<bool(int dbType)> hasCodeGenTemplate;
};

// The probe mark the context rules of the object-bound refactorings require (the synonym mark).
constexpr uint8_t ctxProbeMark = 64;

// The message record handed to the completion manager with a command (the target's host
// adapter lays it out as the target layer's callback record).
struct TCmdMsg {
    int msg = 0;
    uintptr_t wPar = 0;
    intptr_t lPar = 0;
};

// The message numbers a TCmdMsg carries to the completion manager: the bracket jump as from its
// hot key (WM_HOTKEY), and the close of its panes (WM_CLOSE).
constexpr int cmsgJumpKey = 0x0312, cmsgClosePanes = 0x0010;

} // namespace qv
