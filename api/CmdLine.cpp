/*
 * Turns a command text into sorted name=value lines once, in the constructor, which also fixes the
 * command and its value; Param then searches those lines.
 */
#include "api/CmdLine.h"

#include <algorithm>

#include "foundation/Global.h"
#include "foundation/TextRules.h"

namespace qv {

TCmdText::TCmdText(const std::wstring& text) {
    std::vector<std::wstring> raw;
    size_t b = 0;
    while (b < text.size()) {
        size_t e = text.find_first_of(L"\r\n", b);
        if (e == std::wstring::npos) e = text.size();
        if (e > b) raw.push_back(text.substr(b, e - b));
        // In "a\r\nb" e is 1 and b moves to 3; a lone CR moves it by 1.
        b = e + (e + 1 < text.size() && text[e] == L'\r' && text[e + 1] == L'\n' ? 2 : 1);
    }
    // Equal lines keep their written order, so of "OUTF=1" and "outf=1" the first written survives
    // the erase.
    std::stable_sort(raw.begin(), raw.end(),
                     [](const std::wstring& x, const std::wstring& y) { return CompareAsciiText(x, y) < 0; });
    raw.erase(std::unique(raw.begin(), raw.end(),
                          [](const std::wstring& x, const std::wstring& y) { return CompareAsciiText(x, y) == 0; }),
              raw.end());
    for (const std::wstring& l : raw) {
        const size_t eq = l.find(L'=');
        lines_.push_back(eq == std::wstring::npos ? TCmdLine{l, L""} : TCmdLine{l.substr(0, eq), l.substr(eq + 1)});
    }
    // The sorted lines are the outer loop, so their order picks the command, not the order of
    // CmdLineVerbs.
    for (const TCmdLine& l : lines_) {
        for (int i = 0; i < 16 && !task_; ++i)
            if (CompareAsciiText(l.name, CmdLineVerbs[i]) == 0) {
                task_ = i + 1;
                main_ = l.value;
            }
        if (task_) break;
    }
}

std::wstring TCmdText::Param(const std::wstring& name) const {
    for (const TCmdLine& l : lines_)
        if (CompareAsciiText(l.name, name) == 0) return l.value;
    return {};
}

} // namespace qv
