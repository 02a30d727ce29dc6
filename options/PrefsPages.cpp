/*
 * Turns option pages into property grids and back by way of two descriptor tables. RowOf makes a
 * grid row from a table entry; PageReset lays out a page, PageToggle opens or closes a group
 * inside it, PageLoad fills the cells from the item, and PageStore writes them back and tells
 * whether anything changed. Load and store find a cell by its caption without the closing "=", so
 * a caption is a key that tables, loads and stores must spell alike. A group's rows are in the
 * grid while it is open, which is why OpenKey chooses the branch to run.
 */
#include "options/PrefsPages.h"

#include <map>

#include "foundation/Kinds.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "options/ConnsPage.h"

namespace qv {

namespace {

// Edit flags of the descriptor rows.
constexpr uint8_t fText = 0, fRO = 1, fPick = 2, fFixed = 3, fBrowse = 4, fOpens = 5, fYesNo = 11;
// Flags of 100 and more mark headings, which IsCategory tests by that bound and the page builders
// leave out. A new flag for an ordinary row has to stay below it.
constexpr uint8_t fCat = 101, fCatOpen = 102;

// The descriptor rows of the pages this build shows, in table order.
const TTabValue kPageRows[] = {
    // Page 5, "Common" (the bar of page 1).
    {L"Common", pgCommon, fCat},
    {L"Check for Updates=", pgCommon, fFixed},
    {L"Proxy Server=", pgCommon, fText},
    {L"Proxy Port=", pgCommon, fText},
    {L"Search URL=", pgCommon, fText},
    {L"Ignored Targets=", pgCommon, fText},
    {L"Allowed System Targets=", pgCommon, fText},
    {L"Error Handling...=", pgCommon, fOpens, 21},
    {L"Code Context Search...=", pgCommon, fOpens, 32},
    // Page 2, "Code Assistance".
    {L"Code Assistance", pgAssists, fCatOpen},
    {L"DB Type=", pgAssists, fFixed},
    {L"Intellisense SQL Keywords=", pgAssists, fYesNo},
    {L"Intellisense SQL Snippets=", pgAssists, fYesNo},
    {L"Suggest Keywords After (chr)=", pgAssists, fText},
    {L"Suggest Columns After=", pgAssists, fText},
    {L"Ignore Comments and Strings=", pgAssists, fYesNo},
    {L"Batch Delimiter=", pgAssists, fText},
    {L"Show Keys and Indexed Columns=", pgAssists, fYesNo, 5},
    {L"DDL Extraction Utility=", pgAssists, fFixed, 6},
    {L"DBMS_OUTPUT Polling=", pgAssists, fYesNo},
    {L"Table Hint=", pgAssists, fText},
    {L"Show Code Reusability Hints=", pgAssists, fFixed},
    {L"Automatic Cache Refresh=", pgAssists, fYesNo},
    {L"Automatic Syntax Checking=", pgAssists, fPick},
    {L"Auto Complete...=", pgAssists, fOpens, 37},
    {L"Aliases...=", pgAssists, fOpens, 39},
    {L"History...=", pgAssists, fOpens, 36},
    {L"DB Queries...=", pgAssists, fOpens, 34},
    {L"Performance Analysis...=", pgAssists, fOpens, 38},
    {L"Spell Checker...=", pgAssists, fOpens, 24},
    {L"Data Comparison...=", pgAssists, fOpens, 54},
    {L"Database Explorer...=", pgAssists, fOpens, 55},
    {L"Custom Assistance...=", pgAssists, fOpens, 35},
};

// The rows of the groups that open in place (tab = the group).
const TTabValue kGroupRows[] = {
    {L"If an error occurs=", 21, fFixed, 0, 1},
    {L"Your email address (optional)=", 21, fText, 0, 1},
    {L"Maximum Number of Suggestions=", 32, fText, 0, 1},
    {L"Maximum Distance Between Tokens=", 32, fText, 0, 1},
    {L"Maximum Number of Tokens=", 32, fText, 0, 1},
    {L"Minimum Number of Tokens=", 32, fText, 0, 1},
    {L"Split Compound Tokens=", 32, fYesNo, 0, 1},
    {L"Number of Tokens for Smart Search=", 32, fText, 0, 1},
    {L"Minimal Token Length=", 32, fText, 0, 1},
    {L"Ignored Tokens=", 32, fRO, 0, 1},
    {L"Always Add Delimiters=", 37, fFixed, 0, 1},
    {L"Always Fully Qualify Object Names=", 37, fFixed, 0, 1},
    {L"Auto Expand SQL Code=", 37, fYesNo, 0, 1},
    {L"Auto Complete /* Comments=", 37, fYesNo, 0, 1},
    {L"Auto Complete -- Comments=", 37, fYesNo, 0, 1},
    {L"Action for Formatted Comments=", 37, fFixed, 0, 1},
    {L"Auto Expand Join Column-Level=", 37, fText, 0, 1},
    {L"Context Tables Order=", 37, fFixed, 0, 1},
    {L"Name Matching Method=", 37, fFixed, 0, 1},
    {L"Auto Add Aliases=", 39, fFixed, 0, 1},
    {L"Ignore Name Prefixes=", 39, fText, 0, 1},
    {L"Aliases Character Case=", 39, fFixed, 0, 1},
    {L"Custom Aliases=", 39, fFixed, 0, 1},
    {L"History Cache Size (KB)=", 36, fText, 0, 1},
    {L"History Items Shown in Lists=", 36, fText, 0, 1},
    {L"Docked at the Bottom=", 36, fYesNo, 0, 1},
    {L"Cache Lookup Method=", 36, fFixed, 0, 1},
    {L"SQL History Items=", 36, fText, 0, 1},
    {L"Query \"Context\"=", 34, fFixed, 0, 1, L"", qtContext},
    {L"Query \"Databases\"=", 34, fFixed, 0, 1, L"", qtDatabases},
    {L"Query \"Schemas\"=", 34, fFixed, 0, 1, L"", qtSchemas},
    {L"Query \"Objects\"=", 34, fFixed, 0, 1, L"", qtObjects},
    {L"Query \"Synonyms\"=", 34, fFixed, 0, 1, L"", qtSynonym},
    {L"Query \"Columns\"=", 34, fFixed, 0, 1, L"", qtColumns},
    {L"Query \"Arguments\"=", 34, fFixed, 0, 1, L"", qtArgs},
    {L"Query \"Joins\"=", 34, fFixed, 0, 1, L"", qtJoins},
    {L"Query \"DDL Code\"=", 34, fFixed, 0, 1, L"", qtDDL},
    {L"Query \"Record Count\"=", 34, fFixed, 0, 1, L"", qtRecCount},
    {L"Query \"Object Info\"=", 34, fFixed, 0, 1, L"", qtObjInfo},
    {L"Query \"Table Objects\"=", 34, fFixed, 0, 1, L"", qtTblObjects},
    {L"Query \"Current Session\"=", 34, fFixed, 0, 1, L"", qtSessionId},
    {L"Query \"Session Monitor\"=", 34, fFixed, 0, 1, L"", qtSessions},
    {L"Query \"Triggers\"=", 34, fFixed, 0, 1, L"", qtTriggers},
    {L"Query \"Server Objects\"=", 34, fFixed, 0, 1, L"", qtSrvObjects},
    {L"Query \"Database Objects\"=", 34, fFixed, 0, 1, L"", qtDbObjects},
    {L"Query \"Schema Objects\"=", 34, fFixed, 0, 1, L"", qtSchObjects},
    {L"Query \"Packages\"=", 34, fFixed, 0, 1, L"", qtPackage},
    {L"Query \"Object Types\"=", 34, fFixed, 0, 1, L"", qtObjType},
    {L"Analyze Query Performance=", 38, fYesNo, 0, 1},
    {L"Analyze Indexed Columns=", 38, fYesNo, 0, 1},
    {L"Analyze Execution Plans=", 38, fYesNo, 0, 1},
    {L"TABLE SCAN - Row Count Threshold=", 38, fText, 0, 1},
    {L"IN - Row Count Threshold=", 38, fText, 0, 1},
    {L"MERGE/JOIN - Row Count Threshold=", 38, fText, 0, 1},
    {L"Real-time Spell-checker=", 24, fYesNo, 0, 1},
    {L"Auto-correct Misspelled Names=", 24, fFixed, 0, 1},
    {L"Auto-correct Misspelled Qualified Names=", 24, fFixed, 0, 1},
    {L"Auto-correct Misspelled Keywords=", 24, fFixed, 0, 1},
    {L"List of Misspelled Keywords=", 24, fRO, 0, 1},
    {L"Maximum Number of Rows per Table=", 54, fText, 0, 1},
    {L"Name Matching Method=", 55, fFixed, 0, 1},
    {L"Show System Objects=", 55, fFixed, 0, 1},
    {L"Show Hints=", 55, fFixed, 0, 1},
    {L"Show Folders=", 55, fFixed, 0, 1},
    {L"Show Source Control Status=", 55, fFixed, 0, 1},
    {L"Show Column/Parameter Types=", 55, fFixed, 0, 1},
    {L"Show Linked Files=", 55, fFixed, 0, 1},
    {L"Show Extended Properties=", 55, fFixed, 0, 1},
    {L"Show Extended Set of Objects=", 55, fFixed, 0, 1},
};

using TPicks = std::vector<TPropPick>;

// The numbers are cast to the database kind when a page is stored, so they have to agree with
// TDbType. The connections page takes the same list through PickListOf(L"DB Type=").
const TPicks kDbTypes{{L"Oracle", 0},          {L"SQL Server", 1}, {L"MySQL", 2},     {L"DB2", 3},
                      {L"Sybase ASE", 4},      {L"Sybase ASA", 5}, {L"MS Access", 6}, {L"PostgreSQL", 7},
                      {L"Amazon Redshift", 8}, {L"SQLite", 9},     {L"Netezza", 10},  {L"Teradata", 11},
                      {L"Greenplum", 12}};
// The list is in display order and the number is what gets stored, so the third entry stores 3 and
// the fourth stores 2. Two rows with the caption "Name Matching Method", in groups 37 and 55,
// share this list.
const TPicks kNameMatch{{L"Name Starts with Key String", 0},
                        {L"Name Contains Key String, Order Alphabetically", 1},
                        {L"Name Contains Key String, Order by Best Match", 3},
                        {L"Name Contains Characters from Key String, Order Alphabetically", 2},
                        {L"Name Contains Characters from Key String, Order by Best Match", 4}};
const TPicks kAutoCorr{{L"None", 0}, {L"Automatic", 1}, {L"Prompt", 2}};
const TPicks kExplOpt{{L"No", 0}, {L"Yes", 1}, {L"Always", 2}, {L"Never", 3}};

// The pick-list table: the fixed list of each row caption.
const std::map<std::wstring, TPicks>& PickTable() {
    // Built on the first call and kept for the process, so the returned reference stays good. The
    // keys carry the closing "=" as the descriptor tables do; a caption that went through KeyOf is
    // not found here. A caption that occurs in two groups can have just one list.
    static const std::map<std::wstring, TPicks> t{
        {L"DB Type=", kDbTypes},
        {L"SQL Dialect=", kDbTypes},
        {L"Check for Updates=", {{L"Never", 0}, {L"Weekly", 7}, {L"Monthly", 30}}},
        {L"If an error occurs=",
         {{L"Show system tray notifications", 3},
          {L"Display error messages", 0},
          {L"Ignore all errors", 1},
          {L"Silently report errors to support", 2}}},
        {L"DDL Extraction Utility=",
         {{L"Let Quorvane choose best method", 1},
          {L"Using SQL scripts only", 45},
          {L"Using database command line tools and APIs only", 42},
          {L"Custom utility", 2}}},
        {L"Show Code Reusability Hints=",
         {{L"Disabled", 0},
          {L"All items", 1},
          {L"Items With the Same Database Type", 2},
          {L"Items With Similar Context", 3}}},
        {L"Automatic Syntax Checking=",
         {{L"Off", 0},
          {L"After 3 sec of idle", 3},
          {L"After 5 sec of idle", 5},
          {L"After 7 sec of idle", 7},
          {L"After 9 sec of idle", 9}}},
        {L"Always Add Delimiters=",
         {{L"Only if name = keyword", 0},
          {L"Only if name = keyword (limited)", 108},
          {L"Always add brackets [ ]", 91},
          {L"Always add double-quotes \" \"", 34},
          {L"Always add apostrophes ` `", 96},
          {L"Never", 45}}},
        {L"Always Fully Qualify Object Names=",
         {{L"Only for objects in other schema or database", 0},
          {L"With schema name", 1},
          {L"With schema name (functions only)", 3},
          {L"With database and schema names", 2}}},
        {L"Action for Formatted Comments=", {{L"None", 0}, {L"Select", 1}, {L"Delete", 2}}},
        {L"Context Tables Order=",
         {{L"Default", 0},
          {L"First to Last", 1},
          {L"Last to First ", 2},
          {L"Alphabetically", 3},
          {L"Alphabetically, Ignore Prefixes", 4}}},
        {L"Name Matching Method=", kNameMatch},
        {L"Auto Add Aliases=", {{L"No", 0}, {L"Yes (without AS keyword)", 1}, {L"Yes (with AS keyword)", 2}}},
        {L"Aliases Character Case=", {{L"Default", 0}, {L"Lower case", 1}, {L"Upper case", 2}, {L"Title case", 3}}},
        {L"Custom Aliases=", {{L"Regular names", 0}, {L"Regular expressions", 1}}},
        {L"Cache Lookup Method=", {{L"Most Recently Used", 0}, {L"Most Frequently Used", 1}, {L"No Sort", 2}}},
        {L"Auto-correct Misspelled Names=", kAutoCorr},
        {L"Auto-correct Misspelled Qualified Names=", kAutoCorr},
        {L"Auto-correct Misspelled Keywords=", kAutoCorr},
        {L"Show System Objects=", kExplOpt},
        {L"Show Hints=", kExplOpt},
        {L"Show Folders=", kExplOpt},
        {L"Show Source Control Status=", kExplOpt},
        {L"Show Column/Parameter Types=", kExplOpt},
        {L"Show Linked Files=", kExplOpt},
        {L"Show Extended Properties=", kExplOpt},
        {L"Show Extended Set of Objects=", kExplOpt},
    };
    return t;
}

// Takes off one closing "=": "DB Type=" becomes "DB Type", the form in which loads and stores name
// a row. Text without it, or empty text, comes back as it is.
std::wstring KeyOf(const wchar_t* txt) {
    std::wstring k = txt;
    if (!k.empty() && k.back() == L'=') k.pop_back();
    return k;
}

bool IsCategory(const TTabValue& v) { return v.flg >= 100; }

// Field helpers over a row found by its key (a row not shown reads and writes nothing).
struct TRows {
    TPropGridModel& g;
    bool changed = false;
    // A negative result means that the row is not in the grid. The Get helpers test for it, since
    // a missing row has no text that could go into the option; the loads hand the index on to the
    // grid's setters.
    int R(const wchar_t* k) const { return g.Find(k); }
    // Loads.
    void Str(const wchar_t* k, const std::wstring& v) { g.SetText(R(k), v); }
    void Int(const wchar_t* k, int32_t v) { g.SetInt(R(k), v); }
    void Pick(const wchar_t* k, intptr_t v) { g.SetPickValue(R(k), v); }
    void Yes(const wchar_t* k, bool v) { g.SetYesNo(R(k), v); }
    // Stores: each marks the change.
    template <class T>
    void Set(T& field, T v) {
        // Leaves changed alone where the cell still matches its field. Nothing here lowers the
        // flag again, so one TRows gathers the changes of a whole store.
        if (!(field == v)) {
            field = v;
            changed = true;
        }
    }
    void GetStr(const wchar_t* k, std::wstring& f) {
        if (R(k) >= 0) Set(f, g.Text(R(k)));
    }
    // bad is the value for a cell whose text is no number. Most callers pass the field's own
    // value, so a typing mistake leaves the option alone.
    void GetInt(const wchar_t* k, int32_t& f, int32_t bad) {
        if (R(k) >= 0) Set(f, g.IntValue(R(k), bad));
    }
    template <class T>
    void GetPick(const wchar_t* k, T& f) {
        // The present value is the fallback for a text that matches no entry of the list.
        if (R(k) >= 0) Set(f, static_cast<T>(g.PickValue(R(k), intptr_t(f))));
    }
    void GetYes(const wchar_t* k, bool& f) {
        if (R(k) >= 0) Set(f, g.YesNo(R(k)));
    }
};

// Ties the one memo text of the page to the row it belongs to. The stores take the text back only
// while memoShown is set; without that test, the empty memo of a group just opened would wipe the
// stored list.
void MemoAt(TPageContent& c, const wchar_t* key, const std::wstring& text) {
    c.memoShown = true;
    c.memoRow = c.grid.Find(key);
    c.memo = text;
}

bool HasDbmsOutput(int db) { return db == dbOracle || db == dbDB2; }
bool HasTableHint(int db) { return db == dbSqlServer || db == dbSybASA; }

void LoadCommon(TPageContent& c, TOptionsPref& o, TPrefsMasks& m) {
    TRows r{c.grid};
    r.Pick(L"Check for Updates", o.updtPeriod);
    r.Str(L"Proxy Server", o.proxySrv);
    r.Str(L"Proxy Port", o.proxyPort);
    r.Str(L"Search URL", o.searchURL);
    r.Str(L"Ignored Targets", m.trgMaskIgnore);
    r.Str(L"Allowed System Targets", m.trgMaskAllow);
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Error Handling...") {
        r.Pick(L"If an error occurs", o.errHndl);
        r.Str(L"Your email address (optional)", o.email);
    } else if (open == L"Code Context Search...") {
        r.Int(L"Maximum Number of Suggestions", o.aiMaxItems);
        r.Int(L"Maximum Distance Between Tokens", o.aiMaxDist);
        r.Int(L"Maximum Number of Tokens", o.aiMaxKeys);
        r.Int(L"Minimum Number of Tokens", o.aiMinKeys);
        r.Yes(L"Split Compound Tokens", o.aiSplit);
        r.Int(L"Number of Tokens for Smart Search", o.aiSmartMax);
        r.Int(L"Minimal Token Length", o.aiMinLength);
        MemoAt(c, L"Ignored Tokens", o.aiIgnoreLst);
    }
}

bool StoreCommon(TPageContent& c, TOptionsPref& o, TPrefsMasks& m) {
    TRows r{c.grid};
    r.GetPick(L"Check for Updates", o.updtPeriod);
    r.GetStr(L"Proxy Server", o.proxySrv);
    r.GetStr(L"Proxy Port", o.proxyPort);
    r.GetStr(L"Search URL", o.searchURL);
    // The masks live in the registry: a change is remembered until Apply writes them.
    const int ri = r.R(L"Ignored Targets"), ra = r.R(L"Allowed System Targets");
    // The two masks travel as a pair. If either cell differs, both are taken and trgMaskChanged is
    // set; if either row is missing, neither is read. r.changed is set by hand, as this comparison
    // does not go through Set.
    if (ri >= 0 && ra >= 0 && (c.grid.Text(ri) != m.trgMaskIgnore || c.grid.Text(ra) != m.trgMaskAllow)) {
        m.trgMaskChanged = true;
        m.trgMaskIgnore = c.grid.Text(ri);
        m.trgMaskAllow = c.grid.Text(ra);
        r.changed = true;
    }
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Error Handling...") {
        r.GetPick(L"If an error occurs", o.errHndl);
        r.GetStr(L"Your email address (optional)", o.email);
    } else if (open == L"Code Context Search...") {
        r.GetInt(L"Maximum Number of Suggestions", o.aiMaxItems, o.aiMaxItems);
        r.GetInt(L"Maximum Distance Between Tokens", o.aiMaxDist, o.aiMaxDist);
        r.GetInt(L"Maximum Number of Tokens", o.aiMaxKeys, o.aiMaxKeys);
        r.GetInt(L"Minimum Number of Tokens", o.aiMinKeys, o.aiMinKeys);
        r.GetYes(L"Split Compound Tokens", o.aiSplit);
        r.GetInt(L"Number of Tokens for Smart Search", o.aiSmartMax, o.aiSmartMax);
        r.GetInt(L"Minimal Token Length", o.aiMinLength, o.aiMinLength);
        // The grid row is read-only, so the tokens come from the memo and not from the cell.
        if (c.memoShown) r.Set(o.aiIgnoreLst, c.memo);
    }
    return r.changed;
}

// The query rows of group 34 in table order.
std::vector<const TTabValue*> QueryRows() {
    // The pointers lead into the constant table, so they stay good after the return. Loading and
    // storing both walk this list and so cover the same rows.
    std::vector<const TTabValue*> q;
    for (const TTabValue& v : kGroupRows)
        if (v.tab == 34) q.push_back(&v);
    return q;
}

// The visibility of rows follows a.dbType, not the DB Type cell, so after another kind is picked
// the rows adapt once the choice is stored and the page is loaded again.
void LoadAssist(TPageContent& c, TAssistPref& a) {
    TRows r{c.grid};
    r.Pick(L"DB Type", a.dbType);
    r.Yes(L"Intellisense SQL Keywords", a.intelSql);
    r.Yes(L"Intellisense SQL Snippets", a.intelSnip);
    r.Int(L"Suggest Keywords After (chr)", a.kwShowAfter);
    r.Str(L"Suggest Columns After", a.sugColsAfter);
    r.Yes(L"Ignore Comments and Strings", a.ignoreComm);
    r.Str(L"Batch Delimiter", a.batchDelim);
    r.Yes(L"Show Keys and Indexed Columns", a.IsColumnsWithKeys());
    // "*" and "-" are the two built-in methods; any other text is a custom utility's path.
    const int ddl = r.R(L"DDL Extraction Utility");
    // The two marks are kept as text, but their character codes are the numbers of the list
    // entries: "*" is 42 and "-" is 45, so the character itself can be handed on as the pick
    // value. Empty text shows as entry 1. StoreAssist turns these numbers back into the same
    // texts.
    if (a.ddlUtility == L"*" || a.ddlUtility == L"-")
        c.grid.SetPickValue(ddl, a.ddlUtility[0]);
    else if (a.ddlUtility.empty())
        c.grid.SetPickValue(ddl, 1);
    else
        c.grid.SetText(ddl, a.ddlUtility);
    r.Yes(L"DBMS_OUTPUT Polling", a.useDBMS_OUTPUT);
    r.Str(L"Table Hint", a.addNoLock);
    // Height 0 hides a row and -1 shows it: for SQL Server the polling row goes and the table hint
    // row stays. A hidden row still has its value and is still stored, so hiding it does not lose
    // the setting. The index is tested because rows is accessed directly.
    if (const int i = r.R(L"DBMS_OUTPUT Polling"); i >= 0)
        c.grid.rows[size_t(i)].height = HasDbmsOutput(a.dbType) ? -1 : 0;
    if (const int i = r.R(L"Table Hint"); i >= 0) c.grid.rows[size_t(i)].height = HasTableHint(a.dbType) ? -1 : 0;
    r.Pick(L"Show Code Reusability Hints", a.aiKind);
    r.Yes(L"Automatic Cache Refresh", a.autoUpdCache);
    r.Pick(L"Automatic Syntax Checking", a.synCheck);
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Auto Complete...") {
        r.Pick(L"Always Add Delimiters", intptr_t(a.addDelim));
        r.Pick(L"Always Fully Qualify Object Names", a.addSchema);
        r.Yes(L"Auto Expand SQL Code", a.autoExp);
        // autoComm packs two switches, 1 for the first kind of comment and 2 for the second, so 3
        // shows Yes in both rows and 2 just in the second.
        r.Yes(L"Auto Complete /* Comments", (a.autoComm & 1) != 0);
        r.Yes(L"Auto Complete -- Comments", (a.autoComm & 2) != 0);
        r.Pick(L"Action for Formatted Comments", a.cmtFields);
        r.Int(L"Auto Expand Join Column-Level", a.joinExpCnt);
        r.Pick(L"Context Tables Order", a.ctxOrder);
        // The explorer group has a row of the same caption. The branch taken by open keeps the two
        // settings, fltStyle and dbeFltStyle, apart.
        r.Pick(L"Name Matching Method", a.fltStyle);
    } else if (open == L"Aliases...") {
        r.Pick(L"Auto Add Aliases", a.addAlias);
        r.Str(L"Ignore Name Prefixes", a.ignoreNamePref);
        r.Pick(L"Aliases Character Case", a.aliasCase);
        r.Pick(L"Custom Aliases", a.custAliasKind);
        MemoAt(c, L"Custom Aliases", a.custAliases);
    } else if (open == L"History...") {
        r.Int(L"History Cache Size (KB)", a.historySize);
        r.Int(L"History Items Shown in Lists", a.historyCtx);
        r.Yes(L"Docked at the Bottom", a.historyDock);
        r.Pick(L"Cache Lookup Method", a.historySort);
        r.Int(L"SQL History Items", a.sqlHistCount);
    } else if (open == L"DB Queries...") {
        for (const TTabValue* v : QueryRows()) {
            const int i = c.grid.Find(KeyOf(v->txt));
            // The table's qt is the index into a.query, so a row is bound to its slot by query
            // type and not by its place in the list. A null slot shows as None.
            TQueryPref* q = a.query[v->qt];
            c.grid.SetText(i, q ? q->Caption() : L"None");
            // Packages belong to Oracle and DB2; object types to those and the SQL Server kin.
            int h = -1;
            if (v->qt == qtPackage && !HasDbmsOutput(a.dbType)) h = 0;
            // For SQL Server this leaves Object Types shown although Packages is hidden; for MySQL
            // both are hidden.
            if (v->qt == qtObjType && !HasDbmsOutput(a.dbType) && a.dbType != dbSqlServer && a.dbType != dbPostgre &&
                a.dbType != dbGreenplum)
                h = 0;
            if (i >= 0) c.grid.rows[size_t(i)].height = h;
        }
    } else if (open == L"Performance Analysis...") {
        // Three switches in one number: 5, for instance, is 1 + 4 and shows Yes for performance
        // and for plans but No for indexed columns.
        r.Yes(L"Analyze Query Performance", (a.paFlags & 1) != 0);
        r.Yes(L"Analyze Indexed Columns", (a.paFlags & 2) != 0);
        r.Yes(L"Analyze Execution Plans", (a.paFlags & 4) != 0);
        r.Int(L"TABLE SCAN - Row Count Threshold", a.paThreshold);
        r.Int(L"IN - Row Count Threshold", a.paThresholdIN);
        r.Int(L"MERGE/JOIN - Row Count Threshold", a.paThresholdJoin);
    } else if (open == L"Spell Checker...") {
        r.Yes(L"Real-time Spell-checker", a.spell_real);
        r.Pick(L"Auto-correct Misspelled Names", a.autoCorrNm);
        r.Pick(L"Auto-correct Misspelled Qualified Names", a.autoCorrQn);
        r.Pick(L"Auto-correct Misspelled Keywords", a.autoCorrKw);
        MemoAt(c, L"List of Misspelled Keywords", a.autoCorrLst);
    } else if (open == L"Data Comparison...") {
        r.Int(L"Maximum Number of Rows per Table", a.compareLimit);
    } else if (open == L"Database Explorer...") {
        r.Pick(L"Name Matching Method", a.dbeFltStyle);
        r.Pick(L"Show System Objects", a.dbeShowSystem);
        r.Pick(L"Show Hints", a.dbeShowHints);
        r.Pick(L"Show Folders", a.dbeShowFolders);
        r.Pick(L"Show Source Control Status", a.dbeSyncSCS);
        r.Pick(L"Show Column/Parameter Types", a.dbeShowTypes);
        r.Pick(L"Show Linked Files", a.dbeShowFiles);
        r.Pick(L"Show Extended Properties", a.dbeShowCmt);
        r.Pick(L"Show Extended Set of Objects", a.dbeShowAdv);
    } else if (open == L"Custom Assistance...") {
        // Group 35 has no rows in kGroupRows, so its text sits in the memo alone, which is tied to
        // the opening row itself.
        MemoAt(c, L"Custom Assistance...", a.custom);
    }
}

// Mirrors LoadAssist branch by branch; a row or group added to one has to be added to the other
// under the same caption, or its edits are lost without a message. prefs is needed because the
// query rows hold captions, which have to be turned back into stored queries.
bool StoreAssist(TPageContent& c, TAssistPref& a, TPrefsRoot& prefs) {
    TRows r{c.grid};
    r.GetPick(L"DB Type", a.dbType);
    r.GetYes(L"Intellisense SQL Keywords", a.intelSql);
    r.GetYes(L"Intellisense SQL Snippets", a.intelSnip);
    r.GetInt(L"Suggest Keywords After (chr)", a.kwShowAfter, a.kwShowAfter);
    r.GetStr(L"Suggest Columns After", a.sugColsAfter);
    r.GetYes(L"Ignore Comments and Strings", a.ignoreComm);
    r.GetStr(L"Batch Delimiter", a.batchDelim);
    // The keys switch rewrites the "Columns" query choice; only a change of the cell applies it.
    if (const int k = r.R(L"Show Keys and Indexed Columns"); k >= 0 && c.grid.YesNo(k) != a.IsColumnsWithKeys())
        r.changed = a.SetColumnsWithKeys(c.grid.YesNo(k)) || r.changed;
    if (const int ddl = r.R(L"DDL Extraction Utility"); ddl >= 0) {
        // The -1 comes back when the text is no list entry, as with a typed path. So 42 gives "*",
        // 45 gives "-", another positive number gives empty text, and a typed path is kept as it
        // stands. The two marks are tested first because their numbers are positive too.
        const intptr_t v = c.grid.PickValue(ddl, -1);
        r.Set(a.ddlUtility, v == 42   ? std::wstring(L"*")
                            : v == 45 ? std::wstring(L"-")
                            : v > 0   ? std::wstring()
                                      : c.grid.Text(ddl));
    }
    r.GetYes(L"DBMS_OUTPUT Polling", a.useDBMS_OUTPUT);
    r.GetStr(L"Table Hint", a.addNoLock);
    r.GetPick(L"Show Code Reusability Hints", a.aiKind);
    r.GetYes(L"Automatic Cache Refresh", a.autoUpdCache);
    // A number typed in keeps that number; an entry stores its own.
    if (const int sc = r.R(L"Automatic Syntax Checking"); sc >= 0) {
        // INT32_MIN serves as the sign for no number. "4" typed in stores 4 although the list has
        // no such entry; "After 5 sec of idle" is no number, so the list supplies 5.
        const int32_t typed = c.grid.IntValue(sc, INT32_MIN);
        r.Set(a.synCheck, typed != INT32_MIN ? typed : int32_t(c.grid.PickValue(sc, a.synCheck)));
    }
    const std::wstring open = c.grid.OpenKey();
    if (open == L"Auto Complete...") {
        // addDelim is a character, and the number of the chosen entry is taken as its code: the
        // brackets entry stores 91, which is "[".
        if (const int d = r.R(L"Always Add Delimiters"); d >= 0)
            r.Set(a.addDelim, static_cast<wchar_t>(c.grid.PickValue(d, a.addDelim)));
        r.GetPick(L"Always Fully Qualify Object Names", a.addSchema);
        r.GetYes(L"Auto Expand SQL Code", a.autoExp);
        // One test is enough for both rows, as the rows of a group are put in together. The byte
        // is built anew from the two cells, so Yes and Yes give 1 | 2 = 3, and a third bit added
        // to autoComm would be cleared here unless it is included.
        if (r.R(L"Auto Complete /* Comments") >= 0) {
            const uint8_t comm = uint8_t((c.grid.YesNo(r.R(L"Auto Complete /* Comments")) ? 1 : 0) |
                                         (c.grid.YesNo(r.R(L"Auto Complete -- Comments")) ? 2 : 0));
            r.Set(a.autoComm, comm);
        }
        r.GetPick(L"Action for Formatted Comments", a.cmtFields);
        r.GetInt(L"Auto Expand Join Column-Level", a.joinExpCnt, a.joinExpCnt);
        r.GetPick(L"Context Tables Order", a.ctxOrder);
        r.GetPick(L"Name Matching Method", a.fltStyle);
    } else if (open == L"Aliases...") {
        r.GetPick(L"Auto Add Aliases", a.addAlias);
        r.GetStr(L"Ignore Name Prefixes", a.ignoreNamePref);
        r.GetPick(L"Aliases Character Case", a.aliasCase);
        r.GetPick(L"Custom Aliases", a.custAliasKind);
        if (c.memoShown) r.Set(a.custAliases, c.memo);
    } else if (open == L"History...") {
        r.GetInt(L"History Cache Size (KB)", a.historySize, a.historySize);
        r.GetInt(L"History Items Shown in Lists", a.historyCtx, a.historyCtx);
        r.GetYes(L"Docked at the Bottom", a.historyDock);
        r.GetPick(L"Cache Lookup Method", a.historySort);
        r.GetInt(L"SQL History Items", a.sqlHistCount, a.sqlHistCount);
    } else if (open == L"DB Queries...") {
        for (const TTabValue* v : QueryRows()) {
            const int i = c.grid.Find(KeyOf(v->txt));
            if (i < 0) continue;
            // The cell holds a caption, not the query itself. None, or a caption that no stored
            // query has, leaves q null and so clears the choice.
            const std::wstring& cap = c.grid.Text(i);
            TQueryPref* q = nullptr;
            if (cap != L"None")
                for (TPref* p : KidsOf(*prefs.queries))
                    if (auto* qp = dynamic_cast<TQueryPref*>(p); qp && qp->Caption() == cap) {
                        q = qp;
                        break;
                    }
            r.Set(a.query[v->qt], q);
            // Shows rows again that LoadAssist may have hidden for the kind; the next load works
            // out the visibility anew.
            c.grid.rows[size_t(i)].height = -1;
        }
    } else if (open == L"Performance Analysis...") {
        // Rebuilds the whole number from the three cells with the same bits as in LoadAssist: Yes,
        // No, Yes gives 1 + 4 = 5. A bit without a row here is dropped.
        const int32_t flags = (c.grid.YesNo(r.R(L"Analyze Query Performance")) ? 1 : 0) |
                              (c.grid.YesNo(r.R(L"Analyze Indexed Columns")) ? 2 : 0) |
                              (c.grid.YesNo(r.R(L"Analyze Execution Plans")) ? 4 : 0);
        r.Set(a.paFlags, flags);
        r.GetInt(L"TABLE SCAN - Row Count Threshold", a.paThreshold, a.paThreshold);
        r.GetInt(L"IN - Row Count Threshold", a.paThresholdIN, a.paThresholdIN);
        r.GetInt(L"MERGE/JOIN - Row Count Threshold", a.paThresholdJoin, a.paThresholdJoin);
    } else if (open == L"Spell Checker...") {
        r.GetYes(L"Real-time Spell-checker", a.spell_real);
        r.GetPick(L"Auto-correct Misspelled Names", a.autoCorrNm);
        r.GetPick(L"Auto-correct Misspelled Qualified Names", a.autoCorrQn);
        r.GetPick(L"Auto-correct Misspelled Keywords", a.autoCorrKw);
        if (c.memoShown) r.Set(a.autoCorrLst, c.memo);
    } else if (open == L"Data Comparison...") {
        // Unlike the other number rows, text that is no number sets a fixed limit of 1000000 here
        // instead of keeping the stored one.
        r.GetInt(L"Maximum Number of Rows per Table", a.compareLimit, 1000000);
    } else if (open == L"Database Explorer...") {
        r.GetPick(L"Name Matching Method", a.dbeFltStyle);
        r.GetPick(L"Show System Objects", a.dbeShowSystem);
        r.GetPick(L"Show Hints", a.dbeShowHints);
        r.GetPick(L"Show Folders", a.dbeShowFolders);
        r.GetPick(L"Show Source Control Status", a.dbeSyncSCS);
        r.GetPick(L"Show Column/Parameter Types", a.dbeShowTypes);
        r.GetPick(L"Show Linked Files", a.dbeShowFiles);
        r.GetPick(L"Show Extended Properties", a.dbeShowCmt);
        r.GetPick(L"Show Extended Set of Objects", a.dbeShowAdv);
    } else if (open == L"Custom Assistance...") {
        if (c.memoShown) r.Set(a.custom, c.memo);
    }
    return r.changed;
}

} // namespace

// Returns the children in index order. The vector is a copy of the pointers: it does not own the
// items or follow later additions and removals.
std::vector<TPref*> KidsOf(const TPrefGroup& g) {
    std::vector<TPref*> v;
    for (int i = 0; i < g.Count(); ++i) v.push_back(g.Kid(i));
    return v;
}

std::wstring PageKindName(int page) {
    switch (page) {
        case pgTargets:
            return L"target";
        case pgAssists:
            return L"assistance";
        case pgQueries:
            return L"query";
        case pgConns:
            return L"connection";
        case pgFormats:
            return L"format style";
        case pgSnipSets:
            return L"snippets";
        case pgExecGroups:
            return L"connection group";
        case pgScsProjects:
            return L"SCS project";
        case pgSchemaCmp:
            return L"schema compare";
        default:
            return {};
    }
}

// The first page's number names the sheet. The lists are static, so the reference stays good, and
// an unknown sheet gets a shared empty list, not an error.
const std::vector<TPrefsCategory>& SheetCategories(int firstPage) {
    static const std::vector<TPrefsCategory> targets{{pgCommon, L"Common"}};
    static const std::vector<TPrefsCategory> db{{pgAssists, L"Code Assistance"}, {pgConns, L"DB Connections"}};
    static const std::vector<TPrefsCategory> none;
    return firstPage == pgTargets ? targets : firstPage == pgAssists ? db : none;
}

// Wants the caption with its closing "=": "DB Type=" gives thirteen entries, "DB Type" gives none.
// An unknown caption yields an empty list, which is what the query rows get here; DynamicPicks
// supplies theirs. The result is a copy, so a row can change its picks without touching the table.
std::vector<TPropPick> PickListOf(const std::wstring& txt) {
    const auto& t = PickTable();
    auto it = t.find(txt);
    return it == t.end() ? std::vector<TPropPick>() : it->second;
}

// Translates one table entry and leaves the value for PageLoad to fill. The query type goes along
// in tag, which DynamicPicks reads later to choose the queries.
TPropRow RowOf(const TTabValue& v) {
    TPropRow r;
    r.key = KeyOf(v.txt);
    r.level = v.lvl;
    r.deftxt = v.deftxt;
    r.tag = v.qt;
    switch (v.flg) {
        case fRO:
            r.editor = peReadOnly;
            break;
        case fPick:
            r.editor = pePickList;
            break;
        case fFixed:
            r.editor = peFixedList;
            break;
        case fYesNo:
            r.editor = peYesNo;
            break;
        case fBrowse:
            r.editor = peBrowse;
            break;
        case fOpens:
            r.editor = peOpens;
            // The group's number is the tab its rows carry in kGroupRows, 21 for Error Handling.
            // It is taken for opening rows alone; the 5 and 6 in other page rows do not become
            // groups.
            r.group = v.exp;
            break;
        default:
            r.editor = peText;
            break;
    }
    // fYesNo is 11, which also has the bit 2 set, so it has to be asked first. Of the rest, fPick
    // (2) and fFixed (3) have that bit, while fRO (1), fBrowse (4) and fOpens (5) do not and get
    // no list.
    if (v.flg == fYesNo)
        r.picks = YesNoPicks();
    else if (v.flg & 2)
        r.picks = PickListOf(v.txt);
    return r;
}

// A new page has to be named here and also in PageLoad and PageStore. PageRows and PageReset find
// its rows in kPageRows by their tab, unless it builds them itself as the connections page does.
bool PageBuilt(int page) { return page == pgCommon || page == pgAssists || page == pgConns; }

std::vector<TPropRow> PageRows(int page) {
    if (page == pgConns) return ConnsPageRows();
    std::vector<TPropRow> rows;
    for (const TTabValue& v : kPageRows)
        if (v.tab == page && !IsCategory(v)) rows.push_back(RowOf(v));
    return rows;
}

std::vector<TPropRow> GroupRows(int group, int) {
    std::vector<TPropRow> rows;
    for (const TTabValue& v : kGroupRows)
        if (v.tab == group) rows.push_back(RowOf(v));
    return rows;
}

// Puts the page back to its closed form without values, so PageLoad has to follow. For the
// connections page the loop adds nothing, as kPageRows has no entry for it.
void PageReset(int page, TPageContent& c) {
    c.grid.rows.clear();
    if (page == pgConns) c.grid.rows = ConnsPageRows();
    for (const TTabValue& v : kPageRows)
        if (v.tab == page && !IsCategory(v)) TabValueAdd(c.grid, v);
    c.memo.clear();
    c.memoShown = false;
    c.memoRow = -1;
}

bool PageToggle(int page, TPageContent& c, int row) {
    if (row < 0 || row >= c.grid.Count()) return false;
    const int group = c.grid.rows[size_t(row)].group;
    // The group's rows are handed over whether it is about to open or to close. When Toggle
    // refuses, the memo stays as it was. Otherwise the memo is emptied and newly opened rows have
    // no values yet, so edits have to be stored before the call and the page loaded after it.
    if (!c.grid.Toggle(row, GroupRows(group, page))) return false;
    c.memo.clear();
    c.memoShown = false;
    c.memoRow = -1;
    return true;
}

void PageLoad(int page, TPageContent& c, TPref& item, TPrefsRoot&, TPrefsMasks& masks) {
    // Clears the cells first, so that a value of the item shown before cannot stay behind in a row
    // this item does not fill. An item of another type than the page expects leaves the page
    // blank.
    for (TPropRow& r : c.grid.rows) r.value.clear();
    c.memo.clear();
    c.memoShown = false;
    c.memoRow = -1;
    if (page == pgCommon) {
        if (auto* o = dynamic_cast<TOptionsPref*>(&item)) LoadCommon(c, *o, masks);
    } else if (page == pgAssists) {
        if (auto* a = dynamic_cast<TAssistPref*>(&item)) LoadAssist(c, *a);
    } else if (page == pgConns) {
        if (auto* k = dynamic_cast<TConnectPref*>(&item)) ConnsPageLoad(c, *k);
    }
}

// False means that nothing changed, but also that the page is not handled here or that the item is
// of another type, in which case nothing was written.
bool PageStore(int page, TPageContent& c, TPref& item, TPrefsRoot& prefs, TPrefsMasks& masks) {
    if (page == pgCommon)
        if (auto* o = dynamic_cast<TOptionsPref*>(&item)) return StoreCommon(c, *o, masks);
    if (page == pgAssists)
        if (auto* a = dynamic_cast<TAssistPref*>(&item)) return StoreAssist(c, *a, prefs);
    if (page == pgConns)
        if (auto* k = dynamic_cast<TConnectPref*>(&item)) return ConnsPageStore(c, *k);
    return false;
}

std::vector<TPropPick> DynamicPicks(int page, const TPageContent& c, int row, TPrefsRoot& prefs, TPref& item) {
    std::vector<TPropPick> picks;
    if (page != pgAssists || row < 0 || row >= c.grid.Count()) return picks;
    const TPropRow& r = c.grid.rows[size_t(row)];
    auto* a = dynamic_cast<TAssistPref*>(&item);
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    // Rows with other captions get an empty list, as do another page, a row out of range and an
    // item that is no TAssistPref.
    if (!a || r.key.rfind(L"Query \"", 0) != 0) return picks;
    // The queries of the kind the grid shows (the row above may just have changed it).
    return FillPickListQuery(prefs, int(c.grid.PickValue(c.grid.Find(L"DB Type"), a->dbType)), r.tag);
}

std::vector<TPropPick> FillPickListQuery(TPrefsRoot& prefs, int db, int qt) {
    // None comes first with the value 0. The queries that fit both kinds follow, once per caption,
    // as the cell keeps just the caption and could not tell two of the same name apart. A query
    // captioned None is dropped by the same test.
    std::vector<TPropPick> picks{{L"None", 0}};
    for (TPref* p : KidsOf(*prefs.queries)) {
        auto* q = dynamic_cast<TQueryPref*>(p);
        if (!q || int(q->dbType) != db || int(q->queryType) != qt) continue;
        bool seen = false;
        for (const TPropPick& e : picks) seen = seen || e.text == q->Caption();
        // The entry's number is the address of the query, so it must not be used as a pointer
        // after the query is gone.
        if (!seen) picks.push_back({q->Caption(), intptr_t(q)});
    }
    return picks;
}

// insPos goes to the grid unchanged, and the result is whatever Add returns.
int TabValueAdd(TPropGridModel& values, const TTabValue& v, int insPos) { return values.Add(RowOf(v), insPos); }

} // namespace qv
