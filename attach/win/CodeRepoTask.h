// The command-language verbs "ukn" and "fts": a scheduled, unattended refresh of the code
// repository from one saved connection (by its caption) or from every saved one.
#pragma once
#include <string>

#include "api/CmdLine.h"

namespace qv {

// 0 done; 40 the repository cannot be opened; 12 a named connection is not among the saved
// ones; 13 one did not connect (the last such code of the run). The repository's messages are
// not shown: the run is unattended. While another refresh of the user's runs (in any process)
// nothing is refreshed: the line kRepoAlreadyUpdating is printed and the result is 0.
int UpdateCodeRepoFromCmdLine(const std::wstring& connection, const TCmdOutput& o);

} // namespace qv
