// The rows and objects of the catalogue cache: row texts, type codes, the query kind table and
// the completion request.
#include "assist/cache/CacheRows.h"

#include "assist/cache/AssistCacheEx.h"
#include "db/sql/dbUtils.h"
#include "foundation/TextRules.h"

#include <cstring>

namespace qv {

int CompareText16(const char16_t* a, const wchar_t* b, int maxLen) {
    for (int i = 0; i < maxLen; ++i, ++a, ++b) {
        wchar_t x = IdentUpper(wchar_t(*a)), y = IdentUpper(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
    return 0;
}

std::wstring Str16(const char16_t* s, int maxLen) {
    std::wstring r;
    for (int i = 0; i < maxLen && s[i]; ++i) {
        char16_t c = s[i];
        // Surrogate pairs become one character where wchar_t holds 32 bits.
        if (sizeof(wchar_t) == 4 && c >= 0xD800 && c < 0xDC00 && i + 1 < maxLen && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            r += wchar_t(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else {
            r += wchar_t(c);
        }
    }
    return r;
}

void Copy16(char16_t* dest, const std::wstring& s, int maxChars) {
    int n = 0;
    for (wchar_t c : s) {
        bool pair = false;
        if constexpr (sizeof(wchar_t) == 4)
            pair = (uint32_t(c) >> 16) != 0;
        else if (c >= 0xD800 && c <= 0xDBFF && n + 2 > maxChars)
            break; // a high surrogate whose pair cannot follow
        if (pair) {
            if (n + 2 > maxChars) break; // never split a pair at the capacity
            uint32_t v = uint32_t(c) - 0x10000;
            dest[n++] = char16_t(0xD800 + (v >> 10));
            dest[n++] = char16_t(0xDC00 + (v & 0x3FF));
        } else {
            if (n + 1 > maxChars) break;
            dest[n++] = char16_t(c);
        }
    }
    dest[n] = 0;
}

// ---- rows ----

void TCacheRaw::SetName(const std::wstring& s) { Copy16(name, s, 131); }
void TCacheRaw::SetColName(const std::wstring& s) { Copy16(col_name, s, 63); }
void TCacheRaw::SetColType(const std::wstring& s) { Copy16(col_type, s, 59); }
void TCacheRaw::SetTyp(const char* code) {
    typ[0] = code[0];
    typ[1] = code[0] ? code[1] : 0;
}
std::wstring TCacheRaw::Name() const { return Str16(name, 132); }

void TCacheRaw::SplitType() {
    int n = 0;
    while (n < 131 && name[n] && name[n] != u'\n') ++n;
    std::u16string rest;
    if (n < 131 && name[n] == u'\n') {
        for (int i = n + 1; i < 132 && name[i]; ++i) rest += name[i];
    } else if (n < 131) {
        for (int i = n + 1; i < 132 && name[i]; ++i) rest += name[i];
    }
    name[n] = 0;
    size_t k = std::min<size_t>(rest.size(), 59);
    // The type text lies inside the name's capacity: clear it first, then copy.
    std::memset(col_type, 0, sizeof col_type);
    std::memcpy(col_type, rest.data(), k * 2);
}

std::wstring TCacheRaw::SpecificName() const {
    int n = 0;
    while (n < 132 && name[n]) ++n;
    if (n < 127 && name[n + 1]) return Str16(name + n + 1, 131 - n);
    return Name();
}

std::wstring TCacheRaw::ColumnType() const {
    std::wstring t = Str16(col_type, 60);
    size_t p = t.find(L" - ");
    return p == std::wstring::npos ? t : t.substr(p + 3);
}

std::wstring TCacheRaw::GetJionType() const { return Str16(join_typ, 136); }

// ---- tables ----

const TQueryTypeInfo QueryTypeInfo[qtObjArgs + 1] = {
    {0, 0, 0, 0, 0, 0, 0, 1, "qtNone"},       {10, 1, 0, 0, 1, 16, 17, 2, "qtDatabases"},
    {10, 1, 1, 0, 2, 16, 17, 2, "qtSchemas"}, {512, 1, 2, 0, 2, 16, 17, 2, "qtObjects"},
    {10, 1, 3, 3, 5, 18, 22, 3, "qtColumns"}, {10, 1, 3, 3, 5, 18, 22, 3, "qtArguments"},
    {30, 1, 3, 0, 2, 16, 17, 2, "qtPackage"}, {10, 3, 3, 6, 10, 23, 26, 1, "qtJoins"},
    {1, 32, 3, 11, 11, 1, 0, 0, "qtDDL"},     {1, 2, 3, 12, 15, 1, 0, 0, "qtSynonym"},
    {0, 0, 0, 0, 0, 0, 0, 0, "qtContext"},    {30, 1, 3, 0, 1, 1, 0, 2, "qtObjType"},
    {0, 0, 0, 0, 0, 0, 0, 0, "qtRecCount"},   {0, 0, 0, 0, 0, 0, 0, 0, "qtObjInfo"},
    {0, 0, 0, 0, 0, 0, 0, 0, "qtTblObjects"}, {0, 0, 0, 0, 0, 0, 0, 0, "qtSessionID"},
    {0, 0, 0, 0, 0, 0, 0, 0, "qtSessions"},   {0, 0, 0, 0, 0, 0, 0, 0, "qtTriggers"},
    {0, 0, 0, 0, 0, 0, 0, 0, "qtSrvObjects"}, {0, 0, 0, 0, 0, 0, 0, 0, "qtDbObjects"},
    {0, 0, 0, 0, 0, 0, 0, 0, "qtSchObjects"}, {1, 32, 3, 11, 11, 1, 0, 0, "qtPackage2"},
    {10, 1, 3, 3, 5, 1, 0, 3, "qtObjArgs"},
};

namespace {

// The two-character codes of the catalogue queries.
TObjType CodeToOType(char a, char b) {
    switch (a) {
        case 'A':
            return b == 'R' ? otObjType : otLast; // "AT" is handled by the caller
        case 'D':
            return b == 'B' ? otDatabase : otLast;
        case 'F':
            if (b == 'N' || b == 'S' || b == 'U') return otFunc;
            if (b == 'T') return otTblFunc;
            return otLast;
        case 'I':
            return b == 'F' ? otTblFunc : otLast;
        case 'K':
            return (b >= 1 && b <= 4) ? otKw : b == 5 ? otSnip : otLast;
        case 'M':
            return b == 'A' ? otMView : b == 'P' ? otProc : otLast;
        case 'P':
            switch (b) {
                case ' ':
                case 'C':
                case 'R':
                    return otProc;
                case 'A':
                    return otPackage;
                case 'c':
                    return otPackConst;
                case 'e':
                    return otPackEx;
                case 'r':
                    return otPackRec;
                case 's':
                    return otPackSubtype;
                case 't':
                    return otPackType;
                case 'u':
                    return otPackCur;
                case 'v':
                    return otPackVar;
                default:
                    return otLast;
            }
        case 'R':
            return b == 'F' ? otProc : otLast;
        case 'X':
            return b == ' ' ? otProc : otLast;
        case 'S':
            switch (b) {
                case ' ':
                    return otTable;
                case 'C':
                    return otSchema;
                case 'E':
                case 'O':
                case 'Q':
                    return otSequence;
                case 'F':
                    return otFunc;
                case 'L':
                    return otLogin;
                case 'N':
                    return otSynonym;
                case 'P':
                    return otSynPublic;
                case 'R':
                    return otRole;
                default:
                    return otLast;
            }
        case 'T':
            switch (b) {
                case 'A':
                    return otTable;
                case 'D':
                case 'T':
                case 'Y':
                    return otObjType;
                case 'F':
                    return otTblFunc;
                case 'R':
                    return otTrigger;
                default:
                    return otLast;
            }
        case 'U':
            return b == ' ' ? otTable : otLast;
        case '^':
            return otSynonym;
        case '|':
            return otSynPublic;
        case 'V':
            return (b == '\n') ? otVar : (b == ' ' || b == 'I') ? otView : otLast;
        default:
            return otLast;
    }
}

struct TDTypeEntry {
    const char* prefix;
    int len;
    TObjType cls;
};
// Within a first letter, the first prefix that matches wins.
const TDTypeEntry kDTypes[] = {
    {"BINARY", 6, odtRaw},    {"BIGBIN", 6, odtRaw},      {"BIGINT", 6, odtNum},   {"BIT", 3, odtNum},
    {"BLOB", 4, odtRaw},      {"BFILE", 5, odtRaw},       {"BYTEA", 5, odtRaw},    {"CHAR", 4, odtStr},
    {"CLOB", 4, odtStr},      {"COUNTER", 7, odtNum},     {"CURRENCY", 8, odtNum}, {"DATE", 4, odtDate},
    {"DECIMAL", 7, odtNum},   {"DOUBLE", 6, odtNum},      {"FLOAT", 5, odtNum},    {"GRAPHIC", 7, odtStr},
    {"INTERVAL", 8, odtDate}, {"INT", 3, odtNum},         {"IMAGE", 5, odtRaw},    {"LONGBLOB", 8, odtRaw},
    {"LONGBIN", 7, odtRaw},   {"LONGVARBIN", 10, odtRaw}, {"LONGINT", 7, odtNum},  {"LONGLONG", 8, odtNum},
    {"LONG RAW", 8, odtRaw},  {"LONG", 4, odtStr},        {"MONEY", 5, odtNum},    {"MEDIUMIN", 8, odtNum},
    {"MEDIUMBL", 8, odtStr},  {"MEDIUMTE", 8, odtStr},    {"MEMO", 4, odtStr},     {"NVARCHAR", 8, odtStr},
    {"NCHAR", 5, odtStr},     {"NCLOB", 5, odtStr},       {"NTEXT", 5, odtStr},    {"NUM", 3, odtNum},
    {"OID", 3, odtNum},       {"OLE", 3, odtRaw},         {"REAL", 4, odtNum},     {"RAW", 3, odtRaw},
    {"ROW", 3, odtRaw},       {"SYSNAME", 7, odtStr},     {"SMALLINT", 8, odtNum}, {"SMALLMON", 8, odtNum},
    {"SMALLDAT", 8, odtDate}, {"SHORT", 5, odtNum},       {"SERIAL", 6, odtNum},   {"TEXT", 4, odtStr},
    {"TINYBLOB", 8, odtRaw},  {"TINYTEXT", 8, odtStr},    {"TINY", 4, odtNum},     {"TIMESTAM", 8, odtDate},
    {"TIME", 4, odtDate},     {"UNIQUEID", 8, odtStr},    {"UNSIGNED", 8, odtNum}, {"VARCHAR", 7, odtStr},
    {"VARBINARY", 9, odtRaw}, {"VARSTRING", 9, odtStr},   {"XML", 3, odtStr},      {"YEAR", 4, odtDate},
};

} // namespace

TObjType StrToOType(const std::wstring& code) {
    if (code.empty()) return otLast;
    char a = char(code[0]);
    char b = code.size() > 1 ? char(code[1]) : ' ';
    if (a == 'A' || a == 'K' || a == '^' || a == '|') return otLast;
    return CodeToOType(a, b);
}

TObjType StrToDType(const std::wstring& typeName) {
    std::wstring t = typeName;
    size_t p = t.find(L" - ");
    if (p != std::wstring::npos) t = t.substr(p + 3);
    if (t.empty()) return odtLast;
    wchar_t first = AsciiUpper(t[0]);
    for (const auto& e : kDTypes) {
        if (wchar_t(e.prefix[0]) != first) continue;
        if (int(t.size()) < e.len) continue;
        bool ok = true;
        for (int i = 0; i < e.len && ok; ++i) ok = AsciiUpper(t[size_t(i)]) == wchar_t(e.prefix[i]);
        if (ok) return e.cls;
    }
    return odtLast;
}

const wchar_t* TblObjCommentKind(TTblObjType t) {
    switch (t) {
        case totDefault:
        case totCheck:
        case totPrimaryKey:
        case totUniqueKey:
        case totForeignKey:
            return L"CONSTRAINT";
        case totTrigger:
            return L"TRIGGER";
        case totIndex:
            return L"INDEX";
        default:
            return L"";
    }
}

std::wstring TTableObjectData::ObjName() const {
    size_t p = name.find(L'(');
    if (p != std::wstring::npos && p >= 1) return name.substr(0, p >= 1 ? p - 1 : 0);
    return name;
}

TTblObjType TTableObjectData::OType() const {
    switch (typ.empty() ? L'\0' : typ[0]) {
        case L'C':
            return totCheck;
        case L'D':
            return totDefault;
        case L'F':
        case L'R':
            return totForeignKey;
        case L'I':
            return totIndex;
        case L'P':
            return totPrimaryKey;
        case L'S':
            return totStatistic;
        case L'T':
            return totTrigger;
        case L'U':
            return totUniqueKey;
        default:
            return totUnknown;
    }
}

// ---- objects ----

TObjType TCacheObject::OType() {
    if (typ) return TObjType(typ);
    if (!raw) return otNone;
    if (raw->typ[1] == 0 && raw->typ[0]) raw->typ[1] = ' ';
    if (raw->typ[0] == 'A' && raw->typ[1] == 'T') return DType();
    typ = CodeToOType(raw->typ[0], raw->typ[1]);
    return TObjType(typ);
}

TObjType TCacheObject::DType() {
    if ((typ == 0 || typ == otLast) && raw) typ = StrToDType(Str16(raw->col_type, 60));
    return TObjType(typ);
}

TObjType TCacheObject::SynType() {
    // A kind already known and not a synonym's is the answer: the list's runs ask this of every
    // object of a level, and the row (272 bytes away, in no order) need not be read for it.
    if (typ && typ != otSynonym && typ != otSynPublic) return TObjType(typ);
    if (raw && (raw->typ[0] == '^' || raw->typ[0] == '|')) {
        switch (raw->typ[1]) {
            case 'C':
                return otPackage;
            case 'F':
                return otFunc;
            case 'I':
                return otSequence;
            case 'K':
                return otObjType;
            case 'M':
                return otMView;
            case 'P':
                return otProc;
            case 'T':
                return otTable;
            case 'U':
                return otTblFunc;
            case 'V':
                return otView;
            default:
                break;
        }
    }
    return OType();
}

TQueryType TCacheObject::QType() {
    TObjType t = OType();
    return t <= otSnip ? ObjTypeInfo[t].childQuery : qtNone;
}

std::wstring TCacheObject::GetObjTypeName(TDbType dbType) {
    TObjType t = OType();
    if (t == otTblFunc) t = otFunc;
    if (t == otProc && (dbType == dbPostgre || dbType == dbRedshift || dbType == dbGreenplum)) t = otFunc;
    std::wstring r;
    if (dbType == dbTeradata && raw && raw->typ[0] == 'M' && raw->typ[1] == 'P')
        r = L"MACRO";
    else if (t == otExObject && raw)
        r = Str16(raw->obj_type, 32);
    else if (t <= otLast)
        r = ObjTypeInfo[t].name;
    return AsciiUpperStr(r);
}

std::wstring TCacheObject::server() const { return raw ? Str16(raw->server, 72) : L""; }
std::wstring TCacheObject::login() const { return raw ? Str16(raw->login, 64) : L""; }
std::wstring TCacheObject::database() const { return raw ? Str16(raw[1].database, 72) : L""; }
std::wstring TCacheObject::schema() const { return raw ? Str16(raw[1].schema, 64) : L""; }
std::wstring TCacheObject::join_reftbl() const { return raw ? Str16(raw->join_reftbl, 72) : L""; }
std::wstring TCacheObject::join_refsch() const { return raw ? Str16(raw->join_refsch, 64) : L""; }
std::wstring TCacheObject::join_refcol() const { return raw ? Str16(raw[1].join_refcol, 72) : L""; }
std::wstring TCacheObject::join_col() const { return raw ? Str16(raw[1].join_col, 64) : L""; }
std::wstring TCacheObject::join_typ() const { return raw ? Str16(raw[2].join_typ, 136) : L""; }
wchar_t TCacheObject::GetJoinDir() const { return raw ? wchar_t(raw[2].join_typ[0]) : 0; }
std::wstring TCacheObject::GetJoinId() const {
    std::wstring t = join_typ();
    if (t.empty()) return t;
    t.erase(0, 1);
    if (!t.empty()) t.erase(0, 1); // the second character, when there is one, is a separator
    return t;
}
std::wstring TCacheObject::GetComment() const { return exProps ? exProps->comment : std::wstring(); }

// ---- requests ----

std::wstring TAssistData::GetCtxDB() const { return ctxSrv ? ctxSrv->database() : L""; }
std::wstring TAssistData::GetCtxSchema() const { return ctxSrv ? ctxSrv->schema() : L""; }

std::wstring TAssistData::GetObjName() const {
    bool three = dbType == dbSqlServer || dbType == dbSybASE || dbType == dbSybASA;
    std::wstring r;
    for (int i = three ? 1 : 2; i <= 3; ++i) {
        if (!pobj[i]) continue;
        std::wstring n = pobj[i]->name();
        if (n.empty()) continue;
        if (!r.empty()) r += L'.';
        r += DelimName(n, dbType);
    }
    return r;
}

bool TAssistData::isExObject() const {
    for (int i = 1; i <= 3; ++i)
        if (pobj[i] && pobj[i]->OType() == otExObject) return true;
    return false;
}

PCacheObject TAssistData::ObjRef() const {
    for (int i = 4; i >= 1; --i)
        if (pobj[i]) return pobj[i];
    return nullptr;
}

void TAssistData::Clear(bool all) {
    if (all)
        *this = TAssistData();
    else
        for (auto& p : pobj) p = nullptr;
}

} // namespace qv
