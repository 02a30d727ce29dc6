// The keyword tables (sorted by length, then by UTF-16 code) and their lookup.
#include "assist/KwTables.h"

#include "edit/EditCtrl.h"
#include "foundation/TextRules.h"

namespace qv {

// Classifies SQL words and punctuation by table lookup and gives each kind a display name. A text
// goes through FindKeyword, which hops from one run of equal length to the next, compares inside
// the matching run and returns the row's kind, or 0. The other lookups wrap it: they choose the
// table, and GetTokenKw, GetWordKw and GetKwByTable turn 0 into kwUnknown. The tables share one
// mutable field, skip, which the first lookup in a table fills in. Rows must stay sorted by
// length, then by lower-case text, and each High constant must equal its table's last index.
TKeyword SqlKeywords[90] = {
    {L"\"", 1, kwDblQuote, 0},
    {L"'", 1, kwQuote, 0},
    {L"(", 1, kwBrL, 0},
    {L")", 1, kwBrR, 0},
    {L",", 1, kwComma, 0},
    {L".", 1, kwDot, 0},
    {L";", 1, kwSemi, 0},
    {L"[", 1, kwBracketL, 0},
    {L"]", 1, kwBracketR, 0},
    {L"`", 1, kwBackQuote, 0},
    {L"{", 1, kwBraceL, 0},
    {L"}", 1, kwBraceR, 0},
    {L"as", 2, kwAs, 0},
    {L"go", 2, kwGo, 0},
    {L"if", 2, kwAlien, 0},
    {L"is", 2, kwIs, 0},
    {L"on", 2, kwOn, 0},
    {L"to", 2, kwTo, 0},
    {L"end", 3, kwEnd, 0},
    {L"set", 3, kwSet, 0},
    {L"use", 3, kwUse, 0},
    {L"call", 4, kwCall, 0},
    {L"case", 4, kwCase, 0},
    {L"deny", 4, kwDeny, 0},
    {L"drop", 4, kwDrop, 0},
    {L"else", 4, kwElse, 0},
    {L"exec", 4, kwExec, 0},
    {L"from", 4, kwFrom, 0},
    {L"full", 4, kwNoname, 0},
    {L"into", 4, kwInto, 0},
    {L"join", 4, kwJoin, 0},
    {L"left", 4, kwNoname, 0},
    {L"open", 4, kwOpen, 0},
    {L"role", 4, kwRole, 0},
    {L"show", 4, kwShow, 0},
    {L"type", 4, kwType, 0},
    {L"user", 4, kwUser, 0},
    {L"view", 4, kwView, 0},
    {L"with", 4, kwWith, 0},
    {L"alter", 5, kwAlter, 0},
    {L"apply", 5, kwJoin, 0},
    {L"begin", 5, kwBegin, 0},
    {L"close", 5, kwClose, 0},
    {L"cross", 5, kwNoname, 0},
    {L"elsif", 5, kwElsif, 0},
    {L"fetch", 5, kwFetch, 0},
    {L"grant", 5, kwGrant, 0},
    {L"group", 5, kwGroup, 0},
    {L"inner", 5, kwNoname, 0},
    {L"limit", 5, kwNoname, 0},
    {L"login", 5, kwLogin, 0},
    {L"merge", 5, kwMerge, 0},
    {L"minus", 5, kwAlien, 0},
    {L"order", 5, kwOrder, 0},
    {L"outer", 5, kwNoname, 0},
    {L"print", 5, kwAlien, 0},
    {L"right", 5, kwNoname, 0},
    {L"table", 5, kwTable, 0},
    {L"union", 5, kwAlien, 0},
    {L"using", 5, kwUsing, 0},
    {L"where", 5, kwWhere, 0},
    {L"while", 5, kwAlien, 0},
    {L"commit", 6, kwAlien, 0},
    {L"create", 6, kwCreate, 0},
    {L"delete", 6, kwDelete, 0},
    {L"elseif", 6, kwElsif, 0},
    {L"except", 6, kwAlien, 0},
    {L"having", 6, kwHaving, 0},
    {L"insert", 6, kwInsert, 0},
    {L"pragma", 6, kwAlien, 0},
    {L"return", 6, kwAlien, 0},
    {L"revoke", 6, kwRevoke, 0},
    {L"schema", 6, kwSchema, 0},
    {L"select", 6, kwSelect, 0},
    {L"update", 6, kwUpdate, 0},
    {L"values", 6, kwValues, 0},
    {L"declare", 7, kwDeclare, 0},
    {L"execute", 7, kwExec, 0},
    {L"package", 7, kwPack, 0},
    {L"synonym", 7, kwSynonym, 0},
    {L"trigger", 7, kwTrigger, 0},
    {L"database", 8, kwDb, 0},
    {L"function", 8, kwFunc, 0},
    {L"rollback", 8, kwAlien, 0},
    {L"sequence", 8, kwSequence, 0},
    {L"truncate", 8, kwTruncate, 0},
    {L"intersect", 9, kwAlien, 0},
    {L"partition", 9, kwGroup, 0},
    {L"procedure", 9, kwProc, 0},
    {L"raiserror", 9, kwAlien, 0},
};

// Here if, for, loop, while and repeat get kinds that BlockCloser can pair, whereas SqlKeywords
// gives if and while as kwAlien. Both elsif and elseif give kwElsif.
TKeyword BlockKeywords[16] = {
    {L"'", 1, kwQuote, 0},     {L"(", 1, kwBrL, 0},       {L")", 1, kwBrR, 0},        {L";", 1, kwSemi, 0},
    {L"if", 2, kwIf, 0},       {L"end", 3, kwEnd, 0},     {L"for", 3, kwFor, 0},      {L"case", 4, kwCase, 0},
    {L"else", 4, kwElse, 0},   {L"loop", 4, kwLoop, 0},   {L"begin", 5, kwBegin, 0},  {L"elsif", 5, kwElsif, 0},
    {L"endif", 5, kwEndIf, 0}, {L"while", 5, kwWhile, 0}, {L"elseif", 6, kwElsif, 0}, {L"repeat", 6, kwRepeat, 0},
};

// Every row gives kwBegin, so a caller learns only that the word is in the table, not which word
// it was.
TKeyword BeginSuffixWords[5] = {
    {L"tran", 4, kwBegin, 0},         {L"dialog", 6, kwBegin, 0},        {L"distributed", 11, kwBegin, 0},
    {L"transaction", 11, kwBegin, 0}, {L"conversation", 12, kwBegin, 0},
};

// The kinds agree with BlockCloser: case gives the plain kwEnd because kwCase is closed by kwEnd
// too, while conversation gives kwNoname, which lies outside BlockOpener's range.
TKeyword EndSuffixWords[7] = {
    {L"if", 2, kwEndIf, 0},
    {L"for", 3, kwEndFor, 0},
    {L"case", 4, kwEnd, 0},
    {L"loop", 4, kwEndLoop, 0},
    {L"while", 5, kwEndWhile, 0},
    {L"repeat", 6, kwEndRepeat, 0},
    {L"conversation", 12, kwNoname, 0},
};

// All rows share kwAlien, so a hit tells membership alone.
TKeyword HandlerWords[8] = {
    {L"exit", 4, kwAlien, 0},     {L"undo", 4, kwAlien, 0},      {L"global", 6, kwAlien, 0},
    {L"section", 7, kwAlien, 0},  {L"sqlcode", 7, kwAlien, 0},   {L"continue", 8, kwAlien, 0},
    {L"sqlstate", 8, kwAlien, 0}, {L"temporary", 9, kwAlien, 0},
};

// Indexed by kind minus kwBegin, so the order must follow the enum from kwBegin to kwRepeat: kwFor
// is three past kwBegin and finds kwEndFor at index 3.
const TKwType BlockCloser[kwRepeat - kwBegin + 1] = {kwEnd,     kwEnd,      kwEndIf,    kwEndFor,
                                                     kwEndLoop, kwEndWhile, kwEndRepeat};
// Indexed by kind minus kwEnd. It is not a full inverse of BlockCloser: kwBegin and kwCase both
// close with kwEnd, and kwEnd leads back to kwBegin only.
const TKwType BlockOpener[kwEndRepeat - kwEnd + 1] = {kwBegin, kwIf, kwFor, kwLoop, kwWhile, kwRepeat};

namespace {

void FillSkips(TKeyword* table, int high) {
    // The first row of a run gets the run's row count. In SqlKeywords the twelve rows of length 1
    // give table[0].skip = 12 and the six of length 2 give table[12].skip = 6. The last run keeps
    // 0, which ends the hops in FindKeyword.
    int runStart = 0;
    for (int i = 1; i <= high; ++i)
        if (table[i].length != table[runStart].length) {
            table[runStart].skip = uint16_t(i - runStart);
            runStart = i;
        }
}

} // namespace

int FindKeyword(TKeyword* table, int high, const wchar_t* text, int length) {
    // Only length units of text are read, so the text needs no terminating zero.
    if (high < 0 || length <= 0) return 0;
    // A filled table has a non-zero skip in row 0, because every table here has more than one run;
    // the fill thus happens once per table.
    if (table[0].skip == 0) FillSkips(table, high);
    // For "FROM" in SqlKeywords the index goes 0, 12, 18, 21 and stops on the first row of length
    // 4.
    int i = 0;
    while (table[i].length < length && table[i].skip) i += table[i].skip;
    // A length that falls between two runs stops on the longer run, and one past the last run
    // stops on the last; both are misses.
    if (table[i].length != length) return 0;
    wchar_t first = TextLower(text[0]);
    for (; i <= high && table[i].length == length; ++i) {
        const wchar_t* e = table[i].text;
        // Rows of a run ascend, so once a row's first letter is past the wanted one no later row
        // can match.
        if (first < e[0]) return 0;
        if (first != e[0]) continue;
        int cmp = 0;
        for (int k = 1; k < length && !cmp; ++k) {
            // The table text is lower case already, so only the input is folded.
            wchar_t a = AsciiLower(text[k]), b = e[k];
            if (a != b) cmp = a < b ? -1 : 1;
        }
        if (cmp == 0) return table[i].kind;
        // The same order ends the search here: the word sorts before this row and after the one
        // before it.
        if (cmp < 0) return 0;
    }
    return 0;
}

int FindTokenKeyword(TKeyword* table, int high, const TEditToken& token) {
    // token.len, not the size of the text, sets the length that is compared.
    if (token.len <= 0 || token.txt.empty()) return 0;
    return FindKeyword(table, high, token.txt.data(), token.len);
}

TKwType GetTokenKw(const TEditToken& token, TKeyword* table, int high) {
    // An empty range is told apart from a word that no table knows: the first gives kwEol, the
    // second kwUnknown.
    if (token.pos.sPos >= token.pos.ePos) return kwEol;
    int k = FindTokenKeyword(table, high, token);
    // 0 is kwNone, which no table row uses, so it can stand for a miss.
    return k ? TKwType(k) : kwUnknown;
}

TKwType GetWordKw(const wchar_t* text, int length) {
    int k = FindKeyword(SqlKeywords, kSqlKeywordsHigh, text, length);
    return k ? TKwType(k) : kwUnknown;
}

TKwType GetKwByTable(int tableId, const wchar_t* text, int length) {
    int k = 0;
    switch (tableId) {
        case 0:
            k = FindKeyword(SqlKeywords, kSqlKeywordsHigh, text, length);
            break;
        case 1:
            k = FindKeyword(BlockKeywords, kBlockKeywordsHigh, text, length);
            break;
        case 2:
            k = FindKeyword(BeginSuffixWords, kBeginSuffixHigh, text, length);
            break;
        case 3:
            k = FindKeyword(EndSuffixWords, kEndSuffixHigh, text, length);
            break;
        case 4:
            k = FindKeyword(HandlerWords, kHandlerWordsHigh, text, length);
            break;
        // An unknown table id leaves k at 0 and ends as kwUnknown.
        default:
            break;
    }
    return k ? TKwType(k) : kwUnknown;
}

const wchar_t* KwTypeName(TKwType kind) {
    // One string per enum value, in enum order: a kind added to TKwType needs its string at the
    // same place, or the later names shift. Kinds without a display text have an empty string, not
    // null.
    static const wchar_t* const names[kwLast + 1] = {
        L"",          L"",          L"",          L"",         L"",          L"Select",     L"Insert",   L"Update",
        L"Merge",     L"Delete",    L"From",      L"Where",    L"Group",     L"Having",     L"Order",    L"Join",
        L"Exec",      L"Call",      L"Use",       L"Declare",  L"On",        L"To",         L"Set",      L"As",
        L"Go",        L"",          L"",          L",",        L"'",         L"\"",         L"",         L";",
        L"(",         L")",         L"[",         L"]",        L"{",         L"}",          L"/*",       L"*/",
        L"--",        L"Alter",     L"Create",    L"Drop",     L"Truncate",  L"Grant",      L"Deny",     L"Revoke",
        L"Table",     L"View",      L"Procedure", L"Function", L"Package",   L"Type",       L"Sequence", L"Synonym",
        L"Database",  L"Schema",    L"User",      L"Role",     L"Login",     L"Begin",      L"Case",     L"If",
        L"For",       L"Loop",      L"While",     L"Repeat",   L"End",       L"EndIf",      L"EndFor",   L"EndLoop",
        L"EndWhile",  L"EndRepeat", L"Else",      L"Elsif",    L"In",        L"Trigger",    L"Or",       L"And",
        L"Between",   L"Inner",     L"Into",      L"Body",     L"Delimiter", L"Terminator", L"Pragma",   L"Const",
        L"Exception", L"Record",    L"Subtype",   L"Cursor",   L"@",         L"",           L"Union",    L"Concat",
        L"Then",      L"Do",        L"Is",        L"Lang",     L"Using",     L"Fetch",      L"Open",     L"Close",
        L"With",      L"Values",    L"Not",       L"Show",     L""};
    // The enum's byte can hold values above kwLast; they get an empty text instead of a read past
    // the array.
    return kind <= kwLast ? names[kind] : L"";
}

} // namespace qv
