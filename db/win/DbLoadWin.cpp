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
