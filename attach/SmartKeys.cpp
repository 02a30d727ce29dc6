#include "attach/SmartKeys.h"

#include <algorithm>

#include "db/sql/SqlScan.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

int CodeEndOfLine(const wchar_t* s, int len, unsigned dialect) {
    // The line is read with a line break after it, so a block comment closed right at the line
    // end ends before the break and one left open runs past it.
    std::wstring line(s, size_t(std::max(0, len)));
    line += L'\n';
    const wchar_t* const b = line.c_str();
    const wchar_t* const lineEnd = b + line.size() - 1;
    int end = 0;
    for (const wchar_t* p = b; p < lineEnd;) {
        const wchar_t* after = nullptr;
        switch (SqlSpanAt(p, lineEnd + 1, p > b ? p[-1] : 0, dialect, &after)) {
            case ssLineComment:
                return end;
            case ssBlockComment:
                if (after > lineEnd) return end; // the comment runs to the line end
                p = after;
                continue;
            case ssStringLit:
            case ssQuotedName:
            case ssDollarQuote:
                // code up to the closing quote; an open one runs to the line end
                p = std::min(after, lineEnd);
                end = int(p - b);
                continue;
            case ssNone:
                break;
        }
        if (!IsSpaceOrTab(*p)) end = int(p - b) + 1;
        ++p;
    }
    return end;
}

bool SmartHomeEnd(TEditManager& em, const TTargetPref& pref, int dbType, bool isEnd, TKeyMods mods, bool& repaint) {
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
    // The line as written: the line cache of an editor that hides comments has them blanked by
    // a reading that knows no quoted names ("[x--y]" would lose its end).
    const bool hideOff = ec.hideCommOff;
    ec.hideCommOff = true;
    ec.ResetLine();
    TEditPos lp{M.x, M.y, M.x, M.y};
    ec.GetLine(&lp);
    const int lineStart = ec.line.pos.sPos, len = ec.line.len;
    const std::wstring lineText(ec.GetPChar(lineStart), size_t(std::max(0, len)));
    ec.hideCommOff = hideOff;
    ec.ResetLine();
    const wchar_t* text = lineText.c_str();
    const int col = M.x - lineStart;
    int newCol;
    if (!isEnd) {
        int f = 0;
        while (f < len && IsSpaceOrTab(text[f])) ++f;
        if (col <= f || (!mods.shift && f == 0)) return false;
        newCol = f;
    } else {
        const unsigned dialect = dbType >= 0 && dbType < kDbTypeCount ? SqlDialectFlags(TDbType(dbType)) : 0;
        const int codeEnd = CodeEndOfLine(text, len, dialect);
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
