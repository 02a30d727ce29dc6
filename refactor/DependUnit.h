// The dependencies wizard's engine: sixteen operations on one database object (renames, adding
// and dropping columns and parameters, drops, showing dependencies and the schema object search)
// that find every object whose code refers to it, mark each reference (TTokenInfo), build the
// change statements and rewrite and recompile the dependents with a log and a backup script.
//
// Safety: every name written into SQL goes through DelimName (the closing delimiter doubled),
// every value into a literal through QuotedSqlStr; template macros in text form are quoted by
// context, in bind form (":REFACTORING_NEW_NAME") bound as parameters. An object that must be
// dropped and created again has its old code in the backup before the DROP; where DDL is
// transactional (PostgreSQL, SQLite) DROP and CREATE run in one transaction, elsewhere the old
// code is created again when the new code fails, and a DROP that fails skips the CREATE. Once the
// main change is made, a later failure says so and names the statement that undoes it.
//
// Other databases: the PostgreSQL family reads each database's catalogue and code, and changes
// its objects, on a session of that database (the completion manager switched to it, then back).
//
// Portable: the Win32 form (win/DependForm) shows what this model holds.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/CacheRows.h"
#include "module/Workspace.h"

namespace qv {

class TAssistManager;
class TrfRulesPref;
class TrfRulePref;

enum TScanObjType : uint8_t {
    soProc,
    soArg,
    soTable,
    soColumn,
    soColumnAdd,
    soColumnDel,
    soArgAdd,
    soArgDel,
    soDropProc,
    soDropTable,
    soCode,
    soSchema,
    soSequence,
    soDropSequence,
    soSynonym,
    soDropSynonym,
    soCount
};

// Captions and labels of one operation kind; null where the kind has none.
struct TScanKindInfo {
    const wchar_t* renameCaption;
    const wchar_t* depCaption;
    const wchar_t* lblAccess;
    const wchar_t* lblObjName;
    const wchar_t* lblNewName;
    const wchar_t* lblLog;
    int level; // the request level that names the object: 2 schema, 3 object, 4 sub-object
};
extern const TScanKindInfo kScanKinds[soCount];
bool IsDropKind(TScanObjType k);
bool TakesNoNewName(TScanObjType k); // the drop kinds, soColumnDel and soArgDel

// ScanFlags bits.
enum : uint32_t {
    sfEditor = 0x1,
    sfCurDb = 0x2,
    sfAllDb = 0x4,
    sfComments = 0x8,
    sfStrings = 0x10,
    sfCodeScan = 0x20,
    sfCmtContext = 0x40,
    sfLog = 0x100,
    sfBackup = 0x200,
    sfDefault = 859,
};

// One found reference: 0-based character offset and length in the object's code.
struct TTokenInfo {
    int pos = 0, len = 0;
    uint16_t typ = 0;  // 0 replaced, 1 to edit by hand, 2 a usage the operation alters, 3 a search hit
    uint16_t flag = 0; // kInStrOrCmt, or kind data (255: append " AS " and the new name)
};
constexpr uint16_t kInStrOrCmt = 0xEEEE;
constexpr uint16_t kAppendAlias = 255;

class TdbObjectRec {
public:
    std::wstring DDL;   // current code; after an edit or a step, the new code
    std::wstring svDDL; // the code before any change, once edited or refactored
    std::wstring name, schema, db;
    PCacheObject pObj = nullptr;
    TObjType otype = otNone;
    TTokenInfo createTok; // "CREATE" or "CREATE OR REPLACE"; len 0 when none
    std::vector<TTokenInfo> foundPos;
    int compl_ = 0; // bit 1 selected, bit 4 failed; 2 done
    bool isRenamed = false;

    void DeleteFound(size_t index);
    bool HasAutoReplace() const;
    bool InStrAndCmtOnly() const;
    int MustBeEdited() const; // 2 a reference to edit by hand, 1 only usages, 0 none
    bool Done() const { return compl_ == 2; }
    std::wstring FullName() const; // db.schema.name, empty parts left out
};

// One log line: kind 0 done, 1 failed, 2 note.
struct TLogLine {
    int kind = 0;
    std::wstring caption, text, longText;
};

// What the engine asks of the window it runs in; empty members answer for themselves (a
// question: yes; the message loop: nothing).
struct TDependUi {
    std::function<void(const std::wstring&)> info, warning, error;
    std::function<bool(const std::wstring& caption, const std::wstring& text)> question;
    std::function<void()> processMessages;
    std::function<void(const std::wstring& text)> progress;
    std::function<void(const TLogLine&)> logged;
    // The log line at index is taken back (the last run's "End work", when another run starts).
    std::function<void(size_t index)> unlogged;
    std::function<void(int done, int total)> step; // the change run's place among the records
    // The editor's text and its replacement (sfEditor); empty: no editor text.
    std::function<std::wstring()> editorText;
    std::function<void(const std::wstring&)> setEditorText;
    // The target's count of characters the product typed for the user (its typing statistics):
    // every replacement the change writes, and each object it alters in place.
    std::function<void(int chars)> countTyped;
};

class TDependencies {
public:
    // request names the object (levels 1 to 4 as TAssistData.pobj; null for soCode). The
    // manager must stay connected while the model lives.
    TDependencies(TAssistManager* am, const TAssistData* request, TScanObjType kind, bool allowRename,
                  TrfRulesPref* rules = nullptr);
    ~TDependencies();

    TAssistManager* am;
    TScanObjType ScanObjType;
    bool AllowRename;
    TrfRulesPref* rfPrefs;
    TDbType dbType = dbOracle;
    wchar_t delim = L'"';
    uint32_t ScanFlags = sfDefault;
    uint32_t serverVsn = 0;
    std::wstring oldName, newName; // unquoted old name; new name or column/parameter definition as normalised
    std::wstring names[5];         // the request's level names, unquoted ("noDB" read as empty)
    PCacheObject levels[5] = {};
    TObjType objType = otNone; // the level 3 object's type
    int ArgIdx = -1;           // the parameter's 0-based place (soArg, soArgDel); the number of parameters (soArgAdd)
    std::vector<std::unique_ptr<TdbObjectRec>> DepObjs;
    // The refactored object listed without a record (a table, sequence or synonym whose own
    // change is the main statement); it is then not scanned as a dependent.
    struct TSelfEntry {
        std::wstring db, schema, name;
        TObjType type = otNone;
    };
    // The object as the wizard's two boxes show it ("schema.table.column"), and the operation in
    // words ("rename qty - qty_total", "add column qd.orders.note"): the log and backup files'
    // name, stamped with the time.
    std::wstring ObjectText() const;
    std::wstring OperationText() const;
    std::wstring curDB; // the database the search walks now (empty: none, or no database level)
    bool selfListed = false;
    TSelfEntry selfEntry;
    bool StopScan = false, InProcess = false;
    int CompletionStatus = 0; // 0 no Refactor, 1 main change pending, 2 main change done
    int scannedCount = 0;
    std::vector<TLogLine> log;
    size_t oldLogItems = 0; // the log lines of earlier runs (shown grey)
    // The objects the last run changed, for the source-control workspace of the connection.
    std::vector<TWorkspaceObject> workspace;
    std::vector<std::wstring> NotSel;
    std::wstring backupDir; // log and backup files go there (a missing separator is added)
    std::wstring logFile, backupFile;
    std::wstring mainStatement, inverseStatement; // of the main change once made
    bool dbErrorLogged = false;
    TDependUi ui;
    TdbObjectRec* CurDBObject = nullptr;
    // The refactoring templates chosen for the kind from the rules (null: none): the search of
    // the dependents and its second search, whose rows add to the first ("schema<TAB>name" or
    // "schema.name" a row), the main change, and the grants copy.
    TrfRulePref *searchSQL = nullptr, *renameSQL = nullptr, *grantsSQL = nullptr, *searchColSQL = nullptr;
    // The schema object search's list of what to search: databases on SQL Server and Sybase
    // ASE, schemas elsewhere, the context's checked. Empty and not shown on other kinds.
    struct TDbListItem {
        std::wstring name;
        bool checked = false;
    };
    std::vector<TDbListItem> DbList;
    bool DbListVisible = false, DbListOfDatabases = false;

    // Picks searchSQL, renameSQL, grantsSQL and searchColSQL from rfPrefs by name for the server
    // version (the first name that finds an enabled template wins). The constructor calls it.
    void ChooseTemplates();
    // Fills DbList for the schema object search from the catalogue cache.
    void FillDbList();
    // The rows of a search template (macros bound or quoted, see ExpandTemplate); failed says
    // whether the server reported an error (the rows before it are kept).
    std::wstring RunTemplateQuery(const TrfRulePref& t, bool& failed);
    // Captions: the form's title with its step, the kind's labels.
    std::wstring Title() const;
    const TScanKindInfo& Info() const { return kScanKinds[ScanObjType]; }
    // Sets newName from typed text: trimmed, quoted where the kind needs it (NormalizeNewName).
    void SetNewName(const std::wstring& typed);
    // An empty text when the new name passes, else the error to show.
    std::wstring ValidateNewName() const;

    // Fills DepObjs: the editor text, then the views, routines and triggers of the passing
    // schemas, each read and scanned. False when cancelled.
    bool SearchDependencies();
    // Fills rec.foundPos; true when rec depends on the object.
    bool ScanObjectCode(TdbObjectRec& rec);
    // The main change statement; quoteBinds: bind macros as quoted literals (preview, backup).
    std::wstring MakeObjectScript(bool quoteBinds);
    // The statement that undoes the main change (empty when none can be built).
    std::wstring MakeInverseScript();
    std::wstring ReplacementText(uint16_t flag) const;
    // What replaces the found position t of rec: ReplacementText, except for a new parameter,
    // whose text depends on where it goes (its own list, a call after "(", after an argument,
    // after a bare name; passed by name; after DEFAULT fillers).
    std::wstring ReplacementAt(const TdbObjectRec& rec, const TTokenInfo& t) const;
    // The preview's message of found position i of rec, found on the 0-based line: "Line " and
    // the line's number, then what changes there by the position's kind and the operation.
    std::wstring ChangeMessageText(const TdbObjectRec& rec, size_t i, int line) const;
    // The new parameter's name from its definition.
    std::wstring NewParamName() const;
    std::wstring MakeNewDDL(TdbObjectRec& rec, bool headerChange);
    std::wstring ChangeHeader(const std::wstring& text, TdbObjectRec& rec);
    // Runs the change: the main change, then every selected record; the log and the backup.
    bool ApplyChanges();
    // Template text expanded: $REFACTORING_…$ macros quoted for their context (names as
    // identifiers, the rest as literals); bind forms are left for ExecuteTemplate.
    std::wstring ExpandTemplate(const std::wstring& body);
    // Bind forms (":REFACTORING_OLD_NAME") replaced by their values as SQL literals.
    std::wstring ReplaceBindMacros(const std::wstring& text);
    void GetMacroValue(int macroId, std::wstring& value);
    // The main change's template: the rules' one (renameSQL), else the built-in rename of the kind
    // for this database; empty when there is none.
    std::wstring RenameTemplate() const;
    // The DROP statement of one object ([schema.]name quoted, PostgreSQL's argument list).
    std::wstring DropStatement(TObjType t, const std::wstring& schema, const std::wstring& name,
                               const std::wstring& pgArgs) const;
    std::wstring Q(const std::wstring& name) const; // quoted for the kind
    TdbObjectRec* FindTargetRecord();
    // Drops rec and creates it from newCode (see the opening comment); the log says what happened.
    bool RecreateObject(TdbObjectRec& rec, const std::wstring& newCode);

private:
    struct TScan;
    bool ProcessCatalogueObject(TAssistData& ad, PCacheObject obj);
    std::vector<PCacheObject> CacheList(PCacheObject parent, int qType);
    int ParameterIndex();
    bool DatabasePasses(PCacheObject db, const std::wstring& ctxDb) const;
    bool SchemaPasses(PCacheObject schema) const;
    // The objects a search template names in one database; false when cancelled.
    bool SearchByTemplate(PCacheObject db, const std::vector<PCacheObject>& schemas);
    void AddRecord(std::unique_ptr<TdbObjectRec> rec);
    bool CancelCheck();
    bool Exec(const std::wstring& sql);
    bool RunMainChange();
    bool UpdateRecord(TdbObjectRec& rec);
    bool NeedsRecreate(const TdbObjectRec& rec) const;
    void LogLine(int kind, const std::wstring& caption, const std::wstring& text = {},
                 const std::wstring& longText = {});
    void LogDbError(const std::wstring& stmt);
    void CountTyped(int chars) {
        if (ui.countTyped && chars > 0) ui.countTyped(chars);
    }
    // Writes stmt with the backup's delimiter (BackupDelimiter); a failed write marks the backup
    // broken, and no statement runs after it.
    void BackupStatement(const std::wstring& stmt);
    std::wstring BackupDelimiter() const;
    // A rename by create and drop: the "copy grants" template's statements give the new object
    // the old one's privileges (logged as "Copy grants"); the backup gets them for the old name.
    void CopyGrantsToNewName();
    // Opens the log and backup files asked for; empty, or why one cannot be created.
    std::wstring OpenFiles();
    bool backupFailed_ = false;
    void ReportMainDone(const std::wstring& what);
    std::wstring PgArgs(TdbObjectRec* rec);
    std::wstring QueryText(const std::wstring& sql);
    std::wstring MySqlColumnLine();
    std::wstring MySqlShowCreate(TObjType t, const std::wstring& schema, const std::wstring& name);
    // PostgreSQL: the statement that gives a recreated trigger back its state (empty: enabled).
    std::wstring PgTriggerStateStatement(TdbObjectRec& rec, std::wstring& table);
    void SwitchDatabase(const std::wstring& schema);
    void RestoreDatabase();
    // The PostgreSQL family reads and changes each database on a session of that database: the
    // completion manager is switched to db (empty or the session's own: nothing); false when it
    // cannot be opened. LeaveDatabase switches back to the session the wizard started on.
    bool UseDatabase(const std::wstring& db);
    void LeaveDatabase();
    bool pgSwitched_ = false;
    std::wstring baseDb_;
    bool dbChanged_ = false;
    std::wstring saveDB_, curDB_;
    std::FILE* logF_ = nullptr;
    std::FILE* bakF_ = nullptr;
};

// MySQL: the definition of column col in a SHOW CREATE TABLE text, without its name and the
// trailing comma ("int(11) NOT NULL AUTO_INCREMENT COMMENT 'x'"); empty when it is not there.
std::wstring MySqlColumnDefinition(const std::wstring& createTable, const std::wstring& col);

// Whether the wizard may change the database of this kind and server version (Oracle from 9
// on); otherwise it opens to show the dependencies only.
bool RefactoringSupportedOn(TDbType dbType, uint32_t serverVsn);
// What the empty new-name box says it takes ("<Enter new name here>" …).
std::wstring NewNamePlaceholder(TScanObjType k);

// The kind an explorer or editor command opens (cmdRename by object type, cmdDropObject, …);
// soCount when the command opens none.
TScanObjType ScanKindOfCommand(int cmd, TObjType objType, bool subObject);

} // namespace qv
