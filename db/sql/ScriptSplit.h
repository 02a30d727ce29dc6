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
//   - PostgreSQL: the lines after a COPY ... FROM STDIN up to a "\." line are its data;
//   - SQLite: a CREATE TRIGGER's BEGIN ... END body keeps its ";", as the sqlite3 shell does;
//   - MySQL: a DELIMITER line at the start of a statement sets the delimiter for what follows;
//     DB2: so does a "--#SET TERMINATOR x" comment line; a directive met while another batch
//     delimiter was set and not met yet starts the scan again with ";";
//   - T-SQL kinds: a word delimiter line may carry a repeat count ("GO 3");
//   - other kinds that are not procedural (not Oracle or the PostgreSQL kinds): a script whose
//     batch delimiter never occurs, without directives or BEGIN, is split at ";" instead;
//   - Oracle with ";" or "/": ";" ends a SQL statement, but a PL/SQL block (DECLARE, BEGIN,
//     CREATE [OR REPLACE] FUNCTION / PROCEDURE / PACKAGE / TRIGGER / TYPE / LIBRARY / JAVA)
//     runs to "/" alone on its line and keeps its ";"; a PACKAGE [BODY] ends after the ";"
//     that follows its last top-level END.
// An empty delimiter makes the whole script one statement for the T-SQL kinds and means ";"
// for every other kind. Pieces that hold only blanks and
// comments are no statements.
#pragma once
#include <string_view>
#include <vector>

#include "db/DbKinds.h"

namespace qv {

// What a statement does, from its first words: what a check may send for it depends on it.
// "EXPLAIN" and "WITH" count as SELECT; PACKAGE BODY is skBody.
enum TStmtKind : uint8_t {
    skOther, skSelect, skSelectInto, skInsert, skUpdate, skDelete, skMerge, skDeclare, skBegin, skExec,
    skCreate, // CREATE or ALTER of anything but the kinds below
    skProcedure, skFunction, skPackage, skBody, skType, skTrigger,
    skGrant, // GRANT, DENY, REVOKE
    skUse,   // USE, SET SCHEMA: the session's database or schema changes
};

struct TScriptStmt {
    size_t begin = 0; // the statement's text is [begin, end) of the script, blanks trimmed
    size_t end = 0;
    int line = 0;   // the line of begin, counted from 0
    int repeat = 1; // T-SQL: "GO 3" after it runs it three times
    TStmtKind kind = skOther;
    size_t routinePos = 0;    // CREATE / ALTER PROCEDURE or FUNCTION: where that word starts, else 0
    bool atSemicolon = false; // it was ended by a ";" (not part of it)
    // PostgreSQL "COPY ... FROM STDIN": the data lines that follow it in the script, as psql
    // reads them, [dataBegin, dataEnd) up to the "\." line (or the end of the text). They are
    // the statement's input, never statements of their own.
    bool hasData = false;
    size_t dataBegin = 0, dataEnd = 0;
};

// A comment met between or inside statements (for the notes and bookmarks of editor runs).
struct TScriptComment {
    size_t begin = 0, end = 0;
    int line = 0;
};

struct TScriptSplit {
    std::vector<TScriptStmt> stmts;
    std::vector<TScriptComment> comments;
    std::wstring delim; // the delimiter at the end of the script (directives change it)
    // For a text that goes on (an editor read in pieces): where the statement that the end of
    // the text cut off begins, the delimiter in force there, and whether the statements before
    // it are final (no restart with ";" can come any more).
    size_t tailBegin = 0;
    std::wstring tailDelim;
    bool settled = false;
    bool fellBack = false; // split at ";" because the end of the text came before the delimiter
};

std::vector<TScriptStmt> SplitSqlScript(std::wstring_view script, TDbType dbType, std::wstring_view batchDelim);
// The same pass with the comments and the final delimiter.
TScriptSplit SplitSqlScriptFull(std::wstring_view script, TDbType dbType, std::wstring_view batchDelim);

} // namespace qv
