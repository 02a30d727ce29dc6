// The bulk SQL code generator without windows: the code generators of the options ("bulks") for
// a database kind, their templates and variables, and a run that applies the templates to many
// objects: the before-templates once per database block, the per-object templates for each
// object, the after-templates when the block ends, either executed object by object on a
// connection or written as one script (and, when asked, one file per object).
//
// Catalogue names reach the code quoted for where the template puts them: bare, a name is
// delimited for the database kind with its closing delimiter doubled; inside '...', "...",
// [...] or `...` only the quote of that context is doubled. The DDL macro is a string literal.
// The names are put in after the snippet engine has expanded the body, so a name never becomes
// a macro. A validation query gets its "$VALUE$" as string-literal content (quotes doubled).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/DbKinds.h"
#include "foundation/Kinds.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TPrefGroup;
class TBulksPref;
class TDBManager;

struct TBulkTemplate {
    std::wstring caption, body;
    uint8_t execMode = 0;  // 0 each object, 1 before the objects of a database, 2 after them
    uint8_t usageMode = 1; // 0 always (cannot be unticked), 1 ticked, 2 offered unticked
    bool enabled = true;
    bool used = true; // the row's tick (usage 0 and 1 start ticked, a disabled one never is)
};

struct TBulkVariable {
    std::wstring name, displayName;
    TVariableEditType editType = veSimple;
    std::wstring values, defValue, validQuery;
    std::wstring Label() const { return (displayName.empty() ? name : displayName) + L":"; }
};

struct TBulkGenerator {
    std::wstring name;
    TDbType dbType = dbOracle;
    bool stopOnError = false, saveLog = false;
    std::wstring logFile, objFilter;
    TObjSet objTypes;
    bool changeFilter = false;
    std::vector<TBulkVariable> vars;
    std::vector<TBulkTemplate> templates;
    // A variable that needs the connection's database (a query anywhere): the tree is limited
    // to one database.
    bool SingleDatabase() const;
};

// The enabled generators of the options for the kind, in options order, each with its index in
// the options list.
struct TBulkChoice {
    int index = 0;
    TBulkGenerator gen;
};
std::vector<TBulkChoice> BulkGeneratorsFor(const TPrefGroup* bulks, TDbType dbType);
TBulkGenerator BulkGeneratorOf(const TBulksPref& p);

// A text counts as a query when its first SQL word is SELECT or WITH.
bool IsBulkQueryText(const std::wstring& text);
// The validation query with "$VALUE$" (any case, every occurrence) as the value with its single
// quotes doubled, for use inside '...'.
std::wstring BulkValidationQuery(const std::wstring& validQuery, const std::wstring& value);
// Checks a variable's value on the connection: empty when valid, else the error to show (the
// query's own answer, or "Validation query error: " + CR LF + the connection's error).
std::wstring BulkValidate(TDBManager& dbm, const TBulkVariable& v, const std::wstring& value);
// A variable's default or list text resolved: a query's trimmed result (err: "Error executing
// query for " + caption + " variable:" + CR LF + the error when it returns nothing and failed),
// else the text trimmed.
std::wstring BulkResolve(TDBManager& dbm, const TBulkVariable& v, const std::wstring& text, std::wstring* err);

// One object of a run, as the tree and the catalogue describe it.
struct TBulkObject {
    std::wstring qualName; // as the tree names it (the database part first where there is one)
    std::wstring database, schema, name;
    TObjType kind = otNone;
    int64_t id = 0;        // the catalogue id, 0 when not cached
    std::wstring typeName; // the kind's SQL keyword
    std::wstring proto;    // PostgreSQL's argument list of a function
};

// Log colours.
enum class TBulkLog { Black, Blue, Green, Red, Purple };

// What a run needs of its dialog and connection.
class TBulkSite {
public:
    virtual ~TBulkSite() = default;
    virtual TDBManager& Db() = 0;
    // The connection's current database (context); switching it, false when that failed.
    virtual std::wstring CurrentDb() = 0;
    virtual bool ChangeDb(const std::wstring& db) = 0;
    // The body expanded by the snippet engine: its own macros, and the run's variables by index
    // (value(i)); false when the expansion failed.
    virtual bool Expand(const std::wstring& body, const std::vector<std::wstring>& varNames,
                        const std::function<std::wstring(size_t)>& value, std::wstring& out) = 0;
    // The object's DDL (empty when it has none).
    virtual std::wstring ObjectDdl(const TBulkObject& o) = 0;
    virtual void Log(const std::wstring& text, TBulkLog color) = 0;
    // A step of the progress; pending window messages are processed here (true: stop asked).
    virtual bool Step(int done, int total) = 0;
    // After a per-object template has run: the progress reached `done` of `total`.
    virtual void Advanced(int done, int total) { (void)done, (void)total; }
};

struct TBulkRunOptions {
    bool asScript = false;
    std::wstring delim; // the batch delimiter (a script's empty one becomes ";")
    bool abortOnError = false;
    std::wstring scriptFile; // the script (asScript)
    // With a script: each object's per-object code goes to a file of its own beside the script,
    // named after the object.
    bool filePerObject = false;
};

struct TBulkRunResult {
    int executed = 0, errors = 0, objects = 0;
    bool stopped = false, failed = false;
    std::vector<std::wstring> files; // written, the script first
    std::wstring error;              // why the run could not start or finish
};

// The text of a template for one object: the body expanded, the catalogue macros put in by
// their context. ok false when the expansion failed or gave nothing.
std::wstring BulkTemplateText(TBulkSite& site, const TBulkGenerator& g, const TBulkTemplate& t, const TBulkObject* obj,
                              const std::vector<std::wstring>& varValues, bool& ok);

// Runs the ticked templates over the objects (in order). Before/after lists run once per
// database block for kinds with a database part in names, once around everything otherwise;
// the connection goes back to the starting database at the end.
TBulkRunResult RunBulkGenerator(TBulkSite& site, const TBulkGenerator& g, const std::vector<TBulkObject>& objects,
                                const std::vector<std::wstring>& varValues, const TBulkRunOptions& opt);

// A file name for an object's code: characters a file name cannot hold become "_".
std::wstring BulkObjectFileName(const TBulkObject& o);

} // namespace qv
