#include "module/SavedConns.h"

#include "foundation/prefs/ConnectPref.h"

namespace qv {

int CallerEntry(ISavedConns& conns, const TConnectPref* own, bool ownListed, TDbType dbType, const std::wstring& server,
                const std::wstring& db) {
    if (own) {
        const int i = conns.Find(own->Caption());
        const TConnectPref* p = i >= 0 ? conns.Pref(i) : nullptr;
        if (p && p->IsEqv(*own)) return i;
        if (ownListed) return -1;
    }
    return conns.FindByContext(dbType, server, db);
}

} // namespace qv
