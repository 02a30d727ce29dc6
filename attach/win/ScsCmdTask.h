// The command-language job "scs=": a scheduled or command-line transfer between database,
// workspace and repository, unattended. "scs" names the project setting, "conn" the saved
// connection (none: only the repository side), "am" the assistance settings (informational);
// the lines "dw", "rw", "wr", "wd", "rd", "dr" carry ";"-separated database-tree paths.
#pragma once
#include "api/CmdLine.h"
#include "attach/win/CodeRepoTask.h"

namespace qv {

// 0 done; 1 the project could not be opened; 2 a step reported an error; 12 the connection is not
// among the saved ones; 13 it did not connect; 20 no project setting of that name. The steps'
// lines go to the console; no question is ever asked.
int ScsJobFromCmdLine(const TCmdText& cmd, const TCmdOutput& o);

} // namespace qv
