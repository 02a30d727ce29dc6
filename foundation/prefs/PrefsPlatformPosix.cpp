// POSIX side of the platform seam: an flock'ed lock file beside the options file and
// rename(2), which replaces atomically. No data protection and no registry exist here.
#ifndef _WIN32
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/prefs/PrefText.h"

#include <cstdio>
#include <map>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {
// flock conflicts between two descriptors of one process, so a thread taking the lock again
// for the same file only counts.
thread_local std::map<std::string, int> t_held;
} // namespace

TPrefsSaveLock::TPrefsSaveLock(const std::wstring& fileName) {
    std::string lockName = PrefUtf8Encode(fileName) + ".lock";
    auto held = t_held.find(lockName);
    if (held != t_held.end()) {
        ++held->second;
        name_ = lockName;
        return;
    }
    int fd = ::open(lockName.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd >= 0) {
        ::flock(fd, LOCK_EX);
        handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
        name_ = lockName;
        t_held[lockName] = 1;
    }
}

TPrefsSaveLock::~TPrefsSaveLock() {
    if (name_.empty()) return;
    auto held = t_held.find(name_);
    if (held != t_held.end() && --held->second > 0) return;
    if (held != t_held.end()) t_held.erase(held);
    if (handle_) {
        int fd = static_cast<int>(reinterpret_cast<intptr_t>(handle_) - 1);
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

bool PrefsReplaceFile(const std::wstring& tmpFile, const std::wstring& destFile) {
    return std::rename(PrefUtf8Encode(tmpFile).c_str(), PrefUtf8Encode(destFile).c_str()) == 0;
}

bool PrefsProtectAvailable() { return false; }
bool PrefsProtect(const std::string&, std::string&) { return false; }
bool PrefsUnprotect(const std::string&, std::string&) { return false; }

bool PrefsCoreLibraryVersion(int&, int&, int&) { return false; }

std::wstring PrefsRegClassesDefault(const std::wstring&) { return {}; }
std::wstring PrefsRegUserValue(const std::wstring&, const std::wstring&) { return {}; }

bool PrefsFileExists(const std::wstring& path) {
    struct stat st;
    return ::stat(PrefUtf8Encode(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace qv

#endif
