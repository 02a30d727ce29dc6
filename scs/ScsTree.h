// The two trees of a source-control project: the database side (databases, their type folders
// and objects, with each object's workspace state) and the repository side (folders and files as
// the engine lists them, loaded one folder at a time, guarded by a readers-writer lock that the
// same thread may take again), and the temporary files of fetched revisions.
//
// Items a tree drops while other threads may still hold them (a vanished file's node, a listed
// folder's stale children) are kept by their manager until the tree is rebuilt or freed: a
// pointer taken under the lock never dangles, and receivers of the removal notice compare
// identities only.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/MyFileIO.h"
#include "scs/ScsItems.h"
#include "scs/ScsTypes.h"

namespace qv {

class ISCSEngineEvents;
using PSCSEngineEvents = std::shared_ptr<ISCSEngineEvents>;

// A wait on the thread that owns the windows runs meanwhile the calls that workers send that thread
// (ScsPlatform().runOnUiThread): the worker that holds the lock or is to set the event may be
// waiting for one of them. Elsewhere a wait is a plain wait.
bool ScsWaitServes();        // true on the windows' thread
void ScsServeWhileWaiting(); // runs the calls waiting, or waits a moment for one

// A mutex whose lock serves the workers' calls while it waits on the windows' thread.
template <class M>
class TServedMutex {
public:
    void lock() {
        if (!ScsWaitServes()) {
            FLock.lock();
            return;
        }
        while (!FLock.try_lock()) ScsServeWhileWaiting();
    }
    bool try_lock() { return FLock.try_lock(); }
    void unlock() { FLock.unlock(); }

private:
    M FLock;
};
using TServedRecursiveMutex = TServedMutex<std::recursive_mutex>;

// A manual-reset event: waiters keep it alive through their reference.
class TScsEvent {
public:
    void Set();
    // True when set within ms.
    bool Wait(int ms);
    bool IsSet();

private:
    std::mutex FLock;
    std::condition_variable FCond;
    bool FSet = false;
};
using PScsEvent = std::shared_ptr<TScsEvent>;

// Many readers or one writer; the thread that holds the write lock may read and write again, and
// a reader may ask for the write lock (it waits until it is the only reader).
class TMultiReadExclusiveWrite {
public:
    void BeginRead();
    // The read lock when no other thread writes; false at once otherwise (the windows' thread
    // never waits for a writer that may be waiting for it).
    bool TryBeginRead();
    void EndRead();
    void BeginWrite();
    void EndWrite();

private:
    int OwnReads(); // the calling thread's read count; under FLock
    std::mutex FLock;
    std::condition_variable FCond;
    int FReaders = 0;
    std::thread::id FWriter;
    int FWriteDepth = 0;
    std::map<std::thread::id, int> FReadsOf;
};

class TSCSTreeItem {
public:
    virtual ~TSCSTreeItem() = default;
    virtual bool IsFile() const = 0;
    // Loads the children (descendants do); the base passes the call on when recursive.
    virtual void Expand(bool recursive, ISCSEngineEvents* cb);
    virtual std::wstring Caption() const { return name; }

    TSCSTreeItem* AddChild(std::unique_ptr<TSCSTreeItem> child);
    void Clear() { FChildren.clear(); }
    // Removes the child and hands it over (the manager keeps it until the tree is rebuilt).
    std::unique_ptr<TSCSTreeItem> Detach(TSCSTreeItem* child);
    TSCSTreeItem* GetChild(int ind) const { return FChildren[size_t(ind)].get(); }
    int Count() const { return int(FChildren.size()); }
    int IndexOf(const std::wstring& childName) const; // ignoring case; -1
    TSCSTreeItem* Parent() const { return FParent; }
    int Level() const { return FParent ? FParent->Level() + 1 : -1; }
    // The names from below the root down to this item, joined by "/"; empty for the root.
    std::wstring Path() const;
    // The item at a "/"-separated path below this one (names ignoring case); a trailing "/" ends
    // at the match; nullptr when missing. doExpand loads each level first.
    TSCSTreeItem* FindByPath(const std::wstring& path, bool doExpand, ISCSEngineEvents* cb);
    // The list of items of one schema (made on first request); nullptr without a schema index.
    std::vector<TSCSTreeItem*>* GetSchemaItems(const std::wstring& schema);
    void EnableSchemas() { FHasSchemas = true; }
    bool HasSchemas() const { return FHasSchemas; }
    // Takes item out of every schema list.
    void ForgetInSchemas(const TSCSTreeItem* item);
    // The schemas that hold items, in the order of their folded names: each one's name as its
    // first item spells it (the part of the name before the first ".") and its items. What the
    // trees show under a type folder grouped by schemas.
    struct TSchemaGroup {
        std::wstring name;
        const std::vector<TSCSTreeItem*>* items = nullptr;
    };
    std::vector<TSchemaGroup> SchemaGroups() const;

    std::wstring name;

protected:
    TSCSTreeItem* FParent = nullptr;
    std::vector<std::unique_ptr<TSCSTreeItem>> FChildren;
    bool FHasSchemas = false;
    std::map<std::wstring, std::vector<TSCSTreeItem*>> FSchemas; // folded schema name
};

// ---- the database side ------------------------------------------------------------------

class TSCSDBObjectManager;

class TSCSDBTreeItem final : public TSCSTreeItem {
public:
    TSCSDBTreeItem(TSCSDBObjectManager* owner) : FOwner(owner) {}
    bool IsFile() const override { return FNodeType == nt_Object; }
    // The root lists the databases; a database its type folders and objects (from the catalogue),
    // then the workspace folder is synchronised into it.
    void Expand(bool recursive, ISCSEngineEvents* cb) override;

    TSCSDBTreeItem* Child(int i) const { return static_cast<TSCSDBTreeItem*>(GetChild(i)); }
    TSCSDBTreeItem* ParentItem() const { return static_cast<TSCSDBTreeItem*>(FParent); }
    TSCSDBTreeItem* AddItem();
    // The root's database name for the root, a database's name, else the parent's.
    std::wstring db_name() const;
    std::wstring DisplayName() const; // DecodeFileName of name
    // The object name (with its schema) quoted for the connection's database kind.
    std::wstring DelimitedName() const;
    std::wstring GetTypeAsString() const { return SCSObjectTypeName(obj_type, true); }
    TSCSUpdateStatus NeedUpdateLCfromDB() const;
    TSCSUpdateStatus NeedUpdateDBfromLC() const;
    // The "/"-separated database-tree path ("db1/Tables/dbo.T1").
    std::wstring DBPath() const { return Path(); }
    TSCSDBObjectManager* Owner() const { return FOwner; }

    TSCSDBNodeType FNodeType = nt_Database;
    int32_t id = 0;
    std::wstring short_name;
    TSCSObjectType obj_type = ot_none;
    TDateTime lm_date = 0;
    bool is_system = false;
    std::wstring _db_name;
    TSCSObjectLCStatus lc_status = olc_miss;
    std::wstring lc_path;
    TDateTime lc_date = 0;
    bool is_expanded = false;
    bool lc_has_meta = false;

private:
    TSCSDBObjectManager* FOwner;
};

// Orders names ignoring case (identifier case).
struct TFoldLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// One object row of the catalogue as the tree takes it.
struct TScsObjRow {
    std::wstring name;
    TObjType type = otNone;
    TDateTime cdate = 0, mdate = 0;
};

class TSCSDBObjectManager {
public:
    // The root, expanded at once (the database list).
    TSCSDBObjectManager();
    ~TSCSDBObjectManager();
    TSCSDBObjectManager(const TSCSDBObjectManager&) = delete;
    TSCSDBObjectManager& operator=(const TSCSDBObjectManager&) = delete;
    // For ot_table .. ot_package: the database's folder of that kind, then the object, by exact
    // names; nullptr when any step fails.
    TSCSDBTreeItem* FindObject(const std::wstring& objName, const std::wstring& dbName, TSCSObjectType objType);
    TSCSDBTreeItem* GetRoot() const { return FRoot.get(); }
    // Takes a removed item into keeping until the manager goes.
    void Keep(std::unique_ptr<TSCSTreeItem> item);
    // Sets is_system of a new item from the connection's database kind.
    void SetSystemFlag(TSCSDBTreeItem& item, TDbType dbType);
    // Adds a database's catalogue rows (the index drops an object listed twice).
    void AddObjectRows(TSCSDBTreeItem& db, const std::wstring& schema, const std::vector<TScsObjRow>& rows,
                       TDbType dbType, std::map<std::wstring, TSCSDBTreeItem*, TFoldLess>& index);
    // The database kind the tree was made for.
    TDbType dbType = dbOracle;

private:
    std::unique_ptr<TSCSDBTreeItem> FRoot;
    std::vector<std::unique_ptr<TSCSTreeItem>> FKept;
    std::mutex FKeptLock;
};
using PSCSDBObjectManager = std::shared_ptr<TSCSDBObjectManager>;

// A set of database items handed to an operation. It holds the tree's manager, so the items stay.
class TDBItemList {
public:
    explicit TDBItemList(PSCSDBObjectManager manager) : FDBManager(std::move(manager)) {}
    int GetCount() const { return int(FList.size()); }
    TSCSDBTreeItem* GetItem(int index) const { return FList[size_t(index)]; }
    void Add(TSCSDBTreeItem* item, bool owned = false);
    TSCSDBTreeItem* Extract(int index);
    int IndexOf(const TSCSDBTreeItem* item) const;
    void Clear();
    const PSCSDBObjectManager& Manager() const { return FDBManager; }

private:
    std::vector<TSCSDBTreeItem*> FList;
    std::vector<std::unique_ptr<TSCSDBTreeItem>> FOwnList;
    PSCSDBObjectManager FDBManager;
};
using IDBItemList = std::shared_ptr<TDBItemList>;

// ---- the repository side ----------------------------------------------------------------

enum TSCSLoadState : uint8_t { lsNotLoaded, lsLoading, lsLoaded };

class TSCSRepObjectManager;

class TSCSRepTreeItem final : public TSCSTreeItem {
public:
    explicit TSCSRepTreeItem(TSCSRepObjectManager* owner) : FOwner(owner) {}
    bool IsFile() const override { return is_file; }
    // A folder not yet loaded: local-only ones are synchronised from the workspace at once, others
    // listed by a task (with cb as its sink; a synchronous default sink without one). cb must
    // outlive the listing: a synchronous sink (tasks, callers that wait), else use ExpandWith.
    void Expand(bool recursive, ISCSEngineEvents* cb) override;
    // The same with a sink the listing task keeps alive (an asynchronous listing).
    void ExpandWith(PSCSEngineEvents sink);
    // A database object file shows without its extension.
    std::wstring Caption() const override;

    TSCSRepTreeItem* Child(int i) const { return static_cast<TSCSRepTreeItem*>(GetChild(i)); }
    TSCSRepTreeItem* ParentItem() const { return static_cast<TSCSRepTreeItem*>(FParent); }
    // The project root or below it.
    bool IsInProject() const;
    // A new child, local state olc_exists, repository state os_none.
    TSCSRepTreeItem* AddItem(const std::wstring& childName, bool isFile);
    // Adds (or resets) the item at a "/"-separated path below this one, classifying the new
    // database, type-folder and object items by their level below the project root.
    TSCSRepTreeItem* AddItemRecursive(const std::wstring& itPath, bool isFile);
    // The same for an engine item, which then gives its author, revision, date, lock and size.
    TSCSRepTreeItem* AddItemRecursive(const TSCSEngineItem& item);
    // The event that the loading task sets; made on first use and kept for the item's life.
    PScsEvent LoadEvent();
    bool HasLoadEvent();
    TSCSRepObjectManager* Owner() const { return FOwner; }

    bool is_file = false, is_db_object = false;
    TSCSObjectType obj_type = ot_none;
    bool is_locked = false;
    std::wstring author, locker;
    TDateTime date = 0;
    int32_t revision = 0, size = 0;
    TSCSObjectLCStatus lc_status = olc_exists;
    std::wstring lc_path;
    TDateTime lc_date = 0;
    std::atomic<TSCSLoadState> LoadState{lsNotLoaded};
    bool is_prj_root = false;
    TSCSObjectStatus rep_status = os_none;

private:
    void Classify(TSCSRepTreeItem& child, int parentLevel);
    int ProjectLevel(std::wstring* rootRel) const;
    TSCSRepObjectManager* FOwner;
    std::mutex FEvtLock;
    PScsEvent FLoadEvt;
};

class TSCSRepObjectManager : public TMultiReadExclusiveWrite {
public:
    TSCSRepObjectManager() = default;
    ~TSCSRepObjectManager();
    TSCSRepObjectManager(const TSCSRepObjectManager&) = delete;
    TSCSRepObjectManager& operator=(const TSCSRepObjectManager&) = delete;
    // A new root (the project root too when the project path is empty), then it is expanded with
    // a default sink, synchronous when sync is set.
    void Init(bool sync);
    // Read locks through the manager: IsLocked answers from any thread.
    void Lock();
    bool TryLock(); // Lock without waiting; false while another thread writes
    void Unlock();
    bool IsLocked() const { return FLockCnt.load() > 0; }
    // The item at a "/"-separated path below par (the root when nullptr), without expanding.
    TSCSRepTreeItem* FindItemByPath(const std::wstring& path, TSCSRepTreeItem* par = nullptr);
    TSCSRepTreeItem* Root() const { return FRoot.get(); }
    uint32_t InitCnt() const { return FInitCnt.load(); }
    void Keep(std::unique_ptr<TSCSTreeItem> item);
    // The project path the tree classifies by (ProjectPath of the project).
    std::wstring projectPath;

private:
    std::atomic<int> FLockCnt{0};
    std::unique_ptr<TSCSRepTreeItem> FRoot;
    std::atomic<uint32_t> FInitCnt{0};
    std::vector<std::unique_ptr<TSCSTreeItem>> FKept;
    std::mutex FKeptLock;
};

// Scoped read lock of the repository tree.
class TRepReadLock {
public:
    explicit TRepReadLock(TSCSRepObjectManager& m) : FM(m) { FM.Lock(); }
    ~TRepReadLock() { FM.Unlock(); }
    TRepReadLock(const TRepReadLock&) = delete;
    TRepReadLock& operator=(const TRepReadLock&) = delete;

private:
    TSCSRepObjectManager& FM;
};
class TRepWriteLock {
public:
    explicit TRepWriteLock(TSCSRepObjectManager& m) : FM(m) { FM.BeginWrite(); }
    ~TRepWriteLock() { FM.EndWrite(); }
    TRepWriteLock(const TRepWriteLock&) = delete;
    TRepWriteLock& operator=(const TRepWriteLock&) = delete;

private:
    TSCSRepObjectManager& FM;
};

// ---- temporary files --------------------------------------------------------------------

class TTempFileManager {
public:
    explicit TTempFileManager(std::wstring subFolder) : FSub(std::move(subFolder)) {}
    // The folder + separator + "qv.tmp_" + postfix.
    std::wstring GetTempFilePath(const std::wstring& postfix);
    bool CleanTempPath();
    bool DestroyTempFolder();
    // The folder, found on first use ("" when it cannot be made).
    std::wstring TempPath();
    static constexpr const wchar_t* Prefix = L"qv.tmp_";

private:
    std::wstring FSub, FPath;
    std::mutex FLock;
};
TTempFileManager& SCSTempFileManager();
// Deletes every file directly in the folder whose name holds the prefix (ignoring case; every
// file for an empty prefix); false (with the error shown) when the folder is missing.
bool DeleteFilesByPrefix(const std::wstring& folder, const std::wstring& prefix);

} // namespace qv
