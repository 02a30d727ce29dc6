// Formatting's and refactoring's commands on an attached editor: the Format submenu's head, "Format
// Code" (the selection, else the whole text, by the target's formatting style), a style chosen from
// the submenu (high word: index + 1), which becomes the target's and formats a selection at once,
// and the Refactoring submenu's head. Portable over IFormatTarget, which the target layer implements
// on each target's command host over the target's formatting manager; the module itself is
// refactor/win/RefactorModule.
#pragma once
#include <cstdint>
#include <span>

#include "module/Module.h"

namespace qv {

class IFormatTarget {
public:
    // The format command cmd on the target's editor: 1 formatted, 0 not (no formatting manager,
    // the user kept the bookmarks, or the formatter failed: logged).
    virtual intptr_t Format(uint32_t cmd, intptr_t lPar) = 0;
    // The index-th style of the target's formatting group becomes its style; false: no such style.
    virtual bool SelectFormatStyle(int index) = 0;

protected:
    ~IFormatTarget() = default;
};
inline IFormatTarget* FormatTargetOf(TCmdHost& host) { return dynamic_cast<IFormatTarget*>(&host); }

// The module's rows. A host without the formatting side logs "formatting" for Format Code and does
// nothing for a chosen style.
std::span<const TCmdRow> FormatRows();

} // namespace qv
