#include "api/CmdLine.h"

#include <algorithm>

#include "foundation/Global.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {
int CompareNoCase(const std::wstring& a, const std::wstring& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace

TCmdText::TCmdText(const std::wstring& text) {
    std::vector<std::wstring> raw;
    size_t b = 0;
    while (b < text.size()) {
        size_t e = text.find_first_of(L"\r\n", b);
        if (e == std::wstring::npos) e = text.size();
        if (e > b) raw.push_back(text.substr(b, e - b));
        b = e + (e + 1 < text.size() && text[e] == L'\r' && text[e + 1] == L'\n' ? 2 : 1);
    }
    std::stable_sort(raw.begin(), raw.end(),
                     [](const std::wstring& x, const std::wstring& y) { return CompareNoCase(x, y) < 0; });
    raw.erase(std::unique(raw.begin(), raw.end(),
                          [](const std::wstring& x, const std::wstring& y) { return CompareNoCase(x, y) == 0; }),
              raw.end());
    for (const std::wstring& l : raw) {
        const size_t eq = l.find(L'=');
        lines_.push_back(eq == std::wstring::npos ? TCmdLine{l, L""} : TCmdLine{l.substr(0, eq), l.substr(eq + 1)});
    }
    for (const TCmdLine& l : lines_) {
        for (int i = 0; i < 16 && !task_; ++i)
            if (CompareNoCase(l.name, CmdLineVerbs[i]) == 0) {
                task_ = i + 1;
                main_ = l.value;
            }
        if (task_) break;
    }
}

std::wstring TCmdText::Param(const std::wstring& name) const {
    for (const TCmdLine& l : lines_)
        if (CompareNoCase(l.name, name) == 0) return l.value;
    return {};
}

} // namespace qv
