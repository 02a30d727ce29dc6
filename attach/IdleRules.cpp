#include "attach/IdleRules.h"

#include <algorithm>

#include "assist/KwTables.h"
#include "attach/KeyRules.h"
#include "foundation/TextRules.h"

#include <cwchar>

namespace qv {

TTimerStep TimersAfterHost(unsigned msg, unsigned key, bool listOpen) {
    if (listOpen) return TTimerStep::None;
    switch (msg) {
        case wm::LButtonDown:
            return TTimerStep::Stop;
        case wm::KeyDown:
            if (key == vk::Back || key == vk::Escape) return TTimerStep::Stop;
            return key == vk::Delete ? TTimerStep::Start : TTimerStep::None;
        case wm::Char:
            return TTimerStep::Start;
        default:
            return TTimerStep::None;
    }
}

TSyntaxTick SyntaxTimerTick(int idleSec, int delay, bool mayCheck, bool hasRepoIcon) {
    TSyntaxTick t;
    t.idleSec = idleSec + 1;
    t.runCheck = delay > 0 && t.idleSec == delay && mayCheck;
    t.checkRepo = t.idleSec == 60 && !hasRepoIcon;
    return t;
}

std::optional<TStmtHelpHead> StatementHelpHead(const std::wstring& line) {
    size_t b = 0;
    while (b < line.size() && (line[b] == L' ' || line[b] == L'\t')) ++b;
    if (b >= line.size()) return std::nullopt;
    const wchar_t f = AsciiUpper(line[b]);
    if (f != L'A' && f != L'C' && f != L'D') return std::nullopt;
    TStmtHelpHead h;
    for (const wchar_t* kw : {L"alter", L"create", L"drop", L"analyze"}) {
        const size_t n = std::wcslen(kw);
        if (line.size() - b < n || !EqualAsciiText(line.substr(b, n), kw)) continue;
        if (b + n < line.size() && line[b + n] > L' ') continue;
        h.keyword = line.substr(b, n);
        break;
    }
    if (h.keyword.empty()) return std::nullopt;
    size_t i = b + h.keyword.size() + 1;
    auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    };
    auto word = [&] {
        const size_t s = i;
        while (i < line.size() && line[i] > L' ') ++i;
        return line.substr(s, i - s);
    };
    std::wstring words;
    if (i < line.size()) {
        skipBlanks();
        words = word();
        if (EqualAsciiText(words, L"OR")) {
            const size_t at = i;
            skipBlanks();
            if (line.size() - i >= 7 && EqualAsciiText(line.substr(i, 7), L"REPLACE")) {
                i += 7;
                skipBlanks();
                words += L" REPLACE " + word();
            } else {
                i = at;
            }
        }
    }
    h.words = !words.empty();
    h.head = h.words ? h.keyword + L" " + words : h.keyword;
    h.consumed = int(std::min(i, line.size()));
    return h;
}

std::wstring StatementHelpText(const TStmtHelpHead& h, const std::wstring& keyText, const std::wstring& nodeName) {
    const std::wstring head = AsciiUpperStr(h.head);
    if (h.words && !nodeName.empty())
        return L"Click here for help with " + head + L"\r\n\r\nClick here or press " + keyText + L" for help with " +
               AsciiUpperStr(nodeName);
    return L"If you need help with " + head + L"\r\nclick here or press " + keyText;
}

bool IsCaretMoveKeyUp(unsigned key) {
    switch (key) {
        case vk::Back:
        case vk::Prior:
        case vk::Next:
        case vk::End:
        case vk::Home:
        case vk::Left:
        case vk::Up:
        case vk::Right:
        case vk::Down:
        case vk::Delete:
        case vk::Multiply:
            return true;
        default:
            return false;
    }
}

std::optional<TCommentRange> FindAutoComment(const std::wstring& line, int caret) {
    const int len = static_cast<int>(line.size());
    if (caret < 0 || len < 6) return std::nullopt;
    caret = std::min(caret, len);
    // The nearest "/*" that starts at or before the caret.
    int open = -1;
    for (int p = std::min(caret, len - 2); p >= 0; --p)
        if (line[p] == L'/' && line[p + 1] == L'*') {
            open = p;
            break;
        }
    if (open < 0 || open + 2 >= len || line[open + 2] != L'{') return std::nullopt;
    const size_t close = line.find(L"}*/", static_cast<size_t>(open + 3));
    if (close == std::wstring::npos) return std::nullopt;
    const TCommentRange r{open, static_cast<int>(close) + 3};
    if (caret < r.start || caret > r.end) return std::nullopt;
    return r;
}

} // namespace qv
