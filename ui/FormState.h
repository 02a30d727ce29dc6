// What the forms file remembers of a form between runs of the host: its window state and
// restored bounds (section: the form's class name), the columns of its trees and list views
// (section: class name + "." + component name), and the most-recently-used lists of its combo
// boxes (sections named by the caller). No Win32 here; the base form fills and applies it.
#pragma once
#include "foundation/Geometry.h"
#include "ui/FormPlacement.h"
#include "ui/IniFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TTreeColumnsState {
    std::wstring name;       // the tree's component name
    std::vector<int> widths; // "cw_0", "cw_1", …
    int sortColumn = -1;     // "c_sort"
    int sortDirection = 0;   // "c_order"
};

struct TListColumnsState {
    std::wstring name;       // the list view's component name
    std::int32_t tag = 0;    // "tag": its sort state
    std::vector<int> widths; // "cw_0", "cw_1", …
};

struct TFormState {
    int windowState = 0; // "state": 0 normal, 1 minimized, 2 maximized
    TRect bounds;        // "pos_x", "pos_y", "width", "height": the restored rectangle
    std::vector<TTreeColumnsState> trees;
    std::vector<TListColumnsState> lists;
};

// Writes the form's section and one section per tree and list view.
void SaveFormState(TIniFile& ini, const std::wstring& className, const TFormState& state);
// False (state untouched) when the form's section is missing. Otherwise every value found
// replaces the one in state, which holds the current values as defaults; trees and lists are
// matched by name, columns by index (no column is added or removed).
bool LoadFormState(const TIniFile& ini, const std::wstring& className, TFormState& state);

// Where a loaded form goes: state 2 keeps the current bounds (the form is maximized over
// them); a fixed border keeps the current size at the loaded position; otherwise the loaded
// bounds. Then kept inside a monitor's work area.
TRect PlaceLoadedForm(const std::vector<TMonitorArea>& monitors, const TFormState& loaded, const TRect& current,
                      bool fixedBorder);

// Appends "Item1", "Item2", … of the section to list, up to the first missing or empty value.
void LoadMRUList(const TIniFile& ini, std::vector<std::wstring>& list, const std::wstring& section);
// Nothing when text is empty or already first (false). Otherwise text moves to the top (a new
// text after the list was cut to 9, so it holds at most 10), and the section is erased and
// rewritten as "Item1" … "ItemN"; true.
bool SaveMRUList(TIniFile& ini, const std::wstring& text, std::vector<std::wstring>& list, const std::wstring& section);

} // namespace qv
