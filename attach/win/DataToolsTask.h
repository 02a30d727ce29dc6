// The command-language verbs "dg" (a test-data project run on the saved connection "conn"), "td"
// (a transfer project from "srcconn" to "dstconn"), "xmlimp" and "xmlexp" (an XML or JSON import
// or export project with its data file, "project-file;data-file", on "conn"), unattended: the connections are the
// saved ones, found by caption ignoring case.
#pragma once
#include "attach/win/CodeRepoTask.h"

namespace qv {

class TCmdText;

// 0 the run did all it was asked; 12 a named connection is not among the saved ones; 13 one did
// not connect ("Connection <caption> failed." and the client's reason on standard error); 10 an
// exception ("Exception: " + its text on standard output); else the job's code
// (datatools/DataToolsJobs.h: 20 the project cannot be read, 21 it does not validate, 22 the run
// had errors or failed rows; impexp/ImpExpJobs.h: 23 the data file cannot be read or parsed).
int RunDataToolFromCmdLine(const TCmdText& cmd, const TCmdOutput& o);

} // namespace qv
