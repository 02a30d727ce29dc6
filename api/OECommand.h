// Object commands from another program's object tree: the caller names the object (server,
// database, schema, object, column, type word) and the command; the object is looked up in a
// completion manager's catalogue, its name quoted for the database kind (closing delimiters
// doubled), and the command dispatched. DDL and data queries go back to the caller; the other
// commands run on the manager's target. The COM side of the caller is in win/OECommandCom.
#pragma once
#include <string>

#include "assist/cache/CacheRows.h"
#include "foundation/Kinds.h"

namespace qv {

class TAssistManager;

// What the caller's command object offers.
class IOECommandSource {
public:
    virtual ~IOECommandSource() = default;
    // The caller's connection string (its login); empty when it has none.
    virtual std::wstring ConnString() = 0;
    // 0 server, 1 database, 2 schema, 3 object, 4 column or sub-object, 5 object type word.
    virtual std::wstring Name(int index) = 0;
    // The command number in the low word; the high word may carry a parameter.
    virtual int Command() = 0;
    // A text for the caller: the DDL (execute false) or a data query (execute true).
    virtual void HandBack(const std::wstring& text, bool execute) = 0;
};

struct TOEContext {
    TDbType dbType = dbSqlServer;
    std::wstring srvName, dbName, schemaName, objName, colName;
    TObjType fldType = otNone;
};

// "table", "view", "proc", "func", "synonym", "sequence", "trigger", "package", "type", "user"
// (any letter case); otNone for anything else.
TObjType OETypeOfText(const std::wstring& text);
TOEContext ReadOEContext(IOECommandSource& src, TDbType dbType);
// "Show Table/View Data": the first 100 rows on SQL Server, the distinct values of a column.
std::wstring OEDataQuery(TDbType dbType, const std::wstring& name, const std::wstring& quotedCol);

// The object of the context in am's catalogue: ad filled (found: ad.pobj[3]), name the quoted
// name the commands take ("db.schema.obj", "db.schema.*", "db.*.*"). False with error set when
// the database is not known (command 61018 goes on with an empty name).
bool ResolveOEObject(TAssistManager& am, const TOEContext& ctx, int cmd, TAssistData& ad, std::wstring& name,
                     bool& found, std::wstring& error);

// Runs the command on am: DDL and data queries handed back, the rest on am's target. Errors go
// to ShowError (error gets the text too); false when nothing ran.
bool RunOECommand(IOECommandSource& src, TAssistManager& am, std::wstring* error = nullptr);

} // namespace qv
