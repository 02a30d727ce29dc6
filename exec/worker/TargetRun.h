// What a script run needs of an editor target: its window, run flags, batch delimiter, a clone
// of its editor manager and its database kind. attach/win implements it for a target.
#pragma once
#include <string>

#include "foundation/SysSeams.h"

namespace qv {

class TEditManager;

class ITargetRun {
public:
    virtual ~ITargetRun() = default;
    virtual HWND Wnd() = 0;
    // 4 no unused-variable warnings (ignoreUvPa), 8 no slow-statement balloon (noPerfWarn),
    // 16 exceptions reported (handleExc).
    virtual int RunFlags() = 0;
    virtual std::wstring BatchDelim() = 0;
    // A clone of the target's editor manager; the caller owns it. Null when there is none.
    virtual TEditManager* CloneEdit() = 0;
    virtual int DbType() = 0;
};

} // namespace qv
