#include "foundation/PtrRegistry.h"

#include <atomic>
#include <map>
#include <mutex>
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

uint64_t RejectedPtrCount() { return rejected.load(); }
void NoteRejectedPtr() { ++rejected; }

} // namespace qv
