// The connection-info text: a connection described as key=value pairs joined by ";", which
// the target layer writes for its callers and the Task Manager and other readers take apart.
// One reader and writer for every floor, so quoting is handled alike everywhere.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qv {

// The pairs in their order. A value holding ";" or '"' is written in double quotes (inner
// quotes doubled); reading splits strictly at ";" outside quotes and finds keys ignoring case.
class TConnInfo {
public:
    static TConnInfo Parse(const std::wstring& text);
    std::wstring Get(const std::wstring& key) const; // empty when absent
    bool Has(const std::wstring& key) const;
    void Add(const std::wstring& key, const std::wstring& value); // skipped when value is empty
    std::wstring Text() const;
    const std::vector<std::pair<std::wstring, std::wstring>>& Pairs() const { return pairs_; }

private:
    std::vector<std::pair<std::wstring, std::wstring>> pairs_;
};

} // namespace qv
