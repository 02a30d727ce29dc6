// ODBC environment, connection and statement handles.
#include "db/OdbcServer.h"

#include "db/AdoNet.h"
#include "db/DbText.h"
#include "db/OdbcClient.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {
void* IntAttr(intptr_t v) { return reinterpret_cast<void*>(v); }
} // namespace

// ---- session ----

TOdbcSession::TOdbcSession(TOdbcServer& s, void* iSes) : srv(s), hSes(iSes), is_inter(iSes != nullptr) {
    if (is_inter) return;
    TOdbcClient& c = srv.client;
    c.lastAllocType = SQL_HANDLE_DBC_;
    c.lastAllocInput = srv.hEnv;
    c.Chk(odAlloc, c.od.SQLAllocHandle, SQL_HANDLE_DBC_, srv.hEnv, &hSes);
}

TOdbcSession::~TOdbcSession() {
    try {
        SessionEnd();
    } catch (...) {
        // seam-check: allow empty-catch — ending a connection the server may have dropped already: the handle goes
        // either way.
    }
    if (hSes && !is_inter) srv.client.od.SQLFreeHandle(SQL_HANDLE_DBC_, hSes);
}

void TOdbcSession::SessionBegin(const std::wstring& connStr) {
    if (is_conn) return;
    TOdbcClient& c = srv.client;
    if (srv.timeLogin > 0) c.od.SQLSetConnectAttr(hSes, SQL_ATTR_LOGIN_TIMEOUT_, IntAttr(srv.timeLogin - 1), 0);
    const std::u16string w = WideToUtf16(connStr);
    char16_t out[1024];
    int16_t outLen = 0;
    c.Chk(odConnect, c.od.SQLDriverConnect, hSes, nullptr, w.c_str(), int16_t(w.size()), out, int16_t(1024), &outLen,
          uint16_t(0));
    // "03.80" and its terminating zero: a buffer of exactly ten bytes would lose the last digit.
    char16_t ver[16] = {};
    int16_t n = 0;
    c.od.SQLGetInfo(hSes, 10, ver, int16_t(sizeof ver - 2), &n);
    ODBC_ver = VersionTextToVsn(Utf16ToWide(ver, std::min<size_t>(size_t(std::max<int16_t>(n, 0)) / 2, 15)));
    is_conn = true;
}

void TOdbcSession::SessionEnd() {
    if (!is_conn) return;
    is_conn = false;
    srv.client.Chk(odDisconnect, srv.client.od.SQLDisconnect, hSes);
}

std::unique_ptr<TOdbcStmt> TOdbcSession::Prepare(const std::u16string& text) {
    auto st = std::make_unique<TOdbcStmt>(*this);
    st->Prepare(text);
    return st;
}

int32_t TOdbcSession::GetAttr(int32_t attr) {
    int32_t v = 0;
    srv.client.od.SQLGetConnectAttr(hSes, attr, &v, 4, nullptr);
    return v;
}

// ---- server ----

TOdbcServer::TOdbcServer(TOdbcClient& c) : client(c) {
    client.lastAllocType = SQL_HANDLE_ENV_;
    client.Chk(odAlloc, client.od.SQLAllocHandle, SQL_HANDLE_ENV_, nullptr, &hEnv);
    try {
        client.Chk(odSetEnv, client.od.SQLSetEnvAttr, hEnv, SQL_ATTR_ODBC_VERSION_, IntAttr(SQL_OV_ODBC3_), 0);
    } catch (...) {
        client.od.SQLFreeHandle(SQL_HANDLE_ENV_, hEnv);
        throw;
    }
}

TOdbcServer::~TOdbcServer() {
    ses = nullptr;
    sess.Clear(); // every connection handle before the environment it was made on
    if (hEnv) client.od.SQLFreeHandle(SQL_HANDLE_ENV_, hEnv);
}

void TOdbcServer::Connect(const std::wstring& connStr) {
    if (ses && ses->is_inter) Disconnect();
    if (!ses) {
        auto made = std::make_unique<TOdbcSession>(*this, nullptr);
        sess.Add(made.get());
        ses = made.release();
    }
    ses->SessionEnd();
    ses->SessionBegin(connStr);
}

void TOdbcServer::ConnectIntercepted(void* iSes) {
    if (ses && !ses->is_inter) Disconnect();
    if (ses) {
        ses->hSes = iSes;
        return;
    }
    auto made = std::make_unique<TOdbcSession>(*this, iSes);
    sess.Add(made.get());
    ses = made.release();
}

void TOdbcServer::Disconnect() {
    TOdbcSession* gone = ses;
    ses = nullptr;
    if (gone) sess.Delete(gone, true);
}

bool TOdbcServer::IsConnected() {
    return ses && (ses->is_conn || ses->is_inter) && ses->GetAttr(SQL_ATTR_CONNECTION_DEAD_) == 0;
}

std::wstring TOdbcServer::InfoText(uint16_t info) {
    if (!ses || !ses->hSes) return {};
    try {
        char16_t buf[256] = {};
        int16_t n = 0;
        client.od.SQLGetInfo(ses->hSes, info, buf, 255 * 2, &n);
        return Utf16ToWide(buf, std::min<size_t>(size_t(std::max<int16_t>(n, 0)) / 2, 255));
    } catch (...) {
        // A version text is only quoted in reports: a driver that cannot answer leaves it empty.
        return {};
    }
}

std::wstring TOdbcServer::ClientVsn() { return InfoText(7); }
std::wstring TOdbcServer::ServerVsn() { return InfoText(18); }

// ---- statement ----

TOdbcStmt::TOdbcStmt(TOdbcSession& s) : client(s.srv.client), ses(s), hSes(s.hSes) {
    auto& od = client.od;
    client.lastAllocType = SQL_HANDLE_STMT_;
    client.lastAllocInput = hSes;
    client.Chk(odAlloc, od.SQLAllocHandle, SQL_HANDLE_STMT_, hSes, &hStmt);
    od.SQLSetStmtAttr(hStmt, SQL_ATTR_ROWS_FETCHED_PTR_, &row_fetch, 0);
    od.SQLSetStmtAttr(hStmt, SQL_ATTR_NOSCAN_, IntAttr(SQL_NOSCAN_ON_), 0);
    if (s.srv.timeQuery > 0) od.SQLSetStmtAttr(hStmt, SQL_ATTR_QUERY_TIMEOUT_, IntAttr(s.srv.timeQuery - 1), 0);
}

TOdbcStmt::~TOdbcStmt() {
    if (hStmt) client.od.SQLFreeHandle(SQL_HANDLE_STMT_, hStmt);
}

void TOdbcStmt::Prepare(const std::u16string& text) {
    client.Chk(odPrepare, client.od.SQLPrepare, hStmt, text.c_str(), int32_t(text.size()));
}

void TOdbcStmt::Bind(TOdbcBindRec& r) {
    if (r.ValueType == SQL_C_WCHAR_ && r.ParValue) {
        // A cell of the row store may start at any byte: copied bytewise into an aligned buffer.
        std::u16string& b = bindbuf.emplace_back(size_t(r.BufLen / 2), u'\0');
        std::memcpy(b.data(), r.ParValue, b.size() * sizeof(char16_t));
        r.ParValue = bindbuf.back().data();
    }
    client.Chk(odBindParam, client.od.SQLBindParameter, hStmt, r.ParNumber, r.IOType, r.ValueType, r.ParType,
               uintptr_t(r.ColSize), r.DecDigits, r.ParValue, r.BufLen, r.StrInd);
}

void TOdbcStmt::Define(const TOdbcDefRec& d) {
    auto& od = client.od;
    od.SQLSetStmtAttr(hStmt, SQL_ATTR_ROW_BIND_TYPE_, IntAttr(intptr_t(d.RowSize)), 0);
    od.SQLSetStmtAttr(hStmt, SQL_ATTR_ROW_ARRAY_SIZE_, IntAttr(intptr_t(d.RowCnt)), 0);
    client.Chk(odBindCol, od.SQLBindCol, hStmt, d.ColNumber, d.TargetType, d.TargetValue, d.BufLen, d.StrInd);
}

void TOdbcStmt::Execute() {
    row_count = 0;
    client.Chk(odExecute, client.od.SQLExecute, hStmt);
}

int16_t TOdbcStmt::ExecDirect(const std::u16string& text) {
    row_count = 0;
    return client.Chk(odExecDirect, client.od.SQLExecDirect, hStmt, text.c_str(), int32_t(text.size()));
}

bool TOdbcStmt::Fetch(uint32_t& nRows) {
    row_fetch = 0;
    const int16_t rc = client.Chk(odFetch, client.od.SQLFetch, hStmt);
    if (rc == 100) row_fetch = 0;
    nRows = uint32_t(row_fetch);
    row_count += row_fetch;
    return rc == 100;
}

void TOdbcStmt::Cancel() { client.od.SQLCancel(hStmt); }

void TOdbcStmt::Close() {
    auto& od = client.od;
    client.Chk(odFreeStmt, od.SQLFreeStmt, hStmt, uint16_t(SQL_UNBIND_));
    client.Chk(odFreeStmt, od.SQLFreeStmt, hStmt, uint16_t(SQL_RESET_PARAMS_));
    client.Chk(odFreeStmt, od.SQLFreeStmt, hStmt, uint16_t(SQL_CLOSE_));
    od.SQLSetStmtAttr(hStmt, SQL_ATTR_ROWS_FETCHED_PTR_, &row_fetch, 0);
    bindbuf.clear();
}

int64_t TOdbcStmt::RowCount() {
    intptr_t rows = -1;
    return client.od.SQLRowCount(hStmt, &rows) >= 0 ? int64_t(rows) : -1;
}

} // namespace qv
