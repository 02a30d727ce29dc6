// The data compare: the tables and columns of two connections paired by name (and by hand), the
// rows of every chosen pair read with one ordered SELECT a side and merged like two sorted
// streams, the differences recorded as row pairs, and the destination made equal to the source
// by statements or by a script; the differences also go into an XML result file.
//
// One key order on both sides: the SELECTs order text keys by code point (COLLATE "C" on the
// PostgreSQL family, a binary order on MySQL, BINARY on SQLite) with NULLs first, the merge
// compares keys with the store's own cell comparison, and each stream is checked never to go
// backwards: a table whose rows come back in another order fails ("keys out of order") instead
// of reporting rows present on both sides as one-sided. A side cut off by the row limit ends the
// merge at its last key, so nothing beyond it is reported or synchronised; a fetch that fails
// part way fails the table.
//
// Threads: one operation (compare or synchronisation) runs on one thread with private clones of
// the connections it uses; its log and progress go to the sink given at creation. Every
// operation of the process reads one break flag (DataCompareBreak).
#pragma once
#include <atomic>
#include <mutex>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/TableData.h"
#include "foundation/Kinds.h"

namespace qv {

class TAssistManager;
class TDBManager;
class IExportWriter;

enum TCmdState { mapNone, mapLike, mapSrc, mapDst };
enum TCmdOnError : uint8_t { oeContinue, oeStop, oeSkipTable };

struct TCmdOptions {
    bool IgnorSystemColumns = false;
    bool IgnorBlob = false;
    bool CaseSensMatching = false;
    bool IgnorTrailingSpaces = false;
    bool TreatNullString = false;
    bool IgnorMatching = false; // the first tables of both sides are paired whatever their names
    TCmdOnError OnError = oeContinue;
    bool DisableTriggers = false;
    bool DisableConstraints = false;
};

class TCmdColumn {
public:
    std::wstring name, dataType;
    TObjType colType = odtStr;
    bool isKey = false;
    wchar_t isNull = L'Y'; // the catalogue's code: Y nullable, N not null, A system-generated
    int32_t position = 0;
    bool Aligment() const { return colType == odtNum; }
};

class TCmdTable {
public:
    std::vector<std::unique_ptr<TCmdColumn>> Columns;
    std::vector<std::wstring> KeyCols;
    TObjType OType = otTable;
    std::wstring Name, Schema, Database;
    int32_t RowCount = -1;

    std::wstring ObjPath() const; // database.schema.name, empty parts left out, unquoted
    // Schema and name quoted for the kind (each delimiter inside doubled), the database in front
    // for the kinds whose names carry a database and a schema.
    std::wstring SqlName(TDbType dbType) const;
    // The first column of that name (and, unless anyKey, of that key flag); null when none.
    TCmdColumn* FindColumn(const std::wstring& name, bool caseSens, bool anyKey, bool key) const;
};

class TCmdTables {
public:
    std::vector<std::unique_ptr<TCmdTable>> items;
    TAssistManager* am = nullptr;
    // With alwaysFirst and a list not empty: the first table; else the first of that name.
    TCmdTable* FindByName(const std::wstring& name, bool caseSens, bool alwaysFirst) const;
    int Count() const { return int(items.size()); }
};

template <class T>
class TCmdObjMap {
public:
    TCmdObjMap(T* src, T* dst) : Src(src), Dst(dst), theSame(src && dst) {}
    virtual ~TCmdObjMap() = default;
    T* Src;
    T* Dst;
    bool theSame;
    TCmdState MapState() const { return Src && Dst ? mapLike : Src ? mapSrc : Dst ? mapDst : mapNone; }
};

class TCmdColumnMap : public TCmdObjMap<TCmdColumn> {
public:
    TCmdColumnMap(TCmdColumn* src, TCmdColumn* dst);
    bool IncompatibleTypes = false; // the declared types fall into different binding classes
    bool isKey = false;
    int Category() const; // 6 paired keys, 5/4 one-sided keys, 2 paired, 1/0 one-sided columns
    int32_t SortPos() const;
};

// Kept in descending SortPos: keys first, paired before one-sided; this is the order of the
// statements' key and column lists and of the key comparison.
class TCmdColumnMaps {
public:
    std::vector<std::unique_ptr<TCmdColumnMap>> items;
    TCmdColumnMap* Add(TCmdColumn* src, TCmdColumn* dst);
    // 0 equal with a key, 1 a non-key column unpaired, 2 a key column unpaired, 3 no paired key.
    int DiffKind() const;
    int Count() const { return int(items.size()); }
    int IndexOf(const TCmdColumnMap* m) const;
    void Remove(const TCmdColumnMap* m);
};

class TCmdDataMap {
public:
    int32_t SrcRow = -1, DstRow = -1;
    bool IsEqual = false, Selected = false;
    TCmdState MapState() const {
        return SrcRow >= 0 && DstRow >= 0 ? mapLike : SrcRow >= 0 ? mapSrc : DstRow >= 0 ? mapDst : mapNone;
    }
};

// Equal pairs, then differing ones, then source-only rows, then destination-only rows.
class TCmdDataMapHolder {
public:
    std::vector<TCmdDataMap> items;
    void Add(int32_t srcRow, int32_t dstRow, bool equal);
    void Clear();
    int RowsToSync() const; // not equal and selected
    int MatchCount() const { return FMatchCount; }
    int DiffCount() const { return FDiffCount; }
    int SrcCount() const { return FSourceCount; }
    int DstCount() const { return FDestCount; }
    int Count() const { return int(items.size()); }

private:
    int FMatchCount = 0, FDiffCount = 0, FSourceCount = 0, FDestCount = 0;
};

class TTabelMapModel;

class TCmdTableMap : public TCmdObjMap<TCmdTable> {
public:
    TCmdTableMap(TTabelMapModel* owner, TCmdTable* src, TCmdTable* dst, bool caseSens);
    TTabelMapModel* Owner;
    TCmdDataMapHolder DataMapHolder;
    TCmdColumnMaps ColumnsMap;
    std::unique_ptr<TTableData> SrcTable, DstTable;
    bool IsCorrupted = false, IsCompared = false, IsToSync = false;
    std::wstring failure; // why the last comparison failed, for the run's summary

    void MapColumns(bool caseSens);
    void UnmapAll();
    bool HasDiffRows() const;
    // The cells equal under the model's options (never ignoring case).
    bool IsMatchCells(int srcCol, int srcRow, int dstCol, int dstRow);
};

class TTabelMapModel {
public:
    TTabelMapModel() = default;
    virtual ~TTabelMapModel();
    TTabelMapModel(const TTabelMapModel&) = delete;
    TTabelMapModel& operator=(const TTabelMapModel&) = delete;

    TCmdOptions CompareOptions;
    TCmdTables Src, Dst;
    std::vector<std::unique_ptr<TCmdTableMap>> items;

    // A paired pair goes after the leading run of paired ones; any other is appended.
    TCmdTableMap* Add(TCmdTable* src, TCmdTable* dst);
    void MapTables();
    void UnmapAll();
    void ClearResults();
    int Count() const { return int(items.size()); }
    int IndexOf(const TCmdTableMap* m) const;
    void Remove(const TCmdTableMap* m);
};

struct TItemParams {
    TAssistManager* am = nullptr;
    std::wstring connName, dbName, schName, tabelName;
    // For kinds with a database and a schema: db[.schema[.table]]; else schema[.table].
    std::wstring NamePath(TDbType dbType) const;
};

struct TComparatorParams {
    TItemParams Src, Dst;
    bool showSys = false;
};
// The smaller of the two sides' "compareLimit" (0: no limit).
int CompareLimit(const TComparatorParams& p);
int CompareLimitOf(TAssistManager* src, TAssistManager* dst);

class TDataComparator : public TTabelMapModel {
public:
    // Loads both sides from their catalogue caches and pairs the tables.
    void DoMapObjects(const TComparatorParams& params);
    // Empty when written; else why not (the earlier file stays as it was).
    std::wstring SaveResultToXml(const std::wstring& fileName, const TComparatorParams& params);
    // The result file's text (what SaveResultToXml writes).
    std::string DataCompareResultXml(const TComparatorParams& params);
    void LoadTables(TCmdTables& side, const TItemParams& p, bool showSys);
};

// Where an operation reports: log lines (text, type: 0 plain, 2 error, 4 success, 5 progress)
// and progress units (done since the last report; units added to the total). Progress (0, n)
// ends a run: n 0 after a comparison, 2 after a synchronisation.
struct TDcSink {
    std::function<void(const std::wstring& text, int msgType)> log;
    std::function<void(int units, int totalChange)> progress;
};

// The window's messages a sink's calls become (sent, so the thread waits for the window):
// progress (wParam units, lParam total change) and a log line (wParam the text, lParam its type).
constexpr unsigned WM_APP_CMPPROGRESS = 0x8182, WM_APP_CMPLOG = 0x8183;

// The process's one break flag: every data compare operation stops at its next check.
std::atomic<bool>& DataCompareBreak();

class TCmdScanThread {
public:
    TCmdScanThread(TDcSink sink, std::atomic<bool>* pBreak);
    virtual ~TCmdScanThread();
    TCmdScanThread(const TCmdScanThread&) = delete;
    TCmdScanThread& operator=(const TCmdScanThread&) = delete;
    virtual void Execute() = 0;
    // Runs Execute on a thread of its own, which frees the object at its end.
    void Start();
    void LogMsg(const std::wstring& text, int msgType);
    void SendProgress(int units, int totalChange);
    bool Broken() const { return FpBreak && FpBreak->load(); }

protected:
    TDcSink FSink;
    std::mutex FSinkLock; // the sink is called from one thread at a time
    std::atomic<bool>* FpBreak;
    std::vector<TCmdTableMap*> FObjs;
    // Private clones; each keeps its own connection preferences (dbConn), which a change of the
    // PostgreSQL database rewrites, so the user's connection is never touched.
    std::unique_ptr<TDBManager> srcDbm, dstDbm;
    // A private clone of the side's connection; null when it could not be made.
    static std::unique_ptr<TDBManager> CloneOf(TAssistManager* am);
    // For the PostgreSQL family: reconnects to the table's database when it is another one.
    bool ChangeDatabase(TDBManager& dbm, const TCmdTable& table);
};

class TSpeedupScanThread : public TCmdScanThread {
public:
    using TCmdScanThread::TCmdScanThread;
    int Init(TTabelMapModel& model); // total progress units
    void Execute() override;
    int32_t FFetchLimit = 0;
    int skipped = 0, failed = 0; // pairs not processed; pairs that failed

    // The ordered SELECT of one side; keys and others already quoted, each with its column's
    // type class so that text keys get the kind's code-point order.
    static std::wstring MakeSQL(TDbType dbType, const std::wstring& table, const std::vector<std::wstring>& keys,
                                const std::vector<TObjType>& keyTypes, const std::vector<std::wstring>& others,
                                int limit);

private:
    TTabelMapModel* FModel = nullptr;
    void ProcessTable(TCmdTableMap& map);
    void CompareTable(TCmdTableMap& map);
    bool FetchBoth(TCmdTableMap& map, const std::vector<std::wstring>& sk, const std::vector<TObjType>& skt,
                   const std::vector<std::wstring>& so, const std::vector<std::wstring>& dk,
                   const std::vector<TObjType>& dkt, const std::vector<std::wstring>& dO);
    bool FetchTable(TDBManager& dbm, std::wstring& failure, const TCmdTable& table,
                    const std::vector<std::wstring>& keys, const std::vector<TObjType>& keyTypes,
                    const std::vector<std::wstring>& others, const wchar_t* side, std::unique_ptr<TTableData>& result);
};

class TSyncDataThread : public TCmdScanThread {
public:
    using TCmdScanThread::TCmdScanThread;
    ~TSyncDataThread() override;
    // Total rows to synchronise; with a script file, the statements go there (UTF-16 with its
    // byte-order mark) and nothing is executed.
    int Init(TTabelMapModel& model, const std::wstring& scriptFile);
    void Execute() override;
    std::wstring scriptError; // why the script file could not be made or written
    // "SET IDENTITY_INSERT table ON/OFF" for SQL Server and Sybase ASE when rows are added to a
    // table with an identity column; empty otherwise (every other case needs none).
    static std::wstring IdentityInsertText(TDbType t, const std::wstring& table, bool hasIdentity, int rowsAdded,
                                           bool on);
    int failedTables = 0;

private:
    bool FHasErrors = false;
    std::shared_ptr<IExportWriter> FExp;
    int FCurTblDiffs = 0;
    uint64_t FLastProgEvt = 0;
    uint32_t FProgAcc = 0;
    bool SyncTable(TCmdTableMap& map, bool& completed);
    // The statement runner's messages (errors mark the table) and its per-statement progress,
    // reported at most once a second.
    void SyncLogCallback(const std::wstring& msg, int kind);
    void SyncProgressCallback(int steps, bool& needBreak);
};

// The command-line run ("dc"): 0 done; 12 a connection not among the saved ones; 13 one that did
// not connect; 50 an object path without a part, or one that matched nothing; 51 a table that
// failed or an object asked for that could not be compared; 3 a result file that could not be
// written. findConnection gives a saved connection's manager (null when there is none of that
// name).
struct TDcCmdEnv {
    std::function<TAssistManager*(const std::wstring& name)> findConnection;
    std::function<void(const std::wstring& text, int msgType)> log;
};
int DataCompareExecFromCmdLine(const std::wstring& srcConn, const std::wstring& dstConn, const std::wstring& srcName,
                               const std::wstring& dstName, const std::wstring& outFile, const std::wstring& flags,
                               const TDcCmdEnv& env);
// The options of the letters s b c t n x y (case-sensitive; other characters ignored).
TCmdOptions DcOptionsOfLetters(const std::wstring& letters);
// The letters of the options, in the order s b c t n x y.
std::wstring DcLettersOfOptions(const TCmdOptions& o);
// The scheduled job's text of a comparison.
std::wstring DcJobText(const TComparatorParams& p, TDbType srcKind, TDbType dstKind, const std::wstring& outFile,
                       const TCmdOptions& o);

} // namespace qv
