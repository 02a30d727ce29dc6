// The property grid as plain values: a list of name/value rows, each with its editor (text,
// read-only, editable or fixed pick list, Yes/No, browse, or a button that opens something),
// its pick entries (the text shown and the number stored), its indentation, a height (0 keeps a
// row but hides it), and the group of further rows it opens in place below itself. At most one
// group is open at a time; opening one closes the other. The Win32 control (win/PropGrid.h)
// only shows these rows and hands the user's edits back. Nothing here knows what the rows mean.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

// One entry of a pick list: the text shown and the number stored with it.
struct TPropPick {
    std::wstring text;
    intptr_t value = 0;
};

enum TPropEditor : uint8_t {
    peText,      // free text
    peReadOnly,  // shown only (edited elsewhere: a memo, a panel, a captured key)
    pePickList,  // text, or an entry of the list
    peFixedList, // an entry of the list only
    peYesNo,     // "No" / "Yes"
    peBrowse,    // text with a "..." button that picks a file or folder
    peOpens,     // read-only with a "..." button: opens a group, a dialog or a panel
};

struct TPropRow {
    std::wstring key; // the caption shown in the name column
    std::wstring value;
    TPropEditor editor = peText;
    std::vector<TPropPick> picks;
    int level = 0;   // 0 a top row, 1 a row of an open group (indented), 10 a placeholder
    int height = -1; // -1 the grid's default, 0 kept but not shown, else pixels
    int group = 0;   // peOpens rows: the group this row opens in place (0: a dialog)
    bool expanded = false;
    std::wstring deftxt;  // grey text shown in an empty cell
    int tag = 0;          // the owner's number for the row
    bool secret = false;  // a password: its value is drawn masked
    bool keyCell = false; // a read-only row that takes the key pressed on it
    int keyWord = 0;      // that key (the owner's coding)
};

class TPropGridModel {
public:
    std::vector<TPropRow> rows;

    int Count() const { return int(rows.size()); }
    // Appends (at < 0) or inserts the row; its index.
    int Add(TPropRow row, int at = -1);
    // The first row with that key, -1 when none.
    int Find(const std::wstring& key) const;

    const std::wstring& Text(int row) const;
    void SetText(int row, const std::wstring& text);
    // The number of the entry whose text is the cell's (ignoring case); keep when none.
    intptr_t PickValue(int row, intptr_t keep) const;
    // The cell shows the entry that stores value; the decimal number when none does.
    void SetPickValue(int row, intptr_t value);
    bool YesNo(int row) const { return PickValue(row, 0) != 0; }
    void SetYesNo(int row, bool on) { SetPickValue(row, on ? 1 : 0); }
    // The cell as a whole number; keep when it is not one.
    int32_t IntValue(int row, int32_t keep) const;
    void SetInt(int row, int32_t v) { SetText(row, std::to_wstring(v)); }

    // The top row whose group is open, -1 when none.
    int OpenRow() const;
    // The key of the open group's row, empty when none.
    std::wstring OpenKey() const;
    // Closes the open group: its rows are removed, every row's expanded cleared.
    void CloseGroups();
    // Opens the group of top row `row` with its rows inserted below it (closing another group
    // first), or closes it when it is the open one; false for a row that opens no group.
    bool Toggle(int row, const std::vector<TPropRow>& groupRows);
    // Shown: not a zero-height row.
    bool Shown(int row) const { return row >= 0 && row < Count() && rows[size_t(row)].height != 0; }
    // The rows shown above `row` (what a memo or panel placed at a row counts).
    int ShownBefore(int row) const;
};

// The Yes/No list every Yes/No row offers.
const std::vector<TPropPick>& YesNoPicks();

} // namespace qv
