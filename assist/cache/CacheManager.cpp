// The sharing of caches by connection key.
#include "assist/cache/CacheManager.h"

#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

bool TAssistCacheManager::TKeyLess::operator()(const std::wstring& a, const std::wstring& b) const {
    // Connection keys name servers, databases and logins: identifier case, in every locale.
    return CompareIdentText(a, b) < 0;
}

TAssistCacheManager::TAssistCacheManager() : FDummy(std::make_unique<TAssistCacheEx>()) {}

TAssistCacheManager::~TAssistCacheManager() {
    while (!FList.empty()) FList.erase(std::prev(FList.end()));
}

TAssistCacheEx* TAssistCacheManager::GetCache(const TAssistManager* am, const std::wstring& connKey) {
    if (connKey.empty()) {
        AssistDetach(am);
        return FDummy.get();
    }
    auto it = FList.find(connKey);
    if (it == FList.end()) it = FList.emplace(connKey, std::make_unique<TAssistCacheManagerEntry>()).first;
    auto& list = it->second->AMList;
    if (std::find(list.begin(), list.end(), am) == list.end()) {
        // A manager belongs to one entry at most; this entry cannot go away here, am is not in it.
        AssistDetach(am);
        list.push_back(am);
    }
    return it->second->Cache.get();
}

void TAssistCacheManager::AssistDetach(const TAssistManager* am) {
    for (auto it = FList.begin(); it != FList.end();) {
        auto& list = it->second->AMList;
        auto f = std::find(list.begin(), list.end(), am);
        if (f != list.end()) {
            list.erase(f);
            if (list.empty()) {
                it = FList.erase(it);
                continue;
            }
        }
        ++it;
    }
}

TAssistCacheManager& AssistCacheManager() {
    static TAssistCacheManager instance;
    return instance;
}

} // namespace qv
