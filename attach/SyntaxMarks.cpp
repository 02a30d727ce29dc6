#include "attach/SyntaxMarks.h"

#include <algorithm>

namespace qv {

namespace {
void NotPainted(TExecMessage& m) { m.errHili = {0, kMarkNotPainted, 0, kMarkNotPainted}; }
} // namespace

TColor SyntaxMarkColor(int errType) {
    switch (errType) {
        case 0:
        case 4:
            return RGBColor(255, 0, 0);
        case 3:
            return RGBColor(0, 0, 255);
        case 5:
            return RGBColor(255, 165, 0);
        default:
            return RGBColor(128, 128, 128);
    }
}

std::vector<TMarkDraw> LayoutSyntaxMarks(TExecMsgArr& msgs, const TMarkView& v) {
    std::vector<TMarkDraw> out;
    const TExecMessage* last = nullptr; // the last painted one
    for (size_t i = 0; i < msgs.size(); ++i) {
        TExecMessage& m = msgs[i];
        if ((last && m.errLine == last->errLine && m.errPos == last->errPos) || m.errLine < v.topLine || !v.coord) {
            NotPainted(m);
            continue;
        }
        const TPoint start = v.coord(m.errLine, m.errPos);
        const int top = start.y + v.lineHeight - 3;
        if (top >= v.client.bottom) { // the rest lies below the window: nothing more is painted
            for (size_t k = i; k < msgs.size(); ++k) NotPainted(msgs[k]);
            break;
        }
        if (top < 0) {
            NotPainted(m);
            continue;
        }
        last = &m;
        if (m.errLen < 0) {
            m.errHili = {start.x, start.y, start.x, start.y + v.lineHeight};
            continue;
        }
        int endCol = m.errPos + m.errLen;
        if (v.lineLen) endCol = std::max(m.errPos, std::min(endCol, v.lineLen(m.errLine)));
        const TPoint end = endCol == m.errPos ? start : v.coord(m.errLine, endCol);
        TMarkDraw d;
        d.index = i;
        d.line = m.errLine;
        d.startCol = m.errPos;
        d.endCol = endCol;
        d.left = start.x - 2;
        d.right = std::max(end.x, start.x) + 2;
        d.top = top;
        d.color = SyntaxMarkColor(m.errType);
        m.errHili = {d.left, start.y, d.right, start.y + v.lineHeight};
        out.push_back(d);
    }
    return out;
}

int SyntaxMarkAt(const TExecMsgArr& msgs, TPoint p) {
    for (size_t i = 0; i < msgs.size(); ++i) {
        const auto& r = msgs[i].errHili;
        if (r.top == kMarkNotPainted) continue;
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return int(i);
    }
    return -1;
}

TTrimAtCaret TrimAtCaret(TExecMsgArr& msgs, int caretLine, int caretCol) {
    TTrimAtCaret r;
    const auto stale = [&](const TExecMessage& m) {
        return m.errLine > caretLine || (m.errLine == caretLine && (m.errPos >= caretCol || m.errType == 3));
    };
    for (const TExecMessage& m : msgs)
        if (stale(m)) {
            r.changed = true;
            r.rescan = r.rescan || m.errType == 3;
        }
    if (r.changed) msgs.erase(std::remove_if(msgs.begin(), msgs.end(), stale), msgs.end());
    return r;
}

std::wstring WebSearchSuffix(const std::wstring& keyName) {
    if (keyName.empty()) return {};
    return L"\r\n\r\nPress " + keyName + L" to search web for help with this error...";
}

std::wstring SyntaxMarkHint(const TExecMessage& m, const std::wstring& webKeyName) {
    return m.errType == 0 ? m.errMsg + WebSearchSuffix(webKeyName) : m.errMsg;
}

} // namespace qv
