// The dependencies wizard's model: the operation kinds, the search over the catalogue, the
// change statements, and the change run with its log and backup.
#include "refactor/DependUnit.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <cwctype>

#include "assist/KwTables.h"
#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistTemplates.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbUnit.h"
#include "db/sql/SqlScan.h"
#include "db/sql/dbUtils.h"
#include "foundation/CommandTable.h"
#include "foundation/Kinds.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ToolPrefs.h"
#include "module/Workspace.h"
#include "refactor/CodeReplacer.h"

namespace qv {

const TScanKindInfo kScanKinds[soCount] = {
    {L"Refactoring - Rename Procedure/Function", L"Procedure/Function Dependencies", L"Schema:",
     L"Procedure/function name:", L"New procedure/function name:", L"Rename procedure/function log:", 3},
    {L"Refactoring - Rename Procedure/Function Parameter", L"Procedure/Function Parameter Dependencies",
     L"Procedure/function name:", L"Parameter name:", L"New parameter name:",
     L"Rename procedure/function parameter log:", 4},
    {L"Refactoring - Rename Table/View", L"Table/View Dependencies", L"Schema:", L"Table/view name:",
     L"New table/view name:", L"Rename table/view log:", 3},
    {L"Refactoring - Rename Column", L"Column Dependencies", L"Table/View name:", L"Column name:", L"New column name:",
     L"Rename table/view column log:", 4},
    {L"Refactoring - Add Column", nullptr, L"Schema:", L"Table name:",
     L"New column specification (example: my_column CHAR(10) NOT NULL):", L"Add column log:", 3},
    {L"Refactoring - Drop Column", nullptr, L"Table name:", L"Column name:", nullptr, L"Drop column log:", 4},
    {L"Refactoring - Add Procedure/Function Parameter", nullptr, L"Schema:", L"Procedure/function name:",
     L"New procedure/function parameter specification (example: my_var CHAR(10)):",
     L"Add procedure/function parameter log:", 3},
    {L"Refactoring - Drop Procedure/Function Parameter", nullptr, L"Procedure/function name:", L"Parameter name:",
     nullptr, L"Drop procedure/function parameter log:", 4},
    {L"Refactoring - Drop Procedure/Function", nullptr, L"Schema:", L"Procedure/function name:", nullptr,
     L"Drop procedure/function log:", 3},
    {L"Refactoring - Drop Table/View", nullptr, L"Schema:", L"Table/view name:", nullptr, L"Drop table/view log:", 3},
    {nullptr, L"Schema Object Search", nullptr, nullptr, L"Search string (code, columns, object names, comments):",
     nullptr, 3},
    {L"Refactoring - Rename Schema", L"Schema Dependencies", L"Schema:", L"Schema name:", L"New schema name:",
     L"Rename schema log:", 2},
    {L"Refactoring - Rename Sequence", L"Sequence Dependencies", L"Schema:", L"Sequence name:", L"New sequence name:",
     L"Rename sequence log:", 3},
    {L"Refactoring - Drop Sequence", nullptr, L"Schema:", L"Sequence name:", nullptr, L"Drop sequence log:", 3},
    {L"Refactoring - Rename Synonym", L"Synonym Dependencies", L"Schema:", L"Synonym name:", L"New synonym name:",
     L"Rename synonym log:", 3},
    {L"Refactoring - Drop Synonym", nullptr, L"Schema:", L"Synonym name:", nullptr, L"Drop synonym log:", 3},
};

bool IsDropKind(TScanObjType k) {
    return k == soDropProc || k == soDropTable || k == soDropSequence || k == soDropSynonym;
}
bool TakesNoNewName(TScanObjType k) { return IsDropKind(k) || k == soColumnDel || k == soArgDel; }

namespace {

bool PgFamily(TDbType t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

std::wstring NowText() {
    const std::time_t t = std::time(nullptr);
    std::tm tmv{};
#ifdef _WIN32
    localtime_s(&tmv, &t);
#else
    localtime_r(&t, &tmv);
#endif
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tmv);
    return std::wstring(buf, buf + std::strlen(buf));
}

std::wstring LevelName(PCacheObject o) {
    if (!o) return {};
    std::wstring n = o->name();
    return EqualText(n, L"noDB") ? std::wstring() : n;
}

// An argument list without its parentheses.
std::wstring BareArgs(std::wstring a) {
    a = TrimStr(a);
    if (a.size() >= 2 && a.front() == L'(' && a.back() == L')') a = a.substr(1, a.size() - 2);
    return a;
}

std::wstring Unquoted(const std::wstring& s) {
    if (s.size() >= 2 && (s[0] == L'"' || s[0] == L'`' || s[0] == L'[')) {
        TToken t;
        t.p = s.c_str();
        t.len = s.size();
        return t.Text();
    }
    return s;
}

} // namespace

// ---- TdbObjectRec ----

void TdbObjectRec::DeleteFound(size_t index) {
    if (index < foundPos.size()) foundPos.erase(foundPos.begin() + static_cast<std::ptrdiff_t>(index));
}
bool TdbObjectRec::HasAutoReplace() const {
    return std::any_of(foundPos.begin(), foundPos.end(), [](const TTokenInfo& t) { return t.typ == 0; });
}
bool TdbObjectRec::InStrAndCmtOnly() const {
    return std::all_of(foundPos.begin(), foundPos.end(), [](const TTokenInfo& t) { return t.flag == kInStrOrCmt; });
}
int TdbObjectRec::MustBeEdited() const {
    int r = 0;
    for (const TTokenInfo& t : foundPos) {
        if (t.typ == 1) return 2;
        if (t.typ == 2) r = 1;
    }
    return r;
}
std::wstring TdbObjectRec::FullName() const {
    std::wstring r;
    for (const std::wstring* p : {&db, &schema, &name})
        if (!p->empty()) r += (r.empty() ? L"" : L".") + *p;
    return r;
}

// ---- The model ----

TDependencies::TDependencies(TAssistManager* a, const TAssistData* request, TScanObjType kind, bool allowRename,
                             TrfRulesPref* rules)
    : am(a), ScanObjType(kind), AllowRename(allowRename), rfPrefs(rules) {
    if (request) {
        dbType = request->dbType;
        for (int i = 1; i <= 4; ++i) {
            levels[i] = request->pobj[i];
            names[i] = LevelName(levels[i]);
        }
        objType = OTypeOf(levels[3]);
    } else if (am && am->dbm) {
        dbType = am->dbm->dbType;
    }
    if (am && am->dbm) {
        dbType = am->dbm->dbType;
        serverVsn = am->dbm->connected ? am->dbm->GetServerVsn() : 0;
    }
    delim = GetDelimChar(dbType);
    if (delim == 0) delim = L'"';
    const int level = Info().level;
    oldName = names[level];
    if (ScanObjType == soArgDel) oldName = names[3];
    if (ScanObjType == soColumnDel) oldName = names[4];
    if (rfPrefs && rfPrefs->scanProcPars) ScanFlags = rfPrefs->scanProcPars;
    if (!AllowRename) ScanFlags &= ~sfEditor;
    ChooseTemplates();
    ArgIdx = ParameterIndex();
}

int TDependencies::ParameterIndex() {
    // The parameter's place among the routine's cached arguments, a return entry first not
    // counted; for a new parameter the number of parameters there are.
    if (!levels[3] || !am || !am->cache) return -1;
    if (ScanObjType != soArg && ScanObjType != soArgDel && ScanObjType != soArgAdd) return -1;
    const std::vector<PCacheObject> args = CacheList(levels[3], qtArgs);
    auto isReturn = [](PCacheObject a) { return a->raw && (a->raw->arg_inout == 'R' || a->raw->arg_inout == 'C'); };
    if (ScanObjType == soArgAdd) {
        int n = 0, returns = 0;
        for (PCacheObject a : args) {
            if (isReturn(a)) {
                if (++returns == 2) break;
                continue;
            }
            ++n;
        }
        return n;
    }
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == levels[4] || EqualText(args[i]->name(), names[4]))
            return static_cast<int>(i) - (!args.empty() && isReturn(args[0]) ? 1 : 0);
    return -1;
}

void TDependencies::ChooseTemplates() {
    searchSQL = renameSQL = grantsSQL = searchColSQL = nullptr;
    if (!rfPrefs) return;
    auto pick = [&](std::initializer_list<const wchar_t*> names) -> TrfRulePref* {
        for (const wchar_t* n : names)
            if (TrfRulePref* t = rfPrefs->FindTemplate(n, serverVsn)) return t;
        return nullptr;
    };
    const bool table = objType == otTable;
    const auto objectSearch = [&](const wchar_t* first) { return pick({first, L"object search", L"search"}); };
    switch (ScanObjType) {
        case soProc:
            searchSQL = objectSearch(L"procedure search");
            renameSQL = pick({L"procedure rename", L"object rename", L"rename"});
            break;
        case soArg:
            searchSQL = pick({L"parameter search", L"search"});
            renameSQL = pick({L"parameter rename", L"rename"});
            if (!AllowRename) searchColSQL = objectSearch(L"procedure search");
            break;
        case soTable:
            searchSQL = objectSearch(L"table search");
            renameSQL = table ? pick({L"table rename", L"object rename", L"rename"})
                              : pick({L"view rename", L"object rename", L"rename"});
            break;
        case soColumn:
            searchSQL = pick({L"column search", L"search"});
            renameSQL = table ? pick({L"table column rename", L"column rename", L"rename"})
                              : pick({L"view column rename", L"column rename", L"rename"});
            break;
        case soColumnAdd:
            searchSQL = objectSearch(L"table search");
            renameSQL = pick({L"column add"});
            break;
        case soColumnDel:
            searchSQL = pick({L"column search", L"search"});
            renameSQL = pick({L"column delete"});
            searchColSQL = objectSearch(L"table search");
            break;
        case soArgAdd:
            searchSQL = objectSearch(L"procedure search");
            break;
        case soArgDel:
            searchSQL = objectSearch(L"procedure search");
            searchColSQL = objectSearch(L"procedure search");
            break;
        case soDropProc:
            searchSQL = objectSearch(L"procedure search");
            renameSQL = pick({objType == otProc ? L"procedure drop" : L"function drop"});
            break;
        case soDropTable:
            searchSQL = objectSearch(L"table search");
            renameSQL = pick({table || (dbType == dbDB2 && objType == otMView) ? L"table drop" : L"view drop"});
            break;
        case soCode:
            searchSQL = pick({L"code search"});
            break;
        case soSchema:
            searchSQL = pick({L"schema search", L"search"});
            renameSQL = pick({L"schema rename"});
            break;
        case soSequence:
            searchSQL = objectSearch(L"sequence search");
            renameSQL = pick({L"sequence rename", L"object rename", L"rename"});
            break;
        case soDropSequence:
            searchSQL = objectSearch(L"sequence search");
            renameSQL = pick({L"sequence drop"});
            break;
        case soSynonym:
            searchSQL = objectSearch(L"synonym search");
            renameSQL = pick({L"synonym rename"});
            break;
        case soDropSynonym:
            searchSQL = objectSearch(L"synonym search");
            renameSQL = pick({L"synonym drop"});
            break;
        default:
            break;
    }
    grantsSQL = pick({L"copy grants"});
    // A template without text is no template.
    for (TrfRulePref** t : {&searchSQL, &renameSQL, &grantsSQL, &searchColSQL})
        if (*t && TrimStr((*t)->body).empty()) *t = nullptr;
}

std::vector<PCacheObject> TDependencies::CacheList(PCacheObject parent, int qType) {
    std::vector<PCacheObject> out;
    if (!am) return out;
    TAssistData ad;
    if (parent) {
        if (!am->FindObjContext(ad, parent, true)) return out;
        const TObjType pt = parent->OType();
        ad.pobj[pt == otDatabase ? 1 : pt == otSchema ? 2 : 3] = parent;
    } else if (!am->InitAssistData(ad)) {
        return out;
    }
    ad.qType = static_cast<decltype(ad.qType)>(qType);
    const int id = am->CacheGetData(ad);
    if (id >= 2)
        for (auto& o : am->cache->obj[static_cast<size_t>(id)]) out.push_back(&o);
    return out;
}

void TDependencies::FillDbList() {
    DbList.clear();
    DbListVisible = false;
    const TDbType k = dbType;
    if (ScanObjType != soCode || !am ||
        !(k == dbOracle || k == dbSqlServer || k == dbMySql || k == dbDB2 || k == dbSybASE || PgFamily(k)))
        return;
    TAssistData ctx;
    if (!am->InitAssistData(ctx)) return;
    DbListVisible = true;
    DbListOfDatabases = k == dbSqlServer || k == dbSybASE;
    const std::wstring ctxDb = ctx.GetCtxDB(), ctxSchema = ctx.GetCtxSchema();
    PCacheObject own = nullptr;
    for (PCacheObject d : CacheList(nullptr, qtDatabases)) {
        if (d->OType() != otDatabase) continue;
        if (DbListOfDatabases) {
            DbList.push_back({d->name(), EqualText(d->name(), ctxDb)});
        } else if (!own || EqualText(d->name(), ctxDb)) {
            own = d;
        }
    }
    if (DbListOfDatabases || !own) return;
    for (PCacheObject sc : CacheList(own, qtSchemas))
        if (sc->OType() == otSchema) DbList.push_back({sc->name(), EqualText(sc->name(), ctxSchema)});
}

bool TDependencies::DatabasePasses(PCacheObject db, const std::wstring& ctxDb) const {
    if (db->OType() != otDatabase) return false;
    const std::wstring dn = db->name();
    if (DbListVisible && DbListOfDatabases) {
        for (const TDbListItem& i : DbList)
            if (EqualText(i.name, dn)) return i.checked;
        return false;
    }
    const bool own = db == levels[1] || EqualText(dn, ctxDb) || EqualText(dn, L"noDB");
    return own || (ScanFlags & sfAllDb);
}

bool TDependencies::UseDatabase(const std::wstring& db) {
    if (!am || !am->dbm || !PgFamily(dbType) || db.empty()) return true;
    if (pgSwitched_ && EqualIdentText(db, baseDb_)) {
        LeaveDatabase();
        return true;
    }
    if (!pgSwitched_) {
        if (EqualIdentText(db, am->dbm->dbConn.dbName)) return true;
        baseDb_ = am->dbm->dbConn.dbName;
    }
    PCacheObject dbo = nullptr;
    for (PCacheObject d : CacheList(nullptr, qtDatabases))
        if (d->OType() == otDatabase && EqualIdentText(d->name(), db)) dbo = d;
    if (!dbo) return false;
    TAssistData ad;
    ad.pobj[1] = dbo;
    bool failed = false;
    if (am->pgChangeDb(ad, failed)) pgSwitched_ = true;
    return !failed;
}

void TDependencies::LeaveDatabase() {
    if (!pgSwitched_ || !am) return;
    pgSwitched_ = false;
    am->pgRestoreDb(true);
}

bool TDependencies::SchemaPasses(PCacheObject schema) const {
    if (schema->OType() != otSchema) return false;
    if (!DbListVisible || DbListOfDatabases) return true;
    for (const TDbListItem& i : DbList)
        if (EqualText(i.name, schema->name())) return i.checked;
    return false;
}

std::wstring TDependencies::RunTemplateQuery(const TrfRulePref& t, bool& failed) {
    failed = false;
    if (!am || !am->dbm) {
        failed = true;
        return {};
    }
    const std::wstring sql = ExpandTemplate(t.body);
    std::wstring res;
    failed = !ExecuteTemplate(
                 *am, sql, &res, [this](int id, std::wstring& v) { GetMacroValue(id, v); }, true) ||
             !am->dbm->lastError.empty();
    return res;
}

bool TDependencies::SearchByTemplate(PCacheObject db, const std::vector<PCacheObject>& schemas) {
    // A sorted list without duplicates (case aside) of the rows of both searches.
    std::vector<std::wstring> rows;
    auto addRows = [&](const std::wstring& text) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find_first_of(L"\r\n", start);
            if (end == std::wstring::npos) end = text.size();
            const std::wstring line = TrimStr(text.substr(start, end - start));
            start = end + 1;
            if (line.empty()) continue;
            if (std::none_of(rows.begin(), rows.end(), [&](const std::wstring& r) { return EqualText(r, line); }))
                rows.push_back(line);
        }
    };
    auto run = [&](const TrfRulePref& t) {
        bool failed = false;
        const std::wstring res = RunTemplateQuery(t, failed);
        if (failed && ui.error) ui.error(am && am->dbm ? am->dbm->lastError : std::wstring());
        addRows(res);
    };
    run(*searchSQL);
    if (searchColSQL) {
        const std::wstring keep = oldName;
        oldName = names[3];
        run(*searchColSQL);
        oldName = keep;
    }
    const bool ownDb = levels[1] ? db == levels[1] : true;
    if (ownDb && !names[3].empty()) addRows(names[2] + L"\t" + names[3]);
    std::sort(rows.begin(), rows.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](wchar_t x, wchar_t y) { return AsciiLower(x) < AsciiLower(y); });
    });
    for (std::wstring line : rows) {
        const std::wstring object = CutLastName(line);
        const std::wstring schema = CutLastName(line);
        PCacheObject sc = nullptr;
        for (PCacheObject s : schemas)
            if (s->OType() == otSchema && EqualText(s->name(), schema)) sc = s;
        if (!sc || !SchemaPasses(sc)) continue;
        PCacheObject obj = nullptr;
        for (PCacheObject o : CacheList(sc, qtObjects))
            if (EqualText(o->name(), object)) obj = o;
        if (!obj) continue;
        TAssistData oad;
        if (!ProcessCatalogueObject(oad, obj)) return false;
    }
    return true;
}

TDependencies::~TDependencies() {
    if (logF_) std::fclose(logF_);
    if (bakF_) std::fclose(bakF_);
}

std::wstring TDependencies::Title() const {
    const TScanKindInfo& k = Info();
    const wchar_t* t = AllowRename && k.renameCaption ? k.renameCaption : k.depCaption ? k.depCaption : k.renameCaption;
    return t ? t : L"";
}

std::wstring TDependencies::Q(const std::wstring& name) const {
    // Quoted where the name needs it (and always for a keyword), the closing delimiter doubled.
    TAssistData a;
    a.dbType = dbType;
    std::wstring q = QuoteObjName(a, 0, name);
    if (q == name) {
        const TKwType k = GetWordKw(name.c_str(), static_cast<int>(name.size()));
        if (k != kwNone && k != kwUnknown) q = DelimName(name, dbType);
    }
    return q;
}

void TDependencies::SetNewName(const std::wstring& typed) {
    std::wstring n = TrimStr(typed);
    const TScanObjType k = ScanObjType;
    if (k == soProc || k == soTable || k == soColumn || k == soSchema || k == soSequence || k == soSynonym) {
        if (!n.empty() && (n[0] == delim || n[0] == L'"' || n[0] == L'[')) {
            const wchar_t close = n[0] == L'[' ? L']' : n[0];
            if (n.size() < 2 || n.back() != close) n += close;
        } else if (!n.empty()) {
            bool quote = n[0] >= L'0' && n[0] <= L'9';
            bool upper = false, lower = false;
            for (wchar_t c : n) {
                const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= 0x402 && c <= 0x44F);
                if (!letter && !(c >= L'0' && c <= L'9') && c != L'_' && c != L'#' && c != L'@' && c != L'$')
                    quote = true;
                if ((c == L'#' || c == L'@') && dbType == dbMySql) quote = true;
                if (c == L'$' && (dbType == dbSqlServer || dbType == dbSybASE || dbType == dbSybASA)) quote = true;
                if ((c >= L'a' && c <= L'z') || (c >= 0x430 && c <= 0x44F)) lower = true;
                if ((c >= L'A' && c <= L'Z') || (c >= 0x410 && c <= 0x42F)) upper = true;
            }
            if (quote || (upper && lower)) n = Q(n);
        }
    } else if ((k == soArg || k == soArgAdd) && (dbType == dbSqlServer || dbType == dbSybASE || dbType == dbSybASA) &&
               !n.empty() && n[0] != L'@') {
        n = L"@" + n;
    }
    newName = n;
}

// The next word of a new parameter's declaration from at: leading blanks and one bracketed
// group skipped, then a quoted identifier without its quotes or a word up to a separator.
static std::wstring NextSpecWord(const std::wstring& spec, size_t& at, TDbType db) {
    const unsigned flags = SqlDialectFlags(db);
    auto blanks = [&] {
        while (at < spec.size() && SqlIsBlank(spec[at])) ++at;
    };
    blanks();
    if (at < spec.size() && spec[at] == L'(') {
        int depth = 0;
        for (; at < spec.size(); ++at) {
            if (spec[at] == L'(') ++depth;
            if (spec[at] == L')' && --depth == 0) {
                ++at;
                break;
            }
        }
        blanks();
    }
    if (at >= spec.size()) return {};
    const wchar_t open = spec[at];
    if (open == L'"' || open == L'`' || open == L'[') {
        const wchar_t close = open == L'[' ? L']' : open;
        const size_t e = spec.find(close, at + 1);
        const size_t end = e == std::wstring::npos ? spec.size() : e;
        std::wstring w = spec.substr(at + 1, end - at - 1);
        at = e == std::wstring::npos ? spec.size() : e + 1;
        return w;
    }
    const size_t b = at;
    while (at < spec.size() && (SqlWordGoesOn(spec[at], flags) || spec[at] == L'@')) ++at; // "@p" on SQL Server
    return spec.substr(b, at - b);
}

std::wstring TDependencies::ValidateNewName() const {
    if (TakesNoNewName(ScanObjType)) return {};
    if (newName.empty()) {
        std::wstring l = Info().lblNewName ? Info().lblNewName : L"";
        const size_t colon = l.rfind(L':');
        if (colon != std::wstring::npos && colon + 1 == l.size()) l.erase(colon);
        if (ScanObjType == soColumnAdd) l = L"New column definition";
        return l + L" must be specified.";
    }
    if (ScanObjType == soArgAdd) {
        // mode? name type...: a parameter without a name or a type is refused here rather than
        // by the server halfway through the changes
        const bool pg = PgFamily(dbType);
        const bool modes = pg || dbType == dbMySql || dbType == dbDB2 || dbType == dbSybASE || dbType == dbSybASA;
        auto isMode = [](const std::wstring& w) {
            return EqualText(w, L"in") || EqualText(w, L"out") || EqualText(w, L"inout");
        };
        size_t at = 0;
        std::wstring name = NextSpecWord(newName, at, dbType);
        if ((modes && isMode(name)) || (pg && EqualText(name, L"variadic"))) name = NextSpecWord(newName, at, dbType);
        std::wstring type = NextSpecWord(newName, at, dbType);
        if (dbType == dbOracle) {
            if (isMode(type)) type = NextSpecWord(newName, at, dbType);
            if (EqualText(type, L"nocopy")) type = NextSpecWord(newName, at, dbType);
        } else if (dbType == dbSqlServer && objType == otFunc && EqualText(type, L"as")) {
            type = NextSpecWord(newName, at, dbType);
        }
        if (type.empty() && (pg || dbType == dbDB2) && !name.empty()) {
            // one word: a type without a name
            type = name;
            name = L"-";
        }
        if (name.empty()) return L"Invalid parameter name";
        if (type.empty()) return L"Data type must be specified.";
    }
    return {};
}

TdbObjectRec* TDependencies::FindTargetRecord() {
    for (auto& r : DepObjs)
        if (EqualText(r->name, names[3]) && EqualText(r->schema, names[2]) && EqualText(r->db, names[1]))
            return r.get();
    for (auto& r : DepObjs)
        if (r->isRenamed && !r->name.empty()) return r.get();
    return nullptr;
}

// ---- Templates and macros ----

void TDependencies::GetMacroValue(int macroId, std::wstring& value) {
    TdbObjectRec* r = CurDBObject;
    switch (macroId) {
        case 41:
            value = r ? r->db : names[1];
            break;
        case 42:
            value = r ? r->schema : names[2];
            break;
        case 43:
            value = r ? r->name : names[3];
            break;
        case 44:
            value = r ? r->name : oldName;
            break;
        case 45:
            value = r ? r->name : Unquoted(LastNamePart(newName));
            break;
        case 46:
            value = PgArgs(nullptr);
            break;
        case 47:
            value = levels[3] && levels[3]->raw ? std::to_wstring(levels[3]->raw->objId) : L"0";
            break;
        case 48:
            value = levels[3] ? levels[3]->GetObjTypeName(dbType) : L"";
            break;
        default:
            break;
    }
}

std::wstring TDependencies::ExpandTemplate(const std::wstring& body) {
    // Text-form macros: names become quoted identifiers, ids and types stay bare words of the
    // catalogue, the argument list goes as read. No value goes into the text unescaped.
    std::wstring out;
    for (size_t i = 0; i < body.size();) {
        bool done = false;
        if (body[i] == L'$') {
            for (int m = 0; m < 8 && !done; ++m) {
                const std::wstring name = BindableMacros[m];
                if (body.compare(i, name.size(), name) != 0) continue;
                std::wstring v;
                GetMacroValue(kFirstBindableMacro + m, v);
                const int id = kFirstBindableMacro + m;
                if (id <= 45)
                    out += Q(v);
                else if (id == 47)
                    out += std::to_wstring(std::wcstoll(v.c_str(), nullptr, 10));
                else
                    out += v;
                i += name.size();
                done = true;
            }
        }
        if (!done) out += body[i++];
    }
    return out;
}

std::wstring TDependencies::ReplaceBindMacros(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        bool done = false;
        if (text[i] == L':' && (i + 1 < text.size() && text[i + 1] != L':') && (i == 0 || text[i - 1] != L':')) {
            for (int m = 0; m < 8 && !done; ++m) {
                std::wstring name = BindableMacros[m];
                name = name.substr(1, name.size() - 2);
                if (i + 1 + name.size() > text.size()) continue;
                if (!EqualText(text.substr(i + 1, name.size()), name)) continue;
                std::wstring v;
                GetMacroValue(kFirstBindableMacro + m, v);
                out += QuotedSqlStr(v, dbType);
                i += 1 + name.size();
                done = true;
            }
        }
        if (!done) out += text[i++];
    }
    return out;
}

std::wstring TDependencies::PgArgs(TdbObjectRec* rec) {
    (void)rec;
    if (!PgFamily(dbType) || !am || !levels[3]) return {};
    const TObjType t = objType;
    if (t != otProc && t != otFunc && t != otTblFunc) return {};
    TAssistData ad;
    if (!am->FindObjContext(ad, levels[3], true)) return {};
    return BareArgs(am->pgFunctionArgs(ad));
}

std::wstring TDependencies::RenameTemplate() const {
    // The rules' own template first; else the built-in renames, written with the text macros
    // (quoted on expansion).
    if (renameSQL) return renameSQL->body;
    const std::wstring tbl = L"$REFACTORING_SCHEMA$.$REFACTORING_OBJECT$";
    const bool pg = PgFamily(dbType);
    const bool mysql8 = dbType == dbMySql && (serverVsn >> 16) >= 8; // MySQL 8, MariaDB 10.5 and later
    const bool mariaRename =
        dbType == dbMySql && ((serverVsn >> 16) > 10 || ((serverVsn >> 16) == 10 && ((serverVsn >> 8) & 0xFF) >= 5));
    switch (ScanObjType) {
        case soColumn:
            if (objType == otTable && (pg || dbType == dbSqlite || mysql8 || mariaRename))
                return L"ALTER TABLE " + tbl + L" RENAME COLUMN $REFACTORING_OLD_NAME$ TO $REFACTORING_NEW_NAME$";
            if (objType == otView && pg)
                return L"ALTER VIEW " + tbl + L" RENAME COLUMN $REFACTORING_OLD_NAME$ TO $REFACTORING_NEW_NAME$";
            return {};
        case soTable:
            if (pg)
                return std::wstring(objType == otView ? L"ALTER VIEW " : L"ALTER TABLE ") + tbl +
                       L" RENAME TO $REFACTORING_NEW_NAME$";
            if (dbType == dbMySql) return L"RENAME TABLE " + tbl + L" TO $REFACTORING_SCHEMA$.$REFACTORING_NEW_NAME$";
            if (dbType == dbSqlite && objType == otTable)
                return L"ALTER TABLE " + tbl + L" RENAME TO $REFACTORING_NEW_NAME$";
            return {};
        case soProc:
            if (pg)
                return L"ALTER $REFACTORING_OBJECT_TYPE$ " + tbl +
                       L"($REFACTORING_PROTO$) RENAME TO $REFACTORING_NEW_NAME$";
            return {};
        case soSchema:
            if (pg) return L"ALTER SCHEMA $REFACTORING_OLD_NAME$ RENAME TO $REFACTORING_NEW_NAME$";
            return {};
        case soSequence:
            if (pg) return L"ALTER SEQUENCE " + tbl + L" RENAME TO $REFACTORING_NEW_NAME$";
            return {};
        default:
            return {};
    }
}

std::wstring MySqlColumnDefinition(const std::wstring& createTable, const std::wstring& col) {
    size_t start = 0;
    while (start < createTable.size()) {
        size_t end = createTable.find(L'\n', start);
        if (end == std::wstring::npos) end = createTable.size();
        std::wstring line = TrimStr(createTable.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] != L'`') continue;
        TToken t;
        t.p = line.c_str();
        const wchar_t* q = line.c_str();
        if (GetToken(q, t, L'`', true, false) != ttDelimIdent) continue;
        if (!EqualText(t.Text(), col)) continue;
        std::wstring def = TrimStr(std::wstring(t.pEnd()));
        if (!def.empty() && def.back() == L',') def.pop_back();
        return TrimStr(def);
    }
    return {};
}

std::wstring TDependencies::QueryText(const std::wstring& sql) {
    std::wstring res;
    if (!am || !ExecuteTemplate(*am, sql, &res, [this](int id, std::wstring& v) { GetMacroValue(id, v); })) return {};
    return res;
}

std::wstring TDependencies::MySqlShowCreate(TObjType t, const std::wstring& schema, const std::wstring& name) {
    // The catalogue's DDL query covers views; routines and triggers come from SHOW CREATE, whose
    // third column is the statement (the columns after it are character sets, without tabs).
    const wchar_t* word = t == otProc      ? L"PROCEDURE"
                          : t == otFunc    ? L"FUNCTION"
                          : t == otTrigger ? L"TRIGGER"
                                           : nullptr;
    if (!word) return {};
    const std::wstring res = QueryText(std::wstring(L"SHOW CREATE ") + word + L" " + Q(schema) + L"." + Q(name));
    size_t a = res.find(L'\t');
    if (a == std::wstring::npos) return {};
    a = res.find(L'\t', a + 1);
    if (a == std::wstring::npos) return {};
    const size_t b = res.find(L'\t', a + 1);
    return TrimStr(res.substr(a + 1, b == std::wstring::npos ? std::wstring::npos : b - a - 1));
}

std::wstring TDependencies::MySqlColumnLine() {
    // The column's whole definition (type, default, AUTO_INCREMENT, comment, collation) from the
    // server's own CREATE TABLE text, so that renaming it keeps everything but the name.
    const std::wstring text = QueryText(L"SHOW CREATE TABLE " + Q(names[2]) + L"." + Q(names[3]));
    std::wstring createText = text;
    const size_t tab = text.find(L'\t');
    if (tab != std::wstring::npos) createText = text.substr(tab + 1);
    return MySqlColumnDefinition(createText, names[4]);
}

std::wstring TDependencies::MakeObjectScript(bool quoteBinds) {
    const std::wstring tmpl = RenameTemplate();
    if (!tmpl.empty()) {
        std::wstring s = ExpandTemplate(tmpl);
        return quoteBinds ? ReplaceBindMacros(s) : s;
    }
    const std::wstring tbl = (names[2].empty() ? L"" : Q(names[2]) + L".") + Q(names[3]);
    switch (ScanObjType) {
        case soColumn:
            if (dbType == dbMySql && objType == otTable) {
                const std::wstring def = MySqlColumnLine();
                if (def.empty()) return {};
                return L"ALTER TABLE " + tbl + L" CHANGE COLUMN " + Q(names[4]) + L" " + Q(Unquoted(newName)) + L" " +
                       def;
            }
            return {};
        case soColumnAdd:
            return L"ALTER TABLE " + tbl + L" ADD " + newName;
        case soColumnDel:
            return L"ALTER TABLE " + tbl + L" DROP COLUMN " + Q(oldName);
        case soDropProc:
        case soDropTable:
        case soDropSequence:
        case soDropSynonym:
            return DropStatement(objType, names[2], names[3], PgArgs(nullptr));
        default:
            return {};
    }
}

std::wstring TDependencies::MakeInverseScript() {
    const std::wstring tbl = (names[2].empty() ? L"" : Q(names[2]) + L".") + Q(names[3]);
    switch (ScanObjType) {
        case soColumnAdd: {
            std::wstring col = newName;
            TToken t;
            t.p = col.c_str();
            const wchar_t* q = col.c_str();
            if (GetToken(q, t, delim, true, false) != ttEof) col = t.Text();
            return L"ALTER TABLE " + tbl + L" DROP COLUMN " + Q(col);
        }
        case soColumnDel: {
            std::wstring type = levels[4] && levels[4]->raw ? levels[4]->raw->ColumnType() : L"";
            return L"ALTER TABLE " + tbl + L" ADD " + Q(oldName) + L" " + type;
        }
        case soColumn:
        case soTable:
        case soProc:
        case soSchema:
        case soSequence: {
            std::swap(oldName, newName);
            std::wstring keep3 = names[3], keep4 = names[4], keep2 = names[2];
            const std::wstring oldUnq = Unquoted(LastNamePart(oldName));
            const std::wstring newUnq = Unquoted(LastNamePart(newName));
            // The object now has the new name: the undo renames it back.
            if (ScanObjType == soColumn)
                names[4] = oldUnq;
            else if (ScanObjType == soSchema)
                names[2] = oldUnq;
            else
                names[3] = oldUnq;
            const std::wstring oldName0 = oldName;
            oldName = oldUnq;
            std::wstring s;
            const std::wstring tmpl = RenameTemplate();
            if (!tmpl.empty()) s = ExpandTemplate(tmpl);
            names[3] = keep3, names[4] = keep4, names[2] = keep2;
            oldName = oldName0;
            std::swap(oldName, newName);
            (void)newUnq;
            return s;
        }
        default:
            return {};
    }
}

std::wstring TDependencies::DropStatement(TObjType t, const std::wstring& schema, const std::wstring& name,
                                          const std::wstring& pgArgs) const {
    std::wstring word;
    switch (t) {
        case otTable:
            word = L"TABLE";
            break;
        case otView:
            word = L"VIEW";
            break;
        case otMView:
            word = dbType == dbDB2 ? L"TABLE" : L"MATERIALIZED VIEW";
            break;
        case otProc:
            word = PgFamily(dbType) ? L"FUNCTION" : L"PROCEDURE";
            break;
        case otFunc:
        case otTblFunc:
            word = L"FUNCTION";
            break;
        case otSynonym:
            word = L"SYNONYM";
            break;
        case otSynPublic:
            word = L"PUBLIC SYNONYM";
            break;
        case otSequence:
            word = L"SEQUENCE";
            break;
        case otTrigger:
            word = L"TRIGGER";
            break;
        default:
            return {};
    }
    if (PgFamily(dbType) && t == otProc && serverVsn >= 0xB0000 && levels[3] && levels[3]->raw &&
        levels[3]->raw->typ[0] == 'P' && levels[3]->raw->typ[1] == 0)
        word = L"PROCEDURE";
    // The owner always qualifies the name, quoted (Sybase ASE included: a bare name could drop
    // another owner's object).
    std::wstring s = L"DROP " + word + L" ";
    if (t != otSynPublic && !schema.empty()) s += Q(schema) + L".";
    s += Q(name);
    if (PgFamily(dbType) && (t == otProc || t == otFunc || t == otTblFunc)) s += L"(" + pgArgs + L")";
    return s;
}

std::wstring TDependencies::ReplacementText(uint16_t flag) const {
    switch (ScanObjType) {
        case soColumnAdd:
            return L",\r\n\tNULL";
        case soColumnDel:
            return L"NULL AS ";
        case soArgDel:
            return {};
        case soArgAdd:
            return flag >= 0xFF00 ? newName : L"NULL";
        default:
            return flag == kAppendAlias ? L" AS " + newName : newName;
    }
}

std::wstring TDependencies::NewParamName() const {
    // The first word of the definition, after a mode word.
    const wchar_t* q = newName.c_str();
    TToken t;
    for (int i = 0; i < 2; ++i) {
        const TTokenType k = GetToken(q, t, delim, true, false);
        if (k != ttIdent && k != ttDelimIdent) return {};
        if (k == ttIdent && (t.IsEqv(L"IN") || t.IsEqv(L"OUT") || t.IsEqv(L"INOUT") || t.IsEqv(L"VARIADIC"))) continue;
        return std::wstring(t.p, t.len);
    }
    return {};
}

std::wstring TDependencies::ReplacementAt(const TdbObjectRec& rec, const TTokenInfo& t) const {
    if (ScanObjType != soArgAdd || t.len != 0) return ReplacementText(t.flag);
    if (t.flag >= 0xFF00) {
        // The routine's own list: (the new parameter alone, after the others, in new parentheses).
        const int form = t.flag - 0xFF00;
        return form == 0 ? newName : form == 1 ? L",\r\n\t" + newName : L"(" + newName + L")";
    }
    if (t.flag == 0xFC00) return L"(NULL)";
    // A call: a comma after an argument, none after "(", a blank after a bare name (0xFD00).
    int at = t.pos;
    while (at > 0 && SqlIsBlank(rec.DDL[static_cast<size_t>(at - 1)])) --at;
    const bool bare = (t.flag & 0xFF00) == 0xFD00;
    const std::wstring lead = bare ? L" " : at > 0 && rec.DDL[static_cast<size_t>(at - 1)] == L'(' ? L"" : L", ";
    if (t.flag == 0xFE00) {
        const std::wstring p = NewParamName();
        const bool tsql = dbType == dbSqlServer || dbType == dbSybASE || dbType == dbSybASA;
        return lead + p + (tsql ? L" = NULL" : L" => NULL");
    }
    std::wstring r = lead;
    for (int i = 0; i < static_cast<int>(t.flag & 0xFF); ++i) r += L"DEFAULT, ";
    return r + L"NULL";
}

std::wstring TDependencies::ChangeHeader(const std::wstring& text, TdbObjectRec& rec) {
    if (rec.createTok.len == 0) return text;
    if (dbType == dbMySql && (rec.otype == otProc || rec.otype == otFunc)) return text;
    if (dbType == dbDB2 || dbType == dbSybASE || dbType == dbSqlite) return text;
    const bool orReplace = dbType == dbOracle || dbType == dbMySql || PgFamily(dbType);
    const std::wstring h = orReplace ? L"CREATE OR REPLACE" : L"ALTER";
    std::wstring r = text;
    if (rec.createTok.pos + rec.createTok.len > static_cast<int>(r.size())) return text;
    r.replace(static_cast<size_t>(rec.createTok.pos), static_cast<size_t>(rec.createTok.len), h);
    const int diff = static_cast<int>(h.size()) - rec.createTok.len;
    for (TTokenInfo& t : rec.foundPos)
        if (t.pos > rec.createTok.pos) t.pos += diff;
    rec.createTok.len = static_cast<int>(h.size());
    return r;
}

std::wstring TDependencies::MakeNewDDL(TdbObjectRec& rec, bool headerChange) {
    std::wstring r = rec.DDL;
    if (!rec.svDDL.empty()) return r;
    if (rec.isRenamed && IsDropKind(ScanObjType)) return r;
    for (size_t i = rec.foundPos.size(); i-- > 0;) {
        TTokenInfo& t = rec.foundPos[i];
        if (t.typ != 0) continue;
        const std::wstring rep = ReplacementAt(rec, t);
        if (t.pos < 0 || t.pos + t.len > static_cast<int>(r.size())) continue;
        r.replace(static_cast<size_t>(t.pos), static_cast<size_t>(t.len), rep);
        CountTyped(static_cast<int>(rep.size()));
        const int diff = static_cast<int>(rep.size()) - t.len;
        for (size_t j = i + 1; j < rec.foundPos.size(); ++j) rec.foundPos[j].pos += diff;
        if (rec.createTok.pos > t.pos) rec.createTok.pos += diff;
        t.len = static_cast<int>(rep.size());
    }
    if (ScanObjType == soArgDel)
        rec.foundPos.erase(
            std::remove_if(rec.foundPos.begin(), rec.foundPos.end(), [](const TTokenInfo& t) { return t.typ == 0; }),
            rec.foundPos.end());
    if (headerChange && !rec.name.empty()) r = ChangeHeader(r, rec);
    return r;
}

// ---- The search ----

bool TDependencies::CancelCheck() {
    if (ui.processMessages) ui.processMessages();
    if (!StopScan) return false;
    InProcess = false;
    if (ui.progress) ui.progress(L"References scan is cancelled, " + CountNoun(scannedCount, L"object") + L" scanned");
    return true;
}

void TDependencies::AddRecord(std::unique_ptr<TdbObjectRec> rec) {
    const bool manualKind = IsDropKind(ScanObjType) || ScanObjType == soColumnAdd || ScanObjType == soColumnDel;
    if (manualKind && !rec->isRenamed && !rec->name.empty() && (IsDropKind(ScanObjType) || !rec->HasAutoReplace())) {
        rec->svDDL = rec->DDL;
        rec->DDL = ChangeHeader(rec->DDL, *rec);
    }
    // The initial selection: unchecked where the user has to act or only comments and strings hit.
    bool checked = true;
    if (manualKind && !rec->isRenamed &&
        (IsDropKind(ScanObjType) || rec->MustBeEdited() == 2 || !rec->HasAutoReplace()))
        checked = false;
    else if (!manualKind && rec->InStrAndCmtOnly() && !rec->isRenamed)
        checked = false;
    if (!NotSel.empty()) checked = std::find(NotSel.begin(), NotSel.end(), rec->FullName()) == NotSel.end();
    if (rec->isRenamed) checked = true;
    rec->compl_ = checked ? 1 : 0;
    DepObjs.push_back(std::move(rec));
}

bool TDependencies::ProcessCatalogueObject(TAssistData& ad, PCacheObject obj) {
    for (auto& r : DepObjs)
        if (r->pObj == obj) return true;
    if (selfListed && obj == levels[3]) return true;
    const TObjType t = obj->OType();
    if (t == otTable && AllowRename) return true;
    ++scannedCount;
    TAssistData oad;
    if (!am->FindObjContext(oad, obj, true)) return true;
    (void)ad;
    if (ui.progress) ui.progress(L"Scanning: " + oad.GetObjName());
    std::wstring err;
    std::wstring code = am->GetObjectDDL(oad, &err, false, false, 0);
    if (TrimStr(code).empty() && dbType == dbMySql) code = MySqlShowCreate(t, LevelName(oad.pobj[2]), obj->name());
    if (TrimStr(code).empty()) return true;
    std::wstring norm;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == L'\n' && (i == 0 || code[i - 1] != L'\r')) norm += L'\r';
        norm += code[i];
    }
    auto rec = std::make_unique<TdbObjectRec>();
    rec->DDL = norm;
    rec->db = LevelName(oad.pobj[1]);
    rec->schema = LevelName(oad.pobj[2]);
    rec->name = obj->name();
    rec->pObj = obj;
    rec->otype = t;
    rec->isRenamed = obj == levels[3];
    if (ScanObjectCode(*rec) || t == otTable) AddRecord(std::move(rec));
    return !CancelCheck();
}

bool TDependencies::SearchDependencies() {
    StopScan = false;
    InProcess = true;
    DepObjs.clear();
    selfListed = false;
    selfEntry = {};
    scannedCount = 0;
    if (ScanObjType == soCode) oldName = newName;
    if (ui.progress) ui.progress(L"");
    if (ScanObjType == soSchema && AllowRename) {
        // The schema itself, under its own root, with the statement that renames it.
        auto rec = std::make_unique<TdbObjectRec>();
        rec->db = EqualText(names[1], L"noDB") ? std::wstring() : names[1];
        rec->schema = oldName;
        rec->isRenamed = true;
        rec->DDL = MakeObjectScript(true);
        AddRecord(std::move(rec));
    }
    if ((ScanFlags & sfEditor) && ui.editorText) {
        if (ui.progress) ui.progress(L"Scan references in editor...");
        auto rec = std::make_unique<TdbObjectRec>();
        rec->DDL = ui.editorText();
        TAssistData ctx;
        if (am && am->InitAssistData(ctx)) {
            rec->db = ctx.GetCtxDB();
            if (EqualText(rec->db, L"noDB")) rec->db.clear();
            rec->schema = ctx.GetCtxSchema();
        }
        if (ScanObjectCode(*rec) && !rec->foundPos.empty()) {
            ++scannedCount;
            AddRecord(std::move(rec));
            if (CancelCheck()) return false;
        }
    }
    if ((ScanFlags & sfCurDb) && am) {
        TAssistData ad;
        if (!am->InitAssistData(ad)) {
            InProcess = false;
            return false;
        }
        const std::wstring ctxDb = ad.GetCtxDB();
        // Every way out of the walk is back on the session's own database.
        struct TBack {
            TDependencies& d;
            ~TBack() {
                d.LeaveDatabase();
                d.curDB.clear();
            }
        } back{*this};
        for (PCacheObject dbo : CacheList(nullptr, qtDatabases)) {
            if (!DatabasePasses(dbo, ctxDb)) continue;
            curDB = LevelName(dbo);
            // Another PostgreSQL database: its catalogue and code on a session of its own.
            if (!UseDatabase(curDB)) {
                if (ui.error)
                    ui.error(L"The database " + curDB + L" cannot be opened" +
                             (am->dbm && !am->dbm->lastError.empty() ? L": " + am->dbm->lastError : L"."));
                continue;
            }
            const bool ownDb = dbo == levels[1] || (!levels[1] && EqualText(LevelName(dbo), names[1]));
            if (AllowRename && CompletionStatus == 0 && ownDb && !selfListed && levels[3]) {
                const bool tableKind = ScanObjType == soTable || ScanObjType == soColumn ||
                                       ScanObjType == soColumnAdd || ScanObjType == soColumnDel ||
                                       ScanObjType == soDropTable;
                const bool seqKind = ScanObjType == soSequence || ScanObjType == soDropSequence ||
                                     ScanObjType == soSynonym || ScanObjType == soDropSynonym;
                if ((tableKind && objType == otTable) || (seqKind && !MakeObjectScript(true).empty())) {
                    selfListed = true;
                    selfEntry = {EqualText(names[1], L"noDB") ? std::wstring() : names[1], names[2], names[3], objType};
                }
            }
            const std::vector<PCacheObject> schemas = CacheList(dbo, qtSchemas);
            if (searchSQL && !(ScanFlags & sfCodeScan)) {
                if (!SearchByTemplate(dbo, schemas)) return false;
                continue;
            }
            for (PCacheObject so : schemas) {
                if (!SchemaPasses(so) || IsSysSchema(so->name(), dbType)) continue;
                TAssistData oad;
                for (PCacheObject o : CacheList(so, qtObjects)) {
                    const TObjType t = o->OType();
                    if (t != otView && t != otMView && t != otProc && t != otFunc && t != otTblFunc && t != otTrigger &&
                        !(t == otTable && !AllowRename && (ScanObjType == soCode)))
                        continue;
                    if ((dbType == dbSqlServer || dbType == dbSybASE || dbType == dbSybASA) &&
                        EqualText(so->name(), L"dbo") && o->name().rfind(L"sys", 0) == 0)
                        continue;
                    if (!ProcessCatalogueObject(oad, o)) return false;
                }
            }
        }
    }
    InProcess = false;
    if (ui.progress) {
        size_t found = DepObjs.size();
        ui.progress(std::wstring(ScanObjType == soCode ? L"Search code" : L"Dependencies scan") + L" status: " +
                    CountNoun(scannedCount, L"object") + L" scanned; found " +
                    CountNoun(static_cast<int64_t>(found), L"object") + L" with references.");
    }
    if (NotSel.empty() && (IsDropKind(ScanObjType) || ScanObjType == soColumnAdd || ScanObjType == soColumnDel)) {
        int64_t n = 0;
        for (auto& r : DepObjs)
            if (!r->isRenamed && !r->Done() && r->compl_ == 0) ++n;
        if (n > 0 && ui.warning)
            ui.warning(L"Quorvane found " + CountNoun(n, L"object") +
                       L" that it cannot modify automatically. Your input is required!\r\n\r\n"
                       L"Non-modifiable objects have been unselected in the dependencies tree. Select each object and "
                       L"follow red marks on the status bar to quickly locate the problematic code. Edit that code to "
                       L"correct found issues before clicking the Refactor button.");
    }
    return true;
}

// ---- The change run ----

namespace {
// The non-empty lines of a template's result, one statement each.
std::vector<std::wstring> StatementLines(const std::wstring& res) {
    std::vector<std::wstring> out;
    size_t start = 0;
    while (start < res.size()) {
        size_t end = res.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) end = res.size();
        std::wstring g = TrimStr(res.substr(start, end - start));
        if (!g.empty()) out.push_back(std::move(g));
        start = end + 1;
    }
    return out;
}

// What the system said of the last failed file call.
std::wstring LastErrorText() { return errno ? DecodeUtf8(std::strerror(errno)) : std::wstring(); }
} // namespace

std::wstring TDependencies::ObjectText() const {
    // The wizard's two boxes: the path above the object, and the object's own name.
    std::wstring path;
    for (int i = 1; i < Info().level; ++i)
        if (!names[i].empty()) path += (path.empty() ? L"" : L".") + names[i];
    if (ScanObjType == soSchema) return oldName;
    return path.empty() ? oldName : path + L"." + oldName;
}

std::wstring TDependencies::OperationText() const {
    const std::wstring obj = ObjectText();
    switch (ScanObjType) {
        case soColumnAdd: {
            const std::wstring spec = TrimStr(newName);
            return L"add column " + obj + L"." + spec.substr(0, spec.find(L' '));
        }
        case soColumnDel:
            return L"drop column " + obj;
        case soArgAdd:
            return L"add parameter to " + obj;
        case soArgDel:
            return L"drop parameter " + obj;
        default:
            if (IsDropKind(ScanObjType)) return L"drop " + obj;
            return L"rename " + oldName + L" - " + newName;
    }
}

std::wstring TDependencies::OpenFiles() {
    if (backupDir.empty()) return {};
    std::wstring dir = backupDir;
    if (dir.back() != L'/' && dir.back() != L'\\') dir += L'/';
    // Named after the operation and the time: "rename qty - qty_total 2024-05-01 10-20-30.log".
    const std::wstring operation = OperationText();
    // A file asked for that cannot be made stops the run before it changes anything: the user
    // chose to keep the undo (or the record) of every statement.
    auto open = [](std::FILE*& f, std::wstring& name, const std::wstring& path, const wchar_t* what) {
        name = path;
        f = OpenFileW(name, "ab");
        if (f) return std::wstring();
        const std::wstring why = LastErrorText();
        name.clear();
        return L"The " + std::wstring(what) + L" file " + path + L" cannot be created" +
               (why.empty() ? L"" : L": " + why) + L". Nothing was changed; choose another folder.";
    };
    if ((ScanFlags & sfLog) && !logF_)
        if (std::wstring e = open(logF_, logFile, dir + MakeStampedFileName(L"log", operation), L"log"); !e.empty())
            return e;
    if ((ScanFlags & sfBackup) && !bakF_)
        if (std::wstring e = open(bakF_, backupFile, dir + MakeStampedFileName(L"backup", operation), L"backup");
            !e.empty())
            return e;
    return {};
}

void TDependencies::LogLine(int kind, const std::wstring& caption, const std::wstring& text,
                            const std::wstring& longText) {
    TLogLine l{kind, caption, text, longText};
    if (logF_) {
        std::wstring line = text.empty() ? caption + (kind == 0   ? L"  ...  OK"
                                                      : kind == 1 ? L"  ...  FAILED"
                                                                  : L"")
                                         : caption + L": " + (kind == 2 && !longText.empty() ? longText : text);
        if (!line.empty()) line[0] = TextUpper(line[0]);
        const std::string bytes = EncodeUtf8(line + L"\r\n");
        std::fwrite(bytes.data(), 1, bytes.size(), logF_);
        std::fflush(logF_);
    }
    log.push_back(l);
    if (ui.logged) ui.logged(l);
}

void TDependencies::LogDbError(const std::wstring& stmt) {
    std::wstring err = am && am->dbm ? am->dbm->lastError : L"";
    std::wstring shortErr = am && am->dbm && !am->dbm->lastErrorShort.empty() ? am->dbm->lastErrorShort : err;
    std::wstring longText = err;
    if (!stmt.empty() && err.find(stmt) == std::wstring::npos) longText += L"\r\n" + stmt;
    LogLine(2, L"Database error", shortErr, longText);
    dbErrorLogged = true;
}

std::wstring TDependencies::BackupDelimiter() const {
    // The delimiter of the target's own scripts, so the backup runs as it stands in the server's
    // client: "GO" where the settings say so, "/" for Oracle's, a semicolon for the others.
    if (am && am->pref && !TrimStr(am->pref->batchDelim).empty()) return TrimStr(am->pref->batchDelim);
    if (dbType == dbSqlServer || dbType == dbSybASE) return L"GO";
    return dbType == dbOracle ? L"/" : L";";
}

void TDependencies::BackupStatement(const std::wstring& stmt) {
    if (!bakF_) return;
    const std::wstring delim = BackupDelimiter();
    std::wstring s = stmt;
    if (dbType == dbSqlServer || dbType == dbSybASE) s = L"USE " + Q(names[1]) + L"\r\n" + delim + L"\r\n" + s;
    const bool comment = stmt.rfind(L"/*", 0) == 0 && stmt.find(L"*/") + 2 >= TrimStr(stmt).size();
    if (!comment) {
        if (delim == L";") {
            // A statement ending with its semicolon already is not given a second one.
            while (!s.empty() && (s.back() == L' ' || s.back() == L'\t' || s.back() == L'\r' || s.back() == L'\n'))
                s.pop_back();
            s += s.empty() || s.back() == L';' ? L"\r\n\r\n" : L";\r\n\r\n";
        } else {
            s += L"\r\n" + delim + L"\r\n\r\n";
        }
    }
    const std::string bytes = EncodeUtf8(s);
    // On disk before the statement it guards runs; a backup that cannot be written stops the run
    // (Exec refuses every statement after it).
    if (std::fwrite(bytes.data(), 1, bytes.size(), bakF_) != bytes.size() || std::fflush(bakF_) != 0) {
        if (!backupFailed_)
            LogLine(1, L"Backup",
                    L"The backup file " + backupFile + L" cannot be written: " + LastErrorText() +
                        L". The refactoring stops.");
        backupFailed_ = true;
    }
}

void TDependencies::SwitchDatabase(const std::wstring& schema) {
    // MySQL runs an object's code in the current database: its own must be current.
    if (dbType != dbMySql || schema.empty() || !am || !am->dbm) return;
    if (!dbChanged_) {
        TAssistData ctx;
        if (!am->InitAssistData(ctx)) return;
        saveDB_ = ctx.GetCtxSchema();
    }
    if (EqualText(schema, curDB_)) return;
    if (am->dbm->ExecNonQuery(L"USE " + Q(schema))) {
        dbChanged_ = true;
        curDB_ = schema;
    }
}

void TDependencies::RestoreDatabase() {
    if (!dbChanged_) return;
    if (!saveDB_.empty()) (void)am->dbm->ExecNonQuery(L"USE " + Q(saveDB_));
    dbChanged_ = false;
    curDB_.clear();
}

void TDependencies::CopyGrantsToNewName() {
    if (!grantsSQL) return;
    // The template's macros name the wizard's own object: old name and new name as renamed.
    TdbObjectRec* keep = CurDBObject;
    CurDBObject = nullptr;
    bool failed = false;
    const std::vector<std::wstring> grants = StatementLines(RunTemplateQuery(*grantsSQL, failed));
    if (failed) LogDbError(grantsSQL->body);
    int applied = 0;
    for (const std::wstring& g : grants)
        if (Exec(g)) ++applied;
    if (failed || applied < int(grants.size()))
        LogLine(1, L"Copy grants");
    else if (grants.empty())
        LogLine(0, L"Copy grants", L"no rules found");
    else
        LogLine(0, L"Copy grants",
                std::to_wstring(applied) + (applied == 1 ? L" grant rule" : L" grant rules") + L" applied");
    if (bakF_) {
        // The undo: the same grants for the old name.
        std::swap(oldName, newName);
        bool undoFailed = false;
        for (const std::wstring& g : StatementLines(RunTemplateQuery(*grantsSQL, undoFailed))) BackupStatement(g);
        std::swap(oldName, newName);
    }
    CurDBObject = keep;
}

bool TDependencies::Exec(const std::wstring& sql) {
    if (!am || !am->dbm || backupFailed_) return false;
    if (am->dbm->ExecNonQuery(sql)) return true;
    LogDbError(sql);
    return false;
}

bool TDependencies::RunMainChange() {
    const std::wstring stmt = MakeObjectScript(false);
    const std::wstring title = Title();
    if (stmt.empty()) {
        LogLine(1, title);
        LogLine(1, L"Status", title + L" failed. Operation aborted. No changes made.");
        return false;
    }
    const std::wstring inverse = MakeInverseScript();
    bool ok = am && ExecuteTemplate(*am, stmt, nullptr, [this](int id, std::wstring& v) { GetMacroValue(id, v); });
    if (!ok) {
        LogDbError(stmt);
        LogLine(1, title, stmt);
        LogLine(1, L"Status", title + L" failed. Operation aborted. No changes made.");
        return false;
    }
    mainStatement = stmt;
    inverseStatement = inverse;
    LogLine(0, title);
    if (ScanObjType == soColumnAdd) {
        BackupStatement(L"/* drop column " + names[2] + L"." + names[3] + L" */");
        BackupStatement(inverse);
    } else if (ScanObjType == soColumnDel) {
        BackupStatement(L"/* Add column " + names[2] + L"." + names[3] + L"." + oldName + L" */");
        BackupStatement(inverse);
    } else if (!IsDropKind(ScanObjType)) {
        BackupStatement(L"/* rename " + newName + L" => " + oldName + L" */");
        if (!inverse.empty()) BackupStatement(inverse);
    }
    return true;
}

void TDependencies::ReportMainDone(const std::wstring& what) {
    // The database already holds the main change: never claim that nothing was changed.
    std::wstring t = what + L" The main change was made (" + mainStatement + L").";
    if (!inverseStatement.empty()) t += L" To undo it run: " + inverseStatement;
    LogLine(1, L"Status", t);
}

bool TDependencies::NeedsRecreate(const TdbObjectRec& rec) const {
    if (dbType == dbDB2 || dbType == dbSybASE || dbType == dbSqlite) return true;
    if (PgFamily(dbType)) {
        if (rec.isRenamed && (ScanObjType == soArg || ScanObjType == soArgAdd || ScanObjType == soArgDel)) return true;
        if (rec.otype == otView &&
            (ScanObjType == soColumn || ScanObjType == soColumnAdd || ScanObjType == soColumnDel))
            return true;
        if (rec.otype == otTrigger) return true;
    }
    if ((rec.otype == otSynonym || rec.otype == otSynPublic) && dbType != dbOracle) return true;
    if (dbType == dbMySql && (rec.otype == otProc || rec.otype == otFunc || rec.otype == otTrigger)) return true;
    return false;
}

std::wstring TDependencies::PgTriggerStateStatement(TdbObjectRec& rec, std::wstring& table) {
    // A trigger that is dropped and created again comes back enabled: its state is read first.
    TdbObjectRec* keep = CurDBObject;
    CurDBObject = &rec;
    const std::wstring res = QueryText(
        L"SELECT t.tgenabled, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n "
        L"ON n.oid = c.relnamespace WHERE t.tgname = :REFACTORING_OBJECT AND n.nspname = :REFACTORING_SCHEMA");
    CurDBObject = keep;
    std::wstring line = res.substr(0, res.find_first_of(L"\r\n"));
    const size_t tab = line.find(L'\t');
    if (tab == std::wstring::npos) return {};
    const std::wstring state = TrimStr(line.substr(0, tab));
    table = TrimStr(line.substr(tab + 1));
    const wchar_t* how = state == L"D"   ? L" DISABLE TRIGGER "
                         : state == L"R" ? L" ENABLE REPLICA TRIGGER "
                         : state == L"A" ? L" ENABLE ALWAYS TRIGGER "
                                         : nullptr;
    if (!how) return {};
    return L"ALTER TABLE " + Q(rec.schema) + L"." + Q(table) + how + Q(rec.name);
}

bool TDependencies::RecreateObject(TdbObjectRec& rec, const std::wstring& newCode) {
    const std::wstring oldCode = rec.svDDL.empty() ? rec.DDL : rec.svDDL;
    const std::wstring fullName = rec.FullName();
    std::wstring pgArgs;
    if (PgFamily(dbType) && rec.pObj && (rec.otype == otProc || rec.otype == otFunc || rec.otype == otTblFunc)) {
        TAssistData ad;
        if (am->FindObjContext(ad, rec.pObj, true)) pgArgs = BareArgs(am->pgFunctionArgs(ad));
    }
    std::wstring drop = DropStatement(rec.otype, rec.schema, rec.name, pgArgs);
    std::wstring trgState, trgTable;
    if (PgFamily(dbType) && rec.otype == otTrigger) {
        // A PostgreSQL trigger is named by its table.
        trgState = PgTriggerStateStatement(rec, trgTable);
        drop = trgTable.empty() ? std::wstring()
                                : L"DROP TRIGGER " + Q(rec.name) + L" ON " + Q(rec.schema) + L"." + Q(trgTable);
    }
    if (drop.empty()) {
        LogLine(1, L"Recreate object " + fullName, L"objects of this kind cannot be dropped and created");
        return false;
    }
    // The grants the object has now, read before it is dropped (the "copy grants" template gives
    // one statement a row), are given again once it is created.
    std::vector<std::wstring> grants;
    if (grantsSQL) {
        TdbObjectRec* keep = CurDBObject;
        CurDBObject = &rec;
        bool failed = false;
        grants = StatementLines(RunTemplateQuery(*grantsSQL, failed));
        CurDBObject = keep;
        if (failed) LogDbError(grantsSQL->body);
    }
    auto applyGrants = [&] {
        bool all = true;
        for (const std::wstring& g : grants) {
            const bool ok = Exec(g);
            LogLine(ok ? 0 : 1, L"Grant", g);
            if (ok) BackupStatement(g);
            all = all && ok;
        }
        return all;
    };
    // The old code is saved before anything is dropped.
    BackupStatement(L"/* Recreate object " + fullName + L" */");
    BackupStatement(oldCode);
    const bool transactional = PgFamily(dbType) || dbType == dbSqlite;
    if (transactional) {
        const std::wstring& state = trgState;
        if (!Exec(L"BEGIN")) return false;
        const bool dropped = Exec(drop);
        LogLine(dropped ? 0 : 1, L"Drop object " + fullName);
        const bool created = dropped && Exec(newCode) && (state.empty() || Exec(state)) && applyGrants();
        if (created && Exec(L"COMMIT")) {
            LogLine(0, L"Recreate object " + fullName);
            return true;
        }
        (void)am->dbm->ExecNonQuery(L"ROLLBACK");
        LogLine(1, L"Recreate object " + fullName, L"rolled back; the object keeps its old code");
        return false;
    }
    if (!Exec(drop)) {
        // Nothing was dropped: creating the new code now would fail or make a second object.
        LogLine(1, L"Drop object " + fullName);
        return false;
    }
    LogLine(0, L"Drop object " + fullName);
    if (Exec(newCode)) {
        LogLine(0, L"Recreate object " + fullName);
        applyGrants();
        return true;
    }
    LogLine(1, L"Recreate object " + fullName);
    const bool restored = am->dbm->ExecNonQuery(oldCode);
    if (restored)
        LogLine(0, L"Restore object " + fullName, L"the old code was created again");
    else {
        LogDbError(oldCode);
        LogLine(1, L"Restore object " + fullName, L"the object is dropped; the backup holds its code");
    }
    return false;
}

bool TDependencies::UpdateRecord(TdbObjectRec& rec) {
    if (rec.isRenamed && (IsDropKind(ScanObjType) || ScanObjType == soSchema || !RenameTemplate().empty()) &&
        ScanObjType != soColumn && ScanObjType != soArg && ScanObjType != soArgAdd && ScanObjType != soArgDel) {
        rec.compl_ = 2;
        return true;
    }
    if (rec.name.empty()) {
        const std::wstring old = rec.DDL;
        const std::wstring code = MakeNewDDL(rec, false);
        LogLine(0, L"Update editor text");
        if (ui.setEditorText) ui.setEditorText(code);
        rec.svDDL = old;
        rec.DDL = code;
        rec.compl_ = 2;
        return true;
    }
    const std::wstring oldCode = rec.svDDL.empty() ? rec.DDL : rec.svDDL;
    bool ok;
    std::wstring newCode;
    // An object of another PostgreSQL database is changed there, and the session comes back.
    if (!UseDatabase(rec.db)) {
        LogLine(1, L"Update object " + rec.FullName(), L"The database " + rec.db + L" cannot be opened.");
        rec.compl_ |= 4;
        return false;
    }
    struct TBack {
        TDependencies& d;
        ~TBack() { d.LeaveDatabase(); }
    } back{*this};
    if (pgSwitched_) BackupStatement(L"/* Database " + rec.db + L" */");
    SwitchDatabase(rec.schema);
    if (NeedsRecreate(rec)) {
        newCode = MakeNewDDL(rec, false);
        ok = RecreateObject(rec, newCode);
    } else {
        CountTyped(10);
        newCode = MakeNewDDL(rec, true);
        // The code before the change, as a statement that puts it back, goes first.
        BackupStatement(L"/* Update object " + rec.FullName() + L" */");
        BackupStatement(MakeAlterCode(oldCode, dbType, false));
        ok = Exec(newCode);
        LogLine(ok ? 0 : 1, L"Update object " + rec.FullName());
    }
    if (rec.svDDL.empty()) rec.svDDL = oldCode;
    rec.DDL = newCode;
    // The marks follow the new code: what is left of the old name (a failed object's to fix by
    // hand and refactor again), and the header as it stands now.
    ScanObjectCode(rec);
    if (ok) {
        rec.compl_ = 2;
        workspace.push_back({rec.db, rec.schema, rec.name, rec.otype});
    } else {
        rec.compl_ |= 4;
    }
    return ok;
}

bool TDependencies::ApplyChanges() {
    InProcess = true;
    StopScan = false;
    dbErrorLogged = false;
    int updated = 0, failed = 0;
    const auto t0 = std::chrono::steady_clock::now();
    workspace.clear();
    if (CompletionStatus == 0) {
        backupFailed_ = false;
        if (const std::wstring error = OpenFiles(); !error.empty()) {
            LogLine(1, L"Refactoring operation", error);
            if (ui.error) ui.error(error);
            InProcess = false;
            StopScan = true;
            return false;
        }
        LogLine(2, L"Refactoring operation", Title() + L".");
        LogLine(2, L"Start work", NowText() + L".");
        CompletionStatus = 1;
    } else {
        // Another run: what is logged so far is the earlier runs'; their "End work" moves to
        // the end of this one.
        if (!log.empty() && log.back().caption == L"End work") {
            log.pop_back();
            if (ui.unlogged) ui.unlogged(log.size());
        }
        oldLogItems = log.size();
    }
    // An object's code read back may carry its own session settings (pg_dump's SET lines): the
    // session's search path comes back afterwards.
    std::wstring searchPath;
    if (PgFamily(dbType)) {
        const std::wstring res = QueryText(L"SELECT current_setting('search_path')");
        searchPath = TrimStr(res.substr(0, res.find_first_of(L"\r\n")));
    }
    auto finish = [&](bool r) {
        if (!searchPath.empty())
            (void)am->dbm->ExecNonQuery(L"SELECT set_config('search_path', " + QuotedSqlStr(searchPath, dbType) +
                                        L", false)");
        RestoreDatabase();
        InProcess = false;
        StopScan = true;
        return r;
    };
    TdbObjectRec* own = FindTargetRecord();
    auto ownFirst = [&] {
        if (!own) return;
        auto it = std::find_if(DepObjs.begin(), DepObjs.end(), [&](auto& p) { return p.get() == own; });
        if (it != DepObjs.begin() && it != DepObjs.end()) std::rotate(DepObjs.begin(), it, it + 1);
    };
    if (CompletionStatus == 1) {
        bool ok = true;
        // The object itself as it is named once changed.
        if (ScanObjType != soSchema && !IsDropKind(ScanObjType) && !names[3].empty()) {
            const bool renamed = ScanObjType == soProc || ScanObjType == soTable || ScanObjType == soSequence ||
                                 ScanObjType == soSynonym;
            workspace.push_back({names[1], names[2], renamed ? Unquoted(LastNamePart(newName)) : names[3], objType});
        }
        switch (ScanObjType) {
            case soProc:
            case soTable:
            case soSequence:
            case soSynonym:
                if (!RenameTemplate().empty() && ScanObjType == soProc && (!own || !(own->compl_ & 1))) {
                    // A routine's own code is rewritten with its callers: it must be in the change.
                    LogLine(2, L"Refactored object must be selected", L"");
                    ok = false;
                } else if (!RenameTemplate().empty()) {
                    ok = RunMainChange();
                    if (ok && own) {
                        ownFirst();
                        own->compl_ = 2;
                        ++updated;
                    }
                } else if (!own || !(own->compl_ & 1)) {
                    LogLine(1, L"Status",
                            objType == otTable ? L"Table can not be renamed. No changes made."
                                               : L"No objects selected in the dependencies tree. No changes made.");
                    ok = false;
                } else {
                    // Created under the new name, then the old one dropped.
                    SwitchDatabase(own->schema);
                    const std::wstring oldCode = own->DDL;
                    const std::wstring code = MakeNewDDL(*own, false);
                    BackupStatement(L"/* rename " + newName + L" => " + oldName + L" */");
                    BackupStatement(L"/* Create object */");
                    BackupStatement(oldCode);
                    if (!Exec(code)) {
                        LogLine(1, L"Create object " + newName);
                        LogLine(1, L"Status", L"Rename operation failed. No changes made.");
                        ok = false;
                        break;
                    }
                    own->compl_ = 2;
                    own->svDDL = oldCode;
                    own->DDL = code;
                    ++updated;
                    LogLine(0, L"Create object " + newName);
                    CopyGrantsToNewName();
                    const std::wstring drop = DropStatement(own->otype, own->schema, own->name, PgArgs(own));
                    const bool dropped = Exec(drop);
                    LogLine(dropped ? 0 : 1, L"Drop object " + own->name);
                    BackupStatement(
                        DropStatement(own->otype, own->schema, Unquoted(LastNamePart(newName)), PgArgs(own)));
                    mainStatement = code;
                    inverseStatement =
                        DropStatement(own->otype, own->schema, Unquoted(LastNamePart(newName)), PgArgs(own)) + L"; " +
                        oldCode;
                    ownFirst();
                }
                break;
            case soColumn:
                if (objType == otTable || objType == otTblFunc) {
                    if (objType == otTable)
                        ok = RunMainChange();
                    else
                        ownFirst();
                } else {
                    if (!RenameTemplate().empty()) ok = RunMainChange();
                    if (ok && !own) {
                        if (!mainStatement.empty())
                            ReportMainDone(L"No view selected in the code dependencies tree.");
                        else
                            LogLine(1, L"Status", L"No view selected in the code dependencies tree.");
                        if (!mainStatement.empty()) CompletionStatus = 2;
                        return finish(false);
                    }
                    ownFirst();
                }
                break;
            case soColumnAdd:
                ok = RunMainChange();
                if (ok) ++updated;
                break;
            case soArg:
                if (!own) {
                    LogLine(1, L"Status", L"No procedure with parameters selected in dependencies tree.");
                    ok = false;
                }
                ownFirst();
                break;
            case soArgAdd:
            case soArgDel:
                if (!own) {
                    LogLine(1, L"Status", L"Updated procedure/function not found. No changes made.");
                    ok = false;
                    break;
                }
                ownFirst();
                if (!UpdateRecord(*own)) {
                    LogLine(1, L"Status", L"Update of the procedure/function failed. No changes made.");
                    ok = false;
                } else {
                    ++updated;
                }
                break;
            case soSchema:
                ok = RunMainChange();
                if (ok) ++updated;
                if (ok && dbType == dbMySql)
                    for (auto& r : DepObjs)
                        if (EqualText(r->schema, oldName)) r->schema = Unquoted(newName);
                break;
            default:
                break;
        }
        if (!ok) return finish(false);
        CompletionStatus = 2;
    }
    size_t index = 0;
    for (auto& up : DepObjs) {
        TdbObjectRec& r = *up;
        if (ui.processMessages) ui.processMessages();
        if (StopScan) return finish(false);
        const bool first = index++ == 0;
        if (ui.step) ui.step(static_cast<int>(index), static_cast<int>(DepObjs.size()));
        if (!(r.compl_ & 1) || r.Done()) continue;
        if (UpdateRecord(r)) {
            ++updated;
        } else {
            ++failed;
            if (first && r.isRenamed && (ScanObjType == soArg || ScanObjType == soColumn)) {
                if (!mainStatement.empty())
                    ReportMainDone(L"Update of the refactored object failed.");
                else
                    LogLine(1, L"Status", L"Update of procedure with parameter failed. No changes made.");
                return finish(false);
            }
        }
    }
    if (ScanObjType == soColumnDel || IsDropKind(ScanObjType)) {
        if (IsDropKind(ScanObjType)) {
            BackupStatement(L"/* Create object " + names[2] + L"." + names[3] + L" */");
            if (TdbObjectRec* o = FindTargetRecord(); o && o->isRenamed)
                BackupStatement(o->svDDL.empty() ? o->DDL : o->svDDL);
            else
                BackupStatement(L"/* Error: source code of object " + names[2] + L"." + names[3] + L" not found.*/");
        }
        if (RunMainChange())
            ++updated;
        else
            ++failed;
    }
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (updated || failed) {
        std::wstring s = L"Updated " + CountNoun(updated, L"object");
        if (failed) s += L", failed " + CountNoun(failed, L"object");
        s += L" in " + MsToDurStr(ms) + L".";
        LogLine(failed ? 1 : 0, L"Status", s);
        if (failed && !mainStatement.empty() && !IsDropKind(ScanObjType) && ScanObjType != soColumnDel)
            ReportMainDone(L"Some dependent objects were not updated.");
    }
    // The source-control project on this connection gets the changed objects' new code (before
    // "End work", which stays the run's last line).
    if (IWorkspaceSync* ws = WorkspaceSync(); ws && !workspace.empty() && ws->ProjectOn(am ? &am->session : nullptr)) {
        LogLine(2, L"Update modified objects in workspace");
        ws->UpdateObjects(workspace);
    }
    LogLine(2, L"End work", NowText() + L".");
    return finish(failed == 0);
}

bool RefactoringSupportedOn(TDbType dbType, uint32_t serverVsn) {
    // Oracle before 9 cannot rename columns; a version not known (0) is not held against it.
    return dbType != dbOracle || serverVsn == 0 || serverVsn >= 0x90000;
}

std::wstring NewNamePlaceholder(TScanObjType k) {
    switch (k) {
        case soColumnAdd:
            return L"<Enter new column specification here>";
        case soArgAdd:
            return L"<Enter new parameter specification here>";
        case soCode:
            return L"<Enter search text here>";
        default:
            return L"<Enter new name here>";
    }
}

TScanObjType ScanKindOfCommand(int cmd, TObjType t, bool subObject) {
    const bool routine = t == otProc || t == otFunc || t == otTblFunc;
    switch (cmd) {
        case cmdRename:
        case cmdShowDependencies:
            if (subObject) return routine ? soArg : soColumn;
            if (t == otTable || t == otView || t == otMView) return soTable;
            if (routine) return soProc;
            if (t == otSynonym || t == otSynPublic) return soSynonym;
            if (t == otSequence) return soSequence;
            if (t == otSchema) return soSchema;
            return soCount;
        case cmdRenameSchema:
            return soSchema;
        case cmdRenameColumn:
            return soColumn;
        case cmdRenameParameter:
            return soArg;
        case cmdAddColumn:
            return soColumnAdd;
        case cmdDropColumn:
            return soColumnDel;
        case cmdAddParameter:
            return soArgAdd;
        case cmdDropParameter:
            return soArgDel;
        case cmdDropObject:
            if (t == otTable || t == otView || t == otMView) return soDropTable;
            if (routine) return soDropProc;
            if (t == otSynonym || t == otSynPublic) return soDropSynonym;
            if (t == otSequence) return soDropSequence;
            return soCount;
        case cmdQuickObjectSearch:
            return soCode;
        default:
            return soCount;
    }
}

std::wstring TDependencies::ChangeMessageText(const TdbObjectRec& rec, size_t i, int line) const {
    std::wstring s = L"Line " + std::to_wstring(line + 1);
    if (i >= rec.foundPos.size()) return s;
    const TTokenInfo& t = rec.foundPos[i];
    const std::wstring number = std::to_wstring(i + 1), count = std::to_wstring(rec.foundPos.size());
    if (t.typ == 2) {
        if (ScanObjType == soCode) return s + L": Match " + number + L" of " + count + L".";
        return s + L": alter " + DelimName(oldName, dbType) + L" usage.";
    }
    switch (ScanObjType) {
        case soProc:
        case soArg:
        case soTable:
        case soColumn:
            if (AllowRename) return s + L": rename " + oldName + L" to " + newName + L".";
            return s + L": item " + number + L" of " + count + L".";
        case soColumnDel:
            return s + L": column " + DelimName(oldName, dbType) + L" deleted.";
        case soArgAdd:
            return s + (t.flag < 0xFF00 ? L": add parameter value, use default NULL value." : L": added parameter.");
        case soArgDel:
            return s + (t.flag == 1 ? L": delete parameter definition." : L": delete parameter value.");
        default:
            if (IsDropKind(ScanObjType)) return s + L": object " + oldName + L" deleted.";
            return s;
    }
}

} // namespace qv
