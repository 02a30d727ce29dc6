// Fold levels of styled SQL: BEGIN and CASE open a block that END closes, "(" one that ")"
// closes, and a block comment running over several lines folds too. Words and brackets count
// only in their styles, so none inside strings or comments opens anything.
#pragma once
#include <cstdint>
#include <string_view>

namespace qv {

// How many blocks the line opens (positive) or closes (negative); styles[i] is text[i]'s style.
// commentBefore: the line before ended inside a block comment; commentAfter says whether this
// one does.
int SqlFoldDelta(std::string_view text, const uint8_t* styles, bool commentBefore, bool& commentAfter);

} // namespace qv
