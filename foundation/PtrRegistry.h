// The pointers this process handed out and that are still live, by kind. A target window
// accepts messages whose parameters carry a pointer (a method record, a text, a hint context,
// a connection interface, a pane description, a change record, a command's object) only when
// the pointer is registered here: any other process or a stale sender is ignored and logged.
// Callers in other processes use WM_COPYDATA instead. Thread-safe.
#pragma once
#include <cstdint>
#include <memory>

namespace qv {

enum class TPtrKind : uint8_t {
    SyncCall,    // WM_APP_SYNCCALL: the method record of Synchronize
    Text,        // WM_APP_SEARCHWEB and commands with a text parameter
    HintContext, // WM_APP_HINTCOMMAND: the hint's context object
    DbInterface, // WM_APP_SETCONNECTION with an IDbManager
    PaneInfo,    // WM_APP_DOCKPANE: the pane description
    TextChange,  // WM_APP_TEXTCHANGED: the memo's change record
    CommandArg,  // WM_COMMAND ids whose lParam is a pointer
    // What the background worker and the execution display hand to a target window: a check's
    // message list, a display, a connection, an editor line request, a record a sent command
    // points to (trigger checks, unused variables, performance checks), a result pane.
    ExecMsgArr,
    ExecDisplay,
    ExecConn,
    EditorLine,
    WorkerRecord,
    ResultPane,
    PlanFeed, // a plan lent to the window thread for its plan pane (exec/worker/PlanRun.h)
    PivotGrid // WM_APP_PIVOTREPORT: the pivot grid a pivot view asks its results pane to report
};

void RegisterPtr(const void* p, TPtrKind kind);
// Removes one registration of p for kind (registrations count).
void UnregisterPtr(const void* p, TPtrKind kind);
bool IsLivePtr(const void* p, TPtrKind kind);
// Counts a rejected message (tests, diagnostics).
uint64_t RejectedPtrCount();
void NoteRejectedPtr();

// A cookie stands for a registered object in a message in place of its address: a number drawn
// at random per registration (never 0), meaningless to other processes, dead once it is
// dropped or redeemed. A message whose cookie is not live (a stale sender, another process, a
// guess) finds nothing. Thread-safe.
using TCookie = uintptr_t;
// A cookie for obj (not owned: the caller keeps it alive until the cookie is dropped).
TCookie IssueCookie(void* obj, TPtrKind kind);
// Hands obj over with its deleter: the one who redeems the cookie owns it; a cookie never
// redeemed frees its object at DropCookies (a target that goes away) or at the process's end.
TCookie ParkCookie(void* obj, TPtrKind kind, void (*deleter)(void*));
template <class T>
TCookie ParkCookie(std::unique_ptr<T> obj, TPtrKind kind) {
    return ParkCookie(obj.release(), kind, [](void* p) { delete static_cast<T*>(p); });
}
// The object of a live cookie of that kind, or null; the cookie stays live.
void* CookieObject(TCookie c, TPtrKind kind);
// The object of a live cookie of that kind (null when not live), and the cookie is dropped: for
// a parked object the caller now owns it.
void* RedeemCookie(TCookie c, TPtrKind kind);
// The object of a live PARKED cookie of that kind, now owned by the caller, and the cookie is
// dropped; null (and the cookie untouched) for a lent cookie, which is never the receiver's to free.
void* RedeemParkedCookie(TCookie c, TPtrKind kind);
template <class T>
std::unique_ptr<T> RedeemParked(TCookie c, TPtrKind kind) {
    return std::unique_ptr<T>(static_cast<T*>(RedeemParkedCookie(c, kind)));
}
// Drops one cookie (a parked object is freed).
void DropCookie(TCookie c);
// Drops every cookie of obj, of any kind (an object about to be freed).
void DropCookiesOf(const void* obj);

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
