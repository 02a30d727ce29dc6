// The connections that features without an editor work with (the multi-connection object tree,
// code search across servers, compare, import, the scheduler, the task-list scanner): every
// stored connection of the manager's own options tree as an entry which, on first use, gets a
// placeholder editor with a pseudo target and its own completion manager.
//
// The entry list is shared between the user-interface thread and workers: every access takes
// the list's lock, and an entry is prepared only on the thread that owns the manager (a worker
// asks that thread and waits), so placeholder windows never belong to a worker.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Kinds.h"

namespace qv {

class TAssistManager;
class TConnectPref;
class TPrefsRoot;
class TTargetManager;

// Whether a stored connection gets an entry: enabled, and not for the 32-bit platform only.
bool OffersConnection(const TConnectPref& c);
// Adds the connection group "All Connections" when the tree has no connection group.
void EnsureConnectionGroup(TPrefsRoot& root);
// The stored connection groups a tool's connection combo lists after "All Connections" (that
// group itself left out), in their order.
std::vector<std::wstring> ConnectionGroupNames(const TPrefsRoot& root);
// Whether a stored connection belongs to the group of that index among ConnectionGroupNames;
// every connection belongs to index -1 ("All Connections").
bool InConnectionGroup(const TPrefsRoot& root, int group, const TConnectPref* conn);

class TMultiConnCore {
public:
    // One entry of the list (a name of this class: the connection-info text is qv::TConnInfo).
    struct TConnInfo {
        void* fm = nullptr;           // the placeholder's form window; null until the entry is prepared
        TConnectPref* pref = nullptr; // the stored connection, in the manager's options tree
        TAssistManager* am = nullptr; // the pseudo target's completion manager
        TTargetManager* trm = nullptr;
        bool prepared = false;
    };

    TMultiConnCore() = default;
    virtual ~TMultiConnCore() = default;
    TMultiConnCore(const TMultiConnCore&) = delete;
    TMultiConnCore& operator=(const TMultiConnCore&) = delete;

    int GetCount() const;
    TConnectPref* GetPref(int idx) const; // nullptr outside the list
    // Prepares the entry when needed (on the owner thread) and returns its completion manager;
    // nullptr outside the list or when it could not be prepared.
    TAssistManager* GetConn(int idx);
    bool IsConnected(int idx) const;
    TPrefsRoot* GetPrefsRoot() const { return root_; }
    // The first entry whose caption equals name ignoring case; -1 when none.
    int FindConnection(const std::wstring& name) const;
    // The first entry of that kind, server and database (names ignoring case); else the last of
    // that kind and server; else -1.
    int FindConnectionByCtx(TDbType dbType, const std::wstring& serverName, const std::wstring& dbName) const;
    // Removes the entry and deletes its connection from the stored options and from the tree.
    bool DeleteConn(int idx);

protected:
    // On the owner thread, under the lock: gives the entry its form, pseudo target and
    // completion manager (fm, trm, am). May throw; the entry then stays unprepared.
    virtual void PrepareEntry(TConnInfo& info) = 0;
    // On the owner thread: frees what PrepareEntry made. Never throws.
    virtual void ReleaseEntry(TConnInfo& info) = 0;
    // Runs f on the owner thread and returns when it has run (at once when called there).
    virtual void OnOwnerThread(const std::function<void()>& f) = 0;

    // Entries for the root's stored connections (see OffersConnection).
    void LoadEntries(TPrefsRoot& root);
    // Prepares info when it is still listed and unprepared (owner thread).
    void PrepareConn(TConnInfo& info);
    void AppendEntry(std::unique_ptr<TConnInfo> info);
    // Releases every entry (owner thread).
    void FreeEntries();
    bool Listed(const TConnInfo* info) const;

    TPrefsRoot* root_ = nullptr;
    mutable std::recursive_mutex lock_;
    std::vector<std::unique_ptr<TConnInfo>> conns_;
};

} // namespace qv
