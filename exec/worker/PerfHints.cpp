// The performance analyser: a token reader that records tables, columns and IN subqueries per
// query level, the plan checks, and the catalogue checks that make the hints.
#include "exec/worker/PerfHints.h"

#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbUnit.h"
#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "exec/plan/PlanFetch.h"
#include "exec/plan/PlanNode.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/AssistPref.h"

#include <algorithm>
#include <cmath>

namespace qv {

const wchar_t* const kHintFullScan = L"Full table scan";
const wchar_t* const kHintNonIndexed =
    L"Use of non-indexed column. Consider adding an index or using a different column.";
const wchar_t* const kHintIndexedInExpression =
    L"Use of an indexed column in expression. This may prevent database optimizer from using the index. Consider "
    L"rewriting this condition.";
const wchar_t* const kHintLooseJoin =
    L"Large tables are joined loosely. This may cause lots of I/O and other negative performance impact.";

std::wstring SubqueryHintText(int64_t estRows) {
    return L"The database engine estimates the subquery is going to return over " + CountNoun(estRows, L"record") +
           L", making the IN operation inefficient and theoretically leading to lots of nested loop. Consider "
           L"rewriting this query using joins.";
}

namespace {

// The analyser's own word classes; any word not in the table is a name.
enum TPaKw : uint8_t {
    pkName,
    pkSelect,
    pkUpdate,
    pkDelete, // level starters
    pkFrom,
    pkWhere,
    pkOrder,
    pkJoin,
    pkOn,
    pkUsing, // clause words ("apply" is JOIN)
    pkHaving,
    pkSet,
    pkAs,
    pkAnd,
    pkOr,
    pkIn,
    pkIs,
    pkNot,     // comparison words (LIKE, BETWEEN as IN)
    pkEndName, // other words that end a pending name
    pkUse,
    pkGrant,
    pkRevoke,
    pkStmtEnd // statement enders
};

// One row of the word table. Mapping a word to pkStmtEnd makes the reader resolve and drop all
// open query levels when it meets that word, so a new row can change what is collected after it.
struct TPaWord {
    const wchar_t* word;
    TPaKw kw;
};
// clang-format off
const TPaWord kPaWords[] = {
    {L"select", pkSelect}, {L"update", pkUpdate}, {L"delete", pkDelete},
    {L"from", pkFrom}, {L"where", pkWhere}, {L"order", pkOrder}, {L"join", pkJoin}, {L"apply", pkJoin},
    {L"on", pkOn}, {L"using", pkUsing}, {L"having", pkHaving}, {L"set", pkSet}, {L"as", pkAs},
    {L"and", pkAnd}, {L"or", pkOr}, {L"in", pkIn}, {L"like", pkIn}, {L"between", pkIn}, {L"is", pkIs},
    {L"not", pkNot},
    {L"by", pkEndName}, {L"all", pkEndName}, {L"any", pkEndName}, {L"asc", pkEndName}, {L"end", pkEndName},
    {L"top", pkEndName}, {L"case", pkEndName}, {L"desc", pkEndName}, {L"else", pkEndName}, {L"full", pkEndName},
    {L"left", pkEndName}, {L"null", pkEndName}, {L"only", pkEndName}, {L"some", pkEndName}, {L"then", pkEndName},
    {L"with", pkEndName}, {L"when", pkEndName}, {L"cross", pkEndName}, {L"inner", pkEndName},
    {L"outer", pkEndName}, {L"right", pkEndName}, {L"exists", pkEndName},
    {L"use", pkUse}, {L"grant", pkGrant}, {L"revoke", pkRevoke},
    {L"go", pkStmtEnd}, {L"to", pkStmtEnd}, {L"if", pkStmtEnd}, {L"call", pkStmtEnd}, {L"exec", pkStmtEnd},
    {L"elsif", pkStmtEnd}, {L"minus", pkStmtEnd}, {L"print", pkStmtEnd}, {L"union", pkStmtEnd},
    {L"while", pkStmtEnd}, {L"elseif", pkStmtEnd}, {L"except", pkStmtEnd}, {L"pragma", pkStmtEnd},
    {L"return", pkStmtEnd}, {L"current", pkStmtEnd}, {L"execute", pkStmtEnd}, {L"intersect", pkStmtEnd},
    {L"raiserror", pkStmtEnd}, {L"deny", pkStmtEnd}, {L"drop", pkStmtEnd}, {L"into", pkStmtEnd},
    {L"open", pkStmtEnd}, {L"role", pkStmtEnd}, {L"type", pkStmtEnd}, {L"user", pkStmtEnd}, {L"view", pkStmtEnd},
    {L"alter", pkStmtEnd}, {L"begin", pkStmtEnd}, {L"close", pkStmtEnd}, {L"fetch", pkStmtEnd},
    {L"group", pkStmtEnd}, {L"login", pkStmtEnd}, {L"merge", pkStmtEnd}, {L"table", pkStmtEnd},
    {L"create", pkStmtEnd}, {L"insert", pkStmtEnd}, {L"schema", pkStmtEnd}, {L"declare", pkStmtEnd},
    {L"package", pkStmtEnd}, {L"synonym", pkStmtEnd}, {L"database", pkStmtEnd}, {L"function", pkStmtEnd},
    {L"sequence", pkStmtEnd}, {L"truncate", pkStmtEnd}, {L"procedure", pkStmtEnd},
};
// clang-format on

TPaKw FindPaKeyword(std::wstring_view w) {
    for (const TPaWord& k : kPaWords)
        if (EqualIdentText(w, k.word)) return k.kw;
    return pkName;
}

// Gives 0 for a missing column or one without raw data. That equals none of the letters Check
// compares with, so such a column counts as neither key nor indexed.
char KeyLetter(const TCacheObject* col) { return col && col->raw ? char(AsciiUpper(wchar_t(col->raw->col_key))) : 0; }
char IndexLetter(const TCacheObject* col) {
    return col && col->raw ? char(AsciiUpper(wchar_t(col->raw->col_index))) : 0;
}

// llround takes halves away from zero: 2.5 becomes 3, and 0.4 becomes 0.
int64_t Rounded(double v) { return int64_t(std::llround(v)); }

} // namespace

// ---- references -----------------------------------------------------------------------------

bool TObjectRef::EqualTo(const TObjectRef& o) const {
    // All four parts count, so the same table name under another schema or database is a different
    // reference.
    for (size_t i = 0; i < 4; ++i)
        if (!EqualIdentText(Names[i], o.Names[i])) return false;
    return true;
}

// Compares catalogue columns, not spellings, so pCol must be set before the call. A column used
// twice in a query enters once, and the primary-key count at the end of Check relies on that.
void TObjectRef::AddColumn(TColumnRef* col) {
    for (TColumnRef* c : cols)
        if (c->pCol == col->pCol) return;
    cols.push_back(col);
}

// Names runs from the outside in: 1 is the database, 2 the schema, 3 the object. A database part
// of "nodb" is left out of the result.
std::wstring TObjectRef::FullName(TDbType dbType) const {
    std::wstring s = DelimName(Names[2], dbType) + L"." + DelimName(Names[3], dbType);
    if (!EqualIdentText(Names[1], L"nodb")) s = DelimName(Names[1], dbType) + L"." + s;
    return s;
}

// paFlags is a bit set: 4 turns on the plan requests and 2 the column and join checks. Bit 1, the
// switch for the whole analysis, is tested in MakePerfAnalyzer.
TPerformanceAnalyzer::TPerformanceAnalyzer(const TAssistPref& pref, std::wstring ctxDb, std::wstring ctxSch)
    : dbType_(pref.dbType),
      delim_(GetDelimChar(pref.dbType)),
      ctxDB_(std::move(ctxDb)),
      ctxSch_(std::move(ctxSch)),
      doPlan_((pref.paFlags & 4) != 0),
      doColumns_((pref.paFlags & 2) != 0) {}

TPerformanceAnalyzer::~TPerformanceAnalyzer() = default;

// ---- the token reader -----------------------------------------------------------------------

struct TPerformanceAnalyzer::TReader {
    // How a name ended. fnEnd closes the whole predicate, fnComparison one side of it, fnAlias
    // says the current token is a further name, and fnOther stores the name but leaves the
    // predicate open.
    enum TFinish { fnEnd, fnComparison, fnAlias, fnOther };
    // A table as one query level mentions it. The TObjectRef belongs to the analyser's objs_ and
    // may be shared by several mentions, so the alias is kept here per mention.
    struct TLvlObj {
        TObjectRef* obj;
        std::wstring alias;
    };
    // A column as written, resolved to tables only in FinishStatement. The low byte of cType is
    // the clause (2 USING, 3 WHERE or ON, 4 ORDER BY, 0 anything else); kColAlone and kColNegated
    // are added as flags.
    struct TLvlCol {
        std::vector<std::wstring> parts;
        size_t from = 0, to = 0; // the name's first character and the end of its last part
        uint16_t cType = 0;
    };
    // One SELECT, UPDATE or DELETE. brPos is the bracket depth at its first word. lastExpName is
    // the index in columns of the latest column on the current side of a comparison, -1 for none,
    // and lastNameCnt is where the current predicate's columns begin. pStart is set only for a
    // subquery after IN.
    struct TLevel {
        int brPos = 0;
        TPaKw stmtKw = pkSelect, lastKw = pkSelect;
        TLevel* parent = nullptr;
        int lastExpName = -1;
        size_t lastNameCnt = 0;
        const wchar_t* pStart = nullptr;
        const wchar_t* pEnd = nullptr;
        std::vector<TLvlObj> objects;
        std::vector<TLvlCol> columns;
        std::vector<std::pair<size_t, size_t>> replNull; // T-SQL variables: offset and length
    };

    TPerformanceAnalyzer& a;
    const std::wstring& text;
    int line0, col0;
    // Closed levels stay here until the statement ends, because their columns are resolved only
    // then. Holding them by unique_ptr keeps cur and the parent pointers valid while the vector
    // grows.
    std::vector<std::unique_ptr<TLevel>> levels;
    TLevel* cur = nullptr;
    int depth = 0;
    int nameState =
        0; // 0 idle, 1 a name may start, 2 pending, 3 an alias follows, 4 a dotted part follows, 5 skip to ","
    std::vector<TToken> parts;
    bool expression = false, negation = false;
    TToken tok;
    TTokenType tokType = ttEof;
    TPaKw tokKw = pkName;
    // The two tokens before this one: their word class and first character.
    TPaKw prevKw = pkName, prev2Kw = pkName;
    wchar_t prevCh = 0;

    TReader(TPerformanceAnalyzer& an, const std::wstring& t, int line, int col)
        : a(an), text(t), line0(line), col0(col) {}

    size_t Off(const wchar_t* p) const { return size_t(p - text.c_str()); }
    // Editor line and column of an offset in the statement.
    void PosOf(size_t off, int& line, int& col) const {
        int n = 0;
        size_t lastLf = std::wstring::npos;
        for (size_t i = 0; i < off && i < text.size(); ++i)
            if (text[i] == L'\n') {
                ++n;
                lastLf = i;
            }
        line = line0 + n;
        col = lastLf == std::wstring::npos ? col0 + int(off) : int(off - lastLf - 1);
    }
    TEditPos Range(size_t from, size_t to) const {
        TEditPos p;
        PosOf(from, p.sLine, p.sPos);
        // The range is laid on the starting line, with its end found from the length alone.
        p.eLine = p.sLine;
        p.ePos = p.sPos + int(to - from);
        return p;
    }

    void Run() {
        // The tokens point into text's own buffer; Off depends on this when it turns a token
        // pointer into an offset.
        tok.Init(text.c_str(), a.dbType_);
        tok.delim = a.delim_;
        for (;;) {
            tokType = tok.Next();
            if (tok.len == 0 || tokType == ttEof) break;
            Step();
            // Moved on only after Step, so that Step sees the words before the current one. At the
            // SELECT of "IN (SELECT", prev2Kw is pkIn, prevKw is pkName for the bracket and prevCh
            // is "(".
            prev2Kw = prevKw;
            prevKw = tokType == ttIdent ? tokKw : pkName;
            prevCh = tok.p[0];
        }
        // Closes a last statement that has no semicolon or other ender.
        FinishStatement();
    }

    bool IsName() const { return tokType == ttDelimIdent || (tokType == ttIdent && tokKw == pkName); }

    void Step() {
        // Only plain identifiers are looked up, so a delimited one spelled like a keyword remains
        // a name.
        tokKw = tokType == ttIdent ? FindPaKeyword(std::wstring_view(tok.p, tok.len)) : pkName;
        // A name right after USE names the database (T-SQL) or the schema (MySQL) from then on.
        if (IsName() && prevKw == pkUse) {
            if (a.dbType_ == dbSqlServer || a.dbType_ == dbSybASE)
                a.ctxDB_ = tok.Text();
            else if (a.dbType_ == dbMySql)
                a.ctxSch_ = tok.Text();
        }
        if (tokType == ttSymbol) {
            if (!Symbol()) return;
        } else if (tokType == ttIdent && tokKw != pkName) {
            if (!Keyword()) return;
        }
        // State 0 passes names over: a select list up to its FROM, for example, is normally not
        // collected.
        if (nameState == 0) return;
        if (!IsName()) {
            const bool dot = tokType == ttSymbol && tok.p[0] == L'.';
            // A token that is neither a name nor a dot ends the pending name. State 5 is left out
            // so that the rest of a table or ORDER BY item is skipped up to the comma.
            if (nameState >= 1 && nameState <= 4 && !dot) FinishName(fnOther);
            // A literal on the same side as a column makes that side an expression. In "a = 1" the
            // flag is harmless, because the "=" has already judged a.
            if (tokType == ttNumber || tokType == ttString) expression = true;
            return;
        }
        switch (nameState) {
            case 1:
                parts.assign(1, tok);
                nameState = 2;
                break;
            case 2:
            case 3:
                // A second name after a complete one is an alias in FROM or JOIN; FinishName
                // decides by the clause.
                FinishName(fnAlias);
                break;
            case 4:
                parts.push_back(tok);
                // TableRef has room for four parts, so the fourth one ends the name.
                if (parts.size() < 4)
                    nameState = 2;
                else
                    FinishName(fnEnd);
                break;
            default:
                break; // 5: passed over
        }
    }

    // Symbols; false when the token ends here.
    bool Symbol() {
        const wchar_t c = tok.p[0];
        switch (c) {
            case L'!':
            case L'<':
            case L'=':
            case L'>': {
                // Comes before the negation test so that the column on the left is judged as one
                // side of the comparison; the flag itself is applied later, at the fnEnd of the
                // predicate.
                FinishName(fnComparison);
                // A NOT earlier in the predicate keeps it negated: "not tag = 'x'" is a negation too.
                const std::wstring_view s(tok.p, tok.len);
                // Accepts the operator both as one token of two characters and as a single
                // character followed by its partner. Looking at tok.p[1] stays within the text,
                // which ends with a null character.
                const bool unequal =
                    s == L"<>" || s == L"!=" ||
                    (tok.len == 1 && (c == L'<' || c == L'!') && tok.p[1] == (c == L'<' ? L'>' : L'='));
                negation = negation || unequal;
                break;
            }
            case L'(':
                ++depth;
                break;
            case L')':
                --depth;
                // A level closes when the depth falls below the one it started at. In "x IN
                // (SELECT id FROM t)" the SELECT is at depth 1, and the bracket that brings the
                // depth to 0 ends it; brackets opened inside the subquery only bring the depth
                // back to 1.
                if (cur && depth < cur->brPos) {
                    FinishName(fnEnd);
                    // The subquery's text stops before its closing bracket.
                    if (cur->pStart) cur->pEnd = tok.p;
                    cur = cur->parent;
                }
                break;
            case L'*':
            case L'+':
            case L'-':
            case L'/':
            case L'|':
                expression = true;
                break;
            case L',':
                // The comma ends the skipping after a table's alias or an ORDER BY item, so the
                // next name is read again.
                if (nameState == 5)
                    nameState = 1;
                else if (cur && (cur->lastKw == pkOn || cur->lastKw == pkUsing)) {
                    FinishName(fnEnd);
                    cur->lastKw = pkFrom; // the FROM list goes on after a join condition
                }
                break;
            case L'.':
                // A dot counts only after a pending name; the next name is then added to parts
                // instead of starting a new one.
                if (nameState == 2) nameState = 4;
                break;
            case L';':
                FinishStatement();
                break;
            default:
                break;
        }
        return true;
    }

    // Keywords; false when the token ends here.
    bool Keyword() {
        switch (tokKw) {
            case pkIn:
            case pkIs:
            case pkNot:
            case pkEndName:
                // The state test keeps these words from waking state 0: FinishName would set it to
                // 1, and a CASE in a select list would start the collecting of names there.
                if (nameState >= 1 && nameState <= 4) FinishName(tokKw == pkEndName ? fnEnd : fnComparison);
                if (tokKw == pkNot) negation = true;
                break;
            case pkSelect:
            case pkUpdate:
            case pkDelete: {
                // The word after GRANT or REVOKE names a permission and opens no query level.
                if (prevKw == pkGrant || prevKw == pkRevoke) break;
                FinishName(fnEnd);
                // A SELECT right after "(" is nested and keeps the outer levels; any other starter
                // first resolves and drops what is open. The pending name is finished before that,
                // while cur is still the level it belongs to.
                if (tokKw != pkSelect || prevCh != L'(') FinishStatement();
                auto lv = std::make_unique<TLevel>();
                lv->brPos = depth;
                lv->stmtKw = lv->lastKw = tokKw;
                lv->parent = cur;
                cur = lv.get();
                levels.push_back(std::move(lv));
                // More than one level here means that an outer query is open. Only subqueries
                // after a pkIn word get a start, and without one FinishStatement makes no
                // TSubQueryRef.
                if (levels.size() > 1 && prev2Kw == pkIn && tokKw == pkSelect) cur->pStart = tok.p;
                if (tokKw == pkSelect) nameState = 0;
                break;
            }
            case pkUsing:
                if (!cur || cur->lastKw != pkJoin) {
                    // Outside a JOIN, USING is one of the words that end a name.
                    if (nameState >= 1 && nameState <= 4) FinishName(fnEnd);
                    break;
                }
                [[fallthrough]];
            case pkFrom:
            case pkWhere:
            case pkOrder:
            case pkJoin:
            case pkOn:
                if (cur) {
                    // Called twice around the change of lastKw. The first call files the pending
                    // name under the old clause, which leaves state 5 after a table. The second
                    // finds no parts and sets state 1, so the new clause's first name is read. In
                    // "FROM t WHERE c = 1", t is entered as a table, and without the second call c
                    // would be skipped.
                    FinishName(fnEnd);
                    if (!(tokKw == pkFrom && cur->lastKw == pkDelete)) cur->lastKw = tokKw;
                    FinishName(fnEnd);
                }
                break;
            case pkHaving:
            case pkSet:
                FinishName(fnEnd);
                // Names after HAVING or SET are passed over until a later FinishName sets state 1
                // again, as the one at WHERE does.
                nameState = 0;
                break;
            case pkAs:
                if (nameState == 2 || nameState == 3) {
                    nameState = 3;
                    // Ends the token here, since Step would otherwise take AS for a non-name and
                    // finish the table before its alias arrives.
                    return false;
                }
                break;
            case pkAnd:
            case pkOr:
                // AND and OR close a predicate, so a negation reaches only the columns on its own
                // side of them.
                FinishName(fnEnd);
                break;
            case pkUse:
            case pkGrant:
            case pkRevoke:
            case pkStmtEnd:
                FinishStatement();
                break;
            default:
                break;
        }
        return true;
    }

    TObjectRef* TableRef(size_t from, size_t to) {
        auto ref = std::make_unique<TObjectRef>();
        const size_t n = parts.size();
        // Parts are aligned to the right: for "dbo.t", n is 2, so dbo goes to Names[2] and t to
        // Names[3]. The missing database and schema come from the current context, which a USE may
        // have changed. parts must hold one to four tokens.
        for (size_t i = 0; i < n; ++i) ref->Names[4 - n + i] = parts[i].Text();
        if (n == 1) {
            ref->Names[2] = a.ctxSch_;
            ref->Names[1] = a.ctxDB_;
        } else if (n == 2) {
            ref->Names[1] = a.ctxDB_;
        }
        // A table met again shares its first entry, and with it the position where its hints are
        // shown.
        for (auto& o : a.objs_)
            if (o->EqualTo(*ref)) return o.get();
        ref->hltPosObj = Range(from, to);
        a.objs_.push_back(std::move(ref));
        return a.objs_.back().get();
    }

    // Files the pending name as a table or a column by the clause in lastKw, sets the next state,
    // then closes the comparison side or the predicate as kind asks. It also runs with no name
    // pending, just to close and to reset the state.
    void FinishName(TFinish kind) {
        if (!cur) {
            parts.clear();
            return;
        }
        // A variable inside an IN subquery is noted by its place, because the subquery is later
        // planned on its own, without the variable's declaration.
        if (a.dbType_ == dbSqlServer && cur->pStart && parts.size() == 1 && parts[0].len > 0 && parts[0].p[0] == L'@')
            cur->replNull.emplace_back(Off(parts[0].p), parts[0].len);
        if (nameState >= 2 && !parts.empty()) {
            const size_t from = Off(parts.front().p), to = Off(parts.back().pEnd());
            if (cur->lastKw == pkFrom || cur->lastKw == pkJoin) {
                TObjectRef* ref = TableRef(from, to);
                const std::wstring alias = kind == fnAlias ? tok.Text() : std::wstring();
                // The entry keeps the alias and join mark of the latest mention; AnalyzePlan
                // compares the alias with the plan's table names.
                ref->lastAlias = alias;
                ref->isJoined = cur->lastKw == pkJoin;
                cur->objects.push_back({ref, alias});
            } else {
                TLvlCol c;
                for (const TToken& t : parts) c.parts.push_back(t.Text());
                c.from = from;
                c.to = to;
                // This is also how a function call is recognised. In "upper(name) = 'X'", upper is
                // first stored like a column, so name is the second one on that side and the side
                // becomes an expression.
                if (cur->lastExpName != -1) expression = true; // a second column in the predicate
                if (cur->lastKw == pkWhere || cur->lastKw == pkOn) {
                    c.cType = 3;
                    cur->lastExpName = int(cur->columns.size());
                } else if (cur->lastKw == pkOrder) {
                    c.cType = 4;
                } else if (cur->lastKw == pkUsing) {
                    c.cType = 2;
                }
                cur->columns.push_back(std::move(c));
            }
            const bool skip = cur->lastKw == pkFrom || cur->lastKw == pkOrder || cur->lastKw == pkJoin;
            // State 5 skips the rest of a FROM, JOIN or ORDER BY item. When the comma itself ended
            // the name, as after a in "FROM a, b", the next item has already begun and state 5
            // would lose b.
            nameState = skip && !(tokType == ttSymbol && tok.p[0] == L',') ? 5 : 1;
        } else {
            nameState = 1;
        }
        if (kind == fnEnd || kind == fnComparison) {
            // Judged before the two resets below. "a = 1" marks a as alone at the "=", while in "a
            // + 1 = 2" the plus has set expression and a stays unmarked.
            if (!expression && cur->lastExpName != -1 && (cur->columns[size_t(cur->lastExpName)].cType & 0xFF) == 3)
                cur->columns[size_t(cur->lastExpName)].cType |= kColAlone;
            expression = false;
            cur->lastExpName = -1;
        }
        if (kind == fnEnd) {
            // Marks the columns since the last closed predicate. In "NOT a = 1 AND b = 2" the AND
            // marks a, then clears the flag, so b is not negated.
            if (negation)
                for (size_t i = cur->lastNameCnt; i < cur->columns.size(); ++i) cur->columns[i].cType |= kColNegated;
            cur->lastNameCnt = cur->columns.size();
            negation = false;
        }
        // Outside FROM, JOIN and ORDER BY there is no alias, so the second of two adjacent names
        // becomes the next pending name.
        if (kind == fnAlias && nameState == 1) {
            parts.assign(1, tok);
            nameState = 2;
        } else {
            parts.clear();
        }
    }

    // Resolves columns to tables only now, since a level's columns can be read before all of its
    // tables are known and a subquery may refer to the outer query. Columns that match no table
    // are dropped. Afterwards the reader is ready for the next statement.
    void FinishStatement() {
        FinishName(fnEnd);
        for (auto& lv : levels) {
            for (const TLvlCol& c : lv->columns) {
                auto col = std::make_unique<TColumnRef>();
                col->ColumnName = c.parts.back();
                col->CheckType = c.cType;
                const size_t n = c.parts.size();
                bool qualifiedMatched = false;
                // Searches from the column's own level outwards. A qualified name stops at the
                // first match, so an inner alias hides the same one outside; an unqualified name
                // gathers candidates from all enclosing levels, and Check picks among them.
                for (TLevel* l = lv.get(); l && !qualifiedMatched; l = l->parent) {
                    for (TLvlObj& o : l->objects) {
                        bool match;
                        if (!o.alias.empty()) {
                            // A table with an alias answers only to alias.column.
                            match = n == 2 && EqualIdentText(c.parts[0], o.alias);
                        } else if (n == 1) {
                            match = true;
                        } else {
                            match = true;
                            // Compares the qualifiers from right to left: for "dbo.t.id", t is
                            // held against Names[3], then dbo against Names[2].
                            for (size_t k = 0; k + 1 < n && match; ++k)
                                match = EqualIdentText(c.parts[n - 2 - k], o.obj->Names[3 - k]);
                        }
                        if (!match) continue;
                        col->Objects.push_back(o.obj);
                        // Check looks up only tables with this mark or with a full scan in the
                        // plan.
                        o.obj->isUsed = true;
                        if (n > 1) {
                            qualifiedMatched = true;
                            break;
                        }
                    }
                }
                if (col->Objects.empty()) continue;
                col->hltPos = Range(c.from, c.to);
                a.checks_.push_back(std::move(col));
            }
            if (lv->pStart && lv->pEnd) {
                auto sq = std::make_unique<TSubQueryRef>();
                const size_t from = Off(lv->pStart);
                sq->stmt = text.substr(from, Off(lv->pEnd) - from);
                // Goes from the last variable to the first, because NULL may differ in length from
                // the name it replaces and would shift the offsets behind it. Replacing a
                // nine-character "@customer" shortens the text by five.
                for (auto it = lv->replNull.rbegin(); it != lv->replNull.rend(); ++it)
                    if (it->first >= from && it->first + it->second <= Off(lv->pEnd))
                        sq->stmt.replace(it->first - from, it->second, L"NULL");
                // Six characters, the length of the word SELECT, are highlighted instead of the
                // whole subquery.
                sq->pos = Range(from, from + 6);
                a.subQueries_.push_back(std::move(sq));
            }
        }
        levels.clear();
        // cur points into levels, so it has to be cleared along with them.
        cur = nullptr;
    }
};

void TPerformanceAnalyzer::Analyze(const std::wstring& stmt, int line, int col) {
    // Taken before reading: entries from this index on are tables that this statement mentions
    // first. objs_, checks_ and subQueries_ go on growing from one call to the next until Check
    // uses them.
    objsOfLast_ = objs_.size();
    TReader r(*this, stmt, line, col);
    r.Run();
}

// ---- plans ----------------------------------------------------------------------------------

namespace {

// The plan of sql loaded under root; false when the server gave none.
bool LoadPlan(TDBManager& dbm, const std::wstring& sql, TepNode& root) {
    std::wstring txt;
    std::unique_ptr<TTableData> td;
    if (PlanWantsTable(dbm)) td = std::make_unique<TTableData>(&dbm);
    GetExecutionPlan(txt, dbm, sql, td.get(), nullptr, -1);
    // A plan can arrive as text, as rows or as both; only when both are empty is there nothing to
    // load.
    if (txt.empty() && (!td || td->RowsCnt() == 0)) return false;
    root.Load(dbm.dbType, txt, td.get());
    return true;
}

template <class F>
void EachNode(TepNode& n, F&& f) {
    f(n);
    for (auto& c : n.items)
        if (c) EachNode(*c, f);
}

// A plan request is a piece of the analysis: whatever goes wrong ends only that piece.
template <class F>
void PlanGuarded(const wchar_t* where, F&& body) {
    try {
        body();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        ReportCaught(where);
    }
}

} // namespace

void TPerformanceAnalyzer::AnalyzePlan(TDBManager& dbm, const std::wstring& stmt) {
    if (!doPlan_ || dbType_ == dbAccess) return;
    bool loaded = false;
    static const int tableScanImage = FindOperatorImage(L"Table Scan");
    PlanGuarded(L"TPerformanceAnalyzer.AnalyzePlan", [&] {
        TepNode root;
        if (!LoadPlan(dbm, stmt, root)) return;
        loaded = true;
        // Holds each plan node against all collected tables. One node with the table scan image is
        // enough to mark a table, and estRows keeps the largest estimate of its nodes.
        EachNode(root, [&](TepNode& node) {
            for (auto& o : objs_) {
                bool match;
                // MySQL and SQLite name a table of the plan by its name or its alias alone.
                if (dbType_ == dbMySql || dbType_ == dbSqlite)
                    match = SameLastNamePart(o->Names[3], node.obj[3]) ||
                            (!o->lastAlias.empty() && SameLastNamePart(o->lastAlias, node.obj[3]));
                else
                    match = SameLastNamePart(o->Names[3], node.obj[3]) && SameLastNamePart(o->Names[2], node.obj[2]) &&
                            (dbType_ != dbSqlServer || SameLastNamePart(o->Names[1], node.obj[1]));
                if (!match) continue;
                if (node.imageIndex == tableScanImage) o->isFullScan = true;
                if (Rounded(node.EstimateRows) > o->estRows) o->estRows = Rounded(node.EstimateRows);
            }
        });
    });
    // Subqueries are planned only when the server gave a plan for the whole statement.
    if (loaded) AnalyzeSubqueries(dbm);
}

void TPerformanceAnalyzer::AnalyzeSubqueries(TDBManager& dbm) {
    for (auto it = subQueries_.rbegin(); it != subQueries_.rend(); ++it) {
        TSubQueryRef& sq = **it;
        // Guarded one by one, so a subquery the server rejects does not keep the others from their
        // estimates.
        PlanGuarded(L"TPerformanceAnalyzer.AnalyzeSubqueries", [&] {
            TepNode root;
            if (!LoadPlan(dbm, sq.stmt, root)) return;
            TepNode* first = root.GetNodes(0);
            // A statement node without an estimate of its own (MySQL's plan rows) stands for
            // its first operator.
            while (first && first->kind == nkStatement && first->EstimateRows == 0 && first->Count() > 0)
                first = first->GetNodes(0);
            // Without any plan node estRows keeps its earlier value.
            if (first) sq.estRows = Rounded(first->EstimateRows);
        });
    }
}

// ---- the catalogue checks -------------------------------------------------------------------

void TPerformanceAnalyzer::Hint(std::vector<TExecMessage>& errArr, const TEditPos& pos,
                                const std::wstring& text) const {
    // An empty text adds no message.
    if (text.empty()) return;
    TExecMessage m;
    m.errMsg = L"Performance Hint: " + text;
    m.errLine = pos.sLine;
    m.errPos = pos.sPos;
    m.errType = 5;
    m.errLen = pos.ePos - pos.sPos;
    errArr.push_back(std::move(m));
}

// Turns what the reader and the plans collected into hints, so it has to run after them. The table
// pass comes first, because the later ones need its pObj, colArr and RecCnt.
void TPerformanceAnalyzer::Check(TAssistManager* am, TExecMsgArr& errArr) {
    if (!am || !am->pref || !am->cache) return;
    TAssistData ctx;
    if (!am->InitAssistData(ctx)) return;
    // A value of 0 works in two ways: for T and TJ it lets every table count as large, while for
    // TIN it turns the subquery hints off.
    const int64_t T = am->pref->paThreshold, TIN = am->pref->paThresholdIN, TJ = am->pref->paThresholdJoin;
    TAssistCache& cache = *am->cache;
    // Strictly more than the threshold: at 1000, a table of 1000 rows is not large and one of 1001
    // is.
    auto large = [](int64_t threshold, int64_t rows) { return threshold == 0 || rows > threshold; };

    // 1. Tables: found level by level in the cache; a table's columns loaded, its rows counted.
    for (auto& o : objs_) {
        if (!o->isUsed && !o->isFullScan) continue;
        TAssistData ad = ctx;
        // The context's own objects are cleared so that the search follows the names in the
        // reference; it also leaves pobj[3] null when the loop stops early.
        for (int lvl = 1; lvl <= 3; ++lvl) ad.pobj[lvl] = nullptr;
        ad.qType = qtDatabases;
        const TObjSet kinds[3] = {ObjBit(otDatabase), ObjBit(otSchema), 0};
        PCacheObject found = nullptr;
        for (int lvl = 1; lvl <= 3; ++lvl) {
            const int arr = am->CacheGetData(ad);
            if (arr == 0) break;
            found = arr > 1 ? cache.FindObjIn(arr, o->Names[size_t(lvl)], kinds[lvl - 1]) : nullptr;
            // The type is tested against 64 first, so ObjBit is asked only for types below that. A
            // kind set of 0, used at the third level, accepts any type here; the table test
            // follows after the loop.
            if (found && kinds[lvl - 1] && !(found->OType() < 64 && (kinds[lvl - 1] & ObjBit(found->OType()))))
                found = nullptr;
            ad.pobj[lvl] = found;
            // Relies on the query types of the three levels standing next to each other in
            // TQueryType.
            ad.qType = TQueryType(ad.qType + 1);
        }
        o->pObj = ad.pobj[3];
        if (!o->pObj || o->pObj->OType() != otTable) continue;
        ad.qType = qtColumns;
        o->colArr = am->CacheGetData(ad);
        // The count is fetched only if a threshold needs it; with T and TJ both 0, large accepts
        // any number.
        if (T > 0 || TJ > 0) o->RecCnt = am->GetRecCount(ad, 1);
        if (o->isFullScan && large(T, o->RecCnt)) Hint(errArr, o->hltPosObj, kHintFullScan);
    }

    // 2. IN subqueries the plan expects to return many rows.
    if (TIN > 0)
        for (auto& sq : subQueries_)
            if (sq->estRows > TIN) Hint(errArr, sq->pos, SubqueryHintText(sq->estRows));

    // Full scan and subquery hints are made even when the column checks are off; the loose join
    // hints below are not.
    if (!doColumns_) return;
    // The colArr test matters for the last pass too, which uses it as an index into cache.obj.
    auto isTable = [](const TObjectRef* o) { return o->pObj && o->pObj->OType() == otTable && o->colArr > 1; };

    // 3a. Columns: the first candidate whose catalogue columns hold the name decides.
    for (auto& c : checks_) {
        // Walks a copy, because Objects is reassigned inside the loop.
        for (TObjectRef* o : std::vector<TObjectRef*>(c->Objects)) {
            if (!isTable(o)) continue;
            c->pCol = cache.FindObjL(o->colArr, c->ColumnName, int(c->ColumnName.size()) + 1);
            if (!c->pCol) continue;
            if (large(T, o->RecCnt)) {
                const char key = KeyLetter(c->pCol);
                const bool indexed =
                    key == 'F' || key == 'P' || key == 'R' || key == 'U' || IndexLetter(c->pCol) == 'I';
                const int where = c->CheckType & 0xFF;
                const bool alone = (c->CheckType & kColAlone) != 0, negated = (c->CheckType & kColNegated) != 0;
                // With T passed, "note = 'x'" on an unindexed note gives 1, and "upper(name) =
                // 'X'" on an indexed name gives 2. A negated or computed use of an unindexed
                // column gives 0, like an indexed column standing alone.
                if (!indexed && (where == 2 || where == 4 || (where == 3 && alone && !negated)))
                    c->msgType = 1;
                else if (indexed && where == 3 && !alone)
                    c->msgType = 2;
                else
                    c->msgType = 0;
                c->Objects.assign(1, o);
                // One column without a finding silences the column hints of its table: in "id = 1
                // AND note = 'x'" with id indexed, note is not reported. A later column can set
                // this, so the hints wait for a pass of their own.
                if (c->msgType == 0) o->hasIdxCol = true;
                o->AddColumn(c.get());
                break;
            }
            // A table below the threshold still gets the column for the join check, but the search
            // goes on to the next candidate.
            o->AddColumn(c.get());
        }
    }
    // 3b. Column hints, unless a column of the table passed without a finding.
    for (auto& c : checks_) {
        if (!c->pCol || c->Objects.empty() || c->Objects.front()->hasIdxCol) continue;
        if (c->msgType == 1) Hint(errArr, c->hltPos, kHintNonIndexed);
        if (c->msgType == 2) Hint(errArr, c->hltPos, kHintIndexedInExpression);
    }
    // 3c. Large tables joined on fewer primary-key columns than their key has.
    for (auto& o : objs_) {
        if (!o->isJoined || !isTable(o.get()) || !large(TJ, o->RecCnt)) continue;
        int n = 0;
        for (TColumnRef* c : o->cols)
            if (KeyLetter(c->pCol) == 'P') ++n;
        // No key column used at all gives no hint; only a partly used key does.
        if (n <= 0) continue;
        // Subtracts the key's full size. With a key of two columns and one of them used, n goes
        // from 1 to -1 and the hint is made; with both used it ends at 0.
        for (TCacheObject& col : cache.obj[size_t(o->colArr)])
            if (KeyLetter(&col) == 'P') --n;
        if (n < 0) Hint(errArr, o->hltPosObj, kHintLooseJoin);
    }
}

// ---- the window thread's side -------------------------------------------------------------

std::unique_ptr<TPerformanceAnalyzer> MakePerfAnalyzer(TAssistManager* am) {
    // Returns nullptr when the analysis is switched off or there is no live connection, so callers
    // must expect to get no analyser.
    if (!am || !am->pref || !(am->pref->paFlags & 1) || !am->dbm || !am->dbm->connected) return nullptr;
    TAssistData ad;
    if (!am->InitAssistData(ad) || !ad.ctxSrv) return nullptr;
    return std::make_unique<TPerformanceAnalyzer>(*am->pref, ad.GetCtxDB(), ad.GetCtxSchema());
}

void CheckPerfAnalyzer(TPerformanceAnalyzer& analyzer, TAssistManager* am, TExecMsgArr& errArr) {
    GuardBoundary(
        0, [] { return std::wstring(L"TPerformanceAnalyzer.Check"); },
        [&] {
            analyzer.Check(am, errArr);
            return 0;
        });
}

} // namespace qv
