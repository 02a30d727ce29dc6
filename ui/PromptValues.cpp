#include "ui/PromptValues.h"

namespace qv {

std::vector<std::wstring> SplitDelimitedText(const std::wstring& s, wchar_t delim) {
    std::vector<std::wstring> out;
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto blank = [](wchar_t c) { return c > 0 && c <= L' '; };
    while (i < n && blank(s[i])) ++i;
    if (i >= n) return out;
    for (;;) {
        std::wstring item;
        if (i < n && s[i] == L'"') {
            ++i;
            while (i < n) {
                if (s[i] == L'"') {
                    if (i + 1 < n && s[i + 1] == L'"') {
                        item += L'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += s[i++];
            }
            // Text right after the closing quote belongs to the entry up to a separator.
            while (i < n && !blank(s[i]) && s[i] != delim) item += s[i++];
        } else {
            while (i < n && !blank(s[i]) && s[i] != delim) item += s[i++];
        }
        out.push_back(item);
        while (i < n && blank(s[i])) ++i;
        if (i >= n) break;
        if (s[i] == delim) {
            ++i;
            while (i < n && blank(s[i])) ++i;
            if (i >= n) {
                out.emplace_back(); // a trailing delimiter ends with an empty entry
                break;
            }
        }
    }
    return out;
}

int PromptDefaultIndex(const wchar_t* def) {
    if (!def || !*def) return 0;
    int v = 0;
    bool neg = false;
    const wchar_t* p = def;
    if (*p == L'-' || *p == L'+') neg = *p++ == L'-';
    if (!*p) return 0;
    for (; *p; ++p) {
        if (*p < L'0' || *p > L'9') return 0;
        if (v > 100000000) return 0;
        v = v * 10 + (*p - L'0');
    }
    return neg ? -v : v;
}

} // namespace qv
