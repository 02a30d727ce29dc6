// Templates run with macro values bound as statement parameters, the macro provider of a
// template run, and the command line of the standalone editor that edits an object's code.
#include "assist/cache/AssistTemplates.h"

#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "foundation/prefs/ConnectPref.h"
#include "db/sql/ScriptSplit.h"
#include "db/sql/SqlScan.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <map>

namespace qv {

// Turns a refactoring template into statements that run on the session, and supplies the values it
// refers to. ExecuteTemplate splits the script, has RewriteTemplateBinds replace the macro
// references with the client's markers, then asks the getMacro callback for the values and binds
// them by position. GetMacro can serve as that callback, reading names from the objects resolved
// in the request. The order of this table matters: index plus kFirstBindableMacro is the id that
// GetMacro switches on, so an entry moved here would deliver another macro's value.
const wchar_t* const BindableMacros[8] = {
    L"$REFACTORING_DATABASE$", L"$REFACTORING_SCHEMA$", L"$REFACTORING_OBJECT$",    L"$REFACTORING_OLD_NAME$",
    L"$REFACTORING_NEW_NAME$", L"$REFACTORING_PROTO$",  L"$REFACTORING_OBJECT_ID$", L"$REFACTORING_OBJECT_TYPE$",
};

namespace {

// The zero character counts as an end too, so a name followed by a terminator is still a whole
// name.
bool IsSep(wchar_t c) { return c == 0 || SqlIsSepSql(c); }

} // namespace

std::vector<TTemplateBind> RewriteTemplateBinds(std::wstring& stmt, TDcType dcType, TDbType dbType) {
    std::vector<TTemplateBind> refs;
    const size_t n = stmt.size();
    const unsigned flags = SqlDialectFlags(dbType);
    for (size_t i = 0; i < n; ++i) {
        // Comments, literals and quoted names are no references: the scanner core finds their end.
        const wchar_t* const b = stmt.c_str();
        const wchar_t* after = nullptr;
        if (SqlSpanAt(b + i, b + n, i > 0 ? stmt[i - 1] : 0, flags, &after) != ssNone) {
            // One short of the span's end, because the loop's own increment takes the last step.
            i = size_t(after - b) - 1;
            continue;
        }
        const wchar_t c = stmt[i];
        if (c != L':') continue;
        if (i + 1 < n && stmt[i + 1] == L':') {
            ++i; // a cast
            continue;
        }
        for (int m = 0; m < 8; ++m) {
            std::wstring_view name(BindableMacros[m]);
            // Drops both dollar signs: $REFACTORING_SCHEMA$ is looked for as REFACTORING_SCHEMA
            // after the colon.
            name = name.substr(1, name.size() - 2);
            if (i + 1 + name.size() > n) continue;
            if (!EqualAsciiText(std::wstring_view(stmt).substr(i + 1, name.size()), name)) continue;
            const size_t end = i + 1 + name.size();
            // The name must end here. :REFACTORING_OBJECT_ID also begins with the shorter
            // REFACTORING_OBJECT, which comes earlier in the table; the test rejects that one and
            // the search goes on to index 6.
            if (end < n && !IsSep(stmt[end])) continue;
            TTemplateBind b;
            b.macroId = kFirstBindableMacro + m;
            b.pos = i;
            b.len = end - i;
            // Counts references, not distinct macros: the second one becomes $2, @b1 or :b1 even
            // if it repeats the first macro.
            const size_t number = refs.size() + 1;
            std::wstring repl;
            if (dcType == dcOci)
                repl = stmt.substr(i, b.len);
            else if (dcType == dcPgLib)
                repl = L"$" + std::to_wstring(number);
            else if (dcType == dcAdoNet)
                repl = (dbType == dbOracle ? L":b" : L"@b") + std::to_wstring(number - 1);
            else
                repl = L"?";
            if (repl.size() <= b.len) {
                // Padding keeps the statement's length, so n, the scan index and the positions
                // already recorded stay valid.
                repl.resize(b.len, L' ');
                stmt.replace(i, b.len, repl);
            }
            refs.push_back(b);
            i = end - 1;
            break;
        }
    }
    return refs;
}

// Returns false without a session, for an empty script or on a failure; statements that ran before
// the failure are not rolled back here.
bool ExecuteTemplate(TAssistManager& am, const std::wstring& sql, std::wstring* pRes, const TGetCustomMacro& getMacro,
                     bool rowLines) {
    TDBManager* dbm = am.dbm.get();
    if (!dbm) return false;
    const std::wstring delim = am.pref ? am.pref->batchDelim : L"";
    const auto stmts =
        SplitSqlScript(sql, dbm->dbType, delim.empty() ? L";" : delim, unsigned(ScriptServerVersion(*dbm)));
    if (stmts.empty()) return false;
    bool ok = false;
    for (size_t s = 0; s < stmts.size(); ++s) {
        std::wstring text = sql.substr(stmts[s].begin, stmts[s].end - stmts[s].begin);
        const auto refs = RewriteTemplateBinds(text, dbm->dcType, dbm->dbType);
        // Held until the end of this round, so preparing, binding, executing and reading the
        // result happen under one lock.
        TDbLock lock(*dbm);
        dbm->lastError.clear();
        if (!refs.empty()) {
            if (!dbm->Prepare(text, true)) return false;
            // Filled completely before binding starts; the bound pointers refer to strings in this
            // map and must live until execution.
            std::map<int, std::u16string> values;
            for (const auto& r : refs)
                if (!values.count(r.macroId)) {
                    std::wstring v;
                    if (getMacro) getMacro(r.macroId, v);
                    std::u16string u;
                    for (wchar_t ch : v) u += char16_t(ch);
                    values[r.macroId] = u;
                }
            // Sized in advance, so the records do not move while their addresses are handed to
            // Bind.
            std::vector<TOdbcBindRec> recs(refs.size());
            for (size_t i = 0; i < refs.size(); ++i) {
                std::u16string& v = values[refs[i].macroId];
                TOdbcBindRec& rec = recs[i];
                rec.ParNumber = uint16_t(i + 1);
                rec.ValueType = SQL_C_WCHAR_;
                rec.ParType = -9;
                // Counted in characters and at least 1 even for an empty value, while BufLen is in
                // bytes: "dbo" gives 3 and 6.
                rec.ColSize = uint32_t(std::max<size_t>(v.size(), 1));
                rec.ParValue = const_cast<char16_t*>(v.c_str());
                rec.BufLen = intptr_t(v.size() * 2);
                if (!dbm->Bind(&rec)) {
                    dbm->StmtClose(false);
                    return false;
                }
            }
            TNoLog quiet(*dbm);
            if (dbm->dcType == dcAdoNet) {
                (void)dbm->Execute(L"--prepared--", true, false); // the host's command reports its own errors
                ok = true;
            } else {
                ok = dbm->Execute();
            }
        } else {
            TNoLog quiet(*dbm);
            ok = dbm->Execute(text, true, false);
        }
        if (ok && pRes) {
            bool got = false;
            GetResultsAsText(*pRes, *dbm, rowLines ? 1 : 0, &got);
        }
        // With pRes the statement is closed each time. Without it, the last successful statement
        // stays open after the return.
        if (pRes || (ok && s + 1 < stmts.size())) dbm->StmtClose(false);
        if (!ok) return false;
    }
    return ok;
}

void TTemplateHelper::GetMacro(int macroId, std::wstring& text) {
    // Level 1 is the database, 2 the schema, 3 the object; an unresolved level gives an empty
    // string.
    auto level = [&](int l) { return ad && ad->pobj[l] ? ad->pobj[l]->name() : std::wstring(); };
    switch (macroId) {
        // The one id where text is input: the expanded body is kept and text stays as it was.
        case 0:
            sql = text;
            break;
        case 41:
            text = level(1);
            break;
        case 42:
            text = level(2);
            break;
        case 43:
        case 44:
        // The object, its old name and its new name all start as the current name.
        case 45:
            text = level(3);
            break;
        case 46:
            text = pgFunctionArgs;
            break;
        case 47:
            text = ad && ad->pobj[3] && ad->pobj[3]->raw ? std::to_wstring(ad->pobj[3]->raw->objId) : L"";
            break;
        case 48:
            text = ad && ad->pobj[3] ? ObjectTypeKeyword(*ad->pobj[3], ad->dbType, serverVsn) : L"";
            break;
        default:
            break;
    }
}

std::wstring ObjectTypeKeyword(TCacheObject& obj, TDbType dbType, uint32_t serverVsn) {
    // PostgreSQL 11 brought real procedures: they are dropped and altered as PROCEDURE.
    if (obj.OType() == otProc && (dbType == dbPostgre || dbType == dbGreenplum) && (serverVsn >> 16) >= 11)
        return L"PROCEDURE";
    return obj.GetObjTypeName(dbType);
}

std::wstring StandaloneEditorParams(const TAssistManager& am, const std::wstring& filePath) {
    std::wstring params;
    const TConnectPref* c = am.StoredConn();
    // A stored connection captioned Test with file a.sql gives -c:"Test" "a.sql"; a temporary one
    // gives just "a.sql".
    if (c && !c->isTemporary) params = L"-c:\"" + c->Caption() + L"\" ";
    return params + L"\"" + filePath + L"\"";
}

} // namespace qv
