// The connection-info string: a target's connection as one text of key=value pairs joined by
// ";", written by the target manager for its callers (the completion manager's part, then the
// target's option choices) and applied back to a target, where it picks (or adds) the stored
// connection and the target's option groups.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "foundation/ConnInfoText.h"
#include "foundation/Kinds.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TConnectPref;
class TConnectGrPref;
class TPrefsRoot;
class TTargetPref;

// The target's own option choices, for targets with their own assistance options.
void WriteTargetRules(TConnInfo& out, const TTargetPrefSel& sel);

// A value taken from the string for a new stored connection. Server, database, user and port may
// not name connection-string control keys; the library text is a client library or provider
// name, or a single "Driver={...}" pair.
bool IsUsableLibText(const std::wstring& dll);

// The target as applying a string needs it (the target manager implements it).
class IConnInfoTarget {
public:
    virtual ~IConnInfoTarget() = default;
    virtual void* Self() = 0; // the identity kept in pref.lastTrm
    virtual TTargetPref& Pref() = 0;
    virtual TPrefsRoot& Root() = 0;
    virtual TTargetPrefSel& Sel() = 0;
    // The selection of another target that used these preferences last (pref.lastTrm).
    virtual TTargetPrefSel* SelOf(void* otherTarget) {
        (void)otherTarget;
        return nullptr;
    }
    virtual int GetdbType() = 0;
    virtual void SetdbType(int k) = 0;
    virtual int AssistDbType() = 0; // the kind of the target's assistance options
    virtual bool IsSsmsHost() { return false; }
    virtual bool HasDbManager() = 0; // a completion manager with a database manager
    virtual void DbDisconnect() = 0;
    virtual void DbSetConn(TConnectPref* conn) = 0; // becomes the database manager's connection
    virtual bool DbConnect() = 0;
    virtual void DbChangeDb(const std::wstring& db) = 0;
    virtual bool DbInterceptSqlServer() { return false; } // a SQL Server manager that took the host's session
};

struct TSetConnInfoResult {
    bool applied = false;         // false: no dbtype, or a value was refused
    TConnectPref* conn = nullptr; // the stored connection chosen or added
    bool added = false;           // conn is a new temporary entry
    std::wstring error;           // why the string was refused
};

TSetConnInfoResult SetConnInfo(IConnInfoTarget& trm, const std::wstring& info);

} // namespace qv
