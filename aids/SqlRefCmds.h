// The SQL reference's commands on an attached editor: "Show SQL Reference" (a positive parameter
// chooses the n-th reference of the catalogue and stores it; -1 the table of contents; otherwise
// the syntax of the statement at the caret) and "Show Code Structure", with their states and the
// pane bits of the contents and the code structure. Portable over ISqlRefTarget, which the target
// layer implements on each target's command host over the target's reference manager
// (aids/win/SqlRefUnit); the module itself is aids/win/SqlRefModule.
#pragma once
#include <cstdint>
#include <span>

#include "module/Module.h"

namespace qv {

// What the SQL reference's rows ask of an attached editor's target.
class ISqlRefTarget {
public:
    // The target's reference exists and its rules load.
    virtual bool HasSqlReference() = 0;
    // The n-th catalogue entry (from 1) becomes the target's reference; false outside the catalogue.
    virtual bool SelectSqlRef(int n) = 0;
    // lPar -1: the table of contents; otherwise the syntax pane of the statement at the caret:
    // 1 shown, 0 not.
    virtual intptr_t ShowSqlReference(intptr_t lPar) = 0;
    // The code structure pane over the target's editor: 1 shown, 0 without an editor or reference.
    virtual intptr_t ShowCodeStructure() = 0;
    // The completion list out of the way before a pane shows.
    virtual void HideCompletionList() = 0;
    // psCodeStructure and psRefContents of the panes showing beside the target's editor.
    virtual int SqlRefPaneBits() = 0;
    // The reference's panes of the target hidden (the editor's panes close).
    virtual void HideSqlRefPanes() = 0;

protected:
    ~ISqlRefTarget() = default;
};
inline ISqlRefTarget* SqlRefTargetOf(TCmdHost& host) { return dynamic_cast<ISqlRefTarget*>(&host); }

// The module's rows. A host without the reference's side: "Show SQL Reference" does nothing (there
// is no reference), "Show Code Structure" logs the one "not available" line.
std::span<const TCmdRow> SqlRefRows();
int SqlRefPaneStates(TCmdHost& host);

} // namespace qv
