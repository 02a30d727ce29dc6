#include "foundation/PtrRegistry.h"

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <vector>
#include <utility>

namespace qv {

namespace {
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::map<std::pair<const void*, TPtrKind>, int>& Live() {
    static std::map<std::pair<const void*, TPtrKind>, int> m;
    return m;
}
std::atomic<uint64_t> rejected{0};

struct TCookieEntry {
    void* obj;
    TPtrKind kind;
    void (*deleter)(void*); // parked objects only
};
// Guarded by Lock(). Parked objects left at the process's end are freed with the map.
struct TCookieJar {
    std::map<TCookie, TCookieEntry> live;
    std::mt19937_64 draw{std::random_device{}()};
    ~TCookieJar() {
        for (auto& [c, e] : live)
            if (e.deleter) e.deleter(e.obj);
    }
};
TCookieJar& Jar() {
    static TCookieJar j;
    return j;
}
TCookie Issue(void* obj, TPtrKind kind, void (*deleter)(void*)) {
    if (!obj) return 0;
    std::lock_guard<std::mutex> g(Lock());
    TCookieJar& j = Jar();
    TCookie c = 0;
    while (c == 0 || j.live.count(c)) c = TCookie(j.draw());
    j.live.emplace(c, TCookieEntry{obj, kind, deleter});
    return c;
}
} // namespace

void RegisterPtr(const void* p, TPtrKind kind) {
    if (!p) return;
    std::lock_guard<std::mutex> g(Lock());
    ++Live()[{p, kind}];
}

void UnregisterPtr(const void* p, TPtrKind kind) {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Live().find({p, kind});
    if (it != Live().end() && --it->second <= 0) Live().erase(it);
}

bool IsLivePtr(const void* p, TPtrKind kind) {
    if (!p) return false;
    std::lock_guard<std::mutex> g(Lock());
    return Live().count({p, kind}) != 0;
}

TCookie IssueCookie(void* obj, TPtrKind kind) { return Issue(obj, kind, nullptr); }

TCookie ParkCookie(void* obj, TPtrKind kind, void (*deleter)(void*)) { return Issue(obj, kind, deleter); }

void* CookieObject(TCookie c, TPtrKind kind) {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Jar().live.find(c);
    return it != Jar().live.end() && it->second.kind == kind ? it->second.obj : nullptr;
}

void* RedeemCookie(TCookie c, TPtrKind kind) {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Jar().live.find(c);
    if (it == Jar().live.end() || it->second.kind != kind) return nullptr;
    void* obj = it->second.obj;
    Jar().live.erase(it);
    return obj;
}

void* RedeemParkedCookie(TCookie c, TPtrKind kind) {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Jar().live.find(c);
    if (it == Jar().live.end() || it->second.kind != kind || !it->second.deleter) return nullptr;
    void* obj = it->second.obj;
    Jar().live.erase(it);
    return obj;
}

void DropCookie(TCookie c) {
    TCookieEntry e{};
    {
        std::lock_guard<std::mutex> g(Lock());
        auto it = Jar().live.find(c);
        if (it == Jar().live.end()) return;
        e = it->second;
        Jar().live.erase(it);
    }
    if (e.deleter) e.deleter(e.obj); // outside the lock: a destructor may drop cookies too
}

void DropCookiesOf(const void* obj) {
    std::vector<TCookieEntry> gone;
    {
        std::lock_guard<std::mutex> g(Lock());
        for (auto it = Jar().live.begin(); it != Jar().live.end();)
            if (it->second.obj == obj) {
                gone.push_back(it->second);
                it = Jar().live.erase(it);
            } else {
                ++it;
            }
    }
    for (const TCookieEntry& e : gone)
        if (e.deleter) e.deleter(e.obj);
}

uint64_t RejectedPtrCount() { return rejected.load(); }
void NoteRejectedPtr() { ++rejected; }

} // namespace qv
