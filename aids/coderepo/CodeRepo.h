// The code repository: one per-user FTS4 table of the code of every procedure, function, table
// function and trigger of the databases the user works with, opened on first need and filled
// from a connected database's catalogue. A row is found by its object key; a refresh adds the
// new objects, rewrites the changed ones and never deletes.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aids/coderepo/SQLiteTable3.h"
#include "foundation/Kinds.h"

namespace qv {

class TAssistManager;

// Identifiers are found as typed: the tokenizer keeps "_" inside words, so emp_dept is one
// word and a search for it finds exactly it (the porter tokenizer splits it into two).
extern const char* const kCodeRepoCreateSql;
constexpr const char* kCodeRepoFileName = "qvCodeRepo.db";
// The repository's SQLite build beside the engine: the 64-bit engine's has its own name, the
// 32-bit engine's is the installation's "sqlite3.dll".
constexpr const char* kCodeRepoEngineName = sizeof(void*) == 8 ? "sqlite3x64.dll" : "sqlite3.dll";

// "%d.\"%s\".\"%s\".\"%s\".%d.\"%s\"": kind, server, database, schema, object kind, name.
std::wstring CodeRepoObjectKey(TDbType dbType, const std::wstring& srv, const std::wstring& db, const std::wstring& sch,
                               TObjType objType, const std::wstring& name);
// "yyyyMMdd HHmmss"; empty for a time the catalogue does not know (0).
std::wstring CodeRepoTimeText(double dateTime);

// The repository connection of the process (window thread and refreshes); null while closed.
TSQLiteDatabase* CodeRepository();
// The repository file's UTF-8 path (the folder's file), empty while closed.
const std::string& CodeRepositoryFile();
// Opens the engine library and the file, creating the table when it is missing. The default
// places: the engine folder's library and the user's "CodeRepo" folder. Messages go to
// ShowError (logged, reported) only when showErrors; false means unavailable.
bool OpenCodeRepository(bool showErrors);
bool OpenCodeRepositoryAt(const std::wstring& engine, const std::wstring& file, bool showErrors);
void CloseCodeRepository(); // waits for the log copy first
// A refresh that wrote objects to a file in write-ahead logging leaves the copy of its log back
// into the file to a thread of its own; this waits until it has ended (at once when none runs).
// Window thread only, as the refreshes.
void WaitForRepoLogCopy();
// The key table beside the full-text table (OBJNAME unique, its DOCID), which FTS4 cannot
// index: made, and filled from the rows, when an older file lacks it.
void PrepareKeyTable(TSQLiteDatabase& db);
// Whoever holds a search thread (a pane, a bulb) registers what stops and frees it, and
// clears what it shows; a reset calls every hook first, because each thread holds a
// connection of its own to the file. Window thread only. Remove the hook before its owner goes.
int AddRepoResetHook(std::function<void()> hook);
void RemoveRepoResetHook(int id);
// Stops every registered search (the hooks), closes, deletes the file and opens a new one
// (errors shown). When another process still holds the file open (it cannot be deleted on
// Windows), the tables of the reopened file are emptied instead, so the reset still empties it.
// While a refresh of this process writes (a reset asked from the message loop its progress
// turns), nothing is reset: kRepoAlreadyUpdating is shown and the repository stays open (true).
bool ResetCodeRepository();
// True while a refresh of this process writes through the repository's connection.
bool CodeRepositoryFilling();
// Makes the file or folder readable and writable by the current user only; false (logged on
// Windows) when the system refused.
bool RestrictToUser(const std::wstring& path, bool isDir);

// One refresh of the repository at a time for the user: the context search pane's update and
// a command-line run (what a scheduled task starts) each hold it while they fill, and a request
// that cannot have it does not start. Across processes of the logon on Windows (a named mutex,
// win/RepoMutexWin.cpp); across threads elsewhere.
class TRepoUpdateLock {
public:
    TRepoUpdateLock(); // tries once, without waiting
    ~TRepoUpdateLock();
    TRepoUpdateLock(const TRepoUpdateLock&) = delete;
    TRepoUpdateLock& operator=(const TRepoUpdateLock&) = delete;
    bool Held() const { return held_; }

private:
    void* h_ = nullptr;
    bool held_ = false;
};
constexpr const wchar_t* kRepoAlreadyUpdating = L"FTS code repository is already being updated.";

// One object row of a schema's object list.
struct TRepoObjectRow {
    std::wstring name;
    TObjType type = otNone;
    double time = 0; // 0: the catalogue keeps no modification time
};
// What a refresh reads of one connection: the catalogue cache's levels and the DDL extraction.
class IRepoCatalogue {
public:
    virtual ~IRepoCatalogue() = default;
    virtual TDbType DbType() const = 0;
    virtual std::wstring ServerName() const = 0;
    virtual bool Init() = 0;
    // Raised whenever the cache was reset: a running refresh stops then.
    virtual int InitCount() const = 0;
    virtual std::vector<std::wstring> Databases() = 0;                     // not the system ones
    virtual std::vector<std::wstring> Schemas(const std::wstring& db) = 0; // not the system ones
    virtual size_t ObjectCount(const std::wstring& db, const std::wstring& sch) = 0;
    virtual std::vector<TRepoObjectRow> Objects(const std::wstring& db, const std::wstring& sch) = 0;
    // Empty when the object is not in the cache, is a system object, or has no code.
    virtual std::wstring ObjectDDL(const std::wstring& db, const std::wstring& sch, const TRepoObjectRow& obj) = 0;
};
// The catalogue of a connected completion manager.
std::unique_ptr<IRepoCatalogue> AssistRepoCatalogue(TAssistManager& am);

// Called as (text or null, percent or -1 unchanged); true asks to cancel.
using TRepoProgressProc = std::function<bool(const std::wstring* text, int percent)>;

struct TRepoFillResult {
    bool completed = false; // false: cancelled
    int total = 0, processed = 0, updated = 0, indexed = 0, failed = 0;
    std::wstring summary;
};
// Refreshes db's repository from the catalogue. A statement that fails counts as failed, never
// as updated; the key is looked up again under the mutex before an insert, so two processes
// refreshing at once never add one key twice. An object without a modification time has its
// code compared instead and is rewritten only when it changed.
// One object's row to add or rewrite (UTF-8); isNew: the key was not in the list read at the
// start of the refresh.
struct TRepoWrite {
    std::string key, time, code;
    bool isNew = true;
};
// Writes the objects in one transaction, one savepoint each: every key is looked up in the key
// table under the write lock, so a key another process added since the list was read turns the
// insert into an update, and FTS4's lack of a unique key never yields a second row. A statement
// that fails counts its object as failed. Counts into r; returns the objects stored.
int StoreRepoObjects(TSQLiteDatabase& db, const std::vector<TRepoWrite>& items, TRepoFillResult& r);
// How a refresh writes. When the catalogue holds at least parallelFrom objects more than the
// repository, the new objects are indexed on threads (RepoShards.h) and joined in at the end,
// with the changed ones, in one transaction: a thread that fails fails them all, and the
// repository stays as it was. Otherwise batches are written as the refresh goes.
struct TRepoFillOptions {
    int threads = 0; // 0: RepoIndexThreads(); 1: no threads of its own
    int parallelFrom = 4096;
};
TRepoFillResult FillCodeRepository(TSQLiteDatabase& db, IRepoCatalogue& cat, const TRepoProgressProc& progress,
                                   const TRepoFillOptions& options = {});
bool FillCodeRepository(TAssistManager& am, const TRepoProgressProc& progress);

} // namespace qv
