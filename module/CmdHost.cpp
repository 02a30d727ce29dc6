#include "module/CmdHost.h"

#include <map>
#include <mutex>

#include "foundation/LogUnit.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "module/Module.h"

namespace qv {

namespace {

struct THostIndex {
    std::mutex lock;
    std::map<uintptr_t, TCmdHost*> byWindow;
};
THostIndex& Index() {
    static THostIndex* index = new THostIndex; // never ends: hosts may withdraw during the unload
    return *index;
}

} // namespace

std::unique_ptr<TModuleState>& TModuleSlots::Slot(const TModule& m) {
    for (TEntry& e : slots_)
        if (e.module == &m) return e.state;
    slots_.push_back({&m, nullptr});
    return slots_.back().state;
}

void TModuleSlots::Clear() {
    // Newest first; a state that makes another while ending is ended too.
    while (!slots_.empty()) {
        std::unique_ptr<TModuleState> s = std::move(slots_.back().state);
        slots_.pop_back();
        s.reset();
    }
}

TPrefsRoot* TCmdHost::OptionsRoot() {
    TTargetPref* p = Pref();
    return p ? dynamic_cast<TPrefsRoot*>(p->root) : nullptr;
}

void TCmdHost::Warning(const std::wstring& text) { ShowWarning(text); }

void TCmdHost::Missing(uint32_t cmd, const std::wstring& what) {
    Trace(L"Command " + std::to_wstring(cmd & 0xFFFF) + L" not run: " + what + L" is not available");
}

void PublishCmdHost(uintptr_t window, TCmdHost* host) {
    if (!window) return;
    THostIndex& x = Index();
    std::lock_guard<std::mutex> g(x.lock);
    x.byWindow[window] = host;
}

void WithdrawCmdHost(const TCmdHost* host) {
    THostIndex& x = Index();
    std::lock_guard<std::mutex> g(x.lock);
    for (auto it = x.byWindow.begin(); it != x.byWindow.end();)
        it = it->second == host ? x.byWindow.erase(it) : std::next(it);
}

TCmdHost* CmdHostOf(uintptr_t window) {
    THostIndex& x = Index();
    std::lock_guard<std::mutex> g(x.lock);
    auto it = x.byWindow.find(window);
    return it == x.byWindow.end() ? nullptr : it->second;
}

} // namespace qv
