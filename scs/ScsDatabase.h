// What source control asks of the project's database connection: the catalogue levels the
// database tree lists, an object's DDL, statements and scripts. Over a completion manager
// (ScsAssistDatabase) for the product and its server tests; tests of the tree rules give a
// fake. A worker thread takes its own clone (its own session and catalogue).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Kinds.h"
#include "scs/ScsTree.h"

namespace qv {

class TAssistManager;

// An object as the workspace names it, resolved again by whoever fetches its DDL.
struct TScsObjRef {
    std::wstring db, schema, name; // decoded names; db "noDB" for kinds without databases
    TSCSObjectType type = ot_none;
};

class IScsDatabase {
public:
    virtual ~IScsDatabase() = default;
    virtual TDbType DbType() = 0;
    // The connection has a context (server, database, schema) to bind requests to.
    virtual bool Bound() = 0;
    // The context's server name (the connection's server when the context names none).
    virtual std::wstring ServerName() = 0;
    // The database level ("noDB" as the single entry of kinds without databases); ok false when
    // the catalogue could not answer.
    virtual std::vector<std::wstring> Databases(bool& ok) = 0;
    virtual std::vector<std::wstring> Schemas(const std::wstring& db, bool& ok) = 0;
    // The object rows of a schema ("noSchema" for kinds without schemas).
    virtual std::vector<TScsObjRow> Objects(const std::wstring& db, const std::wstring& schema) = 0;
    // SQL Server: the database-level triggers (no schema).
    virtual std::vector<TScsObjRow> DatabaseTriggers(const std::wstring& db) { return {}; }
    // The DDL of an object; error: why when empty. hBreak aborts a running extraction.
    virtual std::wstring ObjectDDL(const TScsObjRef& obj, std::wstring& error, uintptr_t hBreak) = 0;
    // A statement without result; error holds the server's text on failure.
    virtual bool Execute(const std::wstring& sql, std::wstring& error) = 0;
    // Switches the current database (or MySQL's schema); false with error on failure.
    virtual bool ChangeDb(const std::wstring& db, std::wstring& error) = 0;
    // A script split at the batch delimiter; errors: the text of every failed statement.
    virtual bool ExecuteScript(const std::wstring& text, std::vector<std::wstring>& errors) = 0;
    // Forgets the catalogue read so far (after the database was changed here).
    virtual void ClearCatalog() {}
    // A clone with its own session, for a task thread; nullptr when it cannot be made.
    virtual std::unique_ptr<IScsDatabase> Clone() = 0;
    // The saved connection's caption ("" without one) and the kind number of its completion
    // settings: the connection record's name of this connection.
    virtual std::wstring ConnCaption() = 0;
    virtual int SettingsKind() = 0;
    // The connection as its information text shows it (for the running-jobs list).
    virtual std::wstring ConnInfo() { return L""; }
    // The completion manager underneath (opening files in its target); nullptr in tests.
    virtual TAssistManager* Assist() { return nullptr; }
};

// The adapter over a completion manager (owned when the manager is a clone).
std::unique_ptr<IScsDatabase> ScsAssistDatabase(TAssistManager* am, bool owned = false);

} // namespace qv
