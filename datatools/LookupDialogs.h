// What the two source dialogs of the rule grid decide, as values: "Select Lookup Column" (the
// catalogue's databases, schemas, tables and columns) and "Select Library Data Column" (the
// sample library's tables and columns with their rows). The dialogs' windows are
// datatools/win/SelColForm.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "foundation/SysColors.h"

namespace qv {

class TSampleTable;

// The picture of a column by its type text's bind type.
enum TColumnIcon { ciString, ciNumber, ciDate, ciRaw };
TColumnIcon ColumnIconOf(const std::wstring& typeText);

// What a dialog remembers from one opening to the next while the process runs.
struct TLookupDialogState {
    std::vector<std::wstring> expanded; // the paths of the nodes expanded at closing
    bool preview = false;
    int treeWidth = 0;
};
TLookupDialogState& LookupColumnState();
TLookupDialogState& LibraryColumnState();

// A dotted path cut at its first ".": the first name and the rest.
std::pair<std::wstring, std::wstring> FirstPathPart(const std::wstring& path);
// A library choice split at its last ".": the table and the column ("x.y.col" is table "x.y").
std::pair<std::wstring, std::wstring> LibraryChoiceParts(const std::wstring& choice);
// The library grid of a table: row 0 the column names (from column 1 on), every further row the
// row number in column 0 and at most as many values as there are names.
std::vector<std::vector<std::wstring>> LibraryGridRows(const TSampleTable& t);
// A data cell's background of the library grid: odd rows white, even ones #F4FFF4, the selected
// cell #D0D0ED; the text #400000.
TColor LibraryCellBackground(int row, bool selected);
constexpr TColor kLibraryCellText = RGBColor(0x40, 0, 0);
// The table level of the lookup tree: 1 when it starts at the schemas, else 2.
inline int LookupTableLevel(bool noDb) { return noDb ? 1 : 2; }

} // namespace qv
