#include "ui/dbforms/ConnectModel.h"

#include "db/DbHelpers.h"
#include "db/DbKinds.h"
#include "db/DbUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/PwdMask.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"

#include <algorithm>
#include <cwchar>

namespace qv {

namespace {

constexpr uint8_t O = ckOdbc, A = ckAdo, L = ckPgLib, OA = ckOdbc | ckAdo;

std::vector<TConnStrKey> MakeKeys() {
    std::vector<TConnStrKey> k;
    auto add = [&](TDbType t, uint8_t c, TConnField f, const wchar_t* key) { k.push_back({t, c, f, key}); };
    add(dbSqlServer, OA, cfServer, L"Server=");
    add(dbSqlServer, OA, cfDatabase, L"Database=");
    add(dbSqlServer, OA, cfAuth, L"Trusted_Connection=");
    add(dbSqlServer, O, cfUser, L"Uid=");
    add(dbSqlServer, A, cfUser, L"User Id=");
    add(dbSqlServer, OA, cfPassword, L"Pwd=");
    add(dbSqlServer, A, cfTimeConn, L"Connection Timeout=");
    add(dbSqlServer, OA, cfEncrypt, L"Encrypt=");
    add(dbDB2, O, cfServer, L"Hostname=");
    add(dbDB2, O, cfPort, L"Servicename=");
    add(dbDB2, O, cfDatabase, L"Database=");
    add(dbDB2, O, cfNone, L"CurrentSchema=");
    add(dbDB2, O, cfAuth, L"Trusted_Connection=");
    add(dbDB2, O, cfUser, L"Uid=");
    add(dbDB2, O, cfPassword, L"Pwd=");
    add(dbDB2, A, cfServer, L"Server=");
    add(dbDB2, A, cfDatabase, L"Database=");
    add(dbDB2, A, cfNone, L"CurrentSchema=");
    add(dbDB2, A, cfUser, L"User Id=");
    add(dbDB2, A, cfPassword, L"Password=");
    add(dbMySql, OA, cfServer, L"Server=");
    add(dbMySql, OA, cfPort, L"Port=");
    add(dbMySql, OA, cfDatabase, L"Database=");
    add(dbMySql, OA, cfUser, L"Uid=");
    add(dbMySql, OA, cfPassword, L"Pwd=");
    add(dbMySql, A, cfTimeConn, L"Connection Timeout=");
    add(dbOracle, O, cfServer, L"Dbq=");
    add(dbOracle, O, cfUser, L"Uid=");
    add(dbOracle, O, cfPassword, L"Pwd=");
    add(dbOracle, A, cfServer, L"Data Source=");
    add(dbOracle, A, cfUser, L"User Id=");
    add(dbOracle, A, cfPassword, L"Password=");
    add(dbOracle, A, cfAuth, L"DBA Privilege=");
    const TConnField five[] = {cfServer, cfPort, cfDatabase, cfUser, cfPassword};
    const wchar_t* fiveKeys[] = {L"Server=", L"Port=", L"Database=", L"Uid=", L"Pwd="};
    for (int i = 0; i < 5; ++i) add(dbSybASE, OA, five[i], fiveKeys[i]);
    add(dbSybASA, OA, cfServer, L"Server=");
    add(dbSybASA, OA, cfDatabase, L"Dbn=");
    add(dbSybASA, OA, cfAuth, L"Trusted_Connection=");
    add(dbSybASA, OA, cfUser, L"Uid=");
    add(dbSybASA, OA, cfPassword, L"Pwd=");
    add(dbAccess, OA, cfServer, L"Dbq=");
    add(dbAccess, OA, cfUser, L"Uid=");
    add(dbAccess, OA, cfPassword, L"Pwd=");
    const TConnField six[] = {cfServer, cfPort, cfDatabase, cfUser, cfPassword, cfTimeConn};
    const wchar_t* pqKeys[] = {L"host=", L"port=", L"dbname=", L"user=", L"password=", L"connect_timeout="};
    for (int i = 0; i < 5; ++i) add(dbPostgre, OA, five[i], fiveKeys[i]);
    add(dbPostgre, O, cfTimeConn, L"Connect_timeout=");
    for (int i = 0; i < 6; ++i) add(dbPostgre, L, six[i], pqKeys[i]);
    for (TDbType t : {dbRedshift}) {
        for (int i = 0; i < 5; ++i) add(t, OA, five[i], fiveKeys[i]);
        add(t, OA, cfTimeConn, L"Connect_timeout=");
        for (int i = 0; i < 6; ++i) add(t, L, six[i], pqKeys[i]);
    }
    add(dbSqlite, O, cfServer, L"Database=");
    add(dbSqlite, A, cfServer, L"Data Source=");
    for (int i = 0; i < 5; ++i) add(dbNetezza, OA, five[i], fiveKeys[i]);
    add(dbNetezza, OA, cfTimeConn, L"Connect_timeout=");
    add(dbTeradata, O, cfServer, L"DBCName=");
    add(dbTeradata, O, cfPort, L"Port=");
    add(dbTeradata, O, cfDatabase, L"Database=");
    add(dbTeradata, O, cfUser, L"Uid=");
    add(dbTeradata, O, cfPassword, L"Pwd=");
    add(dbTeradata, O, cfTimeConn, L"Connect_timeout=");
    add(dbTeradata, A, cfServer, L"Data Source=");
    add(dbTeradata, A, cfDatabase, L"Database=");
    add(dbTeradata, A, cfUser, L"User Id=");
    add(dbTeradata, A, cfPassword, L"Password=");
    for (int i = 0; i < 5; ++i) add(dbGreenplum, OA, five[i], fiveKeys[i]);
    add(dbGreenplum, OA, cfTimeConn, L"Connect_timeout=");
    for (int i = 0; i < 6; ++i) add(dbGreenplum, L, six[i], pqKeys[i]);
    return k;
}

std::wstring AdoQuoteValue(const std::wstring& v) {
    if (!v.empty() && v.find_first_of(L";'\"=") == std::wstring::npos && v.front() != L' ' && v.back() != L' ')
        return v;
    std::wstring r = L"\"";
    for (wchar_t c : v) {
        r += c;
        if (c == L'"') r += L'"';
    }
    return r + L"\"";
}

std::wstring PgLibQuoteValue(const std::wstring& v) {
    if (!v.empty() && v.find_first_of(L" ;'\\{}=") == std::wstring::npos) return v;
    return PgQuoteValue(v);
}

std::wstring QuoteFor(uint8_t client, const std::wstring& v) {
    if (client == ckAdo) return AdoQuoteValue(v);
    if (client == ckPgLib) return PgLibQuoteValue(v);
    return OdbcQuoteValue(v);
}

int ToIntDef(const std::wstring& v, int def) {
    const std::wstring t = TrimStr(v);
    if (t.empty() || t.size() > 9) return def;
    int n = 0;
    for (wchar_t c : t) {
        if (c < L'0' || c > L'9') return def;
        n = n * 10 + (c - L'0');
    }
    return n;
}

bool StartsWithDsn(const std::wstring& s) { return StartsAsciiText(s, L"DSN"); }

std::wstring AuthValue(const TConnFields& f, bool dialogForm, bool oracleClientProvider) {
    switch (f.dbType) {
        case dbOracle:
            if (dialogForm && oracleClientProvider) return {};
            return f.authType == 1 ? L"SYSDBA" : f.authType == 2 ? L"SYSOPER" : L"";
        case dbSqlServer:
            return f.authType == 1 ? L"yes" : L"";
        case dbDB2:
        case dbSybASA:
            return f.authType == 1 ? L"true" : L"";
        default:
            return {};
    }
}

std::wstring ValueOf(const TConnFields& f, TConnField kind, bool dialogForm) {
    switch (kind) {
        case cfServer:
            return f.server;
        case cfPort:
            return f.dbType == dbDB2 && StartsWithDsn(f.library) ? L"" : f.port;
        case cfDatabase:
            return f.database;
        case cfAuth:
            return AuthValue(f, dialogForm, EqualAsciiText(f.library, L"System.Data.OracleClient"));
        case cfUser:
            return f.user;
        case cfPassword:
            return f.password;
        case cfTimeConn:
            return f.timeOut1 > 0 ? std::to_wstring(f.timeOut1) : L"";
        case cfEncrypt:
            return f.dbType == dbSqlServer && f.encrypt ? L"yes" : L"";
        default:
            return {};
    }
}

} // namespace

// Splits extra pairs at ";" outside quotes and braces (ConnStrSplit's rules), keeping each
// pair's text as written.
std::vector<std::wstring> SplitPairTexts(const std::wstring& s) {
    std::vector<std::wstring> out;
    std::wstring cur;
    wchar_t quote = 0;
    bool afterEq = false, valueStart = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i];
        if (quote) {
            cur += c;
            if (c == quote) {
                if (quote == L'}' && i + 1 < s.size() && s[i + 1] == L'}') {
                    cur += s[++i];
                    continue;
                }
                quote = 0;
            } else if (quote == L'\'' && c == L'\\' && i + 1 < s.size()) {
                cur += s[++i];
            }
            continue;
        }
        if (c == L';') {
            out.push_back(cur);
            cur.clear();
            afterEq = valueStart = false;
            continue;
        }
        if (afterEq && valueStart && (c == L'{' || c == L'\'' || c == L'"')) quote = c == L'{' ? L'}' : c;
        if (c == L'=' && !afterEq) {
            afterEq = true;
            valueStart = true;
            cur += c;
            continue;
        }
        if (afterEq && c != L' ') valueStart = false;
        cur += c;
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

namespace {

std::wstring PairKey(const std::wstring& pair) {
    std::size_t e = pair.find(L'=');
    return TrimStr(pair.substr(0, e));
}

std::wstring JoinPairs(const std::vector<std::wstring>& pairs, const std::wstring& sep) {
    std::wstring r;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i) r += sep;
        r += pairs[i];
    }
    return r;
}

} // namespace

uint8_t ClientKeyBit(TDcType dc) noexcept {
    switch (dc) {
        case dcOdbc:
            return ckOdbc;
        case dcAdoNet:
            return ckAdo;
        case dcPgLib:
            return ckPgLib;
        default:
            return 0;
    }
}

const std::vector<TConnStrKey>& ConnStrKeys() {
    static const std::vector<TConnStrKey> keys = MakeKeys();
    return keys;
}

std::vector<TConnFieldLayout> ConnFieldLayout(TDbType t) {
    static const wchar_t* const sqlAuth = L"SQL Server Authentication,Windows Authentication";
    static const wchar_t* const dbAuth = L"DB Authentication,OS Authentication";
    std::vector<TConnFieldLayout> r;
    auto row = [&](TConnField f, uint8_t flags, const wchar_t* cap = nullptr, const wchar_t* ch = nullptr,
                   const wchar_t* def = nullptr) {
        r.push_back({t, f, flags, cap, ch, def});
    };
    switch (t) {
        case dbSqlServer:
            row(cfServer, 0, nullptr, nullptr, L"(local)");
            row(cfAuth, 0, nullptr, sqlAuth);
            break;
        case dbDB2:
            row(cfServer, 0, nullptr, nullptr, L"localhost");
            row(cfPort, 0, nullptr, nullptr, L"50000");
            row(cfAuth, 0, nullptr, dbAuth);
            row(cfEncrypt, flHidden);
            break;
        case dbMySql:
            row(cfServer, 0, nullptr, nullptr, L"localhost");
            row(cfPort, 0, nullptr, nullptr, L"3306");
            row(cfDatabase, 0, nullptr, nullptr, L"mysql");
            row(cfEncrypt, flDisabled, L"Use Compression Protocol:");
            row(cfAuth, flHidden);
            break;
        case dbOracle:
            row(cfServer, 0, L"TNS Name:");
            row(cfAuth, 0, L"Connect As:", L"Normal,SYSDBA,SYSOPER");
            row(cfDatabase, flHidden);
            row(cfEncrypt, flHidden);
            break;
        case dbSybASE:
            row(cfPort, 0, nullptr, nullptr, L"2048");
            row(cfAuth, flHidden);
            row(cfEncrypt, flHidden);
            break;
        case dbSybASA:
            row(cfServer, 0, nullptr, nullptr, L"(local)");
            row(cfAuth, 0, nullptr, dbAuth);
            row(cfEncrypt, flHidden);
            break;
        case dbAccess:
            row(cfServer, flBrowse, L"Database:");
            row(cfDatabase, flHidden);
            row(cfAuth, flHidden);
            row(cfEncrypt, flHidden);
            break;
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            row(cfServer, 0, nullptr, nullptr, L"localhost");
            row(cfPort, 0, nullptr, nullptr, L"5432");
            row(cfDatabase, 0, nullptr, nullptr, L"postgres");
            row(cfEncrypt, flHidden);
            row(cfAuth, flHidden);
            break;
        case dbSqlite:
            row(cfServer, flBrowse, L"Database:");
            row(cfDatabase, flHidden);
            row(cfAuth, flHidden);
            row(cfEncrypt, flHidden);
            row(cfUser, flHidden);
            row(cfPassword, flHidden);
            break;
        case dbTeradata:
            row(cfEncrypt, flHidden);
            row(cfAuth, flHidden);
            break;
        case dbNetezza:
            row(cfPort, 0, nullptr, nullptr, L"5480");
            row(cfEncrypt, flHidden);
            row(cfAuth, flHidden);
            break;
    }
    return r;
}

std::wstring DefaultOdbcDriver(TDbType t) {
    static const wchar_t* const names[kDbTypeCount] = {L"Oracle ODBC Driver",
                                                       L"SQL Server",
                                                       L"MySQL ODBC 3.51 Driver",
                                                       L"IBM DB2 ODBC DRIVER",
                                                       L"Adaptive Server Enterprise",
                                                       L"",
                                                       L"Microsoft Access Driver (*.mdb)",
                                                       L"PostgreSQL ODBC Driver(Unicode)",
                                                       L"Amazon Redshift (x86)",
                                                       L"SQLite3 ODBC Driver",
                                                       L"NetezzaSQL",
                                                       L"Teradata",
                                                       L"Greenplum"};
    return t < kDbTypeCount ? names[t] : L"";
}

std::vector<TDcType> ConnClients(TDbType t) {
    switch (t) {
        case dbOracle:
            return {dcOci, dcOdbc, dcAdoNet};
        case dbMySql:
            return {dcOdbc, dcAdoNet, dcMySql};
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            return {dcOdbc, dcAdoNet, dcPgLib};
        default:
            return {dcOdbc, dcAdoNet};
    }
}

std::wstring ConnDialogCaption(TDbType t, TDcType dc) {
    return L" Quorvane - Connect to " + DbTypeName(t) + L" (" + DcTypeName(dc) + L")";
}

bool RawViewOffered(TDcType dc) noexcept { return dc == dcOdbc || dc == dcAdoNet || dc == dcPgLib; }

TConnFields FieldsOfPref(const TConnectPref& p) {
    TConnFields f;
    f.dbType = p.dbType;
    f.dcType = p.dcType;
    f.server = p.srvName;
    f.port = p.srvPort;
    f.database = p.dbName;
    f.user = p.userName;
    f.password = p.userPswd;
    f.library = p.dll;
    f.authType = p.authType;
    f.timeOut1 = p.TimeOut1();
    f.encrypt = p.encrypt;
    f.custVals = p.custVals;
    return f;
}

bool IsControlConnKey(const std::wstring& key) {
    const std::wstring k = TrimStr(key);
    for (const wchar_t* c : {L"Driver", L"DSN", L"FILEDSN", L"SAVEFILE"})
        if (EqualAsciiText(k, c)) return true;
    return false;
}

std::wstring SafeCustVals(const std::wstring& custVals, std::vector<std::wstring>* refused) {
    std::vector<std::wstring> kept;
    for (const std::wstring& pair : SplitPairTexts(custVals)) {
        if (TrimStr(pair).empty()) continue;
        if (IsControlConnKey(PairKey(pair))) {
            if (refused) refused->push_back(PairKey(pair));
            continue;
        }
        kept.push_back(pair);
    }
    return JoinPairs(kept, L";");
}

std::wstring SafeOdbcLibrary(const std::wstring& library) {
    auto pairs = SplitPairTexts(library);
    return pairs.empty() ? std::wstring() : TrimStr(pairs.front());
}

namespace {

struct TComposed {
    std::vector<std::wstring> pairs; // each without its separator
    std::vector<bool> fromCust;
    std::size_t custAt = 0; // index of the first extra pair (= count before them)
    std::vector<std::wstring> cust;
};

TComposed ComposeItems(const TConnFields& f, bool dialogForm) {
    TComposed r;
    const uint8_t client = ClientKeyBit(f.dcType);
    if (!client) return r;
    auto push = [&](std::wstring p, bool cust) {
        r.pairs.push_back(std::move(p));
        r.fromCust.push_back(cust);
    };
    if (client == ckOdbc) {
        std::wstring lib = SafeOdbcLibrary(f.library);
        if (!lib.empty()) push(lib, false);
    }
    for (const TConnStrKey& k : ConnStrKeys()) {
        if (k.dbType != f.dbType || !(k.clients & client)) continue;
        std::wstring v = ValueOf(f, k.kind, dialogForm);
        if (!v.empty()) push(k.key + QuoteFor(client, v), false);
    }
    r.custAt = r.pairs.size();
    const std::wstring cust = SafeCustVals(f.custVals);
    if (!cust.empty()) r.cust = SplitPairTexts(cust);
    for (const std::wstring& p : r.cust) push(p, true);
    std::wstring so_far;
    for (const std::wstring& p : r.pairs) so_far += p + L";";
    if (f.dbType == dbDB2 && client == ckOdbc && !StartsWithDsn(f.library) && PosAsciiText(L"Protocol", so_far) == 0)
        push(L"Protocol=TCPIP", false);
    if (f.dbType == dbSqlServer && client == ckAdo && PosAsciiText(L"Application Name", so_far) == 0)
        push(L"Application Name=" + QuoteFor(ckAdo, f.hostExe), false);
    return r;
}

} // namespace

std::wstring ComposeConnStr(const TConnFields& f, const std::wstring& sep, bool dialogForm) {
    const TComposed c = ComposeItems(f, dialogForm);
    std::wstring s;
    for (std::size_t i = 0; i < c.pairs.size(); ++i) {
        // A stored connection's extra pairs follow as ";" + the pairs (an empty pair between).
        if (!dialogForm && i == c.custAt && !c.cust.empty()) s += L";";
        s += c.pairs[i];
        s += dialogForm ? sep : std::wstring(L";");
    }
    // A stored connection keeps its extra pairs' own end.
    if (!dialogForm && !c.cust.empty() && c.custAt + c.cust.size() == c.pairs.size()) s.pop_back();
    return s;
}

void BuildConnStr(TConnectPref& p, const std::wstring& hostExe) {
    TConnFields f = FieldsOfPref(p);
    f.hostExe = hostExe;
    p.connStr = ComposeConnStr(f, L";", false);
}

std::wstring RawViewText(const TConnFields& f, std::vector<bool>* lineFromCust) {
    const TComposed c = ComposeItems(f, true);
    std::wstring s;
    for (const std::wstring& p : c.pairs) s += p + L";\r\n";
    if (lineFromCust) {
        *lineFromCust = c.fromCust;
        lineFromCust->push_back(false); // the empty last line
    }
    return MaskPasswords(s);
}

namespace {

// The value at pos (just after "key="): braces, single quotes or plain up to ";" or a line end.
std::wstring ReadValue(const std::wstring& s, std::size_t pos, std::size_t& end) {
    std::wstring v;
    std::size_t i = pos;
    if (i < s.size() && (s[i] == L'{' || s[i] == L'\'' || s[i] == L'"')) {
        const wchar_t open = s[i], close = open == L'{' ? L'}' : open;
        ++i;
        while (i < s.size()) {
            if (open == L'\'' && s[i] == L'\\' && i + 1 < s.size()) {
                v += s[i + 1];
                i += 2;
                continue;
            }
            if (s[i] == close) {
                if (open != L'\'' && i + 1 < s.size() && s[i + 1] == close) {
                    v += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            v += s[i++];
        }
        while (i < s.size() && s[i] != L';' && s[i] != L'\r' && s[i] != L'\n') ++i;
    } else {
        while (i < s.size() && s[i] != L';' && s[i] != L'\r' && s[i] != L'\n') v += s[i++];
    }
    if (i < s.size() && s[i] == L';') ++i;
    end = i;
    return v;
}

// Where key starts a pair (at the text's start or after ";" or a line break, blanks allowed).
std::size_t FindPairKey(const std::wstring& s, const std::wstring& key, bool ignoreCase) {
    std::size_t from = 0;
    while (from < s.size()) {
        std::size_t p = ignoreCase
                            ? (PosAsciiText(key, s, from + 1) ? PosAsciiText(key, s, from + 1) - 1 : std::wstring::npos)
                            : s.find(key, from);
        if (p == std::wstring::npos) return p;
        std::size_t b = p;
        while (b > 0 && (s[b - 1] == L' ' || s[b - 1] == L'\t')) --b;
        if (b == 0 || s[b - 1] == L';' || s[b - 1] == L'\n' || s[b - 1] == L'\r') return p;
        from = p + 1;
    }
    return std::wstring::npos;
}

// Takes "key=value" out of s; true with the value when found.
bool TakePair(std::wstring& s, const std::wstring& key, bool ignoreCase, std::wstring& value,
              std::wstring* pairText = nullptr) {
    std::size_t p = FindPairKey(s, key, ignoreCase);
    if (p == std::wstring::npos) return false;
    std::size_t end = 0;
    value = ReadValue(s, p + key.size(), end);
    if (pairText) *pairText = s.substr(p, end - p);
    s.erase(p, end - p);
    return true;
}

bool AllAsterisks(const std::wstring& v) { return !v.empty() && v.find_first_not_of(L'*') == std::wstring::npos; }

} // namespace

std::vector<std::wstring> ParseRawConnStr(const std::wstring& text, TConnFields& f, TConnField cause) {
    std::wstring s = text;
    const uint8_t client = ClientKeyBit(f.dcType);
    if (client == ckOdbc) {
        std::wstring v, pair;
        if (TakePair(s, L"DSN=", true, v, &pair)) {
            f.library = L"DSN=" + v;
        } else if (TakePair(s, L"Driver=", true, v, &pair)) {
            f.library = L"Driver={" + v + L"}";
        }
    }
    for (const TConnStrKey& k : ConnStrKeys()) {
        if (k.dbType != f.dbType || !(k.clients & client) || k.kind == cfNone) continue;
        std::wstring v;
        if (!TakePair(s, k.key, false, v)) continue;
        if (k.kind == cause) continue;
        switch (k.kind) {
            case cfServer:
                f.server = v;
                break;
            case cfPort:
                f.port = v;
                break;
            case cfDatabase:
                f.database = v;
                break;
            case cfUser:
                f.user = v;
                break;
            case cfPassword:
                if (!AllAsterisks(v)) f.password = v;
                break;
            case cfTimeConn:
                f.timeOut1 = ToIntDef(v, 0);
                break;
            case cfEncrypt:
                if (f.dbType == dbSqlServer) f.encrypt = EqualAsciiText(v, L"yes");
                break;
            case cfAuth:
                if (f.dbType == dbOracle)
                    f.authType = EqualAsciiText(v, L"SYSDBA") ? 1 : EqualAsciiText(v, L"SYSOPER") ? 2 : 0;
                else
                    f.authType =
                        (f.dbType == dbSqlServer ? EqualAsciiText(v, L"yes") : EqualAsciiText(v, L"true")) ? 1 : 0;
                break;
            default:
                break;
        }
    }
    // What remains: one pair per line, ";" separators.
    std::vector<std::wstring> rest;
    std::size_t pos = 0;
    while (pos <= s.size()) {
        std::size_t e = s.find_first_of(L"\r\n", pos);
        std::wstring line = TrimStr(s.substr(pos, e == std::wstring::npos ? std::wstring::npos : e - pos));
        for (const std::wstring& pair : SplitPairTexts(line))
            if (!TrimStr(pair).empty()) rest.push_back(TrimStr(pair));
        if (e == std::wstring::npos) break;
        pos = e + 1;
    }
    std::vector<std::wstring> refused;
    // The builder's own tail pairs come back by themselves.
    std::vector<std::wstring> kept;
    for (const std::wstring& pair : rest) {
        const std::wstring key = PairKey(pair);
        if ((f.dbType == dbDB2 && EqualAsciiText(key, L"Protocol") &&
             EqualAsciiText(TrimStr(pair.substr(pair.find(L'=') + 1)), L"TCPIP")) ||
            (f.dbType == dbSqlServer && client == ckAdo && EqualAsciiText(key, L"Application Name")))
            continue;
        kept.push_back(pair);
    }
    f.custVals = SafeCustVals(JoinPairs(kept, L";"), &refused);
    return refused;
}

bool LoadMySqlWorkbenchConns(TConnectGrPref& group, const std::wstring& fileArg) {
    std::wstring file = fileArg;
    if (file.empty()) {
        std::wstring dir = SysSeams().appDataDir ? SysSeams().appDataDir() : L"";
        if (dir.empty()) return false;
        if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
        file = dir + L"MySQL\\mysqlx_user_connections.xml";
    }
    std::vector<std::wstring> lines;
    if (!LoadLines(file, lines)) return false;
    TConnectPref* cur = nullptr;
    auto finish = [&] {
        if (!cur) return;
        TConnectPref* c = cur;
        cur = nullptr;
        if (c->FCaption.empty()) c->FCaption = c->srvName + L" / " + c->userName;
        for (int i = 0; i < group.Count(); ++i) {
            TConnectPref* o = group.Conn(i);
            if (o == c) continue;
            if (o->dbType == c->dbType && o->dcType == c->dcType && o->srvName == c->srvName &&
                o->srvPort == c->srvPort && o->dbName == c->dbName && o->userName == c->userName) {
                group.DelKid(c);
                return;
            }
        }
        group.UniqueCaption(c);
    };
    static const wchar_t* const tags[] = {
        L"user_connection>", L"connection_name>", L"username>", L"hostname>", L"port>", L"schema>"};
    for (const std::wstring& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != L'<' || i + 1 >= line.size()) continue;
            const wchar_t n = AsciiUpper(line[i + 1]);
            if (n != L'C' && n != L'H' && n != L'P' && n != L'S' && n != L'U') continue;
            const std::wstring_view rest(line.data() + i + 1, line.size() - i - 1);
            int tag = -1;
            for (int t = 0; t < 6; ++t)
                if (StartsAsciiText(rest, tags[t])) {
                    tag = t;
                    break;
                }
            if (tag < 0) continue;
            if (tag == 0) {
                finish();
                continue;
            }
            std::size_t v = i + 1 + std::wcslen(tags[tag]);
            while (v < line.size() && (line[v] == L' ' || line[v] == L'\t')) ++v;
            std::size_t e = line.find(L'<', v);
            std::wstring value = line.substr(v, e == std::wstring::npos ? std::wstring::npos : e - v);
            if (value.empty()) continue;
            if (!cur) {
                cur = static_cast<TConnectPref*>(group.InsKid(0));
                cur->dbType = dbMySql;
                cur->dcType = dcMySql;
            }
            switch (tag) {
                case 1:
                    cur->FCaption = value;
                    break;
                case 2:
                    cur->userName = value;
                    break;
                case 3:
                    cur->srvName = value;
                    break;
                case 4:
                    cur->srvPort = value;
                    break;
                case 5:
                    cur->dbName = value;
                    break;
            }
        }
    }
    finish();
    return true;
}

TDbType DetectServerTypeBy(const TProbeQuery& query, TDbType own) {
    std::wstring a;
    if (query(L"set rowcount 0", a)) {
        if (!query(L"SELECT isNull(max(upper(@@version)), '') WHERE @@spid = @@spid;", a)) return own;
        if (a.find(L"MICROSOFT") != std::wstring::npos) return dbSqlServer;
        if (a.find(L"ENTERPRISE") != std::wstring::npos) return dbSybASE;
        return dbSybASA;
    }
    if (query(L"SELECT char(max(VERSIONNUMBER)) FROM SYSIBM.SYSVERSIONS", a) ||
        query(L"SELECT CURRENT SERVER FROM SYSIBM.SYSDUMMY1", a))
        return dbDB2;
    if (query(L"SELECT decode('ORACLE', 'ORACLE', 'OTHER') FROM dual", a)) return dbOracle;
    if (query(L"SELECT version()", a)) {
        if (a.find(L"Greenplum") != std::wstring::npos) return dbGreenplum;
        if (a.find(L"Redshift") != std::wstring::npos) return dbRedshift;
        if (a.find(L"Postgre") != std::wstring::npos) return dbPostgre;
        if (a.rfind(L"Release", 0) == 0) return dbNetezza;
        return dbMySql;
    }
    if (query(L"SELECT count(1) FROM MSysAccessObjects", a)) return dbAccess;
    if (query(L"SELECT infodata FROM DBC.dbcinfo WHERE infokey = 'VERSION'", a)) return dbTeradata;
    return own;
}

TDbType DetectServerType(TDBManager& dbm) {
    TNoLog silent(dbm);
    return DetectServerTypeBy(
        [&](const std::wstring& sql, std::wstring& answer) {
            bool ok = false;
            answer = ExecQueryText(dbm, sql, &ok);
            return ok;
        },
        dbm.dbType);
}

TConnRecord ReadConn(const TConnectPref& c) {
    TConnRecord r;
    r.caption = c.FCaption;
    r.shownCaption = c.Caption();
    r.enabled = c.enabled;
    r.dbType = c.dbType;
    r.dcType = c.dcType;
    r.authType = c.authType;
    r.encrypt = c.encrypt;
    r.srvName = c.srvName;
    r.srvPort = c.srvPort;
    r.dbName = c.dbName;
    r.userName = c.userName;
    r.userPswd = c.userPswd;
    r.dll = c.dll;
    r.custVals = c.custVals;
    r.autoConnect = c.auto_;
    r.doValDBT = c.doValDBT;
    r.isTemporary = c.isTemporary;
    r.appPlatform = static_cast<uint8_t>(c.appPlatform);
    r.timeOut1 = c.TimeOut1();
    r.timeOut2 = c.TimeOut2();
    return r;
}

void WriteConn(TConnectPref& c, const TConnRecord& r) {
    c.FCaption = r.caption;
    c.enabled = r.enabled;
    c.dbType = r.dbType;
    c.dcType = r.dcType;
    c.authType = r.authType;
    c.encrypt = r.encrypt;
    c.srvName = r.srvName;
    c.srvPort = r.srvPort;
    c.dbName = r.dbName;
    c.userName = r.userName;
    c.userPswd = r.userPswd;
    c.dll = r.dll;
    c.custVals = r.custVals;
    c.auto_ = r.autoConnect;
    c.doValDBT = r.doValDBT;
    c.isTemporary = r.isTemporary;
    c.appPlatform = static_cast<TAppPlatform>(r.appPlatform);
    c.SetTimeOut1(r.timeOut1);
    c.SetTimeOut2(r.timeOut2);
}

TConnectGrPref* SavedConnGroup(const TConnectPref& c) {
    if (auto* g = dynamic_cast<TConnectGrPref*>(c.parent)) return g->IsConnsRoot() ? g : nullptr;
    return c.root ? dynamic_cast<TConnectGrPref*>(c.root->TopGroup(L"conns")) : nullptr;
}

std::vector<TConnectPref*> GroupConns(const TConnectGrPref& g) {
    std::vector<TConnectPref*> r;
    for (int i = 0; i < g.Count(); ++i) r.push_back(g.Conn(i));
    return r;
}

TConnectPref* AddSavedConn(TConnectGrPref& g, const TConnectPref& like) {
    auto* c = static_cast<TConnectPref*>(g.AddKid());
    c->dbType = like.dbType;
    if (!c->root) c->root = like.root;
    return c;
}

void MakeCaptionUnique(TConnectGrPref& g, TConnectPref& c) { g.UniqueCaption(&c); }

void CopyConn(TConnectPref& dst, const TConnectPref& src) { dst.Assign(src); }

bool StoreSavedConn(const TConnectPref& c) {
    if (!c.root) return false;
    // Merges into the stored connection of the same caption, or adds it.
    return c.PrefSaveConnect(0);
}

TConnectPref* NewConnectPref(const TConnRecord& r) {
    auto* c = new TConnectPref(nullptr);
    WriteConn(*c, r);
    return c;
}

void FreeConnectPref(TConnectPref* c) { delete c; }

// ---- Oracle homes and net service names ----

std::vector<std::wstring> OciLibraryChoices(const TOciHomes& homes, const std::wstring& loaded) {
    std::vector<std::wstring> out;
    auto add = [&](const std::wstring& lib) {
        if (lib.empty()) return;
        for (const auto& o : out)
            if (EqualIdentText(o, lib)) return;
        out.push_back(lib);
    };
    for (std::size_t i = 1; i < homes.size(); ++i) add(homes[i].path + L"bin\\oci.dll");
    add(loaded);
    return out;
}

std::wstring TnsNamesFolder(const TOciHomes& homes, const std::wstring& library) {
    if (!homes.empty() && homes[0].code == 1) return homes[0].path;
    for (std::size_t i = 1; i < homes.size(); ++i) {
        const std::wstring& home = homes[i].path;
        if (!home.empty() && library.size() >= home.size() && EqualIdentText(library.substr(0, home.size()), home))
            return home + L"network\\admin\\";
    }
    return {};
}

std::wstring FirstOciLibrary(const TOciHomes& homes, const std::wstring& loaded) {
    if (!loaded.empty()) return loaded;
    return homes.size() > 1 ? homes[1].path + L"bin\\oci.dll" : std::wstring();
}

std::wstring OciLoadedNote(const std::wstring& loaded, const std::wstring& chosen) {
    if (loaded.empty() || chosen.empty() || EqualIdentText(loaded, chosen)) return {};
    return L"The target editor has OCI.DLL already loaded from \n" + loaded +
           L"\nNew OCI DLL selection will take effect after the target is restarted.";
}

} // namespace qv
