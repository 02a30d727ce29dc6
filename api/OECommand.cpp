/*
 * Runs one object command for an outside caller. RunOECommand reads the caller's names into a
 * context, ResolveOEObject finds the object, schema or database in the manager's catalogue and
 * builds the quoted name, and the low word of the command picks the action. DDL and data queries
 * return through HandBack, while other commands go to ExecuteQVCommand. Failed lookups and
 * exceptions become text for ShowError and a false result.
 */
#include "api/OECommand.h"

#include "assist/cache/AssistUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"

namespace qv {

namespace {} // namespace

TObjType OETypeOfText(const std::wstring& text) {
    static const struct {
        const wchar_t* word;
        TObjType type;
    } kTypes[] = {{L"table", otTable},     {L"view", otView},         {L"proc", otProc},       {L"func", otFunc},
                  {L"synonym", otSynonym}, {L"sequence", otSequence}, {L"trigger", otTrigger}, {L"package", otPackage},
                  {L"type", otObjType},    {L"user", otLogin}};
    for (const auto& t : kTypes)
        if (EqualText(text, t.word)) return t.type;
    return otNone;
}

TOEContext ReadOEContext(IOECommandSource& src, TDbType dbType) {
    TOEContext c;
    c.dbType = dbType;
    c.srvName = src.Name(0);
    c.dbName = src.Name(1);
    c.schemaName = src.Name(2);
    c.objName = src.Name(3);
    c.colName = src.Name(4);
    c.fldType = OETypeOfText(src.Name(5));
    return c;
}

// For name [t] and column [c] SQL Server gets "SELECT DISTINCT TOP 100 [c] FROM [t]"; DISTINCT has
// to stand before TOP there.
std::wstring OEDataQuery(TDbType dbType, const std::wstring& name, const std::wstring& quotedCol) {
    const bool top = dbType == dbSqlServer;
    if (!quotedCol.empty())
        return L"SELECT DISTINCT " + std::wstring(top ? L"TOP 100 " : L"") + quotedCol + L" FROM " + name;
    return L"SELECT" + std::wstring(top ? L" TOP 100" : L"") + L" * FROM " + name;
}

bool ResolveOEObject(TAssistManager& am, const TOEContext& ctx, int cmd, TAssistData& ad, std::wstring& name,
                     bool& found, std::wstring& error) {
    const TDbType k = ctx.dbType;
    am.InitAssistData(ad);
    found = false;
    name.clear();
    if (!ctx.objName.empty()) {
        name = (HasDbAndSchema(k) && !ctx.dbName.empty() ? DelimName(ctx.dbName, k) + L"." : L"") +
               (ctx.schemaName.empty() ? L"" : DelimName(ctx.schemaName, k) + L".") + DelimName(ctx.objName, k);
        // A missing object still returns true with its name built: showing data needs just the
        // name, while the DDL command checks found.
        found = am.FindObject(name, ad, 0, 2) && ad.pobj[3];
        // A public synonym belongs to no schema, so the name is the object's alone.
        if (found && OTypeOf(ad.pobj[3]) == otSynPublic) name = DelimName(ctx.objName, k);
        return true;
    }
    // The database and schema lookups fill copies, so a failed one leaves ad as InitAssistData set
    // it.
    TAssistData db = ad;
    if (!ctx.dbName.empty() && am.FindObject(DelimName(ctx.dbName, k), db, 0, 0)) {
        name = DelimName(ctx.dbName, k);
        bool schema = false;
        if (!ctx.schemaName.empty()) {
            TAssistData s = ad;
            schema = am.FindObject(name + L"." + DelimName(ctx.schemaName, k), s, 0, 1);
            if (schema) {
                name += L"." + DelimName(ctx.schemaName, k);
                ad = s;
            }
        }
        // With schema s known in database d the name becomes d.s.* and ad describes the schema;
        // otherwise it is d.*.* and ad describes the database.
        if (!schema) {
            name += L".*";
            ad = db;
        }
        name += L".*";
        return true;
    }
    // Also reached when the caller names no database; the history command then runs with an empty
    // name and the initial ad.
    if ((cmd & 0xFFFF) == cmdScsHistory) return true;
    error = L"Database \"" + ctx.dbName + L"\" not found.";
    return false;
}

bool RunOECommand(IOECommandSource& src, TAssistManager& am, std::wstring* errorOut) {
    const int id = src.Command();
    try {
        // Without preferences the names are quoted as for SQL Server.
        const TOEContext ctx = ReadOEContext(src, am.pref ? am.pref->dbType : dbSqlServer);
        TAssistData ad;
        std::wstring name, error;
        bool found = false;
        if (!ResolveOEObject(am, ctx, id, ad, name, found, error)) {
            if (errorOut) *errorOut = error;
            ShowError(error);
            return false;
        }
        // The high word may hold a parameter: 0x0001EE5A selects by 0xEE5A (61018), yet
        // ExecuteQVCommand gets the whole id.
        switch (id & 0xFFFF) {
            case cmdShowObjectDdl: {
                if (!found) return false;
                std::wstring err;
                const std::wstring ddl = am.GetObjectDDL(ad, &err, false, true, 0);
                if (ddl.empty()) {
                    if (errorOut) *errorOut = err;
                    ShowError(err.empty() ? L"No DDL for " + name : err);
                    return false;
                }
                src.HandBack(ddl, false);
                return true;
            }
            case cmdShowData:
                // An empty column is passed unquoted, because OEDataQuery takes an empty quotedCol
                // to mean all columns.
                src.HandBack(
                    OEDataQuery(ctx.dbType, name, ctx.colName.empty() ? L"" : DelimName(ctx.colName, ctx.dbType)),
                    true);
                return true;
            default:
                // A folder's search opens with the objects of the folder's kind in its schema checked.
                if (((id & 0xFFFF) == cmdCodeSearch || (id & 0xFFFF) == cmdDataSearch) && !ad.pobj[3] &&
                    ctx.fldType != otNone)
                    ad.filterTypes = ObjBit(ctx.fldType);
                am.ExecuteQVCommand(am.trm, id, ad, 0);
                return true;
        }
    } catch (const std::exception& e) {
        const std::wstring text = L"Error OE Command Execution #" + std::to_wstring(id) + L"\r\n" + ExceptionText(e);
        if (errorOut) *errorOut = text;
        ShowError(text);
        return false;
    }
}

} // namespace qv
