// The target's side of the SQL reference: whether its reference exists, choosing another one,
// and the syntax pane of "Show SQL Reference" through the target's reference manager
// (aids/win/SqlRefUnit), made on first use and freed with the target.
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
// lPar -1: the contents (not in this build: nullopt); otherwise the syntax pane of the statement at
// the caret: 1 shown, 0 when no statement rule reaches the caret.
std::optional<intptr_t> TargetShowSqlReference(TTargetManager& trm, intptr_t lPar);
void TargetHideSqlRefPanes(TTargetManager& trm);
// The name of the SQL reference's keyword node found at pos (the caret then goes back), empty
// when the target has no reference or none is found there.
std::wstring TargetSqlRefKeywordAt(TTargetManager& trm, const TEditPos& pos);

} // namespace qv
