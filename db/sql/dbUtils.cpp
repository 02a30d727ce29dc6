// SQL token cursor and identifier quoting.
#include "db/sql/dbUtils.h"

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <cstddef>

namespace qv {

using std::ptrdiff_t;

namespace {

// Reads b.size() characters of a without looking for its end, so the callers compare or check the
// length first.
bool EqText(const wchar_t* a, std::wstring_view b) {
    for (size_t i = 0; i < b.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

inline bool SepSql(wchar_t c) { return SqlIsSepSql(c); }
inline bool WordStart(wchar_t c) { return SqlIsWordStart(c); }

bool SqlServerGroup(TDbType t) { return t == dbSqlServer || t == dbSybASE || t == dbSybASA; }

// A name Sybase ASE accepts without delimiters.
bool IsRegularIdent(const std::wstring& s) {
    // An empty name counts as regular, which is why DelimNameWhenNeeded tests for it separately.
    if (s.empty()) return true;
    wchar_t c = s[0];
    if (!(c == L'_' || c == L'#' || c == L'@' || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c >= 128))
        return false;
    // Behind the first character digits and "$" are allowed as well; characters from 128 up pass
    // in both places.
    for (wchar_t d : s)
        if (d < 128 && !(d == L'_' || d == L'#' || d == L'@' || d == L'$' || IsAsciiDigit(d) ||
                         (d >= L'A' && d <= L'Z') || (d >= L'a' && d <= L'z')))
            return false;
    return true;
}

// A quoted name without its quotes: a doubled closing quote inside is one character. A name
// whose closing quote is missing keeps everything after the opening one.
std::wstring Unquote(std::wstring_view q) {
    // q must hold at least the opening quote.
    const wchar_t close = SqlCloseQuote(q[0]);
    std::wstring r;
    size_t n = q.size();
    // The test for two characters keeps a lone quote from being taken as both the opening and the
    // closing one.
    if (n >= 2 && q[n - 1] == close) --n;
    for (size_t i = 1; i < n; ++i) {
        r += q[i];
        // In "[a]]b]" n is 5. At i = 2 the "]" is added and the one at 3 skipped, which gives
        // "a]b".
        if (q[i] == close && i + 1 < n && q[i + 1] == close) ++i;
    }
    return r;
}

// The reverse of Unquote: "a]b" becomes "[a]]b]". The closing character alone is doubled, so an
// inner "[" stays single.
std::wstring Wrap(const std::wstring& name, wchar_t open, wchar_t close) {
    std::wstring r(1, open);
    for (wchar_t c : name) {
        r += c;
        if (c == close) r += c;
    }
    r += close;
    return r;
}

} // namespace

// ---- scanner ----

TTokenType GetToken(const wchar_t*& p, TToken& tok, wchar_t delim, bool skipComments, bool stopAtEol) {
    // Flags set in the token win. For a token whose flags are 0, a "`" delimiter brings in the
    // MySQL rules, and any other delimiter means none of the dialect extras.
    const unsigned flags = tok.flags ? tok.flags : (delim == L'`' ? SqlDialectFlags(dbMySql) : 0u);
    for (;;) {
        while (*p >= 1 && *p <= 32) {
            // p stays on the line break and tok.p keeps its former value, so the caller has to
            // step over the break itself before it can read on.
            if (stopAtEol && (*p == L'\r' || *p == L'\n')) {
                tok.len = 0;
                return ttEof;
            }
            ++p;
        }
        tok.p = p;
        wchar_t c = *p;
        TTokenType r;
        const wchar_t* after = nullptr;
        TSqlSpan span = ssNone;
        if (c == 0) {
            tok.len = 0;
            return ttEof;
        }
        // Has to come before the word branch, which would otherwise return the N as an identifier
        // and the literal as a token of its own.
        if (c == L'N' && p[1] == L'\'') {
            p = SqlSkipString(p + 1, nullptr, (flags & sdBackslashStrings) != 0);
            r = ttString;
        } else if (c != L'\'' && ((delim && c == delim) || (c == L'"' && delim == L'['))) {
            // Reached for the delimiter of the database kind, and for a double quote when the
            // delimiter is "[". With "`" a double quote falls through to SqlSpanAt, which reads it
            // as a string under the MySQL flags.
            p = SqlSkipQuotedName(p, nullptr);
            r = ttDelimIdent;
        } else if ((span = SqlSpanAt(p, nullptr, 0, flags, &after)) != ssNone && span != ssQuotedName) {
            p = after;
            // Dollar-quoted bodies, E'...' and q'...' literals all come out as ttString, like
            // plain ones.
            r = span == ssLineComment || span == ssBlockComment ? ttComment : ttString;
        } else if (c == L'!' || c == L'<' || c == L'>') {
            ++p;
            if (*p == L'=' || (c == L'<' && *p == L'>')) ++p;
            r = ttSymbol;
        } else if (WordStart(c)) {
            ++p;
            while (*p && SqlWordGoesOn(*p, flags)) ++p;
            // A single colon directly behind the word is part of the token, so a label reads
            // "name:" and does not equal "name" in IsEqv. The "::" of a cast is left for the next
            // tokens.
            if (*p == L':' && p[1] != L':') ++p;
            r = ttIdent;
        } else if (c == L'\'') {
            p = SqlSkipString(p, nullptr, (flags & sdBackslashStrings) != 0);
            r = ttString;
        } else if (c == L'0' && (p[1] == L'x' || p[1] == L'X')) {
            // Hexadecimal is tested before the decimal branch, which would stop after the 0 and
            // leave "x1F" to be read as a word.
            p += 2;
            while (IsHexDigit(*p)) ++p;
            r = ttNumber;
        } else if (IsAsciiDigit(c) || (c == L'.' && IsAsciiDigit(p[1]))) {
            // One point per number: "1.2.3" is read as "1.2" and then ".3".
            bool dot = false;
            while (IsAsciiDigit(*p) || (*p == L'.' && !dot)) {
                if (*p == L'.') dot = true;
                ++p;
            }
            r = ttNumber;
        } else if (c == L'|') {
            ++p;
            if (*p == L'|') ++p;
            r = ttSymbol;
        } else {
            ++p;
            r = ttSymbol;
        }
        tok.len = size_t(p - tok.p);
        // A skipped comment starts the loop again with p behind it, so tok is overwritten by the
        // token that follows.
        if (r == ttComment && skipComments) continue;
        return r;
    }
}

TTokenType GetPrevToken(const wchar_t* pStart, TToken& cur, TToken& tok, wchar_t delim) {
    const wchar_t* t = pStart;
    // Reading begins on the character at cur.p itself and goes left. cur.p must therefore stand
    // before the token whose predecessor is wanted, as TToken::Prev arranges.
    ptrdiff_t i = cur.p - pStart;
    while (i > 0 && t[i] <= 32) --i;
    // Blanks alone up to pStart: both tokens are put there with length 0.
    if (i < 0 || t[i] <= 32) {
        cur.p = pStart;
        tok.p = pStart;
        tok.len = 0;
        return ttEof;
    }
    // last is the token's final character. Every branch below leaves i one before its first, so
    // the length is last - i.
    const ptrdiff_t last = i;
    wchar_t c = t[i];
    TTokenType r;
    if ((c == L']' && delim == L'[') || (delim && delim != L'[' && c == delim) || c == L'"') {
        wchar_t open = c == L']' ? L'[' : (c == L'"' ? L'"' : delim);
        --i;
        // A doubled quote inside a name quoted by one character is part of the name.
        while (i > 0 && (t[i] != open || (open == c && t[i - 1] == open))) i -= (t[i] == open ? 2 : 1);
        --i;
        r = ttDelimIdent;
    } else if (c == L'#' || c == L'$' || IsAsciiDigit(c) || (c >= L'@' && c <= L'Z') || c == L'_' ||
               (c >= L'a' && c <= L'z') || (c >= 0x0402 && c <= 0x044F)) {
        while (i >= 0 && !SepSql(t[i])) --i;
        // Digits pass the test above, so going backwards a number is returned as ttIdent, where
        // GetToken returns ttNumber.
        r = ttIdent;
    } else if (c == L'\'') {
        --i;
        while (i >= 0) {
            if (t[i] == L'\'') {
                if (delim == L'`') {
                    // Under the MySQL delimiter a quote behind an odd number of backslashes is
                    // escaped. In 'it\'s' the inner quote has one, so the search goes on left of
                    // the backslash; an even number means that the literal opens here.
                    ptrdiff_t k = i - 1, bs = 0;
                    while (k >= 0 && t[k] == L'\\') --k, ++bs;
                    if (bs % 2 == 0) break;
                    i = k;
                    continue;
                }
                // A doubled quote stands for one inside the literal, so both are passed and the
                // search goes on.
                if (i > 0 && t[i - 1] == L'\'') {
                    i -= 2;
                    continue;
                }
                break;
            }
            --i;
        }
        --i;
        r = ttString;
    } else if (c == L'|') {
        if (i > 0 && t[i - 1] == L'|') --i;
        --i;
        r = ttSymbol;
    } else {
        --i;
        r = ttSymbol;
    }
    // A literal without an opening quote runs down to -1, and the step after the loop makes it -2.
    // Raising it to -1 lets the token start at pStart instead of before it.
    if (i < -1) i = -1;
    tok.p = pStart + (i + 1);
    tok.len = size_t(last - i);
    cur.p = tok.p;
    return r;
}

void TToken::Init(const wchar_t* pCode, TDbType dbType) {
    p = pCode;
    // With length 0 the first Next reads from pCode itself.
    len = 0;
    delim = GetDelimChar(dbType);
    flags = SqlDialectFlags(dbType);
}

TTokenType TToken::Next() {
    // q is a copy, because GetToken rewrites p and len of this token while it advances its cursor.
    const wchar_t* q = pEnd();
    return GetToken(q, *this, delim, true, false);
}

TTokenType TToken::Prev(const wchar_t* pStart) {
    if (!p || p <= pStart) {
        len = 0;
        return ttEof;
    }
    // The copy serves as the cursor and this token receives the result. Starting one character
    // before the token keeps the token itself from being found again.
    TToken c = *this;
    c.p = p - 1;
    return GetPrevToken(pStart, c, *this, delim);
}

const wchar_t* TToken::SkipBlanks() {
    while (*p >= 1 && *p <= 32) ++p;
    return p;
}

const wchar_t* TToken::SkipSpaces() {
    // Moves behind the current token and empties it, so that a following Next starts from the new
    // place.
    p = pEnd();
    len = 0;
    return SkipBlanks();
}

bool TToken::IsEqv(std::wstring_view s) const { return len == s.size() && EqText(p, s); }
bool TToken::IsEqv(const TToken& t) const { return len == t.len && EqText(p, std::wstring_view(t.p, t.len)); }

const wchar_t* TToken::Erase() {
    // Writes through the const pointer, so the text given to Init must be in a writable buffer. LF
    // is kept and no character is removed, so line numbers and the positions of later tokens stay
    // as they are.
    wchar_t* w = const_cast<wchar_t*>(p);
    for (size_t i = 0; i < len; ++i)
        if (w[i] != L'\n') w[i] = L' ';
    return pEnd();
}

std::wstring TToken::Text() const {
    if (!p || !len) return {};
    // Name quotes are taken off and doubled closing quotes joined; a literal in single quotes
    // keeps its quotes.
    if ((p[0] == L'"' || p[0] == L'[' || p[0] == L'`') && len >= 2) return Unquote(std::wstring_view(p, len));
    return std::wstring(p, len);
}

// ---- names ----

wchar_t GetDelimChar(TDbType dbType) {
    switch (dbType) {
        case dbSqlServer:
        case dbAccess:
            return L'[';
        case dbMySql:
            return L'`';
        case dbSybASE:
            return 0;
        default:
            return L'"';
    }
}

std::wstring DelimName(const std::wstring& name, TDbType dbType) {
    switch (dbType) {
        case dbSqlServer:
        case dbAccess:
            return Wrap(name, L'[', L']');
        case dbMySql:
            return Wrap(name, L'`', L'`');
        case dbSybASE:
            return IsRegularIdent(name) ? name : Wrap(name, L'[', L']');
        default:
            return Wrap(name, L'"', L'"');
    }
}

std::wstring DelimNameWhenNeeded(const std::wstring& name, TDbType dbType) {
    // An empty name goes on to DelimName, which for most kinds returns an empty pair of quotes.
    return !name.empty() && IsRegularIdent(name) ? name : DelimName(name, dbType);
}

std::wstring QuotedSqlStr(const std::wstring& s, TDbType dbType) {
    std::wstring r;
    if (dbType == dbSqlServer || dbType == dbMySql) r += L'N';
    r += L'\'';
    for (wchar_t c : s) {
        r += c;
        // For MySQL the backslash is doubled too, since its literals treat it as an escape. "it's"
        // becomes N'it''s' there and on SQL Server.
        if (c == L'\'' || (c == L'\\' && dbType == dbMySql)) r += c;
    }
    r += L'\'';
    return r;
}

std::wstring CutLastName(std::wstring& name) {
    if (name.empty()) return {};
    // Read forwards: only from the start is it plain where a quoted part ends.
    const size_t n = name.size();
    // sep is the last separator seen outside quotes and partStart the index behind it. In
    // "a.[b.c]" they become 1 and 2; the bracketed part is then skipped whole, so the inner point
    // does not split, and "b.c" is returned with "a" left in name.
    size_t partStart = 0, sep = std::wstring::npos, i = 0;
    while (i < n) {
        wchar_t c = name[i];
        if (c == L'.' || c == L'\t') {
            sep = i++;
            partStart = i;
        } else if (i == partStart && (c == L'"' || c == L'[' || c == L'`')) {
            i = size_t(SqlSkipQuotedName(name.data() + i, name.data() + n) - name.data());
        } else {
            ++i;
        }
    }
    std::wstring res = name.substr(partStart);
    // Each call makes name shorter, by clearing it or by cutting it at the separator, and
    // SplitQualName's loop ends because of that. "a..b" gives "b", then an empty part, then "a".
    if (sep == std::wstring::npos)
        name.clear();
    else
        name.resize(sep);
    // A part whose closing quote is missing is returned with its opening quote, not unquoted.
    if (res.size() >= 2 && (res[0] == L'"' || res[0] == L'[' || res[0] == L'`') && res.back() == SqlCloseQuote(res[0]))
        return Unquote(res);
    return res;
}

std::wstring LastNamePart(const std::wstring& name) {
    // CutLastName shortens its argument, so it works on a copy.
    std::wstring copy = name;
    return CutLastName(copy);
}

bool SameLastNamePart(const std::wstring& a, const std::wstring& b) {
    return EqualIdentText(LastNamePart(a), LastNamePart(b));
}

TStringArr SplitQualName(const std::wstring& name, bool inOrder) {
    TStringArr parts;
    std::wstring rest = name;
    while (!rest.empty()) parts.push_back(CutLastName(rest));
    // The parts were collected from the last to the first: "db.s.t" gives t, s, db. Callers that
    // index from the object name outwards pass inOrder as false.
    if (inOrder) std::reverse(parts.begin(), parts.end());
    return parts;
}

std::wstring DbNameOfQualName(const std::wstring& name) {
    TStringArr parts = SplitQualName(name, false);
    // Index 2 counts from the object name, so a name of two parts or fewer has no database.
    return parts.size() >= 3 ? parts[2] : std::wstring();
}

std::wstring DelimQualName(const std::wstring& name, TDbType dbType, bool fillDefaults, const TNameContext& ctx) {
    std::wstring rest = name;
    std::wstring part[4];
    // part[0] is the object, part[1] the schema and part[2] the database; whatever stands ahead of
    // the fourth part is dropped.
    for (int i = 0; i < 4 && !rest.empty(); ++i) part[i] = CutLastName(rest);
    bool pg = dbType == dbPostgre || dbType == dbRedshift || dbType == dbGreenplum;
    if (fillDefaults) {
        // The schema is filled in before the database, because an empty part ends the joining loop
        // below. On SQL Server "t" with useDb "db" and no ctxSchema becomes "[db].[dbo].[t]".
        if (part[1].empty()) {
            part[1] = ctx.ctxSchema;
            if (part[1].empty() && !ctx.useDb.empty() && SqlServerGroup(dbType)) part[1] = L"dbo";
        }
        if (part[2].empty()) part[2] = ctx.useDb;
    }
    if (part[0].empty()) return {};
    std::wstring r = DelimName(part[0], dbType);
    // For the PostgreSQL kinds the result stops at the schema, even when a database was given or
    // filled in.
    int maxParts = pg ? 2 : 4;
    for (int i = 1; i < maxParts; ++i) {
        if (part[i].empty()) break;
        r = DelimName(part[i], dbType) + L"." + r;
    }
    return r;
}

int ParseQualName(const std::wstring& s, TStringArr& parts) {
    parts.clear();
    size_t i = 0, n = s.size();
    // Works from left to right, and every pass consumes at least one character. "a..b" gives three
    // parts with an empty one in the middle, while a point at the very end adds no further part.
    while (i < n) {
        wchar_t c = s[i];
        if (c == L'"' || c == L'[' || c == L'`') {
            size_t j = size_t(SqlSkipQuotedName(s.data() + i, s.data() + n) - s.data());
            parts.push_back(Unquote(std::wstring_view(s.data() + i, j - i)));
            i = j;
        } else {
            size_t j = s.find_first_of(L".\t", i);
            if (j == std::wstring::npos) j = n;
            parts.push_back(s.substr(i, j - i));
            i = j;
            if (i < n && s[i] == L'\t') ++i;
        }
        if (i < n && s[i] == L'.') ++i;
    }
    return int(parts.size());
}

bool IsTwoPartNaming(TDbType t) {
    return t == dbOracle || t == dbMySql || t == dbDB2 || t == dbAccess || t == dbSqlite;
}
bool UsesThreePartNames(TDbType t) { return t == dbSqlServer || t == dbSybASE || t == dbSybASA || t == dbNetezza; }
bool HasDbAndSchema(TDbType t) {
    return t == dbSqlServer || t == dbSybASE || t == dbSybASA || t == dbPostgre || t == dbRedshift || t == dbNetezza ||
           t == dbGreenplum;
}

bool IsSystemObjectName(const std::wstring& name, TDbType dbType) {
    // A name without a schema is never a system name here, as each test below needs two parts or
    // more.
    TStringArr parts = SplitQualName(name, false); // object, schema, database
    if (parts.size() >= 3 && IsSysDatabase(parts[2], dbType)) return true;
    if (parts.size() >= 2 && IsSysSchema(parts[1], dbType)) return true;
    return (dbType == dbSqlServer || dbType == dbSybASE || dbType == dbSybASA) && parts.size() >= 2 &&
           EqualIdentText(parts[1], L"dbo") && StartsText(L"sys", parts[0]);
}

bool IsObjectDDL(const wchar_t* text, TDbType dbType) {
    TToken t;
    t.Init(text, dbType);
    for (;;) {
        TTokenType k = t.Next();
        if (k == ttEof) return false;
        if (k == ttIdent && (t.IsEqv(L"create", L"alter", L"drop") || (dbType == dbSqlite && t.IsEqv(L"attach"))))
            break;
    }
    // Something other than a plain word behind the verb, or the end of the text, already counts as
    // object DDL.
    if (t.Next() != ttIdent) return true;
    // A prefix test, so "temp" and "temporary" both match. The length check comes first because
    // EqText does not look for the token's end.
    if (t.len >= 4 && EqText(t.p, L"temp")) return false;
    bool index = t.IsEqv(L"index");
    // Views, procedures and other kinds are accepted without a look at their name; tables and
    // indexes go on to the test for a temporary table.
    if (!index && !t.IsEqv(L"table")) return true;
    // For an index it is the table behind "on" that matters, so the tokens up to there are passed
    // over. "create index i on #t (a)" then ends with "#t" and returns false.
    if (index) {
        for (;;) {
            TTokenType k = t.Next();
            if (k == ttEof || (k == ttIdent && t.IsEqv(L"on"))) break;
        }
    }
    TTokenType k = t.Next();
    // A quoted name arrives as ttDelimIdent and so counts as a lasting table, whatever its first
    // character is.
    return !(k == ttIdent && t.p[0] == L'#');
}

} // namespace qv
