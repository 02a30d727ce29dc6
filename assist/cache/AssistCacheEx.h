// The cache class with extended object properties (comments, properties, table sub-objects).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/AssistCache.h"

namespace qv {

// Extended properties of one cache object or table sub-object; owned by its cache.
class TCacheExProps {
public:
    std::wstring comment;
    std::wstring props; // lines "name = value"
    double uDate = 0, cDate = 0;
    std::unique_ptr<void, void (*)(void*)> subObjs{nullptr, [](void*) {}};
    bool cmtLoad = false;
    // The table's sub-object list (constraints, indexes, triggers); null until loaded.
    std::vector<std::unique_ptr<TTableObjectData>>* TableObjects() const {
        return static_cast<std::vector<std::unique_ptr<TTableObjectData>>*>(subObjs.get());
    }
    void SetTableObjects(std::vector<std::unique_ptr<TTableObjectData>>* list) {
        subObjs = std::unique_ptr<void, void (*)(void*)>(
            list, [](void* p) { delete static_cast<std::vector<std::unique_ptr<TTableObjectData>>*>(p); });
    }
};

class TAssistCacheEx : public TAssistCache {
public:
    TAssistCacheEx() = default;
    ~TAssistCacheEx() override { TAssistCacheEx::Clear(false); }
    void Clear(bool refresh) override;
    // Null for null; otherwise the object's properties, created on first use.
    TCacheExProps* GetExProps(TTableObjectData* pObj);
    TCacheExProps* GetExProps(PCacheObject pObj);
    int ExPropsCount() const { return int(FExProps.size()); }

private:
    std::vector<std::unique_ptr<TCacheExProps>> FExProps;
};

} // namespace qv
