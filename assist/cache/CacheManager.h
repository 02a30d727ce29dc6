// The process-wide registry that lets completion managers on the same connection key share one
// cache.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/AssistCacheEx.h"

namespace qv {

class TAssistManager;

class TAssistCacheManagerEntry {
public:
    std::vector<const TAssistManager*> AMList; // not owned
    std::unique_ptr<TAssistCacheEx> Cache = std::make_unique<TAssistCacheEx>();
};

// Keys compare ignoring case. Used on the threads that create, connect and free managers.
class TAssistCacheManager {
public:
    TAssistCacheManager();
    ~TAssistCacheManager();
    TAssistCacheManager(const TAssistCacheManager&) = delete;
    TAssistCacheManager& operator=(const TAssistCacheManager&) = delete;

    TAssistCacheEx* GetCache(const TAssistManager* am, const std::wstring& connKey);
    void AssistDetach(const TAssistManager* am);
    int Count() const { return int(FList.size()); }
    TAssistCacheEx* Dummy() const { return FDummy.get(); }

private:
    struct TKeyLess {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    std::map<std::wstring, std::unique_ptr<TAssistCacheManagerEntry>, TKeyLess> FList;
    std::unique_ptr<TAssistCacheEx> FDummy;
};

// The process's one cache manager.
TAssistCacheManager& AssistCacheManager();

} // namespace qv
