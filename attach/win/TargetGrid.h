// The results grid's side of a target: what a result pane asks of the editor target it belongs
// to (exec/results/GridTarget.h), answered from the target's completion manager, options and
// catalogue cache.
#pragma once

namespace qv {

class TTargetManager;
class IGridTarget;

// The grid side of t; made on first use and kept for the target's life.
IGridTarget* TargetGrid(TTargetManager& t);
// Lets result panes resolve the display's opaque target (GridTargetResolver).
void InstallTargetGrid();

} // namespace qv
