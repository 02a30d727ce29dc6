// The SQL tokens of a line: the left and right token scanners, comment blanking, operators,
// quotes and the first word, over text the caller read.
#include "db/sql/SqlLineTokens.h"

#include <algorithm>

#include "db/sql/SqlScan.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

bool IsQuoteChar(wchar_t c) { return c == L'"' || c == L'[' || c == L']' || c == L'`'; }

// The loop stops at the set's terminator before comparing it, so a character 0 is never found. The
// operator tests count on this when a neighbour they look at is 0.
bool Contains(const wchar_t* set, wchar_t c) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

} // namespace

// The SQL separator classes of the shared text rules; delim keeps the quote characters in a word.
bool IsSeparStd(wchar_t ch, bool delim) { return SqlIsSepStd(ch) && !(delim && IsQuoteChar(ch)); }
bool IsSeparSql(wchar_t ch, bool delim) { return SqlIsSepSql(ch) && !(delim && IsQuoteChar(ch)); }
// "%" is settled before the shared class is asked, so it stays a word character whatever delim
// says.
bool IsSeparPg(wchar_t ch, bool delim) {
    if (ch == L'%') return false;
    return IsSeparStd(ch, delim);
}

// ---- token scanners ----

bool SqlTokenLeft(const TFramedLine& l, int idx, int delim, TIsSeparFunc isSepar, TLineToken& out) {
    if (idx < 0 || idx >= l.size) return false;
    const wchar_t* t = l.frame;
    // lo is the LF ahead of the text and hi the LF behind it. For the text "ab cd" the characters
    // sit at 2 to 6 and hi is 7. The loops below are bounded by these two, not by the separator
    // test alone.
    const int lo = 1, hi = l.len + 2;
    if (idx > hi + 1) return false;
    // Asks with delim false, so the name quotes end a word here; the branches on delim then deal
    // with them one by one.
    auto word = [&](wchar_t c) { return !isSepar(c, false); };
    int P = idx;
    const int start = idx;
    // Moves right to the last character of the word under idx before scanning left, so that a
    // position in the middle of a word yields the whole word and not its left half.
    if (word(t[P]) || (delim && t[P] == L'[')) {
        while (P < hi) {
            ++P;
            if (!word(t[P])) break;
        }
        if (delim && (t[P] == L'"' || t[P] == L']' || t[P] == L'`')) {
            // the closing quote belongs to the token
        } else if (delim == 2 && t[P] == L' ') {
            // Looks ahead over words and blanks for a "]". When one is found the token is read
            // from that bracket, otherwise P goes back to the last character of the word.
            int q = P + 1;
            while (q < hi && (word(t[q]) || t[q] == L' ')) ++q;
            if (t[q] == L']')
                P = q;
            else
                --P;
        } else {
            --P;
        }
    }
    int end = 0;
    bool quoted = false;
    // Skips blanks to the left, puts end on the token's last character and leaves P one before its
    // first. It works on P, end and quoted of the enclosing function, so it can be run again after
    // P is reset.
    auto scan = [&]() {
        quoted = false;
        while (P > lo && t[P] <= L' ') --P;
        end = P;
        // Nothing but blanks up to the start of the line: end equals P, which gives a span of 0.
        if (P <= lo) return;
        // A closing quote at P means that the token is a quoted name, and the walk goes left to
        // its opening partner.
        wchar_t oq = delim ? GetOpenQuote(t[P]) : 0;
        if (oq) {
            --P;
            while (P > lo && t[P] != oq) --P;
            if (t[P] == oq) --P;
            quoted = true;
        } else if (!word(t[P])) {
            wchar_t c = t[P];
            --P;
            wchar_t p1 = t[P], p2 = P > 0 ? t[P - 1] : 0;
            // c is the operator's last character and P already stands before it, so each case
            // takes in the characters to the left that complete a longer operator. For "-|-" c is
            // the right "-", p1 the "|" and p2 the left "-", and P moves two further.
            switch (c) {
                case L'!':
                case L'&':
                case L':':
                case L'|':
                    if (p1 == c) --P;
                    break;
                case L'-':
                    if (p1 == L'|' && p2 == L'-') P -= 2;
                    break;
                case L'/':
                    if (p1 == L'|') P -= (p2 == L'|') ? 2 : 1;
                    break;
                case L'<':
                    if (Contains(L"!&<", p1)) --P;
                    break;
                case L'=':
                    if (Contains(L"!&*+/<>^|", p1)) --P;
                    break;
                case L'>':
                    if (Contains(L"!&<>@", p1)) --P;
                    break;
                case L'@':
                    if (p1 == L'<') --P;
                    break;
                default:
                    break;
            }
            if (P < 0) P = 0;
        } else {
            while (P > lo && word(t[P])) --P;
            // The word turned out to follow an opening quote, so end is carried right to the
            // closing one. In "[a b]" with delim 1 and idx on the "a" (3), the word stops at the
            // "[" (2), end runs to 6 and P becomes 1: start 2, span 5, text "a b".
            if (delim && (t[P] == L'"' || t[P] == L'[' || t[P] == L'`')) {
                wchar_t cq = GetCloseQuote(t[P]);
                do ++end;
                while (end < hi && t[end] != cq);
                --P;
                quoted = true;
            }
        }
    };
    scan();
    // P at or right of start means that the token found begins right of idx. The scan is repeated
    // from idx itself, without the move to the word's end.
    if (P >= start) {
        P = start;
        scan();
    }
    // P is one before the token and end is its last character: "cd" at 5 and 6 leaves P at 4 and
    // end at 6, hence start 5 and span 2.
    out.start = P + 1;
    out.span = end - P;
    out.textAt = quoted ? P + 2 : P + 1;
    // The lower bound of 0 covers a quoted span shorter than its two quotes.
    out.textLen = std::max(0, quoted ? out.span - 2 : out.span);
    return true;
}

bool SqlTokenRight(const TFramedLine& l, int idx, int delim, TIsSeparFunc isSepar, bool onlyOneDir, TLineToken& out) {
    if (idx < 0 || idx >= l.size) return false;
    const wchar_t* t = l.frame;
    const int lo = 1, hi = l.len + 2;
    if (idx > hi + 1) return false;
    auto word = [&](wchar_t c) { return !isSepar(c, false); };
    int P = idx;
    const int start = idx;
    // On a closing bracket the name is read from its "[", so idx goes back there; without a "[" to
    // the left it stays where it was.
    if (delim && t[P] == L']') {
        int q = P;
        while (q > lo && t[q] != L'[') --q;
        P = t[q] == L'[' ? q : start;
    } else if (word(t[P])) {
        while (P > lo && word(t[P])) --P;
        // The walk left ended on the separator before the word. An opening quote is kept as the
        // place to start, so that the scan reads the whole quoted name; from any other separator P
        // steps forward onto the word.
        if (!(delim && (t[P] == L'"' || t[P] == L'[' || t[P] == L'`'))) ++P;
    }
    int first = 0;
    bool quoted = false;
    // The mirror of the scan in SqlTokenLeft: first is set to the token's first character and P
    // ends one past its last.
    auto scan = [&]() {
        quoted = false;
        while (P < hi && (t[P] == L'\t' || t[P] == L'\r' || t[P] == L' ')) ++P;
        first = P;
        // At the closing LF the token is empty, with first equal to P.
        if (P >= hi) return;
        wchar_t c = t[P];
        if (c >= L'0' && c <= L'9') {
            // Each of the point, the "e" and the sign after the "e" is taken once, so "1.5e-3" is
            // one token of six characters. Word characters directly behind the number are added to
            // it.
            bool pt = false, ex = false, sg = false;
            while (P < hi) {
                wchar_t d = t[P];
                if (d >= L'0' && d <= L'9')
                    ++P;
                else if (d == L'.' && !pt)
                    pt = true, ++P;
                else if (d == L'e' && !ex)
                    ex = true, ++P;
                else if ((d == L'+' || d == L'-') && ex && !sg)
                    sg = true, ++P;
                else
                    break;
            }
            while (P < hi && word(t[P])) ++P;
        } else if (delim && (c == L'"' || c == L'[' || c == L'`')) {
            wchar_t cq = GetCloseQuote(c);
            ++P;
            while (P < hi && t[P] != cq) ++P;
            // P stops at hi when the closing quote is missing; it steps over a quote that was
            // found, so the span includes it.
            if (P < hi) ++P;
            quoted = true;
        } else if (!word(c)) {
            ++P;
            // P is at most hi here, so t[P + 1] is at most the NUL at len + 3. This read is one
            // reason the frame needs len + 4 characters.
            wchar_t n1 = t[P], n2 = t[P + 1];
            switch (c) {
                case L':':
                    if (n1 == L':') ++P;
                    break;
                case L'!':
                    if (Contains(L"!<=>", n1)) ++P;
                    break;
                case L'&':
                    if (Contains(L"&<=>", n1)) ++P;
                    break;
                case L'*':
                case L'+':
                case L'/':
                case L'^':
                    if (n1 == L'=') ++P;
                    break;
                case L'-':
                    if (n1 == L'|' && n2 == L'-') P += 2;
                    break;
                case L'@':
                    if (n1 == L'>') ++P;
                    break;
                case L'<':
                    if (Contains(L"<=>@", n1)) ++P;
                    break;
                case L'>':
                    if (Contains(L"=>", n1)) ++P;
                    break;
                case L'|':
                    if (n1 == L'=')
                        ++P;
                    else if (n1 == L'|')
                        P += (n2 == L'/') ? 2 : 1;
                    break;
                default:
                    break;
            }
        } else {
            for (;;) {
                while (P < hi && word(t[P])) ++P;
                wchar_t s = t[P];
                // The word ended at a closing quote, so idx was inside a quoted name. first goes
                // back to the opening quote: in "[a b]" with idx on the "b" (5), first moves to 2
                // and P to 7. With onlyOneDir the word alone is returned.
                if (delim && (s == L'"' || s == L']' || s == L'`') && !onlyOneDir) {
                    wchar_t oq = GetOpenQuote(s);
                    while (first > lo && t[first] != oq) --first;
                    ++P;
                    quoted = true;
                    break;
                }
                // A colon joins the word when a separator other than a second colon follows it.
                // "loop: " gives "loop:", while "a::b" and "a:b" both end before the colon.
                if (s == L':' && P < hi && t[P + 1] != L':' && isSepar(t[P + 1], false)) {
                    ++P;
                    continue;
                }
                break;
            }
        }
    };
    scan();
    // The token found ends at or before idx, so the step to the left led to one that does not
    // cover idx. Scan again from idx itself.
    if (P <= start) {
        P = start;
        scan();
    }
    out.start = first;
    out.span = P - first;
    out.textAt = quoted ? first + 1 : first;
    out.textLen = std::max(0, quoted ? out.span - 2 : out.span);
    return true;
}

void SqlHideLineComments(wchar_t* t, int n, bool leftScan, bool bang) {
    auto blank = [&](int i) {
        if (t[i] != L' ' && t[i] != L'\t') t[i] = L' ';
    };
    // A quoted name ("a--b", [a--b], `a--b`) is never a comment: the scanner core says where it
    // ends, and the scan goes on behind it.
    const wchar_t* const end = t + n + 2;
    // Leaves i on the name's last character, because the loop's own ++i then moves behind it. An
    // unclosed name runs to the end of the text, which also ends the loop.
    auto skipName = [&](int& i) {
        const wchar_t c = t[i];
        if (c != L'"' && c != L'[' && c != L'`') return false;
        i = int(SqlSkipQuotedName(t + i, end) - t) - 1;
        return true;
    };
    if (leftScan) {
        bool blk = false, lc = false, str = false;
        // Starting at 2 and stopping before n + 2 keeps both t[i - 1] and t[i + 1] inside the
        // frame, on its LF characters at the edges.
        for (int i = 2; i < n + 2; ++i) {
            wchar_t c = t[i];
            if (lc) {
                blank(i);
                continue;
            }
            // Inside a block or a string a name quote is plain text; skipping from it could run
            // past the place where the block or string ends.
            if (!blk && !str && skipName(i)) continue;
            // A doubled quote toggles str twice, so the string simply goes on behind it.
            if (c == L'\'' && !blk)
                str = !str;
            else if (c == L'*' && !blk && !str && t[i - 1] == L'/')
                blk = true;
            else if (c == L'*' && blk && t[i + 1] == L'/')
                blk = false;
            else if (c == L'-' && t[i - 1] == L'-' && !blk && !str)
                lc = true;
        }
    } else {
        bool inC = false;
        for (int i = 2; i < n + 2; ++i) {
            wchar_t c = t[i];
            if (!inC) {
                if (skipName(i)) continue;
                // inC is set on the second character of the marker and blanking begins with the
                // next one, so the marker itself stays: "x --y" becomes "x -- ".
                if ((c == L'-' && t[i - 1] == L'-') || (bang && c == L'!' && t[i - 1] == L'!')) inC = true;
                continue;
            }
            if (c == L'\'' || (c == L'*' && t[i + 1] == L'/')) break;
            blank(i);
        }
    }
}

// ---- standalone helpers ----

bool IsOperatorChar(wchar_t ch, wchar_t next) {
    // These two depend on what follows: ":" counts in ":=" but not in "a:b". The characters in the
    // list below count whatever comes next.
    if (ch == L'!' || ch == L':') return next == L'=';
    return Contains(L"&*+-/<=>\\|", ch);
}

bool IsTwoCharOperator(wchar_t ch, wchar_t next) {
    static const wchar_t* pairs[] = {L"!=",  L"%=", L"&=", L"*=", L"+=", L"-=", L"/=", L":=", L">=",
                                     L"\\=", L"^=", L".*", L"<=", L"<>", L"=*", L"==", L"|=", L"||"};
    for (const wchar_t* p : pairs)
        if (p[0] == ch && p[1] == next) return true;
    return false;
}

std::wstring FirstSqlWord(const std::wstring& s) {
    int state = 0;
    size_t wordStart = std::wstring::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        wchar_t c = s[i], n = i + 1 < s.size() ? s[i + 1] : 0;
        if (wordStart != std::wstring::npos) {
            if (IsSeparStd(c, false)) return s.substr(wordStart, i - wordStart);
            continue;
        }
        if (state == 1) {
            if (c == L'\n') state = 0;
        } else if (state == 2) {
            if (c == L'*' && n == L'/') state = 0, ++i;
        } else if (c == L'-' && n == L'-') {
            state = 1, ++i;
        } else if (c == L'/' && n == L'*') {
            state = 2, ++i;
        } else if (!IsSeparStd(c, false)) {
            wordStart = i;
        }
    }
    return wordStart == std::wstring::npos ? std::wstring() : s.substr(wordStart);
}

// Expects a closing character: "]" gives "[", but "[" itself gives 0, which SqlTokenLeft reads as
// no quoted name ending here.
wchar_t GetOpenQuote(wchar_t ch) {
    if (ch == L'"' || ch == L'`') return ch;
    return ch == L']' ? L'[' : 0;
}
wchar_t GetCloseQuote(wchar_t ch) {
    if (ch == L'"' || ch == L'`') return ch;
    return ch == L'[' ? L']' : 0;
}

} // namespace qv
