/*
 * Works purely on strings and numbers handed in, so the outline pane's decisions need no window
 * and keep no state here. The hidden kinds live in one caller-owned string that the toggle and the
 * lookup share. Saving shifts those characters and puts the filter behind a blank; loading undoes
 * both.
 */
#include "aids/SqlRefIdx.h"

#include "db/sql/SqlLineTokens.h"
#include "foundation/TextRules.h"

namespace qv {

bool IdxTakesNextLine(const std::wstring& text) {
    for (const wchar_t* kw : {L"select", L"insert", L"update", L"delete", L"create", L"alter"})
        if (EqualAsciiText(text, kw)) return true;
    return false;
}

void IdxRowText(const std::wstring& text, std::wstring& caption, std::wstring& hint) {
    std::wstring t = text;
    // The fifth character must be a separator, so "elsewhere" stays whole.
    if (t.size() > 4 && EqualAsciiText(t.substr(0, 4), L"else") && IsSeparStd(t[4], false)) t.resize(4);
    hint.clear();
    for (wchar_t c : t.substr(0, 60)) hint += c == L'\t' ? std::wstring(4, L' ') : std::wstring(1, c);
    if (t.size() > 60) hint += L"... (more)";
    caption.clear();
    for (wchar_t c : t) {
        const bool blank = c <= L' ';
        if (blank && !caption.empty() && caption.back() == L' ') continue;
        caption += blank ? L' ' : c;
    }
    if (caption.size() > 60) caption.resize(60);
    // Collapsed blanks count as a cut too: a 60-character caption from a text of 61 gets the dots.
    if (caption.size() > 59 && caption.size() < t.size()) caption += L"...";
}

bool IdxRefreshDue(int lineCount, int lastLineCount, bool force) {
    if (force) return true;
    return lineCount != lastLineCount && lineCount <= kIdxAutoRefreshLines;
}

bool IdxKwHidden(const std::wstring& hideKw, TSqlKwType kind) {
    return hideKw.find(wchar_t(kind)) != std::wstring::npos;
}

void IdxToggleKw(std::wstring& hideKw, TSqlKwType kind) {
    const size_t at = hideKw.find(wchar_t(kind));
    if (at == std::wstring::npos)
        hideKw += wchar_t(kind);
    else
        hideKw.erase(at, 1);
}

std::wstring IdxToolState(const std::wstring& hideKw, const std::wstring& filter) {
    std::wstring s;
    // Ordinal 14 is stored as 65, the letter A, and 65 - 51 gives 14 back.
    for (wchar_t c : hideKw) s += wchar_t(c + 51);
    return s + L' ' + filter;
}

void IdxSetToolState(const std::wstring& value, std::wstring& hideKw, std::wstring& filter) {
    // The first blank alone splits, so the filter may hold blanks itself.
    const size_t blank = value.find(L' ');
    hideKw.clear();
    if (blank == std::wstring::npos) {
        filter = value;
        return;
    }
    for (wchar_t c : value.substr(0, blank))
        if (c > 64) hideKw += wchar_t(c - 51);
    filter = value.substr(blank + 1);
}

} // namespace qv
