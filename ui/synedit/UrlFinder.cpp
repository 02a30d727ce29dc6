#include "ui/synedit/UrlFinder.h"

#include "foundation/TextRules.h"

namespace qv {

namespace {

bool Alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool StartsNoCase(std::string_view s, std::size_t at, std::string_view lower) {
    // The subtraction is unsigned, so at must not exceed s.size(); FindUrls passes an i below it.
    if (s.size() - at < lower.size()) return false;
    // Only the text is lowered, so the pattern must already be in lower case.
    for (std::size_t k = 0; k < lower.size(); ++k)
        if (AsciiLower(s[at + k]) != lower[k]) return false;
    return true;
}

// Characters an address may hold after its start (RFC 3986's, without the quote marks and
// brackets that usually enclose an address in text).
bool UrlChar(char c) {
    if (Alnum(c)) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case ':':
        case '/':
        case '?':
        case '#':
        case '@':
        case '!':
        case '$':
        case '&':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case '%':
        case '(':
        case ')':
            return true;
        default:
            return false;
    }
}

bool MailLocalChar(char c) { return Alnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'; }
bool DomainChar(char c) { return Alnum(c) || c == '.' || c == '-'; }

// Past the address that starts at i, without trailing punctuation.
std::size_t UrlEnd(std::string_view s, std::size_t i) {
    std::size_t e = i;
    int open = 0;
    while (e < s.size() && UrlChar(s[e])) {
        if (s[e] == '(') ++open;
        if (s[e] == ')') {
            if (open == 0) break;
            --open;
        }
        ++e;
    }
    // These characters are valid inside an address, so they can be cut only once its end is known.
    // If nothing else was there, the result is i itself, which means no address.
    while (e > i && (s[e - 1] == '.' || s[e - 1] == ',' || s[e - 1] == ';' || s[e - 1] == ':' || s[e - 1] == '!' ||
                     s[e - 1] == '?'))
        --e;
    return e;
}

// A mail address "local@domain.tld" at i: its end, else 0.
std::size_t MailEnd(std::string_view s, std::size_t i) {
    std::size_t at = i;
    while (at < s.size() && MailLocalChar(s[at])) ++at;
    // 0 can stand for "none", since a match ends beyond its "@".
    if (at == i || at >= s.size() || s[at] != '@') return 0;
    std::size_t e = at + 1;
    while (e < s.size() && DomainChar(s[e])) ++e;
    while (e > at + 1 && (s[e - 1] == '.' || s[e - 1] == '-')) --e;
    const std::string_view domain = s.substr(at + 1, e - at - 1);
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || domain.size() - dot - 1 < 2) return 0;
    for (std::size_t k = dot + 1; k < domain.size(); ++k)
        if (!((domain[k] >= 'a' && domain[k] <= 'z') || (domain[k] >= 'A' && domain[k] <= 'Z'))) return 0;
    return e;
}

} // namespace

std::vector<TUrlMatch> FindUrls(std::string_view s) {
    std::vector<TUrlMatch> out;
    std::size_t i = 0;
    while (i < s.size()) {
        // No address starts right after a character that could belong to a mail address or domain,
        // so the tail of a rejected one is not picked up as a link of its own.
        const bool start = i == 0 || !(Alnum(s[i - 1]) || s[i - 1] == '.' || s[i - 1] == '@' || s[i - 1] == '_' ||
                                       s[i - 1] == '%' || s[i - 1] == '+' || s[i - 1] == '-');
        if (!start || !Alnum(s[i])) {
            ++i;
            continue;
        }
        std::size_t e = 0;
        std::string prefix;
        for (std::string_view scheme : {"http://", "https://", "ftp://"})
            if (StartsNoCase(s, i, scheme) && i + scheme.size() < s.size() && UrlChar(s[i + scheme.size()])) {
                e = UrlEnd(s, i + scheme.size());
                if (e == i + scheme.size()) e = 0;
            }
        if (!e && StartsNoCase(s, i, "www.") && i + 4 < s.size() && Alnum(s[i + 4])) {
            e = UrlEnd(s, i);
            prefix = "http://";
        }
        if (!e && StartsNoCase(s, i, "mailto:")) {
            const std::size_t m = MailEnd(s, i + 7);
            if (m) e = m;
        }
        if (!e) {
            // After a failed scheme or "mailto:" this fails too, because the colon is no
            // MailLocalChar.
            e = MailEnd(s, i);
            if (e) prefix = "mailto:";
        }
        // s[i] is alphanumeric here, so the skip in the else branch moves at least one byte and
        // the loop always ends.
        if (e > i) {
            out.push_back({i, e - i, prefix + std::string(s.substr(i, e - i))});
            i = e;
        } else {
            while (i < s.size() && Alnum(s[i])) ++i; // the rest of the word starts nothing
        }
    }
    return out;
}

} // namespace qv
