// The tables of the trigger analysis, the context trigger words and the shared request state.
#include "assist/cache/AssistContext.h"

#include "foundation/TextRules.h"

namespace qv {

const TCtxTrigger CtxTriggerWords[kCtxTriggerCount] = {
    {L"sel", ctxHistory},     {L"ins", ctxHistory},
    {L"upd", ctxHistory},     {L"del", ctxHistory},
    {L"exe", ctxHistory},     {L"cal", ctxHistory},
    {L",", ctxComma},         {L"=", ctxComma},
    {L"select", ctxSelect},   {L"from", ctxFrom},
    {L"join", ctxJoin},       {L"apply", ctxJoin},
    {L"on", ctxOn},           {L"to", ctxTo},
    {L"and", ctxAnd},         {L"where", ctxWhere},
    {L"or", ctxOr},           {L"by", ctxBy},
    {L"having", ctxGroup},    {L"insert", ctxInsert},
    {L"into", ctxInto},       {L"update", ctxUpdate},
    {L"set", ctxSet},         {L"delete", ctxDelete},
    {L"exec", ctxExec},       {L"execute", ctxExec},
    {L"call", ctxCall},       {L"use", ctxUse},
    {L"all", ctxDistinct},    {L"distinct", ctxDistinct},
    {L"declare", ctxDeclare}, {L"value for", ctxSequence},
    {L"merge", ctxMerge},     {L"using", ctxUsing},
    {L"perform", ctxCall},    {L"table", ctxAlter},
    {L"view", ctxAlter},      {L"procedure", ctxAlter},
    {L"function", ctxAlter},  {L"package", ctxAlter},
    {L"type", ctxAlter},      {L"synonym", ctxAlter},
    {L"database", ctxAlter},  {L"schema", ctxAlter},
    {L"user", ctxAlter},      {L"role", ctxAlter},
    {L"login", ctxAlter},     {L"sequence", ctxAlter},
    {L"trigger", ctxAlter},   {L"fetch", ctxFetch},
    {L"open", ctxFetch},      {L"close", ctxFetch},
    {L"continue", ctxGoto},   {L"exit", ctxGoto},
    {L"goto", ctxGoto},       {L"leave", ctxGoto},
};

TContextType CtxConfirmedBy(TContextType trigger) {
    switch (trigger) {
        case ctxOr:
            return ctxWhere;
        case ctxSet:
            return ctxUpdate;
        case ctxUsing:
            return ctxMerge;
        case ctxInto:
            return ctxInsert;
        case ctxBy:
            return ctxGroup;
        case ctxDistinct:
            return ctxSelect;
        case ctxAlter:
            return ctxAlter;
        default:
            return ctxNone;
    }
}

TContextType KwContextMap(TKwType kw) {
    switch (kw) {
        case kwSelect:
            return ctxSelect;
        case kwInsert:
            return ctxInsert;
        case kwUpdate:
            return ctxUpdate;
        case kwMerge:
            return ctxMerge;
        case kwDelete:
            return ctxDelete;
        case kwFrom:
            return ctxFrom;
        case kwWhere:
            return ctxWhere;
        case kwGroup:
        case kwHaving:
        case kwOrder:
            return ctxGroup;
        case kwExec:
            return ctxExec;
        case kwCall:
            return ctxCall;
        case kwUse:
            return ctxUse;
        case kwDeclare:
            return ctxDeclare;
        case kwOn:
            return ctxOn;
        case kwTo:
            return ctxTo;
        default:
            return ctxNone;
    }
}

const wchar_t* QueryLevelName(TQueryType qt) {
    switch (qt) {
        case qtDatabases:
            return L"database";
        case qtSchemas:
            return L"schema";
        case qtObjects:
            return L"object";
        case qtColumns:
            return L"column";
        case qtArgs:
            return L"argument";
        default:
            return nullptr;
    }
}

TAssistSnips::TAssistSnips(const TAssistPref* pref) {
    const bool history = pref && pref->historySize > 0;
    for (int i = 0; i < kCtxTriggerCount; ++i) {
        if (CtxTriggerWords[i].ctx == ctxHistory && !history) continue;
        items_.push_back({CtxTriggerWords[i].word, i + 1, CtxTriggerWords[i].ctx == ctxHistory});
    }
    if (!pref) return;
    // The option is a list of words separated by commas, semicolons or blanks.
    std::wstring w;
    auto flush = [&] {
        if (!w.empty()) items_.push_back({w, kTrigEquals, false});
        w.clear();
    };
    for (wchar_t c : pref->sugColsAfter) {
        if (c == L',' || c == L';' || IsBlank(c))
            flush();
        else
            w += c;
    }
    flush();
}

int TAssistSnips::Match(const std::wstring& line, int caret, wchar_t key, bool shift) const {
    caret = std::min<int>(caret, int(line.size()));
    for (const TItem& it : items_) {
        if (it.word.size() == 1) {
            if (key == it.word[0]) return it.id;
            continue;
        }
        if (it.shiftEnter ? !(key == L'\r' && shift) : (key != L' ' && key != L'\t')) continue;
        int p = caret;
        bool ok = true;
        for (int i = int(it.word.size()) - 1; i >= 0 && ok; --i) {
            wchar_t w = it.word[size_t(i)];
            if (w == L' ') {
                if (p <= 0 || !IsSpaceOrTab(line[size_t(p) - 1])) ok = false;
                while (p > 0 && IsSpaceOrTab(line[size_t(p) - 1])) --p;
            } else if (p <= 0 || AsciiUpper(line[size_t(p) - 1]) != AsciiUpper(w)) {
                ok = false;
            } else {
                --p;
            }
        }
        // A word start: the line's start or a separator other than a dot (t.from is a column).
        if (ok && (p == 0 || (SqlIsSepSql(line[size_t(p) - 1]) && line[size_t(p) - 1] != L'.'))) return it.id;
    }
    return 0;
}

int TAssistSnips::OnCheckKey(TEditManager& em, wchar_t key, bool shift) {
    TEditCtrl* ec = em.ec;
    TEditPos c;
    if (!ec || !ec->GetCurLine(&c)) return 0;
    std::wstring line;
    for (int p = ec->line.pos.sPos; p < c.sPos; ++p) line += ec->GetChar(p);
    int id = Match(line, int(line.size()), key, shift);
    if (id == 0) return 0;
    if (em.InComment(nullptr) || em.isGrantCtx) return 0;
    return id;
}

TTokenArr pointTokens(6);
TTokenArr fromTokens;
TAssistCtxArr ctxItems;
std::vector<TKwPaintPart> paintChains;

void SetPaintChain(int index, const wchar_t* text, int length, std::int32_t color) {
    if (index < 0 || !text) return;
    if (size_t(index) >= paintChains.size()) paintChains.resize(size_t(index) + 1);
    paintChains[size_t(index)] = {std::wstring(text, size_t(std::max(0, length))), color};
}
TEditToken ctxKwToken;
bool inCheckKey = false;
std::wstring filterText;

} // namespace qv
