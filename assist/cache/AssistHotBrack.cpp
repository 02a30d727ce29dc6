// The highlight of the bracket, comment mark or block word that matches the one at the caret, its
// jump and select actions, and the "*" after SELECT offered for expansion into columns.
#include "assist/cache/AssistUnit.h"

#include "assist/EditAids.h"
#include "foundation/CmdTarget.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

namespace {

constexpr unsigned kKeyUp = 0x0101, kButtonUp = 0x0202, kJumpKey = cmsgJumpKey;
constexpr uintptr_t kBack = 0x08, kDelete = 0x2E;

bool Set(const TEditPos& p) { return p.sLine >= 0 && p.IsRange(); }
void Clear(TEditPos& p) { p = {-1, -1, -1, -1}; }

// The "*" that is the first item of a SELECT list, next to the caret.
bool SelectStarAtCaret(TEditManager& em, TEditToken& star) {
    TTokenArr tokens;
    bool isExpand = true;
    if (em.GetComplTokens(tokens, isExpand, true) != 0 || !isExpand) return false;
    TEditCtrl& ec = *em.ec;
    const TEditPos at = tokens[0].pos;
    int p = at.sPos;
    if (ec.GetChar(p) != L'*') --p; // the "*" before the caret
    if (ec.GetChar(p) != L'*') return false;
    // Not a comment mark, a multiplication's neighbour or a name's ".*".
    const wchar_t before = ec.GetChar(p - 1), after = ec.GetChar(p + 1);
    if (before == L'/' || before == L'.' || before == L'*' || after == L'/' || after == L'*') return false;
    TEditToken left;
    left.pos = TEditPos{p, at.sLine, p, at.sLine};
    TKwType k;
    do k = em.GetKwL(left, kwNone, false);
    while (k == kwEol || k == kwCommLine);
    if (k != kwSelect) return false;
    star.pos = TEditPos{p, at.sLine, p + 1, at.sLine};
    star.SetText(L"*");
    return true;
}

} // namespace

bool TAssistManager::HotBrack(const TAssistMsg* m) {
    if (!m || !m->trm) return false;
    TAssistTarget* t = m->trm;
    TEditManager* em = t->EditMng();
    if (!em || !em->ec) return false;
    t->HotReset();
    const TAssistTarget::THotOpts o = t->HotOpts();
    const bool hotKey = m->msg == kJumpKey;
    const bool jump = (o.jumpBrack != 0 || hotKey) && !o.sqlPlus;

    // The pair, the INSERT pair and the "*" shown before go first, so that nothing is inverted
    // twice.
    TEditAidsHost h;
    t->GetHili(h);
    bool had = false;
    for (int i : {0, 1, 3, 4, 5})
        if (Set(h.hiliBrack[i])) {
            had = true;
            Clear(h.hiliBrack[i]);
        }
    if (had) t->SetHili(h);
    t->RepaintNow();

    THotItem item;
    bool found = false;
    TEditAidsHost* saved = em->host;
    em->host = &h;
    if ((jump || o.hiliBrack) && m->lPar != 1 && !t->Suspended()) {
        int flags = jump ? 0 : -1;
        found = TEditAids(*em).HiLiBrackets(o.hiliBrack, item.target, item.caret, &flags, &item.hotRect) != 0;
        if (found) {
            item.kind = flags;
            item.mode = o.jumpBrack;
        }
    }
    const bool insPair = TEditAids(*em).HiLiInsPair();
    em->host = saved;
    t->SetHili(h);
    if (insPair) t->RepaintNow();
    if (found) {
        t->SetHotItem(item);
        if (hotKey) {
            t->HotClick(int(m->wPar));
        } else if (m->msg == kButtonUp) {
            t->ShowHotHint(true);
            if (o.jumpBrack == 1) t->SetHotCursor(true);
        }
        return true;
    }

    if (isPopVis || isRefVis || hotKey || !pref || !pref->autoExp || t->IsDdlView() || o.sqlPlus) return false;
    if (m->msg == kKeyUp && (m->wPar == kBack || m->wPar == kDelete)) return false;
    TEditToken star;
    if (!SelectStarAtCaret(*em, star)) return false;
    item = THotItem{};
    item.mode = 2;
    item.kind = m->msg == kButtonUp ? hotExpandClick : hotExpandKey;
    item.kwCtx = kwSelect;
    item.target = star;
    item.caret = star;
    item.hotRect = em->ec->GetSelRect(&star.pos);
    h.hiliBrack[5] = star.pos;
    t->SetHili(h);
    t->RepaintNow();
    t->SetHotItem(item);
    t->ShowHotHint(true);
    return true;
}

} // namespace qv
