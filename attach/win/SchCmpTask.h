// The command-language verb "sc": an unattended schema compare between two saved connections
// and what its script is for (written to a file, opened in the editor, run on the target or
// printed), its lines on the console and in a log file.
#pragma once
#include <string>

#include "attach/win/CodeRepoTask.h"

namespace qv {

struct TSchCmpTaskArgs {
    std::wstring srcConn, srcName, srcRules, dstConn, dstName, dstRules, flags, ignTypes, action, outFile, logFile;
};
// 0 done; 1 on any failure (its message on the error lines and in the log file).
int SchemaCompareFromCmdLine(const TSchCmpTaskArgs& a, const TCmdOutput& o);

} // namespace qv
