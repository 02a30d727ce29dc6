// The performance analyser of a background check: it reads each statement the server accepted
// (the tables of every query level, the columns of its conditions and orderings, its IN
// subqueries), asks the server for the statement's plan, and at the end of the run turns what
// it found, held against the completion manager's catalogue cache (row counts, columns, keys,
// indexes), into "Performance Hint: " messages (kind 5). It lives beside the worker because it
// needs both the plans (exec/plan) and the cache (assist/cache), which exec/plan must not see.
//
// One analyser serves one check run: created on the window thread, fed statement by statement
// on the worker (Analyze, then AnalyzePlan), checked once on the window thread (Check). The run
// hands it over by sent messages, so the two threads never use it at the same time.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/DbKinds.h"
#include "edit/EditCtrl.h"

namespace qv {

class TAssistManager;
class TAssistPref;
class TDBManager;
struct TCacheObject;

struct TColumnRef;

// A table named in a FROM or JOIN clause; one per distinct four-part name over the whole run.
struct TObjectRef {
    std::array<std::wstring, 4> Names; // server (always empty), database, schema, object; no quotes
    std::wstring lastAlias;            // alias of its latest occurrence
    TCacheObject* pObj = nullptr;      // the catalogue object found in Check
    bool isUsed = false;               // a column reference was bound to it
    TEditPos hltPosObj;                // its first occurrence
    bool isFullScan = false;           // the plan scans it in full
    bool isJoined = false;             // named after JOIN or APPLY
    int64_t RecCnt = -1;               // catalogue row count; -1 until read
    bool hasIdxCol = false;            // a column of it passed the column check without a finding
    int64_t estRows = -1;              // largest row estimate of the plan for it
    std::vector<TColumnRef*> cols;     // at most one per catalogue column (not owned)
    int colArr = 0;                    // the cache's column array of pObj (0 not loaded, 1 empty)

    bool EqualTo(const TObjectRef& o) const; // the four names, identifier case ignored
    void AddColumn(TColumnRef* col);         // unless a column of the same pCol is there
    // Schema and object quoted for the kind, joined by "."; the database in front unless it is "nodb".
    std::wstring FullName(TDbType dbType) const;
};

// CheckType: low byte 3 in WHERE or ON, 4 in ORDER BY, 2 in USING, 0 elsewhere; these bits:
constexpr uint16_t kColAlone = 0x200;   // the column stood alone as an operand of its predicate
constexpr uint16_t kColNegated = 0x400; // its predicate was negated (<>, != or NOT)

// A column used in a statement, with the tables it may belong to.
struct TColumnRef {
    uint16_t CheckType = 0;
    TEditPos hltPos; // the whole dotted name
    std::wstring ColumnName;
    std::vector<TObjectRef*> Objects; // candidates (not owned)
    TCacheObject* pCol = nullptr;
    int msgType = 0; // 0 none, 1 non-indexed column, 2 indexed column in an expression
};

// An IN (or LIKE, BETWEEN) subquery: its text, the word SELECT that starts it, the plan's rows.
struct TSubQueryRef {
    std::wstring stmt;
    TEditPos pos;
    int64_t estRows = 0;
};

class TPerformanceAnalyzer {
public:
    // pref: the completion options of the connection's kind (dbType, paFlags); ctxDb, ctxSch:
    // the connection's current database and schema, which complete unqualified names.
    TPerformanceAnalyzer(const TAssistPref& pref, std::wstring ctxDb, std::wstring ctxSch);
    ~TPerformanceAnalyzer();
    TPerformanceAnalyzer(const TPerformanceAnalyzer&) = delete;
    TPerformanceAnalyzer& operator=(const TPerformanceAnalyzer&) = delete;

    // Reads one statement whose first character stands on editor line `line`, column `col`.
    void Analyze(const std::wstring& stmt, int line, int col);
    // The plan of the statement analysed last (plans switched on, not Access): full scans and
    // row estimates of its tables, then AnalyzeSubqueries (SQLite's plans estimate no rows, so
    // its subqueries give no hint). Never throws; a plan
    // the server refuses gives nothing.
    void AnalyzePlan(TDBManager& dbm, const std::wstring& stmt);
    // The row estimate of every IN subquery collected so far, last first.
    void AnalyzeSubqueries(TDBManager& dbm);
    // Appends the hints to errArr (nothing without a manager or when its cache cannot reach
    // the connection's context). Reads row counts and columns through the manager.
    void Check(TAssistManager* am, TExecMsgArr& errArr);

    TDbType dbType() const { return dbType_; }
    const std::vector<std::unique_ptr<TObjectRef>>& Objs() const { return objs_; }
    const std::vector<std::unique_ptr<TColumnRef>>& Checks() const { return checks_; }
    const std::vector<std::unique_ptr<TSubQueryRef>>& SubQueries() const { return subQueries_; }

private:
    struct TReader;
    friend struct TReader;
    void Hint(std::vector<TExecMessage>& errArr, const TEditPos& pos, const std::wstring& text) const;

    TDbType dbType_;
    wchar_t delim_;
    std::vector<std::unique_ptr<TObjectRef>> objs_;
    std::vector<std::unique_ptr<TColumnRef>> checks_;
    std::vector<std::unique_ptr<TSubQueryRef>> subQueries_;
    std::wstring ctxDB_, ctxSch_;
    bool doPlan_ = false, doColumns_ = false;
    size_t objsOfLast_ = 0; // Objs before the statement analysed last
};

// The window thread's side of a check run: the run's analyser when am's options switch the
// analysis on (paFlags bit 0) and am reaches the connection's database and schema, else null;
// and the hints of a run's analyser appended to its messages.
std::unique_ptr<TPerformanceAnalyzer> MakePerfAnalyzer(TAssistManager* am);
void CheckPerfAnalyzer(TPerformanceAnalyzer& analyzer, TAssistManager* am, TExecMsgArr& errArr);

// The hint texts (after "Performance Hint: ").
extern const wchar_t* const kHintFullScan;
extern const wchar_t* const kHintNonIndexed;
extern const wchar_t* const kHintIndexedInExpression;
extern const wchar_t* const kHintLooseJoin;
std::wstring SubqueryHintText(int64_t estRows);

} // namespace qv
