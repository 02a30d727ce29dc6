// The plan tree, its operator tables and the dispatch of a server's answer to its loader.
#include "exec/plan/PlanNode.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "db/sql/dbUtils.h"
#include "exec/plan/PlanXml.h"
#include "foundation/TextRules.h"

namespace qv {

// The operator names, in icon order (icon = position + 1).
const wchar_t* const kOperatorNames[kOperatorCount] = {L"Assert",
                                                       L"Bitmap",
                                                       L"Clustered Index Delete",
                                                       L"Clustered Index Insert",
                                                       L"Clustered Index Scan",
                                                       L"Clustered Index Seek",
                                                       L"Clustered Index Update",
                                                       L"Clustered Index Merge",
                                                       L"Clustered Update",
                                                       L"Collapse",
                                                       L"Compute Scalar",
                                                       L"Concatenation",
                                                       L"Constant Scan",
                                                       L"Deleted Scan",
                                                       L"Filter",
                                                       L"Generic",
                                                       L"Hash Match",
                                                       L"Index Delete",
                                                       L"Index Insert",
                                                       L"Index Scan",
                                                       L"Index Seek",
                                                       L"Index Spool",
                                                       L"Index Update",
                                                       L"Inserted Scan",
                                                       L"Log Row Scan",
                                                       L"Merge Interval",
                                                       L"Merge Join",
                                                       L"Nested Loops",
                                                       L"Online Index Insert",
                                                       L"Parallelism",
                                                       L"Parameter Table Scan",
                                                       L"Print",
                                                       L"Remote Delete",
                                                       L"Remote Index Scan",
                                                       L"Remote Index Seek",
                                                       L"Remote Insert",
                                                       L"Remote Query",
                                                       L"Remote Scan",
                                                       L"Remote Update",
                                                       L"RID Lookup",
                                                       L"Row Count Spool",
                                                       L"Segment",
                                                       L"Sequence",
                                                       L"Sequence Project",
                                                       L"Sort",
                                                       L"Split",
                                                       L"Stream Aggregate",
                                                       L"Switch",
                                                       L"Table-valued function",
                                                       L"Table Delete",
                                                       L"Table Insert",
                                                       L"Table Scan",
                                                       L"Table Spool",
                                                       L"Table Update",
                                                       L"Table Merge",
                                                       L"Top",
                                                       L"UDX"};

// The tooltip of each operator, same order.
const wchar_t* const kOperatorDescs[kOperatorCount] = {
    L"The Assert operator verifies a condition.",
    L"The Bitmap operator builds a bitmap filter\r\nthat is applied early to reduce the rows passed on.",
    L"The Clustered Index Delete operator deletes rows\r\nfrom a clustered index.",
    L"The Clustered Index Insert operator inserts rows\r\ninto a clustered index.",
    L"The Clustered Index Scan operator scans\r\nthe clustered index of a table.",
    L"The Clustered Index Seek operator uses the seeking ability\r\nof an index to retrieve rows from a clustered "
    L"index.",
    L"The Clustered Index Update operator updates rows\r\nin a clustered index.",
    L"The Clustered Index Merge operator applies a merge\r\n(insert, update or delete) to a clustered index.",
    L"",
    L"The Collapse operator optimizes update processing:\r\nit groups a delete and an insert of one key into an "
    L"update.",
    L"The Compute Scalar operator evaluates an expression\r\nto produce a computed scalar value.",
    L"The Concatenation operator scans multiple inputs,\r\nreturning each row scanned.",
    L"The Constant Scan operator introduces one or more\r\nconstant rows into a query.",
    L"The Deleted Scan operator scans the deleted table within a trigger.",
    L"The Filter operator scans the input, returning only\r\nthose rows that satisfy the filter expression.",
    L"",
    L"The Hash Match operator builds a hash table\r\nfrom its build input and probes it with the other input.",
    L"The Index Delete operator deletes rows from a nonclustered index.",
    L"The Index Insert operator inserts rows into a nonclustered index.",
    L"The Index Scan operator retrieves all rows\r\nfrom a nonclustered index.",
    L"The Index Seek operator uses the seeking ability of an index\r\nto retrieve rows from a nonclustered index.",
    L"The Index Spool operator builds a temporary index\r\non the rows of its input and seeks into it.",
    L"The Index Update operator updates rows in a nonclustered index.",
    L"The Inserted Scan operator scans the inserted table within a trigger.",
    L"The Log Row Scan operator scans the transaction log.",
    L"The Merge Interval operator merges overlapping intervals\r\nto produce the intervals used to seek an index.",
    L"The Merge Join operator joins two inputs\r\nthat are sorted on the join columns.",
    L"The Nested Loops operator performs an inner loop\r\nover one input for every row of the other.",
    L"The Online Index Insert operator inserts rows\r\ninto an index that is built while the table stays online.",
    L"The Parallelism operator distributes, repartitions\r\nor gathers streams of parallel execution.",
    L"The Parameter Table Scan operator scans a table\r\nthat acts as a parameter of the current query.",
    L"",
    L"The Remote Delete operator deletes rows from a remote object.",
    L"The Remote Index Scan operator scans the index\r\nof a remote object.",
    L"The Remote Index Seek operator uses the seeking ability\r\nof a remote index to retrieve rows.",
    L"The Remote Insert operator inserts rows into a remote object.",
    L"The Remote Query operator submits a query to a remote source.",
    L"The Remote Scan operator scans a remote object.",
    L"The Remote Update operator updates rows in a remote object.",
    L"The RID Lookup operator looks up rows of a heap\r\nby their row identifiers.",
    L"The Row Count Spool operator counts the rows of its input\r\nwithout keeping their data.",
    L"The Segment operator divides the input into segments\r\nby the values of one or more columns.",
    L"The Sequence operator runs each of its inputs in turn\r\nand returns the rows of the last one.",
    L"The Sequence Project operator adds columns\r\nfor ranking functions over an ordered input.",
    L"The Sort operator sorts all incoming rows.",
    L"The Split operator turns each update row\r\ninto a delete row and an insert row.",
    L"The Stream Aggregate operator groups rows by columns\r\nand computes aggregate expressions over each group.",
    L"The Switch operator chooses one of its inputs\r\nby the value of an expression.",
    L"The Table-valued function operator evaluates a function\r\nthat returns a table and passes its rows on.",
    L"The Table Delete operator deletes rows from a table.",
    L"The Table Insert operator inserts rows into a table.",
    L"The Table Scan operator retrieves all rows of a table.",
    L"The Table Spool operator stores its input rows\r\nin a hidden temporary table and reads them again.",
    L"The Table Update operator updates rows in a table.",
    L"The Table Merge operator applies a merge\r\n(insert, update or delete) to a heap.",
    L"The Top operator returns only the first rows\r\nof its input.",
    L"The UDX operator runs an extended operator,\r\nsuch as an XML query step."};

// Linear search that returns position + 1, so 0 stays free for "not found", which is also the
// generic icon: "sort" matches index 44 and gives 45. The numbers are thus tied to the order of
// kOperatorNames. Inserting a name in the middle shifts every later icon and breaks the fixed
// numbers kept elsewhere, such as kPlanImgConcatenation and the icon column of kMySqlJoinTypes.
int FindOperatorImage(std::wstring_view name) noexcept {
    for (int i = 0; i < kOperatorCount; ++i)
        if (EqualAsciiText(name, kOperatorNames[i])) return i + 1;
    return 0;
}

// Pairs are tried in table order and the first one that yields an icon wins, so where two prefixes
// overlap and stand for different operators, the longer one has to come first.
int MapOperatorImage(std::wstring_view name, std::span<const TOperatorPair> pairs) noexcept {
    for (const TOperatorPair& p : pairs) {
        if (!StartsAsciiText(name, p.prefix)) continue;
        // Without an opName the whole name is looked up, not just the prefix, so a name that goes
        // on after the prefix can miss the table.
        const int img = FindOperatorImage(p.opName && *p.opName ? std::wstring_view(p.opName) : name);
        // A matching prefix whose operator has no icon does not end the search; a later pair may
        // still supply one.
        if (img > 0) return img;
    }
    return 0;
}

namespace {

// The text without blanks at both ends, as 8-bit ASCII; false when a character is not ASCII.
bool AsciiNumberText(std::wstring_view text, std::string& out) {
    // [b, e) shrinks from both ends. Blanks inside the text stay and make the number parsers
    // refuse it later.
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    out.clear();
    for (size_t i = b; i < e; ++i) {
        // Tested before the narrowing below, which would otherwise turn a foreign character into a
        // digit: U+0131 cut to eight bits is 0x31, the character '1'.
        if (text[i] > 127) return false;
        out.push_back(char(text[i]));
    }
    // Empty or all-blank text counts as a failure too, so after true the callers may look at the
    // first character at once.
    return !out.empty();
}

} // namespace

// Goes through std::from_chars because it ignores the locale, whereas strtod would expect a
// decimal comma under some settings. "35.50" gives 35.5 and "1e3" gives 1000. The result 0 does
// not tell a real zero from unreadable text.
double PlanNumber(std::wstring_view text) noexcept {
    std::string s;
    if (!AsciiNumberText(text, s)) return 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b; // from_chars takes "-" only
    double v = 0;
    const auto res = std::from_chars(b, e, v, std::chars_format::general);
    // The parse must succeed and use up the whole text: "12abc" stops at 'a' and gives 0 rather
    // than 12. A value out of range for a double sets ec and gives 0 as well.
    return res.ec == std::errc() && res.ptr == e ? v : 0;
}

// Same steps as PlanNumber with the integer form of from_chars, which stops at a point or an
// exponent: "2550" gives 2550, but "12.5" and "1e3" give 0. A value beyond 64 bits gives 0 too,
// not a clamped one.
int64_t PlanInteger(std::wstring_view text) noexcept {
    std::string s;
    if (!AsciiNumberText(text, s)) return 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    int64_t v = 0;
    const auto res = std::from_chars(b, e, v);
    return res.ec == std::errc() && res.ptr == e ? v : 0;
}

TepNode* TepNode::GetNodes(int index) const noexcept {
    // The sign is tested before the cast, since -1 as size_t would be a huge index. The pointer is
    // only borrowed; items keeps the ownership.
    return index >= 0 && index < Count() ? items[size_t(index)].get() : nullptr;
}

TepNode& TepNode::AddChild() {
    // Each node has its own heap allocation, so its address stays the same when items grows. The
    // loaders rely on this: they keep TepNode pointers to earlier nodes while they append more.
    items.push_back(std::make_unique<TepNode>());
    return *items.back();
}

// Loaders that link rows by parent id call this before adding each row, so a parent is found only
// if its row came earlier. With duplicate ids the first node in preorder wins. A node's NodeId
// starts as 0, so a search for 0 from a node without an id returns that node itself. The search
// walks the tree anew on each call.
TepNode* TepNode::FindChild(int id) noexcept {
    if (NodeId == id) return this;
    for (auto& c : items)
        if (TepNode* n = c->FindChild(id)) return n;
    return nullptr;
}

// With obj holding "db", "dbo" and "t" in positions 1 to 3 and the alias "a", the result is
// "db.dbo.t a".
std::wstring TepNode::objName() const {
    std::wstring res;
    for (const std::wstring& part : obj) {
        if (part.empty()) continue;
        // The dot depends on what is already written, not on the position, so skipped empty parts
        // leave no stray dots.
        if (!res.empty()) res += L'.';
        res += part;
    }
    if (!alias.empty()) res += L' ' + alias;
    return res;
}

// Appends the five parts to text_ without separators and records where each one ends. The path
// {"", "", "dbo", "t", "id"} put into an empty list gives the text "dbotid" and the ends 0, 0, 3,
// 4, 6.
void TdbNames::push_back(const TdbName& name) {
    size_t n = text_.size();
    for (const std::wstring& part : name) n += part.size();
    // The ends are kept in 32 bits. The check comes before the first append, so this exception
    // leaves the list unchanged.
    if (n > UINT32_MAX) throw std::length_error("column paths longer than 4G characters");
    if (ends_.empty()) ends_.reserve(5);
    for (const std::wstring& part : name) {
        text_ += part;
        // An empty part repeats the previous end instead of being skipped. That keeps exactly five
        // entries per path, on which size() and Part() base their arithmetic.
        ends_.push_back(uint32_t(text_.size()));
    }
}

// Both go together, as the ends are offsets into text_.
void TdbNames::clear() noexcept {
    text_.clear();
    ends_.clear();
}

// A part begins where the one before it ends, also across paths: part 0 of path 1 is entry 5 and
// starts at ends_[4]. Neither i nor k is checked here. The view is valid only until the next
// push_back or clear.
std::wstring_view TdbNames::Part(size_t i, size_t k) const noexcept {
    const size_t at = i * 5 + k;
    const size_t from = at == 0 ? 0 : ends_[at - 1];
    return std::wstring_view(text_).substr(from, ends_[at] - from);
}

// Copies the parts out, so the result outlives later changes to the list, unlike the views from
// Part().
TdbName TdbNames::operator[](size_t i) const {
    TdbName r;
    for (size_t k = 0; k < 5; ++k) r[k] = std::wstring(Part(i, k));
    return r;
}

TdbName TdbNames::at(size_t i) const {
    if (i >= size()) throw std::out_of_range("no column path of that index");
    return (*this)[i];
}

// For a node on db.dbo.t, the column db.dbo.t.id shows as "id" and db.dbo.u.id as "u.id".
std::wstring TepNode::columnNames(const std::wstring& sep) const {
    std::wstring res;
    for (size_t c = 0; c < columns.size(); ++c) {
        // k ends at the first part that differs, and from there on everything is shown, even later
        // parts that agree. The limit of 4 keeps the column name itself from being stripped.
        size_t k = 0;
        while (k < 4 && EqualIdentText(columns.Part(c, k), obj[k])) ++k;
        std::wstring name;
        for (; k < 5; ++k) {
            const std::wstring_view part = columns.Part(c, k);
            if (part.empty()) continue;
            if (!name.empty()) name += L'.';
            name += part;
        }
        // Tested by column number rather than by whether res is empty, so a column without a name
        // still keeps its place between separators.
        if (c > 0) res += sep;
        res += name;
    }
    return res;
}

// "t.id" puts "id" into position 4 and "t" into position 3.
void TepNode::AddColumn(const std::wstring& colPath) {
    TdbName col;
    std::wstring rest = colPath;
    // CutLastName shortens rest as it goes. What is left of a path with more than four parts is
    // dropped, and an empty path still adds a column of five empty parts.
    for (int k = 4; k >= 1 && !rest.empty(); --k) col[size_t(k)] = CutLastName(rest);
    columns.push_back(std::move(col));
}

// Only the ratio of the siblings' costs counts, so the children together get exactly their
// parent's share: costs of 30 and 10 under a node at 100 percent become 75 and 25.
void TepNode::CalculateStat() {
    double sum = 0;
    for (auto& c : items) sum += c->cost;
    // Avoids a division by zero, for instance in SQLite plans, whose nodes have no costs.
    if (sum <= 0) return;
    for (auto& c : items) {
        // Must be set before the recursive call, which divides this very value among the
        // grandchildren.
        c->costPercent = c->cost / sum * costPercent;
        c->CalculateStat();
    }
}

// Whether td is given decides first, and only then the database kind: SQL Server goes to the row
// loader with td and to the XML loader without it.
void TepNode::Load(TDbType dbType, const std::wstring& txt, TBaseTableData* td) {
    if (td) {
        switch (dbType) {
            case dbOracle:
                LoadFromTableOracle(*td);
                break;
            case dbSqlServer:
                LoadFromTableSQLSrv(*td);
                break;
            case dbMySql:
                LoadFromTableMySQL(*td);
                break;
            case dbDB2:
                LoadFromTableDB2(*td);
                break;
            case dbSqlite:
                LoadFromTableSQLite(*td);
                break;
            // Rows from any other kind load nothing, and txt is not tried in their place.
            default:
                break;
        }
    } else {
        switch (dbType) {
            case dbPostgre:
            case dbGreenplum:
                // The flag makes the loader drop a leading "XN " from the operator name before the
                // icon lookup, as Redshift plans need.
                LoadFromTextPgSQL(txt, false);
                break;
            case dbRedshift:
                LoadFromTextPgSQL(txt, true);
                break;
            case dbNetezza:
                LoadFromTextNetezza(txt);
                break;
            default:
                LoadXmlPlan(*this, dbType, txt);
                break;
        }
    }
    // Has to precede CalculateStat, which hands this value down. The shares are then worked out
    // over all children of this node, including those from earlier loads.
    costPercent = 100;
    // The MySQL loader derives costPercent from row estimates and leaves the operators' cost at 0,
    // so there are no costs to spread.
    if (dbType != dbMySql && dbType != dbSybASE && dbType != dbSybASA) CalculateStat();
}

} // namespace qv
