// The code-structure outline: a statement classifier over the adapter's tokens, a forward
// scanner that skips comments, strings, brackets and nested blocks, and the one-level parser.

#include "aids/SqlRefStruct.h"

#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

using K = TSqlKwType;

namespace {

struct TKwWord {
    const wchar_t* text;
    K kind;
};
const TKwWord kStmtWords[] = {
    {L"'", K::kwQuote},
    {L"(", K::kwBrL},
    {L")", K::kwBrR},
    {L",", K::kwComma},
    {L".", K::kwDot},
    {L";", K::kwSemicolon},
    {L"as", K::kwAs},
    {L"do", K::kwDo},
    {L"go", K::kwGo},
    {L"if", K::kwIf},
    {L"is", K::kwIs},
    {L"to", K::kwTo},
    {L"end", K::kwEnd},
    {L"for", K::kwFor},
    {L"use", K::kwUse},
    {L"call", K::kwCall},
    {L"case", K::kwCase},
    {L"deny", K::kwDeny},
    {L"drop", K::kwDrop},
    {L"else", K::kwElse},
    {L"exec", K::kwExec},
    {L"loop", K::kwLoop},
    {L"then", K::kwThen},
    {L"view", K::kwView},
    {L"with", K::kwWith},
    {L"alter", K::kwAlter},
    {L"begin", K::kwBegin},
    {L"elsif", K::kwElsIf},
    {L"grant", K::kwGrant},
    {L"minus", K::kwUnion},
    {L"union", K::kwUnion},
    {L"while", K::kwWhile},
    {L"create", K::kwCreate},
    {L"delete", K::kwDelete},
    {L"elseif", K::kwElsIf},
    {L"exists", K::kwExists},
    {L"insert", K::kwInsert},
    {L"repeat", K::kwRepeat},
    {L"revoke", K::kwRevoke},
    {L"select", K::kwSelect},
    {L"update", K::kwUpdate},
    {L"values", K::kwValues},
    {L"execute", K::kwExec},
    {L"package", K::kwPack},
    {L"trigger", K::kwProc},
    {L"function", K::kwFunc},
    {L"truncate", K::kwTruncate},
    {L"intersect", K::kwUnion},
    {L"procedure", K::kwProc},
};
const wchar_t* const kAfterBegin[] = {L"tran", L"dialog", L"distributed", L"transaction", L"conversation"};
const TKwWord kAfterEnd[] = {{L"if", K::kwEndIf},       {L"for", K::kwEndFor},       {L"loop", K::kwEndLoop},
                             {L"while", K::kwEndWhile}, {L"repeat", K::kwEndRepeat}, {L"conversation", K::kwUnknown}};
const wchar_t* const kTSqlWords[] = {L"set",     L"dbcc",     L"goto",     L"kill",     L"open",    L"break",
                                     L"close",   L"fetch",    L"grant",    L"print",    L"backup",  L"commit",
                                     L"cursor",  L"rename",   L"return",   L"revoke",   L"declare", L"restore",
                                     L"waitfor", L"continue", L"rollback", L"raiserror"};

K LookUp(const std::wstring& s) {
    for (const TKwWord& w : kStmtWords)
        if (EqualAsciiText(s, w.text)) return w.kind;
    return K::kwUnknown;
}

bool InRange(K k, K lo, K hi) { return k >= lo && k <= hi; }

K BlockEnd(K k) {
    switch (k) {
        case K::kwIf:
            return K::kwEndIf;
        case K::kwLoop:
            return K::kwEndLoop;
        case K::kwFor:
            return K::kwEndFor;
        case K::kwRepeat:
            return K::kwEndRepeat;
        case K::kwWhile:
            return K::kwEndWhile;
        default:
            return K::kwNone;
    }
}

bool IsBlock(K k) { return BlockEnd(k) != K::kwNone; }

} // namespace

bool TSqlStructParser::ReadR(TEditToken& token, bool whole) {
    const int place = token.pos.sPos < token.pos.ePos ? token.pos.ePos : token.pos.sPos + 1;
    token.pos.sPos = token.pos.ePos = place;
    if (!ec.GetTokenR(token, whole ? 1 : 0)) return false;
    return token.pos.ePos >= place;
}

TSqlKwType TSqlStructParser::IsKW(TEditToken& token) {
    const std::wstring text = token.Text();
    if (token.pos.ePos - token.pos.sPos > int(text.size())) return K::kwUnknown;
    const int at = token.pos.sPos - ec.line.pos.sPos; // column on the cached line
    auto lineChar = [&](int col) -> wchar_t {
        return col >= 0 && col < ec.line.len ? ec.line.txt[size_t(col) + 2] : L'\0';
    };
    if (text.size() > 1 && lineChar(at - 1) == L'.') return K::kwUnknown;
    if (token.pos.sPos >= token.pos.ePos) return K::kwEol;
    K kind = LookUp(text);
    if (kind == K::kwUnknown && text.size() == 1) {
        if (text[0] == L'-' && (lineChar(at - 1) == L'-' || lineChar(at + 1) == L'-')) {
            if (lineChar(at - 1) == L'-')
                token.pos.sPos -= 1;
            else
                token.pos.ePos += 1;
            return K::kwCommLine;
        }
        if (text[0] == L'/' && lineChar(at - 1) == L'*') {
            token.pos.sPos -= 1;
            return K::kwCommR;
        }
        if (text[0] == L'/' && lineChar(at + 1) == L'*') {
            token.pos.ePos += 1;
            return K::kwCommL;
        }
    }
    if (kind == K::kwBegin) {
        TEditToken n = token;
        if (GetKwR(n, K::kwNone, false) != K::kwNone) {
            const std::wstring w = n.Text();
            for (const wchar_t* a : kAfterBegin)
                if (EqualAsciiText(w, a)) {
                    token.pos.ePos = n.pos.ePos;
                    return K::kwUnknown;
                }
        }
    } else if (kind == K::kwEnd) {
        TEditToken n = token;
        if (GetKwR(n, K::kwNone, false) != K::kwNone) {
            const std::wstring w = n.Text();
            for (const TKwWord& a : kAfterEnd) {
                if (!EqualAsciiText(w, a.text)) continue;
                if (a.kind == K::kwUnknown) {
                    token.pos.ePos = n.pos.sPos;
                    return K::kwUnknown;
                }
                TEditToken after = n;
                K k2 = GetKwR(after, K::kwNone, false);
                if (k2 == K::kwUnknown && a.kind == K::kwEndLoop)
                    k2 = GetKwR(after, K::kwNone, false); // END LOOP label;
                if (k2 == K::kwSemicolon) {
                    token.pos.ePos = after.pos.sPos;
                    return a.kind;
                }
                break;
            }
        }
    }
    return kind;
}

TSqlKwType TSqlStructParser::GetKwR(TEditToken& token, TSqlKwType kwFind, bool skipBr) {
    const bool raw = kwFind == K::kwEol || kwFind == K::kwQuote || kwFind == K::kwCommR;
    for (int guard = 0; guard < 10000000; ++guard) {
        if (!ReadR(token, !raw)) return K::kwNone;
        const K kind = IsKW(token);
        if (kind == kwFind) return kind;
        K sub = K::kwNone;
        if (kind != K::kwUnknown && !raw) {
            if (kind == K::kwBrL && skipBr)
                sub = K::kwBrR;
            else if (kind == K::kwQuote)
                sub = K::kwQuote;
            else if (kind == K::kwCommL)
                sub = K::kwCommR;
            else if (kind == K::kwCommLine)
                sub = K::kwEol;
            else if (IsBlock(kind) && BlockEnd(kind) == kwFind)
                sub = kwFind;
            else if ((kind == K::kwBegin || kind == K::kwCase) && kwFind == K::kwEnd)
                sub = K::kwEnd;
            else if ((kind == K::kwElse || kind == K::kwEndIf) && kwFind == K::kwElsIf)
                return kind;
        }
        if (sub != K::kwNone) {
            if (GetKwR(token, sub, skipBr) == K::kwNone) return K::kwNone;
            continue;
        }
        if (kwFind == K::kwNone) return kind;
    }
    return K::kwNone;
}

TSqlKwType TSqlStructParser::NextKind(TEditToken token, bool skipNot) {
    K k = GetKwR(token, K::kwNone, true);
    while (k == K::kwEol) k = GetKwR(token, K::kwNone, true);
    if (skipNot && k == K::kwUnknown && EqualAsciiText(token.Text(), L"not")) {
        k = GetKwR(token, K::kwNone, true);
        while (k == K::kwEol) k = GetKwR(token, K::kwNone, true);
    }
    return k;
}

void TSqlStructParser::ParseR(TIdxEntry& entry) {
    TEditToken token;
    const bool expanding = entry.code == 76;
    if (expanding) {
        token.pos = entry.pos;
    } else {
        token.pos = TEditPos{entry.pos.sPos - 1, entry.pos.sLine, entry.pos.sPos - 1, entry.pos.sLine};
        tsql = tsqlRef;
    }
    TEditPos lp = token.pos;
    ec.GetLine(&lp);
    K nodeKind = expanding ? entry.kw : K::kwNone;
    int budget = entry.expCnt;
    if (expanding && (nodeKind == K::kwAlter || nodeKind == K::kwCreate)) {
        K k;
        do k = GetKwR(token, K::kwNone, true);
        while (k != K::kwNone && k != K::kwProc && k != K::kwFunc && k != K::kwPack);
        nodeKind = k;
    }
    const bool inDefinition = nodeKind == K::kwProc || nodeKind == K::kwFunc || nodeKind == K::kwPack;
    const bool inBlock = IsBlock(nodeKind);
    bool header = inDefinition && !tsql;
    K cur = K::kwNone, prev = K::kwSemicolon, last = K::kwSemicolon, saved = K::kwNone;
    TIdxEntry* ce = nullptr;
    int depth = 0, pending = 0, caseDepth = 0, ifStmts = 0;
    bool ifDone = false, finished = false;
    const size_t firstNew = entry.kids.size();
    TEditToken prevTok = token; // the last significant token before the current one

    auto closeBefore = [&] {
        if (ce) {
            ce->endPos = prevTok.pos.ePos;
            ce->endLine = prevTok.pos.eLine;
        }
    };
    auto closeAt = [&] {
        if (ce) {
            ce->endPos = token.pos.ePos;
            ce->endLine = token.pos.eLine;
        }
    };
    auto isCreateOrAlter = [&] { return ce && (ce->kw == K::kwCreate || ce->kw == K::kwAlter); };
    auto start = [&](K kind) {
        if (tsql && cur == K::kwIf && !ifDone && !(kind == K::kwElse && ifStmts == 0)) {
            if (kind == K::kwIf)
                ++ifStmts;
            else if (kind == K::kwElse)
                --ifStmts;
            else if (ifStmts == 0) {
                ifDone = true;
                cur = kind;
            }
            if (ce) {
                ++ce->expCnt;
                ce->expandable = true;
            }
        } else {
            closeBefore();
            auto e = std::make_unique<TIdxEntry>();
            e->pos = token.pos;
            e->kw = kind;
            ce = e.get();
            entry.kids.push_back(std::move(e));
            cur = kind;
            ifStmts = 0;
            ifDone = kind != K::kwIf;
        }
        if (budget > 0 && --budget == 0) finished = true;
    };
    auto grantToPack = [&] { return InRange(cur, K::kwGrant, K::kwPack); };

    while (!finished) {
        if (last != K::kwEol) {
            prev = last;
            prevTok = token;
        }
        K kind = GetKwR(token, K::kwNone, true);
        last = kind;
        if (tsql && kind == K::kwUnknown) {
            const std::wstring w = token.Text();
            for (const wchar_t* t : kTSqlWords)
                if (EqualAsciiText(w, t) && !(EqualAsciiText(w, L"set") && cur == K::kwUpdate)) kind = K::kwNoname;
        }
        switch (kind) {
            case K::kwNone:
                finished = true;
                break;
            case K::kwNoname:
            case K::kwInsert:
            case K::kwUpdate:
            case K::kwDelete:
            case K::kwUse:
                if (grantToPack()) break;
                if (cur == K::kwWith)
                    cur = kind;
                else
                    start(kind);
                if (kind == K::kwNoname && nodeKind == K::kwIf && depth == 0) finished = true;
                break;
            case K::kwSemicolon:
                if (cur == K::kwAlter || cur == K::kwCreate || cur == K::kwProc || cur == K::kwFunc ||
                    cur == K::kwPack) {
                    if (tsql || !(ce && ce->kw == K::kwAlter)) break;
                }
                cur = K::kwNone;
                closeAt();
                break;
            case K::kwSelect:
                if (cur == K::kwInsert || cur == K::kwView ||
                    (prev == K::kwAs && cur != K::kwFunc && nodeKind != K::kwWith))
                    cur = K::kwSelect;
                else if (!grantToPack() && cur != K::kwUnion)
                    start(kind);
                break;
            case K::kwAlter:
            case K::kwCreate:
            case K::kwDrop:
            case K::kwTruncate:
            case K::kwGrant:
            case K::kwDeny:
            case K::kwRevoke:
                if (tsql && (cur == K::kwProc || nodeKind == K::kwProc || inBlock)) {
                    if (expanding) {
                        start(kind);
                        cur = K::kwNone;
                    }
                } else if (!(cur == K::kwAlter && (kind == K::kwAlter || kind == K::kwDrop))) {
                    if (expanding) {
                        if (depth == 0)
                            finished = true;
                        else
                            start(kind);
                    } else if (depth == 0) {
                        start(kind);
                    }
                }
                break;
            case K::kwProc:
            case K::kwFunc:
            case K::kwPack:
                if ((nodeKind == K::kwProc || nodeKind == K::kwFunc) && (kind == K::kwProc || kind == K::kwFunc) &&
                    depth == 0 && pending == 0) {
                    finished = true;
                } else if (isCreateOrAlter()) {
                    if (ce->kw == K::kwCreate || tsql) ce->expandable = true;
                    cur = kind;
                    header = true;
                } else if (expanding && !(ce && ce->kw == K::kwDrop)) {
                    if (pending <= 1) {
                        start(kind);
                        if (ce) ce->expandable = true;
                    }
                    header = true;
                }
                break;
            case K::kwExec:
                if (cur == K::kwInsert) {
                    cur = K::kwExec;
                    if (ce) ce->kw = K::kwExec;
                } else if (!grantToPack() && NextKind(token, true) != K::kwAs) {
                    start(kind);
                }
                break;
            case K::kwCall:
                if (!tsql && !grantToPack()) start(kind);
                break;
            case K::kwIf:
            case K::kwWhile:
                if ((cur == K::kwCreate || cur == K::kwDrop) && NextKind(token, true) == K::kwExists) break;
                if (cur == K::kwProc || cur == K::kwFunc || cur == K::kwPack)
                    saved = kind;
                else
                    start(kind);
                break;
            case K::kwLoop:
                if (cur == K::kwFor || cur == K::kwWhile) {
                    if (ce) ce->expandable = true;
                    cur = GetKwR(token, K::kwEndLoop, true);
                } else if (!(inBlock || InRange(cur, K::kwProc, K::kwPack) || tsql || prev == K::kwEnd)) {
                    start(kind);
                    if (ce) ce->expandable = true;
                    cur = GetKwR(token, K::kwEndLoop, true);
                }
                break;
            case K::kwFor:
                if ((prev == K::kwSemicolon || prev == K::kwLoop || prev == K::kwBegin || prev == K::kwEnd ||
                     prev == K::kwThen || prev == K::kwElse || prev == K::kwElsIf || prev == K::kwCase ||
                     prev == K::kwDo) &&
                    !InRange(cur, K::kwProc, K::kwPack))
                    start(kind);
                break;
            case K::kwRepeat:
                if (!InRange(cur, K::kwProc, K::kwPack)) {
                    start(kind);
                    if (ce) ce->expandable = true;
                    cur = GetKwR(token, K::kwEndRepeat, true);
                }
                break;
            case K::kwGo:
                if (expanding) {
                    finished = true;
                } else {
                    cur = K::kwNone;
                    tsql = true;
                    closeBefore();
                }
                break;
            case K::kwValues:
                if (cur == K::kwInsert) cur = K::kwNone;
                break;
            case K::kwAs:
            case K::kwIs:
                if (depth == 0 && header) {
                    ++pending;
                    header = false;
                }
                break;
            case K::kwUnion:
                if (cur == K::kwSelect) cur = K::kwUnion;
                break;
            case K::kwTo:
                if (cur == K::kwGrant || cur == K::kwDeny || cur == K::kwRevoke) cur = K::kwTo;
                break;
            case K::kwBegin:
                if (cur == K::kwIf || cur == K::kwWhile) {
                    if (ce) {
                        ce->expandable = true;
                        if (ce->expCnt > 0) ++ce->expCnt;
                    }
                    cur = GetKwR(token, K::kwEnd, true);
                    if (budget > 0 && --budget == 0) finished = true;
                } else if (saved == K::kwIf || saved == K::kwWhile) {
                    GetKwR(token, K::kwEnd, true);
                    saved = K::kwNone;
                } else {
                    if (depth == 0 && pending > 0) {
                        --pending;
                        if (expanding && pending == 0) {
                            cur = K::kwNone;
                            closeBefore();
                        }
                    }
                    ++depth;
                }
                break;
            case K::kwEnd:
                if (caseDepth > 0) {
                    --caseDepth;
                    break;
                }
                if (!(cur == K::kwNone || InRange(cur, K::kwProc, K::kwPack) || IsBlock(cur))) {
                    cur = K::kwNone;
                    closeBefore();
                }
                if (inBlock) {
                    finished = true;
                    break;
                }
                if (depth > 0) {
                    --depth;
                    saved = K::kwNone;
                    if (depth == 0 && pending == 0) {
                        if (expanding && nodeKind != K::kwPack)
                            finished = true;
                        else {
                            cur = K::kwNone;
                            closeAt();
                        }
                    }
                } else if (nodeKind == K::kwPack) {
                    finished = true;
                }
                break;
            case K::kwThen:
                if (cur == K::kwIf) {
                    if (ce) ce->expandable = true;
                    const K k = GetKwR(token, K::kwElsIf, true);
                    if (k == K::kwElse || k == K::kwElsIf)
                        start(K::kwIf);
                    else {
                        cur = K::kwNone;
                        closeBefore();
                    }
                }
                break;
            case K::kwElse:
                if (cur == K::kwIf || cur == K::kwEnd || (ce && ce->expCnt > 0))
                    start(K::kwIf);
                else if (inBlock)
                    finished = true;
                break;
            case K::kwCase:
                ++caseDepth;
                break;
            case K::kwDo:
                if (cur == K::kwFor || cur == K::kwWhile) {
                    if (ce) ce->expandable = true;
                    cur = GetKwR(token, BlockEnd(cur), true);
                }
                break;
            case K::kwView:
                if (cur == K::kwAlter || cur == K::kwCreate) cur = K::kwView;
                break;
            case K::kwEndIf:
            case K::kwEndLoop:
            case K::kwEndFor:
            case K::kwEndRepeat:
            case K::kwEndWhile:
                if (inBlock) finished = true;
                break;
            case K::kwWith:
                if (!(cur == K::kwAlter || cur == K::kwCreate || grantToPack())) {
                    start(kind);
                    if (ce) {
                        ce->expandable = true;
                        ce->expCnt = 1;
                    }
                }
                break;
            default:
                break;
        }
    }
    // At the end of the text the last entry ends at the last token read, not past the blanks.
    if (last == K::kwNone) {
        if (ce && ce->endPos < prevTok.pos.ePos) closeBefore();
    } else {
        closeAt();
    }
    Group(entry, firstNew);
}

std::wstring TSqlStructParser::Caption(const TIdxEntry& e) {
    TEditToken t;
    t.pos = e.pos;
    TEditPos lp = t.pos;
    ec.GetLine(&lp);
    t.pos.ePos = t.pos.sPos; // read the first word again
    t.pos.sPos -= 1;
    auto word = [&]() -> std::wstring {
        do {
            if (!ReadR(t, true)) return {};
        } while (t.pos.sPos >= t.pos.ePos);
        return t.Text();
    };
    std::wstring cap = word();
    std::wstring next = word();
    if (e.kw == K::kwInsert && EqualAsciiText(next, L"into")) {
        cap += L" " + next;
        next = word();
    } else if (e.kw == K::kwDelete && EqualAsciiText(next, L"from")) {
        cap += L" " + next;
        next = word();
    } else if (e.kw == K::kwAlter) {
        cap += L" " + next;
        next = word();
    }
    cap += L" " + next;
    for (int i = 0; i < 2; ++i) {
        TEditToken save = t;
        if (word() != L".") {
            t = save;
            break;
        }
        cap += L"." + word();
    }
    return cap;
}

void TSqlStructParser::Group(TIdxEntry& parent, size_t firstNew) {
    auto groupable = [](K k) {
        return k == K::kwInsert || k == K::kwUpdate || k == K::kwDelete || k == K::kwAlter || k == K::kwDrop ||
               k == K::kwExec || k == K::kwCall;
    };
    auto& kids = parent.kids;
    size_t i = kids.size();
    while (i > firstNew) {
        size_t j = i - 1; // the run is [j, i)
        if (!groupable(kids[j]->kw) || kids[j]->code != 76) {
            i = j;
            continue;
        }
        const std::wstring cap = Caption(*kids[j]);
        while (j > firstNew && kids[j - 1]->code == 76 && kids[j - 1]->kw == kids[i - 1]->kw &&
               CompareAsciiText(Caption(*kids[j - 1]), cap) == 0)
            --j;
        const size_t n = i - j;
        if (n >= 2) {
            auto g = std::make_unique<TIdxEntry>();
            g->code = 77;
            g->pos = kids[j]->pos;
            g->endPos = kids[i - 1]->endPos;
            g->endLine = kids[i - 1]->endLine;
            g->kw = kids[j]->kw;
            g->expandable = true;
            g->collapsed = true;
            g->caption = cap + L" (" + std::to_wstring(n) + L" item" + (n == 1 ? L"" : L"s") + L")";
            for (size_t k = j; k < i; ++k) g->kids.push_back(std::move(kids[k]));
            kids.erase(kids.begin() + long(j), kids.begin() + long(i));
            kids.insert(kids.begin() + long(j), std::move(g));
        }
        i = j;
    }
}

bool TSqlStructParser::HasName(const TIdxEntry& entry, const std::wstring& filter) {
    TEditToken t;
    t.pos = entry.pos;
    TEditPos lp = t.pos;
    ec.GetLine(&lp);
    t.pos.ePos = t.pos.sPos;
    t.pos.sPos -= 1;
    for (;;) {
        const K k = GetKwR(t, K::kwNone, true);
        if (k == K::kwNone || (entry.endPos >= 0 && t.pos.sPos >= entry.endPos)) return false;
        if (k != K::kwUnknown) continue;
        const std::wstring w = t.Text();
        if (w.size() >= filter.size() && StartsAsciiText(w, filter)) return true;
    }
}

} // namespace qv
