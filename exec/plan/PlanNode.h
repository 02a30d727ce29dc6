// The execution-plan tree, the same for every database kind: an invisible root, statement
// nodes under it, operator nodes under those, each with its costs, estimates, object and
// output columns; the operator-name table that gives a node its icon. The loaders of the
// servers' answers fill it (rows and text: PlanRows.cpp; XML: PlanXml.h). One thread at a time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Kinds.h"

namespace qv {

class TBaseTableData;

enum TepNodeKind : uint8_t {
    nkOperation, // an operator
    nkStatement, // a statement
    nkUDF,       // a call of a user-defined function (LogicalOp: the function's name)
    nkRoot       // the invisible root of a plan view
};

// A five-part object path: server, database, schema, object, index (for a column: ..., table, column).
using TdbName = std::array<std::wstring, 5>;

// The column paths of a node, kept compactly (a large plan has tens of thousands of them): the
// parts of all paths in one text, each path read back as a TdbName by value.
class TdbNames {
public:
    class const_iterator {
    public:
        using value_type = TdbName;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const TdbNames* owner, size_t i) : owner_(owner), i_(i) {}
        TdbName operator*() const { return (*owner_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator& o) const noexcept { return i_ == o.i_; }

    private:
        const TdbNames* owner_ = nullptr;
        size_t i_ = 0;
    };

    void push_back(const TdbName& name);
    size_t size() const noexcept { return ends_.size() / 5; }
    bool empty() const noexcept { return ends_.empty(); }
    void clear() noexcept;
    // Path i (0 .. size()-1 for operator[]; at throws std::out_of_range outside).
    TdbName operator[](size_t i) const;
    TdbName at(size_t i) const;
    // Part k (0..4) of path i, as a view into the kept text.
    std::wstring_view Part(size_t i, size_t k) const noexcept;
    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, size()}; }
    bool operator==(const TdbNames& o) const noexcept { return text_ == o.text_ && ends_ == o.ends_; }

private:
    std::wstring text_;
    std::vector<uint32_t> ends_; // where each part ends in text_, five per path
};

// ---- Operator names and icons --------------------------------------------------------------
// Icon indices of the plan icon list: 0 an operator without an icon of its own, 1..57 the
// operator names below in table order, 58 a statement, 12 (Concatenation) a MySQL UNION.
constexpr int kOperatorCount = 57;
constexpr int kPlanImgGeneric = 0;
constexpr int kPlanImgConcatenation = 12;
constexpr int kPlanImgStatement = 58;
// kOperatorNames[i] is the name of icon i + 1; kOperatorDescs[i] its tooltip text (lines joined
// by CR LF; empty for Clustered Update, Generic and Print).
extern const wchar_t* const kOperatorNames[kOperatorCount];
extern const wchar_t* const kOperatorDescs[kOperatorCount];
// The icon of an operator name (ASCII case ignored): 1..57, 0 when not in the table.
int FindOperatorImage(std::wstring_view name) noexcept;
// One pair of a loader's table: an operator-name prefix and the table name it stands for
// (nullptr: the operator's own name is looked up).
struct TOperatorPair {
    const wchar_t* prefix;
    const wchar_t* opName;
};
// The first pair whose prefix begins name (ASCII case ignored) and whose operator name has an
// icon gives it; 0 when no pair does.
int MapOperatorImage(std::wstring_view name, std::span<const TOperatorPair> pairs) noexcept;

// Numbers of plan texts and plan rows: "." as decimal separator whatever the locale, blanks
// around ignored; 0 for empty or unreadable text (never throws).
double PlanNumber(std::wstring_view text) noexcept;
// A whole number only (an optional sign and digits, blanks around); 0 otherwise.
int64_t PlanInteger(std::wstring_view text) noexcept;

// ---- The tree -------------------------------------------------------------------------------
class TepNode {
public:
    TepNode() = default;
    ~TepNode() = default; // frees items, hence the whole subtree
    TepNode(const TepNode&) = delete;
    TepNode& operator=(const TepNode&) = delete;

    // Fields in the order of the model; all public.
    std::vector<std::unique_ptr<TepNode>> items; // children in plan order, owned
    TepNodeKind kind = nkOperation;
    std::wstring caption;   // operator or statement name
    std::wstring hint;      // statement text (statements), step text (Teradata steps)
    int imageIndex = 0;     // icon index (above)
    int descIdx = 0;        // MySQL only: the join-type record that described the node (0 none)
    std::wstring LogicalOp; // logical operation, options or details (per kind); nkUDF: function
    double AvgRowSize = 0;  // average row width in bytes
    double EstimateCPU = 0;
    double EstimateIO = 0;
    double EstimateRebinds = 0; // SQL Server XML only
    double EstimateRewinds = 0; // SQL Server XML only
    bool GroupExecuted = false; // no loader fills it
    double EstimateRows = 0;
    int NodeId = 0; // the server's id of the node, used to find parents
    bool Parallel = false;
    bool Partitioned = false;    // no loader fills it
    double TableCardinality = 0; // SQL Server XML only
    double cost = 0;             // the node's cost as its loader computes it
    double costPercent = 0;      // share of the whole plan's cost, 0 to 100
    TdbName obj;                 // the object the operator works on
    std::wstring alias;          // the object's alias in the statement
    TdbNames columns;            // output or reference columns
    uint8_t hiliFlags = 0;       // 0, or the view column for which the node is among the costliest

    int Count() const noexcept { return int(items.size()); }
    // The child at index; nullptr outside 0 .. Count()-1.
    TepNode* GetNodes(int index) const noexcept;
    // Appends a new child (kind nkOperation) and returns it.
    TepNode& AddChild();
    // This node when its NodeId is id, else the first match depth-first over the children in
    // order; nullptr when none.
    TepNode* FindChild(int id) noexcept;
    // The non-empty parts of obj joined by ".", then a blank and alias when there is one.
    std::wstring objName() const;
    // Each column without the leading parts (at most four) that equal obj's (identifier case),
    // the rest's non-empty parts joined by "."; the columns joined by sep.
    std::wstring columnNames(const std::wstring& sep) const;
    // Appends a column whose positions 4, 3, 2, 1 take the dotted path's parts from the right
    // (quotes removed) while it lasts; position 0 stays empty.
    void AddColumn(const std::wstring& colPath);
    // Spreads costPercent over the children by their cost shares, recursively; below a node
    // whose children cost 0 (or less) in all, nothing changes.
    void CalculateStat();

    // Hands a server's answer to the loader of dbType, appending beside what is loaded already;
    // then costPercent := 100 and, except MySQL, Sybase ASE and SQL Anywhere (whose loaders
    // set the shares), CalculateStat. td: the plan rows (Oracle, SQL Server 2000, MySQL, DB2, SQLite),
    // else nullptr and txt holds the plan text (PostgreSQL kinds, Netezza) or XML (the others).
    // Never throws for malformed answers: what was read before the fault stays.
    void Load(TDbType dbType, const std::wstring& txt, TBaseTableData* td);

    // The loaders of plan rows and plan text (PlanRows.cpp), each appending under this node.
    void LoadFromTableSQLSrv(TBaseTableData& td); // SHOWPLAN_ALL rows (SQL Server 2000)
    void LoadFromTableOracle(TBaseTableData& td); // PLAN_TABLE rows with LEVEL
    void LoadFromTableDB2(TBaseTableData& td);    // the nine columns of the explain-table query
    void LoadFromTableMySQL(TBaseTableData& td);  // EXPLAIN rows
    void LoadFromTableSQLite(TBaseTableData& td); // EXPLAIN QUERY PLAN rows: id, parent, notused, detail
    void LoadFromTextPgSQL(const std::wstring& txt, bool redShift); // EXPLAIN VERBOSE text
    void LoadFromTextNetezza(const std::wstring& txt);              // EXPLAIN text
};

} // namespace qv
