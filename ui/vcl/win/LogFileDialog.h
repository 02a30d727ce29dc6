// The "Log File" save dialog the tools' log options share.
#pragma once
#include <string>

namespace qv {

// Asks for a log file starting at name; true with name set when one was chosen.
bool ChooseLogFile(std::wstring& name);

} // namespace qv
