// The few services of the preferences model that differ per operating system: replacing
// the options file atomically under a lock shared by every process of the user, per-user
// protection of stored secrets, the module version that stamps saved files, and the
// registry look-ups of the compare-tool detection. Implemented in win/ on Windows and in
// PrefsPlatformPosix.cpp elsewhere.
#pragma once
#include <string>

namespace qv {

// Holds the user-wide lock that serialises saves of one options file; released on destruction.
// A thread that holds it may take it again for the same file (a load-change-save that saves
// through a path that locks too).
class TPrefsSaveLock {
public:
    explicit TPrefsSaveLock(const std::wstring& fileName);
    ~TPrefsSaveLock();
    TPrefsSaveLock(const TPrefsSaveLock&) = delete;
    TPrefsSaveLock& operator=(const TPrefsSaveLock&) = delete;

private:
    void* handle_ = nullptr;
    std::string name_; // POSIX: the lock file while held
};

// Moves tmpFile over destFile in one step (readers see the old or the new file, never half).
bool PrefsReplaceFile(const std::wstring& tmpFile, const std::wstring& destFile);

// Replaces a small settings file whole under the file's save lock, so savers of several
// processes take turns: WriteUserFile (foundation/UserFile.h) with its promises. Empty on
// success, else what failed (UTF-8).
std::string SaveFileWhole(const std::wstring& fileName, const std::string& bytes);

// Per-user data protection. Available only where the system offers it (Windows).
bool PrefsProtectAvailable();
bool PrefsProtect(const std::string& plain, std::string& sealed);
bool PrefsUnprotect(const std::string& sealed, std::string& plain);

// File version (major, minor, release) of the core library; false when it cannot be read.
bool PrefsCoreLibraryVersion(int& major, int& minor, int& release);

// Default value of HKEY_CLASSES_ROOT\key, and a named value under HKEY_CURRENT_USER\key;
// empty where there is no registry or no such value.
std::wstring PrefsRegClassesDefault(const std::wstring& key);
std::wstring PrefsRegUserValue(const std::wstring& key, const std::wstring& name);
bool PrefsFileExists(const std::wstring& path);

} // namespace qv
