#include "ui/synedit/HugeText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/TextRules.h"
#include "ui/synedit/SqlWords.h"

namespace qv {

namespace {

constexpr auto kIdentChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[std::size_t(c)] = c > 127 || c == '#' || c == '$' || c == '@' || c == '_' || (c >= '0' && c <= '9') ||
                            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return t;
}();
inline bool IsIdentChar(unsigned char c) noexcept { return kIdentChars[c]; }

// Most tokens are a few bytes long: a call of memset for each cost more than the tokenizing.
inline void FillStyle(uint8_t* d, std::size_t n, uint8_t v) noexcept {
    if (n >= 16) {
        std::memset(d, v, n);
        return;
    }
    const uint64_t eight = 0x0101010101010101ull * v;
    if (n >= 8) {
        std::memcpy(d, &eight, 8);
        std::memcpy(d + n - 8, &eight, 8);
    } else if (n >= 4) {
        const auto four = uint32_t(eight);
        std::memcpy(d, &four, 4);
        std::memcpy(d + n - 4, &four, 4);
    } else {
        d[0] = v;
        if (n > 1) d[1] = v;
        if (n > 2) d[2] = v;
    }
}

// Scanner states: in code, a block comment on its first line / past a line end, a string on
// its first line / past a line end, a line comment.
enum : int { stCode, stBlock, stBlockLines, stString, stStringLines, stLineComment, stCount };
constexpr bool InConstruct(int state) noexcept { return state != stCode && state != stLineComment; }
constexpr bool InComment(int state) noexcept { return state == stBlock || state == stBlockLines; }

// Per state, the bytes the range scan may step over without a look (nothing they could start,
// end or change in that state): most of a text is such bytes, so the scan runs as a plain loop
// over them. A line end stays a stop wherever it changes a state or (in code) starts a line
// where the scan may agree with the old list.
constexpr auto kPassBytes = [] {
    std::array<std::array<bool, 256>, stCount> t{};
    const auto stops = [&](int state, std::string_view s) {
        t[std::size_t(state)].fill(true);
        for (char c : s) t[std::size_t(state)][static_cast<unsigned char>(c)] = false;
    };
    stops(stCode, "/'-\n");
    stops(stBlock, "*\n");
    stops(stBlockLines, "*");
    stops(stString, "\\'\n");
    stops(stStringLines, "\\'");
    stops(stLineComment, "\n\r");
    return t;
}();

} // namespace

void THugeTextHighlighter::Init(TSqlDialect dialect) {
    FDialect = dialect;
    FDbType = SqlDialectInfo(dialect).tag;
    switch (FDbType) {
        case dbSqlServer:
        case dbSybASE:
        case dbSybASA:
        case dbAccess:
            FDelim = '[';
            break;
        case dbMySql:
            FDelim = '`';
            break;
        default:
            FDelim = 0;
    }
    if (std::find(FWords.begin(), FWords.end(), dialect) == FWords.end()) FWords.push_back(dialect);
    FWordCache.fill({});
    FPrevNext = 0;
    FPrevStl = -1;
}

int THugeTextHighlighter::WordStyle(std::string_view upper) const {
    for (TSqlDialect d : FWords) {
        const TSqlStyle s = SqlWordStyle(d, upper);
        if (s != ssIdentifier) return s;
    }
    return ssIdentifier;
}

std::ptrdiff_t THugeTextHighlighter::RangeAt(std::ptrdiff_t pos) const noexcept {
    const auto it = std::upper_bound(FCmts.begin(), FCmts.end(), pos,
                                     [](std::ptrdiff_t p, const TConstruct& r) { return p < r.start; });
    return it == FCmts.begin() ? -1 : std::ptrdiff_t(it - FCmts.begin()) - 1;
}

std::ptrdiff_t THugeTextHighlighter::OpenAtKnownEnd(bool& comment) const noexcept {
    if (FScanEnd < 0) {
        comment = FOpenComment;
        return FOpenStart;
    }
    // Only a construct already over a line end: one on its first line begins after the last
    // line start the scan passed, and the tokenizer finds where it ends on that line.
    comment = InComment(FScanState.state);
    return FScanState.state == stBlockLines || FScanState.state == stStringLines ? FScanState.start : -1;
}

int THugeTextHighlighter::Token(const TTextView& t, std::ptrdiff_t pos, std::ptrdiff_t& end) const {
    const char* const p = t.p - t.base; // p[i] for i in [t.base, t.End())
    const std::ptrdiff_t last = t.End();
    std::ptrdiff_t i = pos;
    while (i < last && static_cast<unsigned char>(p[i]) >= 1 && static_cast<unsigned char>(p[i]) <= 32) ++i;
    if (i > pos) {
        end = i;
        return -1;
    }
    const char c = t.At(pos), n = t.At(pos + 1);
    // Words first: most tokens are words, and no other token starts with a word's first
    // character but a national string (N'...).
    if (IsIdentChar(static_cast<unsigned char>(c)) && !IsAsciiDigit(c) && !(c == 'N' && n == '\''))
        return Word(t, pos, end);
    if ((FDelim && c == FDelim) || (c == '"' && FDelim == '[')) {
        const char close = c == '[' ? ']' : c;
        i = pos + 1;
        while (i < last && t.At(i) != close) ++i;
        end = std::min(i + 1, last);
        return ssIdentifier;
    }
    if (c == '\'' || (c == 'N' && n == '\'')) {
        i = pos + (c == 'N' ? 2 : 1);
        while (i < last && t.At(i) != '\'') i += (t.At(i) == '\\' && t.At(i + 1) == '\'') ? 2 : 1;
        end = std::min(i + 1, last);
        return ssString;
    }
    if (c == '\0') {
        end = pos + 1; // a NUL inside the text is one blank
        return -1;
    }
    if (c == '!' || c == '<' || c == '>') {
        end = pos + ((n == '=' || (c == '<' && n == '>')) ? 2 : 1);
        return ssSymbol;
    }
    if (c == '-' && n == '-') {
        i = pos + 2;
        while (i < last && p[i] != '\n' && p[i] != '\r' && p[i] != '\0') ++i;
        end = i;
        return ssComment;
    }
    if (c == '/' && n == '*') {
        i = pos + 2;
        while (i < last && !(t.At(i) == '*' && t.At(i + 1) == '/')) ++i;
        end = std::min(i + 2, last);
        return ssComment;
    }
    if (IsAsciiDigit(c)) {
        bool point = false;
        i = pos;
        while (i < last && (IsAsciiDigit(t.At(i)) || (t.At(i) == '.' && !point))) point |= t.At(i++) == '.';
        end = i;
        return ssNumber;
    }
    end = pos + 1;
    return ssSymbol;
}

int THugeTextHighlighter::Word(const TTextView& t, std::ptrdiff_t pos, std::ptrdiff_t& end) const {
    const char* const p = t.p - t.base;
    const std::ptrdiff_t last = t.End();
    // No word of the lists is longer than the buffer: a longer one is an identifier.
    char upper[40];
    std::size_t n8 = 0;
    std::ptrdiff_t i = pos;
    while (i < last && IsIdentChar(static_cast<unsigned char>(p[i]))) {
        const char ch = p[i++];
        if (n8 < sizeof(upper))
            upper[n8++] = AsciiUpper(ch);
        else
            n8 = sizeof(upper) + 1;
    }
    end = i;
    if (n8 > sizeof(upper)) return ssIdentifier;
    if (n8 > 16) return WordStyle(std::string_view(upper, n8));
    // A script repeats its words: the last word seen in each slot answers without the lists.
    TWordSlot key{};
    std::memcpy(key.word, upper, n8);
    key.len = uint8_t(n8);
    uint64_t lo, hi;
    std::memcpy(&lo, key.word, 8);
    std::memcpy(&hi, key.word + 8, 8);
    TWordSlot& slot = FWordCache[((lo ^ (hi * 0x9E3779B97F4A7C15ull)) * 0x9E3779B97F4A7C15ull + n8) >> 55];
    if (slot.len == key.len && std::memcmp(slot.word, key.word, 16) == 0) return slot.style;
    key.style = WordStyle(std::string_view(upper, n8));
    slot = key;
    return key.style;
}

bool THugeTextHighlighter::GetStyleEntry(const TTextView& text, std::ptrdiff_t top, std::ptrdiff_t pos,
                                         std::ptrdiff_t& end, TEntry& entry) {
    if (pos < top) {
        end = top;
        return false;
    }
    const auto sameLine = [&](std::ptrdiff_t a, std::ptrdiff_t b) {
        for (std::ptrdiff_t i = a; i < b; ++i)
            if (text.At(i) == '\n') return false;
        return true;
    };
    if (pos < FPrevNext && sameLine(pos, FPrevNext)) {
        end = FPrevNext;
        if (FPrevStl < 0) return false;
        entry = {FPrevStl, pos, end};
        return true;
    }
    if (const std::ptrdiff_t r = RangeAt(pos); r >= 0 && pos < FCmts[std::size_t(r)].end) {
        const TConstruct& g = FCmts[std::size_t(r)];
        end = g.end;
        entry = {g.comment ? ssComment : ssString, g.start, g.end};
        return true;
    }
    if (pos >= text.End()) {
        end = pos;
        return false;
    }
    const int style = Token(text, pos, end);
    FPrevNext = end;
    FPrevStl = style;
    if (style < 0) return false;
    entry = {style, pos, end};
    return true;
}

void THugeTextHighlighter::StyleRange(const TTextView& text, std::ptrdiff_t from, std::ptrdiff_t to,
                                      uint8_t* out) const {
    std::ptrdiff_t pos = from;
    std::ptrdiff_t r = RangeAt(pos);
    bool openComment = false;
    const std::ptrdiff_t openStart = OpenAtKnownEnd(openComment);
    const auto fill = [&](std::ptrdiff_t a, std::ptrdiff_t b, int style) {
        a = std::max(a, from);
        b = std::min(b, to);
        if (b > a) FillStyle(out + (a - from), std::size_t(b - a), uint8_t(style < 0 ? ssDefault : style));
    };
    while (pos < to) {
        while (r + 1 < std::ptrdiff_t(FCmts.size()) && FCmts[std::size_t(r + 1)].start <= pos) ++r;
        if (r >= 0 && pos < FCmts[std::size_t(r)].end) {
            const TConstruct& g = FCmts[std::size_t(r)];
            fill(pos, g.end, g.comment ? ssComment : ssString);
            pos = g.end;
            continue;
        }
        if (openStart >= 0 && pos >= openStart) {
            // The construct left open runs to the end, as its token does from its start.
            fill(pos, to, openComment ? ssComment : ssString);
            break;
        }
        if (pos >= text.End()) {
            fill(pos, to, -1);
            break;
        }
        // Tokens up to the next range (or the open construct, or the end of the view).
        std::ptrdiff_t stop = std::min(to, text.End());
        if (r + 1 < std::ptrdiff_t(FCmts.size())) stop = std::min(stop, FCmts[std::size_t(r + 1)].start);
        if (openStart >= 0) stop = std::min(stop, openStart);
        do {
            std::ptrdiff_t end = pos;
            const int style = Token(text, pos, end);
            end = std::max(end, pos + 1);
            fill(pos, end, style);
            pos = end;
        } while (pos < stop);
    }
}

template <class Agrees>
std::ptrdiff_t THugeTextHighlighter::Scan(const ITextSource& src, std::ptrdiff_t from, TScan& st,
                                          std::vector<TConstruct>& out, std::ptrdiff_t syncFrom, Agrees&& agrees,
                                          std::ptrdiff_t stopAt, bool& synced) const {
    const std::ptrdiff_t length = src.Length();
    synced = false;
    // The window always holds the character before i too (to see line starts and "N'").
    TTextView t = src.View(from > 0 ? from - 1 : 0);
    std::ptrdiff_t i = from;
    // Every character is seen with the one after it, up to the second-to-last.
    while (i + 1 < length) {
        if (i >= stopAt) return i;
        if (i + 1 >= t.End()) t = src.View(i > 0 ? i - 1 : 0);
        // A line start in code where the old list says code too: the rest is as it was.
        if (st.state == stCode && i >= syncFrom && (i == 0 || t.At(i - 1) == '\n') && agrees(i)) {
            synced = true;
            return i;
        }
        {
            const auto& pass = kPassBytes[std::size_t(st.state)];
            const char* const q = t.p - t.base;
            const std::ptrdiff_t lim = std::min({t.End() - 1, stopAt, length - 1});
            const std::ptrdiff_t at = i;
            while (i < lim && pass[static_cast<unsigned char>(q[i])]) ++i;
            if (i > at) continue; // no line start was passed: a line end is never passed in code
        }
        const char c = t.At(i), n = t.At(i + 1);
        switch (st.state) {
            case stCode:
                if (c == '/' && n == '*') {
                    st = {stBlock, i};
                    ++i;
                } else if (c == '\'') {
                    st = {stString, i > 0 && t.At(i - 1) == 'N' ? i - 1 : i};
                } else if (c == '-' && n == '-') {
                    st.state = stLineComment;
                    ++i;
                }
                break;
            case stBlock:
            case stBlockLines:
                if (c == '*' && n == '/') {
                    if (st.state == stBlockLines) out.push_back({st.start, i + 2, true});
                    st.state = stCode;
                    ++i;
                }
                break;
            case stString:
            case stStringLines:
                if (c == '\\' && n == '\'') {
                    ++i; // an escaped quote stays in the string
                } else if (c == '\'') {
                    if (st.state == stStringLines) out.push_back({st.start, i + 1, false});
                    st.state = stCode;
                }
                break;
            case stLineComment:
                if (c == '\n' || c == '\r') st.state = stCode;
                break;
        }
        if (c == '\n') {
            if (st.state == stBlock)
                st.state = stBlockLines;
            else if (st.state == stString)
                st.state = stStringLines;
        }
        ++i;
    }
    return length;
}

void THugeTextHighlighter::ScanRanges(const ITextSource& text, std::ptrdiff_t start) {
    FScanState = {stCode, start};
    FScanEnd = start;
    FScanned = true;
    ContinueScan(text, PTRDIFF_MAX);
}

bool THugeTextHighlighter::ContinueScan(const ITextSource& text, std::ptrdiff_t bytes) {
    if (FScanEnd < 0) return true;
    bool synced = false;
    const std::ptrdiff_t stopAt = bytes >= PTRDIFF_MAX - FScanEnd ? PTRDIFF_MAX : FScanEnd + bytes;
    const std::ptrdiff_t stop = Scan(
        text, FScanEnd, FScanState, FCmts, PTRDIFF_MAX, [](std::ptrdiff_t) { return false; }, stopAt, synced);
    if (stop < text.Length()) {
        FScanEnd = stop;
        return false;
    }
    FOpenStart = FScanState.state == stBlockLines || FScanState.state == stStringLines ? FScanState.start : -1;
    FOpenComment = InComment(FScanState.state);
    FScanEnd = -1;
    return true;
}

void THugeTextHighlighter::Reset() noexcept {
    FCmts.clear();
    FOpenStart = -1;
    FScanEnd = -1;
    FScanned = false;
    FPrevNext = 0;
    FPrevStl = -1;
}

THugeTextHighlighter::TRange THugeTextHighlighter::TextChanged(const ITextSource& text, std::ptrdiff_t pos,
                                                               std::ptrdiff_t delta, std::ptrdiff_t limit) {
    FPrevNext = 0;
    FPrevStl = -1;
    const std::ptrdiff_t length = text.Length();
    if (!FScanned) {
        FCmts.clear();
        FOpenStart = -1;
        FScanState = {stCode, 0};
        FScanEnd = 0;
        FScanned = true;
        ContinueScan(text, limit);
        return {0, length};
    }
    pos = std::clamp<std::ptrdiff_t>(pos, 0, length);
    // The old text's edited span was [pos, oldEnd); the new one's is [pos, newEnd).
    const std::ptrdiff_t oldEnd = pos + std::max<std::ptrdiff_t>(-delta, 0);
    const std::ptrdiff_t newEnd = pos + std::max<std::ptrdiff_t>(delta, 0);
    const std::ptrdiff_t oldScanEnd = FScanEnd; // -1: the old list was whole
    // Past where a pending scan stands (its last step saw the character there): it will read it.
    if (oldScanEnd >= 0 && pos > oldScanEnd) return {pos, pos};
    // Start at pos's line start, in code there, or at the construct that holds it.
    std::ptrdiff_t s = pos;
    {
        TTextView t = text.View(pos > 0 ? pos - 1 : 0);
        while (s > 0) {
            if (s - 1 < t.base) t = text.View(s - 1);
            if (t.At(s - 1) == '\n') break;
            --s;
        }
    }
    // Ranges wholly before s stay (they are apart and in order, so their ends are in order too:
    // a key in a large file must not walk the hundreds of thousands before it).
    std::size_t keep =
        std::size_t(std::partition_point(FCmts.begin(), FCmts.end(), [&](const TConstruct& r) { return r.end <= s; }) -
                    FCmts.begin());
    if (keep < FCmts.size() && FCmts[keep].start < s) s = FCmts[keep].start;
    if (FOpenStart >= 0 && FOpenStart < s) s = FOpenStart;
    // So is the construct a pending scan stands in.
    const std::ptrdiff_t pendingOpen = oldScanEnd >= 0 && InConstruct(FScanState.state) ? FScanState.start : -1;
    if (pendingOpen >= 0 && pendingOpen < s) s = pendingOpen;
    // The old list in the new text's positions, from index `keep` on.
    const auto oldPos = [&](std::ptrdiff_t p) { return p - delta; };
    const std::ptrdiff_t oldOpen = FOpenStart;
    const auto agrees = [&](std::ptrdiff_t p) {
        const std::ptrdiff_t o = oldPos(p);
        if (o < oldEnd) return false;
        if (oldOpen >= 0 && o > oldOpen) return false;
        if (pendingOpen >= 0 && o > pendingOpen) return false;
        if (oldScanEnd >= 0 && o >= oldScanEnd) return false;
        const auto it = std::upper_bound(FCmts.begin() + std::ptrdiff_t(keep), FCmts.end(), o,
                                         [](std::ptrdiff_t x, const TConstruct& r) { return x < r.start; });
        return it == FCmts.begin() + std::ptrdiff_t(keep) || std::prev(it)->end <= o;
    };
    std::vector<TConstruct> found;
    TScan st{stCode, s};
    // The scan may stop where the old list ended (a scan was still pending there) or at the
    // limit; what follows is then left to ContinueScan.
    const std::ptrdiff_t pendingAt = oldScanEnd >= 0 ? oldScanEnd + delta : PTRDIFF_MAX;
    const std::ptrdiff_t stopAt = std::min(pendingAt, limit >= PTRDIFF_MAX - newEnd ? PTRDIFF_MAX : newEnd + limit);
    bool synced = false;
    // A line start agrees only past the new text, where the line end before it is old text too.
    const std::ptrdiff_t stop = Scan(text, s, st, found, newEnd + 1, agrees, stopAt, synced);
    TRange changed{pos, pos};
    const auto widen = [&](const TConstruct& r) {
        changed.start = std::min(changed.start, r.start);
        changed.end = std::max(changed.end, r.end);
    };
    if (!synced) {
        // Every old range from `keep` on is replaced by the scan's, and what it has not reached
        // yet is unknown: the styling from s on may change.
        FCmts.erase(FCmts.begin() + std::ptrdiff_t(keep), FCmts.end());
        FCmts.insert(FCmts.end(), found.begin(), found.end());
        if (stop >= length) {
            FOpenStart = st.state == stBlockLines || st.state == stStringLines ? st.start : -1;
            FOpenComment = InComment(st.state);
            FScanEnd = -1;
        } else {
            FOpenStart = -1;
            FScanEnd = stop;
            FScanState = st;
        }
        return {s, length};
    }
    // Old ranges from `keep` up to the stop (in old positions) are replaced by what was found.
    std::size_t tail = keep;
    const std::ptrdiff_t oldStop = oldPos(stop);
    while (tail < FCmts.size() && FCmts[tail].start < oldStop) ++tail;
    std::vector<TConstruct> gone(FCmts.begin() + std::ptrdiff_t(keep), FCmts.begin() + std::ptrdiff_t(tail));
    for (TConstruct& r : gone) {
        if (r.start >= oldEnd) {
            r.start += delta;
            r.end += delta;
        } else {
            r.end = r.end >= oldEnd ? r.end + delta : std::min(r.end, pos);
        }
    }
    // As many found as gone (a key within code or a comment): in place, not moving the rest.
    if (found.size() == gone.size()) {
        std::copy(found.begin(), found.end(), FCmts.begin() + std::ptrdiff_t(keep));
    } else {
        FCmts.erase(FCmts.begin() + std::ptrdiff_t(keep), FCmts.begin() + std::ptrdiff_t(tail));
        FCmts.insert(FCmts.begin() + std::ptrdiff_t(keep), found.begin(), found.end());
    }
    for (std::size_t k = keep + found.size(); k < FCmts.size(); ++k) {
        FCmts[k].start += delta;
        FCmts[k].end += delta;
    }
    if (oldOpen >= 0) FOpenStart = oldOpen >= oldEnd ? oldOpen + delta : oldOpen;
    if (oldScanEnd >= 0) {
        FScanEnd = oldScanEnd + delta;
        if (FScanState.start >= oldEnd) FScanState.start += delta;
    }
    // The old and the new ranges of the rescanned span differ where they are not the same range.
    for (const TConstruct& r : gone)
        if (std::find(found.begin(), found.end(), r) == found.end()) widen(r);
    for (const TConstruct& r : found)
        if (std::find(gone.begin(), gone.end(), r) == gone.end()) widen(r);
    // The tokens after a changed range's end, to the end of its line, change with it.
    if (changed.end > changed.start && changed.end < length) {
        TTextView t = text.View(changed.end);
        while (changed.end < length) {
            if (changed.end >= t.End()) t = text.View(changed.end);
            if (t.At(changed.end) == '\n') break;
            ++changed.end;
        }
    }
    return changed;
}

} // namespace qv
