/*
 * Turns script text into tokens, one for each call of Next. Next lets SkipBlanks pass blanks and
 * comments, notes the position, and then picks a branch by the first character: word, number,
 * string or symbol. Reading goes through Peek, which yields 0 past the end, and Advance, the one
 * place that moves FPos, so line and column stay in step with the text. Errors leave as an
 * ECompileFailure thrown by CompileFail, which carries the place where the faulty token or comment
 * began. The keyword table serves both the lookup in Next and the names that TokName gives for
 * messages.
 */
#include "script/ScriptLexer.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "foundation/TextRules.h"

namespace qv::fs {

// Declared noreturn, and the callers count on it: they go on after the call as if the tested
// condition were false. unitName stays empty here, so a caller that knows the unit has to fill it
// in after catching.
void CompileFail(int line, int col, std::wstring msg) {
    ECompileFailure f;
    f.message = std::move(msg);
    f.line = line;
    f.col = col;
    throw f;
}

namespace {

struct TKw {
    const char16_t* name;
    TTok tok;
};
// Names must stand in ASCII upper case, because Next looks a word up in its upper-cased form; an
// entry with a small letter would not be found. TokName reads the same table the other way round,
// from token to name.
const TKw kKeywords[] = {
    {u"AND", kwAnd},
    {u"ARRAY", kwArray},
    {u"AS", kwAs},
    {u"BEGIN", kwBegin},
    {u"CASE", kwCase},
    {u"CLASS", kwClass},
    {u"CONST", kwConst},
    {u"DIV", kwDiv},
    {u"DO", kwDo},
    {u"DOWNTO", kwDownto},
    {u"ELSE", kwElse},
    {u"END", kwEnd},
    {u"EXCEPT", kwExcept},
    {u"FINALLY", kwFinally},
    {u"FOR", kwFor},
    {u"FUNCTION", kwFunction},
    {u"IF", kwIf},
    {u"IN", kwIn},
    {u"IS", kwIs},
    {u"MOD", kwMod},
    {u"NIL", kwNil},
    {u"NOT", kwNot},
    {u"OF", kwOf},
    {u"OR", kwOr},
    {u"PROCEDURE", kwProcedure},
    {u"PROGRAM", kwProgram},
    {u"RAISE", kwRaise},
    {u"RECORD", kwRecord},
    {u"REPEAT", kwRepeat},
    {u"SET", kwSet},
    {u"SHL", kwShl},
    {u"SHR", kwShr},
    {u"THEN", kwThen},
    {u"TO", kwTo},
    {u"TRY", kwTry},
    {u"TYPE", kwType},
    {u"UNIT", kwUnit},
    {u"UNTIL", kwUntil},
    {u"USES", kwUses},
    {u"VAR", kwVar},
    {u"WHILE", kwWhile},
    {u"WITH", kwWith},
    {u"XOR", kwXor},
    {u"INTERFACE", kwInterface},
    {u"IMPLEMENTATION", kwImplementation},
    {u"INITIALIZATION", kwInitialization},
    {u"GOTO", kwGoto},
    {u"LABEL", kwLabel},
};

// Built from the table on the first call and then shared by every lexer; it isn't changed
// afterwards.
const std::unordered_map<TUStr, TTok>& KeywordMap() {
    static const std::unordered_map<TUStr, TTok> m = [] {
        std::unordered_map<TUStr, TTok> r;
        for (const TKw& k : kKeywords) r.emplace(k.name, k.tok);
        return r;
    }();
    return m;
}

// Code units from 0xC0 up count as letters without any Unicode table, so accented and Cyrillic
// names work. The 0 that Peek gives at the end fails the test, which is what stops the word loop
// in Next.
bool IsIdStart(TChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0xC0; }
bool IsIdChar(TChar c) { return IsIdStart(c) || (c >= '0' && c <= '9'); }

} // namespace

std::wstring TokName(TTok t) {
    switch (t) {
        case tEnd:
            return L"end of file";
        case tIdent:
            return L"identifier";
        case tInt:
        case tFloat:
            return L"number";
        case tString:
            return L"string";
        case tPlus:
            return L"'+'";
        case tMinus:
            return L"'-'";
        case tStar:
            return L"'*'";
        case tSlash:
            return L"'/'";
        case tEq:
            return L"'='";
        case tNe:
            return L"'<>'";
        case tLt:
            return L"'<'";
        case tGt:
            return L"'>'";
        case tLe:
            return L"'<='";
        case tGe:
            return L"'>='";
        case tLParen:
            return L"'('";
        case tRParen:
            return L"')'";
        case tLBrack:
            return L"'['";
        case tRBrack:
            return L"']'";
        case tComma:
            return L"','";
        case tSemi:
            return L"';'";
        case tColon:
            return L"':'";
        case tAssign:
            return L"':='";
        case tDot:
            return L"'.'";
        case tDotDot:
            return L"'..'";
        case tAt:
            return L"'@'";
        case tCaret:
            return L"'^'";
        case tPlusAssign:
            return L"'+='";
        case tMinusAssign:
            return L"'-='";
        default:
            break;
    }
    // Reserved words aren't in the switch; their names come from the table in lower case, so
    // kwBegin gives 'begin' with the quotes.
    for (const TKw& k : kKeywords)
        if (k.tok == t) {
            std::wstring s = L"'";
            for (const char16_t* p = k.name; *p; ++p) s += qv::AsciiLower(wchar_t(*p));
            return s + L"'";
        }
    return L"token";
}

void TLexer::Advance() {
    if (FPos >= FSrc.size()) return;
    TChar c = FSrc[FPos++];
    if (c == '\n') {
        ++FLine;
        FCol = 1;
    } else if (c == '\r') {
        // FPos has already moved, so Peek shows the character after the CR. In a CR LF pair the
        // line is counted at the LF and not here; a lone CR counts as a line end itself.
        if (Peek() != '\n') {
            ++FLine;
            FCol = 1;
        }
    } else {
        ++FCol;
    }
}

// Loops because a comment may be followed by blanks or by another comment. It returns at the first
// character that is neither, or at the end of the text.
void TLexer::SkipBlanks() {
    for (;;) {
        TChar c = Peek();
        // The test c > 0 keeps out the 0 that Peek gives at the end. Without it Advance would do
        // nothing there and the loop would not finish.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xFEFF || (c > 0 && c < ' ')) {
            Advance();
        } else if (c == '/' && Peek(1) == '/') {
            while (FPos < FSrc.size() && Peek() != '\n' && Peek() != '\r') Advance();
        } else if (c == '{') {
            // The opening position is kept, so an unterminated comment is reported where it starts
            // and not at the end of the text. Comments don't nest: the first closing brace ends
            // this one.
            int l = FLine, col = FCol;
            while (FPos < FSrc.size() && Peek() != '}') Advance();
            if (FPos >= FSrc.size()) CompileFail(l, col, L"Unterminated comment");
            Advance();
        } else if (c == '(' && Peek(1) == '*') {
            int l = FLine, col = FCol;
            // Both opening characters are passed before the search starts, so the star of "(*)"
            // can't also serve as the closing one.
            Advance();
            Advance();
            while (FPos < FSrc.size() && !(Peek() == '*' && Peek(1) == ')')) Advance();
            if (FPos >= FSrc.size()) CompileFail(l, col, L"Unterminated comment");
            Advance();
            Advance();
        } else {
            return;
        }
    }
}

// The position is taken after the blanks, so it is that of the token's first character. Once the
// text is used up, each further call returns tEnd again.
TToken TLexer::Next() {
    SkipBlanks();
    TToken t;
    t.line = FLine;
    t.col = FCol;
    if (FPos >= FSrc.size()) {
        t.kind = tEnd;
        return t;
    }
    TChar c = Peek();
    if (IsIdStart(c)) {
        std::size_t b = FPos;
        while (IsIdChar(Peek())) Advance();
        t.text.assign(FSrc.substr(b, FPos - b));
        // The lookup ignores case while text keeps the spelling of the source, so "Begin" gives
        // kwBegin with the text "Begin".
        auto it = KeywordMap().find(AsciiUpper(t.text));
        t.kind = it == KeywordMap().end() ? tIdent : it->second;
        return t;
    }
    if ((c >= '0' && c <= '9') || c == '$') {
        std::size_t b = FPos;
        if (c == '$') {
            Advance();
            uint64_t v = 0;
            bool any = false;
            for (;;) {
                TChar d = Peek();
                int dg = d >= '0' && d <= '9'   ? d - '0'
                         : d >= 'a' && d <= 'f' ? d - 'a' + 10
                         : d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                : -1;
                if (dg < 0) break;
                // If the top four bits are in use, one more digit would push them out. Sixteen
                // significant digits fit and leading zeros cost nothing; $FFFFFFFFFFFFFFFF passes
                // and becomes -1 in ival.
                if (v >> 60) CompileFail(t.line, t.col, L"Integer constant too large");
                v = v * 16 + uint64_t(dg);
                any = true;
                Advance();
            }
            if (!any) CompileFail(t.line, t.col, L"Hexadecimal digit expected");
            t.kind = tInt;
            t.ival = int64_t(v);
            return t;
        }
        while (Peek() >= '0' && Peek() <= '9') Advance();
        bool isFloat = false;
        // The point belongs to the number only when a digit follows. So "1..5" gives 1, '..' and
        // 5.
        if (Peek() == '.' && Peek(1) >= '0' && Peek(1) <= '9') {
            isFloat = true;
            Advance();
            while (Peek() >= '0' && Peek() <= '9') Advance();
        }
        // The same caution for the exponent: "12else" has no digit after the e, so it gives the
        // number 12 and then the word else.
        if ((Peek() == 'e' || Peek() == 'E') &&
            ((Peek(1) >= '0' && Peek(1) <= '9') ||
             ((Peek(1) == '+' || Peek(1) == '-') && Peek(2) >= '0' && Peek(2) <= '9'))) {
            isFloat = true;
            Advance();
            if (Peek() == '+' || Peek() == '-') Advance();
            while (Peek() >= '0' && Peek() <= '9') Advance();
        }
        std::string a;
        for (std::size_t k = b; k < FPos; ++k) a += char(FSrc[k]);
        if (isFloat) {
            t.kind = tFloat;
            t.fval = std::strtod(a.c_str(), nullptr);
        } else {
            uint64_t v = 0;
            for (char ch : a) {
                // Tested before multiplying, since v * 10 plus the digit could wrap. An overlong
                // number is pinned to the maximum, which sends it to the floating-point branch
                // below.
                if (v > (UINT64_MAX - uint64_t(ch - '0')) / 10) {
                    v = UINT64_MAX;
                    break;
                }
                v = v * 10 + uint64_t(ch - '0');
            }
            // 9223372036854775807 is still a tInt; one more becomes a tFloat. The sign plays no
            // part, as '-' is a token of its own.
            if (v > uint64_t(INT64_MAX)) {
                t.kind = tFloat;
                t.fval = std::strtod(a.c_str(), nullptr);
            } else {
                t.kind = tInt;
                t.ival = int64_t(v);
            }
        }
        return t;
    }
    if (c == '\'' || c == '#') {
        t.kind = tString;
        // Quoted pieces and character codes that touch join into one token: 'a'#13'b' has three
        // characters. A blank between them ends it.
        while (Peek() == '\'' || Peek() == '#') {
            if (Peek() == '\'') {
                Advance();
                for (;;) {
                    // A string must close on its own line.
                    if (FPos >= FSrc.size() || Peek() == '\n' || Peek() == '\r')
                        CompileFail(t.line, t.col, L"Unterminated string");
                    if (Peek() == '\'') {
                        // A doubled quote stands for one quote, so it has to be tested before the
                        // single quote that closes the piece.
                        if (Peek(1) == '\'') {
                            t.text += '\'';
                            Advance();
                            Advance();
                            continue;
                        }
                        Advance();
                        break;
                    }
                    t.text += Peek();
                    Advance();
                }
            } else {
                Advance();
                uint32_t v = 0;
                bool any = false;
                if (Peek() == '$') {
                    Advance();
                    for (;;) {
                        TChar d = Peek();
                        int dg = d >= '0' && d <= '9'   ? d - '0'
                                 : d >= 'a' && d <= 'f' ? d - 'a' + 10
                                 : d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                        : -1;
                        if (dg < 0) break;
                        v = v * 16 + uint32_t(dg);
                        // Checked after each digit: v was at most 0x10FFFF before, so v * 16 plus
                        // a digit still fits in 32 bits and can't wrap past the test.
                        if (v > 0x10FFFF) CompileFail(t.line, t.col, L"Character code out of range");
                        any = true;
                        Advance();
                    }
                } else {
                    while (Peek() >= '0' && Peek() <= '9') {
                        v = v * 10 + uint32_t(Peek() - '0');
                        if (v > 0x10FFFF) CompileFail(t.line, t.col, L"Character code out of range");
                        any = true;
                        Advance();
                    }
                }
                if (!any) CompileFail(t.line, t.col, L"Character code expected");
                // Codes above the 16-bit range become a surrogate pair. #$1F600 leaves 0xF600
                // after the subtraction, which gives 0xD83D and 0xDE00.
                if (v >= 0x10000) {
                    v -= 0x10000;
                    t.text += TChar(0xD800 + (v >> 10));
                    t.text += TChar(0xDC00 + (v & 0x3FF));
                } else {
                    t.text += TChar(v);
                }
            }
        }
        return t;
    }
    // The first character is taken before the switch, so Peek in the cases shows the second one,
    // and two-character symbols such as ':=' and '<>' win over their shorter beginnings.
    Advance();
    switch (c) {
        case '+':
            if (Peek() == '=') {
                Advance();
                t.kind = tPlusAssign;
            } else
                t.kind = tPlus;
            break;
        case '-':
            if (Peek() == '=') {
                Advance();
                t.kind = tMinusAssign;
            } else
                t.kind = tMinus;
            break;
        case '*':
            t.kind = tStar;
            break;
        case '/':
            t.kind = tSlash;
            break;
        case '=':
            t.kind = tEq;
            break;
        case '<':
            if (Peek() == '>') {
                Advance();
                t.kind = tNe;
            } else if (Peek() == '=') {
                Advance();
                t.kind = tLe;
            } else
                t.kind = tLt;
            break;
        case '>':
            if (Peek() == '=') {
                Advance();
                t.kind = tGe;
            } else
                t.kind = tGt;
            break;
        case '(':
            t.kind = tLParen;
            break;
        case ')':
            t.kind = tRParen;
            break;
        case '[':
            t.kind = tLBrack;
            break;
        case ']':
            t.kind = tRBrack;
            break;
        case ',':
            t.kind = tComma;
            break;
        case ';':
            t.kind = tSemi;
            break;
        case ':':
            if (Peek() == '=') {
                Advance();
                t.kind = tAssign;
            } else
                t.kind = tColon;
            break;
        case '.':
            if (Peek() == '.') {
                Advance();
                t.kind = tDotDot;
            } else
                t.kind = tDot;
            break;
        case '@':
            t.kind = tAt;
            break;
        case '^':
            t.kind = tCaret;
            break;
        default: {
            std::wstring ch(1, wchar_t(c));
            CompileFail(t.line, t.col, L"Illegal character '" + ch + L"'");
        }
    }
    return t;
}

} // namespace qv::fs
