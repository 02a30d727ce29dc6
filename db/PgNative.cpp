// PostgreSQL database manager: statements through the libpq statement object.
#include "db/PgNative.h"
#include "db/CTypeStorage.h"
#include "db/DbText.h"
#include "db/PgClient.h"
#include "foundation/FsPath.h"
#include "foundation/Global.h"
#include "foundation/UserFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

namespace qv {

// Drives a libpq session through three owned objects: client holds the library's functions, server
// is built on client and holds the connection, and stmt is built on server and holds one statement
// with its current result. Connect loads the library and opens the session. A statement then goes
// through Prepare, Bind and Execute, or through the one-call Execute, and DescribeCols, Fetch,
// FetchRow and GetExecMessages read what stmt holds. CopyState takes over when the current result
// is a COPY. Starting another statement drops the previous one, so its results must be read first.
TPGNative::TPGNative(TDbType t) : TDBManager(t) { dcType = dcPgLib; }

TPGNative::~TPGNative() {
    try {
        Disconnect();
    } catch (...) {
        // seam-check: allow empty-catch — A destructor's best-effort cleanup: nothing may leave it, and the connection
        // goes either way.
    }
    // The statement goes before the server it was built on, and the server before the client whose
    // functions it calls. The members' own destruction order would take server before stmt.
    stmt.reset();
    server.reset();
    client.reset();
}

// Returns true at once when a server object for the same library exists, so each Connect may call
// it. On failure client is dropped and server stays null, so the next call loads the library
// afresh.
bool TPGNative::InitClient(const std::wstring& dllName) {
    std::wstring name = dllName;
#ifdef _WIN32
    if (name.empty()) name = L"libpq.dll";
    // Only a bare file name is looked up under the data folder; a name with a slash or backslash
    // in it is used as it stands.
    if (name.find_first_of(L"\\/") == std::wstring::npos) name = GetDataDir() + PgClientSubDir + name;
#else
    if (name.empty()) name = L"libpq.so.5";
#endif
    // A different library makes every object built on the old one useless, so all three go,
    // dependents first.
    if (client && !EqualIdentText(client->dllFile, name)) {
        stmt.reset();
        server.reset();
        client.reset();
    }
    if (server) return true;
    try {
        if (!client) client = std::make_unique<TPGSqlClient>();
        client->dbType = int(dbType);
        client->Init(name);
        server = std::make_unique<TPGSqlServer>(*client);
        // Passes a server notice to noticeSink as a message record. The result is false when
        // nothing was handed over: no sink is set, or AddError gave no usable index. A record left
        // at errType 0 becomes 2, as for the notices GetExecMessages collects.
        server->onNotice = [this](EPgSqlError& e) {
            if (!noticeSink) return false;
            TExecMsgArr one;
            const int i = AddError(&e, one);
            if (i < 0 || size_t(i) >= one.size()) return false;
            if (one[size_t(i)].errType == 0) one[size_t(i)].errType = 2;
            noticeSink(std::move(one[size_t(i)]));
            return true;
        };
        return true;
    } catch (const std::exception& e) {
        client.reset();
        LogError(L"Init", &e);
        return false;
    }
}

// Only the host is always written, with localhost for an empty name; empty texts and numbers not
// above zero are left out. With just port 5432 and a timeout of 10 set, the host value is followed
// by ";port=5432;connect_timeout=10".
std::wstring TPGNative::BuildPgConnStr(const TDbConnInfo& c) {
    std::wstring s = L"host=" + PgQuoteValue(c.srvName.empty() ? L"localhost" : c.srvName);
    if (c.srvPort > 0) s += L";port=" + IntToW(c.srvPort);
    if (!c.dbName.empty()) s += L";dbname=" + PgQuoteValue(c.dbName);
    if (!c.userName.empty()) s += L";user=" + PgQuoteValue(c.userName);
    if (!c.userPswd.empty()) s += L";password=" + PgQuoteValue(c.userPswd);
    if (c.FtimeOut1 > 0) s += L";connect_timeout=" + IntToW(c.FtimeOut1);
    return s;
}

bool TPGNative::Connect(const TDbConnInfo& conn) {
    sessionEpoch = NewSessionEpoch(); // whatever comes of it, the earlier session is not this one
    if (!InitClient(conn.dll)) return false;
    // A ready connection string wins over the single fields, which are then not consulted for it.
    std::wstring cs = conn.connStr.empty() ? BuildPgConnStr(conn) : conn.connStr;
    bool ok = false;
    stmt_txt = cs;
    try {
        server->Connect(cs);
        server->commandTimeout = conn.FtimeOut2;
        if (server->IsConnected()) {
            TDBManager::Connect(conn);
            // Makes the server write dates in one fixed form, such as 2024-01-31, whatever its own
            // settings. If this statement fails, the whole connect counts as failed and the
            // session is closed below.
            ok = ExecNonQuery(L"SET DateStyle = 'ISO, YMD'");
        } else {
            // Kept for the caller's report; the password never stays in it.
            lastErrorShort = MaskPasswords(DecodeUtf8(std::string(client->pq.PQerrorMessage(server->conn))));
            lastError = L"Connect: " + lastErrorShort;
        }
    } catch (const std::exception& e) {
        LogError(L"Connect", &e);
    }
    // The connection string (with its password) does not outlive the connect.
    stmt_txt.clear();
    if (!ok) {
        // Needed when the session opened but the SET failed: the base class's Connect has already
        // run by then.
        connected = false;
        try {
            server->Disconnect();
        } catch (...) {
            // seam-check: allow empty-catch — the connect failed already and its error is the one reported; closing
            // what is left is best effort.
        }
    } else {
        // Clone builds its own connection string from these fields, so the string itself need not
        // be kept.
        dbConn = conn;
        dbConn.connStr.clear();
        hasConn = true;
    }
    return ok;
}

void TPGNative::Disconnect() {
    // Read before the base class's Disconnect runs, since the decision to close the server's
    // session depends on the state before it.
    bool was = connected;
    TDBManager::Disconnect();
    StmtClose(false);
    if (was && server) {
        try {
            server->Disconnect();
        } catch (...) {
            // seam-check: allow empty-catch — closing a session the server may have dropped already: the manager is
            // disconnected either way.
        }
    }
}

// The flag is ignored: closing destroys the statement object. Afterwards Fetch and FetchRow report
// no rows and RowsAhead gives -1.
void TPGNative::StmtClose(bool) {
    try {
        TDbLock lock(*this);
        stmt.reset();
    } catch (...) {
        // seam-check: allow empty-catch — closing a statement is best effort: the statement is gone from the manager
        // either way.
    }
}

// Takes no TDbLock: Execute holds that lock while its statement runs, so a cancel from another
// thread that waited for it would come too late.
void TPGNative::StmtCancel() {
    try {
        if (server) server->StmtCancel();
    } catch (const std::exception& e) {
        TNoLog quiet(*this);
        LogError(L"StmtCancel", &e);
    }
}

// Checks the connection and stores the text; this method sends no prepare request itself, so a
// syntax error shows up only at Execute. The text is kept twice, wide in stmt_txt and as UTF-8 in
// the statement for libpq.
bool TPGNative::Prepare(const std::wstring& stmText, bool) {
    StmtClose(false);
    return Guarded(L"Prepare", [&]() -> bool {
        TDbLock lock(*this);
        if (!server || !server->conn) throw EPgConnError(nullptr, L"Not connected");
        stmt = std::make_unique<TPgSQLStmt>(*server);
        stmt_txt = stmText;
        stmt->stmt_text = EncodeUtf8(stmText);
        return true;
    });
}

// Chooses how a column's cells are stored from its type OID. Types 790 and 1700 stay decimal text,
// because a double would lose digits of a long numeric.
TRawStorage TPGNative::RawIdToStorageId(unsigned oid) {
    switch (oid) {
        case 16:
            return rsBOOL;
        case 17:
            return rsBINARY;
        case 18:
        case 19:
        case 25:
        case 1043:
            return rsWCHAR;
        case 20:
            return rsINT64;
        case 21:
            return rsINT16;
        case 23:
            return rsINT32;
        case 24:
        case 26:
            return rsUINT32;
        case 700:
            return rsFLOAT;
        case 701:
            return rsDOUBLE;
        case 790:
        case 1700:
            return rsDECIMALSTR;
        case 1082:
            return rsDATE;
        case 1083:
            return rsTIME;
        case 1114:
            return rsDATETIME;
        case 1184:
        case 1266:
            return rsDATETIMETZ;
        case 1186:
            return rsINTERVALSTR;
        default:
            // As UTF-16 text (uuid, json, arrays, bpchar ...); bit strings as the server writes
            // them ("0011"): a number would lose their leading zeros and their length.
            return rsWCHAR;
    }
}

// Not the inverse of RawIdToStorageId, so no round trip may be relied on: 1700 maps to
// rsDECIMALSTR, which comes back as 18 through the default. Unsigned storages share the signed
// type of the same width.
unsigned TPGNative::RawIdFromStorageId(TRawStorage st) {
    switch (st) {
        case rsBINARY:
        case rsTEXTBINARY:
        case rsGUID:
            return 17;
        case rsINT16:
        case rsUINT16:
            return 21;
        case rsINT32:
        case rsUINT32:
            return 23;
        case rsINT64:
        case rsUINT64:
            return 20;
        case rsFLOAT:
            return 700;
        case rsDOUBLE:
            return 701;
        case rsBIT:
            return 1560;
        case rsBITSTR:
            return 1562;
        case rsBOOL:
            return 16;
        case rsDATE:
            return 1082;
        case rsTIME:
            return 1083;
        case rsDATETIME:
            return 1114;
        case rsDATETIMETZ:
            return 1184;
        case rsINTERVAL:
        case rsINTERVALYM:
        case rsINTERVALDS:
            return 1186;
        default:
            return 18;
    }
}

bool TPGNative::Bind(void* bindData) {
    return Guarded(L"Bind", [&]() -> bool {
        TDbLock lock(*this);
        auto& rec = *static_cast<TOdbcBindRec*>(bindData);
        // With ParType set, ValueType is a C type code to be translated; otherwise its low byte
        // already is the storage id, so 0x0105 gives storage 5.
        TRawStorage st = rec.ParType != 0 ? StorageOfCType(rec.ValueType, rsCHAR) : TRawStorage(rec.ValueType & 0xFF);
        if (!stmt) throw std::runtime_error("No statement");
        return stmt->Bind(rec, st);
    });
}

bool TPGNative::Execute() {
    return Guarded(L"Execute", [&]() -> bool {
        TDbLock lock(*this);
        // Without a statement the result is a plain false and nothing is thrown. The second
        // argument turns streaming on, which is the only difference from ExecuteStreamed.
        return stmt && stmt->Execute(true, false);
    });
}

bool TPGNative::ExecuteStreamed() {
    return Guarded(L"Execute", [&]() -> bool {
        TDbLock lock(*this);
        return stmt && stmt->Execute(true, true);
    });
}

bool TPGNative::Execute(const std::wstring& stmText, bool noLog, bool) {
    // Declared outside the guarded call, so logging is still quiet while Guarded deals with a
    // failure.
    TNoLog quiet(*this, noLog);
    StmtClose(false);
    return Guarded(L"Execute", [&]() -> bool {
        TDbLock lock(*this);
        if (!server || !server->conn) throw EPgConnError(nullptr, L"Not connected");
        stmt = std::make_unique<TPgSQLStmt>(*server);
        stmt_txt = stmText;
        stmt->stmt_text = EncodeUtf8(stmText);
        // Quiet or not, a failure throws, so the slot's guard keeps the server's message, code and
        // position in lastError; a quiet run streams its rows one at a time.
        return stmt->Execute(true, noLog);
    });
}

bool TPGNative::Define(void* defData) {
    if (!stmt) return false;
    return stmt->Define(*static_cast<TOdbcDefRec*>(defData));
}

// On entry cnt is the number of rows wanted, on return the number delivered. Zero rows and false
// stand for the end of the rows, a missing statement and an error alike; only the error is logged.
bool TPGNative::Fetch(uint32_t& cnt) {
    if (!stmt) {
        cnt = 0;
        return false;
    }
    try {
        cnt = uint32_t(stmt->Fetch(int(cnt)));
        return cnt > 0;
    } catch (const std::exception& e) {
        cnt = 0;
        LogError(L"Fetch", &e);
        return false;
    }
}

int64_t TPGNative::RowsAhead() { return stmt ? stmt->RowsAhead() : -1; }

// Returns 0 for a row, 1 when there are no more rows or no statement, 2 when memory ran out and 3
// for other errors.
int TPGNative::FetchRow(TRawData& raw) {
    if (!stmt) return 1;
    try {
        // std::bad_alloc derives from std::exception, so its handler must stay first or code 2
        // would never be returned.
        return stmt->FetchRow(raw) ? 0 : 1;
    } catch (const std::bad_alloc& e) {
        LogError(L"FetchRow", &e);
        return 2;
    } catch (const std::exception& e) {
        // A lost session disconnects inside LogError; a statement error leaves the session usable.
        LogError(L"FetchRow", &e);
        return 3;
    }
}

bool TPGNative::Describe(const std::wstring& stmText, TDescArr& descArr) {
    // Prepared and described only: the statement never runs (an INSERT must not insert here).
    TNoLog quiet(*this);
    StmtClose(false);
    const bool ok = Guarded(L"Describe", [&] {
        TDbLock lock(*this);
        if (!server || !server->conn) throw EPgConnError(nullptr, L"Not connected");
        stmt = std::make_unique<TPgSQLStmt>(*server);
        stmt_txt = stmText;
        stmt->stmt_text = EncodeUtf8(stmText);
        auto& pq = client->pq;
        // The empty name is libpq's unnamed statement, which the next unnamed prepare replaces, so
        // nothing has to be deallocated.
        pg_result* r = pq.PQprepare(server->conn, "", stmt->stmt_text.c_str(), 0, nullptr);
        // A failed prepare, or a library without PQdescribePrepared, keeps the prepare's own
        // result, so that an error in it can still be reported below.
        if (r && pq.PQresultStatus(r) != pgFatal && client->PQdescribePrepared) {
            pq.PQclear(r);
            r = client->PQdescribePrepared(server->conn, "");
        }
        // From here the statement holds the result, so it is not cleared in this method.
        // DescribeCols reads both res and fldCnt from the statement, hence they are set before the
        // call.
        stmt->res = r;
        if (r && stmt->CheckResult(false)) {
            stmt->fldCnt = pq.PQnfields(r);
            return DescribeCols(descArr, 0, 0, nullptr);
        }
        if (r) {
            EPgSqlError e(nullptr, *client, r, &stmt->stmt_text);
            LogError(L"Describe", &e);
        }
        return false;
    });
    StmtClose(false);
    return ok;
}

// Describes the current result, or the next one when descCnt is above zero. A result without
// columns gives false and leaves descArr as it was.
bool TPGNative::DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) {
    // Describe calls this while holding the same lock, so TDbLock must allow a second entry by one
    // thread.
    TDbLock lock(*this);
    if (!stmt) return false;
    if (descCnt > 0) {
        // The current result's remaining rows have to be read off the connection before libpq
        // gives the next result.
        stmt->SkipRows();
        stmt->NextResult();
    }
    if (!stmt->res) return false;
    if (errs)
        GetExecMessages(*errs);
    else if (descType == 1)
        CheckForErrors(nullptr);
    auto& pq = client->pq;
    bool ok = false;
    if (stmt->fldCnt > 0) {
        ok = true;
        descArr.clear();
        for (int f = 0; f < stmt->fldCnt; ++f) {
            TDescRec d;
            const char* n = pq.PQfname(stmt->res, f);
            d.colName = n ? DecodeUtf8(std::string(n)) : L"";
            d.colSize = pq.PQfsize(stmt->res, f);
            // PQfmod is -1 for a type without a modifier; as 0 it tells the numeric branch below
            // that no precision was declared.
            d.colLen = std::max(0, pq.PQfmod(stmt->res, f));
            d.typeId = d.rawTypeId = int(pq.PQftype(stmt->res, f));
            d.typeName = PgTypeName(unsigned(d.typeId), d.colSize, 0);
            d.rawStorage = RawIdToStorageId(unsigned(d.typeId));
            // libpq does not tell whether a result column accepts NULL: it is taken to, so that
            // neither a NULL cell nor a script of the rows is refused on a guess.
            d.isNull = true;
            unsigned tbl = pq.PQftable(stmt->res, f);
            // The source is written as table OID and column number, so "?16385.2" is the second
            // column of table 16385. A computed column has table 0 and gets no source.
            if (tbl > 0) d.dataSource = L"?" + IntToW(tbl) + L"." + IntToW(pq.PQftablecol(stmt->res, f));
            if (d.rawStorage == rsTIME || d.rawStorage == rsDATETIME || d.rawStorage == rsDATETIMETZ) d.decimals = 3;
            if (d.rawStorage == rsDECIMALSTR) {
                if (d.typeId == 790) {
                    d.decimals = 2;
                } else if (d.colLen != 0) {
                    // The type modifier of numeric(p,s) is ((p << 16) | s) + 4.
                    int mod = d.colLen - 4;
                    // For numeric(10,2) the modifier is 655366; less 4 it is 655362, whose high
                    // half is 10 and low half 2. With scale 0 the name becomes just "numeric(10)".
                    d.precision = (mod >> 16) & 0xFFFF;
                    d.decimals = mod & 0xFFFF;
                    d.typeName = L"numeric(" + IntToW(d.precision);
                    if (d.decimals > 0)
                        d.typeName += L"," + IntToW(d.decimals);
                    else
                        d.decimals = 0;
                    d.typeName += L")";
                }
            }
            descArr.push_back(std::move(d));
        }
    }
    // A count is reported only for a result without columns; a negative affectedRows means that no
    // count is known.
    if (descType == 1 && errs && stmt->affectedRows >= 0 && stmt->fldCnt == 0)
        AddRowsAffected(*errs, stmt->affectedRows, 0);
    return ok;
}

long long TPGNative::AffectedRows() const { return stmt ? stmt->affectedRows : -1; }

// Appends to errs without clearing it: first the current result's message, then the stored
// notices, then pending notifications.
void TPGNative::GetExecMessages(TExecMsgArr& errs) {
    if (!server) return;
    // The result is read only on the statement's own thread, since that thread may replace or free
    // it at any moment.
    bool sameThread = stmt && stmt->threadId == std::this_thread::get_id();
    if (stmt && stmt->res && sameThread) {
        EPgSqlError e(nullptr, *client, stmt->res, &stmt->stmt_text);
        if (!e.message.empty()) AddError(&e, errs);
    }
    {
        // Notices have their own mutex, so they can be collected while another thread's statement
        // holds the manager.
        std::lock_guard<std::mutex> g(server->noticesLock);
        for (auto& n : server->notices) {
            int i = AddError(&n, errs);
            if (errs[size_t(i)].errType == 0) errs[size_t(i)].errType = 2;
        }
        server->notices.clear();
    }
    // A libpq connection must not be used by two threads at once, so with another thread's
    // statement under way the notifications wait for a later call.
    if (stmt && !sameThread && IsLocked()) return;
    if (!server->conn) return;
    // Reading notifications needs the input consumed; a result poll does that without blocking.
    auto& pq = client->pq;
    // Mirrors the leading fields of libpq's PGnotify. The cast below relies on their order and
    // types, so they must not be rearranged.
    struct Notify {
        char* relname;
        int be_pid;
        char* extra;
    };
    if (client->PQconsumeInput) client->PQconsumeInput(server->conn);
    while (pgNotify* raw = pq.PQnotifies(server->conn)) {
        auto* n = reinterpret_cast<Notify*>(raw);
        TExecMessage m;
        m.errType = 2;
        m.errMsg = L"ASYNC NOTIFY of '" + DecodeUtf8(std::string(n->relname)) + L"' received from backend PID " +
                   IntToW(n->be_pid);
        if (n->extra && *n->extra) m.errMsg += L": " + DecodeUtf8(std::string(n->extra));
        errs.push_back(m);
        // libpq allocated the record, so libpq must free it. The texts lie in the same block and
        // have been copied by now.
        pq.PQfreemem(raw);
    }
}

// Asks libpq for the state it already tracks, without a round trip to the server.
TPGNative::TTxState TPGNative::TransactionState() const {
    if (!server || !server->conn || !client || !client->PQtransactionStatus) return tsUnknown;
    switch (client->PQtransactionStatus(server->conn)) {
        case 0:
            return tsIdle;
        case 2:
            return tsInBlock;
        case 3:
            return tsFailed;
        default:
            return tsUnknown; // 1 a command running, 4 a broken connection
    }
}

// Problems found in the text are reported through errArr, and the return value is still 0. It is 1
// only when an EDbError was thrown, and 0 also when nothing could be checked.
int TPGNative::SyntaxCheck(const wchar_t* text, int len, TExecMsgArr& errArr) {
    if (len <= 0 || !server || !server->conn) return 0;
    try {
        TDbLock lock(*this);
        auto& pq = client->pq;
        const TTxState tx = TransactionState();
        // In an aborted block the server refuses ordinary statements, so the reply would say
        // nothing about this text.
        if (tx == tsFailed) return 0;
        // A failed prepare inside a transaction block aborts the block: fence it in a savepoint.
        const bool fenced = tx == tsInBlock;
        auto run = [&](const char* sql) {
            if (pg_result* r = pq.PQexec(server->conn, sql)) pq.PQclear(r);
        };
        if (fenced) run("SAVEPOINT qv_syntax_check");
        // Copies exactly len characters, so the text need not end in a null.
        std::string s = EncodeUtf8(std::wstring(text, size_t(len)));
        pq.PQsendPrepare(server->conn, "", s.c_str(), 0, nullptr);
        // Results must be read until PQgetResult gives null; before that the connection accepts no
        // further command, and the rollback below would fail.
        while (pg_result* r = pq.PQgetResult(server->conn)) {
            EPgSqlError e(nullptr, *client, r, &s);
            if (!e.message.empty()) AddError(&e, errArr);
            pq.PQclear(r);
        }
        if (fenced) {
            // Going back to the savepoint revives a block the prepare aborted but keeps the
            // savepoint defined; the release then removes it, so repeated checks do not pile them
            // up.
            run("ROLLBACK TO SAVEPOINT qv_syntax_check");
            run("RELEASE SAVEPOINT qv_syntax_check");
        }
        return 0;
    } catch (const EDbError& e) {
        AddError(&e, errArr);
        return 1;
    }
}

uint32_t TPGNative::GetServerVsn() {
    if (!server || !server->conn) return 0;
    TDbLock lock(*this);
    int v = client->pq.PQserverVersion(server->conn);
    // Version numbers from 10 on are major * 10000 + minor; before, major * 10000 + minor * 100.
    int major = v / 10000, minor = v >= 100000 ? v % 10000 : (v % 10000) / 100;
    return (uint32_t(major) << 16) + uint32_t(minor);
}

// The copy opens a session of its own. It is returned unconnected when no connection was stored or
// its connect failed, so the caller has to check its state.
std::unique_ptr<TDBManager> TPGNative::Clone(bool) {
    auto c = std::make_unique<TPGNative>(dbType);
    if (!hasConn) return c;
    TDbConnInfo ci = dbConn;
    ci.connStr = BuildPgConnStr(ci);
    TNoLog quiet(*c);
    c->Connect(ci);
    return c;
}

// Works through the COPY results in turn and returns early to ask for a file name or input rows;
// the caller supplies them in data and calls again. On return data may instead hold an error text,
// empty when all went well.
TPGCopyState TPGNative::CopyState(std::wstring& data, bool overwrite) {
    if (!stmt) return pgcsNone;
    auto& pq = client->pq;
    bool outFailed = false; // rows the server sent that never reached the file are no count
    while (stmt->res) {
        int st = stmt->Status();
        if (st == pgCopyOut) {
            // A name already in stdoutFile wins. It is stored there because data is overwritten
            // with the error text below.
            if (stdoutFile.empty()) stdoutFile = data;
            if (stdoutFile.empty()) return pgcsNeedOutFile;
            // The rows go to a new version beside the file, put in place once all arrived: a
            // failed copy leaves the earlier file as it was.
            TUserFileWriter out;
            std::wstring err;
            std::error_code ec;
            if (!overwrite && std::filesystem::exists(FsPath(stdoutFile), ec))
                err = L"The file " + stdoutFile + L" already exists.";
            else
                err = out.Open(stdoutFile);
            std::FILE* f = out.File();
            stmt->affectedRows = 0;
            char* buf = nullptr;
            int n;
            // Runs even when no file could be opened, because the connection stays in COPY mode
            // until the rows are read. The 0 makes the call wait for a row; -1 marks the normal
            // end.
            while ((n = pq.PQgetCopyData(server->conn, &buf, 0)) > 0) {
                if (f && std::fwrite(buf, 1, size_t(n), f) != size_t(n) && err.empty())
                    err = L"Cannot write to the file " + stdoutFile + L".";
                pq.PQfreemem(buf);
                buf = nullptr;
                ++stmt->affectedRows;
            }
            // -2: the copy broke off (the server's error follows in its result); half a file is
            // never put in place.
            const bool broken = n == -2;
            if (f && err.empty() && !broken) err = out.Commit();
            outFailed = !err.empty() || broken;
            data = err;
        } else if (st == pgCopyIn) {
            // The COPY stays open on the server while the caller fetches the rows, and the next
            // call resumes here.
            if (data.empty()) return pgcsCopyInData;
            std::string s = EncodeUtf8(data);
            if (pq.PQputCopyData(server->conn, s.data(), int(s.size())) == -1 ||
                pq.PQputCopyEnd(server->conn, nullptr) == -1) {
                data = DecodeUtf8(std::string(pq.PQerrorMessage(server->conn)));
                return pgcsNone;
            }
            data.clear();
        } else {
            data.clear();
            return pgcsNone;
        }
        // The COPY result only announced the transfer; the next result carries its outcome, or
        // another COPY that sends the loop round again.
        stmt->ClearRes();
        stmt->res = pq.PQgetResult(server->conn);
        if (stmt->res && stmt->Status() != pgCopyOut && stmt->Status() != pgCopyIn) {
            stmt->CheckResult(false);
            // Set after CheckResult, so that a count taken from the server's reply cannot replace
            // the failure mark.
            if (outFailed) stmt->affectedRows = -1;
            return pgcsNone;
        }
    }
    if (outFailed) stmt->affectedRows = -1;
    return pgcsNone;
}

} // namespace qv
