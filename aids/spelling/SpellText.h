// The words of SQL text that spelling checks: the natural-language parts only (string literals
// and comments), everything inside an explicit selection, or the one word at the caret. Strings
// and comments are found by the one scanner core (db/sql/SqlScan) under the database kind's
// rules, so a word counts as inside a string exactly where the script splitter thinks so;
// quoted names and dollar-quoted bodies are code and never checked.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "db/sql/SqlLineTokens.h"

namespace qv {

// The spelling separator: the apostrophe belongs to words (don't); every other character is
// judged by isSepar, the editor's SQL separator test.
bool IsSeparSpell(wchar_t ch, TIsSeparFunc isSepar = IsSeparStd);

// A word to check: line and columns (0-based, end exclusive) in the text, and its text with
// the apostrophes of a literal resolved ('' is one, a leading or trailing one dropped).
struct TSpellWord {
    int line = 0, sCol = 0, eCol = 0;
    std::wstring text;
    bool operator==(const TSpellWord&) const = default;
};

// Which words a walk yields (lines and columns 0-based; a column may be the line's length).
struct TSpellScope {
    enum TMode {
        smWhole,     // every word of strings and comments
        smSelection, // every word that starts inside [from, to), keywords and names included
        smRealTime,  // words of strings and comments on lines checkLine..caret.y, except the one
                     // that ends at the caret (still being typed)
        smAtCaret,   // the one word that ends at or holds the caret, or starts right after it
    } mode = smWhole;
    int fromLine = 0, fromCol = 0, toLine = 0, toCol = 0;
    int caretLine = 0, caretCol = 0;
    int checkLine = 0;
};

// The words of text (line breaks CR LF, LF or CR) in text order. Words of one character are
// never yielded. dialect: SqlDialectFlags of the database kind.
std::vector<TSpellWord> SpellWords(std::wstring_view text, const TSpellScope& scope, unsigned dialect,
                                   TIsSeparFunc isSepar = IsSeparStd);

} // namespace qv
