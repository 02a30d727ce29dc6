// The tasks that turn database objects into workspace files: to the workspace, on to the
// repository, the rescan of changed objects, missing metadata, the database-to-workspace compare
// and the three-way merge. The files are UTF-8 with a byte-order mark, written beside the old file
// and renamed over it.
#include <algorithm>

#include "db/sql/dbUtils.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"

namespace qv {

// ---- the base ---------------------------------------------------------------------------

TSCSTask_Database::TSCSTask_Database(PSCSEngineEvents refEvt, int exSteps)
    : TSCSTask_CheckVersioning(std::move(refEvt), exSteps), FExSteps(exSteps) {
    FBreakDDL = ScsPlatform().newBreak(&FBreakFlag);
}

TSCSTask_Database::~TSCSTask_Database() {
    meta_file.reset();
    meta_kept.clear();
    ScsPlatform().freeBreak(FBreakDDL);
}

void TSCSTask_Database::BeforeStart() {
    if (FItems.empty()) return;
    if (TSCSProject* p = SCSProject.load())
        if (p->Db()) FAssist = p->Db()->Clone();
    FStepsCount.fetch_add(int(FItems.size()));
}

void TSCSTask_Database::Stop(bool wait) {
    ScsPlatform().setBreak(FBreakDDL);
    TSCSTask::Stop(wait);
}

void TSCSTask_Database::AddDBObject(const TSCSDBTreeItem& item) {
    TSCSProject& prj = Project();
    TDBObjInfo o;
    o.dbNode = item.db_name();
    const bool noDb = o.dbNode == L"database" && prj.Db() && IsTwoPartNaming(prj.Db()->DbType());
    o.ref.db = noDb ? std::wstring(L"noDB") : DecodeFileName(o.dbNode);
    o.ref.schema = ExtractSchemaName(item.name);
    o.ref.name = DecodeFileName(item.short_name.empty() ? item.name : item.short_name);
    if (item.name.find(L'.') == std::wstring::npos) o.ref.name = DecodeFileName(item.name);
    o.ref.type = item.obj_type;
    o.name = item.name;
    o.filename =
        prj.LocalDir() + o.dbNode + kPathDelim + SCSObjectTypeName(item.obj_type) + kPathDelim + item.name + L".sql";
    o.lm_date = item.lm_date;
    FItems.push_back(std::move(o));
}

std::wstring TSCSTask_Database::GetItemDDL(int index) {
    if (!FAssist) return L"";
    std::wstring err;
    std::wstring ddl = FAssist->ObjectDDL(FItems[size_t(index)].ref, err, FBreakDDL);
    if (!err.empty()) LogMessage(err, msgError);
    return ddl;
}

std::wstring TSCSTask_Database::ObjectLabel(const TDBObjInfo& o) const {
    std::wstring l = DecodeFileName(o.name);
    if (!EqualText(o.ref.db, L"noDb")) l = o.ref.db + L"." + l;
    return SCSObjectTypeName(o.ref.type, true) + L" " + l;
}

ISCSMetaData& TSCSTask_Database::MetaFor(const std::wstring& file) {
    const std::wstring dir = ExtractFileDir(file);
    if (!meta_file || !EqualIdentText(dir, meta_file_name)) {
        if (meta_file && std::find(meta_kept.begin(), meta_kept.end(), meta_file) == meta_kept.end())
            meta_kept.push_back(meta_file);
        meta_file = Project().GetMetaFile(dir, true);
        meta_file_name = dir;
    }
    return meta_file;
}

void TSCSTask_Database::FlushMeta() {
    for (const ISCSMetaData& m : meta_kept) m->Flush();
    if (meta_file) meta_file->Flush();
}

// ---- to the workspace -------------------------------------------------------------------

TSCSTask_DatabaseToWorkspace::TSCSTask_DatabaseToWorkspace(const IDBItemList& items, PSCSEngineEvents refEvt,
                                                           bool incSystem, bool force, int exSteps)
    : TSCSTask_Database(std::move(refEvt), exSteps) {
    TSCSProject& prj = Project();
    std::vector<const TSCSDBTreeItem*> conflicts;
    std::lock_guard<TServedRecursiveMutex> g(prj.DbTreeLock());
    for (int i = 0; i < (items ? items->GetCount() : 0); ++i) {
        const TSCSDBTreeItem* it = items->GetItem(i);
        if (it->FNodeType != nt_Object || (it->is_system && !incSystem)) continue;
        switch (it->NeedUpdateLCfromDB()) {
            case uscConflict:
                LogMessage(L"Object " + it->DisplayName() +
                               (it->lc_status == olc_delWS ? L" version conflict (deleted in workspace)"
                                                           : L" version conflict (modifed in workspace)"),
                           msgError);
                conflicts.push_back(it);
                break;
            case uscUpdate:
                AddDBObject(*it);
                break;
            case uscDelete: {
                const std::wstring path = it->lc_path;
                if (DeleteFileForce(path)) {
                    if (ISCSMetaData m = prj.GetMetaFile(ExtractFileDir(path), true)) m->DeleteInfo(it->name);
                    LogMessage(L"File " + path + L" has been deleted", msgInfo);
                } else {
                    LogMessage(L"Can't delete file " + path, msgError);
                }
                break;
            }
            case uscNoUpdate:
                if (force)
                    AddDBObject(*it);
                else
                    LogMessage(L"Object not modified, skipping " + it->DisplayName(), msgInfo);
                break;
        }
    }
    if (!conflicts.empty() && !CmdLineMode) {
        const std::wstring head = conflicts.size() == 1
                                      ? std::wstring(L"Your workfile is")
                                      : std::to_wstring(conflicts.size()) + L" " + PluralOf(L"workfile") + L" are";
        if (ScsUi().Ask(head + L" more recent than the database code. Are you sure you want to overwrite your local "
                               L"changes?",
                        L"Quorvane - Question", scsmb::YesNo | scsmb::IconQuestion) == scsmb::IdYes)
            for (const auto* c : conflicts) AddDBObject(*c);
    }
    prj.LockWS();
    FLocked = true;
}

TSCSTask_DatabaseToWorkspace::~TSCSTask_DatabaseToWorkspace() {
    if (FLocked)
        if (TSCSProject* p = SCSProject.load()) p->UnlockWS();
}

void TSCSTask_DatabaseToWorkspace::WriteObject(int index) {
    TSCSProject& prj = Project();
    TDBObjInfo& o = FItems[size_t(index)];
    const std::wstring dir = ExtractFileDir(o.filename);
    if (!IsDir(dir) && !ForceDirs(dir)) {
        LogMessage(L"Can't create a directory " + dir, msgError);
        return;
    }
    const std::wstring ddl = GetItemDDL(index);
    if (ddl.empty()) return;
    try {
        std::wstring old;
        if (IsFile(o.filename) && LoadFileText(o.filename, old) && old == ddl) {
            LogMessage(ObjectLabel(o) + L" skipped as unchanged.", msgInfo);
            MetaFor(o.filename)->SaveInfo(o.name, o.lm_date, FileDateLocal(o.filename), MD5Hex(ddl));
            return;
        }
        if (prj.SCSType() == scsTFS && (IsFile(o.filename) || IsReadOnlyFile(o.filename))) {
            TSCSEngineItem item;
            bool found = false;
            {
                TRepReadLock g(*prj.repo_obj_manager);
                if (TSCSRepTreeItem* r = FindRepItem(prj.LocalToRepPath(o.filename))) {
                    item.path = r->Path();
                    found = true;
                }
            }
            item.is_file = true;
            if (found) prj.engine->Checkout(item, false, this);
        }
        if (WriteWorkspaceText(o.filename, ddl, o.lm_date)) {
            o.saved = 1;
            MetaFor(o.filename)->SaveInfo(o.name, o.lm_date, FileDateLocal(o.filename), MD5Hex(ddl));
            LogMessage(ObjectLabel(o) + L" saved to workspace.", msgInfo);
        } else {
            LogMessage(L"Can't save database object to file " + o.filename, msgError);
        }
    } catch (const EInOutError& e) {
        LogMessage(L"IO Error " + ExceptionText(e), msgError);
    }
}

void TSCSTask_DatabaseToWorkspace::DoStep(int step) {
    if (step - 1 < int(FItems.size())) WriteObject(step - 1);
}

void TSCSTask_DatabaseToWorkspace::DoFinish() {
    TSCSTask_Database::DoFinish();
    TSCSProject& prj = Project();
    FlushMeta();
    meta_file.reset();
    meta_kept.clear();
    if (FLocked) {
        prj.UnlockWS();
        FLocked = false;
    }
    prj.RefreshTrees(rtDb | rtRebuild);
}

// ---- to the repository ------------------------------------------------------------------

TSCSTask_DatabaseToRepository::TSCSTask_DatabaseToRepository(const IDBItemList& items, PSCSEngineEvents refEvt,
                                                             bool showCommitDlg)
    : TSCSTask_DatabaseToWorkspace(items, std::move(refEvt), true, false, 3), show_commitDlg(showCommitDlg) {
    TSCSProject& prj = Project();
    FObjects = int(FItems.size());
    for (int i = 0; i < (items ? items->GetCount() : 0); ++i) itemPaths.push_back(prj.GetRepPath(*items->GetItem(i)));
}

void TSCSTask_DatabaseToRepository::DoStep(int step) {
    TSCSProject& prj = Project();
    const int objects = FObjects;
    if (step <= objects) {
        TSCSTask_DatabaseToWorkspace::DoStep(step);
        return;
    }
    const int k = step - objects;
    if (k == 1) {
        if (FLocked) {
            prj.UnlockWS();
            FLocked = false;
        }
        FlushMeta();
        prj.RefreshTrees(rtRepo | rtDb | rtHere);
        TSCSEngineEvents sync(nullptr, true);
        TRepReadLock g(*prj.repo_obj_manager);
        for (const auto& p : itemPaths)
            if (auto* r = static_cast<TSCSRepTreeItem*>(prj.repo_obj_manager->Root()->FindByPath(p, true, &sync)))
                prj.AddEngineItem(*trg_items, *r, true);
        if (trg_items->GetCount() == 0) {
            LogMessage(L"No files changed", msgWarning);
            FStepsCount.fetch_sub(2);
        }
    } else if (k == 2) {
        LogMessage(L"Collecting pending changes", msgHeading);
        StartTask<TSCSTask_GetPendingChanges>(*trg_items, AsSink(this), stat_items.get());
        stat_items->SortByPath();
        if (stat_items->GetCount() == 0) {
            LogMessage(L"No files changed or added since the last commit...", msgWarning);
            FStepsCount.fetch_sub(1);
        }
    } else if (k == 3) {
        if (show_commitDlg) {
            IScsWindow* dlg = nullptr;
            prj.Synchronize([&] {
                dlg = ScsUi().NewCommitDialog();
                if (dlg) dlg->SetStatusList(stat_items);
            });
            LogMessage(L"Prepare commit completed.", msgSuccess);
        } else {
            StartTask<TSCSTask_Commit>(std::move(stat_items), L"auto", AsSink(this), false);
            stat_items = std::make_unique<TSCSStatusItems>();
        }
    }
}

void TSCSTask_DatabaseToRepository::DoFinish() { TSCSTask_DatabaseToWorkspace::DoFinish(); }

// ---- rescan -----------------------------------------------------------------------------

TSCSTask_DatabaseRescan::TSCSTask_DatabaseRescan(const IDBItemList& items, PSCSEngineEvents refEvt, bool incSystem)
    : TSCSTask_Database(std::move(refEvt), 0) {
    for (int i = 0; i < (items ? items->GetCount() : 0); ++i) {
        const TSCSDBTreeItem* it = items->GetItem(i);
        if (it->FNodeType != nt_Object || (it->is_system && !incSystem) || !it->lc_has_meta) continue;
        const auto s = it->lc_status;
        if (s != olc_exists && s != olc_modified && s != olc_modifiedDB && s != olc_conflict) continue;
        AddDBObject(*it);
        FItems.back().saved = s == olc_modifiedDB || s == olc_conflict ? 1 : 0;
    }
}

void TSCSTask_DatabaseRescan::DoStep(int step) {
    TDBObjInfo& o = FItems[size_t(step - 1)];
    ISCSMetaData& meta = MetaFor(o.filename);
    const std::wstring ddl = GetItemDDL(step - 1);
    const std::wstring label = ObjectLabel(o);
    if (ddl.empty()) {
        LogMessage(label + L" no DDL retrieved.", msgError);
        return;
    }
    TDateTime lm = 0, fd = 0;
    std::wstring hash;
    meta->GetInfo(o.name, lm, fd, hash);
    const bool differs = hash != MD5Hex(ddl);
    if (differs && o.saved == 0) {
        meta->SaveInfo(o.name, lm != 0 ? lm - 1 : SysSeams().nowLocal() - 1, fd, MD5Hex(ddl));
        ++mod_cnt;
        LogMessage(label + L" modified in database.", msgWarning);
    } else if (!differs && o.saved == 1) {
        meta->SaveInfo(o.name, o.lm_date, fd, hash);
        ++mod_cnt;
        LogMessage(label + L" reverted to not modified in database state.", msgWarning);
    } else {
        LogMessage(label + L" not changed.", msgInfo);
    }
}

void TSCSTask_DatabaseRescan::DoFinish() {
    LogMessage(mod_cnt == 0 ? std::wstring(L"No changes found") : CountNoun(mod_cnt, L"change") + L" found.",
               msgSuccess);
    TSCSTask_Database::DoFinish();
    if (meta_file) meta_file->Flush();
    meta_file.reset();
    Project().RefreshTrees(rtDb | rtRebuild);
}

// ---- missing metadata -------------------------------------------------------------------

TSCSTask_UpdateMetadata::TSCSTask_UpdateMetadata(PSCSEngineEvents refEvt) : TSCSTask_Database(std::move(refEvt), 0) {
    TSCSProject& prj = Project();
    std::lock_guard<TServedRecursiveMutex> g(prj.DbTreeLock());
    if (!prj.db_obj_manager) return;
    std::function<void(TSCSDBTreeItem*)> walk = [&](TSCSDBTreeItem* it) {
        if (it->FNodeType == nt_Object) {
            if (it->lc_status == olc_exists && !it->lc_has_meta) AddDBObject(*it);
            return;
        }
        if (!it->is_expanded) return;
        for (int i = 0; i < it->Count(); ++i) walk(it->Child(i));
    };
    walk(prj.db_obj_manager->GetRoot());
}

void TSCSTask_UpdateMetadata::DoStep(int step) {
    TDBObjInfo& o = FItems[size_t(step - 1)];
    ISCSMetaData& meta = MetaFor(o.filename);
    if (FRefEvents) FRefEvents->OnProgress(0, 0, step, L"Loading DDL: " + o.name);
    const std::wstring ddl = GetItemDDL(step - 1);
    if (ddl.empty()) return;
    const TDateTime fd = FileDateLocal(o.filename);
    if (MD5Hex(ddl) == FileMD5(o.filename)) {
        o.saved = 1;
        meta->SaveInfo(o.name, o.lm_date, fd, MD5Hex(ddl));
    } else {
        o.saved = 2;
        meta->SaveInfo(o.name, o.lm_date - 1, fd - 1, MD5Hex(ddl));
    }
}

void TSCSTask_UpdateMetadata::DoFinish() {
    TSCSTask_Database::DoFinish();
    if (meta_file) meta_file->Flush();
    meta_file.reset();
    TSCSProject& prj = Project();
    prj.Synchronize([&] {
        std::lock_guard<TServedRecursiveMutex> g(prj.DbTreeLock());
        if (!prj.db_obj_manager) return;
        for (const TDBObjInfo& o : FItems) {
            if (!o.saved) continue;
            if (TSCSDBTreeItem* n = prj.db_obj_manager->FindObject(o.name, o.dbNode, o.ref.type)) {
                n->lc_has_meta = true;
                if (o.saved == 2) n->lc_status = olc_conflict;
            }
        }
    });
    prj.RefreshTrees(rtDb | rtRepaint);
}

// ---- compare and merge ------------------------------------------------------------------

TSCSTask_DiffDatabaseToWorkspace::TSCSTask_DiffDatabaseToWorkspace(const TSCSDBTreeItem& item, PSCSEngineEvents refEvt)
    : TSCSTask_Database(std::move(refEvt), 0) {
    AddDBObject(item);
    FItems.back().filename = item.lc_path.empty() ? FItems.back().filename : item.lc_path;
}

void TSCSTask_DiffDatabaseToWorkspace::DoStep(int) {
    TSCSProject& prj = Project();
    const std::wstring ddl = GetItemDDL(0);
    const TDBObjInfo& o = FItems[0];
    auto* group = dynamic_cast<TSCSPrefs*>(prj.pref->parent);
    const std::wstring tool = group ? group->GetDiffTool() : std::wstring();
    if (!tool.empty()) {
        const std::wstring tmp = SCSTempFileManager().GetTempFilePath(o.name + L".sql");
        WriteWorkspaceText(tmp, ddl);
        SetReadOnly(tmp);
        ScsUi().RunExternalDiff(tool, tmp, o.filename, L"", L"Database", L"Working Copy");
    } else {
        const std::wstring file = o.filename;
        prj.Synchronize([&] { ScsUi().ShowFileDiff(L"", file, L"Database", L"Working Copy", &ddl); });
    }
}

TSCSTask_Merge::TSCSTask_Merge(const TSCSDBTreeItem& dit, const TSCSRepTreeItem& rit, PSCSEngineEvents refEvt)
    : TSCSTask_Database(std::move(refEvt), 0) {
    TSCSProject& prj = Project();
    auto* group = dynamic_cast<TSCSPrefs*>(prj.pref->parent);
    mergePath = group ? group->GetMergeTool() : std::wstring();
    if (mergePath.empty()) {
        LogMessage(
            L"There is no selected merge tool. Select appropriate 3-D party tool in SCS Settings of Quorvane "
            L"options.",
            msgError);
        return;
    }
    repPath = rit.Path();
    name = dit.name;
    AddDBObject(dit);
    FItems.back().filename = dit.lc_path.empty() ? FItems.back().filename : dit.lc_path;
    FStepsCount.store(1);
}

void TSCSTask_Merge::DoStep(int step) {
    TSCSProject& prj = Project();
    if (step == 1) {
        LogMessage(L"Loading DDL from database...", msgInfo);
        ddl = GetItemDDL(0);
        return;
    }
    LogMessage(L"Loading DDL from repository...", msgInfo);
    const std::wstring dbFile = SCSTempFileManager().GetTempFilePath(L"_db_" + name + L".sql");
    WriteWorkspaceText(dbFile, ddl);
    FSuppressInfos = true;
    const std::wstring repFile = SCSTempFileManager().GetTempFilePath(L"_repo_" + name);
    prj.engine->GetFileRevision(repPath, L"-1", repFile, this);
    SetReadOnly(dbFile);
    SetReadOnly(repFile);
    ScsUi().RunExternalDiff(mergePath, dbFile, repFile, FItems[0].filename, L"Database", L"Repository");
}

} // namespace qv
