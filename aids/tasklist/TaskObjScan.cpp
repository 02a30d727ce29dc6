// The database side of a scan pass and the catalogue it reads through a completion manager.
#include "aids/tasklist/TaskObjScan.h"

#include <cstdio>

#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/CacheRows.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {
// Serves both as the filter on catalogue rows and as the set of kinds looked up in the cache, so
// the two agree on what is scanned.
constexpr TObjSet kTaskKinds = ObjBit(otView) | ObjBit(otMView) | ObjBit(otProc) | ObjBit(otFunc) | ObjBit(otTblFunc);

std::wstring Quoted(const std::wstring& name) { return L"\"" + name + L"\""; }

bool StartsWithText(const std::wstring& s, const std::wstring& prefix) {
    return s.size() >= prefix.size() && EqualIdentText(std::wstring_view(s).substr(0, prefix.size()), prefix);
}
} // namespace

bool IsTaskObjectKind(TObjType t) { return (kTaskKinds & ObjBit(t)) != 0; }

// True when entry is path itself or lies below it, not the other way round: the entry
// "c"."db"."dbo" is under "c"."db" because a dot follows the common part.
bool IsUnderPath(const std::wstring& entry, const std::wstring& path) {
    return StartsWithText(entry, path) && (entry.size() == path.size() || entry[path.size()] == L'.');
}

// Writes the layout ParseTaskTime reads. On failure stamp is left untouched.
bool TaskTimeStamp(const std::wstring& cell, std::wstring& stamp) {
    double dt = 0;
    if (!TextToDateTime(TrimStr(cell), dt)) return false;
    stamp = FormatDateTimeText(dt, L"yyyyMMdd HHmmss");
    return true;
}

// The result is # and 16 hex digits, 17 characters, which fit the buffer with their terminator. It
// stands in the index where a modification time would, and is compared the same way.
std::wstring TaskCodeStamp(const std::wstring& ddl) {
    uint64_t h = 1469598103934665603ull; // FNV-1a over the UTF-16 units
    for (wchar_t c : ddl) {
        h ^= uint64_t(uint16_t(c));
        h *= 1099511628211ull;
    }
    wchar_t buf[20];
    std::swprintf(buf, 20, L"#%016llX", static_cast<unsigned long long>(h));
    return buf;
}

std::wstring TaskNowStamp() { return FormatDateTimeText(SysSeams().nowLocal(), L"yyyyMMdd HHmmss"); }

// Returns true only for a pass that went through the entries without a stop or an error. An error
// is noted and the next entry still scanned, but the pass then counts as aborted: an object not
// seen may belong to the entry that failed, so nothing may be deleted as vanished. A stop leaves
// the loop at once and adds no error text.
bool TTaskObjPass::Run() {
    idx_.ClearSeen();
    errors_.clear();
    for (auto& e : s_.entries) e.handled = false;
    bool aborted = false;
    for (size_t i = 0; i < s_.entries.size(); ++i) {
        if (Stopped()) {
            aborted = true;
            break;
        }
        try {
            ScanObjectEntry(i);
        } catch (const EAbort&) {
            aborted = true;
            break;
        } catch (const std::exception& e) {
            errors_.push_back(s_.entries[i].text + L": " + ExceptionText(e));
            aborted = true;
        } catch (...) {
            errors_.push_back(s_.entries[i].text + L": unknown error");
            aborted = true;
        }
    }
    // A stop may be asked for during the last entry without an exception reaching the loop; it
    // must still prevent the deletions below.
    if (!aborted && Stopped()) aborted = true;
    if (!aborted) {
        if (idx_.DeleteUnseen()) modified_ = true;
        RemoveStaleElements("objects", s_.knownObjects, dir_);
    }
    return !aborted;
}

// Tells whether path has to be visited: it is named by an entry, lies above one or lies below one.
// The levels are 1 connection, 2 database, 3 schema, 4 object, and exact_ keeps the level at which
// a path equalled an entry. With the entry "c"."db", level 1 matches as an ancestor, level 2 sets
// exact_ to 2, and the schemas and objects below then pass without a search. The result depends on
// that state, so the calls must follow the walk down the tree.
bool TTaskObjPass::MatchScanEntry(const std::wstring& path, int level) {
    // A new path at the same or a higher level ends the subtree that was named, so the next
    // database is judged by the entries again.
    if (exact_ >= level) exact_ = 0;
    if (exact_ > 0 && exact_ < level) return true; // an ancestor was named: all below it goes
    bool result = false;
    // The search begins at the current entry, since an earlier one of this connection would have
    // marked it handled. It goes on after a match that is not exact: with "c"."db"."dbo" before
    // "c"."db", stopping at the first would miss that the whole database is wanted.
    for (size_t i = cur_; i < s_.entries.size(); ++i) {
        const std::wstring& e = s_.entries[i].text;
        if (!IsUnderPath(e, path)) continue;
        result = true;
        if (e.size() == path.size()) {
            exact_ = level;
            break;
        }
    }
    return result;
}

// One visit of a connection serves its later entries too, which are marked handled so that Run
// passes over them. An entry that does not parse as a qualified name is left out without an error.
void TTaskObjPass::ScanObjectEntry(size_t entry) {
    if (s_.entries[entry].handled) return;
    TStringArr parts;
    if (ParseQualName(s_.entries[entry].text, parts) <= 0 || parts.empty()) return;
    const std::wstring connQ = Quoted(parts[0]);
    cur_ = entry;
    for (size_t i = entry + 1; i < s_.entries.size(); ++i)
        if (IsUnderPath(s_.entries[i].text, connQ)) s_.entries[i].handled = true;
    Notify(L"Scanning connection " + connQ);
    if (!conns_) throw ETaskStore("No saved connections can be reached in this process.");
    std::unique_ptr<ITaskCatalogue> cat = conns_(parts[0]);
    if (!cat) return; // not a saved connection (any more): its objects go as vanished
    cat->Init();
    const std::vector<TTaskCatName> dbs = cat->Databases();
    if (dbs.empty()) return;
    exact_ = 0;
    if (!MatchScanEntry(connQ, 1)) return;
    for (const TTaskCatName& d : dbs) {
        if (d.system && !s_.sysObjects) continue;
        // The shortened name is for the path alone; the catalogue is asked with the full d.name.
        // "noDB" becomes "Database", the part that TaskObjectDisplayPath leaves out of the shown
        // path.
        std::wstring dbName = d.name.substr(0, 132);
        if (EqualIdentText(dbName, L"noDB")) dbName = L"Database";
        const std::wstring dbQ = L"." + Quoted(dbName);
        if (!MatchScanEntry(connQ + dbQ, 2)) continue;
        for (const TTaskCatName& sc : cat->Schemas(d.name)) {
            if (sc.system && !s_.sysObjects) continue;
            const std::wstring schQ = L"." + Quoted(sc.name.substr(0, 132));
            if (!MatchScanEntry(connQ + dbQ + schQ, 3)) continue;
            if (Stopped()) throw EAbort();
            ScanSchema(*cat, d.name, sc.name, connQ + dbQ + schQ);
        }
    }
}

// An index line is the path, a tab and the stamp, with a tab and a status behind it when no code
// could be parsed. A row whose line still matches is only marked as present; otherwise the old
// line is deleted, the code fetched and parsed, and a new line added.
void TTaskObjPass::ScanSchema(ITaskCatalogue& cat, const std::wstring& db, const std::wstring& sch,
                              const std::wstring& schPath) {
    const std::vector<TTaskObjRow> rows = cat.Objects(db, sch);
    if (rows.empty()) return;
    Notify(L"Scanning schema " + schPath);
    for (const TTaskObjRow& row : rows) {
        if (Stopped()) throw EAbort();
        const TObjType kind = StrToOType(TrimStr(row.type));
        if (!IsTaskObjectKind(kind)) continue;
        const std::wstring path = schPath + L"." + Quoted(row.name);
        // A catalogue without a time for the object: its code decides whether it changed.
        const bool timeless = TrimStr(row.time).empty();
        std::wstring stamp;
        // The exception reaches Run, which records it and treats the pass as incomplete, so a time
        // that cannot be read does not lead to deletions.
        if (!timeless && !TaskTimeStamp(row.time, stamp))
            throw ETaskStore("The modification time \"" + XmlUtf8(row.time) + "\" of " + XmlUtf8(path) +
                             " is no date and time.");
        if (!MatchScanEntry(path, 4)) continue;
        TTaskObjCode code;
        // Without a time the code must be fetched before the comparison, because its hash is the
        // stamp. Objects with a time are fetched further down, and only when they are new, changed
        // or retried.
        if (timeless) {
            code = cat.ObjectCode(db, sch, row.name);
            if (!code.found && code.system && !s_.sysObjects) continue;
            stamp = TaskCodeStamp(code.ddl);
        }
        std::wstring line = path + L"\t" + stamp;
        int i = idx_.Find(path);
        if (i >= 0) {
            const std::wstring& stored = idx_[i].text;
            // A stored stamp of 20240101 120000 against a current 20240102 080000 breaks the
            // common prefix, so the line is dropped. i = -1 then sends the object down the path of
            // a new one.
            if (!StartsWithText(stored, line)) {
                idx_.Delete(i); // changed
                modified_ = true;
                i = -1;
            } else if (counter_ % 10 != 0 && stored.size() > line.size()) {
                idx_.Delete(i); // it carries a status: retried
                modified_ = true;
                i = -1;
            }
        }
        // Both marks are needed: seen keeps the index line from DeleteUnseen, and Confirm enters
        // the path in the known objects that RemoveStaleElements is given at the end of the pass.
        if (i >= 0) {
            idx_[i].seen = true;
            s_.knownObjects.Confirm(path);
            continue;
        }
        if (!timeless) code = cat.ObjectCode(db, sch, row.name);
        if (code.found) {
            if (code.ddl.empty()) {
                line += L"\tNO DDL";
            } else {
                Notify(L"Scanning object " + path);
                TTextSource src(code.ddl);
                ++parsed_;
                // A timeless object passes now_ as its time, because its hash stamp is no date and
                // ParseTaskTime would make 0 of it.
                if (ParseTaskSource(src, path, timeless ? now_ : stamp, int(kind), dir_, stopped_))
                    s_.knownObjects.Confirm(path);
            }
        } else {
            if (code.system && !s_.sysObjects) continue;
            line += L"\tNOT CACHED";
        }
        // Parsing may have been cut short by the stop. Without a line in the index the object
        // counts as new in the next pass and is parsed again.
        if (Stopped()) throw EAbort();
        idx_.Add(line, true);
        modified_ = true;
    }
}

// ---- The catalogue of a completion manager ------------------------------------------------

namespace {

// Holds the manager by reference, so the manager must outlive it. The methods work on copies of
// ad_, so that the level and query type set for one request do not leak into the next.
class TAssistTaskCatalogue final : public ITaskCatalogue {
public:
    explicit TAssistTaskCatalogue(TAssistManager& am) : am_(am) {}
    TDbType DbType() const override { return am_.pref ? am_.pref->dbType : dbOracle; }

    // Must run before the other methods, which start from the ad_ filled here. The cache is
    // cleared first so that the pass does not compare against lists loaded earlier.
    void Init() override {
        if (!am_.dbm || !am_.dbm->connected || !am_.cache)
            throw ETaskStore("The connection is not connected to its server.");
        am_.cache->Clear(true);
        if (!am_.InitAssistData(ad_)) throw ETaskStore("The connection's catalogue cannot be read.");
    }
    std::vector<TTaskCatName> Databases() override { return Names(Level(nullptr, nullptr), qtDatabases); }
    std::vector<TTaskCatName> Schemas(const std::wstring& db) override {
        PCacheObject d = Pick(Level(nullptr, nullptr), db);
        return d ? Names(Level(d, nullptr), qtSchemas) : std::vector<TTaskCatName>{};
    }
    std::vector<TTaskObjRow> Objects(const std::wstring& db, const std::wstring& sch) override {
        std::vector<TTaskObjRow> out;
        TAssistData ad = ad_;
        // An unknown database or schema, or a schema without objects, gives an empty list and no
        // error.
        if (!Reach(ad, db, sch) || Level(ad.pobj[1], ad.pobj[2]).empty()) return out;
        ad.qType = qtObjects;
        auto t = am_.GetObjectsData(ad);
        // The cache holds objects of the schema, so a missing list is a failure, not "none".
        if (!t)
            throw ETaskStore("The object list of \"" + XmlUtf8(db) + "\".\"" + XmlUtf8(sch) +
                             "\" cannot be read: " + XmlUtf8(am_.dbm ? am_.dbm->lastError : std::wstring()));
        const TDbType k = DbType();
        // The column of the modification time depends on the server type. A result too narrow for
        // it yields an empty cell, which ScanSchema treats as an object without a time.
        const int timeCol = k == dbSqlServer || k == dbSybASE || k == dbSybASA ? 4 : 3;
        for (int r = 0; r < t->RowsCnt(); ++r)
            out.push_back({t->GetCell(0, r), t->ColsCnt() > 1 ? t->GetCell(1, r) : std::wstring(),
                           t->ColsCnt() > timeCol ? t->GetCell(timeCol, r) : std::wstring()});
        return out;
    }
    TTaskObjCode ObjectCode(const std::wstring& db, const std::wstring& sch, const std::wstring& name) override {
        TTaskObjCode c;
        TAssistData ad = ad_;
        if (!Reach(ad, db, sch)) return c;
        // Called for its effect alone: it loads the schema's objects into the cache, where FindObj
        // looks next.
        Level(ad.pobj[1], ad.pobj[2]);
        PCacheObject o = am_.cache->FindObj(ad.pobj[2], name, kTaskKinds);
        if (o && !IsTaskObjectKind(o->OType())) o = nullptr;
        if (!o) {
            // With no cache object to ask, the name decides whether this is a system object, which
            // ScanSchema skips unless system objects are wanted.
            c.system = IsSystemObjectName(Quoted(db) + L"." + Quoted(sch) + L"." + Quoted(name), DbType());
            return c;
        }
        c.found = true;
        c.system = TAssistCache::IsSysObject(DbType(), o, ad.pobj[2]);
        ad.pobj[3] = o;
        std::wstring err;
        // The error text is not passed on; an empty result is what ScanSchema records as NO DDL.
        c.ddl = am_.GetObjectDDL(ad, &err, false, true, 0);
        return c;
    }

private:
    // The children of the level below d and s (both null: the databases), loaded on demand.
    std::vector<PCacheObject> Level(PCacheObject d, PCacheObject s) {
        // d and s choose the level: neither gives databases, d alone its schemas, both the
        // objects. The results are pointers into the cache, not copies, and an id of 1 or less
        // gives an empty list.
        TAssistData ad = ad_;
        ad.pobj[1] = d;
        ad.pobj[2] = s;
        ad.qType = !d ? qtDatabases : !s ? qtSchemas : qtObjects;
        std::vector<PCacheObject> out;
        const int id = am_.CacheGetData(ad);
        if (id > 1)
            for (auto& o : am_.cache->obj[size_t(id)]) out.push_back(&o);
        return out;
    }
    // The level below a database may hold other kinds, so for schemas the entries that are not
    // otSchema are left out.
    std::vector<TTaskCatName> Names(const std::vector<PCacheObject>& level, TQueryType qt) {
        std::vector<TTaskCatName> out;
        for (PCacheObject o : level)
            if (qt != qtSchemas || o->OType() == otSchema)
                out.push_back({o->name(), TAssistCache::IsSysObject(DbType(), o, nullptr)});
        return out;
    }
    static PCacheObject Pick(const std::vector<PCacheObject>& level, const std::wstring& name) {
        for (PCacheObject o : level)
            if (o->name() == name) return o;
        return nullptr;
    }
    // Fills in the database and schema for the caller's request, loading both levels on the way.
    // Names must match exactly, and the schema is not looked for when the database is not found.
    bool Reach(TAssistData& ad, const std::wstring& db, const std::wstring& sch) {
        ad.pobj[1] = Pick(Level(nullptr, nullptr), db);
        ad.pobj[2] = ad.pobj[1] ? Pick(Level(ad.pobj[1], nullptr), sch) : nullptr;
        return ad.pobj[2] != nullptr;
    }
    TAssistManager& am_;
    TAssistData ad_;
};

} // namespace

std::unique_ptr<ITaskCatalogue> AssistTaskCatalogue(TAssistManager& am) {
    return std::make_unique<TAssistTaskCatalogue>(am);
}

} // namespace qv
