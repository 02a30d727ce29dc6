// The custom objects of one cache: the sections of the completion options' custom text (header
// line with brackets) with their entries, argument lists and comments, parsed once per cache.
#pragma once
#include <deque>
#include <string>

#include "assist/cache/CacheRows.h"

namespace qv {

class TAssistCache;

class TCustomObjects {
public:
    explicit TCustomObjects(TAssistCache& cache) : c_(cache) {}
    // The section named `name` (any case); the whole text is parsed on the first call.
    PCacheObject Get(const std::wstring& customText, const std::wstring& name);
    // The cache was cleared: the entries' comments are dropped with its rows.
    void Reset();

private:
    TAssistCache& c_;
    std::deque<std::u16string> texts_; // the comments of custom entries point into these
};

} // namespace qv
