#include "attach/win/SyntaxWnd.h"

#include <algorithm>

#include "assist/EditUnit.h"
#include "attach/BookmarkLayout.h"
#include "attach/SyntaxMarks.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetHover.h"
#include "attach/win/TargetManager.h"
#include "edit/EditCtrl.h"

namespace qv {

namespace {

TEditCtrl* Ec(TTargetManager& t) { return t.edit ? t.edit->ec : nullptr; }

// The place where typing acts: the lower end of the selection; a Backspace acts on the
// character before it (at a line's start, on the end of the line above).
bool TypingPlace(TEditCtrl& ec, bool backspace, int& line, int& col) {
    int lo = 0, hi = 0;
    if (!ec.SelEnds(lo, hi)) return false;
    line = ec.GetLineNum(lo);
    col = lo - ec.GetLinePos(line);
    if (backspace && lo == hi) {
        if (col > 0) {
            --col;
        } else if (line > 0) {
            --line;
            col = ec.GetLineLen(line);
        }
    }
    return line >= 0 && col >= 0;
}

void TrimAtTyping(TTargetManager& t, bool backspace) {
    TEditCtrl* ec = Ec(t);
    if (!ec || t.ignoreUvPa || ec->code == ecSynMemoQV) return;
    int line = 0, col = 0;
    if (!TypingPlace(*ec, backspace, line, col)) return;
    TExecMsgArr& msgs = t.SynArr();
    const TTrimAtCaret r = TrimAtCaret(msgs, line, col);
    if (r.rescan) ::PostMessageW(t.wnd, WM_APP_RESCANBOOKMARKS, WPARAM(line), 0);
    if (r.changed) t.ResetSynArr(true, !msgs.empty());
}

// The text from the start of line to the end, as GetText has it.
std::wstring TextFromLine(TEditCtrl& ec, int line) {
    std::wstring out;
    const int last = ec.GetLineCount() - 1;
    if (line > last) return out;
    if (ec.GetLinesText(line, last, out)) return out;
    const std::wstring all = ec.GetText();
    size_t at = 0;
    for (int l = 0; l < line && at != std::wstring::npos; ++l) {
        at = all.find(L'\n', at);
        if (at != std::wstring::npos) ++at;
    }
    return at == std::wstring::npos ? std::wstring() : all.substr(at);
}

} // namespace

void DrawWaveUnderline(HDC dc, int x0, int x1, int y, COLORREF color) {
    for (int x = x0; x < x1; ++x)
        for (int r = 0; r < 3; ++r)
            if (WavePixel(x - x0, r)) ::SetPixelV(dc, x, y + r, color);
}

bool SyntaxWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
    switch (msg) {
        case WM_WINDOWPOSCHANGED: {
            const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (wp && (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED))) t.SynBarAdjust();
            break;
        }
        case WM_APP_RESCANBOOKMARKS: {
            TEditCtrl* ec = Ec(t);
            if (!ec) return true;
            t.ScanBookmarks(TextFromLine(*ec, int(wParam)), int(wParam), true);
            t.ResetSynArr(true, !t.SynArr().empty());
            res = 0;
            return true;
        }
        default:
            break;
    }
    if (t.features && !t.SynArr().empty()) {
        switch (msg) {
            case WM_PAINT:
                // The whole window repaints, so the marks painted after it are whole.
                if (!t.Suspended()) t.Invalidate();
                break;
            case EM_LINESCROLL:
                if (t.code == tmUltraEdit) t.Invalidate();
                break;
            case WM_CHAR:
                if (wParam != VK_ESCAPE) TrimAtTyping(t, wParam == VK_BACK);
                break;
            case WM_KEYDOWN:
                if (wParam == VK_DELETE) TrimAtTyping(t, false);
                break;
            case WM_CUT:
            case WM_PASTE:
            case WM_CLEAR:
                TrimAtTyping(t, false);
                break;
            default:
                break;
        }
    }
    return HoverHintWndProc(t, msg, wParam, lParam, res);
}

void PaintSyntaxMarks(TTargetManager& t, UINT msg, WPARAM, LPARAM) {
    TEditCtrl* ec = Ec(t);
    if (msg != WM_PAINT || !ec || !t.features || t.SynArr().empty() || t.Suspended()) return;
    TMarkView v;
    v.client = ec->ClientRect();
    v.lineHeight = ec->GetLineHeight();
    v.topLine = ec->GetTopLine();
    v.coord = [ec](int line, int col) { return ec->GetCoord(line, ec->GetLinePos(line) + col); };
    v.lineLen = [ec](int line) { return ec->GetLineLen(line); };
    const std::vector<TMarkDraw> marks = LayoutSyntaxMarks(t.SynArr(), v);
    if (marks.empty()) return;
    if (ec->UseAdornments()) {
        for (const TMarkDraw& d : marks)
            ec->AddAdornment(kMarkAdornment, int(d.color), d.line, d.startCol, d.endCol, false);
        return;
    }
    HDC dc = ::GetDC(t.wnd);
    if (!dc) return;
    for (const TMarkDraw& d : marks) DrawWaveUnderline(dc, d.left, d.right, d.top, COLORREF(d.color));
    ::ReleaseDC(t.wnd, dc);
}

} // namespace qv
