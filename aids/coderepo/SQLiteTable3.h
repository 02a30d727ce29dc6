// The SQLite engine of the code repository, bound at run time from our engine library build
// (no SQLite header here), and a small wrapper over it: an open database with the repository's
// named mutex, the complete typed result of one statement with a row cursor, and one exception
// class for every error. Every connection gets rank() registered and runs two pragmas at open.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// The engine's own handle types, declared where the engine declares them (the global scope): an
// entry point is called through a pointer of exactly its own type.
struct sqlite3;
struct sqlite3_stmt;

namespace qv {

class ESQLiteException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the engine library at the full path and binds its 35 entry points (34 of the standard
// interface and sqlite3_register_qv_api). 0 loaded (also when loaded before; nothing is done
// then), 1 the library did not load, 2 an entry point is missing (the library is unloaded
// again, so a later call tries anew).
int LoadSqliteLibrary(const std::wstring& path);
bool SqliteLibraryLoaded();
// Frees the library (when the core library unloads; tests). No database may be open.
void FreeSqliteLibrary();

// The named mutex "QV_CODEREPO" that every user of the repository takes turns with: across the
// processes of the logon on Windows (win/RepoMutexWin.cpp), across threads elsewhere. Recursive
// for its owning thread.
class TRepoMutex {
public:
    TRepoMutex();
    ~TRepoMutex();
    TRepoMutex(const TRepoMutex&) = delete;
    TRepoMutex& operator=(const TRepoMutex&) = delete;
    void Lock();   // waits without a time limit
    void Unlock(); // after Lock on the same thread
private:
    void* h_ = nullptr;
};

// A bound parameter: text (UTF-8, copied by the engine) or a 64-bit integer.
struct TSqlParam {
    std::string text;
    std::optional<int64_t> num;
    TSqlParam(std::string t) : text(std::move(t)) {} // NOLINT: texts read as parameters
    TSqlParam(const char* t) : text(t) {}            // NOLINT
    TSqlParam(int64_t n) : num(n) {}                 // NOLINT
};
using TSqlParams = std::vector<TSqlParam>;

class TSQLiteTable;

class TSQLiteDatabase {
public:
    // Opens or creates the file (UTF-8 name); raises ESQLiteException when it cannot, when
    // rank() cannot be registered or a pragma fails (the connection is closed again then).
    explicit TSQLiteDatabase(const std::string& fileName);
    ~TSQLiteDatabase(); // rolls back an open transaction, closes
    TSQLiteDatabase(const TSQLiteDatabase&) = delete;
    TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

    // One statement without rows, its parameters bound; raises unless it ran to its end.
    void ExecSQL(const std::string& sql, const TSqlParams& params = {});
    // Statements separated by ";", without parameters, run through the engine's own exec and
    // never kept: for statements on an attached file that is detached again.
    void ExecScript(const std::string& sql);
    // All rows of a query; stop, when given, is asked before every further row and ends the
    // fetch early when it answers true.
    std::unique_ptr<TSQLiteTable> GetTable(const std::string& sql, const TSqlParams& params = {},
                                           const std::function<bool()>* stop = nullptr);
    int64_t GetTableValue(const std::string& sql, const TSqlParams& params = {});
    std::string GetTableString(const std::string& sql, const TSqlParams& params = {});
    // The first row's first column as an integer, without building a table; false when the
    // query gives no row.
    bool FindInteger(const std::string& sql, const TSqlParams& params, int64_t& value);
    bool TableExists(const std::string& name);
    void BeginTransaction(); // raises "Transaction already open" when one is
    void Commit();
    void Rollback();
    void Lock() { fMutex.Lock(); }
    void Unlock() { fMutex.Unlock(); }
    void SetTimeout(int ms);
    std::string version() const;
    int64_t GetLastInsertRowID() const;
    int Changes() const; // rows changed by the last statement
    // Binds the bytes as blob parameter 1 of a statement with one "?" and runs it.
    void UpdateBlob(const std::string& sql, const std::string& bytes);

    ::sqlite3* DB() const { return fDB; }
    bool isTransactionOpen() const { return fInTrans; }
    const std::string& FileName() const { return fFileName; }

private:
    friend class TSQLiteTable;
    [[noreturn]] void RaiseEngineError(const std::string& op, const std::string& sql) const;
    struct TStmt;
    struct TCachedStmt {
        void* h = nullptr;
        bool busy = false; // a TStmt runs it now
    };
    // Prepared statements kept by their text: a refresh runs the same few statements for every
    // object, and preparing them anew would cost more than running them.
    std::unordered_map<std::string, TCachedStmt> stmts_;
    ::sqlite3* fDB = nullptr;
    bool fInTrans = false;
    TRepoMutex fMutex;
    std::string fFileName;
};

// The whole result of one statement; holds no engine resource once built.
class TSQLiteTable {
public:
    TSQLiteTable(TSQLiteDatabase& db, const std::string& sql, const TSqlParams& params = {},
                 const std::function<bool()>* stop = nullptr);
    uint32_t RowCount() const { return fRowCount; }
    uint32_t ColCount() const { return fColCount; }
    uint32_t Count() const { return fRowCount; }
    uint32_t Row() const { return fRow; }
    bool EOF_() const { return fRow >= fRowCount; }
    bool BOF() const { return fRow == 0; }
    int CountResult() const;

    int64_t FieldAsInteger(int col) const;
    double FieldAsDouble(int col) const;
    std::string FieldAsString(int col) const;
    const std::string* FieldAsBlob(int col) const; // null for an absent (or empty) blob
    std::string FieldAsBlobText(int col) const;
    bool FieldIsNull(int col) const;
    std::string GetFields(int col) const;
    std::string GetFieldByName(const std::string& name) const;
    int GetFieldIndex(const std::string& name) const;
    std::string GetColumns(int col) const;
    bool Next();
    bool Previous();
    bool MoveFirst();
    bool MoveLast();

    // Column kinds: 1 integer, 2 floating point, 3 text, 4 blob (5: an expression whose first
    // value was NULL; read as text).
    std::vector<int> fColTypes;

private:
    struct TCell {
        bool present = false;
        int64_t i = 0;
        double d = 0;
        std::string s; // text or blob bytes
    };
    const TCell& At(int col) const;
    std::vector<TCell> fResults;
    uint32_t fRowCount = 0, fColCount = 0, fRow = 0;
    std::vector<std::string> fCols;
};

} // namespace qv
