// The command-language verb "dc": an unattended data compare between two saved connections, the
// differences written to the result file, its log lines on the console (errors on the error
// stream).
#pragma once
#include <string>

#include "attach/win/CodeRepoTask.h"

namespace qv {

struct TDcTaskArgs {
    std::wstring srcConn, dstConn, srcName, dstName, outFile, flags;
};
// The codes of DataCompareExecFromCmdLine (compare/data/DataCompare.h).
int DataCompareFromCmdLine(const TDcTaskArgs& a, const TCmdOutput& o);

} // namespace qv
