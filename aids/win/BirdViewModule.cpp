// The bird's view module: "Show Bird's Eye View" on a target's editor (the pane made when
// missing, its picture rebuilt) and its bit of the pane-state query.
#include <windows.h>

#include "aids/win/BirdViewPan.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/TargetPref.h"
#include "module/Module.h"

namespace qv {

extern const TModule BirdViewModule;

namespace {

intptr_t RunShow(const TCmdCall& c) {
    const uintptr_t wnd = c.host.Window();
    if (!wnd) return c.NotAvailable(c.row.owner);
    // The pane may outlive a call; it reaches its target through the window.
    auto isPinned = [wnd] {
        TCmdHost* h = CmdHostOf(wnd);
        return h && h->Pref() && h->Pref()->GetPin(pinBirdView);
    };
    auto setPinned = [wnd](bool on) {
        if (TCmdHost* h = CmdHostOf(wnd); h && h->Pref()) h->Pref()->SetPin(pinBirdView, on);
    };
    return ShowBirdView(HWND(wnd), c.host.Editor(), isPinned, setPinned) ? 1 : 0;
}

int PaneStates(TCmdHost& host) {
    const TBirdViewPan* bird = GetBirdViewPan(HWND(host.Window()));
    return bird && bird->Showing() ? psBirdView : 0;
}

const TCmdRow kRows[] = {
    {cmdShowBirdView, cmdShowBirdView, L"bird's eye view", 0, StateEditor, nullptr, RunShow},
};

} // namespace

const TModule BirdViewModule{.name = L"bird's view", .rows = kRows, .paneStates = PaneStates};

} // namespace qv
