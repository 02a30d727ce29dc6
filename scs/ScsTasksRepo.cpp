// The tasks that keep the repository side of the tree in step with the repository and fetch
// single files from it: listing and refreshing folders, states, a new folder, Git's pull and
// push, export, history, revision compare and the download of a candidate file.
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "scs/ScsEngineGit.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"

#include <algorithm>
#include <set>

namespace qv {

// ---- listing ----------------------------------------------------------------------------

TSCSTask_RepoItemExpand::TSCSTask_RepoItemExpand(std::wstring path, PSCSEngineEvents refEvt, int steps)
    : TSCSTask(std::move(refEvt), steps), FPath(std::move(path)) {}

// Perforce may refuse to list a very large depot. The first such refusal switches the browser to
// the project's own files and rebuilds the tree instead of reporting an error. Because onlyPrj
// must still be off, a second refusal in the narrowed mode goes to the base handler and cannot
// loop.
void TSCSTask_RepoItemExpand::OnTaskError(const std::wstring& msg, bool isFatal) {
    TSCSProject& prj = Project();
    if (prj.SCSType() == scsP4 && !prj.pref->onlyPrj && ContainsText(msg, L"Request too large")) {
        SendToServerWnd(
            L"The source control repository is too large to display all files. Repository browser mode is "
            L"switched to display current project files only.",
            nullptr, 15);
        prj.pref->onlyPrj = true;
        prj.RefreshTrees(rtRepo | rtRebuild);
        return;
    }
    TSCSTask::OnTaskError(msg, isFatal);
}

// Asks the engine for the listing first, with no lock held, and only then takes the write lock to
// merge the result into the tree. The slow call therefore does not block readers, but the folder
// has to be looked up again by path once the lock is held.
void TSCSTask_RepoItemExpand::ListStep(const std::wstring& path) {
    TSCSProject& prj = Project();
    const std::wstring P = prj.ProjectPath();
    bool inside = IsSubPath(P, path);
    std::wstring listPath = path, prefix;
    // In project-only mode a folder above the project is listed as the project folder, and one
    // that neither contains the project nor lies in it is not listed. With project path
    // "trunk/db/" and path "trunk", listPath becomes "trunk/db" and prefix "db/", so a listed
    // "T/a.sql" is merged under "trunk" as "db/T/a.sql".
    if (prj.pref->onlyPrj && !inside) {
        if (!IsSubPath(path, ExcludeTrailingSlash(P))) return;
        listPath = ExcludeTrailingSlash(P);
        prefix = P.substr(path.empty() ? 0 : path.size() + 1);
        inside = true;
    }
    const TSCSEngineType et = prj.SCSType();
    // Git and Perforce are listed in full depth everywhere, other systems only inside the project.
    // The same flag later decides how deep children are checked for removal and marked as loaded,
    // so it must match what the engine was asked for.
    const bool recursive = et == scsGIT || et == scsP4 || inside;
    TSCSEngineItems listed;
    prj.engine->ListItems(listPath, recursive, this, listed);
    if (Terminated()) return;
    if (!prefix.empty())
        for (int i = 0; i < listed.GetCount(); ++i) listed.GetItem(i)->path = prefix + listed.GetItem(i)->path;
    TSCSRepObjectManager& m = *prj.repo_obj_manager;
    TSCSRepTreeItem* item = nullptr;
    {
        TRepWriteLock w(m);
        item = m.FindItemByPath(path);
        if (!item) return;
        // Children that are not listed again vanished from the repository.
        std::vector<TSCSRepTreeItem*> removal;
        // Items with olc_new exist only in the workspace, so their absence from the listing proves
        // nothing and they are not candidates. Without recursion only direct children are
        // collected, as deeper ones were not listed either.
        std::function<void(TSCSRepTreeItem*)> collect = [&](TSCSRepTreeItem* it) {
            for (int i = 0; i < it->Count(); ++i) {
                TSCSRepTreeItem* c = it->Child(i);
                if (c->lc_status != olc_new) removal.push_back(c);
                if (recursive) collect(c);
            }
        };
        collect(item);
        std::set<const TSCSRepTreeItem*> keep;
        for (int i = 0; i < listed.GetCount(); ++i) {
            TSCSRepTreeItem* n = item->AddItemRecursive(*listed.GetItem(i));
            // The whole chain of parents up to the listed folder is kept, since an engine may
            // return a file without its folders. A folder or file known so far only locally
            // becomes olc_exists here, because the repository now has it.
            for (TSCSRepTreeItem* p = n; p && p != item; p = p->ParentItem()) {
                if (p->lc_status == olc_new) p->lc_status = olc_exists;
                keep.insert(p);
            }
        }
        removal.erase(std::remove_if(removal.begin(), removal.end(), [&](auto* r) { return keep.count(r) > 0; }),
                      removal.end());
        // A removed folder takes its removed children with it: only the outermost are detached.
        std::set<const TSCSRepTreeItem*> removing(removal.begin(), removal.end());
        std::vector<TSCSRepTreeItem*> outer;
        for (auto* r : removal) {
            bool under = false;
            for (auto* p = r->ParentItem(); p && p != item; p = p->ParentItem())
                if (removing.count(p)) under = true;
            if (!under) outer.push_back(r);
        }
        if (!removal.empty()) {
            // The removal is announced for every vanished item, nested ones included, before
            // anything is detached, so that holders of these pointers can let go of them. The
            // detached branches are handed to the manager through Keep rather than deleted on the
            // spot.
            std::vector<const void*> ids(removal.begin(), removal.end());
            prj.NotifyItemsRemoved(ids, false);
            for (auto it = outer.rbegin(); it != outer.rend(); ++it) m.Keep((*it)->ParentItem()->Detach(*it));
        }
        // A recursive listing has filled the subfolders too, so they are marked as loaded along
        // with the folder itself and need no listing of their own when they are opened.
        std::function<void(TSCSRepTreeItem*)> loaded = [&](TSCSRepTreeItem* it) {
            it->LoadState.store(lsLoaded);
            if (recursive)
                for (int i = 0; i < it->Count(); ++i)
                    if (!it->Child(i)->is_file) loaded(it->Child(i));
        };
        loaded(item);
        prj.ApplyItemStates(item);
        prj.SyncFolders(ExcludeTrailingSlash(prj.RepToLocalPath(path)), item, nullptr, recursive, false);
        // Wakes those waiting for this folder. It comes last under the lock, after the merge, the
        // states and the local sync, so a waiter finds the folder complete.
        if (item->HasLoadEvent()) item->LoadEvent()->Set();
    }
    if (!doNotNotify) prj.NotifyItemLoaded(item, IsSynchronous());
}

// ---- refresh ----------------------------------------------------------------------------

TSCSTask_Refresh::TSCSTask_Refresh(const ISCSEngineItems& items, PSCSEngineEvents refEvt, bool selFolders, int ownSteps)
    : TSCSTask_RepoItemExpand(L"", std::move(refEvt), 0), FOwnSteps(ownSteps) {
    // ListStep would otherwise announce each folder as loaded; a refresh redraws the trees itself
    // after each one. The step count can only be set after the folders are collected: with 1 own
    // step and 3 folders it is 5, the extra one being the reload of states.
    doNotNotify = true;
    CollectFolders(items, selFolders);
    FStepsCount.store(FOwnSteps + int(FFolders.size()) + 1);
}

// Turns the selection into folders to list. No selection at all means the root. Paths that are not
// in the tree, and the root itself when it is named explicitly, are passed over.
void TSCSTask_Refresh::CollectFolders(const ISCSEngineItems& items, bool selFolders) {
    TSCSProject& prj = Project();
    if (!prj.repo_obj_manager || !prj.repo_obj_manager->Root()) return;
    TSCSRepObjectManager& m = *prj.repo_obj_manager;
    TRepReadLock g(m);
    if (!items) {
        AddFolder(m.Root());
        return;
    }
    for (int i = 0; i < items->GetCount(); ++i) {
        auto* it = static_cast<TSCSRepTreeItem*>(m.Root()->FindByPath(items->GetItem(i)->path, false, nullptr));
        if (!it || !it->ParentItem()) continue;
        TSCSRepTreeItem* f = it;
        // A file is refreshed through its parent folder, and so is a selected folder unless
        // selFolders asks for its own contents. The climb then goes past parents that exist only
        // in the workspace, as the repository has nothing to list for them.
        if (!selFolders || it->is_file) {
            f = it->ParentItem();
            while (f->ParentItem() && f->lc_status == olc_new) f = f->ParentItem();
        }
        AddFolder(f);
    }
}

// Adds a folder while keeping FFolders sorted by path, without duplicates and without folders that
// another entry's recursive listing already covers.
void TSCSTask_Refresh::AddFolder(TSCSRepTreeItem* f) {
    TSCSProject& prj = Project();
    const TSCSEngineType et = prj.SCSType();
    const bool whole = et == scsGIT || et == scsP4;
    bool recursive;
    // In project-only mode a folder outside the project is replaced by the project folder, listed
    // in full. Several such selections thus end up as one entry.
    if (prj.pref->onlyPrj && !f->IsInProject()) {
        f = static_cast<TSCSRepTreeItem*>(
            prj.repo_obj_manager->Root()->FindByPath(ExcludeTrailingSlash(prj.ProjectPath()), false, nullptr));
        if (!f) return;
        recursive = true;
    } else {
        recursive = whole || f->IsInProject();
    }
    const std::wstring p = f->Path();
    // A recursive listing of "a" makes an earlier entry "a/b" redundant, so it is dropped. The
    // loop below handles the opposite order, where "a" is already there and "a/b" is being added.
    if (recursive) {
        FFolders.erase(std::remove_if(FFolders.begin(), FFolders.end(),
                                      [&](const TFolder& x) { return IsSubPath(p, x.path) && x.path != p; }),
                       FFolders.end());
    }
    for (const TFolder& x : FFolders)
        if (IsSubPath(x.path, p) && (whole || x.inProject)) return;
    TFolder nf{p, f->IsInProject()};
    auto at = std::lower_bound(FFolders.begin(), FFolders.end(), nf,
                               [](const TFolder& a, const TFolder& b) { return CompareIdentText(a.path, b.path) < 0; });
    if (at != FFolders.end() && EqualIdentText(at->path, p)) return;
    FFolders.insert(at, nf);
    // A flat listing reaches one level only, so subfolders that were opened before are added as
    // entries of their own. Those never loaded are left to be listed when they are expanded.
    if (!recursive)
        for (int i = 0; i < f->Count(); ++i) {
            TSCSRepTreeItem* c = f->Child(i);
            if (!c->is_file && c->LoadState.load() == lsLoaded) AddFolder(c);
        }
}

// Steps count from 1: the derived task's own steps run first, then the reload of states, then one
// folder per step. A pull or a new folder is therefore finished before the tree is read again.
void TSCSTask_Refresh::DoStep(int step) {
    if (step <= FOwnSteps)
        DoOwnStep(step);
    else
        RefreshStep(step - FOwnSteps);
}

void TSCSTask_Refresh::RefreshStep(int k) {
    if (k == 1) {
        ReloadRepoStates();
        return;
    }
    // Here k is 2 for the first folder, so index k - 2 starts at 0.
    if (k - 2 >= int(FFolders.size())) return;
    TSCSProject& prj = Project();
    const std::wstring path = FFolders[size_t(k - 2)].path;
    // Folders are remembered by path and not by pointer because listing an earlier one may have
    // detached this one from the tree. One that is gone, or exists only in the workspace, is
    // skipped.
    bool go = false;
    {
        TRepReadLock g(*prj.repo_obj_manager);
        TSCSRepTreeItem* it = prj.repo_obj_manager->FindItemByPath(path);
        go = it && it->lc_status != olc_new;
    }
    if (!go) return;
    LogMessage(L"Loading " + (path.empty() ? std::wstring(L"root") : path) + L"...", msgInfo);
    const bool was = FSuppressInfos;
    FSuppressInfos = true;
    ListStep(path);
    FSuppressInfos = was;
    prj.RefreshTrees(rtRepo | rtViews);
}

// ---- a new folder, Git's pull and push ---------------------------------------------------

namespace {

// Gives "a/b" for "a/b/c". A path without a slash gives null, which the refresh takes as the root,
// and that is indeed where a top-level folder appears.
ISCSEngineItems ParentOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) return nullptr;
    ISCSEngineItems items = NewEngineItems();
    items->AddItem()->path = path.substr(0, slash);
    return items;
}

} // namespace

// The base class is initialised before the members, so ParentOf reads path before it is moved into
// FPath. selFolders is true because the parent itself has to be listed, not the folder above it.
TSCSTask_CreateFolder::TSCSTask_CreateFolder(std::wstring path, std::wstring msg, PSCSEngineEvents refEvt)
    : TSCSTask_Refresh(ParentOf(path), std::move(refEvt), true, 1), FPath(std::move(path)), FMsg(std::move(msg)) {}

void TSCSTask_CreateFolder::DoOwnStep(int) { Project().engine->CreateFolder(FPath, FMsg, this); }

// Null items make the refresh start at the root, since a pull can change files anywhere in the
// tree.
TSCSTask_GITPull::TSCSTask_GITPull()
    : TSCSTask_Refresh(nullptr, NewProgressEvents(L"Pulling files from server to local repository"), false, 1) {}

void TSCSTask_GITPull::DoOwnStep(int) {
    std::vector<std::wstring> a{L"pull"};
    for (auto& x : GitRemoteArg(Project().URL(), L"")) a.push_back(x);
    Project().engine->RunCommand(a, this);
}

TSCSTask_GITPush::TSCSTask_GITPush()
    : TSCSTask(NewProgressEvents(L"Pushing files from local repository to server"), 1) {}

void TSCSTask_GITPush::DoStep(int) {
    // With -u Git records the remote branch as upstream of the current one, and HEAD pushes the
    // current branch under its own name. A push brings no new files, so this task does no refresh.
    std::vector<std::wstring> a{L"push", L"-u"};
    for (auto& x : GitRemoteArg(Project().URL(), L"HEAD")) a.push_back(x);
    Project().engine->RunCommand(a, this);
}

// ---- export -----------------------------------------------------------------------------

TSCSTask_Export::TSCSTask_Export(std::wstring dir, std::wstring path, PSCSEngineEvents refEvt)
    : TSCSTask(std::move(refEvt), 1), FPath(std::move(path)), FDest(std::move(dir)) {}

// Walks a branch for export. A file whose workspace copy is unchanged is copied from disk at once;
// a modified or absent one is queued in FItems to be fetched from the server, so that local edits
// do not get into the export.
void TSCSTask_Export::Walk(TSCSRepTreeItem* item, const std::wstring& target) {
    if (!item || item->lc_status == olc_new) return;
    if (item->is_file) {
        if (item->lc_status == olc_exists && !item->lc_path.empty()) {
            std::string bytes;
            if (LoadFileBytes(item->lc_path, bytes) && WriteFileAside(target, bytes))
                LogMessage(L"Copy file " + target, msgInfo);
        } else {
            FItems.emplace_back(item->Path(), target);
        }
        return;
    }
    // The children are only known once the folder has been listed, so the walk waits for that
    // before it goes down.
    WaitForItemLoad(item);
    if (!item) return;
    ForceDirs(target);
    for (int i = 0; i < item->Count(); ++i) {
        TSCSRepTreeItem* c = item->Child(i);
        Walk(c, IncludeTrailingDelim(target) + c->name);
    }
}

void TSCSTask_Export::DoStep(int step) {
    TSCSProject& prj = Project();
    if (step == 1) {
        if (prj.SCSType() == scsTFS) {
            TRepReadLock g(*prj.repo_obj_manager);
            TSCSRepTreeItem* it = FindRepItem(FPath);
            if (it) {
                WaitForItemLoad(it);
                if (it)
                    for (int i = 0; i < it->Count(); ++i)
                        Walk(it->Child(i), IncludeTrailingDelim(FDest) + it->Child(i)->name);
            }
            // The number of downloads is known only after the walk, so the task grows while it
            // runs: 3 queued files raise the count from 1 to 4, and steps 2 to 4 fetch entries 0
            // to 2. Other systems export everything within step 1.
            FStepsCount.fetch_add(int(FItems.size()));
            if (!FItems.empty()) LogMessage(L"Exporting files from server...", msgHeading);
        } else {
            prj.engine->ExportFolder(FDest, FPath, this);
        }
        return;
    }
    const size_t k = size_t(step - 2);
    if (k >= FItems.size()) return;
    LogMessage(FItems[k].second, msgInfo);
    prj.engine->GetFileRevision(FItems[k].first, L"-1", FItems[k].second, this);
}

// ---- history ----------------------------------------------------------------------------

TSCSTask_LoadHistory::TSCSTask_LoadHistory(std::wstring itemPath, PSCSEngineEvents refEvt)
    : TSCSTask(std::move(refEvt), 1), FItemPath(std::move(itemPath)), FItems(std::make_unique<TSCSHistoryItems>()) {}

void TSCSTask_LoadHistory::DoStep(int) {
    FSuppressInfos = true;
    Project().engine->LoadHistory(FItemPath, this, *FItems);
    FSuppressInfos = false;
}

void TSCSTask_LoadHistory::DoFinish() {
    if (!Terminated()) {
        TSCSProject& prj = Project();
        if (FItems->GetCount() > 0) {
            // The list is moved to the window, leaving FItems null. Capturing the local by
            // reference works because Synchronize returns only after the call has run.
            auto list = std::move(FItems);
            const std::wstring path = FItemPath;
            prj.Synchronize([&] { ScsUi().ShowHistoryList(path, std::move(list)); });
        } else {
            prj.Synchronize([&] { ScsUi().Warning(L"File \"" + FItemPath + L"\" not found in repository."); });
        }
    }
    TSCSTask::DoFinish();
}

// ---- revisions of a file ----------------------------------------------------------------

TSCSTask_DiffRepository::TSCSTask_DiffRepository(std::wstring itemPath, std::wstring rev1, std::wstring rev2,
                                                 PSCSEngineEvents refEvt)
    : TSCSTask(std::move(refEvt), 1), FItemPath(std::move(itemPath)), FRev1(std::move(rev1)), FRev2(std::move(rev2)) {
    // An empty revision and "-1" both mean the latest one. If the second revision is the latest,
    // fn2 is the workspace file itself and one download is enough; otherwise both sides are
    // temporary files, with the revision in their names to keep them apart, and a second step is
    // added.
    auto latest = [](const std::wstring& r) { return r.empty() || r == L"-1"; };
    const std::wstring B = SCSTempFileManager().GetTempFilePath(ExtractItemName(FItemPath));
    fn1 = (latest(FRev1) ? B : B + L"_rev_" + FRev1) + L".sql";
    if (latest(FRev2)) {
        fn2 = Project().RepToLocalPath(FItemPath);
    } else {
        fn2 = B + L"_rev_" + FRev2 + L".sql";
        FStepsCount.store(2);
    }
}

void TSCSTask_DiffRepository::DoStep(int step) {
    TSCSProject& prj = Project();
    auto name = [](const std::wstring& r) { return r.empty() || r == L"-1" ? std::wstring(L"HEAD") : r; };
    if (step == 1) {
        LogMessage(L"Downloading " + name(FRev1) + L" revision...", msgInfo);
        FSuppressInfos = true;
        prj.engine->GetFileRevision(FItemPath, FRev1, fn1, this);
    } else {
        // Suppression covers the engine's own output only; it is lifted for a moment so that the
        // line naming the revision gets through.
        FSuppressInfos = false;
        LogMessage(L"Downloading " + name(FRev2) + L" revision...", msgInfo);
        FSuppressInfos = true;
        prj.engine->GetFileRevision(FItemPath, FRev2, fn2, this);
    }
    FSuppressInfos = false;
}

void TSCSTask_DiffRepository::DoFinish() {
    if (!Terminated()) {
        TSCSProject& prj = Project();
        const bool wc = FRev2.empty() || FRev2 == L"-1";
        std::wstring lt, rt;
        if (!wc) {
            // The second revision is shown on the left, the first on the right. For Git the titles
            // name only the first commit, shortened to 7 characters, and call the left side the
            // state before it.
            if (prj.SCSType() == scsGIT) {
                rt = L"Revision: " + FRev1.substr(0, 7);
                lt = L"Before " + rt;
            } else {
                lt = L"Revision: " + FRev2;
                rt = L"Revision: " + FRev1;
            }
        }
        auto* group = dynamic_cast<TSCSPrefs*>(prj.pref->parent);
        const std::wstring tool = group ? group->GetDiffTool() : std::wstring();
        if (!tool.empty()) {
            ScsUi().RunExternalDiff(tool, fn2, fn1, L"", lt, rt);
        } else {
            const std::wstring l = fn2, r = fn1;
            prj.Synchronize(
                [&] { ScsUi().ShowFileDiff(l, r, wc ? L"Working Copy:" : lt, wc ? L"Repository:" : rt, nullptr); });
        }
    }
    TSCSTask::DoFinish();
}

// ---- loading after, the first found file ------------------------------------------------

void TSCSTask_ReloadPropsAfter::DoFinish() {
    if (!Terminated()) ReloadRepoStates();
    TSCSTask_CheckVersioning::DoFinish();
}

TSCSTask_DownloadFirstFoundItem::TSCSTask_DownloadFirstFoundItem(ISCSEngineItems items, PSCSEngineEvents refEvt)
    : TSCSTask_ReloadPropsAfter(std::move(refEvt), 1), FItems(std::move(items)) {}

// The output has to be taken while the old thread is still attached, that is, before the base
// class replaces it with null. This is how the name of the downloaded file gets from the engine's
// thread to DoStep.
void TSCSTask_DownloadFirstFoundItem::SetExecThread(TEngineThreadBase* thread) {
    if (!thread) {
        if (TEngineThreadBase* t = GetExecThread()) FLocalFile = t->Output();
    }
    TSCSTask::SetExecThread(thread);
}

void TSCSTask_DownloadFirstFoundItem::DoStep(int) {
    // Cleared first so that a name left by an earlier run is not taken for a result. If it is
    // still empty after the engine call, nothing was found and no file is opened.
    FLocalFile.clear();
    TSCSProject& prj = Project();
    prj.engine->DownloadFirstFoundItem(*FItems, this);
    if (Terminated() || FLocalFile.empty()) return;
    const std::wstring f = FLocalFile;
    prj.Synchronize([&] {
        if (IsFile(f))
            prj.OpenFile(f);
        else
            ScsUi().Info(L"Failed to acsses file: \"" + f + L"\"");
    });
}

} // namespace qv
