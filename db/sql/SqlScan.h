// The one character-class scanner core of SQL text: which characters make words, where
// comments, string literals, quoted names and dollar-quoted bodies end, with the rules that
// differ per database kind given as dialect flags. The token cursor (dbUtils), the script
// splitter, the column-list counter, the table-object parser and the editor utilities all skip
// through these routines, so a construct ends at the same place for all of them.
//
// Every routine takes the text as [p, end); end = nullptr means the text ends at a character 0.
// None allocates, none throws; an unterminated construct ends at the end of the text.
#pragma once
#include <cstddef>

#include "db/DbKinds.h"
#include "foundation/TextRules.h"

namespace qv {

enum TSqlDialectFlag : unsigned {
    sdHashComment = 1u << 0,        // "#" starts a line comment (MySQL)
    sdDashNeedsBlank = 1u << 1,     // "--" starts a comment only before a blank or the end (MySQL)
    sdNestedComments = 1u << 2,     // "/* /* */ */" is one comment (PostgreSQL kinds, SQL Server)
    sdBackslashStrings = 1u << 3,   // "\" escapes the next character in every literal (MySQL)
    sdEscapeStrings = 1u << 4,      // E'...' literals take "\" escapes (PostgreSQL kinds)
    sdDollarQuotes = 1u << 5,       // $tag$ ... $tag$ bodies (PostgreSQL kinds)
    sdDoubleQuoteStrings = 1u << 6, // "..." is a string literal, not a name (MySQL)
    sdQQuotes = 1u << 7,            // q'[ ... ]' alternative quoting (Oracle)
    sdBracketNames = 1u << 8,       // [name] (SQL Server kinds, Access, SQLite)
    sdBackquoteNames = 1u << 9,     // `name` (MySQL, SQLite)
};

// The lexical rules of a database kind.
unsigned SqlDialectFlags(TDbType dbType);

// Character classes: the separator tests SqlIsSepStd and SqlIsSepSql live with the shared text
// rules. A word starts with "#", "$", "@", "_", an ASCII letter or U+0402..U+044F.
bool SqlIsWordStart(wchar_t c);
bool SqlIsBlank(wchar_t c); // characters 1 to 32
// Whether a word goes on with c: not at a separator, and under sdHashComment not at "#", which
// starts a comment even right after a word ("a# note").
inline bool SqlWordGoesOn(wchar_t c, unsigned flags) {
    return !SqlIsSepStd(c) && !(c == L'#' && (flags & sdHashComment));
}

// What starts at p, as far as skipping is concerned.
enum TSqlSpan { ssNone, ssLineComment, ssBlockComment, ssStringLit, ssQuotedName, ssDollarQuote };

// The construct that starts at p (prev: the character before p, 0 at the text start) under
// the dialect flags: "\"" opens a name unless sdDoubleQuoteStrings, "[" and "`" only with their
// flags. When one starts, *after is set past its end.
TSqlSpan SqlSpanAt(const wchar_t* p, const wchar_t* end, wchar_t prev, unsigned flags, const wchar_t** after);

// The single routines under SqlSpanAt, each given p at the opening character(s).
const wchar_t* SqlSkipLineComment(const wchar_t* p, const wchar_t* end); // stops at the line break
const wchar_t* SqlSkipBlockComment(const wchar_t* p, const wchar_t* end, bool nested);
// A literal opened by the quote at p: doubled quotes stand for one; with backslash, "\" takes
// the next character with it.
const wchar_t* SqlSkipString(const wchar_t* p, const wchar_t* end, bool backslash);
// A quoted name opened at p ("[", "\"" or "`"): a doubled closing character is one character
// of the name.
const wchar_t* SqlSkipQuotedName(const wchar_t* p, const wchar_t* end);
// The length of a dollar-quote tag ("$$", "$body$") at p, 0 when none starts there; prev is
// the character before p (a tag never continues a word).
size_t SqlDollarTagLen(const wchar_t* p, const wchar_t* end, wchar_t prev);
// Past the closing tag of the body opened by the tag of tagLen characters at p.
const wchar_t* SqlSkipDollarQuoted(const wchar_t* p, const wchar_t* end, size_t tagLen);
// An Oracle q'x ... x' literal at p (p at the "q"), or nullptr when none starts there.
const wchar_t* SqlSkipQQuote(const wchar_t* p, const wchar_t* end);

// PostgreSQL's U&'...' at the quote p (text from begin): it never takes backslash escapes,
// whatever standard_conforming_strings says.
inline bool SqlIsUnicodeQuote(const wchar_t* p, const wchar_t* begin) {
    return *p == L'\'' && p - begin >= 2 && p[-1] == L'&' && (p[-2] == L'u' || p[-2] == L'U');
}

// MySQL's executable comment at p ("/*!" or MariaDB's "/*M!", p at the "/"): the version that
// follows the "!" (five or six digits, 0 when none) is set in *version. The server runs the
// comment's text when its own version is at least that; a version of 0 always runs.
bool SqlIsExecutableComment(const wchar_t* p, const wchar_t* end, unsigned* version);

// The closing character of a quoted name opened by c ("]" for "[").
inline wchar_t SqlCloseQuote(wchar_t c) { return c == L'[' ? L']' : c; }

} // namespace qv
