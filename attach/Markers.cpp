#include "attach/Markers.h"

#include <algorithm>

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

void TBookmarksList::ResetBookmark(int id, int line) {
    if (id < 0) {
        for (const TItem& b : items)
            if (b.line == line) return;
        for (int want : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
            if (!Find(want)) {
                items.push_back({want, line, 0});
                return;
            }
        return;
    }
    for (TItem& b : items)
        if (b.id == id) {
            b.line = line;
            return;
        }
    items.push_back({id, line, 0});
}

const TBookmarksList::TItem* TBookmarksList::Find(int id) const {
    for (const TItem& b : items)
        if (b.id == id) return &b;
    return nullptr;
}

TBookmarksList& TTargetMarks::Bookmarks() {
    if (!bmarks) bmarks = new TBookmarksList();
    return *bmarks;
}

namespace {

bool StartsWithText(const std::wstring& s, size_t at, const wchar_t* word) {
    for (size_t i = 0; word[i]; ++i)
        if (at + i >= s.size() || AsciiUpper(s[at + i]) != AsciiUpper(word[i])) return false;
    return true;
}

const wchar_t* const kTaskWords[] = {L"TO DO:", L"TODO:", L"HACK:", L"BUG:"};

bool IsSeparatorChar(wchar_t c) { return !IsIdentChar(c); }

} // namespace

void ScanBookmarks(TTargetMarks& m, const std::wstring& s, int firstLine, bool todoOnly) {
    enum { code, lineComm, blockComm } state = code;
    int line = firstLine;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = s[i];
        if (c == L'\n') {
            ++line;
            if (state == lineComm) state = code;
            continue;
        }
        if (state == code && c == L'-' && i + 1 < n && s[i + 1] == L'-') {
            state = lineComm, ++i;
            continue;
        }
        if (state != blockComm && c == L'/' && i + 1 < n && s[i + 1] == L'*') {
            state = blockComm, ++i;
            continue;
        }
        if (state == blockComm && c == L'*' && i + 1 < n && s[i + 1] == L'/') {
            state = code, ++i;
            continue;
        }
        if (state == code) continue;
        if (!todoOnly && StartsWithText(s, i, L"[BOOKMARK")) {
            size_t j = i + 9;
            if (j < n && s[j] == L':') ++j;
            int num = -1;
            while (j < n && s[j] >= L'0' && s[j] <= L'9' && (num < 0 ? 0 : num) < 256) {
                num = (num < 0 ? 0 : num) * 10 + (s[j] - L'0');
                ++j;
            }
            if (j < n && s[j] == L']') {
                m.Bookmarks().ResetBookmark(num, line);
                i = j;
            }
            continue;
        }
        if (i > 0 && !IsSeparatorChar(s[i - 1])) continue;
        for (const wchar_t* w : kTaskWords) {
            if (!StartsWithText(s, i, w)) continue;
            const size_t wl = wcslen(w);
            size_t j = i + wl, e = j;
            std::wstring rest;
            if (state == lineComm) {
                while (e < n && s[e] != L'\n' && s[e] != L'\r') ++e;
                rest = TrimStr(s.substr(j, e - j));
            } else {
                int ends = 0;
                bool more = false;
                while (e < n && !(s[e] == L'*' && e + 1 < n && s[e + 1] == L'/')) {
                    if (s[e] == L'\n' && ++ends == 3) {
                        more = true;
                        break;
                    }
                    ++e;
                }
                rest = TrimStr(s.substr(j, e - j));
                if (more) rest += L"\n\r...";
            }
            const bool named = w[0] == L'H' || w[0] == L'B';
            TExecMessage msg;
            msg.errMsg = (named ? std::wstring(w) : std::wstring()) + L" " + rest;
            msg.errLine = line;
            msg.errPos = 0;
            msg.errType = errTypeTask;
            msg.errLen = -1;
            m.synArr.push_back(msg);
            i = j - 1;
            break;
        }
    }
}

void ShiftMarkers(TTargetMarks& m, const TTextShift& ch, TEditCtrl& ec) {
    const bool hasBm = m.bmarks && m.bmarks->Count() > 0;
    if (m.synArr.empty() && !hasBm) return;
    const int c = ch.pos, a = ch.chars, b = ch.lines;
    if (c == -1) {
        m.synArr.clear();
        if (m.barChanged) m.barChanged(m, true, false);
        if (m.repaint) m.repaint(m);
        return;
    }
    bool changed = false;
    for (size_t i = m.synArr.size(); i-- > 0;) {
        TExecMessage& e = m.synArr[i];
        bool drop = false;
        if (e.errAbsPos < c) {
            drop = e.errLen > 0 && e.errAbsPos + e.errLen > c;
        } else if (a >= 0 || (e.errAbsPos >= c - a && e.errAbsPos != c)) {
            if (a != 0) {
                e.errAbsPos += a;
                e.errLine = ec.GetLineNum(e.errAbsPos);
                e.errPos = e.errAbsPos - ec.GetLinePos(e.errLine);
                changed = true;
            }
        } else {
            drop = true;
        }
        if (drop) {
            m.synArr.erase(m.synArr.begin() + long(i));
            changed = true;
        }
    }
    if (changed && m.barChanged) m.barChanged(m, true, !m.synArr.empty());
    if (!hasBm) return;
    auto& bm = m.bmarks->items;
    int L = ec.GetLineNum(c);
    if (b < 0 && ec.GetLinePos(L) != c) ++L;
    bool bmChanged = false;
    for (size_t i = bm.size(); i-- > 0;) {
        if (bm[i].line < L) continue;
        if (bm[i].line < L - b) { // on one of the deleted lines
            bm.erase(bm.begin() + long(i));
            bmChanged = true;
        } else if (b != 0 && bm[i].line > L) {
            bm[i].line += b;
            bmChanged = true;
        }
    }
    const int reach = 5 + (b < 0 ? -b : 0);
    for (auto& x : bm)
        if (x.line >= L - 5 && x.line <= L + reach) x.flags |= TBookmarksList::bfNearChange;
    if (bmChanged && m.repaint) m.repaint(m);
}

namespace {
bool HiliSet(const TEditPos& p) { return p.sLine >= 0 && p.IsRange(); }
void HiliClear(TEditPos& p) { p = {-1, -1, -1, -1}; }
} // namespace

bool HasHilighting(const TEditAidsHost& h) {
    if (!h.hiliStr.empty()) return true;
    for (int i = 0; i < 5; ++i)
        if (HiliSet(h.hiliBrack[i])) return true;
    return false;
}

bool ResetBrackHili(TEditAidsHost& h, const TEditPos& sel) {
    if (!HasHilighting(h)) return false;
    h.hiliStr.clear();
    HiliClear(h.hiliBrack[0]);
    HiliClear(h.hiliBrack[1]);
    HiliClear(h.hiliBrack[3]);
    HiliClear(h.hiliBrack[4]);
    TEditPos end = sel;
    OrderPos(end);
    if (HiliSet(h.hiliBrack[2]) && ComparePos(h.hiliBrack[2].sPoint(), end.ePoint()) >= 0) HiliClear(h.hiliBrack[2]);
    return true;
}

} // namespace qv
