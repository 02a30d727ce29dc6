#include "db/DbSession.h"

namespace qv {

TDbSession::~TDbSession() {
    while (!parts_.empty()) parts_.pop_back();
}

std::unique_ptr<TSessionPart>& TDbSession::Part(const void* key) {
    for (auto& p : parts_)
        if (p.first == key) return p.second;
    parts_.emplace_back(key, nullptr);
    return parts_.back().second;
}

const TSessionPart* TDbSession::FindPart(const void* key) const {
    for (const auto& p : parts_)
        if (p.first == key) return p.second.get();
    return nullptr;
}

bool TDbSession::Busy() const {
    for (const auto& p : parts_)
        if (p.second && p.second->Busy()) return true;
    return false;
}

} // namespace qv
