// The process's saved connections as every module may use them: the stored connections the
// multi-connection manager offers (the object tree of several servers, the searches across
// servers, the task list, compare, the scheduler), each with a session of its own made on first
// use. The target layer implements it and the engine hands it to every module's start
// (TModuleEnv, module/Module.h).
//
// Threads: the list is shared; an entry is prepared on the thread that owns the manager (a worker
// that asks waits for it), so a session asked for on a worker is still made on that thread.
#pragma once
#include <string>

#include "foundation/Kinds.h"

namespace qv {

class TConnectPref;
class TDbSession;

class ISavedConns {
public:
    virtual int Count() = 0;
    // The stored connection of entry i; nullptr outside the list.
    virtual TConnectPref* Pref(int i) = 0;
    // The session of entry i, prepared (and connected) when needed; nullptr outside the list or
    // when it cannot be prepared.
    virtual TDbSession* Session(int i) = 0;
    // The first entry whose caption equals caption ignoring case; -1 when none.
    virtual int Find(const std::wstring& caption) = 0;
    // The first entry of that kind, server and database; else the last of that kind and server;
    // else -1.
    virtual int FindByContext(TDbType dbType, const std::wstring& server, const std::wstring& db) = 0;

protected:
    ~ISavedConns() = default;
};

// The entry a caller's connection is among the saved ones, for a tool that opens at the caller's
// context: the entry of its stored connection's name when the settings are the same (another
// password makes it none of them). Otherwise, when the caller's connection has no stored settings
// or the tool does not list it beside the saved ones (ownListed false), the entry of its kind,
// server and database (FindByContext). -1 when none.
int CallerEntry(ISavedConns& conns, const TConnectPref* own, bool ownListed, TDbType dbType, const std::wstring& server,
                const std::wstring& db);

} // namespace qv
