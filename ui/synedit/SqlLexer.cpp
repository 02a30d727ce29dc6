/*
 * Styles SQL incrementally, one style byte per text byte, and cuts the styled text into
 * statements. Lex goes line by line, and LexLine colours a line from the state the line before it
 * left: an open quote or block comment, and the delimiter in force as an index into FDelimiters.
 * FStates keeps the state at the start of each line reached so far, which lets Lex resume in the
 * middle and stop once nothing further can change. EachStatement works from the finished styles
 * alone, so these have to be up to date before it runs.
 */
#include "ui/synedit/SqlLexer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include "foundation/TextCodec.h"
#include "ui/synedit/SqlWords.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// What the lexer can be inside of when a line ends: plain code, a block comment, or a quoted run
// whose closing character is kept in the state's quote.
enum TMode : uint8_t { mdCode, mdBlockComment, mdQuoted };

// Looked up by dialect value, so the rows must stay in the order of the enum.
const TSqlDialectInfo kDialects[sdCount] = {
    {L"T-SQL (SQL Server)", 1, true}, {L"SQL (Oracle)", 0, true},       {L"SQL (MySQL)", 2, true},
    {L"SQL (DB2)", 3, true},          {L"SQL (PostgreSQL)", 7, true},   {L"SQL (MS Access)", 6, false},
    {L"T-SQL (Sybase ASA)", 5, true}, {L"T-SQL (Sybase ASE)", 4, true}, {L"SQL (SQLite)", 9, true},
    {L"SQL (Teradata)", 0, true},     {L"SQL (Netezza)", 0, true},
};

// Looked up by style number, so a new style needs its name at the same position here.
const wchar_t* const kStyleNames[ssCount] = {
    L"Default",   L"Comment",           L"Symbol",        L"Number", L"String",   L"Identifier",
    L"Keyword",   L"Function",          L"System Object", L"Type",   L"Operator", L"Variable",
    L"Delimiter", L"Invalid Character", L"Marked block",
};

// Decides more than lexing: EachStatement uses it to choose between ending statements at words and
// ending them at semicolons or delimiters.
bool IsTSqlLike(TSqlDialect d) { return d == sdTSql || d == sdSybASA || d == sdSybASE || d == sdAccess; }
bool HasGo(TSqlDialect d) { return d == sdTSql || d == sdSybASA || d == sdSybASE; }
// Dialects in which a line of the text can change the delimiter for the lines after it.
bool HasDirective(TSqlDialect d) { return d == sdMySql || d == sdDB2; }
bool HasBrackets(TSqlDialect d) { return IsTSqlLike(d) || d == sdSQLite; }
bool HasBackticks(TSqlDialect d) { return d == sdMySql || d == sdSQLite; }
bool HasAtVariables(TSqlDialect d) { return IsTSqlLike(d) || d == sdMySql; }

// Character classes by table: the lexer asks them for every byte of the text.
enum : uint8_t { ccBlank = 1, ccDigit = 2, ccHex = 4, ccWordStart = 8, ccWordChar = 16, ccSymbol = 32 };
// Computed at compile time. A byte may belong to several classes: 'a' is a hex digit, a word start
// and a word character at once.
constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        uint8_t k = 0;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') k |= ccBlank;
        if (c >= '0' && c <= '9') k |= ccDigit | ccHex | ccWordChar;
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) k |= ccHex;
        // Bytes from 0x80 up count as letters, so a word with non-ASCII characters stays one token
        // without being decoded.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80) k |= ccWordStart | ccWordChar;
        // These may continue a word but not start one; LexLine itself admits # as a first
        // character where the dialect has such names.
        if (c == '$' || c == '#') k |= ccWordChar;
        for (const char* p = "()[]{},.;:+-*/%=<>!|&^~?@#$\\"; *p; ++p)
            if (c == static_cast<unsigned char>(*p)) k |= ccSymbol;
        t[std::size_t(c)] = k;
    }
    return t;
}();
inline bool Is(char c, uint8_t cls) { return (kClasses[static_cast<unsigned char>(c)] & cls) != 0; }
// The lexer's blank class: space, tab, CR, LF, FF and VT only (other control characters are
// invalid characters here, not blanks as foundation's IsBlank counts them).
inline bool InBlankClass(char c) { return Is(c, ccBlank); }
inline bool IsDigit(char c) { return Is(c, ccDigit); }
inline bool IsHex(char c) { return Is(c, ccHex); }
inline bool IsWordStart(char c) { return Is(c, ccWordStart); }
inline bool IsWordChar(char c) { return Is(c, ccWordChar); }

// Needs i <= s.size(): the unsigned subtraction would otherwise wrap and let the loop read past
// the end.
bool StartsWithNoCase(std::string_view s, std::size_t i, std::string_view key) {
    if (s.size() - i < key.size()) return false;
    for (std::size_t k = 0; k < key.size(); ++k)
        if (AsciiUpper(s[i + k]) != AsciiUpper(key[k])) return false;
    return true;
}

std::string UpperWord(std::string_view w) {
    std::string u(w);
    for (char& c : u) c = AsciiUpper(c);
    return u;
}

// The first non-blank position from i on the line.
std::size_t SkipBlanks(std::string_view s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

// The line holds only GO (and blanks, and an optional count): T-SQL's batch separator.
bool IsGoLine(std::string_view s, std::size_t i) {
    if (!StartsWithNoCase(s, i, "GO")) return false;
    std::size_t j = i + 2;
    // Rejects longer words such as GOTO.
    if (j < s.size() && IsWordChar(s[j])) return false;
    j = SkipBlanks(s, j);
    while (j < s.size() && IsDigit(s[j])) ++j;
    j = SkipBlanks(s, j);
    // GO 5 passes, whereas GO x and GO; leave something on the line and fail.
    return j >= s.size() || s[j] == '\r' || s[j] == '\n';
}

} // namespace

const wchar_t* SqlStyleName(int style) noexcept { return style >= 0 && style < ssCount ? kStyleNames[style] : L""; }

// A value out of range gets the first row instead of reading past the table.
const TSqlDialectInfo& SqlDialectInfo(TSqlDialect d) noexcept { return kDialects[d < sdCount ? d : 0]; }

// Redshift and Greenplum are read as PostgreSQL. On false, out is left as it was, so the caller
// must not rely on it.
bool SqlDialectFor(int dbType, TSqlDialect& out) noexcept {
    switch (dbType) {
        case dbOracle:
            out = sdOracle;
            return true;
        case dbSqlServer:
            out = sdTSql;
            return true;
        case dbMySql:
            out = sdMySql;
            return true;
        case dbDB2:
            out = sdDB2;
            return true;
        case dbSybASE:
            out = sdSybASE;
            return true;
        case dbSybASA:
            out = sdSybASA;
            return true;
        case dbAccess:
            out = sdAccess;
            return true;
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            out = sdPostgreSQL;
            return true;
        case dbSqlite:
            out = sdSQLite;
            return true;
        case dbNetezza:
            out = sdNetezza;
            return true;
        case dbTeradata:
            out = sdTeradata;
            return true;
        default:
            return false;
    }
}

// Entry 0 is the semicolon, the delimiter in force until a directive names another; LineStateHash
// relies on that position.
TSqlLexer::TSqlLexer(TSqlDialect dialect) : FDialect(dialect), FDelimiters{";"} {}

// Gives a known delimiter its old index, so equal delimiters produce equal line states and Lex can
// stop early. Entries are appended, not moved, which keeps the indexes stored in FStates valid.
uint32_t TSqlLexer::DelimiterIndex(std::string_view delimiter) {
    for (std::size_t i = 0; i < FDelimiters.size(); ++i)
        if (FDelimiters[i] == delimiter) return uint32_t(i);
    FDelimiters.emplace_back(delimiter);
    return uint32_t(FDelimiters.size() - 1);
}

void TSqlLexer::Invalidate(int line) noexcept {
    if (line + 1 < int(FStates.size())) FStates.resize(std::size_t(std::max(line, 0) + 1));
}

int TSqlLexer::LineStateHash(int line) const noexcept {
    if (line < 0 || line >= int(FStates.size())) return 0;
    const TLineState& st = FStates[std::size_t(line)];
    int h = st.mode | (st.quote << 8);
    // Mixes in the delimiter's text rather than its index, which depends on the order in which
    // delimiters were first met.
    if (st.delimiter != 0)
        for (char c : FDelimiters[st.delimiter]) h = h * 31 + static_cast<unsigned char>(c);
    return h;
}

// The delimiter in force at the start of the line, before any directive on the line itself; a
// semicolon for lines not reached yet.
std::string TSqlLexer::DelimiterAt(int line) const {
    if (line < 0 || line >= int(FStates.size())) return ";";
    return FDelimiters[FStates[std::size_t(line)].delimiter];
}

// Styles at least the lines from start to end and returns the byte where it really began, which
// can lie before start. FLexedEnd receives the end of the last line styled, which can lie past
// end.
std::ptrdiff_t TSqlLexer::Lex(const ITextLines& doc, std::ptrdiff_t start, std::ptrdiff_t end,
                              std::vector<uint8_t>& styles) {
    // Resizing adds or cuts at the end only, so lines the loop does not reach keep the bytes found
    // at their offsets.
    styles.resize(std::size_t(doc.ByteLength()), ssDefault);
    if (FStates.empty()) FStates.emplace_back();
    // Reserves a quarter more than needed, 1266 entries for 1000 lines, so a growing text does not
    // move the states at each new line.
    if (FStates.capacity() < std::size_t(doc.LineCount()) + 1)
        FStates.reserve(std::size_t(doc.LineCount()) * 5 / 4 + 16);
    int line = std::min(doc.LineFromByte(start), int(FStates.size()) - 1);
    // The end is exclusive, so an end at the start of a line does not pull that line in; max
    // covers an empty range.
    const int last = doc.LineFromByte(std::max(end - 1, start));
    const std::ptrdiff_t first = doc.LineStartByte(line);
    for (; line < doc.LineCount(); ++line) {
        const std::ptrdiff_t b0 = doc.LineStartByte(line), b1 = doc.LineStartByte(line + 1);
        FLexedEnd = b1;
        const TLineState next = LexLine(doc.Bytes(b0, b1 - b0), FStates[std::size_t(line)], styles.data() + b0);
        if (std::size_t(line) + 1 < FStates.size()) {
            const bool same = FStates[std::size_t(line) + 1] == next;
            FStates[std::size_t(line) + 1] = next;
            if (same && line >= last) break; // later lines keep their styles
        } else {
            FStates.push_back(next);
            // There is no old state to compare with beyond this point, so the rest waits for a
            // later call.
            if (line >= last) break;
        }
    }
    return first;
}

// Colours one line with its line break and returns the state for the next. The read position i and
// the copy st are shared with the helpers below, which move i past what they colour and put the
// mode back to code when a run closes.
TSqlLexer::TLineState TSqlLexer::LexLine(std::string_view s, TLineState st, uint8_t* out) {
    const TSqlDialect d = FDialect;
    // This is a view into FDelimiters, which DelimiterIndex may reallocate. The branches that call
    // it return at once and do not touch delim again.
    const std::string_view delim = FDelimiters[st.delimiter];
    std::size_t i = 0;
    auto fill = [&](std::size_t from, std::size_t to, TSqlStyle style) {
        // Most tokens are a few bytes: a loop beats the call.
        if (to - from <= 16) {
            for (std::size_t k = from; k < to; ++k) out[k] = style;
        } else {
            std::memset(out + from, style, to - from);
        }
    };
    // Continues a quoted run opened on an earlier line or just now; true when it closed.
    auto quoted = [&](std::size_t from) {
        // The search starts at from but colouring starts at i, so the opening quote gets the style
        // of its run. If no closing character turns up, the mode stays mdQuoted and the next line
        // continues the run.
        std::size_t j = from;
        const char q = char(st.quote);
        while (j < s.size()) {
            // In MySQL a backslash hides the next character, so 'it\'s' closes at its last quote.
            // Backtick names have no such escape.
            if (d == sdMySql && q != '`' && s[j] == '\\' && j + 1 < s.size()) {
                j += 2;
                continue;
            }
            if (s[j] == q) {
                // A doubled quote is content: 'it''s' is one run that closes at the last quote.
                if (q != ']' && j + 1 < s.size() && s[j + 1] == q) {
                    j += 2;
                    continue;
                }
                // The same for brackets: [a]]b] closes at its last bracket.
                if (q == ']' && j + 1 < s.size() && s[j + 1] == ']') {
                    j += 2;
                    continue;
                }
                ++j;
                st.mode = mdCode;
                break;
            }
            ++j;
        }
        // Double quotes hold a string in MySQL and a name in the other dialects.
        const bool isString = q == '\'' || (d == sdMySql && q == '"');
        fill(i, j, isString ? ssString : ssIdentifier);
        i = j;
    };
    auto blockComment = [&](std::size_t from) {
        const auto e = s.find("*/", from);
        const std::size_t j = e == std::string_view::npos ? s.size() : e + 2;
        if (e != std::string_view::npos) st.mode = mdCode;
        fill(i, j, ssComment);
        i = j;
    };
    if (st.mode == mdQuoted)
        quoted(0);
    else if (st.mode == mdBlockComment)
        blockComment(0);

    // Directive lines and GO are recognised at the first token of a line.
    const std::size_t lead = SkipBlanks(s, i);
    // When a run from an earlier line closes on this one, i is already past 0 and what follows is
    // not the start of a line, so no directive is looked for.
    if (st.mode == mdCode && i == 0) {
        // DELIMITER must stand as a whole word. In DELIMITER // the // is styled as a delimiter
        // here and takes effect from the next line.
        if (d == sdMySql && StartsWithNoCase(s, lead, "DELIMITER") &&
            (lead + 9 == s.size() || InBlankClass(s[lead + 9]))) {
            fill(0, lead, ssDefault);
            fill(lead, lead + 9, ssKeyword);
            std::size_t a = SkipBlanks(s, lead + 9), b = a;
            while (b < s.size() && static_cast<unsigned char>(s[b]) > ' ') ++b;
            fill(lead + 9, a, ssDefault);
            fill(a, b, ssDelimiter);
            fill(b, s.size(), ssDefault);
            // Without an argument the delimiter in force stays.
            if (b > a) st.delimiter = DelimiterIndex(s.substr(a, b - a));
            return st;
        }
        // Has to come before the test for --, which would take the line as a comment. Without
        // TERMINATOR that is just what happens to it.
        if (d == sdDB2 && StartsWithNoCase(s, lead, "--#SET")) {
            std::size_t k = SkipBlanks(s, lead + 6);
            if (StartsWithNoCase(s, k, "TERMINATOR")) {
                fill(0, lead, ssDefault);
                fill(lead, lead + 6, ssKeyword);
                fill(lead + 6, k, ssDefault);
                fill(k, k + 10, ssKeyword);
                std::size_t a = SkipBlanks(s, k + 10), b = a;
                while (b < s.size() && static_cast<unsigned char>(s[b]) > ' ') ++b;
                fill(k + 10, a, ssDefault);
                fill(a, b, ssDelimiter);
                fill(b, s.size(), ssDefault);
                if (b > a) st.delimiter = DelimiterIndex(s.substr(a, b - a));
                return st;
            }
        }
        if (HasGo(d) && IsGoLine(s, lead)) {
            fill(0, lead, ssDefault);
            fill(lead, lead + 2, ssDelimiter);
            // A count after GO is left in the default style, which the token reader passes over,
            // so EachStatement meets GO alone.
            fill(lead + 2, s.size(), ssDefault);
            return st;
        }
    }

    bool afterSysDot = false; // the previous tokens were sys. or information_schema.
    while (i < s.size()) {
        const char c = s[i];
        const std::size_t t = i;
        if (InBlankClass(c)) {
            while (i < s.size() && InBlankClass(s[i])) ++i;
            fill(t, i, ssDefault);
            continue;
        }
        // The delimiter in force (MySQL, DB2: a Delimiter token; ";" elsewhere is a symbol).
        if (HasDirective(d) && StartsWithNoCase(s, i, delim)) {
            i += delim.size();
            fill(t, i, ssDelimiter);
            afterSysDot = false;
            continue;
        }
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            fill(i, s.size(), ssComment);
            break;
        }
        // Comes before the word branch and the symbols, which treat # differently in other
        // dialects.
        if (c == '#' && d == sdMySql) {
            fill(i, s.size(), ssComment);
            break;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            st.mode = mdBlockComment;
            blockComment(i + 2);
            continue;
        }
        // Has to precede the word branch, which would take the N as a name of its own. The helper
        // colours from the quote on, so the N is coloured separately.
        if ((c == 'N' || c == 'n') && IsTSqlLike(d) && i + 1 < s.size() && s[i + 1] == '\'') {
            ++i; // N'text': a Unicode string
            st.mode = mdQuoted;
            st.quote = '\'';
            quoted(i + 1);
            fill(t, t + 1, ssString);
            continue;
        }
        if (c == '\'' || c == '"' || (c == '[' && HasBrackets(d)) || (c == '`' && HasBackticks(d))) {
            st.mode = mdQuoted;
            // Stores the closing character, so the helper has one byte to compare with, on this
            // line and on the following ones.
            st.quote = uint8_t(c == '[' ? ']' : c);
            quoted(i + 1);
            afterSysDot = false;
            continue;
        }
        if (c == '$' && d == sdPostgreSQL) { // $tag$ body delimiter, or $1 parameter
            std::size_t j = i + 1;
            while (j < s.size() && IsWordStart(s[j])) ++j;
            // Both $$ and $body$ become a single token. The text between two of them is lexed as
            // ordinary code; EachStatement pairs the edges.
            if (j < s.size() && s[j] == '$') {
                i = j + 1;
                fill(t, i, ssDelimiter);
                continue;
            }
            if (j == i + 1 && j < s.size() && IsDigit(s[j])) {
                while (j < s.size() && IsDigit(s[j])) ++j;
                i = j;
                fill(t, i, ssVariable);
                continue;
            }
        }
        if (c == '#' && d == sdAccess) { // #1/1/2000#: a date
            const auto e = s.find('#', i + 1);
            // With no second # on the line this is no date, and the character goes on to the
            // branches below.
            if (e != std::string_view::npos) {
                i = e + 1;
                fill(t, i, ssString);
                continue;
            }
        }
        if (c == '@' && HasAtVariables(d)) {
            std::size_t j = i + 1;
            if (j < s.size() && s[j] == '@') ++j;
            while (j < s.size() && IsWordChar(s[j])) ++j;
            // At least one word character must follow, so a bare @ or @@ falls through to the
            // symbols.
            if (j > i + 1 && IsWordChar(s[j - 1])) {
                i = j;
                fill(t, i, ssVariable);
                continue;
            }
        }
        // The word-start test leaves := as two symbols, while :name is one variable.
        if (c == ':' && (d == sdOracle || d == sdDB2) && i + 1 < s.size() && IsWordStart(s[i + 1])) {
            std::size_t j = i + 1;
            while (j < s.size() && IsWordChar(s[j])) ++j;
            i = j;
            fill(t, i, ssVariable);
            continue;
        }
        if (c == '$' && IsTSqlLike(d) && i + 1 < s.size() && IsDigit(s[i + 1])) { // money
            std::size_t j = i + 1;
            while (j < s.size() && (IsDigit(s[j]) || s[j] == '.')) ++j;
            i = j;
            fill(t, i, ssNumber);
            continue;
        }
        // A leading dot needs a digit behind it: .5 is a number, but the dot in a.b is a symbol.
        if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
            std::size_t j = i;
            if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                j += 2;
                while (j < s.size() && IsHex(s[j])) ++j;
            } else {
                while (j < s.size() && IsDigit(s[j])) ++j;
                if (j < s.size() && s[j] == '.') {
                    ++j;
                    while (j < s.size() && IsDigit(s[j])) ++j;
                }
                // The exponent is taken only if a digit follows it: 1e-5 is one number. In 1e+x
                // the e stays behind, and the check below then marks 1e as invalid.
                if (j + 1 < s.size() && (s[j] == 'e' || s[j] == 'E') &&
                    (IsDigit(s[j + 1]) ||
                     ((s[j + 1] == '+' || s[j + 1] == '-') && j + 2 < s.size() && IsDigit(s[j + 2])))) {
                    j += 2;
                    while (j < s.size() && IsDigit(s[j])) ++j;
                }
            }
            // A number glued to letters is an identifier's tail in no dialect: mark it invalid.
            if (j < s.size() && IsWordStart(s[j])) {
                while (j < s.size() && IsWordChar(s[j])) ++j;
                i = j;
                fill(t, i, ssInvalid);
                continue;
            }
            i = j;
            fill(t, i, ssNumber);
            continue;
        }
        if (IsWordStart(c) || (c == '#' && IsTSqlLike(d))) {
            std::size_t j = i + 1;
            // A delimiter such as $$ ends the word it is glued to (end$$).
            const bool cut = HasDirective(d) && !IsWordStart(delim[0]);
            while (j < s.size() && IsWordChar(s[j]) && !(cut && StartsWithNoCase(s, j, delim))) ++j;
            // Words of the lists are ASCII and short: look them up upper-cased in a small buffer.
            char buf[40];
            const std::size_t n = j - i;
            std::string_view up;
            // A word of 40 bytes or more leaves up empty and becomes an identifier without a
            // look-up.
            if (n < sizeof buf) {
                for (std::size_t k = 0; k < n; ++k) buf[k] = AsciiUpper(s[i + k]);
                up = std::string_view(buf, n);
            }
            TSqlStyle style = afterSysDot ? ssSystemObject : up.empty() ? ssIdentifier : SqlWordStyle(d, up);
            afterSysDot = false;
            // In sys.objects the first word sees the dot behind it and sets the flag, the dot
            // leaves it set, and objects then becomes a system object and clears it.
            if (j < s.size() && s[j] == '.' && (up == "SYS" || up == "INFORMATION_SCHEMA")) {
                afterSysDot = true;
                style = ssSystemObject;
            }
            i = j;
            fill(t, i, style);
            continue;
        }
        if (Is(c, ccSymbol)) {
            ++i;
            fill(t, i, ssSymbol);
            // Any other symbol ends the qualified name, so the word after it is looked up
            // normally.
            if (c != '.') afterSysDot = false;
            continue;
        }
        // Control characters and anything else outside the language.
        i += std::size_t(Utf8SeqLen(static_cast<unsigned char>(c)));
        // The length comes from the first byte alone, so it is capped at the end of the line.
        i = std::min(i, s.size());
        fill(t, i, ssInvalid);
    }
    return st;
}

namespace {

// A half-open byte range of the document and the one style its bytes share.
struct TTok {
    std::ptrdiff_t start, end;
    uint8_t style;
};

// Reads the tokens of a styled document one at a time, blanks left out; each symbol character
// is a token of its own. Nothing but the read position is kept.
class TTokenReader {
public:
    // Stops at the shorter of text and styles, so neither is read past its end. Both are held by
    // reference and must outlive the reader.
    TTokenReader(std::string_view s, const std::vector<uint8_t>& styles)
        : FText(s),
          FStyles(styles.data()),
          FEnd(std::min<std::ptrdiff_t>(std::ptrdiff_t(styles.size()), std::ptrdiff_t(s.size()))) {}

    bool Next(TTok& tok) {
        while (FPos < FEnd) {
            const std::ptrdiff_t i = FPos;
            const uint8_t st = FStyles[i];
            // Neighbouring keywords have the same style, so a blank must split them: ORDER BY
            // gives two tokens. Comments and strings keep their blanks and stay whole.
            const bool blanksSplit = st != ssComment && st != ssString;
            std::ptrdiff_t j = i + 1;
            if (st != ssSymbol)
                while (j < FEnd && FStyles[j] == st && !(blanksSplit && InBlankClass(FText[std::size_t(j)]))) ++j;
            if (blanksSplit && InBlankClass(FText[std::size_t(i)])) {
                ++FPos;
                continue;
            }
            FPos = j;
            // Default-styled bytes carry no code and are passed over like blanks.
            if (st == ssDefault) continue;
            tok = {i, j, st};
            return true;
        }
        return false;
    }

private:
    std::string_view FText;
    const uint8_t* FStyles;
    std::ptrdiff_t FEnd, FPos = 0;
};

// Words whose arrival ends the statement before them (index 1 on of the statement-end list).
bool EndsStatement(const std::string& w) {
    // Compared exactly, so the caller passes upper-case text; the empty text of a token that is no
    // keyword matches nothing.
    static const char* const words[] = {"SET",     "WITH",      "END",    "SELECT", "CREATE",   "ALTER",
                                        "INSERT",  "UPDATE",    "DELETE", "EXEC",   "EXECUTE",  "PRINT",
                                        "DECLARE", "RAISERROR", "IF",     "RETURN", "ROLLBACK", "COMMIT",
                                        "BEGIN",   "ELSE",      "FOR",    "WHILE"};
    for (const char* k : words)
        if (w == k) return true;
    return false;
}

} // namespace

// Calls visit for each statement in text order. In T-SQL-like dialects a statement ends at GO or
// before a word that begins another. MySQL and DB2 end it at the delimiter in force, the rest at a
// semicolon outside brackets, blocks and bodies.
void TSqlLexer::EachStatement(TSqlDialect d, const ITextLines& doc, const std::vector<uint8_t>& styles,
                              const std::function<void(const TSqlStatement&)>& visit) {
    const std::string_view text = doc.Bytes(0, doc.ByteLength());
    std::ptrdiff_t start = -1, lastEnd = -1; // the open statement: its start and last code token's end
    bool isDdl = false;                      // CREATE/ALTER: runs to GO or the end of the text
    std::string head;                        // the statement's first word
    int depth = 0, caseDepth = 0;
    bool inBody = false;      // between PostgreSQL's $tag$ body delimiters
    int blockDepth = 0;       // open BEGIN and CASE words (";" ends no statement)
    bool declareOpen = false; // a DECLARE section waiting for its BEGIN
    bool directive = false;   // a DELIMITER or --#SET TERMINATOR line is being read
    // A statement ends after its last token that is not a comment: comments between it and the
    // word that ends it belong to none.
    auto close = [&](std::ptrdiff_t end) {
        // With no statement open this just resets the state, so two GO lines in a row report
        // nothing between them.
        if (start >= 0 && end > start) visit({start, end});
        start = -1;
        isDdl = false;
        depth = 0;
        caseDepth = 0;
        inBody = false;
        blockDepth = 0;
        declareOpen = false;
        head.clear();
    };
    const bool tsql = IsTSqlLike(d);
    // The upper-case text of a keyword token; empty for any other token.
    auto upperOf = [&](const TTok& t) {
        return t.style == ssKeyword ? UpperWord(text.substr(std::size_t(t.start), std::size_t(t.end - t.start)))
                                    : std::string();
    };
    // One token of look-ahead (END IF, END LOOP) is all the rules need.
    TTokenReader reader(text, styles);
    TTok t{}, ahead{};
    bool have = reader.Next(t);
    while (have) {
        const bool hasAhead = reader.Next(ahead);
        const std::string upper = upperOf(t);
        // A directive ends the open statement and is part of none. In DB2 its two words arrive as
        // two tokens, and the second finds nothing left to close.
        if ((d == sdMySql && upper == "DELIMITER") || (d == sdDB2 && (upper == "--#SET" || upper == "TERMINATOR"))) {
            close(lastEnd);
            directive = true;
        } else if (t.style == ssDelimiter && directive) {
            // This token is the delimiter being declared, not a use of it.
            directive = false;
        } else if (t.style == ssDelimiter) {
            // GO, the delimiter or a $tag$ body edge.
            if (d == sdPostgreSQL) {
                // A body edge is part of its statement, so it can open one or extend it.
                if (start < 0) start = t.start;
                lastEnd = t.end;
                inBody = !inBody; // inside a body nothing ends the statement
            } else {
                close(lastEnd);
            }
        } else if (t.style != ssComment) {
            bool ended = false;
            if (t.style == ssSymbol) {
                const char c = text[std::size_t(t.start)];
                if (c == '(')
                    ++depth;
                else if (c == ')' && depth > 0)
                    --depth;
                else if (c == ';' && !tsql && depth == 0 && !inBody && blockDepth == 0 && d != sdMySql && d != sdDB2) {
                    // The range stops before the semicolon: SELECT 1; is reported as SELECT 1.
                    // Setting ended keeps the semicolon from opening the next statement.
                    close(lastEnd);
                    ended = true;
                }
            }
            if (!ended && !tsql && t.style == ssKeyword) {
                // END IF and END LOOP close something that was not counted, so they must leave
                // blockDepth alone.
                const bool endOfCompound = hasAhead && (upperOf(ahead) == "IF" || upperOf(ahead) == "LOOP");
                // DECLARE already set blockDepth to 1, and its BEGIN takes over that level. In
                // DECLARE x; BEGIN y; END; the depth is 1 up to END, which makes it 0, so only the
                // last semicolon ends the statement.
                if (upper == "BEGIN" && declareOpen)
                    declareOpen = false;
                else if (upper == "BEGIN" || upper == "CASE")
                    ++blockDepth;
                else if (upper == "END" && blockDepth > 0 && !endOfCompound)
                    --blockDepth;
            }
            // Words split statements only outside brackets, which keeps a subselect with its
            // statement, and not after CREATE or ALTER, whose body may hold statements of its own.
            if (!ended && tsql && t.style == ssKeyword && depth == 0 && !isDdl) {
                // SET of an UPDATE, and the words of a CASE, belong to the statement they are in.
                const bool exempt = (upper == "SET" && head == "UPDATE") || caseDepth > 0;
                if (upper == "CASE")
                    ++caseDepth;
                else if (upper == "END" && caseDepth > 0)
                    --caseDepth;
                else if (!exempt && EndsStatement(upper) && start >= 0)
                    close(lastEnd); // lastEnd is the last code token's: the comments before this word stay out
            }
            // The word that ended the old statement opens the next one here. In UPDATE t SET a = 1
            // SELECT 2, SET is exempt, SELECT reports bytes 0 to 18 and becomes the new start at
            // 19.
            if (!ended) {
                if (start < 0) {
                    start = t.start;
                    head = upper;
                    isDdl = tsql && (head == "CREATE" || head == "ALTER");
                    // A first token that is a bracket was counted above already, so the depth is
                    // set rather than raised; the same goes for CASE below.
                    depth = t.style == ssSymbol && text[std::size_t(t.start)] == '(' ? 1 : 0;
                    if (head == "CASE") caseDepth = 1;
                    if (!tsql && head == "DECLARE") {
                        blockDepth = 1;
                        declareOpen = true;
                    }
                }
                lastEnd = t.end;
            }
        }
        // After the last token ahead is stale, but have is then false and the loop ends before it
        // is used.
        t = ahead;
        have = hasAhead;
    }
    // The last statement needs no terminator, and comments after its last code token stay out of
    // its range.
    close(lastEnd);
}

// The ranges are byte offsets into doc as it is now, so an edit makes them stale.
std::vector<TSqlStatement> TSqlLexer::Statements(TSqlDialect d, const ITextLines& doc,
                                                 const std::vector<uint8_t>& styles) {
    std::vector<TSqlStatement> out;
    EachStatement(d, doc, styles, [&](const TSqlStatement& st) { out.push_back(st); });
    return out;
}

} // namespace qv
