// libpq binding, connection and statement.
#include "db/PgClient.h"
#include "db/DbValues.h"
#include "foundation/Errors.h"
#include "db/DbText.h"
#include "db/DbUnit.h"
#include "foundation/Global.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qv {

const TApiDispatch TPGSqlClient::table[] = {
    {0, L"TPGSqlClient.Init", 0},
    {0, L"PQsetdbLogin", 0},
    {0, L"PQstatus", 0},
    {0, L"PQfinish", 0},
    {0, L"PQserverVersion", 0},
    {0, L"PQlibVersion", 0},
    {0, L"PQgetCancel", 0},
    {0, L"PQfreeCancel", 0},
    {0, L"PQcancel", 0},
    {0, L"PQclear", 0},
    {0, L"PQexec", 0},
    {0, L"PQexecParams", 0},
    {0, L"PQprepare", 0},
    {0, L"PQexecPrepared", 0},
    {0, L"PQresultStatus", 0},
    {0, L"PQresultErrorMessage", 0},
    {0, L"PQerrorMessage", 0},
    {0, L"PQresultErrorField", 0},
    {0, L"PQntuples", 0},
    {0, L"PQnfields", 0},
    {0, L"PQfname", 0},
    {0, L"PQftable", 0},
    {0, L"PQftablecol", 0},
    {0, L"PQfformat", 0},
    {0, L"PQftype", 0},
    {0, L"PQfmod", 0},
    {0, L"PQfsize", 0},
    {0, L"PQgetvalue", 0},
    {0, L"PQgetisnull", 0},
    {0, L"PQgetlength", 0},
    {0, L"PQsetNoticeReceiver", 0},
    {0, L"PQnotifies", 0},
    {0, L"PQfreemem", 0},
    {0, L"PQsetClientEncoding", 0},
    {0, L"PQcmdTuples", 0},
    {0, L"PQgetCopyData", 0},
    {0, L"PQputCopyData", 0},
    {0, L"PQputCopyEnd", 0},
    {0, L"PQsendQuery", 0},
    {0, L"PQsendQueryParams", 0},
    {0, L"PQsendPrepare", 0},
    {0, L"PQsendQueryPrepared", 0},
    {0, L"PQgetResult", 0},
    {0, L"PQconnectdbParams", 0},
};
static_assert(sizeof(TPGSqlClient::table) / sizeof(TApiDispatch) == TPGSqlClient::tableLen + 1);
static_assert(sizeof(TPGSqlClient::Procs) == sizeof(void*) * TPGSqlClient::tableLen);

namespace {
const TApiDispatch* Row(const char* name) {
    for (int i = 1; i <= TPGSqlClient::tableLen; ++i)
        if (EncodeUtf8(TPGSqlClient::table[i].name) == name) return &TPGSqlClient::table[i];
    return nullptr;
}
const TApiDispatch* const rowSendPrepare = Row("PQsendPrepare");
const TApiDispatch* const rowSendQueryPrepared = Row("PQsendQueryPrepared");
const TApiDispatch* const rowSendQueryParams = Row("PQsendQueryParams");
const TApiDispatch* const rowCancel = Row("PQcancel");
const TApiDispatch* const rowGetResult = Row("PQgetResult");

std::wstring ConnMessage(TPGSqlClient& c, pg_conn* conn) {
    const char* m = conn ? c.pq.PQerrorMessage(conn) : nullptr;
    std::wstring w = m ? DecodeUtf8(std::string(m)) : L"";
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r')) w.pop_back();
    return w;
}
} // namespace

bool TPGSqlClient::Init(const std::wstring& dllName) {
    if (hDll) return true;
    TDbClient::Init(dllName, table, tableLen, &pq);
    PQsetSingleRowMode = reinterpret_cast<int (*)(PConn)>(Optional("PQsetSingleRowMode"));
    PQsetChunkedRowsMode = reinterpret_cast<int (*)(PConn, int)>(Optional("PQsetChunkedRowsMode"));
    PQdescribePrepared = reinterpret_cast<PRes (*)(PConn, const char*)>(Optional("PQdescribePrepared"));
    PQconsumeInput = reinterpret_cast<int (*)(PConn)>(Optional("PQconsumeInput"));
    PQisBusy = reinterpret_cast<int (*)(PConn)>(Optional("PQisBusy"));
    PQsocket = reinterpret_cast<int (*)(const pg_conn*)>(Optional("PQsocket"));
    PQtransactionStatus = reinterpret_cast<int (*)(const pg_conn*)>(Optional("PQtransactionStatus"));
    return true;
}

EPgSqlError::EPgSqlError(const TApiDispatch* d, TPGSqlClient& client, const pg_result* res, const std::string* stmtText)
    : EDbError(d, L"", 0) {
    auto field = [&](char code) -> std::wstring {
        const char* v = res ? client.pq.PQresultErrorField(res, code) : nullptr;
        return v ? DecodeUtf8(std::string(v)) : std::wstring();
    };
    std::wstring msg = field('M');
    if (msg.empty()) return;
    if (stmtText) {
        size_t q1 = msg.find(L'"'), q2 = q1 == std::wstring::npos ? q1 : msg.find(L'"', q1 + 1);
        errLen = q2 == std::wstring::npos ? 0 : int(q2 - q1 - 1);
    }
    sqlState = field('C');
    isWarning = sqlState.rfind(L"00", 0) == 0 || sqlState.rfind(L"01", 0) == 0 || sqlState.rfind(L"02", 0) == 0;
    if (!isWarning) msg = L"SQL State: " + sqlState + L",  " + msg;
    msg = field('S') + L": " + msg;
    static const std::pair<char, const wchar_t*> extra[] = {{'D', L"Details: "},
                                                            {'H', L"Hint: "},
                                                            {'W', L"Context: "},
                                                            {'q', L"Internal Query: "},
                                                            {'p', L"Internal Query Position: "}};
    for (auto& [code, label] : extra) {
        std::wstring v = field(code);
        if (!v.empty()) msg += L";\r\n" + std::wstring(label) + v;
    }
    errCode = 1;
    std::wstring pos = field('P');
    if (stmtText && !pos.empty()) {
        // The position counts characters; walk the UTF-8 text by code points.
        long n = std::wcstol(pos.c_str(), nullptr, 10);
        std::wstring text = DecodeUtf8(*stmtText);
        // The character at the position is counted too: it is its own 1-based column.
        errPos = 0;
        for (long i = 0; i < n && size_t(i) < text.size(); ++i) {
            wchar_t c = text[size_t(i)];
            if (c == L'\n') ++errLine;
            if (c == L'\n' || c == L'\r')
                errPos = 0;
            else
                ++errPos;
        }
    }
    SetMessage(msg);
}

std::wstring PgTypeName(unsigned oid, int a, int b) {
    static const std::pair<unsigned, const wchar_t*> names[] = {
        {16, L"bool"},        {17, L"bytea"},
        {18, L"char"},        {19, L"name"},
        {20, L"int8"},        {21, L"int2"},
        {22, L"int2vector"},  {23, L"int4"},
        {24, L"regproc"},     {25, L"text"},
        {26, L"oid"},         {700, L"float4"},
        {701, L"float8"},     {1043, L"varchar"},
        {1082, L"date"},      {1083, L"time"},
        {1114, L"timestamp"}, {1184, L"timestamp with time zone"},
        {1186, L"interval"},  {1266, L"time with time zone"},
        {1560, L"bit"},       {1562, L"varbit"},
        {1700, L"numeric"}};
    std::wstring n;
    for (auto& [o, name] : names)
        if (o == oid) n = name;
    if (a > 0) {
        if (oid == 1700)
            n += L"(" + IntToW(a) + (b > 0 ? L"," + IntToW(b) : L"") + L")";
        else if (oid == 1043 || oid == 1560 || oid == 1562)
            n += L"(" + IntToW(a) + L")";
    }
    return n;
}

std::wstring PgVersionText(int v) {
    return IntToW(v / 10000) + L"." + IntToW((v % 10000) / 100) + L"." + IntToW(v % 100);
}

std::wstring PgAppName() { return L"Quorvane - " + GetExeName(); }

TPGSqlServer::~TPGSqlServer() { Disconnect(); }

void TPGSqlServer::Connect(const std::wstring& connStr) {
    Disconnect();
    std::vector<TConnPair> pairs = ConnStrSplit(connStr);
    auto force = [&](const wchar_t* key, const std::wstring& value) {
        for (auto& p : pairs)
            if (EqualAsciiText(p.key, key)) {
                p.value = value;
                p.hasValue = true;
                return;
            }
        pairs.push_back({key, value, true});
    };
    force(L"client_encoding", L"UTF8");
    force(L"application_name", PgAppName());
    std::vector<std::string> keys, values;
    for (auto& p : pairs) {
        keys.push_back(EncodeUtf8(p.key));
        values.push_back(EncodeUtf8(p.value));
    }
    std::vector<const char*> k, v;
    for (size_t i = 0; i < pairs.size(); ++i) {
        k.push_back(keys[i].c_str());
        v.push_back(pairs[i].hasValue ? values[i].c_str() : nullptr);
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    conn = client.pq.PQconnectdbParams(k.data(), v.data(), 0);
    client.pq.PQsetNoticeReceiver(
        conn,
        [](void* arg, const pg_result* r) {
            auto* self = static_cast<TPGSqlServer*>(arg);
            EPgSqlError e(nullptr, self->client, r, nullptr);
            if (self->onNotice) {
                try {
                    if (self->onNotice(e)) return;
                } catch (...) {
                    // Inside libpq: nothing may unwind through it; the notice is kept below.
                    ReportCaught(L"PostgreSQL notice");
                }
            }
            std::lock_guard<std::mutex> g(self->noticesLock);
            self->notices.push_back(std::move(e));
        },
        this);
}

void TPGSqlServer::Disconnect() {
    if (conn) client.pq.PQfinish(conn);
    conn = nullptr;
}

bool TPGSqlServer::IsConnected() { return conn && client.pq.PQstatus(conn) == 0; }
std::wstring TPGSqlServer::ServerVsn() { return conn ? PgVersionText(client.pq.PQserverVersion(conn)) : L""; }
std::wstring TPGSqlServer::ClientVsn() { return PgVersionText(client.pq.PQlibVersion()); }

bool TPGSqlServer::StmtCancel() {
    pg_cancel* c = conn ? client.pq.PQgetCancel(conn) : nullptr;
    if (!c) return false;
    char buf[256] = {};
    int r = client.pq.PQcancel(c, buf, 255);
    client.pq.PQfreeCancel(c);
    if (r != 1) throw EPgSqlError(rowCancel, DecodeUtf8(std::string(buf)));
    return true;
}

TPgSQLStmt::TPgSQLStmt(TPGSqlServer& server)
    : client(server.client), conn(server.conn), timeout(server.commandTimeout) {}

pg_result* TPgSQLStmt::GetResult() {
    // libpq's own wait has no limit: a server that stops answering (its processes stopped, its
    // machine paused) would hold the caller for good. With a command time-out the wait is ours.
    if (timeout > 0 && client.PQisBusy && client.PQconsumeInput && client.PQsocket) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
        while (client.PQisBusy(conn)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            const int sock = client.PQsocket(conn);
            if (sock < 0) break; // the connection is gone: PQgetResult says so at once
            if (left <= 0 || !DbWaitReadable(sock, int(left))) {
                if (std::chrono::steady_clock::now() < deadline) continue;
                // The session is in the middle of a statement nobody will finish: it is closed.
                throw EPgConnError(rowGetResult, L"The server did not answer within " + IntToW(timeout) +
                                                     L" seconds (the command time-out); the connection is closed.");
            }
            if (!client.PQconsumeInput(conn)) break; // a read error: PQgetResult gives it
        }
    }
    return client.pq.PQgetResult(conn);
}

TPgSQLStmt::~TPgSQLStmt() {
    try {
        while (res) NextResult();
    } catch (...) {
        // seam-check: allow empty-catch — A destructor's best-effort cleanup: nothing may leave it, and the results go
        // either way.
    }
}

void TPgSQLStmt::ClearRes() {
    if (res) client.pq.PQclear(res);
    res = nullptr;
}

int TPgSQLStmt::Status() const { return res ? client.pq.PQresultStatus(res) : -1; }

namespace {
template <class T>
std::string BigEndian(T v) {
    std::string s(sizeof(T), '\0');
    std::memcpy(s.data(), &v, sizeof(T));
    // The engine runs on little-endian machines only (x86, x64).
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(s[i], s[sizeof(T) - 1 - i]);
    return s;
}
} // namespace

bool TPgSQLStmt::Bind(const TOdbcBindRec& rec, TRawStorage storage) {
    size_t slot;
    if (!paramsFixed) {
        slot = size_t(parCnt++);
        parTypes.push_back(0);
        parValues.push_back(nullptr);
        parLengths.push_back(0);
        parFormats.push_back(0);
    } else {
        if (rec.ParNumber < 1 || rec.ParNumber > parTypes.size())
            throw std::runtime_error("PG Native Bind: Invalid parameter number: " + std::to_string(rec.ParNumber));
        slot = rec.ParNumber - 1u;
    }
    unsigned oid = 0;
    int format = 0;
    bool isNull = rec.ParValue == nullptr || (rec.StrInd && *rec.StrInd == -1);
    std::string v;
    const auto* p = static_cast<const uint8_t*>(rec.ParValue);
    auto get = [&](auto t) {
        decltype(t) x{};
        std::memcpy(&x, p, sizeof x);
        return x;
    };
    bool ok = true;
    switch (storage) {
        case rsWCHAR: {
            oid = 1043;
            std::u16string u;
            // A cell of the row store may start at any byte: copied, never read as char16_t in place.
            if (p) {
                u.resize(size_t(rec.BufLen / 2));
                std::memcpy(u.data(), p, u.size() * sizeof(char16_t));
            }
            while (!u.empty() && u.back() == 0) u.pop_back();
            v = EncodeUtf8(Utf16ToWide(u.data(), u.size()));
            break;
        }
        case rsBINARY:
            oid = 17;
            format = 1;
            if (p) v.assign(reinterpret_cast<const char*>(p), size_t(rec.BufLen));
            break;
        case rsINT8:
            oid = 21;
            format = 1;
            if (p) v = BigEndian<int16_t>(int8_t(*p));
            break;
        case rsUINT8:
            oid = 21;
            format = 1;
            if (p) v = BigEndian<int16_t>(int16_t(*p));
            break;
        case rsINT16:
        case rsUINT16:
            oid = 21;
            format = 1;
            if (p) v = BigEndian(get(int16_t()));
            break;
        case rsINT32:
            oid = 23;
            format = 1;
            if (p) v = BigEndian(get(int32_t()));
            break;
        case rsUINT32:
            oid = 26;
            format = 1;
            if (p) v = BigEndian(get(uint32_t()));
            break;
        case rsINT64:
        case rsUINT64:
            oid = 20;
            format = 1;
            if (p) v = BigEndian(get(int64_t()));
            break;
        case rsFLOAT:
            oid = 700;
            format = 1;
            if (p) v = BigEndian(get(float()));
            break;
        case rsDOUBLE:
            oid = 701;
            format = 1;
            if (p) v = BigEndian(get(double()));
            break;
        case rsBIT:
            oid = 1560;
            if (p) v = *p ? "1" : "0";
            break;
        case rsBOOL:
            oid = 16;
            if (p) v = *p ? "t" : "f";
            break;
        case rsCHAR: {
            oid = 1043;
            if (p) {
                size_t n = size_t(rec.BufLen);
                const char* c = reinterpret_cast<const char*>(p);
                v = EncodeUtf8(std::wstring(c, c + strnlen(c, n))); // 8-bit text taken as Latin-1
            }
            break;
        }
        case rsBITSTR:
            oid = 1562;
            if (p)
                for (uint32_t i = 0; i < rec.ColSize && i / 8 < size_t(rec.BufLen); ++i)
                    v += (p[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
            break;
        case rsDECIMALSTR: {
            oid = 1043;
            if (p) {
                const char* c = reinterpret_cast<const char*>(p);
                v.assign(c, strnlen(c, size_t(rec.BufLen)));
                for (char& ch : v)
                    if (ch == ',') ch = '.';
            }
            break;
        }
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ: {
            // The value is a date/time text (UTF-8) in ISO form.
            static const unsigned oids[] = {1082, 1083, 1114, 1184};
            oid = oids[storage - rsDATE];
            if (p) {
                const char* c = reinterpret_cast<const char*>(p);
                v.assign(c, strnlen(c, size_t(rec.BufLen)));
            }
            break;
        }
        default:
            oid = 0;
            isNull = true;
            ok = false;
            break;
    }
    if (prepared && parTypes[slot] != oid)
        throw std::runtime_error("PG Native Bind: Changed parameter type after prepare.");
    parTypes[slot] = oid;
    parFormats[slot] = format;
    if (isNull) {
        parValues[slot] = nullptr;
        parLengths[slot] = 0;
    } else {
        bindbuf.push_back(std::move(v));
        // Values point into bindbuf, whose strings may move when it grows: re-point all of them.
        parBuf.resize(parTypes.size(), std::string::npos);
        parBuf[slot] = bindbuf.size() - 1;
        for (size_t i = 0; i < parBuf.size(); ++i)
            if (parBuf[i] != std::string::npos && parValues[i] != nullptr) parValues[i] = bindbuf[parBuf[i]].data();
        parValues[slot] = bindbuf.back().data();
        parLengths[slot] = int(bindbuf.back().size());
    }
    return ok;
}

bool TPgSQLStmt::Define(const TOdbcDefRec& rec) {
    for (auto& d : defines)
        if (d.ColNumber == rec.ColNumber) {
            d = rec;
            return true;
        }
    defines.push_back(rec);
    return true;
}

bool TPgSQLStmt::Execute(bool raiseError, bool singleRowMode) {
    threadId = std::this_thread::get_id();
    auto& pq = client.pq;
    // Without parameters nothing needs preparing: the simple protocol parses, describes and runs
    // the text in one send (several statements too), where prepare-then-execute costs two round
    // trips per statement.
    if (parCnt == 0 && !prepared) simple = true;
    // Most statements with parameters run once (a catalogue level, a lookup): the first run
    // parses, binds and executes the unnamed statement in one send. A statement run again is
    // prepared then, so its later runs are parsed once.
    const bool once = !prepared && !simple && !paramsFixed;
    // Results of a previous execution are read to the end before the connection takes a new one.
    while (res) NextResult();
    if (!prepared && !simple && !once) {
        if (!pq.PQsendPrepare(conn, "", stmt_text.c_str(), parCnt, parCnt ? parTypes.data() : nullptr))
            throw EPgConnError(rowSendPrepare, ConnMessage(client, conn));
        res = GetResult();
        prepared = true;
        while (res) {
            if (pq.PQresultStatus(res) == pgFatal) {
                EPgSqlError e(rowSendPrepare, client, res, &stmt_text);
                while (res) NextResult();
                if (pq.PQstatus(conn) != 0) throw EPgConnError(rowSendPrepare, e.message);
                // A text of several statements cannot be prepared; without parameters it runs through
                // the simple protocol, which returns one result per statement.
                if (parCnt == 0 && e.sqlState == L"42601" &&
                    e.message.find(L"multiple commands") != std::wstring::npos) {
                    simple = true;
                    break;
                }
                throw e;
            }
            NextResult();
        }
    }
    if (simple) {
        if (!pq.PQsendQuery(conn, stmt_text.c_str()))
            throw EPgConnError(rowSendQueryPrepared, ConnMessage(client, conn));
    } else if (once) {
        if (!pq.PQsendQueryParams(conn, stmt_text.c_str(), parCnt, parTypes.data(), parValues.data(), parLengths.data(),
                                  parFormats.data(), 0))
            throw EPgConnError(rowSendQueryParams, ConnMessage(client, conn));
    } else if (!pq.PQsendQueryPrepared(conn, "", parCnt, parValues.data(), parLengths.data(), parFormats.data(), 0)) {
        throw EPgSqlError(rowSendQueryPrepared, ConnMessage(client, conn));
    }
    paramsFixed = true;
    singleRow = false;
    if (singleRowMode) {
        // Chunks of rows cost far less than one result per row; older libraries have only the
        // latter.
        singleRow = client.PQsetChunkedRowsMode ? client.PQsetChunkedRowsMode(conn, kPgChunkRows) == 1
                                                : client.PQsetSingleRowMode && client.PQsetSingleRowMode(conn) == 1;
    }
    res = GetResult();
    curRow = 0;
    rowCnt = fldCnt = 0;
    return res ? CheckResult(raiseError) : false;
}

bool TPgSQLStmt::CheckResult(bool raiseError) {
    auto& pq = client.pq;
    int st = pq.PQresultStatus(res);
    if (st == pgFatal) {
        if (pq.PQstatus(conn) == 0 && !raiseError) return false;
        EPgSqlError e(rowSendQueryPrepared, client, res, &stmt_text);
        // Nothing follows an error but the end of the statement's results; reading up to it also
        // lets libpq see a session that the server closed after sending its error (a terminated
        // backend's 57P01 comes first, the end of the connection after it).
        ClearRes();
        while ((res = GetResult()) != nullptr) ClearRes();
        if (pq.PQstatus(conn) != 0)
            // The server ended the session (terminated, restarted, network gone).
            throw EPgConnError(rowSendQueryPrepared, e.message.empty() ? ConnMessage(client, conn) : e.message);
        if (!raiseError) return false;
        throw e;
    }
    curRow = 0;
    rowCnt = fldCnt = 0;
    if (st == pgTuplesOk || st == pgSingleTuple || st == pgTuplesChunk) {
        rowCnt = pq.PQntuples(res);
        fldCnt = pq.PQnfields(res);
    }
    const char* t = pq.PQcmdTuples(res);
    if (t && *t) affectedRows = std::atoll(t);
    return true;
}

void TPgSQLStmt::NextResult() {
    auto& pq = client.pq;
    if (res) {
        int st = pq.PQresultStatus(res);
        if (st == pgCopyOut) {
            char* buf = nullptr;
            while (pq.PQgetCopyData(conn, &buf, 0) > 0) {
                pq.PQfreemem(buf);
                buf = nullptr;
            }
        } else if (st == pgCopyIn) {
            pq.PQputCopyEnd(conn, nullptr);
        }
    }
    ClearRes();
    res = GetResult();
    curRow = rowCnt = fldCnt = 0;
    if (res) {
        int st = pq.PQresultStatus(res);
        if (st == pgTuplesOk || st == pgSingleTuple || st == pgTuplesChunk) {
            rowCnt = pq.PQntuples(res);
            fldCnt = pq.PQnfields(res);
        }
    }
}

bool TPgSQLStmt::IsRowPart() const {
    const int st = Status();
    return st == pgSingleTuple || st == pgTuplesChunk;
}

void TPgSQLStmt::SkipRows() {
    while (singleRow && IsRowPart()) NextResult();
}

void TPgSQLStmt::RaiseStreamError() {
    if (!singleRow || Status() != pgFatal) return;
    // A streamed set ends with the error where the server met it (a division by zero in row
    // 5,000, a cancel, a terminated session): the rows so far are no whole result.
    EPgSqlError e(rowSendQueryPrepared, client, res, &stmt_text);
    ClearRes();
    while ((res = GetResult()) != nullptr) ClearRes();
    curRow = rowCnt = fldCnt = 0;
    if (client.pq.PQstatus(conn) != 0)
        throw EPgConnError(rowSendQueryPrepared, e.message.empty() ? ConnMessage(client, conn) : e.message);
    throw e;
}

namespace {
// The value of a text integer as atoll gives it, without its locale look-ups for the plain form
// (an optional minus and up to 18 digits).
long long PgTextInt(const char* v, int len) {
    int i = v[0] == '-' ? 1 : 0;
    if (len <= i || len - i > 18) return std::atoll(v);
    long long x = 0;
    for (int k = i; k < len; ++k) {
        const unsigned d = unsigned(static_cast<unsigned char>(v[k])) - unsigned('0');
        if (d > 9) return std::atoll(v);
        x = x * 10 + d;
    }
    return i ? -x : x;
}
} // namespace

int TPgSQLStmt::Fetch(int fCnt) {
    auto& pq = client.pq;
    int n = 0;
    std::vector<TOdbcDefRec> cur = defines;
    // A column's format is the result's, the same in every row.
    std::vector<char> binary(cur.size(), 0);
    for (size_t i = 0; i < cur.size(); ++i) {
        const int col = cur[i].ColNumber - 1;
        binary[i] = col >= 0 && col < fldCnt && curRow < rowCnt && pq.PQfformat(res, col) == 1;
    }
    for (; n < fCnt; ++n) {
        if (curRow >= rowCnt) {
            // A streamed set's error comes after its rows, and it is this call's answer even when
            // the block has rows: a caller takes a short block for the end of the data.
            RaiseStreamError();
            break;
        }
        for (size_t i = 0; i < cur.size(); ++i) {
            TOdbcDefRec& d = cur[i];
            int col = d.ColNumber - 1;
            int len = col < fldCnt ? pq.PQgetlength(res, curRow, col) : 0;
            if (d.StrInd) d.StrInd[0] = col < fldCnt && pq.PQgetisnull(res, curRow, col) ? -1 : len;
            if (len > 0) {
                const char* v = pq.PQgetvalue(res, curRow, col);
                if (d.TargetType == SQL_C_SLONG_ || d.TargetType == SQL_C_ULONG_) {
                    if (binary[i]) throw std::runtime_error("TPgSQLStmt.Fetch: binary formmat is not supported");
                    int32_t x = int32_t(PgTextInt(v, len));
                    std::memcpy(d.TargetValue, &x, size_t(std::min<intptr_t>(4, d.BufLen)));
                } else if (d.TargetType == SQL_C_WCHAR_) {
                    const size_t room = size_t(d.BufLen / 2);
                    char16_t* out = static_cast<char16_t*>(d.TargetValue);
                    // Catalogue names are mostly ASCII: those go straight into the buffer.
                    size_t k = 0;
                    while (k < size_t(len) && k < room && static_cast<unsigned char>(v[k]) < 0x80) {
                        out[k] = char16_t(v[k]);
                        ++k;
                    }
                    if (k < size_t(len) && k < room) {
                        std::u16string u = Utf8ToUtf16(v, size_t(len));
                        k = std::min(room, u.size());
                        std::memcpy(out, u.data(), k * 2);
                    }
                    if (k < room) out[k] = 0;
                } else {
                    std::memcpy(d.TargetValue, v, size_t(std::min<intptr_t>(len + 1, d.BufLen)));
                }
            } else if (d.TargetValue && d.BufLen >= 2) {
                std::memset(d.TargetValue, 0, 2);
            }
            d.TargetValue = static_cast<char*>(d.TargetValue) + d.RowSize;
            if (d.StrInd) d.StrInd = reinterpret_cast<intptr_t*>(reinterpret_cast<char*>(d.StrInd) + d.RowSize);
        }
        // In single-row mode every row is a result of its own; the result after the last row
        // (tuples, no row) stays current so that the next result set is reached from there.
        if (++curRow >= rowCnt && singleRow && IsRowPart()) NextResult();
    }
    return n;
}

namespace {
// The plain ISO forms the server writes under DateStyle ISO (YYYY-MM-DD, HH:MM:SS, a fraction,
// a zone of +HH or +HH:MM), read without a wide copy; anything else (BC, infinity, a longer
// year, seconds in the zone) is left to IsoToSQLDateTime: false.
bool ReadPgIsoTime(const char* v, int len, bool timeOnly, TSQLDateTime& r) {
    int i = 0;
    auto num = [&](int count, int& out) {
        out = 0;
        for (int k = 0; k < count; ++k, ++i) {
            if (i >= len || v[i] < '0' || v[i] > '9') return false;
            out = out * 10 + (v[i] - '0');
        }
        return true;
    };
    auto sep = [&](char c) { return i < len && v[i++] == c; };
    int a, b, c;
    if (!timeOnly) {
        if (!num(4, a) || !sep('-') || !num(2, b) || !sep('-') || !num(2, c)) return false;
        r.year = int16_t(a);
        r.month = uint8_t(b);
        r.day = uint8_t(c);
        r.dtType |= DtpBit(dtpDate);
        if (i == len) return true;
        if (!sep(' ')) return false;
    }
    if (!num(2, a) || !sep(':') || !num(2, b) || !sep(':') || !num(2, c) || a > 23) return false;
    r.hour = uint8_t(a);
    r.minute = uint8_t(b);
    r.second = uint8_t(c);
    r.dtType |= DtpBit(dtpTime);
    if (i < len && v[i] == '.') {
        ++i;
        uint32_t f = 0;
        int digits = 0;
        while (i < len && v[i] >= '0' && v[i] <= '9') {
            if (digits < 9) f = f * 10 + uint32_t(v[i] - '0'), ++digits;
            ++i;
        }
        if (digits == 0) return false;
        r.dtDecimals = uint8_t(digits);
        for (int k = digits; k < 9; ++k) f *= 10;
        r.fraction = f;
        r.dtType |= DtpBit(dtpFraction);
    }
    if (i == len) return true;
    if (v[i] != '+' && v[i] != '-') return false;
    const bool neg = v[i++] == '-';
    int zh, zm = 0;
    if (!num(2, zh)) return false;
    if (i < len && (!sep(':') || !num(2, zm))) return false;
    if (i != len) return false;
    r.timezone_hour = int8_t(neg ? -zh : zh);
    r.timezone_minute = int8_t(neg ? -zm : zm);
    r.dtType |= DtpBit(dtpTimeZone);
    return true;
}

// UTF-8 text as a UTF-16 cell, converted in place at the end of raw.
void PutUtf16Cell(TRawData& raw, const char* v, int len) {
    const size_t at = raw.size();
    // ASCII throughout (the common case) makes exactly len units: the prefix is sized for that.
    const size_t head = RawCellHeadSize(int32_t(size_t(len) * 2));
    raw.resize(at + head + size_t(len) * 2);
    // The bytes of raw are not aligned for char16_t: each unit is written as two bytes.
    uint8_t* out = raw.data() + at + head;
    size_t units = 0;
    while (units < size_t(len) && static_cast<unsigned char>(v[units]) < 0x80) {
        out[units * 2] = uint8_t(v[units]);
        out[units * 2 + 1] = 0;
        ++units;
    }
    if (units == size_t(len)) {
        RawPutCellHead(raw.data() + at, int32_t(units * 2));
        return;
    }
    // Not ASCII throughout: convert aside, then store.
    raw.resize(at);
    const std::u16string u = Utf8ToUtf16(v, size_t(len));
    RawAppendCell(raw, u.data(), int32_t(u.size() * 2));
}
} // namespace

void PgAppendCell(TRawData& raw, unsigned oid, const char* v, int len) {
    auto put = [&](const void* p, size_t n) { RawAppendCell(raw, p, int32_t(n)); };
    auto asText = [&] { return std::string(v, size_t(len)); };
    switch (oid) {
        case 16: {
            uint8_t b = (v[0] == '1' || v[0] == 'T' || v[0] == 't');
            put(&b, 1);
            return;
        }
        case 17: {
            std::string out;
            auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
            if (len >= 2 && v[0] == '\\' && v[1] == 'x') {
                for (int i = 2; i + 1 < len; i += 2) out += char(hex(v[i]) * 16 + hex(v[i + 1]));
            } else {
                // Escape form (bytea_output = escape): \\ is a backslash, \ooo an octal byte.
                for (int i = 0; i < len; ++i) {
                    if (v[i] == '\\' && i + 1 < len && v[i + 1] == '\\') {
                        out += '\\';
                        ++i;
                    } else if (v[i] == '\\' && i + 3 < len) {
                        out += char((v[i + 1] - '0') * 64 + (v[i + 2] - '0') * 8 + (v[i + 3] - '0'));
                        i += 3;
                    } else
                        out += v[i];
                }
            }
            put(out.data(), out.size());
            return;
        }
        case 18:
        case 19:
        case 25:
        case 1043:
            PutUtf16Cell(raw, v, len);
            return;
        case 20: {
            int64_t x = PgTextInt(v, len);
            put(&x, 8);
            return;
        }
        case 21: {
            int16_t x = int16_t(PgTextInt(v, len));
            put(&x, 2);
            return;
        }
        case 23: {
            int32_t x = int32_t(PgTextInt(v, len));
            put(&x, 4);
            return;
        }
        case 24:
        case 26: {
            uint32_t x = uint32_t(std::strtoull(asText().c_str(), nullptr, 10));
            put(&x, 4);
            return;
        }
        case 700:
        case 701: {
            // The common decimal form reads without a copy; Infinity, NaN and anything else the
            // fast reader leaves go through strtod as before.
            if (oid == 701) {
                double x = 0;
                const auto r = std::from_chars(v, v + len, x);
                if (r.ec == std::errc() && r.ptr == v + len) {
                    put(&x, 8);
                    return;
                }
            } else {
                float x = 0;
                const auto r = std::from_chars(v, v + len, x);
                if (r.ec == std::errc() && r.ptr == v + len) {
                    put(&x, 4);
                    return;
                }
            }
            // A terminated copy on the stack: the value's own bytes need not end in a 0.
            char buf[64];
            const std::string longer = len >= int(sizeof buf) ? asText() : std::string();
            const char* t = buf;
            if (longer.empty()) {
                std::memcpy(buf, v, size_t(len));
                buf[len] = 0;
            } else {
                t = longer.c_str();
            }
            if (oid == 700) {
                const float x = std::strtof(t, nullptr);
                put(&x, 4);
            } else {
                const double x = std::strtod(t, nullptr);
                put(&x, 8);
            }
            return;
        }
        case 790:
        case 1700: {
            if (oid == 1700 && !std::memchr(v, ',', size_t(len))) {
                put(v, size_t(len));
                return;
            }
            std::string s = asText();
            if (oid == 790) {
                // Money comes with the server's currency format: "$1,234.56", "-$5.00", "12,50 €".
                // Keep the sign and digits and the last separator as the decimal point.
                bool neg = s.find('-') != std::string::npos || s.find('(') != std::string::npos;
                std::string digits;
                size_t lastSep = std::string::npos;
                for (char c : s) {
                    if (c >= '0' && c <= '9')
                        digits += c;
                    else if ((c == '.' || c == ',') && !digits.empty())
                        lastSep = digits.size();
                }
                // Only a last separator with one or two digits after it is the decimal one; the others
                // group thousands.
                if (lastSep != std::string::npos && digits.size() - lastSep <= 2) digits.insert(lastSep, ".");
                s = (neg ? "-" : "") + digits;
            } else {
                size_t c = s.rfind(',');
                if (c != std::string::npos) s[c] = '.';
            }
            put(s.data(), s.size());
            return;
        }
        case 1186: // interval text, ASCII in every style
            put(v, size_t(len));
            return;
        case 1082:
        case 1083:
        case 1114:
        case 1184:
        case 1266: {
            // DateStyle ISO (set on connect): 2024-01-02 03:04:05.123456+05:30; a time alone gets
            // the ISO time mark in front.
            // Anything else (infinity, BC dates, years past 9999, 24:00:00) keeps the server's text.
            TSQLDateTime dt;
            if (!ReadPgIsoTime(v, len, oid == 1083 || oid == 1266, dt))
                dt = ServerDateTime(DecodeUtf8(asText()), oid == 1083 || oid == 1266);
            // Written in place at the end of the row.
            const int32_t n = dt.GetStoreSize();
            const size_t at = raw.size();
            raw.resize(at + RawCellHeadSize(n) + size_t(n));
            dt.SaveToBuffer(raw.data() + at + RawPutCellHead(raw.data() + at, n));
            return;
        }
        default:
            // Every other type (uuid, json, arrays, bpchar ...) comes as UTF-8 text.
            PutUtf16Cell(raw, v, len);
            return;
    }
}

bool TPgSQLStmt::FetchRow(TRawData& raw) {
    auto& pq = client.pq;
    bool has = curRow < rowCnt && fldCnt > 0 && (!singleRow || IsRowPart());
    if (!has) {
        RaiseStreamError();
        return false;
    }
    for (int f = 0; f < fldCnt; ++f) {
        int len = pq.PQgetlength(res, curRow, f);
        if (len != 0)
            PgAppendCell(raw, pq.PQftype(res, f), pq.PQgetvalue(res, curRow, f), len);
        else
            RawAppendCell(raw, nullptr, pq.PQgetisnull(res, curRow, f) == 1 ? -1 : 0);
    }
    if (++curRow >= rowCnt && singleRow) NextResult();
    return true;
}

} // namespace qv
