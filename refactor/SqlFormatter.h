// The formatting engine: lays SQL out by the rules of a style (FormatRules) over the tokens of
// the one scanner core (db/sql). Rule keywords get the line breaks and indentation of their
// example; the user's code between them keeps its tokens, its line breaks and its comments, with
// blanks compressed and operators spaced. Only white space and keyword case ever change, so a
// formatted script means what the original meant, and formatting it again changes nothing.
#pragma once
#include <functional>
#include <string>

#include "foundation/Kinds.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TFormatRules;
class TFormatRulesPref;
class TKwSnips;

// What the engine reads of a style.
struct TFormatOptions {
    TDbType dbType = dbOracle;
    int maxLineLen = 80; // wrap column; <= 0 no wrapping
    int maxBrkLen = 40;  // longest bracket contents of a rule joined onto one line; <= 0 never
    TSpacePosType spaceBr = spCompact, spaceOper = spBoth;
    TSeparateSql separate = seMulti;
    // Names lined up into one column: data types of declarations and column definitions,
    // assignments ("a = 1"), aliases; maxAlignLen: the last column a name may end at (0: any).
    bool alignTypes = true, alignAssign = false, alignAlias = false;
    int maxAlignLen = 0;

    static TFormatOptions Of(const TFormatRulesPref& style);
};

// One run: where the text stands in its document and what the caller adds.
struct TFormatRun {
    bool atTop = true;       // the text starts the document: the style's header belongs there
    bool noHeader = false;   // suppress writing the header (an old copy is still recognised)
    std::wstring baseIndent; // indentation of every new line (a range that starts inside a line)
    std::wstring batchDelim; // the target's batch delimiter ("GO", "/"); empty: none
    // The text is a PL/pgSQL body: DECLARE opens its declarations (in PostgreSQL's plain SQL it
    // declares a cursor, and no DECLARE rule applies there).
    bool plBody = false;
    // Transact-SQL in a host's script mode: a line that starts with "!!" is a command of the
    // host, which ends the statement before it and is kept as it stands.
    bool hostCommands = false;
    // The value of a header macro ("$DB$"); false when it cannot be had (the macro is dropped).
    std::function<bool(const std::wstring& macro, std::wstring& value)> macro;
};

// Formats src. Line breaks of the result are CR LF. Never throws on bad input: unclosed strings
// and comments end the text as they do for the scanner; from a NUL character on the text is
// kept as it stands; a text of 4 G characters or more is given back as it is.
std::wstring FormatSqlText(const std::wstring& src, const TFormatRules& rules, const TFormatOptions& opt,
                           const TKwSnips* kw, const TFormatRun& run);

// The header text with its macros expanded (each at its first place only).
std::wstring ExpandHeaderMacros(const std::wstring& header, const TFormatRun& run);

} // namespace qv
