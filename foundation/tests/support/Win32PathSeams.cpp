// Linked into the Windows test programs that load database client libraries: they find the
// data folder the way the engine does, from the path of the module that holds the code (the
// portable seams know no module path under Wine). Only the path members are replaced, so
// message boxes and text conversions stay the portable ones the tests expect.
#include "foundation/SysSeams.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

namespace {

const bool installed = [] {
    TSysSeams& s = SysSeams();
    const TSysSeams& w = Win32SysSeams();
    s.exePath = w.exePath;
    s.modulePath = w.modulePath;
    s.moduleIsLibrary = w.moduleIsLibrary;
    return true;
}();

} // namespace

} // namespace qv
