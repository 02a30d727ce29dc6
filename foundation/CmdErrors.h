// The texts of command-line task results, printed by the command-line utility and reported
// as the status of a scheduled task's result e-mail. 0 is success: callers say so themselves.
#pragma once
#include <string>

namespace qv {

// "Error " + code + ": " + the code's text ("Unknown error" for codes without one).
std::wstring GetCmdErrorText(int code);

} // namespace qv
