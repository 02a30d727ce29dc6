// The regular-expression lexer of the shared editor resources: the parts of a search pattern
// (escapes, character classes, groups, quantifiers, anchors, alternation) as one style per byte
// of its UTF-8 text, so a text box can colour the pattern as the user types it. Every special
// character is ASCII, so the bytes of other characters are always plain text. Never throws: an
// unclosed class or group, or a quantifier with nothing before it, is styled as an error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum TRegexStyle : std::uint8_t {
    rxText,        // a character matched as it stands
    rxEscape,      // \d, \., \x41, \u00e4 ...
    rxClass,       // [a-z], [^0-9], [[:alpha:]] with their content
    rxGroup,       // ( (?: (?i) )
    rxQuantifier,  // * + ? {2} {2,5} and their lazy ?
    rxAnchor,      // ^ $ and the dot
    rxAlternation, // |
    rxError,       // what cannot stand here: ) without (, [ or ( left open, a quantifier at the start
    rxStyleCount
};

// One style per byte of utf8.
std::vector<std::uint8_t> RegexStyles(std::string_view utf8);

// The same for a substitution template (the replace text of a regular-expression replace):
// references to the match ($1, ${2}, ${name}, $name, $&) are styled rxGroup, the "$$" that
// stands for a dollar rxEscape, a "$" that refers to nothing or a "${" never closed rxError.
std::vector<std::uint8_t> TemplateStyles(std::string_view utf8);

} // namespace qv
