// MySQL / MariaDB connection handles.
#include "db/MySqlServer.h"
#include "db/MySqlClient.h"
#include "foundation/MySysUtils.h"

#include <algorithm>

namespace qv {

namespace {
constexpr int rowConnect = TMySqlClient::rowConnect;
} // namespace

TMySqlSession::TMySqlSession(TMySqlServer& s, st_mysql* iSes) : srv(s), is_inter(iSes != nullptr), mysql(iSes) {
    if (!mysql) mysql = srv.client.my.mysql_init(nullptr);
    if (!mysql) throw EMySqlError(&TMySqlClient::table[rowConnect], srv.client, nullptr);
}

TMySqlSession::~TMySqlSession() { SessionEnd(); }

void TMySqlSession::SessionBegin(const std::string& host, const std::string& user, const std::string& pswd,
                                 const std::string& db, unsigned port, unsigned connectTimeout,
                                 unsigned commandTimeout) {
    TMySqlClient& c = srv.client;
    if (c.mysql_options) {
        // The client library waits for the server without a limit otherwise: one that stops
        // answering would hold the caller for good. A read or write that outlasts the command
        // time-out ends the session with the lost connection's error.
        if (connectTimeout > 0) c.mysql_options(mysql, TMySqlClient::optConnectTimeout, &connectTimeout);
        if (commandTimeout > 0) {
            c.mysql_options(mysql, TMySqlClient::optReadTimeout, &commandTimeout);
            c.mysql_options(mysql, TMySqlClient::optWriteTimeout, &commandTimeout);
        }
    }
    if (!c.my.mysql_real_connect(mysql, host.c_str(), user.c_str(), pswd.c_str(), db.empty() ? nullptr : db.c_str(),
                                 port, nullptr, 0))
        throw EMySqlError(&TMySqlClient::table[rowConnect], c, mysql);
    is_conn = true;
}

void TMySqlSession::SessionEnd() {
    if (mysql && !is_inter) srv.client.my.mysql_close(mysql);
    mysql = nullptr;
    is_conn = false;
}

void TMySqlServer::Connect(const std::string& host, const std::string& user, const std::string& pswd,
                           const std::string& db, unsigned port, unsigned connectTimeout, unsigned commandTimeout) {
    Disconnect();
    ses = std::make_unique<TMySqlSession>(*this, nullptr);
    ses->SessionBegin(host, user, pswd, db, port, connectTimeout, commandTimeout);
    auto& my = client.my;
    // utf8mb4 where the server has it (5.5.3 on), so text outside the BMP survives.
    const char* cs = my.mysql_get_server_version(ses->mysql) >= 50503 ? "utf8mb4" : "utf8";
    for (const char* var : {"character_set_results", "character_set_client", "character_set_connection"})
        my.mysql_query(ses->mysql, (std::string("SET ") + var + " = " + cs).c_str());
}

bool TMySqlServer::ConnectIntercepted(st_mysql* iSes) {
    Disconnect();
    if (!iSes || client.my.mysql_ping(iSes) != 0) return false;
    ses = std::make_unique<TMySqlSession>(*this, iSes);
    ses->is_conn = true;
    return true;
}

void TMySqlServer::Disconnect() noexcept { ses.reset(); }

std::wstring TMySqlServer::ServerVsn() {
    const char* s = Handle() ? client.my.mysql_get_server_info(Handle()) : nullptr;
    return s ? DecodeUtf8(std::string(s)) : L"";
}

// ---- statement ----

TMySqlStmt::TMySqlStmt(TMySqlSession& s) : ses(s), client(s.srv.client), mysql(s.mysql) {
    if (!mysql) throw EMySqlError(nullptr, client, nullptr);
    stmt = client.my.mysql_stmt_init(mysql);
    if (!stmt) throw EMySqlError(&TMySqlClient::table[TMySqlClient::rowStmtInit], client, mysql);
}

TMySqlStmt::~TMySqlStmt() {
    if (sqlRes) client.my.mysql_free_result(sqlRes);
    if (stmt) client.my.mysql_stmt_close(stmt);
}

void TMySqlStmt::Prepare(const std::string& utf8) {
    DropResult();
    ranPlain = false;
    client.Chk(TMySqlClient::rowPrepare, client.my.mysql_stmt_prepare, stmt, utf8.c_str(), (unsigned long)utf8.size());
}

void TMySqlStmt::Bind(void* binds) {
    client.Chk(TMySqlClient::rowBindParam, client.my.mysql_stmt_bind_param, stmt, binds);
}

void TMySqlStmt::Define(void* defs) {
    if (!IsReal()) client.Chk(TMySqlClient::rowBindResult, client.my.mysql_stmt_bind_result, stmt, defs);
}

void TMySqlStmt::Execute() {
    DropResult();
    ranPlain = false;
    stmtRows = -1;
    client.Chk(TMySqlClient::rowExecute, client.my.mysql_stmt_execute, stmt);
    client.Chk(TMySqlClient::rowStore, client.my.mysql_stmt_store_result, stmt);
    stmtFetched = 0;
    if (client.mysql_stmt_num_rows) stmtRows = (long long)client.mysql_stmt_num_rows(stmt);
}

void TMySqlStmt::ExecuteReal(const std::string& utf8, bool stream) {
    DropResult();
    ranPlain = true;
    auto& my = client.my;
    client.Chk(TMySqlClient::rowRealQuery, my.mysql_real_query, mysql, utf8.c_str(), (unsigned long)utf8.size());
    HoldResult(stream ? my.mysql_use_result(mysql) : my.mysql_store_result(mysql), stream);
}

void TMySqlStmt::HoldResult(st_mysql_res* res, bool stream) {
    if (res != sqlRes) DropResult();
    auto& my = client.my;
    ranPlain = true;
    sqlRes = res;
    streaming = stream && res;
    fetchedRow = 0;
    numRows = res ? (long long)my.mysql_num_rows(res) : 0;
    numFields = res ? my.mysql_num_fields(res) : 0;
}

void TMySqlStmt::DropResult() {
    if (sqlRes) client.my.mysql_free_result(sqlRes);
    sqlRes = nullptr;
    streaming = false;
    fetchedRow = numRows = 0;
    numFields = 0;
}

bool TMySqlStmt::Fetch() {
    if (IsReal()) {
        if (!streaming) return ++fetchedRow > numRows;
        // A streamed result knows its count only at its end: one row is read and dropped.
        if (!client.my.mysql_fetch_row(sqlRes)) return true;
        ++fetchedRow;
        return false;
    }
    const int rc = client.Chk(TMySqlClient::rowFetch, client.my.mysql_stmt_fetch, stmt);
    if (rc == 100) return true;
    ++stmtFetched;
    return false;
}

char** TMySqlStmt::NextRealRow(unsigned long*& lens) {
    if (!IsReal()) return nullptr;
    char** row = client.my.mysql_fetch_row(sqlRes);
    if (!row) return nullptr;
    ++fetchedRow;
    lens = client.my.mysql_fetch_lengths(sqlRes);
    return row;
}

bool TMySqlStmt::FetchRealRow(TRawData& data) {
    if (numFields == 0) return false;
    unsigned long* lens = nullptr;
    char** row = NextRealRow(lens);
    if (!row) return false;
    for (unsigned f = 0; f < numFields; ++f) RawAppendCell(data, row[f], row[f] ? int32_t(lens[f]) : -1);
    return true;
}

bool TMySqlStmt::FetchFailed() const { return streaming && client.my.mysql_errno(mysql) != 0; }

void TMySqlStmt::FetchColumn(void* bind, unsigned colIdx) {
    client.Chk(TMySqlClient::rowFetchColumn, client.my.mysql_stmt_fetch_column, stmt, bind, colIdx, 0ul);
}

unsigned long long TMySqlStmt::GetAffectedRows() {
    return ranPlain ? client.my.mysql_affected_rows(mysql) : client.my.mysql_stmt_affected_rows(stmt);
}

st_mysql_res* TMySqlStmt::GetResultSet() {
    if (IsReal()) return sqlRes;
    return ranPlain ? nullptr : client.my.mysql_stmt_result_metadata(stmt);
}

int64_t TMySqlStmt::RowsAhead() const {
    if (IsReal()) return streaming ? -1 : std::max<int64_t>(numRows - fetchedRow, 0);
    return !ranPlain && stmtRows >= 0 ? std::max<int64_t>(stmtRows - stmtFetched, 0) : -1;
}

void TMySqlStmt::Close() {
    DropResult();
    ranPlain = false;
    stmtRows = -1;
    if (stmt) client.my.mysql_stmt_free_result(stmt);
}

} // namespace qv
