// What a memo counts as a word: the word characters beyond letters and digits, and the range a
// double click selects, which leaves a quote out when it stands on one side only.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// The ASCII word characters: letters, digits, "_" and extra. Characters beyond ASCII are words
// by their Unicode category (letters and digits), whatever is set here.
std::string MemoWordChars(std::string_view extra);

// A word range [s, e) whose first character is first and last is last: an opening quote ('"',
// '[' or the backquote) without a closing one ('"', ']' or the backquote) at the other end, or
// a closing one without an opening one, is left out; both or neither keep the range.
void TrimLoneQuote(char first, char last, std::size_t& s, std::size_t& e);

} // namespace qv
