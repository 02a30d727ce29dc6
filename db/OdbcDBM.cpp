// ODBC database manager.
#include "db/OdbcDBM.h"
#include "db/AdoNet.h"
#include "db/CTypeStorage.h"
#include "db/DbText.h"
#include "db/DbValues.h"
#include "db/OdbcClient.h"
#include "db/OdbcServer.h"
#include "db/DbTarget.h"
#include "db/HostAccess.h"
#include "db/DbClient.h"
#include "db/sql/dbUtils.h"
#include "foundation/prefs/PrefTypes.h"

#include <cstring>
#include <new>

namespace qv {

namespace {
std::u16string U16(const std::wstring& s) { return WideToUtf16(s); }
} // namespace

TOdbcDBM::TOdbcDBM(TDbType t) : TDBManager(t) { dcType = dcOdbc; }

TOdbcDBM::~TOdbcDBM() {
    try {
        Disconnect();
    } catch (...) {
        // seam-check: allow empty-catch — A destructor's best-effort cleanup: nothing may leave it, and the connection
        // goes either way.
    }
    stmt.reset();
    server.reset();
}

void* TOdbcDBM::Hdbc() const { return server && server->ses ? server->ses->hSes : nullptr; }
void* TOdbcDBM::Hstmt() const { return stmt ? stmt->hStmt : nullptr; }

bool TOdbcDBM::InitOdbc() {
    if (server) return true;
    try {
        if (!client) {
            client = std::make_unique<TOdbcClient>();
            client->dbType = int(dbType) + 1;
        }
        client->Init(kOdbcLib);
        server = std::make_unique<TOdbcServer>(*client);
        server->timeQuery = 61;
        return true;
    } catch (const std::exception& e) {
        LogError(L"Init", &e);
        return false;
    }
}

std::wstring TOdbcDBM::BuildOdbcConnStr(const TDbConnInfo& c) {
    std::wstring s;
    auto add = [&](const wchar_t* k, const std::wstring& v) {
        if (!v.empty()) s += std::wstring(k) + L"=" + OdbcQuoteValue(v) + L";";
    };
    if (!c.driver.empty()) s += L"DRIVER={" + c.driver + L"};";
    if (c.dbType == dbSqlite || c.dbType == dbAccess) {
        add(L"Database", c.dbName);
        // The SQLite driver waits for another connection's lock up to its busy time-out, 100 s
        // unless told; the statement time-out it ignores. The command time-out is that wait.
        if (c.dbType == dbSqlite && c.FtimeOut2 > 0) s += L"Timeout=" + IntToW(c.FtimeOut2 * 1000) + L";";
        return s;
    }
    add(L"SERVER", c.srvName);
    if (c.srvPort > 0) s += L"PORT=" + IntToW(c.srvPort) + L";";
    add(L"DATABASE", c.dbName);
    add(L"UID", c.userName);
    add(L"PWD", c.userPswd);
    return s;
}

bool TOdbcDBM::Connect(const TDbConnInfo& conn) {
    if (!InitOdbc()) return false;
    std::wstring cs = conn.connStr.empty() ? BuildOdbcConnStr(conn) : conn.connStr;
    stmt_txt = cs;
    const bool ok = Guarded(
        L"Connect", false,
        [&] {
            TDbLock lock(*this);
            if (connected || intercepted) Disconnect();
            server->timeLogin = conn.FtimeOut1 + 1;
            server->timeQuery = conn.FtimeOut2 + 1;
            server->Connect(cs);
            TDBManager::Connect(conn);
            return true;
        },
        true);
    stmt_txt.clear();
    if (!ok) {
        connected = false;
        try {
            server->Disconnect();
        } catch (...) {
            // seam-check: allow empty-catch — the failed connection's handle goes either way.
        }
    } else {
        dbConn = conn;
        dbConn.connStr.clear();
        hasConn = true;
    }
    return ok;
}

bool TOdbcDBM::Intercept(IDbTarget* target, bool noConnect) {
    IDbTarget* t = target;
    uintptr_t* host = t ? t->ConnHandle() : nullptr;
    if (host && InitOdbc()) {
        TDbLock lock(*this);
        // A statement made on the previous handle must not outlive it.
        if (stmt && stmt->hSes != reinterpret_cast<void*>(*host)) StmtClose(true);
        server->ConnectIntercepted(reinterpret_cast<void*>(*host));
        connected = intercepted = true;
    } else if (intercepted) {
        connected = intercepted = false;
    }
    if (dbType == dbAccess) {
        const std::wstring path = HostAccessDbPath();
        if (path != FMdbPath) {
            connected = false;
            if (t) t->ClearCompletionCache();
        }
        if (!connected && t && t->Kind() == tmAccess && InitOdbc()) {
            FMdbPath = path;
            if (!path.empty()) {
                try {
                    TDbLock lock(*this);
                    StmtClose(true);
                    server->Connect(AccessConnStr(path, DbAccessAccdbDriver()));
                    connected = server->IsConnected();
                } catch (const std::exception&) {
                    // The host's file without a driver that opens it: the target stays unconnected
                    // and completion works without the catalogue.
                    connected = false;
                }
            }
        }
    }
    if (server && t) server->timeQuery = t->Timeout() + 1;
    return TDBManager::Intercept(target, noConnect);
}

void TOdbcDBM::Disconnect() {
    const bool own = connected && !intercepted;
    TDBManager::Disconnect();
    if (!server) return;
    try {
        TDbLock lock(*this);
        stmt.reset();
        // An adopted handle stays the host's: only its session object goes.
        if (own || (server->ses && server->ses->is_inter)) server->Disconnect();
    } catch (...) {
        // seam-check: allow empty-catch — closing a session the server may have dropped already: the manager is
        // disconnected either way.
    }
}

bool TOdbcDBM::IsConnected() { return server && server->IsConnected(); }

void TOdbcDBM::StmtClose(bool isFree) {
    TDbLock lock(*this);
    if (!stmt) return;
    if (!isFree) {
        try {
            stmt->Close();
            return;
        } catch (...) {
            // seam-check: allow empty-catch — A statement that cannot be closed is freed instead.
        }
    } else {
        try {
            stmt->Close();
        } catch (...) {
            // seam-check: allow empty-catch — freed either way.
        }
    }
    stmt.reset();
}

void TOdbcDBM::StmtReset(bool isFree) {
    StmtClose(isFree);
    if (!server || !server->ses) return;
    TDbLock lock(*this);
    if (!stmt) stmt = std::make_unique<TOdbcStmt>(*server->ses);
}

void TOdbcDBM::StmtCancel() {
    // Without the lock: another thread cancels the statement that runs.
    if (TOdbcStmt* st = stmt.get()) st->Cancel();
}

bool TOdbcDBM::Prepare(const std::wstring& stmText, bool undefResSet) {
    return Guarded(L"Prepare", [&]() -> bool {
        TDbLock lock(*this);
        // A statement made on a handle the session no longer holds (the host's changed) is new.
        StmtClose(undefResSet || (stmt && stmt->hSes != Hdbc()));
        if (!stmt && (!server || !server->ses)) throw EOdbcError(nullptr, L"Not connected", 0);
        stmt_txt = dbType == dbOracle ? stmText + L"\n" : stmText;
        if (stmt)
            stmt->Prepare(U16(stmt_txt));
        else
            stmt = server->ses->Prepare(U16(stmt_txt));
        return true;
    });
}

bool TOdbcDBM::Bind(void* bindData) {
    return Guarded(L"Bind", [&]() -> bool {
        TDbLock lock(*this);
        if (!stmt) return false;
        stmt->Bind(*static_cast<TOdbcBindRec*>(bindData));
        return true;
    });
}

bool TOdbcDBM::Execute() {
    return Guarded(L"Execute", [&]() -> bool {
        TDbLock lock(*this);
        if (!stmt) return false;
        stmt->Execute();
        return true;
    });
}

bool TOdbcDBM::Execute(const std::wstring& stmText, bool noLog, bool withInfo) {
    TNoLog quiet(*this, noLog);
    if (client) client->raiseLvl = withInfo ? 1 : 0;
    struct Reset {
        TOdbcClient* c;
        ~Reset() {
            if (c) c->raiseLvl = 0;
        }
    } reset{client.get()};
    return Guarded(L"Execute", [&]() -> bool {
        TDbLock lock(*this);
        StmtReset(true);
        if (!stmt) throw EOdbcError(nullptr, L"Not connected", 0);
        stmt_txt = stmText;
        lastError.clear();
        descErr_ = false;
        stmt->ExecDirect(U16(stmText)); // 100: a searched statement that touched no row
        return true;
    });
}

bool TOdbcDBM::Define(void* defData) {
    return Guarded(L"Define", [&]() -> bool {
        TDbLock lock(*this);
        if (!stmt) return false;
        stmt->Define(*static_cast<TOdbcDefRec*>(defData));
        return true;
    });
}

bool TOdbcDBM::Fetch(uint32_t& cnt) {
    cnt = 0; // also what a failure reports
    return Guarded(L"Fetch", [&] {
        TDbLock lock(*this);
        if (!stmt) return false;
        return !stmt->Fetch(cnt) && cnt > 0;
    });
}

bool TOdbcDBM::Describe(const std::wstring& stmText, TDescArr& descArr) {
    TDbLock lock(*this);
    if (!Prepare(stmText, true)) return false;
    bool ok = DescribeCols(descArr, 0, 0, nullptr);
    StmtClose(false);
    return ok;
}

int TOdbcDBM::SqlTypeToRawId(int t, bool uns, int size) {
    switch (t) {
        case 4:
            return uns ? -18 : -16;
        case 5:
            return uns ? -17 : -15;
        case -6:
            return uns ? -28 : -26;
        case -5:
            return uns ? -27 : -25;
        case 6:
        case 8:
            return 8;
        case 7:
            return 7;
        case 9:
        case 91:
            return size < 16 ? 91 : 93;
        case 11:
        case 93:
            return 93;
        case 10:
        case 92:
            return 92;
        case -155:
            return 16385;
        case -154:
            return 16384;
        case -152:
        case -10:
        case -9:
        case -8:
            return -8;
        case -98:
        case -4:
        case -3:
        case -2:
            return -2;
        case -11:
            return -11;
        case -7:
            return -7;
        default:
            return t >= -92 && t <= -80 ? t : 1;
    }
}

int TOdbcDBM::RawIdFromStorageId(TRawStorage st) {
    switch (st) {
        case rsWCHAR:
            return -8;
        case rsBINARY:
            return -2;
        case rsINT8:
            return -26;
        case rsUINT8:
            return -28;
        case rsINT16:
            return -15;
        case rsUINT16:
            return -17;
        case rsINT32:
        case rsINTERVALYM:
            return -16;
        case rsUINT32:
            return -18;
        case rsINT64:
            return -25;
        case rsUINT64:
            return -27;
        case rsFLOAT:
            return 7;
        case rsDOUBLE:
            return 8;
        case rsBIT:
        case rsBITSTR:
        case rsBOOL:
            return -7;
        case rsDATE:
            return 91;
        case rsTIME:
            return 92;
        case rsDATETIME:
            return 93;
        case rsDATETIMETZ:
            return 16385;
        case rsINTERVAL:
        case rsINTERVALDS:
            return -89;
        case rsGUID:
            return -11;
        default:
            return 1;
    }
}

int TOdbcDBM::RawIdToTypeId(int id) {
    switch (id) {
        case 1:
            return 12;
        case 7:
        case 8:
        case 91:
        case 92:
        case 93:
            return id;
        case -28:
        case -26:
            return -6;
        case -27:
        case -25:
            return -5;
        case -18:
        case -16:
            return 4;
        case -17:
        case -15:
            return 5;
        case -11:
            return -11;
        case -8:
            return -9;
        case -7:
            return -7;
        default:
            return id >= -92 && id <= -80 ? id : -2;
    }
}

TRawStorage TOdbcDBM::RawIdToStorageId(int id) { return StorageOfCType(id, rsTEXTBINARY); }

bool TOdbcDBM::DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) {
    TDbLock lock(*this);
    if (!stmt || !client) return false;
    auto& od = client->od;
    if (descCnt > 0 && descType > 0) {
        int16_t rc = od.SQLMoreResults(Hstmt());
        if (rc == 100 || rc == -2) return false;
        if (rc == -1) {
            if (descErr_) return false;
            descErr_ = true;
        }
    }
    if (descType == 1) {
        if (errs)
            GetExecMessages(*errs);
        else {
            TExecMsgArr scratch;
            GetExecMessages(scratch);
            if (!scratch.empty()) {
                size_t n = 0;
                for (auto& m : scratch)
                    if (m.errType == 0) {
                        if (lastError.empty())
                            lastErrorShort = m.errMsg;
                        else
                            lastError += L"\r\n";
                        lastError += m.errMsg;
                        ++n;
                    }
            }
        }
    }
    if (descErr_) return false;
    client->raiseLvl = -1;
    struct Reset {
        TOdbcClient* c;
        ~Reset() { c->raiseLvl = 0; }
    } reset{client.get()};
    int16_t n = 0;
    if (od.SQLNumResultCols(Hstmt(), &n) != 0 && n == 0) n = 0;
    descArr.clear();
    auto textAttr = [&](uint16_t col, uint16_t id) {
        char16_t buf[512] = {};
        int16_t len = 0;
        od.SQLColAttribute(Hstmt(), col, id, buf, int16_t(sizeof buf - 2), &len, nullptr);
        return Utf16ToWide(buf, std::min<size_t>(size_t(std::max<int16_t>(len, 0)) / 2, 511));
    };
    auto numAttr = [&](uint16_t col, uint16_t id) {
        intptr_t v = 0;
        od.SQLColAttribute(Hstmt(), col, id, nullptr, 0, nullptr, &v);
        return v;
    };
    for (uint16_t c = 1; c <= uint16_t(std::max<int16_t>(n, 0)); ++c) {
        TDescRec d;
        d.colName = textAttr(c, 18);
        if (d.colName.empty()) d.colName = L"(No name)";
        d.typeName = textAttr(c, 14);
        d.isNull = numAttr(c, 1008) != 0;
        d.decimals = int(numAttr(c, 5));
        d.precision = int(numAttr(c, 4));
        d.colSize = int(numAttr(c, 1013));
        d.colLen = int(numAttr(c, 1003));
        d.typeId = int(numAttr(c, 1002));
        std::wstring tbl = textAttr(c, 23);
        if (tbl.empty()) tbl = textAttr(c, 15);
        if (!tbl.empty()) d.dataSource = textAttr(c, 17) + L"." + tbl + L"." + textAttr(c, 22);
        if (d.typeId == 9 && (dbType == dbMySql || dbType == dbDB2 || isPG())) {
            if (EqualAsciiText(d.typeName, L"time"))
                d.typeId = 10;
            else if (PosAsciiText(L"timestamp", d.typeName) == 1)
                d.typeId = 11;
        }
        if (d.typeId == 9 && dbType == dbOracle) d.typeId = 11;
        if (d.typeId == 4 && dbType == dbSqlite) d.typeId = -5;
        d.rawTypeId = SqlTypeToRawId(d.typeId, numAttr(c, 8) != 0, d.colSize);
        d.rawStorage = d.typeId == 2 || d.typeId == 3 ? rsDECIMALSTR : RawIdToStorageId(d.rawTypeId);
        // Character data is read wide whatever the column's own type: as 8-bit text it would pass
        // through the client's code page, which loses what it cannot hold (text outside it, and
        // every character outside the BMP).
        if (d.rawStorage == rsCHAR) d.rawStorage = rsWCHAR;
        // SQLite keeps any value in any column and its driver gives nothing for a value that is
        // no date or number of the declared type: dates, times and decimals are read as the
        // text they are stored as.
        if (dbType == dbSqlite &&
            (d.rawStorage == rsDATE || d.rawStorage == rsTIME || d.rawStorage == rsDATETIME ||
             d.rawStorage == rsDATETIMETZ || d.rawStorage == rsDECIMALSTR ||
             PosAsciiText(L"numeric", d.typeName) == 1 || PosAsciiText(L"decimal", d.typeName) == 1))
            d.rawStorage = rsWCHAR;
        if (dbType == dbMySql && d.rawTypeId == -2 && EqualAsciiText(d.typeName, L"bit")) {
            d.rawStorage = rsBITSTR;
            d.colLen = d.colSize * 8;
        }
        if (d.rawStorage == rsDECIMALSTR) {
            d.typeName += L"(" + IntToW(d.precision) + (d.decimals > 0 ? L"," + IntToW(d.decimals) : L"") + L")";
        } else if ((d.rawStorage == rsCHAR || d.rawStorage == rsWCHAR || d.rawStorage == rsBINARY) && d.colLen > 0) {
            d.typeName += L"(" + IntToW(d.colLen) + L")";
        }
        descArr.push_back(std::move(d));
    }
    if (descType == 1 && errs && n <= 0) {
        std::wstring w = AsciiUpperStr(stmt_txt.substr(0, stmt_txt.find_first_of(L" \t\r\n(")));
        if (!(dbType == dbMySql && (w == L"TRUNCATE" || w == L"CREATE" || w == L"SELECT"))) {
            intptr_t rows = -1;
            od.SQLRowCount(Hstmt(), &rows);
            AddRowsAffected(*errs, rows, -1);
        }
    }
    return n > 0;
}

void TOdbcDBM::GetExecMessages(TExecMsgArr& errs) {
    if (dbType == dbSqlite) {
        if (!lastError.empty()) {
            TExecMessage m;
            m.errMsg = lastError;
            errs.push_back(m);
            lastError.clear();
        }
        return;
    }
    if (!stmt || !client) return;
    EOdbcError e(nullptr, client.get(), stmt->hStmt);
    e.hType = 3;
    AddError(&e, errs);
}

int TOdbcDBM::AddError(const EDbError* ex, TExecMsgArr& errArr) {
    auto* src = dynamic_cast<const EOdbcError*>(ex);
    if (!src) {
        TDBManager::AddError(ex, errArr);
        return int(errArr.size());
    }
    EOdbcError e = *src;
    bool haveFirst = src->errRecId == 1 && !src->message.empty() && dbType != dbSqlServer;
    for (int rec = haveFirst ? 1 : std::max(1, src->errRecId);; ++rec) {
        if (!(haveFirst && rec == 1)) {
            e = *src;
            e.SetMessage(L"");
            if (!e.GetError(rec, int(dbType) + 1)) break;
        }
        std::wstring prefix;
        if (dbType == dbSqlServer) {
            --e.errLine;
            if (e.errCode + e.errLevel > 0) {
                prefix =
                    L"Msg " + IntToW(e.errCode) + L", Level " + IntToW(e.errLevel) + L", State " + IntToW(e.errState);
                if (!e.errProc.empty()) prefix += L", Proc \"" + e.errProc + L"\"";
            }
        } else if (e.errCode > 0 || dbType == dbSybASA || dbType == dbAccess) {
            prefix = L"Code " + IntToW(e.errCode) + L", State " + e.SQLState;
        }
        // Driver prefixes "[vendor][driver]..." carry nothing for the user.
        std::wstring t = e.message;
        size_t p = 0;
        while (p < t.size() && t[p] == L' ') ++p;
        while (p < t.size() && t[p] == L'[') {
            size_t q = t.find(L']', p);
            if (q == std::wstring::npos) break;
            p = q + 1;
        }
        if (t.compare(p, 5, L"Line ") == 0) {
            size_t q = t.find(L':', p);
            if (q != std::wstring::npos) p = q + 1;
        }
        if (p > 0) t = t.substr(p);
        e.SetMessage(prefix.empty() ? t : prefix + L",    " + t);
        TDBManager::AddError(&e, errArr);
    }
    return int(errArr.size());
}

int TOdbcDBM::SyntaxCheck(const wchar_t* text, int len, TExecMsgArr& errArr) {
    if (len <= 0) return 0;
    size_t before = errArr.size();
    // Checked by preparing only, for every kind: nothing of the text runs.
    try {
        TDbLock lock(*this);
        StmtReset(true);
        if (!stmt) return 0;
        if (dbType == dbDB2)
            client->od.SQLSetStmtAttr(Hstmt(), SQL_ATTR_DEFERRED_PREPARE_DB2_, reinterpret_cast<void*>(intptr_t(0)), 0);
        std::wstring s(text, size_t(len));
        stmt_txt = s;
        stmt->Prepare(U16(s));
        // Drivers that prepare lazily report errors when the result is described.
        int16_t n = 0;
        client->Chk(odNumCols, client->od.SQLNumResultCols, Hstmt(), &n);
    } catch (const EDbError& e) {
        EDbError copy = e;
        if (dbType == dbOracle && e.errCode == 900) {
            copy.errCode = 0;
            copy.SetMessage(L"SQL Syntax Check is not supported for this type of SQL statement.");
            AddError(&copy, errArr);
        } else
            AddError(&e, errArr);
    }
    if (dbType == dbDB2 && stmt)
        client->od.SQLSetStmtAttr(Hstmt(), SQL_ATTR_DEFERRED_PREPARE_DB2_, reinterpret_cast<void*>(intptr_t(1)), 0);
    return int(errArr.size() - before);
}

bool TOdbcDBM::CatalogQuery(int qType, const wchar_t* db, const wchar_t* sch, const wchar_t* tbl, const wchar_t* col) {
    return Guarded(L"CatalogQuery", [&]() -> bool {
        StmtReset(false);
        TDbLock lock(*this);
        if (!stmt) return false;
        std::u16string d = db ? U16(db) : u"", s = sch ? U16(sch) : u"", t = tbl ? U16(tbl) : u"";
        // A null name is "any"; an empty one would match nothing.
        const char16_t* pd = db ? d.c_str() : nullptr;
        const char16_t* ps = sch ? s.c_str() : nullptr;
        const char16_t* pt = tbl ? t.c_str() : nullptr;
        auto n = [](const std::u16string& x) { return int16_t(x.size()); };
        auto& od = client->od;
        switch (qType) {
            case qtObjects:
                client->Chk(odTables, od.SQLTables, Hstmt(), pd, n(d), ps, n(s), pt, n(t), nullptr, int16_t(0));
                return true;
            case qtColumns:
                client->Chk(odColumns, od.SQLColumns, Hstmt(), pd, n(d), ps, n(s), pt, n(t), nullptr, int16_t(0));
                return true;
            case qtJoins:
                if (col)
                    client->Chk(odForeignKeys, od.SQLForeignKeys, Hstmt(), nullptr, int16_t(0), nullptr, int16_t(0),
                                nullptr, int16_t(0), pd, n(d), ps, n(s), pt, n(t));
                else
                    client->Chk(odForeignKeys, od.SQLForeignKeys, Hstmt(), pd, n(d), ps, n(s), pt, n(t), nullptr,
                                int16_t(0), nullptr, int16_t(0), nullptr, int16_t(0));
                return true;
            default:
                return false;
        }
    });
}

namespace {
uint16_t Word(const uint8_t* p, int i) {
    uint16_t w;
    std::memcpy(&w, p + 2 * i, 2);
    return w;
}
void PutWord(uint8_t* p, int i, uint16_t w) { std::memcpy(p + 2 * i, &w, 2); }
} // namespace

int TOdbcDBM::RawTimeSize(TRawStorage st) {
    switch (st) {
        case rsDATE:
        case rsTIME:
            return 6;
        case rsDATETIME:
            return 16;
        default:
            return 20;
    }
}

TSQLDateTime TOdbcDBM::RawTimeToWinTime(const void* buffer, TRawStorage storage, int size) {
    TSQLDateTime v;
    v.Init();
    if (!buffer) return v;
    const auto* p = static_cast<const uint8_t*>(buffer);
    int w = 0;
    if (storage != rsTIME) {
        v.year = int16_t(Word(p, 0));
        v.month = uint8_t(Word(p, 1));
        v.day = uint8_t(Word(p, 2));
        v.dtType |= DtpBit(dtpDate);
        w = 3;
    }
    if (storage == rsTIME || storage == rsDATETIME || storage == rsDATETIMETZ) {
        v.hour = uint8_t(Word(p, w));
        v.minute = uint8_t(Word(p, w + 1));
        v.second = uint8_t(Word(p, w + 2));
        v.dtType |= DtpBit(dtpTime);
        w += storage == rsTIME ? 4 : 3; // the time-with-fraction structure pads before its fraction
        if ((storage == rsTIME && size == 12) || (storage != rsTIME && size > 15)) {
            std::memcpy(&v.fraction, p + 2 * w, 4);
            v.dtType |= DtpBit(dtpFraction);
        }
        if (storage == rsDATETIMETZ && size >= 20) {
            v.timezone_hour = int8_t(int16_t(Word(p, w + 2)));
            v.timezone_minute = int8_t(int16_t(Word(p, w + 3)));
            v.dtType |= DtpBit(dtpTimeZone);
        }
    }
    return v;
}

void TOdbcDBM::RawTimeFromWinTime(const TSQLDateTime& v, void* buffer, TRawStorage storage, int size) {
    if (!buffer || size <= 0) return;
    auto* p = static_cast<uint8_t*>(buffer);
    std::memset(p, 0, size_t(size));
    auto put = [&](int i, uint16_t x) {
        if (2 * i + 2 <= size) PutWord(p, i, x);
    };
    int w = 0;
    if (storage != rsTIME) {
        put(0, uint16_t(v.year));
        put(1, v.month);
        put(2, v.day);
        w = 3;
    }
    if (storage == rsTIME || storage == rsDATETIME || storage == rsDATETIMETZ) {
        put(w, v.hour);
        put(w + 1, v.minute);
        put(w + 2, v.second);
        w += storage == rsTIME ? 4 : 3;
        if (((storage == rsTIME && size == 12) || (storage != rsTIME && size > 15)) && 2 * w + 4 <= size)
            std::memcpy(p + 2 * w, &v.fraction, 4);
        if (storage == rsDATETIMETZ) {
            put(w + 2, uint16_t(int16_t(v.timezone_hour)));
            put(w + 3, uint16_t(int16_t(v.timezone_minute)));
        }
    }
}

int TOdbcDBM::GetColumnData(int colnum, const TDescRec& colInfo, TRawData& buf) {
    // The cell's length is known once its last chunk is read: the data goes after a prefix of
    // the long form, and RawFinishCell puts the prefix in place at the end.
    const size_t head = buf.size();
    int32_t total = -1;
    auto setLen = [&] { RawFinishCell(buf, head, total); };
    return Guarded(L"Fetch", 1, [&] {
        try {
            buf.resize(head + kRawCellLongHead);
            buf[head] = kRawCellNull; // a NULL until the data is read
            if (dbType == dbDB2 && colInfo.colSize == 0 && colInfo.colLen == 0) {
                total = 0;
                setLen();
                return 0;
            }
            TDbLock lock(*this);
            if (!stmt) {
                setLen();
                return 1;
            }
            const TRawStorage st = colInfo.rawStorage;
            const bool isTime = st == rsDATE || st == rsTIME || st == rsDATETIME || st == rsDATETIMETZ;
            int16_t cType;
            switch (st) {
                case rsWCHAR:
                    cType = -8;
                    break;
                case rsCHAR:
                case rsDECIMALSTR:
                    cType = 1;
                    break;
                case rsBINARY:
                    cType = -2;
                    break;
                case rsDATE:
                    cType = 91;
                    break;
                case rsTIME:
                    cType = 92;
                    break;
                case rsDATETIME:
                case rsDATETIMETZ:
                    cType = 93;
                    break;
                default:
                    cType = int16_t(colInfo.rawTypeId);
                    break;
            }
            if (colInfo.rawTypeId == 16384 || colInfo.rawTypeId == 16385) cType = -2;
            // Text and binary come in pieces: a first one of 4 KB, then the rest at once when the
            // driver told its length, else twice the room before. Drivers that convert the whole
            // value again for every piece (the SQLite driver) so read a long value in a few.
            const bool pieces = cType == -8 || cType == 1 || cType == -2;
            const intptr_t term = cType == -8 ? 2 : cType == 1 ? 1 : 0; // the piece's terminator
            intptr_t cap = 4098;
            std::vector<uint8_t> chunk(static_cast<size_t>(cap), 0);
            for (;;) {
                intptr_t ind = 0;
                int16_t rc = client->Chk(odGetData, client->od.SQLGetData, Hstmt(), uint16_t(colnum), cType,
                                         chunk.data(), cap, &ind);
                if (rc == 100) break;
                if (ind < 0 && ind != -4) break; // NULL
                const intptr_t room = cType == -8 ? (cap - term) & ~intptr_t(1) : cap - term;
                const bool more = pieces && (ind == -4 || ind > room);
                intptr_t n = more ? room : std::min(ind, cap);
                if (isTime) {
                    TSQLDateTime v = RawTimeToWinTime(chunk.data(), st, int(n));
                    v.dtDecimals = uint8_t(colInfo.decimals);
                    std::vector<uint8_t> raw(size_t(v.GetStoreSize()));
                    v.SaveToBuffer(raw.data());
                    buf.insert(buf.end(), raw.begin(), raw.end());
                    total = (total < 0 ? 0 : total) + int32_t(raw.size());
                } else {
                    buf.insert(buf.end(), chunk.begin(), chunk.begin() + n);
                    total = (total < 0 ? 0 : total) + int32_t(n);
                }
                if (!more || isTime) break;
                cap = std::max(cap, ind == -4 ? cap * 2 : ind - n + term);
                chunk.resize(static_cast<size_t>(cap));
            }
            setLen();
            return 0;
        } catch (const std::bad_alloc&) {
            buf.resize(head); // out of memory answers 2, without a log entry
            return 2;
        }
    });
}

std::wstring TOdbcDBM::ClientVsnText() { return server ? server->ClientVsn() : std::wstring(); }

int64_t TOdbcDBM::RowsAffected() {
    TDbLock lock(*this);
    return stmt ? stmt->RowCount() : -1;
}
std::wstring TOdbcDBM::ServerVsnText() { return server ? server->ServerVsn() : std::wstring(); }

uint32_t TOdbcDBM::GetServerVsn() {
    TDbLock lock(*this);
    return VersionTextToVsn(ServerVsnText());
}

std::unique_ptr<TDBManager> TOdbcDBM::Clone(bool noLock) {
    auto c = std::make_unique<TOdbcDBM>(dbType);
    if (!hasConn) return c;
    TDbConnInfo ci = dbConn;
    ci.connStr = BuildOdbcConnStr(ci);
    {
        TNoLog quiet(*c);
        c->Connect(ci);
    }
    if (c->connected && !noLock) {
        std::wstring db = GetContextDb();
        if (!db.empty()) c->Execute(L"USE " + DelimName(db, dbType), true, false);
    }
    return c;
}

bool TMsSqlDBM::Intercept(IDbTarget* target, bool noConnect) {
    IDbTarget* t = target;
    if (t && t->Kind() == tmDimEdit && dbType == dbSqlServer && (!connected || intercepted || !t->ConnHandle())) {
        bool warn = false;
        void* h = DbQueryAnalyzerHandle(t->Window(), warn);
        t->SetConnHandle(reinterpret_cast<uintptr_t>(h));
        if (warn && DbUiHooks().showWarning)
            DbUiHooks().showWarning(L"MS Query Analyzer can't restore own connection.");
    }
    return TOdbcDBM::Intercept(target, noConnect);
}

bool TMsSqlDBM::Describe(const std::wstring& stmText, TDescArr& descArr) {
    TDbLock lock(*this);
    if (!Execute(L"SET FMTONLY ON", true, false)) return false;
    bool ok = TOdbcDBM::Describe(stmText, descArr);
    Execute(L"SET FMTONLY OFF", true, false);
    return ok;
}

int TMsSqlDBM::SyntaxCheck(const wchar_t* stmText, int stmtLen, TExecMsgArr& errArr) {
    TDbLock lock(*this);
    if (!Execute(L"SET FMTONLY ON", true, false)) return 0;
    int n = TOdbcDBM::SyntaxCheck(stmText, stmtLen, errArr);
    Execute(L"SET FMTONLY OFF", true, false);
    return n;
}

} // namespace qv
