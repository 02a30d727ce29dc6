// The package header parser of one cache. The source arrives one fetched line per call, so the
// parser keeps where it is between calls; each cache has its own, so two caches can read two
// package sources at the same time.
#pragma once
#include <string>

#include "assist/KwTables.h"

namespace qv {

class TAssistCache;
class TEditManager;

class TPackageParser {
public:
    explicit TPackageParser(TAssistCache& cache) : c_(cache) {}
    // Starts a new package source: the header up to its AS or IS is skipped again.
    void Reset();
    // Members from one fetched source line, which the caller has put into the editor's line cache
    // (text from its third character, ended by a NUL).
    void Feed(TEditManager& edit);
    // The array of package members parsed so far (0 before the first one).
    int RawId() const { return st_.rawId; }

private:
    struct TState {
        TKwType skipComm = kwNone;
        TKwType skipUntil = kwAs;
        std::wstring name, type;
        TKwType kind = kwNone;
        int pos = 0; // line offset just after the last text appended to `type`
        int rawId = 0;
    };
    TAssistCache& c_;
    TState st_;
};

} // namespace qv
