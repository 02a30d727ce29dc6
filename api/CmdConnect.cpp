/*
 * Connects the saved connection of a given caption for a job and returns a code: the preference
 * entry becomes connection info, a manager of its kind connects, and a failure leaves no manager
 * behind.
 */
#include "api/CmdConnect.h"

#include "db/DbConnect.h"
#include "db/DbUnit.h"
#include "foundation/prefs/ConnectPref.h"
#include "module/SavedConns.h"

namespace qv {

int ConnectByName(ISavedConns& saved, const std::wstring& name, std::unique_ptr<TDBManager>& dbm, const TCmdOutput& o) {
    dbm.reset();
    const int i = saved.Find(name);
    TConnectPref* p = i >= 0 ? saved.Pref(i) : nullptr;
    if (!p) return 12;
    TDbConnInfo info;
    std::wstring err;
    if (ConnInfoFromPref(*p, info, err)) {
        dbm = CreateDBManager(p->dbType, p->dcType);
        if (dbm) {
            ++dbm->noLogCnt;
            const bool ok = dbm->Connect(info);
            --dbm->noLogCnt;
            if (ok) return 0;
            // Copied now, since dbm.reset() below destroys the manager that holds it.
            err = dbm->lastError;
        }
    }
    o.err(L"Connection " + p->Caption() + L" failed.");
    if (!err.empty()) o.err(err);
    dbm.reset();
    return 13;
}

} // namespace qv
