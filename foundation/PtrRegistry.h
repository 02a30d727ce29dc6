// The pointers this process handed out and that are still live, by kind. A target window
// accepts messages whose parameters carry a pointer (a method record, a text, a hint context,
// a connection interface, a pane description, a change record, a command's object) only when
// the pointer is registered here: any other process or a stale sender is ignored and logged.
// Callers in other processes use WM_COPYDATA instead. Thread-safe.
#pragma once
#include <cstdint>

namespace qv {

enum class TPtrKind : uint8_t {
    SyncCall,    // WM_APP_SYNCCALL: the method record of Synchronize
    Text,        // WM_APP_SEARCHWEB and commands with a text parameter
    HintContext, // WM_APP_HINTCOMMAND: the hint's context object
    DbInterface, // WM_APP_SETCONNECTION with an IDbManager
    PaneInfo,    // WM_APP_DOCKPANE: the pane description
    TextChange,  // WM_APP_TEXTCHANGED: the memo's change record
    CommandArg   // WM_COMMAND ids whose lParam is a pointer
};

void RegisterPtr(const void* p, TPtrKind kind);
// Removes one registration of p for kind (registrations count).
void UnregisterPtr(const void* p, TPtrKind kind);
bool IsLivePtr(const void* p, TPtrKind kind);
// Counts a rejected message (tests, diagnostics).
uint64_t RejectedPtrCount();
void NoteRejectedPtr();

// Registers p for the life of the object.
class TPtrGrant {
public:
    TPtrGrant(const void* p, TPtrKind kind) : p_(p), kind_(kind) { RegisterPtr(p, kind); }
    ~TPtrGrant() { UnregisterPtr(p_, kind_); }
    TPtrGrant(const TPtrGrant&) = delete;
    TPtrGrant& operator=(const TPtrGrant&) = delete;

private:
    const void* p_;
    TPtrKind kind_;
};

} // namespace qv
