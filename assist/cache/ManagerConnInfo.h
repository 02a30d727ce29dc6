// The completion manager's part of the connection-info string (dbtype … sessionid), written
// from a plain value so the forms and their key order are proven without a connection. The
// target layer appends its own option choices after it.
#pragma once
#include <string>

#include "foundation/ConnInfoText.h"
#include "foundation/Kinds.h"

namespace qv {

class TConnectPref;

// What the manager knows of its connection when it writes its part; names already resolved
// (context object, DSN, caption in front of the server for display).
struct TConnInfoState {
    TDbType dbType = dbOracle;
    TDcType dcType = dcOdbc;
    bool connected = false;
    std::wstring name; // caption of the stored connection, empty when none
    // The record whose fields fill the rest (the stored connection, or for the full form one made
    // from a connection of the manager's own); nullptr: none.
    const TConnectPref* pref = nullptr;
    std::wstring srvName, dbName, userName;
    std::wstring serverSb;      // server text for a status bar
    bool viaHostAdoNet = false; // talks through the host's ADO.NET connection
    std::string hostAdoConnStr; // that connection's string, as bytes
    std::wstring sessionId;
};

// dispOnly gives the display form, else the full form (with the encoded password). dbn "-" ends
// the string after name; a dbn other than "" and "noDb" replaces the database.
void WriteManagerConnInfo(TConnInfo& out, const TConnInfoState& st, bool dispOnly, const std::wstring& dbn);

} // namespace qv
