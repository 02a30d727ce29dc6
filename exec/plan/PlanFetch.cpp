// Plan requests per database kind and the T-SQL preparation of definitions.
#include "exec/plan/PlanFetch.h"

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "db/DbUnit.h"
#include "db/TableData.h"
#include "db/sql/ScriptSplit.h"
#include "db/sql/SqlLineTokens.h"
#include "db/sql/dbUtils.h"
#include "foundation/TextRules.h"

namespace qv {

bool PlanWantsTable(const TDBManager& dbm) {
    switch (dbm.dbType) {
        case dbOracle:
        case dbMySql:
        case dbDB2:
        case dbSqlite:
            return true;
        case dbSqlServer:
            return IsSqlServer2000(dbm);
        default:
            return false;
    }
}

TPlanNameQualifier& PlanNameQualifier() {
    static TPlanNameQualifier q;
    return q;
}

TPlanAdoNetExecute& PlanAdoNetExecute() {
    static TPlanAdoNetExecute f = nullptr;
    return f;
}

std::wstring NewPlanStatementId() {
    // Unique enough among the sessions that share one explain table: the clock's nanoseconds
    // and a process counter; at most 18 characters (DB2's QUERYTAG holds 20, Oracle's 30).
    static std::atomic<unsigned> counter{0};
    const auto ns = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    wchar_t buf[32];
    std::swprintf(buf, 32, L"QV%08X%08X", unsigned(ns & 0xFFFFFFFFu), ++counter & 0xFFFFFFFFu);
    return buf;
}

namespace {

// The words a kind's EXPLAIN takes as first word; empty: no check.
std::vector<const wchar_t*> ExplainableWords(TDbType k) {
    switch (k) {
        case dbOracle:
        case dbSybASA:
        case dbNetezza:
            return {L"SELECT", L"INSERT", L"UPDATE", L"DELETE"};
        case dbMySql:
            return {L"SELECT"};
        case dbDB2:
            return {L"SELECT", L"INSERT", L"UPDATE", L"DELETE", L"MERGE"};
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            return {L"SELECT", L"INSERT", L"UPDATE", L"DELETE", L"VALUES", L"EXECUTE", L"DECLARE", L"CREATE"};
        default:
            return {};
    }
}

// canCancel set for a scope, cleared also when the scope is left by an exception.
class TCanCancel {
public:
    explicit TCanCancel(TDBManager& m) : m_(m) { m_.canCancel = true; }
    ~TCanCancel() { m_.canCancel = false; }
    TCanCancel(const TCanCancel&) = delete;
    TCanCancel& operator=(const TCanCancel&) = delete;

private:
    TDBManager& m_;
};

// One plan request: the manager, the caller's table and display, and the scratch table for
// text results.
class TPlanRequest {
public:
    TPlanRequest(TDBManager& dbm, TTableData* td, IPlanMessages* show, int line)
        : dbm_(dbm), td_(td), show_(show), line_(line), scratch_(&dbm) {}

    void Error(const std::wstring& text, int line) {
        if (show_) show_->AddPlanMessage(line, text, 0);
    }

    // A statement whose messages and errors go to the display (no line).
    bool ExecPlanCommand(const std::wstring& stmt) {
        dbm_.lastError.clear();
        const bool ok = dbm_.ExecNonQuery(stmt);
        if (!dbm_.lastError.empty()) Error(dbm_.lastError, -1);
        return ok;
    }

    // A statement of the request's own housekeeping: its failure is an answer, not news.
    bool Quiet(const std::wstring& stmt) {
        const bool ok = dbm_.ExecNonQuery(stmt);
        dbm_.lastError.clear();
        return ok;
    }

    std::wstring ExecPlanQuery(const std::wstring& stmt) {
        dbm_.lastError.clear();
        {
            TCanCancel cancellable(dbm_);
            (void)dbm_.Execute(stmt, true, false);
        }
        return FetchPlanResult();
    }

    std::wstring FetchPlanResult() {
        std::wstring res;
        if (show_) {
            TExecMsgArr msgs;
            dbm_.GetExecMessages(msgs);
            for (const TExecMessage& m : msgs)
                show_->AddPlanMessage(line_ < 0 ? -1 : line_ + m.errLine, m.errMsg, m.errType);
            if (!dbm_.lastError.empty()) Error(dbm_.lastError, line_);
        }
        {
            TNoLog quiet(dbm_);
            if (td_) {
                td_->FetchAll(0);
            } else {
                const int sets = MaxResultSets(dbm_.dbType);
                for (int rs = 0; rs < sets; ++rs) {
                    scratch_.Clear();
                    scratch_.cols.clear();
                    if (!dbm_.DescribeCols(scratch_.cols, 1, rs, nullptr)) break;
                    scratch_.InitTypes();
                    scratch_.fetchCnt = 200;
                    while (scratch_.Fetch() > 0) {}
                    if (scratch_.RowsCnt() == 0) continue;
                    res += dbm_.dbType == dbMySql ? scratch_.GetAsTable(true, true) : scratch_.GetAsString(true);
                }
            }
        }
        dbm_.StmtClose(false);
        return res;
    }

    // Drops what a failed run fetched.
    void EmptyResult(std::wstring& text) {
        text.clear();
        if (td_) td_->Clear();
    }

    TDBManager& dbm_;
    TTableData* td_;
    IPlanMessages* show_;
    int line_;
    TTableData scratch_;
};

// Runs body, then cleanup, also when body leaves by an exception (which goes on).
template <class Body, class Cleanup>
void WithCleanup(Body&& body, Cleanup&& cleanup) {
    try {
        body();
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}

// Oracle: the rows go into PLAN_TABLE under a statement id of our own, inside a savepoint;
// only those rows are deleted and only the savepoint is rolled back, so the user's transaction
// and other sessions' plans stay as they were.
std::wstring OraclePlan(TPlanRequest& r, const std::wstring& sql) {
    TDBManager& dbm = r.dbm_;
    const std::wstring id = QuotedSqlStr(NewPlanStatementId(), dbOracle);
    std::wstring text;
    r.Quiet(L"SAVEPOINT qv_plan");
    WithCleanup(
        [&] {
            if (!dbm.ExecNonQuery(L"DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = " + id)) {
                dbm.lastError.clear();
                r.Error(L"Execution plan table does not exist", -1);
                return;
            }
            if (!r.ExecPlanCommand(L"EXPLAIN PLAN SET STATEMENT_ID = " + id + L" FOR " + sql)) return;
            const std::wstring own = L"START WITH ID = 0 AND STATEMENT_ID = " + id +
                                     L" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = " + id + L" ORDER BY ID";
            (void)dbm.Execute(r.td_ ? L"SELECT LEVEL, PLAN_TABLE.* FROM PLAN_TABLE " + own
                                    : L"SELECT LPAD(' ',2*(LEVEL-1))||OPERATION||' '||OPTIONS||' '|| "
                                      L"DECODE(OBJECT_INSTANCE, NULL, OBJECT_NAME, "
                                      L"TO_CHAR(OBJECT_INSTANCE)||'*'|| OBJECT_NAME) PLAN FROM PLAN_TABLE " +
                                          own,
                              true, false);
            text = r.FetchPlanResult();
        },
        [&] {
            // A session that commits every statement keeps no savepoint: the delete removes
            // our rows there; inside a transaction the rollback to the savepoint does.
            r.Quiet(L"DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = " + id);
            r.Quiet(L"ROLLBACK TO SAVEPOINT qv_plan");
        });
    return text;
}

// DB2: as Oracle, with the explain tables tagged by QUERYTAG and read for that tag only.
std::wstring Db2Plan(TPlanRequest& r, const std::wstring& sql) {
    TDBManager& dbm = r.dbm_;
    const std::wstring tag = QuotedSqlStr(NewPlanStatementId(), dbDB2);
    const std::wstring ownTimes = L"(SELECT EXPLAIN_TIME FROM EXPLAIN_STATEMENT WHERE QUERYTAG = " + tag + L")";
    std::wstring text;
    r.Quiet(L"SAVEPOINT qv_plan ON ROLLBACK RETAIN CURSORS");
    WithCleanup(
        [&] {
            if (!dbm.ExecNonQuery(L"DELETE FROM EXPLAIN_STATEMENT WHERE QUERYTAG = " + tag)) {
                dbm.lastError.clear();
                r.Error(L"Execution plan tables do not exist", -1);
                return;
            }
            if (!r.ExecPlanCommand(L"EXPLAIN PLAN SET QUERYTAG = " + tag + L" FOR " + sql)) return;
            text = r.ExecPlanQuery(
                L"SELECT O.Operator_ID, S2.Target_ID, O.Operator_Type, S.OBJECT_SCHEMA, S.Object_Name, O.Total_Cost, "
                L"O.IO_COST, O.CPU_COST / 1000000 AS CPU_COST, CAST(s.STREAM_COUNT AS INTEGER) AS ROWCOUNT "
                L"FROM EXPLAIN_OPERATOR O "
                L"LEFT OUTER JOIN EXPLAIN_STREAM S2 ON O.Operator_ID=S2.Source_ID AND O.Explain_Time = S2.Explain_Time "
                L"LEFT OUTER JOIN EXPLAIN_STREAM S ON O.Operator_ID = S.Target_ID AND O.Explain_Time = S.Explain_Time "
                L"AND S.Object_Name IS NOT NULL WHERE O.Explain_Time IN " +
                ownTimes + L" ORDER BY O.Explain_Time ASC, Operator_ID ASC");
        },
        [&] {
            // The instance row takes the request's other explain rows with it (cascade).
            r.Quiet(L"DELETE FROM EXPLAIN_INSTANCE WHERE EXPLAIN_TIME IN " + ownTimes);
            r.Quiet(L"ROLLBACK TO SAVEPOINT qv_plan");
            r.Quiet(L"RELEASE SAVEPOINT qv_plan");
        });
    return text;
}

// SQL Server: SHOWPLAN answers the plan instead of running the batch.
std::wstring SqlServerPlan(TPlanRequest& r, const std::wstring& sql) {
    TDBManager& dbm = r.dbm_;
    std::wstring text;
    if (dbm.dcType == dcAdoNet && PlanAdoNetExecute()) {
        // The host's .NET connection has plan forms of its own: 2 the XML plan, 4 its rows.
        bool ok = false;
        {
            TCanCancel cancellable(dbm);
            ok = PlanAdoNetExecute()(dbm, sql, r.td_ ? 4 : 2);
            text = r.FetchPlanResult();
        }
        if (!ok) {
            r.EmptyResult(text);
            dbm.StmtClose(false);
        }
        return text;
    }
    const std::wstring mode = r.td_ ? L"SET SHOWPLAN_ALL" : L"SET SHOWPLAN_XML";
    if (!r.ExecPlanCommand(mode + L" ON")) return text;
    WithCleanup(
        [&] {
            bool ok = false;
            {
                TCanCancel cancellable(dbm);
                dbm.lastError.clear();
                ok = dbm.Execute(sql, true, false);
                text = r.FetchPlanResult();
            }
            if (!ok) r.EmptyResult(text);
            dbm.StmtClose(false);
        },
        [&] { r.ExecPlanCommand(mode + L" OFF"); });
    return text;
}

// Sybase ASE: the estimated plan of a compiled, never executed statement (noexec); noexec is
// switched off before anything else runs, also after an error.
std::wstring AsePlan(TPlanRequest& r, const std::wstring& sql) {
    TDBManager& dbm = r.dbm_;
    std::wstring text;
    if (!r.ExecPlanCommand(L"set plan for show_exec_xml to message on")) return text;
    WithCleanup(
        [&] {
            if (!r.ExecPlanCommand(L"set noexec on")) return;
            // Compiled only. A statement that does not compile may still leave a partial plan,
            // so the plan is asked for either way.
            WithCleanup(
                [&] {
                    dbm.lastError.clear();
                    if (!dbm.Execute(sql, true, false) && !dbm.lastError.empty()) r.Error(dbm.lastError, r.line_);
                    dbm.StmtClose(false);
                },
                [&] { r.ExecPlanCommand(L"set noexec off"); });
            text = r.ExecPlanQuery(L"select showplan_in_xml(-1)");
        },
        [&] { r.ExecPlanCommand(L"set plan for show_exec_xml off"); });
    return text;
}

// PostgreSQL: EXPLAIN never runs the statement, but a failing one inside an open transaction
// would abort it; a savepoint fences the request. Outside a transaction block the SAVEPOINT
// itself fails and there is nothing to fence.
std::wstring PgPlan(TPlanRequest& r, const std::wstring& stmt) {
    const bool fenced = r.Quiet(L"SAVEPOINT qv_plan");
    std::wstring text;
    WithCleanup([&] { text = r.ExecPlanQuery(stmt); },
                [&] {
                    if (!fenced) return;
                    r.Quiet(L"ROLLBACK TO SAVEPOINT qv_plan");
                    r.Quiet(L"RELEASE SAVEPOINT qv_plan");
                });
    return text;
}

// SQLite: EXPLAIN QUERY PLAN prepares the statement and answers its plan rows (id, parent,
// notused, detail) without running it. Only the first statement of the text is prefixed, so
// a text holding more than one is refused rather than have the others run unexplained; the
// statement is sent without its closing ";" and what follows (a note), which the ODBC driver
// would take for a second statement.
std::wstring SqlitePlan(TPlanRequest& r, const std::wstring& sql) {
    const std::vector<TScriptStmt> stmts = SplitSqlScript(sql, dbSqlite, L"");
    if (stmts.size() != 1) {
        if (stmts.size() > 1) r.Error(L"Execution plan can be calculated for one statement at a time", r.line_);
        return {};
    }
    return r.ExecPlanQuery(L"EXPLAIN QUERY PLAN " + sql.substr(stmts[0].begin, stmts[0].end - stmts[0].begin));
}

} // namespace

void GetExecutionPlan(std::wstring& planText, TDBManager& dbm, const std::wstring& sql, TTableData* td,
                      IPlanMessages* show, int line) {
    planText.clear();
    const TDbType kind = dbm.dbType;
    if (kind == dbAccess) return; // no plan form of its own
    const std::vector<const wchar_t*> words = ExplainableWords(kind);
    if (!words.empty()) {
        const std::wstring first = FirstSqlWord(sql);
        // A query with common table expressions ("WITH c AS (...) SELECT ...") is explained as
        // the statement it introduces; the warning names the statement words only.
        bool allowed = EqualAsciiText(first, L"WITH");
        for (const wchar_t* w : words) allowed = allowed || EqualAsciiText(first, w);
        if (!allowed) {
            if (show) {
                std::wstring msg = L"Statement ignored. Execution plan can be calculated only for ";
                for (size_t i = 0; i < words.size(); ++i) msg += (i ? L", " : L"") + std::wstring(words[i]);
                msg += words.size() > 1 ? L" statements" : L" statement";
                show->AddPlanMessage(line, msg, 1);
            }
            return;
        }
    }
    std::wstring stmt = sql;
    if (kind == dbSqlServer || kind == dbSybASE) PrepareTSqlPlanText(stmt, &dbm);

    TDbLock lock(dbm);
    TPlanRequest r(dbm, td, show, line);
    switch (kind) {
        case dbOracle:
            planText = OraclePlan(r, stmt);
            break;
        case dbSqlServer:
            planText = SqlServerPlan(r, stmt);
            break;
        case dbMySql:
        case dbRedshift:
        case dbNetezza:
            planText = r.ExecPlanQuery(L"EXPLAIN " + stmt);
            break;
        case dbDB2:
            planText = Db2Plan(r, stmt);
            break;
        case dbSybASE:
            planText = AsePlan(r, stmt);
            break;
        case dbSybASA:
            planText = r.ExecPlanQuery(L"select graphical_plan (" + QuotedSqlStr(stmt, dbSybASA) + L")");
            break;
        case dbPostgre:
        case dbGreenplum:
            planText = PgPlan(r, L"EXPLAIN VERBOSE " + stmt);
            break;
        case dbTeradata:
            planText = r.ExecPlanQuery(L"EXPLAIN IN XML " + stmt);
            break;
        case dbSqlite:
            planText = SqlitePlan(r, stmt);
            break;
        default:
            break;
    }
}

// ---- T-SQL definitions as explainable batches -------------------------------------------------

namespace {

// The statement words of a body, by what they do to the blanking:
//   keep   a statement SHOWPLAN explains: text from here on stays
//   begin  / end: a block (kept); inside one, "other" words do not blank
//   perm   GRANT, DENY, REVOKE: blanked, and the object word after them is not looked up
//   other  statements that cannot be explained: blanked outside blocks
enum TBodyWord { bwNone, bwSelect, bwKeep, bwBegin, bwEnd, bwPerm, bwOther };

TBodyWord BodyWord(const TToken& t) {
    struct Row {
        const wchar_t* word;
        TBodyWord cls;
    };
    static const Row rows[] = {
        {L"select", bwSelect}, {L"insert", bwKeep},    {L"update", bwKeep},     {L"delete", bwKeep},
        {L"exec", bwKeep},     {L"execute", bwKeep},   {L"call", bwKeep},       {L"declare", bwKeep},
        {L"with", bwKeep},     {L"begin", bwBegin},    {L"end", bwEnd},         {L"grant", bwPerm},
        {L"deny", bwPerm},     {L"revoke", bwPerm},    {L"go", bwOther},        {L"use", bwOther},
        {L"drop", bwOther},    {L"open", bwOther},     {L"alter", bwOther},     {L"close", bwOther},
        {L"fetch", bwOther},   {L"print", bwOther},    {L"create", bwOther},    {L"pragma", bwOther},
        {L"return", bwOther},  {L"truncate", bwOther}, {L"raiserror", bwOther},
    };
    for (const Row& r : rows)
        if (t.IsEqv(r.word)) return r.cls;
    return bwNone;
}

bool IsSym(TTokenType t, const TToken& tok, wchar_t c) { return t == ttSymbol && tok.len == 1 && *tok.p == c; }

// The header of a definition: where its body starts and the DECLARE of its parameters.
// False when the text is no CREATE or ALTER of a procedure, function or view (or the header
// has no end): then the whole text is body and nothing is declared.
struct THeader {
    size_t bodyStart = 0;
    std::wstring prefix;
    std::wstring schema; // the schema part of the name, when given
};

bool ReadHeader(const wchar_t* base, TDbType kind, THeader& h) {
    const wchar_t* p = base;
    TToken tok;
    tok.Init(base, kind);
    tok.delim = L'[';
    auto next = [&] { return GetToken(p, tok, L'[', true, false); };
    TTokenType t = next();
    if (t != ttIdent || !tok.IsEqv(L"create", L"alter")) return false;
    t = next();
    const bool isView = t == ttIdent && tok.IsEqv(L"view");
    if (t != ttIdent || !(isView || tok.IsEqv(L"procedure", L"proc", L"function"))) return false;
    t = next();
    if (t != ttIdent && t != ttDelimIdent) return false;
    const std::wstring first = tok.Text();
    t = next();
    if (IsSym(t, tok, L'.')) {
        h.schema = first;
        t = next();
        if (t != ttIdent && t != ttDelimIdent) return false;
        t = next();
    }
    const bool parens = IsSym(t, tok, L'(');
    if (parens) t = next();
    std::vector<std::wstring> decls;
    bool afterExecute = false;
    auto atEnd = [&] { return parens ? IsSym(t, tok, L')') : t == ttIdent && tok.IsEqv(L"as") && !afterExecute; };
    // A view's parenthesised list names its columns: nothing to declare.
    bool inDecl = false;
    while (t != ttEof && !atEnd()) {
        // A parameter's name begins with "@": WITH RECOMPILE and the like are options.
        const bool param = (t == ttIdent && *tok.p == L'@') || IsSym(t, tok, L'@');
        if (!inDecl && !isView && param) {
            // name, type, and a schema-qualified type's two tokens or a size in parentheses
            const wchar_t* start = tok.p;
            if (t == ttSymbol) t = next(); // "@" read apart from its name
            t = next();
            if (t == ttEof) break;
            const wchar_t* end = tok.pEnd();
            t = next();
            if (IsSym(t, tok, L'.')) {
                t = next();
                end = tok.pEnd();
                t = next();
            } else if (IsSym(t, tok, L'(')) {
                // up to the matching ")": a precision and scale "(10,2)" as well as a size
                int depth = 0;
                do {
                    if (IsSym(t, tok, L'(')) ++depth;
                    if (IsSym(t, tok, L')')) --depth;
                    end = tok.pEnd();
                    t = next();
                } while (t != ttEof && depth > 0);
            }
            decls.emplace_back(start, size_t(end - start));
            inDecl = true;
            continue;
        }
        // default values, OUTPUT, WITH options: skipped up to the next ","
        if (IsSym(t, tok, L',')) inDecl = false;
        afterExecute = t == ttIdent && tok.IsEqv(L"execute");
        t = next();
    }
    if (t == ttEof) return false;
    h.bodyStart = size_t(tok.pEnd() - base);
    if (!decls.empty()) {
        h.prefix = L"DECLARE ";
        for (size_t i = 0; i < decls.size(); ++i) h.prefix += (i ? L"," : L"") + decls[i];
        h.prefix += L";";
    }
    // The body keeps its line numbers, with or without declarations: the header's line breaks
    // less those the declarations carry along (a parameter list over several lines).
    size_t breaks = 0;
    for (size_t i = 0; i < h.bodyStart; ++i)
        if (base[i] == L'\n') ++breaks;
    const size_t carried = size_t(std::count(h.prefix.begin(), h.prefix.end(), L'\n'));
    h.prefix.append(breaks > carried ? breaks - carried : 0, L'\n');
    return true;
}

void BlankBody(wchar_t* body, TDbType kind) {
    const wchar_t* p = body;
    TToken tok;
    tok.Init(body, kind);
    tok.delim = L'[';
    bool blank = true, skipIdent = false, prevOpen = false;
    int block = 0;    // BEGIN ... END depth
    int selDepth = 0; // parentheses of a top-level "(SELECT ...)" being followed; 0 none
    for (TTokenType t; (t = GetToken(p, tok, L'[', false, false)) != ttEof;) {
        if (t == ttComment) {
            tok.Erase();
            continue;
        }
        if (t == ttSymbol && selDepth > 0 && block <= 0) {
            if (IsSym(t, tok, L'(')) {
                ++selDepth;
            } else if (IsSym(t, tok, L')')) {
                if (selDepth == 1) blank = true;
                --selDepth;
            }
        } else if (t == ttIdent) {
            if (skipIdent) {
                skipIdent = false;
            } else {
                switch (BodyWord(tok)) {
                    case bwSelect:
                        if (blank && prevOpen && selDepth == 0) selDepth = 1;
                        blank = false;
                        break;
                    case bwKeep:
                        blank = false;
                        break;
                    case bwBegin:
                        blank = false;
                        ++block;
                        break;
                    case bwEnd:
                        --block;
                        break;
                    case bwPerm:
                        blank = true;
                        skipIdent = true;
                        break;
                    case bwOther:
                        if (block <= 0) blank = true;
                        break;
                    case bwNone:
                        break;
                }
            }
        }
        // Read the symbol before blanking it: Erase writes over the text the token points to.
        const bool semicolon = IsSym(t, tok, L';'), open = IsSym(t, tok, L'(');
        if (blank) tok.Erase();
        if (semicolon && block <= 0) blank = true;
        prevOpen = open;
    }
}

void PrepareTSql(std::wstring& sql, TDBManager* dbm, TDbType kind) {
    THeader h;
    const bool header = ReadHeader(sql.c_str(), kind, h);
    if (header && dbm && !h.schema.empty() && !EqualIdentText(h.schema, L"dbo") && PlanNameQualifier()) {
        std::wstring qualified = sql;
        if (PlanNameQualifier()(qualified, h.schema, L'[', *dbm) > 0) {
            PrepareTSql(qualified, nullptr, kind); // no second qualification
            sql = std::move(qualified);
            return;
        }
    }
    std::wstring body = header ? sql.substr(h.bodyStart) : sql;
    BlankBody(body.data(), kind);
    sql = h.prefix + body;
}

} // namespace

bool PrepareTSqlPlanText(std::wstring& sql, TDBManager* dbm) {
    PrepareTSql(sql, dbm, dbm ? dbm->dbType : dbSqlServer);
    return true;
}

} // namespace qv
