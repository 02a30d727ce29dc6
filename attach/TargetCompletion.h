// What completion offers a target: the requests its window procedure, message hook, hover,
// services and commands make, one method per protocol code (TCallbackParm). The completion
// feature installs its implementation (attach/win/TargetAssist.cpp); every default answers
// "nothing", as a target without completion has nothing to ask. A target holds the one it asks,
// so a test sets a double on the target.
#pragma once
#include <cstdint>

namespace qv {

class TTargetManager;
struct TAssistHint;
struct TCacheObject;
struct TEditPos;

class ITargetCompletion {
public:
    virtual ~ITargetCompletion() = default;
    // A typed key's analysis (cpChar): true when completion took the key, which then never
    // reaches the host.
    virtual bool CheckKey(TTargetManager& t, wchar_t key, intptr_t lPar) { return false; }
    // The open list's keys and wheel (cpKeyDown, cpKeyUp, cpWheel): true when the list took
    // them; false when no list is open.
    virtual bool KeyDown(TTargetManager& t, unsigned key) { return false; }
    virtual bool KeyUp(TTargetManager& t, unsigned key) { return false; }
    virtual bool Wheel(TTargetManager& t, int delta) { return false; }
    // cpShow to the open list: hides it.
    virtual void HideList(TTargetManager& t) {}
    // cpShowPopup: hides an open list, then analyses the forced key (the low word of key) at
    // the caret; HidePopup only hides it (a closing message: Ctrl+V over the list, a pane closing).
    virtual void ShowPopup(TTargetManager& t, uintptr_t key, intptr_t lPar) {}
    virtual void HidePopup(TTargetManager& t) {}
    // cpConnect: the target's connection, as a changed one; true when connected.
    virtual bool Connect(TTargetManager& t) { return false; }
    // cpCacheClear: empties the completion cache.
    virtual void CacheClear(TTargetManager& t) {}
    // cpGetContext: reads the connection's context (the current database and schema).
    virtual bool GetContext(TTargetManager& t) { return false; }
    // cpShowContext: the connection-context hint for a window message (7 focus gained, 8 lost,
    // 70 a position change; any other hides it); true when it is shown.
    virtual bool ShowContext(TTargetManager& t, unsigned msg, uintptr_t wPar, intptr_t lPar) { return false; }
    // cpPrepareHint: fills hint with the hint of the name at pos.
    virtual void PrepareHint(TTargetManager& t, const TEditPos& pos, TAssistHint& hint) {}
    // cpHotTrack: Ctrl+hover tracking; true only when a click ran the name's action.
    virtual bool HotTrack(TTargetManager& t) { return false; }
    // cpHiLiBrackets: after a caret move (msg, wPar as the bracket highlight reads them; lPar 1:
    // text was selected): highlights a bracket's partner; true when an item is hot.
    virtual bool HiLiBrackets(TTargetManager& t, unsigned msg, uintptr_t wPar, intptr_t lPar) { return false; }
    // cpHintCmd: a hint's command cmd on its object; cpObjCmd: command cmd on a catalogue object.
    virtual void HintCmd(TTargetManager& t, TCacheObject* obj, intptr_t cmd) {}
    virtual void ObjCmd(TTargetManager& t, TCacheObject* obj, int cmd) {}
};

} // namespace qv
