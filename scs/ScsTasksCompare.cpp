// The compare tasks: the objects whose states differ between two of database, workspace and
// repository, from the states the trees hold. The database items of repository files are looked
// up outside the repository tree's lock (never a call to the windows' thread under it).
#include "foundation/LogUnit.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"

namespace qv {

namespace {

PSCSEngineEvents CompareSink(PSCSEngineEvents given) {
    return given ? given : NewProgressEvents(L"Collecting latest status information");
}

} // namespace

TSCSTask_Compare::TSCSTask_Compare(TSCSCompareKind kind, PSCSEngineEvents refEvt)
    : TSCSTask(std::move(refEvt), 1), FKind(kind) {}

void TSCSTask_Compare::DoFinish() {
    if (!Terminated()) {
        TSCSProject& prj = Project();
        if (FItems.empty()) {
            prj.Synchronize([] { ScsUi().Info(L"No differences found in compared objects."); });
        } else {
            auto rows = std::move(FItems);
            const TSCSCompareKind kind = FKind;
            prj.Synchronize([&] { ScsUi().ShowCompare(kind, std::move(rows)); });
        }
    }
    TSCSTask::DoFinish();
}

TSCSTask_CompareDBToRepository::TSCSTask_CompareDBToRepository(IDBItemList items, PSCSEngineEvents refEvt)
    : TSCSTask_Compare(ckDB_Repo, CompareSink(std::move(refEvt))), FDbItems(std::move(items)) {}

void TSCSTask_CompareDBToRepository::DoStep(int) {
    TSCSProject& prj = Project();
    std::lock_guard<TServedRecursiveMutex> dg(prj.DbTreeLock());
    TRepReadLock g(*prj.repo_obj_manager);
    for (int i = FDbItems->GetCount() - 1; i >= 0 && !Terminated(); --i) {
        const TSCSDBTreeItem* d = FDbItems->GetItem(i);
        TSCSRepTreeItem* r = FindRepItem(prj.GetRepPath(*d));
        if (!r || d->lc_status != olc_exists || r->lc_status != d->lc_status) {
            TSCSCompareItem row;
            row.InitFromDBItem(*d);
            if (r) row.InitFromRepoItem(*r, true);
            FItems.push_back(std::move(row));
        }
    }
}

TSCSTask_CompareRepositoryToDB::TSCSTask_CompareRepositoryToDB(ISCSEngineItems items, PSCSEngineEvents refEvt)
    : TSCSTask_Compare(ckRepo_DB, CompareSink(std::move(refEvt))), FEngItems(std::move(items)) {}

void TSCSTask_CompareRepositoryToDB::Visit(TSCSRepTreeItem* it, std::vector<TSCSRepTreeItem*>& files) {
    if (!it) return;
    if (it->is_file) {
        if (it->is_db_object) files.push_back(it);
        return;
    }
    WaitForItemLoad(it);
    if (!it) return;
    for (int i = 0; i < it->Count(); ++i) Visit(it->Child(i), files);
}

void TSCSTask_CompareRepositoryToDB::DoStep(int) {
    TSCSProject& prj = Project();
    // The files first, under the repository tree's lock; then their database items.
    struct TFile {
        TSCSCompareItem repRow, stateRow;
        std::wstring dbPath;
        TSCSObjectLCStatus lc;
    };
    std::vector<TFile> files;
    {
        TRepReadLock g(*prj.repo_obj_manager);
        std::vector<TSCSRepTreeItem*> found;
        for (int i = 0; i < FEngItems->GetCount() && !Terminated(); ++i)
            Visit(FindRepItem(FEngItems->GetItem(i)->path), found);
        for (TSCSRepTreeItem* f : found) {
            TFile x;
            x.repRow.InitFromRepoItem(*f, false);
            x.stateRow.InitFromRepoItem(*f, true);
            x.dbPath = prj.GetDBPath(*f);
            x.lc = f->lc_status;
            files.push_back(std::move(x));
        }
    }
    for (TFile& f : files) {
        if (Terminated()) return;
        TSCSDBTreeItem* d = nullptr;
        prj.Synchronize([&] { d = prj.GetDBItem(f.dbPath); });
        if (d) {
            if (d->lc_status != f.lc || f.lc != olc_exists) {
                TSCSCompareItem row = f.stateRow;
                row.InitFromDBItem(*d);
                FItems.push_back(std::move(row));
            }
        } else {
            FItems.push_back(f.repRow);
        }
    }
}

TSCSTask_CompareRepositoryToWS::TSCSTask_CompareRepositoryToWS(ISCSEngineItems items, PSCSEngineEvents refEvt)
    : TSCSTask_Compare(ckRepo_WS, CompareSink(std::move(refEvt))), FEngItems(std::move(items)) {}

void TSCSTask_CompareRepositoryToWS::Visit(TSCSRepTreeItem* it) {
    if (!it) return;
    if (it->is_file) {
        if (it->is_db_object && (it->rep_status != os_none || it->lc_status != olc_exists)) {
            TSCSCompareItem row;
            row.InitFromRepoItem(*it, false);
            FItems.push_back(std::move(row));
        }
        return;
    }
    WaitForItemLoad(it);
    if (!it) return;
    for (int i = 0; i < it->Count(); ++i) Visit(it->Child(i));
}

void TSCSTask_CompareRepositoryToWS::DoStep(int) {
    TSCSProject& prj = Project();
    TRepReadLock g(*prj.repo_obj_manager);
    for (int i = 0; i < FEngItems->GetCount() && !Terminated(); ++i) Visit(FindRepItem(FEngItems->GetItem(i)->path));
}

TSCSTask_CompareDatabaseToWorkspace::TSCSTask_CompareDatabaseToWorkspace(const IDBItemList& items)
    : TSCSTask_Compare(ckDB_WS, std::make_shared<TSCSEngineEvents>(nullptr, true)) {
    TSCSProject& prj = Project();
    std::lock_guard<TServedRecursiveMutex> dg(prj.DbTreeLock());
    for (int i = (items ? items->GetCount() : 0) - 1; i >= 0; --i) {
        const TSCSDBTreeItem* d = items->GetItem(i);
        const TSCSUpdateStatus u = d->NeedUpdateLCfromDB();
        if (d->lc_status == olc_exists && (u == uscNoUpdate || u == uscConflict)) continue;
        TSCSCompareItem row;
        row.InitFromDBItem(*d);
        FItems.push_back(std::move(row));
    }
}

} // namespace qv
