/*
 * Turns the texts of formatting rules into groups of items that can be searched.
 * TFormatRule::Parse cuts a text into words and hands each to AddItem, which either begins a group
 * with it or adds it to the last one; CloseGroup then sets the flags that FindItem relies on.
 * TFormatRules collects the rules of a style, or the factory texts when the style has none, and
 * orders them so that WithAnchor can return those with one first word as a range.
 */
#include "refactor/FormatRules.h"

#include <algorithm>

#include "foundation/MySysUtils.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "refactor/KwSnips.h"

namespace qv {

namespace {

bool RuleBlank(wchar_t c) { return c >= 1 && c <= 32; }

// Display columns of text[from, to), a tab counting 4.
int Columns(std::wstring_view text, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to; ++i) n += text[i] == L'\t' ? 4 : 1;
    return n;
}

// Only tabs before the first other character of a line are replaced. With width 2, a tab before
// WHEN becomes two blanks, while a tab behind WHEN stays.
std::wstring ExpandLeadingTabs(const std::wstring& s, int width) {
    std::wstring out;
    bool lead = true;
    for (wchar_t c : s) {
        if (c == L'\n')
            lead = true;
        else if (c != L'\t' && c != L' ' && c != L'\r')
            lead = false;
        if (c == L'\t' && lead)
            out.append(size_t(width), L' ');
        else
            out += c;
    }
    return out;
}

} // namespace

TFormatRule::TFormatRule(std::wstring _text, const TKwSnips* kw, TFormatRulePref* _pref)
    : pref(_pref), text(std::move(_text)) {
    Parse(kw);
}

// The text is read in three alternating states: the blanks before an item, the item, the
// blanks after it. Placeholders ("...") and markers ("<stmtList>") are never items; the span of
// the item after one begins right behind it.
void TFormatRule::Parse(const TKwSnips* kw) {
    const std::wstring_view t(text);
    const size_t n = t.size();
    size_t i = 0;
    size_t spanStart = 0;
    bool eolBefore = false;
    while (i < n) {
        // blanks before an item
        while (i < n && RuleBlank(t[i])) {
            if (t[i] == L'\n') eolBefore = true;
            ++i;
        }
        if (i >= n) break;
        const wchar_t c = t[i];
        // A run of dots of any length counts as one placeholder, and a line break seen before it
        // belongs to no item.
        if (c == L'.') {
            while (i < n && t[i] == L'.') ++i;
            spanStart = i;
            eolBefore = false;
            continue;
        }
        if (c == L'<') {
            size_t e = i + 1;
            while (e < n && t[e] != L'>' && t[e] != L'\n') ++e;
            if (e < n && t[e] == L'>') {
                // The marker flags the head of the group before it. Markers with other names are
                // passed over without effect.
                if (FmtEqWord(t.substr(i + 1, e - i - 1), L"stmtList") && !items.empty())
                    items.back()[0].isCompound = true;
                ++e;
            }
            i = e;
            spanStart = i;
            eolBefore = false;
            continue;
        }
        TRuleItem it;
        // Index 0 of txt and len describes the bare word, index 1 its span with the blanks around
        // it. In eolFlags, 1 means a line break before the word and 2 one behind it.
        it.txt[1] = int(spanStart);
        it.eolFlags = eolBefore ? 1 : 0;
        bool bracketed = false;
        bool closedAtOnce = false;
        if (c == L'[') {
            size_t e = i + 1;
            std::wstring w;
            while (e < n && (!SqlIsSepStd(t[e]) || t[e] == L']')) {
                if (t[e] != L']') w += t[e];
                ++e;
            }
            // The word starts behind the bracket, so txt[0] and len[0] leave the brackets out.
            it.txt[0] = int(i + 1);
            it.word = w;
            bracketed = true;
            i = e;
        } else if (!SqlIsSepStd(c)) {
            size_t e = i;
            while (e < n && !SqlIsSepStd(t[e])) ++e;
            it.txt[0] = int(i);
            it.word = std::wstring(t.substr(i, e - i));
            i = e;
        } else {
            it.txt[0] = int(i);
            it.word = std::wstring(1, c);
            ++i;
            if (c == L')') {
                size_t k = i;
                while (k < n && RuleBlank(t[k])) ++k;
                // When another item rather than a placeholder follows the bracket, the blanks
                // between them are left to that item. In ")\r\nVALUES" the break thus counts as
                // one before VALUES, not as one behind the bracket.
                closedAtOnce = k < n && t[k] != L'.';
            }
        }
        it.len[0] = int(it.word.size());
        if (!closedAtOnce)
            while (i < n && RuleBlank(t[i])) {
                if (t[i] == L'\n') it.eolFlags |= 2;
                ++i;
            }
        // In "INSERT INTO ...\r\nVALUES ..." the span of VALUES starts at 15, right behind the
        // dots, and the word at 17. Two characters of line break, six letters and one blank make
        // the span 9 long.
        it.len[1] = int(i) - it.txt[1];
        spanStart = i;
        eolBefore = false;
        AddItem(std::move(it), bracketed, kw);
    }
    // The last group has no successor whose start would close it.
    if (!items.empty()) CloseGroup(items.size() - 1, true);
}

// Decides whether the item belongs under the current head (sub) or begins a group. Heads are the
// steps that FindItem advances through; sub-items are words that may recur within a step.
void TFormatRule::AddItem(TRuleItem it, bool bracketed, const TKwSnips* kw) {
    const std::wstring& w = it.word;
    bool sub;
    if (w.size() == 1) {
        // An opening bracket joins a group only when that group already has a sub-item, and a
        // closing one only when its opening bracket is a sub-item there. In the factory CREATE
        // TABLE rule, TABLE has none, so both brackets become heads.
        if (w == L"(")
            sub = !items.empty() && items.back().size() > 1;
        else if (w == L")")
            sub = !items.empty() && std::any_of(items.back().begin() + 1, items.back().end(),
                                                [](const TRuleItem& x) { return x.word == L"("; });
        else
            sub = w != L";";
    } else if (bracketed) {
        sub = true;
    } else if (FmtInList(w, {L"AS", L"BY", L"ON", L"OR", L"AND", L"JOIN", L"THEN", L"WHEN", L"ELSIF", L"ELSEIF"})) {
        sub = true;
        if (!items.empty()) {
            const std::wstring& a = items.back()[0].word;
            // AS introduces a name after these heads, so it stays under them; after other heads it
            // begins a step of its own.
            if (FmtEqWord(w, L"AS") && !FmtInList(a, {L"FROM", L"DELETE", L"SELECT", L"UPDATE"})) sub = false;
            // In texts such as CREATE OR REPLACE the OR is part of the statement's opening and not
            // an operator between conditions.
            if (FmtEqWord(w, L"OR") && FmtInList(a, {L"WITH", L"CREATE"})) sub = false;
        }
    } else {
        sub = false;
    }
    if (sub) {
        // A sub-item needs a head, so one at the start of a rule is dropped. A repeated sub-item
        // is dropped too, and the first one's layout holds for the group.
        if (items.empty()) return;
        for (size_t k = 1; k < items.back().size(); ++k)
            if (FmtEqWord(items.back()[k].word, w)) return;
    }
    // The list's spelling replaces the word only; txt and len were taken from the rule text before
    // and still fit it.
    if (kw && it.word.size() > 1)
        if (const auto* k = kw->FindKw(it.word)) it.word = k->body;
    const std::wstring_view span = Span(it);
    if (it.eolFlags) {
        const size_t lf = span.rfind(L'\n');
        // Counts everything behind the span's last line break, the word included. "\r\n WHERE "
        // gives 7, the column at which the placeholder begins.
        it.eolIndent = lf == std::wstring_view::npos ? 0 : int(span.size() - lf - 1);
    }
    if (sub && it.word == L"(") {
        const size_t lf = span.rfind(L'\n');
        if (lf != std::wstring_view::npos) {
            const int after = Columns(span, lf + 1, span.size());
            const size_t br = size_t(it.txt[0]);
            size_t ls = text.rfind(L'\n', br);
            ls = ls == std::wstring::npos ? 0 : ls + 1;
            const int col = Columns(text, ls, br);
            if (after > col) {
                // Cuts the indentation back to the bracket's own column. brIndent is an end
                // position within the span, not a width: with the bracket at column 7 and nine
                // blanks behind the break, e moves back by two.
                size_t e = span.size();
                while (e > lf + 1 && Columns(span, lf + 1, e) > col) --e;
                it.brIndent = int(e);
            }
        }
    }
    if (sub) {
        it.itemPos[0] = int(items.size() - 1);
        it.itemPos[1] = int(items.back().size());
        items.back().push_back(std::move(it));
    } else {
        it.itemPos[0] = int(items.size());
        items.push_back(TRuleItemArr{std::move(it)});
        // A new head means that the group before it is complete, so its flags can be set now.
        if (items.size() > 1) CloseGroup(items.size() - 2, false);
    }
}

// Barrier and chain flags of group g, known once the next group has begun.
void TFormatRule::CloseGroup(size_t g, bool last) {
    TRuleItem& a = items[g][0];
    const bool one = items[g].size() == 1;
    // True when the rule text ends with this word, with no blank or placeholder behind it.
    const bool endsAtWord = size_t(a.txt[0] + a.len[0]) == text.size() && a.len[1] == a.txt[0] + a.len[0] - a.txt[1];
    if (last) {
        a.isKw = one && endsAtWord && !FmtInList(a.word, {L"ELSE", L"LIMIT", L"EXCEPTION"});
        a.inGroup = false;
        return;
    }
    // isKw makes a head a barrier that FindItem does not search past. ELSE, LIMIT and EXCEPTION
    // are exempt, so a statement may lack them and still reach the steps behind them.
    a.isKw = one && (a.word.size() > 1 || a.word == L";") && !FmtInList(a.word, {L"ELSE", L"LIMIT", L"EXCEPTION"});
    const TRuleItem& next = items[g + 1][0];
    // Touching spans mean that no placeholder stands between the two heads. INSERT covers 0 to 7
    // and INTO starts at 7, so the two words are chained and CompareRules compares both.
    a.inGroup = a.isKw && a.word.size() >= 2 && a.txt[1] + a.len[1] == next.txt[1];
}

const TRuleItem* TFormatRule::FindSubItem(std::wstring_view txt, int item) const {
    if (item < 0 || item >= int(items.size())) return nullptr;
    const TRuleItemArr& g = items[size_t(item)];
    for (size_t k = 1; k < g.size(); ++k)
        if (FmtEqWord(g[k].word, txt)) return &g[k];
    return nullptr;
}

const TRuleItem* TFormatRule::FindItem(std::wstring_view token, int& item, bool topOnly) const {
    if (item < 0) return nullptr;
    // A tagged dollar quote such as $body$ is looked up as the rule's plain $$.
    if (token.size() > 1 && token.front() == L'$' && token.back() == L'$') token = L"$$";
    // Sub-items of the current step come first and leave item unchanged, so WHEN can match again
    // and again within one CASE.
    if (!topOnly)
        if (const TRuleItem* s = FindSubItem(token, item)) return s;
    for (size_t g = size_t(item) + 1; g < items.size(); ++g) {
        const TRuleItem& a = items[g][0];
        if (FmtEqWord(a.word, token)) {
            // -1 tells the caller that the rule is finished, and later calls then return null. In
            // the CASE rule, END is found from step 0 past ELSE; it is the last head and closes
            // the text, so item becomes -1.
            item = g + 1 == items.size() && a.isKw ? -1 : int(g);
            return &a;
        }
        if (a.isKw) break;
    }
    return nullptr;
}

// ---- the list ----

TFormatRules::TFormatRules(TFormatRulesPref* _pref, const TKwSnips* kw, int tabWidth) : pref(_pref) {
    bool any = false;
    for (int k = 0; pref && k < pref->Count(); ++k) {
        auto* r = dynamic_cast<TFormatRulePref*>(pref->Kid(k));
        if (!r) continue;
        if (EqualText(r->Caption(), L"(header)")) {
            header = r->body;
            // The header is kept apart and does not count as a rule; a style that holds nothing
            // else still gets the factory rules.
            isHeader = r->enabled;
            continue;
        }
        // Set before the enabled test, so a style whose rules are all switched off stays without
        // rules instead of getting the factory ones.
        any = true;
        if (r->enabled && !r->body.empty()) Add(tabWidth > 0 ? ExpandLeadingTabs(r->body, tabWidth) : r->body, kw, r);
    }
    if (!any) {
        const int db = pref ? pref->DbType() : -1;
        // Without a known kind the Oracle texts serve.
        for (auto& t : FactoryRuleTexts(db < 0 ? dbOracle : TDbType(db))) Add(std::move(t), kw, nullptr);
    }
    Order();
}

TFormatRules::TFormatRules(const std::vector<std::wstring>& texts, const TKwSnips* kw) {
    for (const auto& t : texts) Add(t, kw, nullptr);
    Order();
}

void TFormatRules::Add(std::wstring text, const TKwSnips* kw, TFormatRulePref* p) {
    auto r = std::make_unique<TFormatRule>(std::move(text), kw, p);
    // A text of placeholders alone has no first word. Leaving it out lets the ordering and
    // WithAnchor read the first item of each rule unchecked.
    if (r->items.empty() || r->items[0].empty()) return;
    list.push_back(std::move(r));
}

namespace {

// Compares ignoring case over the length of a; a proper prefix sorts first.
int CompareAnchor(const std::wstring& a, const std::wstring& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Positive when rule b must come before rule a.
int CompareRules(const TFormatRule& a, const TFormatRule& b) {
    for (size_t g = 0;; ++g) {
        if (g >= a.items.size() || g >= b.items.size()) return 0;
        const int c = CompareAnchor(a.items[g][0].word, b.items[g][0].word);
        if (c != 0) return c;
        // Further words are compared only while they are chained to the first.
        if (!a.items[g][0].inGroup) return 0;
        // Here b's chain ends while a's goes on, so the shorter opening is placed first: a rule
        // for DELETE alone comes before DELETE FROM.
        if (!b.items[g][0].inGroup || g + 1 >= b.items.size()) return 1;
    }
}

} // namespace

void TFormatRules::Order() {
    for (size_t i = 0; i + 1 < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (CompareRules(*list[i], *list[j]) > 0) std::swap(list[i], list[j]);
}

std::pair<size_t, size_t> TFormatRules::WithAnchor(std::wstring_view word) const {
    // A linear search that relies on Order having put equal first words side by side. The range is
    // half open, and both ends equal the list's size when no rule has the word.
    size_t lo = 0;
    while (lo < list.size() && !FmtEqWord(list[lo]->Anchor(0), word)) ++lo;
    size_t hi = lo;
    while (hi < list.size() && FmtEqWord(list[hi]->Anchor(0), word)) ++hi;
    return {lo, hi};
}

// ---- factory rules ----

std::vector<std::wstring> FactoryRuleTexts(TDbType dbType) {
    std::vector<std::wstring> r = {
        L"SELECT ...,\r\n       ...\r\n  FROM ...\r\n  JOIN ... ON ...\r\n WHERE ...\r\n   AND ...\r\n"
        L" GROUP BY ...\r\nHAVING ...\r\n   AND ...\r\n ORDER BY ...\r\n LIMIT ...",
        L"INSERT INTO ...\r\nVALUES ...",
        L"UPDATE ...\r\n   SET ...,\r\n       ...\r\n WHERE ...\r\n   AND ...",
        L"DELETE FROM ...\r\n WHERE ...\r\n   AND ...",
        L"CASE\r\n    WHEN ... THEN ...\r\n    ELSE ...\r\nEND",
        L"CREATE TABLE ... (\r\n    ...,\r\n    ...\r\n)",
    };
    // Blocks: Transact-SQL's IF, WHILE and BEGIN ... END are laid out by the engine itself;
    // the other dialects' compound statements are rules, their bodies one step in.
    switch (dbType) {
        // Returns at once, so the BEGIN and LOOP rules added behind the switch are not given to
        // these kinds.
        case dbSqlServer:
        case dbSybASE:
        case dbSybASA:
            return r;
        case dbMySql:
            r.insert(r.end(), {
                                  L"IF ... THEN\r\n    <stmtList>\r\nELSEIF ... THEN\r\n    <stmtList>\r\nELSE\r\n    "
                                  L"<stmtList>\r\nEND IF",
                                  L"WHILE ... DO\r\n    <stmtList>\r\nEND WHILE",
                                  L"REPEAT\r\n    <stmtList>\r\nUNTIL ...\r\nEND REPEAT",
                              });
            break;
        // Nothing is added here, but the plain BEGIN and LOOP rules below still follow.
        case dbSqlite:
            break;
        default:
            r.insert(
                r.end(),
                {
                    L"IF ... THEN\r\n    <stmtList>\r\nELSIF ... THEN\r\n    <stmtList>\r\nELSE\r\n    "
                    L"<stmtList>\r\nEND IF",
                    L"WHILE ... LOOP\r\n    <stmtList>\r\nEND LOOP",
                    L"FOR ... IN ... LOOP\r\n    <stmtList>\r\nEND LOOP",
                    L"BEGIN\r\n    <stmtList>\r\nEXCEPTION\r\n...\r\n    WHEN ... THEN\r\n        <stmtList>\r\nEND",
                });
            // An anonymous block's or a body's declarations (in PostgreSQL only inside PL/pgSQL).
            if (dbType == dbOracle || dbType == dbPostgre || dbType == dbRedshift || dbType == dbGreenplum)
                r.push_back(
                    L"DECLARE\r\n    <stmtList>\r\nBEGIN\r\n    <stmtList>\r\nEXCEPTION\r\n...\r\n    WHEN ... THEN\r\n"
                    L"        <stmtList>\r\nEND");
            break;
    }
    // The kinds excluded here have the longer BEGIN rule with EXCEPTION from the default branch;
    // other kinds of that branch get both forms.
    if (dbType != dbOracle && dbType != dbPostgre && dbType != dbRedshift && dbType != dbGreenplum && dbType != dbDB2)
        r.push_back(L"BEGIN\r\n    <stmtList>\r\nEND");
    r.push_back(L"LOOP\r\n    <stmtList>\r\nEND LOOP");
    return r;
}

} // namespace qv
