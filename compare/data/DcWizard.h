// What the "Data Compare" window decides, as plain values: the page and its buttons, the table
// tree in its five groups, the column tree, the compared-tables tree, manual pairing of tables
// and columns (Map To, Unmap, Key Columns, Move Up and Down), the progress of a run and the
// report's rows and texts. The window only draws these and carries the user's clicks here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compare/data/DataCompare.h"

namespace qv {

// A node of the table, column and compared-tables trees; Idx is null for group nodes.
struct TMapTreeData {
    void* Idx = nullptr; // TCmdTableMap* or TCmdColumnMap*
    bool IsMap = false;
    std::wstring LeftCaption, RightCaption;
    int32_t LeftImg = -1, RightImg = -1; // object kind (otTable ...) or column class, -1 none
    bool MapDisable = false;
    bool maroon = false; // a column pair of incompatible types
};
struct TMapTreeNode {
    TMapTreeData data;
    std::vector<TMapTreeNode> kids;
};

struct TDcButtons {
    bool back = false, next = false, close = true, report = false, save = false, saveScript = false, stop = false,
         schedule = false;
    std::wstring nextCaption = L"Next";
};

struct TDcReport {
    std::wstring title = L"Data Comparison Report", header1, header2, footer;
    struct TRow {
        std::wstring src, dst, status, dataStatus;
    };
    std::vector<TRow> rows;
};

class TDcWizard {
public:
    static constexpr const wchar_t* kGroups[5] = {L"Matching Tables", L"Tables Without Matching Primary Key",
                                                  L"Structurally Different Tables", L"Source Database Only Tables",
                                                  L"Destination Database Only Tables"};
    std::unique_ptr<TDataComparator> FComparator;
    int page = 0;
    bool FCompareCompleted = false;
    uint8_t FSyncCompleted = 0; // 0 none, 1 running, 2 ended
    int32_t FTotalProgress = 0, FCurProgress = 0;
    TCmdTableMap* FNewTblMap = nullptr;
    TCmdColumnMap* FNewColMap = nullptr;
    int limit = 0; // CompareLimit of the current pairing

    // The five groups with their pairs; hint: the row-limit line or empty; keyWarning: some pair
    // has no matching key.
    std::vector<TMapTreeNode> FillTableTree(std::wstring& hint, bool& keyWarning) const;
    std::vector<TMapTreeNode> FillColumnTree(const TCmdTableMap& map) const;
    std::vector<TMapTreeNode> FillResultTree() const;
    // The group a pair goes into (index into kGroups).
    static int GroupOf(const TCmdTableMap& map);

    // Pairs map's table of one side with other (of the other side); the pairs holding either go.
    TCmdTableMap* MapTableTo(TCmdTable* src, TCmdTable* dst);
    void UnmapTable(TCmdTableMap* map);
    // True when the table pair's DiffKind changed (the table tree is to be rebuilt).
    bool RemapColumns(TCmdTableMap& map, TCmdColumn* src, TCmdColumn* dst, bool unpair);
    // "Key Columns": flips the key flag of the pair's columns and files it in its new place.
    bool ToggleKey(TCmdTableMap& map, TCmdColumnMap* col);
    // "Move Up" / "Move Down": only next to a pair of the same category. False when refused.
    bool MoveColumn(TCmdTableMap& map, TCmdColumnMap* col, int delta);

    // WM_APP_CMPPROGRESS: the bar's position in per mille.
    int OnProgress(int units, int totalChange);
    TDcButtons Buttons(bool bothChecked) const;
    // scopeWord "database", "schema" or "table"; options: the captions of the checked boxes.
    TDcReport Report(const TComparatorParams& p, const std::wstring& scopeWord,
                     const std::vector<std::wstring>& options) const;
};

} // namespace qv
