// The tables of the row and text plan loaders that the plan view shows too: MySQL's join
// types (caption, icon and the tooltip of a node's descIdx). The loaders are TepNode members.
#pragma once

namespace qv {

// Record 0 is "Unknown" (no type, no icon, no description); 1..12 the join types EXPLAIN
// names in its "type" column. desc: one to five lines joined by CR LF.
struct TMySqlJoinType {
    const wchar_t* type;
    const wchar_t* caption;
    int icon;
    const wchar_t* desc;
};
constexpr int kMySqlJoinTypeCount = 13;
extern const TMySqlJoinType kMySqlJoinTypes[kMySqlJoinTypeCount];

} // namespace qv
