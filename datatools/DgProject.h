// The project model of the data tools: one model for the test-data generator, the XML and
// JSON import, the XML export and data transfer (the unit-test and load-test tools fill their
// result tables with it). A project holds tables, a table columns; each column carries a
// generation method with its parameters or, for import and transfer, its target column.
// Validation turns the parameters into typed working values and raises EdgValidate naming the
// table, the column and the field at fault, so a window can put the cursor there.
//
// What each part of the model does lives in its own file: the model and validation
// (DgProject.cpp), value generation (DgGenerate.cpp), source data (DgSource.cpp), the project
// file (DgProjectFile.cpp), target tables and insert data (DgTarget.cpp), runs (DgRun.cpp),
// transfer and scripts (DgTransfer.cpp).
//
// Ownership: a project owns its tables, a table its columns, the project's cache the source
// lists columns point at; master, Process and lookupData are references.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "datatools/BindTypes.h"
#include "datatools/DgRandom.h"
#include "datatools/ProcessHelper.h"
#include "db/TableData.h"
#include "foundation/Kinds.h"
#include "foundation/TextRules.h"
#include "foundation/Variant.h"

namespace qv {

class TDBManager;
class IExportWriter;
class TdgTable;
class TdgProject;

// Stored as ordinals in project files.
enum TGeneratorType : uint8_t {
    gtSkip,
    gtConst,
    gtNull,
    gtRandom,
    gtSequence,
    gtCycle,
    gtForeignKey,
    gtLookupTable,
    gtLibraryData,
    gtData // the value comes from imported or transferred data
};
enum TTextCase : uint8_t { tcMixed, tcUpper, tcLower };
enum TRandomText : uint8_t {
    rtWords,
    rtAlpha,
    rtAlphaSpace,
    rtAlphaNum,
    rtAlphaNumSpace,
    rtNumeric,
    rtBinary,
    rtSymbols,
    rtAll,
    rtCustom
};
// Display names, in enumeration order (gtData has none and is never offered).
extern const wchar_t* const GeneratorTypeNames[9];
extern const wchar_t* const TextCaseNames[3];
extern const wchar_t* const RandomTextNames[10];

// Field indexes of a validation error: the grid field to focus.
enum : int { fiColumn = 0, fiMethod = 1, fiConst = 2, fiMin = 3, fiMax = 4, fiSource = 5 };

class TdgColumn;

class EdgValidate : public std::runtime_error {
public:
    EdgValidate(TdgColumn* c, const std::wstring& msg, int fldIdx, TdgTable* tbl = nullptr);
    static EdgValidate CreateTbl(TdgColumn* c, TdgTable* tbl, const std::wstring& msg) {
        return EdgValidate(c, msg, fiColumn, tbl);
    }
    const std::wstring& Message() const { return message; }
    std::wstring message;
    int fieldIdx = 0;
    TdgColumn* column = nullptr;
    TdgTable* table = nullptr;
};

// A source list of generation: rows of `width` values each (a multi-column key's tuples in
// one row), typed as the database or the file gave them, never split at tabs or line breaks.
class TSourceRows {
public:
    explicit TSourceRows(int w = 1) : width(w < 1 ? 1 : w) {}
    size_t Count() const { return cells.size() / size_t(width); }
    bool Empty() const { return cells.empty(); }
    const TVariant& At(size_t row, int field) const { return cells[row * size_t(width) + size_t(field)]; }
    void Add(TVariant v) { cells.push_back(std::move(v)); } // one value of a one-wide list
    // Drops the rows whose every value is NULL or empty text.
    void RemoveEmptyRows();
    int width;
    std::vector<TVariant> cells;
};

// What generating a value needs of its run: the run's random source and the characters of
// custom random text.
struct TDgGenContext {
    TDgRandom& rnd;
    const std::wstring& customChars;
};

class TdgColumn {
public:
    TVariant _v1;                      // working minimum, start value or constant (validation)
    TVariant _v2;                      // working maximum (text: maximum length); empty when not used
    TSourceRows* FData = nullptr;      // source rows, in the project's cache
    int fk_col_num = 0;                // 0 single source; 1 first column of a key group; 2.. the following ones
    int64_t fk_last_rnd = 0;           // the source row chosen for the current row
    bool fk_fixed = false;             // a key draw chose fk_last_rnd for the current row
    TSourceRows* lookupData = nullptr; // every generated value is appended here (self-reference)
    std::wstring name;
    std::wstring datatype;
    wchar_t properties = 0; // "Y" nullable, "N" not null, "A" identity, "D"/"L" generated
    wchar_t keys = 0;       // "P" primary, "U" unique, "F"/"R" references, "I" index
    TGeneratorType genType = gtSkip;
    std::wstring vConst, vMin, vMax, lookupCol;
    bool timePortion = false;
    TTextCase textCase = tcMixed;
    std::wstring prefix;
    int percentNulls = 0;
    TRandomText randText = rtWords;
    bool not_null = false;
    bool attribute = false;
    int userChanged = 0;
    TBindType bindtype = btUndefined;
    int col_Size = 0;
    int dec_count = 0;
    int fk_index = 0;
    int16_t ind = 0;
    int data_index = 0;
    std::wstring dst_column, dst_type;

    // ---- types -------------------------------------------------------------------------------
    // datatype, bind type, size and scale from the text, then the default range of the type.
    void SetType(const std::wstring& dType, TDbType dbType);
    // A differently typed target column: dst_type and the bind type from it.
    void SetDstType(const std::wstring& dType);
    // Merges a bind type seen in imported data: text stays text, integers widen to floats,
    // dates mixed with anything else become text.
    void SetBindType(TBindType bt);
    // The type text to create this column with on a database kind.
    std::wstring GetColType(TDbType dbType) const;

    // ---- validation and generation -----------------------------------------------------------
    void Validate(TDbType dbType);
    // The value of row (0-based); NULL as an empty variant.
    TVariant Generate(TDbType dbType, int64_t row, TDgGenContext& ctx);
    // The same into out, whose text storage a text value reuses (a block's rows are overwritten
    // row by row: no allocation per value once the block has its sizes).
    void GenerateInto(TVariant& out, TDbType dbType, int64_t row, TDgGenContext& ctx);
    // Random text of length n from the column's character set (or its words).
    std::wstring RandomText(int64_t n, TDgGenContext& ctx);
    // Appends random text of length n to out.
    void AppendRandomText(std::wstring& out, int64_t n, TDgGenContext& ctx);
    // A value drawn from FData's row fk_last_rnd (field fk_col_num - 1 of a key group),
    // converted to the column's bind type.
    TVariant SourceValue() const;
    bool IsKeyed() const { return keys == L'P' || keys == L'U'; }
    bool IsSourceDrawn() const {
        return genType == gtForeignKey || genType == gtLookupTable || genType == gtLibraryData;
    }
};

// The draw of a table's key tuples without replacement (DgGenerate.cpp).
class TKeyDraw;

class TdgTable {
public:
    explicit TdgTable(TdgProject* prj);
    ~TdgTable();
    TdgTable(const TdgTable&) = delete;
    TdgTable& operator=(const TdgTable&) = delete;

    int selCnt = 0;
    TdgProject* FProject = nullptr;
    bool needResetData = false;
    std::vector<std::unique_ptr<TdgColumn>> Columns;
    std::wstring name;    // transfer: the target table's path
    std::wstring objPath; // qualified path of the target table; transfer: the source table's
    int rowCount = 1000;
    bool skipNotEmpty = false;
    bool truncate = false;
    bool invalid = false;
    bool firstrow = false;
    bool active = true;
    TdgTable* master = nullptr;
    int64_t last_id = 0; // the last key given out by an import (64 bits: bigint keys)
    std::wstring condition;
    int rowsToTransfer = 0;
    bool reCreate = false;
    std::vector<std::vector<TVariant>> Data;
    std::vector<TdgColumn*> selCols;
    // The table's primary and unique keys by column name, as the catalogue gave them (empty: the
    // columns' key letters stand in: the "P" columns as one key, each "U" column as one).
    std::vector<std::vector<std::wstring>> uniqueKeys;

    TdgColumn* Items(int i) const { return Columns[size_t(i)].get(); }
    int Last() const { return int(Columns.size()) - 1; }
    int SelCount() const { return selCnt; }
    TdgProject* Project() const { return FProject; }
    TdgColumn* AddColumn();

    // ---- model -------------------------------------------------------------------------------
    void Validate(TDbType dbType);
    TdgColumn* FindColumn(const std::wstring& colName) const;
    TdgColumn* FindKeyCol(wchar_t key) const;
    std::wstring GetTableName() const;
    bool HasData() const { return !Data.empty(); }
    // Some column's source begins with objName and continues with ".".
    bool HasReferenceTo(const std::wstring& objName) const;
    bool IsEqualDefinition(const TdgTable& other) const;
    // Takes the user's rules of same-named columns from other.
    void SyncWith(const TdgTable& other);
    // Exchanges source and target names and types (and td's column and table names); a second
    // call restores them.
    void SwapDest(TTableData* td);
    void ResetData();

    // ---- generation --------------------------------------------------------------------------
    // Fills Data with rowCount rows (at most 100 for a preview), from row 0.
    void Generate(TDbType dbType, bool forPreview);
    // Prepares a generation of rowCount rows in blocks (numbering, the key draw); returns the
    // number of rows the table's keys allow, which may be fewer than asked (logged as a warning).
    int64_t BeginGenerate(TDbType dbType, int64_t rows);
    // Replaces Data with rows first .. first+count-1 of the generation BeginGenerate prepared.
    void GenerateRows(TDbType dbType, int64_t first, int64_t count);
    void EndGenerate();

    // ---- sources -----------------------------------------------------------------------------
    // Foreign-key and lookup sources through dbm (curIdx > 0: the rows generated for the
    // project's tables before that index count too).
    void CacheLookup(TDBManager& dbm, int curIdx);
    // Library-data and dictionary sources.
    void CacheLibData();

    // ---- target ------------------------------------------------------------------------------
    std::wstring SQLCreate(TDbType dbType, uint32_t srvVsn, bool conditional) const;
    std::wstring SQLTruncate(TDbType dbType, uint32_t srvVsn, bool onlyDelete) const;
    // The insert data of the table's rows; a row with a value that does not convert is left
    // out, logged, and counted in *failedRows (its data row numbers in *failedAt).
    std::unique_ptr<TTableData> MakeDataTable(TDBManager* dbm, int* failedRows = nullptr,
                                              std::vector<int>* failedAt = nullptr);

private:
    std::vector<std::unique_ptr<TKeyDraw>> FKeyDraw;
};

// The cache's order: names ignoring identifier case.
struct TDgKeyLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return CompareIdentText(a, b) < 0; }
};

// Rows of the project's runs that a caller observes (tests, the window's status).
struct TDgRunStats {
    int64_t inserted = 0, failed = 0;
};

class TdgProject {
public:
    TdgProject();
    ~TdgProject();
    TdgProject(const TdgProject&) = delete;
    TdgProject& operator=(const TdgProject&) = delete;

    // Source-data cache: key (source path, "." + library source, "!" the dictionary) to list.
    std::map<std::wstring, std::unique_ptr<TSourceRows>, TDgKeyLess> FCacheData;
    TDBManager* FDbm = nullptr; // the running operation's target manager
    uint32_t FSrvVsn = 0;
    std::vector<std::unique_ptr<TdgTable>> Tables;
    bool saveLog = false;
    std::wstring logFile;
    int commitRows = 0;
    int errProcType = 0;
    int codePage = 0;
    std::wstring dateFmt = L"yyyy-MM-dd", timeFmt = L"HH:mm:ss";
    std::wstring fileName;
    std::wstring customSet;
    std::wstring dictWords;
    int createTbls = 0;
    int dtScope = 0;
    bool disTrg = false, disCon = false;
    std::vector<std::pair<std::wstring, std::wstring>> options; // name=value settings of the window
    TDMLInsertKind insKind = ikBind;
    int maxSQLSize = 64;
    // The report mail after a generation run (datatools/DgMail.h): mailMode 0 none, 1 always,
    // 2 when the run failed. The password is kept sealed for the user in the project file.
    int mailMode = 0;
    std::wstring mailTo, mailFrom, smtpHost;
    int smtpPort = 25;
    bool smtpAuth = false;
    std::wstring smtpUser, smtpPsw;
    TProcessHelper* Process = nullptr;
    TDgRunStats stats;
    // What the caller's connection belongs to, held while the project lives: a run that outlives
    // its window (the window gave it up) keeps that connection too.
    std::shared_ptr<void> FKeepAlive;

    TdgTable* Items(int i) const { return Tables[size_t(i)].get(); }
    int Last() const { return int(Tables.size()) - 1; }
    TdgTable* AddTable();
    // Moves table from index `from` to index `to`, shifting the tables between.
    void MoveTable(int from, int to);
    void DeleteTable(TdgTable* t);

    // ---- model -------------------------------------------------------------------------------
    void Validate(TDbType dbType);
    int FindTable(const std::wstring& path) const;
    void SetDefOptions(TDbType dbType);
    void ClearCache();
    std::wstring Option(const std::wstring& name) const;
    void SetOption(const std::wstring& name, const std::wstring& value);

    // ---- the random source of a run ----------------------------------------------------------
    // Seeds the source from the option "seed" (a whole number) when it is set, else the clock;
    // sets the custom characters (trimmed for a run, as typed for a preview).
    void StartRandom(bool trimCustomSet);
    TDgRandom& Rnd() { return FRandom; }
    uint64_t LastSeed() const { return FSeed; }
    TDgGenContext GenContext() { return TDgGenContext{FRandom, FCustomChars}; }

    // ---- project file ------------------------------------------------------------------------
    // Written beside the file and renamed over it; throws std::runtime_error when it cannot.
    void SaveToFile(const std::wstring& fileName, const std::wstring& target);
    // False (message in *error) for a file of another kind or without the "tdg" root: the
    // project then holds no tables. A file that cannot be read or an attribute that does not
    // convert throws, the project as it was; such a damaged file is kept aside as "<name>.bad",
    // and the message names the file and the copy.
    bool LoadFromFile(const std::wstring& fileName, const std::wstring& target, std::wstring* error = nullptr);

    // ---- target ------------------------------------------------------------------------------
    // The run's own manager: SQLite uses dbm itself, other kinds a clone of it.
    bool SetTarget(TDBManager& dbm);
    void ReleaseTarget();
    // PostgreSQL-family managers reconnect to the database the path names.
    bool SwitchDatabase(const std::wstring& path, TDBManager* dbm = nullptr);
    bool CheckTablesExist(TDBManager& dbm, bool isImp);

    // ---- runs --------------------------------------------------------------------------------
    // Each run frees its helper at its end; a run whose helper was halted (its window closed)
    // frees the project too: the caller must not touch the project after that (Ended tells).
    struct TRunArgs {
        TDgLogProc logProc;
        ILogMemo* logMemo = nullptr;
        TProcessHelper* extProcess = nullptr; // the enclosing operation's helper
        uintptr_t toolWnd = 0;                // registers the run in the process list
        std::wstring connInfo;
        int toolCmd = 0; // import: the caller's command id
    };
    // Each returns false when the run freed the project (it was halted).
    bool Generate(TDBManager& dbm, const TRunArgs& a);
    bool Import(TDBManager& dbm, const TRunArgs& a);
    bool MoveData(TDBManager& srcDbm, TDBManager& destDbm, const TRunArgs& a);
    bool SaveMoveDataScript(const std::wstring& fileName, TDBManager& dbm, TDBManager& dstDbm, const TRunArgs& a);
    void GenerateScript(const std::wstring& fileName, TDBManager& dbm, bool genData);
    void PrepareTarget(TdgTable& table, TTableData* td);
    bool InsertTableData(TdgTable& table, TTableData* td);

    // ---- transfer and scripts ----------------------------------------------------------------
    std::wstring BuildSourceQuery(TDbType dbType, TdgTable& table);
    void WriteTableDDL(IExportWriter& w, TdgTable& table, TDbType dbType, uint32_t srvVsn);
    void WriteBatchEnd(IExportWriter& w, TDbType dbType);

    // The rows of one generation block and of one transfer block.
    static constexpr int kBlockRows = 10000;

private:
    bool LoadFromBytes(const std::wstring& name, const std::string& bytes, const std::wstring& target,
                       std::wstring* error);
    bool EndRun(std::unique_ptr<TProcessHelper>& helper, const wchar_t* completed);
    void Log(const std::wstring& msg, int type);
    bool Stopping() const { return errProcType == 1 || errProcType == 2; }
    bool GenerateTable(TdgTable& t, TDbType dbType);
    std::unique_ptr<TDBManager> FOwnDbm; // the clone SetTarget made
    TDgRandom FRandom;
    uint64_t FSeed = 0;
    std::wstring FCustomChars;
};

// The date-time of a parameter or source text: ISO 8601 ("yyyy-mm-dd[ hh:nn[:ss[.fff]]]",
// also with "T" or "/"), "dd.mm.yyyy", "mm/dd/yyyy", or a time alone; nullopt for anything else.
bool ParseDgDateTime(const std::wstring& s, double& out);

} // namespace qv
