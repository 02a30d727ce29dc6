/*
 * Builds the word-character list by appending extra unchanged to the ASCII set, and shortens a
 * range by at most one quote.
 */
#include "ui/synedit/WordRules.h"

namespace qv {

std::string MemoWordChars(std::string_view extra) {
    std::string chars = "_";
    for (char c = '0'; c <= '9'; ++c) chars += c;
    for (char c = 'A'; c <= 'Z'; ++c) chars += c;
    for (char c = 'a'; c <= 'z'; ++c) chars += c;
    chars += extra;
    return chars;
}

void TrimLoneQuote(char first, char last, std::size_t& s, std::size_t& e) {
    if (e <= s) return;
    const bool opens = first == '"' || first == '[' || first == '`';
    const bool closes = last == '"' || last == ']' || last == '`';
    // The kinds are not compared: '[' at one end and '"' at the other count as a pair.
    if (opens == closes) return;
    if (opens)
        ++s;
    else
        --e;
}

} // namespace qv
