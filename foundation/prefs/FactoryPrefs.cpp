#include "foundation/prefs/FactoryPrefs.h"

#include "foundation/CommandTable.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsRoot.h"

#include <stdexcept>

namespace qv {

namespace {
void AppendMenu(std::wstring& out, int menu, int level) {
    for (int i = 0; i < kMenuCmdCount; ++i) {
        const TMenuCmdItem& r = MenuCmdItems[i];
        if (r.parentMenu != menu) continue;
        const wchar_t* cap = (r.caption && *r.caption) ? r.caption : L"-";
        out += std::to_wstring(r.cmd) + L";1;" + std::to_wstring(level) + L";" + cap + L";" +
               std::to_wstring(r.resetId) + L";\r\n";
        if (r.subMenu) AppendMenu(out, r.subMenu, level + 1);
    }
}

// Query kinds every assistance set refers to, captioned "<kind> (<database>)".
const wchar_t* QueryKindTitle(int q) {
    static const wchar_t* const t[] = {L"",
                                       L"Databases",
                                       L"Schemas",
                                       L"Objects",
                                       L"Columns",
                                       L"Arguments",
                                       L"Package",
                                       L"Joins",
                                       L"DDL",
                                       L"Synonym",
                                       L"Context",
                                       L"Object Type",
                                       L"Record Count",
                                       L"Object Info",
                                       L"Table Objects",
                                       L"Session ID",
                                       L"Sessions",
                                       L"Triggers",
                                       L"Server Objects",
                                       L"Database Objects",
                                       L"Schema Objects"};
    return t[q];
}

void AddAssist(TPrefsRoot& r, TDbType db) {
    auto* a = static_cast<TAssistPref*>(r.assists->AddKid());
    a->FCaption = DbTypeName(db);
    a->dbType = db;
    // The defaults an options file without these keys reads, not a bare new node's zeros.
    a->ignoreNamePref = L"TBL_,TFN_,V_";
    a->paFlags = 7;
    a->paThreshold = 1000;
    a->paThresholdIN = 1000;
    a->paThresholdJoin = 500000;
    a->useDBMS_OUTPUT = db == dbOracle;
    a->cmtFields = 1;
    a->intelSnip = true;
    a->autoCorrKw = 1;
    a->autoCorrNm = 2;
    a->autoCorrQn = 1;
    a->fltHlt = 255;
    a->compareLimit = 1000000;
    a->dbeShowTypes = a->dbeShowFiles = a->dbeShowCmt = a->dbeShowAdv = poYes;
    a->aiKind = 1;
    a->autoUpdCache = true;
    a->dbeFltStyle = 1;
    a->dbeFont = TFontProps{L"Tahoma", 8, clWindowText, 0};
    if (db == dbSqlServer || db == dbSybASE) a->batchDelim = L"GO";
    if (HasDbAndSchema(db)) a->addSchema = qwSchema;
    for (int q = 1; q <= kAssistQueries; ++q) {
        auto* qp = static_cast<TQueryPref*>(r.queries->AddKid());
        qp->FCaption = std::wstring(QueryKindTitle(q)) + L" (" + DbTypeName(db) + L")";
        qp->dbType = db;
        qp->queryType = static_cast<TQueryType>(q);
        a->query[static_cast<size_t>(q)] = qp;
    }
}

// The keywords every dialect's list starts with; the kinds add their own words.
constexpr const wchar_t* kCommonKeywords =
    L"ADD,ALL,ALTER,AND,ANY,AS,ASC,AVG,BEGIN,BETWEEN,BY,CASE,CAST,CHECK,COALESCE,COLUMN,COMMIT,CONSTRAINT,COUNT,"
    L"CREATE,CROSS,CURRENT_DATE,CURRENT_TIMESTAMP,DEFAULT,DELETE,DESC,DISTINCT,DROP,ELSE,END,ESCAPE,EXCEPT,EXISTS,"
    L"FOREIGN,FROM,FULL,FUNCTION,GRANT,GROUP,HAVING,IN,INDEX,INNER,INSERT,INTERSECT,INTO,IS,JOIN,KEY,LEFT,LIKE,MAX,"
    L"MIN,NOT,NULL,NULLIF,ON,OR,ORDER,OUTER,PRIMARY,PROCEDURE,REFERENCES,REVOKE,RIGHT,ROLLBACK,SELECT,SET,SUM,TABLE,"
    L"THEN,TRIGGER,UNION,UNIQUE,UPDATE,VALUES,VIEW,WHEN,WHERE,WITH";

const wchar_t* DialectKeywords(TDbType db) {
    switch (db) {
        case dbOracle:
            return L"CONNECT,DECODE,DECLARE,EXCEPTION,LOOP,MERGE,MINUS,NVL,PACKAGE,PRIOR,ROWNUM,SEQUENCE,START,SYNONYM,"
                   L"SYSDATE";
        case dbSqlServer:
        case dbSybASE:
        case dbSybASA:
            return L"DECLARE,EXEC,GETDATE,IDENTITY,IF,ISNULL,MERGE,PRINT,TOP,TRUNCATE,WHILE";
        case dbMySql:
            return L"AUTO_INCREMENT,DATABASE,DECLARE,DUPLICATE,ENGINE,IF,IFNULL,LIMIT,OFFSET,REPLACE,SCHEMA,SHOW,"
                   L"TRUNCATE,USE";
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            return L"CONFLICT,DECLARE,ILIKE,LIMIT,NOTHING,OFFSET,RETURNING,SCHEMA,SEQUENCE,TRUNCATE";
        case dbSqlite:
            return L"AUTOINCREMENT,GLOB,IF,LIMIT,OFFSET,PRAGMA,REPLACE,ROWID,VACUUM";
        default:
            return L"";
    }
}

void AddFormat(TPrefsRoot& r, TDbType db) {
    auto* f = static_cast<TFormatPref*>(r.formats->AddKid());
    f->dbType = db;
    f->FCaption = FormatDialectNames[db];
    // The kind's keywords (the keyword list offers them as they are typed), then the user's
    // preferred spellings, none yet.
    const std::wstring own = DialectKeywords(db);
    f->kwList = std::wstring(kCommonKeywords) + (own.empty() ? L"" : L",") + own + L"\r\n[Preferred keywords]\r\n";
    auto* s = static_cast<TFormatRulesPref*>(f->AddKid());
    s->FCaption = f->FCaption + L" Default Style";
    s->kwConvert = toUpper;
    s->alignAssign = true;
    s->alignAlias = true;
    s->maxAlignLen = 40;
}

struct TSnipDef {
    const wchar_t* name;
    const wchar_t* body;
};

void AddSnips(TPrefsRoot& r, TDbType db) {
    static const TSnipDef common[] = {
        {L"sel", L"SELECT *\r\nFROM "},
        {L"selw", L"SELECT *\r\nFROM \r\nWHERE "},
        {L"ins", L"INSERT INTO  ()\r\nVALUES ()"},
        {L"upd", L"UPDATE \r\nSET \r\nWHERE "},
        {L"del", L"DELETE FROM \r\nWHERE "},
        {L"cnt", L"SELECT COUNT(*)\r\nFROM "},
    };
    auto* g = static_cast<TSnipsPref*>(r.snips->AddKid());
    g->dbType = db;
    g->FCaption = std::wstring(FormatDialectNames[db]) + L" Snippets";
    g->_keyChar = 2; // Tab
    for (const TSnipDef& d : common) {
        auto* s = static_cast<TSnipPref*>(g->AddKid());
        s->FCaption = d.name;
        s->body = d.body;
    }
    if (db == dbSqlServer) {
        auto* s = static_cast<TSnipPref*>(g->AddKid());
        s->FCaption = L"top";
        s->body = L"SELECT TOP 100 *\r\nFROM ";
    }
    if (db == dbOracle) {
        auto* s = static_cast<TSnipPref*>(g->AddKid());
        s->FCaption = L"dual";
        s->body = L"SELECT  FROM DUAL";
    }
}

void AddRefactoring(TPrefsRoot& r, TDbType db, const std::vector<TFactoryTemplate>& templates) {
    auto* g = static_cast<TrfRulesPref*>(r.rfRules->AddKid());
    g->dbType = db;
    g->FCaption = std::wstring(FormatDialectNames[db]) + L" Refactoring";
    g->addSchema = HasDbAndSchema(db) ? qwSchema : qwNone;
    for (const wchar_t* c : {L"Procedure Create", L"Procedure Call", L"View Create", L"View Call"}) {
        auto* t = static_cast<TrfRulePref*>(g->AddKid());
        t->FCaption = c;
    }
    for (const TFactoryTemplate& f : templates) {
        if (f.dbType != db) continue;
        auto* t = static_cast<TrfRulePref*>(g->AddKid());
        t->FCaption = f.caption;
        t->body = f.body;
    }
}

struct TTargetDef {
    const wchar_t* caption;
    const wchar_t* exe;
    const wchar_t* cls;
    TDbType db;
    TTargetIntegr integr;
};

void AddTarget(TPrefsRoot& r, const TTargetDef& d) {
    auto* t = static_cast<TTargetPref*>(r.targets->AddKid());
    t->FCaption = d.caption;
    t->exeName = d.exe;
    t->clsName = d.cls;
    t->SetDbType(d.db, false, nullptr);
    t->integr = d.integr;
    // What a target section without these keys reads: the loaded defaults, not a bare node's.
    t->timeout = 60;
    t->fileOpen = 1;
    t->storeStates = 15;
    t->maxHistTime = 180;
    t->pmtRestore = 2;
    t->saveDockState = true;
    t->docMngAct = t->docMngSave = t->docMngOpen = t->HasDocManager();
    t->showToolbar = t->HasToolbar();
    t->initRefs.GetRefs(*t);
}
// The "DROP" templates of the extended objects the catalogue queries list (no CASCADE: the
// server refuses an object others depend on). A name is written as an identifier or, inside a
// quote, with the quote's closing character doubled; none goes into a dollar-quoted body, where
// a name holding the body's tag would end it: the operator's names reach its block as settings.
void AddDropTemplates(TSchemaComparePref& s) {
    struct TDropDef {
        TDbType db;
        const wchar_t* type;
        uint32_t minVer;
        const wchar_t* text;
    };
    static const TDropDef drops[] = {
        // Without its argument list, which the catalogue row does not carry: the server refuses
        // a name that has several forms.
        {dbPostgre, L"AGGREGATE", 11u << 16, L"DROP ROUTINE $SCHEMA_NAME$.$NAME$"},
        {dbPostgre, L"COLLATION", 0, L"DROP COLLATION $SCHEMA_NAME$.$NAME$"},
        {dbPostgre, L"OPERATOR", 0,
         L"SELECT pg_catalog.set_config('qv.drop_schema', '$SCHEMA_NAME$', false),\r\n"
         L"       pg_catalog.set_config('qv.drop_name', '$NAME$', false);\r\n"
         L"DO $^$^\r\n"
         L"DECLARE\r\n"
         L"    sch text := pg_catalog.current_setting('qv.drop_schema');\r\n"
         L"    nm text := pg_catalog.current_setting('qv.drop_name');\r\n"
         L"    forms text[];\r\n"
         L"BEGIN\r\n"
         L"    SELECT pg_catalog.array_agg(o.oid::pg_catalog.regoperator::text) INTO forms\r\n"
         L"      FROM pg_catalog.pg_operator o JOIN pg_catalog.pg_namespace n ON n.oid = o.oprnamespace\r\n"
         L"     WHERE n.nspname = sch AND o.oprname = nm;\r\n"
         L"    IF forms IS NULL THEN\r\n"
         L"        RAISE EXCEPTION 'operator %.% does not exist', sch, nm;\r\n"
         L"    ELSIF pg_catalog.cardinality(forms) > 1 THEN\r\n"
         L"        RAISE EXCEPTION 'operator %.% has % forms (%): drop the one meant with its argument types',\r\n"
         L"            sch, nm, pg_catalog.cardinality(forms), pg_catalog.array_to_string(forms, ', ');\r\n"
         L"    END IF;\r\n"
         L"    EXECUTE 'DROP OPERATOR ' || forms[1];\r\n"
         L"END\r\n"
         L"$^$^"},
        {dbPostgre, L"TEXT SEARCH CONFIGURATION", 0, L"DROP TEXT SEARCH CONFIGURATION $SCHEMA_NAME$.$NAME$"},
        {dbPostgre, L"EXTENSION", 0, L"DROP EXTENSION $NAME$"},
        {dbPostgre, L"EVENT TRIGGER", 0, L"DROP EVENT TRIGGER $NAME$"},
        {dbPostgre, L"SERVER", 0, L"DROP SERVER $NAME$"},
        {dbPostgre, L"FOREIGN DATA WRAPPER", 0, L"DROP FOREIGN DATA WRAPPER $NAME$"},
        {dbMySql, L"EVENT", 0, L"DROP EVENT $SCHEMA_NAME$.$NAME$"},
    };
    for (const TDropDef& d : drops) {
        if (d.db != s.dbType) continue;
        auto* q = static_cast<TSchemaCompareQueryPref*>(s.AddKid());
        q->FCaption = std::wstring(L"Drop ") + d.type;
        q->qType = 3;
        q->templType = L"DROP";
        q->oType = d.type;
        q->minVer = d.minVer;
        q->query = d.text;
    }
}

// The rules that compose the "CREATE" of each extended object: an attributes rule (qType 0)
// reads what the statement needs from the server's catalogue, already quoted by the server
// (quote_ident, quote_literal, reg* casts, QUOTE()), and the template writes the statement.
// Names reach the queries inside string literals, where the template language doubles their
// quotes (and MySQL's backslashes). Version variants share a caption; a template with a
// condition comes before the plain ones of its kind, the first one whose condition holds wins.
void AddCreateRules(TSchemaComparePref& s) {
    // Collation options as one list: concat_ws leaves out what the collation does not set.
    static const wchar_t* const kCollOptions =
        L"SELECT pg_catalog.concat_ws(', ',\r\n"
        L"         'PROVIDER = ' || CASE c.collprovider WHEN 'i' THEN 'icu' WHEN 'c' THEN 'libc' END,\r\n"
        L"         %LOCALE%"
        L"         'LC_COLLATE = ' || pg_catalog.quote_literal(c.collcollate),\r\n"
        L"         'LC_CTYPE = ' || pg_catalog.quote_literal(c.collctype)%DET%) AS \"Options\"\r\n"
        L"  FROM pg_catalog.pg_collation c JOIN pg_catalog.pg_namespace n ON n.oid = c.collnamespace\r\n"
        L" WHERE n.nspname = '$SCHEMA_NAME$' AND c.collname = '$NAME$'";
    static const wchar_t* const kPgOptions =
        L"(SELECT pg_catalog.string_agg(pg_catalog.quote_ident(o.option_name) || ' ' || "
        L"pg_catalog.quote_literal(o.option_value), ', ')\r\n"
        L"          FROM pg_catalog.pg_options_to_table(%s) o) AS \"Options\"";
    auto with = [](std::wstring t, const wchar_t* key, const std::wstring& by) {
        ReplaceAllStr(t, key, by);
        return t;
    };
    const std::wstring collBase = with(with(kCollOptions, L"%LOCALE%", L""), L"%DET%", L"");
    const std::wstring coll12 =
        with(with(kCollOptions, L"%LOCALE%", L""), L"%DET%",
             L",\r\n         CASE WHEN NOT c.collisdeterministic THEN 'DETERMINISTIC = false' END");
    const std::wstring loc15 =
        with(coll12, L"'LC_COLLATE = '",
             L"'LOCALE = ' || pg_catalog.quote_literal(c.colliculocale),\r\n         'LC_COLLATE = '");
    const std::wstring loc17 = with(coll12, L"'LC_COLLATE = '",
                                    L"'LOCALE = ' || pg_catalog.quote_literal(CASE WHEN c.collprovider <> 'c' THEN "
                                    L"c.colllocale END),\r\n         'LC_COLLATE = '");
    const std::wstring srvOptions = with(kPgOptions, L"%s", L"s.srvoptions");
    const std::wstring fdwOptions = with(kPgOptions, L"%s", L"w.fdwoptions");
    const std::wstring srvAttrs =
        L"SELECT pg_catalog.quote_ident(w.fdwname) AS \"Wrapper\", s.srvtype AS \"ServerType\", "
        L"s.srvversion AS \"ServerVersion\",\r\n       " +
        srvOptions +
        L"\r\n  FROM pg_catalog.pg_foreign_server s JOIN pg_catalog.pg_foreign_data_wrapper w ON w.oid = s.srvfdw\r\n"
        L" WHERE s.srvname = '$NAME$'";
    const std::wstring fdwAttrs =
        L"SELECT CASE WHEN w.fdwhandler <> 0 THEN w.fdwhandler::pg_catalog.regproc::text END AS \"Handler\",\r\n"
        L"       CASE WHEN w.fdwvalidator <> 0 THEN w.fdwvalidator::pg_catalog.regproc::text END AS \"Validator\",\r\n"
        L"       " +
        fdwOptions + L"\r\n  FROM pg_catalog.pg_foreign_data_wrapper w WHERE w.fdwname = '$NAME$'";
    const std::wstring evtCreate =
        L"CREATE EVENT TRIGGER $NAME$ ON $Event$$\r\n    WHEN TAG IN ({Tags})$\r\n"
        L"    EXECUTE %s $Function$();";
    const std::wstring evtProc = with(evtCreate, L"%s", L"PROCEDURE");
    const std::wstring evtFunc = with(evtCreate, L"%s", L"FUNCTION");
    const std::wstring disable = L"\r\nALTER EVENT TRIGGER $NAME$ DISABLE;";
    const std::wstring evtProcOff = evtProc + disable, evtFuncOff = evtFunc + disable;
    struct TRuleText {
        TDbType db;
        const wchar_t* caption;
        int32_t qType;
        const wchar_t* type;
        uint32_t minVer;
        const wchar_t* condition;
        std::wstring text;
    };
    const TRuleText rules[] = {
        {dbPostgre, L"Extension attributes", 0, L"EXTENSION", 0, L"",
         L"SELECT pg_catalog.quote_ident(n.nspname) AS \"Schema\", e.extversion AS \"Version\"\r\n"
         L"  FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace n ON n.oid = e.extnamespace\r\n"
         L" WHERE e.extname = '$NAME$'"},
        {dbPostgre, L"Create EXTENSION", 3, L"EXTENSION", 0, L"",
         L"CREATE EXTENSION $NAME$$ SCHEMA {Schema}$$ VERSION {Version.STRING}$;"},
        {dbPostgre, L"Event trigger attributes", 0, L"EVENT TRIGGER", 0, L"",
         L"SELECT t.evtevent AS \"Event\",\r\n"
         L"       (SELECT pg_catalog.string_agg(pg_catalog.quote_literal(g), ', ') "
         L"FROM pg_catalog.unnest(t.evttags) g) AS \"Tags\",\r\n"
         L"       t.evtfoid::pg_catalog.regproc::text AS \"Function\", t.evtenabled AS \"Enabled\"\r\n"
         L"  FROM pg_catalog.pg_event_trigger t WHERE t.evtname = '$NAME$'"},
        {dbPostgre, L"Create disabled EVENT TRIGGER", 3, L"EVENT TRIGGER", 11u << 16, L"Enabled = D", evtFuncOff},
        {dbPostgre, L"Create disabled EVENT TRIGGER", 3, L"EVENT TRIGGER", 0, L"Enabled = D", evtProcOff},
        {dbPostgre, L"Create EVENT TRIGGER", 3, L"EVENT TRIGGER", 0, L"", evtProc},
        {dbPostgre, L"Create EVENT TRIGGER", 3, L"EVENT TRIGGER", 11u << 16, L"", evtFunc},
        {dbPostgre, L"Server attributes", 0, L"SERVER", 0, L"", srvAttrs},
        {dbPostgre, L"Create SERVER", 3, L"SERVER", 0, L"",
         L"CREATE SERVER $NAME$$ TYPE {ServerType.STRING}$$ VERSION {ServerVersion.STRING}$\r\n"
         L"    FOREIGN DATA WRAPPER $Wrapper$$\r\n    OPTIONS ({Options})$;"},
        {dbPostgre, L"Foreign data wrapper attributes", 0, L"FOREIGN DATA WRAPPER", 0, L"", fdwAttrs},
        {dbPostgre, L"Create FOREIGN DATA WRAPPER", 3, L"FOREIGN DATA WRAPPER", 0, L"",
         L"CREATE FOREIGN DATA WRAPPER $NAME$$\r\n    HANDLER {Handler}$$\r\n    VALIDATOR {Validator}$"
         L"$\r\n    OPTIONS ({Options})$;"},
        {dbPostgre, L"Collation attributes", 0, L"COLLATION", 10u << 16, L"", collBase},
        {dbPostgre, L"Collation attributes", 0, L"COLLATION", 12u << 16, L"", coll12},
        {dbPostgre, L"Collation attributes", 0, L"COLLATION", 15u << 16, L"", loc15},
        {dbPostgre, L"Collation attributes", 0, L"COLLATION", 17u << 16, L"", loc17},
        {dbPostgre, L"Create COLLATION", 3, L"COLLATION", 0, L"",
         L"CREATE COLLATION $SCHEMA_NAME$.$NAME$ ($Options$);"},
        {dbPostgre, L"Text search configuration attributes", 0, L"TEXT SEARCH CONFIGURATION", 0, L"",
         L"SELECT pg_catalog.quote_ident(pn.nspname) || '.' || pg_catalog.quote_ident(p.prsname) AS \"Parser\"\r\n"
         L"  FROM pg_catalog.pg_ts_config c JOIN pg_catalog.pg_namespace n ON n.oid = c.cfgnamespace\r\n"
         L"  JOIN pg_catalog.pg_ts_parser p ON p.oid = c.cfgparser\r\n"
         L"  JOIN pg_catalog.pg_namespace pn ON pn.oid = p.prsnamespace\r\n"
         L" WHERE n.nspname = '$SCHEMA_NAME$' AND c.cfgname = '$NAME$'"},
        // Each token type's dictionaries, in the order the configuration consults them.
        {dbPostgre, L"Text search configuration mappings", 1, L"TEXT SEARCH CONFIGURATION", 0, L"",
         L"SELECT t.alias, 'Mapping',\r\n"
         L"       pg_catalog.string_agg(m.mapdict::pg_catalog.regdictionary::text, ', ' ORDER BY m.mapseqno) "
         L"AS \"Dictionaries\"\r\n"
         L"  FROM pg_catalog.pg_ts_config_map m JOIN pg_catalog.pg_ts_config c ON c.oid = m.mapcfg\r\n"
         L"  JOIN pg_catalog.pg_namespace n ON n.oid = c.cfgnamespace\r\n"
         L"  JOIN pg_catalog.ts_token_type(c.cfgparser) t ON t.tokid = m.maptokentype\r\n"
         L" WHERE n.nspname = '$SCHEMA_NAME$' AND c.cfgname = '$NAME$'\r\n"
         L" GROUP BY t.alias ORDER BY t.alias"},
        {dbPostgre, L"Create TEXT SEARCH CONFIGURATION", 3, L"TEXT SEARCH CONFIGURATION", 0, L"",
         L"CREATE TEXT SEARCH CONFIGURATION $SCHEMA_NAME$.$NAME$ (PARSER = $Parser$);$\\n{\\n|Mapping}$"},
        {dbPostgre, L"Create text search mapping", 3, L"Mapping", 0, L"",
         L"ALTER TEXT SEARCH CONFIGURATION $SCHEMA_NAME$.$OBJECT_NAME$ ADD MAPPING FOR $NAME$ WITH $Dictionaries$;"},
        // Of several forms of one name, the oldest.
        {dbPostgre, L"Aggregate attributes", 0, L"AGGREGATE", 0, L"",
         L"SELECT pg_catalog.pg_get_function_identity_arguments(p.oid) AS \"Arguments\",\r\n"
         L"       a.aggtransfn::pg_catalog.regproc::text AS \"SFunc\",\r\n"
         L"       pg_catalog.format_type(a.aggtranstype, NULL) AS \"SType\",\r\n"
         L"       CASE WHEN a.aggfinalfn <> 0 THEN a.aggfinalfn::pg_catalog.regproc::text END AS \"FinalFunc\",\r\n"
         L"       a.agginitval AS \"InitCond\"\r\n"
         L"  FROM pg_catalog.pg_aggregate a JOIN pg_catalog.pg_proc p ON p.oid = a.aggfnoid\r\n"
         L"  JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace\r\n"
         L" WHERE n.nspname = '$SCHEMA_NAME$' AND p.proname = '$NAME$'\r\n"
         L" ORDER BY p.oid LIMIT 1"},
        {dbPostgre, L"Create AGGREGATE", 3, L"AGGREGATE", 0, L"",
         L"CREATE AGGREGATE $SCHEMA_NAME$.$NAME$ ($Arguments$) (\r\n    SFUNC = $SFunc$,\r\n    STYPE = $SType$"
         L"$,\r\n    FINALFUNC = {FinalFunc}$$,\r\n    INITCOND = {InitCond.STRING}$\r\n);"},
        // An operator's name is not an identifier: it goes in as the catalogue holds it, which
        // only operator characters can make up.
        {dbPostgre, L"Operator attributes", 0, L"OPERATOR", 0, L"",
         L"SELECT o.oprname AS \"Operator\", o.oprcode::pg_catalog.regproc::text AS \"Function\",\r\n"
         L"       CASE WHEN o.oprleft <> 0 THEN pg_catalog.format_type(o.oprleft, NULL) END AS \"LeftArg\",\r\n"
         L"       CASE WHEN o.oprright <> 0 THEN pg_catalog.format_type(o.oprright, NULL) END AS \"RightArg\",\r\n"
         L"       CASE WHEN o.oprcom <> 0 THEN 'OPERATOR(' || pg_catalog.quote_ident(cn.nspname) || '.' || c.oprname "
         L"|| ')' END AS \"Commutator\",\r\n"
         L"       CASE WHEN o.oprnegate <> 0 THEN 'OPERATOR(' || pg_catalog.quote_ident(gn.nspname) || '.' || "
         L"g.oprname || ')' END AS \"Negator\",\r\n"
         L"       CASE WHEN o.oprrest <> 0 THEN o.oprrest::pg_catalog.regproc::text END AS \"Restrict\",\r\n"
         L"       CASE WHEN o.oprjoin <> 0 THEN o.oprjoin::pg_catalog.regproc::text END AS \"Join\",\r\n"
         L"       CASE WHEN o.oprcanhash THEN 'HASHES' END AS \"Hashes\",\r\n"
         L"       CASE WHEN o.oprcanmerge THEN 'MERGES' END AS \"Merges\"\r\n"
         L"  FROM pg_catalog.pg_operator o JOIN pg_catalog.pg_namespace n ON n.oid = o.oprnamespace\r\n"
         L"  LEFT JOIN pg_catalog.pg_operator c ON c.oid = o.oprcom\r\n"
         L"  LEFT JOIN pg_catalog.pg_namespace cn ON cn.oid = c.oprnamespace\r\n"
         L"  LEFT JOIN pg_catalog.pg_operator g ON g.oid = o.oprnegate\r\n"
         L"  LEFT JOIN pg_catalog.pg_namespace gn ON gn.oid = g.oprnamespace\r\n"
         L" WHERE n.nspname = '$SCHEMA_NAME$' AND o.oprname = '$NAME$'\r\n"
         L" ORDER BY o.oid LIMIT 1"},
        {dbPostgre, L"Create OPERATOR", 3, L"OPERATOR", 0, L"",
         L"CREATE OPERATOR $SCHEMA_NAME$.$Operator$ (\r\n    PROCEDURE = $Function$$,\r\n    LEFTARG = {LeftArg}$"
         L"$,\r\n    RIGHTARG = {RightArg}$$,\r\n    COMMUTATOR = {Commutator}$$,\r\n    NEGATOR = {Negator}$"
         L"$,\r\n    RESTRICT = {Restrict}$$,\r\n    JOIN = {Join}$$,\r\n    {Hashes}$$,\r\n    {Merges}$\r\n);"},
        {dbMySql, L"Event attributes", 0, L"EVENT", 0, L"",
         L"SELECT CONCAT(QUOTE(SUBSTRING_INDEX(DEFINER, '@', 1)), '@', QUOTE(SUBSTRING_INDEX(DEFINER, '@', -1))) "
         L"AS `Definer`,\r\n"
         L"       CASE WHEN EVENT_TYPE = 'ONE TIME' THEN CONCAT('AT ', QUOTE(EXECUTE_AT))\r\n"
         L"            ELSE CONCAT('EVERY ', QUOTE(INTERVAL_VALUE), ' ', INTERVAL_FIELD,\r\n"
         L"                        IF(STARTS IS NULL, '', CONCAT(' STARTS ', QUOTE(STARTS))),\r\n"
         L"                        IF(ENDS IS NULL, '', CONCAT(' ENDS ', QUOTE(ENDS)))) END AS `Schedule`,\r\n"
         L"       CONCAT('ON COMPLETION ', ON_COMPLETION) AS `OnCompletion`,\r\n"
         L"       CASE STATUS WHEN 'ENABLED' THEN 'ENABLE' WHEN 'DISABLED' THEN 'DISABLE' "
         L"ELSE 'DISABLE ON SLAVE' END AS `Status`,\r\n"
         L"       IF(EVENT_COMMENT = '', NULL, QUOTE(EVENT_COMMENT)) AS `Comment`, EVENT_DEFINITION AS `Body`\r\n"
         L"  FROM information_schema.EVENTS\r\n"
         L" WHERE EVENT_SCHEMA = $SCHEMA_NAME.STRING$ AND EVENT_NAME = $NAME.STRING$"},
        {dbMySql, L"Create EVENT", 3, L"EVENT", 0, L"",
         L"CREATE DEFINER = $Definer$ EVENT $SCHEMA_NAME$.$NAME$\r\n    ON SCHEDULE $Schedule$\r\n    $OnCompletion$"
         L"\r\n    $Status$$\r\n    COMMENT {Comment}$\r\n    DO $Body$"},
    };
    for (const TRuleText& d : rules) {
        if (d.db != s.dbType) continue;
        auto* q = static_cast<TSchemaCompareQueryPref*>(s.AddKid());
        q->FCaption = d.caption;
        q->qType = d.qType;
        if (d.qType == 3) q->templType = L"CREATE";
        q->oType = d.type;
        q->minVer = d.minVer;
        q->condition = d.condition;
        q->query = d.text;
    }
}

} // namespace

std::wstring DefaultMenuData() {
    std::wstring out;
    AppendMenu(out, 0, 0);
    return out;
}

namespace {
std::string QueryName(const TFactoryQuery& q) {
    return "query " + std::to_string(int(q.queryType)) + " of database kind " + std::to_string(int(q.dbType)) +
           " (minVer " + std::to_string(q.minVer) + ")";
}

void AddQueryTexts(TPrefsRoot& r, const std::vector<TFactoryQuery>& queries) {
    for (const TFactoryQuery& q : queries) {
        if (q.queryType < 1 || q.queryType > qtObjArgs || q.dbType >= kDbTypeCount)
            throw std::invalid_argument("no factory node for " + QueryName(q));
        // The package source and object type method queries are Oracle's own, found by caption.
        const bool oraOnly = q.queryType == qtPackage2 || q.queryType == qtObjArgs;
        if (oraOnly && q.dbType != dbOracle) throw std::invalid_argument("no factory node for " + QueryName(q));
        const std::wstring caption =
            oraOnly ? std::wstring(FixedQueryCaption(q.queryType))
                    : std::wstring(QueryKindTitle(q.queryType)) + L" (" + DbTypeName(q.dbType) + L")";
        for (int i = 0; i < r.queries->Count(); ++i) {
            auto* o = static_cast<TQueryPref*>(r.queries->Kid(i));
            if (o->Caption() == caption && o->minVer == q.minVer && !o->queryText.empty())
                throw std::invalid_argument("two texts for " + QueryName(q));
        }
        TQueryPref* node = nullptr;
        if (q.minVer == 0) {
            node = static_cast<TQueryPref*>(r.queries->FindKid(caption));
        } else {
            node = static_cast<TQueryPref*>(r.queries->AddKid());
            node->FCaption = caption;
            node->dbType = q.dbType;
            node->queryType = q.queryType;
            node->minVer = q.minVer;
        }
        if (!node) throw std::invalid_argument("no factory node for " + QueryName(q));
        node->queryText = q.text;
    }
}
} // namespace

void AddFactorySchCmpSet(TSchemaComparePref& s, const TFactorySchCmpSet& set) {
    s.useCache = set.useCache;
    s.objTypes = set.objTypes;
    for (const TFactorySchCmpRule& d : set.rules) {
        auto* q = static_cast<TSchemaCompareQueryPref*>(s.AddKid());
        q->FCaption = d.caption;
        q->enabled = d.enabled;
        q->qType = d.qType;
        q->oType = d.oType;
        q->query = d.query;
        q->linkByVal = d.linkByVal;
        q->hasValue = d.hasValue;
        q->templType = d.templType;
        q->hidden = d.hidden;
        q->noCompare = d.noCompare;
        q->minVer = d.minVer;
        q->condition = d.condition;
        q->pathNameCnt = d.pathNameCnt;
        q->loadedObj = d.loadedObj;
        q->nameColumn = d.nameColumn;
    }
}

void BuildFactoryPrefs(TPrefsRoot& r, const std::vector<TFactoryQuery>& queries,
                       const std::vector<TFactoryTemplate>& templates,
                       const std::vector<TFactorySchCmpSet>& schCmpSets) {
    TOptionsPref& o = *r.options;
    o.version = 90200;
    o.updtPeriod = 7;
    o.aiMaxItems = 5;
    o.aiMaxDist = 2;
    o.aiMaxKeys = 5;
    o.aiMinKeys = 2;
    o.aiSplit = true;
    o.aiSmartMax = 20;
    o.aiMinLength = 3;
    o.spell_lang = DefaultSpellLang();
    o.tblFont = TFontProps{L"Arial", 8, clWindowText, 0};
    o.menuData = DefaultMenuData();

    for (int db = 0; db < kDbTypeCount; ++db) {
        AddAssist(r, static_cast<TDbType>(db));
        AddFormat(r, static_cast<TDbType>(db));
        AddSnips(r, static_cast<TDbType>(db));
        AddRefactoring(r, static_cast<TDbType>(db), templates);
    }
    for (TQueryType qt : {qtPackage2, qtObjArgs}) {
        auto* q = static_cast<TQueryPref*>(r.queries->AddKid());
        q->FCaption = FixedQueryCaption(qt);
        q->dbType = dbOracle;
        q->queryType = qt;
    }

    struct TCopyDef {
        const wchar_t* caption;
        const wchar_t* prefix;
        const wchar_t* suffix;
        const wchar_t* separ;
        const wchar_t* escape;
    };
    static const TCopyDef copies[] = {
        {L"C#", L"\"", L"\";", L"\" +\r\n\"", L"\\"},
        {L"C++", L"\"", L"\";", L"\"\r\n\"", L"\\"},
        {L"Java", L"\"", L"\";", L"\" +\r\n\"", L"\\"},
        {L"Delphi", L"'", L"';", L"' +\r\n'", L"'"},
        {L"Visual Basic", L"\"", L"\"", L"\" & _\r\n\"", L"\""},
    };
    for (const TCopyDef& d : copies) {
        auto* c = static_cast<TCopySqlPref*>(r.copySql->AddKid());
        c->FCaption = d.caption;
        c->prefix = d.prefix;
        c->suffix = d.suffix;
        c->separ = d.separ;
        c->escape = d.escape;
        c->lineLen = 40;
    }

    for (TDbType db : {dbSqlServer, dbOracle, dbMySql, dbPostgre}) {
        auto* u = static_cast<TutTemplates*>(r.utTempls->AddKid());
        u->dbType = db;
        u->oType = otProc;
        u->FCaption = std::wstring(FormatDialectNames[db]) + L" Procedure Tests";
        auto* t = static_cast<TutTemplate*>(u->AddKid());
        t->FCaption = L"Default";
    }

    struct TAssocDef {
        const wchar_t* rule;
        const wchar_t* keys;
        int match;
    };
    static const TAssocDef assocs[] = {
        {L"Email", L"email\r\nmail", 2},
        {L"First Name", L"firstname\r\nfname", 0},
        {L"Last Name", L"lastname\r\nlname\r\nsurname", 0},
        {L"Phone", L"phone\r\nfax", 3},
        {L"City", L"city", 2},
        {L"Country", L"country", 2},
        {L"Zip Code", L"zip\r\npostcode\r\npostalcode", 3},
    };
    for (const TAssocDef& d : assocs) {
        auto* a = static_cast<TColumnAssoc*>(r.dataGenPref->AddKid());
        a->FCaption = d.rule;
        a->columnKeys = d.keys;
        a->columnRule = d.match;
    }

    for (TDbType db : {dbSqlServer, dbOracle}) {
        auto* b = static_cast<TBulksPref*>(r.bulks->AddKid());
        b->dbType = db;
        b->FCaption = std::wstring(DbTypeName(db)) + L" Bulk Actions";
        b->changeFilter = true;
        auto* act = static_cast<TBulkPref*>(b->AddKid());
        act->FCaption = L"Grant Select";
        act->body = L"GRANT SELECT ON %object% TO %grantee%";
        auto* var = static_cast<TBulkVarPref*>(b->variables->AddKid());
        var->FCaption = L"grantee";
        var->displayName = L"Grantee";
    }

    struct TSchDef {
        const wchar_t* caption;
        TDbType db;
        const wchar_t* objTypes;
    };
    static const TSchDef schs[] = {
        {L"SQL Server", dbSqlServer, L"GHJK"}, {L"SQL Server Jobs", dbSqlServer, L""}, {L"Oracle", dbOracle, L"GHJKPU"},
        {L"MySQL", dbMySql, L"GHJK"},          {L"PostgreSQL", dbPostgre, L"GHJKP"},
    };
    for (const TSchDef& d : schs) {
        auto* s = static_cast<TSchemaComparePref*>(r.schemaCmp->AddKid());
        s->FCaption = d.caption;
        s->dbType = d.db;
        s->objTypes = d.objTypes;
        AddDropTemplates(*s);
        AddCreateRules(*s);
    }
    for (const TFactorySchCmpSet& set : schCmpSets) {
        auto* s = static_cast<TSchemaComparePref*>(r.schemaCmp->FindKid(set.caption));
        if (!s) {
            s = static_cast<TSchemaComparePref*>(r.schemaCmp->AddKid());
            s->FCaption = set.caption;
            s->dbType = set.dbType;
        }
        AddFactorySchCmpSet(*s, set);
    }

    static const TTargetDef hosts[] = {
        {L"SQL Server Management Studio", L"ssms.exe,sqlwb.exe,ssmsee.exe", L"VsTextEditPane,HwndWrapper*", dbSqlServer,
         tiFull},
        {L"Visual Studio", L"devenv.exe,v?express.exe,v??express.exe", L"VsTextEditPane,HwndWrapper*", dbSqlServer,
         tiFull},
        {L"Toad", L"toad.exe", L"TAdvToadSyntaxMemo,TToadSyntaxMemo", dbOracle, tiFull},
        {L"MySQL Workbench", L"MySQLWorkbench.exe", L"Scintilla*,WindowsForms*Scintilla*", dbMySql, tiFull},
        {L"pgAdmin", L"pgAdmin3.exe,pgAdmin4.exe", L"wxWindowClassNR,Scintilla*", dbPostgre, tiFull},
        {L"Notepad++", L"notepad++.exe", L"Scintilla", dbSqlServer, tiFull},
        {L"MS Access", L"msaccess.exe", L"OKttbx", dbAccess, tiContext},
        {L"Delphi IDE", L"bds.exe,delphi32.exe", L"TEditControl,TSyntaxMemo*", dbSqlServer, tiContext},
        {L"Eclipse", L"eclipse.exe,javaw.exe", L"SWT_Window*", dbOracle, tiContext},
        {L".NET Editors", L"*.exe", L"WindowsForms*.Window.*", dbSqlServer, tiContext},
        {L"Quorvane Code Editor", L"Scrivlet64.exe", L"TqvSyntaxMemo", dbSqlServer, tiFull},
        {L"Quorvane Plain Editor", L"scrivlet_std.exe", L"TqvUnicodeEdit", dbSqlServer, tiFull},
    };
    for (const TTargetDef& d : hosts) AddTarget(r, d);
    static_cast<TTargetPref*>(r.targets->Kid(r.targets->Count() - 2))->indAssist = true;
    static_cast<TTargetPref*>(r.targets->Kid(r.targets->Count() - 2))->integrTop = 4;
    AddQueryTexts(r, queries);
}

} // namespace qv
