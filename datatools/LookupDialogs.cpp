/*
 * Works out what two column-picking dialogs show: a column's icon, the parts of a dotted name, and
 * the text and colours of the library grid. The functions keep nothing between calls except the
 * two state accessors, which hand out one static record each by reference.
 */
#include "datatools/LookupDialogs.h"

#include "datatools/BindTypes.h"
#include "datatools/DgSource.h"

namespace qv {

TColumnIcon ColumnIconOf(const std::wstring& typeText) {
    switch (GetBindType(typeText)) {
        case btString:
        case btInterval:
        case btIntervalDS:
        case btStringW:
            return ciString;
        case btInteger:
        case btFloat:
        // Of the interval types only this one counts as a number; the other two show as strings.
        case btIntervalYM:
            return ciNumber;
        case btTimestamp:
            return ciDate;
        default:
            return ciRaw;
    }
}

TLookupDialogState& LookupColumnState() {
    static TLookupDialogState s;
    return s;
}

TLookupDialogState& LibraryColumnState() {
    static TLookupDialogState s;
    return s;
}

std::pair<std::wstring, std::wstring> FirstPathPart(const std::wstring& path) {
    const size_t dot = path.find(L'.');
    // Without a dot the whole path is the first name: "d.s.t" gives "d" and "s.t", while "d" gives
    // "d" and an empty rest.
    if (dot == std::wstring::npos) return {path, L""};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

std::pair<std::wstring, std::wstring> LibraryChoiceParts(const std::wstring& choice) {
    const size_t dot = choice.rfind(L'.');
    if (dot == std::wstring::npos) return {choice, L""};
    return {choice.substr(0, dot), choice.substr(dot + 1)};
}

std::vector<std::vector<std::wstring>> LibraryGridRows(const TSampleTable& t) {
    std::vector<std::vector<std::wstring>> rows;
    std::vector<std::wstring> head{L""};
    for (auto& c : t.Columns()) head.push_back(c);
    rows.push_back(head);
    const size_t names = t.Columns().size();
    for (size_t r = 0; r < t.Data().size(); ++r) {
        std::vector<std::wstring> row{std::to_wstring(r + 1)};
        auto values = SplitLibraryLine(t.Data()[r]);
        // Surplus values are cut so that no row is wider than the header. A line with fewer values
        // leaves a shorter row, so check a row's length before indexing it.
        if (values.size() > names) values.resize(names);
        row.insert(row.end(), values.begin(), values.end());
        rows.push_back(std::move(row));
    }
    return rows;
}

TColor LibraryCellBackground(int row, bool selected) {
    if (selected) return RGBColor(0xD0, 0xD0, 0xED);
    return row % 2 ? clWhite : RGBColor(0xF4, 0xFF, 0xF4);
}

} // namespace qv
