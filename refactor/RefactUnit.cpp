// Rename Local Variable, and Extract View / Extract Procedure: the selection checked, the
// object's code made from a template, the object created and the call put in its place.
#include "refactor/RefactUnit.h"

#include <algorithm>
#include <cwctype>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "db/sql/SqlLineTokens.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

namespace {

// The text of a range; editor positions are 0-based offsets into the whole text.
std::wstring RangeText(TEditCtrl& ec, const TEditPos& p) {
    // The two ends are ordered first, so a selection made backwards gives the same text. Both are
    // then clamped to the text length, so a stale or oversized position yields a shorter or empty
    // string and substr never starts past the end.
    const std::wstring t = ec.GetText();
    const size_t a = size_t(std::clamp(std::min(p.sPos, p.ePos), 0, int(t.size())));
    const size_t b = size_t(std::clamp(std::max(p.sPos, p.ePos), 0, int(t.size())));
    return t.substr(a, b - a);
}

} // namespace

// Returns the number of places rewritten. Zero covers both a token the analysis does not know and
// a prompt that was cancelled or left empty, and in those cases the text is not changed.
int RenameLocalVar(TEditManager& em, const TEditToken& token, const TRefactorUi& ui) {
    TMyStringList places;
    bool isGrant = false;
    // The analysis reads the name at a caret inside it (at its end a ";" would be read).
    const int in = std::min(token.pos.sPos + 1, std::max(token.pos.sPos, token.pos.ePos - 1));
    // For a token at 10 to 13 the caret lands on 11. For a one-character token at 10 to 11 it
    // stays on 10, so it never reaches the end position.
    TEditPos at{in, token.pos.sLine, in, token.pos.sLine};
    em.ec->SetCurSel(&at); // the walk goes up to the caret
    em.IsComment(&at, isGrant, places, 2);
    const std::wstring name = token.Text();
    if (places.count() == 0) {
        if (ui.info) ui.info(L"\"" + name + L"\" is not a variable/parameter name");
        return 0;
    }
    // A leading # or @ is hidden from the prompt and put back afterwards. For @id the user sees
    // id, and answering either total or @total gives @total.
    const wchar_t prefix = !name.empty() && (name[0] == L'#' || name[0] == L'@') ? name[0] : 0;
    const std::wstring shown = prefix ? name.substr(1) : name;
    std::wstring value = shown;
    if (!ui.prompt || !ui.prompt(L"Rename Local Variable", L"Enter new name for variable \"" + shown + L"\"", value))
        return 0;
    // Tested before the prefix is added back; otherwise an empty answer for @id would turn every
    // place into a bare @.
    if (value.empty()) return 0;
    if (prefix && value[0] != prefix) value.insert(value.begin(), prefix);
    // The places in text order; the last is replaced first so the earlier ranges stay valid.
    for (int i = places.count() - 1; i >= 0; --i) {
        auto* v = static_cast<TEditVar*>(places.GetItem(i));
        TEditPos p = v->tknPos;
        em.ec->SetCurSel(&p);
        em.ec->DelCurSel(&p);
        em.ec->PutText(value.c_str());
    }
    return places.count();
}

// Works on a copy with an exact, case-sensitive search. An empty old name returns the code
// unchanged, because find would match it at every position.
std::wstring ReplaceObjName(const std::wstring& code, const std::wstring& oldName, const std::wstring& newName) {
    std::wstring s = code;
    if (oldName.empty()) return s;
    // Whole names only: a longer identifier that contains the old name (View10, t_View1) stays.
    auto word = [](wchar_t c) { return c == L'_' || c == L'$' || c == L'#' || c == L'@' || iswalnum(c); };
    for (size_t p = 0; (p = s.find(oldName, p)) != std::wstring::npos;) {
        const size_t e = p + oldName.size();
        // A neighbouring word character blocks the match only where the old name itself has a word
        // character at that edge. View1 inside View10 is skipped because 1 is followed by 0, while
        // a name ending in a closing bracket may be followed by a letter.
        if ((p > 0 && word(s[p - 1]) && word(oldName.front())) ||
            (e < s.size() && word(s[e]) && word(oldName.back()))) {
            p = e;
            continue;
        }
        s.replace(p, oldName.size(), newName);
        // The search resumes behind the inserted text. If View1 becomes dbo.View1, searching from
        // the old position would find the new View1 again and never finish.
        p += newName.size();
    }
    return s;
}

// The view templates are the same for every database, the procedure ones differ. An empty result
// means there is no such template, and GetSQL and GetCallText pass that emptiness on.
std::wstring FactoryRefactorTemplate(TDbType db, const std::wstring& name) {
    const bool view = EqualText(name, L"view create"), viewCall = EqualText(name, L"view call");
    const bool proc = EqualText(name, L"procedure create"), procCall = EqualText(name, L"procedure call");
    if (viewCall) return L"SELECT * FROM $REFACTORING_OBJ_NAME$";
    if (view) return L"CREATE VIEW $REFACTORING_OBJ_NAME$ AS\r\n$REFACTORING_CODE$";
    switch (db) {
        case dbSqlServer:
        case dbSybASE:
        case dbSybASA:
            if (proc)
                return L"CREATE PROCEDURE "
                       L"$REFACTORING_OBJ_NAME$\r\n$REFACTORING_ARGS+TYPES$\r\nAS\r\n$REFACTORING_CODE$";
            if (procCall) return L"EXEC $REFACTORING_OBJ_NAME$ $REFACTORING_ARGS$";
            break;
        case dbMySql:
            if (proc)
                return L"CREATE PROCEDURE $REFACTORING_OBJ_NAME$($REFACTORING_ARGS+TYPES$)\r\nBEGIN\r\n"
                       L"$REFACTORING_CODE$;\r\nEND";
            if (procCall) return L"CALL $REFACTORING_OBJ_NAME$($REFACTORING_ARGS$)";
            break;
        case dbPostgre:
        case dbGreenplum:
            // The $qv$ pair is a PostgreSQL dollar quote around the body. Expand replaces only the
            // macros it knows, so these marks reach the server as written.
            if (proc)
                return L"CREATE PROCEDURE $REFACTORING_OBJ_NAME$($REFACTORING_ARGS+TYPES$)\r\nLANGUAGE sql\r\n"
                       L"AS $qv$\r\n$REFACTORING_CODE$\r\n$qv$";
            if (procCall) return L"CALL $REFACTORING_OBJ_NAME$($REFACTORING_ARGS$)";
            break;
        case dbOracle:
            // The parameter list has no parentheses here because Oracle rejects an empty pair in a
            // declaration. TExtractProcedure::CheckSelection adds them to the value when there is
            // at least one parameter.
            if (proc)
                return L"CREATE PROCEDURE $REFACTORING_OBJ_NAME$ $REFACTORING_ARGS+TYPES$ AS\r\nBEGIN\r\n"
                       L"$REFACTORING_CODE$;\r\nEND;";
            if (procCall) return L"BEGIN $REFACTORING_OBJ_NAME$($REFACTORING_ARGS$); END;";
            break;
        default:
            break; // SQLite and the rest have no stored procedures
    }
    return {};
}

TRefactoringObj::TRefactoringObj(TEditManager* _em, TAssistManager* _am, TrfRulesPref* _rules, TRefactorUi _ui)
    : em(_em), am(_am), rules(_rules), ui(std::move(_ui)) {}

// The assistant's preference wins over the connection, and the connection over the editor; Oracle
// is the fallback when none of them is present.
TDbType TRefactoringObj::DbType() const {
    if (am && am->pref) return am->pref->dbType;
    if (am && am->dbm) return am->dbm->dbType;
    return em ? em->dbType : dbOracle;
}

std::wstring TRefactoringObj::GetTemplate(const std::wstring& name) const {
    const uint32_t vsn = am && am->dbm ? am->dbm->ServerVsn : 0;
    // A matching rule with a non-blank body is used as is. A matching rule with a blank body, a
    // missing rule set and an empty one all fall through to the built-in template.
    if (rules) {
        if (TrfRulePref* t = rules->FindTemplate(name, vsn)) {
            if (!TrimStr(t->body).empty()) return t->body;
        } else if (rules->Count() > 0) {
            return {}; // the options name templates, none of them this one (or it is switched off)
        }
    }
    return FactoryRefactorTemplate(DbType(), name);
}

// Fills pos and sel, which the later steps depend on: sel becomes the object's code and pos is the
// range InsertCall replaces. It has to succeed before either is used.
bool TRefactoringObj::CheckSelection() {
    if (!em || !em->ec) return false;
    em->ec->GetCurSel(&pos);
    if (!pos.IsRange()) {
        if (ui.error) ui.error(L"Nothing is selected", false);
        return false;
    }
    sel = RangeText(*em->ec, pos);
    em->InComment(&pos); // fills the declarations before the selection
    return true;
}

void TRefactoringObj::GetMacroValue(int macroId, std::wstring& macroText) {
    switch (macroId) {
        case 35:
        case 13:
            macroText = expandingCall_ ? objForCall_ : FStmtObj;
            break;
        case 38:
            macroText = sel;
            break;
        // Id 0 runs the other way round: the finished text comes in and is stored in FTemplateRes.
        // With the other ids, macroText is the output.
        case 0:
            FTemplateRes = macroText;
            break;
        default:
            // Ids without a value here, such as the two column macros, expand to nothing, so their
            // names do not stay in the SQL.
            macroText.clear();
            break;
    }
}

// The refactoring macros of a template replaced by their values; a macro value is never read
// again as a macro.
std::wstring TRefactoringObj::Expand(const std::wstring& body, bool forCall) {
    struct TMacro {
        const wchar_t* text;
        int id;
    };
    // The order of the entries does not matter: each text includes its closing dollar sign, so the
    // ARGS macro cannot match the start of ARGS+TYPES.
    static const TMacro macros[] = {{L"$REFACTORING_OBJ_NAME$", 35},   {L"$REFACTORING_CODE$", 38},
                                    {L"$REFACTORING_ARGS+TYPES$", 39}, {L"$REFACTORING_ARGS$", 40},
                                    {L"$REFACTORING_COLUMNS$", 41},    {L"$REFACTORING_COLUMNS_V$", 42}};
    expandingCall_ = forCall;
    std::wstring out;
    for (size_t i = 0; i < body.size();) {
        bool hit = false;
        if (body[i] == L'$') {
            for (const TMacro& m : macros) {
                const size_t n = wcslen(m.text);
                if (body.compare(i, n, m.text) == 0) {
                    std::wstring v;
                    GetMacroValue(m.id, v);
                    out += v;
                    i += n;
                    hit = true;
                    break;
                }
            }
            // Everything from $OBJECT( up to the next )$ is replaced by the object name, whatever
            // stands between. Without a closing )$ the dollar sign is copied as ordinary text.
            if (!hit && body.compare(i, 8, L"$OBJECT(") == 0) {
                const size_t close = body.find(L")$", i);
                if (close != std::wstring::npos) {
                    std::wstring v;
                    GetMacroValue(13, v);
                    out += v;
                    i = close + 2;
                    hit = true;
                }
            }
        }
        if (!hit) out += body[i++];
    }
    expandingCall_ = false;
    GetMacroValue(0, out);
    return out;
}

// Splits the entered name from the right into object, schema and database. Without a live
// connection it returns early and the previous FStmtDb and FStmtObj remain.
void TRefactoringObj::SetObjName(const std::wstring& v) {
    if (!am || !am->dbm || !am->dbm->connected) return;
    const TDbType db = DbType();
    std::wstring rest = v;
    const std::wstring obj = CutLastName(rest);
    const std::wstring schema = CutLastName(rest);
    const std::wstring dbName = CutLastName(rest);
    TAssistData ctx;
    am->InitAssistData(ctx);
    const std::wstring curDb = ctx.GetCtxDB(), curSchema = ctx.GetCtxSchema();
    FStmtDb = !dbName.empty() && !EqualText(dbName, curDb) ? dbName : std::wstring();
    // A schema is written when it was given and differs, or when the database differs.
    std::wstring useSchema;
    // With dbo as the current schema, dbo.View1 is written as View1. If another database is named
    // without a schema, SQL Server and Sybase ASE get dbo and the others the current schema.
    if (!FStmtDb.empty())
        useSchema = schema.empty() ? (db == dbSqlServer || db == dbSybASE ? L"dbo" : curSchema) : schema;
    else if (!schema.empty() && !EqualText(schema, curSchema))
        useSchema = schema;
    auto quote = [db](const std::wstring& s) {
        bool plain = !s.empty();
        for (wchar_t c : s) plain = plain && !IsSeparStd(c, false);
        return plain ? s : DelimName(s, db);
    };
    // The database is never part of FStmtObj. It stays in FStmtDb, for Execute to switch to and
    // for GetCallText to put in front.
    FStmtObj = quote(obj);
    if (!useSchema.empty()) FStmtObj = quote(useSchema) + L"." + FStmtObj;
}

// The name must be set before expanding, since the macros read FStmtObj. The result arrives
// through macro id 0 in FTemplateRes, which is cleared first so that a missing template leaves no
// old script behind.
std::wstring TRefactoringObj::GetSQL(const std::wstring& oName) {
    SetObjName(oName);
    FTemplateRes.clear();
    const std::wstring body = GetTemplate(GetCaptions(-1));
    if (body.empty()) return {};
    Expand(body, false);
    return FTemplateRes;
}

std::wstring TRefactoringObj::GetCallText() {
    const std::wstring body = GetTemplate(GetCaptions(-2));
    if (body.empty()) return {};
    // An object created in another database is called through that database.
    objForCall_ = FStmtDb.empty() ? FStmtObj : DelimName(FStmtDb, DbType()) + L"." + FStmtObj;
    // Expand stores its result in FTemplateRes too, so the create script is saved here and
    // restored after the call text is built.
    const std::wstring keep = FTemplateRes;
    std::wstring r = Expand(body, true);
    FTemplateRes = keep;
    return r;
}

std::wstring TRefactoringObj::LastError() const { return am && am->dbm ? am->dbm->lastError : std::wstring(); }

// Runs the create script and puts the call into the editor only if that succeeded. It relies on
// FStmtDb from an earlier SetObjName, and the result reports the script alone, not the inserted
// call.
bool TRefactoringObj::Execute(const std::wstring& code) {
    if (!am || !am->dbm || !am->dbm->connected) return false;
    TDBManager& dbm = *am->dbm;
    std::wstring oldDb;
    // SQL Server does not accept a database prefix in CREATE VIEW or CREATE PROCEDURE, so the
    // connection is moved to the target database with USE.
    const bool switchDb = !FStmtDb.empty() && dbm.isTSql();
    if (switchDb) {
        TAssistData ctx;
        am->InitAssistData(ctx);
        oldDb = ctx.GetCtxDB();
        if (!dbm.ExecNonQuery(L"USE " + DelimName(FStmtDb, DbType()))) return false;
    }
    const bool ok = dbm.ExecNonQuery(code);
    if (ok) InsertCall();
    if (switchDb && !oldDb.empty()) {
        // The error text is kept across the USE that switches back, so LastError still describes
        // the create script.
        const std::wstring err = dbm.lastError;
        (void)dbm.ExecNonQuery(L"USE " + DelimName(oldDb, DbType()));
        dbm.lastError = err;
    }
    return ok;
}

// Replaces the range stored by CheckSelection, so the editor text must not have shifted since
// then. With no call template the object exists but the selection is left as it was.
void TRefactoringObj::InsertCall() {
    if (ui.refreshCache) ui.refreshCache();
    const std::wstring call = GetCallText();
    if (call.empty() || !em || !em->ec) return;
    TEditPos p = pos;
    em->ec->SetCurSel(&p);
    em->ec->DelCurSel(&p);
    em->ec->PutText(call.c_str());
}

// Indexes from 0 up are texts for the user; -1 and -2 are the template names GetTemplate looks up,
// and they must match those in FactoryRefactorTemplate.
std::wstring TExtractView::GetCaptions(int index) const {
    switch (index) {
        case 0:
            return L"Refactoring - Extract View";
        case 1:
            return L"View1";
        case 2:
            return L"View Name:";
        case 3:
            return L"View Code:";
        case -1:
            return L"view create";
        case -2:
            return L"view call";
        default:
            return {};
    }
}

bool TExtractView::CheckSelection() {
    if (!TRefactoringObj::CheckSelection()) return false;
    // Both neighbours of each tested character exist within these bounds, and writing i + 1 < size
    // keeps an empty selection from wrapping around. In x = @id the @ follows a separator and is
    // refused; in a@b it follows a letter and passes.
    for (size_t i = 1; i + 1 < sel.size(); ++i) {
        if (sel[i] == L'@' && IsSeparStd(sel[i - 1], false) && !IsSeparStd(sel[i + 1], false)) {
            if (ui.error)
                ui.error(
                    L"The selected query contains variables and cannot be extracted to a view.\r\n"
                    L"Consider extracting it to a stored procedure with parameters",
                    true);
            return false;
        }
    }
    // Formatting changes sel only; pos still marks the original text in the editor.
    if (ui.formatSql) sel = ui.formatSql(sel);
    return true;
}

std::wstring TExtractProcedure::GetCaptions(int index) const {
    switch (index) {
        case 0:
            return L"Refactoring - Extract Procedure";
        case 1:
            return L"Procedure1";
        case 2:
            return L"Procedure Name:";
        case 3:
            return L"Procedure Code:";
        case -1:
            return L"procedure create";
        case -2:
            return L"procedure call";
        default:
            return {};
    }
}

void TExtractProcedure::GetMacroValue(int macroId, std::wstring& macroText) {
    if (macroId == 39)
        macroText = pVars;
    else if (macroId == 40)
        macroText = cVars;
    else
        TRefactoringObj::GetMacroValue(macroId, macroText);
}

// Builds two parallel lists from the declared variables the selection uses: pVars for the
// declaration and cVars for the call. Both grow in order of first use, which positional calls
// depend on.
bool TExtractProcedure::CheckSelection() {
    if (!TRefactoringObj::CheckSelection()) return false;
    pVars.clear();
    cVars.clear();
    const TDbType k = DbType();
    const bool tsqlFamily = k == dbSqlServer || k == dbSybASE || k == dbSybASA;
    TMyStringList& vars = em->declVars;
    if (vars.count() > 0) {
        // One flag per declared item, so a variable used several times becomes a single parameter.
        std::vector<bool> used(size_t(vars.count()), false);
        // The selection's own text is walked: each token that names a declared item.
        TToken t;
        t.Init(sel.c_str(), k);
        for (;;) {
            const TTokenType tt = t.Next();
            if (tt == ttEof || t.len == 0) break;
            if (tt != ttIdent && tt != ttDelimIdent && !(t.len > 1 && t.p[0] == L'@')) continue;
            const std::wstring w(t.p, t.len);
            // In the T-SQL family only names with a single @ can be parameters; plain identifiers
            // are columns or objects, and names such as @@ROWCOUNT belong to the server.
            if (tsqlFamily && (w.size() < 2 || w[0] != L'@' || w[1] == L'@')) continue;
            int hit = -1;
            for (int i = 0; i < vars.count() && hit < 0; ++i)
                if (!vars.GetItem(i)->name.empty() && EqualText(vars.GetItem(i)->name, w)) hit = i;
            if (hit < 0 || used[size_t(hit)]) continue;
            used[size_t(hit)] = true;
            TMyStringItem* v = vars.GetItem(hit);
            if (!pVars.empty()) {
                pVars += L",\r\n";
                cVars += L", ";
            }
            std::wstring parName = v->name;
            cVars += v->name;
            // For @id of type int, the T-SQL family gets "@id int" in the declaration and "@id =
            // @id" in the call. Elsewhere the parameter loses its @ and becomes "id int", while
            // the call still passes @id.
            if (tsqlFamily)
                cVars += L" = " + v->name;
            else if (!parName.empty() && parName[0] == L'@')
                parName.erase(0, 1);
            pVars += (k == dbOracle ? L"\t" : L"") + parName + L" " + v->value;
        }
    }
    if (k == dbOracle && !pVars.empty()) pVars = L"(\r\n" + pVars + L"\r\n)";
    // Done after the token walk, so the variables are looked up in the text exactly as it was
    // selected.
    if (ui.formatSql) sel = ui.formatSql(sel);
    return true;
}

} // namespace qv
