/*
 * Finds a text or pattern in the code of database objects and writes replacements back. The scan
 * worker fetches an object's code, stores it in ddl, and records the matches and the CREATE
 * position as offsets into that same string. The replace worker relies on those three fields
 * agreeing: it builds the new statement from them and picks a way to run it by database kind and
 * object type. The pre-filter narrows the list of objects before a scan. Failures while fetching
 * are thrown, while the replace worker turns them into log lines and the object's error text.
 */
#include "aids/search/CodeSearch.h"

#include "assist/cache/AssistTemplates.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/Errors.h"

#include <cwctype>

namespace qv {

// Folds one character at a time, so the length stays the same and an offset found in the folded
// text is valid in the original.
static std::wstring UpperIdentText(std::wstring s) {
    for (wchar_t& c : s) c = IdentUpper(c);
    return s;
}

std::vector<TCodePoint> FindCodeMatches(const std::wstring& ddl, TDbType dbType, TObjType type,
                                        const std::wstring& text, TRegExpr* re, bool protectNames,
                                        TCodePoint& createPos) {
    // Oracle object types and packages can hold a specification and a body, each with its own
    // CREATE header, so they need the analyzer that handles two headers.
    std::vector<TCodePoint> found;
    std::unique_ptr<THeaderCodeAnalyzer> an;
    if (dbType == dbOracle && (type == otObjType || type == otPackage))
        an = std::make_unique<TTwiceHeaderCodeAnalyzer>();
    else
        an = std::make_unique<THeaderCodeAnalyzer>();
    an->Excute(dbType, ddl);
    an->SetupCreatePoint(createPos);
    // The second header has its own analyzer, so protection has to be switched off in both.
    if (!protectNames) {
        an->DisableProtectNames();
        if (auto* twice = dynamic_cast<TTwiceHeaderCodeAnalyzer*>(an.get())) twice->SubAnalyzer().DisableProtectNames();
    }
    // Offsets are 0-based throughout; with the protection off every position counts.
    auto allowed = [&](int pos) { return !protectNames || an->AllowToken(pos); };
    if (re) {
        const int n = re->Execute(ddl);
        for (int i = 0; i < n; ++i) {
            int pos = 0, len = 0;
            re->GetMatch(i, pos, len);
            if (allowed(pos)) found.push_back({pos, len});
        }
        return found;
    }
    const int n = int(text.size());
    // An empty text must stop here: the loop below moves on by n and would not advance with n at
    // 0.
    if (n == 0) return found;
    // PosText counts from 1 and the stored offsets from 0. Searching "aa" in "aaaa" finds position
    // 1, resumes at 3 and finds 3, giving offsets 0 and 2, so matches don't overlap.
    for (int p = PosText(ddl, text, 1); p > 0; p = PosText(ddl, text, p + n))
        if (allowed(p - 1)) found.push_back({p - 1, n});
    return found;
}

// Both sides of the pre-filter comparison build their keys here, which makes the match independent
// of how the template's query spells the case.
std::wstring PreFilterKey(const std::wstring& schema, const std::wstring& name) {
    return UpperIdentText(schema) + L"\t" + UpperIdentText(name);
}

bool RunCodePreFilter(TAssistManager& am, const std::wstring& templ, const std::wstring& text,
                      std::set<std::wstring>& rows, std::wstring& err) {
    rows.clear();
    std::wstring res;
    // The search text reaches the query only as a bound parameter.
    auto macro = [&](int id, std::wstring& value) {
        if (id == kFirstBindableMacro + 3) value = text; // $REFACTORING_OLD_NAME$
    };
    if (!ExecuteTemplate(am, templ, &res, macro)) {
        err = am.dbm && !am.dbm->lastError.empty() ? am.dbm->lastError : std::wstring(L"The pre-filter query failed.");
        return false;
    }
    size_t start = 0;
    // Each result line is read as schema, tab, name. Anything after a second tab is dropped, a
    // trailing carriage return is removed and both parts are trimmed; a line without a tab adds
    // nothing.
    while (start < res.size()) {
        size_t end = res.find(L'\n', start);
        if (end == std::wstring::npos) end = res.size();
        std::wstring line = res.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        const size_t tab = line.find(L'\t');
        if (tab != std::wstring::npos) {
            std::wstring name = line.substr(tab + 1);
            const size_t tab2 = name.find(L'\t');
            if (tab2 != std::wstring::npos) name.resize(tab2);
            rows.insert(PreFilterKey(TrimStr(line.substr(0, tab)), TrimStr(name)));
        }
        start = end + 1;
    }
    return true;
}

std::vector<TCodeScanObject*> ApplyPreFilter(TAssistManager& am, const std::wstring& templ, const std::wstring& text,
                                             const std::vector<TCodeScanObject*>& objs, std::wstring* report) {
    std::set<std::wstring> rows;
    std::wstring err;
    // A failed query and an empty result differ: failure returns all the objects with a report,
    // while success with no rows returns none of them.
    if (!RunCodePreFilter(am, templ, text, rows, err)) {
        if (report) *report = L"The \"(code search)\" query failed; every object is searched: " + err;
        return objs;
    }
    std::vector<TCodeScanObject*> kept;
    for (TCodeScanObject* o : objs)
        if (rows.count(PreFilterKey(o->schema, o->name))) kept.push_back(o);
    return kept;
}

static std::wstring CellStr(TTableData& t, int c, int r) { return t.GetCellValue(c, r, true).ToText(); }

// Loads a whole schema at once and caches it, so a scan of many objects in it costs one query. The
// returned pointer stays valid while other schemas are added, because map insertion does not move
// existing entries.
const std::map<std::wstring, std::wstring>* TCodeScanThread::SchemaCode(TCodeScanObject& obj) {
    // The connection is part of the key, since two servers can have databases and schemas of the
    // same name.
    const std::wstring key = obj.connCaption + L"\t" + obj.database + L"\t" + obj.schema;
    auto it = FCode.find(key);
    if (it != FCode.end()) return &it->second;
    TDBManager& dbm = ConnFor(obj);
    const std::wstring sch = QuotedSqlStr(obj.schema, dbm.dbType);
    // The prokind condition keeps aggregates out: pg_get_functiondef raises an error for them,
    // which would fail the query for the whole schema. pg_get_viewdef returns only the SELECT, so
    // the CREATE header is put in front of it here.
    const std::wstring sql =
        L"SELECT p.proname, pg_get_functiondef(p.oid) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        L"WHERE n.nspname = " +
        sch +
        L" AND p.prokind IN ('f', 'p') "
        L"UNION ALL SELECT c.relname, 'CREATE OR REPLACE VIEW ' || quote_ident(n.nspname) || '.' || "
        L"quote_ident(c.relname) || E' AS\\n' || pg_get_viewdef(c.oid) FROM pg_class c JOIN pg_namespace n ON "
        L"n.oid = c.relnamespace WHERE n.nspname = " +
        sch + L" AND c.relkind = 'v'";
    std::unique_ptr<TTableData> t;
    {
        TDbLock lock(dbm);
        TNoLog quiet(dbm);
        t = ExecQueryTable(dbm, sql, 0);
    }
    // The entry is made before the result is checked, so a failed query leaves an empty map in the
    // cache and is not repeated for every object of the schema.
    auto& code = FCode[key];
    if (!t) return &code; // each object then asks for its own code
    std::set<std::wstring> twice;
    for (int r = 0; r < t->RowsCnt(); ++r) {
        std::wstring name = CellStr(*t, 0, r);
        // The names are erased only after the loop. Erasing at the second row would let a third
        // overload back in as if it were unique.
        if (!code.emplace(name, CellStr(*t, 1, r)).second) twice.insert(name);
    }
    // Overloads share a name: each one's code comes from the catalogue by itself.
    for (const auto& n : twice) code.erase(n);
    return &code;
}

// Tries the cheapest source first: the schema cache on the PostgreSQL family, SHOW CREATE for
// MySQL routines and triggers, then the assist catalogue for everything else. A name missing from
// the cache falls through to the catalogue. Throws when the object or its code can't be obtained.
std::wstring TCodeScanThread::FetchCode(TCodeScanObject& obj) {
    if (obj.am->dbm->isPG() && (obj.type == otFunc || obj.type == otProc || obj.type == otTblFunc ||
                                obj.type == otView || obj.type == otTrigger)) {
        const auto* code = SchemaCode(obj);
        auto it = code->find(obj.name);
        if (it != code->end()) return it->second;
    }
    if (obj.dbType == dbMySql && (obj.type == otFunc || obj.type == otProc || obj.type == otTrigger)) {
        // The catalogue's own statement gives a routine's whole code.
        TDBManager& dbm = ConnFor(obj);
        const std::wstring kind = obj.type == otFunc ? L"FUNCTION" : obj.type == otProc ? L"PROCEDURE" : L"TRIGGER";
        // On MySQL the schema and the database are the same thing, so the database name qualifies
        // the routine when the schema is empty or the "noSchema" placeholder.
        const std::wstring owner =
            !obj.schema.empty() && !EqualIdentText(obj.schema, L"noSchema") ? obj.schema : obj.database;
        std::unique_ptr<TTableData> t;
        {
            TDbLock lock(dbm);
            TNoLog quiet(dbm);
            t = ExecQueryTable(
                dbm,
                L"SHOW CREATE " + kind + L" " + DelimName(owner, dbm.dbType) + L"." + DelimName(obj.name, dbm.dbType),
                1);
        }
        // SHOW CREATE for these kinds returns the name, the SQL mode and then the statement, so a
        // usable result has at least three columns and the code is in column 2, counted from 0.
        if (!t || t->RowsCnt() < 1 || t->ColsCnt() < 3)
            throw std::runtime_error(
                EncodeUtf8(dbm.lastError.empty() ? L"Cannot find source code for " + obj.objName() : dbm.lastError));
        return CellStr(*t, 2, 0);
    }
    TAssistManager& am = *obj.am;
    TAssistData ad;
    if (!am.InitAssistData(ad)) throw std::runtime_error("The connection's catalogue cannot be read.");
    std::wstring path;
    // Placeholder parts are left out of the path: database "noDB", schema "hr" and name "emp" give
    // a path of two parts, not three.
    if (!obj.database.empty() && !EqualIdentText(obj.database, L"noDB"))
        path = DelimName(obj.database, obj.dbType) + L".";
    if (!obj.schema.empty() && !EqualIdentText(obj.schema, L"noSchema"))
        path += DelimName(obj.schema, obj.dbType) + L".";
    path += DelimName(obj.name, obj.dbType);
    // The type bit limits the lookup to the object's own kind, so another kind with the same name
    // is not taken for it.
    if (!am.FindObject(path, ad, ObjBit(obj.type), 2) || !ad.pobj[3])
        throw std::runtime_error(EncodeUtf8(L"Object " + obj.objName() + L" not found."));
    std::wstring err;
    std::wstring ddl = am.GetObjectDDL(ad, &err, false, false, 0);
    // An error counts only when no code came back; code that arrives together with a message is
    // still searched.
    if (ddl.empty() && !err.empty()) throw std::runtime_error(EncodeUtf8(err));
    return ddl;
}

int TCodeScanThread::ProcessObject(TScanObject& o) {
    auto& obj = static_cast<TCodeScanObject&>(o);
    // Cleared before the fetch, which may throw, so offsets from an earlier run are never left
    // beside code they don't belong to.
    obj.foundPos.clear();
    obj.ddl = FetchCode(obj);
    if (obj.ddl.empty()) return 0;
    obj.foundPos =
        FindCodeMatches(obj.ddl, obj.dbType, obj.type, FSearchTxt, FRegExpr.get(), ProtectNames, obj.createPos);
    return int(obj.foundPos.size());
}

// ---- Replace ----

bool ReplaceRecreates(TDbType dbType, TObjType type) {
    if (dbType == dbSybASE) return true;
    if (dbType == dbSqlite) return true;
    return dbType == dbMySql && (type == otProc || type == otFunc || type == otTblFunc || type == otTrigger);
}

// Works on a copy, so obj.ddl keeps the fetched code, which Recreate needs to restore the object.
std::wstring BuildNewCode(const TCodeScanObject& obj, const std::wstring& newCode) {
    if (obj.createPos.pos < 0) return {};
    std::wstring text = obj.ddl;
    int start = obj.createPos.pos, length = obj.createPos.len;
    // Going from the last match to the first keeps the earlier offsets valid while the text
    // changes length. This needs foundPos in ascending order, as FindCodeMatches leaves it.
    for (size_t k = obj.foundPos.size(); k-- > 0;) {
        const TCodePoint& f = obj.foundPos[k];
        if (f.pos < 0 || size_t(f.pos + f.len) > text.size()) continue;
        text.replace(size_t(f.pos), size_t(f.len), newCode);
        // A match before the header moves the CREATE. With CREATE at 20, replacing 3 characters at
        // offset 5 by 5 gives a start of 22.
        if (f.pos < obj.createPos.pos) start += int(newCode.size()) - f.len;
    }
    const TDbType t = obj.dbType;
    std::wstring kw;
    if (t == dbOracle || IsPgFamily(t))
        kw = L"CREATE OR REPLACE";
    else if (ReplaceRecreates(t, obj.type))
        kw = L"CREATE";
    else
        kw = L"ALTER";
    // The replaced span covers the whole header keyword, including an existing OR REPLACE, so the
    // new keyword does not double it.
    text.replace(size_t(start), size_t(length), kw);
    return text;
}

// An empty result means there is no drop step, and Recreate then runs the new code as a single
// statement.
std::wstring RecreateDropStatement(const TScanObject& obj) {
    std::wstring kind;
    switch (obj.type) {
        case otView:
            kind = L"VIEW";
            break;
        case otProc:
            kind = L"PROCEDURE";
            break;
        case otFunc:
        case otTblFunc:
            kind = L"FUNCTION";
            break;
        case otTrigger:
            kind = L"TRIGGER";
            break;
        default:
            return {};
    }
    // MySQL views are changed by ALTER, in line with ReplaceRecreates.
    if (obj.dbType == dbMySql && kind == L"VIEW") return {};
    std::wstring name = DelimName(obj.name, obj.dbType);
    if (!obj.schema.empty() && !EqualIdentText(obj.schema, L"noSchema")) {
        // Sybase ASE: the owner's object, never another owner's of the same name.
        const TDbType q = obj.dbType == dbSybASE ? dbSqlServer : obj.dbType;
        name = DelimName(obj.schema, q) + L"." + (obj.dbType == dbSybASE ? DelimName(obj.name, q) : name);
    }
    return L"DROP " + kind + L" " + name;
}

// For "... END;", a new line, "ALTER TRIGGER t ENABLE;" and a line with "/", the body is
// everything up to the ALTER line and trailing is "ALTER TRIGGER t ENABLE". On every early return
// the body stays the whole code and trailing stays empty.
void SplitTriggerCode(const std::wstring& code, std::wstring& body, std::wstring& trailing) {
    body = code;
    trailing.clear();
    // The catalogue's statement stands on a line of its own after the body.
    const std::wstring up = UpperIdentText(code);
    // The last occurrence is taken, since the body may mention the same words earlier.
    size_t p = up.rfind(L"ALTER TRIGGER");
    if (p == std::wstring::npos || p == 0) return;
    size_t lineStart = up.find_last_of(L"\n", p - 1);
    lineStart = lineStart == std::wstring::npos ? 0 : lineStart + 1;
    // Only white space may precede the statement on its line; a mention inside a comment or a
    // string with text before it stays in the body.
    for (size_t i = lineStart; i < p; ++i)
        if (!std::iswspace(up[i])) return;
    std::wstring tail = code.substr(p);
    while (!tail.empty() && (std::iswspace(tail.back()) || tail.back() == L';' || tail.back() == L'/')) tail.pop_back();
    const std::wstring tailUp = UpperIdentText(tail);
    if (tailUp.find(L'\n') != std::wstring::npos) return; // more than the one statement: part of the body
    const bool en = tailUp.size() >= 6 && tailUp.compare(tailUp.size() - 6, 6, L"ENABLE") == 0;
    const bool dis = tailUp.size() >= 7 && tailUp.compare(tailUp.size() - 7, 7, L"DISABLE") == 0;
    // Other forms of ALTER TRIGGER, such as COMPILE, are not split off.
    if (!en && !dis) return;
    body = code.substr(0, lineStart);
    trailing = tail;
}

bool TCodeReplaceThread::Exec(TDBManager& dbm, const std::wstring& sql, TScanObject&) {
    TDbLock lock(dbm);
    // Cleared under the lock before the statement runs, so the callers don't report an older
    // statement's message.
    dbm.lastError.clear();
    return ExecSql(dbm, sql, true, nullptr, nullptr);
}

bool TCodeReplaceThread::Recreate(TDBManager& dbm, TCodeScanObject& obj, const std::wstring& text) {
    const std::wstring n = obj.objName();
    const std::wstring drop = RecreateDropStatement(obj);
    if (drop.empty()) return Exec(dbm, text, obj);
    // The old code is at hand (obj.ddl) before anything is dropped.
    SendLog(&obj, L"Prepare drop request (" + n + L")...", 0);
    if (!Exec(dbm, drop, obj)) {
        SendLog(&obj, L"Droping " + n + L" failed", 2);
        if (!dbm.lastError.empty()) SendLog(&obj, dbm.lastError, 2);
        SendLog(&obj, L"The object was not changed.", 2);
        return false;
    }
    SendLog(&obj, L"Droping  " + n + L" completed", 0);
    SendLog(&obj, L"Prepare create request (" + n + L")...", 0);
    if (Exec(dbm, text, obj)) {
        SendLog(&obj, L"Creating  " + n + L" completed", 0);
        return true;
    }
    // Saved now because the restoring Exec below clears lastError.
    const std::wstring createErr = dbm.lastError;
    SendLog(&obj, L"Creating  " + n + L" failed", 2);
    if (!createErr.empty()) SendLog(&obj, createErr, 2);
    if (Exec(dbm, obj.ddl, obj))
        SendLog(&obj, L"The old code of " + n + L" was restored.", 0);
    else
        SendLog(&obj, L"Restoring the old code of " + n + L" failed; the object is dropped: " + dbm.lastError, 2);
    // The create's error is the one ProcessObject reports, whether or not the restore worked. The
    // result is false in both cases, since the requested change was not made.
    dbm.lastError = createErr;
    return false;
}

// Oracle takes the specification and the body as two separate statements. The split point is found
// by analyzing the rewritten text, because replacements may have shifted the offsets known for
// obj.ddl.
bool TCodeReplaceThread::SpecAndBody(TDBManager& dbm, TCodeScanObject& obj, const std::wstring& text) {
    TTwiceHeaderCodeAnalyzer an;
    an.Excute(obj.dbType, text);
    const TCodePoint second = an.SubAnalyzer().createPos;
    // Without a second header there is nothing to split and the text runs as one statement.
    if (second.pos <= 0) return Exec(dbm, text, obj);
    const std::wstring n = obj.objName();
    SendLog(&obj, L"Prepare header ddl (" + n + L")...", 0);
    // The body is not sent when the specification fails.
    if (!Exec(dbm, text.substr(0, size_t(second.pos)), obj)) return false;
    SendLog(&obj, L"Prepare body ddl (" + n + L")...", 0);
    return Exec(dbm, text.substr(size_t(second.pos)), obj);
}

bool TCodeReplaceThread::OracleTrigger(TDBManager& dbm, TCodeScanObject& obj, const std::wstring& text) {
    std::wstring body, trailing;
    SplitTriggerCode(text, body, trailing);
    const std::wstring n = obj.objName();
    SendLog(&obj, L"Prepare body ddl (" + n + L")...", 0);
    if (!Exec(dbm, body, obj)) {
        SendLog(&obj, L"Update of the trigger body " + n + L" failed", 2);
        if (!dbm.lastError.empty()) SendLog(&obj, dbm.lastError, 2);
        return false;
    }
    SendLog(&obj, L"Update of the trigger body " + n + L" completed", 0);
    if (trailing.empty()) return true;
    // The trigger keeps the state its code gave it.
    SendLog(&obj, L"Prepare alter (" + n + L")...", 0);
    // By now the new body is already stored, so a failure here concerns only the enabled or
    // disabled state. ProcessObject logs the database's message.
    if (!Exec(dbm, trailing, obj)) {
        SendLog(&obj, trailing + L" failed", 2);
        return false;
    }
    SendLog(&obj, trailing + L" completed", 0);
    return true;
}

// Returns 1 for a changed object and 0 for a failed one. Every failure, thrown or returned, ends
// up in dbm.lastError, so the reporting at the end is the same for all of them.
int TCodeReplaceThread::ProcessObject(TScanObject& o) {
    auto& obj = static_cast<TCodeScanObject&>(o);
    const std::wstring n = obj.objName();
    SendLog(&obj, L"Begin update " + n, 1);
    TDBManager& dbm = ConnFor(obj);
    bool ok = false;
    std::wstring text = BuildNewCode(obj, NewCode);
    if (text.empty()) {
        dbm.lastError = L"The object's code has no CREATE header.";
    } else {
        try {
            // T-SQL does not accept a database name in the ALTER of a procedure, function, view or
            // trigger, so the connection has to be switched to the object's database first.
            if (dbm.isTSql() && !obj.database.empty()) {
                TDbLock lock(dbm);
                if (!ExecSql(dbm, L"USE " + DelimName(obj.database, obj.dbType), true, nullptr, nullptr))
                    throw std::runtime_error(EncodeUtf8(dbm.lastError));
            }
            if (obj.dbType == dbOracle && (obj.type == otObjType || obj.type == otPackage))
                ok = SpecAndBody(dbm, obj, text);
            else if (obj.dbType == dbOracle && obj.type == otTrigger)
                ok = OracleTrigger(dbm, obj, text);
            else if (ReplaceRecreates(obj.dbType, obj.type))
                ok = Recreate(dbm, obj, text);
            else
                ok = Exec(dbm, text, obj);
        } catch (const std::exception& e) {
            // Keeps one object's exception from skipping the failure log and the stop flag below.
            dbm.lastError = ExceptionText(e);
        }
    }
    if (ok) {
        // The occurrences now stand for the new text.
        for (auto& f : obj.foundPos) f.len = int(NewCode.size());
        SendLog(&obj, L"Update of " + n + L" completed successfully", 4);
        return 1;
    }
    SendLog(&obj, L"Update of " + n + L" failed", 2);
    if (!dbm.lastError.empty()) SendLog(&obj, dbm.lastError, 2);
    obj.error = dbm.lastError.empty() ? std::wstring(L"Update failed.") : dbm.lastError;
    // This is the flag the base class was also given, so setting it asks the scan itself to stop,
    // not just this object.
    if (FStopOnError && FBreak) FBreak->store(true);
    return 0;
}

} // namespace qv
