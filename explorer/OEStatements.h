// The statements the explorer writes for a selected object: the DROP of the kinds it drops
// itself (databases, schemas, synonyms, sequences, types, packages, DDL triggers and the keys,
// constraints, indexes, triggers and statistics of a table), the ready-to-edit SELECT, INSERT,
// UPDATE, DELETE and routine calls, and the optimiser statistics statements of "Update
// Statistics" with the run over one table or every table of a schema.
//
// Every name that goes into these statements is quoted for the database kind with its closing
// delimiter doubled (Sybase ASE included, which is bracketed whenever a name is not a plain
// identifier), and each statistics template placeholder is escaped for the quotes it stands in
// ('...', "...", [...] or `...`), so no catalogue name can change what a statement does.
// Variables made from argument names keep only letters, digits and "_", SQL Server's and ASE's
// parameter names only what such a name can hold, other argument names are quoted when they are
// not plain words; a name shown in a "/*{ name }*/" placeholder cannot end the comment.
//
// Tables, views and routines are not dropped here: they have dependents and go through the
// dependencies wizard. Refactoring templates are not consulted: the built-in statements are the
// only ones. Extended objects (the kinds only the connection's schema-compare rules know) are
// dropped by the rules' "DROP" template of their type, expanded for the one object.
#pragma once
#include "assist/cache/CacheRows.h"
#include "foundation/Kinds.h"
#include "ui/vtv/VirtualTree.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class TAssistManager;
class TDbTreeModel;
class TrfRulesPref;

// ---- DROP ----

// What is dropped. kind is the object's kind; for a table's sub-object tableObject is set with
// its tblKind, table the table's name, and name the sub-object's.
struct TOEDropTarget {
    TDbType dbType = dbPostgre;
    TObjType kind = otNone;
    bool tableObject = false;
    TTblObjType tblKind = totUnknown;
    std::wstring database, schema, table, name;
    bool indexHasColumns = true;  // SQLite: an index the catalogue lists columns for
    TAssistManager* am = nullptr; // the object's connection (nullptr: the tree's)
};

struct TOEDropStatement {
    std::wstring sql;          // empty: this node cannot be dropped here
    std::wstring question;     // asked before it runs
    bool switchDb = false;     // run with the connection switched to the object's database
    bool notifyTarget = false; // the target is told its connection's catalogue changed
};

// The kind names of a table's sub-objects as the question writes them ("primary key" ...).
const wchar_t* OETblObjKindName(TTblObjType t);
// The statement for the target; an empty sql when the kind has none on this database kind.
TOEDropStatement OEDropStatement(const TOEDropTarget& t);
// The target of a tree node: an object node or a table's sub-object (its table two levels up).
// False for folders, files and the rest, and when the object's request cannot be found.
bool OEDropTargetOf(const TDbTreeModel& model, PVirtualNode node, TOEDropTarget& t);
// The refactoring template a DROP of the target's kind asks first ("database drop", "schema
// drop", "public synonym drop", "ddl trigger drop", "synonym drop", "sequence drop", "type drop",
// "package drop"); nullptr for the other kinds and for a table's sub-objects.
const wchar_t* OEDropTemplateName(const TOEDropTarget& t);
// The statement the rules' template of that name for the server version gives: the template is
// run on the object's connection (switched to the object's database around it) with the object's
// names as its macros (the ":NAME" forms bound, the "$NAME$" forms written quoted) and its result
// rows are the statement. Empty when the rules hold no such template or it yields no text; error
// says why a run failed.
std::wstring OEDropFromTemplate(const TOEDropTarget& t, const TrfRulesPref* rules, std::wstring& error);
// The node's statement; empty while the connection is busy (the manager's worker holds it) and
// for nodes that cannot be dropped here. With rules, the kind's refactoring template is run
// first and the built-in statement is used only when it yields no text.
TOEDropStatement OEBuildDrop(const TDbTreeModel& model, PVirtualNode node, const TrfRulesPref* rules = nullptr);
// Whether the node can be dropped here: a built-in statement or a template of the rules for its
// kind, found without running anything. What enables the explorer's "Drop" entry.
bool OECanDropNode(const TDbTreeModel& model, PVirtualNode node, const TrfRulesPref* rules);
// Runs a built statement on the model's connection (switching the database around it when the
// statement says so) and reloads the tree from a refreshed cache. False with error set to the
// server's message when it failed; the cache is refreshed either way.
bool OERunDrop(TDbTreeModel& model, const TOEDropTarget& t, const TOEDropStatement& s, std::wstring& error);

// ---- Extended objects ----

// The DROP of an extended object composed from its connection's schema-compare rules
// (TAssistManager::LoadSchCmpTemplate; switch database and notify target off); an empty sql with
// warning "DROP template is not found for object type " + its type when the rules have none, or
// the reason the template could not be composed.
TOEDropStatement OEExObjectDrop(const TDbTreeModel& model, PVirtualNode node, std::wstring& warning);

// ---- Generated statements ----

enum TOEStmtKind { oskSelect = 256, oskInsert = 512, oskUpdate = 768, oskDelete = 1024, oskExecute = 1280 };

struct TOEGenColumn {
    std::wstring name, type;
    wchar_t isNull = L'N';   // "Y" nullable; "A", "D", "L" left out of INSERT and UPDATE
    std::wstring defaultDef; // the definition of the column's listed default
    bool hasDefault = false;
};
struct TOEGenArg {
    std::wstring name, type;
    wchar_t inOut = L'I'; // "C", "R": a result, not passed; "B", "O", "U": output ("B", "U" also in)
};
// The object the statement is for: its names as the catalogue gives them; subObject is the
// routine of an Oracle or DB2 package. quoteColumn writes a column name (null: quoted for the
// kind).
struct TOEGenTarget {
    TDbType dbType = dbPostgre;
    std::wstring database, schema, object, subObject;
    bool isPackage = false;
    std::function<std::wstring(const std::wstring&)> quoteColumn;
};

// The statement of kind k (a TOEStmtKind); empty when the kind has none for the object (no
// columns for the lists, a routine call on a kind that has no call).
std::wstring OEGenerateStatement(const TOEGenTarget& t, int k, const std::vector<TOEGenColumn>& cols,
                                 const std::vector<TOEGenArg>& args);
// The statement of kind k for a table, view or routine node of the tree: columns and
// arguments from the cache, defaults from the table's "Defaults" folder (its level loaded
// first when it never was). addDelim is the target's quoting option for column names ("-"
// still quotes a name that needs it). Empty when the request cannot be found.
std::wstring OEGenerateForNode(TDbTreeModel& model, PVirtualNode node, int k, wchar_t addDelim);

// ---- Update statistics ----

struct TUpdateStatRow {
    TDbType dbType;
    const wchar_t* caption;
    const wchar_t* templ;
};
// The rows of the database kind in list order (Greenplum takes PostgreSQL's).
std::vector<const TUpdateStatRow*> UpdateStatRows(TDbType dbType);
// Whether "Update Statistics..." is offered for the kind.
bool UpdateStatSupports(TDbType dbType);
// A row's caption as the dialog shows it: for a whole schema "table" reads "tables".
std::wstring UpdateStatCaption(const TUpdateStatRow& row, bool schema);
// The dialog's caption for a table (table not empty) or a schema.
std::wstring UpdateStatFormCaption(TDbType dbType, const std::wstring& database, const std::wstring& schema,
                                   const std::wstring& table);
// The template with its placeholders filled, each escaped for where it stands; sample is the
// percentage of "$SAMPLE$".
std::wstring UpdateStatStatement(const std::wstring& templ, TDbType dbType, const std::wstring& database,
                                 const std::wstring& schema, const std::wstring& object, int sample);
// The sampling percentage for a table of rows rows (unknown: -1).
int UpdateStatSample(int64_t rows);

// One piece of the run's log and its colour: a whole line, except slTable ("schema.table ... "),
// which slOk or slFailed ends.
enum TStatLogKind { slInfo, slError, slNotice, slTable, slOk, slFailed, slSummaryOk, slSummaryErr };
using TStatLog = std::function<void(const std::wstring& text, TStatLogKind kind)>;
// The run of one row over the request: its table (pobj[3] set) or every user table of its
// schema in catalogue order. progress gets (0, total) first and (done, total) after each table of
// a schema; stop is read
// between tables. Switches the database for the kinds that name it and back. True when every
// table succeeded.
bool RunUpdateStatistics(TAssistManager& am, const TAssistData& request, const TUpdateStatRow& row, const TStatLog& log,
                         const std::function<void(int, int)>& progress, const std::atomic<bool>* stop);

} // namespace qv
