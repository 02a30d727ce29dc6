// The engine's allocation-free SQL token cursor and its rules for quoting, splitting and
// joining object names per database kind. The cursor points into the caller's text, which must
// stay alive and unchanged (except through Erase) and end with a character 0.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/DbKinds.h"
#include "db/sql/SqlScan.h"

namespace qv {

enum TTokenType : uint8_t { ttIdent, ttDelimIdent, ttNumber, ttComment, ttString, ttSymbol, ttEof };

using TStringArr = std::vector<std::wstring>;

struct TToken {
    const wchar_t* p = nullptr; // first character of the current token
    size_t len = 0;             // never wraps: a literal of any length is one token
    wchar_t delim = 0;          // the identifier quote of the database kind, 0 for none
    unsigned flags = 0;         // the kind's lexical rules (SqlDialectFlags); 0: the base rules

    void Init(const wchar_t* pCode, TDbType dbType);
    TTokenType Next(); // the token after this one, comments skipped
    bool NextIs(std::wstring_view s) { return Next(), IsEqv(s); }
    TTokenType Prev(const wchar_t* pStart);
    const wchar_t* SkipBlanks();
    const wchar_t* SkipSpaces();
    bool IsEqv(std::wstring_view s) const;
    bool IsEqv(std::wstring_view a, std::wstring_view b) const { return IsEqv(a) || IsEqv(b); }
    bool IsEqv(std::wstring_view a, std::wstring_view b, std::wstring_view c) const {
        return IsEqv(a) || IsEqv(b) || IsEqv(c);
    }
    bool IsEqv(const TToken& t) const;
    const wchar_t* pEnd() const { return p + len; }
    // Blanks the token in place (line feeds kept, so line numbers stay); the text must be
    // writable. Returns pEnd.
    const wchar_t* Erase();
    // The token's text; a quoted identifier without its quotes, a doubled closing quote
    // inside it read as one.
    std::wstring Text() const;
};

// Never throws: unterminated strings and comments end at the end of the text. Strings,
// comments and quoted names end where the scanner core (SqlScan.h) ends them under tok.flags
// (for a record without flags and a backquote delim, MySQL's rules).
TTokenType GetToken(const wchar_t*& p, TToken& tok, wchar_t delim, bool skipComments, bool stopAtEol);
// The token ending at or before cur.p, never before pStart; cur and tok may be one record.
TTokenType GetPrevToken(const wchar_t* pStart, TToken& cur, TToken& tok, wchar_t delim);

wchar_t GetDelimChar(TDbType dbType);
// The identifier quoted for the kind; the closing quote inside the name is doubled. Sybase ASE
// names stay bare when they are regular identifiers and are bracketed otherwise.
std::wstring DelimName(const std::wstring& name, TDbType dbType);
// The name as it stands when it is a regular identifier (letters, digits, "_", "#", "@", "$",
// not starting with a digit), else quoted as DelimName quotes it: a name holding "." or a quote
// stays one part for whoever splits the qualified name again.
std::wstring DelimNameWhenNeeded(const std::wstring& name, TDbType dbType);
// A string literal: quotes doubled (and, for MySQL, backslashes), N prefix on SQL Server and MySQL.
std::wstring QuotedSqlStr(const std::wstring& s, TDbType dbType);
// Name parts are separated by "." or a tab; a part that starts with "[", "\"" or "`" runs to
// its closing quote, a doubled closing quote inside it being one character of the name.
std::wstring CutLastName(std::wstring& name);
std::wstring LastNamePart(const std::wstring& name);
// Whether two names' last parts are one name, their identifier quotes and case aside.
bool SameLastNamePart(const std::wstring& a, const std::wstring& b);
TStringArr SplitQualName(const std::wstring& name, bool inOrder);
std::wstring DbNameOfQualName(const std::wstring& name);
// Where the editor text stands: the database of the last USE and the schema in effect at the
// caret, as the editor's comment scan found them.
struct TNameContext {
    std::wstring useDb;
    std::wstring ctxSchema;
};
// With fillDefaults, missing schema and database parts come from ctx.
std::wstring DelimQualName(const std::wstring& name, TDbType dbType, bool fillDefaults, const TNameContext& ctx = {});
int ParseQualName(const std::wstring& s, TStringArr& parts);
bool IsTwoPartNaming(TDbType dbType);
bool UsesThreePartNames(TDbType dbType);
bool HasDbAndSchema(TDbType dbType);
// The database part is a system database or the schema part a system schema of the kind, or,
// on SQL Server and Sybase, a "dbo" object whose name begins with "sys".
bool IsSystemObjectName(const std::wstring& name, TDbType dbType);
bool IsObjectDDL(const wchar_t* text, TDbType dbType);

} // namespace qv
