// The target's side of the SQL reference: whether its reference exists, choosing another one,
// and the panes of "Show SQL Reference" and "Show Code Structure" through the target's reference
// manager (aids/win/SqlRefUnit), made on first use and freed with the target.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "edit/EditCtrl.h"

namespace qv {

class TTargetManager;
class TSqlRefManager;

void DeleteSqlRefManager(TSqlRefManager* m);
// The index in the catalogue of the target's reference (the catalogue read on first use), -1 none.
int TargetSqlRefIndex(TTargetManager& trm);
// The reference exists and its rules load.
bool TargetHasSqlReference(TTargetManager& trm);
// The n-th catalogue entry (from 1) becomes the target's reference; false outside the catalogue.
bool TargetSelectSqlRef(TTargetManager& trm, int n);
// lPar -1: the table of contents; otherwise the syntax pane of the statement at the caret: 1
// shown, 0 when no statement rule reaches the caret (or the pane could not be made, logged).
intptr_t TargetShowSqlReference(TTargetManager& trm, intptr_t lPar);
// The code structure pane over the target's editor: 1 shown, 0 without an editor or reference.
intptr_t TargetShowCodeStructure(TTargetManager& trm);
void TargetHideSqlRefPanes(TTargetManager& trm);
// The pane-state bits of the reference's panes showing beside the target's editor: the code
// structure (1) and the table of contents (4).
int TargetSqlRefPaneBits(TTargetManager& trm);
// The name of the SQL reference's keyword node found at pos (the caret then goes back), empty
// when the target has no reference or none is found there.
std::wstring TargetSqlRefKeywordAt(TTargetManager& trm, const TEditPos& pos);

} // namespace qv
