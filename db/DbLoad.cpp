// Loading client libraries on systems other than Windows (the Windows loader is in win/).
#ifndef _WIN32
#include "db/DbClient.h"
#include "db/DbText.h"

#include <dlfcn.h>

void* DbLoadLibrary(const std::wstring& fileName) {
  // A name with a folder is loaded from there; the dynamic linker then finds the library's own
  // dependencies through its run path, which is what the altered search path gives on Windows.
  // RTLD_NODELETE: the vendors' libraries keep per-process state (thread keys, SSL and
  // GSSAPI set-up) that is not safe to unmap while other connections may still exist; it
  // also keeps their frames nameable in leak reports.
  return ::dlopen(EncodeUtf8(fileName).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}
void* DbGetProc(void* lib, const char* name) { return ::dlsym(lib, name); }
void DbFreeLibrary(void* lib) { ::dlclose(lib); }
#endif

#ifndef _WIN32
#include <unistd.h>
std::wstring DbHostExeName() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string s = n > 0 ? std::string(buf, size_t(n)) : std::string();
  size_t slash = s.rfind('/');
  return DecodeUtf8(slash == std::string::npos ? s : s.substr(slash + 1));
}
#endif

#ifndef _WIN32
std::wstring DbDataDir() {
  std::wstring exe;
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string s = n > 0 ? std::string(buf, size_t(n)) : std::string();
  return DecodeUtf8(s.substr(0, s.rfind('/') + 1));
}
#endif

#ifndef _WIN32
void DbStartHostSessionIntercept() {}
void* DbHostOciContext() { return nullptr; }
void DbSetHostOciContext(void*) {}
#endif
