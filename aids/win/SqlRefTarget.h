// The target's side of the SQL reference over its command host: whether its reference exists,
// choosing another one, and the panes of "Show SQL Reference" and "Show Code Structure" through
// the target's reference manager (SqlRefUnit), which is the SQL reference module's state of the
// target: made on first use, ended with the target. The target layer answers ISqlRefTarget
// (aids/SqlRefCmds.h) with these.
#pragma once
#include <cstdint>
#include <string>

#include "aids/win/SqlRefUnit.h"
#include "edit/EditCtrl.h"
#include "module/CmdHost.h"

namespace qv {

class TSqlRefManager;

// The index in the catalogue of the target's reference (the catalogue read on first use), -1 none.
int TargetSqlRefIndex(TCmdHost& host);
// The reference exists and its rules load.
bool TargetHasSqlReference(TCmdHost& host);
// The n-th catalogue entry (from 1) becomes the target's reference; false outside the catalogue.
bool TargetSelectSqlRef(TCmdHost& host, int n);
// lPar -1: the table of contents; otherwise the syntax pane of the statement at the caret: 1
// shown, 0 when no statement rule reaches the caret (or the pane could not be made, logged).
intptr_t TargetShowSqlReference(TCmdHost& host, intptr_t lPar);
// The code structure pane over the target's editor: 1 shown, 0 without an editor or reference.
intptr_t TargetShowCodeStructure(TCmdHost& host);
void TargetHideSqlRefPanes(TCmdHost& host);
// The syntax pane for a keyword of the target's reference (any case): the keyword and the
// statements it begins, to pick from; cback, when given, hears of the pane's shows and of its
// end (the completion's opener). False when the reference has no such keyword.
bool TargetShowSqlRefKeyword(TCmdHost& host, const std::wstring& word, TSqlRefCallback cback = {});
// The pane-state bits of the reference's panes showing beside the target's editor: the code
// structure (1) and the table of contents (4).
int TargetSqlRefPaneBits(TCmdHost& host);
// The name of the SQL reference's keyword node found at pos (the caret then goes back), empty
// when the target has no reference or none is found there.
std::wstring TargetSqlRefKeywordAt(TCmdHost& host, const TEditPos& pos);
// The target's reference manager when a command made one; nullptr otherwise.
TSqlRefManager* TargetSqlRefManager(TCmdHost& host);

} // namespace qv
