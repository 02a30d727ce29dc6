#include "attach/MultiConn.h"

#include "assist/cache/AssistUnit.h"
#include "db/DbUnit.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

bool OffersConnection(const TConnectPref& c) { return c.enabled && (c.appPlatform == pfAny || c.appPlatform == pfx64); }

void EnsureConnectionGroup(TPrefsRoot& root) {
    if (!root.connGrs || root.connGrs->Count() > 0) return;
    root.connGrs->AddKid()->FCaption = L"All Connections";
}

namespace {
// The listed groups: every stored group but "All Connections".
std::vector<const TConnectGrPref*> ListedGroups(const TPrefsRoot& root) {
    std::vector<const TConnectGrPref*> out;
    if (!root.connGrs) return out;
    for (int i = 0; i < root.connGrs->Count(); ++i) {
        const auto* g = dynamic_cast<const TConnectGrPref*>(root.connGrs->Kid(i));
        if (g && g->Caption() != L"All Connections") out.push_back(g);
    }
    return out;
}
} // namespace

std::vector<std::wstring> ConnectionGroupNames(const TPrefsRoot& root) {
    std::vector<std::wstring> names;
    for (const TConnectGrPref* g : ListedGroups(root)) names.push_back(g->Caption());
    return names;
}

bool InConnectionGroup(const TPrefsRoot& root, int group, const TConnectPref* conn) {
    if (group < 0) return true;
    const std::vector<const TConnectGrPref*> groups = ListedGroups(root);
    return conn && size_t(group) < groups.size() && groups[size_t(group)]->GetAssoc(conn);
}

int TMultiConnCore::GetCount() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return static_cast<int>(conns_.size());
}

TConnectPref* TMultiConnCore::GetPref(int idx) const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (idx < 0 || idx >= static_cast<int>(conns_.size())) return nullptr;
    return conns_[static_cast<size_t>(idx)]->pref;
}

bool TMultiConnCore::Listed(const TConnInfo* info) const {
    for (const auto& c : conns_)
        if (c.get() == info) return true;
    return false;
}

TAssistManager* TMultiConnCore::GetConn(int idx) {
    TConnInfo* info = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        if (idx < 0 || idx >= static_cast<int>(conns_.size())) return nullptr;
        info = conns_[static_cast<size_t>(idx)].get();
        if (info->prepared) return info->am;
    }
    // Not under the lock: the owner thread takes it itself, and may be waiting for it now.
    OnOwnerThread([&] { PrepareConn(*info); });
    std::lock_guard<std::recursive_mutex> g(lock_);
    return Listed(info) && info->prepared ? info->am : nullptr;
}

void TMultiConnCore::PrepareConn(TConnInfo& info) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!Listed(&info) || info.prepared) return;
    try {
        PrepareEntry(info);
        info.prepared = true;
    } catch (const std::exception& e) {
        TraceTitled(L"MultiConnManager",
                    L"PrepareConn " + (info.pref ? info.pref->Caption() : std::wstring()) + L": " + ExceptionText(e));
        ReleaseEntry(info);
        info.fm = nullptr;
        info.am = nullptr;
        info.trm = nullptr;
    }
}

bool TMultiConnCore::IsConnected(int idx) const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (idx < 0 || idx >= static_cast<int>(conns_.size())) return false;
    const TConnInfo& c = *conns_[static_cast<size_t>(idx)];
    return c.am && c.am->dbm && c.am->dbm->connected;
}

int TMultiConnCore::FindConnection(const std::wstring& name) const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    for (size_t i = 0; i < conns_.size(); ++i)
        if (conns_[i]->pref && EqualText(conns_[i]->pref->Caption(), name)) return static_cast<int>(i);
    return -1;
}

int TMultiConnCore::FindConnectionByCtx(TDbType dbType, const std::wstring& serverName,
                                        const std::wstring& dbName) const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    int lastOfServer = -1;
    for (size_t i = 0; i < conns_.size(); ++i) {
        const TConnectPref* p = conns_[i]->pref;
        if (!p || p->dbType != dbType || !EqualText(p->srvName, serverName)) continue;
        if (EqualIdentText(p->dbName, dbName)) return static_cast<int>(i);
        lastOfServer = static_cast<int>(i);
    }
    return lastOfServer;
}

bool TMultiConnCore::DeleteConn(int idx) {
    std::unique_ptr<TConnInfo> info;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        if (idx < 0 || idx >= static_cast<int>(conns_.size())) return false;
        info = std::move(conns_[static_cast<size_t>(idx)]);
        conns_.erase(conns_.begin() + idx);
    }
    bool saved = false;
    OnOwnerThread([&] {
        std::lock_guard<std::recursive_mutex> g(lock_);
        ReleaseEntry(*info);
        if (TConnectPref* p = info->pref) {
            saved = p->PrefSaveConnect(3);
            if (!saved) TraceTitled(L"MultiConnManager", L"DeleteConn: not in the stored options: " + p->Caption());
            p->Delete();
        }
    });
    return saved;
}

void TMultiConnCore::LoadEntries(TPrefsRoot& root) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    root_ = &root;
    EnsureConnectionGroup(root);
    if (!root.conns) return;
    for (int i = 0; i < root.conns->Count(); ++i) {
        TConnectPref* c = root.conns->Conn(i);
        if (!c || !OffersConnection(*c)) continue;
        auto info = std::make_unique<TConnInfo>();
        info->pref = c;
        conns_.push_back(std::move(info));
    }
}

void TMultiConnCore::AppendEntry(std::unique_ptr<TConnInfo> info) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    conns_.push_back(std::move(info));
}

void TMultiConnCore::FreeEntries() {
    std::vector<std::unique_ptr<TConnInfo>> all;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        all.swap(conns_);
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) ReleaseEntry(**it);
}

} // namespace qv
