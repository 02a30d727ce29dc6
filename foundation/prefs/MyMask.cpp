/*
 * Compiles a wildcard mask into a row of steps, one per character to match, and walks text along
 * them. A "*" gets no step of its own: it sets SkipTo on the step after it, and every mask closes
 * with a step that matches only the end of the text. Match does the work for both queries: Matches
 * runs it through the end step, MatchesLen stops one step earlier and so measures a prefix.
 */
#include "foundation/prefs/MyMask.h"

#include "foundation/TextRules.h"

namespace qv {

namespace {

// A code above 255 is in no set, so a plain set refuses such a character and a negated one accepts
// it.
bool InSet(const TMaskState& s, wchar_t c) {
    uint32_t u = static_cast<uint32_t>(AsciiUpper(c));
    return u < 256 && s.CharSet->test(u);
}
} // namespace

TMyMask::TMyMask(const std::wstring& mask, bool isLike, bool allowSets) {
    bool skip = false;
    const wchar_t one = isLike ? L'_' : L'?';
    const wchar_t neg = isLike ? L'^' : L'!';
    size_t i = 0;
    while (i < mask.size()) {
        wchar_t c = mask[i];
        // "%" is a run of any length in both modes, while "*" is an ordinary character in LIKE
        // mode.
        if (c == L'%' || (c == L'*' && !isLike)) {
            skip = true;
            ++i;
            continue;
        }
        TMaskState st;
        if (c == one) {
            ++i;
            if (skip) continue; // "*?" is the same as "*"
            st.State = msAny;
        } else if (c == L'[' && allowSets) {
            ++i;
            st.State = msSet;
            st.CharSet = std::make_shared<std::bitset<256>>();
            if (i < mask.size() && mask[i] == neg) {
                st.Negate = true;
                ++i;
            }
            // The character a following "-" can start a range from, or -1 for none. In "[a-f]" the
            // "a" sets bit 65, then "-" fills 65 to 70. A "-" without a start is dropped, and one
            // just before "]" stands for itself.
            int lastSingle = -1;
            while (i < mask.size() && mask[i] != L']') {
                wchar_t m = mask[i];
                if (m == L'-' && lastSingle >= 0 && i + 1 < mask.size() && mask[i + 1] != L']') {
                    uint32_t hi = static_cast<uint32_t>(AsciiUpper(mask[i + 1])) % 256;
                    for (uint32_t k = static_cast<uint32_t>(lastSingle); k <= hi; ++k) st.CharSet->set(k);
                    lastSingle = -1;
                    i += 2;
                    continue;
                }
                if (m == L'-' && lastSingle < 0) {
                    ++i;
                    continue;
                }
                uint32_t code = static_cast<uint32_t>(AsciiUpper(m)) % 256;
                st.CharSet->set(code);
                lastSingle = static_cast<int>(code);
                ++i;
            }
            // A set that is never closed runs to the end of the mask.
            if (i < mask.size()) ++i; // the closing "]"
        } else {
            st.State = msLiteral;
            st.Literal = AsciiUpper(c);
            ++i;
        }
        st.SkipTo = skip;
        skip = false;
        states_.push_back(std::move(st));
    }
    // A trailing "*" lands on this step, which then skips the rest of the text. It also means
    // states_ is never empty, which Matches relies on.
    TMaskState end;
    end.State = msLiteral;
    end.Literal = 0;
    end.SkipTo = skip;
    states_.push_back(end);
}

// Returns the number of characters taken by steps 0 to lastStep, or -1.
int TMyMask::Match(const wchar_t* text, size_t lastStep) const {
    // Steps between two skips each take exactly one character, so once a later skip step
    // has been reached an earlier one never needs to move again: keeping only the newest
    // backtracking point gives the same answers as a full store, in O(text x mask) time
    // for any number of "*" (a full store is exponential on hostile masks).
    const wchar_t* backP = nullptr;
    size_t backStep = 0;
    const wchar_t* p = text;
    size_t i = 0;
    for (;;) {
        bool failed = false;
        for (; i <= lastStep; ++i) {
            const TMaskState& s = states_[i];
            if (s.SkipTo) {
                if (s.State == msLiteral) {
                    while (*p && AsciiUpper(*p) != s.Literal) ++p;
                } else if (s.State == msSet) {
                    while (*p && InSet(s, *p) == s.Negate) ++p;
                }
                if (*p) {
                    // A retry starts one character past this candidate. "*ab" on "aab" takes the
                    // first "a", fails on "b", then resumes at index 1 and succeeds.
                    backP = p + 1;
                    backStep = i;
                } else
                    backP = nullptr;
            }
            bool ok;
            switch (s.State) {
                case msLiteral:
                    ok = AsciiUpper(*p) == s.Literal;
                    break;
                case msSet:
                    ok = *p && InSet(s, *p) != s.Negate;
                    break;
                default:
                    ok = *p != 0;
                    break;
            }
            if (!ok) {
                failed = true;
                break;
            }
            // The end step matches the terminator without moving past it.
            if (*p) ++p;
        }
        if (!failed) return static_cast<int>(p - text);
        if (!backP) return -1;
        p = backP;
        i = backStep;
        backP = nullptr;
    }
}

bool TMyMask::Matches(const std::wstring& str) const { return Match(str.c_str(), states_.size() - 1) >= 0; }

int TMyMask::MatchesLen(const wchar_t* p) const {
    // Only the end step is there: an empty mask or a lone "*".
    if (states_.size() < 2) return 0;
    int n = Match(p, states_.size() - 2);
    return n < 0 ? 0 : n;
}

TMyMasks::TMyMasks(const std::wstring& maskList) {
    size_t i = 0;
    while (i <= maskList.size()) {
        size_t e = maskList.find(L',', i);
        if (e == std::wstring::npos) e = maskList.size();
        // Empty items are dropped, so "a,,b" gives two masks and an empty list matches nothing.
        if (e > i) list_.emplace_back(maskList.substr(i, e - i));
        i = e + 1;
    }
}

bool TMyMasks::Matches(const std::wstring& str) const {
    for (const TMyMask& m : list_)
        if (m.Matches(str)) return true;
    return false;
}

} // namespace qv
