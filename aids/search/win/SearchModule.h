// The multi-server search's module: the Search submenu's head and "Code Search & Replace" and
// "Data Search & Replace" on an attached editor, each opening (or bringing back) its window over the
// editor's connection and the saved ones. The window's connection menu works on the saved
// connections, which the target layer keeps: it implements ISearchTarget on each target's command
// host, and a host without it logs the one "not available" line.
#pragma once
#include <cstdint>

#include "module/Module.h"

namespace qv {

class ISearchTarget {
public:
    // The code search for cmdCodeSearch, else the data search, opened; false: not shown.
    virtual bool OpenMultiServerSearch(uint32_t cmd) = 0;

protected:
    ~ISearchTarget() = default;
};

extern const TModule SearchModule;

} // namespace qv
