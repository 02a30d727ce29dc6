// The common part of every database manager: errors, the connection lock, context helpers.
#include "db/DbUnit.h"
#include "db/DbClient.h"
#include "db/DbHelpers.h"
#include "db/DbTarget.h"
#include "db/DbText.h"
#include "foundation/Errors.h"

#include <chrono>
#include <cwctype>
#include <thread>

namespace qv {

const wchar_t* const kLostConnection = L"Lost database connection.";
const wchar_t* const kBusyConnection =
    L"The current database connection is busy processing another request. Please try again later.";

TDbUiHooks& DbUiHooks() {
    static TDbUiHooks hooks;
    return hooks;
}

namespace {
void ShowErrorText(const std::wstring& text, bool msgBox) {
    if (DbUiHooks().showError) DbUiHooks().showError(text, msgBox);
}
void Tray(const std::wstring& text) {
    if (DbUiHooks().trayNotice) DbUiHooks().trayNotice(text, 7);
}
bool OnMainThread() { return DbUiHooks().isMainThread && DbUiHooks().isMainThread(); }
} // namespace

TDBManager::TDBManager(TDbType _dbType) : dbType(_dbType) {}

TDBManager::~TDBManager() = default; // subclasses disconnect in their own destructors

bool TDBManager::Intercept(IDbTarget*, bool) {
    ServerVsn = connected ? GetServerVsn() : 0;
    return connected;
}

bool TDBManager::Connect(const TDbConnInfo&) {
    connected = true;
    ServerVsn = GetServerVsn();
    return true;
}

void TDBManager::Disconnect() {
    connected = false;
    intercepted = false;
    stmt_txt.clear();
    ServerVsn = 0;
    StmtClose(true);
}

int TDBManager::AddError(const EDbError* e, TExecMsgArr& errArr) {
    errArr.emplace_back();
    TExecMessage& m = errArr.back();
    if (e) {
        m.errMsg = e->message;
        m.errLine = e->errLine;
        m.errPos = e->errPos;
        m.errLen = e->errLen;
        if (m.errPos > 0) {
            --m.errPos;
            m.errLen = std::max(1, e->errLen);
        }
        m.errType = e->isWarning;
    }
    return int(errArr.size() - 1);
}

int TDBManager::SyntaxCheck(const wchar_t*, int, TExecMsgArr&) { return 0; }
bool TDBManager::CatalogQuery(int, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) { return false; }
uint32_t TDBManager::GetServerVsn() { return 0; }

void TDBManager::Lock() {
    auto start = std::chrono::steady_clock::now();
    if (!OnMainThread()) {
        cSec.lock();
        return;
    }
    if (bWaitLock > 10) throw EDbSilentAbort();
    ++bWaitLock;
    struct Down {
        std::atomic<int>& n;
        ~Down() { --n; }
    } down{bWaitLock};
    for (;;) {
        if (cSec.try_lock()) return;
        if (DbUiHooks().processMessages) DbUiHooks().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(lockLimitMs)) {
            if (DbUiHooks().showWarning) DbUiHooks().showWarning(kBusyConnection);
            throw EDbSilentAbort();
        }
    }
}

void TDBManager::Unlock() { cSec.unlock(); }

bool TDBManager::IsLocked() {
    if (!cSec.try_lock()) return true;
    cSec.unlock();
    return false;
}

void TDBManager::LogError(const std::wstring& ctx, const std::exception* E, bool msgBox) {
    bool report = noLogCnt == 0;
    auto* de = dynamic_cast<const EDbError*>(E);
    int code = 0;
    std::wstring msg, entry;
    if (de) {
        code = de->errCode;
        msg = de->message;
        lastErrCode = code;
        lastErrPos = de->errPos;
        lastErrLine = de->errLine;
        lastSqlState = de->SqlState();
        if (de->disp && de->disp->hPos != 0) entry = de->disp->name;
        // Known noise of some drivers: these carry no information for the user.
        if ((code == -1907 && dbType == dbAccess) || (code == 347 && dbType == dbDB2)) return;
        if (dcType == dcOdbc && intercepted && (PosAsciiText(L" hstmt", msg) || PosAsciiText(L" sequence error", msg)))
            return;
    } else if (E) {
        msg = ExceptionText(*E);
    }
    std::wstring text = ctx + L": ", versions;
    switch (dcType) {
        case dcOdbc:
        case dcMySql:
            text += dcType == dcOdbc ? L"ODBC" : L"MySQL";
            versions = L"\nClient: " + ClientVsnText() + L"\nServer: " + ServerVsnText();
            break;
        case dcOci:
            if (code == 932) report = false;
            // Cancelled and ended calls: the slot still returns false, only the message is dropped.
            if (code == 1002 || code == 1007 || code == 1013) return;
            text += L"OCI";
            if (code == -11001 || code == -11002) msgBox = true;
            if (code == -11001) text = L"Can't load Oracle OCI.DLL. Ensure you selected 64-bit version.\n\n" + text;
            if (code == -11002)
                text =
                    L"The selected Oracle OCI.DLL is outdated and/or cannot be used by Quorvane.\nPlease upgrade to a "
                    L"more recent Oracle client version.\n\n" +
                    text;
            if (EqualAsciiText(ctx, L"Destroy") && entry == L"OCISessionEnd") {
                report = true;
                msgBox = false;
            }
            break;
        case dcAdoNet:
            text += L".NET";
            break;
        case dcPgLib:
            if (de && de->IsConnLost()) {
                Disconnect();
                Tray(kLostConnection);
                report = false;
            }
            break;
    }
    std::wstring stmt;
    if (!noLogStmt) stmt = MaskPasswords(stmt_txt);
    if (de) {
        text += L" Error (" + IntToW(code) + L"): " + entry + versions;
        if (de->errLine > 0) text += L"\nError line: " + IntToW(de->errLine);
        text += de->DetailText();
        text += L"\n" + msg;
        if (!EqualAsciiText(ctx, L"CatalogQuery") && !stmt.empty()) text += L";\n\n" + stmt;
    } else if (E) {
        text += L" Exception: " + msg;
        if (!stmt.empty()) text += L";\n\n" + stmt;
    } else {
        text += L" Exception";
        if (!stmt.empty()) text += L"\n\n" + stmt;
    }
    lastError = MaskPasswords(text);
    lastErrorShort = MaskPasswords(msg);
    bool lost = false;
    switch (dbType) {
        case dbOracle:
            lost = code == 1012 || code == 1034 || code == 1089 || code == 3106 || code == 3113 || code == 3114 ||
                   code == 3123 || code == 3127;
            break;
        case dbSqlServer:
            lost = code == 233;
            break;
        case dbMySql:
            lost = code == 2006 || code == 2013;
            break;
        case dbDB2:
            lost = code == -99999 && dcType == dcOdbc;
            break;
        default:
            break;
    }
    if (report) {
        if (isPG() && dcType == dcOdbc) {
            connected = true;
            Disconnect();
            if (code == 1 && de && de->IsOdbc() && de->SqlState() == L"HY000") {
                Tray(kLostConnection);
                return;
            }
        }
        if (lost) {
            Disconnect();
            Tray(kLostConnection);
        } else {
            ShowErrorText(lastError, msgBox);
        }
    } else if (lost) {
        lostConnection = true;
    }
}

bool TDBManager::Reconnect() {
    Disconnect();
    if (!hasConn) return false;
    TDbConnInfo c = dbConn;
    BuildConnStr(c);
    return Connect(c);
}

bool TDBManager::CheckForErrors(PExecMsgArr errs) {
    TExecMsgArr scratch;
    TExecMsgArr& arr = errs ? *errs : scratch;
    size_t from = arr.size();
    GetExecMessages(arr);
    bool any = false;
    for (size_t i = from; i < arr.size(); ++i) {
        if (arr[i].errType != 0) continue;
        if (lastError.empty()) lastErrorShort = arr[i].errMsg;
        if (!lastError.empty()) lastError += L"\r\n";
        lastError += arr[i].errMsg;
        any = true;
    }
    return any;
}

bool TDBManager::ExecNonQuery(const std::wstring& stmText) {
    TDbLock lock(*this);
    bool ok = Execute(stmText, true, false);
    StmtClose(false);
    return ok;
}

bool TDBManager::DefineWide(uint16_t col, char16_t* buf, int chars, intptr_t* ind) {
    TOdbcDefRec d;
    d.ColNumber = col;
    d.TargetType = SQL_C_WCHAR_;
    d.TargetValue = buf;
    d.BufLen = intptr_t(chars) * 2;
    d.StrInd = dcType == dcOdbc ? ind : nullptr;
    d.RowSize = 0;
    d.RowCnt = 1;
    return Define(&d);
}

bool TDBManager::GetContext(const std::wstring& contextQuery, std::wstring& srv, std::wstring& login, std::wstring& db,
                            std::wstring& schema) {
    srv.clear();
    login.clear();
    db.clear();
    schema.clear();
    if (dbType == dbAccess && connected && !intercepted) {
        if (hasConn) {
            srv = dbConn.srvName.substr(0, 63);
            login = dbConn.userName.substr(0, 63);
        }
        db = L"noDB";
        schema = L"noSchema";
        return true;
    }
    if (!connected) return false;
    TDbLock lock(*this);
    if (contextQuery.empty() || !Prepare(contextQuery, false) || !Execute()) {
        Disconnect();
        return false;
    }
    char16_t slot[4][64] = {};
    intptr_t ind[4] = {};
    for (uint16_t c = 0; c < 4; ++c)
        if (!DefineWide(uint16_t(c + 1), slot[c], 64, &ind[c])) {
            StmtClose(false);
            return false;
        }
    uint32_t cnt = 1;
    bool ok = Fetch(cnt) && cnt == 1;
    StmtClose(false);
    auto get = [&](int c) {
        size_t n = 0;
        while (n < 64 && slot[c][n]) ++n;
        return Utf16ToWide(slot[c], n);
    };
    if (ok) {
        srv = get(0);
        login = get(1);
        db = get(2);
        schema = get(3);
    }
    return ok;
}

std::wstring TDBManager::GetContextDb() {
    if (!connected) return {};
    std::wstring q;
    if (isTSql())
        q = L"select DB_NAME()";
    else if (dbType == dbMySql)
        q = L"select ifnull(DATABASE(), 'mysql')";
    else
        return {};
    TDbLock lock(*this);
    TNoLog quiet(*this);
    char16_t buf[65] = {};
    intptr_t ind = 0;
    std::wstring res;
    uint32_t cnt = 1;
    if (Prepare(q, false) && Execute() && DefineWide(1, buf, 64, &ind) && Fetch(cnt) && cnt == 1) {
        size_t n = 0;
        while (n < 64 && buf[n]) ++n;
        res = Utf16ToWide(buf, n);
    }
    StmtClose(false);
    return res;
}

namespace {
// Session ids go into KILL-like statements as text, so only the kind's own id shapes pass:
// an integer everywhere, for DB2 an application id (letters, digits, ".", "*", "_", "-").
bool ValidSessionId(const std::wstring& id, TDbType t) {
    if (id.empty() || id.size() > 128) return false;
    size_t i = (id[0] == L'-' && t != dbDB2) ? 1 : 0;
    if (i == id.size()) return false;
    for (; i < id.size(); ++i) {
        wchar_t c = id[i];
        bool digit = c >= L'0' && c <= L'9';
        if (t == dbDB2) {
            if (!(digit || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'.' || c == L'*' ||
                  c == L'_' || c == L'-'))
                return false;
        } else if (!digit) {
            return false;
        }
    }
    return true;
}
} // namespace

bool TDBManager::KillSession(const std::wstring& sessID) {
    if (dbType == dbAccess || dbType == dbSqlite) return false;
    if (!ValidSessionId(sessID, dbType)) {
        lastErrorShort = L"Invalid session id: " + sessID;
        lastError = L"KillSession: " + lastErrorShort;
        return false;
    }
    auto clone = Clone(true);
    if (!clone || !clone->connected) {
        lastError = clone ? clone->lastError : L"KillSession: no connection";
        lastErrorShort = clone ? clone->lastErrorShort : lastError;
        return false;
    }
    std::wstring stmt;
    auto lookup = [&](const std::wstring& head, const std::wstring& tail, std::wstring& answer) {
        std::wstring q = head + sessID + tail;
        answer = ExecQueryText(*clone, q);
        if (answer.empty()) {
            if (clone->lastError.empty()) clone->lastError = L"Query \"" + head + sessID + L"\" did not return result.";
            return false;
        }
        return true;
    };
    std::wstring ans;
    bool ok = false;
    switch (clone->dbType) {
        case dbOracle:
            if (lookup(L"SELECT serial# FROM v$session WHERE sid = ", L"", ans) && ValidSessionId(ans, dbOracle))
                ok = clone->ExecNonQuery(L"ALTER SYSTEM KILL SESSION '" + sessID + L"," + ans + L"'");
            break;
        case dbSqlServer:
        case dbMySql:
        case dbSybASE:
            ok = clone->ExecNonQuery(L"KILL " + sessID);
            break;
        case dbDB2:
            if (lookup(L"SELECT agent_id FROM SYSIBMADM.APPLICATIONS WHERE appl_id = '", L"'", ans) &&
                ValidSessionId(ans, dbOracle))
                ok = clone->ExecNonQuery(L"CALL SYSPROC.ADMIN_CMD('FORCE APPLICATION(" + ans + L")')");
            break;
        case dbSybASA:
            ok = clone->ExecNonQuery(L"DROP CONNECTION " + sessID);
            break;
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            ok = clone->ExecNonQuery(L"SELECT pg_terminate_backend(" + sessID + L")");
            break;
        case dbNetezza:
            ok = clone->ExecNonQuery(L"DROP SESSION " + sessID);
            break;
        case dbTeradata:
            ok = clone->ExecNonQuery(L"SELECT SYSLIB.AbortSessions (-1, '*', " + sessID + L", 'Y', 'Y')");
            break;
        default:
            break;
    }
    if (!ok) {
        lastError = clone->lastError;
        lastErrorShort = clone->lastErrorShort;
    }
    return ok;
}

bool IsSqlServer2000(const TDBManager& dbm) { return dbm.dbType == dbSqlServer && (dbm.ServerVsn >> 16) == 8; }

int MaxResultSets(TDbType t) {
    switch (t) {
        case dbSqlServer:
        case dbMySql:
        case dbDB2:
        case dbSybASE:
        case dbSybASA:
            return 100;
        default:
            return 2;
    }
}

void AddRowsAffected(TExecMsgArr& errs, long long rows, int line) {
    if (rows < 0) return;
    TExecMessage m;
    m.errMsg = IntToW(rows) + (rows == 1 ? L" row" : L" rows") + L" affected.";
    m.errLine = line;
    m.errType = 2;
    errs.push_back(m);
}

std::vector<TConnPair> ConnStrSplit(const std::wstring& s) {
    std::vector<TConnPair> out;
    size_t i = 0;
    while (i < s.size()) {
        TConnPair p;
        size_t k = i;
        while (k < s.size() && s[k] != L'=' && s[k] != L';') ++k;
        p.key = s.substr(i, k - i);
        while (!p.key.empty() && p.key.front() == L' ') p.key.erase(0, 1);
        while (!p.key.empty() && p.key.back() == L' ') p.key.pop_back();
        i = k;
        if (i < s.size() && s[i] == L'=') {
            p.hasValue = true;
            ++i;
            if (i < s.size() && (s[i] == L'\'' || s[i] == L'{')) {
                wchar_t open = s[i], close = open == L'{' ? L'}' : L'\'';
                ++i;
                while (i < s.size()) {
                    if (open == L'\'' && s[i] == L'\\' && i + 1 < s.size()) {
                        p.value += s[i + 1];
                        i += 2;
                        continue;
                    }
                    if (s[i] == close) {
                        if (open == L'{' && i + 1 < s.size() && s[i + 1] == L'}') {
                            p.value += L'}';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    p.value += s[i++];
                }
                while (i < s.size() && s[i] != L';') ++i;
            } else {
                size_t e = s.find(L';', i);
                if (e == std::wstring::npos) e = s.size();
                p.value = s.substr(i, e - i);
                i = e;
            }
        }
        if (i < s.size() && s[i] == L';') ++i;
        if (!p.key.empty() || p.hasValue) out.push_back(std::move(p));
    }
    return out;
}

std::wstring ConnStrValue(const std::wstring& connStr, const std::wstring& key) {
    for (const TConnPair& p : ConnStrSplit(connStr))
        if (p.hasValue && EqualAsciiText(p.key, key)) return p.value;
    return {};
}

void GetConnStrLogin(const std::wstring& connStr, std::wstring& user, std::wstring& pswd) {
    user = ConnStrValue(connStr, L"uid");
    if (user.empty()) user = ConnStrValue(connStr, L"user Id");
    pswd = ConnStrValue(connStr, L"password");
    if (pswd.empty()) pswd = ConnStrValue(connStr, L"pwd");
}

std::wstring OdbcQuoteValue(const std::wstring& v) {
    if (v.find_first_of(L";{}= '\"") == std::wstring::npos && !v.empty()) return v;
    std::wstring r = L"{";
    for (wchar_t c : v) {
        r += c;
        if (c == L'}') r += L'}';
    }
    return r + L"}";
}

std::wstring PgQuoteValue(const std::wstring& v) {
    std::wstring r = L"'";
    for (wchar_t c : v) {
        if (c == L'\\' || c == L'\'') r += L'\\';
        r += c;
    }
    return r + L"'";
}

} // namespace qv
