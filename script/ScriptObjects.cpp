#include "script/ScriptObjects.h"

#include <typeindex>
#include <unordered_map>
#include <vector>

#include "ui/rtti/Classes.h"

namespace qv {

using namespace fs;

namespace {

struct TEntry {
    TObject* obj = nullptr;
    TfsClassVariable* cls = nullptr;
    uint32_t gen = 1;
    uint32_t parent = 0; // slot + 1 of the object it was reached through
    bool live = false;
    std::vector<uint32_t> children;
};

// Tells the table when a component is destroyed.
class TWatcher : public TComponent {
public:
    TWatcher() : TComponent(nullptr) {}
    void Notification(TComponent* component, TOperation operation) override;
};

struct TTable {
    std::vector<TEntry> entries;
    std::vector<uint32_t> freeSlots;
    std::unordered_map<TObject*, uint32_t> byPtr;
    std::unordered_map<std::type_index, std::wstring> natives;
    TWatcher* watcher = nullptr;

    void Kill(uint32_t slot) {
        TEntry& e = entries[slot];
        if (!e.live) return;
        e.live = false;
        byPtr.erase(e.obj);
        if (e.parent) {
            auto& sib = entries[e.parent - 1].children;
            for (std::size_t i = 0; i < sib.size(); ++i)
                if (sib[i] == slot) {
                    sib[i] = sib.back();
                    sib.pop_back();
                    break;
                }
        }
        std::vector<uint32_t> kids = std::move(e.children);
        e.children.clear();
        for (uint32_t k : kids) {
            entries[k].parent = 0;
            Kill(k);
        }
        e.obj = nullptr;
        e.cls = nullptr;
        ++e.gen;
        if (e.gen == 0) e.gen = 1;
        freeSlots.push_back(slot);
    }
};

// Objects belong to one thread's scripts; the table is the thread's.
TTable& Table() {
    thread_local TTable* t = [] {
        auto* tt = new TTable; // lives as long as the thread's components may notify it
        tt->watcher = new TWatcher;
        return tt;
    }();
    return *t;
}

void TWatcher::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove) fsForgetObject(component);
}

TfsClassVariable* ClassFor(TObject* obj) {
    TfsScript& g = fsGlobalUnit();
    if (auto* p = dynamic_cast<TPersistent*>(obj))
        if (TfsClassVariable* c = g.ClassOf(p->ClassInfo())) return c;
    auto it = Table().natives.find(std::type_index(typeid(*obj)));
    if (it != Table().natives.end())
        if (TfsClassVariable* c = g.FindClass(it->second)) return c;
    return g.FindClass(L"TObject");
}

bool Decode(uint64_t h, uint32_t& slot) {
    uint32_t idx = uint32_t(h & 0xFFFFFFFFu);
    uint32_t gen = uint32_t(h >> 32);
    TTable& t = Table();
    if (idx == 0 || idx > t.entries.size()) return false;
    const TEntry& e = t.entries[idx - 1];
    if (!e.live || e.gen != gen) return false;
    slot = idx - 1;
    return true;
}

} // namespace

TValue fsObjectValue(TObject* obj, TfsClassVariable* cls, uint64_t parent) {
    if (!obj) return TValue::Object(0);
    TTable& t = Table();
    auto it = t.byPtr.find(obj);
    // a handle keeps only classes of the global unit: a script's own classes die with it
    if (cls && cls->Script() != &fsGlobalUnit()) cls = nullptr;
    if (it != t.byPtr.end()) {
        TEntry& e = t.entries[it->second];
        if (cls && e.cls != cls && (!e.cls || cls->InheritsFrom(e.cls) || e.cls->Name() == L"TObject")) e.cls = cls;
        return TValue::Object((uint64_t(e.gen) << 32) | (it->second + 1));
    }
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = uint32_t(t.entries.size());
        t.entries.emplace_back();
    }
    TEntry& e = t.entries[slot];
    e.obj = obj;
    e.cls = cls ? cls : ClassFor(obj);
    e.live = true;
    e.parent = 0;
    e.children.clear();
    t.byPtr[obj] = slot;
    uint32_t ps;
    if (parent && Decode(parent, ps) && ps != slot) {
        e.parent = ps + 1;
        t.entries[ps].children.push_back(slot);
    }
    if (auto* c = dynamic_cast<TComponent*>(obj)) c->FreeNotification(t.watcher);
    return TValue::Object((uint64_t(e.gen) << 32) | (slot + 1));
}

TObject* fsObject(const TValue& v0) {
    const TValue& v = v0.Deref();
    uint64_t h;
    if (v.kind == vkObject)
        h = v.u.h;
    else if (v.kind == vkInt)
        h = uint64_t(v.u.i);
    else if (v.kind == vkEmpty || v.kind == vkNull)
        return nullptr;
    else
        throw fs::EScriptError(std::wstring(L"Object expected, not ") + fs::VarTypeName(v), L"EInvalidCast");
    if (h == 0) return nullptr;
    uint32_t slot;
    if (!Decode(h, slot)) throw fs::EScriptError(L"Invalid object reference", L"EInvalidPointer");
    return Table().entries[slot].obj;
}

TfsClassVariable* fsObjectClass(const TValue& v0) {
    const TValue& v = v0.Deref();
    if (v.kind != vkObject && v.kind != vkInt) return nullptr;
    uint32_t slot;
    if (!Decode(v.kind == vkObject ? v.u.h : uint64_t(v.u.i), slot)) return nullptr;
    return Table().entries[slot].cls;
}

bool fsIsLiveObject(const TValue& v0) {
    const TValue& v = v0.Deref();
    if (v.kind != vkObject && v.kind != vkInt) return false;
    uint32_t slot;
    return Decode(v.kind == vkObject ? v.u.h : uint64_t(v.u.i), slot);
}

void fsForgetObject(TObject* obj) {
    if (!obj) return;
    TTable& t = Table();
    auto it = t.byPtr.find(obj);
    if (it == t.byPtr.end()) return;
    uint32_t slot = it->second;
    if (auto* c = dynamic_cast<TComponent*>(obj)) {
        // a component being destroyed removes the notification itself; one alive is told
        if (!c->ComponentState().Contains(csDestroying)) c->RemoveFreeNotification(t.watcher);
    }
    t.Kill(slot);
}

void fsBindNative(const std::type_info& type, const std::wstring& className) {
    Table().natives[std::type_index(type)] = className;
}

} // namespace qv
