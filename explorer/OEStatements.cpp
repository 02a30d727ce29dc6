/*
 * Writes SQL for nodes picked in the explorer tree: drops, statement skeletons and statistics
 * updates. A node is first resolved to plain names in a target record; text builders then choose
 * the wording by database kind, and empty text means there is no statement. For a drop, a template
 * that reads may replace the built-in text before the question is asked, and running it is a
 * separate later call. Runs that need another database hold a TDbSwitch meanwhile, and a finished
 * drop clears the cache and rebuilds the tree.
 */
#include "explorer/OEStatements.h"

#include "assist/cache/AssistTemplates.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "db/sql/SqlLineTokens.h"
#include "db/sql/dbUtils.h"
#include "exec/worker/ScriptRun.h"
#include "explorer/DbTree.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ToolPrefs.h"

#include <cwchar>
#include <cwctype>

namespace qv {

namespace {

// The kinds that share PostgreSQL's wording and its way of changing database, which pgRestoreDb
// undoes.
bool Pg(TDbType t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }
// The kinds whose generated calls use USE, GO batches and "@" variables, and whose other generated
// statements carry the database name.
bool Ms(TDbType t) { return t == dbSqlServer || t == dbSybASE; }

// A variable made from a catalogue name: letters, digits and "_" only, so it stays one word.
std::wstring VarPart(const std::wstring& name) {
    // The result is empty for a name of symbols only, so callers put "var" in front. "p total"
    // gives "ptotal" and the variable "varptotal".
    std::wstring r;
    for (wchar_t c : name)
        if (std::iswalnum(c) || c == L'_') r += c;
    return r;
}

// A name inside "/*{ ... }*/": a "*/" in it would end the comment early.
std::wstring CommentSafe(const std::wstring& name) {
    std::wstring r = name;
    ReplaceAllStr(r, L"*/", L"* /");
    return r;
}

// A name written into a call as the catalogue gives it, quoted when it is not a plain word.
std::wstring ArgName(const std::wstring& name, TDbType dbType) {
    // A leading digit makes a name not plain even if its other characters are, so "2nd" is quoted
    // while "p_id" is not. An empty name is returned empty instead of as a pair of quotes.
    bool plain = !name.empty() && !std::iswdigit(name[0]);
    for (wchar_t c : name)
        if (!(std::iswalnum(c) || c == L'_' || c == L'$' || c == L'#' || c == L'@')) plain = false;
    return plain || name.empty() ? name : DelimName(name, dbType);
}

// The connection switched to a database for the statements that name objects without it, and
// back when this ends.
class TDbSwitch {
public:
    // Switches only where needed and notes in pg_ or switched_ that it did. If the database is
    // already current, or the change fails, both stay false and the destructor leaves the
    // connection alone.
    TDbSwitch(TAssistManager& am, const std::wstring& db) : am_(am) {
        if (!am.dbm || db.empty() || EqualIdentText(db, L"noDb")) return;
        const TDbType k = am.dbm->dbType;
        if (k == dbSqlite || k == dbOracle || k == dbDB2) return; // their schemas are not databases
        if (Pg(k)) {
            // With pgPrevDb set, the current database is the one in pgCurDb, not the one in the
            // connection's settings. Comparing with the wrong name would skip a needed switch or
            // make a needless one.
            const std::wstring current = am.pgPrevDb ? am.pgCurDb : am.dbm->dbConn.dbName;
            pg_ = !EqualIdentText(db, current) && am.changeDb(db, false, true);
            return;
        }
        // The name to return to has to be known before the change. If the context or its database
        // cannot be had, no switch is made, because it could not be undone.
        TAssistData ctx;
        if (!am.InitAssistData(ctx)) return;
        prev_ = ctx.GetCtxDB();
        if (prev_.empty() || EqualIdentText(prev_, db)) return;
        switched_ = am.changeDb(db, false, false);
    }
    // At most one of the two flags is set, since the PostgreSQL branch of the constructor returns
    // before the other. A failed return is ignored, as a destructor has no result to give.
    ~TDbSwitch() {
        if (pg_) am_.pgRestoreDb(false);
        if (switched_) (void)am_.changeDb(prev_, false, false);
    }
    // A copy would switch the connection back twice.
    TDbSwitch(const TDbSwitch&) = delete;
    TDbSwitch& operator=(const TDbSwitch&) = delete;

private:
    TAssistManager& am_;
    std::wstring prev_;
    bool pg_ = false, switched_ = false;
};

std::wstring BatchDelim(const TAssistManager& am) { return am.pref ? am.pref->batchDelim : std::wstring(); }

} // namespace

// ---- DROP

const wchar_t* OETblObjKindName(TTblObjType t) {
    switch (t) {
        case totDefault:
            return L"default";
        case totCheck:
            return L"check constraint";
        case totTrigger:
            return L"trigger";
        case totPrimaryKey:
            return L"primary key";
        case totUniqueKey:
            return L"unique key";
        case totForeignKey:
            return L"foreign key";
        case totIndex:
            return L"index";
        case totStatistic:
            return L"statistics";
        default:
            return L"object";
    }
}

// Works from the target's fields alone and touches no connection. Objects of a table and objects
// of a schema have their own switch; either leaves the SQL empty where the database kind has no
// such statement.
TOEDropStatement OEDropStatement(const TOEDropTarget& t) {
    TOEDropStatement r;
    const TDbType k = t.dbType;
    auto q = [k](const std::wstring& n) { return DelimName(n, k); };
    // Names are quoted here once and only joined afterwards. With schema dbo and table Orders, T
    // is the quoted dbo, a dot and the quoted Orders.
    const std::wstring N = q(t.name), S = q(t.schema), O = q(t.table), T = S + L"." + O;
    // D ends with its own dot and is empty for the other kinds, so it can be put in front of a
    // name unconditionally.
    const std::wstring D = k == dbSqlServer || k == dbSybASE || k == dbSybASA ? q(t.database) + L"." : L"";
    if (t.tableObject) {
        r.question = std::wstring(L"Are you sure you want to drop ") + OETblObjKindName(t.tblKind) + L" " + N + L"?";
        // A PostgreSQL connection sees one database, so the statement has to run inside the right
        // one. Cases below that leave out D on other kinds set the flag themselves.
        r.switchDb = Pg(k);
        const std::wstring alterDrop = L"ALTER TABLE " + D + T + L" DROP CONSTRAINT " + N;
        switch (t.tblKind) {
            // The first two forms use N as a column name, because the default there belongs to the
            // column. The last form drops it as a named constraint.
            case totDefault:
                if (k == dbMySql || k == dbDB2 || Pg(k))
                    r.sql = L"ALTER TABLE " + T + L" ALTER COLUMN " + N + L" DROP DEFAULT";
                else if (k == dbSybASA)
                    r.sql = L"ALTER TABLE " + T + L" ALTER " + N + L" DROP DEFAULT";
                else if (k != dbSqlite)
                    r.sql = alterDrop;
                break;
            // MySQL and SQLite get no statement for a check constraint, so the result is cleared
            // at the end.
            case totCheck:
                if (k != dbMySql && k != dbSqlite) r.sql = alterDrop;
                break;
            case totTrigger:
                // None of the trigger forms names the database, so the switch is wanted for every
                // kind. PostgreSQL needs the table after ON because its trigger names are unique
                // only within a table.
                r.switchDb = true;
                r.sql = k == dbSybASA ? L"DROP TRIGGER " + T + L"." + N
                        : Pg(k)       ? L"DROP TRIGGER " + N + L" ON " + T
                                      : L"DROP TRIGGER " + S + L"." + N;
                break;
            // A table has at most one primary key, so MySQL and SQL Anywhere drop it without a
            // name.
            case totPrimaryKey:
                if (k == dbMySql || k == dbSybASA)
                    r.sql = L"ALTER TABLE " + T + L" DROP PRIMARY KEY";
                else if (k != dbSqlite)
                    r.sql = alterDrop;
                break;
            // MySQL keeps a unique key as an index of the table and drops it by key name. Kinds
            // outside the first two branches, except SQLite, treat it as a constraint.
            case totUniqueKey:
                if (k == dbMySql)
                    r.sql = L"ALTER TABLE " + T + L" DROP KEY " + N;
                else if (k == dbSybASA)
                    r.sql = L"DROP INDEX " + T + L"." + N;
                else if (k != dbSqlite)
                    r.sql = alterDrop;
                break;
            case totForeignKey:
                if (k == dbMySql || k == dbSybASA)
                    r.sql = L"ALTER TABLE " + T + L" DROP FOREIGN KEY " + N;
                else if (k != dbSqlite)
                    r.sql = alterDrop;
                break;
            case totIndex:
                // Index names are unique only within a table here, so the table follows ON. D is
                // empty for MySQL.
                if (k == dbSqlServer || k == dbMySql) {
                    r.sql = L"DROP INDEX " + N + L" ON " + D + T;
                } else if (k == dbSybASE) {
                    // This form has room for the table and the index but not for schema or
                    // database, hence the switch.
                    r.sql = L"DROP INDEX " + O + L"." + N;
                    r.switchDb = true;
                } else if (k == dbSybASA) {
                    r.sql = L"DROP INDEX " + T + L"." + N;
                } else if (k != dbSqlite || t.indexHasColumns) {
                    // Reached on SQLite only when the index has listed columns; one without them
                    // gets no statement.
                    r.sql = L"DROP INDEX " + S + L"." + N;
                }
                break;
            case totStatistic:
                // The name has the parts schema, table and statistic but no database, so the
                // connection must be switched to it.
                r.sql = L"DROP STATISTICS " + T + L"." + N;
                r.switchDb = true;
                break;
            default:
                break;
        }
        // The question and switchDb were set before the kind was known to have a statement.
        // Resetting the record keeps either from being used without SQL.
        if (r.sql.empty()) r = {};
        return r;
    }
    auto ask = [&](const wchar_t* what) {
        r.question = std::wstring(L"Are you sure you want to drop ") + what + L" " + N + L"?";
    };
    switch (t.kind) {
        case otDatabase:
            // Leaving the SQL empty makes the reset at the end return an empty record.
            if (k == dbSqlite || k == dbOracle) break; // a file, an instance: not dropped by a statement
            ask(L"database");
            r.sql = L"DROP DATABASE " + N;
            r.notifyTarget = true;
            break;
        case otSchema:
            ask(L"schema");
            // An Oracle schema is a user, and CASCADE drops its objects along with it. DB2's
            // RESTRICT refuses a schema that still holds objects. SQLite's empty text leads to the
            // reset below.
            r.sql = k == dbOracle   ? L"DROP USER " + N + L" CASCADE"
                    : k == dbDB2    ? L"DROP SCHEMA " + N + L" RESTRICT"
                    : k == dbSqlite ? L""
                                    : L"DROP SCHEMA " + N;
            r.switchDb = r.notifyTarget = true;
            break;
        case otSynPublic:
            ask(L"public synonym");
            // A public synonym belongs to no schema, so its name stands alone.
            r.sql = L"DROP PUBLIC SYNONYM " + N;
            break;
        case otTrigger:
            // Only SQL Server has database-level (DDL) triggers; elsewhere a trigger listed in a
            // schema belongs to a table and is dropped by its schema name (PostgreSQL needs the
            // table, which such a node does not give).
            if (k == dbSqlServer) {
                ask(L"DDL trigger");
                r.sql = L"DROP TRIGGER " + N + L" ON DATABASE";
            } else if (!Pg(k)) {
                ask(L"trigger");
                r.sql = L"DROP TRIGGER " + S + L"." + N;
            }
            // Also set for PostgreSQL, where no SQL was written; the reset after the switch clears
            // it again.
            r.switchDb = true;
            break;
        case otSynonym:
            ask(L"synonym");
            r.sql = L"DROP SYNONYM " + S + L"." + N;
            r.switchDb = true;
            break;
        case otSequence:
            ask(L"sequence");
            // D already names the database on the kinds that have it, so only the PostgreSQL
            // family asks for a switch.
            r.sql = L"DROP SEQUENCE " + D + S + L"." + N;
            r.switchDb = Pg(k);
            break;
        case otObjType:
            ask(L"type");
            r.sql = L"DROP TYPE " + S + L"." + N;
            r.switchDb = true;
            break;
        case otPackage:
            ask(L"package");
            r.sql = L"DROP PACKAGE " + S + L"." + N;
            break;
        default:
            break;
    }
    if (r.sql.empty()) r = {};
    return r;
}

// Fills t from the node's object and the context found for it, where pobj[1] is the database and
// pobj[2] the schema. When false is returned, t may be half filled and must not be used.
bool OEDropTargetOf(const TDbTreeModel& model, PVirtualNode node, TOEDropTarget& t) {
    TAssistManager* am = model.NodeManager(node);
    const TDbTreeNode* d = model.NodeData(node);
    if (!am || !am->pref || !d) return false;
    t = {};
    t.am = am;
    t.dbType = am->pref->dbType;
    TAssistData ad;
    if (d->nodeType == dbeObject && d->obj) {
        if (!am->FindObjContext(ad, d->obj, true)) return false;
        t.kind = d->obj->OType();
        t.name = d->obj->name();
    } else if (d->nodeType == dbeTblObject && d->tblObj) {
        // An object of a table hangs below a folder that hangs below the table, so the table is
        // two levels up. Its context gives the database and schema, as the sub-object has no cache
        // object of its own here.
        PVirtualNode table = node->Parent() ? node->Parent()->Parent() : nullptr;
        const TDbTreeNode* td = model.NodeData(table);
        if (!td || !td->obj || !am->FindObjContext(ad, td->obj, true)) return false;
        t.tableObject = true;
        t.tblKind = d->tblObj->OType();
        t.table = td->obj->name();
        t.name = d->tblObj->ObjName();
        // Column text of blanks only counts as no columns; OEDropStatement uses this for SQLite.
        t.indexHasColumns = !TrimStr(d->tblObj->colInfo).empty();
    } else {
        return false;
    }
    t.database = ad.pobj[1] ? ad.pobj[1]->name() : std::wstring();
    t.schema = ad.pobj[2] ? ad.pobj[2]->name() : std::wstring();
    return true;
}

// nullptr means that no template is looked up: for every object of a table, and for kinds not
// listed. A kind added here also needs its word in DropQuestion, which otherwise says "package".
const wchar_t* OEDropTemplateName(const TOEDropTarget& t) {
    if (t.tableObject) return nullptr;
    switch (t.kind) {
        case otDatabase:
            return L"database drop";
        case otSchema:
            return L"schema drop";
        case otSynPublic:
            return L"public synonym drop";
        case otTrigger:
            return L"ddl trigger drop";
        case otSynonym:
            return L"synonym drop";
        case otSequence:
            return L"sequence drop";
        case otObjType:
            return L"type drop";
        case otPackage:
            return L"package drop";
        default:
            return nullptr;
    }
}

namespace {

// Finds the template that may be run for the target, or nullptr. OECanDropNode and OEBuildDrop
// both ask here, so they agree on which templates count.
const TrfRulePref* DropTemplate(const TOEDropTarget& t, const TrfRulesPref* rules) {
    const wchar_t* name = OEDropTemplateName(t);
    if (!rules || !name || !t.am || !t.am->dbm) return nullptr;
    // Without a connection the lookup is made with version 0.
    const uint32_t vsn = t.am->dbm->connected ? t.am->dbm->GetServerVsn() : 0;
    const TrfRulePref* r = rules->FindTemplate(name, vsn);
    // The template runs before the user is asked: only one that reads (a query writing the
    // statement) is run; one that would change the database itself is left alone.
    if (!r) return nullptr;
    // The comparison ignores ASCII case: a body starting with "select" is accepted, one starting
    // with "DROP" is refused.
    const std::wstring first = FirstSqlWord(r->body);
    return EqualAsciiText(first, L"SELECT") || EqualAsciiText(first, L"WITH") ? r : nullptr;
}

// The question of a kind that has a template but no built-in statement here.
std::wstring DropQuestion(const TOEDropTarget& t) {
    // Only kinds named by OEDropTemplateName get this far, so the last branch can stand for a
    // package.
    const wchar_t* what = t.kind == otDatabase    ? L"database"
                          : t.kind == otSchema    ? L"schema"
                          : t.kind == otSynPublic ? L"public synonym"
                          : t.kind == otTrigger   ? L"DDL trigger"
                          : t.kind == otSynonym   ? L"synonym"
                          : t.kind == otSequence  ? L"sequence"
                          : t.kind == otObjType   ? L"type"
                                                  : L"package";
    return std::wstring(L"Are you sure you want to drop ") + what + L" " + DelimName(t.name, t.dbType) + L"?";
}

} // namespace

// Runs the template's query and returns the statement it writes. Empty text with an empty error
// means no usable template or a blank result; empty text with an error means the run failed.
std::wstring OEDropFromTemplate(const TOEDropTarget& t, const TrfRulesPref* rules, std::wstring& error) {
    error.clear();
    const TrfRulePref* r = DropTemplate(t, rules);
    if (!r) return {};
    TAssistManager& am = *t.am;
    // The names a template asks for: database, schema, then the object itself for the rest.
    auto value = [&t](int id) -> std::wstring {
        switch (id) {
            case 41:
                return t.database;
            case 42:
                // For a schema drop the schema is the object itself, so its name comes from
                // t.name.
                return t.kind == otSchema ? t.name : t.schema;
            case 43:
            case 44:
            case 45:
                return t.name;
            default:
                return {};
        }
    };
    // "$NAME$" forms go into the text quoted for the server, so a name cannot change the SQL.
    std::wstring sql;
    // One pass over the body: at a "$" the eight macro names are tried, and a match is replaced
    // and skipped. Inserted text is not scanned again, so a name that looks like a macro stays as
    // it is.
    for (size_t i = 0; i < r->body.size();) {
        bool done = false;
        for (int m = 0; m < 8 && !done && r->body[i] == L'$'; ++m) {
            const std::wstring name = BindableMacros[m];
            if (r->body.compare(i, name.size(), name) != 0) continue;
            const int id = kFirstBindableMacro + m;
            // Ids 41 to 45 are filled in. A macro with a higher id is removed from the text and
            // nothing takes its place.
            if (id <= 45) sql += DelimName(value(id), t.dbType);
            i += name.size();
            done = true;
        }
        // Anything that is not a known macro, a lone "$" included, is copied one character at a
        // time, which also keeps the loop moving.
        if (!done) sql += r->body[i++];
    }
    std::wstring res;
    bool ok = false;
    {
        // The braces limit the switch to the template's run. The old message is cleared so that a
        // later lastError does not come from an earlier statement.
        TDbSwitch sw(am, t.database);
        am.dbm->lastError.clear();
        ok = ExecuteTemplate(
            am, sql, &res,
            [&value](int id, std::wstring& v) {
                if (id >= 41 && id <= 45) v = value(id);
            },
            true);
    }
    if (!ok) {
        error = am.dbm->lastError.empty() ? L"The \"" + r->Caption() + L"\" template failed." : am.dbm->lastError;
        return {};
    }
    return TrimStr(res);
}

// Makes the statement to show the user and runs nothing but a reading template. The template's
// text wins over the built-in one; if it fails or gives nothing, the built-in statement is
// returned, which may be empty.
TOEDropStatement OEBuildDrop(const TDbTreeModel& model, PVirtualNode node, const TrfRulesPref* rules) {
    TAssistManager* am = model.NodeManager(node);
    // A manager or connection that is locked is in use, so no template may run on it now.
    if (!am || !am->dbm || am->isLocked() || am->dbm->IsLocked()) return {};
    TOEDropTarget t;
    if (!OEDropTargetOf(model, node, t)) return {};
    TOEDropStatement built = OEDropStatement(t);
    if (!DropTemplate(t, rules)) return built;
    std::wstring error;
    const std::wstring text = OEDropFromTemplate(t, rules, error);
    if (text.empty()) return built;
    TOEDropStatement s = built;
    // An empty question shows that OEDropStatement had no SQL and reset its record, flags
    // included. This happens for a PostgreSQL trigger listed in a schema, so question and flags
    // are made up here.
    if (s.question.empty()) {
        // No built-in statement here: the template's flags are those of the kind's row.
        s.question = DropQuestion(t);
        s.notifyTarget = t.kind == otDatabase || t.kind == otSchema;
        s.switchDb = t.kind == otSchema || t.kind == otTrigger || t.kind == otSynonym || t.kind == otObjType ||
                     (t.kind == otSequence && Pg(t.dbType));
    }
    // Question and flags stay those of the kind; only the SQL is replaced.
    s.sql = text;
    return s;
}

// Answers without running the template, so it is cheap enough for a menu. A true answer through a
// template alone does not promise text: OEBuildDrop can still come back empty.
bool OECanDropNode(const TDbTreeModel& model, PVirtualNode node, const TrfRulesPref* rules) {
    TAssistManager* am = model.NodeManager(node);
    if (!am || !am->dbm || am->isLocked() || am->dbm->IsLocked()) return false;
    TOEDropTarget t;
    if (!OEDropTargetOf(model, node, t)) return false;
    return !OEDropStatement(t).sql.empty() || DropTemplate(t, rules);
}

// Runs a statement the user has agreed to. With no manager in the target, the tree's own manager
// is used.
bool OERunDrop(TDbTreeModel& model, const TOEDropTarget& t, const TOEDropStatement& s, std::wstring& error) {
    error.clear();
    TAssistManager* am = t.am ? t.am : model.Manager();
    if (!am || !am->dbm || s.sql.empty()) {
        error = L"There is nothing to drop.";
        return false;
    }
    bool ok = false;
    {
        // The switch is held by pointer because it is optional. It ends at the closing brace, so
        // the connection is back in its old database before the cache is cleared and the tree
        // rebuilt.
        std::unique_ptr<TDbSwitch> sw;
        if (s.switchDb) sw = std::make_unique<TDbSwitch>(*am, t.database);
        am->dbm->lastError.clear();
        ok = ExecScript(*am->dbm, s.sql, BatchDelim(*am), nullptr);
        // The message is copied while the switch still holds, before its destructor uses the
        // connection again.
        if (!ok) error = am->dbm->lastError.empty() ? L"The statement failed." : am->dbm->lastError;
    }
    // Done after a failure too, since a script of several batches can have changed something
    // before it failed. Tree nodes point to cached objects, so the rebuild has to follow the clear
    // at once.
    am->cache->Clear(true);
    model.Rebuild();
    return ok;
}

// ---- Generated statements

std::wstring OEGenerateStatement(const TOEGenTarget& t, int k, const std::vector<TOEGenColumn>& cols,
                                 const std::vector<TOEGenArg>& args) {
    // Builds the text from the given names, columns and arguments without a connection. Empty text
    // means that the statement cannot be made: no columns, an unknown statement kind, or a call on
    // a database kind not handled below.
    const TDbType db = t.dbType;
    auto q = [db](const std::wstring& n) { return DelimName(n, db); };
    std::wstring Q = q(t.schema) + L"." + q(t.object);
    // A routine inside a package is called as schema.package.routine.
    if ((db == dbOracle || db == dbDB2) && t.isPackage && !t.subObject.empty()) Q += L"." + q(t.subObject);
    // A call leaves the database out because its text starts with a USE for it.
    if (Ms(db) && k != oskExecute) Q = q(t.database) + L"." + Q;
    auto col = [&t, &q](const std::wstring& n) { return t.quoteColumn ? t.quoteColumn(n) : q(n); };
    // Columns with these marks are left out of INSERT and UPDATE; SELECT still lists them.
    auto skipped = [](const TOEGenColumn& c) { return c.isNull == L'A' || c.isNull == L'D' || c.isNull == L'L'; };
    auto value = [](const TOEGenColumn& c) {
        return c.hasDefault       ? c.defaultDef
               : c.isNull == L'Y' ? std::wstring(L"NULL")
                                  : L"/*{ " + CommentSafe(c.name) + L" }*/";
    };
    switch (k) {
        case oskSelect: {
            if (cols.empty()) return {};
            std::wstring s = L"SELECT";
            // The comma goes in front of each item but the first, so none is left at the end.
            // Columns a and b give two tabbed lines with a comma after a.
            for (std::size_t i = 0; i < cols.size(); ++i)
                s += (i ? L"," : L"") + std::wstring(L"\r\n\t") + col(cols[i].name);
            return s + L"\r\nFROM\r\n\t" + Q;
        }
        case oskInsert: {
            if (cols.empty()) return {};
            std::wstring names, values;
            // Both lists grow in the same pass and skip the same columns, which keeps each value
            // at the position of its column.
            for (const auto& c : cols) {
                if (skipped(c)) continue;
                names += (names.empty() ? L"" : L",") + std::wstring(L"\r\n\t") + col(c.name);
                values += (values.empty() ? L"" : L",") + std::wstring(L"\r\n\t") + value(c);
            }
            return L"INSERT INTO " + Q + L"\r\n(" + names + L"\r\n)\r\nVALUES\r\n(" + values + L"\r\n)";
        }
        case oskUpdate: {
            if (cols.empty()) return {};
            std::wstring list;
            for (const auto& c : cols) {
                if (skipped(c)) continue;
                list += (list.empty() ? L"" : L",") + std::wstring(L"\r\n\t") + col(c.name) + L" = " + value(c);
            }
            return L"UPDATE " + Q + L"\r\nSET" + list;
        }
        case oskDelete:
            // There is no WHERE clause, so the statement covers the whole table until one is
            // added.
            return L"DELETE FROM " + Q;
        case oskExecute:
            break;
        default:
            return {};
    }
    // How the argument marks are used below: C and R are results and not passed, B, O and U need a
    // variable to receive a value, and B and U also send one in, so their variable starts as NULL.
    auto result = [](wchar_t m) { return m == L'C' || m == L'R'; };
    auto output = [](wchar_t m) { return m == L'B' || m == L'O' || m == L'U'; };
    auto inToo = [](wchar_t m) { return m == L'B' || m == L'U'; };
    // An input p_id and an output p_sum of type NUMBER give a DECLARE with "varp_sum NUMBER;",
    // then a block whose call passes p_id => NULL and p_sum => varp_sum. With inputs only there is
    // no DECLARE.
    if (db == dbOracle) {
        std::wstring head, list;
        for (const auto& a : args) {
            if (result(a.inOut)) continue;
            const std::wstring var = L"var" + VarPart(a.name);
            if (output(a.inOut)) {
                if (head.empty()) head = L"DECLARE\r\n";
                head += L"\t" + var + L" " + a.type + (inToo(a.inOut) ? L" := NULL" : L"") + L";\r\n";
            }
            list += (list.empty() ? L"" : L",") + std::wstring(L"\r\n\t\t") + ArgName(a.name, db) + L" => " +
                    (output(a.inOut) ? var : L"NULL");
        }
        // Without arguments the parentheses are left out altogether.
        if (!list.empty()) list = L"\r\n\t(" + list + L"\r\n\t)";
        return head + L"BEGIN\r\n\t" + Q + list + L";\r\nEND;";
    }
    if (Ms(db) || db == dbSybASA) {
        // USE sits in a batch of its own. The declarations and the EXEC then share the next batch,
        // since a local variable is gone after GO.
        std::wstring text = db == dbSybASA ? L"" : L"USE " + q(t.database) + L"\r\nGO\r\n\r\n";
        std::wstring list;
        for (const auto& a : args) {
            if (result(a.inOut)) continue;
            std::wstring v = L"NULL";
            if (output(a.inOut)) {
                // The first character, the "@" of a parameter, is dropped: "@total" gives
                // "@vartotal". The test for an empty name is needed because substr(1) throws on an
                // empty string.
                const std::wstring var = L"@var" + VarPart(a.name.empty() ? a.name : a.name.substr(1));
                text += L"DECLARE " + var + L" " + a.type + L"\r\n";
                if (inToo(a.inOut)) text += L"SET " + var + L" = NULL\r\n";
                v = var + L" OUTPUT";
            }
            // A parameter name is a plain word on these servers: anything else is left out of it.
            std::wstring name;
            for (wchar_t c : a.name)
                if (std::iswalnum(c) || c == L'_' || c == L'@' || c == L'#' || c == L'$') name += c;
            list += (list.empty() ? L"" : L",\r\n") + std::wstring(L"\t") + name + L" = " + v;
        }
        return text + L"EXEC " + Q + L"\r\n" + list + L"\r\nGO";
    }
    if (db == dbMySql) {
        // A result argument means a function, which MySQL calls in a SELECT; otherwise CALL is
        // used. Outputs go to session variables, which need no declaration: an input a and an
        // output b give the arguments (NULL,@varb).
        std::wstring verb = L"CALL", list;
        for (const auto& a : args) {
            if (result(a.inOut)) {
                verb = L"SELECT";
                continue;
            }
            list += (list.empty() ? L"" : L",") + (output(a.inOut) ? L"@var" + VarPart(a.name) : std::wstring(L"NULL"));
        }
        return verb + L" " + Q + L"(" + list + L");";
    }
    if (db == dbDB2) {
        // Outputs are received in variables made by CREATE VARIABLE statements ahead of the call.
        // Unlike Oracle's block, a call without arguments keeps its empty parentheses.
        std::wstring head, list;
        for (const auto& a : args) {
            if (result(a.inOut)) continue;
            const std::wstring var = L"var" + VarPart(a.name);
            if (output(a.inOut)) {
                head += L"CREATE VARIABLE " + var + L" " + a.type + L";\r\n";
                if (inToo(a.inOut)) head += L"SET " + var + L" = NULL;\r\n";
            }
            list += (list.empty() ? L"" : L",\r\n") + std::wstring(L"\t") + (output(a.inOut) ? var : L"NULL");
        }
        return head + L"CALL " + Q + (list.empty() ? L"()" : L"\r\n(" + list + L"\r\n)");
    }
    if (Pg(db)) {
        // Output arguments and the columns of a table result ("Y") come after the inputs and
        // are not passed.
        std::wstring list;
        // The loop stops at the first such argument instead of skipping it, so marks I, I, O give
        // (NULL,NULL). An argument marked B is still passed.
        for (const auto& a : args) {
            if (a.inOut == L'O' || a.inOut == L'Y') break;
            if (result(a.inOut)) continue;
            list += (list.empty() ? L"" : L",") + std::wstring(L"NULL");
        }
        return L"SELECT * FROM " + Q + L"(" + list + L")";
    }
    return {};
}

// Resolves the node, checks that the statement suits its kind, reads columns or arguments through
// the cache and hands everything to OEGenerateStatement. Empty text is returned for any node or
// combination that does not fit.
std::wstring OEGenerateForNode(TDbTreeModel& model, PVirtualNode node, int k, wchar_t addDelim) {
    TAssistManager* am = model.NodeManager(node);
    const TDbTreeNode* d = model.NodeData(node);
    if (!am || !am->pref || !d || d->nodeType != dbeObject || !d->obj) return {};
    TAssistData ad;
    if (!am->FindObjContext(ad, d->obj, true) || !ad.pobj[3]) return {};
    TOEGenTarget t;
    t.dbType = am->pref->dbType;
    t.database = ad.pobj[1] ? ad.pobj[1]->name() : std::wstring();
    t.schema = ad.pobj[2] ? ad.pobj[2]->name() : std::wstring();
    t.object = ad.pobj[3]->name();
    t.isPackage = ad.pobj[3]->OType() == otPackage;
    // Only set for an object inside another one, such as a package's routine; pobj[3] is then the
    // package.
    if (ad.pobj[4]) t.subObject = ad.pobj[4]->name();
    // "-" stands for no delimiter option and becomes 0 for QuoteObjName.
    const wchar_t opt = addDelim == L'-' ? 0 : addDelim;
    // A separate copy gets the connection's database kind. The lambda holds its own copy, so
    // t.quoteColumn does not depend on this local.
    TAssistData quoting = ad;
    quoting.dbType = t.dbType;
    t.quoteColumn = [quoting, opt](const std::wstring& n) { return QuoteObjName(quoting, opt, n); };
    // The innermost object decides the kind, so a routine in a package counts as the routine.
    const TObjType ot = (ad.pobj[4] ? ad.pobj[4] : ad.pobj[3])->OType();
    const bool tableLike = ot == otTable || ot == otView || ot == otMView;
    // SELECT needs a table, view or materialized view; INSERT, UPDATE and DELETE need a table;
    // EXECUTE takes what is not table-like.
    if (k != oskDelete && k != oskExecute && !tableLike) return {};
    if (k == oskExecute && tableLike) return {};
    if ((k == oskInsert || k == oskUpdate || k == oskDelete) && ot != otTable) return {};
    std::vector<TOEGenColumn> cols;
    std::vector<TOEGenArg> args;
    // DELETE uses no columns, so nothing is loaded for it.
    if (k != oskDelete) {
        TAssistData rq = ad;
        rq.qType = tableLike ? qtColumns : qtArgs;
        const int id = am->CacheGetData(rq);
        // An id below 2 stands for no usable list. A column statement ends there, while a call
        // goes on and is written without arguments.
        if (id < 2 && k != oskExecute) return {};
        if (id >= 2) {
            // Defaults listed for the table: the first column a default names gets its definition.
            std::vector<std::pair<std::wstring, std::wstring>> defaults;
            // SELECT shows no values, so the defaults are loaded only for the other column
            // statements.
            if (tableLike && k != oskSelect)
                if (TTableObjList* list = am->LoadTableObjects(rq))
                    for (const auto& to : *list) {
                        if (to->OType() != totDefault) continue;
                        // Column text "qty, price" gives "qty". Without a comma, find returns npos
                        // and substr takes the whole text.
                        std::wstring first = to->colInfo.substr(0, to->colInfo.find(L','));
                        defaults.emplace_back(TrimStr(first), to->definition);
                    }
            auto& arr = am->cache->obj[static_cast<std::size_t>(id)];
            for (auto& o : arr) {
                if (!o.raw) continue;
                if (tableLike) {
                    TOEGenColumn c;
                    c.name = o.name();
                    c.type = o.raw->ColumnType();
                    // Going through unsigned char keeps a mark above 127 from turning negative
                    // where char is signed, so it widens to its own value.
                    c.isNull = static_cast<wchar_t>(static_cast<unsigned char>(o.raw->col_isnull));
                    // If several defaults name the column, the first one listed is used.
                    for (const auto& df : defaults)
                        if (EqualIdentText(df.first, c.name)) {
                            c.hasDefault = true;
                            c.defaultDef = df.second;
                            break;
                        }
                    cols.push_back(std::move(c));
                } else {
                    TOEGenArg a;
                    a.name = o.name();
                    a.type = o.raw->ColumnType();
                    a.inOut = static_cast<wchar_t>(static_cast<unsigned char>(o.raw->arg_inout));
                    args.push_back(std::move(a));
                }
            }
        }
    }
    return OEGenerateStatement(t, k, cols, args);
}

// ---- Update statistics

namespace {

// A macro instead of a constant, because the rows below join it to other string literals while
// compiling. It is undefined after the table.
#define QV_ORA_ANALYZE                                                                                              \
    L"BEGIN DBMS_STATS.GATHER_TABLE_STATS (ownname => '$SCHEMA_NAME$' , tabname => '$OBJECT_NAME$', cascade => "    \
    L"TRUE, estimate_percent => DBMS_STATS.AUTO_SAMPLE_SIZE, method_opt=>'FOR ALL COLUMNS SIZE AUTO', granularity " \
    L"=> 'ALL', degree => 1); END;"

// One row per choice, in the order UpdateStatRows returns them. The quotes around a placeholder
// belong to the template: UpdateStatStatement sees them and doubles the closing quote inside the
// name. A placeholder outside quotes would get DelimName's quotes instead.
const TUpdateStatRow kStatRows[] = {
    {dbPostgre, L"ANALYZE table", L"ANALYZE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\""},
    {dbPostgre, L"VACUUM (reclaim free space) and ANALYZE table",
     L"VACUUM ANALYZE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\""},
    {dbPostgre, L"VACUUM FULL (full rebuild) and ANALYZE table",
     L"VACUUM FULL ANALYZE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\""},
    {dbOracle, L"ANALYZE table", QV_ORA_ANALYZE},
    {dbOracle, L"SHRINK (reclaim free space), and then ANALYZE table",
     L"ALTER TABLE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\" ENABLE ROW MOVEMENT; ALTER TABLE "
     L"\"$SCHEMA_NAME$\".\"$OBJECT_NAME$\" SHRINK SPACE CASCADE; " QV_ORA_ANALYZE},
    {dbOracle, L"COALESCE (unused space), DEALLOCATE UNUSED, and then ANALYZE table",
     L"ALTER TABLE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\" COALESCE; ALTER TABLE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\" "
     L"DEALLOCATE UNUSED SPACE; " QV_ORA_ANALYZE},
    {dbSqlServer, L"UPDATE STATISTICS for table using data sampling",
     L"UPDATE STATISTICS [$SCHEMA_NAME$].[$OBJECT_NAME$] WITH SAMPLE $SAMPLE$ PERCENT, ALL"},
    {dbSqlServer, L"UPDATE STATISTICS for table using full scan",
     L"UPDATE STATISTICS [$SCHEMA_NAME$].[$OBJECT_NAME$] WITH FULLSCAN, ALL"},
    {dbSqlServer, L"SHRINK (reorganize) and then UPDATE STATISTICS for table",
     L"DBCC CLEANTABLE ([$DB_NAME$], \"$SCHEMA_NAME$.$OBJECT_NAME$\", 0); ALTER INDEX ALL ON "
     L"[$SCHEMA_NAME$].[$OBJECT_NAME$] REORGANIZE; UPDATE STATISTICS [$SCHEMA_NAME$].[$OBJECT_NAME$] WITH SAMPLE "
     L"$SAMPLE$ PERCENT, ALL"},
    {dbSybASE, L"UPDATE STATISTICS for table", L"UPDATE ALL STATISTICS [$SCHEMA_NAME$].[$OBJECT_NAME$]"},
    {dbSybASE, L"SHRINK (reclaim free space) and then UPDATE STATISTICS for table",
     L"REORG COMPACT [$SCHEMA_NAME$].[$OBJECT_NAME$]; UPDATE ALL STATISTICS [$SCHEMA_NAME$].[$OBJECT_NAME$]"},
    {dbSybASE, L"SHRINK (full rebuild) and UPDATE STATISTICS for table",
     L"REORG REBUILD [$SCHEMA_NAME$].[$OBJECT_NAME$]"},
    {dbNetezza, L"UPDATE STATISTICS for table", L"GENERATE STATISTICS ON \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\""},
    {dbNetezza, L"SHRINK (reclaim free space) and then UPDATE STATISTICS for table",
     L"GROOM TABLE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\" RECORDS ALL; GENERATE STATISTICS ON "
     L"\"$SCHEMA_NAME$\".\"$OBJECT_NAME$\""},
    {dbSqlite, L"ANALYZE table", L"ANALYZE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\"; ANALYZE sqlite_master"},
    {dbSqlite, L"VACUUM (reclaim free space) and then ANALYZE table",
     L"VACUUM; ANALYZE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\"; ANALYZE sqlite_master"},
    {dbMySql, L"ANALYZE table", L"ANALYZE TABLE `$SCHEMA_NAME$`.`$OBJECT_NAME$`"},
    {dbMySql, L"OPTIMIZE (reclaim free space) and ANALYZE table", L"OPTIMIZE TABLE `$SCHEMA_NAME$`.`$OBJECT_NAME$`"},
    {dbRedshift, L"ANALYZE table", L"ANALYZE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\""},
    {dbRedshift, L"VACUUM (reclaim free space) and ANALYZE table",
     L"VACUUM \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\";ANALYZE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\""},
    {dbRedshift, L"VACUUM FULL (full rebuild) and ANALYZE table",
     L"VACUUM FULL \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\";ANALYZE \"$SCHEMA_NAME$\".\"$OBJECT_NAME$\""},
};
#undef QV_ORA_ANALYZE

// The kinds whose statistics statements name the database part of a table.
bool NamesDatabase(TDbType t) { return t != dbOracle && t != dbMySql && t != dbDB2 && t != dbAccess && t != dbSqlite; }

} // namespace

std::vector<const TUpdateStatRow*> UpdateStatRows(TDbType dbType) {
    // Greenplum has no rows of its own and uses PostgreSQL's.
    if (dbType == dbGreenplum) dbType = dbPostgre;
    std::vector<const TUpdateStatRow*> out;
    for (const auto& r : kStatRows)
        if (r.dbType == dbType) out.push_back(&r);
    // The pointers lead into the constant table and stay valid while the program runs.
    return out;
}

bool UpdateStatSupports(TDbType dbType) { return !UpdateStatRows(dbType).empty(); }

std::wstring UpdateStatCaption(const TUpdateStatRow& row, bool schema) {
    std::wstring s = row.caption;
    // Every "table" in the caption changes, so "ANALYZE table" becomes "ANALYZE tables".
    if (schema) ReplaceAllStr(s, L"table", L"tables");
    return s;
}

std::wstring UpdateStatFormCaption(TDbType dbType, const std::wstring& database, const std::wstring& schema,
                                   const std::wstring& table) {
    // The dot is part of D, so the kinds that name no database get no stray dot. An empty table
    // name selects the caption for a whole schema.
    const std::wstring D = NamesDatabase(dbType) ? DelimName(database, dbType) + L"." : L"";
    if (table.empty()) return L"Update Statistics for Schema " + D + DelimName(schema, dbType);
    return L"Update Statistics for Table " + D + DelimName(schema, dbType) + L"." + DelimName(table, dbType);
}

std::wstring UpdateStatStatement(const std::wstring& templ, TDbType dbType, const std::wstring& database,
                                 const std::wstring& schema, const std::wstring& object, int sample) {
    // The quote the scan is inside: 0 none, else its closing character.
    wchar_t inside = 0;
    // Reads the template once from left to right and keeps track of the quote it is in. Names put
    // in are not read again, so a "$" or a quote within one changes neither the placeholders nor
    // the quote state.
    std::wstring out;
    for (std::size_t i = 0; i < templ.size();) {
        const wchar_t c = templ[i];
        if (c == L'$') {
            const std::size_t end = templ.find(L'$', i + 1);
            // With no closing "$" the key is empty and matches nothing, so the "end + 1" steps
            // below are not reached with npos.
            const std::wstring key = end == std::wstring::npos ? L"" : templ.substr(i, end - i + 1);
            const std::wstring* value = key == L"$DB_NAME$"       ? &database
                                        : key == L"$SCHEMA_NAME$" ? &schema
                                        : key == L"$OBJECT_NAME$" ? &object
                                                                  : nullptr;
            if (value) {
                if (inside == 0) {
                    // Outside quotes the name brings its own delimiters.
                    out += DelimName(*value, dbType);
                } else {
                    // Doubling the closing character keeps the name inside the template's quotes:
                    // with brackets, the name a]b gives [a]]b].
                    for (wchar_t v : *value) {
                        out += v;
                        if (v == inside) out += v;
                    }
                }
                i = end + 1;
                continue;
            }
            if (key == L"$SAMPLE$") {
                out += std::to_wstring(sample);
                i = end + 1;
                continue;
            }
        }
        // An unknown key also comes here: only its "$" is copied and the scan goes on behind it,
        // so its closing "$" may still open a real placeholder.
        if (inside == 0) {
            inside = c == L'"' ? L'"' : c == L'[' ? L']' : c == L'`' ? L'`' : c == L'\'' ? L'\'' : 0;
        } else if (c == inside) {
            // A doubled quote in the template closes here and opens again at the next character,
            // so the state is right after it.
            inside = 0;
        }
        out += c;
        ++i;
    }
    return out;
}

// Percent of rows to sample. Exactly 1000000 rows still give 20, one more gives 5; a count of zero
// or below also gives 20.
int UpdateStatSample(int64_t rows) { return rows > 1000000 ? 5 : 20; }

bool RunUpdateStatistics(TAssistManager& am, const TAssistData& request, const TUpdateStatRow& row, const TStatLog& log,
                         const std::function<void(int, int)>& progress, const std::atomic<bool>* stop) {
    // Checked before any switch, so nothing has to be undone. log is called without a test and
    // must be callable, while progress and stop may be empty.
    if (!am.dbm || !request.pobj[2]) {
        log(L"There is no connection or schema to run on", slError);
        return false;
    }
    const TDbType k = am.pref ? am.pref->dbType : am.dbm->dbType;
    const std::wstring templ = row.templ;
    // The row count is fetched only for templates that use it, which spares the others a count per
    // table.
    const bool needSample = templ.find(L"$SAMPLE$") != std::wstring::npos;
    const std::wstring database = request.pobj[1] ? request.pobj[1]->name() : std::wstring();
    const std::wstring schema = request.pobj[2]->name();
    std::unique_ptr<TDbSwitch> sw;
    // One switch covers all tables of the run, as most of these templates name only schema and
    // table.
    if (k == dbSqlServer || k == dbSybASE || Pg(k) || k == dbNetezza) sw = std::make_unique<TDbSwitch>(am, database);
    int errors = 0;
    auto runTable = [&](PCacheObject table) {
        // Each table works on its own copy of the request, so the caller's object and sub-object
        // stay as they were.
        TAssistData ad = request;
        ad.pobj[3] = table;
        ad.pobj[4] = nullptr;
        int sample = 20;
        if (needSample) sample = UpdateStatSample(am.GetRecCount(ad, 1));
        const std::wstring text = UpdateStatStatement(templ, k, database, schema, table->name(), sample);
        TExecMsgArr msgs;
        bool ok = ExecuteScript(text, *am.dbm, BatchDelim(am), msgs);
        for (const auto& m : msgs) {
            // A message of type 0 is an error and fails the table even when ExecuteScript returned
            // true.
            if (m.errType == 0) ok = false;
            log(m.errMsg, m.errType == 0 ? slError : slNotice);
        }
        // Counts failed tables, not messages. The run goes on with the next table.
        if (!ok) ++errors;
        log(schema + L"." + table->name() + L" ... ", slTable);
        log(ok ? L"OK" : L"FAILED", ok ? slOk : slFailed);
    };
    // A request with an object runs that one alone, without progress or a stop check; without one,
    // the tables of the schema are run.
    if (request.pobj[3]) {
        runTable(request.pobj[3]);
    } else {
        TAssistData ad = request;
        ad.pobj[3] = ad.pobj[4] = nullptr;
        ad.qType = qtObjects;
        const int id = am.CacheGetData(ad);
        std::vector<PCacheObject> tables;
        // The tables are picked out first so that progress knows the total before the first one
        // runs. The pointers lead into the cache's array, which must stay as it is until the loop
        // ends.
        if (id >= 2)
            for (auto& o : am.cache->obj[static_cast<std::size_t>(id)])
                if (o.OType() == otTable && !IsSystemObjectName(o.name(), k)) tables.push_back(&o);
        // An empty schema is no error: a notice is logged, the loop does nothing and the result is
        // true.
        if (tables.empty())
            log(L"No tables found", slNotice);
        else if (progress)
            progress(0, static_cast<int>(tables.size()));
        for (std::size_t i = 0; i < tables.size(); ++i) {
            // The stop flag is read between tables, so a table already started is finished and
            // logged.
            if (stop && stop->load()) break;
            runTable(tables[i]);
            if (progress) progress(static_cast<int>(i + 1), static_cast<int>(tables.size()));
        }
    }
    // Switches the connection back before the summary is logged, so a caller that reacts to the
    // summary finds it in its old database.
    sw.reset();
    log(errors ? L"Completed with errors" : L"Completed successfully", errors ? slSummaryErr : slSummaryOk);
    return errors == 0;
}

} // namespace qv

// ---- Extended objects

namespace qv {

// Builds the drop of an extended object, whose SQL comes from its type's "DROP" template instead
// of OEDropStatement. A node of another kind gives an empty result with no warning; a warning is
// set only when the template yields no SQL.
TOEDropStatement OEExObjectDrop(const TDbTreeModel& model, PVirtualNode node, std::wstring& warning) {
    warning.clear();
    const TDbTreeNode* d = model.NodeData(node);
    TAssistManager* am = model.NodeManager(node);
    if (!am || !am->pref || !d || d->nodeType != dbeObject || !d->obj || d->obj->OType() != otExObject) return {};
    TAssistData ad;
    if (!am->FindObjContext(ad, d->obj, true)) return {};
    // The connection's database kind is preferred, with the preference's kind as the fallback when
    // there is no connection.
    const std::wstring typeName = d->obj->GetObjTypeName(am->dbm ? am->dbm->dbType : am->pref->dbType);
    std::wstring err;
    TOEDropStatement s;
    s.sql = TrimStr(am->LoadSchCmpTemplate(ad, L"DROP", L"", &err));
    if (s.sql.empty()) {
        // An error from loading takes precedence over the general text about a missing template.
        warning = err.empty() ? L"DROP template is not found for object type " + typeName : err;
        return {};
    }
    // The name is shown unquoted because this is text for the user; the SQL has its own from the
    // template.
    s.question = L"Are you sure you want to drop " + typeName + L" " + d->obj->name() + L"?";
    return s;
}

} // namespace qv
