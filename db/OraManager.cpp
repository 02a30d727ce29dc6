// Oracle database manager.
#include "db/OraManager.h"
#include "db/DbText.h"
#include "db/OraClient.h"
#include "foundation/MySysUtils.h"

#include <cstdio>
#include <cstring>
#include <cwctype>

namespace qv {

namespace {
std::wstring DefaultOciLib() {
#ifdef _WIN32
    return L"oci.dll";
#else
    return L"libclntsh.so";
#endif
}

// The word test of SQL texts: letters, digits and _ $ # % @, and every character above 127.
bool IsSqlWordChar(wchar_t ch) {
    if (ch >= 128) return true;
    return std::iswalnum(ch) || ch == L'_' || ch == L'$' || ch == L'#' || ch == L'%' || ch == L'@';
}

// Position of sub in s from `from`, ignoring case; npos when absent.
size_t FindNoCase(const std::wstring& s, const std::wstring& sub, size_t from) {
    size_t p = PosAsciiText(sub, s, from + 1);
    return p == 0 ? std::wstring::npos : p - 1;
}

int LeadingInt(const std::wstring& s, size_t at, int dflt) {
    size_t i = at;
    int v = 0;
    bool any = false;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') {
        v = v * 10 + (s[i] - L'0');
        ++i;
        any = true;
    }
    return any ? v : dflt;
}
} // namespace

TOciDBM::TOciDBM(TDbType t) : TDBManager(t) {
    dcType = dcOci;
    DbStartHostSessionIntercept();
}

TOciDBM::~TOciDBM() {
    try {
        Disconnect();
    } catch (...) {
        // seam-check: allow empty-catch — A destructor's best-effort cleanup: nothing may leave it, and the connection
        // goes either way.
    }
    try {
        stmt.reset();
        server.reset();
    } catch (const EDbError& e) {
        LogError(L"Destroy", &e);
    }
    client.reset();
}

bool TOciDBM::InitOci(const std::wstring& dll) {
    std::wstring name = dll.empty() ? DefaultOciLib() : dll;
    if (client && client->hDll && !EqualIdentText(client->dllFile, name)) {
        stmt.reset();
        server.reset();
        client.reset();
    }
    if (server) return true;
    try {
        if (!client) client = std::make_unique<TOciClient>();
        client->dbType = int(dbType);
        client->Init(name);
        server = std::make_unique<TOciServer>(*client);
        return true;
    } catch (const std::exception& e) {
        server.reset();
        client.reset();
        LogError(L"Init", &e);
        return false;
    }
}

bool TOciDBM::Connect(const TDbConnInfo& conn) {
    if (!InitOci(conn.dll)) return false;
    const bool ok = Guarded(
        L"Connect", false,
        [&] {
            TDbLock lock(*this);
            server->Open(conn.srvName);
            uint32_t mode = conn.authType == 1 ? uint32_t(ociSysDba) : conn.authType == 2 ? uint32_t(ociSysOper) : 0u;
            server->Connect(conn.userName, conn.userPswd, mode);
            TDBManager::Connect(conn);
            dbConn = conn;
            dbConn.connStr.clear();
            hasConn = true;
            return true;
        },
        true);
    if (!ok) {
        connected = false;
        try {
            server->Disconnect();
        } catch (...) {
            // seam-check: allow empty-catch — the connect failed already and its error is the one reported; closing
            // what is left is best effort.
        }
    }
    return ok;
}

bool TOciDBM::AdoptContext(void* hCtx) {
    // The library already bound serves; otherwise the default one is loaded.
    if (hCtx && InitOci(client && client->hDll ? client->dllFile : DefaultOciLib())) {
        server->hCtx = hCtx;
        server->ownCtx = false;
        connected = intercepted = true;
    } else if (intercepted) {
        if (server && !server->ownCtx) server->hCtx = nullptr;
        connected = intercepted = false;
    }
    return TDBManager::Intercept(nullptr, false);
}

bool TOciDBM::Intercept(IDbTarget* target, bool noConnect) {
    // The host's session as the interception captured it (or the target put its handle there).
    if (void* h = DbHostOciContext()) return AdoptContext(h);
    // The host ended the session we worked on: its handle is gone, so is our connection.
    if (intercepted) return AdoptContext(nullptr);
    return TDBManager::Intercept(target, noConnect);
}

void TOciDBM::Disconnect() {
    bool own = connected && !intercepted;
    bool was = connected || intercepted;
    if (!was) {
        TDBManager::Disconnect();
        return;
    }
    bool baseOk = true;
    try {
        TDBManager::Disconnect();
    } catch (...) {
        baseOk = false;
    }
    if (!server) return;
    if (own && baseOk) {
        try {
            server->Disconnect();
        } catch (...) {
            // seam-check: allow empty-catch — closing a session the server may have dropped already: the manager is
            // disconnected either way.
        }
    }
    if (own) {
        try {
            server->Close();
        } catch (...) {
            // seam-check: allow empty-catch — closing a session the server may have dropped already: the manager is
            // disconnected either way.
        }
    } else if (!server->ownCtx) {
        server->hCtx = nullptr;
    }
}

void TOciDBM::StmtClose(bool isFree) {
    if (!isFree) return;
    try {
        TDbLock lock(*this);
        auto s = std::move(stmt);
        s.reset();
    } catch (...) {
        // seam-check: allow empty-catch — closing a statement is best effort: the statement is gone from the manager
        // either way.
    }
}

void TOciDBM::StmtCancel() {
    if (server) server->Break();
}

bool TOciDBM::Prepare(const std::wstring& stmText, bool) {
    return Guarded(L"Prepare", [&] {
        TDbLock lock(*this);
        stmt_txt = stmText;
        if (!server || !server->hCtx) throw EOciError(nullptr, L"ORA-03114: not connected to ORACLE", 3114);
        if (!stmt) stmt = std::make_unique<TOciStmt>(*server);
        stmt->Prepare(stmText);
        return true;
    });
}

bool TOciDBM::Bind(void* bindData) {
    auto* rec = static_cast<TOciBindRec*>(bindData);
    if (rec) rec->hBind = nullptr;
    return Guarded(L"Bind", [&] {
        TDbLock lock(*this);
        if (!stmt || !rec) return false;
        stmt->Bind(*rec);
        return true;
    });
}

bool TOciDBM::Define(void* defData) {
    auto* rec = static_cast<TOciDefRec*>(defData);
    if (rec) rec->hDef = nullptr;
    return Guarded(L"Define", [&] {
        TDbLock lock(*this);
        if (!stmt || !rec) return false;
        stmt->Define(*rec);
        return true;
    });
}

bool TOciDBM::ExecuteStmt() {
    if (!stmt) return false;
    uint16_t type = stmt->StmtType();
    stmt->Execute(0, type == ociStmtSelect ? 0 : 1);
    return true;
}

bool TOciDBM::Execute() {
    execRes = Guarded(L"Execute", [&] {
        TDbLock lock(*this);
        return ExecuteStmt();
    });
    return execRes;
}

bool TOciDBM::Execute(const std::wstring& stmText, bool noLog, bool withInfo) {
    TNoLog quiet(*this, noLog);
    struct Lvl {
        TOciClient* c;
        bool on;
        ~Lvl() {
            if (on && c) c->raiseLvl = 0;
        }
    } lvl{client.get(), withInfo && client};
    if (lvl.on) client->raiseLvl = 1;
    if (!Prepare(stmText, false)) return execRes = false;
    execRes = Guarded(L"Execute", [&] {
        TDbLock lock(*this);
        return ExecuteStmt();
    });
    return execRes;
}

bool TOciDBM::Fetch(uint32_t& cnt) {
    fetch_res = 0;
    return Guarded(L"Fetch", [&] {
        TDbLock lock(*this);
        if (!stmt) return false;
        fetch_res = stmt->Fetch(cnt);
        return fetch_res != ociNoData;
    });
}

bool TOciDBM::Describe(const std::wstring& stmText, TDescArr& descArr) {
    TNoLog quiet(*this);
    if (!Prepare(stmText, false)) return false;
    bool ok = Guarded(L"Describe", [&] {
        TDbLock lock(*this);
        stmt->Execute(ociDescribeOnly, 0);
        return true;
    });
    if (ok) ok = DescribeCols(descArr, 0, 0, nullptr);
    StmtClose(false);
    return ok;
}

bool TOciDBM::DescribeCols(TDescArr& descArr, int descType, int descCnt, PExecMsgArr errs) {
    if (descCnt > 0) return false;
    // A failed description is an answer of its own ("no columns"): no log entry.
    return Guarded(nullptr, false, [&] {
        TDbLock lock(*this);
        if (!stmt) return false;
        if (errs)
            GetExecMessages(*errs);
        else if (descType == 1)
            CheckForErrors(nullptr);
        auto& c = *client;
        auto& o = c.oci;
        void* hErr = server->hErr;
        c.raiseLvl = -1;
        struct Back {
            TOciClient& c;
            ~Back() { c.raiseLvl = 0; }
        } back{c};
        uint32_t n = stmt->GetAttr(ociAttrParamCount);
        descArr.assign(n, TDescRec());
        auto attr = [&](void* p, uint32_t id, void* buf, uint32_t* len = nullptr) {
            c.C(9, o.OCIAttrGet, p, uint32_t(ociDtParam), buf, len, id, hErr);
        };
        for (uint32_t i = 1; i <= n; ++i) {
            void* prm = nullptr;
            c.C(17, o.OCIParamGet, stmt->hStmt, uint32_t(ociHtStmt), hErr, &prm, i);
            if (!prm) break;
            TDescRec& d = descArr[i - 1];
            char16_t* name = nullptr;
            uint32_t nameLen = 0;
            attr(prm, ociAttrName, &name, &nameLen);
            d.colName = name && nameLen ? Utf16ToWide(name, nameLen / 2) : L"(No name)";
            uint16_t type = 0;
            attr(prm, ociAttrDataType, &type);
            d.typeId = type;
            d.typeName = OciTypeName(type);
            uint8_t isNull = 0;
            attr(prm, ociAttrIsNull, &isNull);
            d.isNull = isNull != 0;
            if (descType > 0) {
                uint16_t size = 0, disp = 0, csid = 0;
                uint8_t form = 0;
                attr(prm, ociAttrDataSize, &size);
                attr(prm, ociAttrDispSize, &disp);
                attr(prm, ociAttrCharsetId, &csid);
                attr(prm, ociAttrCharsetForm, &form);
                d.colSize = size;
                d.colLen = disp;
                d.charSet = csid;
                d.rawTypeId = OciDefineType(type);
                if (form == 2) {
                    d.typeName = L"N" + d.typeName;
                    if (type != 8 && type != 112) {
                        char16_t cs[50] = {};
                        o.OCINlsCharSetIdToName(server->hEnv, reinterpret_cast<uint8_t*>(cs), sizeof cs, csid);
                        if (cs[2] == u'1' && cs[3] == u'6')
                            d.colLen /= 2;
                        else
                            d.colSize *= 2;
                    }
                    d.rawTypeId = ociNationalText;
                }
                if (type == 8 || type == 112 || d.rawTypeId == ociNationalText) {
                    d.colKind = 1;
                    d.rawSize = 0;
                } else {
                    d.rawSize = (d.rawTypeId == 1 || d.rawTypeId == 5) ? d.colLen : d.colSize;
                    if (d.rawTypeId == 5) ++d.rawSize;
                }
                if (OciDescriptorType(d.rawTypeId) != 0) {
                    uint8_t fs = 0, lf = 0;
                    attr(prm, ociAttrFsPrecision, &fs);
                    attr(prm, ociAttrLfPrecision, &lf);
                    d.rawSize = 0;
                    d.colKind = 2;
                    d.decimals = fs;
                    d.precision = lf;
                }
                if (type == 2) {
                    d.rawStorage = rsDECIMALSTR;
                    int16_t prec = 0;
                    int8_t scale = 0;
                    attr(prm, ociAttrPrecision, &prec);
                    attr(prm, ociAttrScale, &scale);
                    d.precision = prec;
                    d.decimals = scale;
                    if (prec != 0) d.typeName += L"(" + IntToW(prec) + (scale != 0 ? L"," + IntToW(scale) : L"") + L")";
                } else {
                    d.rawStorage = RawIdToStorageId(d.rawTypeId, d.colSize);
                    if (d.rawStorage == rsCHAR || d.rawStorage == rsWCHAR || d.rawStorage == rsBINARY)
                        d.typeName += L"(" + IntToW(d.colLen) + L")";
                }
            }
            o.OCIDescriptorFree(prm, ociDtParam);
        }
        if (descType == 1 && errs && n == 0 && stmt->IsDML(true))
            AddRowsAffected(*errs, stmt->GetAttr(ociAttrRowCount), 0);
        return n > 0;
    });
}

void TOciDBM::GetExecMessages(TExecMsgArr& errs) {
    if (execRes || !stmt || !server) return;
    EOciError e(nullptr, client.get(), server->hErr);
    AddError(&e, errs);
}

bool TOciDBM::AddOraLineErrors(const EDbError* e, TExecMsgArr& errArr) {
    static const std::wstring tag = L"ORA-06550: line ";
    const std::wstring& msg = e->message;
    if (msg.size() < tag.size() || !EqualAsciiText(msg.substr(0, tag.size()), tag)) return false;
    size_t at = 0;
    while (at != std::wstring::npos) {
        size_t next = FindNoCase(msg, tag, at + tag.size());
        std::wstring piece = msg.substr(at, next == std::wstring::npos ? std::wstring::npos : next - at);
        TExecMessage m;
        m.errMsg = piece;
        TrimRightVar(m.errMsg);
        m.errLine = LeadingInt(piece, tag.size(), 1) - 1;
        size_t col = FindNoCase(piece, L", column ", 0);
        m.errPos = col == std::wstring::npos ? 0 : LeadingInt(piece, col + 9, 1) - 1;
        m.errType = 0;
        errArr.push_back(m);
        at = next;
    }
    return true;
}

int TOciDBM::AddError(const EDbError* e, TExecMsgArr& errArr) {
    auto* oe = dynamic_cast<const EOciError*>(e);
    if (!oe) {
        TDBManager::AddError(e, errArr);
        return int(errArr.size());
    }
    EOciError rec(*oe);
    while (rec.errRecId == 1 || rec.GetError(rec.errRecId)) {
        rec.errRecId += 1;
        if (rec.errCode == 6550 && AddOraLineErrors(&rec, errArr)) continue;
        uint16_t off = 0;
        if (stmt) {
            // A probe: its failure leaves the offset 0. The raise level comes back either way.
            struct TKeepRaise {
                int& lvl;
                int keep;
                ~TKeepRaise() { lvl = keep; }
            } keepRaise{client->raiseLvl, client->raiseLvl};
            client->raiseLvl = -1;
            Guarded(nullptr, [&] {
                stmt->GetAttr(ociAttrParseErrorOffset, &off, nullptr);
                return true;
            });
        }
        size_t limit = std::min<size_t>(off, stmt_txt.size());
        int line = 0, column = 0;
        for (size_t i = 0; i < limit; ++i) {
            if (stmt_txt[i] == L'\n') {
                ++line;
                column = 0;
            } else
                ++column;
        }
        int len = 0;
        for (size_t i = limit; i < stmt_txt.size(); ++i) {
            ++len;
            if (!IsSqlWordChar(stmt_txt[i])) break;
        }
        TExecMessage m;
        m.errMsg = rec.message;
        TrimRightVar(m.errMsg);
        m.errLine = line;
        m.errType = rec.isWarning;
        errArr.push_back(m);
        errArr.back().errPos = column;
        errArr.back().errLen = len;
    }
    return int(errArr.size());
}

int TOciDBM::SyntaxCheck(const wchar_t* text, int length, TExecMsgArr& errArr) {
    if (length <= 0) return 0;
    return Guarded(nullptr, 0, [&] {
        TDbLock lock(*this);
        if (!server || !server->hCtx) return 0;
        try {
            if (!stmt) stmt = std::make_unique<TOciStmt>(*server);
            stmt_txt.assign(text, size_t(length));
            stmt->Prepare(stmt_txt);
            if (!stmt->IsDML(false)) return -1;
            stmt->Execute(ociParseOnly, 0);
            return 0;
        } catch (const EOciError& e) {
            if (e.errCode == 900) {
                EOciError n(nullptr, L"SQL Syntax Check is not supported for this type of SQL statement.", 0);
                TDBManager::AddError(&n, errArr);
                return int(errArr.size());
            }
            return AddError(&e, errArr);
        }
    });
}

int64_t TOciDBM::RowsAffected() {
    return Guarded(nullptr, int64_t(-1), [&]() -> int64_t {
        TDbLock lock(*this);
        return stmt ? int64_t(stmt->GetAttr(ociAttrRowCount)) : -1;
    });
}

uint32_t TOciDBM::GetServerVsn() {
    return Guarded(nullptr, uint32_t(0), [&]() -> uint32_t {
        TDbLock lock(*this);
        if (!server || !server->hCtx) return 0;
        char16_t buf[256] = {};
        if (client->oci.OCIServerVersion(server->hCtx, server->hErr, reinterpret_cast<uint8_t*>(buf), 255 * 2,
                                         ociHtSvcCtx) != ociSuccess)
            return 0;
        size_t n = 0;
        while (n < 255 && buf[n]) ++n;
        std::wstring v = Utf16ToWide(buf, n);
        size_t at = v.find(L"Release ");
        if (at == std::wstring::npos) return 0;
        at += 8;
        int major = LeadingInt(v, at, 0);
        size_t dot = v.find(L'.', at);
        int minor = dot == std::wstring::npos ? 0 : LeadingInt(v, dot + 1, 0);
        ver = major;
        return (uint32_t(major) << 16) + uint32_t(minor);
    });
}

std::unique_ptr<TDBManager> TOciDBM::Clone(bool) {
    auto m = std::make_unique<TOciDBM>(dbType);
    if (!hasConn) return m;
    TNoLog quiet(*m);
    m->Connect(dbConn);
    return m;
}

void TOciDBM::GetPieceInfo(void*& hndl, uint8_t& piece) {
    piece = 2;
    hndl = nullptr;
    if (!stmt) return;
    uint32_t type = 0, iter = 0, idx = 0;
    uint8_t inout = 0;
    client->C(21, client->oci.OCIStmtGetPieceInfo, stmt->hStmt, server->hErr, &hndl, &type, &inout, &iter, &idx,
              &piece);
}

void TOciDBM::SetPieceInfo(void* hndl, void* buf, uint32_t& alen, uint8_t piece) {
    if (!stmt) {
        alen = 0;
        return;
    }
    // The library writes the indicator when the fetch fills the piece: it must outlive this call.
    pieceInd = 0;
    client->C(22, client->oci.OCIStmtSetPieceInfo, hndl, uint32_t(ociHtDefine), server->hErr, (const void*)buf, &alen,
              piece, (const void*)&pieceInd, static_cast<uint16_t*>(nullptr));
}

void TOciDBM::OCIDateTimeToSQL(void* d, int type, TSQLDateTime& v) {
    const auto D = DtpBit(dtpDate), T = DtpBit(dtpTime), Z = DtpBit(dtpTimeZone), N = DtpBit(dtpTimeZoneName);
    switch (type) {
        case 184:
            v.dtType = D;
            break;
        case 185:
            v.dtType = T;
            break;
        case 186:
            v.dtType = T | Z;
            break;
        case 187:
            v.dtType = D | T;
            break;
        case 188:
            v.dtType = D | T | Z | N;
            break;
        case 232:
            v.dtType = D | T | Z;
            break;
        default:
            break;
    }
    auto& c = *client;
    auto& o = c.oci;
    void* env = server->hEnv;
    void* err = server->hErr;
    if (v.Has(dtpDate)) c.C(26, o.OCIDateTimeGetDate, env, err, d, &v.year, &v.month, &v.day);
    if (v.Has(dtpTime)) {
        uint32_t fs = 0;
        c.C(27, o.OCIDateTimeGetTime, env, err, d, &v.hour, &v.minute, &v.second, &fs);
        v.fraction = fs;
        if (fs != 0) v.dtType |= DtpBit(dtpFraction);
    }
    if (v.Has(dtpTimeZone)) c.C(28, o.OCIDateTimeGetTimeZoneOffset, env, err, d, &v.timezone_hour, &v.timezone_minute);
    if (v.Has(dtpTimeZoneName)) {
        char16_t name[64] = {};
        uint32_t len = sizeof name;
        c.C(29, o.OCIDateTimeGetTimeZoneName, env, err, d, reinterpret_cast<uint8_t*>(name), &len);
        std::wstring w = Utf16ToWide(name, std::min<size_t>(len / 2, 64));
        if (w.empty()) return;
        if (w[0] == L'+' || w[0] == L'-') {
            v.dtType &= uint8_t(~N);
            v.timezone_name.clear();
        } else {
            v.timezone_name = EncodeUtf8(w);
        }
    }
}

void TOciDBM::OCIDateTimeFromSQL(void* d, const TSQLDateTime& v) {
    auto& c = *client;
    auto& o = c.oci;
    void* env = server->hEnv;
    void* err = server->hErr;
    if (v.Has(dtpTimeZoneName) && !v.timezone_name.empty()) {
        std::wstring fmt = v.Has(dtpDate) ? L"YYYY-MM-DD hh24:mi:ss" : L"hh24:mi:ss";
        if (v.Has(dtpFraction)) fmt += L".ff" + IntToW(v.dtDecimals ? v.dtDecimals : 9);
        fmt += L" TZR";
        if (v.timezone_name.find(' ') != std::string::npos) fmt += L" TZD";
        std::u16string t = WideToUtf16(v.ToString()), f = WideToUtf16(fmt);
        c.C(31, o.OCIDateTimeFromText, env, err, reinterpret_cast<const uint8_t*>(t.data()), t.size() * 2,
            reinterpret_cast<const uint8_t*>(f.data()), uint8_t(f.size() * 2), static_cast<const uint8_t*>(nullptr),
            size_t(0), d);
        return;
    }
    std::u16string zone;
    if (v.Has(dtpTimeZone)) {
        bool neg = v.timezone_hour < 0 || v.timezone_minute < 0;
        char b[16];
        std::snprintf(b, sizeof b, "%s%.2d:%.2d", neg ? "-" : "+", std::abs(int(v.timezone_hour)),
                      std::abs(int(v.timezone_minute)));
        zone = Utf8ToUtf16(b, std::strlen(b));
    }
    c.C(30, o.OCIDateTimeConstruct, env, err, d, v.year, v.month, v.day, v.hour, v.minute, v.second, v.fraction,
        zone.empty() ? static_cast<uint8_t*>(nullptr) : reinterpret_cast<uint8_t*>(zone.data()), zone.size() * 2);
}

void TOciDBM::OCIIntervalToSQL(void* d, int type, TSQLInterval& v) {
    ClearInterval(v);
    auto& c = *client;
    int32_t a = 0, b = 0, h = 0, m = 0, s = 0;
    if (type == 189) {
        c.C(33, c.oci.OCIIntervalGetYearMonth, server->hEnv, server->hErr, &a, &b, d);
        v.negative = a < 0 || b < 0;
        v.year = std::abs(a);
        v.month = std::abs(b);
    } else {
        int32_t f = 0;
        c.C(35, c.oci.OCIIntervalGetDaySecond, server->hEnv, server->hErr, &a, &h, &m, &s, &f, d);
        v.negative = a < 0 || h < 0 || m < 0 || s < 0 || f < 0;
        v.day = std::abs(a);
        v.hour = std::abs(h);
        v.minute = std::abs(m);
        v.second = std::abs(s);
        v.fraction = uint32_t(std::abs(f));
    }
}

void TOciDBM::OCIIntervalFromSQL(void* d, int type, const TSQLInterval& v) {
    auto& c = *client;
    int sg = v.negative ? -1 : 1;
    if (type == 189)
        c.C(32, c.oci.OCIIntervalSetYearMonth, server->hEnv, server->hErr, sg * v.year, sg * v.month, d);
    else
        c.C(34, c.oci.OCIIntervalSetDaySecond, server->hEnv, server->hErr, sg * v.day, sg * v.hour, sg * v.minute,
            sg * v.second, sg * int32_t(v.fraction), d);
}

void TOciDBM::OCIIntervalFromText(void* d, const std::wstring& text) {
    auto& c = *client;
    const std::u16string t = WideToUtf16(text);
    c.C(36, c.oci.OCIIntervalFromText, server->hEnv, server->hErr, reinterpret_cast<const uint8_t*>(t.data()),
        t.size() * 2, d);
}

void* TOciDBM::NewDescriptor(int descType) {
    if (!client || !server || !server->hEnv) throw EOciError(nullptr, L"ORA-03114: not connected to ORACLE", 3114);
    void* d = nullptr;
    client->C(25, client->oci.OCIDescriptorAlloc, server->hEnv, &d, uint32_t(descType), size_t(0),
              static_cast<void**>(nullptr));
    return d;
}

void TOciDBM::FreeDescriptor(void* d, int descType) noexcept {
    if (d && client && client->oci.OCIDescriptorFree) client->oci.OCIDescriptorFree(d, uint32_t(descType));
}

uint16_t TOciDBM::RawIdFromStorageId(TRawStorage st) {
    switch (st) {
        case rsWCHAR:
            return ociNationalText;
        case rsBINARY:
        case rsBITSTR:
            return 23;
        case rsINT8:
        case rsINT16:
        case rsINT32:
        case rsINT64:
        case rsBIT:
        case rsBOOL:
        case rsINTERVALYM:
            return 3;
        case rsUINT8:
        case rsUINT16:
        case rsUINT32:
        case rsUINT64:
            return 68;
        case rsFLOAT:
            return 100;
        case rsDOUBLE:
            return 101;
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ:
            return 12;
        default:
            return 1;
    }
}

TRawStorage TOciDBM::RawIdToStorageId(int type, int size) {
    switch (type) {
        case 1:
        case 5:
        case 11:
            return rsCHAR;
        case ociNationalText:
            return rsWCHAR;
        case 3:
            return size == 1 ? rsINT8 : size == 2 ? rsINT16 : size == 4 ? rsINT32 : size == 8 ? rsINT64 : rsBINARY;
        case 68:
            return size == 1 ? rsUINT8 : size == 2 ? rsUINT16 : size == 4 ? rsUINT32 : size == 8 ? rsUINT64 : rsBINARY;
        case 4:
            return size == 4 ? rsFLOAT : size == 8 ? rsDOUBLE : rsBINARY;
        case 100:
            return rsFLOAT;
        case 101:
            return rsDOUBLE;
        case 12:
        case 187:
            return rsDATETIME;
        case 184:
        case 186:
            return rsDATE;
        case 185:
            return rsTIME;
        case 188:
            return rsDATETIMETZ;
        case 189:
            return rsINTERVALYM;
        case 190:
            return rsINTERVALDS;
        default:
            return rsBINARY;
    }
}

void TOciDBM::RawTimeFromWinTime(const TSQLDateTime& v, uint8_t* b) {
    b[0] = uint8_t(v.year / 100 + 100);
    b[1] = uint8_t(v.year % 100 + 100);
    b[2] = v.month;
    b[3] = v.day;
    b[4] = uint8_t(v.hour + 1);
    b[5] = uint8_t(v.minute + 1);
    b[6] = uint8_t(v.second + 1);
}

void TOciDBM::RawTimeToWinTime(const uint8_t* b, int size, TSQLDateTime& v) {
    v.Init();
    if (size < 4) return;
    v.dtType = DtpBit(dtpDate);
    v.year = int16_t((b[0] - 100) * 100 + (b[1] - 100));
    v.month = b[2];
    v.day = b[3];
    if (size > 6) {
        v.dtType |= DtpBit(dtpTime);
        v.hour = uint8_t(b[4] - 1);
        v.minute = uint8_t(b[5] - 1);
        v.second = uint8_t(b[6] - 1);
    }
}

} // namespace qv
