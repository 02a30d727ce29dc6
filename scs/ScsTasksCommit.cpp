// The tasks that change the repository or the workspace: the check of versioning, pending changes,
// commit, delete, item commands (lock, unlock, undo, clean-up), the lock list and get-latest.
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"

#include <algorithm>

namespace qv {

// ---- versioning -------------------------------------------------------------------------

void TSCSTask_CheckVersioning::DoStart() {
    TSCSTask::DoStart();
    TSCSProject& prj = Project();
    // A versioned workspace takes no lock and fetches nothing, so tasks derived from this one pay
    // for the initial get-latest only when it is needed.
    if (prj.IsVersioned()) return;
    prj.LockWS();
    TSCSEngineItem item;
    item.path = ExcludeTrailingSlash(prj.ProjectPath());
    // The engine is never handed an empty path: a project path that is empty once its trailing
    // slash is gone becomes ".".
    if (item.path.empty()) item.path = L".";
    item.is_file = false;
    if (FRefEvents) FRefEvents->OnProgress(0, 1, 0, L"");
    LogMessage(L"Initializing workspace; running Get Latest", msgHeading);
    prj.engine->GetLatest(item, true, this);
    // Success is judged by asking the project again rather than by a result of GetLatest. If the
    // workspace is still not versioned, the task is stopped before its own steps, which rely on a
    // versioned workspace.
    if (!prj.IsVersioned()) {
        LogMessage(L"Workspace is not versioned", msgError);
        Stop(false);
    }
    prj.UnlockWS();
}

// ---- pending changes --------------------------------------------------------------------

TSCSTask_GetPendingChanges::TSCSTask_GetPendingChanges(const TSCSEngineItems& targetItems, PSCSEngineEvents refEvt,
                                                       TSCSStatusItems* res, int steps)
    : TSCSTask_CheckVersioning(std::move(refEvt), steps), resItems(res) {
    // Splits the targets in two: versioned ones go to trgItems, which step 1 hands to the engine,
    // and non-versioned ones to newItems, which are looked up in the repository tree in step 2.
    // Clones are stored, so the caller keeps its own list.
    for (int i = targetItems.Last(); i >= 0; --i) {
        const TSCSEngineItem* it = targetItems.GetItem(i);
        (it->NonVersioned() ? newItems : trgItems)->Add(it->Clone());
    }
}

// Step 1 asks the engine for the state of the versioned targets, step 2 adds new files from the
// non-versioned targets, and step 3 adds new files found below the versioned ones. Steps 2 and 3
// append to what step 1 left in resItems, so the order matters for spotting duplicates.
void TSCSTask_GetPendingChanges::DoStep(int step) {
    TSCSProject& prj = Project();
    if (step == 1) {
        if (trgItems->GetCount() == 0) return;
        // Set around the engine call alone, so that messages logged by later steps are not
        // affected.
        FSuppressInfos = true;
        prj.engine->GetPendingChanges(*trgItems, this, *resItems, false);
        FSuppressInfos = false;
        // Runs from the end because Delete shifts the entries behind the deleted one; a forward
        // loop would skip the neighbour of each removed entry.
        for (int i = resItems->GetCount() - 1; i >= 0; --i) {
            const TSCSObjectStatus s = resItems->Get_Item(i)->status;
            if (s == os_none || s == os_ign) resItems->Delete(i);
        }
    } else if (step == 2) {
        CollectNew(*newItems);
    } else if (step == 3) {
        CollectNew(*trgItems);
    }
}

// Adds one tree item to resItems as os_nonvers if it is new locally, then descends into a folder
// when recursive is set. With front the entry goes to the head of the list, which CollectNew uses
// to place new parents before their contents. Children are always appended.
void TSCSTask_GetPendingChanges::VisitNew(TSCSRepTreeItem* it, bool recursive, bool front) {
    TSCSProject& prj = Project();
    const TSCSEngineType et = prj.SCSType();
    // New folders are not listed for Git and Perforce, which track files rather than directories;
    // their files are still reached by the recursion below. The insert into FListed comes last in
    // the condition, so a path is marked as listed only when it really gets an entry.
    if (it->lc_status == olc_new && !(!it->is_file && (et == scsGIT || et == scsP4)) && !it->lc_path.empty() &&
        FListed.insert(FoldedKey(it->lc_path)).second) {
        auto st = std::make_unique<TSCSStatusItem>();
        st->path = it->lc_path;
        st->status = os_nonvers;
        if (front)
            resItems->Insert(0, std::move(st));
        else
            resItems->Insert(resItems->GetCount(), std::move(st));
    }
    if (!it->is_file && recursive) {
        TSCSRepTreeItem* f = it;
        // The children may not be loaded yet, so the folder is waited for before it is counted.
        // The pointer is tested again afterwards, as the item may be gone once the wait ends.
        WaitForItemLoad(f);
        if (!f) return;
        for (int i = 0; i < f->Count(); ++i) VisitNew(f->Child(i), true, false);
    }
}

void TSCSTask_GetPendingChanges::CollectNew(const TSCSEngineItems& list) {
    TSCSProject& prj = Project();
    if (!prj.repo_obj_manager) return;
    FListed.clear();
    // Seeds the look-up with what resItems already holds, so an item reported by the engine or by
    // an earlier step is not added twice. Keys are folded in the same way as in VisitNew; a
    // different folding would let duplicates through.
    for (int i = 0; i < resItems->GetCount(); ++i) FListed.insert(FoldedKey(resItems->Get_Item(i)->path));
    for (int i = 0; i < list.GetCount() && !Terminated(); ++i) {
        const TSCSEngineItem& e = *list.GetItem(i);
        // The tree lock is taken anew for each target and released between targets, and it covers
        // both the look-up and the visit, because the item pointers belong to the tree.
        TRepReadLock g(*prj.repo_obj_manager);
        TSCSRepTreeItem* it = FindRepItem(e.path);
        if (!it) continue;
        // Revision -101 marks a target that stands for itself alone, so its contents are not
        // visited.
        VisitNew(it, e.revision != -101, false);
        if (prj.SCSType() != scsGIT)
            for (TSCSRepTreeItem* p = it->ParentItem(); p && p->ParentItem(); p = p->ParentItem()) {
                // Climbs through new parents and stops at the first one that is not new; the root
                // is excluded by the loop condition. Each parent is inserted at the front, so the
                // outermost ends up first: for a new a/b/c.sql under new folders a and b, the list
                // grows from c.sql to b, c.sql and then a, b, c.sql.
                if (p->lc_status != olc_new) break;
                VisitNew(p, false, true);
            }
    }
}

// ---- commit -----------------------------------------------------------------------------

namespace {

// The whole project as a single target; the list is empty when no project is open, in which case
// step 1 of the pending changes returns without calling the engine.
TSCSEngineItems ProjectTarget() {
    TSCSEngineItems t;
    if (TSCSProject* p = SCSProject.load()) t.AddItem()->path = ExcludeTrailingSlash(p->ProjectPath());
    return t;
}

} // namespace

// The base class is given the whole project, not trgItems: all changes are collected first, and
// the selection only decides in step 4 which of them are checked. The result pointer is passed as
// null because stat_items is constructed after the base, and it is set in the body.
TSCSTask_PrepareCommit::TSCSTask_PrepareCommit(TSCSCommitTaskKind kind, const TSCSEngineItems& trgItems,
                                               PSCSEngineEvents refEvt)
    : TSCSTask_GetPendingChanges(ProjectTarget(), std::move(refEvt), nullptr, 4),
      FKind(kind),
      stat_items(std::make_unique<TSCSStatusItems>()),
      FSelItems(NewEngineItems()) {
    resItems = stat_items.get();
    for (int i = 0; i < trgItems.GetCount(); ++i) FSelItems->Add(trgItems.GetItem(i)->Clone());
    if (FKind == scckDialog) {
        dlgHandle = ScsUi().NewCommitDialog();
        FSender = dlgHandle;
    }
}

void TSCSTask_PrepareCommit::DoStart() {
    TSCSTask_GetPendingChanges::DoStart();
    if (FKind != scckDialog) LogMessage(L"Collecting pending changes.", msgHeading);
}

// Steps 1 to 3 are the inherited collection. Step 4 applies the selection, drops entries that
// cannot be committed, and then either fills the dialog or starts the commit task.
void TSCSTask_PrepareCommit::DoStep(int step) {
    if (step < 4) {
        TSCSTask_GetPendingChanges::DoStep(step);
        return;
    }
    TSCSProject& prj = Project();
    stat_items->SortByPath();
    // Without a selection the check marks stay as they were collected, so an unattended commit
    // takes the whole project.
    if (FSelItems->GetCount() > 0) {
        for (int i = 0; i < stat_items->GetCount(); ++i) {
            TSCSStatusItem* st = stat_items->Get_Item(i);
            const std::wstring rep = prj.LocalToRepPath(st->path);
            // Each entry starts unchecked and one matching selection is enough to check it. With
            // db1 selected, both db1 and db1/Tables/a.sql are checked; with db1 selected at
            // revision -101, only db1 itself is.
            st->isUnChecked = true;
            // At or below a selected path: "db1" selects db1/..., never db10.
            for (int k = 0; k < FSelItems->GetCount(); ++k) {
                const TSCSEngineItem& sel = *FSelItems->GetItem(k);
                // A new parent that only carries a selected item selects itself, not its contents.
                const std::wstring sp = ExcludeTrailingSlash(sel.path);
                if (sel.revision == -101 ? EqualIdentText(sp, rep) : IsSubPath(sp, rep)) st->isUnChecked = false;
            }
        }
        // For TFS, files below the selected folders that the tree shows as changed but the pending
        // list lacks are added as well. They are added unchecked, so they are offered in the
        // dialog, while unattended commits drop them further down.
        if (prj.SCSType() == scsTFS && prj.repo_obj_manager) {
            TRepReadLock g(*prj.repo_obj_manager);
            for (int k = 0; k < FSelItems->GetCount(); ++k) {
                TSCSRepTreeItem* it = FindRepItem(FSelItems->GetItem(k)->path);
                // A std::function, because the lambda has to call itself for subfolders. It
                // accepts null, so a selection that is not found in the tree is harmless.
                std::function<void(TSCSRepTreeItem*)> walk = [&](TSCSRepTreeItem* f) {
                    if (!f) return;
                    if (f->is_file) {
                        if (f->rep_status == os_changed && !f->lc_path.empty() &&
                            stat_items->FindItem(f->lc_path) < 0) {
                            TSCSStatusItem* st = stat_items->AddItem();
                            st->path = f->lc_path;
                            st->locker = f->locker;
                            st->is_locked = f->is_locked;
                            st->revision = f->revision;
                            st->status = f->rep_status;
                            st->isUnChecked = true;
                        }
                        return;
                    }
                    WaitForItemLoad(f);
                    if (f)
                        for (int i = 0; i < f->Count(); ++i) walk(f->Child(i));
                };
                if (it && !it->is_file) walk(it);
            }
        }
    }
    // Conflicted, ignored, replaced and missing entries are removed for dialog and unattended
    // commits alike, whether or not they are checked.
    for (int i = stat_items->GetCount() - 1; i >= 0; --i) {
        const TSCSObjectStatus s = stat_items->Get_Item(i)->status;
        if (s == os_conf || s == os_ign || s == os_repl || s == os_miss) stat_items->Delete(i);
    }
    if (FKind == scckDialog) {
        if (dlgHandle) {
            IScsWindow* dlg = dlgHandle;
            // The window is filled through Synchronize rather than directly from the task's step.
            // The lambda captures locals by reference, so it has to finish before this step
            // returns.
            prj.Synchronize([&] { dlg->SetStatusList(stat_items); });
        }
        return;
    }
    // Unattended commits take only the checked entries: a commit of one object never carries
    // the rest of the workspace's changes along.
    for (int i = stat_items->GetCount() - 1; i >= 0; --i)
        if (stat_items->Get_Item(i)->isUnChecked) stat_items->Delete(i);
    // An empty list counts as success: nothing is committed and no commit task is started.
    if (stat_items->GetCount() == 0) {
        LogMessage(L"No changes found.", msgSuccess);
        return;
    }
    LogMessage(L"Committing to repository.", msgHeading);
    // The commit task takes ownership of the list and reports through this task's sink. A console
    // commit passes true for noRefresh, so no folders are collected for reloading.
    StartTask<TSCSTask_Commit>(std::move(stat_items), L"auto", AsSink(this), FKind == scckConsole);
    // The old list now belongs to the commit task. A fresh one is put in place, and resItems is
    // pointed at it, so that neither member refers to a list this task no longer owns.
    stat_items = std::make_unique<TSCSStatusItems>();
    resItems = stat_items.get();
}

namespace {

// Translates workspace paths to repository paths, which the refresh steps work with. Entries
// without a repository path are left out.
ISCSEngineItems RefreshItemsOf(const TSCSStatusItems& items) {
    ISCSEngineItems r = NewEngineItems();
    TSCSProject* prj = SCSProject.load();
    if (!prj) return r;
    for (int i = 0; i < items.GetCount(); ++i) {
        const std::wstring rep = prj->LocalToRepPath(items.Get_Item(i)->path);
        if (!rep.empty()) r->AddItem()->path = rep;
    }
    return r;
}

} // namespace

// The refresh list is built from *items in the base initializer, which runs before items is moved
// into FItems. With noRefresh an empty list is passed rather than null, since null would ask for
// all folders.
TSCSTask_Commit::TSCSTask_Commit(std::unique_ptr<TSCSStatusItems> items, std::wstring msg, PSCSEngineEvents refEvt,
                                 bool noRefresh)
    : TSCSTask_Refresh(noRefresh ? NewEngineItems() : RefreshItemsOf(*items), std::move(refEvt), false, 3),
      FMsg(std::move(msg)),
      FItems(std::move(items)) {}

// Takes a mixed list through three steps. Say a.sql is new, b.sql changed and c.sql deleted in the
// workspace. Git adds a, then deletes c with the commit message, then commits a and b. Other
// engines add a, check out b, then commit a, b and c. The refresh steps of the base class follow.
void TSCSTask_Commit::DoOwnStep(int step) {
    TSCSProject& prj = Project();
    ISCSEngine& eng = *prj.engine;
    const bool git = prj.SCSType() == scsGIT;
    // Local to the call, so each step builds its own list and nothing carries over from the step
    // before.
    TSCSEngineItems list;
    // Add and Commit get workspace paths, whereas Git's Delete gets repository paths through
    // byRepository below; the two forms must not be mixed up.
    auto byWorkspace = [&](const TSCSStatusItem& st) {
        TSCSEngineItem* e = list.AddItem();
        e->path = st.path;
        e->name = ExtractItemName(st.path);
        e->is_file = !IsDir(st.path);
    };
    auto byRepository = [&](const TSCSStatusItem& st) {
        TSCSEngineItem* e = list.AddItem();
        e->path = prj.LocalToRepPath(st.path);
        e->name = ExtractItemName(e->path);
        e->is_file = true;
    };
    if (step == 1) {
        for (int i = 0; i < FItems->GetCount(); ++i) {
            const TSCSStatusItem& st = *FItems->Get_Item(i);
            if (st.status == os_none || st.status == os_nonvers) byWorkspace(st);
        }
        // The engine is called only with a non-empty list, here and in the later steps, so a step
        // without matching entries does nothing.
        if (list.GetCount()) eng.Add(list, this);
    } else if (step == 2) {
        if (git) {
            for (int i = 0; i < FItems->GetCount(); ++i)
                if (FItems->Get_Item(i)->status == os_delWS) byRepository(*FItems->Get_Item(i));
            if (list.GetCount()) eng.Delete(list, FMsg, this);
        } else {
            // Other engines check out changed files one by one before the commit; new and deleted
            // files need no checkout here.
            for (int i = 0; i < FItems->GetCount(); ++i) {
                const TSCSStatusItem& st = *FItems->Get_Item(i);
                if (st.status != os_changed) continue;
                TSCSEngineItem e;
                e.path = prj.LocalToRepPath(st.path);
                e.is_file = true;
                eng.Checkout(e, false, this);
            }
        }
    } else if (step == 3) {
        for (int i = 0; i < FItems->GetCount(); ++i) {
            const TSCSStatusItem& st = *FItems->Get_Item(i);
            // Git's deletions were committed with their removal.
            if (st.status == os_conf || st.status == os_miss || (git && st.status == os_delWS)) continue;
            byWorkspace(st);
        }
        if (list.GetCount()) eng.Commit(list, FMsg, this);
    }
}

// ---- delete -----------------------------------------------------------------------------

namespace {

// Copies the paths of the items themselves. The parents come from TSCSTask_Refresh, which reloads
// the parent folder of each item when selFolders is false.
ISCSEngineItems ParentsOf(const TSCSEngineItems& items) {
    ISCSEngineItems r = NewEngineItems();
    for (int i = 0; i < items.GetCount(); ++i) r->AddItem()->path = items.GetItem(i)->path;
    return r;
}

} // namespace

// The workspace is locked from construction on, not from the first step. FLocked records that the
// lock is held, so it is released exactly once: after the last step, or in the destructor if the
// task ends before that.
TSCSTask_DeleteFromRepository::TSCSTask_DeleteFromRepository(ISCSEngineItems trgItems, std::wstring msg,
                                                             PSCSEngineEvents refEvt)
    : TSCSTask_Refresh(ParentsOf(*trgItems), std::move(refEvt), false, 5),
      FMsg(std::move(msg)),
      FItems(std::move(trgItems)),
      FCommitItems(NewEngineItems()) {
    Project().LockWS();
    FLocked = true;
}

TSCSTask_DeleteFromRepository::~TSCSTask_DeleteFromRepository() {
    if (FLocked)
        if (TSCSProject* p = SCSProject.load()) p->UnlockWS();
}

// Each outcome is logged and none is thrown, so one file that cannot be deleted does not keep the
// rest from being processed.
void TSCSTask_DeleteFromRepository::DeleteLocal(const std::wstring& path) {
    if (!PathExists(path)) {
        LogMessage(L"File " + path + L" does not exist.", msgError);
    } else if (IsDir(path)) {
        if (DeleteTree(path))
            LogMessage(L"Directory " + path + L" deleted.", msgInfo);
        else
            LogMessage(L"Failed to delete directory " + path + L".", msgError);
    } else {
        if (DeleteFileForce(path))
            LogMessage(L"File " + path + L" deleted.", msgInfo);
        else
            LogMessage(L"Failed to delete file " + path + L".", msgError);
    }
}

// The lock is kept through the refresh steps too, and given back once the last step has run.
void TSCSTask_DeleteFromRepository::DoStep(int step) {
    TSCSTask_Refresh::DoStep(step);
    if (step == FStepsCount.load() && FLocked) {
        Project().UnlockWS();
        FLocked = false;
    }
}

// Step 1 deletes non-versioned items locally, step 2 prepares the versioned ones, step 3 commits
// deletions that are already pending, and step 4 deletes what remains. Step 5 only announces the
// refresh that the base class then performs.
void TSCSTask_DeleteFromRepository::DoOwnStep(int step) {
    TSCSProject& prj = Project();
    if (step == 1) {
        for (int i = FItems->Last(); i >= 0; --i) {
            if (!FItems->GetItem(i)->NonVersioned()) continue;
            // Extracting the item takes it out of FItems, so the later steps deal with versioned
            // items only. The loop runs backwards because extraction shifts the entries behind it.
            auto it = FItems->Extract(i);
            DeleteLocal(prj.engine->GetItemLocalPath(*it, false));
        }
    } else if (step == 2) {
        // The tree is read under its lock; the client runs outside it.
        std::vector<int> fetch;
        std::vector<std::wstring> newLocal;
        {
            TRepReadLock g(*prj.repo_obj_manager);
            for (int i = FItems->Last(); i >= 0 && !Terminated(); --i) {
                TSCSRepTreeItem* it = FindRepItem(FItems->GetItem(i)->path);
                if (!it) continue;
                if (it->lc_path.empty()) fetch.push_back(i);
                if (!it->is_file) {
                    std::function<void(TSCSRepTreeItem*)> walk = [&](TSCSRepTreeItem* f) {
                        for (int k = 0; k < f->Count(); ++k) {
                            TSCSRepTreeItem* c = f->Child(k);
                            // Only the topmost new item of a branch is recorded: deleting a new
                            // folder removes its contents with it, so there is no need to descend
                            // into it.
                            if (c->lc_status == olc_new)
                                newLocal.push_back(c->lc_path);
                            else
                                walk(c);
                        }
                    };
                    walk(it);
                }
                // Items already marked as deleted only need a commit. They move to FCommitItems
                // for step 3, and step 4 does not ask the engine to delete them a second time.
                if (it->rep_status == os_del) FCommitItems->Add(FItems->Extract(i));
            }
        }
        for (int i : fetch)
            if (i < FItems->GetCount() && !Terminated()) prj.engine->GetLatest(*FItems->GetItem(i), false, this);
        for (const auto& p : newLocal)
            if (!p.empty()) DeleteLocal(p);
    } else if (step == 3) {
        if (FCommitItems->GetCount()) prj.engine->Commit(*FCommitItems, FMsg, this);
    } else if (step == 4) {
        if (FItems->GetCount()) {
            TSCSEngineItems folders;
            for (int i = 0; i < FItems->GetCount(); ++i)
                if (!FItems->GetItem(i)->is_file) folders.Add(FItems->GetItem(i)->Clone());
            prj.engine->Delete(*FItems, FMsg, this);
            // Perforce keeps files, not directories, so local folders emptied by the deletion are
            // removed separately.
            if (prj.SCSType() == scsP4)
                for (int i = 0; i < folders.GetCount(); ++i)
                    RemoveEmptyDirTree(prj.engine->GetItemLocalPath(*folders.GetItem(i), false));
        }
    } else if (step == 5) {
        LogMessage(L"Updating repository tree...", msgInfo);
    }
}

// ---- item commands ----------------------------------------------------------------------

TSCSTask_ItemsCommand::TSCSTask_ItemsCommand(ISCSEngineItems items, PSCSEngineEvents refEvt)
    : TSCSTask_Refresh(ParentsOf(*items), std::move(refEvt), false, 1), FItems(std::move(items)) {}

void TSCSTask_Lock::DoItemsCommand() { Project().engine->Lock(*FItems, FMsg, this); }

// Narrows the selection to the files that are actually locked, then rebuilds the refresh plan
// around them, because the folders collected in the constructor came from the selection and not
// from the files found.
void TSCSTask_Unlock::DoItemsCommand() {
    ISCSEngineItems files = CollectFiles(*FItems);
    ISCSEngineItems locked = NewEngineItems();
    for (int i = 0; i < files->GetCount(); ++i)
        if (files->GetItem(i)->is_locked) locked->Add(files->GetItem(i)->Clone());
    if (locked->GetCount() == 0) {
        LogMessage(L"No locked items found.", msgWarning);
        // Cuts the task down to the step that is running, so nothing is refreshed when nothing was
        // unlocked.
        FStepsCount.store(1);
        return;
    }
    Project().engine->Unlock(*locked, this);
    FFolders.clear();
    CollectFolders(locked, false);
    // One step for the unlock, one for the states and one per folder: three folders give five
    // steps.
    FStepsCount.store(int(FFolders.size()) + 2);
}

void TSCSTask_Undo::DoItemsCommand() { Project().engine->Revert(*FItems, this); }

namespace {

ISCSEngineItems CleanupItem(const std::wstring& path) {
    ISCSEngineItems r = NewEngineItems();
    if (TSCSProject* p = SCSProject.load()) {
        TSCSEngineItem* e = r->AddItem();
        e->path = p->LocalToRepPath(path);
        e->is_file = false;
    }
    return r;
}

} // namespace

// CleanupItem reads path before it is moved into FPath, as the base class is initialized first.
// The base keeps the repository path for the refresh, while the engine's Cleanup gets the
// workspace path.
TSCSTask_Cleanup::TSCSTask_Cleanup(std::wstring path, PSCSEngineEvents refEvt)
    : TSCSTask_ItemsCommand(CleanupItem(path), std::move(refEvt)), FPath(std::move(path)) {}

void TSCSTask_Cleanup::DoItemsCommand() { Project().engine->Cleanup(FPath, this); }

// ---- the lock list ----------------------------------------------------------------------

TSCSTask_PrepareLock::TSCSTask_PrepareLock(ISCSEngineItems items) : TSCSTask(nullptr, 1), FItems(std::move(items)) {
    dlgWnd = ScsUi().NewLockDialog();
    FSender = dlgWnd;
}

// Reduces the selection to .sql files below the project path and hands them to the lock window.
// Extensions are compared without regard to case, and a path without a dot has an empty extension
// and is dropped.
void TSCSTask_PrepareLock::DoStep(int) {
    TSCSProject& prj = Project();
    ISCSEngineItems files = CollectFiles(*FItems);
    const std::wstring pp = prj.ProjectPath();
    ISCSEngineItems kept = NewEngineItems();
    for (int i = 0; i < files->GetCount(); ++i) {
        TSCSEngineItem* f = files->GetItem(i);
        const size_t dot = f->path.rfind(L'.');
        const std::wstring ext = dot == std::wstring::npos ? std::wstring() : f->path.substr(dot + 1);
        if (!StartsWithText(f->path, pp) || !EqualText(ext, L"sql")) continue;
        auto c = f->Clone();
        // The name shown is the path relative to the project: with a project path of $/p/, the
        // file $/p/db1/a.sql becomes db1/a.sql. The prefix test above guarantees that the path is
        // long enough for substr.
        c->name = f->path.substr(pp.size());
        kept->Add(std::move(c));
    }
    if (dlgWnd) {
        IScsWindow* dlg = dlgWnd;
        prj.Synchronize([&] { dlg->SetEngineItems(kept); });
    }
}

// ---- get latest -------------------------------------------------------------------------

TSCSTask_GetLatest::TSCSTask_GetLatest(ISCSEngineItems trgItems, PSCSEngineEvents refEvt, bool doCheckout)
    : TSCSTask_CheckVersioning(std::move(refEvt), 0), FItems(std::move(trgItems)), FCheckout(doCheckout) {}

TSCSTask_GetLatest::~TSCSTask_GetLatest() {
    if (FLocked)
        if (TSCSProject* p = SCSProject.load()) p->UnlockWS();
}

// Completes the item list before the number of steps is fixed, since each item takes one step. For
// a TFS get-latest, and for Perforce in both modes, files missing from the workspace are added by
// name next to their folder: one folder with two missing files makes three steps.
void TSCSTask_GetLatest::BeforeStart() {
    TSCSProject& prj = Project();
    const TSCSEngineType et = prj.SCSType();
    if (((et == scsTFS && !FCheckout) || et == scsP4) && prj.repo_obj_manager) {
        TRepReadLock g(*prj.repo_obj_manager);
        // Files found are appended to the list that is being walked. Counting down from the
        // original last index keeps those new entries from being visited.
        for (int i = FItems->Last(); i >= 0; --i) {
            if (FItems->GetItem(i)->is_file) continue;
            TSCSRepTreeItem* f = FindRepItem(FItems->GetItem(i)->path);
            std::function<void(TSCSRepTreeItem*)> walk = [&](TSCSRepTreeItem* it) {
                if (!it) return;
                for (int k = 0; k < it->Count(); ++k) {
                    TSCSRepTreeItem* c = it->Child(k);
                    if (c->is_file) {
                        // Perforce needs the repository status to say missing as well; for TFS the
                        // local status is enough.
                        if (c->lc_status == olc_miss && (et != scsP4 || c->rep_status == os_miss)) {
                            TSCSEngineItem* e = FItems->AddItem();
                            e->path = c->Path();
                            e->name = c->name;
                            e->is_file = true;
                        }
                    } else {
                        walk(c);
                    }
                }
            };
            walk(f);
        }
    }
    FStepsCount.store(FItems->GetCount());
    if (FItems->GetCount())
        LogMessage(FCheckout ? L"Checking out from repository" : L"Getting latest from repository", msgHeading);
}

void TSCSTask_GetLatest::DoStep(int step) {
    TSCSProject& prj = Project();
    // The workspace is locked by the first step and unlocked by the last one; with a single item,
    // both happen in the same call.
    if (step == 1) {
        prj.LockWS();
        FLocked = true;
    }
    const TSCSEngineItem& it = *FItems->GetItem(step - 1);
    if (FCheckout)
        prj.engine->Checkout(it, it.revision == 0, this);
    else
        prj.engine->GetLatest(it, it.revision == 0, this);
    // The states are reloaded after the unlock, once all items have been fetched.
    if (step == FStepsCount.load()) {
        prj.UnlockWS();
        FLocked = false;
        ReloadRepoStates();
    }
}

// Releases the lock when the task finishes without having reached its last step, for example after
// a stop. The destructor does the same for a task that never gets here, and FLocked prevents a
// second unlock.
void TSCSTask_GetLatest::DoFinish() {
    if (FLocked) {
        Project().UnlockWS();
        FLocked = false;
    }
    TSCSTask_CheckVersioning::DoFinish();
}

} // namespace qv
