// The source-control project of the process: one database connection and one saved project
// setting, with the engine of the project's system, the workspace folder and its change watcher,
// the database and repository trees, and the lists of open source-control windows and running
// tasks. At most one exists, in SCSProject; it is created, switched and freed on the windows'
// thread, and its end stops and joins its watcher and every task before anything is freed.
//
// Workspace layout: W\<db>\<Types>\<schema>.<object>.sql, every name part encoded
// (EncodeFileName); repository paths are ProjectPath + the same with "/", database-tree paths
// the same without ProjectPath and ".sql".
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/prefs/ToolPrefs.h"
#include "module/Workspace.h"
#include "scs/ScsDatabase.h"
#include "scs/ScsEngine.h"
#include "scs/ScsMeta.h"
#include "scs/ScsRows.h"
#include "scs/ScsTree.h"
#include "scs/ScsUi.h"

namespace qv {

class TAssistManager;
class TSCSTask;
class TMyShellChangeThread;

// Result flags of RefreshTrees and SyncFolders.
constexpr int rfRepo = 1, rfDb = 2, rfStates = 4, rfDbSynced = 8, rfNoMeta = 0x10;
// Request flags of RefreshTrees: 1 repository, 2 database, 4 rebuild, 8 repaint only, 0x10 the
// browser's own rebuild of its views, 0x100 in this call.
constexpr int rtRepo = 1, rtDb = 2, rtRebuild = 4, rtRepaint = 8, rtViews = 0x10, rtHere = 0x100;

class TSCSProject final : public IScsEngineHost {
public:
    // Creates the project (it becomes SCSProject first), finds and starts the client, connects the
    // engine and loads the trees; throws (the tool missing, the connect step) leaving none.
    // am may be null (no database side until a connection comes).
    TSCSProject(TAssistManager* am, TSCSProjectPref* pref);
    // The same over a database adapter (tests).
    TSCSProject(std::unique_ptr<IScsDatabase> db, TSCSProjectPref* pref);
    ~TSCSProject() override;
    TSCSProject(const TSCSProject&) = delete;
    TSCSProject& operator=(const TSCSProject&) = delete;

    // ---- properties ----
    std::wstring LocalDir();
    std::wstring ProjectPath() const;
    const std::wstring& WorkspaceDir() const { return FWorkspaceDir; }
    const std::wstring& URL() const { return pref->URL; }
    std::wstring ServerNameX();
    TSCSEngineType SCSType() const { return pref->engine; }
    IScsDatabase* Db() const { return FDb.get(); }
    TAssistManager* am = nullptr;
    PSCSEngine engine;
    TSCSProjectPref* pref;
    PSCSDBObjectManager db_obj_manager;
    std::unique_ptr<TSCSRepObjectManager> repo_obj_manager;
    // Held while the database tree is read or changed from a thread other than its own users'.
    TServedRecursiveMutex& DbTreeLock() { return FDbTreeLock; }
    PSCSDBObjectManager DbTree();

    // ---- paths and lookups ----
    std::wstring GetRepPath(const TSCSDBTreeItem& dbItem);
    std::wstring GetDBPath(const TSCSRepTreeItem& repItem);
    TSCSRepTreeItem* GetRepItem(const TSCSDBTreeItem& dbItem);
    TSCSDBTreeItem* GetDBItem(const std::wstring& dbPath);
    TSCSDBTreeItem* FindDbObj(const std::wstring& path);
    std::wstring LocalToRepPath(const std::wstring& path) { return engine->LocalToRepPath(path); }
    std::wstring RepToLocalPath(const std::wstring& path) { return engine->RepToLocalPath(path); }
    bool IsVersioned();
    // The connection has a context; fills the server name.
    bool GetDBContext();
    ISCSMetaData GetMetaFile(const std::wstring& path, bool allowCreate);
    bool HasMetaFile(const std::wstring& path);

    // ---- windows and tasks ----
    void AddFrom(IScsWindow* fm);
    void RemoveFrom(IScsWindow* fm);
    void NotifyItemsRemoved(const std::vector<const void*>& items, bool dbTree);
    void NotifyItemLoaded(const void* item, bool sync);
    void StopTask(const void* sender);
    bool ValidTask(const TSCSTask* task);
    void Synchronize(const std::function<void()>& method) { engine->Synchronize(method); }
    void LoadRepoStates();
    void UpdateMetadata();
    // Registration of tasks (TSCSTask itself); false when the project is ending.
    bool AddTask(TSCSTask* task);
    void RemoveTask(TSCSTask* task);
    // A task's own thread, joined when the project ends: BeginAsync before it starts,
    // AsyncDone as the last thing it does.
    void BeginAsync() { FAsyncRunning.fetch_add(1); }
    void AsyncDone() { FAsyncRunning.fetch_sub(1); }
    void AdoptThread(std::thread t);
    int TaskCount();
    // The pending-change states: replaced by a reload, read under the lock.
    std::mutex& ItemStatesLock() { return FItemStatesLock; }
    void SetItemStates(std::unique_ptr<TSCSStatusItems> states);
    bool HasItemStates();

    // ---- operations ----
    void DBtoWS(const IDBItemList& items, bool doSystem, bool force);
    void RPtoWS(const std::wstring& itemList);
    void WStoRP(const std::wstring& itemList);
    void WStoDB(const std::wstring& items, TScsTableDrop tables = tdAsk);
    void WStoDB(std::vector<TFileInfoRecord> commitFiles, bool doSystem, TScsTableDrop tables = tdAsk);
    void Commit(const TSCSEngineItems& items, int kind, PSCSEngineEvents cb);
    void CreateFolder(const std::wstring& path, const std::wstring& comment);
    void CompareDBtoRP(const IDBItemList& items);
    void CompareDBtoWS(const IDBItemList& items);
    void ShowDiff(const TSCSDBTreeItem& dbItem);
    void ShowDiff(const TSCSDBTreeItem* dbItem, const TSCSRepTreeItem* repItem);
    void ShowDiff(const std::wstring& repPath, const std::wstring& rev1, const std::wstring& rev2);
    void ShowRepHistory(const std::wstring& path);
    IDBItemList CreateDBItems(const std::wstring& sList, bool onlyObjects, bool inclNew);
    void PrepareDBCommit(const IDBItemList& items, std::vector<TFileInfoRecord>& commitFiles);
    void AddEngineItem(TSCSEngineItems& items, const TSCSRepTreeItem& item, bool withParents);

    // ---- database operations ----
    bool Execute(const std::wstring& query);
    bool DeleteDBObject(TSCSDBTreeItem& item);
    void OpenFile(const std::wstring& fileName);
    void ChangeProjectRoot(const std::wstring& newRoot);

    // ---- workspace refresh ----
    int RefreshTrees(int flags);
    int SyncFolders(const std::wstring& lcDir, TSCSRepTreeItem* repIt, TSCSDBTreeItem* dbIt, bool recursive,
                    bool checkDBTree);
    void WS_Updated();
    void LockWS();
    void UnlockWS();
    void ApplyItemStates(TSCSRepTreeItem* repIt);
    void LastConnSave();
    void LastConnCheck();
    // Switches the connection (none allowed): the database tree is rebuilt for it.
    void SwitchAssist(TAssistManager* newAm);
    void SwitchDatabase(std::unique_ptr<IScsDatabase> db);

    // ---- IScsEngineHost ----
    std::wstring HostLocalToRepPath(const std::wstring& localPath) override { return LocalToRepPath(localPath); }
    void HostSetProjectRoot(const std::wstring& root) override;
    void HostStartPull(const std::wstring& heading) override;
    void HostStartGetLatest(const std::wstring& projPath, const std::wstring& heading) override;
    bool HostOnlyProject() override { return pref->onlyPrj; }

private:
    void Init(std::unique_ptr<IScsDatabase> db);
    void Shutdown();
    int SyncDbSide(const std::wstring& lcDir, TSCSDBTreeItem* dbIt, bool recursive, int& result,
                   std::vector<const void*>& removedDb, ISCSMetaData meta, std::vector<std::wstring>& names);
    std::wstring FWorkspaceDir;
    std::mutex FFormsLock;
    std::vector<IScsWindow*> FForms;
    bool FFormsDetached = false;
    std::mutex FTasksLock;
    std::vector<TSCSTask*> FTasks;
    bool FTasksDetached = false;
    std::mutex FThreadsLock;
    std::vector<std::thread> FThreads;
    std::atomic<int> FAsyncRunning{0};
    TMyShellChangeThread* dirNotify = nullptr;
    std::mutex FServerLock;
    std::wstring FServerName;
    std::atomic<bool> FVersioned{false};
    std::atomic<int> lock_ws{0};
    std::mutex FItemStatesLock;
    std::unique_ptr<TSCSStatusItems> FItemStates;
    std::unique_ptr<IScsDatabase> FDb;
    TServedRecursiveMutex FDbTreeLock;
    TServedMutex<std::mutex> FRefreshLock;
};

// The project of the process, or null.
extern std::atomic<TSCSProject*> SCSProject;

// The client program of an engine as the settings and the machine give it; started once to
// prove that it runs (throws the engine's "not found" text when it cannot be started).
std::wstring FindSCSTool(TSCSEngineType type, const TSCSPrefs& prefs);
// The workspace folder of a project setting (with its trailing separator).
std::wstring ResolveWorkspaceDir(const TSCSProjectPref& pref);
// The engine of a type; throws "Invalid engine type." for another value.
PSCSEngine CreateSCSEngine(TSCSEngineType type, IScsEngineHost* host);
// The text shown when a client is missing.
std::wstring ToolNotFoundText(TSCSEngineType type);

// A database item's workspace file and its folder.
std::wstring DbItemLocalPath(TSCSProject& prj, const TSCSDBTreeItem& item);

// An object's state in the project's database tree as far as it was read (nothing is loaded
// for the question, so a painting tree may ask): db is the catalogue's database name ("noDB" or
// "Database" for a connection without databases), the other parts as the catalogue names them.
// olc_miss when the tree does not hold it or its kind has no files.
TSCSObjectLCStatus ScsObjectStatus(TSCSProject& prj, const std::wstring& db, TObjType kind, const std::wstring& schema,
                                   const std::wstring& name);

// An object's path in the project's database tree ("appdb/Tables/public.T1", "database/…"
// without a database level); empty for a kind that has no workspace files.
std::wstring ScsObjectPath(const std::wstring& db, TObjType kind, const std::wstring& schema, const std::wstring& name);
// The objects a change touched written from the database to the workspace, after the trees are
// refreshed (objects the tree does not know are left out); how many were written.
int UpdateWorkspaceObjects(TSCSProject& prj, const std::vector<TWorkspaceObject>& objects);

// Switches the project to another connection (none allowed) before that connection goes.
void SwitchSCSProjectAssist(TAssistManager* am);
// Before am is freed: a project that uses it goes on without a connection (its database tree is
// emptied); nothing when there is no project or it uses another one.
void ReleaseSCSProjectAssist(TAssistManager* am);
// Frees the project (the browser's "Close Project", the end of a command-line run, the library's
// end); nothing without one.
void FreeSCSProject();

} // namespace qv
