// A path of a test as the machine's own programs read it. Under Wine the machine's drivers and
// tools (the SQLite ODBC driver, the workbook reader) take every name as a Unix path: a Windows
// name such as "C:\users\...\Temp\x.db" would be a file of that very name in their working
// folder. Header only, so any test program can use it.
#pragma once
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <string>

namespace qv {

namespace detail {
#ifdef _WIN32
using TWineUnixName = char*(CDECL*)(LPCWSTR);
inline TWineUnixName WineUnixName() {
    static const auto f = reinterpret_cast<TWineUnixName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    return f;
}
#endif
} // namespace detail

// True when this Windows program runs under Wine.
inline bool UnderWine() {
#ifdef _WIN32
    return detail::WineUnixName() != nullptr;
#else
    return false;
#endif
}

// The path in UTF-8 as the machine's programs read it: under Wine its Unix name, elsewhere the
// path itself.
inline std::string MachinePath(const std::filesystem::path& p) {
#ifdef _WIN32
    if (auto unixName = detail::WineUnixName()) {
        if (char* u = unixName(p.wstring().c_str())) {
            std::string r = u;
            ::HeapFree(::GetProcessHeap(), 0, u);
            return r;
        }
    }
#endif
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

} // namespace qv
