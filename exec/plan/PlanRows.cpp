// The loaders of plans that come as rows of a result set (SQL Server 2000, Oracle, DB2, MySQL,
// SQLite) or as text, one line per operator (PostgreSQL kinds, Netezza).
#include "exec/plan/PlanRows.h"
#include "foundation/MySysUtils.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "exec/plan/PlanNode.h"
#include "foundation/TextRules.h"

namespace qv {

const TMySqlJoinType kMySqlJoinTypes[kMySqlJoinTypeCount] = {
    {L"", L"Unknown", 0, L""},
    {L"system", L"System", 13, L"The table has only one row."},
    {L"const", L"Constant", 13,
     L"The table has at most one matching row, which is read\r\nat the start of the query. Its columns are "
     L"constants\r\nfor "
     L"the rest of the optimizer."},
    {L"eq_ref", L"Unique Reference", 20,
     L"One row is read from this table for each combination\r\nof rows from the previous tables, through a PRIMARY "
     L"KEY\r\nor "
     L"UNIQUE NOT NULL index."},
    {L"ref", L"Reference", 21,
     L"All rows with matching index values are read from this\r\ntable for each combination of rows from the previous "
     L"tables."},
    {L"fulltext", L"Full Text", 25, L"The join is performed using a FULLTEXT index."},
    {L"ref_or_null", L"Reference or Null", 21,
     L"Like a reference join, with an extra search\r\nfor rows that contain NULL values."},
    {L"index_merge", L"Index Merge", 26, L"The results of range scans on several indexes\r\nare merged into one."},
    {L"unique_subquery", L"Unique Subquery", 5,
     L"An index lookup function replaces an IN subquery\r\nover a primary key."},
    {L"index_subquery", L"Index Subquery", 6, L"An index lookup replaces an IN subquery\r\nover a non-unique index."},
    {L"range", L"Range", 27, L"Only rows that are in a given range are retrieved, using an index to select the rows."},
    {L"index", L"Index Scan", 40,
     L"The whole index tree is scanned: like a table scan,\r\nbut only the index is read."},
    {L"ALL", L"Table Scan", 52, L"A full table scan is done for each combination\r\nof rows from the previous tables."},
};

namespace {

// ---- cells --------------------------------------------------------------------------------

std::wstring Text(TBaseTableData& td, int col, int row) { return col < 0 ? std::wstring() : td.GetCell(col, row); }

// A number as the grid holds it: numeric cells by value, text cells with "." as separator.
double Num(TBaseTableData& td, int col, int row) {
    if (col < 0) return 0;
    const TVariant v = td.GetCellValue(col, row, false);
    if (v.IsEmpty()) return 0;
    if (v.IsNumeric() && !v.IsString()) return v.ToDouble();
    return PlanNumber(v.ToText());
}

// A whole number: numeric cells rounded, text only when it is one.
int64_t Int(TBaseTableData& td, int col, int row) {
    if (col < 0) return 0;
    const TVariant v = td.GetCellValue(col, row, false);
    if (v.IsEmpty()) return 0;
    if (v.IsNumeric() && !v.IsString()) {
        const double d = v.ToDouble();
        return d >= -9.2e18 && d <= 9.2e18 ? v.ToInt64() : 0;
    }
    return PlanInteger(v.ToText());
}

bool EndsAsciiText(std::wstring_view s, std::wstring_view suffix) {
    return s.size() >= suffix.size() && EqualAsciiText(s.substr(s.size() - suffix.size()), suffix);
}

void ForSubtree(TepNode& n, const std::function<void(TepNode&)>& f) {
    f(n);
    for (auto& c : n.items) ForSubtree(*c, f);
}

// The columns of names, found by name into col; at the first one missing the statement node
// st becomes an "Error" node that names it, and false.
template <size_t N>
bool FindPlanColumns(TepNode& st, TBaseTableData& td, const wchar_t* const (&names)[N], int (&col)[N]) {
    for (size_t i = 0; i < N; ++i) {
        col[i] = td.FindColumn(names[i]);
        if (col[i] < 0) {
            st.caption = L"Error";
            st.LogicalOp = std::wstring(L"Column \"") + names[i] + L"\" in result set.";
            return false;
        }
    }
    return true;
}

// ---- SQL Server 2000 ----------------------------------------------------------------------

// A node whose cost is exactly 0 takes its last child's, after mending its children.
void MendCosts(TepNode& n) {
    if (n.cost != 0) return;
    for (auto& c : n.items) MendCosts(*c);
    if (!n.items.empty()) n.cost = n.items.back()->cost;
}

// "OBJECT:([db].[dbo].[t].[ix] AS [a])": alias and the name parts from the right.
void ReadSqlSrvObject(TepNode& n, std::wstring arg) {
    if (!StartsAsciiText(arg, L"OBJECT:(")) return;
    arg.erase(0, 8);
    if (size_t close = arg.find(L')'); close != std::wstring::npos) arg.resize(close);
    // The alias keyword as a word: a name such as [CASES] holds the letters too.
    if (size_t as = arg.find(L" AS "); as != std::wstring::npos) {
        std::wstring a = arg.substr(as + 4);
        n.alias = CutLastName(a);
        arg.resize(as);
    }
    for (int k = 3; k >= 0 && !arg.empty(); --k) n.obj[size_t(k)] = CutLastName(arg);
}

// ---- Oracle -------------------------------------------------------------------------------

struct TOraOperation {
    const wchar_t* operation;
    const wchar_t* options; // nullptr: any
    const wchar_t* opName;  // nullptr: the operation itself
};
const TOraOperation kOraOperations[] = {
    {L"BITMAP", nullptr, nullptr},
    {L"BUFFER", L"SORT", L"Sort"},
    {L"CONCATENATION", nullptr, nullptr},
    {L"COUNT", nullptr, L"Stream Aggregate"},
    {L"FILTER", nullptr, nullptr},
    {L"FIRST ROW", nullptr, L"Top"},
    {L"HASH JOIN", nullptr, L"Hash Match"},
    {L"INDEX", L"FULL SCAN", L"Index Scan"},
    {L"INDEX", L"FULL SCAN DESCENDING", L"Index Scan"},
    {L"INDEX", L"FAST FULL SCAN", L"Index Scan"},
    {L"INDEX", nullptr, L"Index Seek"},
    {L"MERGE JOIN", nullptr, nullptr},
    {L"NESTED LOOPS", nullptr, nullptr},
    {L"REMOTE", nullptr, L"Remote Scan"},
    {L"SEQUENCE", nullptr, nullptr},
    {L"SORT", nullptr, nullptr},
    {L"TABLE ACCESS", L"FULL", L"Table Scan"},
    {L"TABLE ACCESS", L"CLUSTER", L"Clustered Index Scan"},
    {L"TABLE ACCESS", nullptr, L"Index Seek"},
};

// ---- SQLite -------------------------------------------------------------------------------

// Detail lines of EXPLAIN QUERY PLAN other than SCAN and SEARCH, by their first words.
const TOperatorPair kSqlitePairs[] = {
    {L"USE TEMP B-TREE", L"Sort"},
    {L"COMPOUND ", L"Concatenation"},
    {L"MERGE (", L"Concatenation"}, // a UNION merged from sorted sides
    {L"MULTI-INDEX OR", L"Merge Interval"},
    {L"SCALAR SUBQUERY", L"Compute Scalar"},
    {L"CORRELATED SCALAR SUBQUERY", L"Compute Scalar"},
    {L"LIST SUBQUERY", L"Table Spool"},
    {L"CORRELATED LIST SUBQUERY", L"Table Spool"},
    {L"MATERIALIZE", L"Table Spool"},
    {L"USING ROWID SEARCH", L"RID Lookup"},
    {L"USING INDEX", L"Index Seek"},
    {L"USING COVERING INDEX", L"Index Seek"},
    {L"BLOOM FILTER", L"Bitmap"},
};

std::vector<std::wstring> Words(std::wstring_view s) {
    std::vector<std::wstring> w;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        const size_t b = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        if (i > b) w.emplace_back(s.substr(b, i - b));
    }
    return w;
}

// One detail line: "SCAN t [AS a] [USING [COVERING] INDEX i]", "SEARCH t [AS a] USING
// [AUTOMATIC] [COVERING] INDEX i (a=?)", "SEARCH t USING INTEGER PRIMARY KEY (rowid=?)",
// "SCAN CONSTANT ROW", "USE TEMP B-TREE FOR ORDER BY", "MATERIALIZE v", ... (older versions
// write "SCAN TABLE t"). The operator's name becomes the caption; the line stays as details.
void ReadSqliteDetail(TepNode& n, const std::wstring& detail) {
    n.LogicalOp = detail;
    const std::vector<std::wstring> w = Words(detail);
    auto at = [&](size_t i) { return i < w.size() ? w[i] : std::wstring(); };
    auto is = [&](size_t i, const wchar_t* word) { return EqualAsciiText(at(i), word); };
    const wchar_t* op = nullptr;
    if (is(0, L"SCAN") || is(0, L"SEARCH")) {
        const bool seek = is(0, L"SEARCH");
        size_t i = is(1, L"TABLE") ? 2 : 1;
        if (is(i, L"CONSTANT") && is(i + 1, L"ROW")) {
            op = L"Constant Scan";
        } else {
            n.obj[3] = at(i++);
            if (is(i, L"AS")) {
                n.alias = at(i + 1);
                i += 2;
            }
            op = seek ? L"Index Seek" : L"Table Scan";
            if (is(i, L"VIRTUAL")) {
                op = L"Table-valued function";
            } else if (is(i, L"USING")) {
                bool automatic = false, primary = false;
                for (size_t k = i + 1; k < w.size() && w[k][0] != L'('; ++k) {
                    automatic = automatic || is(k, L"AUTOMATIC");
                    primary = primary || is(k, L"PRIMARY");
                    if (is(k, L"INDEX") && k + 1 < w.size() && w[k + 1][0] != L'(') n.obj[4] = w[k + 1];
                }
                if (automatic)
                    op = L"Index Spool"; // an index the query builds for itself
                else if (primary)
                    op = seek ? L"Clustered Index Seek" : L"Clustered Index Scan";
                else
                    op = seek ? L"Index Seek" : L"Index Scan";
            }
        }
    } else {
        if (is(0, L"MATERIALIZE") || is(0, L"CO-ROUTINE")) n.obj[3] = at(1);
        if (is(0, L"BLOOM") && is(1, L"FILTER") && is(2, L"ON")) n.obj[3] = at(3);
        if (is(0, L"USING") && is(1, L"INDEX")) n.obj[4] = at(2);
        if (is(0, L"USING") && is(1, L"ROWID")) n.obj[3] = at(5); // USING ROWID SEARCH ON TABLE t
        const int img = MapOperatorImage(detail, kSqlitePairs);
        if (img > 0) op = kOperatorNames[img - 1];
    }
    n.imageIndex = op ? FindOperatorImage(op) : 0;
    n.caption = op ? op : detail;
}

// ---- DB2 ----------------------------------------------------------------------------------

const TOperatorPair kDb2Pairs[] = {
    {L"CMPEXP", L"Compute Scalar"},
    {L"DELETE", L"Table Delete"},
    {L"EISCAN", L"Clustered Index Scan"},
    {L"FILTER", L"Filter"},
    {L"GRPBY", L"Collapse"},
    {L"HSJOIN", L"Hash Match"},
    {L"INSERT", L"Table Insert"},
    {L"IXAND", L"Bitmap"},
    {L"IXSCAN", L"Index Scan"},
    {L"MSJOIN", L"Merge Join"},
    {L"NLJOIN", L"Nested Loops"},
    {L"RIDSCN", L"RID Lookup"},
    {L"RPD", L"Remote Scan"},
    {L"SHIP", L"Remote Scan"},
    {L"SORT", L"Sort"},
    {L"TBSCAN", L"Table Scan"},
    {L"TEMP", L"Table Spool"},
    {L"UNION", L"Concatenation"},
    {L"UPDATE", L"Table Update"},
    {L"XISCAN", L"UDX"},
    {L"XSCAN", L"UDX"},
    {L"XANDOR", L"UDX"},
};
const wchar_t* const kDb2Captions[] = {
    L"DELETE - deletion table rows",
    L"EISCAN - index scan, rows",
    L"FETCH - fetch columns",
    L"FILTER - filter using predicates",
    L"GENROW - generation a table of rows",
    L"GRPBY - grouping rows",
    L"HSJOIN - hash join",
    L"INSERT - insert rows into a table",
    L"IXAND - dynamic bitmap",
    L"IXSCAN - index scan, IDs",
    L"MSJOIN - merge join",
    L"NLJOIN - nested loop join",
    L"RETURN - return of data",
    L"RIDSCN - scan of row identifiers",
    L"RPD - non-relational remote fetch",
    L"SHIP - relational remote fetch",
    L"SORT - sorting rows",
    L"TBSCAN - table scan",
    L"TEMP - storing data in a temporary table",
    L"TQUEUE - table queue",
    L"UNION - concatenation of streams of row",
    L"UNIQUE - elimination of duplicate rows",
    L"UPDATE - updating of data in the rows",
    L"XISCAN - index scan, XML",
    L"XSCAN - XML scan",
    L"XANDOR - dynamic bitmap, XML",
};

// ---- PostgreSQL and Netezza text ----------------------------------------------------------

const TOperatorPair kPgPairs[] = {
    {L"Seq Scan", L"Table Scan"},
    {L"Index Scan", nullptr},
    {L"Sort", nullptr},
    {L"LIMIT", L"Top"},
    {L"Aggregate", L"Stream Aggregate"},
    {L"Append", L"Concatenation"},
    {L"Result", L"Compute Scalar"},
    {L"Nested Loop", L"Nested Loops"},
    {L"Merge Join", nullptr},
    {L"Hash Join", L"Hash Match"},
    {L"Hash", L"Hash Match"},
    {L"Group", L"Collapse"},
    {L"Tid Scan", L"RID Lookup"},
};

// Substring matches, in order.
const TOperatorPair kNetezzaPairs[] = {
    {L"merge join", L"Merge Join"},
    {L"hash join", L"Merge Join"}, // the merge-join icon, not Hash Match
    {L"sub-query scan", L"Parameter Table Scan"},
    {L"index scan", L"Index Scan"},
    {L"sequential scan", L"Table Scan"},
    {L"hash", L"Hash Match"},
    {L"append", L"Table Insert"},
    {L"sort", L"Sort"},
    {L"materialize", L"Table Spool"},
    {L"nested loop", L"Nested Loops"},
};

std::vector<std::wstring> Lines(const std::wstring& txt) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t i = 0; i <= txt.size(); ++i) {
        if (i == txt.size() || txt[i] == L'\n' || txt[i] == L'\r') {
            lines.push_back(txt.substr(start, i - start));
            if (i + 1 < txt.size() && txt[i] == L'\r' && txt[i + 1] == L'\n') ++i;
            start = i + 1;
        }
    }
    return lines;
}

// The numbers of a "(cost=0.00..35.50 rows=2550 width=4)" part, in order, up to ")": a number
// starts at a digit and takes one "." only when a digit follows, so ".." separates a range.
std::vector<double> CostNumbers(const wchar_t* p) {
    std::vector<double> nums;
    while (*p && *p != L')') {
        if (*p >= L'0' && *p <= L'9') {
            const wchar_t* b = p;
            bool dot = false;
            while ((*p >= L'0' && *p <= L'9') || (*p == L'.' && !dot && p[1] >= L'0' && p[1] <= L'9')) {
                if (*p == L'.') dot = true;
                ++p;
            }
            nums.push_back(PlanNumber(std::wstring_view(b, size_t(p - b))));
        } else {
            ++p;
        }
    }
    return nums;
}

// One operator line of PostgreSQL's EXPLAIN text, read into n (see LoadFromTextPgSQL).
// States of the words before "(":
//   0 first word -> caption, 1     1 more caption words; "using" -> 3, "on" -> 4
//   2 words ignored; "using" -> 3, "on" -> 4
//   3 the index -> 2       4 the schema -> 5 (a name without one: the object -> 6)
//   5 the object -> 6      6 the alias -> 7
void ReadPgLine(TepNode& n, const std::wstring& line) {
    const wchar_t* p = line.c_str();
    TToken tok;
    tok.Init(p, dbPostgre);
    int state = 0;
    for (TTokenType t; (t = GetToken(p, tok, L'"', true, true)) != ttEof;) {
        if (t == ttSymbol && *tok.p == L'(') {
            const std::vector<double> nums = CostNumbers(tok.pEnd());
            // the start-up cost is passed over
            if (nums.size() > 1) n.cost = nums[1];
            if (nums.size() > 2) n.EstimateRows = nums[2];
            if (nums.size() > 3) n.AvgRowSize = nums[3];
            return;
        }
        if (t == ttSymbol && *tok.p == L')') return;
        if (t != ttIdent) continue;
        const std::wstring w = tok.Text();
        switch (state) {
            case 0:
                n.caption = w;
                state = 1;
                break;
            case 1:
            case 2:
                if (tok.IsEqv(L"using"))
                    state = 3;
                else if (tok.IsEqv(L"on"))
                    state = 4;
                else if (state == 1)
                    n.caption += L' ' + w;
                break;
            case 3:
                n.obj[4] = w;
                state = 2;
                break;
            case 4:
                // "on public.orders o" names the schema; "on orders o" (plain EXPLAIN, CTE and
                // subquery scans) only the object, which must not land in the schema's place.
                if (*p == L'.') {
                    n.obj[2] = w;
                    state = 5;
                } else {
                    n.obj[3] = w;
                    state = 6;
                }
                break;
            case 5:
                n.obj[3] = w;
                state = 6;
                break;
            case 6:
                n.alias = w;
                state = 7;
                break;
            default:
                break;
        }
    }
}

// "  Output: t.a, t.b, (t.a + 1)": the names up to the first expression in parentheses.
void ReadPgOutput(TepNode& n, std::wstring_view list) {
    std::wstring name;
    bool inName = false;
    for (wchar_t c : list) {
        if (c == L'(') return; // the name being read is dropped
        if (c == L',') {
            n.AddColumn(name);
            name.clear();
            inName = false;
        } else if (inName || !IsBlank(c)) {
            inName = true;
            name += c;
        }
    }
    if (inName) n.AddColumn(name);
}

// One Netezza operator text: "Hash Join (cost=1.5..3.5 rows=20 width=8 conf=80)".
void ReadNetezzaOperator(TepNode& n, const std::wstring& text) {
    const size_t at = PosAsciiText(L"(cost=", text);
    if (at > 0) {
        n.caption = TrimStr(text.substr(0, at - 1));
        const std::wstring rest = text.substr(at - 1 + 6);
        const size_t range = rest.find(L"..");
        auto until = [&](size_t from) {
            size_t e = from;
            while (e < rest.size() && !IsBlank(rest[e]) && rest[e] != L')') ++e;
            return std::wstring_view(rest).substr(from, e - from);
        };
        if (range != std::wstring::npos) {
            const double lo = PlanNumber(std::wstring_view(rest).substr(0, range));
            const double hi = PlanNumber(until(range + 2));
            n.cost = hi > lo ? (lo + hi) / 2 : lo;
        } else {
            n.cost = PlanNumber(until(0));
        }
        if (size_t r = PosAsciiText(L"rows=", rest); r > 0) n.EstimateRows = double(PlanInteger(until(r - 1 + 5)));
        if (size_t w = PosAsciiText(L"width=", rest); w > 0) n.AvgRowSize = double(PlanInteger(until(w - 1 + 6)));
    } else {
        n.caption = TrimStr(text);
    }
    if (size_t t = PosAsciiText(L" table ", n.caption); t > 0) {
        n.LogicalOp = n.caption.substr(t - 1 + 7);
        n.caption.resize(t - 1);
    }
    for (const TOperatorPair& p : kNetezzaPairs)
        if (PosAsciiText(p.prefix, n.caption) > 0) {
            n.imageIndex = FindOperatorImage(p.opName);
            break;
        }
}

} // namespace

// SHOWPLAN_ALL rows, columns by position: 0 statement text, 2 node id, 3 parent id, 4 physical
// operator, 5 logical operator, 6 argument, 8 rows, 9 I/O, 10 CPU, 11 row size, 12 subtree
// cost, 13 output list, 15 row type, 16 parallel.
void TepNode::LoadFromTableSQLSrv(TBaseTableData& td) {
    if (td.RowsCnt() == 0 || td.ColsCnt() <= 17) return;
    const size_t first = items.size();
    for (int r = 0; r < td.RowsCnt(); ++r) {
        TepNode* parent = FindChild(int(Int(td, 3, r)));
        TepNode& n = (parent ? parent : this)->AddChild();
        n.NodeId = int(Int(td, 2, r));
        n.AvgRowSize = Num(td, 11, r);
        n.cost = Num(td, 12, r);
        n.Parallel = Int(td, 16, r) != 0;
        n.caption = Text(td, 15, r);
        if (n.caption != L"PLAN_ROW") {
            n.kind = nkStatement;
            n.hint = Text(td, 0, r);
            std::replace(n.hint.begin(), n.hint.end(), L'\t', L' ');
            n.imageIndex = EqualAsciiText(n.caption, L"SELECT") ? kPlanImgStatement : 0;
        } else {
            n.kind = nkOperation;
            n.caption = Text(td, 4, r);
            n.imageIndex = FindOperatorImage(n.caption);
            n.LogicalOp = Text(td, 5, r);
            n.EstimateRows = double(Int(td, 8, r));
            n.EstimateIO = Num(td, 9, r);
            n.EstimateCPU = Num(td, 10, r);
            ReadSqlSrvObject(n, Text(td, 6, r));
        }
        // The output list, one column per ","; the blank after a comma is not part of a name.
        const std::wstring out = Text(td, 13, r);
        size_t b = 0;
        for (;;) {
            const size_t e = out.find(L',', b);
            n.AddColumn(TrimStr(out.substr(b, e == std::wstring::npos ? std::wstring::npos : e - b)));
            if (e == std::wstring::npos) break;
            b = e + 1;
        }
    }
    // The root's cost is no plan's: only the nodes of this plan are mended.
    for (size_t i = first; i < items.size(); ++i) MendCosts(*items[i]);
}

void TepNode::LoadFromTableOracle(TBaseTableData& td) {
    const int cLevel = td.FindColumn(L"LEVEL"), cOperation = td.FindColumn(L"OPERATION"),
              cOptions = td.FindColumn(L"OPTIONS"), cObjType = td.FindColumn(L"OBJECT_TYPE"),
              cObjName = td.FindColumn(L"OBJECT_NAME"), cObjOwner = td.FindColumn(L"OBJECT_OWNER"),
              cCost = td.FindColumn(L"COST"), cId = td.FindColumn(L"ID"), cCard = td.FindColumn(L"CARDINALITY");
    if (std::min({cLevel, cOperation, cOptions, cObjType, cObjName, cObjOwner, cCost, cId, cCard}) < 0) return;
    const int cAlias = td.FindColumn(L"OBJECT_ALIAS"), cIoCost = td.FindColumn(L"IO_COST");
    std::vector<TepNode*> lastAt; // the last node of each level (index level - 1)
    for (int r = 0; r < td.RowsCnt(); ++r) {
        const int level = int(std::max<int64_t>(1, Int(td, cLevel, r)));
        TepNode* parent = level > 1 && size_t(level - 1) <= lastAt.size() ? lastAt[size_t(level - 2)] : nullptr;
        TepNode& n = (parent ? parent : this)->AddChild();
        if (lastAt.size() < size_t(level)) lastAt.resize(size_t(level), nullptr);
        lastAt[size_t(level - 1)] = &n;
        n.caption = Text(td, cOperation, r);
        n.LogicalOp = Text(td, cOptions, r);
        n.obj[3] = Text(td, cObjName, r);
        n.obj[2] = Text(td, cObjOwner, r);
        if (cAlias >= 0) {
            n.alias = Text(td, cAlias, r);
            if (size_t at = n.alias.find(L'@'); at != std::wstring::npos) n.alias.resize(at);
        }
        n.NodeId = int(Int(td, cId, r));
        n.EstimateRows = double(Int(td, cCard, r));
        n.cost = double(Int(td, cCost, r));
        if (cIoCost >= 0) {
            n.EstimateIO = double(Int(td, cIoCost, r));
            if (n.cost > 0) n.EstimateCPU = (n.cost - n.EstimateIO) / n.cost * 100;
        }
        if (EndsAsciiText(n.caption, L"STATEMENT")) {
            n.kind = nkStatement;
            n.imageIndex = kPlanImgStatement;
            continue;
        }
        n.kind = nkOperation;
        for (const TOraOperation& o : kOraOperations) {
            if (!EqualAsciiText(n.caption, o.operation)) continue;
            if (o.options && !EqualAsciiText(n.LogicalOp, o.options)) continue;
            n.imageIndex = FindOperatorImage(o.opName ? o.opName : o.operation);
            break;
        }
    }
}

// The nine columns of the explain-table query: 0 operator id, 1 consumer id, 2 operator type,
// 3 object schema, 4 object name, 5 total cost, 6 I/O cost, 7 CPU cost, 8 row count.
void TepNode::LoadFromTableDB2(TBaseTableData& td) {
    if (td.ColsCnt() < 9) return;
    for (int r = 0; r < td.RowsCnt(); ++r) {
        TepNode* parent = FindChild(int(Int(td, 1, r)));
        TepNode& n = (parent ? parent : this)->AddChild();
        n.kind = nkOperation;
        n.NodeId = int(Int(td, 0, r));
        n.caption = Text(td, 2, r);
        n.obj[2] = TrimStr(Text(td, 3, r));
        n.obj[3] = TrimStr(Text(td, 4, r));
        n.cost = Num(td, 5, r);
        n.EstimateIO = Num(td, 6, r);
        n.EstimateCPU = Num(td, 7, r);
        n.EstimateRows = Num(td, 8, r);
        if (EqualAsciiText(n.caption, L"RETURN")) {
            n.kind = nkStatement;
            n.imageIndex = kPlanImgStatement;
            continue;
        }
        n.imageIndex = MapOperatorImage(n.caption, kDb2Pairs);
        if (n.caption.empty()) continue;
        for (const wchar_t* c : kDb2Captions)
            if (StartsAsciiText(c, n.caption)) {
                n.caption = c;
                break;
            }
    }
}

void TepNode::LoadFromTableMySQL(TBaseTableData& td) {
    if (td.RowsCnt() == 0 || td.ColsCnt() <= 9) return;
    TepNode& st = AddChild();
    st.kind = nkStatement;
    if (td.CellIsNull(0, td.RowsCnt() - 1)) {
        st.caption = L"UNION";
        st.imageIndex = kPlanImgConcatenation;
    } else {
        st.caption = L"SELECT";
        st.imageIndex = kPlanImgStatement;
    }
    static const wchar_t* const names[] = {L"select_type", L"table", L"type", L"key",
                                           L"key_len",     L"ref",   L"rows", L"Extra"};
    int col[8];
    if (!FindPlanColumns(st, td, names, col)) return;
    const int cSelType = col[0], cTable = col[1], cType = col[2], cKey = col[3], cKeyLen = col[4], cRef = col[5],
              cRows = col[6], cExtra = col[7];
    TepNode* prev = nullptr;
    int64_t prevId = 0;
    for (int r = 0; r < td.RowsCnt(); ++r) {
        const int64_t id = Int(td, 0, r);
        if (id <= 0) continue;
        TepNode* parent = &st;
        if (prev && id == prevId)
            parent = prev; // the tables of one join form a chain
        else if (prev && StartsAsciiText(Text(td, cSelType, r), L"DEPENDENT"))
            parent = prev;
        TepNode& n = parent->AddChild();
        n.kind = nkOperation;
        n.NodeId = int(id);
        const std::wstring type = Text(td, cType, r);
        n.caption = type;
        for (int k = 1; k < kMySqlJoinTypeCount; ++k)
            if (EqualAsciiText(type, kMySqlJoinTypes[k].type)) {
                n.descIdx = k;
                n.imageIndex = kMySqlJoinTypes[k].icon;
                n.caption = kMySqlJoinTypes[k].caption;
                break;
            }
        n.obj[3] = Text(td, cTable, r);
        n.EstimateRows = double(Int(td, cRows, r));
        std::wstring details;
        if (const std::wstring key = Text(td, cKey, r); !key.empty()) {
            details = L"key: " + key;
            if (const std::wstring len = Text(td, cKeyLen, r); !len.empty()) details += L"(" + len + L")";
        }
        if (const std::wstring extra = Text(td, cExtra, r); !extra.empty())
            details += (details.empty() ? L"" : L"; ") + extra;
        n.LogicalOp = details;
        if (const std::wstring ref = Text(td, cRef, r); !ref.empty()) n.AddColumn(ref);
        prev = &n;
        prevId = id;
    }
    // Each top operator's share: the product of the row estimates down its chain, over the sum
    // of those products; inside a chain by each node's rows over the chain's total rows.
    st.cost = 100;
    st.EstimateIO = 0;
    for (auto& c : st.items) {
        c->EstimateCPU = 0;
        c->EstimateIO = 1;
        ForSubtree(*c, [&](TepNode& d) {
            c->EstimateCPU += d.EstimateRows;
            c->EstimateIO *= d.EstimateRows;
        });
        st.EstimateIO += c->EstimateIO;
    }
    if (st.EstimateIO <= 0) return;
    for (auto& c : st.items) {
        const double share = c->EstimateIO / st.EstimateIO * 100;
        const double total = c->EstimateCPU;
        if (total == 0) continue;
        ForSubtree(*c, [&](TepNode& d) { d.costPercent = share * d.EstimateRows / total; });
    }
}

void TepNode::LoadFromTableSQLite(TBaseTableData& td) {
    if (td.RowsCnt() == 0) return;
    TepNode& st = AddChild();
    st.kind = nkStatement;
    st.caption = L"QUERY PLAN";
    st.imageIndex = kPlanImgStatement;
    static const wchar_t* const names[] = {L"id", L"parent", L"detail"};
    int col[3];
    if (!FindPlanColumns(st, td, names, col)) return;
    // Parents come before their children; 0 (or an id not met) is the statement. SQLite
    // estimates no costs or rows: those stay 0.
    for (int r = 0; r < td.RowsCnt(); ++r) {
        const int64_t parentId = Int(td, col[1], r);
        TepNode* parent = parentId > 0 ? st.FindChild(int(parentId)) : nullptr;
        TepNode& n = (parent ? parent : &st)->AddChild();
        n.kind = nkOperation;
        n.NodeId = int(Int(td, col[0], r));
        ReadSqliteDetail(n, Text(td, col[2], r));
    }
}

void TepNode::LoadFromTextPgSQL(const std::wstring& txt, bool redShift) {
    std::vector<TepNode*> lastAt; // the last node of each level
    TepNode* last = nullptr;
    for (const std::wstring& line : Lines(txt)) {
        size_t n = 0;
        while (n < line.size() && line[n] == L' ') ++n;
        const size_t level = n >= 2 ? (n + 4) / 6 : 0;
        const std::wstring_view rest = std::wstring_view(line).substr(n);
        if (rest.empty()) continue;
        // Below the plan stand notes at level 0 as well ("JIT:", "Query Identifier: ...",
        // Redshift's "----- Tables missing statistics ... -----"); an operator line of a plan
        // asked with costs always has its "(cost=".
        const bool arrow = rest.substr(0, 2) == L"->";
        const bool note = level == 0 && !arrow && rest.find(L"(cost=") == std::wstring_view::npos;
        if ((level == 0 && !note) || arrow) {
            TepNode* parent = level > 0 && level - 1 < lastAt.size() ? lastAt[level - 1] : nullptr;
            TepNode& node = (parent ? parent : this)->AddChild();
            node.kind = nkOperation;
            if (lastAt.size() <= level) lastAt.resize(level + 1, nullptr);
            lastAt[level] = &node;
            last = &node;
            ReadPgLine(node, line);
            std::wstring_view name = node.caption;
            if (redShift && StartsAsciiText(name, L"XN ")) name.remove_prefix(3);
            node.imageIndex = MapOperatorImage(name, kPgPairs);
        } else if (last && rest.substr(0, 7) == L"Output:") {
            ReadPgOutput(*last, rest.substr(7));
        }
    }
}

void TepNode::LoadFromTextNetezza(const std::wstring& txt) {
    const std::vector<std::wstring> lines = Lines(txt);
    size_t i = 0;
    while (i < lines.size() && lines[i] != L"QUERY PLANTEXT:") ++i;
    TepNode* top = nullptr;
    for (++i; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        if (line.empty()) continue;
        if (!top) {
            top = &AddChild();
            ReadNetezzaOperator(*top, line);
            continue;
        }
        size_t n = 0;
        while (n < line.size() && line[n] == L' ') ++n;
        if (!(n + 3 < line.size() && line[n + 1] == L':')) continue;
        TepNode* at = top;
        for (size_t d = 1; d < n / 3 && !at->items.empty(); ++d) at = at->items.back().get();
        ReadNetezzaOperator(at->AddChild(), line.substr(n + 3));
    }
}

} // namespace qv
