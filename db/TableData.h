// The one in-memory store of a result set: the described columns, every fetched row as one
// compact buffer of typed cells, the rows the user added, copies of the rows the user edited
// or deleted (fetched data is never written), the display order, and, once the fetched rows
// grow past 16 MiB, a temporary data file they move to and are read from through a read-only
// mapping. No lock: one thread at a time (the fetching worker, then the window thread).
//
// Row buffer: a 32-bit header (the raw id; in raw_edit the complement -1 - raw id marks a
// deleted row), then per column a length prefix and that many bytes: one byte for lengths up
// to 253, a marker byte and a 32-bit length beyond, a NULL byte for NULL (RawCellLen in
// db/DbKinds.h; callers see a NULL as the length -1).
// Raw ids: fetched rows 0 .. fetched-1 in fetch order, the k-th added row fetched + k.
//
// Sections: "store" (this file's owner), "cells and literals", "fetching", "writing edits
// back"; each section's owner adds declarations only in its own section.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "db/DbKinds.h"
#include "db/RowFileIndex.h"
#include "foundation/Variant.h"

namespace qv {

class TDBManager;
class TOciDBM;
class IExportWriter;
class ITempDataFile;

// A column or row index outside the store ("Column index 3 is out of bounds."), a buffer that
// could not be allocated, an unsupported storage kind.
class ETableDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The kind of buffer GetCellData returns.
enum TFetchDataType : uint8_t { fdChar, fdWChar, fdBinary };

// One undo entry of grid editing: the cell (colId 0-based column, rowId raw id) and the value
// it had before the change.
struct TTblEditUndo {
    int colId = 0;
    int rowId = 0;
    TVariant value;
};

// Which columns identify a row in the DML of edits.
enum TDMLKeyLinking : uint8_t { klNone, klPrimary, klUnique };
// How inserts are written back: bound values, literal VALUES, or multi-row VALUES batches.
enum TDMLInsertKind : uint8_t { ikBind, ikValues, ikValuesBatch };

// A message of a write-back (kind as TExecMessage.errType); progress in percent; true: stop.
using TLogMsgProc = std::function<void(const std::wstring& msg, int kind)>;
using TLogProgProc = std::function<void(int steps, bool& needBreak)>; // steps done; set needBreak to stop
using TNeedBreakProc = std::function<bool()>;

class TBaseTableData {
public:
    TBaseTableData();
    virtual ~TBaseTableData(); // Clear: the data file is always deleted
    TBaseTableData(const TBaseTableData&) = delete;
    TBaseTableData& operator=(const TBaseTableData&) = delete;

    // ---- store ------------------------------------------------------------------------------
    // Rows held in memory before they move to the data file.
    static constexpr size_t kSpillBytes = 16u << 20;

    int ColsCnt() const { return int(cols.size()); }
    int RowsCnt() const { return int(rows.size()); }
    int RowsAdded() const { return int(raw_new.size()); }
    int FetchedCnt() const { return int(dataFileObj ? rawOffs.size() : raw.size()); }
    int RawsCnt() const { return FetchedCnt() + RowsAdded(); }
    int RawIdOfRow(int nRow) const { return rows[size_t(nRow)]; } // no bounds check
    int RowForRawId(int rawId) const;                             // the first display row showing it; -1 when none
    // The first column whose name equals colName ignoring case; -1 when none.
    int FindColumn(const std::wstring& colName) const;
    bool IsAddedRawId(int rawId) const { return rawId >= FetchedCnt() && rawId < RawsCnt(); }

    // Appends an all-NULL row (header: its raw id RawsCnt) to raw_new and to the display rows;
    // returns its display row.
    int AddRow();
    // Removes display row nRow. A fetched row gets a deleted copy in raw_edit (with freeMem and
    // no data file its buffer is freed instead: the raw id stays counted and is never shown
    // again, RawData then gives null). An added row leaves raw_new: the later added rows move
    // down one raw id (their headers and their display entries too; see RawIdAfterAddedDelete).
    void DeleteRow(int nRow, bool freeMem);
    // What an added raw id becomes after DeleteRow removed the added row deletedRawId: -1 for
    // that row itself, one less for the later ones, unchanged for the others. Keepers of raw ids
    // (undo lists) map theirs with it.
    static int RawIdAfterAddedDelete(int rawId, int deletedRawId) {
        return rawId == deletedRawId ? -1 : rawId > deletedRawId ? rawId - 1 : rawId;
    }
    void SwapRows(int vr1, int vr2);
    // The update bracket: BeginUpdate saves rows, raw_new and raw_edit (nothing when a bracket
    // is open); EndUpdate(false) puts the saved state back; both forms close the bracket.
    void BeginUpdate();
    void EndUpdate(bool save);
    bool InUpdate() const { return upd_data.open; }
    // Drops every row, edit and the data file; the columns and the update bracket stay.
    void Clear();

    // The current buffer of a raw id (read-only; size in bytes to *size): the pending copy,
    // else the fetched row in memory, in the mapped view, or read into rawBuf (valid until the
    // next such read). Null for a freed row or a row whose write to the data file failed.
    const uint8_t* RawData(int rawId, size_t* size = nullptr);
    const uint8_t* RowData(int nRow, size_t* size = nullptr);
    // A writable copy of display row nRow (the pending one, else a new copy in raw_edit).
    // The reference is valid until the next change of raw_new or raw_edit.
    TRawData& EditRaw(int nRow);
    // The added row or edited copy standing for the raw id; null when none.
    TRawData* PendingRaw(int rawId);
    // Drops the edited or deleted copy of a fetched raw id once it was written back: RawData
    // gives the fetched row again (a deleted row stays off the display rows). False when the
    // raw id had no copy or is an added row.
    bool DropPendingRaw(int rawId);

    // The length prefix of column k in a row buffer (cells walked from after the header).
    static const uint8_t* FindCell(const uint8_t* row, int k);
    static uint8_t* FindCell(uint8_t* row, int k) {
        return const_cast<uint8_t*>(FindCell(static_cast<const uint8_t*>(row), k));
    }
    static int32_t CellLen(const uint8_t* cell) { return RawCellLen(cell); } // -1 NULL
    static const uint8_t* CellData(const uint8_t* cell) { return cell + RawCellHead(cell); }
    // The length word of the cell after this one: a walk over a row's cells takes one step a
    // cell (FindCell and CellAt walk from the row's start each time).
    static const uint8_t* NextCell(const uint8_t* cell) { return RawNextCell(cell); }
    // CheckIndex, then the length word of the cell in RowData(nRow).
    const uint8_t* CellAt(int nCol, int nRow);
    // Throws ETableDataError "Column index N is out of bounds." / "Row index N is out of
    // bounds.", the column checked first.
    void CheckIndex(int nCol, int nRow) const;

    // Appends a zero-filled buffer of size bytes (to raw; to arr) and returns it; an allocation
    // failure raises "Memory allocation error. Allocated 0, but required N".
    TRawData& NewRaw(size_t size);
    static TRawData& AppendRaw(std::vector<TRawData>& arr, size_t size);
    static void CopyRaws(const std::vector<TRawData>& source, std::vector<TRawData>& dest);

    // Moves every row of raw to the data file (created on first use, prefix "td"), back to
    // back in raw-id order, then rebuilds rows as every stored raw id in raw-id order. False
    // when the file could not be created (the rows then stay in memory, nothing lost) or a row
    // could not be written (that row is left out of rows, its rawOffs is -1); spillError then
    // says which. Called by the fetch only.
    bool SpillToFile();
    // With a data file open: appends the rows that lie back to back in block (sizes: each
    // row's bytes; each header already its raw id, the next ones after the file's rows) as
    // SpillToFile writes the rows of raw, failures alike. The fetch's path once the file is open.
    bool AppendRowsToFile(const TRawData& block, const std::vector<uint32_t>& sizes);
    void MapDataFile();
    void UnmapDataFile();
    // Bytes of a fetched row in the data file (0 for a row whose write failed).
    int64_t FileRawSize(int rawId) const { return int64_t(rawOffs.Size(size_t(rawId))); }
    bool HasDataFile() const { return dataFileObj != nullptr; }

    // ---- cells and literals -----------------------------------------------------------------
    bool CellIsNull(int nCol, int nRow);
    std::wstring GetCell(int nCol, int nRow);
    // Appends the text GetCell gives to out, without a string of its own for the kinds that
    // exports write most: text, integers, decimals and booleans. False (nothing appended) for NULL.
    bool AppendCell(int nCol, int nRow, std::wstring& out);
    // AppendCell of the cell of column nCol whose length word is at cell (from CellAt or
    // NextCell over the same row; no index check). Reads no other row, so cell stays valid.
    bool AppendCellAt(int nCol, const uint8_t* cell, std::wstring& out);
    TVariant GetCellValue(int nCol, int nRow, bool preferString);
    // For converted kinds the data is in cellBuf (UTF-16, fdWChar), valid until the next call.
    const void* GetCellData(int nCol, int nRow, TFetchDataType& dataType, int& dataLen);
    void SetCell(int nCol, int nRow, const TVariant& v, TRawData* pRaw = nullptr);
    void CheckCell(int nCol, int nRow, const TVariant& v);
    int CompareCells(int nCol, int nRow, TBaseTableData& other, int nCol2, int nRow2, int flags);
    std::wstring GetCellScriptValue(int nCol, int nRow, TDbType dstDB);
    void GetCellScriptValue(int nCol, const uint8_t* pRow, TDbType dstDB, IExportWriter& exp);
    static wchar_t StorageKindChar(TRawStorage k);
    // The value of cell data (len >= 0) of column col, as GetCellValue reads it.
    static TVariant CellValue(const TDescRec& col, const uint8_t* data, int32_t len, bool preferString);
    // An edited value in the form its kind takes (a typed text parsed; v as it was when the
    // text is no such value); empty text of a kind other than rsCHAR/rsWCHAR becomes empty.
    static TVariant NormalizeValue(const TVariant& v, TRawStorage kind);
    // Gives the cell whose length word is at byte `cell` of row the data length n (-1: NULL),
    // moving the bytes after it; copies n bytes from source (zeros without). Returns the data.
    static uint8_t* ResizeCell(TRawData& row, size_t cell, int32_t n, const void* source);

    // ---- fields (store) ---------------------------------------------------------------------
    std::u16string cellBuf;         // scratch text of the last cell converted by GetCellData
    std::vector<int32_t> rows;      // display row i shows raw id rows[i]
    std::vector<TRawData> raw;      // fetched rows in memory, by raw id (empty with a data file)
    std::vector<TRawData> raw_new;  // added rows, in order of addition
    std::vector<TRawData> raw_edit; // copies of edited or deleted fetched rows
    // Where each raw id's copy is in raw_edit, kept by the store's own changes of raw_edit
    // (EditsMoved after any other); a vector changed from outside is seen by its size or by a
    // place that no longer holds the id, and indexed again.
    std::unordered_map<int32_t, uint32_t> editAt_;
    size_t editIndexed_ = 0; // the raw_edit.size() editAt_ describes
    void EditsMoved() { editIndexed_ = size_t(-1); }
    struct {
        std::vector<int32_t> rows;
        std::vector<TRawData> raw_new, raw_edit;
        bool open = false; // a bracket is open (also over a store without rows)
    } upd_data;
    TRowFileIndex rawOffs; // with a data file: each fetched row's offset (-1 write failed) and size
    std::wstring dataFile; // path of the data file; empty without one
    std::unique_ptr<ITempDataFile> dataFileObj; // the open data file (holds handle and mapping)
    const uint8_t* pFileData = nullptr;         // the mapped view's start
    TRawData rawBuf;                            // the last row read without a mapping
    int rawBufId = -1;                          // the raw id rawBuf holds
    uint8_t mapState = 0;                       // 0 not mapped, 1 mapped, 2 mapping failed
    // The windows of the mapped view read lately (2^viewWindowBits bytes each, the latest
    // first; -1 unused). Reading a row in another window releases the oldest one's pages from
    // the resident set (ITempDataFile::Release; the view stays valid), so a walk over every
    // row of a file of any size keeps at most kViewWindows windows resident.
    static constexpr size_t kViewWindows = 4;
    int viewWindowBits = 24;
    int64_t viewWindows[kViewWindows] = {-1, -1, -1, -1};
    std::wstring spillError; // why the last SpillToFile returned false
    TDescArr cols;

private:
    // Writes n rows (rowAt(i): bytes and size of row i) after the file's rows, then shows them.
    // With contiguous, the rows lie back to back from there and batches are written in place.
    void NoteViewRead(int64_t offset);
    bool WriteFileRows(size_t n, const std::function<std::pair<const uint8_t*, size_t>(size_t)>& rowAt,
                       const uint8_t* contiguous = nullptr);
};

class TTableData : public TBaseTableData {
public:
    // dbm null: a store of no connection (dcType/dbType default, srvName empty).
    explicit TTableData(TDBManager* _dbm);
    ~TTableData() override;

    // ---- fetching ---------------------------------------------------------------------------
    bool PrepareFetch();
    bool InitTypes();
    int Fetch(); // up to fetchCnt further rows; the number stored
    bool FetchAll(int maxCnt);
    bool IsStmtSimple();
    std::wstring GetQueryText();
    std::wstring GetAsString(bool splitRows);
    std::wstring GetAsTable(bool addGrid, bool addHeader);
    // CREATE TABLE of the result's columns in dstDb's dialect: the types as they are for the same
    // kind, else through the installed data-type map (SetDataTypeConverter); a type the map does
    // not know, or no map, gets the portable type of its storage kind.
    std::wstring MakeSQLCreate(TDbType dstDb);
    // The parts of tblName as IsStmtSimple read them, each without its quotes ("s", "a.b" of
    // select * from s."a.b"): the DML quotes every part itself, never the joined text.
    std::vector<std::wstring> tblNameParts;
    // Bytes of the fetched rows held in raw, for the move to the data file at 16 MiB.
    size_t fetchedBytes = 0;
    // A fetch that ended on an error (client failure, or rows that could not be kept): what
    // came before stays; fetchError says why.
    bool fetchFailed = false;
    std::wstring fetchError;
    int fetchRound = 100; // rows of the next Fetch's client block, growing to fetchCnt
    // The block of rows a Fetch builds for the data file, and each row's bytes; kept between
    // calls while the result streams, dropped when it ends.
    TRawData fileBlock;
    std::vector<uint32_t> fileBlockSizes;
    // Takes row buffers fetched by another store of the same columns (the later blocks of a
    // result that streams to its tab) as this store's next fetched rows: numbered and kept in
    // memory or in the data file past 16 MiB, exactly as Fetch keeps its own blocks. False
    // when rows could not be kept (fetchFailed and fetchError then say why).
    bool AppendFetched(std::vector<TRawData>&& block);

    // ---- writing edits back -----------------------------------------------------------------
    int ExecDML(TDBManager& dbm, TLogMsgProc logMsg, TLogProgProc logProg,
                const std::vector<std::unique_ptr<TTblEditUndo>>* editData, TDMLKeyLinking keyLink);
    int ExecInsertDML(TDBManager& dbm, int commitRows, int errProcType, TLogMsgProc logMsg, TLogProgProc logProg,
                      TDMLInsertKind insKind, int maxSqlSize);
    int MakeUpdateScript(IExportWriter& exp, TDbType dstDB, TLogMsgProc logMsg, TNeedBreakProc needBreak,
                         const std::vector<std::unique_ptr<TTblEditUndo>>* editData, TDMLKeyLinking keyLink,
                         bool insertOnly);
    bool BindCell(TDBManager& dbm, int n, int column, const uint8_t* row);
    std::wstring BindMarker(TDBManager& dbm, int n, int column);
    // The rows one write-back reached (raw ids as they were when it ran).
    struct TDMLOutcome {
        std::vector<int> deleted, inserted, updated, failed;
    };
    // As ExecDML above; outcome (optional) gets the raw ids of the rows each statement wrote
    // back (a statement succeeds when it reached exactly one row) and of those that failed.
    int ExecDML(TDBManager& dbm, TLogMsgProc logMsg, TLogProgProc logProg,
                const std::vector<std::unique_ptr<TTblEditUndo>>* editData, TDMLKeyLinking keyLink,
                TDMLOutcome* outcome);
    // After ExecDML: the pending copies of the rows written back stop being pending (a deleted
    // copy goes; an updated copy stays as what the database holds; an inserted row becomes a
    // fetched one, or, with a data file, leaves the store until the next refresh), and editData
    // loses their entries; the failed rows stay pending with their entries. Raw ids of added
    // rows may change: editData follows.
    void AcceptSaved(const TDMLOutcome& outcome, std::vector<std::unique_ptr<TTblEditUndo>>* editData);
    // Empties bindbuf and the bind records of the last statement.
    void FreeBindBuffers();
    // Runs the allocation and filling of an Oracle descriptor for a bound value; a failure
    // becomes dbm's lastError and false.
    bool BindDescriptor(TDBManager& dbm, const std::function<void()>& fill);
    std::deque<intptr_t> bindInd;        // length words of the bound values (-1 NULL)
    std::deque<std::u16string> ociNames; // Oracle placeholder names of the bound values

private:
    // One DML statement: prepare, bind values (column, row buffer), execute, check one row.
    bool ExecRowStmt(TDBManager& dbm, const std::wstring& text, int r, int op,
                     const std::vector<std::pair<int, const uint8_t*>>& values, const TLogMsgProc& logMsg,
                     const std::function<bool()>& rowStillThere = nullptr);

public:
    // ---- fields (store) ---------------------------------------------------------------------
    std::vector<std::string> bindbuf; // buffers of the values bound by the last DML statement
    struct TOciObj {
        void* handle = nullptr;
        int32_t typ = 0;
        TOciDBM* owner = nullptr; // the connection whose library frees it
    };
    std::vector<TOciObj> bindOciObj; // Oracle descriptors of bound values, freed after it
    TDBManager* dbm = nullptr;       // the connection the result came from; not owned
    int32_t rowSize = 0;             // client row buffer of the Oracle and MySQL prepared fetches
    int32_t fetchCnt = 200;          // rows per Fetch call
    int32_t stmLine = 0;             // line of the statement in its script
    std::wstring stmText;            // the statement that produced the result
    uint8_t preview = 0;             // set by the execution display for data previews
    TDcType dcType = dcOdbc;
    TDbType dbType = TDbType(0);
    std::wstring srvName; // server name of dbm's connection, empty without one
    std::wstring tblName; // the single source table when known; the target of DML
};

// The data-type map MakeSQLCreate asks (the compare layer installs it): true with result the
// type text of dstDb for dataType of srcDb. nullptr removes it.
using TDataTypeConverter = bool (*)(TDbType srcDb, TDbType dstDb, const std::wstring& dataType, std::wstring& result);
void SetDataTypeConverter(TDataTypeConverter convert);
// A result column's type as its kind writes it: the name with the length of a character type,
// the precision and scale of a decimal.
std::wstring ColumnTypeText(const TDescRec& c);

} // namespace qv
