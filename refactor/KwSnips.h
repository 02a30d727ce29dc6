// The keyword list of a formatting style: what the completion list offers, the spelling the
// formatter and the typing aids give keywords. The style's kind keeps it as text, in sections. Words are separated by commas, CR and LF only (blanks belong
// to the word); "[Preferred keywords]" marks preferred keywords, "[Do not add delimiters]"
// words that are never delimited, any other bracketed name a list of follow-up words for the
// keyword of that name; words before any section are keywords.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assist/cache/AssistCache.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

struct TTargetKeywords {
    std::vector<TAssistCache::TKwItem> items; // keywords in the style's case, preferred marked
    std::vector<std::wstring> kwNoDelims;     // the "do not add delimiters" words, sorted ignoring case
    // Follow-up word lists by keyword display name, sorted by name ignoring case.
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> kwDefault;

    // The follow-up words after the keyword of that display name; null when it has none.
    const std::vector<std::wstring>* Defaults(const std::wstring& kwName) const;
};

// The text in a keyword case: upper, lower or initial capital; none and custom keep it.
std::wstring KwConvertStr(TKwConvert conv, const std::wstring& text);
// funcs: names that keep the list's spelling (toUpperNoFuncs: the built-in functions).
TTargetKeywords ParseKeywordList(const std::wstring& text, TKwConvert conv,
                                 const std::vector<std::wstring>& funcs = {});
// The names of the "[built-in functions]" section of a completion options text: each line with
// a "(" gives the text before it; the section ends at the next line that starts with "[".
std::vector<std::wstring> BuiltInFunctionNames(const std::wstring& customText);

// The keyword list as the formatter and the typing aids ask it: a word's spelling, looked up
// ignoring case.
class TKwSnips {
public:
    TKwSnips(const std::wstring& kwList, TKwConvert conv, const std::vector<std::wstring>& funcs = {});
    const TTargetKeywords& List() const { return list_; }
    bool Empty() const { return list_.items.empty(); }
    int PrefCount() const { return kwPrefCnt; }
    // The entry equal to the word ignoring case; none for words under 2 characters.
    const TAssistCache::TKwItem* FindKw(std::wstring_view word) const;
    // As FindKw; with a hit the word is overwritten in place by the entry's spelling.
    const TAssistCache::TKwItem* FindKw(wchar_t* txt, size_t len, bool isCopy) const;
    bool IsNoDelimKw(std::wstring_view word) const;

private:
    TTargetKeywords list_;
    std::vector<const TAssistCache::TKwItem*> sorted_; // by upper-case spelling
    std::vector<std::wstring> keys_;                   // upper-case spellings, in sorted_ order
    int kwPrefCnt = 0;
};

} // namespace qv
