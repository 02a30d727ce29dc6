/*
 * Turns the text of a keyword list into sections, gives each keyword the style's case and answers
 * lookups that ignore case. ParseKeywordList collects words character by character and files them
 * under the section it is in; its result becomes list_ of TKwSnips. The constructor then builds a
 * sorted pointer array and a parallel array of folded keys over that list, and FindKw bisects the
 * keys. Defaults and IsNoDelimKw bisect too, so they depend on the sorting done at the end of the
 * parse. BuiltInFunctionNames reads another text and yields names that can be passed as funcs.
 */
#include "refactor/KwSnips.h"

#include <algorithm>

#include "foundation/MySysUtils.h"

namespace qv {

namespace {
// Orders names ignoring case.
bool LessText(const std::wstring& a, const std::wstring& b) { return UpperStr(a) < UpperStr(b); }
} // namespace

std::wstring KwConvertStr(TKwConvert conv, const std::wstring& text) {
    switch (conv) {
        case toUpper:
        // Converts like toUpper here; sparing the functions is the job of ParseKeywordList, which
        // doesn't call this for them.
        case toUpperNoFuncs:
            return UpperStr(text);
        case toLower:
            return LowerStr(text);
        // Only the first character of the whole text is raised, so "GROUP BY" becomes "Group by".
        case toInitCaps: {
            std::wstring s = LowerStr(text);
            if (!s.empty()) s = UpperStr(s.substr(0, 1)) + s.substr(1);
            return s;
        }
        default:
            return text;
    }
}

const std::vector<std::wstring>* TTargetKeywords::Defaults(const std::wstring& kwName) const {
    auto it = std::lower_bound(kwDefault.begin(), kwDefault.end(), kwName,
                               [](const auto& e, const std::wstring& n) { return LessText(e.first, n); });
    // lower_bound stops at the first name that is not less, which may be a different one, so
    // equality is checked as well. The pointer returned points into kwDefault.
    return it != kwDefault.end() && EqualText(it->first, kwName) ? &it->second : nullptr;
}

TTargetKeywords ParseKeywordList(const std::wstring& text, TKwConvert conv, const std::vector<std::wstring>& funcs) {
    TTargetKeywords r;
    enum { secKeywords, secPreferred, secNoDelims, secDefaults } sec = secKeywords;
    std::vector<std::wstring>* list = nullptr;
    auto add = [&](std::wstring w) {
        // CR LF pairs, doubled commas and blank lines all produce empty words, which end here.
        if (w.empty()) return;
        switch (sec) {
            case secKeywords:
            case secPreferred:
                if (conv == toUpperNoFuncs &&
                    std::any_of(funcs.begin(), funcs.end(), [&](const std::wstring& f) { return EqualText(f, w); }))
                    r.items.push_back({std::move(w), sec == secPreferred});
                else
                    r.items.push_back({KwConvertStr(conv, w), sec == secPreferred});
                break;
            case secNoDelims:
                r.kwNoDelims.push_back(std::move(w));
                break;
            case secDefaults:
                list->push_back(std::move(w));
                break;
        }
    };
    size_t i = 0;
    std::wstring word;
    while (i < text.size()) {
        const wchar_t c = text[i];
        // A bracket opens a section only at the start of a word. Blanks belong to the word, so an
        // indented "[" is ordinary text.
        if (c == L'[' && word.empty()) {
            // A section name runs to the end of its line.
            size_t end = text.find_first_of(L"\r\n", i);
            if (end == std::wstring::npos) end = text.size();
            std::wstring name = text.substr(i, end - i);
            while (!name.empty() && (name.back() == L' ' || name.back() == L'\t')) name.pop_back();
            if (EqualText(name, L"[Preferred keywords]")) {
                sec = secPreferred;
            } else if (EqualText(name, L"[Do not add delimiters]")) {
                sec = secNoDelims;
            } else {
                sec = secDefaults;
                // "[ORDER]" has 7 characters and gives the 5 after the bracket; the unclosed
                // "[ORDER" has 6 and also gives 5. Both yield "ORDER".
                std::wstring key =
                    name.substr(1, name.size() > 1 && name.back() == L']' ? name.size() - 2 : name.size() - 1);
                auto it = std::find_if(r.kwDefault.begin(), r.kwDefault.end(),
                                       [&](const auto& e) { return EqualText(e.first, key); });
                // A section name that comes again, in whatever case, adds to the list it already
                // has.
                if (it == r.kwDefault.end()) {
                    r.kwDefault.emplace_back(key, std::vector<std::wstring>{});
                    it = r.kwDefault.end() - 1;
                }
                list = &it->second; // valid until the next section adds a name
            }
            // Goes on at the line break, which then adds an empty word and so nothing.
            i = end;
            continue;
        }
        if (c == L',' || c == L'\r' || c == L'\n') {
            add(std::move(word));
            word.clear();
        } else {
            word += c;
        }
        ++i;
    }
    // The last word has no separator behind it to file it.
    add(std::move(word));
    // Must wait until the last word is added, because list points into this vector.
    std::stable_sort(r.kwDefault.begin(), r.kwDefault.end(),
                     [](const auto& a, const auto& b) { return LessText(a.first, b.first); });
    std::sort(r.kwNoDelims.begin(), r.kwNoDelims.end(), LessText);
    r.kwNoDelims.erase(std::unique(r.kwNoDelims.begin(), r.kwNoDelims.end(),
                                   [](const auto& a, const auto& b) { return EqualText(a, b); }),
                       r.kwNoDelims.end());
    return r;
}

std::vector<std::wstring> BuiltInFunctionNames(const std::wstring& customText) {
    std::vector<std::wstring> names;
    bool in = false;
    size_t i = 0;
    // The bound includes the end of the text; the empty line found there moves i past it and ends
    // the loop.
    while (i <= customText.size()) {
        size_t e = customText.find_first_of(L"\r\n", i);
        if (e == std::wstring::npos) e = customText.size();
        const std::wstring line = customText.substr(i, e - i);
        if (!line.empty() && line[0] == L'[') {
            in = EqualText(TrimStr(line), L"[built-in functions]");
        } else if (in) {
            const size_t br = line.find(L'(');
            if (br != std::wstring::npos && br > 0) names.push_back(TrimStr(line.substr(0, br)));
        }
        i = e + 1;
    }
    return names;
}

TKwSnips::TKwSnips(const std::wstring& kwList, TKwConvert conv, const std::vector<std::wstring>& funcs)
    : list_(ParseKeywordList(kwList, conv, funcs)) {
    sorted_.reserve(list_.items.size());
    for (const auto& it : list_.items) {
        // The pointers lead into list_.items, which must not change from here on.
        sorted_.push_back(&it);
        if (it.preferred) ++kwPrefCnt;
    }
    // Keywords are ASCII: keys fold a-z only, as the lookup does.
    auto fold = [](std::wstring s) {
        for (wchar_t& c : s) c = AsciiUpper(c);
        return s;
    };
    // Stable, so of entries that differ only in case the first in the list comes first, and that
    // is the one FindKw returns.
    std::stable_sort(sorted_.begin(), sorted_.end(), [&](auto* a, auto* b) { return fold(a->body) < fold(b->body); });
    keys_.reserve(sorted_.size());
    for (auto* it : sorted_) keys_.push_back(fold(it->body));
}

const TAssistCache::TKwItem* TKwSnips::FindKw(std::wstring_view word) const {
    if (word.size() < 2) return nullptr;
    // Keys are upper case; the word is folded while it is compared (no copy per token).
    auto cmp = [](const std::wstring& k, std::wstring_view w) {
        // Must order exactly as the sort of the keys does: the first differing character decides,
        // then the length, so "IN" stands before "INT".
        const size_t n = std::min(k.size(), w.size());
        for (size_t i = 0; i < n; ++i) {
            const wchar_t a = k[i], b = AsciiUpper(w[i]);
            if (a != b) return a < b;
        }
        return k.size() < w.size();
    };
    auto at = std::lower_bound(keys_.begin(), keys_.end(), word, cmp);
    if (at == keys_.end() || at->size() != word.size()) return nullptr;
    for (size_t i = 0; i < word.size(); ++i)
        if ((*at)[i] != AsciiUpper(word[i])) return nullptr;
    return sorted_[size_t(at - keys_.begin())];
}

const TAssistCache::TKwItem* TKwSnips::FindKw(wchar_t* txt, size_t len, bool isCopy) const {
    const TAssistCache::TKwItem* kw = FindKw(std::wstring_view(txt, len));
    // Writes into the caller's own buffer of len characters, so the spelling has to be of that
    // length.
    if (kw && isCopy && kw->body.size() == len) std::copy(kw->body.begin(), kw->body.end(), txt);
    return kw;
}

bool TKwSnips::IsNoDelimKw(std::wstring_view word) const {
    // Has to use the comparison the list was sorted with.
    return std::binary_search(list_.kwNoDelims.begin(), list_.kwNoDelims.end(), std::wstring(word), LessText);
}

} // namespace qv
