// libpq bound at run time: the connection (notices, versions, cancel) and one statement run as
// an unnamed prepared statement, read in blocks into caller buffers or row by row as raw cells.
#pragma once
#include "db/DbClient.h"
#include "db/DbKinds.h"

#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;
struct pg_cancel;
struct pgNotify;

namespace qv {

class TPGSqlClient : public TDbClient {
public:
    using PConn = pg_conn*;
    using PRes = pg_result*;
    // Procedure fields in entry-table order.
    struct Procs {
        PConn (*PQsetdbLogin)(const char*, const char*, const char*, const char*, const char*, const char*,
                              const char*);
        int (*PQstatus)(const pg_conn*);
        void (*PQfinish)(PConn);
        int (*PQserverVersion)(const pg_conn*);
        int (*PQlibVersion)();
        pg_cancel* (*PQgetCancel)(PConn);
        void (*PQfreeCancel)(pg_cancel*);
        int (*PQcancel)(pg_cancel*, char*, int);
        void (*PQclear)(PRes);
        PRes (*PQexec)(PConn, const char*);
        PRes (*PQexecParams)(PConn, const char*, int, const unsigned*, const char* const*, const int*, const int*, int);
        PRes (*PQprepare)(PConn, const char*, const char*, int, const unsigned*);
        PRes (*PQexecPrepared)(PConn, const char*, int, const char* const*, const int*, const int*, int);
        int (*PQresultStatus)(const pg_result*);
        char* (*PQresultErrorMessage)(const pg_result*);
        char* (*PQerrorMessage)(const pg_conn*);
        char* (*PQresultErrorField)(const pg_result*, int);
        int (*PQntuples)(const pg_result*);
        int (*PQnfields)(const pg_result*);
        char* (*PQfname)(const pg_result*, int);
        unsigned (*PQftable)(const pg_result*, int);
        int (*PQftablecol)(const pg_result*, int);
        int (*PQfformat)(const pg_result*, int);
        unsigned (*PQftype)(const pg_result*, int);
        int (*PQfmod)(const pg_result*, int);
        int (*PQfsize)(const pg_result*, int);
        char* (*PQgetvalue)(const pg_result*, int, int);
        int (*PQgetisnull)(const pg_result*, int, int);
        int (*PQgetlength)(const pg_result*, int, int);
        void* (*PQsetNoticeReceiver)(PConn, void (*)(void*, const pg_result*), void*);
        pgNotify* (*PQnotifies)(PConn);
        void (*PQfreemem)(void*);
        int (*PQsetClientEncoding)(PConn, const char*);
        char* (*PQcmdTuples)(PRes);
        int (*PQgetCopyData)(PConn, char**, int);
        int (*PQputCopyData)(PConn, const char*, int);
        int (*PQputCopyEnd)(PConn, const char*);
        int (*PQsendQuery)(PConn, const char*);
        int (*PQsendQueryParams)(PConn, const char*, int, const unsigned*, const char* const*, const int*, const int*,
                                 int);
        int (*PQsendPrepare)(PConn, const char*, const char*, int, const unsigned*);
        int (*PQsendQueryPrepared)(PConn, const char*, int, const char* const*, const int*, const int*, int);
        PRes (*PQgetResult)(PConn);
        PConn (*PQconnectdbParams)(const char* const*, const char* const*, int);
    } pq{};
    int (*PQsetSingleRowMode)(PConn) = nullptr; // optional: older libraries lack it
    // Optional (libpq 17 on): rows arrive in results of up to the given count.
    int (*PQsetChunkedRowsMode)(PConn, int) = nullptr;
    // Optional too: describing without executing, and reading notifications without a query.
    PRes (*PQdescribePrepared)(PConn, const char*) = nullptr;
    int (*PQconsumeInput)(PConn) = nullptr;
    int (*PQisBusy)(PConn) = nullptr;
    int (*PQsocket)(const pg_conn*) = nullptr;
    int (*PQtransactionStatus)(const pg_conn*) = nullptr; // 0 idle, 2 in a block, 3 failed block

    static const TApiDispatch table[];
    static constexpr int tableLen = 43;
    bool Init(const std::wstring& dllName);
};

// PGRES_* result statuses used here.
enum {
    pgEmpty = 0,
    pgCommandOk = 1,
    pgTuplesOk = 2,
    pgCopyOut = 3,
    pgCopyIn = 4,
    pgFatal = 7,
    pgSingleTuple = 9,
    pgTuplesChunk = 12
};
// Rows per result of the chunked mode: small enough that the first rows show at once.
constexpr int kPgChunkRows = 256;

class EPgSqlError : public EDbError {
public:
    // From the error fields of a libpq result; stmtText (UTF-8) gives line and position.
    EPgSqlError(const TApiDispatch* disp, TPGSqlClient& client, const pg_result* res, const std::string* stmtText);
    EPgSqlError(const TApiDispatch* disp, std::wstring msg) : EDbError(disp, std::move(msg), 1) {}
    std::wstring SqlState() const override { return sqlState; }
    std::wstring sqlState;
};
// A statement could not be sent: the session is gone.
class EPgConnError : public EPgSqlError {
public:
    using EPgSqlError::EPgSqlError;
    bool IsConnLost() const override { return true; }
};

std::wstring PgTypeName(unsigned oid, int a, int b);
std::wstring PgVersionText(int v);
std::wstring PgAppName(); // "Quorvane - " + the host executable's file name

class TPGSqlServer {
public:
    explicit TPGSqlServer(TPGSqlClient& c) : client(c) {}
    ~TPGSqlServer();
    TPGSqlServer(const TPGSqlServer&) = delete;
    TPGSqlServer& operator=(const TPGSqlServer&) = delete;
    // "key=value;" pairs; values may be quoted. client_encoding and application_name are forced.
    void Connect(const std::wstring& connStr);
    void Disconnect();
    bool IsConnected();
    std::wstring ServerVsn();
    std::wstring ClientVsn();
    bool StmtCancel();

    TPGSqlClient& client;
    pg_conn* conn = nullptr;
    // Seconds a statement waits for each answer of the server; 0: no limit.
    int commandTimeout = 0;
    std::mutex noticesLock;
    std::vector<EPgSqlError> notices;
    // Set: a notice goes here as it arrives; true when taken (it is then not kept in notices).
    std::function<bool(EPgSqlError& e)> onNotice;
};

class TPgSQLStmt {
public:
    explicit TPgSQLStmt(TPGSqlServer& server);
    ~TPgSQLStmt();
    TPgSQLStmt(const TPgSQLStmt&) = delete;
    TPgSQLStmt& operator=(const TPgSQLStmt&) = delete;

    void ClearRes();
    bool Bind(const TOdbcBindRec& rec, TRawStorage storage);
    bool Define(const TOdbcDefRec& rec);
    // singleRowMode: rows stream from the server as they come (in chunks where the library can,
    // else one at a time) instead of being held whole in the client. Without bound parameters
    // the text goes in one simple-protocol send; with them the first run goes in one
    // extended-protocol send and a second run prepares: one round trip per run.
    bool Execute(bool raiseError, bool singleRowMode);
    bool CheckResult(bool raiseError);
    void NextResult();
    // Streaming: the rows of the current result set not read yet are dropped, so that the next
    // NextResult reaches the next set.
    void SkipRows();
    // Streaming: the current result is one of rows (a single row or a chunk).
    bool IsRowPart() const;
    // Streaming: the server's error that ended the rows early (thrown), nothing at the end.
    void RaiseStreamError();
    // Up to fCnt rows into the defined buffers; the number written. A streamed set that the
    // server ends with an error throws it, also when rows came before it in this block.
    int Fetch(int fCnt);
    // Rows of the current result not fetched yet; -1 while rows stream.
    int RowsAhead() const { return singleRow ? -1 : res ? rowCnt - curRow : 0; }
    // Appends the next row's cells; false at the end of the set. A server error that ends a
    // streamed set early is thrown, never read as the end.
    bool FetchRow(TRawData& raw);
    int Status() const;

    TPGSqlClient& client;
    pg_conn* conn;
    int timeout = 0; // the server's command time-out, seconds
    int parCnt = 0;
    std::vector<std::string> bindbuf;
    std::vector<unsigned> parTypes;
    std::vector<const char*> parValues;
    std::vector<int> parLengths, parFormats;
    std::vector<size_t> parBuf; // index into bindbuf per parameter (npos: NULL)
    std::vector<TOdbcDefRec> defines;
    int curRow = 0, rowCnt = 0, fldCnt = 0;
    bool prepared = false;
    bool paramsFixed = false; // run once: later binds name their parameter by number
    pg_result* res = nullptr;
    std::string stmt_text;
    long long affectedRows = -1;
    bool singleRow = false;
    bool simple = false; // several statements: sent unprepared
    std::thread::id threadId;

private:
    // The next result, waited for at most the command time-out.
    pg_result* GetResult();
};

// The raw cell of one value (see the cell table): appended to raw.
void PgAppendCell(TRawData& raw, unsigned oid, const char* text, int len);

} // namespace qv
