#include "ui/CustomCmd.h"

#include "foundation/MySysUtils.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

TCustomCmdLine SplitCustomCommand(const std::wstring& exeFile) {
    const std::wstring s = TrimStr(exeFile);
    if (!s.empty() && s[0] == L'"') {
        const auto close = s.find(L'"', 1);
        if (close == std::wstring::npos) return {s, L""};
        return {s.substr(1, close - 1), TrimStr(s.substr(close + 1))};
    }
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] <= L' ') return {s.substr(0, i), TrimStr(s.substr(i))};
    return {s, L""};
}

namespace {
// Replaces the first placeholder by the quoted value (an empty value with no quotes at all
// when remove); a placeholder wrapped in the user's own quotes loses them for ours.
void ReplaceFirst(std::wstring& s, const wchar_t* ph, const std::wstring& value, bool remove) {
    auto pos = s.find(ph);
    if (pos == std::wstring::npos) return;
    std::size_t len = 2;
    if (pos > 0 && s[pos - 1] == L'"' && pos + 2 < s.size() && s[pos + 2] == L'"') {
        --pos;
        len = 4;
    }
    s.replace(pos, len, remove ? std::wstring() : QuoteCmdArg(value));
}
} // namespace

std::wstring FillCustomCommandArgs(const std::wstring& args, const std::wstring& file, const std::wstring* connStr) {
    if (args.empty()) return QuoteCmdArg(file);
    if (args.find(L"%1") == std::wstring::npos) return args;
    std::wstring r = args;
    ReplaceFirst(r, L"%1", file, false);
    ReplaceFirst(r, L"%2", connStr ? *connStr : std::wstring(), connStr == nullptr);
    return r;
}

} // namespace qv
