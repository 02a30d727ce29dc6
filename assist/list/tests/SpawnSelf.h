// Runs copies of the test executable itself as child processes, for the tests of files that
// several host processes share. A child runs one gtest filter with QV_CHILD_ROLE, QV_CHILD_INDEX
// and QV_CHILD_DIR in its environment. Posix spawn natively, CreateProcess under Wine.
#pragma once
#include <string>
#include <vector>

namespace qv {

// Starts count children at once and waits for all; the exit code of each, -1 when it could
// not start or did not end within timeoutSec (then it is killed).
std::vector<int> RunSelfChildren(int count, const std::string& gtestFilter, const std::string& role,
                                 const std::string& dir, int timeoutSec);
// In a child: the system's own services (the Win32 file append the engine uses on Windows).
void UseSystemSeamsInChild();

} // namespace qv
