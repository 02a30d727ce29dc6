// The "scs=" job of command-line runs and scheduled jobs: the named project setting opened for a
// connection, then each transfer line run to its end: "dw" database to workspace, "rw"
// repository to workspace, "wr" workspace to repository, "wd" workspace to database, "rd"
// repository to workspace to database, "dr" database to workspace to repository; the values are
// ";"-separated database-tree paths. No question is shown: every one gets its unattended answer.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/prefs/ToolPrefs.h"
#include "scs/ScsDatabase.h"
#include "scs/ScsRows.h"

namespace qv {

struct TScsJobLine {
    std::wstring key, value;
};

// Opens the project over db (none: only the repository side), runs the lines and frees the
// project. 0 when every step went through; 1 when the project could not be opened; 2 when a step
// reported an error. Messages go to the console (CmdLineMode must be set).
int RunScsJob(std::unique_ptr<IScsDatabase> db, TSCSProjectPref& pref, const std::vector<TScsJobLine>& lines,
              TScsTableDrop tables = tdRefuse);

} // namespace qv
