/*
 * Turns the state of a pivot slice into a flat list of menu items, and a chosen item id back into
 * a change of that slice. The id carries both field and action, so the two functions share only
 * the numbering. Ticks are read from the slice as it stands, so the list has to be made again
 * after a command. Applying a command edits the axis and measure lists but aggregates nothing.
 */
#include "ui/pivot/PivotFieldMenu.h"

#include <algorithm>

#include "foundation/TextRules.h"

namespace qv {

namespace {

bool Has(const std::vector<int>& v, int f) { return std::find(v.begin(), v.end(), f) != v.end(); }
void Drop(std::vector<int>& v, int f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }
// Relies on pfaSum to pfaMax standing in the order of TPivotAgg: pfaAverage is 4, less pfaSum (2)
// gives 2, paAverage.
TPivotAgg AggOf(int action) { return TPivotAgg(action - pfaSum); }

} // namespace

std::vector<TPivotMenuItem> PivotFieldMenu(const TPivotSlice& s) {
    static const wchar_t* captions[pfaCount_] = {L"On Rows", L"On Columns", L"Sum", L"Count",
                                                 L"Average", L"Min",        L"Max", L"Remove"};
    std::vector<TPivotMenuItem> out;
    const TPivotCube& c = s.Cube();
    // The fields by their names, as the slice lists them.
    std::vector<int> order(size_t(c.FieldCount()));
    for (int f = 0; f < c.FieldCount(); ++f) order[size_t(f)] = f;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return CompareIdentText(c.Field(a).name, c.Field(b).name) < 0; });
    for (int f : order) {
        out.push_back({0, c.Field(f).name, false, true, f});
        const bool numeric = c.IsNumeric(f);
        for (int a = 0; a < pfaCount_; ++a) {
            // The id holds the field's index, not its place in the sorted menu: average of field 2
            // is 1000 + 2 * 16 + 4 = 1036.
            TPivotMenuItem it{kPivotMenuBase + f * 16 + a, captions[a], false, true, f};
            if (a == pfaRows)
                it.checked = Has(s.rowFields, f);
            else if (a == pfaColumns)
                it.checked = Has(s.colFields, f);
            else if (a >= pfaSum && a <= pfaMax) {
                it.checked = std::any_of(s.measures.begin(), s.measures.end(),
                                         [&](const TPivotMeasure& m) { return m.field == f && m.agg == AggOf(a); });
                it.enabled = numeric || a == pfaCount; // texts are only counted
            }
            out.push_back(it);
        }
    }
    return out;
}

bool ApplyPivotFieldCommand(TPivotSlice& s, int id) {
    const int f = (id - kPivotMenuBase) / 16, a = (id - kPivotMenuBase) % 16;
    // Refuses a header's id 0, which lies below the base, and the remainders 8 to 15, which belong
    // to no action.
    if (id < kPivotMenuBase || f >= s.Cube().FieldCount() || a >= pfaCount_) return false;
    switch (a) {
        case pfaRows:
        case pfaColumns: {
            std::vector<int>& to = a == pfaRows ? s.rowFields : s.colFields;
            // Must be read before the drops. A field already on the chosen axis is taken off it;
            // otherwise it leaves the other axis and goes last on this one.
            const bool was = Has(to, f);
            Drop(s.rowFields, f);
            Drop(s.colFields, f);
            if (!was) to.push_back(f);
            return true;
        }
        case pfaRemove:
            Drop(s.rowFields, f);
            Drop(s.colFields, f);
            s.measures.erase(std::remove_if(s.measures.begin(), s.measures.end(),
                                            [&](const TPivotMeasure& m) { return m.field == f; }),
                             s.measures.end());
            return true;
        default: {
            // The same rule as the menu's enabled flag, checked again because the id alone does
            // not tell whether the item was enabled.
            if (!s.Cube().IsNumeric(f) && a != pfaCount) return false;
            const TPivotAgg agg = AggOf(a);
            auto it = std::find_if(s.measures.begin(), s.measures.end(),
                                   [&](const TPivotMeasure& m) { return m.field == f && m.agg == agg; });
            if (it != s.measures.end())
                s.measures.erase(it);
            else
                s.measures.push_back({f, agg});
            return true;
        }
    }
}

} // namespace qv
