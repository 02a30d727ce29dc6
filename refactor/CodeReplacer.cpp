// Header analysis and rewriting of object DDL.
#include "refactor/CodeReplacer.h"

#include <algorithm>

#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"

#include <cwctype>

namespace qv {

// One part of a MySQL account (user or host): quoted in backquotes, single or double quotes, or
// bare; CURRENT_USER with its optional brackets.
static const wchar_t* SkipAccountPart(const wchar_t* p) {
    if (*p == L'`' || *p == L'\'' || *p == L'"') {
        const wchar_t q = *p++;
        for (; *p; ++p) {
            if (*p != q) continue;
            if (p[1] == q) {
                ++p;
                continue;
            }
            return p + 1;
        }
        return p;
    }
    while (*p && (std::iswalnum(*p) || *p == L'_' || *p == L'$' || *p == L'.' || *p == L'%' || *p == L'-')) ++p;
    if (p[0] == L'(' && p[1] == L')') p += 2;
    return p;
}

// After DEFINER: "= user@host" (or CURRENT_USER); the account is no name of the object.
static const wchar_t* SkipDefiner(const wchar_t* p) {
    while (std::iswspace(*p)) ++p;
    if (*p != L'=') return p;
    ++p;
    while (std::iswspace(*p)) ++p;
    p = SkipAccountPart(p);
    if (*p == L'@') p = SkipAccountPart(p + 1);
    return p;
}

// The words MySQL and MariaDB write between CREATE and the object's kind.
static bool IsMySqlHeaderOption(std::wstring_view w) {
    for (const wchar_t* k :
         {L"algorithm", L"undefined", L"merge", L"temptable", L"sql", L"security", L"definer", L"invoker"})
        if (EqualText(std::wstring(w), k)) return true;
    return false;
}

void THeaderCodeAnalyzer::Excute(TDbType dbType, const std::wstring& ddl) {
    delim = GetDelimChar(dbType);
    createPos.makeAsNul();
    numQual = 0;
    int state = 0;
    const wchar_t* base = ddl.c_str();
    const wchar_t* p = base;
    TToken tok;
    for (;;) {
        const TTokenType tt = GetToken(p, tok, delim, false, false);
        if (tt == ttEof || tok.len == 0) break;
        if (tt != ttIdent && tt != ttDelimIdent) continue; // CREATE in a comment or string never counts
        const int at = int(tok.p - base), len = int(tok.len);
        const std::wstring_view w(tok.p, tok.len);
        if (state == 1 && tt == ttIdent && EqualText(std::wstring(w), L"or")) {
            state = 2;
        } else if (state == 2 && tt == ttIdent &&
                   (EqualText(std::wstring(w), L"replace") || EqualText(std::wstring(w), L"alter"))) {
            // CREATE OR ALTER is one header too: it must not become "ALTER OR ALTER".
            createPos.len = at + len - createPos.pos;
            state = 3;
        } else if (state == 0 && tt == ttIdent && EqualText(std::wstring(w), L"create")) {
            createPos = {at, 6};
            state = 1;
        } else if (state > 0 && numQual == 0 && dbType == dbMySql && tt == ttIdent && IsMySqlHeaderOption(w)) {
            if (EqualText(std::wstring(w), L"definer")) p = SkipDefiner(p);
        } else if (state > 0 && numQual < 4) {
            qualPos[numQual++] = {at, len};
            if (numQual == 4) break;
        }
    }
}

bool THeaderCodeAnalyzer::AllowToken(int checkPos) const {
    if (protectOff) return true;
    const TCodePoint& last = numQual > 0 ? qualPos[numQual - 1] : createPos;
    return checkPos > last._end() || checkPos < qualPos[0].pos;
}

void THeaderCodeAnalyzer::DisableProtectNames() {
    numQual = 1;
    qualPos[0] = {0, 0};
    protectOff = true; // a hit at the text's first character counts as well
}

void TTwiceHeaderCodeAnalyzer::Excute(TDbType dbType, const std::wstring& ddl) {
    THeaderCodeAnalyzer::Excute(dbType, ddl);
    const int cut = createPos.isNull() ? 0 : createPos._end();
    FAnalyzer.Excute(dbType, ddl.substr(size_t(std::min<int>(cut, int(ddl.size())))));
    if (!FAnalyzer.createPos.isNull()) FAnalyzer.createPos.pos += cut;
}

bool TTwiceHeaderCodeAnalyzer::AllowToken(int checkPos) const {
    return THeaderCodeAnalyzer::AllowToken(checkPos) && FAnalyzer.AllowToken(checkPos - createPos._end());
}

std::wstring MakeAlterCode(const std::wstring& ddl, TDbType dbType, bool twice) {
    std::wstring r = ddl;
    TTwiceHeaderCodeAnalyzer two;
    THeaderCodeAnalyzer one;
    THeaderCodeAnalyzer& a = twice ? static_cast<THeaderCodeAnalyzer&>(two) : one;
    a.Excute(dbType, r);
    if (a.createPos.isNull()) return r;
    const bool orReplace =
        dbType == dbOracle || dbType == dbDB2 || dbType == dbPostgre || dbType == dbRedshift || dbType == dbGreenplum;
    const std::wstring head = orReplace ? L"CREATE OR REPLACE" : L"ALTER";
    // The second header lies further right: replaced first, the first span's offsets stay valid.
    if (twice && !two.FAnalyzer.createPos.isNull())
        r.replace(size_t(two.FAnalyzer.createPos.pos), size_t(two.FAnalyzer.createPos.len), head);
    r.replace(size_t(a.createPos.pos), size_t(a.createPos.len), head);
    return r;
}

std::wstring MakeObjEditDDL(TAssistData& ad, const std::wstring& batchDelim, const std::wstring& ddl) {
    const TDbType db = ad.dbType;
    const TObjType t = OTypeOf(ad.pobj[3]);
    std::wstring r;
    // Kinds without ALTER or CREATE OR REPLACE for the object drop it and create it again;
    // SQLite has neither for views and triggers.
    if (db == dbMySql || db == dbSybASE || db == dbSqlite || t == otTable) {
        const wchar_t* kind = nullptr;
        switch (t) {
            case otTable:
                kind = L"TABLE";
                break;
            case otView:
                kind = L"VIEW";
                break;
            case otProc:
                kind = L"PROCEDURE";
                break;
            case otFunc:
                kind = L"FUNCTION";
                break;
            case otTrigger:
                kind = L"TRIGGER";
                break;
            default:
                return {};
        }
        const std::wstring schema = ad.pobj[2] ? DelimName(ad.pobj[2]->name(), db) : std::wstring();
        const std::wstring object = ad.pobj[3] ? DelimName(ad.pobj[3]->name(), db) : std::wstring();
        const std::wstring term = db == dbMySql || db == dbSqlite ? L";" : L"";
        r = L"DROP " + std::wstring(kind) + L" " + schema + L"." + object + term + L"\r\n" + batchDelim + L"\r\n\r\n" +
            ddl + term + L"\r\n" + batchDelim;
    } else {
        r = MakeAlterCode(ddl, db, db == dbOracle && (t == otObjType || t == otPackage));
    }
    if ((db == dbSqlServer || db == dbSybASE) && ad.pobj[1]) {
        std::wstring name = ad.pobj[1]->name();
        for (size_t p = 0; (p = name.find(L']', p)) != std::wstring::npos; p += 2) name.insert(p, 1, L']');
        r = L"USE [" + name + L"]\r\n" + batchDelim + L"\r\n\r\n" + r;
    }
    return r;
}

} // namespace qv
