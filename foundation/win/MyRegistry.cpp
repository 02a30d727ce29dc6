// Registry wrapper.
#include "foundation/win/MyRegistry.h"

namespace qv {

bool TMyRegistry::OpenKey(const std::wstring& key, bool canCreate, REGSAM flags) {
    const REGSAM access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE | flags;
    HKEY k = nullptr;
    LONG res = canCreate ? ::RegCreateKeyExW(rootKey, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                             &k, nullptr)
                         : ::RegOpenKeyExW(rootKey, key.c_str(), 0, access, &k);
    if (res != ERROR_SUCCESS) return false;
    curKey = k;
    return true;
}

bool TMyRegistry::OpenKeyRead(const std::wstring& key, REGSAM flags) {
    HKEY k = nullptr;
    if (::RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_READ | flags, &k) != ERROR_SUCCESS) return false;
    curKey = k;
    return true;
}

void TMyRegistry::CloseKey() {
    if (curKey) {
        ::RegCloseKey(curKey);
        curKey = nullptr;
    }
}

bool TMyRegistry::GetData(const std::wstring& name, DWORD* dataType, void* buf, DWORD* bufLen) {
    return curKey && ::RegQueryValueExW(curKey, name.c_str(), nullptr, dataType, static_cast<BYTE*>(buf), bufLen) ==
                         ERROR_SUCCESS;
}

std::int32_t TMyRegistry::ReadInteger(const std::wstring& name, std::int32_t def) {
    std::int32_t v = 0;
    DWORD len = sizeof v;
    return GetData(name, nullptr, &v, &len) && len == sizeof v ? v : def;
}

std::wstring TMyRegistry::ReadString(const std::wstring& name, const std::wstring& def) {
    wchar_t buf[2048];
    DWORD len = sizeof buf;
    if (!GetData(name, nullptr, buf, &len)) return def;
    size_t n = len / 2;
    if (n > 0 && buf[n - 1] == L'\0') --n;
    return std::wstring(buf, n);
}

bool TMyRegistry::ReadBool(const std::wstring& name, bool def) {
    unsigned char b[4] = {};
    DWORD len = sizeof b;
    return GetData(name, nullptr, b, &len) ? b[0] != 0 : def;
}

bool TMyRegistry::PutData(const std::wstring& name, const void* buf, DWORD bufSize, DWORD dataType) {
    return curKey &&
           ::RegSetValueExW(curKey, name.c_str(), 0, dataType, static_cast<const BYTE*>(buf), bufSize) == ERROR_SUCCESS;
}

bool TMyRegistry::WriteString(const std::wstring& name, const std::wstring& value) {
    return PutData(name, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)), REG_SZ);
}

bool TMyRegistry::WriteInteger(const std::wstring& name, std::int32_t value) {
    return PutData(name, &value, sizeof value, REG_DWORD);
}

bool TMyRegistry::DeleteKey(HKEY root, const std::wstring& name) {
    return ::RegDeleteKeyW(root, name.c_str()) == ERROR_SUCCESS;
}

bool TMyRegistry::DeleteValue(const std::wstring& name) {
    return curKey && ::RegDeleteValueW(curKey, name.c_str()) == ERROR_SUCCESS;
}

bool TMyRegistry::EnumKeys(DWORD id, std::wstring& name) {
    wchar_t buf[256];
    DWORD len = 256;
    if (!curKey || ::RegEnumKeyExW(curKey, id, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    name.assign(buf, len);
    return true;
}

bool TMyRegistry::EnumValues(DWORD id, std::wstring& name) {
    wchar_t buf[256];
    DWORD len = 256;
    if (!curKey || ::RegEnumValueW(curKey, id, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    name.assign(buf, len);
    return true;
}

std::wstring TMyRegistry::GetString(const std::wstring& key, const std::wstring& name, const std::wstring& def,
                                    REGSAM flags) {
    if (!OpenKeyRead(key, flags)) return def;
    std::wstring s = ReadString(name, def);
    CloseKey();
    return s;
}

std::int32_t TMyRegistry::GetInt(const std::wstring& key, const std::wstring& name, std::int32_t def) {
    if (!OpenKeyRead(key, 0)) return def;
    std::int32_t v = ReadInteger(name, def);
    CloseKey();
    return v;
}

bool TMyRegistry::SetArr(const TMyRegVal* arr, std::size_t count, REGSAM flags) {
    bool result = true;
    for (std::size_t i = 0; i < count; ++i) {
        const TMyRegVal& v = arr[i];
        if (v.typ == 0) {
            CloseKey();
            rootKey = reinterpret_cast<HKEY>(v.valDW);
            result = OpenKey(v.name, true, flags) && result;
        } else if (v.typ == 1) {
            if (curKey) result = WriteString(v.name, v.valStr ? v.valStr : L"") && result;
        } else if (v.typ == 222) {
            if (curKey) DeleteKey(reinterpret_cast<HKEY>(v.valDW), v.name);
        } else {
            if (curKey) result = WriteInteger(v.name, static_cast<std::int32_t>(v.valInt)) && result;
        }
    }
    CloseKey();
    return result;
}

TMyRegVal RegOpenStep(HKEY root, const std::wstring& key) {
    TMyRegVal v{0, key, {}};
    v.valDW = reinterpret_cast<std::uintptr_t>(root);
    return v;
}

TMyRegVal RegStrStep(const std::wstring& name, const wchar_t* value) {
    TMyRegVal v{1, name, {}};
    v.valStr = value;
    return v;
}

TMyRegVal RegIntStep(const std::wstring& name, std::int32_t value) {
    TMyRegVal v{2, name, {}};
    v.valInt = value;
    return v;
}

TMyRegVal RegDeleteStep(HKEY root, const std::wstring& key) {
    TMyRegVal v{222, key, {}};
    v.valDW = reinterpret_cast<std::uintptr_t>(root);
    return v;
}

bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name) {
    TMyRegistry reg(root);
    return reg.OpenKeyRead(key, 0) && reg.GetData(name, nullptr, nullptr, nullptr);
}

std::wstring RegGetString(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM flags) {
    TMyRegistry reg(root);
    return reg.GetString(key, name, L"", flags);
}

HKEY RegLoadAppKeyFrom(const wchar_t* library, const std::wstring& file) {
    // Looked up at run time so that the library still loads on systems without the routine.
    using TRegLoadAppKeyW = LONG(WINAPI*)(LPCWSTR, PHKEY, REGSAM, DWORD, DWORD);
    HMODULE m = ::GetModuleHandleW(library);
    if (!m) m = ::LoadLibraryW(library);
    if (!m) return nullptr;
    auto fn = reinterpret_cast<TRegLoadAppKeyW>(reinterpret_cast<void*>(::GetProcAddress(m, "RegLoadAppKeyW")));
    HKEY key = nullptr;
    if (!fn || fn(file.c_str(), &key, KEY_ALL_ACCESS, 0, 0) != ERROR_SUCCESS || !key) return nullptr;
    // Some systems only stub the routine and report success with a made-up handle; every
    // caller would then read defaults believing the hive was empty.
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

HKEY RegLoadAppKey(const std::wstring& file) { return RegLoadAppKeyFrom(L"Advapi32.dll", file); }

} // namespace qv
