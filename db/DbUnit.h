// The abstract database manager: one connection, at most one current statement, a re-entrant
// connection lock, and the one way client errors become lastError texts and messages. Every
// client kind derives from TDBManager; no client exception escapes a manager's operations.
#pragma once
#include "db/DbKinds.h"
#include "foundation/Errors.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace qv {

class EDbError;
class IDbTarget; // db/DbTarget.h

// The stored connection a manager connects with (the fields of the options model's stored
// connection that the clients read). connStr is built just before connecting, cleared after.
struct TDbConnInfo {
    TDbType dbType = dbOracle;
    TDcType dcType = dcOdbc;
    uint8_t authType = 0; // as the stored connection's: 0 normal, 1 as SYSDBA, 2 as SYSOPER (Oracle)
    std::wstring srvName, dbName, userName, userPswd;
    int srvPort = 0;
    std::wstring dll; // client library file, empty for the default
    std::wstring connStr;
    std::wstring driver; // ODBC driver name for strings built here
    int FtimeOut1 = 10;  // connect time-out, seconds
    int FtimeOut2 = 0;   // command time-out, seconds
};

// The user-interface side of the manager, set by the engine; tests record through it.
struct TDbUiHooks {
    std::function<void(const std::wstring& text, bool msgBox)> showError;
    std::function<void(const std::wstring& text)> showWarning;
    std::function<void(const std::wstring& text, int kind)> trayNotice; // kind 7: lost connection
    std::function<void()> processMessages;                              // one pass of the message loop
    std::function<bool()> isMainThread;
};
TDbUiHooks& DbUiHooks();

// The silent abort of the database layer (the busy connection given up, the user told): every
// boundary guard swallows it as the EAbort it is (foundation/Errors.h).
struct EDbSilentAbort : EAbort {
    const char* what() const noexcept override { return "silent abort"; }
};

extern const wchar_t* const kLostConnection; // "Lost database connection."
extern const wchar_t* const kBusyConnection;

class TDBManager {
public:
    explicit TDBManager(TDbType _dbType);
    TDBManager(const TDBManager&) = delete;
    TDBManager& operator=(const TDBManager&) = delete;
    virtual ~TDBManager();

    // Slots in their fixed order (slot 0 is the constructor).
    virtual bool Intercept(IDbTarget* target, bool noConnect);
    virtual bool Connect(const TDbConnInfo& conn);
    virtual void Disconnect();
    virtual void StmtClose(bool isFree) = 0;
    virtual void StmtCancel() = 0; // from another thread, no lock
    virtual bool Prepare(const std::wstring& stmText, bool undefResSet) = 0;
    virtual bool Bind(void* bindData) = 0;
    virtual bool Execute() = 0;
    virtual bool Execute(const std::wstring& stmText, bool noLog, bool withInfo) = 0;
    virtual bool Define(void* defData) = 0;
    virtual bool Fetch(uint32_t& cnt) = 0;
    virtual bool Describe(const std::wstring& stmText, TDescArr& descArr) = 0;
    virtual bool DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) = 0;
    virtual void GetExecMessages(TExecMsgArr& errs) = 0;
    virtual int AddError(const EDbError* e, TExecMsgArr& errArr);
    virtual int SyntaxCheck(const wchar_t* stmText, int stmtLen, TExecMsgArr& errArr);
    virtual bool CatalogQuery(int qType, const wchar_t* db, const wchar_t* sch, const wchar_t* tbl, const wchar_t* col);
    virtual uint32_t GetServerVsn();
    virtual std::unique_ptr<TDBManager> Clone(bool noLock) = 0;

    // Raw rows for the result grid: 0 a row was appended, 1 none (the end, or a failure the
    // client reports elsewhere), 2 out of memory, 3 the client failed (logged in lastError).
    virtual int FetchRow(TRawData& raw) {
        (void)raw;
        return 1;
    }
    // "Client: ..." / "Server: ..." version texts quoted in error reports (ODBC, MySQL).
    virtual std::wstring ClientVsnText() { return {}; }
    virtual std::wstring ServerVsnText() { return {}; }

    // Connection lock: re-entrant; the main thread polls with message processing and gives up
    // after lockLimitMs with the busy warning and a silent abort; more than 10 nested waits abort
    // at once. Other threads wait as long as it takes.
    void Lock();
    void Unlock();
    bool IsLocked(); // another holder has it now

    void LogError(const std::wstring& ctx, const std::exception* e, bool msgBox = false);
    // One client slot's body: a failure is logged under `ctx` (in a message box too with msgBox)
    // and answered with fallback, so a caller sees one form whatever the client; a silent abort
    // (the lock given up) goes on to it. ctx nullptr answers fallback without a log entry, for
    // the probes whose failure is an answer of its own.
    template <class R, class F>
    R Guarded(const wchar_t* ctx, R fallback, F&& body, bool msgBox = false) {
        try {
            return body();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (ctx) LogError(ctx, &e, msgBox);
            return fallback;
        }
    }
    template <class F>
    bool Guarded(const wchar_t* ctx, F&& body) {
        return Guarded(ctx, false, body);
    }
    [[nodiscard]] bool Reconnect();
    bool CheckForErrors(PExecMsgArr errs);
    [[nodiscard]] bool ExecNonQuery(const std::wstring& stmText);
    // The session's server, login, database and schema from a context query (its four columns).
    bool GetContext(const std::wstring& contextQuery, std::wstring& srv, std::wstring& login, std::wstring& db,
                    std::wstring& schema);
    std::wstring GetContextDb();
    bool KillSession(const std::wstring& sessID);
    bool isPG() const { return IsPgFamily(dbType); }
    bool isTSql() const { return dbType == dbSqlServer || dbType == dbSybASE || dbType == dbSybASA; }
    // Defines column `col` (1-based) as wide text into a buffer of `chars` UTF-16 units.
    virtual bool DefineWide(uint16_t col, char16_t* buf, int chars, intptr_t* ind);
    // The records of the current result not fetched yet, when the client already holds them all
    // (a whole result read into memory); -1 when it cannot tell. Fetch rounds are sized from it.
    virtual int64_t RowsAhead() { return -1; }
    // The warnings the server keeps for the last statement (MySQL and MariaDB, read with SHOW
    // WARNINGS); 0 where the client reports its warnings as messages of their own.
    virtual unsigned WarningCount() { return 0; }
    // The rows the last executed statement found (a searched UPDATE counts the rows it matched,
    // also those it left as they were); -1 when the client cannot tell.
    virtual int64_t RowsAffected() { return -1; }
    // Runs the prepared statement once with the values bound since it was prepared, as a bulk
    // insert does row by row. The .NET manager hands the bound values to the add-in as one
    // buffer; the others execute as usual.
    virtual bool ExecuteBuffered() { return Execute(); }
    // Runs the prepared statement with its rows streaming from the server as it makes them, so
    // that the caller works on the first rounds while the later ones are on their way; RowsAhead
    // then answers -1. A client that cannot stream executes as usual.
    virtual bool ExecuteStreamed() { return Execute(); }

    // Where the server's own messages (PostgreSQL notices, RAISE) go the moment the client
    // reads them, on the thread inside the client; unset, they wait for GetExecMessages. Set and
    // cleared only by the lock's holder, so no other thread ever calls it.
    std::function<void(TExecMessage&& msg)> noticeSink;
    std::recursive_mutex cSec;
    std::atomic<int> bWaitLock{0};
    std::wstring stmt_txt;
    TDbConnInfo dbConn;
    bool hasConn = false; // dbConn holds a stored connection
    TDbType dbType;
    TDcType dcType = dcOdbc;
    bool connected = false, intercepted = false, canceled = false;
    // A number no other connection of the process had, new whenever a connection is begun,
    // joined or closed: what was read of a session (the server's id for it) is its session's
    // while this stays the same.
    std::uint64_t sessionEpoch = NewSessionEpoch();
    static std::uint64_t NewSessionEpoch() noexcept;
    std::atomic<int> noLogCnt{0};
    std::wstring lastError, lastErrorShort;
    // Why the last connection attempt through ConnectDBManager or ConnectForTarget failed, in
    // the client's words (empty after one that succeeded): what the connection dialog and the
    // Messages pane tell the user.
    std::wstring connectError;
    // The last failure's server code, SQLSTATE, 1-based position on its line and 0-based line
    // in the statement (0 / "" unknown): kept also when the call was quiet, for the caller's
    // own report.
    int lastErrCode = 0, lastErrPos = 0, lastErrLine = 0;
    std::wstring lastSqlState;
    bool lostConnection = false;
    uint8_t synFlag = 0;
    bool oraMsgTab = false, canCancel = false, noLogStmt = false;
    // Set while a piece of the user's script runs: a MySQL piece holding several statements
    // then runs as one multi-statement query, as the command-line client runs it. Never set for
    // the product's own statements.
    bool scriptPiece = false;
    int dbSpecType = 0;
    uint32_t ServerVsn = 0;
    int lockLimitMs = 15000;

protected:
    // Rebuilds dbConn.connStr for this client (quoted values); used by Reconnect and Clone.
    virtual void BuildConnStr(TDbConnInfo& conn) const { (void)conn; }
};

// Holds the lock for a scope.
class TDbLock {
public:
    explicit TDbLock(TDBManager& m) : m_(m) { m_.Lock(); }
    ~TDbLock() { m_.Unlock(); }
    TDbLock(const TDbLock&) = delete;
    TDbLock& operator=(const TDbLock&) = delete;

private:
    TDBManager& m_;
};

// Raises noLogCnt for a scope.
class TNoLog {
public:
    explicit TNoLog(TDBManager& m, bool on = true) : m_(m), on_(on) {
        if (on_) ++m_.noLogCnt;
    }
    ~TNoLog() {
        if (on_) --m_.noLogCnt;
    }
    TNoLog(const TNoLog&) = delete;
    TNoLog& operator=(const TNoLog&) = delete;

private:
    TDBManager& m_;
    bool on_;
};

// Manager of a connection's kinds; null for client kinds this build has no manager for.
std::unique_ptr<TDBManager> CreateDBManager(TDbType dbType, TDcType dcType);
// Replaces dbm when its class does not fit conn (keeping noLogCnt), then connects; a failure
// leaves its reason in connectError.
bool ConnectDBManager(std::unique_ptr<TDBManager>& dbm, const TDbConnInfo& conn);
// dbm.Connect(conn), and connectError after it: the client's short reason for a failure (its full
// report when it has no short one, else a text that says it gave none), empty after a success.
bool ConnectNoting(TDBManager& dbm, const TDbConnInfo& conn);
bool IsSqlServer2000(const TDBManager& dbm);
int MaxResultSets(TDbType dbType);
void AddRowsAffected(TExecMsgArr& errs, long long rows, int line);

// Connection strings: ";"-separated pairs split at the first "="; values may be quoted
// ('...' with backslash escapes, {...} with "}}" for "}"). Keys match whole, ignoring case.
std::wstring ConnStrValue(const std::wstring& connStr, const std::wstring& key);
void GetConnStrLogin(const std::wstring& connStr, std::wstring& user, std::wstring& pswd);
std::wstring OdbcQuoteValue(const std::wstring& v); // braces when needed, "}" doubled
std::wstring PgQuoteValue(const std::wstring& v);   // single quotes, \ and ' escaped
struct TConnPair {
    std::wstring key, value;
    bool hasValue = false;
};
std::vector<TConnPair> ConnStrSplit(const std::wstring& connStr);

} // namespace qv
