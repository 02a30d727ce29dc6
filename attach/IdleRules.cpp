#include "attach/IdleRules.h"

#include <algorithm>

#include "assist/KwTables.h"
#include "attach/KeyRules.h"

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

std::wstring StatementKeywordAtLineStart(const std::wstring& line) {
    size_t b = 0;
    while (b < line.size() && (line[b] == L' ' || line[b] == L'\t')) ++b;
    size_t e = b;
    while (e < line.size() && ((line[e] >= L'A' && line[e] <= L'Z') || (line[e] >= L'a' && line[e] <= L'z'))) ++e;
    if (e == b || (e < line.size() && (line[e] == L'_' || (line[e] >= L'0' && line[e] <= L'9')))) return {};
    switch (GetWordKw(line.c_str() + b, static_cast<int>(e - b))) {
        case kwSelect:
        case kwInsert:
        case kwUpdate:
        case kwMerge:
        case kwDelete:
        case kwExec:
        case kwCall:
        case kwUse:
        case kwDeclare:
        case kwSet:
        case kwAlter:
        case kwCreate:
        case kwDrop:
        case kwTruncate:
        case kwGrant:
        case kwDeny:
        case kwRevoke:
            return line.substr(b, e - b);
        default:
            return {};
    }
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
