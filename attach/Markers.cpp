#include "attach/Markers.h"

#include <algorithm>

#include "attach/TargetTypes.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

void TBookmarksList::ResetBookmark(int id, int line) {
    if (id < 0) {
        if (FindLine(line)) return;
        id = FindFreeId();
        if (Find(id)) return;
    } else if (const TItem* b = Find(id); b && b->line == line) {
        return;
    }
    AddBookmark(id, line);
}

void TBookmarksList::AddBookmark(int id, int line) {
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it->id == id) {
            if (it->line == line) line = -1; // toggled off
            items.erase(it);
            break;
        }
    if (line < 0) return;
    auto at = items.begin();
    for (; at != items.end() && at->line < line; ++at) {}
    if (at != items.end() && at->line == line) {
        at->id = id;
        at->flags |= bfNearChange;
        return;
    }
    items.insert(at, {id, line, bfNearChange, {}});
}

int TBookmarksList::FindFreeId() const {
    for (int id = 1; id <= 9; ++id)
        if (!Find(id)) return id;
    return Find(0) ? 1 : 0;
}

const TBookmarksList::TItem* TBookmarksList::Find(int id) const {
    for (const TItem& b : items)
        if (b.id == id) return &b;
    return nullptr;
}

const TBookmarksList::TItem* TBookmarksList::FindLine(int line) const {
    for (const TItem& b : items)
        if (b.line == line) return &b;
    return nullptr;
}

bool TBookmarksList::OnKeyPress(const TEdit& e) {
    constexpr unsigned kBack = 8, kEnter = 13, kDelete = 46;
    const size_t before = items.size();
    int sLine = e.sel.sLine;
    const int eLine = e.sel.eLine, caretLine = e.sel.sLine;
    int delta = sLine - eLine;
    // Lines the selection takes away take their bookmarks along.
    if (delta != 0) {
        for (size_t i = items.size(); i-- > 0 && items[i].line > sLine;)
            if (items[i].line <= eLine) items.erase(items.begin() + static_cast<long>(i));
        if (items.empty()) return before != 0;
    }
    if (e.typed && !e.sel.IsRange()) {
        if (e.key == kBack && e.atLineStart) {
            --delta;
            --sLine;
        } else if (e.key == kEnter) {
            ++delta;
            if (e.atLineStart) --sLine;
        } else if (e.key == kDelete && e.atLineEnd) {
            --delta;
        }
    }
    if (e.paste) delta += e.pastedLines;
    for (TItem& b : items)
        if (b.line >= sLine - 5 && b.line <= eLine + 5) b.flags |= bfNearChange;
    if (delta != 0) {
        for (size_t i = items.size(); i-- > 0;) {
            TItem& b = items[i];
            if (b.line > sLine) {
                b.line += delta;
                if (b.line < 0 || (e.typed && e.key == kDelete && b.line == caretLine))
                    items.erase(items.begin() + static_cast<long>(i));
                continue;
            }
            // The first bookmark on or above the edit: one that moved onto or above it goes.
            if (i + 1 < items.size() && items[i + 1].line <= b.line)
                items.erase(items.begin() + static_cast<long>(i) + 1);
            if (b.line == caretLine && !(e.typed && e.key == kEnter && e.atLineEnd))
                items.erase(items.begin() + static_cast<long>(i));
            break;
        }
    } else {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->line == sLine) {
                items.erase(it);
                break;
            }
    }
    return items.size() != before;
}

bool BookmarkFilterKeyDown(unsigned key) {
    return key == 8 || key == 13 || key == 45 || key == 46 || key == 'V' || key == 'X';
}

TBookmarkMsg BookmarkFilterMsg(unsigned msg, unsigned key, unsigned mods) {
    constexpr unsigned kKeyDown = 0x0100, kChar = 0x0102, kCut = 0x0300, kPaste = 0x0302, kClear = 0x0303;
    TBookmarkMsg r;
    switch (msg) {
        case kKeyDown:
            if (!BookmarkFilterKeyDown(key)) return r;
            r.edit = true;
            if (key == 45) { // Insert: Shift+Insert pastes, any other Insert is no edit
                if (mods == hkShift)
                    r.paste = true;
                else
                    r.edit = false;
            } else if (key == 'V' && mods == hkCtrl) {
                r.paste = true;
            } else if (key == 'X' && mods == hkCtrl) {
                // a cut: an edit of the selection
            } else {
                r.typed = true;
                r.key = key;
            }
            return r;
        case kChar:
            if (key == 8 || key == 13 || key == 27 || key == '.' || key == 'v' || key == 'x') return r;
            r.edit = r.typed = true;
            r.key = key;
            return r;
        case kCut:
        case kClear:
            r.edit = true;
            return r;
        case kPaste:
            r.edit = r.paste = true;
            return r;
        default:
            return r;
    }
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
        if (i > 0 && IsIdentChar(s[i - 1])) continue;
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
