#include "aids/spelling/SpellText.h"

#include <algorithm>

#include "db/sql/SqlScan.h"

namespace qv {

bool IsSeparSpell(wchar_t ch, TIsSeparFunc isSepar) { return ch != L'\'' && isSepar(ch, false); }

namespace {

// Offsets to lines and columns; the offsets asked for only grow, so the cursor walks forward.
class TLineCursor {
public:
    explicit TLineCursor(std::wstring_view text) : FText(text), FNext(NextStart(0)) {}
    int Line() const { return FLine; }
    int Col(size_t at) {
        while (FNext != npos && FNext <= at) Advance();
        return int(at - FStart);
    }
    // The offset of (line, col), the column kept inside the line; the text's end past its last line.
    size_t OffsetOf(int line, int col) {
        while (FLine < line && FNext != npos) Advance();
        if (FLine < line) return FText.size();
        return std::min(LineEnd(), FStart + size_t(std::max(0, col)));
    }
    // The end of the current line's text (before its line break).
    size_t LineEnd() const {
        size_t e = FStart;
        while (e < FText.size() && FText[e] != L'\r' && FText[e] != L'\n') ++e;
        return e;
    }

private:
    static constexpr size_t npos = size_t(-1);
    size_t NextStart(size_t from) const {
        size_t e = from;
        while (e < FText.size() && FText[e] != L'\r' && FText[e] != L'\n') ++e;
        if (e >= FText.size()) return npos;
        return e + ((FText[e] == L'\r' && e + 1 < FText.size() && FText[e + 1] == L'\n') ? 2 : 1);
    }
    void Advance() {
        FStart = FNext;
        ++FLine;
        FNext = NextStart(FStart);
    }
    std::wstring_view FText;
    size_t FStart = 0, FNext;
    int FLine = 0;
};

struct TWalk {
    std::wstring_view text;
    const TSpellScope& scope;
    TIsSeparFunc isSepar;
    TLineCursor lines;
    std::vector<TSpellWord> out;
    size_t stopAt; // no word starting at or after this offset is taken

    // The words of [s, e); minLen: the shortest word taken.
    void Words(size_t s, size_t e, size_t minLen) {
        size_t p = s;
        while (p < e) {
            while (p < e && IsSeparSpell(text[p], isSepar)) ++p;
            size_t q = p;
            while (q < e && !IsSeparSpell(text[q], isSepar)) ++q;
            if (p < q) Take(p, q, minLen);
            p = q;
        }
    }
    // One run of word characters: apostrophes at its ends dropped, doubled ones made one.
    void Take(size_t p, size_t q, size_t minLen) {
        if (p >= stopAt) return;
        while (p < q && text[p] == L'\'') ++p;
        while (q > p && text[q - 1] == L'\'') --q;
        if (q - p < minLen || q == p) return;
        TSpellWord w;
        w.sCol = lines.Col(p);
        w.line = lines.Line();
        w.eCol = w.sCol + int(q - p);
        w.text.reserve(q - p);
        for (size_t i = p; i < q; ++i) {
            w.text += text[i];
            if (text[i] == L'\'' && i + 1 < q && text[i + 1] == L'\'') ++i;
        }
        if (w.text.size() < minLen) return;
        if (scope.mode == TSpellScope::smRealTime) {
            if (w.line < scope.checkLine) return;
            if (w.line == scope.caretLine && w.eCol == scope.caretCol) return;
        }
        out.push_back(std::move(w));
    }
};

} // namespace

std::vector<TSpellWord> SpellWords(std::wstring_view text, const TSpellScope& scope, unsigned dialect,
                                   TIsSeparFunc isSepar) {
    TWalk w{text, scope, isSepar, TLineCursor(text), {}, text.size()};
    const wchar_t* const base = text.data();
    const wchar_t* const end = base + text.size();

    if (scope.mode == TSpellScope::smAtCaret) {
        const size_t ls = w.lines.OffsetOf(scope.caretLine, 0);
        const size_t le = w.lines.LineEnd();
        const size_t caret = std::min(le, w.lines.OffsetOf(scope.caretLine, scope.caretCol));
        size_t p = caret > ls ? caret - 1 : caret;
        if (p < le && !IsSeparSpell(text[p], isSepar))
            while (p > ls && !IsSeparSpell(text[p - 1], isSepar)) --p; // back to the start of its word
        while (p < le && IsSeparSpell(text[p], isSepar)) ++p;
        if (p > caret || p >= le) return {};
        size_t q = p;
        while (q < le && !IsSeparSpell(text[q], isSepar)) ++q;
        w.Take(p, q, 1);
        return std::move(w.out);
    }
    if (scope.mode == TSpellScope::smSelection) {
        const size_t s = w.lines.OffsetOf(scope.fromLine, scope.fromCol);
        TLineCursor probe(text);
        const size_t e = std::max(s, probe.OffsetOf(scope.toLine, scope.toCol));
        // A word cut by the selection's end still counts as a whole when it starts inside it.
        size_t we = e;
        while (we < text.size() && we > s && !IsSeparSpell(text[we - 1], isSepar) && !IsSeparSpell(text[we], isSepar))
            ++we;
        w.stopAt = e;
        w.Words(s, we, 2);
        return std::move(w.out);
    }

    size_t scanEnd = text.size();
    if (scope.mode == TSpellScope::smRealTime) {
        TLineCursor probe(text);
        probe.OffsetOf(scope.caretLine, 0);
        scanEnd = probe.LineEnd();
    }
    w.stopAt = scanEnd;
    const wchar_t* p = base;
    wchar_t prev = 0;
    while (p < base + scanEnd) {
        const wchar_t* after = nullptr;
        const TSqlSpan span = SqlSpanAt(p, end, prev, dialect, &after);
        if (span == ssNone || !after || after <= p) {
            if (SqlIsWordStart(*p)) {
                const wchar_t* q = p + 1;
                while (q < end && SqlWordGoesOn(*q, dialect)) ++q;
                prev = q[-1];
                p = q;
            } else {
                prev = *p++;
            }
            continue;
        }
        size_t s = size_t(p - base), e = size_t(after - base);
        switch (span) {
            case ssLineComment:
                s += (*p == L'#') ? 1 : 2;
                break;
            case ssBlockComment:
                s += 2;
                if (e >= s + 2 && text[e - 2] == L'*' && text[e - 1] == L'/') e -= 2;
                break;
            case ssStringLit: {
                // Prefixed literals (E'', N'', q'[ ]') begin at their quote or bracket.
                size_t open = s;
                while (open < e && text[open] != L'\'' && text[open] != L'"') ++open;
                const wchar_t quote = open < e ? text[open] : L'\'';
                const bool alt = open > s && (text[open - 1] == L'q' || text[open - 1] == L'Q') && open + 1 < e &&
                                 !(text[open + 1] == L'\'') && (dialect & sdQQuotes);
                s = open + (alt ? 2 : 1);
                if (alt) {
                    if (e >= s + 2 && text[e - 1] == quote) e -= 2;
                } else if (e > s && text[e - 1] == quote) {
                    --e;
                }
                break;
            }
            default:
                s = e;
                break; // quoted names and dollar-quoted bodies are code
        }
        if (s < e) w.Words(s, std::min(e, scanEnd), 2);
        prev = after[-1];
        p = after;
    }
    return std::move(w.out);
}

} // namespace qv
