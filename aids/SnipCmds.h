// The snippet commands of an attached editor: the Snippets submenu (its head, and a chosen snippet
// by its index in the high word), Modify Snippets, Add Snippet (the selection as a new snippet) and
// Run Snippet (the snippet named by the word at the caret). Portable over ISnipsTarget, which the
// target layer implements on each target's command host over the target's snippet manager; the
// module itself is aids/win/SnipsModule.
#pragma once
#include <cstdint>
#include <span>

#include "module/Module.h"

namespace qv {

class ISnipsTarget {
public:
    // The snippet command cmd (cmdSnippetsMenu..cmdRunSnippet, high word its argument) on the
    // target: what the snippet manager answers.
    virtual intptr_t Snippets(uint32_t cmd, intptr_t lPar) = 0;

protected:
    ~ISnipsTarget() = default;
};
inline ISnipsTarget* SnipsTargetOf(TCmdHost& host) { return dynamic_cast<ISnipsTarget*>(&host); }

// The module's rows; a host without the snippet side logs "snippets".
std::span<const TCmdRow> SnipRows();

} // namespace qv
