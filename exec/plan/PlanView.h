// What the execution plan view shows and does, decided as plain values so the window only
// carries it out: the ten columns per database kind, the cell texts and tooltips of a node, the
// column decimals, the costliest nodes (hiliFlags), the popup menu, expanding by level, the
// Show XML / Show Text pane, and the file a save writes ("explan" XML or the server's own XML),
// which LoadExplan reads back. The view's plan root lives here (TPlanViewData).
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "exec/plan/PlanNode.h"
#include "foundation/Kinds.h"

namespace qv {

class TTableData;

constexpr int kPlanColumns = 10;
struct TPlanColumn {
    std::wstring caption;
    int width = 70;
    bool alignRight = false;
    bool visible = true;
};
// The ten columns of a view of the kind, hidden ones included (their place stays).
std::array<TPlanColumn, kPlanColumns> PlanColumns(TDbType dbType);
// The attribute of a column in a saved "explan": the caption without every character other than
// 0-9, A-Z, a-z and "_" ("Cost %" -> "Cost", "I/O Cost" -> "IOCost").
std::wstring ExplanAttrName(const std::wstring& caption);

// The highlighted column shared by every plan view of the process: 0 none, else 2 to 7; not saved.
int PlanHiliColumn();
// A menu item (tag 1-9) or a header click on a column from 2 to 7: that column becomes the
// highlighted one, or none when it already was. False when col is not one that can be chosen.
bool TogglePlanHiliColumn(int col);

// Popup menu tags: 1-9 a highlighted column, 11-14 a level, and these.
enum : int { pmExpandAll = 101, pmCollapseAll = 102, pmShowXml = 103, pmShowText = 104 };
struct TPlanMenuItem {
    std::wstring caption; // "-" a separator
    int tag = 0;
    std::vector<TPlanMenuItem> items; // the sub-items of "Highlight Costliest"
};
std::vector<TPlanMenuItem> PlanMenuItems(TDbType dbType);
// Expanding to a level (tags 11-19, level = tag - 10): whether a node at depth (1 for the top
// level) is expanded. Level 1 shows the top-level nodes collapsed.
constexpr bool ExpandedAtLevel(int level, int depth) noexcept { return level - depth > 0; }

// The plain-text pane of Show XML / Show Text: empty text opens nothing.
struct TPlanTextPane {
    std::wstring caption; // also the hint
    std::wstring text;
    int tabIcon = 9;
};

class TPlanViewData {
public:
    explicit TPlanViewData(TDbType dbType);
    TDbType DbType() const { return dbType_; }
    TepNode& Data() { return *data_; }
    const TepNode& Data() const { return *data_; }
    const std::array<TPlanColumn, kPlanColumns>& Columns() const { return columns_; }

    // One more plan under the root (TepNode::Load with the kind; td: plan rows, else txt), the
    // costliest nodes marked again, dataXML := the source (the rows as a text table for td),
    // the column decimals recomputed.
    void LoadPlan(const std::wstring& txt, TTableData* td);
    // The root's plans replaced by those of a saved "explan" text; false with error (nothing
    // changed) when it is not one.
    bool LoadExplan(const std::wstring& xml, std::wstring& error);

    // What a cell of the node shows (OnGetText) and its tooltip (OnGetHint; may hold CR LF).
    std::wstring CellText(const TepNode& n, int col) const;
    std::wstring Hint(const TepNode& n, int col) const;
    int Decimals(int col) const { return col >= 0 && col < kPlanColumns ? decimals_[size_t(col)] : 0; }
    // Marks the costliest nodes for PlanHiliColumn() (hiliFlags := the column), resetting all others.
    void UpdateHili();
    // After the tree was changed in place: the marks and the column decimals again.
    void Recompute();

    // Show XML (pmShowXml) or Show Text (pmShowText) for this kind; empty text when the kind has
    // no such item or nothing was loaded.
    TPlanTextPane TextPane(int tag) const;
    // What SaveData writes: false for formats other than 0 (the pane's own) and 2 (XML), nothing
    // written. version: the engine's "major.minor.build".
    bool SaveText(int format, const std::wstring& version, std::wstring& text) const;

    std::wstring dataXML; // the source of the last plan loaded

private:
    void UpdateDecimals();
    TDbType dbType_;
    std::unique_ptr<TepNode> data_;
    std::array<TPlanColumn, kPlanColumns> columns_;
    std::array<int, kPlanColumns> decimals_{};
};

// The bytes of a saved plan file: UTF-8 after its byte-order mark, as every saved plan's XML
// declaration says (an ANSI file would lose the names outside the code page).
std::string PlanFileBytes(const std::wstring& text);

// The SQL Server plan XML one element per line, children indented by two blanks; text that
// does not parse comes back unchanged. Its declaration then names UTF-8, the encoding plan files
// are written in.
std::wstring ReindentPlanXml(const std::wstring& xml);
// A saved plan nested deeper is refused (LoadExplan); ReindentPlanXml writes a document nested
// deeper than kMaxIndentedPlanDepth without indentation.
inline constexpr int kMaxSavedPlanDepth = 1000;
inline constexpr int kMaxIndentedPlanDepth = 200;

} // namespace qv
