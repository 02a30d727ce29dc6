// The column-list parser: the columns of a CREATE TABLE text, a table variable or a record type,
// read into rows of the cache it works on.
#pragma once
#include "assist/cache/CacheRows.h"

namespace qv {

class TAssistCache;

class TColumnListParser {
public:
    explicit TColumnListParser(TAssistCache& cache) : c_(cache) {}
    // The list starts after its opening bracket; the text is changed in place. asRows false: a
    // temporary otTable object with the columns as children. asRows true: the columns go into a
    // new raw array whose index is *rawIdOut (the caller makes objects); null is returned.
    PCacheObject Parse(wchar_t* text, TDbType dbType, bool asRows, int* rawIdOut = nullptr);

private:
    TAssistCache& c_;
};

} // namespace qv
