// Loading client libraries on systems other than Windows (the Windows loader is in win/).
#ifndef _WIN32
#include "db/DbClient.h"
#include "db/DbText.h"

#include <dlfcn.h>
#include <poll.h>

namespace qv {

void* DbLoadLibrary(const std::wstring& fileName) {
    // A name with a folder is loaded from there; the dynamic linker then finds the library's own
    // dependencies through its run path, which is what the altered search path gives on Windows.
    // RTLD_NODELETE: the vendors' libraries keep per-process state (thread keys, SSL and
    // GSSAPI set-up) that is not safe to unmap while other connections may still exist; it
    // also keeps their frames nameable in leak reports.
    return ::dlopen(EncodeUtf8(fileName).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}
std::wstring DbLoadLibraryError(const std::wstring&) {
    const char* e = ::dlerror();
    return e ? DecodeUtf8(e) : std::wstring();
}
bool DbUnderWine() { return false; }
void* DbGetProc(void* lib, const char* name) { return ::dlsym(lib, name); }
void DbFreeLibrary(void* lib) { ::dlclose(lib); }
bool DbWaitReadable(intptr_t socket, int ms) {
    pollfd p{int(socket), POLLIN, 0};
    return ::poll(&p, 1, ms) != 0;
}

} // namespace qv

#endif

#ifndef _WIN32

namespace qv {

void DbStartHostSessionIntercept() {}
void* DbHostOciContext() { return nullptr; }
void DbSetHostOciContext(void*) {}
std::wstring HostAccessDbPath() { return {}; }
bool DbAccessAccdbDriver() { return false; }
void* DbQueryAnalyzerHandle(void*, bool& warn) {
    warn = false;
    return nullptr;
}

} // namespace qv

#endif
