// Typing aids of every attached editor: indentation on Enter, outdenting of block ends,
// Tab replacement, comment commands, bracket and block partners and name highlighting.
#include "assist/EditAids.h"

#include <algorithm>
#include <vector>

#include "assist/EditUnit.h"
#include "assist/EditUtils.h"
#include "edit/EditHighlight.h"
#include "foundation/TextRules.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

// PutIndent adds one indent level after a line that ends in one of these. It first checks the last
// character against the set "(ENOP", so a new entry with another final letter would never match
// until that set is extended too.
const wchar_t* const IndentWords[] = {L"(", L"begin", L"then", L"else", L"loop", L"declare", L"exception", L"do"};

// The opener kind does two jobs in UnIndent: it says which token to search for to the left, and it
// picks the search branch (bracket, statement word, BEGIN after ELSE, or counted block).
struct TUnindentWord {
    const wchar_t* word;
    TKwType opener;
};
// The longer phrases must stand before plain "end". On Enter the first entry that fits the text
// right of the caret wins, and "end" followed by a blank would also fit "end if" and look for a
// BEGIN instead of an IF.
const TUnindentWord UnindentWords[] = {
    {L")", kwBrL},           {L"end loop", kwLoop},     {L"end if", kwIf},       {L"end for", kwFor},
    {L"end while", kwWhile}, {L"end repeat", kwRepeat}, {L"end case", kwBegin},  {L"end", kwBegin},
    {L"begin", kwElse},      {L"elsif", kwElsif},       {L"elseif", kwElsif},    {L"from", kwSelect},
    {L"where", kwSelect},    {L"group by", kwSelect},   {L"order by", kwSelect}, {L"having", kwSelect},
};

// Replaces the caller's colour in HiLiBrackets when the closing form of an IF or CASE does not fit
// the database type.
const int kWarningColor = 0x00D0D0FF;

// Keywords and the highlighted word compare by ASCII case, as the token test Eqv does.
bool EndsWithNoCase(std::wstring_view s, std::wstring_view tail) {
    // The length test must come first: for a shorter s the unsigned subtraction would wrap and
    // substr would throw.
    return s.size() >= tail.size() && EqualAsciiText(s.substr(s.size() - tail.size()), tail);
}

// Returns the blanks themselves, tabs kept, so the size of the result is also the character index
// of the first non-blank. A line of blanks comes back whole.
std::wstring LeadingBlanks(const std::wstring& s) {
    size_t n = 0;
    while (n < s.size() && (s[n] == L' ' || s[n] == L'\t')) ++n;
    return s.substr(0, n);
}

} // namespace

bool TEditAids::HasSelection() { return ec->IsSelRange(); }

// Counts the blanks between the line start and the place, at most up to the place itself: in "
// x", column 2 gives 2 and column 5 gives 4. A null pos means the caret, and 0 comes back when its
// line cannot be read. With force the result is simply the column.
int TEditAids::GetIndent(const TEditPos* pos, bool force) {
    TEditPos p;
    if (pos) {
        p = *pos;
        ec->GetLine(&p);
    } else if (!ec->GetCurLine(&p)) {
        return 0;
    }
    int col = std::clamp(p.sPos - ec->line.pos.sPos, 0, ec->line.len);
    // The characters of a cached line begin at index 2 of its buffer, so every direct access in
    // this file adds 2.
    wchar_t* t = ec->line.txt.data() + 2;
    int n = 0;
    if (force) {
        for (int i = 0; i < col; ++i) t[i] = L' ';
        n = col;
    } else {
        while (n < col && (t[n] == L' ' || t[n] == L'\t')) ++n;
    }
    if (force) {
        t[col] = 0;
        ec->ResetLine();
    }
    return n;
}

// The visible text of a line, comments included.
static std::wstring VisibleLine(TEditCtrl* ec, int lineNum) {
    // The line cache is reset after each switch of hideCommOff, once before reading and once after
    // restoring. Otherwise a line read under one setting could be served under the other, and
    // callers would see blanked comments here or visible ones later.
    bool old = ec->hideCommOff;
    ec->hideCommOff = true;
    ec->ResetLine();
    TEditPos lp{ec->GetLinePos(lineNum), lineNum, 0, lineNum};
    ec->GetLine(&lp);
    std::wstring s(ec->line.txt.data() + 2, size_t(ec->line.len));
    ec->hideCommOff = old;
    ec->ResetLine();
    while (!s.empty() && (s.back() == L'\r' || s.back() == L'\n')) s.pop_back();
    return s;
}

// The text of a range as the editor holds it (offset scale), line ends unchanged.
static std::wstring RangeText(TEditCtrl* ec, const TEditPos& r) {
    std::wstring all = ec->GetText();
    // The end is clamped to no less than the start, so a reversed range or one beyond the text
    // gives an empty or shortened string instead of an exception.
    int from = std::clamp(r.sPos, 0, int(all.size())), to = std::clamp(r.ePos, from, int(all.size()));
    return all.substr(size_t(from), size_t(to - from));
}

// Returns true only when it has written the line break itself; each false return comes before the
// first edit, so the text is then unchanged. Bit 1 of autoComm continues block comments, bit 2
// continues "--" comments. Everything to be inserted is worked out from the caret line before
// anything is deleted or put in.
bool TEditAids::PutIndent(bool autoIndent, int autoComm) {
    if (ec->code == ecLinear) return false;
    TEditPos caret;
    if (ec->GetCurSel(&caret) < 0) return false;
    if (!autoIndent && !(autoComm && m_.InComment(&caret))) return false;
    std::wstring text = VisibleLine(ec, caret.sLine);
    const int lineStart = ec->GetLinePos(caret.sLine);
    const int col = std::clamp(caret.sPos - lineStart, 0, int(text.size()));
    std::wstring prefix = LeadingBlanks(text);
    const size_t first = prefix.size();
    std::wstring closing;
    bool commentDone = false;

    // A line that starts with "*" left of the caret may be the middle of a block comment, or a
    // multiplication or a select list, so IsComment is asked about the star's own place before it
    // is repeated.
    if ((autoComm & 1) && first < text.size() && text[first] == L'*' && int(first) < col) {
        size_t i = first;
        while (i < text.size() && text[i] == L'*') ++i;
        commentDone = true;
        if (!(i < text.size() && text[i] == L'/')) {
            TEditPos at{lineStart + int(first), caret.sLine, lineStart + int(first), caret.sLine};
            bool g;
            TMyStringList vars;
            if (m_.IsComment(&at, g, vars, 0) == 1) {
                size_t close = text.find(L"*/", i);
                // The star is repeated only if the comment does not end on this line before the
                // caret. The stars and the blanks behind them are copied: for "  * text", first is
                // 2, i is 3 and j is 4, so the prefix becomes "  * ".
                if (close == std::wstring::npos || int(close) > col) {
                    size_t j = i;
                    while (j < text.size() && text[j] == L' ') ++j;
                    prefix += text.substr(first, j - first);
                }
            }
        }
    } else if ((autoComm & 1) && first + 1 < text.size() && text[first] == L'/' && text[first + 1] == L'*') {
        size_t i = first + 1;
        while (i < text.size() && text[i] == L'*') ++i;
        int stars = int(i - first - 1);
        if (!(i < text.size() && text[i] == L'/') && int(i) <= col) {
            commentDone = true;
            std::wstring all = ec->GetText();
            size_t from = size_t(lineStart) + i;
            size_t open = all.find(L"/*", from), close = all.find(L"*/", from);
            bool closed = close != std::wstring::npos && (open == std::wstring::npos || close < open);
            if (!closed || int(close) > caret.sPos) prefix += L"* ";
            if (!closed) closing = L"\r\n" + LeadingBlanks(text) + std::wstring(size_t(stars), L'*') + L"/";
        }
    }
    // Only a caret with text behind it on the line continues a "--" comment; at the line end Enter
    // leaves the comment.
    if (!commentDone && (autoComm & 2) && col < int(text.size())) {
        // In the cache the comment text is blanked: the last non-blanks before the caret are "--".
        size_t dash = text.rfind(L"--", size_t(col));
        if (dash != std::wstring::npos && int(dash) + 2 <= col) {
            TEditPos at{caret.sPos, caret.sLine, caret.sPos, caret.sLine};
            bool g;
            TMyStringList vars;
            m_.commState = -1;
            if (m_.IsComment(&at, g, vars, 0) == 1) {
                std::wstring p;
                // Tabs stay tabs and every other character becomes a blank, so the new dashes
                // stand under the old ones. With "a = 1 -- one two" split inside the text, dash is
                // 6 and the prefix is six blanks followed by "-- ".
                for (size_t k = 0; k < dash; ++k) p += (text[k] == L'\t') ? L'\t' : L' ';
                size_t e = dash + 2;
                while (e < text.size() && text[e] == L' ') ++e;
                prefix = p + text.substr(dash, e - dash);
                commentDone = true;
            }
        }
    }
    if (!commentDone && autoIndent) {
        std::wstring before = text.substr(0, size_t(col));
        size_t last = before.find_last_not_of(L" \t");
        // A cheap test on the last non-blank before the caret: only the final characters of
        // IndentWords go on to the word comparison. For "  if x then" the N passes, "then"
        // matches, and the prefix becomes the two blanks plus one indent step.
        if (last != std::wstring::npos && std::wstring(L"(ENOP").find(AsciiUpper(before[last])) != std::wstring::npos) {
            std::wstring trimmed = before.substr(0, last + 1);
            for (const wchar_t* w : IndentWords)
                if (EndsWithNoCase(trimmed, w)) {
                    prefix += host ? host->indentTab : std::wstring(L"    ");
                    break;
                }
        }
    }
    // Without the style's indentation only a continued comment writes anything.
    if (!commentDone && !autoIndent) return false;
    // At column zero with nothing to add, the key is left to the caller.
    if (prefix.empty() && closing.empty()) return false;
    TEditPos sel;
    bool isSel;
    ec->GetSelRange(sel, isSel, 0);
    if (isSel) {
        // The selection goes first and the caret is read again, because the offsets taken before
        // the deletion may no longer hold. statOff is set only for this deletion and then put
        // back.
        bool old = ec->statOff;
        ec->statOff = true;
        ec->DelCurSel(&sel);
        ec->statOff = old;
        ec->GetCurSel(&caret);
    }
    // The closing line is put at the end of the caret line before the new line is made. As it lies
    // at or behind the caret, caret.sPos stays valid and the caret can return there for the second
    // insertion.
    if (!closing.empty()) {
        int end = ec->GetLineEPos(caret.sLine);
        ec->SetCurSel(end, caret.sLine);
        ec->PutText(closing.c_str());
        ec->SetCurSel(caret.sPos, caret.sLine);
    }
    std::wstring ins = L"\r\n" + ExpandTabs(prefix);
    ec->PutText(ins.c_str());
    ec->ResetLine();
    return true;
}

// Moves t left to the opener that matches and returns its kind, or kwNone when the keywords run
// out. The kind can differ from the one asked for, since a search for kwBegin also accepts CASE: a
// plain END closes either. Callers rely on t being left on the opener.
TKwType TEditAids::FindOpener(TEditToken& t, TKwType opener) {
    // Block mode: inner blocks of the same kind are counted, brackets passed by depth.
    m_.kwArrId = 1;
    // Closers of the same kind passed on the way raise the depth and openers lower it. From the
    // last END of "begin begin end end", the inner END makes it 1, the inner BEGIN brings it back
    // to 0, and the outer BEGIN is the result.
    int depth = 0;
    TKwType res = kwNone;
    for (;;) {
        TKwType k = m_.GetKwL(t, kwNone, true);
        if (k == kwNone) break;
        TKwType open = (k >= kwEnd && k <= kwEndRepeat) ? BlockOpener[k - kwEnd] : kwNone;
        if (open == opener) {
            ++depth;
            continue;
        }
        if (k == opener || (opener == kwBegin && k == kwCase)) {
            if (depth == 0) {
                res = k;
                break;
            }
            --depth;
        }
    }
    // Both ways out of the loop pass here, so kwArrId is back at 0 for later calls, whatever it
    // was on entry.
    m_.kwArrId = 0;
    return res;
}

// Returns true only for Enter, after inserting the line break and indentation itself. For the
// other keys it may have changed the line's leading blanks and still returns false, so false does
// not mean that the text is unchanged.
bool TEditAids::UnIndent(wchar_t key) {
    if (!(key == L'\t' || key == L'\r' || key == L',' || key == L';')) return false;
    if (ec->code == ecLinear) return false;
    TEditPos caret;
    if (ec->GetCurSel(&caret) < 0) return false;
    OrderPos(caret);
    caret.ePos = caret.sPos;
    caret.eLine = caret.sLine;
    std::wstring text = VisibleLine(ec, caret.sLine);
    const int lineStart = ec->GetLinePos(caret.sLine);
    const int col = std::clamp(caret.sPos - lineStart, 0, int(text.size()));
    const std::wstring indent = LeadingBlanks(text);
    const TUnindentWord* found = nullptr;
    int wordStart = -1;
    // Enter looks first at the word right of the caret, since that word moves to the new line and
    // decides its indentation.
    if (key == L'\r') {
        for (const TUnindentWord& w : UnindentWords) {
            size_t n = wcslen(w.word);
            if (size_t(col) + n > text.size() ||
                !EqualAsciiText(std::wstring_view(text).substr(size_t(col), n), w.word))
                continue;
            // A word must end at a separator or at the line end, so "end" does not match the start
            // of "ending". The one-character ")" needs no such boundary.
            if (n > 1 && size_t(col) + n < text.size() && !IsSeparSql(text[size_t(col) + n], false)) continue;
            found = &w;
            wordStart = col;
            break;
        }
    }
    // Otherwise the text between the indentation and the caret must be exactly one listed word. In
    // "    end if" with the caret at column 10, indent has 4 characters, between is "end if" and
    // wordStart is 4.
    if (!found && int(indent.size()) <= col) {
        std::wstring between = text.substr(indent.size(), size_t(col) - indent.size());
        for (const TUnindentWord& w : UnindentWords)
            if (EqualAsciiText(between, w.word)) {
                found = &w;
                wordStart = int(indent.size());
                break;
            }
    }
    if (!found) return false;
    bool selectWord = found->opener == kwSelect;
    // Tab outdents only the clause words and ELSIF; after the others it keeps its usual effect.
    if (key == L'\t' && !(selectWord || found->opener == kwElsif)) return false;
    TEditToken t;
    t.pos = TEditPos{lineStart + wordStart, caret.sLine, lineStart + wordStart, caret.sLine};
    TKwType openKind = kwNone;
    if (found->opener == kwBrL) {
        openKind = m_.GetKwL(t, kwBrL, true);
    } else if (selectWord) {
        // A clause word lines up with the verb of its statement, so the walk passes any other
        // keyword until it meets one of these verbs or runs out.
        for (;;) {
            TKwType k = m_.GetKwL(t, kwNone, true);
            if (k == kwNone || k == kwSelect || k == kwInsert || k == kwUpdate || k == kwMerge || k == kwDelete) {
                openKind = k;
                break;
            }
        }
    } else if (found->opener == kwElse) {
        // BEGIN is moved under a preceding ELSE only on Enter and only where the indentation holds
        // a tab.
        if (key != L'\r' || indent.find(L'\t') == std::wstring::npos) return false;
        openKind = m_.PrevKwL(t, true) == kwElse ? kwElse : kwNone;
    } else {
        // ELSIF has no opener of its own kind, so the enclosing IF is searched for.
        openKind = FindOpener(t, found->opener == kwElsif ? kwIf : found->opener);
    }
    if (openKind == kwNone) return false;
    int openLine = t.pos.sLine;
    int openCol = t.pos.sPos - ec->GetLinePos(openLine);
    std::wstring openText = VisibleLine(ec, openLine);
    // Chooses between the opener's own column and the indentation of its line. In "  x = (select
    // a" the SELECT stands at column 7, so FROM gets seven blanks. A BEGIN at the end of "  loop
    // begin" gives its END the two blanks of that line. The test for "case" reads t, which the
    // search left on the opener.
    bool ownColumn =
        selectWord || found->opener == kwIf || found->opener == kwWhile || found->opener == kwRepeat || t.Eqv(L"case");
    std::wstring target = ownColumn ? std::wstring(size_t(std::max(0, openCol)), L' ') : LeadingBlanks(openText);
    if (key == L'\r') {
        // The caret stands before the word with only indentation to its left, and that indentation
        // is already right, so there is nothing to correct.
        if (wordStart == col && target == indent && wordStart == int(indent.size())) return false;
        std::wstring ins = L"\r\n" + ExpandTabs(target);
        ec->SetCurSel(caret.sPos, caret.sLine);
        ec->PutText(ins.c_str());
        ec->ResetLine();
        return true;
    }
    if (target == indent) return false;
    TEditPos range{lineStart, caret.sLine, lineStart + int(indent.size()), caret.sLine};
    ec->DelCurSel(&range);
    ec->SetCurSel(lineStart, caret.sLine);
    ec->PutText(target.c_str());
    // Keeps the caret at the same character although the indentation changed length: with 8 blanks
    // cut to 4 and the caret at column 11, it lands at 4 + (11 - 8) = 7.
    int after = lineStart + int(target.size()) + (col - int(indent.size()));
    ec->SetCurSel(after, caret.sLine);
    ec->ResetLine();
    return false;
}

// Returns true when it has inserted the blanks itself. When one blank is enough, it changes the
// key in wPar to a blank and returns false, so the caller goes on with that character.
bool TEditAids::ReplaceTab(uintptr_t& wPar, int tabSize, bool modifierDown) {
    if (modifierDown || HasSelection()) return false;
    if (tabSize <= 0) return false;
    TEditPos caret;
    if (!ec->GetCurLine(&caret)) return false;
    if (tabSize >= 2) {
        int colChars = std::clamp(caret.sPos - ec->line.pos.sPos, 0, ec->line.len);
        int w = 0;
        for (int i = 0; i < colChars; ++i) {
            wchar_t c = ec->line.txt[size_t(i) + 2];
            if (c == L'\t')
                w += tabSize - w % tabSize;
            else
                ++w;
        }
        // The gap runs from 1 to tabSize and is never 0: at a tab stop a full step is added. With
        // tabSize 4, "ab" before the caret gives 2 blanks to insert, while "abc" gives 1 and takes
        // the path through wPar.
        int gap = tabSize - w % tabSize;
        if (gap > 1) {
            std::wstring spaces(size_t(gap), L' ');
            ec->PutText(spaces.c_str());
            return true;
        }
    }
    wPar = L' ';
    return false;
}

// Columns are counted from the start of s and restart after a line break, so s has to begin at a
// line start or with a line break, as the callers' "\r\n" + prefix does. The test for tabSize
// below 1 also keeps the modulo from dividing by zero.
std::wstring TEditAids::ExpandTabs(const std::wstring& s) {
    if (!host || !host->tabReplace || host->tabSize < 1 || s.find(L'\t') == std::wstring::npos) return s;
    std::wstring out;
    int col = 0;
    for (wchar_t c : s) {
        if (c == L'\t') {
            int n = host->tabSize - col % host->tabSize;
            out.append(size_t(n), L' ');
            col += n;
        } else {
            out += c;
            col = (c == L'\r' || c == L'\n') ? 0 : col + 1;
        }
    }
    return out;
}

// With meth the marks are inserted around the existing text; without it the selected text is
// rebuilt with its marks and replaced in one step. Uncommenting ignores meth.
void TEditAids::Comment(int cmd, bool meth) {
    TEditPos r;
    bool isSel;
    if (!ec->GetSelRange(r, isSel, 1)) return;
    auto insertAt = [&](int pos, int line, const wchar_t* s) {
        ec->SetCurSel(pos, line);
        ec->PutText(s);
    };
    if (cmd == cmdCommentLines) {
        if (meth || !isSel) {
            // Works from the last line up, so an insertion never shifts the lines still to be
            // done, and r.sPos is still valid for the first line. That line gets its mark at the
            // start of the range, which need not be the line start.
            for (int ln = r.eLine; ln > r.sLine; --ln) insertAt(ec->GetLinePos(ln), ln, L"-- ");
            insertAt(r.sPos, r.sLine, L"-- ");
        } else {
            std::wstring s = RangeText(ec, r), out = L"-- ";
            for (size_t i = 0; i < s.size(); ++i) {
                out += s[i];
                // No mark follows a final line break, or the line after the selection would be
                // commented too: "a\r\nb\r\n" becomes "-- a\r\n-- b\r\n".
                if (s[i] == L'\n' && i + 1 < s.size()) out += L"-- ";
            }
            ec->SetCurSel(&r);
            ec->PutText(out.c_str());
        }
    } else if (cmd == cmdCommentBlock) {
        if (meth) {
            // The closing mark goes in first, because the opening one would shift r.ePos.
            insertAt(r.ePos, r.eLine, L" */");
            insertAt(r.sPos, r.sLine, L"/* ");
        } else {
            std::wstring out = L"/* " + (isSel ? RangeText(ec, r) : std::wstring()) + L" */";
            if (!isSel) ec->GetCurSel(&r);
            ec->SetCurSel(&r);
            ec->PutText(out.c_str());
        }
    } else if (cmd == cmdUncomment) {
        bool oldOff = ec->hideCommOff, oldStat = ec->statOff;
        ec->hideCommOff = true;
        ec->statOff = true;
        ec->ResetLine();
        // Offset scale: positions are offsets into the whole text.
        std::wstring all = ec->GetText();
        int from = std::clamp(r.sPos, 0, int(all.size())), to = std::clamp(r.ePos, from, int(all.size()));
        std::wstring s = all.substr(size_t(from), size_t(to - from));
        size_t a = s.find_first_not_of(L" \t\r\n"), b = s.find_last_not_of(L" \t\r\n");
        if (a != std::wstring::npos && b >= a + 3 && s.compare(a, 2, L"/*") == 0 && s.compare(b - 1, 2, L"*/") == 0) {
            int openStart = from + int(a), openEnd = openStart + 2;
            int closeEnd = from + int(b) + 1, closeStart = closeEnd - 2;
            if (closeStart - 1 >= openEnd && all[size_t(closeStart) - 1] == L' ') --closeStart;
            if (openEnd < closeStart && all[size_t(openEnd)] == L' ') ++openEnd;
            TEditPos d1{closeStart, ec->GetLineNum(closeStart), closeEnd, ec->GetLineNum(closeEnd)};
            // The closing mark is deleted before the opening one, so openStart and openEnd still
            // point at the right characters.
            ec->DelCurSel(&d1);
            TEditPos d2{openStart, ec->GetLineNum(openStart), openEnd, ec->GetLineNum(openEnd)};
            ec->DelCurSel(&d2);
        } else {
            for (int ln = r.eLine; ln >= r.sLine; --ln) {
                std::wstring line = VisibleLine(ec, ln);
                size_t f = line.find_first_not_of(L" \t");
                // Lines whose first non-blank text is not "--" stay as they are, so a "--" behind
                // code is not removed.
                if (f == std::wstring::npos || line.compare(f, 2, L"--") != 0) continue;
                int start = ec->GetLinePos(ln) + int(f);
                int n = 2 + ((f + 2 < line.size() && line[f + 2] == L' ') ? 1 : 0);
                TEditPos d{start, ln, start + n, ln};
                ec->DelCurSel(&d);
            }
        }
        ec->hideCommOff = oldOff;
        ec->statOff = oldStat;
        ec->ResetLine();
    }
}

// Finds the partner of the bracket, comment mark or block word at the caret; tkn0 receives the
// starting token and tkn the partner. A null or negative scrollId turns off the scroll report, and
// the result is then 0 even if a pair was found and highlighted. Otherwise bit 1 of scrollId means
// that the partner lies to the left, 2 that it is out of view vertically and 4 horizontally.
int TEditAids::HiLiBrackets(int hiliColor, TEditToken& tkn, TEditToken& tkn0, int* scrollId, TRect* hotRect) {
    TEditPos caret;
    if (!ec->GetCurLine(&caret)) return 0;
    std::wstring text = VisibleLine(ec, caret.sLine);
    const int lineStart = ec->GetLinePos(caret.sLine);
    int col = std::clamp(caret.sPos - lineStart, 0, int(text.size()));
    auto at = [&](int i) -> wchar_t { return i >= 0 && i < int(text.size()) ? text[size_t(i)] : 0; };
    const std::wstring marks = L"()*/[]{}";
    int i = col;
    // The character right of the caret is preferred, and the one to its left is tried only if that
    // is no mark.
    if (marks.find(at(i)) == std::wstring::npos || !at(i)) i = col - 1;
    wchar_t c = at(i);
    TKwType want = kwNone, self = kwNone;
    bool right = true, isComment = false;
    int s = i, e = i + 1;
    if (c && marks.find(c) != std::wstring::npos) {
        switch (c) {
            case L'(':
                want = kwBrR, self = kwBrL;
                break;
            case L')':
                want = kwBrL, self = kwBrR, right = false;
                break;
            case L'[':
                want = kwBracketR, self = kwBracketL;
                break;
            case L']':
                want = kwBracketL, self = kwBracketR, right = false;
                break;
            case L'{':
                want = kwBraceR, self = kwBraceL;
                break;
            case L'}':
                want = kwBraceL, self = kwBraceR, right = false;
                break;
            // A slash or star counts only as half of a comment mark. The neighbour decides whether
            // the pair opens or closes, and s or e is widened to cover both characters. Without
            // such a neighbour want stays kwNone and the block word test follows.
            case L'/':
                if (at(i + 1) == L'*')
                    want = kwCommR, self = kwCommL, e = i + 2;
                else if (at(i - 1) == L'*')
                    want = kwCommL, self = kwCommR, right = false, s = i - 1;
                break;
            case L'*':
                if (at(i - 1) == L'/')
                    want = kwCommR, self = kwCommL, s = i - 1;
                else if (at(i + 1) == L'/')
                    want = kwCommL, self = kwCommR, right = false, e = i + 2;
                break;
        }
        isComment = self == kwCommL || self == kwCommR;
    }
    TEditToken from;
    if (want != kwNone) {
        from.pos = TEditPos{lineStart + s, caret.sLine, lineStart + e, caret.sLine};
        from.SetText(text.substr(size_t(s), size_t(e - s)));
    } else {
        TEditToken w;
        w.pos = TEditPos{caret.sPos, caret.sLine, caret.sPos, caret.sLine};
        ec->ResetLine();
        if (!ec->GetTokenL(w, 1)) return 0;
        if (caret.sPos < w.pos.sPos || caret.sPos > w.pos.ePos) return 0;
        m_.kwArrId = 1;
        TEditToken probe = w;
        TKwType k = m_.IsKW(probe, true, false);
        m_.kwArrId = 0;
        // Indexing the partner tables this way relies on the order of the keyword constants:
        // openers from kwBegin to kwRepeat, closers from kwEnd to kwEndRepeat.
        if (k >= kwBegin && k <= kwRepeat)
            want = BlockCloser[k - kwBegin], right = true;
        else if (k >= kwEnd && k <= kwEndRepeat)
            want = BlockOpener[k - kwEnd], right = false;
        else
            return 0;
        self = k;
        from = probe;
    }
    tkn0 = from;
    if (!isComment) {
        int st = csCode;
        // Runs the comment state from the line start up to the mark, so that a bracket within a
        // string or block comment on this line is not paired with one in code. Comment marks
        // themselves skip this test.
        for (int k = 0; k < std::min(s, int(text.size())); ++k) UpdateCommentState(text.c_str() + k, st, text.c_str());
        if (st == csString || st == csBlock) return 0;
    }
    bool block = !(self >= kwBrL && self <= kwCommR) && self != kwNone;
    TEditToken t = from;
    TKwType got;
    if (block) m_.kwArrId = 1;
    if (right) {
        got = m_.GetKwR(t, want, want == kwBrR, true);
    } else {
        // Collapsed to its start, so that the search to the left begins before the token itself.
        t.pos.ePos = t.pos.sPos;
        got = block ? FindOpener(t, want) : m_.GetKwL(t, want, want == kwBrL);
    }
    m_.kwArrId = 0;
    if (scrollId && *scrollId >= 0) *scrollId = right ? 0 : 1;
    // For block words any opener found will do, since an END may be answered by CASE although
    // kwBegin was asked for; brackets and comment marks must match exactly.
    if (got == kwNone || (!block && got != want)) return 0;
    if (hiliColor && host) {
        int color = hiliColor;
        const TEditToken& opener = right ? from : t;
        const TEditToken& closer = right ? t : from;
        const bool asa = m_.dbType == dbSybASA;
        const bool twoWords = closer.pos.ePos - closer.pos.sPos > 5 || closer.Eqv(L"case");
        if (opener.Eqv(L"if")) {
            bool oneWord = closer.Eqv(L"endif");
            // ENDIF in one word fits only dbSybASA and END IF only the other types, so either form
            // on the wrong side gets the warning colour.
            if ((oneWord && !asa) || (!oneWord && asa)) color = kWarningColor;
        } else if (opener.Eqv(L"case")) {
            bool endCase = twoWords;
            bool endCaseWrong = m_.dbType == dbSqlServer || m_.dbType == dbSybASA || m_.dbType == dbAccess;
            // The two being equal means a mismatch: END CASE where only END fits, or a plain END
            // where END CASE is expected.
            if (endCase == endCaseWrong) color = kWarningColor;
        }
        host->hiliBrack[0] = from.pos;
        host->hiliBrack[1] = t.pos;
        host->hiliBrackColor = color;
        // With adornments the ranges stored in the host are enough and a repaint is requested;
        // otherwise both tokens are inverted at once.
        if (ec->UseAdornments()) {
            ec->Invalidate();
        } else {
            Invert(0, color, from.pos);
            Invert(0, color, t.pos);
        }
    }
    if (scrollId && *scrollId >= 0) {
        const TRect pr = ec->GetSelRect(&t.pos), c = ec->ClientRect();
        if (pr.top < c.top || pr.bottom > c.bottom) *scrollId |= 2;
        if (pr.left < c.left || pr.right > c.right) *scrollId |= 4;
    }
    if (hotRect) *hotRect = ec->GetSelRect(&from.pos);
    if (got == kwCommL)
        t.SetText(L"/*");
    else if (got == kwCommR)
        t.SetText(L"*/");
    else if (got >= kwEndIf && got <= kwEndRepeat) {
        // The order must follow the constants kwEndIf to kwEndRepeat, because the kind is the
        // index.
        static const wchar_t* const ends[] = {L"END IF", L"END FOR", L"END LOOP", L"END WHILE", L"END REPEAT"};
        t.SetText(ends[got - kwEndIf]);
    }
    tkn = t;
    return scrollId && *scrollId >= 0 ? 1 : 0;
}

// A negative sLine marks an empty range, the value HiLiInsPair uses to clear its slots. The bitmap
// gets the complement of the 24-bit colour.
void TEditAids::Invert(int slot, int hiliColor, const TEditPos& pos) {
    if (!hiliColor || pos.sLine < 0) return;
    TRect r = ec->GetSelRect(&pos);
    if (void* bmp = HiliBitmap(slot, uint32_t(hiliColor) ^ 0xFFFFFFu)) EditHighlight(*ec, &r, bmp);
}

void TEditAids::HiLiTokenRect(int hiliColor, const TEditPos& pos) { HiLiRange(*ec, hiliColor, pos); }

// Calls f for the tokens that start on the line, until f returns false.
template <class F>
void TEditAids::ForEachToken(int ln, F f) {
    TEditToken t;
    const int start = ec->GetLinePos(ln), end = ec->GetLineEPos(ln);
    t.pos = TEditPos{start, ln, start, ln};
    ec->ResetLine();
    while (ec->GetTokenR(t, 1) && t.pos.sLine == ln && t.pos.sPos < end) {
        if (!f(t)) return;
        // Moves on by at least one character, so an empty token cannot keep the loop in place.
        t.pos.sPos = std::max(t.pos.ePos, t.pos.sPos + 1);
        t.pos.ePos = t.pos.sPos;
    }
}

namespace {

// One item of a bracketed list: its range (first token to the last token on the item's first
// line) and the end of the "," or ")" that closes it.
struct TListItem {
    TEditPos range;
    // HiLiInsPair takes the first item whose closeEnd lies beyond the caret, so the separator
    // still belongs to the item before it.
    int closeEnd = 0;
};

} // namespace

// Items of the list opened by the "(" token `open` (nested brackets, strings and comments are
// parts of an item); stops after `limit` items.
static std::vector<TListItem> ListItems(TEditManager& m, TEditToken open, int limit) {
    std::vector<TListItem> items;
    TEditToken t = open;
    TListItem cur;
    bool started = false;
    int depth = 0;
    auto extend = [&](const TEditToken& first, const TEditToken& last) {
        if (!started) {
            cur.range = first.pos;
            started = true;
        }
        // Tokens on later lines are left out of the range, so the highlight of a long item stays
        // on its first line.
        if (last.pos.sLine == cur.range.sLine) {
            cur.range.ePos = last.pos.ePos;
            cur.range.eLine = last.pos.eLine;
        }
    };
    for (int guard = 0; guard < 5000 && int(items.size()) < limit; ++guard) {
        TKwType k = m.GetTknR(t);
        if (k == kwNone) break;
        if (k == kwEol) continue;
        TEditToken first = t;
        // A literal is passed as a whole up to its closing quote, so commas and brackets inside it
        // do not split the item.
        if (k == kwQuote) {
            if (m.GetKwR(t, kwQuote, false, true) == kwNone) break;
            extend(first, t);
            continue;
        }
        if (k == kwCommL) {
            if (m.GetKwR(t, kwCommR, false, true) == kwNone) break;
            continue;
        }
        if (k == kwCommLine) {
            if (m.GetKwR(t, kwEol, false, true) == kwNone) break;
            continue;
        }
        // Only separators outside nested brackets end an item: "(a, f(b, c), 'x,y')" gives three.
        // An item without tokens gets an empty range at its separator, which keeps the later
        // positions in step.
        if (depth == 0 && (k == kwComma || k == kwBrR)) {
            if (!started) cur.range = TEditPos{t.pos.sPos, t.pos.sLine, t.pos.sPos, t.pos.sLine};
            cur.closeEnd = t.pos.ePos;
            items.push_back(cur);
            cur = TListItem();
            started = false;
            if (k == kwBrR) break;
            continue;
        }
        if (k == kwBrL)
            ++depth;
        else if (k == kwBrR)
            --depth;
        extend(first, t);
    }
    return items;
}

// The "(" that opens the column list after INSERT (only names, dots, line ends and INTO
// between), or after VALUES.
static bool ListAfter(TEditManager& m, TEditToken kw, bool isInsert, TEditToken& open) {
    // VALUES may be followed only by line ends before its bracket, INSERT also by INTO, names and
    // dots. kw is a copy, so the caller's token stays where it was.
    for (int guard = 0; guard < 100; ++guard) {
        TKwType k = m.GetKwR(kw, kwNone, false, true);
        if (k == kwBrL) {
            open = kw;
            return true;
        }
        if (!isInsert) {
            if (k == kwEol) continue;
            return false;
        }
        if (!(k == kwUnknown || k == kwDot || k == kwEol || k == kwInto)) return false;
    }
    return false;
}

// Pairs the item at the caret in an INSERT column list or VALUES list with the item at the same
// position in the other list. Slot 4 of hiliBrack holds the caret's item and slot 3 its partner.
// Both are cleared first, so every early return leaves no old pair behind.
bool TEditAids::HiLiInsPair() {
    if (host) {
        host->hiliBrack[3].sLine = -1;
        host->hiliBrack[4].sLine = -1;
    }
    if (!host || !host->hiliInsVal) return false;
    TEditPos caret;
    if (ec->GetCurSel(&caret) < 0 || caret.sLine != caret.eLine) return false;
    const int lineStart = ec->GetLinePos(caret.sLine);
    TEditToken t;
    t.pos = TEditPos{lineStart - 1, caret.sLine, lineStart, caret.sLine};
    bool reached = false;
    // Reads the tokens from the line start until one reaches the caret, and the search to the left
    // begins from that token.
    for (int i = 0; i < 100 && !reached; ++i) {
        TKwType k = m_.GetKwR(t, kwNone, false, true);
        if (k == kwNone || k == kwEol) return false;
        reached = t.pos.ePos >= caret.sPos;
    }
    if (!reached) return false;
    TEditToken kw = t;
    TKwType found = kwNone;
    for (int i = 0; i < 100; ++i) {
        TKwType k = m_.GetKwL(kw, kwNone, false);
        if (k == kwNone) return false;
        if (k == kwInsert || k == kwValues) {
            found = k;
            break;
        }
    }
    if (found == kwNone) return false;
    TEditToken caretOpen;
    if (!ListAfter(m_, kw, found == kwInsert, caretOpen)) return false;
    // The caret stands before the list, for example on the table name, so no item belongs to it.
    if (caretOpen.pos.ePos > caret.sPos) return false;
    TEditToken otherOpen;
    if (found == kwInsert) {
        TEditToken close = caretOpen;
        if (m_.GetKwR(close, kwBrR, true, true) != kwBrR) return false;
        TEditToken v = close;
        TKwType k;
        do k = m_.GetKwR(v, kwNone, true, true);
        while (k == kwEol);
        // The word right after the column list, line ends aside, must be VALUES; an INSERT fed by
        // a SELECT has no pair.
        if (k != kwValues || !ListAfter(m_, v, false, otherOpen)) return false;
    } else {
        TEditToken ins = kw;
        TKwType k;
        int guard = 0;
        do k = m_.GetKwL(ins, kwNone, true);
        while (k != kwNone && k != kwInsert && ++guard < 200);
        if (k != kwInsert || !ListAfter(m_, ins, true, otherOpen)) return false;
    }
    std::vector<TListItem> mine = ListItems(m_, caretOpen, 1000);
    int index = -1;
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i].closeEnd > caret.sPos) {
            index = int(i);
            break;
        }
    if (index < 0) return false;
    host->hiliBrack[4] = mine[size_t(index)].range;
    // Reading stops at the item needed. In "insert into t (a, b) values (1, 2)" with the caret at
    // b, index is 1, so two items are read and 2 is the partner.
    std::vector<TListItem> other = ListItems(m_, otherOpen, index + 1);
    if (int(other.size()) <= index) {
        host->hiliBrack[4].sLine = -1;
        return false;
    }
    host->hiliBrack[3] = other[size_t(index)].range;
    return true;
}

// Works in two modes. With a colour it highlights hiliStr in the lines in view and tells whether
// any was found. With colour 0 it takes the word at the caret, stores it in hiliStr and in the
// host, and returns true only if the word changed.
bool TEditAids::HiLiNames(std::wstring& hiliStr, int hiliColor) {
    if (hiliColor != 0) {
        if (hiliStr.empty()) return false;
        const TRect c = ec->ClientRect();
        const int top = ec->GetTopLine(), rows = (c.bottom - c.top) / std::max(1, ec->GetLineHeight());
        const int last = std::min(ec->GetLineCount() - 1, top + rows + 1);
        const bool adorn = ec->UseAdornments();
        void* bmp = adorn ? nullptr : HiliBitmap(1, uint32_t(hiliColor) ^ 0xFFFFFFu);
        bool any = false;
        for (int ln = std::max(0, top - 1); ln <= last; ++ln)
            ForEachToken(ln, [&](TEditToken& t) {
                if (!t.Eqv(hiliStr)) return true;
                any = true;
                // If the adornment is accepted, the token is done. Otherwise the bitmap is used,
                // and that is null in adornment mode.
                if (adorn && ec->AddAdornment(2, hiliColor, &t.pos, false)) return true;
                TRect r = ec->GetSelRect(&t.pos);
                if (bmp) EditHighlight(*ec, &r, bmp);
                return true;
            });
        return any;
    }
    std::wstring word;
    TEditPos caret;
    if (ec->GetCurSel(&caret) >= 0 && !caret.IsRange()) {
        TEditToken w;
        w.pos = caret;
        ec->ResetLine();
        if (ec->GetTokenL(w, 1) && w.pos.sLine == caret.sLine && w.len > 0) {
            wchar_t f = w.txt[0];
            // Tokens of one or two characters that start with a separator are refused, as are
            // those starting with a digit.
            bool ok = (w.len > 2 || !ec->IsSepar(f, false)) && !(f >= L'0' && f <= L'9');
            if (ok && caret.sPos <= w.pos.ePos && caret.sPos >= w.pos.sPos) word = w.Text();
        }
    }
    if (EqualAsciiText(word, hiliStr)) return false;
    if (!word.empty() && host && host->isKeyword && host->isKeyword(word)) word.clear();
    if (!word.empty()) {
        int count = 0;
        int lines = std::min(ec->GetLineCount(), 10001);
        // A word is worth highlighting only if it occurs twice, so counting stops at the second
        // hit. Only the first 10001 lines are searched, which bounds the work in a long text.
        for (int ln = 0; ln < lines && count < 2; ++ln)
            ForEachToken(ln, [&](TEditToken& t) {
                if (t.Eqv(word)) ++count;
                return count < 2;
            });
        if (count < 2) word.clear();
    }
    // Compared again because the word may have been cleared since the first test; if nothing was
    // highlighted before either, no repaint is needed.
    if (EqualAsciiText(word, hiliStr) && word.size() == hiliStr.size()) return false;
    hiliStr = word;
    if (host) host->hiliStr = word;
    ec->Invalidate();
    return true;
}

std::wstring HotHintText(const THotItem& item, const std::wstring& keyText) {
    // The special kinds are tested before bit 1 of the kind is read as "opening". With that bit
    // set and the target "begin", the hint says "Jump to opening BEGIN".
    if (item.kind == hotExpandClick || item.kind == hotExpandKey)
        return L"Click here or press " + keyText + L"\r\n" +
               (item.kwCtx == kwSelect ? L"to choose columns for the query." : L"for code expansion.");
    if (item.kind == hotStmtHelp) return item.target.Text();
    const std::wstring name = AsciiUpperStr(item.target.Text());
    const std::wstring x = ((item.kind & 1) ? L"opening " : L"closing ") + name;
    return L"Jump to " + x + L"\r\n\r\nSelect to " + x;
}

// Type 2 selects from the partner to the caret; any other type just places the caret at the start
// of the partner. Bits 2 and 4 of the kind ask for vertical and horizontal scrolling first.
void HotBracketJump(TEditCtrl& ec, const THotItem& item, int type) {
    TEditPos to = item.target.pos;
    if (item.kind & 2) {
        int top;
        // An opening partner is shown with one line above it, a closing one near the lower edge of
        // the window, so that more of the block between them stays in view.
        if (item.kind & 1)
            top = to.sLine - 1;
        else if (ec.code == ecDimEdit)
            top = std::min(to.sLine + 1, ec.GetLineCount() - 1);
        else
            top = to.sLine - ec.ClientRect().bottom / std::max(1, ec.GetLineHeight());
        ec.ScrollTopLine(std::max(0, top));
    }
    if (type != 2) {
        to.ePos = to.sPos;
        to.eLine = to.sLine;
    }
    if (item.kind & 4) ec.ScrollLinePos(&to);
    if (type == 2) {
        const TEditPos& c = item.caret.pos;
        // The selection covers the partner and reaches the caret on whichever side it lies: a
        // target at 10 to 15 with the caret at 40 gives 10 to 40, and a target at 50 to 53 with
        // the caret at 20 gives 20 to 53.
        if (ComparePos(c.sPoint(), to.ePoint()) >= 0) {
            to.ePos = c.ePos;
            to.eLine = c.eLine;
        } else {
            to.sPos = c.sPos;
            to.sLine = c.sLine;
        }
    }
    ec.SetCurSel(&to);
}

} // namespace qv
