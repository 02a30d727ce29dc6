#include "foundation/prefs/FactoryPrefs.h"

#include "foundation/CommandTable.h"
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

void BuildFactoryPrefs(TPrefsRoot& r, const std::vector<TFactoryQuery>& queries,
                       const std::vector<TFactoryTemplate>& templates) {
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
