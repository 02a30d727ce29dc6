#include "attach/win/TargetHilite.h"

#include "attach/win/TargetSpelling.h"

#include "assist/KwTables.h"
#include "attach/Markers.h"
#include "attach/win/TargetManager.h"
#include "foundation/prefs/TargetPref.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

bool Set(const TEditPos& p) { return p.sLine >= 0 && p.IsRange(); }

bool SameRanges(const TEditPos (&a)[6], const TEditPos (&b)[6]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b),
                      [](const TEditPos& x, const TEditPos& y) { return x.Eqv(&y); });
}

// Words of the SQL keyword table are never highlighted as names.
bool IsKeyword(const std::wstring& w) {
    const TKwType k = GetWordKw(w.c_str(), int(w.size()));
    return k != kwNone && k != kwUnknown;
}

} // namespace

void TargetHiliToHost(const TTargetManager& t, TEditAidsHost& h) {
    std::copy(std::begin(t.hiliBrack), std::end(t.hiliBrack), h.hiliBrack);
    h.hiliBrackColor = int(t.hiliBrackColor);
    h.hiliStr = t.hiliStr;
    h.hiliInsVal = t.pref && t.pref->hiliInsVal != 0;
    h.isKeyword = &IsKeyword;
}

void TargetHiliFromHost(TTargetManager& t, const TEditAidsHost& h) {
    const bool changed = !SameRanges(t.hiliBrack, h.hiliBrack) || t.hiliStr != h.hiliStr;
    std::copy(std::begin(h.hiliBrack), std::end(h.hiliBrack), t.hiliBrack);
    t.hiliBrackColor = uint32_t(h.hiliBrackColor);
    t.hiliStr = h.hiliStr;
    if (changed) ::InvalidateRect(t.wnd, nullptr, TRUE);
}

void HilitePreWndProc(TTargetManager& t, UINT msg, WPARAM wParam) {
    if (!t.edit || !t.edit->ec) return;
    if (msg == WM_PAINT) {
        if (!t.isInval && !t.Suspended() &&
            (!t.hiliStr.empty() || Set(t.hiliBrack[0]) || Set(t.hiliBrack[2]) || Set(t.hiliBrack[5]) ||
             !t.spellArr.empty()))
            ::InvalidateRect(t.wnd, nullptr, TRUE);
        return;
    }
    const bool key = msg >= WM_KEYFIRST && msg <= WM_KEYLAST;
    if (!key && msg != WM_LBUTTONDOWN && msg != WM_LBUTTONUP && msg != WM_CUT && msg != WM_PASTE && msg != WM_CLEAR)
        return;
    if (msg == WM_KEYUP && wParam == VK_END && Set(t.hiliBrack[2])) return;
    TEditAidsHost h;
    TargetHiliToHost(t, h);
    TEditPos sel{};
    t.edit->ec->GetCurSel(&sel);
    bool changed = ResetBrackHili(h, sel);
    if (Set(h.hiliBrack[5])) {
        h.hiliBrack[5] = {-1, -1, -1, -1};
        changed = true;
    }
    if (changed) TargetHiliFromHost(t, h);
}

void HilitePostWndProc(TTargetManager& t, UINT msg, WPARAM wParam) {
    if (!t.edit || !t.edit->ec || !t.pref || t.Suspended()) return;
    TEditManager& em = *t.edit;
    if (msg == WM_PAINT) {
        TEditAids aids(em);
        if (!t.hiliStr.empty() && t.pref->hiliNames) aids.HiLiNames(t.hiliStr, t.pref->hiliNames);
        if (Set(t.hiliBrack[0])) {
            aids.HiLiTokenRect(int(t.hiliBrackColor), t.hiliBrack[0]);
            aids.HiLiTokenRect(int(t.hiliBrackColor), t.hiliBrack[1]);
        }
        if (Set(t.hiliBrack[2])) aids.HiLiTokenRect(0xE8E8E8, t.hiliBrack[2]);
        for (int i : {3, 4})
            if (Set(t.hiliBrack[i])) aids.HiLiTokenRect(t.pref->hiliInsVal, t.hiliBrack[i]);
        if (Set(t.hiliBrack[5])) aids.HiLiTokenRect(t.pref->hiliBrack, t.hiliBrack[5]);
        PaintMisspelt(t);
        return;
    }
    const bool nav = msg == WM_KEYUP && ((wParam >= VK_PRIOR && wParam <= VK_DOWN));
    if ((!nav && msg != WM_LBUTTONUP) || !t.pref->hiliNames) return;
    TEditAidsHost h;
    TargetHiliToHost(t, h);
    TEditAidsHost* saved = em.host;
    em.host = &h;
    std::wstring name = h.hiliStr;
    TEditAids(em).HiLiNames(name, 0);
    em.host = saved;
    h.hiliStr = name;
    TargetHiliFromHost(t, h);
}

} // namespace qv
