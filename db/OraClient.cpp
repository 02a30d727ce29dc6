// Oracle client binding and handles.
#include "db/OraClient.h"
#include "db/DbText.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {
enum Row {
    rErrorGet = 1,
    rEnvCreate,
    rHandleAlloc,
    rHandleFree,
    rServerAttach,
    rServerDetach,
    rSessionBegin,
    rSessionEnd,
    rAttrGet,
    rAttrSet,
    rStmtPrepare,
    rStmtExecute,
    rStmtFetch,
    rDefineByPos,
    rDefineArray,
    rBindByName,
    rParamGet,
    rDescriptorFree,
    rBreak,
    rServerVersion,
    rGetPieceInfo,
    rSetPieceInfo,
    rCharSetIdToName,
    rEnvNlsCreate,
    rDescriptorAlloc
};

std::u16string U16(const std::wstring& s) { return WideToUtf16(s); }
TOciClient::ub4 Bytes(const std::u16string& s) { return TOciClient::ub4(s.size() * 2); }
const TOciClient::text* Txt(const std::u16string& s) { return reinterpret_cast<const TOciClient::text*>(s.data()); }
} // namespace

const TApiDispatch TOciClient::table[] = {
    {0, L"TOciClient.Init", 0},
    {0, L"OCIErrorGet", 0},
    {0, L"OCIEnvCreate", 0},
    {0, L"OCIHandleAlloc", 0},
    {0, L"OCIHandleFree", 0},
    {2, L"OCIServerAttach", 0},
    {2, L"OCIServerDetach", 0},
    {2, L"OCISessionBegin", 0},
    {2, L"OCISessionEnd", 0},
    {6, L"OCIAttrGet", 0},
    {6, L"OCIAttrSet", 0},
    {2, L"OCIStmtPrepare", 0},
    {3, L"OCIStmtExecute", 0},
    {2, L"OCIStmtFetch", 0},
    {3, L"OCIDefineByPos", 0},
    {2, L"OCIDefineArrayOfStruct", 0},
    {3, L"OCIBindByName", 0},
    {3, L"OCIParamGet", 0},
    {0, L"OCIDescriptorFree", 0},
    {0, L"OCIBreak", 0},
    {0, L"OCIServerVersion", 0},
    {2, L"OCIStmtGetPieceInfo", 0},
    {3, L"OCIStmtSetPieceInfo", 0},
    {0, L"OCINlsCharSetIdToName", 0},
    {0, L"OCIEnvNlsCreate", 0},
    {0, L"OCIDescriptorAlloc", 0},
    {2, L"OCIDateTimeGetDate", 0},
    {2, L"OCIDateTimeGetTime", 0},
    {2, L"OCIDateTimeGetTimeZoneOffset", 0},
    {2, L"OCIDateTimeGetTimeZoneName", 0},
    {2, L"OCIDateTimeConstruct", 0},
    {2, L"OCIDateTimeFromText", 0},
    {2, L"OCIIntervalSetYearMonth", 0},
    {2, L"OCIIntervalGetYearMonth", 0},
    {2, L"OCIIntervalSetDaySecond", 0},
    {2, L"OCIIntervalGetDaySecond", 0},
    {2, L"OCIIntervalFromText", 0},
};
static_assert(sizeof(TOciClient::table) / sizeof(TApiDispatch) == TOciClient::tableLen + 1);
static_assert(sizeof(TOciClient::Procs) == sizeof(void*) * TOciClient::tableLen);

std::wstring OciTypeName(int code) {
    switch (code) {
        case 1:
        case 9:
        case 155:
            return L"VARCHAR2";
        case 2:
        case 6:
            return L"NUMBER";
        case 3:
        case 68:
            return L"INTEGER";
        case 4:
            return L"FLOAT";
        case 7:
            return L"DECIMAL";
        case 8:
            return L"LONG";
        case 11:
            return L"ROWID";
        case 12:
        case 184:
            return L"DATE";
        case 23:
            return L"BINARY";
        case 96:
            return L"CHAR";
        case 108:
            return L"NAMED TYPE";
        case 110:
            return L"REF";
        case 112:
            return L"CLOB";
        case 113:
            return L"BLOB";
        case 185:
            return L"TIME";
        case 186:
            return L"TIME WITH TIME ZONE";
        case 187:
            return L"TIMESTAMP";
        case 188:
            return L"TIMESTAMP WITH TIME ZONE";
        case 189:
            return L"INTERVAL YEAR TO MONTH";
        case 190:
            return L"INTERVAL DAY TO SECOND";
        case 232:
            return L"TIMESTAMP WITH LOCAL TIME ZONE";
        default:
            return L"<unknown>";
    }
}

int OciDefineType(int code) {
    switch (code) {
        case 3:
        case 68:
        case 12:
        case 184:
        case 100:
        case 101:
            return code;
        case 4:
            return 4;
        case 11:
            return 11;
        case 23:
        case 24:
        case 113:
        case 114:
            return 23;
        case 156:
        case 185:
        case 186:
        case 187:
        case 188:
        case 189:
        case 190:
            return code;
        default:
            return 1;
    }
}

int OciDescriptorType(int code) {
    switch (code) {
        case 184:
            return 65;
        case 185:
            return 66;
        case 186:
            return 67;
        case 187:
            return 68;
        case 188:
            return 69;
        case 189:
            return 62;
        case 190:
            return 63;
        case 232:
            return 70;
        default:
            return 0;
    }
}

bool TOciClient::Init(const std::wstring& dllName) {
    if (hDll) return true;
    return TDbClient::Init(dllName, table, tableLen, &oci);
}

int TOciClient::CheckRes(int res) {
    switch (res) {
        case ociInvalidHandle:
            if (raiseLvl >= 0) throw EOciError(disp, L"OCI_INVALID_HANDLE", 0);
            break;
        case ociError:
            if (raiseLvl >= 0) throw EOciError(disp, this, parm);
            break;
        case ociSuccessWithInfo:
            if (raiseLvl > 0) throw EOciError(disp, this, parm);
            break;
        default:
            break;
    }
    return res;
}

EOciError::EOciError(const TApiDispatch* d, TOciClient* c, OciHandle h) : EDbError(d, L"", 0), hErr(h), client(c) {
    if (d) GetError(1);
}

bool EOciError::GetError(int recId) {
    errRecId = std::max(1, recId);
    if (!client || !hErr) return false;
    std::vector<char16_t> buf(4096 + 1, 0);
    int32_t code = 0;
    int rc = client->oci.OCIErrorGet(hErr, uint32_t(errRecId), nullptr, &code, reinterpret_cast<uint8_t*>(buf.data()),
                                     4096 * 2, ociHtError);
    if (rc == ociNoData) return false;
    size_t n = 0;
    while (n < 4096 && buf[n]) ++n;
    if (n == 0) return false;
    errCode = code;
    SetMessage(Utf16ToWide(buf.data(), n));
    return true;
}

bool EOciError::IsConnLost() const {
    switch (errCode) {
        case 1012:
        case 1034:
        case 1089:
        case 3106:
        case 3113:
        case 3114:
        case 3123:
        case 3127:
            return true;
        default:
            return false;
    }
}

// ---- server ----

TOciServer::TOciServer(TOciClient& c) : client(c) {
    auto& o = client.oci;
    o.OCIEnvNlsCreate(&hEnv, ociThreadedObject, nullptr, nullptr, nullptr, nullptr, 0, nullptr, ociUtf16Id, ociUtf16Id);
    if (!hEnv) throw EOciError(&TOciClient::table[rEnvNlsCreate], L"OCIEnvNlsCreate failed", -1);
    o.OCIHandleAlloc(hEnv, &hErr, ociHtError, 0, nullptr);
}

TOciServer::~TOciServer() {
    try {
        while (!sess.empty()) {
            ses = sess.back().get();
            Disconnect();
        }
    } catch (...) {
        // seam-check: allow empty-catch — A destructor's best-effort cleanup: nothing may leave it, and the connection
        // goes either way.
    }
    try {
        Close();
    } catch (...) {
        // seam-check: allow empty-catch — A destructor's best-effort cleanup: nothing may leave it, and the connection
        // goes either way.
    }
    if (!ownCtx) hCtx = nullptr;
    if (hErr) client.oci.OCIHandleFree(hErr, ociHtError);
    if (hEnv) client.oci.OCIHandleFree(hEnv, ociHtEnv);
}

void TOciServer::Open(const std::wstring& dbName) {
    if (is_open) return;
    auto& o = client.oci;
    if (!ownCtx) hCtx = nullptr;
    o.OCIHandleAlloc(hEnv, &hCtx, ociHtSvcCtx, 0, nullptr);
    ownCtx = true;
    o.OCIHandleAlloc(hEnv, &hSrv, ociHtServer, 0, nullptr);
    std::u16string db = U16(dbName);
    try {
        client.C(rServerAttach, o.OCIServerAttach, hSrv, hErr, Txt(db), int32_t(Bytes(db)), 0u);
    } catch (...) {
        o.OCIHandleFree(hSrv, ociHtServer);
        o.OCIHandleFree(hCtx, ociHtSvcCtx);
        hSrv = hCtx = nullptr;
        ownCtx = false;
        throw;
    }
    client.C(rAttrSet, o.OCIAttrSet, hCtx, uint32_t(ociHtSvcCtx), hSrv, 0u, uint32_t(ociAttrServer), hErr);
    is_open = true;
}

void TOciServer::Close() {
    if (!is_open) return;
    auto& o = client.oci;
    is_open = false;
    struct Free {
        TOciServer& s;
        ~Free() {
            s.client.oci.OCIHandleFree(s.hSrv, ociHtServer);
            if (s.ownCtx) s.client.oci.OCIHandleFree(s.hCtx, ociHtSvcCtx);
            s.hSrv = s.hCtx = nullptr;
            s.ownCtx = false;
        }
    } freeAfter{*this};
    client.C(rServerDetach, o.OCIServerDetach, hSrv, hErr, 0u);
}

void TOciServer::Connect(const std::wstring& usrName, const std::wstring& usrPswd, uint32_t mode) {
    sess.push_back(std::make_unique<TOciSession>(*this));
    ses = sess.back().get();
    ses->SessionBegin(usrName, usrPswd, mode);
}

void TOciServer::Disconnect() {
    if (!ses) return;
    auto it = std::find_if(sess.begin(), sess.end(), [&](auto& p) { return p.get() == ses; });
    std::unique_ptr<TOciSession> gone;
    if (it != sess.end()) {
        gone = std::move(*it);
        sess.erase(it);
    }
    ses = nullptr;
    gone.reset(); // ends the session, frees its handle
}

std::unique_ptr<TOciStmt> TOciServer::Prepare(const std::wstring& text) {
    auto s = std::make_unique<TOciStmt>(*this);
    s->Prepare(text);
    return s;
}

int TOciServer::Execute(TOciStmt& stmt) { return stmt.Execute(0, 0); }

int TOciServer::Break() { return hCtx ? client.oci.OCIBreak(hCtx, hErr) : ociInvalidHandle; }

// ---- session ----

TOciSession::TOciSession(TOciServer& s) : srv(s) {
    srv.client.oci.OCIHandleAlloc(srv.hEnv, &hSes, ociHtSession, 0, nullptr);
}

TOciSession::~TOciSession() {
    try {
        SessionEnd();
    } catch (...) {
        // seam-check: allow empty-catch — A destructor's best-effort cleanup: nothing may leave it, and the connection
        // goes either way.
    }
    if (hSes) srv.client.oci.OCIHandleFree(hSes, ociHtSession);
}

void TOciSession::SessionBegin(const std::wstring& usrName, const std::wstring& usrPswd, uint32_t mode) {
    if (is_conn) return;
    auto& c = srv.client;
    auto& o = c.oci;
    std::u16string u = U16(usrName), p = U16(usrPswd);
    c.C(rAttrSet, o.OCIAttrSet, hSes, uint32_t(ociHtSession), (void*)u.data(), Bytes(u), uint32_t(ociAttrUserName),
        srv.hErr);
    c.C(rAttrSet, o.OCIAttrSet, hSes, uint32_t(ociHtSession), (void*)p.data(), Bytes(p), uint32_t(ociAttrPassword),
        srv.hErr);
    // The password's copy does not outlive the call.
    struct Wipe {
        std::u16string& s;
        ~Wipe() { std::fill(s.begin(), s.end(), u'\0'); }
    } wipe{p};
    c.C(rSessionBegin, o.OCISessionBegin, srv.hCtx, srv.hErr, hSes, uint32_t(ociCredRdbms), mode);
    c.C(rAttrSet, o.OCIAttrSet, srv.hCtx, uint32_t(ociHtSvcCtx), hSes, 0u, uint32_t(ociAttrSession), srv.hErr);
    is_conn = true;
}

void TOciSession::SessionEnd() {
    if (!is_conn) return;
    is_conn = false;
    srv.client.C(rSessionEnd, srv.client.oci.OCISessionEnd, srv.hCtx, srv.hErr, hSes, 0u);
}

// ---- statement ----

TOciStmt::TOciStmt(TOciServer& s) : srv(s) { srv.client.oci.OCIHandleAlloc(srv.hEnv, &hStmt, ociHtStmt, 0, nullptr); }

TOciStmt::~TOciStmt() {
    if (hStmt) srv.client.oci.OCIHandleFree(hStmt, ociHtStmt);
}

void TOciStmt::Prepare(const std::wstring& text) {
    std::u16string t = U16(text);
    srv.client.C(rStmtPrepare, srv.client.oci.OCIStmtPrepare, hStmt, srv.hErr, Txt(t), Bytes(t), uint32_t(ociNtvSyntax),
                 0u);
}

void TOciStmt::Bind(TOciBindRec& rec) {
    auto& c = srv.client;
    uint16_t dty = rec.dty == ociNationalText ? 1 : rec.dty;
    c.C(rBindByName, c.oci.OCIBindByName, hStmt, &rec.hBind, srv.hErr, reinterpret_cast<const uint8_t*>(rec.placeh),
        int32_t(rec.placeh_len * 2), rec.valuep, rec.value_sz, dty, rec.indp, static_cast<uint16_t*>(rec.alenp),
        static_cast<uint16_t*>(nullptr), 0u, static_cast<uint32_t*>(nullptr), 0u);
    uint16_t csid = 0;
    uint8_t form = 2;
    if (rec.dty == ociNationalText) {
        c.C(rAttrSet, c.oci.OCIAttrSet, rec.hBind, uint32_t(ociHtBind), (void*)&form, 0u, uint32_t(ociAttrCharsetForm),
            srv.hErr);
        csid = ociUtf16Id;
    } else if (rec.dty == 1 || rec.dty == 5) {
        csid = rec.charset ? rec.charset : 1;
    }
    if (csid)
        c.C(rAttrSet, c.oci.OCIAttrSet, rec.hBind, uint32_t(ociHtBind), (void*)&csid, 0u, uint32_t(ociAttrCharsetId),
            srv.hErr);
}

void TOciStmt::Define(TOciDefRec& rec) {
    auto& c = srv.client;
    uint16_t dty = rec.dty == ociNationalText ? 5 : rec.dty;
    c.C(rDefineByPos, c.oci.OCIDefineByPos, hStmt, &rec.hDef, srv.hErr, rec.pos, rec.valuep, rec.value_sz, dty,
        rec.indp, static_cast<uint16_t*>(rec.rlenp), static_cast<uint16_t*>(nullptr),
        rec.dynFetch ? uint32_t(ociDynamicFetch) : 0u);
    uint16_t csid = 0;
    uint8_t form = 2;
    switch (rec.dty) {
        case ociNationalText:
            c.C(rAttrSet, c.oci.OCIAttrSet, rec.hDef, uint32_t(ociHtDefine), (void*)&form, 0u,
                uint32_t(ociAttrCharsetForm), srv.hErr);
            csid = ociUtf16Id;
            break;
        case 1:
        case 5:
        case 8:
        case 9:
        case 112:
        case 155:
            csid = rec.charset ? rec.charset : 1;
            break;
        default:
            break;
    }
    if (csid)
        c.C(rAttrSet, c.oci.OCIAttrSet, rec.hDef, uint32_t(ociHtDefine), (void*)&csid, 0u, uint32_t(ociAttrCharsetId),
            srv.hErr);
    if (rec.pArr)
        c.C(rDefineArray, c.oci.OCIDefineArray, rec.hDef, srv.hErr, rec.pArr->pvskip, rec.pArr->indskip,
            rec.pArr->rlskip, rec.pArr->rcskip);
}

int TOciStmt::Execute(uint32_t mode, uint32_t iters) {
    rowCount = 0;
    firstFetch = true;
    return srv.client.C(rStmtExecute, srv.client.oci.OCIStmtExecute, srv.hCtx, hStmt, srv.hErr, iters, 0u,
                        (void*)nullptr, (void*)nullptr, mode);
}

int TOciStmt::Fetch(uint32_t& nRows) {
    int rc = srv.client.C(rStmtFetch, srv.client.oci.OCIStmtFetch, hStmt, srv.hErr, nRows, uint16_t(ociFetchNext), 0u);
    uint32_t total = GetAttr(ociAttrRowCount);
    nRows = total - rowCount;
    rowCount = total;
    firstFetch = false;
    return rc;
}

void TOciStmt::GetAttr(uint32_t attrId, void* buf, uint32_t* bufLen) {
    srv.client.C(rAttrGet, srv.client.oci.OCIAttrGet, hStmt, uint32_t(ociHtStmt), buf, bufLen, attrId, srv.hErr);
}

uint32_t TOciStmt::GetAttr(uint32_t attrId) {
    uint32_t v = 0;
    GetAttr(attrId, &v, nullptr);
    return v;
}

uint16_t TOciStmt::StmtType() {
    uint16_t t = 0;
    GetAttr(ociAttrStmtType, &t, nullptr);
    return t;
}

bool TOciStmt::IsDML(bool trueDML) {
    uint16_t t = StmtType();
    if (trueDML) return t == 2 || t == 3 || t == 4;
    return t == 1 || t == 2 || t == 3 || t == 4 || t == 8 || t == 9 || t == 15;
}

} // namespace qv
