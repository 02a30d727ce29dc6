/*
 * Holds two item trees, one filled from the database and one from the repository, with the locks
 * they are used under and a manager for temporary files. A database item fills on its first
 * Expand, under the project's tree lock, and is then matched with the workspace folder. A
 * repository folder moves through LoadState and is loaded by a task, while readers and writers of
 * that tree share the manager's lock. Children are owned by their parent and schema lists merely
 * point at them, so removal goes through Detach. Waiting goes through WaitServing, which lets the
 * windows' thread run the workers' calls meanwhile.
 */
#include "scs/ScsTree.h"

#include "db/sql/dbUtils.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"

#include <algorithm>
#include <filesystem>

namespace qv {

// Names that CompareIdentText ranks as equal are one key in a map ordered by this.
bool TFoldLess::operator()(const std::wstring& a, const std::wstring& b) const { return CompareIdentText(a, b) < 0; }

// ---- events and the lock ----------------------------------------------------------------

void TScsEvent::Set() {
    {
        // Setting the flag under the lock keeps a waiter from testing it, missing the notify and
        // then going to sleep.
        std::lock_guard<std::mutex> g(FLock);
        FSet = true;
    }
    // Notified after the lock is released, so that a woken thread can take it at once.
    FCond.notify_all();
}

// The windows' thread must not simply sleep in a wait: a worker may itself be waiting for a call
// to run on that thread, and both would then stand still.
bool ScsWaitServes() { return ScsPlatform().isUiThread(); }
void ScsServeWhileWaiting() { ScsPlatform().serveWorkerCalls(); }

namespace {
// Waits on cond until pred holds (g locked again); on the windows' thread the lock is let go
// while the workers' calls run. False when ms passed first (ms < 0: no limit).
template <class P>
bool WaitServing(std::unique_lock<std::mutex>& g, std::condition_variable& cond, P pred, int ms = -1) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    if (!ScsWaitServes()) {
        if (ms < 0) {
            cond.wait(g, pred);
            return true;
        }
        return cond.wait_until(g, until, pred);
    }
    // This branch does not sleep on cond; pred is asked again after each round of served calls.
    // With ms = 0 a pred that does not hold ends the wait before any call is served.
    while (!pred()) {
        if (ms >= 0 && std::chrono::steady_clock::now() >= until) return false;
        // A served call may need this same mutex, which one thread cannot lock twice. Other
        // threads can change the state meanwhile, so pred counts only when asked again under the
        // lock.
        g.unlock();
        ScsServeWhileWaiting();
        g.lock();
    }
    return true;
}
} // namespace

bool TScsEvent::Wait(int ms) {
    // Waiting does not clear the flag, so one Set lets all waiters through, including those that
    // come later.
    std::unique_lock<std::mutex> g(FLock);
    return WaitServing(
        g, FCond, [this] { return FSet; }, ms);
}

bool TScsEvent::IsSet() {
    std::lock_guard<std::mutex> g(FLock);
    return FSet;
}

int TMultiReadExclusiveWrite::OwnReads() {
    // FLock must be held by the caller. A thread without an entry has no reads.
    auto it = FReadsOf.find(std::this_thread::get_id());
    return it == FReadsOf.end() ? 0 : it->second;
}

void TMultiReadExclusiveWrite::BeginRead() {
    // An active writer holds a reader back, a waiting one does not. Otherwise a thread taking a
    // second read while a writer waits for its first would block both.
    std::unique_lock<std::mutex> g(FLock);
    const auto me = std::this_thread::get_id();
    // The writer reads again; a thread already reading goes on (writers wait for it anyway).
    if (FWriteDepth == 0 || FWriter != me) WaitServing(g, FCond, [&] { return FWriteDepth == 0 || FWriter == me; });
    // FReaders is the sum of the counts in FReadsOf; the two change together under FLock, since
    // BeginWrite subtracts one from the other.
    ++FReaders;
    ++FReadsOf[me];
}

bool TMultiReadExclusiveWrite::TryBeginRead() {
    std::lock_guard<std::mutex> g(FLock);
    const auto me = std::this_thread::get_id();
    // Gives up at once where BeginRead would wait; a success needs its EndRead just the same.
    if (FWriteDepth > 0 && FWriter != me) return false;
    ++FReaders;
    ++FReadsOf[me];
    return true;
}

void TMultiReadExclusiveWrite::EndRead() {
    std::lock_guard<std::mutex> g(FLock);
    auto it = FReadsOf.find(std::this_thread::get_id());
    // The count belongs to the thread, so a read has to end on the thread that began it; a call
    // without a matching read changes nothing.
    if (it == FReadsOf.end()) return;
    if (--it->second == 0) FReadsOf.erase(it);
    --FReaders;
    // Readers need not reach 0 for a writer to go on, as its own reads do not count, so every end
    // wakes the waiters.
    FCond.notify_all();
}

void TMultiReadExclusiveWrite::BeginWrite() {
    std::unique_lock<std::mutex> g(FLock);
    const auto me = std::this_thread::get_id();
    // The writer may nest its writes; each BeginWrite needs an EndWrite of its own.
    if (FWriteDepth > 0 && FWriter == me) {
        ++FWriteDepth;
        return;
    }
    // A thread that reads may go on to write, so its own reads are left out: with 3 reads in all
    // and 2 of them its own, it waits for the one other.
    WaitServing(g, FCond, [&] { return FWriteDepth == 0 && FReaders - OwnReads() == 0; });
    FWriter = me;
    FWriteDepth = 1;
}

void TMultiReadExclusiveWrite::EndWrite() {
    std::lock_guard<std::mutex> g(FLock);
    if (FWriteDepth == 0 || FWriter != std::this_thread::get_id()) return;
    // Just the outermost end gives up ownership; until then FWriter keeps the other threads out.
    if (--FWriteDepth == 0) FWriter = std::thread::id();
    FCond.notify_all();
}

// ---- the tree base ----------------------------------------------------------------------

void TSCSTreeItem::Expand(bool recursive, ISCSEngineEvents* cb) {
    // The base has no source to load from: a plain expand does nothing, and a recursive one passes
    // the call down.
    if (!recursive) return;
    for (int i = 0; i < Count(); ++i) GetChild(i)->Expand(true, cb);
}

TSCSTreeItem* TSCSTreeItem::AddChild(std::unique_ptr<TSCSTreeItem> child) {
    // The parent owns the child from here on. The returned pointer stays good while the list
    // grows, as only the owning pointers move, not the items.
    child->FParent = this;
    FChildren.push_back(std::move(child));
    return FChildren.back().get();
}

std::unique_ptr<TSCSTreeItem> TSCSTreeItem::Detach(TSCSTreeItem* child) {
    // Looks among the direct children alone and gives null when child is not one of them.
    // Otherwise the caller becomes the owner.
    auto it = std::find_if(FChildren.begin(), FChildren.end(), [&](const auto& p) { return p.get() == child; });
    if (it == FChildren.end()) return nullptr;
    // The schema lists hold plain pointers, which would dangle once the caller frees the item.
    ForgetInSchemas(child);
    auto p = std::move(*it);
    FChildren.erase(it);
    return p;
}

int TSCSTreeItem::IndexOf(const std::wstring& childName) const {
    for (size_t i = 0; i < FChildren.size(); ++i)
        if (EqualIdentText(FChildren[i]->name, childName)) return int(i);
    return -1;
}

std::wstring TSCSTreeItem::Path() const {
    // The root adds no part, so its children have their bare names as paths: root, "a", "b" gives
    // "a/b".
    if (!FParent) return L"";
    const std::wstring p = FParent->Path();
    return p.empty() ? name : p + L"/" + name;
}

TSCSTreeItem* TSCSTreeItem::FindByPath(const std::wstring& path, bool doExpand, ISCSEngineEvents* cb) {
    if (path.empty()) return this;
    const size_t slash = path.find(L'/');
    const std::wstring first = path.substr(0, slash);
    // Children are filled in before the lookup, or a folder not yet opened would seem empty.
    // Without doExpand just the items already present are found.
    if (doExpand) Expand(false, cb);
    const int i = IndexOf(first);
    if (i < 0) return nullptr;
    TSCSTreeItem* c = GetChild(i);
    // A slash at the end is passed over: "a/b/" finds the same item as "a/b".
    if (slash == std::wstring::npos || slash + 1 == path.size()) return c;
    return c->FindByPath(path.substr(slash + 1), doExpand, cb);
}

std::vector<TSCSTreeItem*>* TSCSTreeItem::GetSchemaItems(const std::wstring& schema) {
    if (!FHasSchemas) return nullptr;
    // Asking for a schema not seen before creates its empty list, so the caller can append at
    // once. Null means that this folder keeps no schemas.
    return &FSchemas[FoldedKey(schema)];
}

void TSCSTreeItem::ForgetInSchemas(const TSCSTreeItem* item) {
    for (auto& [k, list] : FSchemas) list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

std::vector<TSCSTreeItem::TSchemaGroup> TSCSTreeItem::SchemaGroups() const {
    std::vector<TSchemaGroup> groups;
    if (!FHasSchemas) return groups;
    for (const auto& [key, list] : FSchemas) {
        // Lists can be empty after a Detach or after a mere lookup; front() below needs at least
        // one item.
        if (list.empty()) continue;
        const std::wstring& first = list.front()->name;
        const size_t dot = first.find(L'.');
        // The key is folded, so the schema's spelling is taken from the first item's name:
        // "Sales.Orders" gives "Sales". The group points at the list inside FSchemas and does not
        // copy it.
        groups.push_back({dot == std::wstring::npos ? key : first.substr(0, dot), &list});
    }
    return groups;
}

// ---- the database side ------------------------------------------------------------------

TSCSDBTreeItem* TSCSDBTreeItem::AddItem() {
    return static_cast<TSCSDBTreeItem*>(AddChild(std::make_unique<TSCSDBTreeItem>(FOwner)));
}

std::wstring TSCSDBTreeItem::db_name() const {
    // The climb ends at the nearest database item, whose name is the answer. An item without a
    // parent has nowhere to climb and gives its stored name.
    if (!FParent) return _db_name;
    if (FNodeType == nt_Database) return name;
    return ParentItem()->db_name();
}

std::wstring TSCSDBTreeItem::DisplayName() const { return DecodeFileName(name); }

std::wstring TSCSDBTreeItem::DelimitedName() const {
    const TDbType k = FOwner ? FOwner->dbType : dbOracle;
    const size_t dot = name.find(L'.');
    // The name is split before its parts are decoded, so a dot that appears only through decoding
    // is not taken for the one between schema and object.
    if (dot == std::wstring::npos) return DelimName(DecodeFileName(name), k);
    return DelimName(DecodeFileName(name.substr(0, dot)), k) + L"." +
           DelimName(DecodeFileName(name.substr(dot + 1)), k);
}

TSCSUpdateStatus TSCSDBTreeItem::NeedUpdateLCfromDB() const {
    // A deletion is carried over just in the direction it was made: olc_delDB deletes here and is
    // a conflict in NeedUpdateDBfromLC, and olc_delWS is the reverse. Local changes and new local
    // objects fall to the default, so this direction does not overwrite them.
    switch (lc_status) {
        case olc_miss:
        case olc_modifiedDB:
            return uscUpdate;
        case olc_delDB:
            return uscDelete;
        case olc_delWS:
        case olc_conflict:
            return uscConflict;
        default:
            return uscNoUpdate;
    }
}

TSCSUpdateStatus TSCSDBTreeItem::NeedUpdateDBfromLC() const {
    // olc_miss and olc_modifiedDB fall to the default: what is newer in the database is not
    // overwritten from the workspace.
    switch (lc_status) {
        case olc_modified:
        case olc_new:
            return uscUpdate;
        case olc_delWS:
            return uscDelete;
        case olc_delDB:
        case olc_conflict:
            return uscConflict;
        default:
            return uscNoUpdate;
    }
}

void TSCSDBTreeItem::Expand(bool recursive, ISCSEngineEvents* cb) {
    TSCSProject* prj = SCSProject.load();
    if (is_expanded || !prj || !prj->Db()) return;
    std::lock_guard<TServedRecursiveMutex> g(prj->DbTreeLock());
    // Asked again under the lock, because another thread may have filled the item while this one
    // waited.
    if (is_expanded || !prj->GetDBContext()) return;
    IScsDatabase& db = *prj->Db();
    // Set before loading, so that a call coming back here on the same thread does not load a
    // second time. It also stays set when the listing fails.
    is_expanded = true;
    bool through = true;
    const TDbType kind = db.DbType();
    if (!FParent) {
        bool ok = false;
        for (const auto& d : db.Databases(ok)) {
            TSCSDBTreeItem* c = AddItem();
            // "noDB" is the entry of a source without named databases and shows as the folder
            // "database"; the branch below maps that folder back.
            c->name = d == L"noDB" ? std::wstring(L"database") : EncodeFileName(d);
            c->obj_type = ot_db;
            c->FNodeType = nt_Database;
            FOwner->SetSystemFlag(*c, kind);
        }
        through = ok;
    } else if (FNodeType == nt_Database) {
        bool ok = false;
        std::wstring actual;
        const std::wstring decoded = DecodeFileName(name);
        for (const auto& d : db.Databases(ok)) {
            if (EqualIdentText(d, decoded)) {
                actual = d;
                break;
            }
            if (d == L"noDB" && name == L"database") actual = d;
        }
        if (!actual.empty()) {
            // One index serves all schemas and the database triggers, so an object listed in two
            // of these calls is noticed.
            std::map<std::wstring, TSCSDBTreeItem*, TFoldLess> index;
            bool sok = false;
            // "noSchema" becomes an empty schema, which leaves the names without a prefix; the
            // query itself still gets the name the database listed.
            for (const auto& s : db.Schemas(actual, sok))
                FOwner->AddObjectRows(*this, s == L"noSchema" ? std::wstring() : s, db.Objects(actual, s), kind, index);
            FOwner->AddObjectRows(*this, L"", db.DatabaseTriggers(actual), kind, index);
        } else {
            through = ok;
        }
    }
    // A failed listing stops the descent, but the workspace folder is matched below all the same.
    if (through && recursive)
        for (int i = 0; i < Count(); ++i) Child(i)->Expand(true, cb);
    // The workspace folder shows what the database does not hold.
    const std::wstring local = DbItemLocalPath(*prj, *this);
    const int r = prj->SyncFolders(local, nullptr, this, FNodeType == nt_Database && FParent, false);
    if (r & rfNoMeta) prj->UpdateMetadata();
}

TSCSDBObjectManager::TSCSDBObjectManager() : FRoot(std::make_unique<TSCSDBTreeItem>(this)) {
    FRoot->obj_type = ot_none;
    FRoot->FNodeType = nt_Database;
    // Set before the root is expanded, because items ask their owner for dbType, as DelimitedName
    // does.
    if (TSCSProject* prj = SCSProject.load())
        if (prj->Db()) dbType = prj->Db()->DbType();
    // Not recursive: this lists the databases, and each one loads its objects when it is expanded
    // itself.
    FRoot->Expand(false, nullptr);
}

TSCSDBObjectManager::~TSCSDBObjectManager() = default;

TSCSDBTreeItem* TSCSDBObjectManager::FindObject(const std::wstring& objName, const std::wstring& dbName,
                                                TSCSObjectType objType) {
    // Only the object kinds have type folders, so any other kind is refused before its number is
    // used as a position.
    if (objType < ot_table || objType > ot_package) return nullptr;
    TSCSDBTreeItem* db = nullptr;
    for (int i = 0; i < FRoot->Count(); ++i)
        if (FRoot->Child(i)->name == dbName) db = FRoot->Child(i);
    if (!db) return nullptr;
    // Type folders stand in kind order when the catalogue gave every kind; look them up by kind.
    TSCSDBTreeItem* folder = nullptr;
    const int pos = int(objType) - 2;
    if (pos < db->Count() && db->Child(pos)->obj_type == objType)
        folder = db->Child(pos);
    else
        for (int i = 0; i < db->Count(); ++i)
            if (db->Child(i)->FNodeType == nt_Type && db->Child(i)->obj_type == objType) folder = db->Child(i);
    if (!folder) return nullptr;
    // Names are compared exactly and in their stored form, encoded and with the schema in front.
    // Nothing is expanded here, so an object in a database not opened yet is not found.
    for (int i = 0; i < folder->Count(); ++i)
        if (folder->Child(i)->name == objName) return folder->Child(i);
    return nullptr;
}

void TSCSDBObjectManager::Keep(std::unique_ptr<TSCSTreeItem> item) {
    if (!item) return;
    std::lock_guard<std::mutex> g(FKeptLock);
    // The item lives on in the list, so pointers to it that are still held elsewhere do not
    // dangle.
    FKept.push_back(std::move(item));
}

void TSCSDBObjectManager::SetSystemFlag(TSCSDBTreeItem& item, TDbType kind) {
    if (item.FNodeType == nt_Database) {
        item.is_system = IsSysDatabase(DecodeFileName(item.name), kind);
    } else if (item.obj_type >= ot_table && item.obj_type <= ot_package) {
        std::wstring schema;
        // The schema is what precedes the short name and its dot: "dbo.Orders" with "Orders"
        // leaves 10 - 6 - 1 = 3 characters, "dbo". Both names, the kind and the node type must
        // therefore be set before this call.
        if (item.name.size() > item.short_name.size() + 1)
            schema = DecodeFileName(item.name.substr(0, item.name.size() - item.short_name.size() - 1));
        item.is_system =
            (!schema.empty() && IsSysSchema(schema, kind)) ||
            ((kind == dbSqlServer || kind == dbSybASE || kind == dbSybASA) && ContainsText(item.name, L"dbo.sys"));
    }
}

void TSCSDBObjectManager::AddObjectRows(TSCSDBTreeItem& db, const std::wstring& schema,
                                        const std::vector<TScsObjRow>& rows, TDbType kind,
                                        std::map<std::wstring, TSCSDBTreeItem*, TFoldLess>& index) {
    for (const TScsObjRow& r : rows) {
        const TSCSObjectType t = ObjTypeToSCSObjectType(r.type);
        if (t == ot_none || t == ot_db || t == ot_sh) continue;
        if (t == ot_trigger && !schema.empty()) continue; // table triggers come with their table
        const std::wstring encSchema = EncodeFileName(schema);
        // The kind is part of the key, so a table and a view of one name do not clash.
        const std::wstring key = SCSObjectTypeName(t) + L"/" + (schema.empty() ? L"" : encSchema + L".") + r.name;
        auto found = index.find(key);
        if (found != index.end()) {
            // Listed twice under the same kind, schema and name: the object is left out.
            if (TSCSDBTreeItem* old = found->second) {
                TSCSDBTreeItem* folder = old->ParentItem();
                Keep(folder->Detach(old));
                // The entry stays in the index as null, so a third listing of the same object is
                // left out too instead of being added anew.
                found->second = nullptr;
            }
            continue;
        }
        TSCSDBTreeItem* folder = nullptr;
        for (int i = 0; i < db.Count(); ++i)
            if (db.Child(i)->FNodeType == nt_Type && db.Child(i)->obj_type == t) folder = db.Child(i);
        if (!folder) {
            folder = db.AddItem();
            folder->name = SCSObjectTypeName(t);
            folder->obj_type = t;
            folder->FNodeType = nt_Type;
            // Has to come before the objects are added, since GetSchemaItems gives null until then
            // and they would be in no schema list.
            folder->EnableSchemas();
            // The folder is filled right here, so a later Expand has nothing to fetch for it.
            folder->is_expanded = true;
        }
        TSCSDBTreeItem* o = folder->AddItem();
        o->is_expanded = true;
        o->short_name = EncodeFileName(r.name);
        o->name = schema.empty() ? o->short_name : encSchema + L"." + o->short_name;
        o->obj_type = t;
        o->FNodeType = nt_Object;
        // Comes after the names and the kind, which it reads to find the schema.
        SetSystemFlag(*o, kind);
        o->lc_status = olc_miss;
        // An mdate of 0 means that no change date is known, and the creation date is used.
        o->lm_date = r.mdate != 0 ? r.mdate : r.cdate;
        if (!schema.empty())
            if (auto* list = folder->GetSchemaItems(encSchema)) list->push_back(o);
        index[key] = o;
    }
}

void TDBItemList::Add(TSCSDBTreeItem* item, bool owned) {
    FList.push_back(item);
    // An owned item is freed with the list, any other is just pointed at. The same item must not
    // be added as owned twice, or it would be freed twice.
    if (owned) FOwnList.emplace_back(item);
}

TSCSDBTreeItem* TDBItemList::Extract(int index) {
    // index must be within the list; it is not checked.
    TSCSDBTreeItem* it = FList[size_t(index)];
    FList.erase(FList.begin() + index);
    for (auto& o : FOwnList)
        if (o.get() == it) {
            // release hands the item over without freeing it, so the caller now owns what the list
            // owned. An item that was not owned still belongs to its former owner.
            o.release();
            break;
        }
    FOwnList.erase(std::remove(FOwnList.begin(), FOwnList.end(), nullptr), FOwnList.end());
    return it;
}

int TDBItemList::IndexOf(const TSCSDBTreeItem* item) const {
    auto it = std::find(FList.begin(), FList.end(), item);
    return it == FList.end() ? -1 : int(it - FList.begin());
}

void TDBItemList::Clear() {
    FList.clear();
    FOwnList.clear();
}

// ---- the repository side ----------------------------------------------------------------

std::wstring TSCSRepTreeItem::Caption() const {
    if (is_file && is_db_object) {
        // Just the last extension goes: "dbo.Orders.sql" shows as "dbo.Orders". Folders and files
        // that are no database objects keep their full name.
        const size_t dot = name.rfind(L'.');
        return dot == std::wstring::npos ? name : name.substr(0, dot);
    }
    return name;
}

bool TSCSRepTreeItem::IsInProject() const { return is_prj_root || (FParent && ParentItem()->IsInProject()); }

TSCSRepTreeItem* TSCSRepTreeItem::AddItem(const std::wstring& childName, bool isFile) {
    auto c = std::make_unique<TSCSRepTreeItem>(FOwner);
    c->name = childName;
    c->is_file = isFile;
    c->lc_status = olc_exists;
    c->rep_status = os_none;
    return static_cast<TSCSRepTreeItem*>(AddChild(std::move(c)));
}

int TSCSRepTreeItem::ProjectLevel(std::wstring* rootRel) const {
    // Counts the steps up to the project root: 0 for the root itself, 1 for a database folder, 2
    // for a type folder. When a level is found, rootRel is left untouched.
    int level = 0;
    for (const TSCSRepTreeItem* p = this; p; p = p->ParentItem()) {
        if (p->is_prj_root) return level;
        ++level;
    }
    // The project root is not above: it may lie below this item.
    if (rootRel) {
        // With the project at "trunk/db", the item "trunk" gets "db" and "branches" gets an empty
        // string. The test for the slash keeps "tru" from passing as a parent of "trunk".
        const std::wstring mine = Path();
        const std::wstring proj = ExcludeTrailingSlash(FOwner ? FOwner->projectPath : std::wstring());
        if (mine.empty())
            *rootRel = proj;
        else if (proj.size() > mine.size() && StartsWithText(proj, mine) && proj[mine.size()] == L'/')
            *rootRel = proj.substr(mine.size() + 1);
        else
            rootRel->clear();
    }
    return -1;
}

void TSCSRepTreeItem::Classify(TSCSRepTreeItem& c, int parentLevel) {
    // Runs on the parent, whose level and kind decide what the child can be: databases below the
    // project root, type folders below a database, object files below a type folder. Outside the
    // project the level is -1 and the child stays ot_none.
    c.obj_type = ot_none;
    c.is_db_object = false;
    if (parentLevel == 0) {
        if (!c.is_file) {
            c.obj_type = ot_db;
            c.is_db_object = true;
        }
    } else if (parentLevel == 1) {
        if (!c.is_file && obj_type == ot_db) {
            c.obj_type = SCSObjectTypeByName(c.name);
            c.is_db_object = c.obj_type != ot_none;
            if (c.is_db_object) c.EnableSchemas();
        }
    } else if (parentLevel == 2) {
        if (c.is_file && IsObjectKind(obj_type)) {
            const size_t dot = c.name.rfind(L'.');
            const std::wstring ext = dot == std::wstring::npos ? std::wstring() : c.name.substr(dot + 1);
            if (ext == L"sql" || ext == L"ddl") {
                c.obj_type = obj_type;
                c.is_db_object = true;
                // Two different dots mean that a schema stands in front: "dbo.Orders.sql" goes to
                // the list of "dbo", while "Orders.sql" has one dot and goes to none.
                const size_t first = c.name.find(L'.');
                if (first != dot)
                    if (auto* list = GetSchemaItems(c.name.substr(0, first))) list->push_back(&c);
            }
        }
    }
}

TSCSRepTreeItem* TSCSRepTreeItem::AddItemRecursive(const std::wstring& itPath, bool isFile) {
    std::wstring rootRel;
    const int level = ProjectLevel(&rootRel);
    const size_t slash = itPath.find(L'/');
    const std::wstring first = itPath.substr(0, slash);
    TSCSRepTreeItem* c = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (Child(i)->name == first) c = Child(i);
    const bool last = slash == std::wstring::npos || slash + 1 == itPath.size();
    // An item listed again is reset in place, so pointers to it, its children and its kind remain
    // while the old state goes.
    if (c && last) {
        c->is_locked = false;
        c->author.clear();
        c->date = 0;
        c->locker.clear();
        c->revision = 0;
        c->size = 0;
        c->rep_status = os_none;
        c->lc_status = olc_miss;
        c->lc_path.clear();
        c->lc_date = 0;
        return c;
    }
    if (!c) {
        // Parts before the last one are folders by nature, whatever isFile says about the end of
        // the path.
        c = AddItem(first, last ? isFile : false);
        if (!rootRel.empty()) {
            const size_t rs = rootRel.find(L'/');
            // The project root is the item that completes the project path. For "trunk/db", adding
            // "trunk" still leaves a slash in rootRel, while adding "db" below it matches. The
            // flag must be set before the recursion, which counts levels from it.
            if (rs == std::wstring::npos && EqualIdentText(c->name, rootRel)) c->is_prj_root = true;
        }
        Classify(*c, level);
    }
    if (last) return c;
    return c->AddItemRecursive(itPath.substr(slash + 1), isFile);
}

TSCSRepTreeItem* TSCSRepTreeItem::AddItemRecursive(const TSCSEngineItem& item) {
    TSCSRepTreeItem* c = AddItemRecursive(item.path, item.is_file);
    // The engine's values go over the blank state that the path walk has just created or restored.
    c->author = item.author;
    c->revision = item.revision;
    c->date = item.date;
    c->is_locked = item.is_locked;
    c->size = item.size;
    return c;
}

PScsEvent TSCSRepTreeItem::LoadEvent() {
    std::lock_guard<std::mutex> g(FEvtLock);
    // Created on first request, and shared so that a waiter can hold the event even if the item
    // goes away.
    if (!FLoadEvt) FLoadEvt = std::make_shared<TScsEvent>();
    return FLoadEvt;
}

bool TSCSRepTreeItem::HasLoadEvent() {
    std::lock_guard<std::mutex> g(FEvtLock);
    return FLoadEvt != nullptr;
}

void TSCSRepTreeItem::Expand(bool, ISCSEngineEvents* cb) {
    // The empty deleter lends cb to the task without passing ownership, so cb must live until the
    // load is done. The recursive flag is not used: one folder is loaded per call.
    if (cb)
        ExpandWith(PSCSEngineEvents(cb, [](ISCSEngineEvents*) {}));
    else
        ExpandWith(std::make_shared<TSCSEngineEvents>(nullptr, true));
}

void TSCSRepTreeItem::ExpandWith(PSCSEngineEvents sink) {
    if (is_file || LoadState.load() != lsNotLoaded) return;
    TSCSProject* prj = SCSProject.load();
    if (!prj) return;
    // A folder that is new in the workspace has no repository listing to fetch, so it counts as
    // loaded at once and is filled from the local folder.
    if (lc_status == olc_new) {
        LoadState.store(lsLoaded);
        prj->SyncFolders(prj->RepToLocalPath(Path()), this, nullptr, true, false);
        prj->NotifyItemLoaded(this, sink->GetSync());
        return;
    }
    TSCSLoadState expect = lsNotLoaded;
    // Several threads may pass the first test, but one alone makes this exchange and starts the
    // task.
    if (!LoadState.compare_exchange_strong(expect, lsLoading)) return;
    // Makes the event exist before the task starts, so the task and whoever waits for it share
    // one.
    LoadEvent();
    StartTask<TSCSTask_RepoItemExpand>(Path(), sink);
}

TSCSRepObjectManager::~TSCSRepObjectManager() {
    // Waits until other threads have finished reading, so the tree is not freed under them.
    BeginWrite();
    FRoot.reset();
    ++FInitCnt;
    {
        std::lock_guard<std::mutex> g(FKeptLock);
        FKept.clear();
    }
    EndWrite();
}

void TSCSRepObjectManager::Init(bool sync) {
    {
        TRepWriteLock w(*this);
        // Frees the former tree, and the kept items follow below; pointers into either are dead
        // afterwards. The higher FInitCnt lets a count noted earlier show that the tree was
        // replaced.
        FRoot = std::make_unique<TSCSRepTreeItem>(this);
        FRoot->is_prj_root = projectPath.empty();
        FRoot->lc_status = olc_exists;
        ++FInitCnt;
        std::lock_guard<std::mutex> g(FKeptLock);
        FKept.clear();
    }
    // Started after the block has released the write lock, so the load does not begin with the
    // tree still locked for writing.
    FRoot->ExpandWith(std::make_shared<TSCSEngineEvents>(nullptr, sync));
}

void TSCSRepObjectManager::Lock() {
    // Counted before the wait, so FLockCnt includes threads still waiting here; TryLock counts
    // after it has succeeded.
    FLockCnt.fetch_add(1);
    BeginRead();
}

bool TSCSRepObjectManager::TryLock() {
    if (!TryBeginRead()) return false;
    FLockCnt.fetch_add(1);
    return true;
}

void TSCSRepObjectManager::Unlock() {
    EndRead();
    FLockCnt.fetch_sub(1);
}

TSCSRepTreeItem* TSCSRepObjectManager::FindItemByPath(const std::wstring& path, TSCSRepTreeItem* par) {
    TRepReadLock g(*this);
    TSCSRepTreeItem* p = par ? par : FRoot.get();
    if (!p) return nullptr;
    // The read lock ends with this call. A caller that goes on using the item needs a read lock of
    // its own around it, which works because reads nest. Folders not yet loaded are not loaded
    // here.
    return static_cast<TSCSRepTreeItem*>(p->FindByPath(path, false, nullptr));
}

void TSCSRepObjectManager::Keep(std::unique_ptr<TSCSTreeItem> item) {
    if (!item) return;
    std::lock_guard<std::mutex> g(FKeptLock);
    // Kept until Init builds a new tree or the manager goes, both of which clear the list under
    // the write lock.
    FKept.push_back(std::move(item));
}

// ---- temporary files --------------------------------------------------------------------

std::wstring TTempFileManager::TempPath() {
    std::lock_guard<std::mutex> g(FLock);
    // The folder is worked out once and remembered. After a failure FPath is still empty, so the
    // next call tries again.
    if (!FPath.empty()) return FPath;
    std::error_code ec;
    std::wstring base;
#ifdef _WIN32
    base = std::filesystem::temp_directory_path(ec).wstring();
#else
    base = DecodeUtf8(std::filesystem::temp_directory_path(ec).string());
#endif
    // The user's own folder takes over when the system gives no temporary folder or that folder
    // can not be made.
    if (ec || base.empty() || (!IsDir(base) && !ForceDirs(base))) base = GetUserVerDir();
    const std::wstring dir = IncludeTrailingDelim(base) + FSub;
    if (!IsDir(dir) && !ForceDirs(dir)) {
        ScsUi().Error(L"Can not create directory: " + dir);
        return L"";
    }
    const std::wstring shortForm = ScsPlatform().shortPath(dir);
    FPath = ExcludeTrailingSlash(shortForm.empty() ? dir : shortForm);
    return FPath;
}

std::wstring TTempFileManager::GetTempFilePath(const std::wstring& postfix) {
    // Just builds a name and creates no file; the same postfix gives the same path again.
    return TempPath() + kPathDelim + Prefix + postfix;
}

bool TTempFileManager::CleanTempPath() { return DeleteFilesByPrefix(TempPath(), Prefix); }

bool TTempFileManager::DestroyTempFolder() {
    // Asked for before the lock is taken, because TempPath locks FLock itself and the mutex is not
    // recursive.
    const std::wstring p = TempPath();
    const bool ok = !p.empty() && DeleteTree(p);
    std::lock_guard<std::mutex> g(FLock);
    // Forgotten even if the delete failed, so the next TempPath call checks the folder and makes
    // it again if needed.
    FPath.clear();
    return ok;
}

TTempFileManager& SCSTempFileManager() {
    // Built on the first call, which C++ lets just one thread do, and shared by all callers after
    // that.
    static TTempFileManager m(L"scs_qv");
    return m;
}

bool DeleteFilesByPrefix(const std::wstring& folder, const std::wstring& prefix) {
    if (!IsDir(folder)) {
        ScsUi().Error(L"Cant access directory: " + folder);
        return false;
    }
    // Subfolders are left alone, and an empty prefix takes every file. The result tells whether
    // the folder was there, not whether each file went.
    for (const TDirEntry& e : ListDir(folder))
        if (!e.isDir && (prefix.empty() || PosText(e.name, prefix, 1) > 0)) DeleteFileForce(e.path);
    return true;
}

} // namespace qv
