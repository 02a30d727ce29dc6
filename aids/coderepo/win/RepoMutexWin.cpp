// The repository's named mutex on Windows: one kernel mutex per logon session, so every
// process of the user that opens the repository takes turns with the others.
#include <windows.h>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/SQLiteTable3.h"

namespace qv {

TRepoMutex::TRepoMutex() : h_(::CreateMutexW(nullptr, FALSE, L"QV_CODEREPO")) {}
TRepoMutex::~TRepoMutex() {
    if (h_) ::CloseHandle(h_);
}
void TRepoMutex::Lock() {
    if (h_) ::WaitForSingleObject(h_, INFINITE);
}
void TRepoMutex::Unlock() {
    if (h_) ::ReleaseMutex(h_);
}

// An abandoned mutex (its holder died mid-refresh) is ours now: the rows it wrote are whole.
TRepoUpdateLock::TRepoUpdateLock() : h_(::CreateMutexW(nullptr, FALSE, L"QV_CODEREPO_UPDATE")) {
    if (h_) {
        const DWORD r = ::WaitForSingleObject(h_, 0);
        held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
}
TRepoUpdateLock::~TRepoUpdateLock() {
    if (held_) ::ReleaseMutex(h_);
    if (h_) ::CloseHandle(h_);
}

} // namespace qv
