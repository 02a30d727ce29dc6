// Regular expressions over user text (whole object code, result cells, scanned rows) through
// PCRE2 on every platform, in wchar_t code units (16-bit on Windows, 32-bit elsewhere), so
// positions are indexes of the std::wstring. PCRE2 matches without recursing per character:
// a long text cannot exhaust a worker thread's stack, as std::regex's ECMAScript engine can.
// The syntax is Perl's (a superset of what the search dialogs document); the text is UTF.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace qv {

class TRegexFind {
public:
    TRegexFind();
    ~TRegexFind();
    TRegexFind(TRegexFind&&) noexcept;
    TRegexFind& operator=(TRegexFind&&) noexcept;

    // Empty when the pattern compiled; else PCRE2's reason and its place in the pattern.
    std::wstring Compile(const std::wstring& pattern, bool caseless = false);
    bool Compiled() const noexcept { return code_ != nullptr; }
    // Every non-empty match, left to right, without overlaps: at(pos, len) returns false to stop.
    void ForEach(const std::wstring& text, const std::function<bool(std::size_t pos, std::size_t len)>& at) const;
    // The first non-empty match; false when there is none.
    bool First(const std::wstring& text, std::size_t& pos, std::size_t& len) const;

private:
    struct TCode;
    std::unique_ptr<TCode> code_;
};

} // namespace qv
