// The items of a target's connection-information string ("name=value" separated by ";"; a
// value in double quotes may hold ";" and doubled quotes), read by name.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qv {

class TConnInfoItems {
public:
    void Parse(const std::wstring& text);
    void Clear() { FItems.clear(); }
    // The value of the first item of that name (names compare ignoring ASCII case); empty when none.
    std::wstring Value(const std::wstring& name) const;
    // The value as a number; fallback when missing or not a number.
    int IntValue(const std::wstring& name, int fallback) const;
    const std::vector<std::pair<std::wstring, std::wstring>>& Items() const { return FItems; }

private:
    std::vector<std::pair<std::wstring, std::wstring>> FItems;
};

} // namespace qv
