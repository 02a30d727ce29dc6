// Extended properties of cache objects and table sub-objects.
#include "assist/cache/AssistCacheEx.h"

namespace qv {

void TAssistCacheEx::Clear(bool refresh) {
    TAssistCache::Clear(refresh);
    // The objects that pointed at these properties are gone with the arrays.
    FExProps.clear();
}

TCacheExProps* TAssistCacheEx::GetExProps(TTableObjectData* pObj) {
    if (!pObj) return nullptr;
    if (!pObj->exProps) {
        FExProps.push_back(std::make_unique<TCacheExProps>());
        pObj->exProps = FExProps.back().get();
    }
    return pObj->exProps;
}

TCacheExProps* TAssistCacheEx::GetExProps(PCacheObject pObj) {
    if (!pObj) return nullptr;
    if (!pObj->exProps) {
        FExProps.push_back(std::make_unique<TCacheExProps>());
        pObj->exProps = FExProps.back().get();
    }
    return pObj->exProps;
}

} // namespace qv
