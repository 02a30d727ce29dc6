// What the server tests of catalogue loading share: a loaded level as an array handle, and
// loading and searching levels the way completion walks them.
#pragma once
#include "assist/cache/AssistUnit.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace qv {

// A child array of the cache: null when empty (1) or not loaded (0).
struct TArr {
    TAssistCache* c = nullptr;
    int id = 0;
    TCacheObjArr* operator->() const { return &c->obj[size_t(id)]; }
    TCacheObjArr& operator*() const { return c->obj[size_t(id)]; }
    bool operator==(std::nullptr_t) const { return id <= 1; }
    bool operator!=(std::nullptr_t) const { return id > 1; }
};
inline void PrintTo(const TArr& a, std::ostream* os) { *os << "array " << a.id; }

// Loads the level that qt names for the request and returns its array.
inline TArr LoadLevel(TAssistManager& am, TAssistData& ad, TQueryType qt) {
    ad.qType = qt;
    return TArr{am.cache, am.CacheGetData(ad)};
}
// The object of that name (and kind, unless otNone) in a level; null when absent.
inline PCacheObject FindIn(TArr arr, const std::wstring& name, TObjType t) {
    if (arr == nullptr) return nullptr;
    for (auto& o : *arr)
        if (o.name() == name && (t == otNone || o.OType() == t)) return &o;
    return nullptr;
}

} // namespace qv
