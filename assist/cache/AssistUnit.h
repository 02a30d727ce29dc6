// The completion manager as far as catalogue loading needs it: its options, database manager and
// shared cache, the connection key, the version-specific queries, and the cache operations that
// bring one level of a request into the cache on demand and once.
//
// Threads: a manager and its cache are used on one thread. Clone(true) gives a worker thread its
// own session and a private cache, so a worker never touches the cache of the window thread.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "assist/cache/AssistCacheEx.h"
#include "assist/cache/AssistContext.h"
#include "assist/cache/TableObjects.h"
#include "db/DbHelpers.h"
#include "db/DbSession.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"

namespace qv {

// The text of a catalogue query rewritten for one client: bind names replaced, macros removed.
struct TCatalogRewrite {
    std::wstring text;
    std::vector<uint8_t> queryMap; // bind indexes in order of appearance
    std::vector<int> queryInsMap;  // pairs: position, bind index
};
TCatalogRewrite RewriteCatalogQuery(const std::wstring& text, TDcType dcType, TDbType dbType);
// A catalogue query as prepared for one database kind and client. The manager keeps these; the
// options' query keeps the text as loaded and saved.
struct TPreparedQuery {
    std::wstring source; // the options' text it was made from
    TCatalogRewrite rw;
    bool doFormat = false; // the text starts with "-- format"
};
// Names as completion writes them: quoted for the kind, with the qualification the level and
// mode ask for (mode 1 schema, 2 database and schema, 3 schema for functions only).
std::wstring QuoteObjName(const TAssistData& ad, wchar_t addDelim, const std::wstring& name);
std::wstring QualifyPrefix(const TAssistData& ad, wchar_t addDelim, TObjType objType, int level, int mode);
std::wstring GetNamePrefix(const TAssistData& ad, wchar_t addDelim, PCacheObject obj, int level, int mode);
std::wstring GetFullObjName(const TAssistData& ad);
// The name the export dialog preselects for the request: "schema.object", "schema.*" for a
// schema, "*" for a database, empty for nothing.
std::wstring ExportObjectName(const TAssistData& ad);
// The windows of the floors above the completion that open on a request's object (the test-data
// generator): a feature module registers its opener for its command at its start and takes it
// back (nullptr) at its stop. objName as ExportObjectName gives it (empty: nothing chosen);
// projectFile, when not empty, is a project the window loads and runs (a custom command's).
struct TObjectToolRequest {
    std::wstring objName, projectFile;
    TAssistData* request = nullptr; // the request of the object, when the command has one
};
using TObjectToolOpener = bool (*)(TAssistManager& am, const TObjectToolRequest& request);
void SetObjectToolOpener(int cmd, TObjectToolOpener open);
TObjectToolOpener ObjectToolOpener(int cmd);
// SQL Server's extended-property statements for the comments of a database (level 1), a schema
// (2) or an object of kind ot (3): one text each, the listed kinds joined with UNION ALL.
std::vector<std::wstring> MsCommentStatements(int level, TObjType ot, const std::wstring& schema,
                                              const std::wstring& object);
int GetQualifyLevel(const TAssistData& ad, int def);
std::wstring GetQualifiedName(const TAssistData& ad, wchar_t addDelim);
// The name pattern whose tables' data a hint's script command exports: database "." schema or
// "*" "." object or "*"; empty without a database level.
std::wstring ScriptDataPattern(const TAssistData& ad);
// The context hint's text: the server (else the connection record's server, else the login) on
// the first line, the current database (else the schema) on the second.
std::wstring ContextHintText(const TCacheObject& ctx, const std::wstring& recordServer);
// An editor window going away: the context hint no longer counts as shown for it.
void ContextHintForget(uintptr_t window);
// The question asked before a cache refresh or a change of connection closes the forms that use
// the connection (their captions).
std::wstring ConfirmConnUseText(const std::vector<std::wstring>& captions, bool isConnect);
// The forms that would be closed by a cache refresh or a change of connection (the refactoring
// dependencies wizard, which installs itself here while it is open): their captions, and
// closing them. Empty members: no such form.
struct TConnUseForms {
    std::function<std::vector<std::wstring>()> captions;
    std::function<void()> close;
};
TConnUseForms& ConnUseForms();
// The bind names, indexed as queryMap entries: ":SCHEMA_ID" .. ":OBJECT_TYPE".
extern const wchar_t* const CatalogBindNames[7];

class TSchemaComparePref;
class IDdlLoader;

class TAssistManager {
public:
    explicit TAssistManager(TAssistPref* _pref);
    ~TAssistManager();
    TAssistManager(const TAssistManager&) = delete;
    TAssistManager& operator=(const TAssistManager&) = delete;

    bool isClone = false;
    TAssistPref* pref; // not owned
    // The session of the manager's connection, and its database manager under the name the
    // catalogue code has always used.
    TDbSession session;
    std::unique_ptr<TDBManager>& dbm = session.dbm;
    // The completion manager that owns session; nullptr for none (or a session of no manager).
    static TAssistManager* OfSession(const TDbSession* session);
    TAssistCacheEx* cache; // shared through the cache manager, or privateCache
    std::wstring sFetchBuf;
    bool isVsnDepend = false;
    int srvCtxId = -1;
    TQueryPref* queryVsn[kQueryKinds + 1] = {};
    uint32_t tickF5Press = 0;
    std::wstring bindObjType;
    int64_t objOID = 0;
    // Every catalogue query of the options tree, version variants included; null: the queries
    // group of the options' root.
    const std::vector<TQueryPref*>* queryList = nullptr;

    // Connects with a stored connection and binds the cache of the new key.
    bool DbConnect(const TDbConnInfo& conn);
    void DbDisconnect();
    void SelectVersionQueries();
    std::wstring GetConnKey() const;
    // Where the connection is: its key and database, empty while disconnected. A different place
    // after connecting means the connection moved (another server, login or database).
    std::wstring ConnPlace() const;
    // A manager on its own session of the same connection. forThread: with a private cache.
    std::unique_ptr<TAssistManager> Clone(bool forThread);

    // ---- completion requests ----
    TAssistTarget* trm = nullptr; // the target of the last request; not owned
    std::unique_ptr<TAssistSnips> ctxSnips;
    // The open list and the reference pane as the manager reaches them; between a request and the
    // target's list the manager itself stands for the list (OwnList).
    PAssistList PopCback, RefCback;
    bool isPopVis = false, isRefVis = false;
    TContextType lastCtx = ctxNone;
    // The server's id of the connection's session and the manager's session epoch it was read
    // in (SessionId.h: only the same epoch's id names this connection's session).
    std::wstring sessID;
    std::uint64_t sessEpoch = 0;

    // Makes sure the target's connection is open (its stored connection, the host's session or the
    // connection dialog, as the target connects) and that the manager serving it has the cache
    // of its connection key. True when connected.
    bool DbConnect(TAssistTarget* t, bool interceptOnly, bool autoConnect, bool forceChange);
    // A typed character; true when the open list or reference pane consumed it.
    bool CheckKey(wchar_t key, intptr_t lPar, TAssistTarget* t);
    // One key's analysis; true when a list was shown or the key was answered otherwise.
    bool _CheckKey(wchar_t key, intptr_t lPar, TAssistTarget* t);
    // The context at pos (null: the caret) from the governing keyword; fills ad.ctxKw and ctxKwToken.
    TContextType GetContext(TAssistData& ad, const TEditPos* pos);

    bool CheckTokens(TAssistData& ad, bool alias, bool cmpltn, const TEditPos* pos);
    void CheckFromContext(TAssistData& ad, bool checkTkns, bool newAd);
    void CheckContext(TAssistData& ad, int ctxId);
    int CheckJoinCols(PCacheObject joinObj);
    // The columns of a temporary table, table variable or common table expression declared in
    // the script, described without running anything; null when none is declared or described.
    PCacheObject CheckTmpTable(TAssistData& ad, const std::wstring& varName);
    // The column at pos in a table of the statement's FROM clause. On a miss, tableOnMiss (when
    // given, and its level 3 empty) receives the request of the first table whose columns were
    // searched.
    bool CheckColumn(TAssistData& ad, const TEditPos* pos, bool bFindSynRef, TAssistData* tableOnMiss = nullptr);
    void CheckSqlKw(TAssistData& ad);
    // The columns of a query text described by the server without running it, as a temporary
    // otView object; null when the description fails.
    PCacheObject DescribeQuery(const std::wstring& sql, PCacheObject into = nullptr);

    // ---- the requests of the protocol (TCallbackParm), one a code, as the list and targets ask ----
    // cpShow: the list was shown or hidden; ignored before any request.
    void Show(bool visible);
    // cpClose: the list closed and is forgotten.
    void Close();
    // cpCacheClear: empties the cache (an open list is hidden first); ctx0 > 0 reopens the list of
    // the last request with its first context ctx0 - 1.
    // False, and nothing done, when the user keeps the forms that use the connection.
    bool CacheClear(int ctx0);
    // cpShowPopup: hides an open list, then analyses the forced key at t's caret (t null: the
    // target of the last request).
    void ShowPopup(TAssistTarget* t, wchar_t key, intptr_t lPar);
    // cpShowPopup of a closing message (Ctrl+V over the list, a pane closing): only hides it.
    void HidePopup();
    // cpConnected.
    bool Connected() const;
    // cpConnect: the target's connection, as a changed one (DbConnect with forceChange); false
    // without connecting when the user keeps the forms that use the connection.
    bool Connect(TAssistTarget& t);
    // Before a cache refresh or a change of connection: when forms use the connection, asks
    // whether to close them (Yes closes them); false when the user answers No.
    bool ConfirmConnUse(bool isConnect);
    // cpGetContext of no request: the context of the options' database kind; for MySQL the
    // connection's database follows it. (With a request: CacheGetContext.)
    bool GetContext();
    // cpGetDbm: the database manager once the target is connected (autoConnect); null otherwise.
    TDBManager* GetDbm(TAssistTarget& t);
    // cpGetObj: the levels above the request's deepest object (pobj[4], else pobj[3]).
    bool GetObj(TAssistData& ad);
    // cpPrepareHint: the hint of the name at pos (null: the caret) in t's editor.
    void PrepareHint(TAssistTarget& t, const TEditPos* pos, TAssistHint* hint);
    // cpHintCmd: a hint's command on its object: "Script table data..." of a database or schema
    // hint starts the export of its tables, "Count rows in all tables..." counts them; this
    // build logs the others.
    void HintCmd(PCacheObject obj, intptr_t cmd);
    // cpCtxCommand: context command cmd (its low word) on the object at t's caret.
    void CtxCommand(TAssistTarget& t, uintptr_t cmd);
    // cpObjCmd: command cmd on a given catalogue object (a hint's link, the explorer); t null:
    // the target of the last request.
    void ObjCmd(TAssistTarget* t, PCacheObject obj, int cmd);
    // cpCommand: connects t (nothing when that fails), makes it the manager's target and runs
    // command cmd (its low word; lPar its parameter): the export, data-script, test-data,
    // unit-test and code-generator commands without a parameter work on the objects at the caret
    // (ShowDDL); the windows of the others belong to parts of the product this build does not
    // carry, and are logged.
    void Command(TAssistTarget& t, uintptr_t cmd, intptr_t lPar);
    // The list of the manager itself, until a target's list replaces it: Show and Close reach the
    // manager, keys are not taken.
    PAssistList OwnList();
    // Oracle and DB2: the execution-plan tables of the connection's schema, checked once per
    // schema and process; false when the connection's context cannot be read.
    bool CheckPlanTables();
    // The reference pane was shown or hidden, or closed (it is then forgotten); ignored before
    // any request.
    void RefShow(bool visible);
    void RefClose();

    // ";"-separated key=value pairs describing the connection; dbn "-" stops after the name.
    std::wstring GetConnInfo(bool dispOnly, const wchar_t* dbn);
    // The connection as captions show it: "caption(server)" of the stored connection the
    // connection is now (StoredConn), the bare server without one or for a temporary one.
    std::wstring GetConnName();
    // The stored connection this manager connected with, when it was one.
    TConnectPref* connPref = nullptr;
    // The stored connection the manager's connection is now: connPref while it still describes
    // the connection record's server and login (any database), else the last enabled stored
    // connection that describes the record (one the host's context moved elsewhere names the
    // entry it matches); nullptr without a record or a match. What the connection info names.
    const TConnectPref* StoredConn() const;

    bool PrepareHint(TAssistData& ad, TAssistHint& hint, const std::wstring& sTitle);
    // The name at pos (null: the caret). isTbl -1: its classification (table 4, view 5, function 7,
    // sequence 8, other object 6, +16 a column, +32 an argument, +64 through a synonym; schema 3,
    // database 1); with a hint: fills it, 1 when there is one to show; 0: the Ctrl+click action.
    int ShowDDL(TAssistTarget* t, const TEditPos* pos, int isTbl, TAssistHint* hint);
    // The catalogue's object (else schema or database) named by the word at the caret, resolved
    // as ShowDDL resolves it; false when there is no word or the catalogue does not know it.
    bool CaretObject(TAssistTarget& t, TAssistData& ad);
    // Ctrl+hover: underlines the name under the mouse and shows its hint; a Ctrl+click runs its
    // action (ShowDDL with 0). True only when a click ran it.
    bool HotTrack(TAssistTarget* t);
    // The connection-context hint for a target's focus message (7 focus gained, 8 lost, 70 a
    // position change, any other hides it); true when it is shown or already visible.
    bool ShowContext(const TAssistMsg* m);
    // After a caret move or the jump and select commands (msg 786, wPar 0 or 2): highlights the
    // partner of the bracket at the caret or offers the "*" of a SELECT; true when an item is hot.
    bool HotBrack(const TAssistMsg* m);
    // Runs context command cmd on the request's object (stmtLine: the editor line of a data
    // preview); the commands whose windows this build lacks are logged and do nothing.
    void ExecuteQVCommand(TAssistTarget* t, int cmd, TAssistData& ad, int stmtLine);
    // Opens the request's object code for editing in a new document of the target; without a
    // target, in the product's tabbed editor (SetEditWithoutTarget).
    void EditDBObject(TAssistTarget* t, TAssistData& ad);
    // The DDL page of the request's object (with grants; the reason in a comment when there is
    // no DDL), captioned with the deepest filled level's name and of its kind.
    struct TDdlPage {
        std::wstring caption, text;
        TObjType kind = otNone;
    };
    TDdlPage ObjectDdlPage(TAssistData& ad);
    // What "Show Info" shows of the request's object: the caption, the information text
    // (tab-separated lines, "*Header*" sections) and, for an object with columns, its cached
    // columns. found is false when the server had nothing to say (the text then says so).
    struct TInfoPage {
        std::wstring caption, text;
        std::vector<PCacheObject> columns;
        bool found = false;
    };
    TInfoPage ObjectInfoPage(TAssistData& ad);
    // "Show Table/View Data" of the request's object (a column at level 4: its distinct values),
    // names quoted for the database kind; stmt is empty without an object at level 3.
    TDataPreview DataPreviewOf(const TAssistData& ad, int line);

    TQueryPref* GetQuery(TQueryType qType, std::wstring& qStr);
    bool CacheGetContext(TAssistData& ad);
    int CacheGetData(TAssistData& ad);
    int CacheSetData(TAssistData& ad);
    bool CachePrepare(TAssistData& ad, bool noDefine);
    bool CacheBind(TAssistData& ad);
    bool CacheDefine(TAssistData& ad, int size, int sizeX);
    bool CacheFetch(TAssistData& ad, int size, int sizeX);
    // The rows of one round at most when the client tells the records left (17 MB of rows).
    static constexpr int kMaxRoundRows = 1 << 16;
    // The rows a streamed round grows to (it starts at the level's fetch count and doubles): 557 KB
    // of rows, which stay in the processor's cache while the round is made into objects.
    static constexpr int kStreamRoundRows = 1 << 11;
    // The constraints, indexes and triggers of the request's table (level 3), kept in its
    // extended properties; null without a level 3 object.
    TTableObjList* LoadTableObjects(TAssistData& ad);
    // The query rewritten for this connection's kind and client: made on first use, and again when
    // the options' text changed since.
    const TPreparedQuery& Prepared(const TQueryPref& q);

    // ---- Object lookup and database switching (AssistLookup.cpp) ----
    // Clears the request, sets its target and kind, and fills the connection context.
    bool InitAssistData(TAssistData& ad);
    // The levels above a cache object; qType := the query of its children. True when level 0 was reached.
    bool FindObjContext(TAssistData& ad, PCacheObject pobj, bool init);
    // A dotted name down to level (0 database, 1 schema, 2 object); objTypes restricts the object level.
    bool FindObject(const std::wstring& objName, TAssistData& ad, TObjSet objTypes, int level);
    // On the manager's own request; the name parts that differ from the context are returned.
    PCacheObject FindObject(const std::wstring& objName, int* pLevel, std::wstring* pDbName, std::wstring* pSchemaName,
                            std::wstring* pObjName);
    bool GetSynonymRef(TAssistData& ad);
    std::wstring GetCtxName(int lvl);
    // Rows of level 3; -1 when unknown. useCache 1: a kept count answers; 2: always a query.
    // Views and SQLite tables are counted with COUNT(*).
    int64_t GetRecCount(TAssistData& ad, uint8_t useCache);
    // The rows of the request's qType query; null when it could not run.
    std::unique_ptr<TTableData> GetObjectsData(TAssistData& ad);
    bool changeDb(const std::wstring& newDB, bool notify, bool allowUndo);
    bool pgChangeDb(TAssistData& ad, bool& bFailed);
    void pgRestoreDb(bool waitUnlock);
    void NotifyCtxChanged();
    // The schema-compare rules of the connected kind ("Azure" ones for Azure SQL); null when none.
    TSchemaComparePref* GetSchemaRules() const;
    // True while the target's background worker executes statements: completion waits then.
    bool isLocked();
    bool GetUsrInfo(std::wstring& usr, std::wstring& psw);
    // For the auto-correct of the name at pos (null: the caret) in _trm's editor: the cache array
    // to search a correction in (0: none applies, the name is right or unknown), flt the kinds to
    // consider (0: columns), isQual the name is qualified.
    int GetAutoCorr(TAssistTarget* _trm, const TEditPos* pos, bool& isQual, TObjSet& flt);
    void VarsToNULL(std::wstring& str) const;
    // The temporary database switch of the PostgreSQL family: the manager in use before it (dbm
    // is then a clone on pgCurDb).
    std::unique_ptr<TDBManager> pgPrevDb;
    std::wstring pgCurDb;
    bool pgPrevWait = false;
    // Set by the engine: tells the editors of this manager's targets that the context changed;
    // answers whether the target's background worker is executing into a result view; processes
    // the window thread's messages while a restore waits.
    std::function<void()> onCtxChanged;
    std::function<bool()> isBgExecuting;
    std::function<void()> processMessages;
    // The request of FindObject with name results and GetCtxName.
    TAssistData ownAd;
    // The editor script's USE database and schema at the caret, when the engine knows them.
    std::function<TNameContext()> scriptContext;

    // ---- Extended object information (AssistExInfo.cpp) ----
    void LoadComments(TAssistData& ad);
    // One fetched comment: the kind text of its object, its name, the property's name (SQL
    // Server's extended properties; empty elsewhere) and the text. self: it belongs to the
    // object the comments were loaded for.
    struct TCommentRow {
        std::wstring kind, name, prop, value;
        bool self = false;
    };
    // Puts the rows on obj itself, its children or its table's sub-objects: a SQL Server property
    // "MS_Description" (or a row without property name) is the comment, any other property a line
    // "name = value" of props; a row matching nothing is dropped.
    void ApplyComments(PCacheObject obj, int level, const std::vector<TCommentRow>& rows);
    int LoadExObjects(TAssistData& ad);
    int LoadObjectsWithTimes(TAssistData& ad);
    // The trigger names of the request's database, sorted; null without a database level.
    const std::vector<std::wstring>* LoadTriggers(TAssistData& ad);
    // The text of template kind tmplKind ("CREATE", "DROP", "RENAME" ...) composed for the
    // request's object from the connection's schema-compare rules, under newName when given.
    // Empty when there are no rules, no such template or no loader installed; error (optional)
    // then receives why when something failed (a rule query, an unreadable template, a macro
    // without a value).
    std::wstring LoadSchCmpTemplate(TAssistData& ad, const std::wstring& tmplKind, const std::wstring& newName,
                                    std::wstring* error = nullptr);
    std::wstring CalcDbOrSchemaObjects(TAssistData& ad, const std::wstring& prefix, bool force);
    // "Count rows in all tables...": the tables of the request's schema, else of every schema of
    // its database, with their row counts (kept counts allowed), shown in the target's row-count
    // window. Tables without statistics and an empty scope are told in information boxes.
    void CountRows(TAssistData& ad);
    // The argument of a routine call that the token under the caret stands in (EXEC p @a = 1,
    // CALL p(1, 2 ...): true with the routine at level 3 and the argument at level 4 of ad (a
    // "@name" by its name, else by its place, past a leading return value); false elsewhere.
    bool CheckProcParam(TAssistTarget* t, const TEditToken& tkn, TAssistData& ad);

    // ---- Object DDL (AssistDdl.cpp) ----
    std::wstring GetObjectDDL(TAssistData& ad, std::wstring* pErr, bool bWithGrants, bool bAccurate, uintptr_t hBreak);
    std::wstring GetToolDDL(TAssistData& ad, bool bAccurate, uintptr_t hBreak);
    // SQL Server: a database trigger's definition, else the DDL helper library at library
    // (failures are traced, never shown); empty when none.
    std::wstring HelperDDL(TAssistData& ad, const std::wstring& library, bool bAccurate);
    // The helper library's object, made on first use and kept for the manager's life.
    std::unique_ptr<IDdlLoader> ddlLoader;
    std::wstring pgFunctionArgs(TAssistData& ad);
    std::wstring lastError;
    // Set by the engine: the grants of the request's object as statements, one a line (the
    // refactoring template "copy grants"); empty without it.
    std::function<std::wstring(TAssistData&)> copyGrants;

private:
    // The request of a word of t's editor (ShowDDL's resolution); columns: a column of a FROM
    // table counts too. isParam: the word is an argument of the routine call it stands in.
    bool ResolveToken(TAssistTarget* t, const TEditToken& token, bool columns, TAssistData& ad, bool& isParam);
    // PostgreSQL: the column aliases written after a table's alias, as rows; else arr itself.
    int PgColumnAliases(int arr);
    int forcedCtx0_ = 0;       // a cache refresh's reopened list: its first context + 1
    PAssistList ownList_;      // OwnList, made on first use
    bool keyConsumed_ = false; // the analysed key opened a list in place of being typed
    bool fetchFailed_ = false; // the current load's last round failed
    // Holds each fetched package source line for the package parser, which reads an editor's
    // line cache.
    std::unique_ptr<TEditManager> pkgEdit_;
    // Integer binds and id macros are unsigned for this connection's kind and client.
    bool IntBindUnsigned() const;
    std::vector<TQueryPref*> AllQueries() const;
    void RebindCache(const std::wstring& oldKey);
    std::unique_ptr<TAssistCacheEx> privateCache_;
    using TPreparedKey = std::tuple<const TQueryPref*, TDbType, TDcType>;
    std::map<TPreparedKey, TPreparedQuery> prepared_;
    std::vector<TOdbcBindRec> binds_;
    std::vector<std::u16string> bindText_;
    std::vector<int32_t> bindInt_;
    std::vector<intptr_t> bindInd_;
};

// Composes a schema-compare template for a request (the compare engine installs it; it lives
// above this layer). Empty with error set when composing failed.
using TSchCmpTemplateLoader = std::wstring (*)(TAssistManager& am, TAssistData& ad, const std::wstring& tmplKind,
                                               const std::wstring& newName, std::wstring& error);
void SetSchCmpTemplateLoader(TSchCmpTemplateLoader fn);

// Opens an object's code when no target asks for it (the target layer installs the start of
// the product's tabbed editor); true when it was handled.
using TEditWithoutTarget = bool (*)(TAssistManager& am, TAssistData& ad);
void SetEditWithoutTarget(TEditWithoutTarget fn);

} // namespace qv
