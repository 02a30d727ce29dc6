// The tokens of the script language: identifiers and reserved words (case-insensitive),
// numbers, strings with character codes ('it''s'#13#10), operators and the three comment
// forms. Positions are 1-based lines and columns in UTF-16 code units, as errors report them.
#pragma once
#include <cstdint>
#include <string>

#include "script/ScriptValue.h"

namespace qv::fs {

enum TTok : uint8_t {
    tEnd,
    tIdent,
    tInt,
    tFloat,
    tString, // text, also a single character
    // symbols
    tPlus,
    tMinus,
    tStar,
    tSlash,
    tEq,
    tNe,
    tLt,
    tGt,
    tLe,
    tGe,
    tLParen,
    tRParen,
    tLBrack,
    tRBrack,
    tComma,
    tSemi,
    tColon,
    tAssign,
    tDot,
    tDotDot,
    tAt,
    tCaret,
    tPlusAssign,
    tMinusAssign,
    // reserved words
    kwAnd,
    kwArray,
    kwAs,
    kwBegin,
    kwCase,
    kwClass,
    kwConst,
    kwDiv,
    kwDo,
    kwDownto,
    kwElse,
    kwEnd,
    kwExcept,
    kwFinally,
    kwFor,
    kwFunction,
    kwIf,
    kwIn,
    kwIs,
    kwMod,
    kwNil,
    kwNot,
    kwOf,
    kwOr,
    kwProcedure,
    kwProgram,
    kwRaise,
    kwRecord,
    kwRepeat,
    kwSet,
    kwShl,
    kwShr,
    kwThen,
    kwTo,
    kwTry,
    kwType,
    kwUnit,
    kwUntil,
    kwUses,
    kwVar,
    kwWhile,
    kwWith,
    kwXor,
    kwInterface,
    kwImplementation,
    kwInitialization,
    kwGoto,
    kwLabel
};

struct TToken {
    TTok kind = tEnd;
    int line = 1, col = 1;
    TUStr text; // identifier as written, string contents
    int64_t ival = 0;
    double fval = 0;
};

// The name of a token kind for messages: "';'", "identifier", "'begin'".
std::wstring TokName(TTok t);

class TLexer {
public:
    explicit TLexer(TUView src) : FSrc(src) {}
    // The next token; throws ECompileFailure for a character that starts none or an
    // unterminated string or comment.
    TToken Next();

private:
    TUView FSrc;
    std::size_t FPos = 0;
    int FLine = 1, FCol = 1;
    TChar Peek(std::size_t k = 0) const { return FPos + k < FSrc.size() ? FSrc[FPos + k] : TChar(0); }
    void Advance();
    void SkipBlanks();
};

// A compile error: message and "line:col".
struct ECompileFailure {
    std::wstring message;
    int line = 0, col = 0;
    std::wstring unitName; // the unit the position lies in ("" for the script's own text)
};
[[noreturn]] void CompileFail(int line, int col, std::wstring msg);

} // namespace qv::fs
