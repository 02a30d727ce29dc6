/*
 * Keeps a property grid as one flat list, where an open group's rows sit directly below the top
 * row that opened them and are told apart by a nonzero level. Toggle rebuilds that stretch through
 * CloseGroups and Add. Cells are stored as text, and the pick and integer accessors convert on
 * each call. Opening or closing a group shifts the indexes of later rows, so an index held across
 * Toggle may point elsewhere.
 */
#include "ui/vcl/PropGrid.h"

#include "foundation/TextRules.h"

#include <cwctype>

namespace qv {

namespace {

const std::wstring kEmpty;

} // namespace

const std::vector<TPropPick>& YesNoPicks() {
    static const std::vector<TPropPick> picks{{L"No", 0}, {L"Yes", 1}};
    return picks;
}

int TPropGridModel::Add(TPropRow row, int at) {
    if (row.editor == peYesNo && row.picks.empty()) row.picks = YesNoPicks();
    if (at < 0 || at > Count()) at = Count();
    rows.insert(rows.begin() + at, std::move(row));
    return at;
}

int TPropGridModel::Find(const std::wstring& key) const {
    for (int i = 0; i < Count(); ++i)
        if (rows[size_t(i)].key == key) return i;
    return -1;
}

const std::wstring& TPropGridModel::Text(int row) const {
    return row >= 0 && row < Count() ? rows[size_t(row)].value : kEmpty;
}

void TPropGridModel::SetText(int row, const std::wstring& text) {
    if (row >= 0 && row < Count()) rows[size_t(row)].value = text;
}

intptr_t TPropGridModel::PickValue(int row, intptr_t keep) const {
    if (row < 0 || row >= Count()) return keep;
    const TPropRow& r = rows[size_t(row)];
    for (const TPropPick& p : r.picks)
        if (EqualIdentText(p.text, r.value)) return p.value;
    return keep;
}

void TPropGridModel::SetPickValue(int row, intptr_t value) {
    if (row < 0 || row >= Count()) return;
    TPropRow& r = rows[size_t(row)];
    for (const TPropPick& p : r.picks)
        if (p.value == value) {
            r.value = p.text;
            return;
        }
    // PickValue will not read this number back unless an entry's text equals it; it returns its
    // keep value instead.
    r.value = std::to_wstring(value);
}

int32_t TPropGridModel::IntValue(int row, int32_t keep) const {
    const std::wstring& s = Text(row);
    size_t i = 0;
    while (i < s.size() && s[i] == L' ') ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) ++i;
    if (i == s.size() || !std::iswdigit(s[i])) return keep;
    int64_t v = 0;
    for (; i < s.size() && std::iswdigit(s[i]); ++i) {
        v = v * 10 + (s[i] - L'0');
        // The limit is one above INT32_MAX so that the digits of -2147483648 pass before the sign
        // is applied. Leaving here also stops a long digit run from overflowing v.
        if (v > 0x7FFFFFFFLL + 1) return keep;
    }
    while (i < s.size() && s[i] == L' ') ++i;
    if (i != s.size()) return keep;
    if (s[start] == L'-') v = -v;
    if (v > 0x7FFFFFFF || v < -0x7FFFFFFFLL - 1) return keep;
    return int32_t(v);
}

int TPropGridModel::OpenRow() const {
    for (int i = 0; i < Count(); ++i)
        if (rows[size_t(i)].level == 0 && rows[size_t(i)].expanded) return i;
    return -1;
}

std::wstring TPropGridModel::OpenKey() const {
    const int r = OpenRow();
    return r < 0 ? std::wstring() : rows[size_t(r)].key;
}

void TPropGridModel::CloseGroups() {
    // Runs backwards so that an erase shifts only rows already visited.
    for (int i = Count() - 1; i >= 0; --i) {
        if (rows[size_t(i)].level != 0)
            rows.erase(rows.begin() + i);
        else
            rows[size_t(i)].expanded = false;
    }
}

bool TPropGridModel::Toggle(int row, const std::vector<TPropRow>& groupRows) {
    if (row < 0 || row >= Count() || rows[size_t(row)].level != 0 || rows[size_t(row)].group == 0) return false;
    // Read before CloseGroups, which clears the flag.
    const bool wasOpen = rows[size_t(row)].expanded;
    // The row's index moves when rows of an open group above it go.
    int at = row;
    // With Name, First, a, b, Second and row 4, two group rows go, so at becomes 2.
    for (int i = 0; i < row; ++i)
        if (rows[size_t(i)].level != 0) --at;
    CloseGroups();
    if (wasOpen) return true;
    rows[size_t(at)].expanded = true;
    int pos = at + 1;
    for (TPropRow r : groupRows) {
        // A row left at level 0 would pass for a top row, and CloseGroups would never remove it.
        if (r.level == 0) r.level = 1;
        Add(std::move(r), pos++);
    }
    return true;
}

int TPropGridModel::ShownBefore(int row) const {
    int n = 0;
    for (int i = 0; i < row && i < Count(); ++i)
        if (Shown(i)) ++n;
    return n;
}

} // namespace qv
