#include "module/SavedConns.h"

#include "foundation/prefs/ConnectPref.h"

namespace qv {

int CallerEntry(ISavedConns& conns, const TConnectPref* own, TDbType dbType, const std::wstring& server,
                const std::wstring& db) {
    if (!own) return conns.FindByContext(dbType, server, db);
    const int i = conns.Find(own->Caption());
    const TConnectPref* p = i >= 0 ? conns.Pref(i) : nullptr;
    return p && p->IsEqv(*own) ? i : -1;
}

} // namespace qv
