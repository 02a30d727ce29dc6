// Our SQL lexer: styles a UTF-8 document byte by byte for one database kind, line by line, so
// that it can restart at any line start after an edit (the state at each line start is kept).
// Knows the MySQL DELIMITER and DB2 --#SET TERMINATOR directives, the T-SQL batch separator GO
// and PostgreSQL's $tag$ body delimiters; finds statement ranges (see Statements).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "foundation/Kinds.h"
#include "ui/synedit/Utf16Index.h"

namespace qv {

// Style numbers of the SQL lexers; SqlStyleName gives each its user-visible name.
enum TSqlStyle : uint8_t {
    ssDefault,
    ssComment,
    ssSymbol,
    ssNumber,
    ssString,
    ssIdentifier,
    ssKeyword,
    ssFunction,
    ssSystemObject,
    ssType,
    ssOperator,
    ssVariable,
    ssDelimiter,
    ssInvalid,
    ssMarkedBlock,
    ssCount
};
// "Comment", "Symbol", …, "Marked block"; ssDefault is "Default" (blanks and plain text).
const wchar_t* SqlStyleName(int style) noexcept;

// One lexer per kind of SQL, as the shared editor resources hold them.
enum TSqlDialect : uint8_t {
    sdTSql,
    sdOracle,
    sdMySql,
    sdDB2,
    sdPostgreSQL,
    sdAccess,
    sdSybASA,
    sdSybASE,
    sdSQLite,
    sdTeradata,
    sdNetezza,
    sdCount
};
struct TSqlDialectInfo {
    const wchar_t* name; // "T-SQL (SQL Server)"
    int tag;             // the database kind the lexer is tagged with
    bool hasDelimiterStyle;
};
const TSqlDialectInfo& SqlDialectInfo(TSqlDialect d) noexcept;
// The lexer of a database kind; false for kinds that get none.
bool SqlDialectFor(int dbType, TSqlDialect& out) noexcept;

struct TSqlStatement {
    std::ptrdiff_t start, end; // bytes; end is after the statement's last token
};

class TSqlLexer {
public:
    explicit TSqlLexer(TSqlDialect dialect);
    TSqlDialect Dialect() const noexcept { return FDialect; }

    // Styles [start, end) of doc into styles (resized to the document), starting at the line
    // start at or before `start` whose state is known (earlier when needed), and going on past
    // `end` to the end of its line. Returns the first byte styled.
    std::ptrdiff_t Lex(const ITextLines& doc, std::ptrdiff_t start, std::ptrdiff_t end, std::vector<uint8_t>& styles);
    // The end of what the last Lex styled (a line start, or the end of the text).
    std::ptrdiff_t LexedEnd() const noexcept { return FLexedEnd; }
    // A number for the state at a line start, equal for equal states (for hosts that keep one).
    int LineStateHash(int line) const noexcept;
    // The document changed from this line on: states after it are stale.
    void Invalidate(int line) noexcept;
    // The delimiter in force at a line start (after Lex reached that line): ";" unless a
    // DELIMITER or --#SET TERMINATOR line changed it; "GO" batches are not delimiters.
    std::string DelimiterAt(int line) const;

    // The statements of a styled document, in order: for T-SQL, Sybase and Access, a statement
    // starts at one of the statement words and ends before the next statement word (and the
    // comments just before it), at a delimiter or at GO; elsewhere statements end at the
    // delimiter. Blank and comment-only text between statements belongs to none.
    // EachStatement hands each statement to `visit` as soon as it ends, reading the tokens one
    // at a time (nothing of the text is copied or kept); Statements collects them.
    static void EachStatement(TSqlDialect dialect, const ITextLines& doc, const std::vector<uint8_t>& styles,
                              const std::function<void(const TSqlStatement&)>& visit);
    static std::vector<TSqlStatement> Statements(TSqlDialect dialect, const ITextLines& doc,
                                                 const std::vector<uint8_t>& styles);

private:
    // Eight bytes a line: the state of every line start is kept, so it stays small and plain.
    struct TLineState {
        uint8_t mode = 0;       // in code, a block comment or a quoted run (see the .cpp)
        uint8_t quote = 0;      // the closing character of the quoted run
        uint32_t delimiter = 0; // MySQL and DB2: the delimiter in force, an index of FDelimiters
        bool operator==(const TLineState&) const = default;
    };
    TSqlDialect FDialect;
    std::vector<TLineState> FStates;      // FStates[i]: the state at the start of line i
    std::vector<std::string> FDelimiters; // every delimiter seen; [0] is ";"
    std::ptrdiff_t FLexedEnd = 0;
    TLineState LexLine(std::string_view line, TLineState st, uint8_t* out);
    uint32_t DelimiterIndex(std::string_view delimiter);
};

} // namespace qv
