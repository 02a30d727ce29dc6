/*
 * Runs the formatting engine for one style and helps while the user types. FormatTrm settles the
 * bookmarks and calls Format, which takes the text from the editor, has FormatText lay it out and
 * puts the result back as one replacement. CheckKey goes first through CheckKwCase and then
 * through the indentation aids. Both paths share the keyword list in snipsKw, and isKwSnips tells
 * whether that list may change the case of words. SetCommasPos stands apart and edits the text of
 * a rule.
 */
#include "refactor/FormatManager.h"

#include <algorithm>

#include "assist/EditAids.h"
#include "assist/EditUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "refactor/FormatRules.h"
#include "refactor/KwSnips.h"

namespace qv {

namespace {

TFormatPref* FormatGroupOf(TFormatRulesPref* r) { return r ? dynamic_cast<TFormatPref*>(r->parent) : nullptr; }

// The completion options' custom text of the style's kind (its built-in functions).
std::wstring AssistCustomOf(TFormatRulesPref* r) {
    auto* root = r ? dynamic_cast<TPrefsRoot*>(r->root) : nullptr;
    TAssistPref* a = root ? root->FindAssist(r->DbType()) : nullptr;
    return a ? a->custom : std::wstring();
}

} // namespace

std::wstring WithLineEndsOf(const std::wstring& like, std::wstring s) {
    // One CR LF anywhere in like is enough to keep s as it is, and so is a like without line
    // breaks. For "a\nb" each CR is taken out of s.
    if (like.find(L"\r\n") != std::wstring::npos || like.find(L'\n') == std::wstring::npos) return s;
    s.erase(std::remove(s.begin(), s.end(), L'\r'), s.end());
    return s;
}

TFormatManager::TFormatManager(TFormatRulesPref* _rules, const std::wstring& funcs) : rules(_rules), funcs_(funcs) {
    // Names given by the caller win; the completion options' text is only the fallback.
    if (funcs_.empty()) funcs_ = AssistCustomOf(rules);
    TFormatPref* fmt = FormatGroupOf(rules);
    // Without a case rule or a list nothing is made here: snipsKw stays null, and CheckKw finds no
    // word until GetKwSnips is called.
    if (rules && rules->kwConvert != toNone && fmt && !fmt->kwList.empty()) MakeKwSnips();
}

TFormatManager::~TFormatManager() = default;

void TFormatManager::MakeKwSnips() {
    TFormatPref* fmt = FormatGroupOf(rules);
    const TKwConvert conv = rules ? rules->kwConvert : toNone;
    snipsKw =
        std::make_unique<TKwSnips>(fmt ? fmt->kwList : std::wstring(), conv,
                                   conv == toUpperNoFuncs ? BuiltInFunctionNames(funcs_) : std::vector<std::wstring>{});
    // A list made under toNone still answers lookups, but this flag keeps it out of typing and
    // formatting.
    isKwSnips = !snipsKw->Empty() && conv != toNone;
}

const TKwSnips* TFormatManager::GetKwSnips() {
    if (!snipsKw) MakeKwSnips();
    return snipsKw.get();
}

const TAssistCache::TKwItem* TFormatManager::CheckKw(std::wstring_view word, bool delimiting) const {
    if (!snipsKw) return nullptr;
    if (delimiting && snipsKw->IsNoDelimKw(word)) return nullptr;
    return snipsKw->FindKw(word);
}

const TFormatRules& TFormatManager::Rules() {
    // Built once and kept, so later changes to the style's rule texts do not reach this manager,
    // whereas FormatText reads the options again at each run.
    if (!rules_) rules_ = std::make_unique<TFormatRules>(rules, isKwSnips ? snipsKw.get() : nullptr);
    return *rules_;
}

std::wstring TFormatManager::FormatText(const std::wstring& text, const TFormatRun& run) {
    const TFormatOptions opt = rules ? TFormatOptions::Of(*rules) : TFormatOptions{};
    return FormatSqlText(text, Rules(), opt, isKwSnips ? snipsKw.get() : nullptr, run);
}

bool TFormatManager::Format(TEditManager& trmEdit, bool noHeader, const std::wstring& batchDelim, IFormatTrm* trm) {
    if (!trmEdit.ec) return false;
    TEditCtrl& ec = *trmEdit.ec;
    TEditPos range;
    bool isSel = false;
    if (!ec.GetSelRange(range, isSel, 1)) return false;
    const std::wstring text = isSel ? ec.GetSelText(range) : ec.GetText();
    // The range is set to the whole text by hand, since it is needed below both for atTop and for
    // the replacement.
    if (!isSel) {
        range.sPos = 0;
        range.sLine = 0;
        range.ePos = int(text.size());
        range.eLine = std::max(0, ec.GetLineCount() - 1);
    }
    TFormatRun run;
    run.atTop = range.sPos == 0;
    run.noHeader = noHeader;
    run.batchDelim = batchDelim;
    if (trm) run.macro = [trm](const std::wstring& name, std::wstring& v) { return trm->HeaderMacro(name, v); };
    // The hosts' script mode: a line that starts with "!!" is a command of the host.
    run.hostCommands = ec.code == ecVsEdit || ec.code == ecWpfEdit;
    if (!run.atTop) {
        // New lines of a range that starts inside its line line up under its first character.
        TEditPos at{range.sPos, range.sLine, range.sPos, range.sLine};
        if (ec.GetLine(&at)) { // an empty line has nothing to line up under
            // Clamped so that a range position outside the line cannot index past its characters.
            const int col = std::clamp(range.sPos - ec.line.pos.sPos, 0, ec.line.len);
            for (int k = 0; k < col; ++k) {
                // The line's characters begin at index 2 of txt. Tabs are kept and other
                // characters become blanks, so a range that starts behind a tab and "ab" gets a
                // tab and two blanks.
                const wchar_t c = ec.line.txt[size_t(k + 2)];
                run.baseIndent += c == L'\t' ? L'\t' : L' ';
            }
        }
    }
    std::wstring out = WithLineEndsOf(text, FormatText(text, run));
    if (trm) trm->ReplaceTabs(out);
    // Compared only after the line ends and tabs are settled; an earlier test could report a
    // difference that those steps remove, and cause a needless edit.
    if (out == text) return true;
    ec.SetCurSel(&range);
    ec.PutText(out.c_str());
    ec.ResetLine();
    // The new lines are shorter than a long one the view was scrolled along.
    TEditPos caret;
    if (trm && ec.code != ecMemory && ec.GetCurSel(&caret) >= 0 &&
        ec.GetCoord(caret.sLine, caret.sPos).x < ec.ClientRect().left)
        ec.WndProc(0x0114 /*WM_HSCROLL*/, 6 /*SB_LEFT*/, 0);
    return true;
}

bool TFormatManager::FormatTrm(IFormatTrm& trm) {
    TEditManager* em = trm.EditMng();
    if (!em || !em->ec) return false;
    // The new text has other lines: bookmarks would point into it at random.
    if (trm.BookmarkCount() > 0) {
        // The editor was checked first, so the user is not asked when there is nothing to format.
        if (AskQuestion(L"Code formatting will remove currently set bookmarks. Continue?") != mb::IdYes) return false;
        trm.ClearBookmarks();
    }
    // The destructor ends the busy state, which also covers an exception thrown by the engine.
    struct TBusy {
        IFormatTrm& t;
        explicit TBusy(IFormatTrm& t_) : t(t_) { t.SetBusy(true); }
        ~TBusy() { t.SetBusy(false); }
    } busy(trm);
    return Format(*em, false, trm.BatchDelim(), &trm);
}

const void* TFormatManager::Callback(TCallbackParm cpId, TCallbackMsg* cpVal) {
    switch (cpId) {
        case cpFormat:
            // Only the low word names the command. The outcome travels back in lPar, because the
            // return value is null in either case.
            if (!cpVal || !cpVal->trm || (cpVal->wPar & 0xFFFF) != cmdFormat) return nullptr;
            cpVal->lPar = FormatTrm(*static_cast<IFormatTrm*>(cpVal->trm)) ? 1 : 0;
            return nullptr;
        case cpCheckKw:
            if (!cpVal || !cpVal->pch) return nullptr;
            // The word is taken by its length in wPar, so it need not end with a null character.
            return CheckKw(std::wstring_view(cpVal->pch, cpVal->wPar), cpVal->lPar != 0);
        case cpGetKwSnips:
            return GetKwSnips();
        default:
            return nullptr;
    }
}

bool TFormatManager::CheckKey(wchar_t key, intptr_t lPar, TEditManager* em, int autoComm) {
    if (!em || !em->ec) return false;
    if (CheckKwCase(key, lPar, *em)) return true; // the editor had the key again already
    // The style's indentation: block-closing words move out; Enter indents the new line, and
    // in a comment block continues it when the completion options ask.
    const bool autoIndent = rules && rules->autoIndent;
    // A character that comes back with lPar 10 has had its turn, so neither indentation nor
    // comment continuation is applied to it again.
    if ((autoIndent || autoComm) && lPar != 10) {
        TEditAids aids(*em);
        if (autoIndent && aids.UnIndent(key)) return true;
        if (key == 13) return aids.PutIndent(autoIndent, autoComm);
    }
    return false;
}

// Finds the word that ends at the caret, looks it up in the list and replaces it when only its
// case differs. The key itself is not in the text yet, so the caret still stands right behind the
// word.
bool TFormatManager::CheckKwCase(wchar_t key, intptr_t lPar, TEditManager& emRef) {
    TEditManager* em = &emRef;
    // Cleared before the first way out, so KwConverted speaks of this key and not of an earlier
    // one.
    kwConverted_ = false;
    // The 10 marks the key that this method itself sends through PutChar below; without the test
    // the replay would be converted again.
    if (!isKwSnips || lPar == 10) return false;
    // Any separator but Backspace and Escape ends the word as a blank would.
    if (key == 8 || key == 27 || !(key < 128 && SqlIsSepStd(key))) return false;
    TEditCtrl& ec = *em->ec;
    TEditPos caret;
    if (ec.GetCurSel(&caret) < 0 || caret.IsRange()) return false;
    if (!ec.GetLine(&caret) && ec.line.len <= 0) return false;
    const int col = caret.sPos - ec.line.pos.sPos;
    if (col <= 0 || col > ec.line.len) return false;
    const wchar_t* line = ec.line.txt.data() + 2;
    int ws = col;
    while (ws > 0 && !SqlIsSepStd(line[ws - 1])) --ws;
    // One-letter words are left alone. With "a.select" before the caret, col is 8 and ws stops at
    // 2, so the length is 6, and the dot at index 1 then marks the word as a name.
    if (col - ws < 2) return false;
    // A word after ".", "@" or ":" is a name; one inside a quoted name too.
    if (ws > 0 && (line[ws - 1] == L'.' || line[ws - 1] == L'@' || line[ws - 1] == L':' || line[ws - 1] == L'"' ||
                   line[ws - 1] == L'[' || line[ws - 1] == L'`'))
        return false;
    const std::wstring word(line + ws, size_t(col - ws));
    const auto* kw = snipsKw->FindKw(word);
    // The entry must have the same length, so the replacement alters letters only and the
    // positions behind the word stay valid.
    if (!kw || kw->body == word || kw->body.size() != word.size()) return false;
    if (em->InComment(&caret)) return false;
    TEditPos w{caret.sPos - (col - ws), caret.sLine, caret.sPos, caret.sLine};
    ec.SetCurSel(&w);
    ec.PutText(kw->body.c_str());
    ec.ResetLine();
    kwConverted_ = true;
    // This editor gets the key again behind the new word, so the caller must treat it as consumed.
    // The others return false and insert the key themselves.
    if (ec.code == ecLinear) {
        ec.PutChar(key, 10);
        return true;
    }
    if (ec.code == ecDimEdit) ec.Invalidate(); // it paints a replaced word only when asked
    return false;
}

// ---- rule texts ----

namespace {

// A tab runs on to the next multiple of 4: two blanks and a tab give 2 + (4 - 2) = 4 columns.
int Width(std::wstring_view s) {
    int n = 0;
    for (wchar_t c : s) n += c == L'\t' ? 4 - n % 4 : 1;
    return n;
}

bool IsRuleBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

} // namespace

bool SetCommasPos(std::wstring& text, TCommasPosType pos, bool oper) {
    if (pos == cmNone) return false;
    bool changed = false;
    // From the end to the start, so earlier positions stay valid.
    for (size_t i = text.size(); i-- > 0;) {
        size_t sepLen = 0;
        std::wstring word;
        if (!oper) {
            if (text[i] != L',') continue;
            sepLen = 1;
            word = L",";
        } else {
            for (const wchar_t* w : {L"AND", L"OR"}) {
                const size_t n = wcslen(w);
                // A blank before and a separator or the text's end behind are required, so the OR
                // in ORDER and the AND in BRAND do not count.
                if (i + n <= text.size() && FmtEqWord(std::wstring_view(text).substr(i, n), w) && i > 0 &&
                    IsRuleBlank(text[i - 1]) && (i + n == text.size() || SqlIsSepStd(text[i + n]))) {
                    sepLen = n;
                    word = text.substr(i, n);
                }
            }
            if (!sepLen) continue;
        }
        size_t a = i + sepLen;
        while (a < text.size() && IsRuleBlank(text[a])) ++a;
        size_t b = i;
        while (b > 0 && IsRuleBlank(text[b - 1])) --b;
        // The separator must have a placeholder on both sides, blanks aside; a comma next to a
        // word of the rule stays as it is.
        if (a >= text.size() || text[a] != L'.' || b == 0 || text[b - 1] != L'.') continue;
        // The placeholder before: where it starts, and the line it starts on.
        size_t ph = b - 1;
        while (ph > 0 && text[ph - 1] == L'.') --ph;
        std::wstring indent;
        if (pos != cmWrapped) {
            size_t ls = text.rfind(L'\n', ph == 0 ? 0 : ph - 1);
            ls = ls == std::wstring::npos || ph == 0 ? 0 : ls + 1;
            if (oper) {
                // A line that begins with an operator continues the first operand's line.
                for (;;) {
                    size_t k = ls;
                    while (k < ph && IsRuleBlank(text[k])) ++k;
                    const std::wstring_view rest = std::wstring_view(text).substr(k);
                    const bool opLine =
                        (rest.size() > 3 && FmtEqWord(rest.substr(0, 3), L"AND") && SqlIsSepStd(rest[3])) ||
                        (rest.size() > 2 && FmtEqWord(rest.substr(0, 2), L"OR") && SqlIsSepStd(rest[2]));
                    // Climbs over lines that begin with an operator. For an OR that follows "WHERE
                    // ..." and "AND ..." lines, the AND line is passed and the WHERE line sets the
                    // indentation.
                    if (!opLine || ls == 0) break;
                    // Position ls - 1 is the break that ends the previous line, so the search
                    // starts one before it to find that line's own start.
                    size_t prev = text.rfind(L'\n', ls >= 2 ? ls - 2 : 0);
                    ls = prev == std::wstring::npos ? 0 : prev + 1;
                }
            }
            // New lines are aligned to the first placeholder of the line. In "SELECT ..., ..." it
            // stands at column 7, so cmStackTrail gives a comma, a line break and seven blanks.
            size_t firstDot = text.find(L'.', ls);
            if (firstDot == std::wstring::npos || firstDot > ph) firstDot = ph;
            for (size_t k = ls; k < firstDot; ++k) indent += text[k] == L'\t' ? L'\t' : L' ';
            const int w = Width(indent);
            // The comma takes the last column of the indentation: at width 7, six blanks and the
            // comma leave the placeholder at column 7.
            if (pos == cmStackLead && !oper) indent.assign(size_t(std::max(0, w - 1)), L' ');
            if (pos == cmStackLead2) indent.assign(size_t(std::max(0, w - int(sepLen) - 1)), L' ');
        }
        std::wstring rep;
        switch (pos) {
            case cmStackTrail:
                rep = oper ? L" " + word + L"\r\n" + indent : word + L"\r\n" + indent;
                break;
            case cmStackLead:
                rep = oper ? L"\r\n" + indent + word + L" " : L"\r\n" + indent + word;
                break;
            case cmStackLead2:
                rep = oper ? L"\r\n" + word + L" " + indent : L"\r\n" + word + indent;
                break;
            default:
                rep = oper ? L" " + word + L" " : word + L" ";
                break;
        }
        // Replaces the separator together with the blanks and breaks around it, from the end of
        // one placeholder to the start of the next.
        text.replace(b, a - b, rep);
        changed = true;
        // The scan goes on before the replaced part, so a separator just written is not met again.
        i = b;
    }
    return changed;
}

} // namespace qv
