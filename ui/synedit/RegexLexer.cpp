/*
 * Colours a search pattern or a replacement template in one pass from left to right, writing one
 * style per byte. RegexStyles chooses a token by its first character, marks its bytes and jumps to
 * its end. Between tokens it carries the stack of open groups and whether a quantifier may come
 * next. Groups still open at the end of the text are turned into errors afterwards. TemplateStyles
 * is a separate scan that looks for dollar references and shares no state with it.
 */
#include "foundation/TextRules.h"
#include "ui/synedit/RegexLexer.h"

#include <cctype>

namespace qv {

namespace {

// The end (one past) of a {m}, {m,} or {m,n} quantifier starting at i, or i when it is none
// (a brace that quantifies nothing is a plain character).
size_t BraceQuantifierEnd(std::string_view s, size_t i) {
    size_t j = i + 1;
    const size_t digits = j;
    while (j < s.size() && IsAsciiDigit(s[j])) ++j;
    // Without a digit after the brace it is no quantifier, so {,5} stays plain text.
    if (j == digits) return i;
    if (j < s.size() && s[j] == ',') {
        ++j;
        while (j < s.size() && IsAsciiDigit(s[j])) ++j;
    }
    return j < s.size() && s[j] == '}' ? j + 1 : i;
}

// The end of an escape at i (a backslash): \xHH, \uHHHH, \x{...}, else the next character.
size_t EscapeEnd(std::string_view s, size_t i) {
    size_t j = i + 1;
    // A lone backslash at the end of the text: the result equals the text's size, which ends the
    // caller's loop.
    if (j >= s.size()) return j;
    const char c = s[j++];
    auto hex = [&](size_t n) {
        // Takes at most n hex digits and stops early at anything else, so \x4g ends after the 4.
        for (size_t k = 0; k < n && j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j])); ++k) ++j;
    };
    if (c == 'x' && j < s.size() && s[j] == '{') {
        const size_t close = s.find('}', j);
        // An unclosed \x{ takes the rest of the text as one escape.
        return close == std::string_view::npos ? s.size() : close + 1;
    }
    if (c == 'x') hex(2);
    if (c == 'u') hex(4);
    // A multi-byte character after the backslash is escaped whole.
    while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
    return j;
}

} // namespace

std::vector<std::uint8_t> RegexStyles(std::string_view s) {
    std::vector<std::uint8_t> st(s.size(), rxText);
    std::vector<size_t> open; // positions of groups not yet closed
    bool canQuantify = false; // something before that a quantifier applies to
    size_t i = 0;
    auto mark = [&](size_t from, size_t to, TRegexStyle k) {
        for (size_t p = from; p < to && p < st.size(); ++p) st[p] = k;
    };
    while (i < s.size()) {
        const char c = s[i];
        size_t end = i + 1;
        switch (c) {
            case '\\':
                end = EscapeEnd(s, i);
                mark(i, end, rxEscape);
                canQuantify = true;
                break;
            case '[': {
                // A class runs to the first ] that is not its first member ([]a] holds ]); escapes
                // and POSIX names ([:alpha:]) inside it are part of it.
                size_t j = i + 1;
                if (j < s.size() && s[j] == '^') ++j;
                // Tested after the ^, so in [^]a] the first ] is a member too and the class ends
                // at the second.
                if (j < s.size() && s[j] == ']') ++j;
                bool closed = false;
                while (j < s.size()) {
                    if (s[j] == '\\') {
                        // Jumping over the whole escape keeps the first ] of [\]] from closing the
                        // class.
                        j = EscapeEnd(s, j);
                        continue;
                    }
                    if (s[j] == '[' && j + 1 < s.size() && s[j + 1] == ':') {
                        // When no :] follows, the [ is an ordinary member and the scan goes on
                        // byte by byte.
                        const size_t e = s.find(":]", j + 2);
                        if (e != std::string_view::npos) {
                            j = e + 2;
                            continue;
                        }
                    }
                    if (s[j] == ']') {
                        closed = true;
                        ++j;
                        break;
                    }
                    ++j;
                }
                // For a class left open j is the text's size, so everything from the [ on becomes
                // an error.
                end = j;
                mark(i, end, closed ? rxClass : rxError);
                canQuantify = closed;
                break;
            }
            case '(':
                // (?:  (?=  (?!  (?i) and the like open with their marker.
                if (i + 1 < s.size() && s[i + 1] == '?') {
                    end = i + 2;
                    // In (?i) this stops before the ), which the next turn of the loop handles
                    // like the end of any group.
                    while (end < s.size() && s[end] != ')' && s[end] != ':' && s[end] != '(' &&
                           (std::isalpha(static_cast<unsigned char>(s[end])) || s[end] == '-' || s[end] == '=' ||
                            s[end] == '!' || s[end] == '<'))
                        ++end;
                    if (end < s.size() && s[end] == ':') ++end;
                }
                open.push_back(i);
                mark(i, end, rxGroup);
                // Nothing stands inside the new group yet, so the star in (*a) is an error.
                canQuantify = false;
                break;
            case ')':
                if (open.empty()) {
                    mark(i, end, rxError);
                } else {
                    open.pop_back();
                    mark(i, end, rxGroup);
                }
                canQuantify = true;
                break;
            case '*':
            case '+':
            case '?':
                if (i + 1 < s.size() && (s[i + 1] == '?' || s[i + 1] == '+')) end = i + 2; // lazy, possessive
                mark(i, end, canQuantify ? rxQuantifier : rxError);
                // A quantifier cannot be quantified again: in a** the second star is an error,
                // while a*? was taken whole above.
                canQuantify = false;
                break;
            case '{': {
                const size_t q = BraceQuantifierEnd(s, i);
                if (q == i) {
                    canQuantify = true; // a plain brace
                    break;
                }
                end = q < s.size() && s[q] == '?' ? q + 1 : q;
                mark(i, end, canQuantify ? rxQuantifier : rxError);
                canQuantify = false;
                break;
            }
            case '^':
            case '$':
                mark(i, end, rxAnchor);
                canQuantify = false;
                break;
            case '.':
                mark(i, end, rxAnchor);
                canQuantify = true;
                break;
            case '|':
                mark(i, end, rxAlternation);
                canQuantify = false;
                break;
            default:
                canQuantify = true;
                break;
        }
        i = end;
    }
    // Only the parenthesis itself changes: in (?:a byte 0 becomes rxError and bytes 1 and 2 stay
    // rxGroup.
    for (size_t p : open) st[p] = rxError; // a group never closed
    return st;
}

std::vector<std::uint8_t> TemplateStyles(std::string_view s) {
    std::vector<std::uint8_t> st(s.size(), rxText);
    auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '$') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::uint8_t style = rxGroup;
        if (j < s.size() && s[j] == '$') {
            ++j, style = rxEscape;
        } else if (j < s.size() && s[j] == '&') {
            ++j;
        } else if (j < s.size() && s[j] == '{') {
            size_t k = j + 1;
            while (k < s.size() && isName(s[k])) ++k;
            // The name must have at least one character, so ${} is an error as well. On an error
            // the scan resumes where the name stopped: in ${a-b} the bytes ${a are marked and -b}
            // stays plain.
            if (k < s.size() && s[k] == '}' && k > j + 1)
                j = k + 1;
            else
                j = k, style = rxError;
        } else if (j < s.size() && isName(s[j])) {
            // A leading digit makes a numbered reference that ends at the first other character:
            // in $12ab only $12 is styled.
            if (IsAsciiDigit(s[j]))
                while (j < s.size() && IsAsciiDigit(s[j])) ++j;
            else
                while (j < s.size() && isName(s[j])) ++j;
        } else {
            // Here j is i + 1, so just the dollar is marked and the scan still moves on.
            style = rxError;
        }
        for (size_t k = i; k < j; ++k) st[k] = style;
        i = j;
    }
    return st;
}

} // namespace qv
