/*
 * Decides whether a name passes the tree's filter and how good the match is. The two answers are
 * independent: the filter gives a yes or no by method, while the grade looks only at where the key
 * occurs in the name, whatever the method.
 */
#include "explorer/DbTreeFilter.h"

#include "foundation/MySysUtils.h"

namespace qv {

const wchar_t* DbTreeFilterCaption(int style) {
    switch (style) {
        case dfsStartsWith:
            return L"Name Starts with Key String";
        case dfsContains:
            return L"Name Contains Key String, Order Alphabetically";
        case dfsAbbrev:
            return L"Name Contains Characters from Key String, Order Alphabetically";
        case dfsContainsBest:
            return L"Name Contains Key String, Order by Best Match";
        case dfsAbbrevBest:
            return L"Name Contains Characters from Key String, Order by Best Match";
        default:
            return L"";
    }
}

bool DbTreeMatchesFilter(const std::wstring& name, const std::wstring& key, int style) {
    if (key.empty()) return true;
    switch (style) {
        case dfsStartsWith:
            return StartsText(key, name);
        case dfsContains:
        case dfsContainsBest:
            return PosText(name, key) > 0;
        case dfsAbbrev:
        case dfsAbbrevBest:
            return MatchesAbbrev(name, key);
        default:
            return true;
    }
}

int DbTreeBestMatchGrade(const std::wstring& name, const std::wstring& key) {
    const int p = key.empty() ? 0 : PosText(name, key);
    // Not found is the worst grade: with it as 0 every abbreviation match of method 4 would sort
    // before the names that hold the key itself.
    if (p <= 0) return 5;
    if (p == 1) return 1;
    // PosText counts from 1, so p - 2 indexes the character before the match; the returns above
    // guarantee p is at least 2.
    const wchar_t before = name[static_cast<std::size_t>(p) - 2];
    if (before != L' ' && before != L'_') return 4;
    // Index just past the match. For key "dep", "emp_dep_id" has p = 5 and end = 7, where "_"
    // gives 2; "emp_department" has "a" there and gives 3.
    const std::size_t end = static_cast<std::size_t>(p) - 1 + key.size();
    if (end >= name.size() || name[end] == L' ' || name[end] == L'_') return 2;
    return 3;
}

} // namespace qv
