// SQL character classes and the skipping of comments, literals, quoted names and bodies.
#include "db/sql/SqlScan.h"

#include "foundation/TextRules.h"

namespace qv {

namespace {

// With an end given, a character 0 inside the range is ordinary text; it ends the text only when
// end is null.
inline bool More(const wchar_t* p, const wchar_t* end) { return end ? p < end : *p != 0; }
// The character at p, 0 at or past the end.
inline wchar_t At(const wchar_t* p, const wchar_t* end) { return More(p, end) ? *p : 0; }

// "$" is left out because it is what ends a tag.
bool IsTagChar(wchar_t c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == L'_' || c >= 128; }

} // namespace

unsigned SqlDialectFlags(TDbType t) {
    switch (t) {
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            return sdNestedComments | sdEscapeStrings | sdDollarQuotes;
        case dbMySql:
            return sdHashComment | sdDashNeedsBlank | sdBackslashStrings | sdDoubleQuoteStrings | sdBackquoteNames;
        case dbSqlServer:
            return sdNestedComments | sdBracketNames;
        case dbSybASE:
        case dbSybASA:
        case dbAccess:
            return sdBracketNames;
        case dbOracle:
            return sdQQuotes;
        case dbSqlite:
            return sdBracketNames | sdBackquoteNames;
        default:
            return 0;
    }
}

bool SqlIsWordStart(wchar_t c) {
    return c == L'#' || c == L'$' || c == L'@' || c == L'_' || IsAsciiLetter(c) || (c >= 0x0402 && c <= 0x044F);
}
bool SqlIsBlank(wchar_t c) { return IsBlank(c); }

const wchar_t* SqlSkipLineComment(const wchar_t* p, const wchar_t* end) {
    while (More(p, end) && *p != L'\r' && *p != L'\n') ++p;
    return p;
}

const wchar_t* SqlSkipBlockComment(const wchar_t* p, const wchar_t* end, bool nested) {
    p += 2;
    size_t depth = 1;
    while (More(p, end)) {
        if (*p == L'*' && At(p + 1, end) == L'/') {
            p += 2;
            if (--depth == 0) return p;
        } else if (nested && *p == L'/' && At(p + 1, end) == L'*') {
            p += 2;
            ++depth;
        } else {
            ++p;
        }
    }
    return p;
}

const wchar_t* SqlSkipString(const wchar_t* p, const wchar_t* end, bool backslash) {
    // The opening character decides what closes the literal, so the same routine reads '...' and
    // "...".
    const wchar_t q = *p++;
    while (More(p, end)) {
        wchar_t c = *p++;
        // The backslash is tested before the quote, so an escaped quote does not end the literal.
        // A backslash as the very last character takes nothing with it, which keeps p from passing
        // the end.
        if (backslash && c == L'\\') {
            if (More(p, end)) ++p;
        } else if (c == q) {
            if (At(p, end) != q) return p;
            ++p;
        }
    }
    return p;
}

const wchar_t* SqlSkipQuotedName(const wchar_t* p, const wchar_t* end) {
    // For "[" this is "]", so a further "[" inside the name is an ordinary character.
    const wchar_t close = SqlCloseQuote(*p++);
    while (More(p, end)) {
        if (*p++ == close) {
            if (At(p, end) != close) return p;
            ++p;
        }
    }
    return p;
}

size_t SqlDollarTagLen(const wchar_t* p, const wchar_t* end, wchar_t prev) {
    if (At(p, end) != L'$') return 0;
    // "a$b$" is one identifier, and "$1" a parameter: a tag neither continues a word nor
    // starts with a digit.
    if (IsTagChar(prev) || prev == L'$') return 0;
    // For "$body$" q stops at the second "$", 5 characters on, and the length is 6; for "$$" it is
    // 2.
    const wchar_t* q = p + 1;
    if (IsAsciiDigit(At(q, end))) return 0;
    while (IsTagChar(At(q, end))) ++q;
    return At(q, end) == L'$' ? size_t(q - p) + 1 : 0;
}

const wchar_t* SqlSkipDollarQuoted(const wchar_t* p, const wchar_t* end, size_t tagLen) {
    const wchar_t* tag = p;
    p += tagLen;
    while (More(p, end)) {
        if (*p == L'$') {
            // The first "$" has already matched, so the comparison starts at 1. After a mismatch p
            // moves on by one character, so a "$" seen during the failed attempt can still begin
            // the real closing tag.
            size_t i = 1;
            while (i < tagLen && At(p + i, end) == tag[i]) ++i;
            if (i == tagLen) return p + tagLen;
        }
        ++p;
    }
    return p;
}

const wchar_t* SqlSkipQQuote(const wchar_t* p, const wchar_t* end) {
    if ((*p != L'q' && *p != L'Q') || At(p + 1, end) != L'\'') return nullptr;
    wchar_t open = At(p + 2, end);
    if (open == 0 || SqlIsBlank(open)) return nullptr;
    // The four brackets close with their partner, any other delimiter with itself. In q'[it's]'
    // the inner quote is passed over, since the literal ends where "]" and a quote stand together.
    wchar_t close = open == L'[' ? L']' : open == L'(' ? L')' : open == L'{' ? L'}' : open == L'<' ? L'>' : open;
    p += 3;
    while (More(p, end)) {
        if (*p == close && At(p + 1, end) == L'\'') return p + 2;
        ++p;
    }
    return p;
}

TSqlSpan SqlSpanAt(const wchar_t* p, const wchar_t* end, wchar_t prev, unsigned flags, const wchar_t** after) {
    // On this and every other ssNone return *after is left as it was, so callers may use it only
    // when a construct was found.
    if (!More(p, end)) return ssNone;
    const wchar_t c = *p, n = At(p + 1, end);
    if (c == L'-' && n == L'-') {
        if (flags & sdDashNeedsBlank) {
            wchar_t b = At(p + 2, end);
            // Under this flag "5--3" holds two minus signs, while "--" at the end of the text is
            // still a comment.
            if (b != 0 && !SqlIsBlank(b)) return ssNone;
        }
        *after = SqlSkipLineComment(p, end);
        return ssLineComment;
    }
    if (c == L'#' && (flags & sdHashComment)) {
        *after = SqlSkipLineComment(p, end);
        return ssLineComment;
    }
    if (c == L'/' && n == L'*') {
        *after = SqlSkipBlockComment(p, end, (flags & sdNestedComments) != 0);
        return ssBlockComment;
    }
    // After a word character an "E" or "q" belongs to that word and cannot be a literal's prefix.
    // A prev of 0 counts as no word.
    const bool wordBefore = prev && !SqlIsSepStd(prev);
    if (c == L'\'') {
        // E'...' is read from its E; a quote right after a word ("n'x'") is an ordinary literal.
        *after = SqlSkipString(p, end, (flags & sdBackslashStrings) != 0);
        return ssStringLit;
    }
    // The literal is skipped from the quote at p + 1, with backslash escapes on regardless of
    // sdBackslashStrings.
    if ((c == L'E' || c == L'e') && n == L'\'' && (flags & sdEscapeStrings) && !wordBefore) {
        *after = SqlSkipString(p + 1, end, true);
        return ssStringLit;
    }
    if ((c == L'q' || c == L'Q') && n == L'\'' && (flags & sdQQuotes) && !wordBefore) {
        // Without a delimiter ("q' x'", "q'" at the end) the q is a word and the quote an ordinary literal.
        if (const wchar_t* q = SqlSkipQQuote(p, end)) {
            *after = q;
            return ssStringLit;
        }
    }
    if (c == L'"') {
        if (flags & sdDoubleQuoteStrings) {
            *after = SqlSkipString(p, end, (flags & sdBackslashStrings) != 0);
            return ssStringLit;
        }
        *after = SqlSkipQuotedName(p, end);
        return ssQuotedName;
    }
    if ((c == L'`' && (flags & sdBackquoteNames)) || (c == L'[' && (flags & sdBracketNames))) {
        *after = SqlSkipQuotedName(p, end);
        return ssQuotedName;
    }
    if (c == L'$' && (flags & sdDollarQuotes)) {
        if (size_t tag = SqlDollarTagLen(p, end, prev)) {
            *after = SqlSkipDollarQuoted(p, end, tag);
            return ssDollarQuote;
        }
    }
    return ssNone;
}

bool SqlIsExecutableComment(const wchar_t* p, const wchar_t* end, unsigned* version) {
    auto at = [&](const wchar_t* q) { return end ? (q < end ? *q : L'\0') : *q; };
    if (at(p) != L'/' || at(p + 1) != L'*') return false;
    const wchar_t* q = p + 2;
    // Steps over the "M" so that both spellings go on from the "!".
    if (at(q) == L'M' && at(q + 1) == L'!') ++q;
    if (at(q) != L'!') return false;
    ++q;
    unsigned v = 0;
    int digits = 0;
    // At most six digits are read, so v stays below 1000000 and cannot overflow.
    while (digits < 6 && at(q) >= L'0' && at(q) <= L'9') {
        v = v * 10 + unsigned(at(q) - L'0');
        ++q;
        ++digits;
    }
    if (version) *version = digits >= 5 ? v : 0;
    return true;
}

} // namespace qv
