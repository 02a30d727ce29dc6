// What a server-side syntax check sends for one statement, per database kind: the statement
// itself, or a wrapper that makes the server compile it without running it (an Oracle local
// routine or cursor, DBMS_SQL.PARSE, PostgreSQL's EXPLAIN VERBOSE), and how many lines the
// wrapper puts in front of it. Kinds a wrapper cannot check are not sent at all.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "db/sql/ScriptSplit.h"

namespace qv {

struct TCheckText {
    enum TWhat : uint8_t {
        ckSend,        // send text
        ckUnsupported, // send nothing; warn that the kind can't be checked
        ckSkip,        // send nothing, report nothing (a background check of a PostgreSQL routine)
        ckPgRoutine,   // a foreground check of a PostgreSQL routine: create a marked copy and drop it
    } what = ckSend;
    std::wstring text;
    int headerLines = 0;     // lines of text in front of the statement's first line
    bool oraRoutine = false; // compiled as an Oracle local routine (no performance analysis)
};

// The statement as cut by the scanner (kind, routine word at routineOff within stmt, whether
// ";" ended it); synFlag is the connection's DBMS_SQL answer (0 unknown, 1 no, 2 yes);
// foreground: a check the user asked for (no break flag).
TCheckText SyntaxCheckText(TDbType dbType, TDcType dcType, uint8_t synFlag, TStmtKind kind, std::wstring_view stmt,
                           size_t routineOff, bool atSemicolon, bool foreground);

// The warning for a statement whose kind can't be checked.
std::wstring UnsupportedCheckText(std::wstring_view stmt);

// The PostgreSQL routine check's two statements: the CREATE with "__qv__" in front of the
// routine's name, and the DROP of that copy with its argument list. False when the head has no
// complete argument list.
bool PgTempRoutine(std::wstring_view stmt, size_t routineOff, std::wstring& create, std::wstring& drop);
constexpr std::wstring_view kTempRoutineMark = L"__qv__";

// The Oracle wrappers' declared name.
constexpr std::wstring_view kWrapperName = L"QV_INTERNAL";

// The query that tells whether the session may use DBMS_SQL ("1" when it may).
extern const wchar_t* const kOraDbmsSqlQuery;

} // namespace qv
