// What a script run needs of the editor target it runs for, and nothing more: the window that
// receives the run's messages, the target's run options, its batch delimiter, a clone of its
// editor manager and the database kind. The target layer implements it (attach/win), so the
// runs never reach into the target.
#pragma once
#include <string>

#include "foundation/SysSeams.h" // HWND

namespace qv {

class TEditManager;

class ITargetRun {
public:
    virtual ~ITargetRun() = default;
    // The target window; it receives the run's state, commands and editor-line requests.
    virtual HWND Wnd() = 0;
    // The target's run flags: rfNoUnusedVars (4) when it ignores unused variables, rfNoPerfWarn
    // (8) without slow-statement balloons, rfHandleExc (16) when exceptions are logged.
    virtual int RunFlags() = 0;
    virtual std::wstring BatchDelim() = 0;
    // A fresh clone of the target's editor manager; the caller owns it (null: no editor).
    virtual TEditManager* CloneEdit() = 0;
    // The connection's database kind (a TDbType).
    virtual int DbType() = 0;
};

} // namespace qv
