// Loading client libraries on Windows: a library given with a folder has that folder searched
// first for the libraries it needs itself (the altered search path).
#include "db/DbClient.h"

#include <windows.h>

void* DbLoadLibrary(const std::wstring& fileName) {
  DWORD flags = fileName.find_first_of(L"\\/") != std::wstring::npos ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
  return reinterpret_cast<void*>(::LoadLibraryExW(fileName.c_str(), nullptr, flags));
}
void* DbGetProc(void* lib, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(lib), name));
}
void DbFreeLibrary(void* lib) { ::FreeLibrary(static_cast<HMODULE>(lib)); }

std::wstring DbHostExeName() {
  wchar_t buf[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring s(buf, n);
  size_t slash = s.find_last_of(L"\\/");
  return slash == std::wstring::npos ? s : s.substr(slash + 1);
}

// The data folder: the folder of the module this code is linked into, with a backslash: the
// engine library in a host program (not the host's executable), a test program's own folder.
std::wstring DbDataDir() {
  HMODULE self = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&DbDataDir), &self);
  wchar_t buf[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameW(self, buf, MAX_PATH);
  std::wstring s(buf, n);
  return s.substr(0, s.find_last_of(L"\\/") + 1);
}
