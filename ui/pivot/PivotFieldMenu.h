// The pivot grid's own commands as values: per field, put it on rows or columns, make it a
// measure with an aggregate, or take it out of the slice. The window only shows the items and
// hands back the chosen id.
#pragma once
#include <string>
#include <vector>

#include "ui/pivot/PivotSlice.h"

namespace qv {

enum TPivotFieldAction : int {
    pfaRows,
    pfaColumns,
    pfaSum,
    pfaCount,
    pfaAverage,
    pfaMin,
    pfaMax,
    pfaRemove,
    pfaCount_
};

struct TPivotMenuItem {
    int id = 0; // 0: a field's sub-menu header
    std::wstring caption;
    bool checked = false, enabled = true;
    int field = -1;
};
constexpr int kPivotMenuBase = 1000;

// The field sub-menus ordered by field name: a header (id 0) and its eight actions each.
std::vector<TPivotMenuItem> PivotFieldMenu(const TPivotSlice& slice);
// Carries out a chosen id (true when the slice changed; Build is the caller's).
bool ApplyPivotFieldCommand(TPivotSlice& slice, int id);

} // namespace qv
