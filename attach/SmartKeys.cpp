#include "attach/SmartKeys.h"

#include <algorithm>

#include "foundation/TextRules.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

int CodeEndOfLine(const wchar_t* s, int len) {
    int end = 0, i = 0;
    while (i < len) {
        const wchar_t c = s[i];
        if (c == L'\'') {
            ++i;
            while (i < len) {
                if (s[i] == L'\'' && i + 1 < len && s[i + 1] == L'\'')
                    i += 2;
                else if (s[i] == L'\'')
                    break;
                else
                    ++i;
            }
            i = std::min(i + 1, len);
            end = i;
        } else if (c == L'-' && i + 1 < len && s[i + 1] == L'-') {
            break;
        } else if (c == L'/' && i + 1 < len && s[i + 1] == L'*') {
            int j = i + 2;
            while (j + 1 < len && !(s[j] == L'*' && s[j + 1] == L'/')) ++j;
            if (j + 1 >= len) break; // the comment runs to the line end
            i = j + 2;
        } else if (IsSpaceOrTab(c)) {
            ++i;
        } else {
            end = ++i;
        }
    }
    return end;
}

bool SmartHomeEnd(TEditManager& em, const TTargetPref& pref, bool isEnd, TKeyMods mods, bool& repaint) {
    repaint = false;
    TEditCtrl& ec = *em.ec;
    if (!pref.smartHome || mods.ctrl || mods.alt) return false;
    TEditPos sel;
    if (ec.GetCurSel(&sel) < 0) return false;
    TPoint M = sel.sPoint(), A = sel.ePoint();
    if (sel.IsRange()) {
        if (ec.code == ecAccess) return false;
        const TPoint caret = ec.GetCaret();
        const TPoint at = ec.GetCoordPos(caret.x + 2, caret.y + 4);
        const bool oneLine = M.y == A.y;
        if (ComparePos(at, A) == 0) {
            if (!mods.shift)
                M = A;
            else if (isEnd)
                std::swap(M, A);
            else if (oneLine)
                A = M;
            else
                std::swap(M, A);
        } else if (mods.shift && isEnd && oneLine) {
            M = A;
        }
    }
    TEditPos lp{M.x, M.y, M.x, M.y};
    ec.GetLine(&lp);
    const int lineStart = ec.line.pos.sPos, len = ec.line.len;
    const wchar_t* text = ec.GetPChar(lineStart);
    const int col = M.x - lineStart;
    int newCol;
    if (!isEnd) {
        int f = 0;
        while (f < len && IsSpaceOrTab(text[f])) ++f;
        if (col <= f || (!mods.shift && f == 0)) return false;
        newCol = f;
    } else {
        const int codeEnd = CodeEndOfLine(text, len);
        if ((!mods.shift && codeEnd == len) || col >= codeEnd) return false;
        newCol = codeEnd;
        if (codeEnd < len && em.host) {
            em.host->hiliBrack[2] = {lineStart + codeEnd, M.y, lineStart + len, M.y};
            repaint = true;
        }
    }
    M.x = lineStart + newCol;
    TEditPos ns = mods.shift ? TEditPos{A.x, A.y, M.x, M.y} : TEditPos{M.x, M.y, M.x, M.y};
    ec.SetCurSel(&ns);
    if (ec.code == ecDimEdit) ec.Refresh(0);
    TEditPos view{M.x, M.y, M.x, M.y};
    ec.ScrollToPos(&view, false);
    return true;
}

bool SmartUndo(TEditManager& em, const TTargetPref& pref, const TEditPos& last, bool suspended, bool onlyCtrlDown) {
    TEditCtrl& ec = *em.ec;
    if (!pref.smartUndo || last.sPos < 0 || !onlyCtrlDown || suspended || ec.code == ecSynMemoQV) return false;
    const TRect cr = ec.ClientRect();
    auto inRect = [&](TPoint p) { return p.x >= cr.left && p.x < cr.right && p.y >= cr.top && p.y < cr.bottom; };
    bool inSight = inRect(ec.GetCoord(last.sLine, last.sPos));
    if (inSight && last.IsRange()) inSight = inRect(ec.GetCoord(last.eLine, last.ePos));
    TEditPos range = last, sel;
    const bool isSel = ec.GetCurSel(&sel) >= 0 && sel.Eqv(&last);
    const bool moved = ec.ScrollToPos(&range, false);
    if (inSight || isSel) return moved;
    ec.SetCurSel(&range);
    return true;
}

void ReplaceTabs(std::wstring& text, const TTargetPref& pref, bool suspended) {
    if (!pref.tabReplace || suspended || text.find(L'\t') == std::wstring::npos) return;
    const std::wstring blanks(size_t(std::max(0, pref.tabSize)), L' ');
    std::wstring out;
    out.reserve(text.size());
    bool leading = true;
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n')
            leading = true, out += c;
        else if (c == L'\t' && leading)
            out += blanks;
        else {
            if (c != L' ') leading = false;
            out += c;
        }
    }
    text.swap(out);
}

std::wstring GetIndentTab(const TTargetPref& pref, bool suspended, TEditCode code) {
    if (pref.tabReplace && !suspended) return std::wstring(size_t(std::max(0, pref.tabSize)), L' ');
    if (code == ecUcEdit || code == ecAccess) return L"    ";
    return L"\t";
}

} // namespace qv
