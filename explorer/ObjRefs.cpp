// The references explorer's objects and their discovery: the template expanded and run for an
// object, its result read level by level into shared objects (so shared and cyclic references
// end in one TObjData), DDL loaded once per object, the result tree and the deployment script.
#include "explorer/ObjRefs.h"

#include "assist/cache/AssistTemplates.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "db/TableData.h"
#include "db/sql/SqlScan.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/Errors.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <set>

namespace qv {

// ReadRefRows addresses these by position: entry i is what its cell(i) reads, so reordering the
// list or inserting a name means renumbering the calls there as well.
const wchar_t* const kRefColumns[12] = {
    L"level",
    L"referencing_database",
    L"referencing_schema",
    L"referencing_object_name",
    L"referenced_server",
    L"referenced_database",
    L"referenced_schema",
    L"referenced_object_name",
    L"referenced_object_type",
    L"status",
    L"is_ambiguous",
    L"referenced_object_id",
};
// Kept out of kRefColumns because a result without it is still complete: its absence goes
// unreported and the rows just get an empty columns text.
const wchar_t* const kRefColumnsOptional = L"referenced_columns";
const wchar_t* const kScanObjectCode = L"#SCAN OBJECT CODE;";
const wchar_t* const kReferencesTemplate = L"(references)";
const wchar_t* const kReferencedByTemplate = L"(referenced by)";

// ---- objects ----

std::wstring TObjData::GetFullName() const { return (DbName.empty() ? L"" : DbName + L".") + SchName + L"." + ObjName; }

// The text serves as a message and also takes the place of the DDL in DeploymentScript when an
// object has none.
std::wstring TObjData::GetDDLError() const {
    switch (DDLStatus) {
        case dsNotLoaded:
            return L"Not loaded";
        case dsOK:
            return L"OK";
        case dsObjNotFound:
            return L"Object not found.";
        case dsNoDDL:
            return L"No DDL available for the object.";
        case dsAnotherSrv:
            return L"Object is located at another server.";
        case dsNoConnect:
            return L"Connection failed.";
    }
    // Reached only for a value outside the cases above, which gives an empty text.
    return {};
}

// Fills DDL at most once. The outcome is kept in DDLStatus, failures included, so a second call
// returns the first answer without asking the server again.
bool TObjData::LoadDDL(TAssistManager* am) {
    if (DDLStatus != dsNotLoaded) return DDLStatus == dsOK;
    TAssistData ad;
    if (!am || !am->dbm || !am->InitAssistData(ad)) {
        DDLStatus = dsNoConnect;
        return false;
    }
    // An empty SrvName means the connection's own server. The comparison has to come before the
    // lookup, which could otherwise find a local object of the same name.
    if (!SrvName.empty() && ad.ctxSrv && !EqualIdentText(SrvName, ad.ctxSrv->name())) {
        DDLStatus = dsAnotherSrv;
        return false;
    }
    bool found = false;
    // A catalogue object is located directly. When that fails the pointer is dropped, so that
    // nothing later goes on using an object the catalogue no longer yields.
    if (pObj) {
        found = am->FindObjContext(ad, pObj, false);
        if (!found) pObj = nullptr;
    } else {
        const TDbType k = ad.dbType;
        // Each part is delimited on its own before joining, so a dot inside a name does not split
        // it. The database part and its dot are left out when DbName is empty.
        const std::wstring name =
            (DbName.empty() ? L"" : DelimName(DbName, k) + L".") + DelimName(SchName, k) + L"." + DelimName(ObjName, k);
        found = am->FindObject(name, ad, 0, 2) && ad.pobj[3];
    }
    if (!found) {
        DDLStatus = dsObjNotFound;
        return false;
    }
    std::wstring err;
    DDL = am->GetObjectDDL(ad, &err, false, false, 0);
    // Empty text counts as a result of its own, dsNoDDL, which keeps "found but without source"
    // apart from "not found".
    DDLStatus = DDL.empty() ? dsNoDDL : dsOK;
    return DDLStatus == dsOK;
}

// Finds or creates the one TObjData for a name. The slot owns it through a unique_ptr, so the
// returned reference stays good while further objects are added; callers keep plain pointers to it
// in Items and in TObjRef.
TObjData& TObjRefCache::GetObject(const std::wstring& srv, const std::wstring& db, const std::wstring& sch,
                                  const std::wstring& obj) {
    // An empty server still leaves its dot: database d, schema s and object t give ".d.s.t". Start
    // objects and references must therefore pass the server in the same way to meet in one entry.
    const std::wstring key = srv + L"." + db + L"." + sch + L"." + obj;
    auto& slot = FItems[key];
    if (!slot) {
        slot = std::make_unique<TObjData>();
        slot->SrvName = srv;
        slot->DbName = db;
        slot->SchName = sch;
        slot->ObjName = obj;
    }
    return *slot;
}

// The pointers are borrowed; the cache stays the owner.
std::vector<TObjData*> TObjRefCache::Objects() const {
    std::vector<TObjData*> out;
    out.reserve(FItems.size());
    for (const auto& [key, o] : FItems) out.push_back(o.get());
    return out;
}

// ---- the result set ----

std::wstring MissingColumnText(const std::wstring& column) {
    return L"Column \"" + column + L"\" is not found in the result set.";
}

// Turns the result table into rows of plain values, finding columns by name so their order in the
// query does not matter. A missing column is reported through the callback and then reads as empty
// text or 0 in each row, so the other columns remain usable.
std::vector<TRefRow> ReadRefRows(TBaseTableData& t, const std::function<void(const std::wstring&)>& missing) {
    int col[13];
    for (int i = 0; i < 12; ++i) {
        col[i] = t.FindColumn(kRefColumns[i]);
        if (col[i] < 0 && missing) missing(kRefColumns[i]);
    }
    col[12] = t.FindColumn(kRefColumnsOptional);
    std::vector<TRefRow> rows(size_t(t.RowsCnt()));
    for (int r = 0; r < t.RowsCnt(); ++r) {
        auto cell = [&](int i) { return col[i] < 0 ? std::wstring() : t.GetCell(col[i], r); };
        // Reads a whole number leniently: blank, a lone "-", or any other character gives 0
        // instead of an error, so "-12" gives -12 and "1.5" gives 0.
        auto number = [&](int i) -> int64_t {
            const std::wstring s = TrimStr(cell(i));
            // Eighteen characters hold at most 18 digits, which fit in int64_t, so the
            // multiplication below cannot overflow. Longer text counts as 0.
            if (s.empty() || s.size() > 18) return 0;
            int64_t v = 0;
            size_t k = s[0] == L'-' ? 1 : 0;
            if (k == s.size()) return 0;
            for (; k < s.size(); ++k) {
                if (s[k] < L'0' || s[k] > L'9') return 0;
                v = v * 10 + (s[k] - L'0');
            }
            return s[0] == L'-' ? -v : v;
        };
        TRefRow& row = rows[size_t(r)];
        row.level = int(number(0));
        row.referencingDb = cell(1);
        row.referencingSch = cell(2);
        row.referencingObj = cell(3);
        row.srv = cell(4);
        row.db = cell(5);
        row.sch = cell(6);
        row.obj = cell(7);
        row.type = cell(8);
        row.status = cell(9);
        row.ambiguous = cell(10);
        row.id = number(11);
        row.columns = cell(12);
    }
    return rows;
}

// ---- macros ----

std::wstring ExpandRefMacros(const std::wstring& body, const TObjData& obj, TDbType dbType,
                             const std::wstring& typeKeyword) {
    struct TMacro {
        const wchar_t* name;
        const std::wstring* value; // a name, quoted by context
        // True for values written as they stand: the object id, and the type keyword, which must
        // not be quoted like a name.
        bool number;
    };
    // A local, because the table below keeps only its address; it has to live until the expansion
    // ends.
    const std::wstring id = std::to_wstring(obj.ObjID);
    // No name is the beginning of another, since each ends with its own "$": $REFACTORING_OBJECT$
    // does not match the start of $REFACTORING_OBJECT_ID$. The order of the entries is therefore
    // free.
    const TMacro macros[] = {
        {L"$REFACTORING_DATABASE$", &obj.DbName, false},    {L"$REFACTORING_SCHEMA$", &obj.SchName, false},
        {L"$REFACTORING_OBJECT$", &obj.ObjName, false},     {L"$REFACTORING_OLD_NAME$", &obj.ObjName, false},
        {L"$REFACTORING_NEW_NAME$", &obj.ObjName, false},   {L"$REFACTORING_OBJECT_ID$", &id, true},
        {L"$REFACTORING_OBJECT_TYPE$", &typeKeyword, true},
    };
    const unsigned flags = SqlDialectFlags(dbType);
    const wchar_t* const begin = body.c_str();
    std::wstring out;
    out.reserve(body.size());
    // The macro at p, or null.
    auto macroAt = [&](const wchar_t* p, const wchar_t* end) -> const TMacro* {
        if (*p != L'$') return nullptr;
        for (const TMacro& m : macros) {
            const size_t n = wcslen(m.name);
            // The length test comes first, so a macro that would run past the end of the current
            // literal, comment or body is not matched and nothing beyond it is read.
            if (size_t(end - p) >= n && std::wmemcmp(p, m.name, n) == 0) return &m;
        }
        return nullptr;
    };
    // A literal, name or comment [p, end) copied with each macro written as its place asks: in
    // a value, inside (the quote of a literal, the closing character of a name) is doubled, and
    // with backslash "\\" too; in a comment a value must not end it.
    std::function<void(const wchar_t*, const wchar_t*, wchar_t, bool, bool)> copy;
    // Code: the scanner core finds where each comment, literal, name and body ends.
    std::function<void(const wchar_t*, const wchar_t*)> code = [&](const wchar_t* p, const wchar_t* end) {
        while (p < end) {
            // Macros are tried before the scanner, because in a dialect with dollar quotes
            // $REFACTORING_SCHEMA$ itself looks like an opening tag and would swallow the code
            // after it.
            if (const TMacro* m = macroAt(p, end)) {
                // In plain code a name is written delimited, so the template should carry the bare
                // macro there and no quotes of its own.
                out += m->number ? *m->value : DelimName(*m->value, dbType);
                p += wcslen(m->name);
                continue;
            }
            const wchar_t* after = p + 1;
            // The scanner also gets the character before p, or 0 at the very start of the
            // template, since what precedes a character can decide whether a span begins there.
            switch (SqlSpanAt(p, end, p > begin ? p[-1] : 0, flags, &after)) {
                case ssLineComment:
                case ssBlockComment:
                    copy(p, after, 0, false, true);
                    break;
                case ssStringLit: {
                    const wchar_t* q = p;
                    while (q < after && *q != L'\'' && *q != L'"') ++q; // past an E, N or q prefix
                    // Backslashes count as escapes either for the whole dialect or for one literal
                    // with an E prefix. In the latter case a name a\b has to be written a\\b to
                    // keep its value.
                    const bool escapes = (flags & sdBackslashStrings) || (q > p && (*p == L'E' || *p == L'e'));
                    copy(p, after, q < after ? *q : L'\'', escapes, false);
                    break;
                }
                case ssQuotedName:
                    // The closing character is the one to double, not the opening one: inside [ ]
                    // the name a]b becomes a]]b.
                    copy(p, after, SqlCloseQuote(*p), false, false);
                    break;
                case ssDollarQuote: {
                    // A body is code again: its own literals and names are found inside it.
                    const size_t tag = SqlDollarTagLen(p, end, p > begin ? p[-1] : 0);
                    // The span may also stop at the end of the text without a closing tag. For
                    // $$x$$ the tag is 2 long, 5 >= 4 and the last two characters match, so it is
                    // closed; for $$x it is not, and everything after the tag is body.
                    const bool closed = size_t(after - p) >= 2 * tag && std::wmemcmp(after - tag, p, tag) == 0;
                    out.append(p, tag);
                    // Both tags stay outside the recursive call; otherwise the opening tag would
                    // be recognised as a body again and the recursion would not end.
                    code(p + tag, closed ? after - tag : after);
                    if (closed) out.append(after - tag, tag);
                    break;
                }
                case ssNone:
                    out += *p;
                    // Ordinary text moves on by one character, whatever the scanner left in after.
                    after = p + 1;
                    break;
            }
            p = after;
        }
    };
    // Assigned only here although code refers to it, because the two lambdas were declared first
    // to reach each other. It must be set before code is run below, as calling an empty
    // std::function throws.
    copy = [&](const wchar_t* p, const wchar_t* end, wchar_t inside, bool backslash, bool comment) {
        while (p < end) {
            const TMacro* m = macroAt(p, end);
            if (!m) {
                out += *p++;
                continue;
            }
            const std::wstring& v = *m->value;
            if (m->number) {
                out += v;
            } else if (comment) {
                for (wchar_t ch : v) out += (ch == L'*' || ch == L'/' || ch == L'\r' || ch == L'\n') ? L'_' : ch;
            } else {
                for (wchar_t ch : v) {
                    out += ch;
                    // With inside as the single quote, O'Brien is written O''Brien. A double quote
                    // in the same value stays single, because only the character that would end
                    // this span needs doubling.
                    if (ch == inside || (backslash && ch == L'\\')) out += ch;
                }
            }
            p += wcslen(m->name);
        }
    };
    code(begin, begin + body.size());
    return out;
}

// ---- discovery ----

namespace {

// Saves and restores the connection's statement logging around the query.
class TQuietStatements {
public:
    // The former value is remembered, not assumed false, so guards may nest and the inner one
    // leaves the outer one's setting in place. The destructor restores it on exceptions too.
    explicit TQuietStatements(TDBManager& m) : m_(m), was_(m.noLogStmt) { m_.noLogStmt = true; }
    ~TQuietStatements() { m_.noLogStmt = was_; }
    TQuietStatements(const TQuietStatements&) = delete;
    TQuietStatements& operator=(const TQuietStatements&) = delete;

private:
    TDBManager& m_;
    bool was_;
};

// The key an identifier compare treats as one name.
std::wstring FoldIdent(const std::wstring& s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = IdentUpper(c);
    return out;
}

// Both texts are compared without their blanks, so a template that spaces the directive out
// differently is still recognised. The whole template must be the directive, not just contain it.
bool IsScanDirective(const std::wstring& text) {
    std::wstring compact;
    for (wchar_t c : text)
        if (!IsBlank(c)) compact += c;
    std::wstring want;
    for (const wchar_t* p = kScanObjectCode; *p; ++p)
        if (*p != L' ') want += *p;
    return EqualAsciiText(compact, want);
}

} // namespace

// Rebuilds Items from the starts but leaves the cache as it is, so an object expanded earlier
// keeps its references. Naming one object twice puts the same pointer in Items twice.
void TObjRefScan::SetStartObjects(const std::vector<TRefStart>& starts) {
    Items.clear();
    for (const TRefStart& s : starts) {
        std::wstring rest = s.name;
        // Names are cut from the right, each call shortening rest: "d.s.t" gives t, then s, then
        // d. The order of these three lines decides which part is which.
        std::wstring obj = CutLastName(rest);
        std::wstring sch = CutLastName(rest);
        std::wstring db = CutLastName(rest);
        TAssistData ad;
        // The catalogue object's own levels name it exactly, also when a name holds a ".".
        if (s.obj && am && am->FindObjContext(ad, s.obj, true)) {
            obj = s.obj->name();
            sch = ad.pobj[2] ? ad.pobj[2]->name() : sch;
            db = ad.pobj[1] ? ad.pobj[1]->name() : db;
        }
        // The server is passed empty, as in rows about the connection's own server, so a reference
        // back to a start object finds this same entry.
        TObjData& o = Cache.GetObject(L"", db, sch, obj);
        if (s.obj) {
            o.pObj = s.obj;
            o.ObjID = s.obj->raw ? s.obj->raw->objId : 0;
            o.ObjType = s.obj->OType();
        }
        Items.push_back(&o);
    }
}

// Expands one object by running the template for it, and recurses through BuildReferences into
// references that ask for a query of their own. False means that this query or a nested one
// failed; failed_ then stops the loops of all callers.
bool TObjRefScan::RunReferencesQuery(TObjData& obj) {
    if (ui.progressText) ui.progressText(L"Processing: " + obj.GetFullName());
    if (ui.processMessages) ui.processMessages();
    curObj = &obj;
    if (!am || !am->dbm) {
        failed_ = true;
        scanState = ssIdle;
        if (ui.showError)
            ui.showError(L"Error while executing \"" + templateName + L"\" query:\r\nConnection failed.", true);
        return false;
    }
    const TDbType k = am->pref ? am->pref->dbType : am->dbm->dbType;
    // An object met only as a reference may have no catalogue object, so its keyword then comes
    // from the type read from its row.
    const std::wstring kind = obj.pObj ? ObjectTypeKeyword(*obj.pObj, k, am->dbm->ServerVsn) : ObjTypeName(obj.ObjType);
    resSQL = ExpandRefMacros(templateBody, obj, k, kind);
    // A template that expands to nothing is not an error: the object keeps a null Items, which the
    // tree builder shows as a node without children.
    if (TrimStr(resSQL).empty()) return true;

    std::vector<TRefRow> rows;
    std::wstring error;
    bool gotResult = false;
    if (IsScanDirective(resSQL)) {
        gotResult = ScanObjectCode(obj, rows);
        if (!gotResult) error = am->dbm->lastError;
    } else {
        // The PostgreSQL family reads one database a session: the object's becomes current.
        bool switched = false;
        // Switching is skipped for an empty name and for the database already current. The flag
        // records a switch that took place, so that only then the former database is restored
        // below.
        if (am->dbm->isPG() && !obj.DbName.empty() && !EqualIdentText(obj.DbName, am->dbm->dbConn.dbName))
            switched = am->changeDb(obj.DbName, false, true);
        {
            TDBManager& dbm = *am->dbm;
            TDbLock lock(dbm);
            TNoLog noLog(dbm);
            TQuietStatements quiet(dbm);
            const auto macro = [&](int id, std::wstring& text) {
                switch (id) {
                    case 41:
                        text = obj.DbName;
                        break;
                    case 42:
                        text = obj.SchName;
                        break;
                    case 43:
                    case 44:
                    case 45:
                        text = obj.ObjName;
                        break;
                    case 47:
                        text = std::to_wstring(obj.ObjID);
                        break;
                    case 48:
                        text = kind;
                        break;
                    // For any other id the text remains as ExecuteTemplate handed it over.
                    default:
                        break;
                }
            };
            try {
                if (ExecuteTemplate(*am, resSQL, nullptr, macro)) {
                    if (auto t = FetchResultTable(dbm)) {
                        gotResult = true;
                        rows = ReadRefRows(*t, [&](const std::wstring& c) {
                            if (ui.showError) ui.showError(MissingColumnText(c), false);
                        });
                    } else {
                        // An empty lastError ends as an empty error here, and that later selects
                        // the "No result set" message instead of an error message without a cause.
                        error = dbm.lastError.empty() ? L"-" : dbm.lastError;
                        if (error == L"-") error.clear();
                    }
                } else {
                    error = dbm.lastError.empty() ? L"The statement failed." : dbm.lastError;
                }
            } catch (const EAbort&) {
                // The abort goes on to the caller and skips the close after the try, so the
                // statement has to be closed here.
                dbm.StmtClose(false);
                throw;
            } catch (const std::exception& e) {
                error = ExceptionText(e);
            }
            dbm.StmtClose(false);
        }
        // Runs after the inner scope, when the lock and both logging guards have already been
        // released.
        if (switched) am->pgRestoreDb(false);
    }
    if (!gotResult) {
        failed_ = true;
        scanState = ssIdle;
        const std::wstring text = error.empty() ? L"No result set after executing \"" + templateName + L"\" query."
                                                : L"Error while executing \"" + templateName + L"\" query:\r\n" + error;
        if (ui.showError) ui.showError(text, true);
        return false;
    }
    // Each query numbers its rows from 1 again, however deep the object lies in the whole tree.
    BuildReferences(rows, obj, 1);
    return !failed_;
}

// Picks from the flat rows those that belong under obj, matching both the level and the
// referencing name. With rows A to B at level 1 and B to C at level 2, the call for A takes B, and
// the nested call for B at level 2 takes C.
void TObjRefScan::BuildReferences(const std::vector<TRefRow>& rows, TObjData& obj, int level) {
    // Set before any row is followed. A non-null Items marks the object as expanded or being
    // expanded, so with A to B to A the second meeting with A stops at the test below instead of
    // recursing without end.
    obj.Items = std::make_unique<std::vector<TObjRef>>();
    for (const TRefRow& row : rows) {
        if (failed_) return;
        if (row.level != level || !EqualIdentText(row.referencingDb, obj.DbName) ||
            !EqualIdentText(row.referencingSch, obj.SchName) || !EqualIdentText(row.referencingObj, obj.ObjName))
            continue;
        treeMaxLevel = std::max(treeMaxLevel, level);
        TObjData& ref = Cache.GetObject(row.srv, row.db, row.sch, row.obj);
        obj.Items->push_back({&ref, row.ambiguous.empty() ? rtUnknown : rtAmbiguous, row.columns});
        const size_t at = obj.Items->size() - 1;
        if (ref.Items) continue; // expanded before: shared and cyclic references end here
        ref.ObjType = StrToOType(row.type);
        ref.ObjID = row.id;
        // The entry is reached by its index, since Items is a vector and a reference taken earlier
        // would not survive later growth.
        if (EqualAsciiText(row.status, L"INVALID")) (*obj.Items)[at].refType = rtInvalid;
        // Status 1 means the references of this object are not in the present rows and need a
        // query of their own; for other values they are sought one level deeper in the same rows.
        if (row.status == L"1")
            RunReferencesQuery(ref);
        else
            BuildReferences(rows, ref, level + 1);
        if (row.status == L"2" || row.status == L"3") ref.ParseReferences(am);
    }
}

// Runs the whole scan and leaves scanState as ssDone, or as ssIdle when it was stopped or failed.
// Results passed to addResult before a stop are not taken back.
void TObjRefScan::ScanReferences(const std::vector<TRefStart>& starts) {
    SetStartObjects(starts);
    if (ui.progressText) ui.progressText(L"");
    if (ui.progressPos) ui.progressPos(0);
    if (ui.progressVisible) ui.progressVisible(true);
    if (ui.cancelEnabled) ui.cancelEnabled(true);
    treeMaxLevel = 0;
    failed_ = false;
    scanState = ssScanning;
    const size_t n = Items.size();
    for (size_t i = 0; i < n; ++i) {
        TObjData& cur = *Items[i];
        curObj = &cur;
        // The extra 30 shows some progress on the first object already: with 4 objects the
        // positions are 7, 32, 57 and 82. With no objects the loop is not entered, so n is not 0
        // here.
        const int pos = int((100 * i + 30) / n);
        if (ui.progressPos) {
            // one lower and back again: the bar's animation would otherwise lag behind
            ui.progressPos(pos);
            ui.progressPos(std::max(0, pos - 1));
            ui.progressPos(pos);
        }
        // Cancelling is switched off while the last object is handled; with a single start object
        // that is from the beginning.
        if (ui.cancelEnabled) ui.cancelEnabled(i + 1 != n);
        if (ui.processMessages) ui.processMessages();
        // Read again after processMessages, because that call gives the interface its chance to
        // set the state to idle.
        if (scanState == ssIdle) break;
        // An object already expanded as a reference of an earlier start needs no second query, but
        // is still added as a result of its own.
        if (!cur.Items && !RunReferencesQuery(cur)) break;
        if (ui.addResult) ui.addResult(cur);
    }
    if (scanState == ssIdle) {
        if (ui.progressVisible) ui.progressVisible(false);
        if (ui.cancelEnabled) ui.cancelEnabled(false);
        return;
    }
    ComputeSameness();
    if (ui.progressVisible) ui.progressVisible(false);
    scanState = ssDone;
    if (ui.cancelEnabled) ui.cancelEnabled(false);
}

// Compares each cached object with the first and stops once both flags are false. With no object
// or just one, both stay true. GetDisplayName depends on these flags, so it shortens names
// properly only after this has run.
void TObjRefScan::ComputeSameness() {
    sameDB = sameSchema = true;
    const auto all = Cache.Objects();
    for (size_t i = 1; i < all.size() && (sameDB || sameSchema); ++i) {
        if (!EqualIdentText(all[i]->DbName, all[0]->DbName)) sameDB = false;
        if (!EqualIdentText(all[i]->SchName, all[0]->SchName)) sameSchema = false;
    }
}

std::wstring TObjRefScan::GetDisplayName(const TObjData& obj) const {
    // The database is shown only when databases differ, but the schema appears as soon as either
    // differs, so a database prefix is not followed directly by the object name.
    if (sameDB && sameSchema) return obj.ObjName;
    std::wstring s = obj.SchName + L"." + obj.ObjName;
    if (!sameDB) s = obj.DbName + L"." + s;
    return s;
}

// SQLite keeps no dependency catalogue: an object references the objects of its schema whose
// names its SQL names (a trigger also its table), found with the scanner core so names in
// strings and comments do not count.
bool TObjRefScan::ScanObjectCode(TObjData& obj, std::vector<TRefRow>& rows) {
    TDBManager& dbm = *am->dbm;
    if (dbm.dbType != dbSqlite) {
        dbm.lastError = L"\"" + std::wstring(kScanObjectCode) + L"\" is answered for SQLite connections only.";
        return false;
    }
    struct TMaster {
        std::wstring type, name, table, sql;
    };
    // Filled with copies under the lock, so that scanning the SQL below runs without holding the
    // connection.
    std::vector<TMaster> master;
    {
        TDbLock lock(dbm);
        TNoLog noLog(dbm);
        TQuietStatements quiet(dbm);
        const std::wstring sch = obj.SchName.empty() ? L"main" : obj.SchName;
        auto t = ExecQueryTable(dbm,
                                L"SELECT type, name, tbl_name, sql FROM " + DelimName(sch, dbSqlite) +
                                    L".sqlite_master WHERE type IN ('table', 'view', 'trigger') AND sql IS NOT NULL",
                                0);
        if (!t) {
            dbm.StmtClose(false);
            return false;
        }
        for (int r = 0; r < t->RowsCnt(); ++r)
            master.push_back({t->GetCell(0, r), t->GetCell(1, r), t->GetCell(2, r), t->GetCell(3, r)});
        dbm.StmtClose(false);
    }
    // The names each object's SQL names (the last part of each dotted name, and for a part
    // qualified by a schema only when it is this schema).
    auto names = [&](const TMaster& m) {
        std::set<std::wstring> out;
        TToken tok;
        tok.Init(m.sql.c_str(), dbSqlite);
        std::vector<std::wstring> parts;
        // Ends one dotted name. For "t.col" the part before the last is neither the schema nor
        // main, so col is dropped and t is kept as a possible table; for "main.t" the last part is
        // kept too. A bare name counts whatever its role, even as a column or alias.
        auto flush = [&]() {
            if (parts.empty()) return;
            if (parts.size() == 1 || EqualIdentText(parts[parts.size() - 2], obj.SchName) ||
                EqualIdentText(parts[parts.size() - 2], L"main"))
                out.insert(FoldIdent(parts.back()));
            if (parts.size() >= 2) out.insert(FoldIdent(parts[parts.size() - 2]));
            parts.clear();
        };
        bool dot = false;
        for (TTokenType tt = tok.Next(); tt != ttEof; tt = tok.Next()) {
            // A string counts as a name only right after a dot, so ordinary literals are not taken
            // for objects. An identifier without a dot before it starts a new name, hence the
            // flush.
            if (tt == ttIdent || tt == ttDelimIdent || (tt == ttString && dot)) {
                if (!dot) flush();
                parts.push_back(tok.Text());
                dot = false;
            } else if (tt == ttSymbol && tok.IsEqv(L".")) {
                dot = !parts.empty();
            } else {
                flush();
                dot = false;
            }
        }
        // A name at the very end of the SQL has no token after it to flush it.
        flush();
        if (m.type == L"trigger") out.insert(FoldIdent(m.table));
        return out;
    };
    auto code = [](const std::wstring& type) { return type == L"view" ? L"VI" : type == L"trigger" ? L"TR" : L"TA"; };
    // The direction depends on the template's name, because both templates may carry the same
    // directive.
    const bool reverse = EqualAsciiText(templateName, kReferencedByTemplate);
    const TMaster* self = nullptr;
    for (const auto& m : master)
        if (EqualIdentText(m.name, obj.ObjName)) self = &m;
    // obj is written as the referencing side in both directions, since BuildReferences selects
    // rows by it; for "referenced by" the row's object is thus the one that uses obj. Status 1 has
    // each found object scanned in its turn.
    auto add = [&](const TMaster& m) {
        TRefRow row;
        row.level = 1;
        row.referencingDb = obj.DbName;
        row.referencingSch = obj.SchName;
        row.referencingObj = obj.ObjName;
        row.db = obj.DbName;
        row.sch = obj.SchName;
        row.obj = m.name;
        row.type = code(m.type);
        row.status = L"1";
        rows.push_back(std::move(row));
    };
    if (!reverse) {
        // An object absent from the master list simply has no references.
        if (!self) return true;
        const auto used = names(*self);
        for (const auto& m : master)
            if (&m != self && used.count(FoldIdent(m.name))) add(m);
    } else {
        const std::wstring me = FoldIdent(obj.ObjName);
        for (const auto& m : master)
            if (&m != self && names(m).count(me)) add(m);
    }
    return true;
}

// ---- the result tree ----

namespace {

// Copies the shared object graph into a tree. Items may be null for an object that was not
// expanded, and such a node stays a leaf.
void AddKids(TRefNode& node) {
    if (!node.obj->Items) return;
    for (const TObjRef& r : *node.obj->Items) {
        auto kid = std::make_unique<TRefNode>();
        kid->obj = r.obj;
        kid->refType = r.refType;
        kid->columns = r.columns;
        kid->depth = node.depth + 1;
        kid->parent = &node;
        // Only the path up to the root is searched. An object used by two siblings is therefore
        // repeated in full under both, while one that is its own ancestor becomes a marked leaf,
        // which is what ends the recursion.
        for (const TRefNode* up = &node; up; up = up->parent)
            if (up->obj == r.obj) kid->closesCycle = true;
        // Taken before the move empties kid; the node itself does not move, so its children may
        // point to it as their parent.
        TRefNode& k = *kid;
        node.kids.push_back(std::move(kid));
        if (!k.closesCycle) AddKids(k);
    }
}

} // namespace

std::unique_ptr<TRefNode> BuildRefTree(TObjData& root) {
    auto node = std::make_unique<TRefNode>();
    node->obj = &root;
    AddKids(*node);
    return node;
}

namespace {
// Whether the node has a child shown as a box of its own.
bool HasBoxKids(const TRefNode& n) {
    return std::any_of(n.kids.begin(), n.kids.end(), [](const auto& k) { return !k->closesCycle; });
}
void EachBoxNode(const TRefNode& n, const std::function<void(const TRefNode&)>& f) {
    f(n);
    for (const auto& k : n.kids)
        if (!k->closesCycle) EachBoxNode(*k, f);
}
} // namespace

// Lays the trees out as boxes in preorder, with nodes, boxes and folds running in parallel: index
// i means the same node in all three. Nodes that close a cycle get no box but a link back to the
// ancestor's box.
TRefDiagramGraph RefDiagramGraph(const std::vector<const TRefNode*>& roots, const std::set<const TRefNode*>& folded,
                                 const std::function<int(const TRefNode&)>& boxWidth) {
    TRefDiagramGraph g;
    std::map<const TRefNode*, int> index;
    std::function<void(const TRefNode&)> add = [&](const TRefNode& n) {
        const int i = int(g.boxes.size());
        // Recorded before the children are visited, so a descendant closing a cycle finds its
        // ancestor's index. For A to B to A the boxes are A = 0 and B = 1, and the links are {1,
        // 0} and then {0, 1}.
        index[&n] = i;
        g.nodes.push_back(&n);
        g.boxes.push_back({boxWidth(n), 20, n.depth - 1});
        const bool isFolded = folded.count(&n) > 0;
        g.folds.push_back(!HasBoxKids(n) ? TDiagramBox::fdNone
                          : isFolded     ? TDiagramBox::fdFolded
                                         : TDiagramBox::fdOpen);
        for (const auto& k : n.kids) {
            if (k->closesCycle) {
                for (const TRefNode* up = &n; up; up = up->parent)
                    if (up->obj == k->obj) {
                        g.links.push_back({i, index[up]});
                        break;
                    }
                continue;
            }
            // Comes after the cycle test, so a folded box still shows its own links back to
            // ancestors.
            if (isFolded) continue;
            // add appends the child's box before anything else, so the current size is the index
            // the child will get.
            const int child = int(g.boxes.size());
            add(*k);
            g.links.push_back({i, child});
        }
    };
    for (const TRefNode* r : roots)
        if (r) add(*r);
    return g;
}

// Looks at the full trees, regardless of folding, and gives 0 when there are no roots.
int RefDiagramMaxLevel(const std::vector<const TRefNode*>& roots) {
    int level = 0;
    for (const TRefNode* r : roots)
        if (r) EachBoxNode(*r, [&](const TRefNode& n) { level = std::max(level, n.depth - 1); });
    return level;
}

std::set<const TRefNode*> RefDiagramFoldedTo(const std::vector<const TRefNode*>& roots, int k) {
    std::set<const TRefNode*> out;
    for (const TRefNode* r : roots)
        if (r)
            EachBoxNode(*r, [&](const TRefNode& n) {
                // Deeper nodes are put in the set as well, not just those at the limit, so opening
                // one folded box reveals children that are folded themselves. With k = 2, boxes at
                // level 0 stay open and those at level 1 and below are folded.
                if (n.depth - 1 >= k - 1 && HasBoxKids(n)) out.insert(&n);
            });
    return out;
}

// Gives each object once, after the objects it references, by a depth-first walk with its own
// stack instead of recursion.
std::vector<TObjData*> DeploymentOrder(const std::vector<const TRefNode*>& roots) {
    // Children first: collecting node-first and reversing, as a single tree allows, would put a
    // later root's references after an earlier root that uses them.
    std::vector<TObjData*> out;
    // done holds objects already written out, onPath those still waiting for their children. Both
    // go by object and not by node, since one object can have many nodes.
    std::set<const TObjData*> done, onPath;
    struct TFrame {
        const TRefNode* node;
        size_t next;
    };
    std::vector<TFrame> stack;
    for (const TRefNode* root : roots) {
        if (!root || done.count(root->obj)) continue;
        stack.push_back({root, 0});
        onPath.insert(root->obj);
        while (!stack.empty()) {
            TFrame& f = stack.back();
            if (f.next < f.node->kids.size()) {
                const TRefNode* k = f.node->kids[f.next++].get();
                // Skipping an object on the path breaks a cycle: for A to B to A the result is B,
                // A, because no order could satisfy both.
                if (done.count(k->obj) || onPath.count(k->obj)) continue;
                onPath.insert(k->obj);
                // This may reallocate the stack and leave f dangling, so the loop starts over and
                // takes f anew.
                stack.push_back({k, 0});
                continue;
            }
            onPath.erase(f.node->obj);
            if (done.insert(f.node->obj).second) out.push_back(f.node->obj);
            stack.pop_back();
        }
    }
    return out;
}

std::wstring DeploymentHeader(const std::wstring& version, const std::wstring& time) {
    return L"/" + std::wstring(60, L'*') + L"\r\n* Code generated by Quorvane v" + version + L"\r\n* Time: " + time +
           L"\r\n" + std::wstring(60, L'*') + L"/\r\n\r\n";
}

// Writes each object in the given order under a comment with its name. The callback gets the
// object and its number counted from 1, and returning false ends the script early with what has
// been written so far.
std::wstring DeploymentScript(const std::vector<TObjData*>& emitOrder, const std::wstring& header,
                              const std::function<bool(TObjData&, size_t)>& loadAndGoOn,
                              std::vector<TDeployPiece>* pieces) {
    std::wstring out = header;
    auto lines = [&]() {
        int n = 0;
        for (wchar_t c : out) n += c == L'\n';
        return n;
    };
    for (size_t i = 0; i < emitOrder.size(); ++i) {
        TObjData& o = *emitOrder[i];
        // Counted from 0, this is the blank line before the object's comment: a header with 5 line
        // ends gives 4. The end of a piece is computed likewise, so neighbouring pieces share that
        // blank line.
        const int first = std::max(0, lines() - 1);
        out += L"/* " + o.GetFullName() + L"*/\r\n\r\n";
        if (loadAndGoOn && !loadAndGoOn(o, i + 1)) {
            out += L"-- Cancelled by user\r\n";
            return out;
        }
        // The status is read after the callback, which is the only place in this loop where the
        // DDL can get loaded; without one, an object not loaded earlier is written as "Not
        // loaded".
        out += (o.DDLStatus == dsOK ? o.DDL : o.GetDDLError()) + L"\r\n\r\n";
        if (pieces) pieces->push_back({first, lines() - 1, o.GetFullName()});
    }
    return out;
}

// Finds the places in the text that name obj and returns their offset and length in characters.
// Working on tokens keeps words inside strings and comments from being marked.
std::vector<TRefMark> MarkReferences(const std::wstring& text, const TObjData& obj, TDbType dbType) {
    std::vector<TRefMark> marks;
    TToken tok;
    tok.Init(text.c_str(), dbType);
    const wchar_t* base = text.c_str();
    for (TTokenType tt = tok.Next(); tt != ttEof; tt = tok.Next()) {
        if (tt != ttIdent && tt != ttDelimIdent) continue;
        const wchar_t* start = tok.p;
        std::vector<std::wstring> parts{tok.Text()};
        const wchar_t* end = tok.pEnd();
        while (parts.size() < 3) {
            // Looks ahead on a copy, so a dot without a name after it leaves tok where it was.
            // Only a complete dot and name pair is taken over, and then the outer loop does not
            // examine those parts again.
            TToken look = tok;
            if (look.Next() != ttSymbol || !look.IsEqv(L".")) break;
            const TTokenType nt = look.Next();
            if (nt != ttIdent && nt != ttDelimIdent) break;
            parts.push_back(look.Text());
            end = look.pEnd();
            tok = look;
        }
        const size_t n = parts.size();
        // Parts are compared from the right, and only as many as were written. For Orders in
        // schema dbo, both Orders and dbo.Orders match, the latter marked as a whole, while
        // x.Orders does not.
        bool hit = EqualIdentText(parts[n - 1], obj.ObjName);
        if (hit && n >= 2) hit = EqualIdentText(parts[n - 2], obj.SchName);
        if (hit && n >= 3) hit = EqualIdentText(parts[n - 3], obj.DbName);
        if (hit) marks.push_back({size_t(start - base), size_t(end - start)});
    }
    return marks;
}

} // namespace qv
