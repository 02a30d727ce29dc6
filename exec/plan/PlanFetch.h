// Asking a server for the execution plan of one statement, for every database kind, and
// turning a T-SQL procedure, function or view definition into a batch SHOWPLAN can explain.
// Which kinds answer with plan rows: PlanWantsTable (the caller creates the TTableData for
// exactly those and passes nullptr for the others).
//
// A plan request never changes what the user's session holds: where a kind writes plan rows
// into tables (Oracle, DB2) it works under a savepoint of its own, tags its rows with a
// statement id of its own, deletes only those and rolls back to the savepoint only; where
// the server must not run the statement (Sybase ASE) the plan is asked in a mode that does not
// execute it (SQLite's EXPLAIN QUERY PLAN only prepares it, one statement at a time);
// PostgreSQL's EXPLAIN inside an open transaction runs under a savepoint, so a
// failing request does not abort the transaction.
#pragma once
#include <functional>
#include <string>

namespace qv {

class TDBManager;
class TTableData;

// Where a plan request's messages go (the execution display takes them): the editor line (-1
// none), the text, and its kind as a TExecMessage's (0 error, 1 warning, 2 information).
class IPlanMessages {
public:
    virtual void AddPlanMessage(int line, const std::wstring& text, int kind) = 0;

protected:
    ~IPlanMessages() = default;
};

// Oracle, MySQL, DB2, SQLite and SQL Server 2000: the plan comes as rows into a table.
bool PlanWantsTable(const TDBManager& dbm);

// Asks dbm's server for the plan of sql, holding the connection's lock throughout and leaving
// no statement open. With td (PlanWantsTable kinds) the plan rows are fetched into td and
// planText stays empty; without, planText receives the plan as text (PostgreSQL, Netezza) or
// XML (SQL Server, Sybase, Teradata). show (may be null) receives the server's messages and
// warnings at editor line `line` (-1: none). A statement the kind cannot explain gets the
// warning "Statement ignored. ..." and nothing is sent. Client errors of the plan statements
// reach show as messages; other exceptions go on to the caller after the lock is released.
void GetExecutionPlan(std::wstring& planText, TDBManager& dbm, const std::wstring& sql, TTableData* td,
                      IPlanMessages* show, int line);

// Qualifies the unqualified object names of text with schema (quote character quote) and
// returns how many it changed; set by the layer that owns name qualification, unset: none.
using TPlanNameQualifier =
    std::function<int(std::wstring& text, const std::wstring& schema, wchar_t quote, TDBManager& dbm)>;
TPlanNameQualifier& PlanNameQualifier();

// How a connection through the host's .NET add-in runs sql in one of its SQL Server plan forms
// (descType 2 the XML plan, 4 the plan rows); set on Windows by InstallPlanFetchWin
// (exec/plan/win/PlanFetchWin.h). Unset, such a connection takes the SHOWPLAN statements.
using TPlanAdoNetExecute = bool (*)(TDBManager& dbm, const std::wstring& sql, int descType);
TPlanAdoNetExecute& PlanAdoNetExecute();

// A statement id no other request uses ("QV" and 16 hexadecimal digits): the tag of this
// request's rows in shared explain tables.
std::wstring NewPlanStatementId();

// SQL Server and Sybase ASE: a CREATE or ALTER of a procedure, function or view becomes its
// body with the parameters declared as variables (line numbers kept), statements SHOWPLAN
// cannot explain blanked. With dbm, a definition in a schema other than dbo first has its
// names qualified with that schema (PlanNameQualifier). Always true.
bool PrepareTSqlPlanText(std::wstring& sql, TDBManager* dbm);

} // namespace qv
