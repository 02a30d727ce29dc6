// Editor text written with its caret as a '|' mark ("select * from |t"): the tests that set up
// an editor write their cases this way and split them here into the text and the caret.
#pragma once
#include <string>
#include <utility>

namespace qv {

struct TCaretMarked {
    std::wstring text; // without the mark
    int caret = 0;     // where the mark stood, in UTF-16 code units
};

// Removes the first '|'; without one the caret is at the text's end.
inline TCaretMarked SplitCaretMark(std::wstring marked) {
    const size_t bar = marked.find(L'|');
    if (bar == std::wstring::npos) {
        const int end = int(marked.size());
        return {std::move(marked), end};
    }
    marked.erase(bar, 1);
    return {std::move(marked), int(bar)};
}

} // namespace qv
