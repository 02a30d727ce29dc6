#include "attach/adapters/win/EditCtrlInc.h"

#include <mutex>

const IID IID_ISourceView4 = {0xAB12C5BD, 0xA76A, 0x4A8A, {0x87, 0x02, 0x9B, 0x6E, 0xE8, 0x48, 0x3C, 0x11}};

namespace {

std::vector<TSrcViewHost> gHosts;
std::mutex gHostsLock;

// [p, p + n) is committed memory that can be read without a fault.
bool Readable(const void* p, size_t n) {
  const auto* at = static_cast<const BYTE*>(p);
  const BYTE* end = at + n;
  if (!p || end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION mi{};
    if (!::VirtualQuery(at, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
    const DWORD ok = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                     PAGE_EXECUTE_WRITECOPY;
    if (!(mi.Protect & ok) || (mi.Protect & PAGE_GUARD)) return false;
    at = static_cast<const BYTE*>(mi.BaseAddress) + mi.RegionSize;
  }
  return true;
}

// An interface pointer: its method table lies in a loaded module's image and QueryInterface
// points into one too.
bool LooksLikeInterface(void* obj) {
  if (!Readable(obj, sizeof(void*))) return false;
  void** vtbl = *static_cast<void***>(obj);
  if (!Readable(vtbl, 3 * sizeof(void*))) return false;
  MEMORY_BASIC_INFORMATION mi{};
  if (!::VirtualQuery(vtbl, &mi, sizeof mi) || mi.Type != MEM_IMAGE) return false;
  if (!::VirtualQuery(vtbl[0], &mi, sizeof mi) || mi.Type != MEM_IMAGE) return false;
  return true;
}

unsigned ExeMajorVersion(const std::wstring& path) {
  DWORD dummy = 0, size = ::GetFileVersionInfoSizeW(path.c_str(), &dummy);
  if (!size) return 0;
  std::vector<BYTE> buf(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, buf.data())) return 0;
  VS_FIXEDFILEINFO* fi = nullptr;
  UINT len = 0;
  if (!::VerQueryValueW(buf.data(), L"\\", reinterpret_cast<void**>(&fi), &len) || !fi) return 0;
  return HIWORD(fi->dwFileVersionMS);
}

const TSrcViewHost* ThisHost() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (!n) return nullptr;
  const std::wstring full(path, n);
  const auto slash = full.find_last_of(L"\\/");
  const std::wstring file = slash == std::wstring::npos ? full : full.substr(slash + 1);
  std::lock_guard<std::mutex> l(gHostsLock);
  for (const TSrcViewHost& h : gHosts) {
    if (::CompareStringOrdinal(file.c_str(), int(file.size()), h.exeName.c_str(), int(h.exeName.size()), TRUE) !=
        CSTR_EQUAL)
      continue;
    const unsigned v = ExeMajorVersion(full);
    if (v >= h.minMajor && v <= h.maxMajor) return &h;
  }
  return nullptr;
}

}  // namespace

void SetSrcViewHosts(std::vector<TSrcViewHost> hosts) {
  std::lock_guard<std::mutex> l(gHostsLock);
  gHosts = std::move(hosts);
}

const std::vector<TSrcViewHost>& SrcViewHosts() { return gHosts; }

IUnknown* GetSrcViewIntf(HWND wnd) {
  try {
    DWORD pid = 0;
    if (!::IsWindow(wnd) || (::GetWindowThreadProcessId(wnd, &pid), pid != ::GetCurrentProcessId())) return nullptr;
    const TSrcViewHost* host = ThisHost();
    if (!host || host->field < 0) return nullptr;
    auto* view = reinterpret_cast<BYTE*>(::GetWindowLongPtrW(wnd, GWLP_ID));
    if (!view) return nullptr;
    const size_t off = size_t(host->field) * sizeof(void*);
    if (!Readable(view, off + sizeof(void*))) return nullptr;
    void* intf = *reinterpret_cast<void**>(view + off);
    if (!LooksLikeInterface(intf)) return nullptr;
    void* out = nullptr;
    if (FAILED(static_cast<IUnknown*>(intf)->QueryInterface(IID_ISourceView4, &out))) return nullptr;
    return static_cast<IUnknown*>(out);
  } catch (...) {
    return nullptr;
  }
}
