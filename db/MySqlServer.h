// The MySQL / MariaDB handles the MySQL manager works through: the connection (its own
// session, or the host program's live handle adopted, never closed here) and the statement
// (a prepared-statement handle, or the result of a plain query). The manager's lock serialises
// every call.
#pragma once
#include "db/DbKinds.h"

#include <cstdint>
#include <memory>
#include <string>

struct st_mysql;
struct st_mysql_stmt;
struct st_mysql_res;

namespace qv {

class TMySqlClient;
class TMySqlServer;

class TMySqlSession {
public:
    // With iSes the host's handle is adopted; without one mysql_init makes a new one.
    TMySqlSession(TMySqlServer& srv, st_mysql* iSes);
    ~TMySqlSession(); // SessionEnd
    TMySqlSession(const TMySqlSession&) = delete;
    TMySqlSession& operator=(const TMySqlSession&) = delete;

    // UTF-8 texts; port 0 the client's default. Time-outs in seconds, 0 none. Raises the
    // client's error.
    void SessionBegin(const std::string& host, const std::string& user, const std::string& pswd, const std::string& db,
                      unsigned port, unsigned connectTimeout, unsigned commandTimeout);
    void SessionEnd(); // closes an own handle

    TMySqlServer& srv;
    bool is_conn = false;
    bool is_inter = false;
    st_mysql* mysql = nullptr;
};

class TMySqlServer {
public:
    explicit TMySqlServer(TMySqlClient& client) : client(client) {}
    ~TMySqlServer() { Disconnect(); }
    TMySqlServer(const TMySqlServer&) = delete;
    TMySqlServer& operator=(const TMySqlServer&) = delete;

    // A new session, connected, its texts in UTF-8 from then on (utf8mb4 where the server has it).
    void Connect(const std::string& host, const std::string& user, const std::string& pswd, const std::string& db,
                 unsigned port, unsigned connectTimeout, unsigned commandTimeout);
    // Adopts the host's handle when it answers a ping; false (and no session) otherwise. Nothing
    // is sent on it: the host's character sets stay.
    bool ConnectIntercepted(st_mysql* iSes);
    void Disconnect() noexcept; // frees the session
    st_mysql* Handle() const { return ses ? ses->mysql : nullptr; }
    // The server's version text; empty without a session, never raises.
    std::wstring ServerVsn();

    TMySqlClient& client;
    std::unique_ptr<TMySqlSession> ses;
};

// One statement of a session: a prepared-statement handle and, while the last execution was a
// plain query that answered with rows, that query's result (IsReal). It lives on the handle the
// session held when it was made; the manager frees it before that session goes.
class TMySqlStmt {
public:
    // mysql_stmt_init on the session's handle (no round trip); raises the client's error.
    explicit TMySqlStmt(TMySqlSession& ses);
    ~TMySqlStmt(); // frees the held result and closes the statement handle, unless orphaned
    TMySqlStmt(const TMySqlStmt&) = delete;
    TMySqlStmt& operator=(const TMySqlStmt&) = delete;

    void Prepare(const std::string& utf8); // raises the server's error
    void Bind(void* binds);                // MYSQL_BIND records of the parameters
    void Define(void* defs);               // MYSQL_BIND records of the columns; nothing when plain
    // Executes the prepared text and stores its whole result on the client (a held plain result
    // goes first).
    void Execute();
    // A plain query; with stream its rows are read from the server as they are fetched (no
    // other command may go on the connection until they are read or Close ran). Raises.
    void ExecuteReal(const std::string& utf8, bool stream);
    // Takes over the result of a plain query run on the connection by the manager (null: the
    // query answered without rows); the statement counts as run plain.
    void HoldResult(st_mysql_res* res, bool stream);
    // True when there is no further row. A plain result is only stepped over (rows stored) or
    // read and dropped (streamed); a prepared one fetches into the defined records (101,
    // truncated, is a row).
    bool Fetch();
    // The next row of the plain result and its lengths, or none at its end (for a streamed
    // result, FetchFailed tells the end from a broken read).
    char** NextRealRow(unsigned long*& lens);
    // Appends the next plain row as length-prefixed cells (NULL apart from ''); false at the end.
    bool FetchRealRow(TRawData& data);
    bool FetchFailed() const;                      // a streamed result ended by an error, not by its last row
    void FetchColumn(void* bind, unsigned colIdx); // from offset 0 into one MYSQL_BIND record
    // Of the connection after a plain query (with or without rows), else of the statement.
    unsigned long long GetAffectedRows();
    // The held plain result (still held), else the prepared statement's metadata, which the
    // caller frees; none for a statement without columns.
    st_mysql_res* GetResultSet();
    bool IsReal() const { return sqlRes != nullptr; }
    // Rows not fetched yet: of a stored plain or prepared result; -1 while rows stream or unknown.
    int64_t RowsAhead() const;
    // The statement's results freed (a streamed one read to its end); ready for the next text.
    void Close();
    // The connection it was made on is no longer the session's: the handle is let go unclosed.
    void Orphan() { stmt = nullptr; }
    void DropResult(); // frees the held plain result (a streamed one read to its end)

    TMySqlSession& ses;
    TMySqlClient& client;
    st_mysql_res* sqlRes = nullptr;
    long long fetchedRow = 0, numRows = 0; // of sqlRes
    unsigned numFields = 0;                // of sqlRes
    st_mysql* mysql = nullptr;             // the session's handle when the statement was made
    st_mysql_stmt* stmt = nullptr;
    bool streaming = false;                   // sqlRes reads its rows from the server
    bool ranPlain = false;                    // the last execution was a plain query
    long long stmtRows = -1, stmtFetched = 0; // the prepared result's stored rows, -1 unknown
};

} // namespace qv
