#include "attach/StmtAtCaret.h"

#include "foundation/TextRules.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

TStmtDialect StmtDialectOf(const TAssistPref& a) {
    TStmtDialect d;
    d.tsql = a.dbType == dbSqlServer || a.dbType == dbSybASE || a.dbType == dbSybASA;
    d.block = a.dbType == dbOracle || a.dbType == dbPostgre || a.dbType == dbRedshift || a.dbType == dbGreenplum;
    d.batchDelim = a.batchDelim;
    return d;
}

namespace {

bool InKw(TKwType k, TKwType lo, TKwType hi) { return k >= lo && k <= hi; }
bool IsEndKind(TKwType k) { return InKw(k, kwEnd, kwEndRepeat); }

bool IsStarter(TKwType k) {
    switch (k) {
        case kwAlien:
        case kwSelect:
        case kwInsert:
        case kwUpdate:
        case kwMerge:
        case kwDelete:
        case kwExec:
        case kwCall:
        case kwUse:
        case kwDeclare:
        case kwDrop:
        case kwTruncate:
        case kwIf:
        case kwFor:
        case kwLoop:
        case kwWhile:
        case kwRepeat:
        case kwFetch:
        case kwOpen:
        case kwClose:
        case kwShow:
            return true;
        default:
            return false;
    }
}

bool IsPlainStart(TKwType s) {
    return s == kwAlien || InKw(s, kwInsert, kwDelete) || InKw(s, kwExec, kwDeclare) || s == kwDrop ||
           s == kwTruncate || InKw(s, kwFetch, kwClose) || s == kwValues || s == kwShow;
}

// Start kinds that an END closing the enclosing T-SQL block ends.
bool EndsAtOuterEnd(TKwType s) {
    return s == kwAlien || InKw(s, kwSelect, kwDelete) || InKw(s, kwExec, kwDeclare) || s == kwCreate ||
           InKw(s, kwIf, kwRepeat) || InKw(s, kwFetch, kwWith);
}

// T-SQL tokens that count as one statement of a control statement's body.
bool IsBodyStatement(TKwType k) {
    return k == kwAlien || InKw(k, kwSelect, kwDelete) || InKw(k, kwExec, kwDeclare) || InKw(k, kwIf, kwEnd) ||
           InKw(k, kwFetch, kwWith);
}

TKwType MatchingEnd(TKwType s) {
    switch (s) {
        case kwIf:
            return kwEndIf;
        case kwFor:
            return kwEndFor;
        case kwLoop:
            return kwEndLoop;
        case kwWhile:
            return kwEndWhile;
        default:
            return kwEndRepeat;
    }
}

class TStmtScan {
public:
    TStmtScan(TEditManager& em, const TStmtDialect& d) : em(em), ec(*em.ec), d(d) {}

    bool Run() {
        ec.GetCurSel(&old);
        OrderPos(old);
        TEditToken t;
        t.pos = {old.sPos, old.sLine, old.sPos, old.sLine};
        TKwType c = kwNone, pending = kwNone, k = kwNone;
        bool semiSeen = false, found = false;
        for (;;) {
            TEditToken p = t;
            k = StepL(t);
            if (k == kwNone) break;
            if (InKw(k, kwIf, kwRepeat)) {
                TEditToken q = t;
                if (StepL(q) == kwEnd) k = kwUnknown, t = q;
            }
            if ((k == kwUnknown || k == kwGo) && !d.batchDelim.empty() && EqualAsciiText(t.Text(), d.batchDelim)) {
                found = ScanEnd(kwGo, p);
                break;
            }
            if (IsStarter(k)) {
                if ((found = ScanEnd(k, t))) break;
            } else if (k == kwSemi) {
                if (pending != kwNone && (found = ScanEnd(pending, p))) break;
                pending = kwNone;
                if (!semiSeen) {
                    if ((found = ScanEnd(kwSemi, p))) break;
                    semiSeen = true;
                }
            } else if (k == kwBrL && c == kwSelect) {
                if ((found = ScanEnd(kwBrL, p))) break;
            } else if (k == kwAlter || k == kwCreate) {
                found = ScanEnd(kwCreate, t);
                break;
            } else if (k == kwProc || k == kwFunc || k == kwType) {
                pending = k;
            } else if (k == kwBegin) {
                if ((found = ScanEnd(kwBegin, t))) break;
            } else if (k == kwElse && !d.tsql) {
                semiSeen = true;
            } else if (k == kwWith && c == kwUnknown) {
                if ((found = ScanEnd(kwWith, t))) break;
            }
            c = k;
        }
        if (!found || k == kwNone || cand.Eqv(&old)) return false;
        ec.SetCurSel(&cand);
        return true;
    }

private:
    // One step of the walk with the block keyword set; unknown words are classified again by the
    // full keyword list. Line ends are passed over unless asked for.
    TKwType Step(TEditToken& t, bool right, bool keepEol = false) {
        const int saved = em.kwArrId;
        TKwType k;
        do {
            em.kwArrId = 1;
            k = right ? em.GetKwR(t, kwNone, true, false) : em.GetKwL(t, kwNone, true);
            if (k == kwUnknown) {
                em.kwArrId = 0;
                k = em.IsKW(t, right, !right);
                if (k == kwUnknown && t.Eqv(L"case")) k = kwCase;
            }
        } while (k == kwEol && !keepEol);
        em.kwArrId = saved;
        return k;
    }
    TKwType StepL(TEditToken& t) { return Step(t, false); }

    void Depth(TKwType k, const TEditToken& t, int& n) const {
        if (k == kwUnknown) return;
        if (k == kwBegin || k == kwCase || k == kwRepeat || t.Eqv(L"case"))
            ++n;
        else if ((k == kwIf || k == kwLoop) && !d.tsql)
            ++n;
        else if ((k == kwFor || k == kwWhile) && !d.tsql && !d.block)
            ++n;
        else if (IsEndKind(k))
            --n;
    }

    // The rightward scan from the token `from`, whose start is the candidate start.
    bool ScanEnd(TKwType s, const TEditToken& from) {
        TEditToken t = from, last = from;
        int n = 0, bodyCount = 0;
        bool afterEnd = false, fail = false;
        TKwType k = kwNone;
        for (;;) {
            last = t;
            k = Step(t, true);
            if (k == kwNone) break;
            Depth(k, t, n);
            if (d.tsql && IsEndKind(k) && n == -1 && EndsAtOuterEnd(s)) {
                k = kwAlien;
                break;
            }
            if (k == kwGo) break;
            bool end = false;
            if (IsPlainStart(s))
                end = IsStarter(k) || k == kwSemi || k == kwBegin;
            else if (s == kwSelect)
                end = IsStarter(k) || k == kwSemi || k == kwBegin || k == kwBrR || k == kwValues;
            else if (s == kwSemi) {
                if (k == kwSemi && n == 0)
                    end = true;
                else if (k == kwSemi && n < 0)
                    fail = true;
            } else if (s == kwBrL)
                end = k == kwBrR;
            else if (s == kwCreate) {
                if (k == kwSemi && n == 0)
                    end = true;
                else if (k == kwProc || k == kwFunc || k == kwPack || k == kwType || k == kwTrigger)
                    s = k;
            } else if (s == kwProc || s == kwFunc) {
                if (k == kwEnd && n == 0) end = afterEnd = true;
            } else if (s == kwPack) {
                if (n == -1) {
                    TEditToken u = t;
                    TKwType k2 = Step(u, true);
                    if (k2 != kwNone) t = u;
                    if (k2 == kwUnknown) {
                        u = t;
                        if (Step(u, true) != kwNone) t = u;
                    }
                    end = afterEnd = true;
                }
            } else if (s == kwType) {
                if ((k == kwUnknown && t.Eqv(L"body")) || k == kwIs)
                    s = kwPack;
                else if (k == kwAs)
                    s = kwCreate;
            } else if (s == kwBegin) {
                if (n == -1) end = afterEnd = true;
            } else if (s == kwTrigger) {
                if (k == kwDeclare || k == kwAs)
                    s = kwProc;
                else if (k == kwSemi)
                    end = true;
            } else if (s == kwWith) {
                if (k == kwSelect) s = kwSelect;
            }
            if (InKw(s, kwIf, kwRepeat) && !end && !fail) {
                if (!d.tsql) {
                    if (n != -1 && k == kwLoop && (s == kwFor || s == kwWhile))
                        s = kwLoop, --n;
                    else if (n == -1 && k == MatchingEnd(s))
                        end = true;
                } else if (n == 0) {
                    if (k == kwElse || k == kwElsif)
                        bodyCount = 0;
                    else if (k == kwSemi)
                        end = true;
                    else if (IsBodyStatement(k) && ++bodyCount == 2)
                        end = true;
                }
            }
            if (fail) break;
            if (end) break;
        }
        if (!fail && IsEndKind(k)) afterEnd = true;
        TPoint e;
        if (fail) {
            e = old.ePoint();
        } else if (k == kwNone) {
            e = last.pos.ePoint(); // the text ended: the statement runs to the last token
        } else {
            e = afterEnd ? t.pos.ePoint() : t.pos.sPoint();
            TKwType next = k;
            if (afterEnd) next = Step(t, true, true);
            if (next == kwSemi) {
                e = t.pos.ePoint();
                next = Step(t, true, true);
            }
            if (next == kwEol && t.pos.sLine + 1 < ec.GetLineCount())
                e = {ec.GetLinePos(t.pos.sLine + 1), t.pos.sLine + 1};
        }
        const TPoint P = from.pos.sPoint();
        const int cmpEnd = ComparePos(e, old.ePoint());
        if (fail || !(cmpEnd > 0 || (cmpEnd == 0 && ComparePos(P, old.sPoint()) != 0))) return false;
        cand = {P.x, P.y, e.x, e.y};
        TEditPos lp{P.x, P.y, P.x, P.y};
        ec.GetLine(&lp);
        bool blanks = true;
        for (int x = ec.line.pos.sPos; x < P.x && blanks; ++x) blanks = IsSpaceOrTab(ec.GetChar(x));
        if (blanks) cand.sPos = ec.line.pos.sPos;
        return true;
    }

    TEditManager& em;
    TEditCtrl& ec;
    const TStmtDialect& d;
    TEditPos old, cand;
};

} // namespace

bool SelectStatement(TEditManager& em, const TStmtDialect& dialect) { return TStmtScan(em, dialect).Run(); }

} // namespace qv
