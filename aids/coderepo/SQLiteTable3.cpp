/*
 * Reaches the SQLite engine through a table of function pointers filled at run time, and runs the
 * statements of a database connection and of its result tables over it. LoadSqliteLibrary must
 * have succeeded before a database is opened, and the table stays in use until the last database
 * is closed. Statements run through a scoped TStmt, which takes a prepared handle from the
 * connection's cache and resets it afterwards; ExecScript alone goes around it. TSQLiteTable steps
 * a statement to its end and copies each cell, so its cursor and field readers work on memory.
 * Engine failures leave as ESQLiteException.
 */
#include "aids/coderepo/SQLiteTable3.h"

#include "aids/coderepo/CodeRepo.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "db/DbClient.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// The engine's result codes, written out because its header is not included; step answers kRow or
// kDone when it succeeds, never kOk.
constexpr int kOk = 0, kBusy = 5, kRow = 100, kDone = 101;
// The engine's own numbers for a value's storage type. They double as the column kinds in
// fColTypes, so a column_type result can be stored there unchanged.
constexpr int kInteger = 1, kFloat = 2, kText = 3, kBlob = 4, kNull = 5;

// The entry points, in the order they are bound, each declared as the engine declares it.
struct TSqliteApi {
    int (*open)(const char*, sqlite3**);
    int (*close)(sqlite3*);
    int (*exec)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
    const char* (*libversion)();
    const char* (*errmsg)(sqlite3*);
    int (*errcode)(sqlite3*);
    void (*free)(void*);
    int (*get_table)(sqlite3*, const char*, char***, int*, int*, char**);
    void (*free_table)(char**);
    int (*complete)(const char*);
    long long (*last_insert_rowid)(sqlite3*); // sqlite3_int64 is long long, not int64_t
    void (*interrupt)(sqlite3*);
    int (*busy_handler)(sqlite3*, int (*)(void*, int), void*);
    int (*busy_timeout)(sqlite3*, int);
    int (*changes)(sqlite3*);
    int (*total_changes)(sqlite3*);
    int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    int (*column_count)(sqlite3_stmt*);
    const char* (*column_name)(sqlite3_stmt*, int);
    const char* (*column_decltype)(sqlite3_stmt*, int);
    int (*step)(sqlite3_stmt*);
    int (*data_count)(sqlite3_stmt*);
    const void* (*column_blob)(sqlite3_stmt*, int);
    int (*column_bytes)(sqlite3_stmt*, int);
    double (*column_double)(sqlite3_stmt*, int);
    int (*column_int)(sqlite3_stmt*, int);
    const unsigned char* (*column_text)(sqlite3_stmt*, int);
    int (*column_type)(sqlite3_stmt*, int);
    long long (*column_int64)(sqlite3_stmt*, int);
    int (*finalize)(sqlite3_stmt*);
    int (*reset)(sqlite3_stmt*);
    int (*bind_blob)(sqlite3_stmt*, int, const void*, int, void (*)(void*));
    int (*bind_text)(sqlite3_stmt*, int, const char*, int, void (*)(void*));
    int (*bind_int)(sqlite3_stmt*, int, int);
    int (*register_qv_api)(sqlite3*);
};
// LoadSqliteLibrary puts the address of name i into slot i of TSqliteApi, so both lists must
// change together and keep the same order.
const char* const kNames[] = {"sqlite3_open",
                              "sqlite3_close",
                              "sqlite3_exec",
                              "sqlite3_libversion",
                              "sqlite3_errmsg",
                              "sqlite3_errcode",
                              "sqlite3_free",
                              "sqlite3_get_table",
                              "sqlite3_free_table",
                              "sqlite3_complete",
                              "sqlite3_last_insert_rowid",
                              "sqlite3_interrupt",
                              "sqlite3_busy_handler",
                              "sqlite3_busy_timeout",
                              "sqlite3_changes",
                              "sqlite3_total_changes",
                              "sqlite3_prepare_v2",
                              "sqlite3_column_count",
                              "sqlite3_column_name",
                              "sqlite3_column_decltype",
                              "sqlite3_step",
                              "sqlite3_data_count",
                              "sqlite3_column_blob",
                              "sqlite3_column_bytes",
                              "sqlite3_column_double",
                              "sqlite3_column_int",
                              "sqlite3_column_text",
                              "sqlite3_column_type",
                              "sqlite3_column_int64",
                              "sqlite3_finalize",
                              "sqlite3_reset",
                              "sqlite3_bind_blob",
                              "sqlite3_bind_text",
                              "sqlite3_bind_int",
                              "sqlite3_register_qv_api"};
constexpr size_t kEntries = sizeof(kNames) / sizeof(kNames[0]);
// Guards the loader's use of the struct as an array of pointers: 35 members without padding, one
// for each name. It checks the number only; two swapped entries would still compile.
static_assert(kEntries == 35 && sizeof(TSqliteApi) == kEntries * sizeof(void*));

// Usable only while lib is set. Loading and freeing take libLock, but calls through the table do
// not, so the library has to stay loaded as long as a database is open.
TSqliteApi api{};
void* lib = nullptr;
std::mutex libLock;

// SQLITE_TRANSIENT: the engine copies the bytes before the bind returns.
void (*const kTransient)(void*) = reinterpret_cast<void (*)(void*)>(intptr_t(-1));

// Used both when column names are stored and when one is looked up, which makes the lookup ignore
// ASCII case.
std::string Upper(std::string s) {
    for (char& c : s) c = AsciiUpper(c);
    return s;
}

// Puts a in place of the first "%s", then b in place of the next one. A value without a
// placeholder left is dropped, so callers with a single "%s" pass an empty b.
std::string Fmt(const char* f, const std::string& a, const std::string& b) {
    std::string out = f;
    auto put = [&](const std::string& v) {
        const size_t at = out.find("%s");
        if (at != std::string::npos) out.replace(at, 2, v);
    };
    put(a);
    put(b);
    return out;
}

} // namespace

// A prepared statement taken from the connection's cache, put back (reset) on every way out.
struct TSQLiteDatabase::TStmt {
    TSQLiteDatabase& db;
    // A reference, not a copy: the text must outlive this object, because Bind still uses it for
    // its error message.
    const std::string& sql;
    sqlite3_stmt* h = nullptr;
    TCachedStmt* cached = nullptr; // the cache's entry, marked busy while this runs
    TStmt(TSQLiteDatabase& d, const std::string& s) : db(d), sql(s) {
        auto it = db.stmts_.find(sql);
        if (it != db.stmts_.end() && !it->second.busy) {
            // The pointer stays valid while other statements are added during this run, since an
            // unordered_map does not move its elements when it grows.
            cached = &it->second;
            cached->busy = true;
            h = static_cast<sqlite3_stmt*>(cached->h);
            return;
        }
        if (api.prepare_v2(db.fDB, sql.c_str(), -1, &h, nullptr) != kOk)
            db.RaiseEngineError("Error executing SQL", sql);
        // The engine reports success with a null handle when the text holds no statement, for
        // example only blanks or a comment.
        if (!h) db.RaiseEngineError("Could not prepare SQL statement", sql);
        // A statement running as part of another's rows (the same text busy), or past the
        // cache's size, is finalized after its run.
        if (it == db.stmts_.end() && db.stmts_.size() < 48) {
            cached = &db.stmts_.emplace(sql, TCachedStmt{h, true}).first->second;
        }
    }
    ~TStmt() {
        if (!h) return;
        // The reset makes the handle ready for its next run and ends its read, so a query left
        // after its first row, as in FindInteger, does not keep the file locked. It also runs when
        // Bind or a step has thrown.
        api.reset(h);
        if (cached)
            cached->busy = false;
        else
            api.finalize(h);
    }
    void Bind(const TSqlParams& params) {
        // The engine counts parameters from 1, so params[0] goes to the first "?".
        for (size_t i = 0; i < params.size(); ++i) {
            const TSqlParam& p = params[i];
            int rc;
            // A number such as 5000000000 is above 2147483647 and is refused here, before the cast
            // to int could cut it to another value.
            if (p.num && (*p.num < INT32_MIN || *p.num > INT32_MAX))
                rc = 25; // SQLITE_RANGE: only 32-bit numbers are bound as numbers
            else if (p.num)
                rc = api.bind_int(h, int(i + 1), int(*p.num));
            else
                rc = api.bind_text(h, int(i + 1), p.text.data(), int(p.text.size()), kTransient);
            if (rc != kOk) db.RaiseEngineError("Error binding parameter", sql);
        }
    }
};

int LoadSqliteLibrary(const std::wstring& path) {
    std::lock_guard<std::mutex> g(libLock);
    // The check is made under the lock, so of two threads loading at once the second finds the
    // library loaded and returns 0.
    if (lib) return 0;
    void* h = DbLoadLibrary(path);
    if (!h) return 1;
    // The addresses are collected in a local table and copied to api only when all are found; a
    // library lacking one entry leaves api and lib as they were.
    TSqliteApi bound{};
    void** slots = reinterpret_cast<void**>(&bound);
    for (size_t i = 0; i < kEntries; ++i) {
        slots[i] = DbGetProc(h, kNames[i]);
        if (!slots[i]) {
            DbFreeLibrary(h);
            return 2;
        }
    }
    api = bound;
    lib = h;
    return 0;
}

bool SqliteLibraryLoaded() { return lib != nullptr; }

void FreeSqliteLibrary() {
    std::lock_guard<std::mutex> g(libLock);
    if (!lib) return;
    DbFreeLibrary(lib);
    lib = nullptr;
    // Cleared together with lib, so that no pointer into the unloaded library remains; a later
    // load fills the table again.
    api = TSqliteApi{};
}

// ---- TSQLiteDatabase -----------------------------------------------------------------------

TSQLiteDatabase::TSQLiteDatabase(const std::string& fileName) : fFileName(fileName) {
    if (!lib) throw ESQLiteException("Failed to open database \"" + fileName + "\" : engine not loaded");
    sqlite3* h = nullptr;
    if (api.open(fileName.c_str(), &h) != kOk) {
        // The engine can hand back a handle even when opening fails. Its message belongs to that
        // handle, so the text is copied before the handle is closed.
        std::string msg = h ? Fmt("Failed to open database \"%s\" : %s", fileName, api.errmsg(h))
                            : Fmt("Failed to open database \"%s\" : unknown error", fileName, "");
        if (h) api.close(h);
        throw ESQLiteException(msg);
    }
    fDB = h;
    try {
        if (api.register_qv_api(fDB) != kOk)
            throw ESQLiteException(Fmt("Failed to register Quorvane extension  : %s", api.errmsg(fDB), ""));
        ExecSQL("PRAGMA SYNCHRONOUS=NORMAL;");
        ExecSQL("PRAGMA temp_store = MEMORY;");
    } catch (...) {
        api.close(fDB);
        fDB = nullptr;
        throw;
    }
}

TSQLiteDatabase::~TSQLiteDatabase() {
    if (!fDB) return;
    if (fInTrans) {
        try {
            // Has to run before the loop below: ExecSQL takes its statement from the cache, or
            // adds it there, and the loop then finalizes it with the rest.
            ExecSQL("ROLLBACK;");
        } catch (const ESQLiteException&) {
            // seam-check: allow empty-catch — the connection closes next, which rolls back what is left.
        }
    }
    // Every statement, the ROLLBACK's too, is finalized first: a connection with one left open
    // does not close and keeps its file and memory.
    for (auto& [sql, st] : stmts_) api.finalize(static_cast<sqlite3_stmt*>(st.h));
    stmts_.clear();
    api.close(fDB);
}

void TSQLiteDatabase::RaiseEngineError(const std::string& op, const std::string& sql) const {
    // Describes the connection's latest engine call, so it must be called right after the failing
    // one. With op "Error executing SQL" and the text "SELEC 1" the message reads: Error executing
    // SQL "SELEC 1" : near "SELEC": syntax error. When the engine holds no error, the text is op
    // alone.
    const char* m = fDB && api.errcode(fDB) != kOk ? api.errmsg(fDB) : nullptr;
    if (m && *m) throw ESQLiteException(Fmt((op + " \"%s\" : %s").c_str(), sql, m));
    throw ESQLiteException(op);
}

void TSQLiteDatabase::ExecSQL(const std::string& sql, const TSqlParams& params) {
    TStmt st(*this, sql);
    st.Bind(params);
    // Only kDone counts as success, so a statement that gives a row raises too; queries belong in
    // GetTable or FindInteger.
    if (api.step(st.h) != kDone) RaiseEngineError("Error executing SQL statement", sql);
}

void TSQLiteDatabase::ExecScript(const std::string& sql) {
    char* err = nullptr;
    if (api.exec(fDB, sql.c_str(), nullptr, nullptr, &err) == kOk) return;
    // The message is copied into a string first, because err is the engine's memory and is
    // released on the next line.
    const std::string msg = err ? err : (api.errmsg(fDB) ? api.errmsg(fDB) : "unknown error");
    if (err) api.free(err);
    throw ESQLiteException(Fmt("Error executing SQL statement \"%s\" : %s", sql, msg));
}

std::unique_ptr<TSQLiteTable> TSQLiteDatabase::GetTable(const std::string& sql, const TSqlParams& params,
                                                        const std::function<bool()>* stop) {
    return std::make_unique<TSQLiteTable>(*this, sql, params, stop);
}

// A query without rows raises "Table is at End of File", while a NULL in the first column gives 0.
// FindInteger is the way to tell "no row" apart without an exception.
int64_t TSQLiteDatabase::GetTableValue(const std::string& sql, const TSqlParams& params) {
    return GetTable(sql, params)->FieldAsInteger(0);
}

// On false, value keeps what the caller had in it. A NULL in the first column returns true with 0,
// which is how the engine converts NULL to an integer.
bool TSQLiteDatabase::FindInteger(const std::string& sql, const TSqlParams& params, int64_t& value) {
    TStmt st(*this, sql);
    st.Bind(params);
    const int rc = api.step(st.h);
    if (rc == kDone) return false;
    if (rc == kBusy) throw ESQLiteException("Could not prepare SQL statement");
    if (rc != kRow) RaiseEngineError("Could not retrieve data", sql);
    value = api.column_int64(st.h, 0);
    return true;
}

// As with GetTableValue, a query without rows raises; a NULL gives an empty string.
std::string TSQLiteDatabase::GetTableString(const std::string& sql, const TSqlParams& params) {
    return GetTable(sql, params)->FieldAsString(0);
}

bool TSQLiteDatabase::TableExists(const std::string& name) {
    // The name is bound, not spliced into the statement.
    std::string lower = name;
    // Both sides are lowered, so "Objects" finds a table created as "OBJECTS". Views do not match,
    // nor do tables of an attached file, as sqlite_master without a prefix is the main database's.
    for (char& c : lower) c = AsciiLower(c);
    return GetTable("select [sql] from sqlite_master where [type] = 'table' and lower(name) = ?", {lower})->Count() > 0;
}

void TSQLiteDatabase::BeginTransaction() {
    if (fInTrans) throw ESQLiteException("Transaction already open");
    ExecSQL("BEGIN TRANSACTION;");
    // Set only after the engine accepted BEGIN, so a failed start leaves no transaction for the
    // destructor to roll back.
    fInTrans = true;
}

void TSQLiteDatabase::Commit() {
    ExecSQL("COMMIT;");
    // Not reached when COMMIT raises, for instance on a busy file: the transaction still counts as
    // open, and the caller can try again or roll back.
    fInTrans = false;
}

void TSQLiteDatabase::Rollback() {
    ExecSQL("ROLLBACK;");
    fInTrans = false;
}

// Milliseconds the engine keeps retrying a locked file before it answers busy; zero or less turns
// the waiting off.
void TSQLiteDatabase::SetTimeout(int ms) { api.busy_timeout(fDB, ms); }
std::string TSQLiteDatabase::version() const { return api.libversion(); }
int64_t TSQLiteDatabase::GetLastInsertRowID() const { return api.last_insert_rowid(fDB); }
int TSQLiteDatabase::Changes() const { return api.changes(fDB); }

void TSQLiteDatabase::UpdateBlob(const std::string& sql, const std::string& bytes) {
    if (sql.find('?') == std::string::npos) RaiseEngineError("SQL must include a ? parameter", sql);
    TStmt st(*this, sql);
    // Bound here rather than through TStmt::Bind, which knows text and numbers only. Empty bytes
    // are stored as a blob of length 0, not as NULL, but TSQLiteTable reads both back as absent.
    if (api.bind_blob(st.h, 1, bytes.data(), int(bytes.size()), kTransient) != kOk)
        RaiseEngineError("Error binding blob to database", sql);
    if (api.step(st.h) != kDone) RaiseEngineError("Error executing SQL statement", sql);
}

// ---- TSQLiteTable --------------------------------------------------------------------------

TSQLiteTable::TSQLiteTable(TSQLiteDatabase& db, const std::string& sql, const TSqlParams& params,
                           const std::function<bool()>* stop) {
    TSQLiteDatabase::TStmt st(db, sql);
    st.Bind(params);
    for (;;) {
        // Asked before the first row as well. A stopped fetch raises nothing and keeps the rows
        // read so far, so the caller has to remember that it stopped the fetch.
        if (stop && *stop && (*stop)()) break;
        const int rc = api.step(st.h);
        if (rc == kDone) break;
        if (rc == kBusy) throw ESQLiteException("Could not prepare SQL statement");
        if (rc != kRow) db.RaiseEngineError("Could not retrieve data", sql);
        // Columns are described from the first row only. A query without rows therefore has
        // ColCount 0 and no names, and GetFieldIndex reports an empty dataset.
        if (fRowCount == 0) {
            fColCount = uint32_t(api.column_count(st.h));
            for (uint32_t c = 0; c < fColCount; ++c) {
                const char* n = api.column_name(st.h, int(c));
                fCols.push_back(Upper(n ? n : ""));
                const char* dt = api.column_decltype(st.h, int(c));
                int kind;
                // An expression such as count(*) has no declared type, so the storage type of its
                // first value decides for the whole column.
                if (!dt) {
                    kind = api.column_type(st.h, int(c));
                } else {
                    const std::string t = dt;
                    // The declared type is compared exactly, upper case and without a length:
                    // "INTEGER" is read as a number, while "INT", "integer" and "VARCHAR(20)"
                    // become text.
                    kind = t == "INTEGER" || t == "BOOLEAN"                                 ? kInteger
                           : t == "NUMERIC" || t == "FLOAT" || t == "DOUBLE" || t == "REAL" ? kFloat
                           : t == "BLOB"                                                    ? kBlob
                                                                                            : kText;
                }
                fColTypes.push_back(kind);
            }
        }
        for (uint32_t c = 0; c < fColCount; ++c) {
            TCell cell;
            if (api.column_type(st.h, int(c)) != kNull) {
                cell.present = true;
                // The column's kind decides how a value is read, not the value's own type: the
                // engine converts, so the text 'abc' in an INTEGER column is stored as 0.
                switch (fColTypes[c]) {
                    case kInteger:
                        cell.i = api.column_int64(st.h, int(c));
                        break;
                    case kFloat:
                        cell.d = api.column_double(st.h, int(c));
                        break;
                    case kBlob: {
                        const void* b = api.column_blob(st.h, int(c));
                        const int n = api.column_bytes(st.h, int(c));
                        if (b && n > 0)
                            cell.s.assign(static_cast<const char*>(b), size_t(n));
                        else
                            cell.present = false; // a blob of 0 bytes is stored absent
                        break;
                    }
                    default: {
                        const unsigned char* t = api.column_text(st.h, int(c));
                        // Asked after column_text, which may convert the value; the length then
                        // fits the converted text, and zero bytes inside it are kept.
                        const int n = api.column_bytes(st.h, int(c));
                        if (t) cell.s.assign(reinterpret_cast<const char*>(t), size_t(n));
                        break;
                    }
                }
            }
            // Cells lie row after row in one vector, so exactly fColCount cells must be added for
            // each row, absent ones included; At relies on it.
            fResults.push_back(std::move(cell));
        }
        ++fRowCount;
    }
    fRow = 0;
}

// Every field reader comes through here, so the row and column checks are made in one place. With
// 3 columns, row 2 and column 1 are cell 2 * 3 + 1 = 7. The reference points into the table and
// lives as long as it does.
const TSQLiteTable::TCell& TSQLiteTable::At(int col) const {
    if (EOF_()) throw ESQLiteException("Table is at End of File");
    if (col < 0 || uint32_t(col) >= fColCount) throw ESQLiteException("Field index out of range");
    return fResults[size_t(fRow) * fColCount + size_t(col)];
}

int64_t TSQLiteTable::FieldAsInteger(int col) const {
    const TCell& c = At(col);
    // Tested before the kind, so a NULL gives 0 even in a text column, where a present value
    // raises.
    if (!c.present) return 0;
    if (fColTypes[size_t(col)] == kInteger) return c.i;
    // The fraction is cut off, not rounded: 3.9 gives 3.
    if (fColTypes[size_t(col)] == kFloat) return int64_t(c.d);
    throw ESQLiteException("Not an integer or numeric field");
}

double TSQLiteTable::FieldAsDouble(int col) const {
    const TCell& c = At(col);
    if (!c.present) return 0;
    if (fColTypes[size_t(col)] == kInteger) return double(c.i);
    if (fColTypes[size_t(col)] == kFloat) return c.d;
    throw ESQLiteException("Not an integer or numeric field");
}

std::string TSQLiteTable::FieldAsString(int col) const {
    const TCell& c = At(col);
    // Differs from GetFields for a NULL in a number column: this gives an empty string, GetFields
    // gives "0".
    return c.present ? GetFields(col) : std::string();
}

const std::string* TSQLiteTable::FieldAsBlob(int col) const {
    const TCell& c = At(col);
    if (!c.present) return nullptr;
    if (fColTypes[size_t(col)] != kBlob) throw ESQLiteException("Not a Blob field");
    // Points into the table's own cell: the caller does not free it and must not use it after the
    // table is gone.
    return &c.s;
}

std::string TSQLiteTable::FieldAsBlobText(int col) const {
    const std::string* b = FieldAsBlob(col);
    return b ? *b : std::string();
}

bool TSQLiteTable::FieldIsNull(int col) const { return !At(col).present; }

std::string TSQLiteTable::GetFields(int col) const {
    const TCell& c = At(col);
    switch (fColTypes[size_t(col)]) {
        case kInteger:
            return std::to_string(c.present ? c.i : 0);
        case kFloat: {
            char buf[40];
            // Fifteen significant digits without trailing zeros: 0.1 gives "0.1" and 2.0 gives
            // "2". The longest result, with sign, point and exponent, fits the buffer easily.
            std::snprintf(buf, sizeof buf, "%.15g", c.present ? c.d : 0.0);
            return buf;
        }
        case kText:
            return c.s;
        case kBlob:
            return c.present ? c.s : std::string();
        default:
            return std::string(); // an expression column whose first value was NULL
    }
}

int TSQLiteTable::GetFieldIndex(const std::string& name) const {
    if (fCols.empty()) throw ESQLiteException("Field " + name + " Not found. Empty dataset");
    // Stored names are upper case already, so only the wanted one is converted. When two columns
    // share a name, as in a join of two tables with an "id", the first is found.
    const auto it = std::find(fCols.begin(), fCols.end(), Upper(name));
    if (it == fCols.end()) throw ESQLiteException("Field not found in dataset: " + name);
    return int(it - fCols.begin());
}

std::string TSQLiteTable::GetFieldByName(const std::string& name) const {
    // Checked before the name, so an empty table is reported as being at its end and not as
    // lacking the field.
    if (EOF_()) throw ESQLiteException("Table is at End of File");
    return GetFields(GetFieldIndex(name));
}

std::string TSQLiteTable::GetColumns(int col) const {
    // Gives the name in upper case and does not depend on the cursor; an index out of range gives
    // an empty string instead of raising.
    return col >= 0 && size_t(col) < fCols.size() ? fCols[size_t(col)] : std::string();
}

// Leaving the last row returns false but still moves the cursor: with 3 rows it goes from 2 to 3,
// where EOF_ holds and the field readers raise. Further calls leave it there.
bool TSQLiteTable::Next() {
    if (EOF_()) return false;
    ++fRow;
    return !EOF_();
}

bool TSQLiteTable::Previous() {
    // BOF also holds for an empty table, so fRow is never lowered below 0. From the end position
    // the step leads back to the last row.
    if (BOF()) return false;
    --fRow;
    return true;
}

bool TSQLiteTable::MoveFirst() {
    if (fRowCount == 0) return false;
    fRow = 0;
    return true;
}

bool TSQLiteTable::MoveLast() {
    // Without this check fRowCount - 1 would wrap round to 4294967295 on an empty table.
    if (fRowCount == 0) return false;
    fRow = fRowCount - 1;
    return true;
}

int TSQLiteTable::CountResult() const {
    if (EOF_()) return 0;
    try {
        // The number in the current row's first column, as for a "select count(*)", not the number
        // of rows. Text that does not start with a number, or a value too large for an int, makes
        // stoi throw and gives 0.
        return std::stoi(GetFields(0));
    } catch (const std::exception&) {
        return 0;
    }
}

// ---- The named mutex, elsewhere than on Windows --------------------------------------------
#ifndef _WIN32
namespace {
std::recursive_mutex repoMutex;
}
// Every TRepoMutex refers to this one mutex, so locking through one object holds off threads that
// use another. A thread that locks twice must unlock twice, and destroying the object releases
// nothing.
TRepoMutex::TRepoMutex() : h_(&repoMutex) {}
TRepoMutex::~TRepoMutex() = default;
void TRepoMutex::Lock() { static_cast<std::recursive_mutex*>(h_)->lock(); }
void TRepoMutex::Unlock() { static_cast<std::recursive_mutex*>(h_)->unlock(); }

namespace {
std::mutex repoUpdateMutex;
}
// try_lock does not wait: when the mutex is taken, the object is still built, with held_ false.
TRepoUpdateLock::TRepoUpdateLock() : h_(&repoUpdateMutex), held_(repoUpdateMutex.try_lock()) {}
TRepoUpdateLock::~TRepoUpdateLock() {
    // Unlocks only what this object locked, since unlocking a mutex held elsewhere is undefined.
    // It must be destroyed on the thread that created it.
    if (held_) static_cast<std::mutex*>(h_)->unlock();
}
#endif

} // namespace qv
