// The in-memory adapter and its line index.
#include "edit/MemEditCtrl.h"

#include <algorithm>

namespace qv {

void TMemLines::SetText(std::wstring s) {
    FText = std::move(s);
    FChangedFrom = 0;
    Index();
}

void TMemLines::Index() {
    FStarts.assign(1, 0);
    Scan(0, FText.size(), SIZE_MAX);
}

// The starts of the lines whose breaks lie in [from, to) of the text, those before end only.
void TMemLines::Scan(size_t from, size_t to, size_t end) {
    const size_t n = FText.size();
    for (size_t i = from; i < std::min(to, n); ++i) {
        wchar_t c = FText[i];
        if (c == L'\r' && i + 1 < n && FText[i + 1] == L'\n') ++i;
        if ((c == L'\r' || c == L'\n') && i + 1 < end) FStarts.push_back(int(i + 1));
    }
}

// The old characters [offset, offset + removed) became inserted new ones. Starts up to the line
// before the change stay (a CR there may now pair with an inserted LF), starts two characters
// or more past the change only move, and the ones between are read from the text: a key typed
// into a long text costs its line, not the whole text.
void TMemLines::Reindex(int offset, int removed, int inserted) {
    const auto after = std::upper_bound(FStarts.begin(), FStarts.end(), offset);
    const size_t keep = size_t(std::max<std::ptrdiff_t>(1, (after - FStarts.begin()) - 1));
    const int delta = inserted - removed;
    const int tailFrom = offset + removed + 2; // old offsets
    std::vector<int> tail(std::lower_bound(FStarts.begin(), FStarts.end(), tailFrom), FStarts.end());
    const size_t from = size_t(FStarts[keep - 1]);
    FStarts.resize(keep);
    const size_t end = size_t(offset + inserted + 2);
    Scan(from, end, end);
    for (int p : tail) FStarts.push_back(p + delta);
}

int TMemLines::LineStart(int line) const {
    if (line < 0 || line >= Count()) return -1;
    return FStarts[size_t(line)];
}

int TMemLines::LineLen(int line) const {
    if (line < 0 || line >= Count()) return 0;
    int s = FStarts[size_t(line)];
    int e = line + 1 < Count() ? FStarts[size_t(line) + 1] : int(FText.size());
    while (e > s && (FText[size_t(e) - 1] == L'\n' || FText[size_t(e) - 1] == L'\r')) --e;
    return e - s;
}

int TMemLines::LineOf(int offset) const {
    if (offset < 0 || offset >= int(FText.size())) return -1;
    auto it = std::upper_bound(FStarts.begin(), FStarts.end(), offset);
    return int(it - FStarts.begin()) - 1;
}

void TMemLines::Insert(int offset, std::wstring_view s) {
    offset = std::clamp(offset, 0, int(FText.size()));
    Changed(offset);
    FText.insert(size_t(offset), s);
    Reindex(offset, 0, int(s.size()));
}

void TMemLines::Erase(int offset, int count) {
    offset = std::clamp(offset, 0, int(FText.size()));
    count = std::clamp(count, 0, int(FText.size()) - offset);
    Changed(offset);
    FText.erase(size_t(offset), size_t(count));
    Reindex(offset, count, 0);
}

// The base constructor is not run: no window, no window procedure and an empty line buffer,
// so a scan before the first GetLine answers false.
TMemEditCtrl::TMemEditCtrl() : TEditCtrl(NoWindow{}) {
    code = ecMemory;
    ResetLine(); // the offset wrappers load the first line they are asked about
}

TMemEditCtrl::TMemEditCtrl(const std::wstring& text, int caret) : TMemEditCtrl() {
    FText.SetText(text);
    SetCaret(caret < 0 ? int(text.size()) : caret);
}

void TMemEditCtrl::SetText(const std::wstring& value) {
    FText.SetText(value);
    ResetLine();
}

void TMemEditCtrl::SetCaret(int offset) {
    int ln = GetLineNum(offset);
    FSel = TEditPos{offset, ln, offset, ln};
}

int TMemEditCtrl::GetCurSel(TEditPos* pos) {
    *pos = FSel;
    return FSel.sPos;
}

void TMemEditCtrl::DelCurSel(TEditPos* pos) {
    int s = std::min(pos->sPos, pos->ePos), e = std::max(pos->sPos, pos->ePos);
    int sLine = pos->sPos <= pos->ePos ? pos->sLine : pos->eLine;
    FText.Erase(s, e - s);
    StatDelText(pos);
    FSel = TEditPos{s, sLine, s, sLine};
    ResetLine();
}

int TMemEditCtrl::GetLineNum(int line_pos) {
    if (line_pos >= int(FText.Text().size())) return std::max(0, FText.Count() - 1);
    int ln = FText.LineOf(line_pos);
    return ln < 0 ? 0 : ln;
}

bool TMemEditCtrl::GetLine(TEditPos* pos) {
    int ln = GetLineNum(pos->sPos);
    int start = GetLinePos(ln);
    int n = FText.LineLen(ln);
    ReserveLine(n);
    const std::wstring& all = FText.Text();
    std::copy(all.begin() + start, all.begin() + start + n, line.txt.begin() + 2);
    line.pos.sPos = start;
    line.pos.sLine = ln;
    line.len = n;
    return CheckLine();
}

bool TMemEditCtrl::GetLinesText(int first, int last, std::wstring& out) {
    const int s = FText.LineStart(first);
    if (s < 0) return true;
    const int e = last + 1 < FText.Count() ? FText.LineStart(last + 1) : int(FText.Text().size());
    out.append(FText.Text(), size_t(s), size_t(std::max(0, e - s)));
    return true;
}

void TMemEditCtrl::PutText(const wchar_t* pch) {
    std::wstring_view s = pch ? std::wstring_view(pch) : std::wstring_view();
    int at = std::min(FSel.sPos, FSel.ePos);
    if (FSel.IsRange()) {
        TEditPos sel = FSel;
        OrderPos(sel);
        DelCurSel(&sel);
        at = FSel.sPos;
    }
    FText.Insert(at, s);
    StatPutText(pch);
    int after = at + int(s.size());
    int ln = GetLineNum(after);
    FSel = TEditPos{after, ln, after, ln};
    ResetLine();
}

void TMemEditCtrl::PutChar(wchar_t ch, intptr_t) {
    wchar_t s[2] = {ch, 0};
    FText.Insert(FSel.sPos, std::wstring_view(s, 1));
    ++FSel.sPos;
    FSel.ePos = FSel.sPos;
    FSel.eLine = FSel.sLine;
    ResetLine();
}

} // namespace qv
