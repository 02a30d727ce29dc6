// The system's only access to the Windows registry: one root key and at most one open
// current key, typed reads that fall back to a default, writes, enumeration, deletion and
// a batch of steps. Nothing here raises: failures are false or the caller's default.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

// <winreg.h> maps the name onto RegLoadAppKeyW; ours looks the routine up at run time.
#undef RegLoadAppKey

namespace qv {

// One step of TMyRegistry::SetArr.
struct TMyRegVal {
    // 0 open or create the key `name` under the root `valDW`; 1 write the string `valStr`;
    // 222 delete the key `name` under the root `valDW`; any other: write the integer `valInt`.
    std::int32_t typ;
    std::wstring name;
    union {
        const wchar_t* valStr;
        std::intptr_t valInt;
        std::uintptr_t valDW;
    };
};

class TMyRegistry {
public:
    HKEY rootKey;
    HKEY curKey = nullptr;

    explicit TMyRegistry(HKEY root) : rootKey(root) {}
    ~TMyRegistry() { CloseKey(); }
    TMyRegistry(const TMyRegistry&) = delete;
    TMyRegistry& operator=(const TMyRegistry&) = delete;

    // Read, create sub-keys and set values (+ flags, e.g. KEY_WOW64_64KEY); the caller closes the previous key.
    bool OpenKey(const std::wstring& key, bool canCreate, REGSAM flags = 0);
    bool OpenKeyRead(const std::wstring& key, REGSAM flags = 0);
    void CloseKey();
    // Any out parameter may be nullptr.
    bool GetData(const std::wstring& name, DWORD* dataType, void* buf, DWORD* bufLen);
    // A value of exactly 4 bytes (whatever its type), else def.
    std::int32_t ReadInteger(const std::wstring& name, std::int32_t def = 0);
    // At most 4096 bytes; a trailing NUL is dropped; def on failure or a longer value.
    std::wstring ReadString(const std::wstring& name, const std::wstring& def = {});
    // The first byte of up to 4 (non-zero is true), else def.
    bool ReadBool(const std::wstring& name, bool def = false);
    bool PutData(const std::wstring& name, const void* buf, DWORD bufSize, DWORD dataType);
    bool WriteString(const std::wstring& name, const std::wstring& value); // REG_SZ with its NUL
    bool WriteInteger(const std::wstring& name, std::int32_t value);       // REG_DWORD
    // Deletes the sub-key of root (not of rootKey); a key with sub-keys stays.
    bool DeleteKey(HKEY root, const std::wstring& name);
    bool DeleteValue(const std::wstring& name);
    // The id-th sub-key or value name of the current key; false past the end.
    bool EnumKeys(DWORD id, std::wstring& name);
    bool EnumValues(DWORD id, std::wstring& name);
    // Open for reading, read, close; def when the key cannot be opened.
    std::wstring GetString(const std::wstring& key, const std::wstring& name, const std::wstring& def = {},
                           REGSAM flags = 0);
    std::int32_t GetInt(const std::wstring& key, const std::wstring& name, std::int32_t def = 0);
    // Applies the steps in order; true when every open and write succeeded (deletes do not count).
    bool SetArr(const TMyRegVal* arr, std::size_t count, REGSAM flags = 0);
    bool SetArr(const std::vector<TMyRegVal>& arr, REGSAM flags = 0) { return SetArr(arr.data(), arr.size(), flags); }
};

TMyRegVal RegOpenStep(HKEY root, const std::wstring& key);
TMyRegVal RegStrStep(const std::wstring& name, const wchar_t* value);
TMyRegVal RegIntStep(const std::wstring& name, std::int32_t value);
TMyRegVal RegDeleteStep(HKEY root, const std::wstring& key);

bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name);
std::wstring RegGetString(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM flags = 0);
// A private hive file for this process (KEY_ALL_ACCESS); 0 when the system lacks the
// routine, the load fails or the handle it gives is no usable key. Close it with RegCloseKey.
HKEY RegLoadAppKey(const std::wstring& file);
// The same, looking the routine up in the given system library (for systems without it).
HKEY RegLoadAppKeyFrom(const wchar_t* library, const std::wstring& file);

} // namespace qv
