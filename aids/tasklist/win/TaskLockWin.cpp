// The task list's user-wide locks as named mutexes of the session.
#include <windows.h>

#include "aids/tasklist/TaskStore.h"

namespace qv {

TTaskLock::TTaskLock(const wchar_t* name, const std::wstring&) {
    HANDLE m = ::CreateMutexW(nullptr, FALSE, name);
    if (!m) throw ETaskStore("The task list's lock cannot be created.");
    // An owner that died holding it leaves it abandoned: the wait still gives it to us, and the
    // store it guarded is whole because every save replaces the file in one step.
    const DWORD w = ::WaitForSingleObject(m, INFINITE);
    if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) {
        ::CloseHandle(m);
        throw ETaskStore("The task list's lock cannot be taken.");
    }
    handle_ = m;
}

TTaskLock::~TTaskLock() {
    ::ReleaseMutex(static_cast<HANDLE>(handle_));
    ::CloseHandle(static_cast<HANDLE>(handle_));
}

} // namespace qv
