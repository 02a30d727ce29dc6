// The keyword list a target's formatting style hands the completion list: the style's kind
// keeps it as text, in sections. Words are separated by commas, CR and LF only (blanks belong
// to the word); "[Preferred keywords]" marks preferred keywords, "[Do not add delimiters]"
// words that are never delimited, any other bracketed name a list of follow-up words for the
// keyword of that name; words before any section are keywords.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "assist/cache/AssistCache.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

struct TTargetKeywords {
    std::vector<TAssistCache::TKwItem> items; // keywords in the style's case, preferred marked
    std::vector<std::wstring> noDelims;
    // Follow-up word lists by keyword display name, sorted by name ignoring case.
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> defaults;

    // The follow-up words after the keyword of that display name; null when it has none.
    const std::vector<std::wstring>* Defaults(const std::wstring& kwName) const;
};

// The text in a keyword case: upper, lower or initial capital; none and custom keep it.
std::wstring KwConvertStr(TKwConvert conv, const std::wstring& text);
TTargetKeywords ParseKeywordList(const std::wstring& text, TKwConvert conv);

} // namespace qv
