#include "attach/frame/ConnInfoItems.h"

#include <cwchar>

#include "foundation/TextRules.h"

namespace qv {

void TConnInfoItems::Parse(const std::wstring& s) {
    FItems.clear();
    size_t i = 0;
    while (i < s.size()) {
        std::wstring item;
        // One item: up to the next ";" outside double quotes.
        bool quoted = false;
        for (; i < s.size(); ++i) {
            const wchar_t c = s[i];
            if (c == L'"') {
                if (quoted && i + 1 < s.size() && s[i + 1] == L'"') {
                    item += L'"';
                    ++i;
                    continue;
                }
                quoted = !quoted;
                continue;
            }
            if (c == L';' && !quoted) break;
            item += c;
        }
        ++i; // the ";"
        if (item.empty()) continue;
        const size_t eq = item.find(L'=');
        if (eq == std::wstring::npos)
            FItems.emplace_back(item, L"");
        else
            FItems.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
}

std::wstring TConnInfoItems::Value(const std::wstring& name) const {
    for (const auto& [n, v] : FItems)
        if (EqualAsciiText(n, name)) return v;
    return {};
}

int TConnInfoItems::IntValue(const std::wstring& name, int fallback) const {
    const std::wstring v = Value(name);
    if (v.empty()) return fallback;
    wchar_t* end = nullptr;
    const long long n = std::wcstoll(v.c_str(), &end, 10);
    return (end && *end == 0 && n >= -2147483647LL && n <= 2147483647LL) ? int(n) : fallback;
}

} // namespace qv
