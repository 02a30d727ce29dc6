// The families of source-control tasks: repository listing, refresh, history and files;
// commit, delete, get-latest and item commands; database to workspace; workspace to database;
// compares. Each is started with StartTask<T>(...) (ScsTask.h).
#pragma once
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "scs/ScsDatabase.h"
#include "scs/ScsMeta.h"
#include "scs/ScsRows.h"
#include "scs/ScsTask.h"
#include "scs/ScsUi.h"

namespace qv {

// ---- sinks ------------------------------------------------------------------------------

// The progress sink of user commands: the progress window of the windows layer, or, in a
// command-line run (and without windows), the console: headings in intense blue, errors in red,
// the end as "Completed." in green. Synchronous in command-line runs.
PSCSEngineEvents NewProgressEvents(const std::wstring& heading);
// Errors the console sinks saw since the last reset (what a command-line run answers with).
void ResetScsRunErrors();
int ScsRunErrors();
// The repository browser's status bar.
class TSCSStatusEvents final : public TSCSEngineEvents {
public:
    TSCSStatusEvents() : TSCSEngineEvents(nullptr, false) {}
    void OnProgress(int min, int max, int pos, const std::wstring& text) override;
    void OnComplete() override;

protected:
    std::wstring ClassName() const override { return L"TSCSStatusEvents"; }
};

// ---- repository listing, refresh, history and files ------------------------------------

class TSCSTask_RepoLoadStates final : public TSCSTask {
public:
    explicit TSCSTask_RepoLoadStates(PSCSEngineEvents refEvt) : TSCSTask(std::move(refEvt), 1) {}
    std::wstring ClassName() const override { return L"TSCSTask_RepoLoadStates"; }

protected:
    void DoStep(int) override { ReloadRepoStates(); }
};

class TSCSTask_RepoItemExpand : public TSCSTask {
public:
    TSCSTask_RepoItemExpand(std::wstring path, PSCSEngineEvents refEvt, int steps = 1);
    std::wstring ClassName() const override { return L"TSCSTask_RepoItemExpand"; }

protected:
    void DoStep(int) override { ListStep(FPath); }
    // Lists one folder and merges the listing into the tree.
    void ListStep(const std::wstring& path);
    // Errors of listing and of every task that ends by refreshing: passed on (a failed commit is
    // never a success); Perforce's "Request too large" switches the browser to project files.
    void OnTaskError(const std::wstring& msg, bool isFatal) override;
    std::wstring FPath;
    bool doNotNotify = false;
};

class TSCSTask_Refresh : public TSCSTask_RepoItemExpand {
public:
    // items: the items whose folders are reloaded (all when null); selFolders: selected folders
    // are reloaded themselves rather than their parents. ownSteps: steps of a descendant that
    // run before the refresh steps.
    TSCSTask_Refresh(const ISCSEngineItems& items, PSCSEngineEvents refEvt, bool selFolders, int ownSteps = 0);
    std::wstring ClassName() const override { return L"TSCSTask_Refresh"; }
    struct TFolder {
        std::wstring path;
        bool inProject = false;
    };
    const std::vector<TFolder>& Folders() const { return FFolders; }

protected:
    void DoStep(int step) override;
    // The descendant's own step (1 .. FOwnSteps).
    virtual void DoOwnStep(int step) {}
    void RefreshStep(int k); // 1: states; k >= 2: folder k - 2
    void CollectFolders(const ISCSEngineItems& items, bool selFolders);
    void AddFolder(TSCSRepTreeItem* f);
    int FOwnSteps = 0;
    std::vector<TFolder> FFolders;
};

class TSCSTask_CreateFolder final : public TSCSTask_Refresh {
public:
    TSCSTask_CreateFolder(std::wstring path, std::wstring msg, PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_CreateFolder"; }

protected:
    void DoOwnStep(int) override;
    std::wstring FPath, FMsg;
};

class TSCSTask_GITPull final : public TSCSTask_Refresh {
public:
    TSCSTask_GITPull();
    std::wstring ClassName() const override { return L"TSCSTask_GITPull"; }

protected:
    void DoOwnStep(int) override;
};

class TSCSTask_GITPush final : public TSCSTask {
public:
    TSCSTask_GITPush();
    std::wstring ClassName() const override { return L"TSCSTask_GITPush"; }

protected:
    void DoStep(int) override;
};

class TSCSTask_Export final : public TSCSTask {
public:
    TSCSTask_Export(std::wstring dir, std::wstring path, PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_Export"; }

protected:
    void DoStep(int step) override;
    void Walk(TSCSRepTreeItem* item, const std::wstring& target);
    std::wstring FPath, FDest;
    std::vector<std::pair<std::wstring, std::wstring>> FItems; // repository path, target file
};

class TSCSTask_LoadHistory final : public TSCSTask {
public:
    TSCSTask_LoadHistory(std::wstring itemPath, PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_LoadHistory"; }

protected:
    void DoStep(int) override;
    void DoFinish() override;
    std::wstring FItemPath;
    std::unique_ptr<TSCSHistoryItems> FItems;
};

// Two revisions of a file compared; "-1" is the latest revision (rev1) or the workspace file
// (rev2).
class TSCSTask_DiffRepository final : public TSCSTask {
public:
    TSCSTask_DiffRepository(std::wstring itemPath, std::wstring rev1, std::wstring rev2, PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_DiffRepository"; }
    const std::wstring& File1() const { return fn1; }
    const std::wstring& File2() const { return fn2; }

protected:
    void DoStep(int step) override;
    void DoFinish() override;
    std::wstring FItemPath, FRev1, FRev2, fn1, fn2;
};

// ---- commit, delete, get-latest and item commands --------------------------------------

// Makes the workspace versioned (a get-latest of the project) before the first step.
class TSCSTask_CheckVersioning : public TSCSTask {
public:
    using TSCSTask::TSCSTask;

protected:
    void DoStart() override;
};

class TSCSTask_ReloadPropsAfter : public TSCSTask_CheckVersioning {
public:
    using TSCSTask_CheckVersioning::TSCSTask_CheckVersioning;

protected:
    void DoFinish() override;
};

class TSCSTask_DownloadFirstFoundItem final : public TSCSTask_ReloadPropsAfter {
public:
    TSCSTask_DownloadFirstFoundItem(ISCSEngineItems items, PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_DownloadFirstFoundItem"; }
    void SetExecThread(TEngineThreadBase* thread) override;

protected:
    void DoStep(int) override;
    ISCSEngineItems FItems;
    std::wstring FLocalFile;
    bool FHadThread = false;
};

class TSCSTask_GetPendingChanges : public TSCSTask_CheckVersioning {
public:
    TSCSTask_GetPendingChanges(const TSCSEngineItems& targetItems, PSCSEngineEvents refEvt, TSCSStatusItems* res,
                               int steps = 3);
    std::wstring ClassName() const override { return L"TSCSTask_GetPendingChanges"; }

protected:
    void DoStep(int step) override;
    void CollectNew(const TSCSEngineItems& list);
    void VisitNew(TSCSRepTreeItem* it, bool recursive, bool front);
    ISCSEngineItems trgItems = NewEngineItems(), newItems = NewEngineItems();
    TSCSStatusItems* resItems;
    // The folded paths resItems lists while new items are collected (a workspace's first commit
    // lists every file: one look-up each, not a walk of the list).
    std::unordered_set<std::wstring> FListed;
};

enum TSCSCommitTaskKind : uint8_t { scckDialog, scckAuto, scckConsole };

class TSCSTask_PrepareCommit final : public TSCSTask_GetPendingChanges {
public:
    TSCSTask_PrepareCommit(TSCSCommitTaskKind kind, const TSCSEngineItems& trgItems, PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_PrepareCommit"; }

protected:
    void DoStart() override;
    void DoStep(int step) override;
    TSCSCommitTaskKind FKind;
    std::unique_ptr<TSCSStatusItems> stat_items;
    IScsWindow* dlgHandle = nullptr;
    ISCSEngineItems FSelItems;
};

class TSCSTask_Commit final : public TSCSTask_Refresh {
public:
    // Takes the list over.
    TSCSTask_Commit(std::unique_ptr<TSCSStatusItems> items, std::wstring msg, PSCSEngineEvents refEvt, bool noRefresh);
    std::wstring ClassName() const override { return L"TSCSTask_Commit"; }

protected:
    void DoOwnStep(int step) override;
    std::wstring FMsg;
    std::unique_ptr<TSCSStatusItems> FItems;
};

class TSCSTask_DeleteFromRepository final : public TSCSTask_Refresh {
public:
    TSCSTask_DeleteFromRepository(ISCSEngineItems trgItems, std::wstring msg, PSCSEngineEvents refEvt);
    ~TSCSTask_DeleteFromRepository() override;
    std::wstring ClassName() const override { return L"TSCSTask_DeleteFromRepository"; }

protected:
    void DoOwnStep(int step) override;
    void DoStep(int step) override;
    void DeleteLocal(const std::wstring& path);
    std::wstring FMsg;
    ISCSEngineItems FItems, FCommitItems;
    bool FLocked = false;
};

class TSCSTask_ItemsCommand : public TSCSTask_Refresh {
public:
    TSCSTask_ItemsCommand(ISCSEngineItems items, PSCSEngineEvents refEvt);

protected:
    void DoOwnStep(int) override { DoItemsCommand(); }
    virtual void DoItemsCommand() = 0;
    ISCSEngineItems FItems;
};

class TSCSTask_Lock final : public TSCSTask_ItemsCommand {
public:
    TSCSTask_Lock(ISCSEngineItems items, std::wstring msg, PSCSEngineEvents refEvt)
        : TSCSTask_ItemsCommand(std::move(items), std::move(refEvt)), FMsg(std::move(msg)) {}
    std::wstring ClassName() const override { return L"TSCSTask_Lock"; }

protected:
    void DoItemsCommand() override;
    std::wstring FMsg;
};

class TSCSTask_Unlock final : public TSCSTask_ItemsCommand {
public:
    using TSCSTask_ItemsCommand::TSCSTask_ItemsCommand;
    std::wstring ClassName() const override { return L"TSCSTask_Unlock"; }

protected:
    void DoItemsCommand() override;
};

class TSCSTask_Undo final : public TSCSTask_ItemsCommand {
public:
    using TSCSTask_ItemsCommand::TSCSTask_ItemsCommand;
    std::wstring ClassName() const override { return L"TSCSTask_Undo"; }

protected:
    void DoItemsCommand() override;
};

class TSCSTask_Cleanup final : public TSCSTask_ItemsCommand {
public:
    TSCSTask_Cleanup(std::wstring path, PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_Cleanup"; }

protected:
    void DoItemsCommand() override;
    std::wstring FPath;
};

class TSCSTask_PrepareLock final : public TSCSTask {
public:
    explicit TSCSTask_PrepareLock(ISCSEngineItems items);
    std::wstring ClassName() const override { return L"TSCSTask_PrepareLock"; }

protected:
    void DoStep(int) override;
    ISCSEngineItems FItems;
    IScsWindow* dlgWnd = nullptr;
};

class TSCSTask_GetLatest : public TSCSTask_CheckVersioning {
public:
    // An item is fetched recursively when its revision is 0.
    TSCSTask_GetLatest(ISCSEngineItems trgItems, PSCSEngineEvents refEvt, bool doCheckout);
    ~TSCSTask_GetLatest() override;
    std::wstring ClassName() const override { return L"TSCSTask_GetLatest"; }

protected:
    void BeforeStart() override;
    void DoStep(int step) override;
    void DoFinish() override;
    ISCSEngineItems FItems;
    bool FCheckout;
    bool FLocked = false;
};

// ---- database to workspace --------------------------------------------------------------

// One object to fetch, self-contained: a task fetches its DDL on its own connection.
struct TDBObjInfo {
    TScsObjRef ref;
    std::wstring filename; // LocalDir + db + sep + Types + sep + name + ".sql"
    std::wstring name;     // encoded (the file name without ".sql")
    std::wstring dbNode;   // the database node's name (encoded)
    TDateTime lm_date = 0;
    int32_t saved = 0;
};

class TSCSTask_Database : public TSCSTask_CheckVersioning {
public:
    TSCSTask_Database(PSCSEngineEvents refEvt, int exSteps);
    ~TSCSTask_Database() override;
    void Stop(bool wait) override;
    void AddDBObject(const TSCSDBTreeItem& item);
    std::wstring GetItemDDL(int index);
    // "Table D.S.T" (no database part for "noDB").
    std::wstring ObjectLabel(const TDBObjInfo& o) const;
    const std::vector<TDBObjInfo>& Items() const { return FItems; }

protected:
    void BeforeStart() override;
    // The metadata of a file's folder, switched when the folder changes; every folder's stays
    // open until FlushMeta or the task's end, so objects of folders taken in turns neither read
    // nor write a folder's file again for each object.
    ISCSMetaData& MetaFor(const std::wstring& file);
    void FlushMeta();
    std::vector<TDBObjInfo> FItems;
    std::unique_ptr<IScsDatabase> FAssist;
    std::atomic<bool> FBreakFlag{false};
    uintptr_t FBreakDDL = 0;
    ISCSMetaData meta_file;
    std::wstring meta_file_name;
    std::vector<ISCSMetaData> meta_kept; // the folders' metadata opened before meta_file
    int FExSteps;
};

class TSCSTask_DatabaseToWorkspace : public TSCSTask_Database {
public:
    TSCSTask_DatabaseToWorkspace(const IDBItemList& items, PSCSEngineEvents refEvt, bool incSystem, bool force,
                                 int exSteps = 0);
    ~TSCSTask_DatabaseToWorkspace() override;
    std::wstring ClassName() const override { return L"TSCSTask_DatabaseToWorkspace"; }

protected:
    void DoStep(int step) override;
    void DoFinish() override;
    void WriteObject(int index);
    bool FLocked = false;
};

class TSCSTask_DatabaseToRepository final : public TSCSTask_DatabaseToWorkspace {
public:
    TSCSTask_DatabaseToRepository(const IDBItemList& items, PSCSEngineEvents refEvt, bool showCommitDlg);
    std::wstring ClassName() const override { return L"TSCSTask_DatabaseToRepository"; }

protected:
    void DoStep(int step) override;
    void DoFinish() override;
    std::unique_ptr<TSCSStatusItems> stat_items = std::make_unique<TSCSStatusItems>();
    ISCSEngineItems trg_items = NewEngineItems();
    bool show_commitDlg;
    std::vector<std::wstring> itemPaths;
    int FObjects = 0;
};

class TSCSTask_DatabaseRescan final : public TSCSTask_Database {
public:
    TSCSTask_DatabaseRescan(const IDBItemList& items, PSCSEngineEvents refEvt, bool incSystem);
    std::wstring ClassName() const override { return L"TSCSTask_DatabaseRescan"; }

protected:
    void DoStep(int step) override;
    void DoFinish() override;
    int mod_cnt = 0;
};

class TSCSTask_UpdateMetadata final : public TSCSTask_Database {
public:
    explicit TSCSTask_UpdateMetadata(PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_UpdateMetadata"; }

protected:
    void DoStep(int step) override;
    void DoFinish() override;
};

class TSCSTask_DiffDatabaseToWorkspace final : public TSCSTask_Database {
public:
    TSCSTask_DiffDatabaseToWorkspace(const TSCSDBTreeItem& item, PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_DiffDatabaseToWorkspace"; }

protected:
    void DoStep(int) override;
};

class TSCSTask_Merge final : public TSCSTask_Database {
public:
    TSCSTask_Merge(const TSCSDBTreeItem& dit, const TSCSRepTreeItem& rit, PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_Merge"; }

protected:
    void DoStep(int step) override;
    std::wstring ddl, name, repPath, mergePath;
};

// ---- workspace to database --------------------------------------------------------------

class TSCSTask_DatabaseCommit final : public TSCSTask_GetLatest {
public:
    TSCSTask_DatabaseCommit(const ISCSEngineItems& trgItems, const IDBItemList& dbItems, bool commDlg,
                            PSCSEngineEvents refEvt);
    std::wstring ClassName() const override { return L"TSCSTask_DatabaseCommit"; }

protected:
    void DoFinish() override;
    std::wstring FDBItems;
    bool FShowDlg;
};

class TSCSTask_CommitToDatabase final : public TSCSTask {
public:
    TSCSTask_CommitToDatabase(std::vector<TFileInfoRecord> commitFiles, bool doSystem, PSCSEngineEvents refEvt,
                              TScsTableDrop tables = tdAsk);
    std::wstring ClassName() const override { return L"TSCSTask_CommitToDatabase"; }
    const std::vector<TFileInfoRecord>& Files() const { return FFiles; }

protected:
    void DoStep(int step) override;
    void DoFinish() override;
    // Logs, asks (unless ignoring) and answers whether the task stops; Try Again asks to repeat.
    enum TAnswer { aGoOn, aStop, aRetry };
    TAnswer HandleError(const std::wstring& logText, const std::wstring& question);
    bool ApplyOne(TFileInfoRecord& e, bool& retry);
    std::unique_ptr<IScsDatabase> FAssist;
    bool FDoSystem;
    std::vector<TFileInfoRecord> FFiles;
    std::vector<size_t> FSelList;
    std::wstring FCurDb;
    bool FDoIgnore;
    std::wstring FErrMsg;
    TScsTableDrop FTables;
};

// ---- compares ---------------------------------------------------------------------------

class TSCSTask_Compare : public TSCSTask {
public:
    TSCSTask_Compare(TSCSCompareKind kind, PSCSEngineEvents refEvt);
    const std::vector<TSCSCompareItem>& Rows() const { return FItems; }

protected:
    void DoFinish() override;
    std::vector<TSCSCompareItem> FItems;
    TSCSCompareKind FKind;
};

class TSCSTask_CompareDBToRepository final : public TSCSTask_Compare {
public:
    explicit TSCSTask_CompareDBToRepository(IDBItemList items, PSCSEngineEvents refEvt = nullptr);
    std::wstring ClassName() const override { return L"TSCSTask_CompareDBToRepository"; }

protected:
    void DoStep(int) override;
    IDBItemList FDbItems;
};

class TSCSTask_CompareRepositoryToDB final : public TSCSTask_Compare {
public:
    explicit TSCSTask_CompareRepositoryToDB(ISCSEngineItems items, PSCSEngineEvents refEvt = nullptr);
    std::wstring ClassName() const override { return L"TSCSTask_CompareRepositoryToDB"; }

protected:
    void DoStep(int) override;
    void Visit(TSCSRepTreeItem* it, std::vector<TSCSRepTreeItem*>& files);
    ISCSEngineItems FEngItems;
};

class TSCSTask_CompareRepositoryToWS final : public TSCSTask_Compare {
public:
    explicit TSCSTask_CompareRepositoryToWS(ISCSEngineItems items, PSCSEngineEvents refEvt = nullptr);
    std::wstring ClassName() const override { return L"TSCSTask_CompareRepositoryToWS"; }

protected:
    void DoStep(int) override;
    void Visit(TSCSRepTreeItem* it);
    ISCSEngineItems FEngItems;
};

class TSCSTask_CompareDatabaseToWorkspace final : public TSCSTask_Compare {
public:
    // Runs to its end inside StartTask (a synchronous sink of its own).
    explicit TSCSTask_CompareDatabaseToWorkspace(const IDBItemList& items);
    std::wstring ClassName() const override { return L"TSCSTask_CompareDatabaseToWorkspace"; }

protected:
    void DoStep(int) override {}
};

} // namespace qv
