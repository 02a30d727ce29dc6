#include "aids/coderepo/CodeRepo.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "aids/coderepo/RepoShards.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/AssistCache.h"
#include "assist/cache/CachePrefs.h"
#include "assist/cache/CacheRows.h"
#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/FsPath.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

const char* const kCodeRepoCreateSql =
    "CREATE VIRTUAL TABLE QV_CODE_DUMP USING FTS4(OBJNAME TEXT, OBJTIME TEXT, OBJCODE TEXT, "
    "tokenize=unicode61 \"tokenchars=_\")";

namespace {

std::unique_ptr<TSQLiteDatabase> gRepo;
std::atomic<int> gFillingRepo{0}; // refreshes writing through gRepo now
std::string gRepoFile;
std::wstring gRepoEngine;

void Say(bool show, const wchar_t* text) {
    if (show) ShowError(text, false);
}

} // namespace

std::wstring CodeRepoObjectKey(TDbType dbType, const std::wstring& srv, const std::wstring& db, const std::wstring& sch,
                               TObjType objType, const std::wstring& name) {
    // Appended in place, the numbers through to_chars (std::to_wstring formats through
    // swprintf): a refresh makes the key of every object it reads.
    std::wstring key;
    key.reserve(srv.size() + db.size() + sch.size() + name.size() + 20);
    char num[12];
    key.append(num, std::to_chars(num, num + sizeof num, int(dbType)).ptr);
    key.append(L".\"").append(srv).append(L"\".\"").append(db).append(L"\".\"").append(sch).append(L"\".");
    key.append(num, std::to_chars(num, num + sizeof num, int(objType)).ptr);
    return key.append(L".\"").append(name).append(L"\"");
}

std::wstring CodeRepoTimeText(double dateTime) {
    if (dateTime == 0) return std::wstring();
    return FormatDateTimeText(dateTime, L"yyyyMMdd HHmmss");
}

namespace {

// A refresh writes its pages to the write-ahead log only (wal_autocheckpoint=0); copying them
// back into the file and syncing it took a fifth of a full refresh of 100,000 objects, and
// nobody needs to wait for it: searches and writes read the log meanwhile, and a writer's own
// checkpoint finds this one busy and leaves the copy to it. So the copy runs on a thread of its
// own, with a connection of its own, and whatever closes the repository waits for it first.
class TLogCopy {
public:
    TLogCopy() = default;
    TLogCopy(const TLogCopy&) = delete;
    TLogCopy& operator=(const TLogCopy&) = delete;
    ~TLogCopy() { Wait(); }
    void Start(const std::string& file) {
        Wait();
        thread_ = std::thread([file] {
            GuardBoundary([] { return std::wstring(L"CodeRepo: copying the log back"); },
                          [&] {
                              try {
                                  TSQLiteDatabase db(file);
                                  db.GetTable("PRAGMA wal_checkpoint(PASSIVE)");
                              } catch (const ESQLiteException& e) {
                                  // The log stays; the next writer's checkpoint copies it.
                                  TraceTitled(L"CodeRepo", ExceptionText(e));
                              }
                          });
        });
    }
    void Wait() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};
// After gRepo: destroyed before it, so the copy has ended when the connection closes.
TLogCopy gLogCopy;

} // namespace

void WaitForRepoLogCopy() { gLogCopy.Wait(); }

TSQLiteDatabase* CodeRepository() { return gRepo.get(); }
bool CodeRepositoryFilling() { return gFillingRepo > 0; }
const std::string& CodeRepositoryFile() { return gRepoFile; }

namespace {

// The key table: one row per object key, DOCID its row of the full-text table. The name and
// time live here too, so that a search answers them without reading the code's row and a
// refresh reads what it holds without reading every code.
constexpr const char* kKeyTableSql =
    "CREATE TABLE QV_CODE_KEYS(DOCID INTEGER PRIMARY KEY, OBJNAME TEXT NOT NULL UNIQUE COLLATE NOCASE, OBJTIME TEXT)";

bool KeyTableHasTimes(TSQLiteDatabase& db) {
    return db.GetTableValue("SELECT count(*) FROM pragma_table_info('QV_CODE_KEYS') WHERE name = 'OBJTIME'") > 0;
}

} // namespace

void PrepareKeyTable(TSQLiteDatabase& db) {
    if (db.TableExists("QV_CODE_KEYS") && KeyTableHasTimes(db)) return;
    db.Lock();
    try {
        db.ExecSQL("BEGIN IMMEDIATE");
        // Another process may have made it meanwhile.
        if (!db.TableExists("QV_CODE_KEYS")) {
            db.ExecSQL(kKeyTableSql);
            // A file written before the key table: its rows get their keys (the first row of a
            // key that was stored twice keeps it).
            db.ExecSQL(
                "INSERT OR IGNORE INTO QV_CODE_KEYS(DOCID, OBJNAME, OBJTIME) SELECT DOCID, OBJNAME, OBJTIME "
                "FROM QV_CODE_DUMP ORDER BY DOCID");
        } else if (!KeyTableHasTimes(db)) {
            // A key table of names and rows only: rebuilt with the times of the rows its keys
            // point to, every key keeping its row.
            db.ExecSQL("ALTER TABLE QV_CODE_KEYS RENAME TO QV_CODE_KEYS_OLD");
            db.ExecSQL(kKeyTableSql);
            db.ExecSQL(
                "INSERT OR IGNORE INTO QV_CODE_KEYS(DOCID, OBJNAME, OBJTIME) SELECT k.DOCID, k.OBJNAME, "
                "QV_CODE_DUMP.OBJTIME FROM QV_CODE_KEYS_OLD k JOIN QV_CODE_DUMP ON QV_CODE_DUMP.DOCID = k.DOCID");
            db.ExecSQL("DROP TABLE QV_CODE_KEYS_OLD");
        }
        db.ExecSQL("COMMIT");
    } catch (...) {
        try {
            db.ExecSQL("ROLLBACK");
        } catch (const ESQLiteException&) {
            // seam-check: allow empty-catch — nothing is left to roll back.
        }
        db.Unlock();
        throw;
    }
    db.Unlock();
}

bool OpenCodeRepository(bool showErrors) {
    return OpenCodeRepositoryAt(GetDataDir() + DecodeUtf8(kCodeRepoEngineName),
                                GetCodeRepoDir() + DecodeUtf8(kCodeRepoFileName), showErrors);
}

bool OpenCodeRepositoryAt(const std::wstring& engine, const std::wstring& file, bool showErrors) {
    if (!gRepo) {
        switch (LoadSqliteLibrary(engine)) {
            case 1:
                Say(showErrors, L"SQLite3.DLL not found.");
                return false;
            case 2:
                Say(showErrors, L"Incompatible version of SQLite3.DLL.");
                return false;
            default:
                break;
        }
        std::error_code ec;
        const auto path = FsPath(file);
        const bool isNew = !std::filesystem::exists(path, ec);
        if (path.has_parent_path()) RestrictToUser(path.parent_path().wstring(), true);
        try {
            gRepo = std::make_unique<TSQLiteDatabase>(EncodeUtf8(file));
        } catch (const ESQLiteException& e) {
            TraceTitled(L"CodeRepo", ExceptionText(e));
            Say(showErrors, L"Cannot create qvCodeRepo.db database.");
            return false;
        }
        if (isNew) RestrictToUser(path.wstring(), false);
        // A refresh in another process holds the file for one object at a time: wait for it.
        gRepo->SetTimeout(10000);
        // Write-ahead logging: a refresh's commits do not wait for the disk, and searches read
        // while it writes.
        try {
            // Pages of 8 KiB for a new file (before its first table fixes the size): the
            // full-text index's segments are long blobs, written and merged in fewer, larger
            // pages, and every page goes through the log twice (commit, then checkpoint). A
            // search reads one page per hit for its name and time, so larger pages would cost
            // the searches what they save the refresh.
            if (isNew) gRepo->GetTable("PRAGMA page_size=8192");
            gRepo->GetTable("PRAGMA journal_mode=WAL");
            // Commits append to the log without waiting for the disk; the log is synced at
            // each checkpoint. A power cut can lose the last commits but never corrupts the
            // file, and the next refresh writes what was lost again (it compares times).
            gRepo->GetTable("PRAGMA synchronous=NORMAL");
            // A refresh's log is copied back at its end; the file then shrinks back to 4 MB.
            gRepo->GetTable("PRAGMA journal_size_limit=4194304");
        } catch (const ESQLiteException& e) {
            TraceTitled(L"CodeRepo", ExceptionText(e));
        }
        gRepoFile = EncodeUtf8(file);
        gRepoEngine = engine;
    }
    try {
        if (!gRepo->TableExists("QV_CODE_DUMP")) gRepo->ExecSQL(kCodeRepoCreateSql);
        PrepareKeyTable(*gRepo);
        return true;
    } catch (const ESQLiteException& e) {
        TraceTitled(L"CodeRepo", ExceptionText(e));
        Say(showErrors, L"Cannot create virtual table QV_CODE_DUMP.");
        return false;
    }
}

void CloseCodeRepository() {
    WaitForRepoLogCopy();
    gRepo.reset();
    gRepoFile.clear();
}

namespace {
std::map<int, std::function<void()>> gResetHooks;
int gNextResetHook = 0;
} // namespace

int AddRepoResetHook(std::function<void()> hook) {
    gResetHooks.emplace(++gNextResetHook, std::move(hook));
    return gNextResetHook;
}

void RemoveRepoResetHook(int id) { gResetHooks.erase(id); }

bool ResetCodeRepository() {
    // A refresh of this process is still writing through the connection (its progress turned
    // the message loop that asked): closing it would pull the connection from under it.
    if (gFillingRepo > 0) {
        ShowError(kRepoAlreadyUpdating, false);
        return true;
    }
    // A hook may free its owner, which removes its own hook: walk a copy.
    const auto hooks = gResetHooks;
    for (const auto& [id, hook] : hooks)
        if (gResetHooks.count(id)) hook();
    const std::string file = gRepoFile;
    const std::wstring engine = gRepoEngine;
    CloseCodeRepository();
    if (file.empty()) return OpenCodeRepository(true);
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(FsPath(DecodeUtf8(file + suffix)), ec);
    // The indexing threads' files, should a refresh have ended without removing them.
    for (int k = 0; k < kMaxRepoShards; ++k)
        std::filesystem::remove(FsPath(DecodeUtf8(file + "-part" + std::to_string(k))), ec);
    const bool kept = std::filesystem::exists(FsPath(DecodeUtf8(file)), ec);
    if (!OpenCodeRepositoryAt(engine, DecodeUtf8(file), true)) return false;
    if (kept) {
        TraceTitled(L"CodeRepo", L"reset: the file is in use elsewhere; its rows are deleted instead");
        TSQLiteDatabase& db = *CodeRepository();
        db.Lock();
        try {
            db.ExecSQL("DELETE FROM QV_CODE_DUMP");
            db.ExecSQL("DELETE FROM QV_CODE_KEYS");
        } catch (const ESQLiteException& e) {
            db.Unlock();
            ShowError(L"Cannot reset qvCodeRepo.db: " + ExceptionText(e), false);
            return false;
        }
        db.Unlock();
    }
    return true;
}

#ifndef _WIN32
bool RestrictToUser(const std::wstring& path, bool isDir) {
    std::error_code ec;
    using std::filesystem::perms;
    std::filesystem::permissions(std::filesystem::path(path),
                                 isDir ? perms::owner_all : perms::owner_read | perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return !ec;
}
#endif

// ---- Refreshing ----------------------------------------------------------------------------

namespace {

// A key as identifiers compare (IdentUpper, code unit by code unit): equal folds are equal keys.
std::wstring FoldedKey(std::wstring key) {
    for (wchar_t& c : key) c = IdentUpper(c);
    return key;
}

bool Keeps(TObjType t) { return t == otProc || t == otFunc || t == otTblFunc || t == otTrigger; }

// Round half to even, as the progress percentages are.
int RoundEven(double v) { return int(std::nearbyint(v)); }

} // namespace

namespace {

// One object's statements inside an open transaction; counts into indexed and updated.
void WriteOne(TSQLiteDatabase& db, const TRepoWrite& w, int& indexed, int& updated) {
    int64_t docId = 0;
    if (!db.FindInteger("SELECT DOCID FROM QV_CODE_KEYS WHERE OBJNAME = ?", {w.key}, docId)) {
        db.ExecSQL("INSERT INTO QV_CODE_DUMP(OBJTIME, OBJCODE, OBJNAME) VALUES(?, ?, ?)", {w.time, w.code, w.key});
        db.ExecSQL("INSERT INTO QV_CODE_KEYS(DOCID, OBJNAME, OBJTIME) VALUES(?, ?, ?)",
                   {std::to_string(db.GetLastInsertRowID()), w.key, w.time});
        ++indexed;
        ++updated;
        return;
    }
    const std::string docText = std::to_string(docId);
    // Without a change time only a changed code is written.
    if (!w.time.empty() || db.GetTableString("SELECT OBJCODE FROM QV_CODE_DUMP WHERE DOCID = ?", {docText}) != w.code) {
        db.ExecSQL("UPDATE QV_CODE_DUMP SET OBJTIME=?, OBJCODE=? WHERE DOCID = ?", {w.time, w.code, docText});
        db.ExecSQL("UPDATE QV_CODE_KEYS SET OBJTIME=? WHERE DOCID = ?", {w.time, docText});
        ++updated;
    }
    if (w.isNew) ++indexed; // another process added it meanwhile
}

// The objects in one transaction; false (and nothing written) when a statement failed.
bool WriteBatch(TSQLiteDatabase& db, const TRepoWrite* items, size_t n, int& indexed, int& updated,
                std::string& error) {
    int bi = 0, bu = 0;
    try {
        db.ExecSQL("BEGIN IMMEDIATE");
    } catch (const ESQLiteException& e) {
        error = e.what();
        return false;
    }
    try {
        for (size_t i = 0; i < n; ++i) WriteOne(db, items[i], bi, bu);
        db.ExecSQL("COMMIT");
    } catch (const ESQLiteException& e) {
        error = e.what();
        try {
            db.ExecSQL("ROLLBACK");
        } catch (const ESQLiteException&) {
            // seam-check: allow empty-catch — nothing is left to roll back.
        }
        return false;
    }
    indexed += bi;
    updated += bu;
    return true;
}

// The full-text index keeps every batch's terms as segments in levels of up to 16, merged
// into one of the next level when a level is full. A refresh that wrote many objects leaves
// the levels full of large segments, and the next single write would cascade through them (a
// tenth of a second for 100,000 objects); merged into one segment here, the writes after it
// merge only their own small segments.
constexpr int kMergeAfterWrites = 1000;

bool InWalMode(TSQLiteDatabase& db) {
    try {
        return db.GetTableString("PRAGMA journal_mode") == "wal";
    } catch (const ESQLiteException& e) {
        TraceTitled(L"CodeRepo", ExceptionText(e));
        return false;
    }
}

void MergeIndexSegments(TSQLiteDatabase& db) {
    db.Lock();
    try {
        db.ExecSQL("BEGIN IMMEDIATE");
        db.ExecSQL("INSERT INTO QV_CODE_DUMP(QV_CODE_DUMP) VALUES('optimize')");
        db.ExecSQL("COMMIT");
    } catch (const ESQLiteException& e) {
        // The index stays as it was: it answers the same, only a later write is slower.
        TraceTitled(L"CodeRepo", ExceptionText(e));
        try {
            db.ExecSQL("ROLLBACK");
        } catch (const ESQLiteException&) {
            // seam-check: allow empty-catch — nothing is left to roll back.
        }
    }
    db.Unlock();
}

// Threads for the new objects of a refresh, numbered after what the repository holds now;
// null (the refresh writes its batches itself) when they cannot start.
std::unique_ptr<TRepoShards> StartShards(TSQLiteDatabase& db, int threads) {
    const std::string& file = db.FileName();
    if (file.empty() || file == ":memory:") return nullptr;
    int64_t docBase = 0, blockBase = 0;
    db.Lock();
    try {
        db.FindInteger("SELECT coalesce(max(docid), 0) FROM QV_CODE_DUMP_content", {}, docBase);
        db.FindInteger("SELECT coalesce(max(blockid), 0) FROM QV_CODE_DUMP_segments", {}, blockBase);
    } catch (const ESQLiteException& e) {
        db.Unlock();
        TraceTitled(L"CodeRepo", ExceptionText(e));
        return nullptr;
    }
    db.Unlock();
    // The threads bind DOCIDs as 32-bit numbers, as every statement here binds its numbers.
    if (docBase >= INT32_MAX / 2) return nullptr;
    try {
        return std::make_unique<TRepoShards>(file, threads, docBase, blockBase);
    } catch (const std::system_error& e) {
        TraceTitled(L"CodeRepo", L"no indexing threads: " + ExceptionText(e));
        return nullptr;
    }
}

// The threads' objects and the changed ones, in one transaction. When the repository got rows
// from another writer meanwhile, the threads' DOCIDs may be taken: their objects are then
// written one by one, each key looked up as a batch does. Any failure writes nothing and
// counts every object as failed. True when the threads' segments were joined in.
bool JoinShards(TSQLiteDatabase& db, TRepoShards& shards, const std::vector<TRepoWrite>& changed, TRepoFillResult& r) {
    const int objects = shards.Count() + int(changed.size());
    std::string error;
    bool ok = shards.Finish(error), joined = false;
    if (ok && objects > 0) {
        db.Lock();
        bool begun = false;
        try {
            shards.Attach(db);
            db.ExecSQL("BEGIN IMMEDIATE");
            begun = true;
            int bi = 0, bu = 0;
            joined = shards.Join(db);
            if (joined) {
                bi = bu = shards.Count();
            } else {
                TraceTitled(L"CodeRepo",
                            L"the repository was written meanwhile: the new objects are written one by one");
                for (const TRepoWrite& w : shards.Objects()) WriteOne(db, w, bi, bu);
            }
            for (const TRepoWrite& w : changed) WriteOne(db, w, bi, bu);
            db.ExecSQL("COMMIT");
            r.indexed += bi;
            r.updated += bu;
        } catch (const ESQLiteException& e) {
            ok = false;
            error = e.what();
            if (begun) {
                try {
                    db.ExecSQL("ROLLBACK");
                } catch (const ESQLiteException&) {
                    // seam-check: allow empty-catch — nothing is left to roll back.
                }
            }
        }
        shards.Detach(db);
        db.Unlock();
    }
    if (!ok) {
        r.failed += objects;
        TraceTitled(L"CodeRepo", DecodeUtf8(error));
    }
    return ok && joined;
}

} // namespace

int StoreRepoObjects(TSQLiteDatabase& db, const std::vector<TRepoWrite>& items, TRepoFillResult& r) {
    if (items.empty()) return 0;
    db.Lock();
    std::string error;
    int stored = 0;
    if (WriteBatch(db, items.data(), items.size(), r.indexed, r.updated, error)) {
        stored = int(items.size());
    } else if (items.size() == 1) {
        ++r.failed;
        TraceTitled(L"CodeRepo", DecodeUtf8(error));
    } else {
        // One object a transaction, so only those whose statements fail are lost. (A savepoint
        // an object inside the batch would flush the full-text index's pending terms each time.)
        for (const TRepoWrite& w : items) {
            if (WriteBatch(db, &w, 1, r.indexed, r.updated, error)) {
                ++stored;
            } else {
                ++r.failed;
                TraceTitled(L"CodeRepo", DecodeUtf8(error));
            }
        }
    }
    db.Unlock();
    return stored;
}

TRepoFillResult FillCodeRepository(TSQLiteDatabase& db, IRepoCatalogue& cat, const TRepoProgressProc& progress,
                                   const TRepoFillOptions& options) {
    // Counted while it runs on the repository's own connection, which a reset would close.
    struct TFilling {
        bool own;
        explicit TFilling(bool o) : own(o) { gFillingRepo += own; }
        ~TFilling() { gFillingRepo -= own; }
    } filling(&db == gRepo.get());
    TRepoFillResult r;
    bool cancelled = false;
    auto report = [&](const std::wstring* text, int percent) { return progress && progress(text, percent); };
    const std::wstring start = L"Starting code retrieval process...";
    report(&start, 0);

    // The keys and times held, read once: unchanged objects cost one lookup and no DDL.
    // Hashed by the folded key: a first fill looks up every key once, and a sorted map's
    // comparisons of keys that share their long server and schema prefix cost more.
    std::unordered_map<std::wstring, std::wstring> held;
    db.Lock();
    try {
        auto t = db.GetTable("SELECT OBJNAME, OBJTIME FROM QV_CODE_KEYS");
        for (; !t->EOF_(); t->Next())
            held[FoldedKey(DecodeUtf8(t->FieldAsString(0)))] = DecodeUtf8(t->FieldAsString(1));
    } catch (...) {
        db.Unlock();
        throw;
    }
    db.Unlock();
    report(nullptr, 10);
    r.indexed = int(held.size());

    const TDbType kind = cat.DbType();
    const std::wstring srv = cat.ServerName();
    // Objects are written in batches of one transaction, at most 16,384 objects or 500 ms of
    // collecting apart: one commit an object would cost more than the object itself (each
    // commit also writes the full-text index's pending terms as a new segment, which later
    // merges rewrite), and the mutex is held only while a batch is written, so searches
    // interleave.
    std::vector<TRepoWrite> pending;
    auto batchStart = std::chrono::steady_clock::now();
    auto flushIfDue = [&](bool now) {
        if (pending.empty()) return;
        if (pending.size() == 1) batchStart = std::chrono::steady_clock::now();
        if (!now && pending.size() < 16384 &&
            std::chrono::steady_clock::now() - batchStart < std::chrono::milliseconds(500))
            return;
        StoreRepoObjects(db, pending, r);
        pending.clear();
    };
    // The write-ahead log is copied back into the file once, after the refresh (TLogCopy), not
    // every 1,000 pages: the index's pages change in many batches and would be copied each time.
    const auto pragma = [&](const char* sql) {
        try {
            db.GetTable(sql);
        } catch (const ESQLiteException& e) {
            TraceTitled(L"CodeRepo", ExceptionText(e));
        }
    };
    pragma("PRAGMA wal_autocheckpoint=0");
    // A large page cache while the refresh writes: the key table and the index's segment
    // tables are read back between batches, and with the default 2 MB most pages were read
    // from the file again. Back to the default afterwards.
    pragma("PRAGMA cache_size=-65536");
    // New objects go to the indexing threads when there are many (decided once the catalogue
    // is counted), changed ones wait for the threads' join.
    std::unique_ptr<TRepoShards> shards;
    std::vector<TRepoWrite> changed;
    auto finish = [&] {
        // The threads' shares come merged, each into one segment (RepoShards.cpp).
        bool joined = false;
        if (shards) {
            joined = JoinShards(db, *shards, changed, r);
            shards.reset();
        }
        flushIfDue(true);
        if (!joined && !cancelled && r.updated >= kMergeAfterWrites) MergeIndexSegments(db);
        pragma("PRAGMA cache_size=-2000");
        pragma("PRAGMA wal_autocheckpoint=1000");
        if (r.updated > 0 && InWalMode(db)) gLogCopy.Start(db.FileName());
        std::wstring s = cancelled ? L"Update canceled. " : L"";
        if (r.updated > 0) s += CountNoun(r.updated, L"object") + L" have been updated; ";
        if (r.failed > 0) s += CountNoun(r.failed, L"object") + L" could not be stored; ";
        s += L"Context search located " + CountNoun(r.indexed, L"indexed object") + L" in FTS code repository.";
        r.summary = s;
        report(&r.summary, -1);
        r.completed = !cancelled;
    };
    if (!cat.Init()) {
        finish();
        return r;
    }
    const int initCnt = cat.InitCount();
    auto stopNow = [&](const std::wstring* text, int pc) {
        if (report(text, pc) || cat.InitCount() != initCnt) cancelled = true;
        return cancelled;
    };

    try {
        const std::vector<std::wstring> dbs = cat.Databases();
        std::vector<std::pair<std::wstring, std::vector<std::wstring>>> walk;
        for (const auto& d : dbs) {
            walk.emplace_back(d, cat.Schemas(d));
            for (const auto& s : walk.back().second) r.total += int(cat.ObjectCount(d, s));
        }
        const int threads = options.threads > 0 ? options.threads : RepoIndexThreads();
        if (threads > 1 && r.total - int(held.size()) >= options.parallelFrom) shards = StartShards(db, threads);
        for (const auto& [d, schemas] : walk) {
            for (const auto& s : schemas) {
                const std::wstring where = L"\"" + d + L"\".\"" + s + L"\"";
                const std::wstring text = L"Processing schema " + where;
                if (stopNow(&text, -1)) break;
                for (const TRepoObjectRow& row : cat.Objects(d, s)) {
                    ++r.processed;
                    if (!Keeps(row.type)) continue;
                    const std::wstring key = CodeRepoObjectKey(kind, srv, d, s, row.type, row.name);
                    const std::wstring time = CodeRepoTimeText(row.time);
                    std::wstring folded = FoldedKey(key);
                    auto it = held.find(folded);
                    const bool isNew = it == held.end();
                    if (!isNew && !time.empty() && it->second == time) continue;
                    const std::wstring say =
                        std::wstring(isNew ? L"Adding" : L"Updating") + L" object " + where + L".\"" + row.name + L"\"";
                    const int pc = r.total ? RoundEven(10 + 90.0 * r.processed / r.total) : 100;
                    if (stopNow(&say, pc)) break;
                    const std::wstring ddl = cat.ObjectDDL(d, s, row);
                    if (ddl.empty()) continue;
                    TRepoWrite w{EncodeUtf8(key), EncodeUtf8(time), EncodeUtf8(ddl), isNew};
                    if (isNew)
                        held.emplace(std::move(folded), time);
                    else
                        it->second = time;
                    if (shards && w.isNew) {
                        shards->Add(std::move(w));
                    } else if (shards) {
                        changed.push_back(std::move(w));
                    } else {
                        pending.push_back(std::move(w));
                        flushIfDue(false);
                    }
                }
                if (cancelled) break;
            }
            if (cancelled) break;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return r;
}

// ---- The catalogue of a completion manager ------------------------------------------------

namespace {

class TAssistRepoCatalogue final : public IRepoCatalogue {
public:
    explicit TAssistRepoCatalogue(TAssistManager& am) : am_(am) {}
    TDbType DbType() const override { return am_.pref ? am_.pref->dbType : dbOracle; }
    std::wstring ServerName() const override { return ad_.ctxSrv ? ad_.ctxSrv->name() : std::wstring(); }
    bool Init() override { return am_.InitAssistData(ad_); }
    int InitCount() const override { return am_.cache ? am_.cache->initCnt : 0; }

    std::vector<std::wstring> Databases() override {
        std::vector<std::wstring> out;
        for (PCacheObject o : Level(qtDatabases, nullptr, nullptr))
            if (!IsSystemObjectName(L"\"" + o->name() + L"\".x.x", DbType()) || o->name() == L"noDB")
                out.push_back(o->name());
        return out;
    }
    std::vector<std::wstring> Schemas(const std::wstring& db) override {
        std::vector<std::wstring> out;
        PCacheObject d = Find(qtDatabases, nullptr, nullptr, db);
        if (!d) return out;
        for (PCacheObject o : Level(qtSchemas, d, nullptr))
            if (o->OType() == otSchema && !IsSystemObjectName(L"\"" + db + L"\".\"" + o->name() + L"\".x", DbType()))
                out.push_back(o->name());
        return out;
    }
    size_t ObjectCount(const std::wstring& db, const std::wstring& sch) override { return Objs(db, sch).size(); }
    std::vector<TRepoObjectRow> Objects(const std::wstring& db, const std::wstring& sch) override {
        std::vector<TRepoObjectRow> out;
        TAssistData ad = ad_;
        if (!Reach(ad, db, sch)) return out;
        ad.qType = qtObjects;
        auto t = am_.GetObjectsData(ad);
        if (!t) return out;
        const TDbType k = DbType();
        const int timeCol = k == dbSqlServer || k == dbSybASE || k == dbSybASA ? 4 : 3;
        for (int row = 0; row < t->RowsCnt(); ++row) {
            TRepoObjectRow r;
            r.name = t->GetCell(0, row);
            r.type = t->ColsCnt() > 1 ? StrToOType(TrimStr(t->GetCell(1, row))) : otNone;
            if (t->ColsCnt() > timeCol) TextToDateTime(t->GetCell(timeCol, row), r.time);
            out.push_back(std::move(r));
        }
        return out;
    }
    std::wstring ObjectDDL(const std::wstring& db, const std::wstring& sch, const TRepoObjectRow& obj) override {
        TAssistData ad = ad_;
        if (!Reach(ad, db, sch)) return std::wstring();
        // Among objects of one name a routine is preferred (a trigger shares its function's
        // name on some servers).
        PCacheObject o = nullptr;
        for (PCacheObject c : Level(qtObjects, ad.pobj[1], ad.pobj[2]))
            if (EqualIdentText(c->name(), obj.name) && (!o || c->OType() == obj.type)) o = c;
        if (!o || IsSystemObjectName(L"\"" + db + L"\".\"" + sch + L"\".\"" + obj.name + L"\"", DbType()))
            return std::wstring();
        ad.pobj[3] = o;
        std::wstring err;
        std::wstring ddl = am_.GetObjectDDL(ad, &err, false, true, 0);
        if (ddl.empty() && !err.empty()) TraceTitled(L"CodeRepo", L"no code of " + obj.name + L": " + err);
        return ddl;
    }

private:
    std::vector<PCacheObject> Level(TQueryType qt, PCacheObject d, PCacheObject s) {
        TAssistData ad = ad_;
        ad.pobj[1] = d;
        ad.pobj[2] = s;
        ad.qType = qt;
        std::vector<PCacheObject> out;
        const int id = am_.CacheGetData(ad);
        if (id <= 1) return out;
        for (auto& o : am_.cache->obj[size_t(id)]) out.push_back(&o);
        return out;
    }
    PCacheObject Find(TQueryType qt, PCacheObject d, PCacheObject s, const std::wstring& name) {
        for (PCacheObject o : Level(qt, d, s))
            if (o->name() == name) return o;
        return nullptr;
    }
    bool Reach(TAssistData& ad, const std::wstring& db, const std::wstring& sch) {
        ad.pobj[1] = Find(qtDatabases, nullptr, nullptr, db);
        ad.pobj[2] = ad.pobj[1] ? Find(qtSchemas, ad.pobj[1], nullptr, sch) : nullptr;
        return ad.pobj[2] != nullptr;
    }
    std::vector<PCacheObject> Objs(const std::wstring& db, const std::wstring& sch) {
        TAssistData ad = ad_;
        return Reach(ad, db, sch) ? Level(qtObjects, ad.pobj[1], ad.pobj[2]) : std::vector<PCacheObject>{};
    }
    TAssistManager& am_;
    TAssistData ad_;
};

} // namespace

std::unique_ptr<IRepoCatalogue> AssistRepoCatalogue(TAssistManager& am) {
    return std::make_unique<TAssistRepoCatalogue>(am);
}

bool FillCodeRepository(TAssistManager& am, const TRepoProgressProc& progress) {
    if (!gRepo) return false;
    auto cat = AssistRepoCatalogue(am);
    return FillCodeRepository(*gRepo, *cat, progress).completed;
}

} // namespace qv
