// MySQL / MariaDB database manager.
#include "db/MySqlNative.h"
#include "foundation/Global.h"
#include "db/sql/ScriptSplit.h"
#include "db/CTypeStorage.h"
#include "db/DbText.h"
#include "db/DbValues.h"
#include "db/MySqlClient.h"
#include "db/MySqlServer.h"
#include "db/DbTarget.h"
#include "db/sql/dbUtils.h"

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qv {

namespace {
#ifdef _WIN32
const wchar_t* const kDefaultLib = L"libmariadb.dll";
#else
const wchar_t* const kDefaultLib = L"libmariadb.so.3";
#endif
constexpr int rowRealQuery = TMySqlClient::rowRealQuery, rowExecute = TMySqlClient::rowExecute,
              rowFetchRow = TMySqlClient::rowFetchRow;

// MYSQL_FIELD: seven text pointers, length and max_length (unsigned long), seven lengths, then
// flags, decimals, charsetnr and type.
struct TFieldView {
    const char* name;
    const char* org_name;
    const char* table;
    const char* org_table;
    const char* db;
    unsigned long length;
    unsigned flags, decimals, charsetnr;
    int type;
};
TFieldView ReadField(const void* f) {
    static_assert(sizeof(unsigned long) == (kMySqlAbi == TMySqlAbi::Lp64 ? 8 : 4));
    static_assert(sizeof(char*) == (kMySqlAbi == TMySqlAbi::Win32 ? 4 : 8));
    static const TMySqlFieldLayout L = MySqlFieldLayout(kMySqlAbi);
    auto p = static_cast<const char*>(f);
    TFieldView v{};
    std::memcpy(&v.name, p + L.name, sizeof(char*));
    std::memcpy(&v.org_name, p + L.org_name, sizeof(char*));
    std::memcpy(&v.table, p + L.table, sizeof(char*));
    std::memcpy(&v.org_table, p + L.org_table, sizeof(char*));
    std::memcpy(&v.db, p + L.db, sizeof(char*));
    std::memcpy(&v.length, p + L.length, sizeof(unsigned long));
    std::memcpy(&v.flags, p + L.flags, 4);
    std::memcpy(&v.decimals, p + L.decimals, 4);
    std::memcpy(&v.charsetnr, p + L.charsetnr, 4);
    std::memcpy(&v.type, p + L.type, 4);
    return v;
}

template <class T>
void Put(uint8_t* rec, int off, T v) {
    std::memcpy(rec + off, &v, sizeof v);
}
} // namespace

TMySqlNative::TMySqlNative(TDbType t) : TDBManager(t) { dcType = dcMySql; }

st_mysql* TMySqlNative::Conn() const { return server ? server->Handle() : nullptr; }
bool TMySqlNative::IsReal() const { return stmt && stmt->IsReal(); }

TMySqlStmt& TMySqlNative::Stmt() {
    if (!stmt) {
        if (!client) throw std::runtime_error("Not connected");
        if (!server || !server->ses) throw EMySqlError(nullptr, *client, nullptr);
        stmt = std::make_unique<TMySqlStmt>(*server->ses);
    }
    return *stmt;
}

TMySqlNative::~TMySqlNative() {
    try {
        Disconnect();
    } catch (...) {
        // seam-check: allow empty-catch — A destructor's best-effort cleanup: nothing may leave it, and the connection
        // goes either way.
    }
    server.reset();
    client.reset();
}

bool TMySqlNative::InitClient(const std::wstring& dllName) {
    std::wstring name = dllName.empty() ? kDefaultLib : dllName;
#ifdef _WIN32
    // The product's own client lives in its data folder beside the core library, which the
    // system's search for a bare name does not look in when the library runs in another program.
    std::error_code ec;
    if (name.find_first_of(L"\\/") == std::wstring::npos &&
        std::filesystem::exists(std::filesystem::path(GetDataDir() + name), ec))
        name = GetDataDir() + name;
#endif
    if (client && !EqualIdentText(client->dllFile, name)) {
        Disconnect();
        server.reset();
        client.reset();
    }
    if (client && client->hDll) return true;
    try {
        FreeStmt();
        server.reset();
        if (!client) client = std::make_unique<TMySqlClient>();
        client->dbType = int(dbType);
        client->Init(name);
        server = std::make_unique<TMySqlServer>(*client);
        ClientVersion = client->my.mysql_get_client_version();
        // MariaDB Connector/C numbers its releases 3.x (30300...) but uses the newest MYSQL_BIND
        // layout: it is known by its own export.
        if (client->Optional("mariadb_get_infov") && ClientVersion < 50130) ClientVersion = 50130;
        if (!MySqlBindLayoutKnown(ClientVersion, kMySqlAbi))
            throw std::runtime_error("The MySQL client " + EncodeUtf8(MySqlVersionText(ClientVersion)) + " of " +
                                     EncodeUtf8(name) + " is older than 5.1.30, which the 32-bit engine needs");
        return true;
    } catch (const std::exception& e) {
        server.reset();
        client.reset();
        LogError(L"Init", &e);
        return false;
    }
}

void TMySqlNative::ThreadInit(bool isEnd) {
    if (client && client->hDll) {
        if (isEnd)
            client->my.mysql_thread_end();
        else
            client->my.mysql_thread_init();
    }
}

bool TMySqlNative::Connect(const TDbConnInfo& conn) {
    sessionEpoch = NewSessionEpoch(); // whatever comes of it, the earlier session is not this one
    if (!InitClient(conn.dll)) return false;
    const bool ok = Guarded(
        L"Connect", false,
        [&] {
            TDbLock lock(*this);
            CloseSession();
            // The port as the stored connection gives it; 0 is the client's default.
            server->Connect(EncodeUtf8(conn.srvName), EncodeUtf8(conn.userName), EncodeUtf8(conn.userPswd),
                            EncodeUtf8(conn.dbName), conn.srvPort > 0 ? unsigned(conn.srvPort) : 0,
                            unsigned(std::max(conn.FtimeOut1, 0)), unsigned(std::max(conn.FtimeOut2, 0)));
            TDBManager::Connect(conn);
            if (ServerVsn >= 0x50007) {
                // Adds ONLY_FULL_GROUP_BY to the session's mode and keeps everything else (strict mode).
                // Best effort: a server that refuses keeps its own mode, which is no reason to fail the connect.
                TNoLog quiet(*this);
                (void)ExecNonQuery(
                    L"SET SESSION sql_mode = IF(FIND_IN_SET('ONLY_FULL_GROUP_BY', @@SESSION.sql_mode), "
                    L"@@SESSION.sql_mode, CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'ONLY_FULL_GROUP_BY'))");
            }
            return true;
        },
        true);
    if (!ok) {
        connected = false;
        try {
            CloseSession();
        } catch (...) {
            // seam-check: allow empty-catch — the connect failed already and its error is the one reported; closing
            // what is left is best effort.
        }
    } else {
        dbConn = conn;
        dbConn.connStr.clear();
        hasConn = true;
    }
    return ok;
}

void TMySqlNative::FreeStmt() {
    if (!stmt) return;
    // A statement of a handle the session holds no more (the host's, which may be closed by now)
    // is let go without a call on it.
    if (stmt->mysql != Conn()) stmt->Orphan();
    stmt.reset();
}

void TMySqlNative::CloseSession() {
    FreeStmt();
    if (server) server->Disconnect(); // an adopted handle stays open: it is the host's
}

bool TMySqlNative::Intercept(IDbTarget* target, bool noConnect) {
    IDbTarget* t = target;
    uintptr_t* host = t ? t->ConnHandle() : nullptr;
    // The default library: the host's loaded client is the one whose handle this is.
    if (host && InitClient({})) {
        TDbLock lock(*this);
        FreeStmt();
        connected = intercepted = server->ConnectIntercepted(reinterpret_cast<st_mysql*>(*host));
    } else if (intercepted) {
        TDbLock lock(*this);
        CloseSession();
        connected = intercepted = false;
    }
    return TDBManager::Intercept(target, noConnect);
}

void TMySqlNative::Disconnect() {
    bool own = connected || intercepted;
    TDBManager::Disconnect();
    if (own) {
        try {
            TDbLock lock(*this);
            CloseSession();
        } catch (...) {
            // seam-check: allow empty-catch — closing a session the server may have dropped already: the manager is
            // disconnected either way.
        }
    }
}

void TMySqlNative::StmtClose(bool isFree) {
    try {
        TDbLock lock(*this);
        if (!client) return;
        auto& my = client->my;
        if (stmt) stmt->DropResult();
        // A CALL answers with its procedure's result sets and a status of its own: what is left of
        // them is read, or the connection's next query would be out of step.
        if (Conn())
            while (my.mysql_next_result(Conn()) == 0)
                if (TMySqlClient::R more = my.mysql_store_result(Conn())) my.mysql_free_result(more);
        if (!stmt) return;
        if (isFree || stmt->mysql != Conn())
            FreeStmt();
        else
            stmt->Close();
    } catch (...) {
        // A statement that cannot be closed is dropped: the next text gets a new one.
        if (stmt) stmt->Orphan();
        stmt.reset();
    }
}

unsigned long TMySqlNative::ConnectionId() { return Conn() && client ? client->my.mysql_thread_id(Conn()) : 0; }

void TMySqlNative::StmtCancel() {
    unsigned long id = ConnectionId();
    if (!id || !hasConn) return;
    TMySqlNative killer(dbType);
    TNoLog quiet(killer);
    if (killer.Connect(dbConn))
        (void)killer.ExecNonQuery( // best effort: the query may have ended
            L"KILL QUERY " + IntToW(long(id)));
    killer.ThreadInit(true);
}

bool TMySqlNative::Prepare(const std::wstring& stmText, bool) {
    execRes = 0;
    binded_ = false;
    defList_.clear();
    StmtClose(false);
    stmt_txt = stmText;
    try {
        TDbLock lock(*this);
        Stmt().Prepare(EncodeUtf8(stmText));
        return true;
    } catch (const EDbSilentAbort&) {
        throw;
    } catch (const EDbError& e) {
        if (e.errCode == 1295 && (noLogCnt > 0 || passPlain_)) throw;
        LogError(L"Prepare", &e);
    } catch (const std::exception& e) {
        LogError(L"Prepare", &e);
    }
    return false;
}

TRawStorage TMySqlNative::RawIdToStorageId(int id, bool u, bool bin) {
    switch (id) {
        case 1:
            return u ? rsUINT8 : rsINT8;
        case 2:
            return u ? rsUINT16 : rsINT16;
        case 13:
            return rsINT16;
        case 3:
        case 9:
            return u ? rsUINT32 : rsINT32;
        case 8:
            return u ? rsUINT64 : rsINT64;
        case 4:
            return rsFLOAT;
        case 5:
            return rsDOUBLE;
        case 7:
        case 12:
        case 17:
        case 18:
            return rsDATETIME;
        case 10:
        case 14:
            return rsDATE;
        case 11:
        case 19:
            return rsTIME;
        default:
            return bin ? rsBINARY : rsCHAR;
    }
}

int TMySqlNative::RawIdFromStorageId(TRawStorage st, bool& u) {
    u = false;
    switch (st) {
        case rsINT8:
        case rsBOOL:
            return 1;
        case rsUINT8:
            u = true;
            return 1;
        case rsINT16:
            return 2;
        case rsUINT16:
            u = true;
            return 2;
        case rsINT32:
        case rsINTERVALYM:
            return 3;
        case rsUINT32:
            u = true;
            return 3;
        case rsINT64:
            return 8;
        case rsUINT64:
            u = true;
            return 8;
        case rsFLOAT:
            return 4;
        case rsDOUBLE:
            return 5;
        case rsDATE:
            return 10;
        case rsTIME:
            return 11;
        case rsDATETIME:
        case rsDATETIMETZ:
            return 12;
        default:
            return 254;
    }
}

bool TMySqlNative::Bind(void* bindData) {
    auto& rec = *static_cast<TOdbcBindRec*>(bindData);
    const TMySqlBindLayout L = MySqlBindLayout(ClientVersion, kMySqlAbi);
    if (rec.ParNumber == 1) ansiStrBuf_.clear();
    if (rec.ValueType == SQL_C_WCHAR_ && rec.ParValue) {
        // A cell of the row store may start at any byte: copied bytewise, never read in place.
        std::u16string u(size_t(rec.BufLen / 2), u'\0');
        std::memcpy(u.data(), rec.ParValue, u.size() * sizeof(char16_t));
        while (!u.empty() && u.back() == 0) u.pop_back();
        ansiStrBuf_.push_back(EncodeUtf8(Utf16ToWide(u.data(), u.size())));
        // The copies must not move while bound: a deque never moves its elements on growth.
        rec.ParValue = ansiStrBuf_.back().data();
        rec.BufLen = intptr_t(ansiStrBuf_.back().size());
    }
    if (rec.ParNumber < 1) return false;
    size_t need = size_t(rec.ParNumber) * size_t(L.size);
    if (binds_.size() < need) {
        binds_.resize(need, 0);
        // The records moved: their length members point at their own buffer_length again.
        for (size_t i = 0; i + 1 < rec.ParNumber; ++i) {
            uint8_t* r = binds_.data() + i * size_t(L.size);
            Put<void*>(r, L.length, r + L.buffer_length);
        }
    }
    uint8_t* r = binds_.data() + size_t(rec.ParNumber - 1) * size_t(L.size);
    std::memset(r, 0, size_t(L.size));
    bool isUnsigned = false;
    TRawStorage st = rec.ParType != 0 ? StorageOfCType(rec.ValueType, rsCHAR) : TRawStorage(rec.ValueType & 0xFF);
    if (st == rsWCHAR) st = rsCHAR;
    // A date or time parameter of an ODBC-style record is an ISO text here, as for the PostgreSQL
    // client; the server converts it (a MYSQL_TIME buffer is only ever bound by storage kind).
    if (rec.ParType != 0 && (st == rsDATE || st == rsTIME || st == rsDATETIME)) st = rsCHAR;
    Put<int>(r, L.buffer_type, RawIdFromStorageId(st, isUnsigned));
    r[L.is_unsigned] = isUnsigned;
    Put<void*>(r, L.buffer, rec.ParValue);
    if (L.lengthWidth == 8)
        Put<uint64_t>(r, L.buffer_length, uint64_t(rec.BufLen));
    else
        Put<uint32_t>(r, L.buffer_length, uint32_t(rec.BufLen));
    Put<void*>(r, L.length, r + L.buffer_length);
    if (!rec.ParValue) {
        r[L.is_null_value] = 1;
        Put<void*>(r, L.is_null, r + L.is_null_value);
    }
    binded_ = true;
    return true;
}

bool TMySqlNative::Execute() {
    return Guarded(L"Execute", [&]() -> bool {
        TDbLock lock(*this);
        if (!stmt) return false;
        if (binded_) {
            // The parameter records may have moved since they were filled.
            const TMySqlBindLayout L = MySqlBindLayout(ClientVersion, kMySqlAbi);
            for (size_t i = 0; i < binds_.size() / size_t(L.size); ++i) {
                uint8_t* r = binds_.data() + i * size_t(L.size);
                Put<void*>(r, L.length, r + L.buffer_length);
                if (r[L.is_null_value]) Put<void*>(r, L.is_null, r + L.is_null_value);
            }
            stmt->Bind(binds_.data());
        }
        stmt->Execute();
        return true;
    });
}

bool TMySqlNative::Execute(const std::wstring& stmText, bool noLog, bool withInfo) {
    execRes = 0;
    TNoLog quiet(*this, noLog);
    if (client) client->raiseLvl = withInfo ? 1 : 0;
    struct Reset {
        TMySqlClient* c;
        ~Reset() {
            if (c) c->raiseLvl = 0;
        }
    } reset{client.get()};
    // A quiet execution (the display's, a helper's) reads its rows through the store: it goes
    // as a plain query, one round trip where prepare and execute take two, and its rows stream.
    if (noLog) return ExecuteReal(stmText, noLog, true);
    if (scriptPiece && SplitSqlScript(stmText, dbMySql, L";").size() > 1) return ExecuteMulti(stmText, noLog);
    try {
        // A statement the prepared protocol refuses (1295) comes back from Prepare and runs plain,
        // whether or not errors are silenced.
        passPlain_ = true;
        struct Off {
            bool& f;
            ~Off() { f = false; }
        } off{passPlain_};
        if (!Prepare(stmText, false)) return false;
    } catch (const EDbError& e) {
        if (e.errCode == 1295) return ExecuteReal(stmText, noLog, noLog);
        LogError(L"Execute", &e);
        return false;
    }
    bool ok = Execute();
    if (ok) execRes = 1;
    return ok;
}

namespace {
// MYSQL_OPTION_MULTI_STATEMENTS_ON / _OFF of mysql_set_server_option.
constexpr int kMultiOn = 0, kMultiOff = 1;
} // namespace

// A piece of a script that holds several statements (a DELIMITER block with ";" inside) runs as
// the command-line client runs it: one query of several statements, with multi-statements
// switched on for this query only, every result read before the connection takes the next
// one. The first result set stays for the caller; the first failing statement fails the piece
// with its own error.
bool TMySqlNative::ExecuteMulti(const std::wstring& stmText, bool noLog) {
    TNoLog quiet(*this, noLog);
    const bool ok = Guarded(L"Execute", [&] {
        TDbLock lock(*this);
        StmtClose(false);
        stmt_txt = stmText;
        if (!Conn() || !client) throw std::runtime_error("Not connected");
        TMySqlStmt& st = Stmt();
        auto& my = client->my;
        using SetOpt = int (*)(TMySqlClient::M, int);
        auto setOption = reinterpret_cast<SetOpt>(client->Optional("mysql_set_server_option"));
        if (!setOption) throw std::runtime_error("This client library cannot run several statements in one query");
        if (setOption(Conn(), kMultiOn) != 0) throw EMySqlError(&TMySqlClient::table[rowRealQuery], *client, Conn());
        struct Off {
            SetOpt f;
            TMySqlClient::M m;
            ~Off() { f(m, kMultiOff); }
        } off{setOption, Conn()};
        const std::string s = EncodeUtf8(stmText);
        client->Chk(rowRealQuery, my.mysql_real_query, Conn(), s.c_str(), (unsigned long)s.size());
        TMySqlClient::R first = my.mysql_store_result(Conn());
        for (;;) {
            const int r = my.mysql_next_result(Conn());
            if (r < 0) break;
            if (r > 0) {
                if (first) my.mysql_free_result(first);
                throw EMySqlError(&TMySqlClient::table[rowRealQuery], *client, Conn());
            }
            if (TMySqlClient::R more = my.mysql_store_result(Conn())) {
                if (first)
                    my.mysql_free_result(more);
                else
                    first = more;
            }
        }
        st.HoldResult(first, false);
        execRes = 3;
        return true;
    });
    if (!ok) execRes = 2;
    return ok;
}

bool TMySqlNative::ExecuteReal(const std::wstring& stmText, bool noLog, bool stream) {
    if (scriptPiece && SplitSqlScript(stmText, dbMySql, L";").size() > 1) return ExecuteMulti(stmText, noLog);
    TNoLog quiet(*this, noLog);
    const bool ok = Guarded(L"Execute", [&] {
        TDbLock lock(*this);
        // A statement still streaming its rows would put the connection out of step.
        StmtClose(false);
        stmt_txt = stmText;
        if (!Conn() || !client) throw std::runtime_error("Not connected");
        Stmt().ExecuteReal(EncodeUtf8(stmText), stream);
        execRes = 3;
        return true;
    });
    if (!ok) execRes = 2; // only a failure answers false
    return ok;
}

int64_t TMySqlNative::RowsAhead() { return stmt ? stmt->RowsAhead() : -1; }

bool TMySqlNative::Define(void* defData) {
    auto& d = *static_cast<TOdbcDefRec*>(defData);
    defSize_ = d.RowSize;
    for (auto& x : defList_)
        if (x.col == d.ColNumber) {
            x = {d.ColNumber, d.TargetType, static_cast<char*>(d.TargetValue), d.BufLen, d.StrInd, d.RowSize};
            return true;
        }
    defList_.push_back({d.ColNumber, d.TargetType, static_cast<char*>(d.TargetValue), d.BufLen, d.StrInd, d.RowSize});
    return true;
}

bool TMySqlNative::Fetch(uint32_t& cnt) {
    if (defList_.empty()) {
        TDbLock lock(*this);
        return IsReal() && !stmt->Fetch();
    }
    if (IsReal()) return FetchRealBlock(cnt);
    const TMySqlBindLayout L = MySqlBindLayout(ClientVersion, kMySqlAbi);
    uint16_t maxCol = 0;
    for (auto& d : defList_) maxCol = std::max(maxCol, d.col);
    uint32_t got = 0;
    const bool fetched = Guarded(L"Fetch", [&]() -> bool {
        TDbLock lock(*this);
        if (!stmt) return false;
        auto& my = client->my;
        // The client reads one record per result column, defined or not: size by the result.
        if (st_mysql_res* meta = stmt->GetResultSet()) {
            unsigned n = my.mysql_num_fields(meta);
            my.mysql_free_result(meta);
            if (maxCol > n)
                throw std::runtime_error("Fetch: column " + std::to_string(maxCol) + " is defined, the result has " +
                                         std::to_string(n));
            maxCol = uint16_t(n);
        }
        defs_.assign(size_t(maxCol) * size_t(L.size), 0);
        defLens_.assign(maxCol, 0);
        defNulls_.assign(maxCol, 0);
        // Columns that are not defined get a zero-length buffer: only their length is reported.
        for (uint16_t c = 0; c < maxCol; ++c) {
            uint8_t* r = defs_.data() + size_t(c) * size_t(L.size);
            Put<int>(r, L.buffer_type, 254);
            Put<void*>(r, L.length, &defLens_[c]);
            Put<void*>(r, L.is_null, &defNulls_[c]);
        }
        std::vector<Def> cur = defList_;
        // Deferred columns only report their length. Every client here reads a zero-length buffer
        // (the undefined columns rely on it), and the marker must never reach the client as a length.
        auto deferred = [&](const Def& d) {
            return d.bufLen == kMySqlDeferredCol && d.target != SQL_C_SLONG_ && d.target != SQL_C_ULONG_;
        };
        for (; got < cnt; ++got) {
            for (auto& d : cur) {
                uint8_t* r = defs_.data() + size_t(d.col - 1) * size_t(L.size);
                if (deferred(d)) {
                    Put<void*>(r, L.buffer, nullptr);
                    Put<int>(r, L.buffer_type, 254);
                    if (L.lengthWidth == 8)
                        Put<uint64_t>(r, L.buffer_length, 0);
                    else
                        Put<uint32_t>(r, L.buffer_length, 0);
                    continue;
                }
                Put<void*>(r, L.buffer, d.buf);
                // Wide columns are fetched as UTF-8 into the same buffer and converted in place.
                Put<int>(r, L.buffer_type, d.target == SQL_C_SLONG_ || d.target == SQL_C_ULONG_ ? 3 : 254);
                intptr_t room = d.target == SQL_C_WCHAR_ ? d.bufLen - 2 : d.bufLen;
                if (L.lengthWidth == 8)
                    Put<uint64_t>(r, L.buffer_length, uint64_t(room));
                else
                    Put<uint32_t>(r, L.buffer_length, uint32_t(room));
            }
            stmt->Define(defs_.data());
            if (stmt->Fetch()) break;
            for (auto& d : cur) {
                size_t c = size_t(d.col - 1);
                bool isNull = defNulls_[c] != 0;
                uint64_t len = defLens_[c];
                if (L.lengthWidth == 4) len &= 0xFFFFFFFFu;
                if (deferred(d)) {
                    // The real length, so that the caller can size the buffer it gives FetchColumn.
                    if (d.ind) {
                        *d.ind = isNull ? -1 : intptr_t(len);
                        d.ind = reinterpret_cast<intptr_t*>(reinterpret_cast<char*>(d.ind) + d.rowSize);
                    }
                    continue;
                }
                if (d.target == SQL_C_WCHAR_ && !isNull) {
                    size_t n = std::min<uint64_t>(len, uint64_t(d.bufLen - 2));
                    std::u16string u = Utf8ToUtf16(d.buf, n);
                    size_t bytes = std::min(u.size() * 2, size_t(d.bufLen - 2)) & ~size_t(1);
                    std::memcpy(d.buf, u.data(), bytes);
                    std::memset(d.buf + bytes, 0, 2);
                    len = bytes;
                } else if (d.target != SQL_C_SLONG_ && d.target != SQL_C_ULONG_ && !isNull &&
                           len < uint64_t(d.bufLen)) {
                    d.buf[len] = 0;
                } else if (isNull && d.bufLen >= 2) {
                    std::memset(d.buf, 0, 2);
                }
                if (d.ind) *d.ind = isNull ? -1 : intptr_t(len);
                d.buf += d.rowSize;
                if (d.ind) d.ind = reinterpret_cast<intptr_t*>(reinterpret_cast<char*>(d.ind) + d.rowSize);
            }
        }
        return true;
    });
    if (!fetched) {
        cnt = got; // the rows read before the failure (none without a statement)
        return false;
    }
    bool all = got == cnt;
    cnt = got;
    return all && got > 0;
}

bool TMySqlNative::FetchColumn(void* defData) {
    auto& d = *static_cast<TOdbcDefRec*>(defData);
    return Guarded(L"Fetch", [&]() -> bool {
        TDbLock lock(*this);
        if (!stmt || IsReal() || d.ColNumber < 1) return false;
        const TMySqlBindLayout L = MySqlBindLayout(ClientVersion, kMySqlAbi);
        std::vector<uint8_t> rec(size_t(L.size), 0);
        uint8_t* r = rec.data();
        unsigned long long len = 0;
        Put<void*>(r, L.buffer, d.TargetValue);
        if (L.lengthWidth == 8)
            Put<uint64_t>(r, L.buffer_length, uint64_t(std::max<intptr_t>(d.BufLen, 0)));
        else
            Put<uint32_t>(r, L.buffer_length, uint32_t(std::max<intptr_t>(d.BufLen, 0)));
        Put<void*>(r, L.is_null, r + L.is_null_value);
        Put<void*>(r, L.length, &len);
        Put<int>(r, L.buffer_type, d.TargetType);
        stmt->FetchColumn(r, unsigned(d.ColNumber - 1));
        if (L.lengthWidth == 4) len &= 0xFFFFFFFFu;
        if (d.StrInd) *d.StrInd = r[L.is_null_value] ? -1 : intptr_t(len);
        return true;
    });
}

void TMySqlNative::RawTimeFromWinTime(const TSQLDateTime& t, TMySqlTime& p) {
    p = TMySqlTime{};
    // The client counts a time's day as 24 hours each: a time alone carries no date fields.
    if (t.Has(dtpDate)) {
        p.year = unsigned(t.year < 0 ? 0 : t.year);
        p.month = t.month;
        p.day = t.day;
    }
    p.hour = t.hour;
    p.minute = t.minute;
    p.second = t.second;
    p.second_part = (unsigned long)(t.fraction / 1000);
    p.time_type = t.Has(dtpDate) ? (t.Has(dtpTime) ? 1 : 0) : 2;
}

TSQLDateTime TMySqlNative::RawTimeToWinTime(const TMySqlTime* p) {
    TSQLDateTime t;
    t.Init();
    if (!p) return t;
    t.year = int16_t(p->year);
    t.month = uint8_t(p->month);
    t.day = uint8_t(p->day);
    t.hour = uint8_t(p->hour);
    t.minute = uint8_t(p->minute);
    t.second = uint8_t(p->second);
    switch (p->time_type) {
        case 0:
            t.dtType = DtpBit(dtpDate);
            break;
        case 1:
            t.dtType = DtpBit(dtpDate) | DtpBit(dtpTime);
            break;
        case 2:
            t.dtType = DtpBit(dtpTime);
            break;
        default:
            break;
    }
    if (p->second_part != 0) {
        t.fraction = uint32_t(p->second_part) * 1000u;
        t.dtType |= DtpBit(dtpFraction);
    }
    return t;
}

bool TMySqlNative::FetchRealBlock(uint32_t& cnt) {
    // A plain result into the defined buffers, converted the way the prepared path converts.
    TDbLock lock(*this);
    std::vector<Def> cur = defList_;
    const unsigned numFields = stmt->numFields;
    uint32_t got = 0;
    for (; got < cnt; ++got) {
        unsigned long* lens = nullptr;
        char** row = stmt->NextRealRow(lens);
        if (!row) {
            if (RealFetchFailed()) {
                cnt = got;
                return false;
            }
            break;
        }
        for (auto& d : cur) {
            size_t c = size_t(d.col - 1);
            const char* v = c < numFields ? row[c] : nullptr;
            size_t len = v ? size_t(lens[c]) : 0;
            if (d.target == SQL_C_SLONG_ || d.target == SQL_C_ULONG_) {
                int32_t x = v ? int32_t(std::atoll(std::string(v, len).c_str())) : 0;
                std::memcpy(d.buf, &x, size_t(std::min<intptr_t>(4, d.bufLen)));
            } else if (d.target == SQL_C_WCHAR_) {
                std::u16string u = Utf8ToUtf16(v ? v : "", len);
                size_t bytes = std::min(u.size() * 2, size_t(d.bufLen - 2)) & ~size_t(1);
                std::memcpy(d.buf, u.data(), bytes);
                std::memset(d.buf + bytes, 0, 2);
                len = bytes;
            } else {
                size_t n = std::min(len, size_t(d.bufLen - 1));
                if (v) std::memcpy(d.buf, v, n);
                d.buf[n] = 0;
            }
            if (d.ind) *d.ind = v ? intptr_t(len) : -1;
            d.buf += d.rowSize;
            if (d.ind) d.ind = reinterpret_cast<intptr_t*>(reinterpret_cast<char*>(d.ind) + d.rowSize);
        }
    }
    bool all = got == cnt;
    cnt = got;
    return all && got > 0;
}

bool TMySqlNative::RealFetchFailed() {
    // No further row of a streamed result is the end or a broken read: the error number tells.
    if (!stmt || !stmt->FetchFailed()) return false;
    EMySqlError e(&TMySqlClient::table[rowFetchRow], *client, Conn());
    LogError(L"Fetch", &e);
    return true;
}

int TMySqlNative::FetchRow(TRawData& raw) {
    return Guarded(L"FetchRow", 3, [&] {
        TDbLock lock(*this);
        auto& my = client->my;
        if (IsReal()) {
            if (stmt->numFields == 0) return 1;
            return stmt->FetchRealRow(raw) ? 0 : RealFetchFailed() ? 3 : 1;
        }
        if (!stmt) return 1;
        // Prepared statements: every column as its text, long values read in pieces.
        st_mysql_res* meta = stmt->GetResultSet();
        unsigned n = meta ? my.mysql_num_fields(meta) : 0;
        // Numbers and dates are converted to text into a buffer given now: with an empty buffer
        // the client reports no length for them (a FLOAT would read as an empty text).
        constexpr size_t kFixed = 64;
        std::vector<char> fixed(size_t(n), 0);
        for (unsigned c = 0; c < n; ++c) fixed[c] = MySqlRawId(ReadField(my.mysql_fetch_field(meta)).type) != 254;
        if (meta) my.mysql_free_result(meta);
        if (n == 0) return 1;
        const TMySqlBindLayout L = MySqlBindLayout(ClientVersion, kMySqlAbi);
        std::vector<uint8_t> recs(size_t(n) * size_t(L.size), 0);
        std::vector<unsigned long long> lens(n, 0);
        std::vector<char> nulls(n, 0);
        std::vector<char> values(size_t(n) * kFixed, 0);
        for (unsigned c = 0; c < n; ++c) {
            uint8_t* r = recs.data() + size_t(c) * size_t(L.size);
            Put<int>(r, L.buffer_type, 254);
            Put<void*>(r, L.length, &lens[c]);
            Put<void*>(r, L.is_null, &nulls[c]);
            if (fixed[c]) {
                Put<void*>(r, L.buffer, values.data() + size_t(c) * kFixed);
                if (L.lengthWidth == 8)
                    Put<uint64_t>(r, L.buffer_length, kFixed - 1);
                else
                    Put<uint32_t>(r, L.buffer_length, uint32_t(kFixed - 1));
            }
        }
        stmt->Define(recs.data());
        if (stmt->Fetch()) return 1;
        for (unsigned c = 0; c < n; ++c) {
            if (nulls[c]) {
                RawAppendCell(raw, nullptr, -1);
                continue;
            }
            uint64_t len = lens[c] & (L.lengthWidth == 4 ? 0xFFFFFFFFu : ~0ull);
            if (fixed[c] && len < kFixed) {
                RawAppendCell(raw, values.data() + size_t(c) * kFixed, int32_t(len));
                continue;
            }
            std::string v(size_t(len), '\0');
            if (len > 0) {
                uint8_t* r = recs.data() + size_t(c) * size_t(L.size);
                Put<void*>(r, L.buffer, v.data());
                if (L.lengthWidth == 8)
                    Put<uint64_t>(r, L.buffer_length, len);
                else
                    Put<uint32_t>(r, L.buffer_length, uint32_t(len));
                stmt->FetchColumn(r, c);
            }
            RawAppendCell(raw, v.data(), int32_t(v.size()));
        }
        return 0;
    });
}

bool TMySqlNative::Describe(const std::wstring& stmText, TDescArr& descArr) {
    TNoLog quiet(*this);
    const bool ok =
        Guarded(nullptr, false, [&] { return Prepare(stmText, false) && DescribeCols(descArr, 1, 0, nullptr); });
    StmtClose(false);
    return ok;
}

bool TMySqlNative::DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) {
    if (descCnt >= 1) return false;
    TDbLock lock(*this);
    const bool plain = execRes == 3; // a plain query ran: its result (or none) is the session's
    if (!stmt && !plain) return false;
    if (errs)
        GetExecMessages(*errs);
    else if (descType == 1)
        CheckForErrors(nullptr);
    bool ok = false;
    // A failed description answers false, without a log entry.
    (void)Guarded(nullptr, false, [&] {
        auto& my = client->my;
        const auto affected = [&] {
            return (long long)(stmt ? stmt->GetAffectedRows() : my.mysql_affected_rows(Conn()));
        };
        st_mysql_res* res = stmt ? stmt->GetResultSet() : nullptr;
        if (!res) {
            // A statement without a result set: its rows affected are its message.
            if (descType == 1 && errs) AddRowsAffected(*errs, affected(), 0);
            return false;
        }
        descArr.clear();
        unsigned n = my.mysql_num_fields(res);
        auto txt = [](const char* s) { return s ? DecodeUtf8(std::string(s)) : std::wstring(); };
        for (unsigned i = 0; i < n; ++i) {
            TFieldView f = ReadField(my.mysql_fetch_field(res));
            TDescRec d;
            d.colName = txt(f.name);
            d.isNull = !(f.flags & 1);
            bool uns = f.flags & 32, bin = ((f.flags & 128) && f.charsetnr == 63) || f.type == 16;
            d.typeName = MySqlTypeName(f.type, uns, bin);
            if (descType > 0) {
                d.typeId = f.type;
                d.colSize = MySqlRawSize(f.type, int(f.length));
                d.colLen = int(f.length);
                d.rawTypeId = MySqlRawId(f.type);
                d.rawStorage = f.type == 0 || f.type == 246 ? rsDECIMALSTR : RawIdToStorageId(d.rawTypeId, uns, bin);
                if (f.type == 16) d.rawStorage = d.colLen == 1 ? rsBIT : rsBITSTR;
                d.rawSize = d.rawTypeId == 254 ? d.colLen : d.colSize;
                if (d.rawSize > 3999 || d.rawSize < 0) {
                    d.rawSize = 4000;
                    d.colKind = 1;
                }
                std::wstring src = txt(f.org_name);
                if (!src.empty() && f.org_table && *f.org_table) {
                    src = txt(f.org_table) + L"." + src;
                    if (f.db && *f.db) src = txt(f.db) + L"." + src;
                }
                d.dataSource = src;
                if (f.type == 15 || f.type == 16 || f.type == 253 || f.type == 254)
                    d.typeName += L"(" + IntToW(d.colLen) + L")";
                if (f.type == 0 || f.type == 246) {
                    // The field length counts the sign and the decimal point: DECIMAL(10,2) reports 12.
                    int prec = d.colLen - (f.decimals > 0 ? 1 : 0) - (uns ? 0 : 1);
                    d.precision = prec;
                    d.decimals = int(f.decimals);
                    d.typeName += L"(" + IntToW(prec) + L"," + IntToW(f.decimals) + L")";
                }
                d.charSet = f.charsetnr;
                // The session reads every text in UTF-8 (character_set_results, set on connect),
                // whatever the column's own character set: a latin1 or cp1251 column too would lose
                // its characters in 8-bit text of the system code page.
                if (f.charsetnr != 63 && d.rawStorage == rsCHAR) d.rawStorage = rsWCHAR;
            }
            descArr.push_back(std::move(d));
        }
        if (!stmt->IsReal()) my.mysql_free_result(res);
        ok = n > 0;
        if (descType == 1 && errs) {
            std::wstring w = AsciiUpperStr(stmt_txt.substr(0, stmt_txt.find_first_of(L" \t\r\n(")));
            if (w != L"TRUNCATE" && w != L"CREATE" && w != L"SELECT") AddRowsAffected(*errs, affected(), 0);
        }
        return ok;
    });
    return ok;
}

int64_t TMySqlNative::RowsAffected() {
    if (!client || !Conn()) return -1;
    auto& my = client->my;
    // The server counts changed rows; an UPDATE that wrote the values a row already had matched
    // it all the same, which the info text says ("Rows matched: 1  Changed: 0  Warnings: 0").
    if (my.mysql_info)
        if (const char* info = my.mysql_info(Conn()))
            if (const char* m = std::strstr(info, "Rows matched: ")) return std::atoll(m + 14);
    if (stmt) return int64_t(stmt->GetAffectedRows());
    return my.mysql_affected_rows ? int64_t(my.mysql_affected_rows(Conn())) : -1;
}

unsigned TMySqlNative::WarningCount() {
    return client && Conn() && client->my.mysql_warning_count ? client->my.mysql_warning_count(Conn()) : 0;
}

void TMySqlNative::GetExecMessages(TExecMsgArr& errs) {
    if (!client || (execRes != 0 && execRes != 2)) return;
    if (execRes == 0 && !stmt) return;
    EMySqlError e(execRes == 0 ? &TMySqlClient::table[rowExecute] : &TMySqlClient::table[rowRealQuery], *client,
                  execRes == 0 ? static_cast<void*>(stmt->stmt) : static_cast<void*>(Conn()));
    if (e.errCode != 0) AddError(&e, errs);
}

int TMySqlNative::AddError(const EDbError* e, TExecMsgArr& errArr) {
    if (e && e->errCode == 1295) return 0;
    if (e && e->errCode != 0) {
        EDbError c = *e;
        c.SetMessage(L"Code " + IntToW(e->errCode) + L",    " + e->message);
        return TDBManager::AddError(&c, errArr);
    }
    return TDBManager::AddError(e, errArr);
}

int TMySqlNative::SyntaxCheck(const wchar_t* text, int len, TExecMsgArr& errArr) {
    if (len <= 0 || !Conn()) return 0;
    StmtClose(false);
    try {
        TDbLock lock(*this);
        Stmt().Prepare(EncodeUtf8(std::wstring(text, size_t(len))));
        return 0;
    } catch (const EDbError& e) {
        AddError(&e, errArr);
        return 1;
    }
}

uint32_t TMySqlNative::GetServerVsn() {
    if (!Conn() || !client) return 0;
    TDbLock lock(*this);
    unsigned long v = client->my.mysql_get_server_version(Conn());
    return (uint32_t(v / 10000) << 16) + uint32_t((v % 10000) / 100);
}

unsigned long TMySqlNative::ServerVersionNumber() {
    if (!Conn() || !client) return 0;
    TDbLock lock(*this);
    return client->my.mysql_get_server_version(Conn());
}

bool TMySqlNative::CanSyntaxCheck() {
    if (!connected || !Conn() || !client) return true;
    unsigned long v = 0;
    {
        TDbLock lock(*this);
        v = client->my.mysql_get_server_version(Conn());
    }
    if (MySqlServerCanCheck(v)) return true;
    const std::wstring text = L"You are connected to MySQL server version " + ServerVsnText() + L"." +
                              L"\nThis MySQL server version has a critical bug that can cause MySQL server to crash "
                              L"while performing SQL syntax checks." +
                              L"\nTo avoid this, Quorvane's real-time automatic syntax checking features will be "
                              L"disabled.";
    if (DbUiHooks().showWarning) DbUiHooks().showWarning(text);
    return false;
}

std::wstring TMySqlNative::ClientVsnText() { return client && client->hDll ? MySqlVersionText(ClientVersion) : L""; }
std::wstring TMySqlNative::ServerVsnText() { return server ? server->ServerVsn() : L""; }

std::unique_ptr<TDBManager> TMySqlNative::Clone(bool noLock) {
    auto c = std::make_unique<TMySqlNative>(dbType);
    if (!hasConn) return c;
    {
        TNoLog quiet(*c);
        c->Connect(dbConn);
    }
    if (c->connected && !noLock) {
        std::wstring db = GetContextDb();
        if (!db.empty()) c->Execute(L"USE " + DelimName(db, dbType), true, false);
    }
    return c;
}

} // namespace qv
