// Splitting a script into the statements the database kind's own command-line client would
// send, in one pass over the text (linear in its length; nothing is searched twice).
//
// Lexing follows the kind (SqlScan.h): quoted names, literals, comments and PostgreSQL
// dollar-quoted bodies never split. The delimiter:
//   - a word ("GO") or "/" ends a statement only alone on its line, in any case;
//   - any other text (";", "$$", "//") ends one wherever it stands outside those constructs.
// Per kind, as their clients do:
//   - PostgreSQL kinds with ";": a ";" inside parentheses (rule actions "DO ALSO (...; ...)")
//     or inside the BEGIN ... END of a CREATE FUNCTION / PROCEDURE (BEGIN ATOMIC bodies) does
//     not split; "SET standard_conforming_strings = off" in the script makes "\" escape in
//     ordinary literals from the next statement on (E'...' always takes escapes);
//   - MySQL: a DELIMITER line at the start of a statement sets the delimiter for what follows;
//   - Oracle with ";" or "/": ";" ends a SQL statement, but a PL/SQL block (DECLARE, BEGIN,
//     CREATE [OR REPLACE] FUNCTION / PROCEDURE / PACKAGE / TRIGGER / TYPE / LIBRARY / JAVA)
//     runs to "/" alone on its line and keeps its ";".
// An empty delimiter makes the whole script one statement for the T-SQL kinds and means ";"
// for every other kind. Pieces that hold only blanks and
// comments are no statements.
#pragma once
#include <string_view>
#include <vector>

#include "db/DbKinds.h"

namespace qv {

struct TScriptStmt {
    size_t begin = 0; // the statement's text is [begin, end) of the script, blanks trimmed
    size_t end = 0;
    int line = 0; // the line of begin, counted from 0
};

std::vector<TScriptStmt> SplitSqlScript(std::wstring_view script, TDbType dbType, std::wstring_view batchDelim);

} // namespace qv
