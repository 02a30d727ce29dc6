// The database side of a scan pass: for every scan entry of the settings, the catalogue of its
// connection walked (databases, schemas, then the views, procedures and functions of each
// schema), the code of every new, changed or retried object parsed for tasks, the object index
// kept, and the store elements of objects no longer found removed after a complete pass. The
// catalogue is reached through ITaskCatalogue; AssistTaskCatalogue gives it over a completion
// manager's cache. No threads and no windows.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aids/tasklist/TaskScan.h"
#include "foundation/Kinds.h"

namespace qv {

class TAssistManager;

// A database or schema of the catalogue.
struct TTaskCatName {
    std::wstring name;
    bool system = false;
};
// One row of a schema's object list: name, two-character type code, modification time as the
// server wrote it (empty: the catalogue keeps none for it).
struct TTaskObjRow {
    std::wstring name, type, time;
};
// An object looked up in the cache among the schema's objects of the scanned kinds.
struct TTaskObjCode {
    bool found = false, system = false;
    std::wstring ddl; // empty when the code could not be had
};

// What the pass reads of one connection. Errors (a query that fails) throw.
class ITaskCatalogue {
public:
    virtual ~ITaskCatalogue() = default;
    virtual TDbType DbType() const = 0;
    // Clears the catalogue cache, so the pass reads it afresh, and prepares a request. Throws
    // when the connection cannot be used now (not connected): the pass then keeps what it
    // knows of the connection instead of dropping it as vanished.
    virtual void Init() = 0;
    virtual std::vector<TTaskCatName> Databases() = 0;
    // Only the schema entries of the database's level.
    virtual std::vector<TTaskCatName> Schemas(const std::wstring& db) = 0;
    // The schema's object list; empty when the cache holds no objects for it.
    virtual std::vector<TTaskObjRow> Objects(const std::wstring& db, const std::wstring& sch) = 0;
    virtual TTaskObjCode ObjectCode(const std::wstring& db, const std::wstring& sch, const std::wstring& name) = 0;
};
// The catalogue of a saved connection by its name; nullptr when there is no such connection
// (its entries are skipped and its objects go as vanished).
using TTaskConnections = std::function<std::unique_ptr<ITaskCatalogue>(const std::wstring& connection)>;

// The catalogue of a completion manager (not owned; used on the calling thread only).
std::unique_ptr<ITaskCatalogue> AssistTaskCatalogue(TAssistManager& am);

// The object kinds the pass parses: views, materialized views, procedures, functions and
// table functions.
bool IsTaskObjectKind(TObjType t);
// True when entry begins with path (ignoring case) and ends there or goes on with ".".
bool IsUnderPath(const std::wstring& entry, const std::wstring& path);
// A modification time of the object list as "yyyyMMdd HHmmss"; false when it is no date-time.
bool TaskTimeStamp(const std::wstring& cell, std::wstring& stamp);
// The stamp of an object whose catalogue keeps no time: a fingerprint of its code ("#" and 16
// hexadecimal digits), so a changed code still counts as a change.
std::wstring TaskCodeStamp(const std::wstring& ddl);

// The database pass. Run: every scan entry in order, one connection's entries at once; an
// entry that fails aborts the pass but the next connection is still scanned; a stop ends it at
// once. When not aborted the unseen index lines and the stale store elements go. False when
// aborted. scanCounter is the pass's number: lines with a status are retried on the passes
// whose number is not a multiple of 10. now is the stamp items of time-less objects get.
class TTaskObjPass {
public:
    TTaskObjPass(TScanSettings& s, TFileIndex& idx, const std::wstring& dir, TTaskConnections conns,
                 uint32_t scanCounter, TScanNotify notify, TStopAsk stopped, std::wstring now)
        : s_(s),
          idx_(idx),
          dir_(dir),
          conns_(std::move(conns)),
          counter_(scanCounter),
          notify_(std::move(notify)),
          stopped_(std::move(stopped)),
          now_(std::move(now)) {}
    bool Run();
    bool IndexModified() const { return modified_; }
    int Parsed() const { return parsed_; }
    // The failures of the last Run, one text each ("nothing found" is never one of them).
    const std::vector<std::wstring>& Errors() const { return errors_; }

private:
    void ScanObjectEntry(size_t entry);
    void ScanSchema(ITaskCatalogue& cat, const std::wstring& db, const std::wstring& sch, const std::wstring& schPath);
    bool MatchScanEntry(const std::wstring& path, int level);
    bool Stopped() const { return stopped_ && stopped_(); }
    void Notify(const std::wstring& t) const {
        if (notify_) notify_(t);
    }
    TScanSettings& s_;
    TFileIndex& idx_;
    const std::wstring& dir_;
    TTaskConnections conns_;
    uint32_t counter_;
    TScanNotify notify_;
    TStopAsk stopped_;
    std::wstring now_;
    size_t cur_ = 0; // the entry being scanned
    int exact_ = 0;  // the level a scan entry named exactly, 0 when none
    bool modified_ = false;
    int parsed_ = 0;
    std::vector<std::wstring> errors_;
};

// Local time now as "yyyyMMdd HHmmss".
std::wstring TaskNowStamp();

} // namespace qv
