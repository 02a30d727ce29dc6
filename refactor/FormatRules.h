// The rules of a formatting style, given by example: each rule text is a piece of SQL laid out
// the way the user wants that kind of statement, "..." standing for the user's own code. A rule
// becomes an ordered list of keyword groups (an anchor word, then its continuation words and
// punctuation) that the formatter matches against the code, writing each matched keyword with
// the line breaks and indentation the example shows after it.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Kinds.h"
#include "foundation/TextRules.h"

namespace qv {

class TFormatRulesPref;
class TFormatRulePref;
class TKwSnips;

// One item of a rule. Positions are 0-based offsets into the rule's text.
struct TRuleItem {
    int txt[2] = {0, 0};     // the item's own word; the start of its span
    int len[2] = {0, 0};     // the word's length; the span's length
    uint8_t eolFlags = 0;    // 1: the example breaks the line before the item; 2: after it
    bool isKw = false;       // on an anchor: the group is a barrier
    bool inGroup = false;    // on an anchor: chained to the next group ("END IF", "CREATE TABLE")
    bool isCompound = false; // on an anchor: a statement list follows the group
    int itemPos[2] = {0, 0}; // group index, item index in the group
    int brIndent = 0;        // "(" followed by a deeper-indented line: where the extra indentation begins in the span
    int eolIndent = 0;       // with a line break: the characters after the span's last line break
    std::wstring word;       // the word as the formatter writes it (the keyword list's spelling)
};
using TRuleItemArr = std::vector<TRuleItem>;

class TFormatRule {
public:
    // Parses one rule text; the formatter's keyword list (may be null) gives the items their spelling.
    TFormatRule(std::wstring text, const TKwSnips* kw, TFormatRulePref* pref = nullptr);
    TFormatRulePref* pref = nullptr;
    std::wstring text;               // the rule text the items point into
    std::vector<TRuleItemArr> items; // groups in text order; [g][0] is the anchor

    const std::wstring& Anchor(int group) const { return items[size_t(group)][0].word; }
    std::wstring_view Span(const TRuleItem& it) const {
        return std::wstring_view(text).substr(size_t(it.txt[1]), size_t(it.len[1]));
    }
    // The item the token matches from group `item` on (advanced on a match; -1 when the rule is
    // complete); topOnly leaves the current group's sub-items out. Null when none.
    const TRuleItem* FindItem(std::wstring_view token, int& item, bool topOnly) const;
    // The sub-item (never the anchor) of group `item` whose word is txt ignoring case.
    const TRuleItem* FindSubItem(std::wstring_view txt, int item) const;

private:
    void Parse(const TKwSnips* kw);
    void AddItem(TRuleItem it, bool bracketed, const TKwSnips* kw);
    void CloseGroup(size_t g, bool last);
};

// The rules of one style, in matching order (alphabetical by first anchor, shorter chains
// first); the "(header)" kid is kept as the header text.
class TFormatRules {
public:
    // From the style's enabled rule kids; a style without any takes the factory rules of its
    // dialect (FactoryRuleTexts). tabWidth > 0 turns leading tabs of each line into blanks.
    TFormatRules(TFormatRulesPref* _pref, const TKwSnips* kw, int tabWidth = 4);
    // From rule texts as they stand (tests, the options dialog's preview).
    TFormatRules(const std::vector<std::wstring>& texts, const TKwSnips* kw);
    TFormatRulesPref* pref = nullptr;
    bool isTSqlIf = false;
    bool isHeader = false;
    std::wstring header;
    std::vector<std::unique_ptr<TFormatRule>> list;

    void Order();
    // The rules whose first anchor is the word, as a range of list (the list is ordered).
    std::pair<size_t, size_t> WithAnchor(std::wstring_view word) const;

private:
    void Add(std::wstring text, const TKwSnips* kw, TFormatRulePref* p);
};

// The rule texts a style starts with when it has none of its own, per dialect.
std::vector<std::wstring> FactoryRuleTexts(TDbType dbType);
// Words of rules and code compare ignoring ASCII case (keywords are ASCII).
inline bool FmtEqWord(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}
inline bool FmtInList(std::wstring_view w, std::initializer_list<const wchar_t*> words) {
    for (const wchar_t* s : words)
        if (FmtEqWord(w, s)) return true;
    return false;
}

} // namespace qv
