// The name filter of the object tree: the five name-matching methods, the best-match grade that
// orders names under methods 3 and 4, and which node kinds the filter applies to. Pure rules,
// shared by every tree and by the benchmarks.
#pragma once
#include "foundation/Kinds.h"

#include <string>

namespace qv {

// The name-matching methods of the filter box, by value; the frame's menu offers them in the
// order 0, 1, 3, 2, 4.
enum TDbTreeFilterStyle {
    dfsStartsWith = 0,   // "Name Starts with Key String"
    dfsContains = 1,     // "Name Contains Key String, Order Alphabetically"
    dfsAbbrev = 2,       // "Name Contains Characters from Key String, Order Alphabetically"
    dfsContainsBest = 3, // "Name Contains Key String, Order by Best Match"
    dfsAbbrevBest = 4,   // "Name Contains Characters from Key String, Order by Best Match"
};
constexpr int kDbTreeFilterStyles = 5;
// The caption of a method for the menu; empty for a value outside the table.
const wchar_t* DbTreeFilterCaption(int style);

// True for an empty key; otherwise by the method, letters compared ignoring case. A value
// outside the table lets every name pass.
bool DbTreeMatchesFilter(const std::wstring& name, const std::wstring& key, int style);

// How well name matches key, lower first: 1 the key starts the name; 2 it follows a blank or "_"
// and ends a word (the name's end, a blank or "_" after it); 3 it follows a separator inside a
// longer word; 4 it is inside a word; 5 the key does not occur as one run (an abbreviation
// match under method 4, or no match at all), so such names come after every real hit.
int DbTreeBestMatchGrade(const std::wstring& name, const std::wstring& key);

// Whether a method orders by best match.
inline bool DbTreeFilterOrdersByMatch(int style) { return style == dfsContainsBest || style == dfsAbbrevBest; }

// The kinds the filter applies to: roles to triggers (servers, databases, schemas, columns,
// arguments and extended objects are never hidden by it).
inline bool DbTreeFilterableKind(TObjType t) { return t >= otRole && t <= otTrigger; }

} // namespace qv
