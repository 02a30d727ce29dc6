// Making an attached editor target's database manager ready: follow the host when only its
// database changed, reconnect when it moved to another server, join the host's session where
// the client allows it, else connect from the target's stored connection. The connection
// dialog is not part of this unit: without a usable stored connection the result is false.
#pragma once
#include "db/DbUnit.h"

#include <string>

namespace qv {

class TConnectPref;

// What connecting needs of the target (the target manager implements it).
class IqvDbTarget {
public:
    virtual ~IqvDbTarget() = default;
    // The host's connection against conn: 0 same, 1 same server and another database, 2 another
    // server; for 1 and 2 conn is updated to the host's server and database.
    virtual int GetDbContext(TDbConnInfo& conn, bool checkOnly) = 0;
    virtual bool RefAssist() const { return false; } // uses another target's assistance
    virtual bool Suspended() const { return false; }
    virtual bool HostHandleOnly() const { return false; } // an API editor with a host handle
    virtual TConnectPref* AutoConn() { return nullptr; }  // the target's auto-connect entry
    virtual TTargetManager* Target() { return nullptr; }  // passed to TDBManager::Intercept
    bool connShared = false;
};

// The stored connection as the clients take it. False with the reason in err when a value
// cannot be used (a port that is not a number in 1..65535).
// (A stored ODBC connection without a connection string names its driver in its library field.)
bool ConnInfoFromPref(const TConnectPref& pref, TDbConnInfo& out, std::wstring& err);

// Whether dbm ends up connected. Never raises for database errors: dbm.lastError says why.
// A failed database switch is a failure, and dbm.dbConn keeps the database it is really on.
bool ConnectForTarget(TDBManager& dbm, IqvDbTarget& trm, bool interceptOnly, bool autoConnect, bool forceChange);

// The statement that switches a session to another database for the kind; empty when the kind
// switches databases only by connecting again.
std::wstring UseDatabaseSql(TDbType dbType, const std::wstring& dbName);

} // namespace qv
