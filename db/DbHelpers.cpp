// Statement helpers over TDBManager.
#include "db/DbHelpers.h"
#include "db/DbText.h"
#include "db/MySqlClient.h"
#include "db/OraClient.h"
#include "db/sql/ScriptSplit.h"
#include "db/sql/dbUtils.h"
#include "foundation/LogUnit.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <cwctype>

namespace qv {

bool FetchRest(TTableData& t, int maxCnt) {
    for (int left = maxCnt; maxCnt == 0 || left > 0;) {
        if (maxCnt > 0) t.fetchCnt = left;
        const int n = t.Fetch();
        if (n <= 0) break;
        left -= n;
    }
    return !t.fetchFailed;
}

std::unique_ptr<TTableData> OpenResultTable(TDBManager& dbm, bool next) {
    auto t = std::make_unique<TTableData>(&dbm);
    const int max = MaxResultSets(dbm.dbType);
    for (int i = next ? 1 : 0, tries = 0; tries < max; ++i) {
        TExecMsgArr scratch;
        if (dbm.DescribeCols(t->cols, 1, i, &scratch)) {
            t->InitTypes();
            return t;
        }
        bool last = dbm.dcType != dcOdbc || scratch.empty();
        // A result of messages only (ODBC) is read past without using up the limit.
        if (!(dbm.dcType == dcOdbc && !scratch.empty() && i > (next ? 1 : 0))) ++tries;
        if (dbm.lastError.empty()) {
            for (auto& m : scratch)
                if (m.errType == 0) {
                    if (dbm.lastError.empty())
                        dbm.lastErrorShort = m.errMsg;
                    else
                        dbm.lastError += L"\r\n";
                    dbm.lastError += m.errMsg;
                }
        }
        t->cols.clear();
        if (last) break;
    }
    return nullptr;
}

std::unique_ptr<TTableData> FetchResultTable(TDBManager& dbm, bool next) {
    auto t = OpenResultTable(dbm, next);
    if (t) FetchRest(*t, 0);
    return t;
}

void GetResultsAsText(std::wstring& text, TDBManager& dbm, int style, bool* ok) {
    bool next = false;
    while (auto t = FetchResultTable(dbm, next)) {
        text += t->GetAsString(style == 1);
        next = true;
    }
    if (ok) *ok = dbm.lastError.empty();
}

std::wstring RemoveCR(const std::wstring& s) {
    std::wstring r;
    for (wchar_t c : s)
        if (c != L'\r') r += c;
    return r;
}

std::wstring ExecQueryText(TDBManager& dbm, const std::wstring& sql, bool* ok) {
    std::wstring q = dbm.dbType == dbOracle ? RemoveCR(sql) : sql;
    std::wstring text;
    TDbLock lock(dbm);
    dbm.lastError.clear();
    bool ran = dbm.Execute(q, ok != nullptr, false);
    if (ran) GetResultsAsText(text, dbm, 1, ok);
    if (ok) *ok = ran && dbm.lastError.empty();
    dbm.StmtClose(false);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}

bool ExecSql(TDBManager& dbm, const std::wstring& sql, bool quiet, PExecMsgArr errs, const TResultCallback& onResult) {
    std::wstring q = dbm.dbType == dbOracle ? RemoveCR(sql) : sql;
    dbm.lastError.clear();
    dbm.lastErrCode = dbm.lastErrPos = dbm.lastErrLine = 0;
    dbm.lastSqlState.clear();
    TDbLock lock(dbm);
    TNoLog silent(dbm);
    // The slot's own result counts: a cancelled or dropped error leaves lastError empty.
    bool ok = dbm.Execute(q, true, dbm.dbType == dbOracle);
    if (ok && dbm.lastError.empty()) {
        for (int i = 0; i < MaxResultSets(dbm.dbType); ++i) {
            auto t = std::make_unique<TTableData>(&dbm);
            size_t before = errs ? errs->size() : 0;
            if (dbm.DescribeCols(t->cols, 1, i, errs)) {
                t->InitTypes();
                if (!FetchRest(*t, 0)) ok = false;
                if (onResult) onResult(t);
            } else if (errs && errs->size() == before) {
                break;
            }
        }
        if (errs)
            for (auto& m : *errs)
                if (m.errType == 0) ok = false;
    }
    if (!dbm.lastError.empty()) ok = false;
    if (!ok && dbm.lastError.empty()) dbm.lastError = L"The statement failed.";
    if (!ok && !quiet) {
        std::wstring head = q.size() > 512 ? q.substr(0, 512) + L"..." : q;
        dbm.lastError = L"A database error occurred while executing the following code:\r\n" + head +
                        L"\r\n\r\nErrors:" + dbm.lastError;
    }
    dbm.StmtClose(false);
    return ok;
}

bool ExecCheckErrors(TDBManager& dbm, const std::wstring& sql) {
    TDbLock lock(dbm);
    dbm.lastError.clear();
    bool ok = dbm.Execute(sql, true, false);
    if (ok) ok = !dbm.CheckForErrors(nullptr);
    dbm.StmtClose(false);
    return ok && dbm.lastError.empty();
}

std::unique_ptr<TTableData> ExecQueryTable(TDBManager& dbm, const std::wstring& sql, int maxCnt) {
    TDbLock lock(dbm);
    dbm.lastError.clear();
    std::unique_ptr<TTableData> t;
    if (dbm.Execute(sql, true, dbm.dbType == dbOracle)) {
        TNoLog silent(dbm);
        t = OpenResultTable(dbm);
        if (t && !FetchRest(*t, maxCnt)) t.reset();
    }
    dbm.StmtClose(false);
    return t;
}

std::wstring TopRowsQuery(TDbType t, const std::wstring& table) {
    switch (t) {
        case dbOracle:
            return L"SELECT * FROM " + table + L" WHERE rownum <= 100";
        case dbSqlServer:
        case dbSybASE:
        case dbTeradata:
            return L"SELECT TOP 100 * FROM " + table;
        case dbSybASA:
            return L"SELECT TOP 100 * FROM " + table + L" ORDER BY 1";
        case dbDB2:
            return L"SELECT * FROM " + table + L" FETCH FIRST 100 ROWS ONLY";
        case dbMySql:
        case dbPostgre:
        case dbRedshift:
        case dbSqlite:
        case dbNetezza:
        case dbGreenplum:
            return L"SELECT * FROM " + table + L" LIMIT 100";
        default:
            return {};
    }
}

namespace {
// Text placed inside a string literal: each embedded single quotation mark doubled.
std::wstring InLiteral(const std::wstring& s) {
    std::wstring r;
    for (wchar_t c : s) {
        r += c;
        if (c == L'\'') r += c;
    }
    return r;
}
// A whole decimal number, else def.
int CellInt(const std::wstring& s, int def) {
    if (s.empty()) return def;
    wchar_t* end = nullptr;
    const long v = std::wcstol(s.c_str(), &end, 10);
    return end && *end == 0 && v >= INT32_MIN && v <= INT32_MAX ? int(v) : def;
}
} // namespace

std::wstring OraConstraintsQuery(const std::wstring& owner, const std::wstring& name) {
    return L"SELECT constraint_name,constraint_type, CASE WHEN constraint_type IN ('P','U') THEN 0 ELSE 1 END\n"
           L"FROM all_constraints\nWHERE owner = '" +
           InLiteral(owner) + L"' AND table_name = '" + InLiteral(name) + L"' ORDER BY 3";
}

std::wstring Db2ForeignKeysQuery(const std::wstring& schema, const std::wstring& name) {
    return L"SELECT CONSTNAME FROM SYSCAT.REFERENCES WHERE TABSCHEMA = '" + InLiteral(schema) + L"' AND TABNAME = '" +
           InLiteral(name) + L"'";
}

std::vector<std::wstring> OraConstraintStatements(const std::wstring& table, const std::wstring& owner,
                                                  const std::vector<TConstraintRow>& rows, bool enable) {
    std::vector<std::wstring> out;
    for (const TConstraintRow& r : rows) {
        if (r.type.empty()) continue;
        const std::wstring q = DelimName(r.name, dbOracle);
        switch (r.type[0]) {
            case L'C':
            case L'R':
                out.push_back(L"ALTER TABLE " + table + (enable ? L" ENABLE" : L" DISABLE") + L" CONSTRAINT " + q);
                break;
            case L'P':
            case L'U':
                if (!enable) {
                    out.push_back(L"ALTER TABLE " + table + L" DISABLE CONSTRAINT " + q + L" CASCADE");
                    break;
                }
                out.push_back(L"ALTER TABLE " + table + L" ENABLE CONSTRAINT " + q);
                // CASCADE disabled the foreign keys of other tables that reference the key: enable them again.
                out.push_back(
                    L"BEGIN \n\tFOR i in (SELECT owner, table_name, constraint_name FROM all_constraints\n\t\tWHERE "
                    L"r_owner = '" +
                    InLiteral(owner) + L"' AND r_constraint_name = '" + InLiteral(r.name) + L"')\n" + L"\tLOOP\n" +
                    L"\t\tEXECUTE IMMEDIATE 'ALTER TABLE \"' || i.owner || '\".\"' ||i.table_name||'\" ENABLE "
                    L"CONSTRAINT \"' || i.constraint_name || '\"';\n" +
                    L"\tEND LOOP;\n" + L"END;");
                break;
            default:
                break;
        }
    }
    return out;
}

bool EnableConstraints(TDBManager& dbm, const std::wstring& tableName, const std::wstring& objName, bool enable,
                       bool constraints, bool triggers, const TLogCallback& onLog) {
    const std::wstring onOff = enable ? L"ENABLE" : L"DISABLE";
    const std::wstring check = enable ? L"CHECK" : L"NOCHECK";
    bool result = true;
    auto report = [&](const std::wstring& text) {
        if (onLog) onLog(text, 2);
        Trace(L"EnsableConstraints: " + text);
    };
    auto run = [&](const std::wstring& sql) {
        if (!ExecSql(dbm, sql, false, nullptr, nullptr)) {
            result = false;
            report(dbm.lastError);
        }
    };
    const TDbType t = dbm.dbType;
    // Both names as the kind quotes them, whatever quoting they came with.
    const std::wstring table = DelimQualName(tableName, t, false);
    const std::wstring name = DelimQualName(objName, t, false);
    if (!name.empty()) {
        if (constraints) {
            if (t == dbOracle)
                run(L"ALTER TABLE " + table + L" " + onOff + L" CONSTRAINT " + name);
            else if (t == dbSqlServer)
                run(L"ALTER TABLE " + table + L" " + check + L" CONSTRAINT " + name);
            else if (t == dbDB2)
                run(L"ALTER TABLE " + table + L" ALTER FOREIGN KEY " + name + L" " + (enable ? L"" : L"NOT ") +
                    L"ENFORCED");
            else
                return false;
        } else if (triggers) {
            if (t == dbOracle)
                run(L"ALTER TRIGGER " + name + L" " + onOff);
            else if (t == dbSqlServer)
                run(onOff + L" TRIGGER " + name + L" ON " + table);
            else if (t == dbSybASE || t == dbSybASA || t == dbPostgre || t == dbGreenplum)
                run(L"ALTER TABLE " + table + L" " + onOff + L" TRIGGER " + name);
            else
                return false;
        }
        return result;
    }
    // The per-constraint kinds list the table's constraints first (Execute quietly; the caller
    // holds the lock the statements take).
    auto lookUp = [&](const std::wstring& sql, std::vector<TConstraintRow>& rows) {
        dbm.lastError.clear();
        std::unique_ptr<TTableData> tbl;
        if (dbm.Execute(sql, true, false)) tbl = FetchResultTable(dbm);
        dbm.StmtClose(false);
        if (!tbl || !dbm.lastError.empty()) {
            result = false;
            report(dbm.lastError);
            return;
        }
        const int cols = int(tbl->cols.size());
        for (int i = 0; i < tbl->RowsCnt(); ++i)
            rows.push_back({tbl->GetCell(0, i), cols > 1 ? tbl->GetCell(1, i) : std::wstring()});
    };
    auto ownerAndName = [&](std::wstring& owner, std::wstring& tname) {
        std::wstring rest = table;
        tname = CutLastName(rest);
        owner = CutLastName(rest);
    };
    if (triggers && t == dbOracle) run(L"ALTER TABLE " + table + L" " + onOff + L" ALL TRIGGERS");
    if (constraints) {
        if (t == dbSqlServer)
            run(L"ALTER TABLE " + table + L" " + check + L" CONSTRAINT ALL");
        else if (t == dbMySql)
            run(std::wstring(L"SET FOREIGN_KEY_CHECKS=") + (enable ? L"1" : L"0"));
        else if (t == dbOracle || t == dbDB2) {
            std::wstring owner, tname;
            ownerAndName(owner, tname);
            std::vector<TConstraintRow> rows;
            if (t == dbOracle) {
                lookUp(OraConstraintsQuery(owner, tname), rows);
                for (const std::wstring& sql : OraConstraintStatements(table, owner, rows, enable)) run(sql);
            } else {
                lookUp(Db2ForeignKeysQuery(owner, tname), rows);
                for (const TConstraintRow& r : rows)
                    run(L"ALTER TABLE " + table + L" ALTER FOREIGN KEY " + DelimName(r.name, dbDB2) + L" " +
                        (enable ? L"" : L"NOT ") + L"ENFORCED");
            }
        }
    }
    if (triggers) {
        if (t == dbSqlServer)
            run(onOff + L" TRIGGER ALL ON " + table);
        else if (t == dbSybASE)
            run(L"ALTER TABLE " + table + L" " + onOff + L" TRIGGER");
        else if (t == dbSybASA)
            run(std::wstring(L"SET TEMPORARY OPTION FIRE_TRIGGERS = ") + (enable ? L"ON" : L"OFF"));
        else if (t == dbPostgre || t == dbGreenplum)
            run(L"ALTER TABLE " + table + L" " + onOff + L" TRIGGER ALL");
    }
    return result;
}

bool OraCompiledObject(const std::wstring& stmt, std::wstring& type, std::wstring& owner, std::wstring& name) {
    type.clear();
    owner.clear();
    name.clear();
    static const wchar_t* const kinds[] = {L"dimension", L"function", L"java", L"library", L"package",
                                           L"procedure", L"trigger",  L"type", L"view"};
    // 1 waiting for CREATE/ALTER, 2 the object kind, 3 its name, 4 after the name.
    int state = 1;
    TToken tok;
    tok.Init(stmt.c_str(), dbOracle);
    for (;;) {
        const TTokenType tt = tok.Next();
        if (tt == ttEof) break;
        if (tt == ttSymbol && tok.IsEqv(L"(")) break;
        const bool word = tt == ttIdent || tt == ttDelimIdent;
        if (state == 4) {
            if (tt == ttSymbol && tok.IsEqv(L".")) {
                owner = name;
                name.clear();
                state = 3;
                continue;
            }
            if (word) break;
            continue;
        }
        if (!word) continue;
        if (state == 1) {
            if (tok.IsEqv(L"create", L"alter")) state = 2;
        } else if (state == 2) {
            for (const wchar_t* k : kinds)
                if (tt == ttIdent && tok.IsEqv(k)) {
                    type = AsciiUpperStr(k);
                    state = 3;
                    break;
                }
        } else if (tt == ttIdent && name.empty() && tok.IsEqv(L"body", L"class", L"source")) {
            type += L" " + AsciiUpperStr(tok.Text());
        } else {
            name = tok.Text();
            if (tt == ttIdent)
                for (wchar_t& c : name) c = IdentUpper(c);
            state = 4;
        }
    }
    if (name.empty()) {
        type.clear();
        owner.clear();
        return false;
    }
    return true;
}

std::wstring OraCompileErrorsQuery(const std::wstring& type, const std::wstring& owner, const std::wstring& name) {
    return L"SELECT LINE, POSITION, TEXT FROM ALL_ERRORS WHERE TYPE = '" + InLiteral(type) + L"' AND OWNER = " +
           (owner.empty() ? std::wstring(L"USER") : L"'" + InLiteral(owner) + L"'") + L" AND NAME = '" +
           InLiteral(name) + L"' ORDER BY \"SEQUENCE\"";
}

void GetOraCompileErrors(TDBManager& dbm, TExecMsgArr& errs) {
    std::wstring type, owner, name;
    if (!OraCompiledObject(dbm.stmt_txt, type, owner, name)) return;
    TDbLock lock(dbm);
    dbm.StmtClose(false);
    std::unique_ptr<TTableData> tbl;
    if (dbm.Execute(OraCompileErrorsQuery(type, owner, name), true, false)) tbl = FetchResultTable(dbm);
    if (tbl && tbl->cols.size() == 3) {
        for (int i = 0; i < tbl->RowsCnt(); ++i) {
            TExecMessage m;
            const std::wstring line = tbl->GetCell(0, i), pos = tbl->GetCell(1, i), text = tbl->GetCell(2, i);
            m.errLine = CellInt(line, 1) - 1;
            m.errPos = CellInt(pos, 0);
            if (!text.empty()) m.errMsg = text;
            m.errType = 0;
            errs.push_back(std::move(m));
        }
    }
    dbm.StmtClose(false);
}

std::wstring ObjTypeName(TObjType ot) {
    // The kinds' own names (the kinds table), a package's members named as such; kinds that are
    // no objects of a catalogue have none.
    switch (ot) {
        case otPackVar:
        case otPackConst:
        case otPackType:
        case otPackSubtype:
        case otPackRec:
            return std::wstring(L"package ") + ObjTypeInfo[ot].name;
        case otJoinTbl:
        case otJoinCol:
        case otJoinColM:
        case otPackEx:
        case otPackCur:
        case otExObject:
        case otKw:
            return L"?";
        default:
            return ot > otNone && ot <= otVar ? ObjTypeInfo[ot].name : L"?";
    }
}

unsigned long ScriptServerVersion(TDBManager& dbm) {
    return dbm.dbType == dbMySql && dbm.connected ? MySqlVersionOfText(dbm.ServerVsnText()) : 0;
}

bool ExecScript(TDBManager& dbm, const std::wstring& script, const std::wstring& batchDelim,
                const TResultCallback& onResult) {
    std::wstring errors;
    bool ok = true;
    for (const TScriptStmt& st : SplitSqlScript(script, dbm.dbType, batchDelim, unsigned(ScriptServerVersion(dbm)))) {
        dbm.lastError.clear();
        if (ExecSql(dbm, script.substr(st.begin, st.end - st.begin), true, nullptr, onResult)) continue;
        ok = false;
        if (dbm.lastError.empty()) continue;
        if (!errors.empty()) errors += L"\r\n";
        errors += dbm.lastError;
    }
    dbm.lastError = errors;
    return ok;
}

} // namespace qv
