// Running SQL through a manager without writing the prepare-define-fetch sequence: results as
// tables or text, scripts statement by statement, errors only; and the few statements that
// differ per database kind. Success is the manager's result, never only an empty error text.
#pragma once
#include "db/DbUnit.h"
#include "db/TableData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// The current result (next = false) or the one after it; null when there is none.
std::unique_ptr<TTableData> OpenResultTable(TDBManager& dbm, bool next = false);
std::unique_ptr<TTableData> FetchResultTable(TDBManager& dbm, bool next = false);
// Fetches the rest of a described result (at most maxCnt rows, 0 all); false when the fetch
// failed (fetchFailed: a define the client refused, rows that could not be kept).
bool FetchRest(TTableData& t, int maxCnt);
// Appends every result set of the executed statement as text; ok := no error.
void GetResultsAsText(std::wstring& text, TDBManager& dbm, int style, bool* ok);
std::wstring RemoveCR(const std::wstring& s);
// Runs sql and returns all its results as text; with ok, errors are silenced and ok tells.
std::wstring ExecQueryText(TDBManager& dbm, const std::wstring& sql, bool* ok = nullptr);
using TResultCallback = std::function<bool(std::unique_ptr<TTableData>&)>; // true: kept (moved out)
[[nodiscard]] bool ExecSql(TDBManager& dbm, const std::wstring& sql, bool quiet, PExecMsgArr errs,
                           const TResultCallback& onResult);
// Runs every statement of script (quiet), split by the one statement scanner
// (db/sql/ScriptSplit.h); lastError joins the failing statements' errors.
// True only when every statement succeeded.
// MySQL: the server's version as the splitter weighs executable comments against it (0 for
// other servers and when it is not known: every executable comment is code).
unsigned long ScriptServerVersion(TDBManager& dbm);
[[nodiscard]] bool ExecScript(TDBManager& dbm, const std::wstring& script, const std::wstring& batchDelim,
                              const TResultCallback& onResult);
[[nodiscard]] bool ExecCheckErrors(TDBManager& dbm, const std::wstring& sql);
std::unique_ptr<TTableData> ExecQueryTable(TDBManager& dbm, const std::wstring& sql, int maxCnt);
// The first-100-rows query of a table for the kind ("" for kinds without one).
std::wstring TopRowsQuery(TDbType t, const std::wstring& table);
using TLogCallback = std::function<void(const std::wstring& text, int kind)>;
// Switches constraints / triggers of a (quoted, qualified) table, or one named one, on or off.
bool EnableConstraints(TDBManager& dbm, const std::wstring& table, const std::wstring& name, bool enable,
                       bool constraints, bool triggers, const TLogCallback& onLog);
// One row of a table's constraint look-up: its name and type letter (C, R, P, U ...).
struct TConstraintRow {
    std::wstring name, type;
};
// Oracle: the statements that switch a table's constraints from its look-up rows (primary and
// unique keys first): check constraints and foreign keys one by one; keys disabled with CASCADE,
// and when enabled followed by a block that enables the foreign keys referencing them.
std::vector<std::wstring> OraConstraintStatements(const std::wstring& table, const std::wstring& owner,
                                                  const std::vector<TConstraintRow>& rows, bool enable);
// The look-up queries of the per-constraint kinds (owner and name go into string literals).
std::wstring OraConstraintsQuery(const std::wstring& owner, const std::wstring& name);
std::wstring Db2ForeignKeysQuery(const std::wstring& schema, const std::wstring& name);
// The stored object an Oracle CREATE or ALTER statement compiles: its type in upper case
// ("PACKAGE BODY", "JAVA SOURCE" ...), owner (empty: the user's own) and name; false when the
// statement names none (CREATE TABLE, a SELECT).
bool OraCompiledObject(const std::wstring& stmt, std::wstring& type, std::wstring& owner, std::wstring& name);
std::wstring OraCompileErrorsQuery(const std::wstring& type, const std::wstring& owner, const std::wstring& name);
// Appends the compilation errors of the object the manager's current statement created or
// altered (ALL_ERRORS), each with its line (0-based) and position; nothing for other statements.
void GetOraCompileErrors(TDBManager& dbm, TExecMsgArr& errs);
// The lower-case word for an object kind in generated texts; "?" for kinds without one.
std::wstring ObjTypeName(TObjType ot);

} // namespace qv
