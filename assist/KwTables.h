// The token kinds of the editor context analysis, the keyword tables they are looked up in,
// and their display names. Pure data and pure functions; no editor is touched here.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

struct TEditToken;

enum TKwType : uint8_t {
    kwNone,
    kwUnknown,
    kwNoname,
    kwAlien,
    kwDelim,
    kwSelect,
    kwInsert,
    kwUpdate,
    kwMerge,
    kwDelete,
    kwFrom,
    kwWhere,
    kwGroup,
    kwHaving,
    kwOrder,
    kwJoin,
    kwExec,
    kwCall,
    kwUse,
    kwDeclare,
    kwOn,
    kwTo,
    kwSet,
    kwAs,
    kwGo,
    kwEol,
    kwDot,
    kwComma,
    kwQuote,
    kwDblQuote,
    kwBackQuote,
    kwSemi,
    kwBrL,
    kwBrR,
    kwBracketL,
    kwBracketR,
    kwBraceL,
    kwBraceR,
    kwCommL,
    kwCommR,
    kwCommLine,
    kwAlter,
    kwCreate,
    kwDrop,
    kwTruncate,
    kwGrant,
    kwDeny,
    kwRevoke,
    kwTable,
    kwView,
    kwProc,
    kwFunc,
    kwPack,
    kwType,
    kwSequence,
    kwSynonym,
    kwDb,
    kwSchema,
    kwUser,
    kwRole,
    kwLogin,
    kwBegin,
    kwCase,
    kwIf,
    kwFor,
    kwLoop,
    kwWhile,
    kwRepeat,
    kwEnd,
    kwEndIf,
    kwEndFor,
    kwEndLoop,
    kwEndWhile,
    kwEndRepeat,
    kwElse,
    kwElsif,
    kwIn,
    kwTrigger,
    kwOr,
    kwAnd,
    kwBetween,
    kwInner,
    kwInto,
    kwBody,
    kwDelimiter,
    kwTerminator,
    kwPragma,
    kwConst,
    kwException,
    kwRecord,
    kwSubtype,
    kwCursor,
    kwDog,
    kwAll,
    kwUnion,
    kwConcat,
    kwThen,
    kwDo,
    kwIs,
    kwLang,
    kwUsing,
    kwFetch,
    kwOpen,
    kwClose,
    kwWith,
    kwValues,
    kwNot,
    kwShow,
    kwLast
};

// One table row; tables are sorted by length, then by text. `skip` links the first entry of a
// run of equal length to the next run; it is filled on the first lookup.
struct TKeyword {
    const wchar_t* text;
    uint8_t length;
    uint8_t kind;
    uint16_t skip;
};

extern TKeyword SqlKeywords[90];
extern TKeyword BlockKeywords[16];
extern TKeyword BeginSuffixWords[5];
extern TKeyword EndSuffixWords[7];
extern TKeyword HandlerWords[8];
constexpr int kSqlKeywordsHigh = 89, kBlockKeywordsHigh = 15, kBeginSuffixHigh = 4, kEndSuffixHigh = 6,
              kHandlerWordsHigh = 7;

extern const TKwType BlockCloser[kwRepeat - kwBegin + 1];  // by kwBegin..kwRepeat
extern const TKwType BlockOpener[kwEndRepeat - kwEnd + 1]; // by kwEnd..kwEndRepeat

// The kind of the word (0 when absent) in the table whose last index is `high`.
int FindKeyword(TKeyword* table, int high, const wchar_t* text, int length);
int FindTokenKeyword(TKeyword* table, int high, const TEditToken& token);
// kwEol for an empty token, else the kind found or kwUnknown.
TKwType GetTokenKw(const TEditToken& token, TKeyword* table, int high);
TKwType GetWordKw(const wchar_t* text, int length);
// Table 0 SqlKeywords, 1 BlockKeywords, 2 BeginSuffixWords, 3 EndSuffixWords, 4 HandlerWords.
TKwType GetKwByTable(int tableId, const wchar_t* text, int length);
const wchar_t* KwTypeName(TKwType kind);

} // namespace qv
