// Case-insensitive wildcard masks: "*" and "?" (or SQL LIKE "%" and "_"), optional
// character sets, compiled once and matched many times without allocating.
#pragma once
#include <bitset>
#include <memory>
#include <string>
#include <vector>

namespace qv {

enum TMaskStates { msLiteral, msAny, msSet };

struct TMaskState {
    bool SkipTo = false;
    TMaskStates State = msLiteral;
    wchar_t Literal = 0; // upper case; 0 matches only the end of the text
    bool Negate = false;
    std::shared_ptr<std::bitset<256>> CharSet; // codes 0..255, upper case
};

class TMyMask {
public:
    TMyMask(const std::wstring& maskValue, bool isLike = false, bool allowSets = false);
    bool Matches(const std::wstring& str) const;
    // Characters of the start of p matched by the mask without its end step; 0 when none.
    int MatchesLen(const wchar_t* p) const;
    const std::vector<TMaskState>& States() const { return states_; }

private:
    int Match(const wchar_t* text, size_t lastStep) const;
    std::vector<TMaskState> states_;
};

// A comma-separated list of "*"/"?" masks; matches when any mask does.
class TMyMasks {
public:
    explicit TMyMasks(const std::wstring& maskList);
    bool Matches(const std::wstring& str) const;
    int Count() const { return static_cast<int>(list_.size()); }

private:
    std::vector<TMyMask> list_;
};

} // namespace qv
