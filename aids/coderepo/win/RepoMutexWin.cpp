// The repository's named mutex on Windows: one kernel mutex per logon session, so every
// process of the user that opens the repository takes turns with the others.
#include <windows.h>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/RepoShards.h"
#include "aids/coderepo/SQLiteTable3.h"
#include "foundation/FsPath.h"
#include "foundation/TextCodec.h"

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

// The share files' lock: the lock file opened with no sharing, removed when its handle closes.
TRepoShareClaim::TRepoShareClaim(const std::string& repoFile) {
    const HANDLE h = ::CreateFileW(FsPath(DecodeUtf8(repoFile + "-part.lock")).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    held_ = h != INVALID_HANDLE_VALUE;
    if (held_) h_ = reinterpret_cast<intptr_t>(h);
}
TRepoShareClaim::~TRepoShareClaim() {
    if (held_) ::CloseHandle(reinterpret_cast<HANDLE>(h_));
}

} // namespace qv
