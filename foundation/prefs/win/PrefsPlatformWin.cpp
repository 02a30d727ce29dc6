// Windows side of the preferences platform seam: a named mutex per options file shared
// by every process of the session, MoveFileExW for the atomic replace, CryptProtectData
// for stored secrets, the core library's version resource, and the registry look-ups
// through the product's registry wrapper.
#include "foundation/prefs/PrefsPlatform.h"

#include "foundation/Global.h"
#include "foundation/win/MyRegistry.h"
#include "foundation/TextRules.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <vector>

namespace qv {

namespace {
// Mutex names cannot hold backslashes; fold the path into a short stable name.
std::wstring MutexNameFor(const std::wstring& fileName) {
    uint32_t h = 2166136261u;
    for (wchar_t c : fileName) {
        h = (h ^ static_cast<uint32_t>(AsciiUpper(c))) * 16777619u;
    }
    wchar_t buf[64];
    wsprintfW(buf, L"Local\\Quorvane.Prefs.Save.%08X", h);
    return buf;
}
} // namespace

TPrefsSaveLock::TPrefsSaveLock(const std::wstring& fileName) {
    HANDLE m = ::CreateMutexW(nullptr, FALSE, MutexNameFor(fileName).c_str());
    if (!m) return;
    DWORD r = ::WaitForSingleObject(m, 30000);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
        handle_ = m;
    } else {
        ::CloseHandle(m);
    }
}

TPrefsSaveLock::~TPrefsSaveLock() {
    if (handle_) {
        ::ReleaseMutex(static_cast<HANDLE>(handle_));
        ::CloseHandle(static_cast<HANDLE>(handle_));
    }
}

bool PrefsReplaceFile(const std::wstring& tmpFile, const std::wstring& destFile) {
    // A reader that has the file open without FILE_SHARE_DELETE blocks the replace for the
    // moment of its read; wait for it rather than fail the save.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::MoveFileExW(tmpFile.c_str(), destFile.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD err = ::GetLastError();
        if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION) return false;
        ::Sleep(20);
    }
    return false;
}

bool PrefsProtectAvailable() { return true; }

bool PrefsProtect(const std::string& plain, std::string& sealed) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    if (!::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    sealed.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
    ::LocalFree(out.pbData);
    return true;
}

bool PrefsUnprotect(const std::string& sealed, std::string& plain) {
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
    DATA_BLOB out{};
    if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    plain.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
    ::LocalFree(out.pbData);
    return true;
}

bool PrefsCoreLibraryVersion(int& major, int& minor, int& release) {
    HMODULE mod = ::GetModuleHandleW(CoreLibName);
    if (!mod) return false;
    wchar_t path[MAX_PATH];
    if (!::GetModuleFileNameW(mod, path, MAX_PATH)) return false;
    DWORD dummy = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path, &dummy);
    if (!size) return false;
    std::vector<char> buf(size);
    if (!::GetFileVersionInfoW(path, 0, size, buf.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (!::VerQueryValueW(buf.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info) return false;
    major = HIWORD(info->dwFileVersionMS);
    minor = LOWORD(info->dwFileVersionMS);
    release = HIWORD(info->dwFileVersionLS);
    return true;
}

std::wstring PrefsRegClassesDefault(const std::wstring& key) { return RegGetString(HKEY_CLASSES_ROOT, key, L""); }

std::wstring PrefsRegUserValue(const std::wstring& key, const std::wstring& name) {
    return RegGetString(HKEY_CURRENT_USER, key, name);
}

bool PrefsFileExists(const std::wstring& path) {
    DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace qv
