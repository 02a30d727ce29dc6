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
//     not split; the script's own SET statements change how literals read from the next
//     statement on (TSessionQuoting below; E'...' always takes escapes, U&'...' never);
//   - PostgreSQL: the lines after a COPY ... FROM STDIN (or STDOUT, which the server reads as
//     STDIN) up to a "\." line are its data;
//   - SQLite: a CREATE TRIGGER's BEGIN ... END body keeps its ";", as the sqlite3 shell does;
//   - MySQL: a DELIMITER line at the start of a statement sets the delimiter for what follows;
//     a line starting with "--" before a statement is the client's comment; sql_mode set by the
//     script (TSessionQuoting) changes how quotes and backslashes read;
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
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/DbKinds.h"

namespace qv {

// What a statement does, from its first words: what a check may send for it depends on it.
// "EXPLAIN" and "WITH" count as SELECT; PACKAGE BODY is skBody.
enum TStmtKind : uint8_t {
    skOther,
    skSelect,
    skSelectInto,
    skInsert,
    skUpdate,
    skDelete,
    skMerge,
    skDeclare,
    skBegin,
    skExec,
    skCreate, // CREATE or ALTER of anything but the kinds below
    skProcedure,
    skFunction,
    skPackage,
    skBody,
    skType,
    skTrigger,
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
    unsigned flags = 0;       // the dialect flags (SqlScan.h) its text was read with (TSessionQuoting)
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

// How the session reads quotes and backslashes as a script changes it, statement by statement,
// for the splitter and the editor's comment test alike:
//   - PostgreSQL kinds: standard_conforming_strings (SET [SESSION | LOCAL] ... { = | TO }
//     { value | 'value' | DEFAULT }, RESET { standard_conforming_strings | ALL }); a plain SET
//     lasts and is rolled back with its transaction, SET LOCAL ends with the transaction, RESET
//     and DEFAULT give the server's default (on). Off: "\" escapes in plain literals.
//   - MySQL: SET [SESSION | LOCAL] { sql_mode | @@[session.]sql_mode } = value (CONCAT(@@sql_mode,
//     ...) adds to the mode): ANSI_QUOTES makes "..." a name, NO_BACKSLASH_ESCAPES keeps "\";
//     one SET may hold several assignments, and a mode kept in a user variable (SET
//     @old = @@sql_mode ... SET sql_mode = @old) comes back from it, as dumps write them.
// Fed a statement's words (idx from 0) and string literals, then End at its end.
class TSessionQuoting {
public:
    explicit TSessionQuoting(TDbType t) : pg_(IsPgFamily(t)), mysql_(t == dbMySql) {}
    void Word(std::wstring_view w, size_t idx);
    void StringValue(std::wstring_view inner); // a literal's text between its quotes
    void Punct(wchar_t c);                     // any other character of the statement's code
    void End();
    // The dialect flags (SqlScan.h) base as the session reads them now.
    unsigned Flags(unsigned base) const { return (base | extra_) & ~clear_; }

private:
    void ScsValue(std::wstring_view v);
    void ModeValue(std::wstring_view v);
    void Assignment();
    bool pg_, mysql_;
    unsigned extra_ = 0, clear_ = 0;
    bool sessOff_ = false, txnOff_ = false, localOff_ = false, inTxn_ = false, localSet_ = false;
    // This statement's:
    bool setScs_ = false; // SET ... standard_conforming_strings, value pending
    bool scsLocal_ = false;
    int scsWords_ = 0;
    int scsNew_ = -1;   // the value it sets: 0 off, 1 on
    int txnWord_ = 0;   // 1 starts a transaction, 2 commits it, 3 rolls it back
    int modeWords_ = 0; // 1: a SET, 2: its sql_mode named, 3: the value under way
    bool modeAdds_ = false, modeAnsi_ = false, modeNoBackslash_ = false, modeSet_ = false;
    // MySQL: 4 a user variable's value, 5 another assignment; the mode the statement leaves, the
    // variables holding a kept mode, and this assignment's variable and words.
    unsigned stmtClear_ = 0;
    std::map<std::wstring, unsigned> vars_;
    std::wstring modeVar_, modeFromVar_;
    bool modeVarSet_ = false, varKeepsMode_ = false;
    int modeParen_ = 0;
    size_t words_ = 0, ats_ = 0;
};

// serverVersion: MySQL's executable comments ("/*!50001 ... */", "/*M!100100 ... */") are code
// when their version is at most this one (as mysql_get_server_version gives it; 0: every one),
// as the client sends them and the server runs them; the others are comments.
std::vector<TScriptStmt> SplitSqlScript(std::wstring_view script, TDbType dbType, std::wstring_view batchDelim,
                                        unsigned serverVersion = 0);
// The same pass with the comments and the final delimiter.
TScriptSplit SplitSqlScriptFull(std::wstring_view script, TDbType dbType, std::wstring_view batchDelim,
                                unsigned serverVersion = 0);

} // namespace qv
