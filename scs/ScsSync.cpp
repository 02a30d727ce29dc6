// The workspace refresh of the project: the walk that compares each workspace folder with the
// children of its repository item and of its database item, the states the pending changes give
// the repository tree, the refresh lock, the record of the last connection, and the rows that
// compare and commit lists are made of.
#include "db/sql/dbUtils.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace qv {

namespace {

constexpr double kSecond = 1.0 / 86400.0;

// More than one second apart (a second exactly is no change).
bool Differ(TDateTime a, TDateTime b) { return std::fabs(a - b) > kSecond * (1 + 1e-6); }

bool IsTypeFolder(const TSCSDBTreeItem* it) { return it && it->FNodeType == nt_Type && IsObjectKind(it->obj_type); }

bool Dirty(TSCSObjectLCStatus s) {
    return s == olc_modified || s == olc_modifiedDB || s == olc_delDB || s == olc_conflict;
}

void MarkUp(TSCSDBTreeItem* folder) {
    for (TSCSDBTreeItem* p = folder; p && p->ParentItem(); p = p->ParentItem())
        if (p->FNodeType != nt_Object) p->lc_status = olc_modified;
}

// A database child without anything on disk.
void LoseDb(TSCSDBTreeItem* c, const ISCSMetaData& meta, TSCSProject& prj, TSCSDBTreeItem* dbIt, int& result,
            bool withMeta) {
    const TSCSObjectLCStatus old = c->lc_status;
    c->lc_path.clear();
    if (withMeta) {
        if (meta)
            c->lc_has_meta = meta->HasInfo(c->name);
        else if (IsTypeFolder(c))
            c->lc_has_meta = prj.HasMetaFile(DbItemLocalPath(prj, *c));
    }
    if (c->lc_has_meta && withMeta) {
        c->lc_status = olc_delWS;
        for (TSCSDBTreeItem* p : {dbIt, dbIt ? dbIt->ParentItem() : nullptr})
            if (p && p->ParentItem() && p->lc_status == olc_exists) p->lc_status = olc_modified;
    } else {
        c->lc_status = olc_miss;
    }
    if (c->lc_status != old) result |= rfDb;
    for (int i = 0; i < c->Count(); ++i) LoseDb(c->Child(i), nullptr, prj, c, result, false);
}

void LoseRep(TSCSRepTreeItem* c, int& result) {
    const TSCSObjectLCStatus old = c->lc_status;
    c->lc_path.clear();
    c->lc_date = 0;
    if (c->rep_status != os_del && c->rep_status != os_mod && c->rep_status != os_delWS) c->lc_status = olc_miss;
    if (c->lc_status != old) result |= rfRepo;
    for (int i = 0; i < c->Count(); ++i) LoseRep(c->Child(i), result);
}

} // namespace

int TSCSProject::SyncFolders(const std::wstring& lcDir, TSCSRepTreeItem* repIt, TSCSDBTreeItem* dbIt, bool recursive,
                             bool checkDBTree) {
    int result = 0;
    if (!dbIt && checkDBTree && repIt && repIt->is_prj_root && db_obj_manager) {
        dbIt = db_obj_manager->GetRoot();
        result = rfDbSynced;
    }
    if (repIt && repIt->LoadState.load() != lsLoaded) {
        if (!dbIt) return result;
        repIt = nullptr;
    }
    if (!dbIt && repIt && lcDir.empty()) {
        if (recursive)
            for (int i = 0; i < repIt->Count(); ++i) {
                TSCSRepTreeItem* c = repIt->Child(i);
                if (!c->is_file)
                    result |=
                        SyncFolders(ExcludeTrailingSlash(RepToLocalPath(c->Path())), c, nullptr, true, checkDBTree);
            }
        return result;
    }
    std::unordered_map<std::wstring, TSCSDBTreeItem*> dbNames;
    std::unordered_map<std::wstring, TSCSRepTreeItem*> repNames;
    if (dbIt) dbNames.reserve(size_t(dbIt->Count()));
    if (repIt) repNames.reserve(size_t(repIt->Count()));
    if (dbIt)
        for (int i = 0; i < dbIt->Count(); ++i) {
            TSCSDBTreeItem* c = dbIt->Child(i);
            dbNames[FoldedKey(c->FNodeType == nt_Object ? c->name + L".sql" : c->name)] = c;
        }
    if (repIt)
        for (int i = 0; i < repIt->Count(); ++i) repNames[FoldedKey(repIt->Child(i)->name)] = repIt->Child(i);
    ISCSMetaData meta;
    if (IsTypeFolder(dbIt)) meta = GetMetaFile(lcDir, true);
    const TDbType kind = FDb ? FDb->DbType() : dbOracle;
    const bool inProject = repIt && repIt->IsInProject();

    for (const TDirEntry& e : ListDir(lcDir)) {
        if (e.hidden) continue;
        const std::wstring key = FoldedKey(e.name);
        TSCSDBTreeItem* dbChild = nullptr;
        TSCSRepTreeItem* repChild = nullptr;
        // -- the database side --
        if (dbIt) {
            auto f = dbNames.find(key);
            if (f != dbNames.end()) {
                dbChild = f->second;
                dbNames.erase(f);
                TSCSDBTreeItem* c = dbChild;
                if (c->lc_status != olc_new && c->lc_status != olc_delDB) {
                    const TSCSObjectLCStatus old = c->lc_status;
                    if (c->lc_status == olc_miss || c->lc_status == olc_delWS) c->lc_status = olc_exists;
                    c->lc_path = e.path;
                    c->lc_date = e.date;
                    if (c->FNodeType == nt_Object) {
                        TDateTime lm = 0, fd = 0;
                        std::wstring hash;
                        if (!meta || !meta->GetInfo(c->name, lm, fd, hash)) {
                            result |= rfNoMeta;
                        } else {
                            c->lc_has_meta = true;
                            const bool fileChanged = fd != 0 ? Differ(fd, e.date) : FileMD5(e.path) != hash;
                            const bool objChanged =
                                c->lm_date != 0 ? (lm != 0 && c->lm_date - lm > kSecond * (1 + 1e-6)) : lm != 0;
                            if (fileChanged && objChanged)
                                c->lc_status = olc_conflict;
                            else if (fileChanged)
                                c->lc_status = olc_modified;
                            else if (objChanged)
                                c->lc_status = olc_modifiedDB;
                            if (Dirty(c->lc_status)) MarkUp(dbIt);
                        }
                    }
                    if (c->lc_status != old) result |= rfDb;
                }
            } else if (FDb) {
                TSCSDBTreeItem* n = nullptr;
                if (!dbIt->ParentItem() && e.isDir && !IsTwoPartNaming(kind)) {
                    n = dbIt->AddItem();
                    n->name = e.name;
                    n->obj_type = ot_db;
                    n->FNodeType = nt_Database;
                    n->short_name = e.name;
                    for (int t = ot_table; t <= ot_trigger && !n->lc_has_meta; ++t)
                        n->lc_has_meta = HasMetaFile(e.path + kPathDelim + SCSObjectTypeName(TSCSObjectType(t)));
                } else if (IsTypeFolder(dbIt) && !e.isDir) {
                    n = dbIt->AddItem();
                    const size_t dot = e.name.rfind(L'.');
                    n->name = dot == std::wstring::npos ? e.name : e.name.substr(0, dot);
                    const size_t first = n->name.find(L'.');
                    n->short_name = first == std::wstring::npos ? n->name : n->name.substr(first + 1);
                    n->obj_type = dbIt->obj_type;
                    n->FNodeType = nt_Object;
                    n->lc_has_meta = meta && meta->HasInfo(n->name);
                    n->is_expanded = true;
                } else if (dbIt->ParentItem() && dbIt->FNodeType == nt_Database && e.isDir &&
                           SCSObjectTypeByName(e.name) != ot_none) {
                    n = dbIt->AddItem();
                    n->name = e.name;
                    n->short_name = e.name;
                    n->obj_type = SCSObjectTypeByName(e.name);
                    n->FNodeType = nt_Type;
                    n->EnableSchemas();
                    n->lc_has_meta = HasMetaFile(e.path);
                    n->is_expanded = recursive;
                }
                if (n) {
                    n->lm_date = e.date;
                    n->lc_path = e.path;
                    db_obj_manager->SetSystemFlag(*n, kind);
                    n->lc_status = n->lc_has_meta ? olc_delDB : olc_new;
                    result |= rfDb;
                    dbChild = n;
                }
            }
        }
        // -- the repository side --
        if (repIt) {
            auto f = repNames.find(key);
            if (f != repNames.end()) {
                repChild = f->second;
                repNames.erase(f);
                TSCSRepTreeItem* c = repChild;
                const TSCSObjectLCStatus old = c->lc_status;
                if (c->lc_status == olc_miss) {
                    c->lc_status = olc_exists;
                    result |= rfStates;
                } else if (c->lc_status != olc_new && c->lc_date != 0 && Differ(c->lc_date, e.date)) {
                    result |= rfStates;
                    if (c->is_file && c->lc_date < e.date) c->lc_status = olc_modified;
                }
                c->lc_path = e.path;
                c->lc_date = e.date;
                if (c->lc_status != old) result |= rfRepo;
            } else if (inProject || !pref->onlyPrj) {
                TSCSRepTreeItem* n = repIt->AddItemRecursive(e.name, !e.isDir);
                n->lc_status = olc_new;
                n->rep_status = os_nonvers;
                n->lc_path = e.path;
                n->lc_date = e.date;
                if (!e.isDir) n->date = e.date;
                if (!e.isDir || recursive) n->LoadState.store(lsLoaded);
                result |= rfRepo;
                repChild = n;
            }
        }
        if (e.isDir && recursive) {
            if (dbChild && !dbChild->is_expanded) dbChild = nullptr;
            if (repChild && repChild->LoadState.load() == lsNotLoaded) repChild = nullptr;
            if (dbChild || repChild) result |= SyncFolders(e.path, repChild, dbChild, true, false) & ~rfDbSynced;
        }
    }

    std::vector<const void*> removedDb, removedRep;
    // What no entry of the folder matched, in the order of its names.
    const auto byName = [](const auto& names) {
        std::vector<std::pair<std::wstring, typename std::decay_t<decltype(names)>::mapped_type>> v(names.begin(),
                                                                                                    names.end());
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return v;
    };
    for (auto& [k, c] : byName(dbNames)) {
        if (c->lc_status == olc_new || c->lc_status == olc_delDB) {
            removedDb.push_back(c);
            db_obj_manager->Keep(dbIt->Detach(c));
            result |= rfDb;
        } else {
            LoseDb(c, meta, *this, dbIt, result, true);
        }
    }
    if (!removedDb.empty()) NotifyItemsRemoved(removedDb, true);
    for (auto& [k, c] : byName(repNames)) {
        if (c->lc_status == olc_new) {
            removedRep.push_back(c);
            repo_obj_manager->Keep(repIt->Detach(c));
            result |= rfRepo;
        } else {
            LoseRep(c, result);
        }
    }
    if (!removedRep.empty()) NotifyItemsRemoved(removedRep, false);
    return result;
}

int TSCSProject::RefreshTrees(int flags) {
    if (!(flags & rtHere) && ScsUi().BrowserExists()) return ScsUi().BrowserRefresh(flags);
    if (flags & rtRepaint) return 0;
    std::lock_guard<TServedMutex<std::mutex>> serial(FRefreshLock);
    Trace(L"RefreshTrees(" + std::to_wstring(flags) + L") begin.", 1);
    int result = 0;
    if (flags & rtRebuild) {
        if (flags & rtRepo) {
            SetItemStates(nullptr);
            repo_obj_manager->projectPath = ProjectPath();
            repo_obj_manager->Init(CmdLineMode);
            LoadRepoStates();
            result = rfRepo;
        }
        if (flags & rtDb) {
            std::lock_guard<TServedRecursiveMutex> g(FDbTreeLock);
            db_obj_manager = std::make_shared<TSCSDBObjectManager>();
            result |= rfDb;
        }
    } else {
        std::lock_guard<TServedRecursiveMutex> g(FDbTreeLock);
        const bool checkDb = (flags & rtDb) && db_obj_manager;
        if ((flags & rtRepo) && repo_obj_manager && repo_obj_manager->Root()) {
            {
                TRepWriteLock w(*repo_obj_manager);
                result = SyncFolders(ExcludeTrailingSlash(RepToLocalPath(L"")), repo_obj_manager->Root(), nullptr, true,
                                     checkDb);
            }
            if (!(result & rfDbSynced) && checkDb)
                result |=
                    SyncFolders(ExcludeTrailingSlash(LocalDir()), nullptr, db_obj_manager->GetRoot(), true, false);
            if (result & rfStates) LoadRepoStates();
        } else if (checkDb) {
            result = SyncFolders(ExcludeTrailingSlash(LocalDir()), nullptr, db_obj_manager->GetRoot(), true, false);
        }
        if (result & rfNoMeta) UpdateMetadata();
    }
    Trace(L"RefreshTrees end.", 1);
    return result;
}

void TSCSProject::WS_Updated() {
    int expected = 0;
    if (!lock_ws.compare_exchange_strong(expected, 0)) {
        lock_ws.store(2);
        return;
    }
    RefreshTrees(rtRepo | rtDb);
}

void TSCSProject::LockWS() {
    int expected = 0;
    lock_ws.compare_exchange_strong(expected, 1);
}

void TSCSProject::UnlockWS() {
    const int was = lock_ws.exchange(0);
    if (was == 2) WS_Updated();
}

void TSCSProject::ApplyItemStates(TSCSRepTreeItem* repIt) {
    std::lock_guard<std::mutex> g(FItemStatesLock);
    if (!FItemStates || !repo_obj_manager || !repo_obj_manager->Root()) return;
    if (!repIt) {
        std::function<void(TSCSRepTreeItem*)> reset = [&](TSCSRepTreeItem* it) {
            if (!it->is_file && it->lc_status == olc_modified) it->lc_status = olc_miss;
            for (int i = 0; i < it->Count(); ++i) reset(it->Child(i));
        };
        reset(repo_obj_manager->Root());
        repIt = static_cast<TSCSRepTreeItem*>(
            repo_obj_manager->Root()->FindByPath(ExcludeTrailingSlash(ProjectPath()), false, nullptr));
        if (!repIt) return;
    }
    const std::wstring base = repIt->Path();
    const TSCSEngineType et = pref->engine;
    for (int i = 0; i < FItemStates->GetCount(); ++i) {
        const TSCSStatusItem& st = *FItemStates->Get_Item(i);
        const std::wstring rep = LocalToRepPath(st.path);
        if (rep.empty() && !base.empty()) continue;
        std::wstring rest;
        if (base.empty())
            rest = rep;
        else if (EqualIdentText(rep, base))
            rest.clear();
        else if (StartsWithText(rep, base + L"/"))
            rest = rep.substr(base.size() + 1);
        else
            continue;
        const bool marks = st.status == os_add || st.status == os_conf || st.status == os_del || st.status == os_mod ||
                           st.status == os_repl || st.status == os_changed || st.status == os_delWS;
        TSCSRepTreeItem* cur = repIt;
        bool found = true;
        for (const auto& part : SplitStr(rest, L"/")) {
            if (part.empty()) continue;
            if (marks && !cur->is_file && cur->IsInProject() &&
                (cur->lc_status == olc_miss || cur->lc_status == olc_exists))
                cur->lc_status = olc_modified;
            const int k = cur->IndexOf(part);
            if (k < 0) {
                found = false;
                break;
            }
            cur = cur->Child(k);
        }
        if (!found) continue;
        cur->rep_status = st.status == os_none && cur->lc_path.empty() ? os_new : st.status;
        if (et == scsTFS || et == scsP4) {
            cur->revision = st.rep_revision != 0 ? st.rep_revision : st.revision;
            cur->is_locked = st.is_locked;
            cur->locker = st.locker;
            cur->author = st.author;
            cur->date = st.changeDate;
            cur->size = int32_t(st.size);
        }
        switch (st.status) {
            case os_conf:
                cur->lc_status = olc_conflict;
                break;
            case os_del:
            case os_delWS:
                cur->lc_status = olc_delWS;
                break;
            case os_mod:
            case os_changed:
                cur->lc_status = olc_modified;
                break;
            case os_old:
                cur->lc_status = olc_modifiedDB;
                break;
            default:
                break;
        }
    }
    if (et == scsTFS) {
        std::function<void(TSCSRepTreeItem*)> walk = [&](TSCSRepTreeItem* it) {
            if (it->is_file && it->rep_status == os_none &&
                (it->lc_status == olc_exists || it->lc_status == olc_modified) && !it->lc_path.empty() &&
                !IsReadOnlyFile(it->lc_path)) {
                it->rep_status = os_changed;
                it->lc_status = olc_modified;
                for (TSCSRepTreeItem* p = it->ParentItem(); p; p = p->ParentItem()) {
                    if (p->lc_status == olc_miss || p->lc_status == olc_exists) p->lc_status = olc_modified;
                    if (p->is_prj_root) break;
                }
            }
            for (int i = 0; i < it->Count(); ++i) walk(it->Child(i));
        };
        walk(repIt);
    }
}

// ---- the connection record --------------------------------------------------------------

namespace {

std::wstring ConnRecordFile(const std::wstring& w) { return MetaFileName(w, L"connection info"); }

} // namespace

void TSCSProject::LastConnSave() {
    if (!FDb) return;
    const std::wstring name = std::to_wstring(FDb->SettingsKind()) + L"," + FDb->ConnCaption();
    EnsureMetaFolder(FWorkspaceDir);
    auto lines = LoadConnRecord(ConnRecordFile(FWorkspaceDir));
    lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const auto& l) { return EqualText(l.name, name); }),
                lines.end());
    lines.push_back({name, SysSeams().nowLocal()});
    SaveConnRecord(ConnRecordFile(FWorkspaceDir), lines);
}

void TSCSProject::LastConnCheck() {
    if (!FDb) return;
    const auto lines = LoadConnRecord(ConnRecordFile(FWorkspaceDir));
    if (lines.empty()) return;
    const std::wstring name = std::to_wstring(FDb->SettingsKind()) + L"," + FDb->ConnCaption();
    for (const auto& l : lines)
        if (EqualText(l.name, name)) return;
    const TConnRecordLine& last = lines.back();
    const size_t comma = last.name.find(L',');
    if (comma == std::wstring::npos || comma == 0) return;
    int kind = 0;
    for (size_t i = 0; i < comma; ++i) {
        if (last.name[i] < L'0' || last.name[i] > L'9') return;
        kind = kind * 10 + (last.name[i] - L'0');
    }
    const std::wstring q = L"\"";
    std::wstring text = L"WARNING: The workspace " + ExcludeTrailingSlash(FWorkspaceDir) +
                        L" specified in the currently selected Source Control project was last updated from " +
                        DbTypeName(kind) + L" server " + q + last.name.substr(comma + 1) + q;
    if (last.date != 0) text += L" on " + SysSeams().dateTimeText(last.date);
    text += L". Your current database connection is not the same. You are connected to " +
            DbTypeName(FDb->SettingsKind()) + L" server";
    if (!FDb->ConnCaption().empty()) text += L" " + q + FDb->ConnCaption() + q;
    text += L".";
    ScsUi().ConsoleOrWarning(text);
}

// ---- rows -------------------------------------------------------------------------------

void TSCSCompareItem::InitFromDBItem(const TSCSDBTreeItem& item) {
    objName = item.name;
    dbName = item.db_name();
    objType = item.obj_type;
    db_status = item.lc_status;
    lm_Date = item.lm_date;
    if (lm_Date == 0 && !item.lc_path.empty()) lm_Date = FileDateLocal(item.lc_path);
}

void TSCSCompareItem::InitFromRepoItem(const TSCSRepTreeItem& item, bool stateOnly) {
    rep_status = item.lc_status;
    src_status = item.rep_status;
    is_locked = item.is_locked;
    locker = item.locker;
    if (stateOnly) return;
    objType = item.obj_type;
    objName = item.name;
    if (item.is_file) {
        const size_t dot = objName.rfind(L'.');
        if (dot != std::wstring::npos) objName.resize(dot);
    }
    const TSCSRepTreeItem* p = item.ParentItem();
    if (item.obj_type == ot_sh)
        dbName = p ? p->name : L"";
    else if (item.obj_type != ot_db)
        dbName = p && p->ParentItem() ? p->ParentItem()->name : L"";
    if (item.lc_date > lm_Date) lm_Date = item.lc_date;
}

void TFileInfoRecord::Init(const TSCSDBTreeItem& it) {
    name = it.name;
    dispname = it.DisplayName();
    delimname = it.DelimitedName();
    db = it.db_name();
    schema = ExtractSchemaName(it.name);
    in_db = it.lc_status != olc_new && it.lc_status != olc_delDB;
    processed = false;
    o_type = it.obj_type;
    db_date = it.lm_date;
    is_system = it.is_system;
    full_path = it.lc_path;
    lc_date = full_path.empty() ? 0 : FileDateLocal(full_path);
}

} // namespace qv
