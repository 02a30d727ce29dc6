// Keyword classification and the left and right walks of the context analyser: governing
// keyword, FROM entries and dotted names.
#include "assist/EditUnit.h"

#include <chrono>
#include <stdexcept>

#include "edit/EditChoice.h"
#include "foundation/SysSeams.h"

namespace qv {

namespace {

// Working state of GetFromTokens (process-wide, one analysis at a time).
TTokenArr gFroms;
bool gHasAlias = false;
TKwType gLastKw = kwNone;

uint32_t TickCount() { return SysSeams().tickCount(); }

bool InRange(TKwType k, TKwType a, TKwType b) { return k >= a && k <= b; }

bool SqlServerGroup(TDbType t) { return t == dbSqlServer || t == dbSybASE || t == dbSybASA; }

// Kinds for which the adapter must hand out quote characters one by one.
bool QuoteWantedL(TKwType k) {
    return k == kwQuote || k == kwDblQuote || k == kwBackQuote || k == kwBracketL || k == kwBracketR || k == kwCommL;
}
bool QuoteWantedR(TKwType k) {
    return k == kwQuote || k == kwDblQuote || k == kwBackQuote || k == kwBracketL || k == kwBracketR || k == kwEol ||
           k == kwCommR;
}

} // namespace

TEditManager::TEditManager(TEditCode edCode, TWndHandle wnd, void* wndProc, bool asClone) {
    ec = CreateEditCtrl(edCode, wnd, wndProc, asClone);
    if (!ec) throw std::runtime_error("no editor adapter for edit code " + std::to_string(int(edCode)));
    ec->hideComm = true;
    ec->IsSepar = IsSeparSql;
}

TEditManager::TEditManager(TEditCtrl* adapter) : ec(adapter) {
    if (!ec) throw std::invalid_argument("editor adapter missing");
    ec->hideComm = true;
    ec->IsSepar = IsSeparSql;
}

TEditManager::~TEditManager() { delete ec; }

TEditManager* TEditManager::Clone() {
    auto* m = new TEditManager(ec->code, ec->wnd, ec->wnd_proc, true);
    m->ec->data = ec->data;
    m->ec->IsSepar = ec->IsSepar;
    m->dbType = dbType;
    m->host = host;
    return m;
}

bool TEditManager::Timeout() const { return prsStrt != 0 && TickCount() - prsStrt > 1000; }

void TEditManager::GrowToken(TEditToken& t, int sPos, int ePos) {
    // The token's line is the cached one: it was just scanned.
    t.pos.sPos = sPos;
    t.pos.ePos = ePos;
    t.SetText(std::wstring_view(ec->GetPChar(sPos), size_t(ePos - sPos)));
}

TKwType TEditManager::IsKW(TEditToken& token, bool toRight, bool allowBack) {
    if (token.len < token.TrueLen()) return kwUnknown; // a quoted name
    if (token.len > 1 && token.pos.sLine == ec->line.pos.sLine) {
        wchar_t before = ec->GetChar(token.pos.sPos - 1);
        if (before == L'#' || before == L'$' || before == L'%' || before == L'.' || before == L'@') return kwUnknown;
    }
    TKwType k = kwArrId >= 1 ? GetTokenKw(token, BlockKeywords, kBlockKeywordsHigh)
                             : GetTokenKw(token, SqlKeywords, kSqlKeywordsHigh);
    if (k == kwUnknown && token.len == 1 && token.pos.sLine == ec->line.pos.sLine) {
        const int s = token.pos.sPos, e = token.pos.ePos;
        wchar_t c = token.txt[0], before = ec->GetChar(s - 1), after = ec->GetChar(e);
        auto growL = [&](TKwType kind) { GrowToken(token, s - 1, e), k = kind; };
        auto growR = [&](TKwType kind) { GrowToken(token, s, e + 1), k = kind; };
        if (c == L'\n') {
            k = kwEol;
        } else if (c == L'/') {
            if (toRight) {
                if (after == L'*')
                    growR(kwCommL);
                else if (before == L'*' && allowBack)
                    growL(kwCommR);
            } else {
                if (before == L'*' && allowBack)
                    growL(kwCommR);
                else if (after == L'*')
                    growR(kwCommL);
            }
        } else if (c == L'*') {
            if (toRight) {
                if (after == L'/')
                    growR(kwCommR);
                else if (before == L'/' && allowBack)
                    growL(kwCommL);
            } else {
                if (before == L'/' && allowBack)
                    growL(kwCommL);
                else if (after == L'/')
                    growR(kwCommR);
            }
        } else if (c == L'-' || c == L'|') {
            TKwType kind = c == L'-' ? kwCommLine : kwConcat;
            if (before == c && allowBack)
                growL(kind);
            else if (after == c)
                growR(kind);
        } else if (c == L'\\' && dbType == dbMySql && after == L'\'' && before != L'\\') {
            // An escaped quote inside a MySQL string is no string delimiter.
            GrowToken(token, s, e + 1);
        }
    }
    if (k == kwUnknown && dbType == dbMySql && token.len > 0 && token.txt[0] == L'#') k = kwCommLine;

    if (kwArrId == 1) {
        if (k == kwBegin) {
            kwArrId = 2;
            TEditToken n = token;
            TKwType nk;
            do nk = GetKwR(n, kwNone, true, false);
            while (nk == kwEol);
            kwArrId = 1;
            if (nk != kwNone && FindTokenKeyword(BeginSuffixWords, kBeginSuffixHigh, n)) {
                token.pos.ePos = n.pos.ePos;
                token.pos.eLine = n.pos.eLine;
                return kwUnknown;
            }
        } else if (k == kwCase || k == kwIf || k == kwFor || k == kwLoop || k == kwWhile || k == kwRepeat) {
            kwArrId = 2;
            TEditToken n = token, p = token;
            TKwType nk, pk;
            do nk = GetKwR(n, kwNone, false, false);
            while (nk == kwEol);
            bool joined = false;
            if (nk == kwSemi) {
                do pk = GetKwL(p, kwNone, false);
                while (pk == kwEol);
                if (pk == kwEnd) {
                    std::wstring word = token.Text();
                    token.pos.sPos = p.pos.sPos;
                    token.pos.sLine = p.pos.sLine;
                    token.SetText(word);
                    k = BlockCloser[k - kwBegin];
                    joined = true;
                }
            }
            kwArrId = 1;
            if (!joined && k == kwCase) k = kwBegin;
        } else if (k == kwEnd && !SqlServerGroup(dbType)) {
            kwArrId = 2;
            TEditToken n = token;
            TKwType nk;
            do nk = GetKwR(n, kwNone, false, false);
            while (nk == kwEol);
            kwArrId = 1;
            int sk = nk != kwNone ? FindTokenKeyword(EndSuffixWords, kEndSuffixHigh, n) : 0;
            if (sk) {
                token.pos.ePos = n.pos.ePos;
                token.pos.eLine = n.pos.eLine;
                k = TKwType(sk);
                if (k == kwEnd) token.SetText(L"CASE");
            }
        }
    }
    return k;
}

TKwType TEditManager::GetKwL(TEditToken& token, TKwType kwFind, bool skipBr) {
    struct ClearLeft {
        TEditCtrl* ec;
        ~ClearLeft() { ec->hideCommLeft = false; }
    } clear{ec};
    const bool noSkip = kwFind == kwQuote || kwFind == kwCommL;
    for (;;) {
        if (Timeout()) return kwNone;
        int place = token.pos.sPos - 1;
        token.pos.sPos = place;
        ec->hideCommLeft = true;
        if (!ec->GetTokenL(token, QuoteWantedL(kwFind) ? 0 : 1)) return kwNone;
        if (token.pos.sPos > place) return kwNone; // no progress: nothing further left
        TKwType k = IsKW(token, false, true);
        if (k == kwFind) return k;
        TKwType sub = kwLast;
        if (k == kwCommR && kwFind != kwQuote)
            sub = kwCommL;
        else if (!noSkip) {
            if (k == kwQuote)
                sub = kwQuote;
            else if (k == kwBrR && skipBr)
                sub = kwBrL;
            else if (k == kwBracketR && kwFind == kwBracketL)
                sub = kwBracketL;
            else if (k == kwBraceR && kwFind == kwBraceL)
                sub = kwBraceL;
            else if (InRange(k, kwEnd, kwEndRepeat) && kwFind == BlockOpener[k - kwEnd])
                sub = kwFind;
        }
        if (sub != kwLast) {
            if (GetKwL(token, sub, skipBr) == kwNone) return kwNone;
            ec->hideCommLeft = true;
            continue;
        }
        if (kwFind == kwNone) return k;
    }
}

TKwType TEditManager::GetKwR(TEditToken& token, TKwType kwFind, bool skipBr, bool allowBack) {
    const bool noSkip = kwFind == kwEol || kwFind == kwQuote || kwFind == kwCommR;
    for (;;) {
        if (Timeout()) return kwNone;
        int place = token.pos.sPos < token.pos.ePos ? token.pos.ePos : token.pos.sPos + 1;
        token.pos.sPos = token.pos.ePos = place;
        if (!ec->GetTokenR(token, QuoteWantedR(kwFind) ? 0 : 1)) return kwNone;
        if (token.pos.ePos < place) return kwNone; // no progress: nothing further right
        TKwType k = IsKW(token, true, allowBack);
        if (k == kwFind) return k;
        TKwType sub = kwLast;
        // Block comments nest both ways (/* a /* b */ c */ is one comment).
        if (k == kwCommL && kwFind != kwEol && kwFind != kwQuote)
            sub = kwCommR;
        else if (!noSkip) {
            if (k == kwCommLine)
                sub = kwEol;
            else if (k == kwQuote)
                sub = kwQuote;
            else if (k == kwBrL && skipBr)
                sub = kwBrR;
            else if (k == kwBracketL && kwFind == kwBracketR)
                sub = kwBracketR;
            else if (k == kwBraceL && kwFind == kwBraceR)
                sub = kwBraceR;
            else if (InRange(k, kwBegin, kwRepeat) && kwFind == BlockCloser[k - kwBegin])
                sub = kwFind;
        }
        if (sub != kwLast) {
            if (GetKwR(token, sub, skipBr, allowBack) == kwNone) return kwNone;
            continue;
        }
        if (kwFind == kwNone) return k;
    }
}

TKwType TEditManager::GetTknR(TEditToken& token) {
    int place = token.pos.sPos < token.pos.ePos ? token.pos.ePos : token.pos.sPos + 1;
    token.pos.sPos = token.pos.ePos = place;
    if (!ec->GetTokenR(token, 1)) return kwNone;
    return IsKW(token, true, false);
}

TKwType TEditManager::NextKwR(TEditToken t, bool skipBr) {
    TKwType k;
    do k = GetKwR(t, kwNone, skipBr, false);
    while (k == kwEol);
    return k;
}

TKwType TEditManager::PrevKwL(TEditToken& t, bool skipBr) {
    TKwType k;
    do k = GetKwL(t, kwNone, skipBr);
    while (k == kwEol);
    return k;
}

bool TEditManager::CaretStart(TEditPos& start, bool blank) {
    if (!ec->GetCurLine(&start)) return false;
    if (blank && start.sPos >= ec->line.pos.sPos && start.sPos < ec->line.pos.ePos) {
        wchar_t c = ec->GetChar(start.sPos);
        if (!ec->IsSepar(c, false)) ec->SetChar(start.sPos, L' ');
    }
    return true;
}

bool TEditManager::IsFuncToken(const TEditToken& tkn) {
    bool isIf = tkn.Eqv(L"if"), isGroup = tkn.Eqv(L"group");
    if (!isIf && !isGroup) return false;
    if (dbType == dbMySql && isIf) {
        TEditToken n = tkn;
        if (NextKwR(n, false) == kwBrL) return true;
    }
    if (!isGroup) return false;
    if (dbType == dbDB2) {
        TEditToken m = tkn;
        TKwType k;
        do k = GetKwR(m, kwNone, false, false);
        while (k == kwEol);
        if (k == kwNone || !m.Eqv(L"by")) return true;
    }
    TEditToken p = tkn;
    TKwType k = PrevKwL(p, false);
    return k == kwUnknown && p.Eqv(L"within");
}

TKwType TEditManager::GetKwContext(TEditToken& token, const TEditPos* pos) {
    TEditPos start;
    if (pos)
        start = *pos;
    else if (!CaretStart(start, true))
        return kwNone;
    token.pos = TEditPos{start.sPos, start.sLine, start.sPos, start.sLine};
    token.len = 0;
    bool setPassed = false;
    for (;;) {
        TKwType k = GetKwL(token, kwNone, true);
        switch (k) {
            case kwSet:
                if (setPassed) return kwSet;
                setPassed = true;
                continue;
            case kwDot:
                if (token.pos.ePos == start.sPos && token.pos.sLine == start.sLine) return kwDot;
                continue;
            case kwCommLine:
                if (token.pos.sLine == start.sLine) return kwCommLine;
                continue;
            default:
                break;
        }
        if (k == kwNone || k == kwAlien || InRange(k, kwSelect, kwTo) || k == kwGo || k == kwSemi || k == kwBrL ||
            InRange(k, kwAlter, kwRevoke) || k == kwBegin || k == kwInto || k == kwFetch || k == kwOpen ||
            k == kwClose) {
            if (k != kwNone && IsFuncToken(token)) continue;
            return (setPassed && k != kwUpdate) ? kwSet : k;
        }
        if (InRange(k, kwTable, kwLogin) || k == kwTrigger) {
            TEditToken p = token;
            TKwType pk = PrevKwL(p, true);
            if (pk == kwNone) return kwNone;
            if (pk == kwAlter || pk == kwDrop || pk == kwTruncate) return k;
            continue; // CREATE TABLE answers kwCreate, GRANT ... TABLE kwGrant
        }
        if (token.Eqv(L"loop", L"for", L"while", L"if") || token.Eqv(L"repeat")) {
            TEditToken p = token;
            if (PrevKwL(p, true) == kwEnd) return kwEnd;
        }
    }
}

// ---- FROM entries ----

void TEditManager::AddFromToken(const TEditToken& token, bool isAlias) {
    TEditToken e = token;
    TKwType k;
    do k = GetKwL(e, kwNone, gHasAlias);
    while (k == kwNoname || k == kwAs || k == kwEol || k == kwCommLine || k == kwWith);
    if (k == kwUnknown) {
        if (isAlias) e.pos.sPos = -2;
        gFroms.push_back(e);
    } else if (k == kwBrR) {
        gFroms.push_back(e);
    }
}

void TEditManager::AddFromTokens(const TEditToken& pos, bool allFroms) {
    bool inFrom = false;
    const size_t first = gFroms.size();
    if (gFroms.empty()) AddFromToken(pos, false);
    TEditToken t = pos;
    auto drop = [&] {
        if (gFroms.size() > first) gFroms.resize(first);
    };
    for (;;) {
        TKwType k = GetKwL(t, kwNone, true);
        TKwType last = gLastKw;
        if (k != kwEol) gLastKw = k;
        if (k == kwNone || k == kwAlien || InRange(k, kwAlter, kwRevoke) || k == kwBegin ||
            InRange(k, kwFetch, kwClose)) {
            if (k != kwNone && IsFuncToken(t)) continue;
            if (!inFrom) drop();
            return;
        }
        switch (k) {
            case kwFrom:
                inFrom = true;
                continue;
            case kwWhere:
            case kwGroup:
            case kwHaving:
            case kwOrder:
            case kwOn:
                if (k == kwGroup && IsFuncToken(t)) continue;
                if (!inFrom) {
                    if (k != kwOn || gFroms.size() == 1) drop();
                    AddFromToken(t, false);
                    allFroms = false;
                }
                continue;
            case kwJoin:
            case kwComma:
                if (!inFrom) AddFromToken(t, false);
                continue;
            case kwSet:
            case kwUsing:
                AddFromToken(t, false);
                continue;
            case kwCommLine:
                for (size_t i = gFroms.size(); i-- > first;)
                    if (gFroms[i].pos.sLine == t.pos.sLine && gFroms[i].pos.sPos >= t.pos.ePos)
                        gFroms.erase(gFroms.begin() + ptrdiff_t(i));
                continue;
            case kwInsert: {
                if (dbType != dbSqlServer) return;
                if (last == kwBrL) continue;
                TEditToken m = t;
                TKwType nk;
                do nk = GetKwR(m, kwNone, false, false);
                while (nk == kwEol);
                if (nk == kwBrL || nk == kwValues || m.Eqv(L"default")) continue;
                return;
            }
            case kwMerge:
            case kwExec:
            case kwCall:
            case kwUse:
            case kwDeclare:
            case kwGo:
            case kwSemi:
                return;
            default:
                break;
        }
        if (!(k == kwSelect || k == kwUpdate || k == kwDelete || k == kwBrL)) continue;
        if (dbType == dbSqlServer && k == kwUpdate && last == kwSet) continue;
        TEditToken mark = t;
        if (k == kwSelect || k == kwBrL) {
            if (k == kwSelect && !inFrom) drop();
            TEditToken b = t;
            TKwType bk = k == kwBrL ? kwBrL : PrevKwL(b, true);
            if (bk == kwBrL) {
                gLastKw = kwBrL;
                if (!gFroms.empty()) AddFromToken(b, false);
                AddFromTokens(b, allFroms);
                fromCount = int(gFroms.size());
            }
        }
        if (dbType == dbSqlServer && k == kwDelete && inFrom) {
            TEditToken r = mark;
            for (;;) {
                TKwType rk = GetKwR(r, kwNone, true, true);
                if (rk == kwFrom) {
                    TEditToken n = r;
                    TKwType nk = GetKwR(n, kwNone, true, true);
                    if (nk == kwUnknown) gFroms.push_back(n);
                    continue;
                }
                if (rk == kwNone || InRange(rk, kwSelect, kwDeclare) || rk == kwGo || rk == kwSemi) break;
            }
        }
        if (!(inFrom && !allFroms)) {
            TEditToken r = inFrom ? pos : mark;
            const bool isAlias = inFrom;
            bool inF = inFrom;
            int open = 0;
            for (;;) {
                TKwType rk = GetKwR(r, kwNone, !inFrom, true);
                if (rk == kwFrom) {
                    inF = true;
                } else if (rk == kwJoin || rk == kwOn || rk == kwSet || rk == kwComma || rk == kwEnd || rk == kwElse ||
                           rk == kwElsif) {
                    if (inF) AddFromToken(r, isAlias);
                } else if (rk == kwBrL) {
                    TEditToken n = r;
                    if (NextKwR(n, false) == kwSelect) {
                        if (GetKwR(r, kwBrR, true, true) == kwNone) break;
                    } else {
                        ++open;
                    }
                } else if (rk == kwBrR) {
                    if (!inF) break;
                    if (open) {
                        --open;
                    } else {
                        AddFromToken(r, isAlias);
                        break;
                    }
                } else if (rk == kwNone || rk == kwAlien || InRange(rk, kwSelect, kwDelete) ||
                           InRange(rk, kwWhere, kwOrder) || InRange(rk, kwExec, kwDeclare) || rk == kwGo ||
                           rk == kwSemi || InRange(rk, kwAlter, kwRevoke) || rk == kwBegin ||
                           InRange(rk, kwFetch, kwClose)) {
                    if (rk != kwNone && IsFuncToken(r)) continue;
                    if (inF) AddFromToken(r, isAlias);
                    break;
                }
            }
        }
        return;
    }
}

int TEditManager::GetFromTokens(TTokenArr& froms, const TEditPos* pos, const std::wstring* alias, bool allFroms) {
    TEditPos start;
    if (pos)
        start = *pos;
    else if (!CaretStart(start, true)) {
        froms.clear();
        return 0;
    }
    gFroms.clear();
    gHasAlias = alias != nullptr;
    gLastKw = kwNone;
    if (!alias) fromCount = 0;
    TEditToken t;
    t.pos = TEditPos{start.sPos, start.sLine, start.sPos, start.sLine};
    prsStrt = TickCount();
    if (!prsStrt) prsStrt = 1;
    prsFailed = false;
    AddFromTokens(t, allFroms);
    prsFailed = TickCount() - prsStrt > 1000;
    prsStrt = 0;
    froms = std::move(gFroms);
    gFroms.clear();
    return int(froms.size());
}

// ---- dotted names ----

int TEditManager::GetPointTokens(TTokenArr& tokens, const TEditPos* pos) {
    if (tokens.size() < 6) tokens.resize(6);
    TEditPos start;
    if (pos)
        start = *pos;
    else if (!CaretStart(start, true))
        return -1;
    tokens[0].pos = TEditPos{start.sPos, start.sLine, start.sPos, start.sLine};
    tokens[0].SetText(L"");
    int i = 0;
    bool dotSeen = false;
    for (;;) {
        TKwType k = GetKwL(tokens[size_t(i)], kwNone, true);
        if (k == kwUnknown || k == kwLogin) {
            if (i == 4) break;
            tokens[size_t(i) + 1] = tokens[size_t(i)];
            TEditToken& n = tokens[size_t(i) + 1];
            if (GetKwL(n, kwNone, true) == kwDot) {
                ++i;
                continue;
            }
            n.len = 0;
            break;
        }
        if (k == kwNoname || k == kwAs || k == kwEol || k == kwBrL || k == kwCommLine || k == kwWith) {
            if (i == 0) continue;
            break;
        }
        if (k == kwValues) continue;
        if (k == kwDot && i == 0) {
            if (!dotSeen) {
                dotSeen = true;
                continue;
            }
            i = -1;
            break;
        }
        if (i == 0) i = -1;
        break;
    }
    if (i != -1) return i;
    TEditToken t;
    t.pos = TEditPos{start.sPos, start.sLine, start.sPos, start.sLine};
    TKwType k;
    do k = GetKwL(t, kwNone, false);
    while (k == kwEol || k == kwCommLine);
    if (k != kwBrR) return -1;
    TEditToken close = t, open = t;
    if (GetKwL(open, kwBrL, true) != kwBrL) return -1;
    TEditToken sel = open;
    do k = GetKwR(sel, kwNone, false, false);
    while (k == kwEol);
    if (k != kwSelect) return -1;
    tokens[0] = sel;
    tokens[1] = close;
    return -2;
}

int TEditManager::GetAliasTokens(TTokenArr& tokens, bool needFroms) {
    if (tokens.size() < 6) tokens.resize(6);
    if (tokens[0].pos.sPos == -3) {
        TEditPos c;
        if (!ec->GetCurLine(&c)) return -1;
        TEditToken t;
        t.pos = TEditPos{c.sPos, c.sLine, c.sPos, c.sLine};
        if (GetKwL(t, kwNone, true) != kwUnknown || t.pos.ePos != c.sPos) return -1;
        tokens[0] = t;
        needFroms = false;
    }
    if (needFroms) {
        std::wstring alias = tokens[0].Text();
        TTokenArr froms;
        int n = GetFromTokens(froms, &tokens[0].pos, &alias, false);
        int found = -1;
        for (int i = n - 1; i >= 0 && found < 0; --i) {
            const TEditToken& e = froms[size_t(i)];
            if (e.pos.sPos < 0 || !e.Eqv(alias)) continue;
            TEditToken p = e;
            TKwType pk = PrevKwL(p, true);
            if (pk == kwUpdate || pk == kwDelete) continue;
            found = i;
        }
        if (found < 0) return -1;
        tokens[0].pos = froms[size_t(found)].pos;
    }
    TEditToken w = tokens[0];
    TKwType k;
    // Brackets are not skipped: a derived table's alias stands after its closing bracket.
    do k = GetKwL(w, kwNone, false);
    while (k == kwNoname || k == kwAs || k == kwEol || k == kwCommLine || k == kwWith);
    if (!(k == kwUnknown || k == kwLogin || k == kwBrR)) return -1;
    tokens[5] = tokens[0];
    TEditPos end{w.pos.ePos, w.pos.sLine, w.pos.ePos, w.pos.sLine};
    return GetPointTokens(tokens, &end);
}

int TEditManager::GetComplTokens(TTokenArr& tokens, bool& isExpand, bool isHiLi) {
    if (tokens.size() < 6) tokens.resize(6);
    TEditPos c;
    if (!ec->GetCurLine(&c)) return -1;
    int p = c.sPos;
    if (isExpand) {
        isExpand = ec->GetChar(p - 1) == L'*' || ec->GetChar(p) == L'*';
        if (isExpand) {
            if (isHiLi) {
                tokens[0].pos = TEditPos{p, c.sLine, p, c.sLine};
                return 0;
            }
            if (ec->GetChar(p) == L'*') ++p;
            if (ec->GetChar(p - 2) != L'.') return -1;
            p -= 2;
        }
    }
    if (ec->IsSepar(ec->GetChar(p - 1), false) || !ec->IsSepar(ec->GetChar(p), false)) return -1;
    TEditPos at{p, c.sLine, p, c.sLine};
    return GetPointTokens(tokens, &at);
}

int TEditManager::GetExecToken(TEditToken& token) {
    TKwType k;
    for (;;) {
        k = GetKwR(token, kwNone, false, false);
        if (k == kwEol || k == kwDot || k == kwCommLine) continue;
        if (k == kwUnknown && !(token.len > 0 && token.txt[0] == L'@')) continue;
        break;
    }
    do k = GetKwL(token, kwNone, false);
    while (k == kwEol || k == kwCommLine);
    if (k != kwUnknown) return -1;
    token.pos.sPos = token.pos.ePos;
    return 0;
}

int TEditManager::GetCommaCount() {
    TEditPos c;
    if (!ec->GetCurLine(&c)) return 0;
    TEditToken t;
    t.pos = TEditPos{c.sPos, c.sLine, c.sPos, c.sLine};
    int n = 0;
    for (;;) {
        TKwType k = GetKwL(t, kwNone, true);
        if (k == kwComma)
            ++n;
        else if (k == kwNone || k == kwAlien || InRange(k, kwSelect, kwDeclare) || k == kwGo || k == kwBrL ||
                 k == kwCommL || InRange(k, kwAlter, kwRevoke) || k == kwBegin || InRange(k, kwFetch, kwClose))
            return n;
    }
}

int TEditManager::GetSubstr(TEditToken& token, int shift, int getSel, int da, int maxLines, const bool* pBreak) {
    if (getSel < 0) return 0;
    TEditPos r = token.pos;
    if (getSel >= 1) {
        bool isSel;
        if (!ec->GetSelRange(r, isSel, getSel)) return 0;
    }
    struct Restore {
        TEditCtrl* ec;
        bool old;
        ~Restore() {
            ec->hideCommOff = old;
            ec->ResetLine();
        }
    } restore{ec, ec->hideCommOff};
    ec->hideCommOff = true;
    ec->ResetLine();
    std::wstring out;
    int lines = 0;
    for (int ln = r.sLine; ln <= r.eLine; ++ln) {
        if (maxLines > 0 && lines >= maxLines) break;
        if (pBreak && *pBreak) return 0;
        TEditPos lp{ec->GetLinePos(ln), ln, 0, ln};
        ec->GetLine(&lp);
        if (ec->line.pos.sLine != ln) break;
        int from = ln == r.sLine ? std::max(r.sPos, ec->line.pos.sPos) : ec->line.pos.sPos;
        int to = ln == r.eLine ? std::min(r.ePos, ec->line.pos.ePos) : ec->line.pos.ePos;
        if (to > from) out.append(ec->GetPChar(from), size_t(to - from));
        if (ln < r.eLine) {
            if (da == 1)
                out += L'\n';
            else if (da == 2)
                out += L"\r\n";
        }
        ++lines;
    }
    token.SetText(std::wstring(size_t(std::max(0, shift)), L' ') + out);
    token.len = int(out.size());
    return lines;
}

} // namespace qv
