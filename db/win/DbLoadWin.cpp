// Loading client libraries on Windows: a library given with a folder has that folder searched
// first for the libraries it needs itself (the altered search path).
#include "db/DbClient.h"

#include <winsock2.h>
#include <windows.h>

namespace qv {

void* DbLoadLibrary(const std::wstring& fileName) {
    DWORD flags = fileName.find_first_of(L"\\/") != std::wstring::npos ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
    return reinterpret_cast<void*>(::LoadLibraryExW(fileName.c_str(), nullptr, flags));
}
std::wstring DbLoadLibraryError(const std::wstring& fileName) {
    const DWORD code = ::GetLastError();
    if (code == 0) return {};
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring s = n && text ? std::wstring(text, n) : std::wstring();
    if (text) ::LocalFree(text);
    // "%1 is not a valid Win32 application": the message names the file it was given.
    for (size_t at; (at = s.find(L"%1")) != std::wstring::npos;) s.replace(at, 2, fileName);
    while (!s.empty() && (s.back() == L' ' || s.back() == L'.' || s.back() == L'\r' || s.back() == L'\n')) s.pop_back();
    return (s.empty() ? L"error" : s) + L" (" + std::to_wstring(code) + L")";
}
bool DbUnderWine() {
    HMODULE nt = ::GetModuleHandleW(L"ntdll.dll");
    return nt && ::GetProcAddress(nt, "wine_get_version");
}
void* DbGetProc(void* lib, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(lib), name));
}
void DbFreeLibrary(void* lib) { ::FreeLibrary(static_cast<HMODULE>(lib)); }
bool DbWaitReadable(intptr_t socket, int ms) {
    fd_set r, e;
    FD_ZERO(&r);
    FD_ZERO(&e);
    FD_SET(static_cast<SOCKET>(socket), &r);
    FD_SET(static_cast<SOCKET>(socket), &e);
    timeval t{ms / 1000, (ms % 1000) * 1000};
    return ::select(0, &r, nullptr, &e, &t) != 0;
}

} // namespace qv
