// Making an attached editor target's database manager ready: follow the host when only its
// database changed, reconnect when it moved to another server, join the host's session where
// the client allows it, else connect from the target's stored connection, and when that is not
// enough, ask the connection dialog and keep what it connected with among the stored ones.
#pragma once
#include "db/DbUnit.h"

#include <memory>
#include <string>

namespace qv {

class TConnectPref;
class TTargetPref;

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
    virtual IDbTarget* HostTarget() { return nullptr; }   // passed to TDBManager::Intercept
    // The stored connection the manager last connected with, nullptr when none.
    virtual TConnectPref* ConnPref() { return nullptr; }
    // The target's options (their root, "timeout", "indAssist", the auto-connect entry).
    virtual TTargetPref* Options() { return nullptr; }
    virtual void SaveOptions() {}
    // The connection dialog for dbm and conn (showType as the dialog takes it); it may replace
    // the manager and the connection. 1 connected through it, 6 connected silently, 2 cancelled.
    virtual int ConnectDialog(std::unique_ptr<TDBManager>& dbm, TConnectPref*& conn, int showType) {
        (void)dbm;
        (void)conn;
        (void)showType;
        return 2;
    }
    virtual bool HasAssist() const { return false; } // the target has a completion manager
    virtual void SetIgnoreUICtx() {}                 // the host's context is not asked again
    virtual void ShowContextHint() {}
    bool connShared = false;
};

// The stored connection as the clients take it. False with the reason in err when a value
// cannot be used (a port that is not a number in 1..65535).
// (A stored ODBC connection without a connection string names its driver in its library field.)
bool ConnInfoFromPref(const TConnectPref& pref, TDbConnInfo& out, std::wstring& err);

// Whether dbm ends up connected. Never raises for database errors: dbm.lastError says why.
// A failed database switch is a failure, and dbm.dbConn keeps the database it is really on.
// The dialog may replace dbm by a manager of another kind.
bool ConnectForTarget(std::unique_ptr<TDBManager>& dbm, IqvDbTarget& trm, bool interceptOnly, bool autoConnect,
                      bool forceChange);

// The caption of a connection made through the dialog: server (else database) name, " / " and
// the user, and the client in parentheses: "srv / scott (ODBC)".
std::wstring NewConnCaption(const TConnectPref& conn);

// The statement that switches a session to another database for the kind; empty when the kind
// switches databases only by connecting again.
std::wstring UseDatabaseSql(TDbType dbType, const std::wstring& dbName);

} // namespace qv
