// The scan framework of the multi-server searches: one object to scan (a routine or view for
// the code search, a table for the data search), the worker that walks one connection's queue
// off the window thread, the pattern object the workers and the forms share, and the private
// connections a worker opens for the databases of a server it cannot switch to.
//
// A worker reports through its sink, synchronously: a progress report per finished object,
// log lines, and errors that are not an object's own. Its end report always comes, also when
// the pattern is refused or the queue raised, so a form counting its objects never waits for
// ever; errors travel as texts for the window thread to show. An object whose work failed is
// not analysed and keeps its error: a failed search is never taken for "no hit".
#pragma once
#include "assist/cache/CachePrefs.h"
#include "db/DbUnit.h"
#include "foundation/Kinds.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/RegexFind.h"

namespace qv {

class TAssistManager;

// A regular expression over PCRE2 (RegexFind.h: no stack overflow on long object code): the
// pattern, the matches of the last Execute over a whole text, position and length of each.
class TRegExpr {
public:
    // False with err set when the pattern is refused.
    bool SetPattern(const std::wstring& pattern, std::wstring* err);
    // The number of matches in text; empty matches are not counted.
    int Execute(const std::wstring& text);
    void GetMatch(int i, int& pos, int& len) const {
        pos = FMatches[size_t(i)].first;
        len = FMatches[size_t(i)].second;
    }

private:
    TRegexFind FRe;
    std::vector<std::pair<int, int>> FMatches;
};

class TScanObject {
public:
    virtual ~TScanObject() = default;
    TAssistManager* am = nullptr; // the connection's completion manager; not owned
    std::wstring connCaption;     // the connection's caption (the results tree's root)
    TDbType dbType = dbOracle;
    std::wstring database, schema, name; // catalogue names; database "noDB" for kinds without
    TObjType type = otNone;
    bool analyzed = false; // its work returned and nobody asked to stop
    std::wstring error;    // why its work failed; empty when it did not

    std::wstring dbName() const { return database; }
    // The schema and the name quoted for the kind and joined by "."; the quoted database in
    // front on the T-SQL family; the name alone where the kind has no schemas.
    std::wstring objName() const;
    // Connection, database, schema, object: the path of the results tree.
    std::vector<std::wstring> ResultPath() const;
};

// Fills obj's manager, kind, database, schema, name and type from am's catalogue for a dotted
// name as the object tree gives it ("schema.object"); false when the catalogue has no such
// object of those kinds.
bool ResolveScanObject(TScanObject& obj, TAssistManager& am, const std::wstring& dottedName, TObjSet types);
// The object's code opened for editing through its connection's completion manager (the
// product's editor when no target asks for it); false when the catalogue no longer has it.
bool OpenScanObjectInEditor(const TScanObject& obj);

// Where a worker reports. Every call comes from the worker's thread, which waits until it
// returns (a form answers through SendMessage on its window thread).
class IScanSink {
public:
    virtual ~IScanSink() = default;
    // obj just processed with its hit count; obj null at the end with the objects not reached.
    virtual void ScanProgress(TScanObject* obj, int count) = 0;
    // A log line (kind 0 plain, 1 start of an object, 2 failure, 4 success), or a count of rows
    // read so far (data search, text empty).
    virtual void ScanMessage(TScanObject* obj, const std::wstring& text, int kind) = 0;
    // An error of the whole run (a refused pattern, a failed pre-filter), to show.
    virtual void ScanError(const std::wstring& text) = 0;
};

// The managers statements of scan objects run on: the connection's own, or, for a database of
// the PostgreSQL family other than the connection's (one database a connection there), a
// private connection to it, opened on first use and closed with this. The saved connection and
// the caller's own connection are never changed.
class TPrivateConns {
public:
    TDBManager& For(TScanObject& obj);
    void Clear() { FConns.clear(); }
    ~TPrivateConns();

private:
    std::map<std::wstring, std::unique_ptr<TDBManager>> FConns; // by connection and database
};

class TBaseScanThread {
public:
    TBaseScanThread(IScanSink& sink, std::wstring searchTxt, bool isRegExpr, const std::atomic<bool>* pBreak);
    // Every descendant waits for a started worker in its own destructor (Wait), while its
    // ProcessObject still exists.
    virtual ~TBaseScanThread();
    TBaseScanThread(const TBaseScanThread&) = delete;
    TBaseScanThread& operator=(const TBaseScanThread&) = delete;

    void Add(TScanObject* obj) { FObjs.push_back(obj); }
    size_t Count() const { return FObjs.size(); }
    void Start();
    void Wait();
    // The body: the queue walked once; the end report always sent.
    void Run();
    // The body has returned (its end report was handled).
    bool Finished() const { return FFinished.load(); }

protected:
    // The per-object work: the number of hits; raises on failure.
    virtual int ProcessObject(TScanObject& obj) = 0;
    // Before the queue (on the worker): a failure is reported and the queue still walked.
    virtual void Prepare() {}
    bool Stopped() const { return FpBreak && FpBreak->load(); }
    void SendLog(TScanObject* obj, const std::wstring& text, int kind) { FSink.ScanMessage(obj, text, kind); }
    TDBManager& ConnFor(TScanObject& obj) { return FConns.For(obj); }

    IScanSink& FSink;
    std::unique_ptr<TRegExpr> FRegExpr;
    std::wstring FSearchTxt;
    bool FIsRegExpr = false;
    std::vector<TScanObject*> FObjs;
    const std::atomic<bool>* FpBreak = nullptr;

private:
    std::thread FThread;
    std::atomic<bool> FFinished{false};
    TPrivateConns FConns;
};

} // namespace qv
